/*
 * Checks how a preedit made of text segments turns into text, format records and edit ranges.
 * Tests build a state from segments, a mode and a start position in the field, then compare what
 * it reports. Segments are joined by one space, and format offsets count from the start of the
 * joined text, not of the field.
 */
#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "platform/im/PreEditStateOrila.h"

namespace {

using Face = MInputMethod::PreeditFace;

// Each pair is a segment's text and its kind.
ZvPreEditItems Items(const std::vector<std::pair<QString, int>>& segments) {
    ZvPreEditItems items;
    for (const auto& segment : segments) {
        items.append(RefPtr<ZvPreEditItem>(new ZvPreEditItem(segment.first, segment.second)));
    }
    return items;
}

// Plain copy of a format record with the face as an int, comparable so that whole vectors can be
// checked with EXPECT_EQ.
struct Format {
    int start;
    int length;
    int face;
    bool operator==(const Format& o) const {
        return start == o.start && length == o.length && face == o.face;
    }
};

std::vector<Format> FormatsOf(const PreEditStateOrila& state) {
    std::vector<Format> formats;
    for (const auto& f : state.BuildFormats()) {
        formats.push_back({f.start, f.length, static_cast<int>(f.preeditFace)});
    }
    return formats;
}

TEST(PreEditStateOrilaTest, EachSegmentGetsTheFaceOfItsKindAndMode) {
    const struct {
        const char* name;
        int kind;
        int mode;
        // "cd" starts at 3 because "ab" takes 0 and 1 and the joining space takes 2; the space
        // belongs to no record.
        std::vector<Format> formats;  // of "ab cd" with the kind on "cd"
    } rows[] = {
        {"kind 0 in mode 0", 0, 0, {{0, 2, Face::PreeditDefault}, {3, 2, Face::PreeditDefault}}},
        {"kind 0 in mode 1", 0, 1, {{0, 2, Face::PreeditDefault}, {3, 2, Face::PreeditDefault}}},
        {"kind 1 in mode 0", 1, 0, {{0, 2, Face::PreeditDefault}, {3, 2, Face::PreeditActive}}},
        {"kind 1 in mode 1", 1, 1, {{0, 2, Face::PreeditDefault}, {3, 2, Face::PreeditActive}}},
        {"kind 2 in mode 0", 2, 0, {{0, 2, Face::PreeditDefault}, {3, 2, Face::PreeditDefault}}},
        {"kind 2 in mode 2",
         2,
         2,
         {{0, 2, Face::PreeditDefault}, {3, 2, Face::PreeditNoCandidates}}},
        {"kind 3 in mode 0 gets no record", 3, 0, {{0, 2, Face::PreeditDefault}}},
        {"kind 3 in mode 1",
         3,
         1,
         {{0, 2, Face::PreeditDefault}, {3, 2, Face::PreeditUnconvertible}}},
        {"another kind gets no record", 7, 1, {{0, 2, Face::PreeditDefault}}},
        {"a negative kind gets no record", -1, 0, {{0, 2, Face::PreeditDefault}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The start of 10 must not show in the expected offsets, which stay relative to the
        // preedit.
        const PreEditStateOrila state(Items({{"ab", 0}, {"cd", row.kind}}), row.mode, 10);
        EXPECT_EQ(FormatsOf(state), row.formats);
    }
}

TEST(PreEditStateOrilaTest, FormatsStartAfterTheLeadingSpace) {
    // The empty first segment adds no record but still brings its joining space, so "hello" starts
    // at 1.
    const PreEditStateOrila state(Items({{"", 0}, {"hello", 1}}), 0, 0);
    ASSERT_EQ(state.GetText(), " hello");
    EXPECT_EQ(FormatsOf(state), (std::vector<Format>{{1, 5, Face::PreeditActive}}));
}

TEST(PreEditStateOrilaTest, ASelectionSplitsTheFormats) {
    PreEditStateOrila state(Items({{"hello", 0}}), 1, 4);
    // Selects "ell", offsets 1 to 3, leaving "h" and "o" as records of their own. The unselected
    // parts also change face: without a selection, kind 0 in mode 1 gives PreeditDefault.
    state.SetSelection({0, 1, 3});
    EXPECT_EQ(FormatsOf(state), (std::vector<Format>{{0, 1, Face::PreeditUnconvertible},
                                                     {1, 3, Face::PreeditNoCandidates},
                                                     {4, 1, Face::PreeditUnconvertible}}));
}

TEST(PreEditStateOrilaTest, RangesBetweenTheFieldAndThePreedit) {
    // "ab cd" is 5 long and starts at 7 in the field.
    PreEditStateOrila state(Items({{"ab", 0}, {"cd", 0}}), 0, 7);
    EXPECT_EQ(state.GetCursor(), 5) << "a new preedit's cursor stands at its end";
    EXPECT_EQ(state.GetRange(), (ZvEditRange{0, 7, 5}));
    // Adds the start, 1 + 7 = 8, and leaves the length alone; the -1 passed in comes back as 0.
    EXPECT_EQ(state.ToAbsolute({-1, 1, 3}), (ZvEditRange{0, 8, 3})) << "a range it gives is valid";
    // Subtracts the start, 9 - 7 = 2, and passes the negative length through unchanged.
    EXPECT_EQ(state.ToRelative({-1, 9, -2}), (ZvEditRange{-1, 2, -2})) << "the flag is kept";
    state.SetStart(0);
    // The cursor is an offset within the preedit, so moving it leaves the range at the full length
    // of 5.
    state.SetCursor(2);
    EXPECT_EQ(state.GetRange(), (ZvEditRange{0, 0, 5}));
    EXPECT_EQ(state.GetCursor(), 2);
}

}  // namespace
