/*
 * Checks the character predicates with one table of code points at the edges of their ranges, then
 * the sorted tables holding the class data. Sentence ends and code page letter bytes also depend
 * on the current charset, so their tests switch it inside a scope. The later tests cover whole
 * strings, raw bytes, and the replacement of control characters by labels from a lookup function
 * that is global and must be installed and removed around a test.
 */
#include "runtime/CharClass.h"

#include <gtest/gtest.h>

#include <vector>

#include "TextOf.h"
#include "runtime/Array.h"
#include "runtime/Charset.h"
#include "runtime/KeyCodes.h"
#include "runtime/UnicodeTables.h"

namespace {

using Predicate = bool (*)(wchar_t);

// One predicate with code points it must accept (members) and refuse (others). The name goes into
// the failure message, since a function pointer would say nothing there.
struct EdgeRow {
    const char* name;
    Predicate predicate;
    std::vector<wchar_t> members;
    std::vector<wchar_t> others;
};

// Members and non-members at the edges of the classes' ranges.
const EdgeRow kEdges[] = {
    {"digit",
     IsDigitChar,
     {L'0', L'9', 0x00B2, 0x00B3, 0x00B9, 0x0660, 0x0669, 0x1090, 0x1099, 0x19D9, 0xAA50, 0xAA59},
     {L'/', L':', 0x00B1, 0x00BC, 0x065F, 0x066A, 0x19DA, 0xAA5A, 0xFF10, 0xFF19, 0x1D7CE}},
    {"white space",
     IsWhiteSpaceChar,
     {0x09, 0x0D, L' ', 0x85, 0xA0, 0x1680, 0x180E, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F,
      0x3000},
     {0x08, 0x0E, 0x1F, 0x200B, 0x2027, 0x202A, 0xFEFF}},
    {"mark",
     IsMarkChar,
     {0x00A8, 0x00AF, 0x00B4, 0x00B8, 0x02C2, 0x02C5, 0x02D2, 0x02DF, 0x0300, 0x036F, 0x1734,
      0x302E, 0x302F, 0x3099, 0x309C, 0xFE00, 0xFE0F, 0xFE20, 0xFE26},
     {L'^', L'`', 0x02C1, 0x02C6, 0x02E0, 0x0370, 0x0488, 0x0903, 0x17B4, 0x1885, 0x1A1B, 0xFE10,
      0xFE27, 0xFF3E, 0xFF40, 0xFFE3}},
    {"letter",
     IsLetterChar,
     {L'A',   L'Z',   L'a',   L'z',   0x00AA, 0x00B5,  0x00BA,  0x00C0,
      0x00D6, 0x00D8, 0x00F6, 0x00F8, 0x02C1, 0x02D9,  0x0301,  0x06DE,
      0x309B, 0x309C, 0xAC00, 0xFF66, 0xFFFF, 0x1F600, 0x10FFFF},
     {L'@', L'[', L'`', L'{', 0x00AB, 0x00B6, 0x00D7, 0x00F7, 0x00BF, 0x0CF1, 0xFF21, 0xFF3A,
      0xFF41, 0xFF5A, 0xFF65}},
    {"accented letter",
     IsCodePageLetterChar,
     {0x00AA, 0x00B5, 0x00BA, 0x00C0, 0x00C6, 0x00D6, 0x00D8, 0x00DF, 0x00F6, 0x00F8,
      0x0131, 0x0137, 0x0152, 0x1E00, 0x1E9B, 0x1EA0, 0x1EF9, 0x0400, 0x0401, 0x0419,
      0x0439, 0x0622, 0x0626, 0x0958, 0x095F, 0x304C, 0x30AC, 0x30FE, 0x30FF},
     {L'A', L'z', 0x00D7, 0x00F7, 0x0138, 0x014A, 0x014B, 0x0186, 0x0391, 0x03C9, 0x0402, 0x1E9C,
      0x1EA0 - 1, 0x1EFA, 0x3100}},
    {"sentence end",
     IsSentenceEndChar,
     {L'!', L'.', L'?', 0x0589, 0x3002, 0xFF61},
     {L',', L':', L';', 0xFF62}},
    {"word start",
     IsWordStartChar,
     {L'a', L'5', 0x00C0, L'(', L'$', L'+', 0x20B5, L'#', 0xFF62},
     {0x00AA, 0x00BA, 0x0301, L' ', L'.', L'!', 0x0007}},
    {"control", IsControlChar, {0x0000, 0x0008, 0x001F, 0x007F}, {0x0009, 0x000D, L' ', 0x0080}},
    {"no space after",
     IsNoSpaceAfterChar,
     {0x0001, L' ', 0x0301, L'-', L'/', L'(', L'"', 0xFF62},
     {L'a', L'!', L')', L'%'}},
    {"word", IsWordChar, {L'a', L'9', L'\'', 0x0301}, {L'-', L' ', 0x2019}},
    {"symbol", IsSymbolChar, {L'!', L'+', 0x20AC}, {L'a', L'1', L' ', 0x0007}},
    {"number part", IsNumberPartChar, {L',', L'.', L':', L'^', 0x00B0, L'$', 0x20AC}, {L'-', L'1'}},
    {"inverted punctuation", IsInvertedPunctuationChar, {0x00A1, 0x00BF, 0x2022}, {L'!', L'?'}},
    {"closing quote", IsClosingQuoteChar, {L'"', L'\'', L')', 0x00BB, 0x203A}, {L'(', 0x00AB}},
};

// Neighbours on both sides of a range catch a bound that is off by one: '0' and '9' pass as
// digits, '/' and ':' must not. No scope is opened here, so the sentence end row holds for the
// initial charset. Some members are unexpected: 0x00B2 counts as a digit while full-width 0xFF10
// does not, and 0xFF21 is no letter although 0xFF66 is.
TEST(CharClassTest, PredicatesAtTheirRangeEdges) {
    for (const EdgeRow& row : kEdges) {
        for (wchar_t c : row.members) {
            EXPECT_TRUE(row.predicate(c)) << row.name << " U+" << std::hex << int(c);
        }
        for (wchar_t c : row.others) {
            EXPECT_FALSE(row.predicate(c)) << row.name << " U+" << std::hex << int(c);
        }
    }
}

TEST(CharClassTest, ClassTablesAreSortedAndTheLetterRangesEndOpen) {
    for (int id = 0; id < kCharClassCount; ++id) {
        // The classes share one array, and a slice says where a class begins and how many entries
        // it has. Order is required inside a slice, not from one slice to the next, and a slice of
        // one entry passes without a comparison.
        const CharClassSlice& slice = CharClassSlices[id];
        for (int i = 1; i < slice.count; ++i) {
            ASSERT_LT(CharClassCodePoints[slice.offset + i - 1],
                      CharClassCodePoints[slice.offset + i])
                << "class " << id;
        }
    }
    const CharClassSlice& letters = CharClassSlices[kClassLetterRangeBoundaries];
    // Boundaries alternate between opening and closing a range, so an odd count leaves the last
    // range without an end. It opens at 0xFF66, which is why 0x10FFFF is still a letter in the
    // edge table.
    EXPECT_EQ(letters.count % 2, 1);
    EXPECT_EQ(CharClassCodePoints[letters.offset + letters.count - 1], 0xFF66u);
    // A closing boundary is the first code point outside its range: 0xAA and 0xAB enclose the
    // single letter 0xAA. 0xD7 closes a range and 0xD8 opens the next, which keeps 0xD7 itself
    // out.
    const uint32_t firstBoundaries[] = {0x41, 0x5B, 0x61, 0x7B, 0xAA, 0xAB, 0xB5, 0xB6,
                                        0xBA, 0xBB, 0xC0, 0xD7, 0xD8, 0xF7, 0xF8, 0x2C2};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(CharClassCodePoints[letters.offset + i], firstBoundaries[i]) << i;
    }
}

