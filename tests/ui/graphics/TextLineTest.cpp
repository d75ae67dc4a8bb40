/*
 * Joins words and lines into lines no wider than a limit and checks both the text and the widest
 * width. WrapWords and CombineLines rewrite the list they are given and return that width, while
 * ZvTextLine is a single line that accepts or refuses one word at a time. Limits are mostly given
 * as the measured width of a text, so the cases do not depend on pixel sizes.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "support/ui/TestFonts.h"
#include "ui/graphics/TextLine.h"

namespace {

using zorvo::test::MakeTestFont;

class TextLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZORVO_SKIP_WITHOUT_GENERATED_DATA();
        font = MakeTestFont(12);
    }

    int Width(const QString& text) const { return font->GetTextWidth(text); }

    // A rectangle exactly as wide as the text.
    ZVRect As(const QString& text) const { return ZVRect{5, 0, 5 + Width(text), 10}; }

    RefPtr<ZvFont> font;
};

TEST_F(TextLineTest, WordsAreTakenWhileTheLineFits) {
    // One letter decides: "ab cd" fits its own width, but in the width of "ab c" each word gets
    // its own line. A word wider than the limit still gets a line, alone and uncut.
    const struct {
        const char* name;
        QStringList words;
        QString fitting;  // the widest text a line may hold
        QStringList lines;
    } rows[] = {
        {"two fit together", {"ab", "cd", "ef"}, "ab cd", {"ab cd", "ef"}},
        {"each fits alone", {"ab", "cd", "ef"}, "ab c", {"ab", "cd", "ef"}},
        {"all on one line", {"ab", "cd", "ef"}, "ab cd ef", {"ab cd ef"}},
        {"a word too wide for any line",
         {"a", "considerable", "b"},
         "a b",
         {"a", "considerable", "b"}},
        {"hy- and phen join when they fit", {"hy-", "phen"}, "hyphen", {"hyphen"}},
        {"else hy- ends the first line", {"hy-", "phen"}, "hyphe", {"hy-", "phen"}},
        {"no words", {}, "ab", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QStringList words = row.words;
        const int widest = WrapWords(font, As(row.fitting), words);
        EXPECT_EQ(words, row.lines);
        // Stays 0 for the row without words, which is also the width WrapWords must return then.
        int expected = 0;
        for (const QString& line : row.lines) {
            expected = std::max(expected, Width(line));
        }
        EXPECT_EQ(widest, expected);
    }
}

TEST_F(TextLineTest, AnEmptyLineTakesAnyWordAndARefusalLeavesTheLine) {
    ZvTextLine line;
    line.font = font;
    // Narrower than the word below, which is taken all the same because the line is empty;
    // otherwise an overlong word could not be placed on any line.
    line.maximumWidth = 1;
    EXPECT_TRUE(line.Append("considerable"));
    EXPECT_EQ(line.line, "considerable");
    EXPECT_EQ(line.width, Width("considerable"));
    // After a refusal the text and width remain valid as a finished line, and the word is still to
    // be placed.
    EXPECT_FALSE(line.Append("more"));
    EXPECT_EQ(line.line, "considerable");
    EXPECT_EQ(line.width, Width("considerable"));
}

TEST_F(TextLineTest, CombineLinesJoinsWhileTheLineFitsAndWidenRectGrowsEvenly) {
    const int a = Width("ab cd");
    // Lines are joined with a space, except after a hyphen, which is dropped: "inter-" and
    // "national" become "international". A limit of 1 leaves the lines as they were.
    const struct {
        const char* name;
        QStringList lines;
        int width;
        QStringList joined;
    } rows[] = {
        {"wide enough for all", {"ab", "cd", "ef"}, 1000, {"ab cd ef"}},
        {"two at a time", {"ab", "cd", "ef"}, a, {"ab cd", "ef"}},
        {"too narrow for any join", {"ab", "cd"}, 1, {"ab", "cd"}},
        {"a hyphen joins without it", {"inter-", "national"}, 1000, {"international"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QStringList lines = row.lines;
        const int widest = CombineLines(font, {0, 0, row.width, 10}, lines);
        EXPECT_EQ(lines, row.joined);
        int expected = 0;
        for (const QString& line : row.joined) {
            expected = std::max(expected, Width(line));
        }
        EXPECT_EQ(widest, expected);
    }
    ZVRect rect{10, 0, 20, 5};
    // The rectangle is 10 wide and lacks 5; each side moves by half of that rounded up, 3, giving
    // 7 to 23. The result is 16 wide, one more than asked, so both sides grow equally.
    WidenRect(15, rect);
    EXPECT_EQ(rect.left, 7);
    EXPECT_EQ(rect.right, 23);
    WidenRect(4, rect);
    EXPECT_EQ(rect.left, 7) << "wide enough: unchanged";
}

}  // namespace
