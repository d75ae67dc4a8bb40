/*
 * Translates between table positions, the one-byte key codes sent for them and their display
 * labels. Two constant tables run in parallel by position, and BuildKeyCodeIndex must run once
 * before the reverse index is read. Labels also need a lookup function installed at run time,
 * which turns a short section code into text.
 */
#include "runtime/KeyCodes.h"

// Codes rise without duplicates, so each has exactly one position. Moving an entry means moving
// its label code too.
const uint8_t KeyCodeTable[kKeyCodeCount] = {
    0,   8,   9,   13,  16,  17,  18,  19,  20,  27,  32,  33,  34,  35,  36,  37,  38,  39,  40,
    44,  45,  46,  47,  91,  93,  112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 145,
    146, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210,
    211, 212, 213, 214, 215, 216, 217, 218, 224, 225, 226, 227, 228, 232, 233, 234, 235, 236, 237,
    238, 239, 240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253,
};

// A result of 0 is ambiguous: it is the position of code 0 and also the answer for an unlisted
// code.
int32_t KeyCodeIndex[kKeyCodeIndexSize] = {};

// Keys without a label need "" here, because a left-out entry would be a null pointer that
// GetSpecialKeyLabel dereferences.
const char* const KeyLabelCodes[kKeyCodeCount] = {
    "",                                                                      // 0
    "BD", "BE", "BF", "BG", "BH", "BI", "BJ", "BK", "BL", "BM", "BN",        // 1 - 11
    "BO", "BP", "BQ", "BR", "BS", "BT", "BU", "BW", "BX", "BY", "B-",        // 12 - 22
    "",                                                                      // 23
    "BZ", "CA", "CB", "CC", "CD", "CE", "CF", "CG", "CH", "CI", "CJ", "CK",  // 24 - 35
    "CL", "CM",                                                              // 36 - 37
    "",   "",   "",                                                          // 38 - 40
    "DO", "BG",                                                              // 41 - 42
    "",                                                                      // 43
    "DP", "DQ", "DR", "DT", "DU",                                            // 44 - 48
    "",                                                                      // 49
    "DW", "DX", "CN", "CO", "CP", "CQ", "CR", "CS", "CT", "CU", "CV", "CW",  // 50 - 61
    "BG", "CY",                                                              // 62 - 63
    "",   "",   "",   "",   "",   "",   "",   "",                            // 64 - 71
    "CZ", "DA",                                                              // 72 - 73
    "",                                                                      // 74
    "BB", "4",  "DB", "DC", "DD", "DE", "DF", "DG", "DH", "DI", "DJ", "DK",  // 75 - 86
    "DL", "BH",                                                              // 87 - 88
    "",                                                                      // 89
    "DM", "DN",                                                              // 90 - 91
};

namespace {

HelpTextLookup helpTextLookup = nullptr;

}  // namespace

void BuildKeyCodeIndex() {
    // Two entries per pass need an even kKeyCodeCount: the last pass, at 90, fills 90 and 91.
    // Position 10 holds 32, so KeyCodeIndex[32] becomes 10.
    for (int position = 0; position < kKeyCodeCount; position += 2) {
        KeyCodeIndex[KeyCodeTable[position]] = position;
        KeyCodeIndex[KeyCodeTable[position + 1]] = position + 1;
    }
}

int GetSpecialKeyCode(int position) {
    return position >= 0 && position < kKeyCodeCount ? KeyCodeTable[position] : 0;
}

bool IsSpecialKeyCode(int keyCharacter) {
    // These are positions, not key codes: shift matches as 4, while its code 16 gives false.
    switch (keyCharacter) {
        case 4:
        case 42:
        case 61:
        case 62:
        case 63:
        case 71:
        case 73:
        case 74:
        case 75:
        case 76:
        case 80:
        case 81:
            return true;
        default:
            return false;
    }
}

void SetHelpTextLookup(HelpTextLookup lookup) {
    helpTextLookup = lookup;
}

Str GetSpecialKeyLabel(int position) {
    if (position < 0 || position >= kKeyCodeCount || helpTextLookup == nullptr) {
        return EmptyStr;
    }
    const char* code = KeyLabelCodes[position];
    if (code[0] == 0) {
        return EmptyStr;
    }
    // The Str is a temporary, so the lookup must not keep a reference to it.
    return helpTextLookup(Str(code));
}
