/*
 * Checks the state of text that is still being composed: how its segments are joined, how
 * positions map back to them, and how a selection cuts them anew. The segments are joined with
 * single spaces, and an empty first segment turns into a leading space instead of an item.
 * SetSelection replaces the segments with plain and selected pieces of the joined text, so later
 * calls work on those pieces. Kind and mode together choose a style number, whose bits then decide
 * the text format. Most cases need no document and pass a null cursor; the last one tests the
 * cursor itself.
 */
#include <gtest/gtest.h>

#include <QBrush>
#include <QStringList>
#include <QTextDocument>
#include <vector>

#include "ui/engine/PreEditState.h"

namespace {

// All segments get the same kind, which is enough here because mixed kinds arise only from
// SetSelection.
RefPtr<PreEditState> MakeState(const QStringList& texts, int mode = 0, int kind = 0) {
    ZvPreEditItems items;
    for (const QString& text : texts) {
        items.append(new ZvPreEditItem(text, kind));
    }
    return new PreEditState(items, mode, QTextCursor());
}

struct Segment {
    QString text;
    int kind;
    friend bool operator==(const Segment& a, const Segment& b) {
        return a.text == b.text && a.kind == b.kind;
    }
};

// Gtest finds this by argument-dependent lookup and uses it to show a segment's text and kind when
// a comparison fails.
void PrintTo(const Segment& segment, std::ostream* out) {
    *out << '{' << segment.text.toStdString() << ", " << segment.kind << '}';
}

// Copies the items into plain values, so that a whole split can be compared at once, including the
// number of pieces.
std::vector<Segment> Segments(const PreEditState& state) {
    std::vector<Segment> segments;
    for (int i = 0; i < state.GetItemCount(); ++i) {
        segments.push_back({state.GetItemText(i), state.GetItem(i)->GetKind()});
    }
    return segments;
}

TEST(PreEditStateTest, AnEmptyFirstSegmentBecomesTheLeadingSpace) {
    // Only the first segment is special. {"", ""} gives a leading space and one empty item, while
    // the empty segment in {"ab", "", "cd"} stays an item and leaves two spaces in a row. With
    // {""} the flag is set, but there is no item for the space to precede, so the text is empty.
    const struct {
        QStringList texts;
        const char* joined;
        bool leadingSpace;
        int count;
    } rows[] = {
        {{"", "hello", "world"}, " hello world", true, 2},
        {{"hello", "world"}, "hello world", false, 2},
        {{"ab", "cd"}, "ab cd", false, 2},
        {{""}, "", true, 0},
        {{}, "", false, 0},
        {{"", ""}, " ", true, 1},
        {{"ab", "", "cd"}, "ab  cd", false, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.joined);
        const RefPtr<PreEditState> state = MakeState(row.texts);
        EXPECT_EQ(state->GetText(), row.joined);
        EXPECT_EQ(state->HasLeadingSpace(), row.leadingSpace);
        EXPECT_EQ(state->GetItemCount(), row.count);
        EXPECT_EQ(state->GetSeparatorBefore(0), row.leadingSpace);
        // The answer is true for index 1 even in the rows that have fewer than two items.
        EXPECT_TRUE(state->GetSeparatorBefore(1));
        EXPECT_EQ(state->GetFullRange(),
                  (ZvTextRange{0, 0, static_cast<int32_t>(qstrlen(row.joined))}));
    }
}

TEST(PreEditStateTest, PositionsMapToTheSegmentsThatHoldThem) {
    // For " hello world", position 0 is the leading space and 1 to 5 are "hello", so all of them
    // give item 0. Position 6 is the separator and already gives item 1. The end of the text, 12,
    // gives the item count, 2, and anything beyond it or below 0 gives -1.
    const struct {
        QStringList texts;
        std::vector<std::pair<int, int>> indexAt;  // position, item
        std::vector<std::pair<int, int>> startOf;  // item, position
    } rows[] = {
        // The separator and the leading space belong to the item after them.
        {{"", "hello", "world"},
         {{-1, -1}, {0, 0}, {1, 0}, {5, 0}, {6, 1}, {7, 1}, {11, 1}, {12, 2}, {13, -1}},
         {{0, 1}, {1, 7}}},
        {{"hello", "world"},
         {{0, 0}, {4, 0}, {5, 1}, {6, 1}, {10, 1}, {11, 2}, {12, -1}},
         {{0, 0}, {1, 6}}},
        {{"ab", "cd"}, {{1, 0}, {2, 1}, {3, 1}, {5, 2}}, {{0, 0}, {1, 3}}},
        {{}, {{0, 0}, {1, -1}, {-1, -1}}, {{0, 0}}},
        {{"x"}, {{0, 0}, {1, 1}, {2, -1}}, {{0, 0}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.texts.join('|').toStdString());
        const RefPtr<PreEditState> state = MakeState(row.texts);
        for (const auto& [position, item] : row.indexAt) {
            EXPECT_EQ(state->ItemIndexAt(position), item) << "position " << position;
        }
        // An item starts at its first letter, after the space before it: "world" starts at 7 in "
        // hello world" and at 6 without the leading space.
        for (const auto& [item, position] : row.startOf) {
            EXPECT_EQ(state->ItemStartPosition(item), position) << "item " << item;
        }
    }
}

TEST(PreEditStateTest, TheSelectionRangeIsTheWholeTextUntilOneIsSet) {
    // With a leading space the start moves to 1, but the length is still that of the whole text,
    // 12 for " hello world".
    EXPECT_EQ(MakeState({"", "hello", "world"})->GetSelectionRange(), (ZvTextRange{0, 1, 12}));
    EXPECT_EQ(MakeState({"hello", "world"})->GetSelectionRange(), (ZvTextRange{0, 0, 11}));
    EXPECT_EQ(MakeState({})->GetSelectionRange(), (ZvTextRange{0, 0, 0}));

    const RefPtr<PreEditState> state = MakeState({"abc"});
    state->SetSelection({0, 1, 1});
    EXPECT_EQ(state->GetSelectionRange(), (ZvTextRange{0, 1, 1}));
    // A stored range is answered as it was given, also one that is not a range.
    state->SetSelection({-1, 2, -1});
    EXPECT_EQ(state->GetSelectionRange(), (ZvTextRange{-1, 2, -1}));
}

TEST(PreEditStateTest, SetSelectionSplitsTheTextIntoPlainSelectedPlain) {
    constexpr int P = ZvPreEditItem::kPlain;
    constexpr int S = ZvPreEditItem::kSelected;
    // Both ends are worked out first and then limited to the text. {-3, 2} runs from -3 to -1, so
    // both ends land on 0 and the selection is empty rather than "ab". {8, -4} runs from 4 to 8
    // and selects "ef". An empty plain piece is left out, but the selected piece is kept even when
    // it is empty, so there is always one to find.
    const struct {
        QStringList texts;
        ZvTextRange range;
        std::vector<Segment> segments;
        const char* joined;
    } rows[] = {
        {{"abcdefg"}, {0, 2, 3}, {{"ab", P}, {"cde", S}, {"fg", P}}, "abcdefg"},
        {{"abc", "def"}, {0, 2, 3}, {{"ab", P}, {"c d", S}, {"ef", P}}, "abc def"},
        {{"abcdef"}, {0, 4, -2}, {{"ab", P}, {"cd", S}, {"ef", P}}, "abcdef"},
        {{"abcdef"}, {0, 0, 0}, {{"", S}, {"abcdef", P}}, "abcdef"},
        {{"abcdef"}, {0, 6, 0}, {{"abcdef", P}, {"", S}}, "abcdef"},
        {{"abcdef"}, {0, 0, 6}, {{"abcdef", S}}, "abcdef"},
        {{"abcdef"}, {0, 4, 10}, {{"abcd", P}, {"ef", S}}, "abcdef"},
        {{"abcdef"}, {0, 9, 2}, {{"abcdef", P}, {"", S}}, "abcdef"},
        // Backwards past the start: the selection stops at the start and nothing is repeated.
        {{"abcdef"}, {0, 2, -5}, {{"ab", S}, {"cdef", P}}, "abcdef"},
        {{"abcdef"}, {0, -3, 2}, {{"", S}, {"abcdef", P}}, "abcdef"},
        {{"abcdef"}, {0, 8, -4}, {{"abcd", P}, {"ef", S}}, "abcdef"},
        // The leading space stays in front and is not part of the split text.
        {{"", "ab", "cd"}, {0, 1, 2}, {{"a", P}, {"b ", S}, {"cd", P}}, " ab cd"},
        {{}, {0, 0, 0}, {{"", S}}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.texts.join('|').toStdString() << " "
                                        << row.range.start << "," << row.range.length);
        const RefPtr<PreEditState> state = MakeState(row.texts);
        state->SetSelection(row.range);
        EXPECT_EQ(Segments(*state), row.segments);
        EXPECT_EQ(state->GetText(), row.joined);
        // The spaces are now part of the pieces themselves, as in "c d", so a separator between
        // the pieces would add a space that was not there before.
        EXPECT_FALSE(state->GetSeparatorBefore(1));
        EXPECT_EQ(state->ItemIndexAt(state->GetText().size()), state->GetItemCount());
    }
}

TEST(PreEditStateTest, SelectingAgainSplitsTheJoinedText) {
    const RefPtr<PreEditState> state = MakeState({"", "ab", "cd"});
    state->SetSelection({0, 0, 2});
    ASSERT_EQ(state->GetText(), " ab cd");
    // The start counts from after the leading space: 3 in "ab cd" is the "c". In the full text the
    // same letter is at 4, which is what ItemStartPosition answers.
    state->SetSelection({0, 3, 2});
    EXPECT_EQ(Segments(*state), (std::vector<Segment>{{"ab ", ZvPreEditItem::kPlain},
                                                      {"cd", ZvPreEditItem::kSelected}}));
    EXPECT_EQ(state->ItemStartPosition(1), 4);
    EXPECT_EQ(state->ItemIndexAt(3), 0);
    EXPECT_EQ(state->ItemIndexAt(4), 1);
}

TEST(PreEditStateTest, StylesAndColoursByKindAndMode) {
    const QColor blue(Qt::blue), black(Qt::black), dark(Qt::darkGray);
    // Kind 0 takes its style from the mode: 1 for mode 0, 7 for mode 3 and 5 for any other mode
    // tried, including -1 and 9. Kinds 1 and 2 give the same style in both modes tried. Kind 3 is
    // plain black in mode 0 and dark grey otherwise, and an unknown kind gets style 0 in black.
    const struct {
        int kind;
        int mode;
        int style;
        QColor color;
    } rows[] = {
        {0, 0, 1, blue},  {0, 1, 5, blue}, {0, 2, 5, blue},  {0, 3, 7, blue},  {0, 9, 5, blue},
        {0, -1, 5, blue}, {1, 0, 3, blue}, {1, 3, 3, blue},  {2, 0, 1, black}, {2, 2, 1, black},
        {3, 0, 0, black}, {3, 1, 9, dark}, {3, -2, 9, dark}, {4, 1, 0, black}, {-1, 0, 0, black},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << row.kind << " mode " << row.mode);
        const RefPtr<PreEditState> state = MakeState({}, row.mode);
        EXPECT_EQ(state->GetItemStyle(row.kind), row.style);
        EXPECT_EQ(state->GetItemColor(row.kind), row.color);
    }
}

TEST(PreEditStateTest, FormatsFollowTheStyleBits) {
    // Bit 1 underlines, bit 2 makes the weight 75, and bit 4 sets a grey background. Kind 0 in
    // mode 3 has style 7 and gets all three. The grey background also turns the text black,
    // although the colour for that kind is blue.
    const struct {
        int kind;
        int mode;
        bool underline;
        int weight;
        bool greyBackground;
        QColor foreground;
    } rows[] = {
        {0, 0, true, 0, false, Qt::blue},
        {0, 1, true, 0, true, Qt::black},
        {0, 3, true, 75, true, Qt::black},
        {1, 0, true, 75, false, Qt::blue},
        {ZvPreEditItem::kSelected, 2, true, 0, false, Qt::black},
        // Bit 8 of the plain style changes nothing; the colour stays dark grey.
        {ZvPreEditItem::kPlain, 1, true, 0, false, Qt::darkGray},
        {ZvPreEditItem::kPlain, 0, false, 0, false, Qt::black},
        {7, 1, false, 0, false, Qt::black},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << row.kind << " mode " << row.mode);
        const RefPtr<PreEditState> state = MakeState({"ab"}, row.mode, row.kind);
        const QTextCharFormat format = state->GetItemFormat(0);
        EXPECT_EQ(format.underlineStyle(),
                  row.underline ? QTextCharFormat::SingleUnderline : QTextCharFormat::NoUnderline);
        // The weight is written even when it is 0, so the property is present in every format and
        // not just in the bold ones.
        EXPECT_TRUE(format.hasProperty(QTextFormat::FontWeight));
        EXPECT_EQ(format.intProperty(QTextFormat::FontWeight), row.weight);
        const QBrush background = format.brushProperty(QTextFormat::BackgroundBrush);
        if (row.greyBackground) {
            EXPECT_EQ(background, QBrush(Qt::gray, Qt::SolidPattern));
        } else {
            // A format without the property returns a default brush, which has no pattern.
            EXPECT_EQ(background.style(), Qt::NoBrush);
        }
        EXPECT_EQ(format.brushProperty(QTextFormat::ForegroundBrush),
                  QBrush(row.foreground, Qt::SolidPattern));
    }
}

TEST(PreEditStateTest, TheCursorIsACopyThatKeepsItsPlaceOnInsert) {
    QTextDocument document("abc");
    QTextCursor cursor(&document);
    cursor.setPosition(2);
    // The state has to set the flag on its own copy; set on the caller's cursor, it would change
    // how that cursor moves during later edits.
    const RefPtr<PreEditState> state = new PreEditState({}, 0, cursor);
    EXPECT_FALSE(cursor.keepPositionOnInsert());
    EXPECT_TRUE(state->GetCursor().keepPositionOnInsert());
    EXPECT_EQ(state->GetCursorPosition(), 2);
    QTextCursor other(&document);
    // The insertion happens exactly where both cursors stand, since only there does the flag make
    // a difference. The two new letters push the caller's cursor from 2 to 4, and the state's copy
    // stays in front of them.
    other.setPosition(2);
    other.insertText("xy");
    EXPECT_EQ(document.toPlainText(), "abxyc");
    EXPECT_EQ(state->GetCursorPosition(), 2);
    EXPECT_EQ(cursor.position(), 4) << "the caller's cursor moves on";
}

}  // namespace
