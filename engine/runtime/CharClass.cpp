/*
 * Tells what kind of character a code point is, and builds tests of whole strings on those
 * answers. The classes are slices of one shared array of code points, searched by InClass; letters
 * are stored as ranges instead. Wider tests are combined from narrower ones, so a change to white
 * space, marks or letters also moves symbols, word starts and spacing. Sentence ends and code page
 * bytes also depend on CurrentCharset.
 */
#include "runtime/CharClass.h"

#include <algorithm>

#include "runtime/Array.h"
#include "runtime/Charset.h"
#include "runtime/KeyCodes.h"
#include "runtime/UnicodeTables.h"

namespace {

constexpr uint32_t kFirstPrintable = 32;
constexpr uint32_t kDeleteChar = 0x7F;
constexpr uint32_t kAsciiEnd = 0x80;
constexpr wchar_t kFeminineOrdinal = 0x00AA;
constexpr wchar_t kMasculineOrdinal = 0x00BA;

// The id picks an offset and a count within CharClassCodePoints; the code points of a slice must
// ascend for the search to work.
bool InClass(CharClassId id, wchar_t c) {
    const CharClassSlice& slice = CharClassSlices[id];
    return FindInSortedTable(CharClassCodePoints + slice.offset, slice.count,
                             static_cast<uint32_t>(c));
}

// Even boundaries open a letter range, odd ones close it.
bool InLetterRange(wchar_t c) {
    const CharClassSlice& slice = CharClassSlices[kClassLetterRangeBoundaries];
    const uint32_t* first = CharClassCodePoints + slice.offset;
    const uint32_t* last = first + slice.count;
    // Counts the boundaries at or below c, so a closing boundary is the first code point outside
    // its range. With boundaries 65 and 91, the values 65 and 90 pass one and are inside, while 91
    // passes two and is outside. An odd number of boundaries leaves the last range open upwards.
    const auto passed = std::upper_bound(first, last, static_cast<uint32_t>(c)) - first;
    return passed % 2 == 1;
}

bool ContainsAny(const Str& text, bool (*predicate)(wchar_t)) {
    const int length = text.GetLength();
    for (int i = 0; i < length; ++i) {
        if (predicate(text[i])) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool FindInSortedTable(const uint32_t* table, int count, uint32_t value) {
    return FindSortedRow(table, count, value, [](uint32_t entry) { return entry; }) != nullptr;
}

bool IsInvertedPunctuationChar(wchar_t c) {
    return InClass(kClassInvertedPunctuation, c);
}

bool IsClosingQuoteChar(wchar_t c) {
    return InClass(kClassClosingQuotes, c);
}

bool IsSentenceEndChar(wchar_t c) {
    // The exceptions come before the class because they override it; characters they do not name,
    // such as '!' in Armenian, still go to the class.
    if (CurrentCharset == kCharsetArmenian) {
        if (c == L':') {
            return true;
        }
        if (c == L'.') {
            return false;
        }
    } else if (CurrentCharset == kCharsetGreek && c == L';') {
        return true;
    }
    return InClass(kClassSentenceEnds, c);
}

bool IsNumberPartChar(wchar_t c) {
    return InClass(kClassNumberParts, c) || InClass(kClassCurrencySigns, c);
}

bool IsCodePageLetterChar(wchar_t c) {
    return InClass(kClassAccentedLetters, c);
}

bool IsCodePageLetterByte(unsigned char byte) {
    return IsCodePageLetterChar(CodePageByteToUnicode(byte, CurrentCharset));
}

bool IsWhiteSpaceChar(wchar_t c) {
    return InClass(kClassWhiteSpace, c);
}

bool IsControlChar(wchar_t c) {
    const auto code = static_cast<uint32_t>(c);
    // Codes 0x80 to 0x9F are not control characters here. The unsigned code also keeps a negative
    // wchar_t from counting as below 32.
    return (code < kFirstPrintable && !IsWhiteSpaceChar(c)) || code == kDeleteChar;
}

bool IsGraphicChar(wchar_t c) {
    return !IsControlChar(c) && !IsWhiteSpaceChar(c);
}

bool IsDigitChar(wchar_t c) {
    return InClass(kClassDigits, c);
}

bool IsMarkChar(wchar_t c) {
    return InClass(kClassMarks, c);
}

bool IsLetterChar(wchar_t c) {
    return InLetterRange(c) || IsMarkChar(c);
}

bool IsLetterOrDigitChar(wchar_t c) {
    return IsLetterChar(c) || IsDigitChar(c);
}

bool IsSymbolChar(wchar_t c) {
    return !IsWhiteSpaceChar(c) && !IsLetterOrDigitChar(c) && !IsControlChar(c);
}

bool IsWordChar(wchar_t c) {
    return IsLetterOrDigitChar(c) || c == L'\'';
}

bool IsNoSpaceAfterChar(wchar_t c) {
    return IsControlChar(c) || IsWhiteSpaceChar(c) || IsMarkChar(c) ||
           InClass(kClassJoiningPunctuation, c) || InClass(kClassOpeningBrackets, c);
}

bool IsWordStartChar(wchar_t c) {
    // IsLetterChar accepts marks, so they are taken out again here, as are the two ordinal signs.
    // A character refused here can still pass through one of the classes below.
    if (IsLetterOrDigitChar(c) && c != kMasculineOrdinal && c != kFeminineOrdinal &&
        !IsMarkChar(c)) {
        return true;
    }
    return InClass(kClassOpeningBrackets, c) || InClass(kClassCurrencySigns, c) ||
           InClass(kClassMathSymbols, c);
}

bool IsNumber(const Str& text) {
    const int length = text.GetLength();
    for (int i = 0; i < length; ++i) {
        const wchar_t c = text[i];
        if (IsDigitChar(c)) {
            continue;
        }
        // Tests the number parts alone, not IsNumberPartChar, which would let currency signs in.
        // "3.14" passes, while ".5" and "5." fail on their first and last position.
        if (i == 0 || i == length - 1 || !InClass(kClassNumberParts, c)) {
            return false;
        }
    }
    return true;
}

bool ContainsLetter(const Str& text) {
    return ContainsAny(text, IsLetterChar);
}

bool ContainsLetterOrDigit(const Str& text) {
    return ContainsAny(text, IsLetterOrDigitChar);
}

bool ContainsWhiteSpace(const Str& text) {
    return ContainsAny(text, IsWhiteSpaceChar);
}

void MakeControlCharsVisible(Str& text) {
    // A replacement is either a fixed text or the label of a special key (by position).
    struct Step {
        wchar_t c;
        const wchar_t* replacement;
        int keyPosition;
    };
    // The steps run in order over the same text, and the space comes first: a space that a later
    // key label brings in stays a space instead of becoming "_".
    static const Step kSteps[] = {
        {L' ', L"_", 0},     {0x07, L"Bell", 0}, {0x08, nullptr, 1},  {0x0C, L"FF", 0},
        {0x0A, nullptr, 3},  {0x0D, nullptr, 3}, {0x09, nullptr, 2},  {0x0B, L"vTab", 0},
        {0x14, nullptr, 77}, {0x1B, nullptr, 9}, {0x7F, nullptr, 21}, {0xA0, L"_", 0},
    };
    for (const Step& step : kSteps) {
        const wchar_t search[] = {step.c, 0};
        if (step.replacement != nullptr) {
            text.ReplaceAll(search, step.replacement);
        } else {
            const Str label = GetSpecialKeyLabel(step.keyPosition);
            text.ReplaceAll(search, label);
        }
    }
}

bool IsPlainAsciiByte(unsigned char byte) {
    if (byte >= kAsciiEnd) {
        return false;
    }
    if (byte >= kFirstPrintable) {
        return true;
    }
    switch (byte) {
        case 8:
        case 9:
        case 10:
        case 12:
        case 13:
        case 14:
        case 15:
        case 17:
        case 18:
        case 19:
        case 27:
            return true;
        default:
            return false;
    }
}

bool IsPlainAscii(const ByteString& bytes) {
    const int length = bytes.GetLength();
    for (int i = 0; i < length; ++i) {
        if (!IsPlainAsciiByte(bytes.GetAt(i))) {
            return false;
        }
    }
    return true;
}

bool IsMostlyAsciiLetters(const unsigned char* bytes, int count) {
    int letters = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned char b = bytes[i];
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
            ++letters;
        }
    }
    // Doubling avoids the rounding of a division: 2 letters of 4 give 4 > 4 and fail, 3 of 5 give
    // 6 > 5 and pass. Without the first test a negative count would be exceeded by 0 letters and
    // give true.
    return count > 0 && letters * 2 > count;
}
