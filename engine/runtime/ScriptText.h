#pragma once

#include "runtime/Limits.h"
#include "runtime/Str.h"

class ByteString;

// Words between text and the byte letters of a single-byte character set: Hangul syllables are
// spelled as their jamo, Vietnamese letters as base letter and marks, and the way back rebuilds
// them. The flag forces the Korean and Vietnamese steps whatever the set.

// The longest word, in decomposed letters, that WordToByteString encodes.

// The jamo texts: 19 initial consonants, 21 vowels, 28 finals (the first empty), in Unicode's
// syllable order; compound vowels and finals are written as their two letters.
constexpr int kJamoInitialCount = 19;
constexpr int kJamoVowelCount = 21;
constexpr int kJamoFinalCount = 28;
constexpr int kJamoStringCount = kJamoInitialCount + kJamoVowelCount + kJamoFinalCount;
extern const wchar_t* const JamoStrings[kJamoStringCount];

Str DecomposeLetters(const Str& word, bool force, int charset);
Str ComposeLetters(const Str& text, bool force, int charset);
// Drops a last Thai character that may not end a word where it stands.
Str FixThaiWordEnd(const Str& word);
// Appends the decomposed word's bytes to out (characters without a byte are skipped). False when
// a character had no byte, and, adding nothing, when the word is longer than DEFAULT_WORD_SIZE or
// does not fit behind out's content.
bool WordToByteString(const Str& word, ByteString& out, bool force, int charset);
Str ByteStringToWord(const ByteString& bytes, bool force, int charset);
// In the Greek set, an all-capital word loses the accents of its capitals.
Str RemoveGreekTonosFromCaps(const Str& word, int charset);
// CJK full stop, comma, question and exclamation marks and curly double quotes as ASCII.
wchar_t FoldCjkPunctuation(wchar_t c);
// Index of the first text equal to key; -1 when none is.
int FindTextInTable(const wchar_t* const* table, int count, const Str& key);
