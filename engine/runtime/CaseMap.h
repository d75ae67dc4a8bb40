#pragma once

#include "runtime/Str.h"

// The engine's own case tables: simple case mappings of Unicode 5.1 for the Basic Multilingual
// Plane (no fullwidth Latin letters), with the Turkish i in set 9 and the final Greek sigma.
// Characters without a pair, and all above U+FFFF, are their own upper and lower case.

wchar_t ToUpperChar(wchar_t c, int charset);
wchar_t ToLowerChar(wchar_t c, int charset);
// Whether the character changes under ToUpperChar, resp. ToLowerChar, in CurrentCharset.
bool IsLowerChar(wchar_t c);
bool IsUpperChar(wchar_t c);
// The byte's character changed in case and encoded again; the byte itself when the result has
// no byte in the set.
unsigned char ToUpperByte(unsigned char byte, int charset);
unsigned char ToLowerByte(unsigned char byte, int charset);

// Capitalisation state of a word.
enum Capitalization {
    kCapitalizationNone = 0,     // no capitals, or the first letter is lower case
    kCapitalizationInitial = 1,  // initial capital
    kCapitalizationAll = 2,      // all capitals
};

// Case modes that a word cycles through.
enum CaseMode {
    kCaseModeLower = 0,
    kCaseModeInitialCapital = 1,
    kCaseModeAllCapitals = 2,
};
constexpr int kCaseModeCount = 3;

// The string operations below write every character back, so the text is unshared even when
// nothing changes.

// The first character upper-cased in CurrentCharset; nothing for an empty text.
void CapitalizeFirst(Str& text);
void ToUpperInCharset(Str& text, int charset);
// A capital sigma at the end becomes the final sigma first, in every set.
void ToLowerInCharset(Str& text, int charset);
// allCapitals wins over initialCapital, which wins over lowerCase; in CurrentCharset.
void ApplyCase(Str& text, bool initialCapital, bool allCapitals, bool lowerCase);
Capitalization GetCapitalization(const Str& text);

int GetCaseModeCount();
// A copy of the word in the case mode (CaseMode); any other mode leaves the copy unchanged.
Str ApplyCaseMode(const Str& word, int mode);
