/*
 * Checks the packing of short words into 32-bit codes, the way back, and two helpers that read
 * parts of a packed value. Codes go through Unpacked, which hands back the text and whether the
 * code was accepted.
 */
#include "runtime/WordCode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring Unpacked(int32_t code, bool* ok) {
    // Starting with text shows that a refused code empties the output too.
    Str text(L"left over");
    *ok = UnpackWordCode(code, text);
    return std::wstring(text.GetBufferPointer());
}

TEST(WordCode, PacksAndUnpacksShortWords) {
    struct Case {
        const wchar_t* text;
        int32_t code;
        const wchar_t* unpacked;
    };
    // Each letter takes five bits with a as 1, the last letter lowest: abc is 1 * 1024 + 2 * 32 +
    // 3 = 1091. Abc is 1091 - 32768, which sets every bit above the letters, and it unpacks in
    // capitals throughout. Six letters fill 30 bits, so a seventh is dropped.
    const Case cases[] = {
        {L"abc", 1091, L"abc"},
        {L"Abc", -31677, L"ABC"},
        {L"HIDING", -1073741824 + ((((8 * 32 + 9) * 32 + 4) * 32 + 9) * 32 + 14) * 32 + 7,
         L"HIDING"},
        {L"hi", 8 * 32 + 9, L"hi"},
        {L"", 0, L""},
        {L"a1b", 1 * 1024 + 0 * 32 + 2, L"a?b"},  // a non-letter packs as 0
        {L"abcdefgh", ((((1 * 32 + 2) * 32 + 3) * 32 + 4) * 32 + 5) * 32 + 6, L"abcdef"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PackWordCode(c.text), c.code) << c.text;
        bool ok = false;
        EXPECT_EQ(Unpacked(c.code, &ok), c.unpacked) << c.text;
        EXPECT_TRUE(ok) << c.text;
    }
}

TEST(WordCode, CodesOfNoWordAreRefused) {
    // The first three have exactly one of the top two bits set. The others hold a group above 26,
    // the value of z.
    for (uint32_t code : {0x40000000u, 0x7FFFFFFFu, 0xBFFFFFFFu, 27u, 31u * 32 + 28}) {
        bool ok = true;
        EXPECT_EQ(Unpacked(static_cast<int32_t>(code), &ok), L"") << code;
        EXPECT_FALSE(ok) << code;
    }
    // Both top bits set without a letter is still a word, the empty one.
    bool ok = false;
    EXPECT_EQ(Unpacked(static_cast<int32_t>(0xC0000000u), &ok), L"");
    EXPECT_TRUE(ok);
}

TEST(WordCode, RangeLengthIsTheHighHalfLessTheLowHalf) {
    const struct {
        const char* name;
        uint32_t value;
        int32_t length;
    } rows[] = {
        {"forward range", 0x00100004u, 12},
        {"empty range", 0x00070007u, 0},
        {"backward range", 0x00010005u, -4},
        {"halves read unsigned", 0xFFFF0000u, 65535},
    };
    // 0x0010 - 0x0004 is 12. Read as signed, the half 0xFFFF would give -1 instead of 65535.
    for (const auto& row : rows) {
        EXPECT_EQ(PackedRangeLength(row.value), row.length) << row.name;
    }
    EXPECT_EQ(GetFirstByte(0x12345678u), 0x78);
    EXPECT_EQ(GetFirstByte(0xFFFFFF00u), 0);
}

}  // namespace
