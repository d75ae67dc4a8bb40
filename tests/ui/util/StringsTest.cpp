/*
 * Pins down the edge cases of the string helpers: empty input, separators at the ends or side by
 * side, searches that find nothing, and characters outside the basic plane. The larger tests are
 * tables whose rows run through one loop, with SCOPED_TRACE naming the row that failed. Helpers
 * that report through an output argument get one holding a marker such as "stale", 99 or -5, which
 * shows whether the call replaced it or left it alone. The splitting helpers deliberately disagree
 * about a trailing separator, so they can't be swapped for one another.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/Str.h"
#include "ui/util/Strings.h"

namespace {

using testing::ElementsAre;

TEST(StringsTest, AppendAndJoinLeaveNoSeparatorBesideAnEmptyStart) {
    QString str;
    AppendWithSeparator(str, "a", ", ");
    EXPECT_EQ(str, "a");
    // An empty item adds neither text nor a separator, even when the string already has content.
    AppendWithSeparator(str, "", ", ");
    EXPECT_EQ(str, "a");
    AppendWithSeparator(str, "b", ", ");
    EXPECT_EQ(str, "a, b");

    // Joining differs from repeated appending: the first "" vanishes because nothing stands before
    // "a" yet, but the "" between "a" and "b" keeps its separator, which gives two commas.
    EXPECT_EQ(JoinStrings({"", "a", "", "b"}, ","), "a,,b");
    EXPECT_EQ(JoinStrings({"", ""}, ","), "");
}

TEST(StringsTest, SplitWhitespaceGivesOnlyTheWords) {
    EXPECT_THAT(SplitWhitespace("  one\ttwo \n three  "), ElementsAre("one", "two", "three"));
    // A no-break space is whitespace to QChar::isSpace.
    EXPECT_THAT(SplitWhitespace(QString("a") + QChar(0x00A0) + "b"), ElementsAre("a", "b"));
    EXPECT_TRUE(SplitWhitespace("   ").isEmpty());
}

TEST(StringsTest, SplitLimited) {
    const struct {
        const char* name;
        const char* text;
        // The highest number of cuts, not of parts: 1 turns "a=b=c" into two parts with the rest
        // uncut. 0 makes no cut, and -1 sets no limit.
        int limit;
        QStringList parts;
    } rows[] = {
        {"one split", "a=b=c", 1, {"a", "b=c"}},
        {"every split", "a=b=c", -1, {"a", "b", "c"}},
        {"limit above the separators", "a=b=c", 5, {"a", "b", "c"}},
        {"trailing separator", "a=", 1, {"a", ""}},
        {"trailing separator, no limit", "a=b=", -1, {"a", "b", ""}},
        {"no separator", "a", 1, {"a"}},
        {"limit 0", "x=y", 0, {"x=y"}},
        {"empty text", "", 1, {""}},
        {"leading separator", "=a", 1, {"", "a"}},
        {"adjacent separators", "a==b", -1, {"a", "", "b"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SplitLimited(row.text, "=", row.limit), row.parts);
    }
}

// A separator closes the entry before it, and text left after the last one forms a final entry
// only if it isn't empty. So "a," gives one entry and "" gives none, where SplitLimited would
// return an extra empty part for each.
TEST(StringsTest, SplitStrCutsAtEverySeparatorButTheLast) {
    const struct {
        const char* name;
        const wchar_t* text;
        QStringList entries;
    } rows[] = {
        {"adjacent separators", L"a,,b", {"a", "", "b"}},
        {"trailing separator", L"a,", {"a"}},
        {"leading separator", L",a", {"", "a"}},
        {"empty text", L"", {}},
        {"no separator", L"abc", {"abc"}},
        {"beyond the basic plane", L"\U0001F600,x", {QString::fromUcs4(U"\U0001F600"), "x"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The old entry must be gone afterwards: the call replaces the contents and doesn't append
        // to them.
        QStringList list{"stale"};
        SplitStrToList(Str(row.text), L',', list);
        EXPECT_EQ(list, row.entries);
        QVector<QString> vector{"stale"};
        SplitStrToVector(Str(row.text), L',', vector);
        EXPECT_EQ(vector, row.entries.toVector());
    }
}

TEST(StringsTest, TrimBlankEndsKeepsBlanksBetweenAndLeavesEntriesUntrimmed) {
    QStringList list{" ", "a ", "\t", "b", "  "};
    TrimBlankEnds(list);
    EXPECT_THAT(list, ElementsAre("a ", "\t", "b"));

    // With nothing but blanks, trimming has to stop once the container is empty.
    QVector<QString> vector{"", " "};
    TrimBlankEnds(vector);
    EXPECT_TRUE(vector.isEmpty());
}

TEST(StringsTest, SkipSpaceFindSpaceAndNextWord) {
    // The words stand at 2 to 3 and at 6, and the length is 7. SkipSpace gives -1 when no word is
    // left, whereas FindSpace gives the length, so its result can serve directly as the end of a
    // word.
    const QString text = "  ab  c";
    EXPECT_EQ(SkipSpace(text, 0), 2);
    EXPECT_EQ(SkipSpace(text, 7), -1);
    EXPECT_EQ(SkipSpace("   ", 0), -1);
    EXPECT_EQ(FindSpace(text, 2), 4);
    EXPECT_EQ(FindSpace(text, 6), 7);
    // A start beyond the end is brought back to the length.
    EXPECT_EQ(FindSpace(text, 9), 7);

    int end = -5;
    EXPECT_EQ(NextWord(text, end, 0), 2);
    EXPECT_EQ(end, 4);
    // The end of one word is passed back as the start of the next search, which is how a caller
    // walks through a text.
    EXPECT_EQ(NextWord(text, end, end), 6);
    EXPECT_EQ(end, 7);
    end = -5;
    EXPECT_EQ(NextWord("   ", end, 0), -1);
    EXPECT_EQ(end, -5);
}

TEST(StringsTest, FindDelimited) {
    const struct {
        const char* name;
        const char* text;
        char open;
        // 0 means that the opening character also closes, as with quotation marks.
        char close;
        int from;
        // Index of the first character after the opening one. It equals end for an empty pair.
        int result;
        // Index of the closing character. It becomes -1 if a pair opens but never closes, and
        // keeps the caller's 99 if none opens, so the two failures can be told apart.
        int end;
    } rows[] = {
        {"quoted word", "say \"hi\" now", '"', 0, 0, 5, 7},
        {"single quotation mark", "say \"hi", '"', 0, 0, -1, -1},
        {"no opening", "plain", '"', 0, 0, -1, 99},
        {"brackets", "a [b] c", '[', ']', 0, 3, 4},
        {"empty pair", "[]", '[', ']', 0, 1, 1},
        {"from past the first pair", "[a] [bc]", '[', ']', 1, 5, 7},
        {"case-sensitive", "Xa X", 'x', 0, 0, -1, 99},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        int end = 99;
        EXPECT_EQ(FindDelimited(row.text, end, QChar(row.open), QChar(row.close), row.from),
                  row.result);
        EXPECT_EQ(end, row.end);
    }
}

TEST(StringsTest, FindDelimitedAnyTakesTheFirstPairThatMatchesNotTheEarliest) {
    const QList<QPair<QChar, QChar>> pairs{{'{', '}'}, {'(', ')'}};
    int end = 0;
    // The braces come first in the list, so they win with 5 to 7 although the round brackets open
    // earlier in the text.
    EXPECT_EQ(FindDelimitedAny("(a) {bc}", end, pairs, 0), 5);
    EXPECT_EQ(end, 7);
    EXPECT_EQ(FindDelimitedAny("(a)", end, pairs, 0), 1);
    EXPECT_EQ(end, 2);
    end = 42;
    EXPECT_EQ(FindDelimitedAny("none", end, pairs, 0), -1);
    EXPECT_EQ(end, 42);
}

TEST(StringsTest, CollectCapturesKeepsWholeMatchesWithACapture) {
    // Group 2 is the one collected. "x.txt" matches but captures no digits, so it is dropped,
    // while "a7.txt" and "7.txt.bak" match only in part.
    const QRegularExpression expression("(x)?(\\d*)\\.txt");
    EXPECT_THAT(
        CollectCaptures({"x12.txt", "7.txt", "x.txt", "a7.txt", "7.txt.bak"}, expression, 2),
        ElementsAre("12", "7"));
}

// A name may hold capitals, digits, "_" and "-". A percent sign that starts no valid name joins
// the literal text around it, so "%name% and " stays one segment and isn't split at the failed
// name.
TEST(StringsTest, ParsePlaceholders) {
    using Segments = std::vector<std::pair<QString, int>>;
    const int lit = TextSegment::kLiteral;
    const int name = TextSegment::kPlaceholder;
    const struct {
        const char* label;
        const char* text;
        Segments segments;
    } rows[] = {
        {"one name", "Hello %NAME%!", {{"Hello ", lit}, {"NAME", name}, {"!", lit}}},
        {"lone percent sign", "100% done", {{"100% done", lit}}},
        {"adjacent names", "%A%%B_2-X%", {{"A", name}, {"B_2-X", name}}},
        {"lower-case name stays literal", "%name% and %N%", {{"%name% and ", lit}, {"N", name}}},
        {"empty name stays literal", "a %% b", {{"a %% b", lit}}},
        {"plain text", "plain", {{"plain", lit}}},
        {"empty text", "", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        Segments segments;
        for (const TextSegment& segment : ParsePlaceholders(row.text)) {
            segments.emplace_back(segment.text, segment.kind);
        }
        EXPECT_EQ(segments, row.segments);
    }
}

TEST(StringsTest, CountCharAndTheStrConversions) {
    EXPECT_EQ(CountChar(Str(L"a,b,,c"), L','), 3);
    // A default-constructed Str counts as empty text.
    EXPECT_EQ(CountChar(Str(), L','), 0);

    const QString text = QString("zä") + QString::fromUcs4(U"\U0001F600");
    const Str str = zorvo::ToStr(text);
    // The QString holds four UTF-16 units, as the last character takes a surrogate pair. Str holds
    // that character as one element, so the length is 3.
    EXPECT_EQ(str.GetLength(), 3);
    EXPECT_EQ(str[2], L'\U0001F600');
    EXPECT_EQ(zorvo::FromStr(str), text);
}

}  // namespace
