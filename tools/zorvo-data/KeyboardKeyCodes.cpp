/*
 * Translates between the key names of keyboard descriptions and the engine's one-byte key codes.
 * Both directions scan one table that stores positions in KeyCodeTable, not codes, so the code
 * values themselves are kept in the runtime. Neither direction treats an unlisted key as an error:
 * the caller learns of it from false or from an empty name.
 */
#include "KeyboardDescription.h"
#include "runtime/KeyCodes.h"

namespace zorvo {

namespace {

// The description's names of the engine's special keys, by key-code table position. Positions
// without a name are written as numbers.
struct KeyName {
    int position;
    const char* name;
};

// Both lookups take the first match, so a name may appear once only; a second entry with the same
// name would never be reached.
const KeyName kKeyNames[] = {
    {1, "backspace"},
    {2, "tab"},
    {3, "enter"},
    {4, "shift"},
    {5, "control"},
    {6, "alt"},
    {8, "capslock"},
    {9, "escape"},
    {10, "space"},
    {11, "pageup"},
    {12, "pagedown"},
    {13, "end"},
    {14, "home"},
    {15, "left"},
    {16, "up"},
    {17, "right"},
    {18, "down"},
    {20, "insert"},
    {21, "delete"},
    {25, "f1"},
    {26, "f2"},
    {27, "f3"},
    {28, "f4"},
    {29, "f5"},
    {30, "f6"},
    {31, "f7"},
    {32, "f8"},
    {33, "f9"},
    {34, "f10"},
    {35, "f11"},
    {36, "f12"},
    {39, "char-code"},
    {41, "emoticon"},
    {42, "shift2"},
    {43, "case-forms"},
    {44, "send"},
    {46, "language-toggle"},
    {47, "passive"},
    {51, "next-language"},
    {52, "select-all"},
    {53, "word-pageup"},
    {54, "word-pagedown"},
    {55, "word-end"},
    {56, "word-home"},
    {57, "word-left"},
    {58, "word-up"},
    {59, "word-right"},
    {60, "word-down"},
    {61, "shift-like"},
    {62, "shift3"},
    {63, "symbol"},
    {65, "web-suffix"},
    {66, "web-suffix-list"},
    {70, "ui-action"},
    {71, "menu2"},
    {72, "edit-word"},
    {74, "layer0"},
    {75, "layer1"},
    {76, "layer2"},
    {77, "autospace-off"},
    {78, "menu"},
    {79, "settings"},
    {80, "select-mode"},
    {81, "word-mode"},
    {82, "word-backspace"},
    {83, "cut"},
    {84, "copy"},
    {85, "paste"},
    {86, "undo"},
    {87, "redo"},
    {88, "format-char"},
    {90, "help-tip"},
    {91, "word-delete"},
};

}  // namespace

// The comparison is exact and case-sensitive. On false, code keeps its old value, so the caller
// must test the result before using it.
bool KeyCodeFromName(const std::string& name, uint8_t& code) {
    for (const KeyName& key : kKeyNames) {
        if (name == key.name) {
            code = static_cast<uint8_t>(KeyCodeTable[key.position]);
            return true;
        }
    }
    return false;
}

// Compares code values rather than positions, so if two listed positions held the same code, the
// earlier name would be returned. An empty string means the code has no listed name.
std::string KeyCodeName(uint8_t code) {
    for (const KeyName& key : kKeyNames) {
        if (KeyCodeTable[key.position] == code) {
            return key.name;
        }
    }
    return std::string();
}

}  // namespace zorvo
