/*
 * Checks the conversion between code page bytes and characters in both directions. A round trip
 * over the 256 bytes of the sets in kTableSets shows that encoding undoes decoding, with the
 * exceptions listed in kDuplicateBytes, and literal rows then pin which characters the bytes stand
 * for. The remaining tests cover set numbers without a table, characters a set lacks, names, the
 * Latin and case properties, and the scope that switches the global CurrentCharset.
 */
#include "runtime/Charset.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace {

// A byte with no character in its set decodes to this value.
constexpr wchar_t kReplacement = 0xFFFD;
const int kTableSets[] = {0,  1,  2,  4,  5,  6,  7,  8,  9,  10, 11,
                          12, 13, 14, 15, 16, 17, 18, 25, 26, 27};
// Besides numbers inside the range, the list holds 28, 100 and -1, so that a number out of range
// is shown to act like a set without a table.
const int kSetsWithoutTable[] = {3, 19, 20, 21, 22, 23, 24, 28, 100, -1};

// Where two bytes of a set carry one character, the character encodes as the byte of the set's
// own table; the other byte decodes to it but does not come back.
const std::map<std::pair<int, int>, int> kDuplicateBytes = {
    {{5, 0xB5}, 0x05},  {{27, 0xB5}, 0x90}, {{14, 0xD7}, 0xCE}, {{14, 0xF7}, 0xCF},
    {{15, 0xA2}, 0x85}, {{15, 0xB1}, 0x87}, {{15, 0xB2}, 0x90}, {{15, 0xB3}, 0x91},
    {{15, 0xB9}, 0x8F}, {{15, 0xBC}, 0x94}, {{15, 0xBD}, 0x92}, {{15, 0xBE}, 0x93},
    {{15, 0x29}, 0xF8},  // ')' below the slice and at 0xF8
};

TEST(CharsetTest, EveryByteOfEverySetRoundTrips) {
    for (int set : kTableSets) {
        for (int b = 0; b < 256; ++b) {
            SCOPED_TRACE(testing::Message() << "set " << set << " byte " << b);
            const wchar_t c = CodePageByteToUnicode(static_cast<unsigned char>(b), set);
            // Bytes 0 and 0x7F decode to 0 in the sets with a table, so there is no character to
            // send back.
            if (b == 0 || b == 0x7F) {
                EXPECT_EQ(c, 0);
                continue;
            }
            // An unassigned byte cannot be recovered from the replacement character, which encodes
            // as 0 instead.
            if (c == kReplacement) {
                EXPECT_EQ(UnicodeToCodePageByte(c, set), 0);
                continue;
            }
            const auto duplicate = kDuplicateBytes.find({set, b});
            // Byte 0xB5 of set 5 decodes to the same character as byte 0x05, so 0x05 is expected
            // back. A byte that is not in the map must return as itself.
            const int expected = duplicate != kDuplicateBytes.end() ? duplicate->second : b;
            EXPECT_EQ(UnicodeToCodePageByte(c, set), expected);
        }
        // For 0x7F the two directions disagree: the character encodes as 0x7F, while that byte
        // decodes to 0.
        EXPECT_EQ(UnicodeToCodePageByte(0x7F, set), 0x7F) << "set " << set;
    }
}

// Backs up the map itself. The round trip shows which byte comes back, but not that this byte
// decodes to the same character as the first one.
TEST(CharsetTest, DuplicateCharactersEncodeAsTheTableByte) {
    for (const auto& [setAndByte, tableByte] : kDuplicateBytes) {
        const int set = setAndByte.first;
        const auto b = static_cast<unsigned char>(setAndByte.second);
        EXPECT_EQ(CodePageByteToUnicode(b, set),
                  CodePageByteToUnicode(static_cast<unsigned char>(tableByte), set))
            << "set " << set << " byte " << int(b);
    }
}

