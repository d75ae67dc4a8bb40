/*
 * Calls the bridge's free drawing functions and checks what arrives at the recording surfaces of a
 * test context. Index 0 is the keyboard and 1 the choice list, both as surfaces and as the window
 * numbers in redraw requests. A surface stores a call as a name, a text and a flat list of ints,
 * and the tests compare those lists, so the order of the recorded values matters. The context has
 * to be installed before drawing and torn down afterwards; the last test runs without one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/Bridge.h"
#include "support/FakeResets.h"
#include "support/ui/TestBridgeContext.h"
#include "ui/engine/BridgeContextRef.h"

namespace {

using zorvo::test::RecordingSurface;
using zorvo::test::TestBridgeContext;
using Ints = std::vector<int>;

// Installs a fresh context for each test and tears it down in the destructor body, while the
// members are still alive.
class BridgeDrawingTest : public testing::Test {
protected:
    BridgeDrawingTest() : context(new TestBridgeContext()) { context->Install(); }
    ~BridgeDrawingTest() override { context->TearDown(); }

    RecordingSurface& Keyboard() { return context->Surface(0); }
    RecordingSurface& List() { return context->Surface(1); }
    // The last call of the name on the surface; an empty call when there is none.
    static RecordingSurface::Call Last(RecordingSurface& surface, const std::string& name) {
        // CallsTo returns the matches in a vector of its own, so the result stays usable after a
        // test clears the surface's calls.
        const std::vector<RecordingSurface::Call> calls = surface.CallsTo(name);
        return calls.empty() ? RecordingSurface::Call{} : calls.back();
    }

    // Declared before context, so the fakes are in place when the context is built and are
    // destroyed after it.
    FakeBridgeScope fakes;
    RefPtr<TestBridgeContext> context;
};

// Engine indexes 0, 1, 2 and the defaults for the others, negative ones included.
TEST_F(BridgeDrawingTest, AlignmentIndexesBecomeTheUiValuesOfEachTable) {
    // Texts and images share the horizontal values but differ for vertical index 1: a text gets 64
    // and an image 8. An index outside 0 to 2 gives 8 for both, so the fallback for texts is not
    // the same as their centre entry.
    const struct {
        const char* name;
        int horizontal;
        int vertical;
        int textH, textV;    // KeyboardDrawText
        int imageH, imageV;  // KeyboardDrawAlignedImage
        int listH;           // ChoiceListDrawText
    } rows[] = {
        {"left, top", 0, 0, 1, 16, 1, 16, 1},
        {"centre, centre (texts on the ascent)", 1, 1, 4, 64, 4, 8, 4},
        {"right, bottom", 2, 2, 2, 32, 2, 32, 2},
        {"beyond the table", 3, 7, 4, 8, 4, 8, 4},
        {"negative", -1, -2, 4, 8, 4, 8, 4},
    };
    const ZVRect rect{1, 2, 30, 40};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        KeyboardDrawText(Str(L"q"), rect, 0xFF112233, 18, -1, row.horizontal, row.vertical, 5);
        KeyboardDrawAlignedImage(Str(L"key"), rect, 1, row.horizontal, row.vertical);
        ChoiceListDrawText(Str(L"word"), rect, 0xFF000000, 2, row.horizontal);
        // The casts are needed because the surface records colours as int: a constant such as
        // 0xFF112233 doesn't fit in one, and braces reject the narrowing.
        EXPECT_EQ(Last(Keyboard(), "DrawText").ints,
                  (Ints{1, 2, 30, 40, int(0xFF112233), 18, row.textH, row.textV}));
        EXPECT_EQ(Last(Keyboard(), "DrawKeyImage").ints,
                  (Ints{1, 2, 30, 40, 1, row.imageH, row.imageV}));
        EXPECT_EQ(Last(List(), "DrawListText").ints,
                  (Ints{1, 2, 30, 40, int(0xFF000000), 0, 2, row.listH}))
            << "a transparent background";
    }
    EXPECT_EQ(Last(Keyboard(), "DrawText").text, "q|") << "font -1: the configured family";
    KeyboardDrawText(Str(L"q"), rect, 0, 18, 12, 0, 0, 0);
    EXPECT_EQ(Last(Keyboard(), "DrawText").text, "q|")
        << "no engine fonts to name: the configured family";
}

TEST_F(BridgeDrawingTest, PolylinesTakeWholePairsAndPolygonsAtMostEightPoints) {
    // Twenty values make ten points. That is more than the limit of eight, so a cut at eight comes
    // from the limit and not from the end of the data.
    const int16_t values[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                              11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    // For a polyline, count is the number of values, not of points: 7 gives three pairs and drops
    // the last value, and 2 gives a single point, which makes no line.
    const struct {
        const char* name;
        int count;
        bool drawn;
        Ints points;
    } lines[] = {
        {"two values draw nothing", 2, false, {}},
        {"six values: three points", 6, true, {1, 2, 3, 4, 5, 6}},
        {"an odd count: whole pairs only", 7, true, {1, 2, 3, 4, 5, 6}},
    };
    for (const auto& row : lines) {
        SCOPED_TRACE(row.name);
        Keyboard().calls.clear();
        KeyboardDrawPolyline(0xFF00FF00, 3, values, row.count);
        const std::vector<RecordingSurface::Call> calls = Keyboard().CallsTo("DrawPolyline");
        ASSERT_EQ(calls.size(), row.drawn ? 1u : 0u);
        if (row.drawn) {
            Ints expected = row.points;
            // The surface records the points first, then the colour and the width, although the
            // bridge call takes those two before the points.
            expected.insert(expected.end(), {int(0xFF00FF00), 3});
            EXPECT_EQ(calls[0].ints, expected);
        }
    }

    // For a polygon, count is the number of points, so 10 here covers all twenty values. Read as
    // unsigned, -1 becomes a huge number and is cut to eight like any other large count.
    const struct {
        const char* name;
        int count;
        size_t points;
    } polygons[] = {{"ten points: the first eight", 10, 8},
                    {"no points: an empty outline", 0, 0},
                    {"a negative count read as unsigned: eight", -1, 8}};
    for (const auto& row : polygons) {
        SCOPED_TRACE(row.name);
        // Last() would otherwise find the polygon of the previous row and hide a call that was
        // never made.
        List().calls.clear();
        ChoiceListDrawPolygon(0xFFFF0000, values, row.count);
        const RecordingSurface::Call call = Last(List(), "DrawPolygon");
        // Two ints per point plus the colour. With no points the size is 1, which also proves that
        // the call was made, since the empty call from Last() has no ints.
        ASSERT_EQ(call.ints.size(), 2 * row.points + 1);
        EXPECT_EQ(call.ints.back(), int(0xFFFF0000));
        if (row.points > 0) {
            // Compares the last coordinate kept: for eight points that is index 15, whose value is
            // 16.
            EXPECT_EQ(call.ints[2 * row.points - 1], values[2 * row.points - 1]);
        }
    }
}

// Several operations have another name on the surface: KeyboardDrawImage arrives as DrawKeyboard,
// KeyboardDrawSourceImage as DrawImage and KeyboardDrawFrame as DrawBorder. The list of names also
// fixes the order and shows that no call is doubled or lost.
TEST_F(BridgeDrawingTest, EachKeyboardCallReachesItsOperationWithItsValues) {
    KeyboardBeginPaint();
    KeyboardDrawImage(Str(L"EnglishUS_Standard_854x240"), 3, 4, 5);
    KeyboardDrawSourceImage(Str(L"part"), {0, 0, 10, 10}, {20, 20, 40, 40}, 2, 1, 1);
    KeyboardDrawLine(1, 2, 3, 4, 0xFF010203, 2);
    KeyboardDrawFrame(0xFF0000FF);
    KeyboardDrawKeyGlow({5, 6, 7, 8}, 3);
    KeyboardEndPaint();
    std::vector<std::string> names;
    for (const RecordingSurface::Call& call : Keyboard().calls) {
        names.push_back(call.name);
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"BeginPaint", "DrawKeyboard", "DrawImage", "DrawLine",
                                        "DrawBorder", "DrawKeyHighlight", "EndPaint"}));
    EXPECT_EQ(Last(Keyboard(), "DrawKeyboard").text, "EnglishUS_Standard_854x240");
    EXPECT_EQ(Last(Keyboard(), "DrawImage").ints, (Ints{0, 0, 10, 10, 20, 20, 40, 40}));
    EXPECT_EQ(Last(Keyboard(), "DrawLine").ints, (Ints{1, 2, 3, 4, int(0xFF010203), 2}));
    EXPECT_EQ(Last(Keyboard(), "DrawKeyHighlight").ints, (Ints{5, 6, 7, 8, 3}));

    // The keyboard at (0, 480) on the screen moves the point by its origin, in 16 bits.
    Keyboard().screenGeometry = {0, 480, 480, 800};
    int16_t x = 10;
    int16_t y = 20;
    // Both arguments are read and written: the function adds the surface's left and top to them,
    // here 20 + 480 = 500.
    GetKeyboardOrigin(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 500);
    Keyboard().screenGeometry = {0, 32760, 480, 33000};
    GetKeyboardOrigin(x, y);
    // y still holds 500 from the first call. The sum 33260 is too large for 16 bits and wraps to
    // -32276.
    EXPECT_EQ(y, static_cast<int16_t>(500 + 32760));

    // Redraw requests and rectangles reach the surface; other windows name none.
    InvalidateControlRect(0, {1, 2, 3, 4});
    UpdateControl(0);
    UpdateControl(9);
    EXPECT_EQ(Last(Keyboard(), "UpdateRect").ints, (Ints{1, 2, 3, 4}));
    // Three requests raise the count only once: the rectangle is recorded as a call of its own,
    // and window 9 has no surface.
    EXPECT_EQ(Keyboard().invalidations, 1);
}

TEST_F(BridgeDrawingTest, TheChoiceListIsMadeOnUseAskedWithoutMakingAndMadeAgainAfterClosing) {
    // Starts from a context without a list control, so that the checks below can tell which calls
    // create one.
    context->DestroyChoiceListControl();
    EXPECT_FALSE(IsChoiceListVisible());
    EXPECT_FALSE(context->HasSurface(1)) << "asking made no control";
    UpdateControl(1);
    InvalidateControlRect(1, {0, 0, 5, 5});
    RefreshControl(1);
    EXPECT_FALSE(context->HasSurface(1)) << "redraw requests made no control";

    // Painting, unlike asking or requesting a redraw, creates the control when there is none.
    ChoiceListBeginPaint();
    ASSERT_TRUE(context->HasSurface(1));
    EXPECT_EQ(context->ChoiceListsMade(), 1);
    // Filled with 9s so that a measurement which never wrote its result would show.
    ZVRect extent{9, 9, 9, 9};
    ChoiceListMeasureText(Str(L"abc"), extent, 3, 0);
    EXPECT_EQ(extent.right, 30);
    EXPECT_EQ(Last(List(), "MeasureText").ints, Ints{3});
    ChoiceListDrawImage(Str(L"AddIcon"), 4, 5);
    ChoiceListDrawTiledImage(Str(L"sep"), 6, 7, 3);
    SetChoiceListBackground(0xFF202020);
    SetChoiceListGeometry(0, 400, 480, 440);
    ChoiceListEndPaint();
    EXPECT_EQ(Last(List(), "DrawImageAt").ints, (Ints{4, 5}));
    EXPECT_EQ(Last(List(), "DrawTiledImage").ints, (Ints{6, 7, 3}));
    EXPECT_EQ(Last(List(), "SetBackgroundColor").ints, Ints{int(0xFF202020)});
    EXPECT_EQ(Last(List(), "SetGeometry").ints, (Ints{0, 400, 480, 440}));
    // Painting, measuring and placing the list don't make it visible; ShowChoiceList does, and it
    // also asks for one repaint.
    EXPECT_FALSE(IsChoiceListVisible());
    ShowChoiceList(0);
    EXPECT_EQ(List().invalidations, 1);
    EXPECT_TRUE(IsChoiceListVisible());

    // Closing removes the surface itself, so a reference taken from List() earlier must not be
    // used from here on.
    CloseChoiceList();
    EXPECT_FALSE(context->HasSurface(1));
    EXPECT_FALSE(IsChoiceListVisible());
    ChoiceListBeginPaint();
    EXPECT_EQ(context->ChoiceListsMade(), 2) << "a new control after the close";
    EXPECT_FALSE(IsChoiceListVisible()) << "the new one starts hidden";

    EXPECT_FALSE(IsChoiceBarShown());
    // The choice bar's state comes from the context and is separate from the list's visibility:
    // the list is hidden at this point, yet the bar answers shown.
    context->choiceBarShown = 1;
    EXPECT_TRUE(IsChoiceBarShown());
}

// Uses no fixture, because BridgeDrawingTest would install a context. Without one the drawing
// calls must return quietly and the questions must answer false.
TEST(BridgeDrawingWithoutContextTest, NothingIsDrawnAndNothingAnswersVisible) {
    FakeBridgeScope fakes;
    // Stops the test early if a context is still installed, as the calls below would then reach it
    // and prove nothing.
    ASSERT_FALSE(IsAppContextSet());
    KeyboardBeginPaint();
    KeyboardDrawText(Str(L"q"), {0, 0, 10, 10}, 0, 10, -1, 1, 1, 0);
    const int16_t values[] = {1, 2, 3, 4};
    KeyboardDrawPolyline(0, 1, values, 4);
    ChoiceListDrawPolygon(0, values, 2);
    ZVRect extent{1, 1, 1, 1};
    ChoiceListMeasureText(Str(L"abc"), extent, 1, 0);
    EXPECT_TRUE(extent.IsEmpty());
    int16_t x = 10;
    int16_t y = 20;
    // With no keyboard surface there is no origin to add, so the point keeps the caller's values.
    GetKeyboardOrigin(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    CloseChoiceList();
    EXPECT_FALSE(IsChoiceListVisible());
    EXPECT_FALSE(IsChoiceBarShown());
}

}  // namespace
