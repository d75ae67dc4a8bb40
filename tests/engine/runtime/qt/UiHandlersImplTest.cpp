/*
 * Calls the window, choice-list, help and properties handlers and compares what reaches the fake
 * bridge, integer by integer and in order. The fake keeps its calls through a test, so index 0 is
 * the first call of that name and the sizes grow from step to step. Colour ids go in as small
 * numbers and come out as ARGB values, while the trace keeps its colour and points inside the
 * window handler between calls.
 */
#include "runtime/qt/UiHandlersImpl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/Bridge.h"
#include "support/engine/TestEngine.h"

namespace {

using Ints = std::vector<long long>;

// Handlers are ended with their release operation; these hold one each for a test.
template <typename Handler>
struct Held {
    Handler* handler = new Handler();
    // Copying a Held would leave two owners of one pointer and release it twice, so each stays
    // where it was made.
    ~Held() { handler->Release(); }
    Handler* operator->() const { return handler; }
};

class UiHandlersImplTest : public EngineTest {
protected:
    void SetUp() override { StartEngine(); }

    static std::vector<FakeBridge::BridgeCall> Polylines() {
        return FakeBridge::CallsTo("KeyboardDrawPolyline");
    }

    // As fixture members, both handlers are constructed before SetUp calls StartEngine, and
    // destroyed after the test's TearDown.
    Held<InputWindowUIImpl> window;
    Held<ChoiceListHandlerImpl> list;
};

TEST_F(UiHandlersImplTest, TraceColourIdsOutsideTheTableBeginNoTrace) {
    for (int id : {25, -1}) {
        window->BeginTraceWithColorId(id, ZVPoint(3, 4), 5);
    }
    // DrawTrace reaches the bridge even when no trace was begun, so the rejected ids show up as
    // zeros in this call and not as a missing one.
    window->DrawTrace();
    ASSERT_EQ(Polylines().size(), 1u);
    EXPECT_EQ(Polylines()[0].ints, (Ints{0, 0, 0}));  // colour, value, no values

    window->BeginTraceWithColorId(24, ZVPoint(3, 4), 5);
    window->DrawTrace();
    ASSERT_EQ(Polylines().size(), 2u);
    // After the colour and the value comes the number of coordinates, not of points: the single
    // point (3, 4) counts as 2.
    EXPECT_EQ(Polylines()[1].ints, (Ints{0xFFFFA200, 5, 2, 3, 4}));
}

// One point is two values, which the UI does not draw; a second point makes a segment.
TEST_F(UiHandlersImplTest, TheTracePointListStartsAtBeginTrace) {
    window->BeginTrace(ZVPoint(1, 2), 0xFF00FF00, 3);
    window->DrawTrace();
    window->AddTracePoint(ZVPoint(-5, 6));
    window->DrawTrace();
    window->BeginTrace(ZVPoint(7, 8), 0xFF0000FF, 1);
    window->DrawTrace();
    const std::vector<FakeBridge::BridgeCall> drawn = Polylines();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].ints, (Ints{0xFF00FF00, 3, 2, 1, 2}));
    EXPECT_EQ(drawn[1].ints, (Ints{0xFF00FF00, 3, 4, 1, 2, -5, 6}));
    // The second BeginTrace drops both earlier points along with the old colour and value, so the
    // count falls from 4 back to 2.
    EXPECT_EQ(drawn[2].ints, (Ints{0xFF0000FF, 1, 2, 7, 8}));

    // The list grows past its first block by the runtime's rule.
    for (int i = 0; i < 300; ++i) {
        window->AddTracePoint(ZVPoint(i, i));
    }
    // The point (7, 8) left by the last BeginTrace gives 2 values and the 300 added points give
    // 600.
    EXPECT_EQ(window.handler->GetTraceValues().GetCount(), 602);
}

TEST_F(UiHandlersImplTest, APolygonPassesItsCountAndTheFirstEightPoints) {
    std::vector<ZVPoint> points;
    for (int i = 0; i < 12; ++i) {
        points.emplace_back(i, 100 + i);
    }
    list->FillPolygon(points.data(), 12, 21);
    std::vector<FakeBridge::BridgeCall> drawn = FakeBridge::CallsTo("ChoiceListDrawPolygon");
    ASSERT_EQ(drawn.size(), 1u);
    // The count stays 12 although coordinates follow for points 0 to 7 only, which makes 2 + 16 =
    // 18 integers.
    Ints expected = {0xFF3399FF, 12};
    for (int i = 0; i < 8; ++i) {
        expected.insert(expected.end(), {i, 100 + i});
    }
    EXPECT_EQ(drawn[0].ints, expected);

    // A null array is accepted with a count of zero: the call still goes out, with colour 0 for id
    // 20 and no coordinates.
    list->FillPolygon(nullptr, 0, 20);
    drawn = FakeBridge::CallsTo("ChoiceListDrawPolygon");
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].ints, (Ints{0, 0}));
}