// Without a table, decoding returns the byte's own value, 0 and 0x7F included, and encoding keeps
// the low eight bits: 0x0141 becomes 0x41. The replacement character is not special here and gives
// 0xFD, so a result of 0 is no sign of a missing character.
TEST(CharsetTest, SetsWithoutTablePassBytesAndLowBitsThrough) {
    for (int set : kSetsWithoutTable) {
        for (int b = 0; b < 256; ++b) {
            EXPECT_EQ(CodePageByteToUnicode(static_cast<unsigned char>(b), set), b);
        }
        EXPECT_EQ(UnicodeToCodePageByte(0x0141, set), 0x41);
        EXPECT_EQ(UnicodeToCodePageByte(kReplacement, set), 0xFD);
    }
}

struct ByteRow {
    int set;
    // An int, because an unsigned char would print as a character in the failure message. It is
    // narrowed at the call.
    int byte;
    wchar_t c;
};

// Rows of each set's changes and edges, with bytes outside the slices.
const ByteRow kRows[] = {
    {1, 0x01, 0xFF1F},       {1, 0x10, 0x30FB},        {1, 0x8D, 0x3002},
    {1, 0x80, 0x20AC},       {1, 0xE9, 0x00E9},        {0, 0x90, 0x263A},
    {0, 0x9F, 0x0178},       {2, 0x15, 0x2260},        {2, 0x98, 0x00A3},
    {2, 0xB9, 0x0105},       {4, 0x81, 0x00AA},        {4, 0x8A, kReplacement},
    {4, 0xA5, 0x00A5},       {4, 0x41, 0x0041},        {5, 0x01, 0x040D},
    {5, 0x98, kReplacement}, {5, 0xC0, 0x0410},        {27, 0xB4, 0x00B9},
    {27, 0x81, 0x04BA},      {27, 0xC0, 0x0410},       {6, 0x1D, 0x20A8},
    {6, 0xFB, 0x06F0},       {6, 0xC7, 0x0627},        {7, 0x13, 0x0013},
    {7, 0x14, 0x00BE},       {7, 0xB5, 0x00A1},        {7, 0xAA, kReplacement},
    {7, 0xC1, 0x0391},       {8, 0xCA, kReplacement},  {8, 0xDB, 0x2116},
    {8, 0xE0, 0x05D0},       {9, 0x8D, 0x018F},        {9, 0xD0, 0x011E},
    {9, 0xFF, 0x00FF},       {10, 0x7E, 0x007E},       {10, 0x80, 0x0900},
    {10, 0xF7, 0x0977},      {10, 0xF8, 0x20A8},       {10, 0xFF, 0x097F},
    {11, 0x80, 0x3130},      {11, 0xDF, 0x318F},       {11, 0xFD, 0x11A2},
    {11, 0xFE, 0x00FE},      {12, 0x01, 0x0302},       {12, 0x81, 0x0304},
    {12, 0xD2, 0x0309},      {12, 0xFF, 0x00FF},       {13, 0x88, 0x2122},
    {13, 0xA1, 0x0E01},      {13, 0xFC, kReplacement}, {14, 0x01, 0x3002},
    {14, 0x80, 0x3105},      {14, 0xA8, 0x312D},       {14, 0xD0, 0x00B0},
    {14, 0xD1, 0x00D1},      {15, 0x96, 0x0096},       {15, 0xC1, 0x307E},
    {15, 0xD2, 0x308F},      {15, 0xF8, 0x0029},       {16, 0x80, 0x10D0},
    {16, 0xAC, 0x10FC},      {16, 0xB3, 0x00B0},       {16, 0xB4, 0x00B4},
    {17, 0x80, 0x0530},      {17, 0xDA, 0x058A},       {17, 0xF5, 0x2022},
    {17, 0xF6, 0x00F6},      {18, 0x80, 0x20A8},       {18, 0x81, 0x0981},
    {18, 0xE4, 0x0964},      {18, 0xFF, 0x09FF},       {25, 0x81, 0x20B9},
    {25, 0x82, 0x0B82},      {26, 0x83, 0x0C03},       {26, 0x84, 0x20B9},
    {26, 0xFF, 0x0C7F},
};

// The round trip would still pass if two characters of a set were swapped in both directions, so
// these rows compare with literal characters.
TEST(CharsetTest, BytesMapAsTheCodePagesWithTheirChanges) {
    for (const ByteRow& row : kRows) {
        EXPECT_EQ(CodePageByteToUnicode(static_cast<unsigned char>(row.byte), row.set), row.c)
            << "set " << row.set << " byte " << row.byte;
    }
}