TEST(CharClassTest, SentenceEndsFollowTheCurrentSet) {
    // In the initial set neither mark ends a sentence. The blocks below change that, and each
    // scope ends with its block so that the sets do not mix.
    EXPECT_FALSE(IsSentenceEndChar(L':'));
    EXPECT_FALSE(IsSentenceEndChar(L';'));
    {
        // Set 17 exchanges the marks: ':' now ends a sentence and '.' no longer does, while 0x0589
        // counts as before.
        zorvo::CurrentCharsetScope armenian(17);
        EXPECT_TRUE(IsSentenceEndChar(L':'));
        EXPECT_FALSE(IsSentenceEndChar(L'.'));
        EXPECT_FALSE(IsSentenceEndChar(L';'));
        EXPECT_TRUE(IsSentenceEndChar(0x0589));
    }
    {
        // Set 7 adds ';' and keeps '.', so here nothing is taken away.
        zorvo::CurrentCharsetScope greek(7);
        EXPECT_TRUE(IsSentenceEndChar(L';'));
        EXPECT_TRUE(IsSentenceEndChar(L'.'));
        EXPECT_FALSE(IsSentenceEndChar(L':'));
    }
}

// The same byte can change its answer with the set. In set 5, 0xC0 decodes to 0x0410, which is not
// among the accented letters, although 0x00C0 is one. 0xC9 decodes to 0x0419, which is.
TEST(CharClassTest, CodePageLetterBytesDecodeInTheCurrentSet) {
    EXPECT_TRUE(IsCodePageLetterByte(0xE9));  // é
    EXPECT_FALSE(IsCodePageLetterByte(0xC0 - 1));
    zorvo::CurrentCharsetScope cyrillic(5);
    EXPECT_FALSE(IsCodePageLetterByte(0xC0));  // А
    EXPECT_TRUE(IsCodePageLetterByte(0xC9));   // Й
}

