#pragma once

#include <cstdint>

// The constant character tables that tools/gen-tables/gen_tables.py generates (CharsetTable.cpp,
// CaseTable.cpp, CharClassTable.cpp, VietnameseTable.cpp). Only the character-set, case, class
// and script code reads them.

// Binary search over rows sorted by an unsigned 32-bit key (low = 0, high = count - 1, middle =
// (low + high) / 2); the row whose key equals value, or null.
template <typename Row, typename KeyOf>
const Row* FindSortedRow(const Row* rows, int count, uint32_t value, KeyOf keyOf) {
    int low = 0;
    int high = count - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const uint32_t key = keyOf(rows[middle]);
        if (key == value) {
            return &rows[middle];
        }
        if (key < value) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return nullptr;
}

// Byte-to-character table of every character set with a table, one slice per set.
constexpr int kCharsetTableSize = 3336;
constexpr int kCharsetIdCount = 28;  // ids 0 .. 27; every other id has no table

// The bytes first .. last of a set map through CharsetCodePoints[offset ..]; a set without a
// table has first > last.
struct CharsetSlice {
    uint16_t offset;
    uint8_t first;
    uint8_t last;
};

extern const uint32_t CharsetCodePoints[kCharsetTableSize];
extern const CharsetSlice CharsetSlices[kCharsetIdCount];

// A character and what it becomes; lists of them are sorted by source.
struct CodePointPair {
    uint32_t source;
    uint32_t target;
};

constexpr int kUpperCasePairsCount = 938;
constexpr int kLowerCasePairsCount = 956;
extern const CodePointPair UpperCasePairs[kUpperCasePairsCount];
extern const CodePointPair LowerCasePairs[kLowerCasePairsCount];

// Vietnamese letters as base letter and marks (the vowel's own mark first, then the tone), sorted
// by letter; and per combining mark, sorted by mark, the letters it combines with.
struct VietnameseLetter {
    uint32_t letter;
    uint32_t base;
    uint32_t firstMark;
    uint32_t secondMark;  // 0 for letters with one mark
};

struct VietnameseMark {
    uint32_t mark;
    const CodePointPair* pairs;  // {base letter, composed letter}
    int count;
};

constexpr int kVietnameseDecompositionCount = 134;
constexpr int kVietnameseMarkCount = 9;
extern const VietnameseLetter VietnameseDecomposition[kVietnameseDecompositionCount];
extern const VietnameseMark VietnameseComposition[kVietnameseMarkCount];

// The class tables, each sorted, one after another in CharClassCodePoints.
enum CharClassId {
    kClassInvertedPunctuation,
    kClassClosingQuotes,
    kClassSentenceEnds,
    kClassNumberParts,
    kClassCurrencySigns,
    kClassAccentedLetters,
    kClassWhiteSpace,
    kClassDigits,
    kClassMarks,
    kClassLetterRangeBoundaries,
    kClassJoiningPunctuation,
    kClassOpeningBrackets,
    kClassMathSymbols,
    kCharClassCount
};

struct CharClassSlice {
    int offset;
    int count;
};

constexpr int kCharClassTableSize = 3378;
extern const uint32_t CharClassCodePoints[kCharClassTableSize];
extern const CharClassSlice CharClassSlices[kCharClassCount];
