/*
 * Converts between the bytes of numbered character sets and Unicode characters, and answers
 * questions about a set. CharsetSlices gives a set's byte range and the place of its characters in
 * CharsetCodePoints; decoding indexes that array directly, while encoding searches an inverse
 * built from the same data on first use. The conversions take the set as an argument and do not
 * read the shared CurrentCharset themselves.
 */
#include "runtime/Charset.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "runtime/UnicodeTables.h"

// The position is the set's number, so Greek must stay at 7 and Turkish at 9; a name inserted in
// the middle would shift the sets after it.
const char* const CharsetNames[kCharsetNameCount] = {
    "",         "Latin1",    "Latin2",   "",           "Latin4",  "Cyrillic",   "Arabic",
    "Greek",    "Hebrew",    "Turkish",  "Devanagari", "Hangul",  "Vietnamese", "Thai",
    "Bopomofo", "Kana",      "Georgian", "Armenian",   "Bengali", "Gujarati",   "Gurmukhi",
    "Kannada",  "Malayalam", "Oriya",    "Sinhala",    "Tamil",   "Telugu",     "Cyrillic2",
};

int CurrentCharset = kInitialCharset;

namespace {

constexpr uint32_t kReplacementChar = 0xFFFD;
constexpr uint32_t kLatinEnd = 0x100;

const CharsetSlice* SliceOf(int charset) {
    if (charset < 0 || charset >= kCharsetIdCount) {
        return nullptr;
    }
    const CharsetSlice& slice = CharsetSlices[charset];
    // A first byte above the last marks a set without a table; callers then treat it like a number
    // out of range.
    return slice.first <= slice.last ? &slice : nullptr;
}

// Per set, the (character, byte) pairs of its slice sorted by character; where two bytes carry
// one character the lower byte stays.
class InverseTables {
public:
    InverseTables() {
        for (int charset = 0; charset < kCharsetIdCount; ++charset) {
            const CharsetSlice* slice = SliceOf(charset);
            if (slice == nullptr) {
                continue;
            }
            std::vector<Entry>& entries = tables[size_t(charset)];
            for (int b = slice->first; b <= slice->last; ++b) {
                const uint32_t c = CharsetCodePoints[slice->offset + b - slice->first];
                if (c != 0 && c != kReplacementChar) {
                    entries.push_back({c, static_cast<unsigned char>(b)});
                }
            }
            // The loop adds bytes in ascending order and the stable sort keeps that order among
            // equal characters. std::unique keeps the first of each run, so if 0xA1 and 0xB1 carry
            // the same character, 0xA1 stays.
            std::stable_sort(entries.begin(), entries.end(),
                             [](const Entry& a, const Entry& b) { return a.c < b.c; });
            entries.erase(std::unique(entries.begin(), entries.end(),
                                      [](const Entry& a, const Entry& b) { return a.c == b.c; }),
                          entries.end());
        }
    }

    // 0 when the set's slice has no byte for c.
    unsigned char Find(int charset, uint32_t c) const {
        // The index is not checked here; UnicodeToCodePageByte calls this only after SliceOf has
        // accepted the charset.
        const std::vector<Entry>& entries = tables[size_t(charset)];
        auto it = std::lower_bound(entries.begin(), entries.end(), c,
                                   [](const Entry& e, uint32_t value) { return e.c < value; });
        return it != entries.end() && it->c == c ? it->byte : 0;
    }

private:
    struct Entry {
        uint32_t c;
        unsigned char byte;
    };
    std::array<std::vector<Entry>, kCharsetIdCount> tables;
};

const InverseTables& Inverse() {
    static const InverseTables inverse;
    return inverse;
}

}  // namespace

const char* GetCharsetName(int charset) {
    return charset >= 0 && charset < kCharsetNameCount ? CharsetNames[charset] : "";
}

wchar_t CodePageByteToUnicode(unsigned char byte, int charset) {
    const CharsetSlice* slice = SliceOf(charset);
    // Without a table, or outside its byte range, a byte stands for the character of the same
    // number.
    if (slice == nullptr || byte < slice->first || byte > slice->last) {
        return byte;
    }
    return static_cast<wchar_t>(CharsetCodePoints[slice->offset + byte - slice->first]);
}

unsigned char UnicodeToCodePageByte(wchar_t c, int charset) {
    const auto code = static_cast<uint32_t>(c);
    if (SliceOf(charset) == nullptr) {
        // Without a table only the low eight bits are kept, so U+0141 gives 0x41.
        return static_cast<unsigned char>(code & 0xFF);
    }
    if (const unsigned char byte = Inverse().Find(charset, code)) {
        return byte;
    }
    // The 0 tells the caller that there is no byte; ToUpperByte and ToLowerByte then keep the byte
    // they were given.
    return code < kLatinEnd ? static_cast<unsigned char>(code) : 0;
}

bool IsLatinCharset(int charset) {
    switch (charset) {
        case kCharsetDefault:
        case kCharsetLatin1:
        case kCharsetLatin2:
        case kCharsetLatin4:
        case kCharsetTurkish:
        case kCharsetVietnamese:
            return true;
        default:
            return false;
    }
}

// Only informs the caller: ToUpperChar and ToLowerChar map letters in any set, whatever this
// returns.
bool CurrentCharsetHasCase() {
    const int charset = CurrentCharset;
    return IsLatinCharset(charset) || charset == kCharsetCyrillic || charset == kCharsetGreek ||
           charset == kCharsetArmenian || charset == kCharsetCyrillic2;
}