// A number starts and ends with a digit, so ".5" and "5." fail, and separators may stand in
// between. '$' satisfies IsNumberPartChar, yet "1$5" is refused. The empty string counts as a
// number, so a caller that needs digits must test for it separately.
TEST(CharClassTest, Numbers) {
    const wchar_t* numbers[] = {L"1.5", L"1,000", L"12:30", L"", L"7", L"\u0661\u0662"};
    const wchar_t* others[] = {L".5", L"5.", L"1a", L".", L"1$5", L"-1", L"1 000"};
    for (const wchar_t* text : numbers) {
        EXPECT_TRUE(IsNumber(Str(text))) << TextOf(Str(text));
    }
    for (const wchar_t* text : others) {
        EXPECT_FALSE(IsNumber(Str(text))) << TextOf(Str(text));
    }
}

// One matching character anywhere is enough, and 0x3000 counts as white space. Unlike IsNumber,
// ContainsLetter says no to the empty string.
TEST(CharClassTest, StringContents) {
    EXPECT_TRUE(ContainsLetter(Str(L"12a")));
    EXPECT_FALSE(ContainsLetter(Str(L"12!")));
    EXPECT_TRUE(ContainsLetterOrDigit(Str(L"!1")));
    EXPECT_FALSE(ContainsLetterOrDigit(Str(L"!?")));
    EXPECT_TRUE(ContainsWhiteSpace(Str(L"a\u3000b")));
    EXPECT_FALSE(ContainsWhiteSpace(Str(L"ab")));
    EXPECT_FALSE(ContainsLetter(EmptyStr));
}

