/*
 * Pins down how an area of the input window is decoded, laid out, shown and repainted, using
 * literal inputs and expected numbers. Decoding and the visibility rule are called statically on a
 * ZVDisplayRecord, so they need no window. Property strings and dirty tracking run on a bare
 * displayable that draws nothing, built afresh wherever earlier state could leak into the result.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "statemachine/InputWindowDisplayable.h"

namespace {

// Smallest displayable that can be instantiated: both constructor arguments are null and drawing
// is empty, so a test on it sees nothing but base-class state.
class Plain : public ZVInputWindowAreaDisplayable {
public:
    Plain() : ZVInputWindowAreaDisplayable(nullptr, nullptr) {}
    void DrawContent(ZVInputWindowHandler& /*handler*/) override {}
};

TEST(DisplayableTest, TheRecordIsSixteenLittleEndianBytes) {
    // Multi-byte fields have the low byte first: 0x34 0x12 reads as 0x1234. Signedness differs by
    // field: 0xf8 is -8 as the condition and 0xfe 0xff is -2 as x, while 0xff 0xff stays 65535 as
    // the property offset.
    const uint8_t bytes[ZVDisplayRecord::kSize] = {0x05, 0x06, 0xf8, 0x99, 0x34, 0x12, 0xfe, 0xff,
                                                   0x10, 0x00, 0x00, 0x80, 0x7f, 0x00, 0xff, 0xff};
    const ZVDisplayRecord r = ZVDisplayRecord::Decode(bytes);
    EXPECT_EQ(r.shiftMask, 5);
    EXPECT_EQ(r.kind, 6);
    EXPECT_EQ(r.condition, -8);
    EXPECT_EQ(r.nameOffset, 0x1234);
    EXPECT_EQ(r.x, -2);
    EXPECT_EQ(r.y, 16);
    EXPECT_EQ(r.width, -32768);
    EXPECT_EQ(r.height, 127);
    EXPECT_EQ(r.propertyOffset, 0xffff);
}

TEST(DisplayableTest, ThePropertyStringAppliesEveryCompletePair) {
    // Id 3 sets the vertical and 4 the horizontal alignment, 8 the top and 10 the left margin; 7
    // and 14 touch none of the four.
    const struct {
        const wchar_t* properties;
        int vAlign;
        int hAlign;
        int leftMargin;
        int topMargin;
    } rows[] = {
        {L"3:Bottom;10:4;", 2, 0, 4, 0},     {L"3:bottom;", 0, 0, 0, 0},  // case-sensitive
        {L"x:Bottom;4:Right;", 0, 2, 0, 0},   // a non-numeric id is skipped
        {L"4:Center;10:4", 0, 1, 0, 0},       // the last pair lacks its ';'
        {L" 8:-3;10:7x;", 0, 0, 0, -3},       // a value that does not parse leaves the margin
        {L"3:Center;3:Middle;", 1, 0, 0, 0},  // an unknown word leaves the alignment
        {L"7:1;14:2;", 0, 0, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.properties)));
        Plain plain;
        plain.ApplyProperties(Str(row.properties));
        EXPECT_EQ(plain.GetVAlign(), row.vAlign);
        EXPECT_EQ(plain.GetHAlign(), row.hAlign);
        EXPECT_EQ(plain.GetLeftMargin(), row.leftMargin);
        EXPECT_EQ(plain.GetTopMargin(), row.topMargin);
    }
}

TEST(DisplayableTest, ConditionAndShiftMaskDecideVisibility) {
    // A condition n needs modifier bit n set, and -n needs it clear, so -8 hides the area under 1
    // << 8. The shift mask needs bit shiftState: 0x10 admits state 4, 0x02 does not admit state 0.
    // Both tests must pass.
    constexpr int kAutoSpacing = 1 << 8;
    constexpr int kShift = 1 << 2;
    const struct {
        const char* name;
        int8_t condition;
        uint8_t shiftMask;
        int modifiers;
        int shiftState;
        bool shown;
    } rows[] = {
        {"-8 while automatic spacing", -8, 0xff, kAutoSpacing, 0, false},
        {"-8 without it", -8, 0xff, kShift, 0, true},
        {"2 with shift", 2, 0xff, kShift, 1, true},
        {"2 without shift", 2, 0xff, kAutoSpacing, 1, false},
        {"mask 0 never", 0, 0, -1, 0, false},
        {"mask of another state", 0, 0x02, 0, 0, false},
        {"mask of this state", 0, 0x10, 0, 4, true},
        {"a bit beyond the mask is clear", 100, 0xff, -1, 0, false},
        {"its negation holds", -100, 0xff, -1, 0, true},
        {"-128", -128, 0xff, -1, 0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ZVDisplayRecord record;
        record.condition = row.condition;
        record.shiftMask = row.shiftMask;
        EXPECT_EQ(ZVInputWindowAreaDisplayable::IsShownUnder(record, row.modifiers, row.shiftState),
                  row.shown);
    }
}

TEST(DisplayableTest, DirtyFollowsVisibilityAndDrawing) {
    Plain plain;
    plain.SetRect({1, 2, 11, 12});
    EXPECT_FALSE(plain.IsDirty());
    plain.SetVisible(false);
    EXPECT_TRUE(plain.IsDirty());
    EXPECT_EQ(plain.GetDirtyRect().right, 11);
    plain.SetDirty(false);
    plain.SetVisible(false);  // unchanged: stays clean
    EXPECT_FALSE(plain.IsDirty());
    // After SetDirty(false) the old area no longer counts: a union with it would give a bottom of
    // 12, not 3.
    plain.AddDirty({0, 0, 3, 3});
    EXPECT_EQ(plain.GetDirtyRect().bottom, 3);
}

}  // namespace
