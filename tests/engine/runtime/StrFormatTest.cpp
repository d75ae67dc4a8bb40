/*
 * Exercises the Str text class: its printf-like formatter, printing and parsing of numbers,
 * conversion to and from UTF-8, URL encoding and Soundex. Many tests are tables of input and
 * expected text, compared as std::wstring through W. The format tables call Formatted while the
 * table is being built, and ExpectAll compares afterwards. The tests rely on a wchar_t of 32 bits
 * that holds a whole character, and the last one runs under a foreign locale to show that numbers
 * do not follow it.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/Str.h"
#include "runtime/WStr.h"

namespace {

std::wstring W(const Str& s) {
    return std::wstring(s.GetBufferPointer(), s.GetLength());
}

// Str::Format of a wide or a narrow format.
template <typename Char>
Str Formatted(const Char* format, ...) {
    // The compiler does not check these variadic arguments against the format. An argument in the
    // tables must have the type its conversion reads: a Str goes in as a pointer for %!, and a
    // float would arrive as a double.
    va_list args;
    va_start(args, format);
    Str s;
    s.FormatV(format, args);
    va_end(args);
    return s;
}

struct FormatCase {
    const char* name;
    Str actual;
    std::wstring expected;
};

void ExpectAll(const FormatCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(W(cases[i].actual), cases[i].expected) << cases[i].name;
    }
}

#define EXPECT_CASES(cases) ExpectAll(cases, sizeof(cases) / sizeof(cases[0]))

// ---------------------------------------------------------------- formatter

TEST(StrFormat, TextConversions) {
    const Str held(L"held");
    const wchar_t* nullWide = nullptr;
    const char* nullNarrow = nullptr;
    // For texts the precision limits the characters and the width is parsed but not applied:
    // [%10s|%-8.1s] with ab and xyz gives [ab|x]. A '*' still takes its int, or the arguments
    // after it would shift. In a wide format s is wide and S narrow; in a narrow format it is the
    // other way round. The byte E9, not valid UTF-8 in its place, becomes U+00E9.
    const FormatCase cases[] = {
        {"plain", Formatted(L"Str fatal %d", 11), L"Str fatal 11"},
        {"precision takes the first characters", Formatted(L"%.2s", L"abcdef"), L"ab"},
        {"precision not smaller than the text", Formatted(L"%.9s", L"abc"), L"abc"},
        {"width and flags ignored", Formatted(L"[%10s|%-8.1s]", L"ab", L"xyz"), L"[ab|x]"},
        {"'*' precision", Formatted(L"%.*s|%d", 3, L"abcdef", 7), L"abc|7"},
        {"'*' width is taken and ignored", Formatted(L"%*s|%d", 9, L"ab", 7), L"ab|7"},
        {"null wide", Formatted(L"%s", nullWide), L"(null)"},
        {"null narrow", Formatted(L"%S", nullNarrow), L"(null)"},
        {"wide format: s wide", Formatted(L"%s", L"w\u00e9"), L"w\u00e9"},
        {"wide format: S narrow UTF-8", Formatted(L"%S", "caf\xC3\xA9"), L"caf\u00e9"},
        {"narrow format: s narrow", Formatted("%s", "caf\xC3\xA9"), L"caf\u00e9"},
        {"narrow format: S wide", Formatted("%S", L"w\u20ac"), L"w\u20ac"},
        {"narrow text precision counts characters", Formatted(L"%.4S", "caf\xC3\xA9!"),
         L"caf\u00e9"},
        {"narrow code-page byte", Formatted(L"%S", "\xE9t\xE9"), L"\u00e9t\u00e9"},
        {"Str", Formatted(L"<%!>", &held), L"<held>"},
        {"null Str", Formatted(L"%!", static_cast<const Str*>(nullptr)), L"(null)"},
        {"narrow format literal is UTF-8", Formatted("\xE2\x82\xAC%d", 5), L"\u20ac5"},
    };
    EXPECT_CASES(cases);
}

TEST(StrFormat, EndsAndLiterals) {
    // An unknown conversion letter prints itself. With %zd the z ends the directive, so d is plain
    // text and the 5 is not printed. A format that ends within a directive drops the unfinished
    // part and keeps the text before it, here ab.
    const FormatCase cases[] = {
        {"percent", Formatted(L"100%%"), L"100%"},
        {"flags before a literal", Formatted(L"%5%"), L"%"},
        {"unknown conversion", Formatted(L"%y|%\u20ac"), L"y|\u20ac"},
        {"size letter outside the set is a literal", Formatted(L"%zd", 5), L"zd"},
        {"ends after '%'", Formatted(L"ab%"), L"ab"},
        {"ends inside a directive", Formatted(L"ab%-08.3l"), L"ab"},
        {"narrow ends inside", Formatted("x%5"), L"x"},
    };
    EXPECT_CASES(cases);
}

// The 'l' is accepted but an int is still taken, so the following arguments stay in step. With 'h'
// the value is cut: 65537 is 0x10001 and its low 16 bits are 1; with 'hh' 0x1ff becomes ff.
TEST(StrFormat, IntegerCharacterAndPointerConversions) {
    // In the character rows U+00E9 has two UTF-8 bytes, so %4c puts two spaces before it. U+20AC
    // has three, so %-4C puts one space after it and a width of 5 puts two before it.
    const FormatCase cases[] = {
        {"bases", Formatted(L"%d|%i|%u|%x|%X|%o", -5, 42, 7u, 255, 255, 8), L"-5|42|7|ff|FF|10"},
        {"flags and width", Formatted(L"[%5d|%-5d|%05d|%+d|%#x]", 1, 2, 3, 4, 255),
         L"[    1|2    |00003|+4|0xff]"},
        {"'l' reads one int", Formatted(L"%ld|%lld|%lx|%d", 5, 6, 255, 7), L"5|6|ff|7"},
        {"'h' stays", Formatted(L"%hd|%hhx|%d", 65537, 0x1ff, 7), L"1|ff|7"},
        {"one '*'", Formatted(L"[%*d]", 4, 7), L"[   7]"},
        {"two '*'", Formatted(L"[%-*.*d]|%d", 5, 3, 7, 8), L"[007  ]|8"},
        {"char", Formatted(L"%c%C", 'A', 'b'), L"Ab"},
        {"char above ASCII", Formatted(L"%c|%C", 0xE9, 0x20AC), L"\u00e9|\u20ac"},
        {"char above the BMP", Formatted(L"%c", 0x1F600), L"\U0001F600"},
        // Above ASCII the width counts the bytes of the character's UTF-8 form.
        {"char width kept", Formatted(L"[%4c|%-4C]", 0xE9, 0x20AC), L"[  \u00e9|\u20ac ]"},
        {"char precision dropped", Formatted(L"[%.0c|%*.*c]", 0xE9, 5, 0, 0x20AC),
         L"[\u00e9|  \u20ac]"},
        {"pointer", Formatted(L"%p|%d", reinterpret_cast<void*>(0x123456789abcULL), 5),
         L"0x123456789abc|5"},
        {"null pointer", Formatted(L"%p", static_cast<void*>(nullptr)), L"(nil)"},
    };
    EXPECT_CASES(cases);
}

TEST(StrFormat, FloatingConversions) {
    // One '*' alone is a width, behind a dot a precision, and two take width, precision and value
    // in that order: 8, 2 and 3.14159 give four spaces and 3.14. An 'L' changes nothing, so the
    // argument has to be a double; a long double would be misread.
    const FormatCase cases[] = {
        {"fixed", Formatted(L"%.1f|%f", 2.5, 0.25), L"2.5|0.250000"},
        {"exponent and general", Formatted(L"%e|%E|%g|%G", 12345.678, 0.5, 0.0001, 1e-10),
         L"1.234568e+04|5.000000E-01|0.0001|1E-10"},
        {"one '*' is the width", Formatted(L"[%*f]", 10, 1.5), L"[  1.500000]"},
        {"'.*' is the precision", Formatted(L"%.*f", 3, 2.0), L"2.000"},
        {"two '*'", Formatted(L"[%*.*f]|%d", 8, 2, 3.14159, 9), L"[    3.14]|9"},
        {"'L' reads a double", Formatted(L"%Lf|%lf|%d", 1.5, 2.5, 3), L"1.500000|2.500000|3"},
    };
    EXPECT_CASES(cases);
}

TEST(StrFormat, LongOutputIsTruncated) {
    // The C formatter's scratch buffer holds 103 characters; an integer buffer 63.
    const Str huge = Formatted(L"%.48f", 1e300);
    // Printed in full this would be 301 digits, a point and 48 decimals, 350 characters.
    EXPECT_EQ(huge.GetLength(), 103);
    EXPECT_EQ(W(huge).substr(0, 20), L"10000000000000000525");
    EXPECT_EQ(Formatted(L"%.110f", 1.0).GetLength(), 103);
    const Str wide = Formatted(L"%200d", 5);
    EXPECT_EQ(wide.GetLength(), 63);
    // The 5 belongs at place 200 and is cut off, so padding is what remains.
    EXPECT_EQ(W(wide), std::wstring(63, L' '));
    // The formatter goes on after a truncated conversion.
    EXPECT_EQ(W(Formatted(L"%.48f%s", 1e300, L"!")).back(), L'!');
}

TEST(StrFormat, OverlongDirectivePrintsNothingButTakesItsArguments) {
    const std::wstring fits = L"%" + std::wstring(61, L'0') + L"9d";  // 62 characters
    EXPECT_EQ(W(Formatted(fits.c_str(), 5)), L"000000005");
    // 63 zeros make the directive too long, so its output is dropped. Its arguments must still be
    // taken, or the %d behind it would read the wrong one: here 1 is skipped and 2 printed.
    const std::wstring zeros(63, L'0');
    const std::wstring integer = L"%" + zeros + L"d|%d";
    EXPECT_EQ(W(Formatted(integer.c_str(), 1, 2)), L"|2");
    const std::wstring text = L"%" + zeros + L"s|%d";
    EXPECT_EQ(W(Formatted(text.c_str(), L"x", 3)), L"|3");
    const std::wstring floating = L"%*" + zeros + L"f|%d";
    EXPECT_EQ(W(Formatted(floating.c_str(), 4, 1.5, 5)), L"|5");
    const std::wstring literal = L"%" + zeros + L"%|%d";
    EXPECT_EQ(W(Formatted(literal.c_str(), 6)), L"|6");
}

TEST(StrFormat, AppendFormatKeepsTheTextAndMayAppendItself) {
    Str s(std::wstring(30, L'a').c_str());
    s.AppendFormat(L"%!|%d", &s, 5);  // the text moves to a larger block on the way
    EXPECT_EQ(W(s), std::wstring(60, L'a') + L"|5");

    // Arguments and formats that point into the text stay readable after the text has grown.
    const std::wstring text(30, L'b');
    Str twice(text.c_str());
    twice.AppendFormat(L"%s|%s", twice.GetBufferPointer(), twice.GetBufferPointer());
    EXPECT_EQ(W(twice), text + text + L"|" + text);
    Str ownFormat((text + L"%d").c_str());
    // The format itself lies in the text being extended. Its %d is kept in the old part and is
    // replaced by 7 in the copy behind it.
    ownFormat.AppendFormat(ownFormat.GetBufferPointer(), 7);
    EXPECT_EQ(W(ownFormat), text + L"%d" + text + L"7");
}

TEST(StrFormat, FormatMayReadItsOwnText) {
    const std::wstring text(30, L'c');
    Str bracketed(L"old");
    // Writing '[' straight into the block would overwrite the 'o' before it is read, so the old
    // text has to be preserved until the arguments are done.
    bracketed.Format(L"[%s]", bracketed.GetBufferPointer());
    EXPECT_EQ(W(bracketed), L"[old]");

    // The second copy outgrows the block the third argument points into.
    Str thrice(text.c_str());
    const wchar_t* own = thrice.GetBufferPointer();
    thrice.Format(L"%s|%s|%s", own, own, own);
    EXPECT_EQ(W(thrice), text + L"|" + text + L"|" + text);

    Str held(L"held");
    held.Format(L"<%!|%d>", &held, 4);
    EXPECT_EQ(W(held), L"<held|4>");

    Str ownFormat(L"%d-%s");
    ownFormat.Format(ownFormat.GetBufferPointer(), 1, ownFormat.GetBufferPointer());
    EXPECT_EQ(W(ownFormat), L"1-%d-%s");

    // An emptied text keeps its block: an argument pointing there still reads the empty text.
    Str emptied(text.c_str());
    emptied.Empty();
    // If xy were written over the block first, the argument would read it back and the result
    // would be xyxy.
    emptied.AppendFormat(L"xy%s", emptied.GetBufferPointer());
    EXPECT_EQ(W(emptied), L"xy");
}

TEST(StrFormatDeathTest, FatalConversions) {
    // EXPECT_DEATH runs the call in a child process and matches the message on its standard error.
    // %n is refused with code 6 and a third '*' with code 5, for a float as for an int.
    EXPECT_DEATH(Formatted(L"%n", nullptr), "Str fatal 6");
    EXPECT_DEATH(Formatted(L"%***f", 1, 2, 3, 1.0), "Str fatal 5");
    EXPECT_DEATH(Formatted(L"%***d", 1, 2, 3, 4), "Str fatal 5");
}

// The sums beside the rows are the estimated lengths. The capacities fit an estimate plus one for
// the terminator, rounded up to a multiple of 32, less one: 131 + 1 = 132 becomes 160 and leaves
// 159.
TEST(StrFormat, PrepareFormatEstimatesAnEmptyTarget) {
    const struct {
        const wchar_t* format;
        int capacity;
    } cases[] = {
        {L"ab%s", 159},   // 2 + 128 + 1
        {L"ab%S", 159},   // 2 + 128 + 1
        {L"ab%d", 63},    // 2 + 32 + 1
        {L"x%d%s", 191},  // 1 + 32 + 1 + 128 + 1
        {L"plain", 31},   // 5
    };
    for (const auto& c : cases) {
        Str s;
        s.PrepareFormat(c.format);
        EXPECT_EQ(s.GetCapacity(), c.capacity) << testing::PrintToString(std::wstring(c.format));
        EXPECT_EQ(s.GetLength(), 0);
    }
    Str s;
    s.Format(L"");
    EXPECT_EQ(s.GetHeader(), &EmptyStrData.header);
}

TEST(StrFormat, FormatKeepsTheBlockOfANonEmptyTarget) {
    Str s(std::wstring(200, L'x').c_str());
    const StrHeader* block = s.GetHeader();
    s.Format(L"%s and %s", L"short", L"text");
    EXPECT_EQ(W(s), L"short and text");
    EXPECT_EQ(s.GetHeader(), block);
    EXPECT_EQ(s.GetCapacity(), 223);
}

// ---------------------------------------------------------------- number printing

Str AppendedDouble(const wchar_t* text, double value, int decimals) {
    Str s(text);
    s.AppendDouble(value, decimals);
    return s;
}

Str AppendedFloat(const wchar_t* text, float value, int decimals) {
    Str s(text);
    s.AppendFloat(value, decimals);
    return s;
}

Str AppendedInt(const wchar_t* text, int value) {
    Str s(text);
    s.AppendInt(value);
    return s;
}

TEST(StrNumbers, AppendDoubleAndFloatCapTheirDecimals) {
    // -0.125 lies exactly between two results and goes to the even digit, -0.12. The smallest int
    // is written as -2147483647 - 1 because 2147483648 does not fit an int.
    const FormatCase cases[] = {
        {"one decimal", AppendedDouble(L"", 2.5, 1), L"2.5"},
        {"no decimals", AppendedDouble(L"=", 2.25, 0), L"=2"},
        {"negative", AppendedDouble(L"", -0.125, 2), L"-0.12"},
        {"float", AppendedFloat(L"", 0.5f, 3), L"0.500"},
        {"int", AppendedInt(L"n", -42), L"n-42"},
        {"int min", AppendedInt(L"", -2147483647 - 1), L"-2147483648"},
    };
    EXPECT_CASES(cases);

    // The decimals are capped at 48 for a double and 32 for a float, and -1 gives the cap as well.
    // With the two characters of 0. the lengths end at 50 and 34; 33 decimals give 35 for the
    // double but stay at 34 for the float.
    const struct {
        int decimals;
        int doubleLength;  // "0." and the decimals
        int floatLength;
    } caps[] = {{60, 50, 34}, {48, 50, 34}, {33, 35, 34}, {-1, 50, 34}};
    for (const auto& c : caps) {
        const Str d = AppendedDouble(L"", 0.25, c.decimals);
        EXPECT_EQ(d.GetLength(), c.doubleLength) << c.decimals;
        EXPECT_EQ(W(d).substr(0, 4), L"0.25");
        EXPECT_EQ(AppendedFloat(L"", 0.25f, c.decimals).GetLength(), c.floatLength) << c.decimals;
    }
}

// ---------------------------------------------------------------- number parsing

TEST(StrNumbers, ToIntAndToIntAnyBaseSetTheFailureFlag) {
    enum Parse { kInt, kAnyBase };
    // ToInt is decimal, so 017 is 17, while ToIntAnyBase goes by the prefix: 017 is octal, 8 + 7 =
    // 15, and 09 fails since 9 is no octal digit. White space may lead but not follow. An empty
    // text is 0 without failure, but a sign or 0x without digits fails.
    const struct {
        const wchar_t* text;
        Parse parse;
        int value;
        bool failed;
    } cases[] = {
        {L" 42", kInt, 42, false},      {L"42 ", kInt, 0, true},
        {L"", kInt, 0, false},          {L"-", kInt, 0, true},
        {L"-17", kInt, -17, false},     {L"+8", kInt, 8, false},
        {L"0x1F", kInt, 0, true},       {L"017", kInt, 17, false},
        {L"\t\u30007", kInt, 7, false},  // any white space, also ideographic
        {L"0x1F", kAnyBase, 31, false}, {L"-0X10", kAnyBase, -16, false},
        {L"017", kAnyBase, 15, false},  {L"0", kAnyBase, 0, false},
        {L"09", kAnyBase, 0, true},     {L"0x", kAnyBase, 0, true},
        {L"42", kAnyBase, 42, false},   {L"", kAnyBase, 0, false},
    };
    for (const auto& c : cases) {
        const Str s(c.text);
        // Starts as the opposite of the expected flag, so a parser that leaves it unset is caught.
        bool failed = !c.failed;
        const int value = c.parse == kInt ? s.ToInt(&failed) : s.ToIntAnyBase(&failed);
        const std::string name = testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(value, c.value) << name;
        EXPECT_EQ(failed, c.failed) << name;
    }
    EXPECT_EQ(Str(L"12").ToInt(), 12);  // the flag is optional
}

TEST(StrNumbers, ToDoubleSetsTheFailureFlag) {
    const struct {
        const wchar_t* text;
        double value;
        bool failed;
    } cases[] = {
        {L"2.5", 2.5, false},    {L" -2.5e1", -25.0, false}, {L"2.5x", 0.0, true},
        {L"", 0.0, false},       {L"2,5", 0.0, true},        {L"2.5\u00e9", 0.0, true},
        {L"1e3", 1000.0, false},
    };
    for (const auto& c : cases) {
        const Str s(c.text);
        bool failed = !c.failed;
        EXPECT_DOUBLE_EQ(s.ToDouble(&failed), c.value) << testing::PrintToString(W(s));
        EXPECT_EQ(failed, c.failed) << testing::PrintToString(W(s));
    }
    bool failed = true;
    EXPECT_FLOAT_EQ(Str(L"0.5").ToFloat(&failed), 0.5f);
    EXPECT_FALSE(failed);
}

// ---------------------------------------------------------------- UTF-8

std::wstring FromUtf8(const std::string& bytes, int count) {
    // Starts from another text, so leftovers of it would show. count is in bytes, and -1 reads up
    // to the terminator.
    Str s(L"old text");
    s.SetUtf8(bytes.data(), count);
    return W(s);
}

TEST(StrUtf8, SetUtf8DecodesAndReplacesWhatItCannot) {
    // C1 81 decodes to 1 * 64 + 1 = 0x41 and is accepted though A fits one byte. C0 80 decodes to
    // 0, which would end the text, so it is replaced. A sequence that breaks off gives one U+FFFD,
    // and the character that broke it is kept: E2 82 z gives a replacement and z.
    const struct {
        const char* name;
        std::string bytes;
        std::wstring expected;
    } cases[] = {
        {"2 bytes", "\xC3\xA9", L"\u00e9"},
        {"3 bytes", "\xE2\x82\xAC", L"\u20ac"},
        {"4 bytes", "\xF0\x9F\x98\x80", L"\U0001F600"},
        {"5 bytes", "\xF8\x88\x80\x80\x80", std::wstring(1, wchar_t(0x200000))},
        {"6 bytes", "\xFC\x84\x80\x80\x80\x80", std::wstring(1, wchar_t(0x4000000))},
        {"overlong accepted", "\xC1\x81", L"A"},
        {"overlong 0 replaced", "\xC0\x80z", L"\ufffdz"},
        {"lone continuation", "a\x80z", L"a\ufffdz"},
        {"missing continuation", "\xE2\x82z", L"\ufffdz"},
        {"cut at the end", "a\xC3", L"a\ufffd"},
        {"no lead byte FE FF", "\xFE\xFF", L"\ufffd\ufffd"},
        {"surrogate", "\xED\xA0\x80", L"\ufffd"},
        {"U+FFFE", "\xEF\xBF\xBE", L"\ufffd"},
        {"U+FFFF", "\xEF\xBF\xBF", L"\ufffd"},
        {"0 byte ends the text", std::string("ab\0cd", 5), L"ab"},
        {"empty", "", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FromUtf8(c.bytes, static_cast<int>(c.bytes.size())), c.expected) << c.name;
    }
    EXPECT_EQ(FromUtf8("abc", -1), L"abc");
    EXPECT_EQ(FromUtf8("abc", 2), L"ab");
}

std::string ToUtf8(const std::wstring& text) {
    const Str s(text.c_str());
    // With a null buffer ToUtf8 allocates the result, and the caller has to release it with free,
    // so the bytes are copied first.
    char* bytes = s.ToUtf8(nullptr, -1);
    std::string result(bytes);
    std::free(bytes);
    return result;
}

TEST(StrUtf8, ToUtf8EncodesUpToSixBytes) {
    const struct {
        const char* name;
        std::wstring text;
        std::string expected;
    } cases[] = {
        {"ASCII", L"abc", "abc"},
        {"2 bytes", L"\u00e9", "\xC3\xA9"},
        {"3 bytes", L"\u20ac", "\xE2\x82\xAC"},
        {"4 bytes", L"\U0001F600", "\xF0\x9F\x98\x80"},
        {"5 bytes", std::wstring(1, wchar_t(0x200000)), "\xF8\x88\x80\x80\x80"},
        {"6 bytes", std::wstring(1, wchar_t(0x4000000)), "\xFC\x84\x80\x80\x80\x80"},
        {"surrogate", std::wstring(1, wchar_t(0xD800)), "\xEF\xBF\xBD"},
        {"U+FFFE", L"x\ufffe", "x\xEF\xBF\xBD"},
        {"negative", std::wstring(1, wchar_t(-5)), "\xEF\xBF\xBD"},
        {"empty", L"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToUtf8(c.text), c.expected) << c.name;
        // A replaced character cannot come back, so rows whose result holds a replacement skip the
        // way back.
        if (c.expected.find("\xEF\xBF\xBD") == std::string::npos) {
            EXPECT_EQ(FromUtf8(c.expected, -1), c.text) << c.name << " back";
        }
    }
}

TEST(StrUtf8, ToUtf8IntoACallerBufferNeedsRoomForTheTerminator) {
    // size counts the terminator: U+00E9 is two bytes and needs 3, and even the empty text needs
    // 1.
    const struct {
        const wchar_t* text;
        int size;
        bool fits;
    } cases[] = {
        {L"abc", 3, false},     {L"abc", 4, true},     {L"\u00e9", 2, false}, {L"\u00e9", 3, true},
        {L"a\u20ac", 4, false}, {L"a\u20ac", 5, true}, {L"", 0, false},       {L"", 1, true},
    };
    for (const auto& c : cases) {
        const Str s(c.text);
        char buffer[8];
        // The fill makes a write at the given size visible; the largest size is 5, so
        // buffer[c.size] stays inside the 8 bytes.
        std::memset(buffer, '#', sizeof buffer);
        char* result = s.ToUtf8(buffer, c.size);
        const std::string name =
            testing::PrintToString(std::wstring(c.text)) + " in " + std::to_string(c.size);
        if (c.fits) {
            EXPECT_EQ(result, buffer) << name;
            EXPECT_EQ(std::strlen(buffer), static_cast<size_t>(c.size - 1)) << name;
        } else {
            EXPECT_EQ(result, Str::kUtf8TooSmall) << name;
        }
        EXPECT_EQ(buffer[c.size], '#') << name;  // nothing past the given size
    }
}

TEST(StrUtf8, OwnedBufferGrows) {
    // 16 bytes first, then 128, then by half: each length crosses another step.
    for (const int count : {5, 15, 16, 40, 43, 200, 1000}) {
        std::wstring text;
        std::string expected;
        for (int i = 0; i < count; ++i) {
            text += i % 3 == 0 ? L"\u20ac" : (i % 3 == 1 ? L"\u00e9" : L"a");
            expected += i % 3 == 0 ? "\xE2\x82\xAC" : (i % 3 == 1 ? "\xC3\xA9" : "a");
        }
        EXPECT_EQ(ToUtf8(text), expected) << count;
    }
}

TEST(StrUtf8, ToMultiByteIsUtf8) {
    const Str s(L"caf\u00e9 \u20ac");
    char* bytes = s.ToMultiByte();
    EXPECT_STREQ(bytes, "caf\xC3\xA9 \xE2\x82\xAC");
    std::free(bytes);
    char* empty = Str().ToMultiByte();
    EXPECT_STREQ(empty, "");
    std::free(empty);
}

// ---------------------------------------------------------------- URL encoding and Soundex

TEST(StrUrlEncode, EncodesBytesOfTheText) {
    // The text is encoded byte by byte from its UTF-8 form, so U+20AC becomes three groups. A plus
    // in the text turns into %2B, which keeps it apart from the plus that stands for a space.
    const struct {
        const wchar_t* text;
        bool spaceAsPlus;
        const wchar_t* expected;
    } cases[] = {
        {L"a b/c", true, L"a+b%2Fc"},
        {L"a b/c", false, L"a%20b%2Fc"},
        {L"Az09_-.~", false, L"Az09_-.~"},
        {L"%+&=?\t", false, L"%25%2B%26%3D%3F%09"},
        {L"\u00e9", false, L"%C3%A9"},
        {L"\u20ac x", true, L"%E2%82%AC+x"},
        {L"", true, L""},
    };
    for (const auto& c : cases) {
        const Str source(c.text);
        Str target(L"old");
        source.UrlEncode(target, c.spaceAsPlus);
        EXPECT_EQ(W(target), c.expected) << testing::PrintToString(std::wstring(c.text));
    }
    Str self(L"a b");
    self.UrlEncode(self, false);
    EXPECT_EQ(W(self), L"a%20b");
}

TEST(StrSoundex, CodesTheLettersAfterTheFirst) {
    // Robert keeps R, then b is 1, r is 6 and t is 3; vowels give no digit. Short codes are filled
    // with zeros to four places, as in L000. In LLoyd the second L repeats the first character and
    // is dropped, which leaves d as 3: L300. A text without an ASCII letter gives an empty code.
    const struct {
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {L"Robert", L"R163"},
        {L"Rupert", L"R163"},
        {L"Tymczak", L"T522"},
        {L"Pfister", L"P123"},  // 'f' follows 'P', a different character
        {L"Lee", L"L000"},
        {L"LLoyd", L"L300"},
        {L"Lloyd", L"L430"},        // 'l' is not 'L'
        {L"12 ab", L"A100"},        // the first ASCII letter starts the code
        {L"\u00e9clair", L"C460"},  // so does it after a letter outside ASCII
        {L"a-b-b", L"A110"},        // a character between breaks a run
        {L"123", L""},
        {L"\u00e9\u00e8", L""},
        {L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(W(Str(c.text).Soundex()), c.expected)
            << testing::PrintToString(std::wstring(c.text));
    }
}

// ---------------------------------------------------------------- host locale

// The host application sets its locale (Qt does setlocale(LC_ALL, "") at start); the engine's
// numbers and classes must not follow it.
class StrHostLocale : public testing::Test {
protected:
    void SetUp() override {
        // Copied into a string, since the next setlocale call may overwrite what this one
        // returned. It has to be set before the skip, because googletest runs TearDown after a
        // skipped SetUp too.
        saved = std::setlocale(LC_ALL, nullptr);
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
            GTEST_SKIP() << "locale de_DE.UTF-8 is missing (scripts/setup makes it)";
        }
    }
    // The locale belongs to the whole process and would otherwise reach tests that run later.
    void TearDown() override { std::setlocale(LC_ALL, saved.c_str()); }

    std::string saved;
};

TEST_F(StrHostLocale, NumbersKeepTheDecimalPoint) {
    char cFormatted[16];
    std::snprintf(cFormatted, sizeof cFormatted, "%.1f", 2.5);
    ASSERT_STREQ(cFormatted, "2,5");  // the locale is in force for the C library

    EXPECT_EQ(W(Formatted(L"%.1f", 2.5)), L"2.5");
    EXPECT_EQ(W(Formatted("%g", 0.25)), L"0.25");
    Str s;
    s.AppendDouble(2.5, 1);
    EXPECT_EQ(W(s), L"2.5");
    bool failed = true;
    EXPECT_DOUBLE_EQ(Str(L"2.5").ToDouble(&failed), 2.5);
    EXPECT_FALSE(failed);
    // The comma that the locale calls for must be refused, and failed has to turn from false to
    // true.
    EXPECT_DOUBLE_EQ(Str(L"2,5").ToDouble(&failed), 0.0);
    EXPECT_TRUE(failed);
}

}  // namespace
