#pragma once

#include <cstdint>

#include "runtime/Str.h"

// The engine names its non-letter keys by a key character: a position in the key-code table.
// The table gives each position the one-byte key code to send; the reverse index gives the
// position of a key code.

constexpr int kKeyCodeCount = 92;
constexpr int kKeyCodeIndexSize = 256;

extern const uint8_t KeyCodeTable[kKeyCodeCount];
// Position by key code; 0 for codes that no position has. Filled by BuildKeyCodeIndex.
extern int32_t KeyCodeIndex[kKeyCodeIndexSize];

void BuildKeyCodeIndex();
// The key code at position i of the key-code table (1 backspace, 3 return, 4 shift, 10 space);
// 0 for positions outside the table.
int GetSpecialKeyCode(int position);

bool IsSpecialKeyCode(int keyCharacter);

// Code of the help-text section that labels each position; empty for keys without a label.
extern const char* const KeyLabelCodes[kKeyCodeCount];

// The help text of a section code, or the empty text. The state machine's help-text store
// answers it; until one is installed, every label is empty.
using HelpTextLookup = Str (*)(const Str& code);
void SetHelpTextLookup(HelpTextLookup lookup);

// The display label of a position: the help text of its label code; empty without a label code
// or a help-text lookup, and for positions outside the table.
Str GetSpecialKeyLabel(int position);
