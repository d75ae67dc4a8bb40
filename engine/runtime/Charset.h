#pragma once

// The engine's single-byte character sets. Dictionaries store their words as bytes of one set per
// language; the set ids below are also part of the keyboard database file names (CharsetNames).

enum CharsetId {
    kCharsetDefault = 0,  // maps as kCharsetLatin1
    kCharsetLatin1 = 1,
    kCharsetLatin2 = 2,
    kCharsetLatin4 = 4,
    kCharsetCyrillic = 5,
    kCharsetArabic = 6,
    kCharsetGreek = 7,
    kCharsetHebrew = 8,
    kCharsetTurkish = 9,
    kCharsetDevanagari = 10,
    kCharsetHangul = 11,
    kCharsetVietnamese = 12,
    kCharsetThai = 13,
    kCharsetBopomofo = 14,
    kCharsetKana = 15,
    kCharsetGeorgian = 16,
    kCharsetArmenian = 17,
    kCharsetBengali = 18,
    kCharsetGujarati = 19,  // 19 .. 24: ids without a table
    kCharsetGurmukhi = 20,
    kCharsetKannada = 21,
    kCharsetMalayalam = 22,
    kCharsetOriya = 23,
    kCharsetSinhala = 24,
    kCharsetTamil = 25,
    kCharsetTelugu = 26,
    kCharsetCyrillic2 = 27,
    kCharsetNone = 255,  // a language without a set
};

// Names by id 0 .. kCharsetNameCount - 1; ids without a name have the empty text.
constexpr int kCharsetNameCount = 28;
extern const char* const CharsetNames[kCharsetNameCount];
// The name of an id, the empty text for ids outside the list.
const char* GetCharsetName(int charset);

// The id of the active set: the language switch sets it, case mapping and character classes read
// it. 1 until a language is loaded.
extern int CurrentCharset;
constexpr int kInitialCharset = kCharsetLatin1;

namespace zorvo {

// Sets CurrentCharset for its lifetime and restores the previous id (tests, scoped switches).
class CurrentCharsetScope {
public:
    explicit CurrentCharsetScope(int charset) : saved(CurrentCharset) { CurrentCharset = charset; }
    ~CurrentCharsetScope() { CurrentCharset = saved; }
    CurrentCharsetScope(const CurrentCharsetScope&) = delete;
    CurrentCharsetScope& operator=(const CurrentCharsetScope&) = delete;

private:
    int saved;
};

}  // namespace zorvo

// The character of a byte in a set. Byte 0 is 0, and so is byte 0x7F in every set with a table;
// bytes of an unassigned position give U+FFFD.
wchar_t CodePageByteToUnicode(unsigned char byte, int charset);
// The byte of a character in a set: the byte of the set's table that carries it (the lowest one
// when two do), else the character's own value below U+0100, else 0. Sets without a table give
// the low 8 bits.
unsigned char UnicodeToCodePageByte(wchar_t c, int charset);

bool IsLatinCharset(int charset);
// Whether the letters of CurrentCharset have upper and lower case.
bool CurrentCharsetHasCase();
