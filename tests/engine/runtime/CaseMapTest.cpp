#include "runtime/CaseMap.h"

#include <gtest/gtest.h>

#include "TextOf.h"
#include "runtime/Charset.h"
#include "runtime/UnicodeTables.h"

namespace {

constexpr int kLatin1 = 1;
constexpr int kTurkish = 9;

// The strict less-than proves ascending order and also rules out a source listed twice, so a
// character has one target per table. The end rows catch entries lost at either end, which the
// order check would not notice.
TEST(CaseMapTest, TablesAreSortedPairsWithTheirEndRows) {
    for (int i = 1; i < kUpperCasePairsCount; ++i) {
        ASSERT_LT(UpperCasePairs[i - 1].source, UpperCasePairs[i].source) << i;
    }
    for (int i = 1; i < kLowerCasePairsCount; ++i) {
        ASSERT_LT(LowerCasePairs[i - 1].source, LowerCasePairs[i].source) << i;
    }
    EXPECT_EQ(UpperCasePairs[0].source, 0x61u);
    EXPECT_EQ(UpperCasePairs[kUpperCasePairsCount - 1].source, 0xA78Cu);
    EXPECT_EQ(LowerCasePairs[0].source, 0x41u);
    EXPECT_EQ(LowerCasePairs[kLowerCasePairsCount - 1].source, 0xA78Bu);
}

// One character with its expected result in both directions. A character without a partner lists
// itself.
struct CaseRow {
    wchar_t c;
    wchar_t upper;
    wchar_t lower;
};

// Several rows do not survive a round trip. 0x03C2 and 0x03C3 both go up to 0x03A3, which comes
// down as 0x03C3. 0x01C5 differs from both of its results, and 0x1F88 goes down to 0x1F80 although
// 0x1F80 stays put going up. The full-width letters 0xFF21 and 0xFF41 and the values above 0xFFFF
// map to themselves.
const CaseRow kCaseRows[] = {
    {L'a', L'A', L'a'},          {L'A', L'A', L'a'},          {0x00E9, 0x00C9, 0x00E9},
    {0x00FF, 0x0178, 0x00FF},    {0x0178, 0x0178, 0x00FF},    {0x0131, 0x0049, 0x0131},
    {0x03C2, 0x03A3, 0x03C2},    {0x03C3, 0x03A3, 0x03C3},    {0x03A3, 0x03A3, 0x03C3},
    {0x01C4, 0x01C4, 0x01C6},    {0x01C5, 0x01C4, 0x01C6},    {0x01C6, 0x01C4, 0x01C6},
    {0x00DF, 0x00DF, 0x00DF},    {0x0130, 0x0130, 0x0130},    {0xFF41, 0xFF41, 0xFF41},
    {0xFF21, 0xFF21, 0xFF21},    {0xA78C, 0xA78B, 0xA78C},    {0xA78B, 0xA78B, 0xA78C},
    {0x1F80, 0x1F80, 0x1F80},    {0x1F88, 0x1F88, 0x1F80},    {0x10D0, 0x10D0, 0x10D0},
    {0x13A0, 0x13A0, 0x13A0},    {0x0410, 0x0410, 0x0430},    {L'3', L'3', L'3'},
    {0x10428, 0x10428, 0x10428}, {0x10400, 0x10400, 0x10400},
};

TEST(CaseMapTest, CharactersOutsideTurkish) {
    for (const CaseRow& row : kCaseRows) {
        EXPECT_EQ(ToUpperChar(row.c, kLatin1), row.upper) << std::hex << int(row.c);
        EXPECT_EQ(ToLowerChar(row.c, kLatin1), row.lower) << std::hex << int(row.c);
    }
}

TEST(CaseMapTest, TurkishDottedAndDotlessI) {
    EXPECT_EQ(ToUpperChar(L'i', kTurkish), 0x0130);
    EXPECT_EQ(ToUpperChar(0x0131, kTurkish), L'I');
    EXPECT_EQ(ToLowerChar(L'I', kTurkish), 0x0131);
    EXPECT_EQ(ToLowerChar(0x0130, kTurkish), L'i');
    EXPECT_EQ(ToUpperChar(L'i', kLatin1), L'I');
    EXPECT_EQ(ToLowerChar(L'I', kLatin1), L'i');
    EXPECT_EQ(ToLowerChar(0x0130, kLatin1), 0x0130);
    // Other letters of the Turkish set follow the table.
    EXPECT_EQ(ToUpperChar(0x011F, kTurkish), 0x011E);
    EXPECT_EQ(ToUpperChar(0x00FF, kTurkish), 0x0178);

    // IsLowerChar and IsUpperChar below take no set argument, so the set is made the current one
    // here. The scope puts the previous set back when the test ends.
    zorvo::CurrentCharsetScope turkish(kTurkish);
    Str word(L"Istanbul ile");
    ToUpperInCharset(word, CurrentCharset);
    EXPECT_EQ(TextOf(word), L"ISTANBUL \u0130LE");
    ToLowerInCharset(word, CurrentCharset);
    EXPECT_EQ(TextOf(word), L"\u0131stanbul ile");
    EXPECT_TRUE(IsLowerChar(L'i'));
    EXPECT_TRUE(IsUpperChar(L'I'));
}

// A single 0x03A3 lowers to 0x03C3, so the string function has to look at the position: a sigma
// ending the word becomes 0x03C2. The rule holds in set 1 as well as in set 7.
TEST(CaseMapTest, FinalSigma) {
    Str word(L"\u039F\u0394\u039F\u03A3");  // ΟΔΟΣ
    ToLowerInCharset(word, 7);
    EXPECT_EQ(TextOf(word), L"\u03BF\u03B4\u03BF\u03C2");
    Str inner(L"\u03A3\u039F\u03A3");  // ΣΟΣ: only the last sigma is final
    ToLowerInCharset(inner, kLatin1);
    EXPECT_EQ(TextOf(inner), L"\u03C3\u03BF\u03C2");
    // Both small forms go up to the same capital, so the position no longer matters in this
    // direction.
    Str upper(L"\u03C3\u03BF\u03C2");
    ToUpperInCharset(upper, 7);
    EXPECT_EQ(TextOf(upper), L"\u03A3\u039F\u03A3");
}

// A lone capital counts as initial, but "H3" counts as all capitals. One small letter rules out
// all capitals: "HeLLo" then falls back to initial because it starts with a capital, and "3Dfx" to
// none because it starts with a digit. Text without a capital, such as "123" or the empty string,
// gives none.
TEST(CaseMapTest, Capitalization) {
    struct Row {
        const wchar_t* text;
        Capitalization state;
    };
    const Row rows[] = {
        {L"Hello", kCapitalizationInitial}, {L"H", kCapitalizationInitial},
        {L"HeLLo", kCapitalizationInitial}, {L"HELLO", kCapitalizationAll},
        {L"3D", kCapitalizationAll},        {L"hello", kCapitalizationNone},
        {L"3Dfx", kCapitalizationNone},     {L"123", kCapitalizationNone},
        {L"", kCapitalizationNone},         {L"hELLO", kCapitalizationNone},
        {L"H3", kCapitalizationAll},        {L"\u0391\u03b8", kCapitalizationInitial},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(GetCapitalization(Str(row.text)), row.state) << TextOf(Str(row.text));
    }
}

// The results are those of decoding the byte in its set, changing the case and encoding again.
// Where the changed character has no byte in the set, the input byte comes back.
TEST(CaseMapTest, BytesInLatin1) {
    EXPECT_EQ(ToUpperByte(0xE9, kLatin1), 0xC9);
    EXPECT_EQ(ToLowerByte(0xC9, kLatin1), 0xE9);
    EXPECT_EQ(ToUpperByte(0xFF, kLatin1), 0x9F);  // U+0178 lies at 0x9F
    EXPECT_EQ(ToLowerByte(0x9F, kLatin1), 0xFF);
    EXPECT_EQ(ToUpperByte(0xB5, kLatin1), 0xB5);  // U+039C has no byte here
    EXPECT_EQ(ToUpperByte(L'a', kLatin1), L'A');
    EXPECT_EQ(ToUpperByte(L'1', kLatin1), L'1');
    EXPECT_EQ(ToUpperByte(0xE0, 5), 0xC0);  // Cyrillic а
    EXPECT_EQ(ToUpperByte(L'i', kTurkish), 0xDD);
}

// Mode numbers just outside the three modes, 3 and -1, return the text unchanged. The initial
// capital mode also lowers the rest, so "hELLO" becomes "Hello".
TEST(CaseMapTest, CaseModes) {
    EXPECT_EQ(GetCaseModeCount(), 3);
    const Str word(L"hELLO");
    EXPECT_EQ(TextOf(ApplyCaseMode(word, kCaseModeLower)), L"hello");
    EXPECT_EQ(TextOf(ApplyCaseMode(word, kCaseModeInitialCapital)), L"Hello");
    EXPECT_EQ(TextOf(ApplyCaseMode(word, kCaseModeAllCapitals)), L"HELLO");
    EXPECT_EQ(TextOf(ApplyCaseMode(word, 3)), L"hELLO");
    EXPECT_EQ(TextOf(ApplyCaseMode(word, -1)), L"hELLO");
    EXPECT_EQ(TextOf(word), L"hELLO");
    EXPECT_TRUE(ApplyCaseMode(EmptyStr, kCaseModeInitialCapital).IsEmpty());
}

// One flag takes effect at most. With initial and lower both set, "heLlo" becomes "HeLlo": the
// inner L stays a capital, unlike in kCaseModeInitialCapital, which lowers the rest.
TEST(CaseMapTest, ApplyCasePrefersAllCapitalsThenInitial) {
    struct Row {
        bool initial;
        bool all;
        bool lower;
        const wchar_t* expected;
    };
    const Row rows[] = {
        {true, true, true, L"HELLO"},
        {true, false, true, L"HeLlo"},
        {false, false, true, L"hello"},
        {false, false, false, L"heLlo"},
    };
    for (const Row& row : rows) {
        Str text(L"heLlo");
        ApplyCase(text, row.initial, row.all, row.lower);
        EXPECT_EQ(TextOf(text), row.expected);
    }
}

TEST(CaseMapTest, StringOperationsUnshareTheText) {
    const Str original(L"abc");
    Str copy = original;
    // The text is lower case already, so no character changes, yet the copy must still end up with
    // a buffer of its own and leave the original as sole holder of the old one.
    ToLowerInCharset(copy, kLatin1);
    EXPECT_FALSE(copy.IsShared());
    EXPECT_FALSE(original.IsShared());
    EXPECT_NE(copy.GetBufferPointer(), original.GetBufferPointer());

    Str upper = original;
    ToUpperInCharset(upper, kLatin1);
    EXPECT_EQ(TextOf(upper), L"ABC");
    EXPECT_EQ(TextOf(original), L"abc");

    Str first = original;
    CapitalizeFirst(first);
    EXPECT_EQ(TextOf(first), L"Abc");
    EXPECT_EQ(TextOf(original), L"abc");

    // An empty string has no first character to change, and the three functions must leave it
    // empty.
    Str empty;
    CapitalizeFirst(empty);
    ToLowerInCharset(empty, kLatin1);
    ToUpperInCharset(empty, kLatin1);
    EXPECT_TRUE(empty.IsEmpty());
}

}  // namespace
