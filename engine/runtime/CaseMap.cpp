/*
 * Changes the case of characters, code page bytes and strings, and tells how a word is
 * capitalised. The work comes down to ToUpperChar and ToLowerChar, which settle exceptions first,
 * then read a small table for characters below 256 and search the sorted pairs for the rest. Where
 * no charset is passed, CurrentCharset decides, so the same word can give another result after it
 * changes.
 */
#include "runtime/CaseMap.h"

#include <cstdint>

#include "runtime/Charset.h"
#include "runtime/UnicodeTables.h"

namespace {

constexpr wchar_t kSmallYDiaeresis = 0x00FF;
constexpr wchar_t kCapitalYDiaeresis = 0x0178;
constexpr wchar_t kDotlessSmallI = 0x0131;
constexpr wchar_t kDottedCapitalI = 0x0130;
constexpr wchar_t kCapitalSigma = 0x03A3;
constexpr wchar_t kFinalSigma = 0x03C2;

// The pairs must be sorted by source for the search. A missing row and a row with target 0 both
// mean no mapping, and c comes back unchanged.
wchar_t Lookup(const CodePointPair* pairs, int count, wchar_t c) {
    const CodePointPair* pair = FindSortedRow(pairs, count, static_cast<uint32_t>(c),
                                              [](const CodePointPair& p) { return p.source; });
    return pair != nullptr && pair->target != 0 ? static_cast<wchar_t>(pair->target) : c;
}

// The mappings of the first 256 characters, which nearly every word consists of, read without
// the search through the whole table: the search's dictionary reading maps case per letter.
struct LatinCaseTable {
    wchar_t upper[256];
    wchar_t lower[256];
};

// Filled on the first call through Lookup rather than ToUpperChar and ToLowerChar: the Turkish
// exceptions depend on the charset and must stay out of a table that all sets share.
const LatinCaseTable& LatinCase() {
    static const LatinCaseTable table = [] {
        LatinCaseTable t{};
        for (int c = 0; c < 256; ++c) {
            t.upper[c] = Lookup(UpperCasePairs, kUpperCasePairsCount, wchar_t(c));
            t.lower[c] = Lookup(LowerCasePairs, kLowerCasePairsCount, wchar_t(c));
        }
        return t;
    }();
    return table;
}

}  // namespace

wchar_t ToUpperChar(wchar_t c, int charset) {
    if (c == kSmallYDiaeresis) {
        return kCapitalYDiaeresis;
    }
    // Must come before the table: i is U+0069, below 256, and would otherwise get the mapping of
    // the other sets instead of U+0130.
    if (charset == kCharsetTurkish) {
        if (c == kDotlessSmallI) {
            return L'I';
        }
        if (c == L'i') {
            return kDottedCapitalI;
        }
    }
    // wchar_t is signed on some platforms; the lower bound keeps a negative value from indexing
    // before the array.
    if (c >= 0 && c < 256) {
        return LatinCase().upper[c];
    }
    return Lookup(UpperCasePairs, kUpperCasePairsCount, c);
}

wchar_t ToLowerChar(wchar_t c, int charset) {
    if (charset == kCharsetTurkish) {
        if (c == L'I') {
            return kDotlessSmallI;
        }
        if (c == kDottedCapitalI) {
            return L'i';
        }
    }
    if (c >= 0 && c < 256) {
        return LatinCase().lower[c];
    }
    return Lookup(LowerCasePairs, kLowerCasePairsCount, c);
}

bool IsLowerChar(wchar_t c) {
    return ToUpperChar(c, CurrentCharset) != c;
}

bool IsUpperChar(wchar_t c) {
    return ToLowerChar(c, CurrentCharset) != c;
}

unsigned char ToUpperByte(unsigned char byte, int charset) {
    const unsigned char result =
        UnicodeToCodePageByte(ToUpperChar(CodePageByteToUnicode(byte, charset), charset), charset);
    return result != 0 ? result : byte;
}

unsigned char ToLowerByte(unsigned char byte, int charset) {
    const unsigned char result =
        UnicodeToCodePageByte(ToLowerChar(CodePageByteToUnicode(byte, charset), charset), charset);
    return result != 0 ? result : byte;
}

void CapitalizeFirst(Str& text) {
    if (text.IsEmpty()) {
        return;
    }
    wchar_t* buffer = text.GetBuffer();
    buffer[0] = ToUpperChar(buffer[0], CurrentCharset);
}

void ToUpperInCharset(Str& text, int charset) {
    if (text.IsEmpty()) {
        return;
    }
    wchar_t* buffer = text.GetBuffer();
    const int length = text.GetLength();
    for (int i = 0; i < length; ++i) {
        buffer[i] = ToUpperChar(buffer[i], charset);
    }
}

void ToLowerInCharset(Str& text, int charset) {
    if (text.IsEmpty()) {
        return;
    }
    wchar_t* buffer = text.GetBuffer();
    const int length = text.GetLength();
    // Must run before the loop, which would turn a capital sigma into the ordinary small one; the
    // final sigma is already lower case and passes through unchanged. Only the last character of
    // the whole text counts, not the end of each word in it.
    if (buffer[length - 1] == kCapitalSigma) {
        buffer[length - 1] = kFinalSigma;
    }
    for (int i = 0; i < length; ++i) {
        buffer[i] = ToLowerChar(buffer[i], charset);
    }
}

void ApplyCase(Str& text, bool initialCapital, bool allCapitals, bool lowerCase) {
    if (allCapitals) {
        ToUpperInCharset(text, CurrentCharset);
    } else if (initialCapital) {
        CapitalizeFirst(text);
    } else if (lowerCase) {
        ToLowerInCharset(text, CurrentCharset);
    }
}

// "Word" and "WoRD" give the initial capital, since one lower-case letter is enough; "WORD" and
// "1ST" give all capitals; "1St" gives none, as its first character has no case. A single capital
// such as "A" counts as initial, not all.
Capitalization GetCapitalization(const Str& text) {
    if (text.IsEmpty() || IsLowerChar(text[0])) {
        return kCapitalizationNone;
    }
    bool hasLower = false;
    bool hasUpper = false;
    const int length = text.GetLength();
    for (int i = 0; i < length && !(hasLower && hasUpper); ++i) {
        hasLower = hasLower || IsLowerChar(text[i]);
        hasUpper = hasUpper || IsUpperChar(text[i]);
    }
    if (IsUpperChar(text[0]) && (length == 1 || hasLower)) {
        return kCapitalizationInitial;
    }
    if (hasUpper) {
        return hasLower ? kCapitalizationNone : kCapitalizationAll;
    }
    return kCapitalizationNone;
}

int GetCaseModeCount() {
    return kCaseModeCount;
}

Str ApplyCaseMode(const Str& word, int mode) {
    Str result = word;
    switch (mode) {
        case kCaseModeLower:
            ToLowerInCharset(result, CurrentCharset);
            break;
        case kCaseModeInitialCapital:
            // Lowering first clears capitals inside the word: "wORD" becomes "Word", whereas
            // ApplyCase with initialCapital leaves the rest alone and gives "WORD".
            ToLowerInCharset(result, CurrentCharset);
            CapitalizeFirst(result);
            break;
        case kCaseModeAllCapitals:
            ToUpperInCharset(result, CurrentCharset);
            break;
        default:
            break;
    }
    return result;
}