TEST(CharsetTest, CharactersOutsideTheSet) {
    EXPECT_EQ(UnicodeToCodePageByte(0x20AC, 1), 0x80);
    EXPECT_EQ(UnicodeToCodePageByte(0x00E9, 1), 0xE9);
    EXPECT_EQ(UnicodeToCodePageByte(0x263A, 1), 0x90);
    EXPECT_EQ(UnicodeToCodePageByte(0x0410, 1), 0);
    // A Latin-1 character that the set lacks gives its own value, which decodes as another one.
    EXPECT_EQ(UnicodeToCodePageByte(0x0410, 5), 0xC0);
    EXPECT_EQ(UnicodeToCodePageByte(0x00C0, 5), 0xC0);
    // The set's own table goes before the plain value: ')' leaves as 0xF8 although byte 0x29
    // decodes to it too. Its full-width form 0xFF09 is not folded onto it and gives 0.
    EXPECT_EQ(UnicodeToCodePageByte(0x0029, 15), 0xF8);
    EXPECT_EQ(UnicodeToCodePageByte(0xFF09, 15), 0);
    EXPECT_EQ(UnicodeToCodePageByte(0x10000, 1), 0);
    for (int set : kTableSets) {
        // 0 is the answer for a character without a byte and also for the character 0, so a caller
        // cannot tell the two apart by the result.
        EXPECT_EQ(UnicodeToCodePageByte(kReplacement, set), 0) << "set " << set;
        EXPECT_EQ(UnicodeToCodePageByte(0, set), 0) << "set " << set;
    }
}

TEST(CharsetTest, NamesAndLatinSets) {
    // A missing name is an empty string and not null, since EXPECT_STREQ would fail on null. Set 0
    // has a table and still no name.
    EXPECT_STREQ(GetCharsetName(0), "");
    EXPECT_STREQ(GetCharsetName(1), "Latin1");
    EXPECT_STREQ(GetCharsetName(3), "");
    EXPECT_STREQ(GetCharsetName(24), "Sinhala");
    EXPECT_STREQ(GetCharsetName(27), "Cyrillic2");
    EXPECT_STREQ(GetCharsetName(28), "");
    EXPECT_STREQ(GetCharsetName(-1), "");
    // Runs to 29, past the last named set 27, so that numbers out of range are shown not to be
    // Latin.
    for (int set = 0; set < 30; ++set) {
        const bool latin = set == 0 || set == 1 || set == 2 || set == 4 || set == 9 || set == 12;
        EXPECT_EQ(IsLatinCharset(set), latin) << "set " << set;
    }
}

TEST(CharsetTest, CurrentCharsetHasCaseAndScopeRestores) {
    // Fails if an earlier test in the same process left another set behind.
    EXPECT_EQ(CurrentCharset, kInitialCharset);
    // Having case is wider than being Latin: sets 5, 7, 17 and 27 have case although
    // IsLatinCharset says no to them.
    const int cased[] = {0, 1, 2, 4, 5, 7, 9, 12, 17, 27};
    const int caseless[] = {3, 6, 8, 10, 11, 13, 14, 15, 16, 18, 25, 26, 255};
    for (int set : cased) {
        zorvo::CurrentCharsetScope scope(set);
        EXPECT_TRUE(CurrentCharsetHasCase()) << "set " << set;
    }
    for (int set : caseless) {
        zorvo::CurrentCharsetScope scope(set);
        EXPECT_FALSE(CurrentCharsetHasCase()) << "set " << set;
    }
    {
        zorvo::CurrentCharsetScope outer(9);
        {
            // The inner scope must bring back 9, the set it found, and not the initial one.
            zorvo::CurrentCharsetScope inner(7);
            EXPECT_EQ(CurrentCharset, 7);
        }
        EXPECT_EQ(CurrentCharset, 9);
    }
    EXPECT_EQ(CurrentCharset, kInitialCharset);
}

}  // namespace
