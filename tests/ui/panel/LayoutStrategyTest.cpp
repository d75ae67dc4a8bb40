/*
 * Checks the rectangles and sizes that ZvLayoutStrategy works out, against hand-computed numbers.
 * A fake panel context stands in for the surroundings: it supplies the screen, the keyboard
 * rectangle and the configuration. Each case sets up that context first, builds a strategy on it
 * with either a fixed QSize or a configuration key, and then compares what PlaceRect or GetSize
 * returns.
 */
#include <gtest/gtest.h>

#include "support/ui/FakePanelContext.h"
#include "ui/config/Config.h"
#include "ui/panel/LayoutStrategy.h"

namespace {

using zorvo::test::FakePanelContext;

constexpr int kKeyboardArea = 1;

void ExpectRect(const ZVRect& actual, const ZVRect& expected) {
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.top, expected.top);
    EXPECT_EQ(actual.right, expected.right);
    EXPECT_EQ(actual.bottom, expected.bottom);
}

TEST(LayoutStrategyTest, ModeZeroCentresOnTheScreen) {
    RefPtr<FakePanelContext> context(new FakePanelContext());
    RefPtr<ZvLayoutStrategy> strategy(
        new ZvLayoutStrategy(context, QSize(200, 101), ZvLayoutStrategy::kCentre, 0));
    // On the 800 x 480 screen left is (800 - 200) / 2 = 300. Top is (480 - 101) / 2 = 189.5, cut
    // to 189, and bottom is 189 + 101 = 290. The position passed in has no influence.
    ExpectRect(strategy->PlaceRect({10, 10, 20, 20}), {300, 189, 500, 290});
}

TEST(LayoutStrategyTest, ModeOneGoesRightThenLeftThenAboveThenBelowTheAnchor) {
    const struct {
        const char* name;
        ZVRect anchor;
        ZVRect placed;  // of a 50 x 50 rectangle on the 800 x 480 screen
    } rows[] = {
        {"right of the anchor", {100, 100, 200, 200}, {200, 100, 250, 150}},
        {"left at the screen's right edge", {700, 100, 800, 200}, {650, 100, 700, 150}},
        {"above when neither side fits", {0, 100, 800, 200}, {0, 50, 50, 100}},
        {"below at the top", {0, 0, 800, 100}, {0, 100, 50, 150}},
    };
    // Each row rules out the sides tried before it. With the anchor's right edge at 800, 800 + 50
    // leaves the screen, so left becomes 700 - 50 = 650. An anchor as wide as the screen leaves
    // only above, 100 - 50 = 50, or below when its top is 0.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RefPtr<FakePanelContext> context(new FakePanelContext());
        context->SetKeyboardScreenRect(row.anchor);
        RefPtr<ZvLayoutStrategy> strategy(
            new ZvLayoutStrategy(context, QSize(50, 50), ZvLayoutStrategy::kBeside, kKeyboardArea));
        // The input is 1 x 1, so a 50 x 50 result can only come from the strategy's own size.
        ExpectRect(strategy->PlaceRect({0, 0, 1, 1}), row.placed);
        EXPECT_EQ(context->LastKeyboardArea(), kKeyboardArea);
    }
}

TEST(LayoutStrategyTest, AConfiguredSizeIsReadForTheOrientationAgainstItsArea) {
    const struct {
        const char* name;
        const char* value;  // null: the key is absent
        ZVRect screen;
        int sizeArea;
        QSize size;
    } rows[] = {
        {"portrait percentage of the screen",
         "ls=300x200;pt=50%x100",
         {0, 0, 480, 800},
         0,
         {240, 100}},
        {"landscape entry", "ls=300x200;pt=50%x100", {0, 0, 800, 480}, 0, {300, 200}},
        {"any orientation, of the keyboard",
         "*=50%x50%",
         {0, 0, 800, 480},
         kKeyboardArea,
         {200, 100}},
        {"missing key", nullptr, {0, 0, 800, 480}, 0, {0, 0}},
    };
    // Percentages are taken from the chosen area: 50% of the 480 wide screen is 240, while half of
    // the 400 x 200 keyboard is 200 x 100. A plain number is used as it is.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RefPtr<FakePanelContext> context(new FakePanelContext());
        context->SetScreen(row.screen);
        context->SetKeyboardScreenRect({0, 280, 400, 480});
        if (row.value) {
            context->Config().SetValue("dialog.size", row.value);
        }
        RefPtr<ZvLayoutStrategy> strategy(
            new ZvLayoutStrategy(context, "dialog.size", row.sizeArea, 2, 0));
        EXPECT_EQ(strategy->GetSize(), row.size);
    }
}

TEST(LayoutStrategyTest, WithoutASizeOrAPlacementTheRectangleStaysAsItIs) {
    RefPtr<FakePanelContext> context(new FakePanelContext());
    RefPtr<ZvLayoutStrategy> unnamed(new ZvLayoutStrategy(context, QString(), 0, 2, 0));
    ExpectRect(unnamed->PlaceRect({10, 20, 110, 70}), {10, 20, 110, 70});
    // Centred, a rectangle without a preferred size keeps its own.
    RefPtr<ZvLayoutStrategy> centred(new ZvLayoutStrategy(context, "absent.key", 0, 0, 0));
    ExpectRect(centred->PlaceRect({10, 20, 110, 70}), {350, 215, 450, 265});
    // Only the axis with a size changes.
    RefPtr<ZvLayoutStrategy> wide(new ZvLayoutStrategy(context, QSize(300, 0), 2, 0));
    // A height of 0 means no preference, so the height of 50 stays and the right edge moves to 10
    // + 300 = 310.
    ExpectRect(wide->PlaceRect({10, 20, 110, 70}), {10, 20, 310, 70});
}

}  // namespace
