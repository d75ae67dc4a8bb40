/*
 * Checks the free functions for wide text: conversion to and from narrow bytes, bounded
 * formatting, number parsing, C string helpers and character classes. Output tests fill the buffer
 * with '#' beforehand, so a write past the allowed end shows as a changed cell. Several cases use
 * characters above U+FFFF and count each as one wchar_t. The class tests switch the process locale
 * to show that the results do not depend on it.
 */
#include "runtime/WStr.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <cwctype>
#include <string>

namespace {

// Gives a printable form of wide text for failure messages.
std::string Name(const std::wstring& text) {
    return testing::PrintToString(text);
}

// ---------------------------------------------------------------- narrow text

TEST(WStrNarrow, NarrowToWideReadsUtf8ElseCodePage1252) {
    // Bytes that do not form valid UTF-8 become one character each from code page 1252. The cut
    // sequence E2 82 gives U+00E2 and U+201A, and the overlong C0 80 gives U+00C0 and U+20AC.
    // Bytes that the code page leaves unassigned keep their value.
    const struct {
        const char* name;
        std::string bytes;
        std::wstring expected;
    } cases[] = {
        {"ASCII", "abc", L"abc"},
        {"UTF-8", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", L"caf\u00e9 \u20ac \U0001F600"},
        {"lone Latin-1 byte", "\xE9t\xE9", L"\u00e9t\u00e9"},
        {"lone lead byte", "\xC3", L"\u00c3"},
        {"cut sequence", "\xE2\x82", L"\u00e2\u201a"},
        {"code-page punctuation", "\x80\x85\x93\x94\x9F", L"\u20ac\u2026\u201c\u201d\u0178"},
        {"unassigned code-page bytes", "\x81\x8D\x8F\x90\x9D", L"\u0081\u008d\u008f\u0090\u009d"},
        {"overlong form", "\xC0\x80", L"\u00c0\u20ac"},
        {"surrogate", "\xED\xA0\x80", L"\u00ed\u00a0\u20ac"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", L"\u00f4\u0090\u20ac\u20ac"},
        {"5-byte form", "\xF8\x88\x80\x80\x80", L"\u00f8\u02c6\u20ac\u20ac\u20ac"},
        {"0 byte ends the text", std::string("ab\0c", 4), L"ab"},
    };
    for (const auto& c : cases) {
        const int count = static_cast<int>(c.bytes.size());
        // One cell more than there are bytes. "abc" fills 3 cells and the fourth stays '#', so no
        // terminator is written there.
        std::wstring out(c.bytes.size() + 1, L'#');
        const int n = NarrowToWide(c.bytes.data(), count, &out[0]);
        EXPECT_EQ(out.substr(0, n), c.expected) << c.name;
        EXPECT_EQ(out[c.bytes.size()], L'#') << c.name;  // never more characters than bytes
    }
    wchar_t none = L'#';
    EXPECT_EQ(NarrowToWide("abc", 0, &none), 0);
    EXPECT_EQ(none, L'#');
}

TEST(WStrNarrow, SingleBytesRoundTripThroughCodePage1252) {
    // Covers the unassigned bytes too, so the two directions must agree on them. 0 is checked
    // separately below.
    for (int byte = 1; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        EXPECT_EQ(WCharToChar(CharToWChar(c)), c) << byte;
    }
    EXPECT_EQ(CharToWChar('\0'), 0);
    EXPECT_EQ(CharToWChar('\x80'), 0x20AC);
    EXPECT_EQ(CharToWChar('\xE9'), 0xE9);
    // Characters without a code page 1252 byte become '?', including the invalid value -1.
    const struct {
        wchar_t wide;
        char narrow;
    } cases[] = {
        {L'a', 'a'},   {0x20AC, '\x80'}, {0x0081, '\x81'}, {0xFF, '\xFF'},
        {0x4E2D, '?'}, {0x1F600, '?'},   {0x0100, '?'},    {-1, '?'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WCharToChar(c.wide), c.narrow) << c.wide;
    }
}

TEST(WStrNarrow, WideToNarrowKeepsWholeCharacters) {
    const wchar_t text[] = L"a\u00e9\u20ac\U0001F600";  // 1 + 2 + 3 + 4 bytes
    // A null buffer only measures. The result is in bytes and leaves out the terminator.
    EXPECT_EQ(WideToNarrow(text, -1, nullptr, 0), 10u);
    EXPECT_EQ(WideToNarrow(text, 2, nullptr, 0), 3u);
    // The size includes the terminator, and a character that does not fit whole is dropped. With
    // 10 bytes, 6 are used because the 4-byte character would leave no room for the terminator;
    // with 3, the 2-byte character is dropped for the same reason.
    const struct {
        size_t size;
        const char* expected;
    } cases[] = {{11, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
                 {10, "a\xC3\xA9\xE2\x82\xAC"},
                 {4, "a\xC3\xA9"},
                 {3, "a"},
                 {1, ""}};
    for (const auto& c : cases) {
        char out[16];
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(WideToNarrow(text, -1, out, c.size), std::strlen(c.expected)) << c.size;
        EXPECT_STREQ(out, c.expected) << c.size;
        EXPECT_EQ(out[c.size], '#') << c.size;
    }
}

// ---------------------------------------------------------------- WStrPrintf

TEST(WStrPrintf, NeverWritesPastTheCallersBuffer) {
    // The size counts the terminator, and the result is the number of characters stored, not the
    // number the full text would need. "value 12345" has 11 characters, so size 12 holds it and
    // size 11 cuts the 5.
    const struct {
        int size;
        std::wstring expected;
    } cases[] = {{16, L"value 12345"}, {12, L"value 12345"}, {11, L"value 1234"}, {1, L""}};
    for (const auto& c : cases) {
        std::wstring out(20, L'#');
        const int n = WStrPrintf(&out[0], c.size, L"value %d", 12345);
        EXPECT_EQ(n, static_cast<int>(c.expected.size())) << c.size;
        EXPECT_EQ(out.substr(0, n + 1), c.expected + L'\0') << c.size;
        EXPECT_EQ(out[c.size], L'#') << c.size;
    }
    wchar_t untouched = L'#';
    // With size 0 there is no room even for the terminator, so the buffer is not touched.
    EXPECT_EQ(WStrPrintf(&untouched, 0, L"x"), 0);
    EXPECT_EQ(untouched, L'#');
}

TEST(WStrPrintf, RunsOnUtf8AndCutsAtTheScratchBuffer) {
    wchar_t out[200];
    // The format is wide, but %s takes narrow UTF-8 text: C3 A0 arrives as the single character
    // U+00E0.
    EXPECT_EQ(WStrPrintf(out, 200, L"\u00e9%s\u20ac%d", "\xC3\xA0", 5), 4);
    EXPECT_STREQ(out, L"\u00e9\u00e0\u20ac5");

    // 103 bytes fit; a character that the limit cuts is left out, not read as code-page bytes.
    const std::string ascii(102, 'a');
    // 102 + 2 bytes exceed 103, so the last character is dropped; 101 + 2 fit exactly. Both calls
    // return 102, and out[101] tells them apart.
    EXPECT_EQ(WStrPrintf(out, 200, L"%s\u00e9", ascii.c_str()), 102);
    EXPECT_EQ(WStrPrintf(out, 200, L"%s\u00e9", (ascii.substr(1)).c_str()), 102);
    EXPECT_EQ(out[101], 0xE9);
    // The output array has room for 200 characters, but the scratch buffer sets the limit, less
    // one byte for its terminator.
    EXPECT_EQ(WStrPrintf(out, 200, L"%200d", 1), kPrintfScratchBytes - 1);
}

// ---------------------------------------------------------------- numbers

TEST(WStrToLong, BasesPrefixesAndTheEndPointer) {
    // Base 0 takes the base from the prefix, so "017" is octal 15. A prefix without digits after
    // it consumes nothing, not even its 0. Without a number, or with a base of 1, 37 or -2, the
    // value is 0 and the end pointer stays at the start. Otherwise the offset includes skipped
    // spaces and the sign: "  -12abc" ends at 5.
    const struct {
        const wchar_t* text;
        int base;
        long value;
        int end;  // offset of the end pointer
    } cases[] = {
        {L"0x1F", 0, 31, 4},
        {L"017", 0, 15, 3},
        {L"0", 0, 0, 1},
        {L"0x", 0, 0, 0},
        {L"0x1F", 16, 31, 4},
        {L"0xg", 16, 0, 0},
        {L"1F", 16, 31, 2},
        {L"0x1F", 10, 0, 1},
        {L"101", 2, 5, 3},
        {L"102", 2, 2, 2},
        {L"zZ", 36, 35 * 36 + 35, 2},
        {L"12", 1, 0, 0},
        {L"12", 37, 0, 0},
        {L"12", -2, 0, 0},
        {L"  -12abc", 10, -12, 5},
        {L"abc", 10, 0, 0},
        {L"+", 10, 0, 0},
        {L"", 10, 0, 0},
        {L"\u00e9", 36, 0, 0},
        {L"\u3000 7", 10, 7, 3},
    };
    for (const auto& c : cases) {
        const wchar_t* end = nullptr;
        const std::string name = Name(c.text) + " base " + std::to_string(c.base);
        EXPECT_EQ(WStrToLong(c.text, &end, c.base), c.value) << name;
        EXPECT_EQ(end - c.text, c.end) << name;
    }
    EXPECT_EQ(WStrToLong(L"42", nullptr, 10), 42);
}

TEST(WStrToDouble, EndPointerAndTheCharacterLimit) {
    const wchar_t* end = nullptr;
    EXPECT_DOUBLE_EQ(WStrToDouble(L" 2.5abc", &end), 2.5);
    EXPECT_EQ(*end, L'a');
    EXPECT_DOUBLE_EQ(WStrToDouble(L"x", &end), 0.0);
    EXPECT_EQ(*end, L'x');
    // 101 characters, more than are read. The 1 and the 78 zeros after it give 1e78, and the end
    // pointer stops at that limit although digits follow.
    const std::wstring digits = L"1" + std::wstring(100, L'0');
    EXPECT_DOUBLE_EQ(WStrToDouble(digits.c_str(), &end), 1e78);
    EXPECT_EQ(end - digits.c_str(), kDoubleTextChars);
}

// ---------------------------------------------------------------- C string helpers

TEST(WStrHelpers, Comparisons) {
    const wchar_t highBit[] = {static_cast<wchar_t>(0x80000000u), 0};
    // The unequal WStrCmp rows test only the sign, while the WStrNCmp and WStrNICmp rows expect
    // exactly -1, 0 or 1. U+2F600 and U+1F600 have the same low 16 bits, so a comparison of those
    // alone would call them equal.
    const struct {
        const char* name;
        int actual;
        int expected;
    } cases[] = {
        {"cmp equal", WStrCmp(L"abc", L"abc"), 0},
        {"cmp prefix first", WStrCmp(L"ab", L"abc") < 0, true},
        {"cmp greater", WStrCmp(L"b", L"abc") > 0, true},
        {"cmp above U+FFFF", WStrCmp(L"a\U0001F600", L"a\U0001F601") < 0, true},
        {"cmp above U+FFFF, other plane", WStrCmp(L"\U0002F600", L"\U0001F600") > 0, true},
        {"ncmp n 0", WStrNCmp(L"a", L"b", 0), 0},
        {"ncmp n negative", WStrNCmp(L"a", L"b", -1), 0},
        {"ncmp within n", WStrNCmp(L"abX", L"abY", 2), 0},
        {"ncmp less", WStrNCmp(L"abX", L"abY", 3), -1},
        {"ncmp greater", WStrNCmp(L"b", L"a", 5), 1},
        {"ncmp end together", WStrNCmp(L"ab", L"ab", 10), 0},
        {"ncmp shorter", WStrNCmp(L"ab", L"abc", 10), -1},
        {"ncmp unsigned", WStrNCmp(highBit, L"a", 1), 1},
        {"nicmp", WStrNICmp(L"abc", L"ABD", 2), 0},
        {"nicmp differs", WStrNICmp(L"abc", L"ABD", 3), -1},
        {"nicmp non-ASCII", WStrNICmp(L"\u00e9t\u00e9", L"\u00c9T\u00c9", 3), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.name;
    }
}

TEST(WStrHelpers, Searches) {
    const wchar_t text[] = L"abcabc";
    EXPECT_EQ(WStrRChr(text, L'b'), text + 4);
    EXPECT_EQ(WStrRChr(text, L'x'), nullptr);
    EXPECT_EQ(WStrRChr(L"", L'a'), nullptr);
    // WStrRChr does not find the terminator, whereas StrChrNarrow below does.
    EXPECT_EQ(WStrRChr(text, 0), nullptr);

    const wchar_t cells[] = {5, 0, 7, 7};
    EXPECT_EQ(WMemChr(cells, 7, 4), cells + 2);
    EXPECT_EQ(WMemChr(cells, 0, 4), cells + 1);  // cells, not a text
    EXPECT_EQ(WMemChr(cells, 7, 2), nullptr);
    EXPECT_EQ(WMemChr(cells, 5, 0), nullptr);

    const char narrow[] = "ab\xE9";
    EXPECT_EQ(StrChrNarrow(narrow, 'b'), narrow + 1);
    // The byte is compared as an unsigned value, so 0xE9 matches even where char is signed. Values
    // above 255 must not be cut to a byte: 256 would become 0 and match the terminator, and 256 +
    // 'a' would match the a.
    EXPECT_EQ(StrChrNarrow(narrow, 0xE9), narrow + 2);
    EXPECT_EQ(StrChrNarrow(narrow, 0), narrow + 3);
    EXPECT_EQ(StrChrNarrow(narrow, 256), nullptr);
    EXPECT_EQ(StrChrNarrow(narrow, 256 + 'a'), nullptr);
    EXPECT_EQ(StrChrNarrow(narrow, 'x'), nullptr);

    EXPECT_EQ(WStrFindOneOf(L"hello", L"ol"), 2);
    EXPECT_EQ(WStrFindOneOf(L"hello", L"xyz"), -1);
    EXPECT_EQ(WStrFindOneOf(L"hello", L""), -1);
    EXPECT_EQ(WStrSpan(L"aabxa", L"ab"), 3);
    EXPECT_EQ(WStrSpan(L"xab", L"ab"), 0);
    EXPECT_EQ(WStrSpan(L"ab", L""), 0);
    EXPECT_EQ(WStrLen(L""), 0);
    EXPECT_EQ(WStrLen(L"a\U0001F600"), 2);
}

TEST(WStrHelpers, CopyAndConcatenate) {
    wchar_t buffer[16] = L"#";
    EXPECT_EQ(WStrCpy(buffer, L"ab"), buffer);
    EXPECT_EQ(WStrCat(buffer, L"cd"), buffer);
    EXPECT_STREQ(buffer, L"abcd");
    // The count limits the characters taken from the source, and a terminator follows them. The
    // count of 5 further down stops at the end of "z".
    WStrNCat(buffer, L"efgh", 2);
    EXPECT_STREQ(buffer, L"abcdef");
    WStrNCat(buffer, L"xy", 0);
    EXPECT_STREQ(buffer, L"abcdef");
    WStrNCat(buffer, L"z", 5);
    EXPECT_STREQ(buffer, L"abcdefz");
}

TEST(WStrHelpers, UpperAndLowerChangeLettersUpToTheCount) {
    // A count of -1 runs to the terminator, and a count beyond the text stops there as well. Each
    // character maps to one character or stays, so the length does not change; U+0130 lowers to a
    // plain i.
    const struct {
        const wchar_t* text;
        int count;
        bool upper;
        const wchar_t* expected;
    } cases[] = {
        {L"ab1\u00e9\u00df", -1, true, L"AB1\u00c9\u00df"},  // no one-character upper sharp s
        {L"abcd", 2, true, L"ABcd"},
        {L"abcd", 0, true, L"abcd"},
        {L"AB\u00c4\u0130", -1, false, L"ab\u00e4i"},
        {L"ABC", 10, false, L"abc"},
    };
    for (const auto& c : cases) {
        std::wstring text = c.text;
        if (c.upper) {
            WStrUpper(&text[0], c.count);
        } else {
            WStrLower(&text[0], c.count);
        }
        EXPECT_EQ(text, c.expected) << Name(c.text);
    }
}

// ---------------------------------------------------------------- classes and case

TEST(WStrClasses, DoNotFollowTheProcessLocale) {
    // The text is copied because a later setlocale call may overwrite what the returned pointer
    // refers to. The locale is process-wide, so it is restored at the end for the tests that
    // follow.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    // Confirms the premise: if the library function already knew this letter, the checks below
    // would prove nothing about independence from the locale.
    ASSERT_EQ(std::iswalpha(0xE9), 0);  // the plain C locale knows no letter above ASCII

    EXPECT_TRUE(WIsAlpha(0xE9));
    EXPECT_TRUE(WIsAlpha(0x4E2D));
    EXPECT_FALSE(WIsAlpha(L'1'));
    EXPECT_TRUE(WIsSpace(0x3000));
    EXPECT_TRUE(WIsSpace(L'\t'));
    EXPECT_FALSE(WIsSpace(L'a'));
    EXPECT_TRUE(WIsDigit(L'7'));
    EXPECT_FALSE(WIsDigit(0x0663));  // Arabic-Indic three
    EXPECT_EQ(WToUpper(0xE9), 0xC9);
    EXPECT_EQ(WToLower(0xC4), 0xE4);
    EXPECT_EQ(WToUpper(L'1'), L'1');
    EXPECT_EQ(WToUpper(-1), -1);
    std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