TEST_F(UiHandlersImplTest, AlignmentsMapIntoTheThreeValues) {
    const struct {
        int alignment;
        int mapped;
    } rows[] = {{0, 0}, {1, 1}, {2, 2}, {5, 2}, {-1, 2}};
    // The four functions share one rule: 0 and 1 stay as they are, and the other values tried, 2,
    // 5 and -1, become 2.
    for (const auto& row : rows) {
        EXPECT_EQ(MapImageHAlign(row.alignment), row.mapped) << row.alignment;
        EXPECT_EQ(MapImageVAlign(row.alignment), row.mapped) << row.alignment;
        EXPECT_EQ(MapTextHAlign(row.alignment), row.mapped) << row.alignment;
        EXPECT_EQ(MapTextVAlign(row.alignment), row.mapped) << row.alignment;
    }
}

TEST_F(UiHandlersImplTest, EachOperationIsItsBridgeCallWithARGBColours) {
    const ZVRect rect{1, 2, 3, 4};
    window->DrawText(Str(L"A"), rect, 24, 12, 3, 99, 1, 2);
    EXPECT_EQ(FakeBridge::CallsTo("KeyboardDrawText")[0].ints,
              (Ints{1, 2, 3, 4, 0xFFFFA200, 12, 3, 1, 2, 99}));  // the fourth value goes last
    window->FillWindow(20);
    EXPECT_EQ(FakeBridge::CallsTo("KeyboardDrawFrame")[0].ints, Ints{0});
    // Id 25 lies outside the colour table and draws nothing, so the one recorded line belongs to
    // id 0.
    window->DrawLineWithColorId(ZVPoint(1, 1), ZVPoint(2, 2), 25, 1);
    window->DrawLineWithColorId(ZVPoint(1, 1), ZVPoint(2, 2), 0, 1);
    ASSERT_EQ(FakeBridge::CallsTo("KeyboardDrawLine").size(), 1u);
    EXPECT_EQ(FakeBridge::CallsTo("KeyboardDrawLine")[0].ints, (Ints{1, 1, 2, 2, 0xFFFFFFFF, 1}));
    window->DrawImage(Str(L"bg"), 5, 6);
    EXPECT_EQ(FakeBridge::CallsTo("KeyboardDrawImage")[0].ints, (Ints{5, 6, 0}));
    window->Refresh();
    window->Update();
    window->InvalidateRect(rect);
    list->Redraw();
    // Four operations record just two refreshes, numbered 0 and then 1. The window's rectangle
    // goes out as a call of its own, with 0 in front of its four coordinates.
    EXPECT_EQ(FakeBridge::CallsTo("RefreshControl").size(), 2u);
    EXPECT_EQ(FakeBridge::CallsTo("RefreshControl")[0].ints, Ints{0});
    EXPECT_EQ(FakeBridge::CallsTo("RefreshControl")[1].ints, Ints{1});
    EXPECT_EQ(FakeBridge::CallsTo("InvalidateControlRect")[0].ints, (Ints{0, 1, 2, 3, 4}));
    window->FinishPaint(1);
    EXPECT_EQ(FakeBridge::CallsTo("KeyboardEndPaint").size(), 1u);
    EXPECT_EQ(window->QueryD(), 1);
    EXPECT_EQ(window->QueryC() + window->QueryE() + window->QueryA() + window->QueryB(), 0);

    list->SetBackground(24);
    EXPECT_EQ(FakeBridge::CallsTo("SetChoiceListBackground")[0].ints, Ints{0xFFFFA200});
    list->DrawText(Str(L"word"), rect, 15, 7, 2, 1);
    // The 7 passed after the colour id does not appear among the recorded integers; 2 and 1 follow
    // the colour directly.
    EXPECT_EQ(FakeBridge::CallsTo("ChoiceListDrawText")[0].ints,
              (Ints{1, 2, 3, 4, 0xFF000000, 2, 1}));
    list->InvalidateRect(10, 20, 30, 40);  // places the list
    EXPECT_EQ(FakeBridge::CallsTo("SetChoiceListGeometry")[0].ints, (Ints{10, 20, 30, 40}));
    list->Update();  // without a choice-list controller: nothing to show
    EXPECT_TRUE(FakeBridge::CallsTo("ShowChoiceList").empty());
    // QueryState takes its answer from the bridge, while IsBarShown stays false in spite of it.
    FakeBridge::SetAnswer("IsChoiceListVisible", 1);
    EXPECT_TRUE(list->QueryState());
    EXPECT_FALSE(list->IsBarShown());
}

TEST_F(UiHandlersImplTest, EmptyTipsAndHelpTextsShowNothing) {
    Held<HelpDlgHandlerImpl> help;
    // Drops what was recorded so far, so that the empty check below speaks of the two empty texts
    // alone.
    FakeBridge::ClearCalls();
    EXPECT_FALSE(help->ShowTip(Str()));
    EXPECT_FALSE(help->ShowHelp(Str()));
    EXPECT_TRUE(FakeBridge::Calls().empty());
    EXPECT_TRUE(help->ShowTip(Str(L"tip")));
    EXPECT_EQ(FakeBridge::CallsTo("ShowHelpTip")[0].texts, std::vector<std::string>{"tip"});
    EXPECT_TRUE(help->ShowHelp(Str(L"page")));
    EXPECT_FALSE(help->IsOpen());
    Held<PropertiesDialogHandlerImpl> properties;
    properties->Show();
    // ShowPage answers 0 although it opens the dialog just as Show does, hence two recorded calls.
    EXPECT_EQ(properties->ShowPage(), 0);
    EXPECT_EQ(FakeBridge::CallsTo("ShowSettingsDialog").size(), 2u);
}

}  // namespace