TEST(CharClassTest, PlainAsciiBytes) {
    // The accepted control bytes have gaps: 11 and 16 are refused while 10, 12, 15 and 17 pass.
    // That is why "a\vb" fails below, '\v' being 11, while the tab in "word\t" passes. The upper
    // edge lies between 0x7F and 0x80.
    const unsigned char plain[] = {8, 9, 10, 12, 13, 14, 15, 17, 18, 19, 27, 32, 'a', 0x7E, 0x7F};
    const unsigned char other[] = {0, 1, 7, 11, 16, 20, 26, 28, 31, 0x80, 0xFF};
    for (unsigned char b : plain) {
        EXPECT_TRUE(IsPlainAsciiByte(b)) << int(b);
    }
    for (unsigned char b : other) {
        EXPECT_FALSE(IsPlainAsciiByte(b)) << int(b);
    }
    EXPECT_TRUE(IsPlainAscii(ByteString()));
    EXPECT_TRUE(IsPlainAscii(ByteString("word\t")));
    EXPECT_FALSE(IsPlainAscii(ByteString("a\vb")));
    EXPECT_FALSE(IsPlainAscii(ByteString("caf\xE9")));
}

// More than half of the bytes must be ASCII letters: "ab1" has two of three and passes, "ab12" has
// two of four and does not. Length 0 gives false. Bytes such as 0xE9 do not count as letters,
// which leaves one of three in the last case.
TEST(CharClassTest, MostlyAsciiLetters) {
    const auto* bytes = reinterpret_cast<const unsigned char*>("ab12");
    EXPECT_FALSE(IsMostlyAsciiLetters(bytes, 4));  // exactly half
    EXPECT_TRUE(IsMostlyAsciiLetters(bytes, 3));
    EXPECT_FALSE(IsMostlyAsciiLetters(bytes, 0));
    const auto* accented = reinterpret_cast<const unsigned char*>("\xE9\xE9\x61");
    EXPECT_FALSE(IsMostlyAsciiLetters(accented, 3));
}

// Supplies labels for a few key codes. An empty result means that the code has no label, and the
// character is then dropped from the text.
Str LabelOf(const Str& code) {
    if (code == L"BD") {
        return Str(L"Back space");
    }
    if (code == L"BF") {
        return Str(L"Enter");
    }
    if (code == L"BL") {
        return Str(L"Esc");
    }
    return EmptyStr;  // "BE" (tab) and the rest have no label
}

// Installs a lookup for the life of the object and clears it even if the test leaves early,
// because the test without help texts needs it unset. It resets to null and not to an earlier
// lookup, so scopes must not be nested.
class HelpTextScope {
public:
    explicit HelpTextScope(HelpTextLookup lookup) { SetHelpTextLookup(lookup); }
    ~HelpTextScope() { SetHelpTextLookup(nullptr); }
    // Copying is disabled because destroying a copy would clear the lookup while the first object
    // is still in use.
    HelpTextScope(const HelpTextScope&) = delete;
    HelpTextScope& operator=(const HelpTextScope&) = delete;
};

TEST(CharClassTest, ControlCharactersBecomeVisible) {
    HelpTextScope labels(LabelOf);
    // '\r' and '\n' give one "Enter" each, so a line end shows twice. The tab and 0x7F leave
    // nothing behind, while '\a', '\f' and '\v' become "Bell", "FF" and "vTab", words that LabelOf
    // does not supply. The no-break space turns into "_" like a plain space.
    Str text(L"a b\bc\r\nd\te\a\f\v\x1B\x7F\u00A0!");
    MakeControlCharsVisible(text);
    // The space inside "Back space" is not turned into "_": spaces go first.
    EXPECT_EQ(TextOf(text), L"a_bBack spacecEnterEnterdeBellFFvTabEsc_!");
}

// With no lookup installed, '\b' and '\t' are removed without a trace, but the space still becomes
// "_".
TEST(CharClassTest, ControlCharactersWithoutHelpTexts) {
    Str text(L"a\bb\tc d");
    MakeControlCharsVisible(text);
    EXPECT_EQ(TextOf(text), L"abc_d");
}

}  // namespace
