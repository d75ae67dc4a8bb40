#include "statemachine/ChoiceListControllerBasic.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dbm/Dbm.h"
#include "runtime/ObjectFactory.h"
#include "runtime/UiHandlers.h"
#include "statemachine/StateMachine.h"
#include "support/engine/RecordingChoiceListHandler.h"
#include "support/engine/TestEngine.h"

namespace {

using zorvo::test::ChoiceListCall;
using zorvo::test::ChoiceListLog;
using zorvo::test::RecordingChoiceListHandler;
using Action = std::pair<int, int>;  // action, index

// The test factory with handlers that record into the test's log (the bridge's without one).
class ListFactory : public TestFactory {
public:
    ZVChoiceListHandler* CreateChoiceListHandler() override {
        return log != nullptr ? new RecordingChoiceListHandler(*log)
                              : TestFactory::CreateChoiceListHandler();
    }
    ChoiceListLog* log = nullptr;
};

// The Basic list with its picks recorded instead of sent to the state machine.
class RecordingBasicList : public ChoiceListControllerBasic {
public:
    using ChoiceListControllerBasic::ChoiceListControllerBasic;
    std::vector<Action> actions;

protected:
    void SendAction(uint8_t action, uint8_t index) override { actions.emplace_back(action, index); }
};

// Key units of 40 (across) and 25 (down) on an unscaled screen give the metrics: text height 18,
// row height 30, margin 4, "more" 16 x 16, "cancel" 32 x 16, minimum cell 16, text offset 6.
constexpr int kKeyWidth = 317;
constexpr int kKeyHeight = 197;

class ChoiceListBasicTest : public EngineTest {
protected:
    void SetUp() override { Start(&log); }
    void TearDown() override {
        list.reset();
        ResetKeyboardBounds();
        StopEngine();
    }

    void Start(ChoiceListLog* recordInto) {
        WriteConfig({{11, Bool(false)}});
        auto* factory = new ListFactory();
        factory->log = recordInto;
        StartEngine(factory);
        SetKeyboardBounds(kKeyHeight, kKeyWidth, 160, 240, 0, 0);
        list = std::make_unique<RecordingBasicList>(GetChoiceManager());
        ASSERT_TRUE(list->AttachHandler());
        SetScreen(0, 480);
    }

    static void SetScreen(int orientation, int width) {
        FakeBridge::SetOrientation(orientation);
        GetDbm()->SetScreenSize(width, 800);
    }

    // A new list as the state machine shows one: Clear, Configure, the choices, NotifyListeners.
    void Show(int mode, int perPage, int paging, int cancel, int keepPaging,
              const std::vector<const wchar_t*>& texts, ZVPoint anchor = ZVPoint(200, 300)) {
        ChoiceManager* manager = GetChoiceManager();
        manager->Clear();
        list->Configure(mode, static_cast<uint8_t>(perPage), static_cast<uint8_t>(paging),
                        static_cast<uint8_t>(cancel), 255, 0, static_cast<uint8_t>(keepPaging));
        for (const wchar_t* text : texts) {
            manager->AddChoice(Str(text), ChoiceManager::kChoiceCandidate, false);
        }
        list->SetAnchor(anchor);
        manager->NotifyListeners();
    }

    // The Part's example: three choices, four per page, landscape, the close area on. The
    // layout is 136 x 60: cells 38 wide, ends of one row height (30).
    void ShowThree(ZVPoint anchor = ZVPoint(200, 300)) {
        Show(1, 4, 1, 1, 0, {L"a", L"bb", L"ccc"}, anchor);
    }

    // Down, moves, up; the actions they sent.
    std::vector<Action> Pen(const std::vector<ZVPoint>& path) {
        list->actions.clear();
        list->OnPenDown(path.front(), 0);
        for (size_t i = 1; i + 1 < path.size(); ++i) {
            list->OnPenMove(path[i], 0);
        }
        list->OnPenUp(path.back(), 0);
        return list->actions;
    }

    // The mean of the polygon's corners: inside every cell this list makes.
    ZVPoint Centre(int polygon) const {
        const ZVQ7Polygon& p = list->GetPolygon(polygon);
        int x = 0;
        int y = 0;
        for (int i = 0; i < p.GetCornerCount(); ++i) {
            x += p.GetCorner(i).x;
            y += p.GetCorner(i).y;
        }
        return ZVPoint(x / p.GetCornerCount(), y / p.GetCornerCount());
    }

    std::vector<int> Corners(int polygon) const {
        std::vector<int> values;
        const ZVQ7Polygon& p = list->GetPolygon(polygon);
        for (int i = 0; i < p.GetCornerCount(); ++i) {
            values.push_back(p.GetCorner(i).x);
            values.push_back(p.GetCorner(i).y);
        }
        return values;
    }

    std::vector<int> WindowRect() const {
        const std::vector<ChoiceListCall> calls = log.CallsTo("InvalidateRect");
        return calls.empty() ? std::vector<int>() : calls.back().ints;
    }

    ChoiceListLog log;
    std::unique_ptr<RecordingBasicList> list;
};

TEST_F(ChoiceListBasicTest, ThreeChoicesInLandscapeMakeTwoColumnsAndTwoEnds) {
    ShowThree();
    EXPECT_EQ(log.Names(), (std::vector<std::string>{"SetBackground", "MeasureText", "MeasureText",
                                                     "MeasureText", "InvalidateRect", "Redraw",
                                                     "Update", "Update"}));
    EXPECT_EQ(log.calls[0].ints, std::vector<int>{20});
    EXPECT_EQ(log.calls[1].ints, std::vector<int>{1});  // font kind 1
    // Fewer choices than a page: no paging.
    EXPECT_FALSE(list->IsPaging());
    ASSERT_EQ(list->GetPolygonCount(), 6);
    const std::vector<std::vector<int>> polygons = {
        {0, 0, 30, 30, 68, 30, 68, 0},       // column 1, top: choice 0
        {0, 60, 30, 30, 68, 30, 68, 60},     // column 1, bottom: choice 1
        {68, 0, 68, 30, 106, 30, 136, 0},    // column 2, top: choice 2
        {68, 60, 68, 30, 106, 30, 136, 60},  // column 2, bottom: empty
        {136, 0, 106, 30, 136, 60},          // right end: the page-forward area
        {0, 60, 30, 30, 0, 0},               // left end: the close area
    };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Corners(i), polygons[static_cast<size_t>(i)]) << i;
    }
    EXPECT_EQ(list->GetPageLimit(), 4);
    EXPECT_EQ(WindowRect(), (std::vector<int>{132, 239, 269, 300}));
    EXPECT_EQ(list->GetWindowWidth(), 137);
    EXPECT_EQ(list->GetWindowHeight(), 61);

    log.calls.clear();
    list->Paint();
    ASSERT_EQ(log.calls.size(), 12u);
    EXPECT_EQ(log.calls[0].name, "BeginPaint");
    EXPECT_EQ(log.calls[1].name, "DrawImage");
    EXPECT_EQ(log.calls[1].text, "cancel");
    EXPECT_EQ(log.calls[1].ints, (std::vector<int>{4, 22}));
    const struct {
        const char* text;
        std::vector<int> ints;  // rectangle, colour, font kind, alignment
    } texts[] = {
        {"a", {30, 6, 68, 24, 14, 1, 1}},
        {"bb", {30, 36, 68, 54, 0, 0, 1}},
        {"ccc", {68, 6, 106, 24, 0, 0, 1}},
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(log.calls[2 + i].name, "DrawText");
        EXPECT_EQ(log.calls[2 + i].text, texts[i].text);
        EXPECT_EQ(log.calls[2 + i].ints, texts[i].ints) << texts[i].text;
    }
    for (size_t i = 0; i < 6; ++i) {
        std::vector<int> outline = polygons[i];
        outline.push_back(16);
        EXPECT_EQ(log.calls[5 + i].name, "FillPolygon");
        EXPECT_EQ(log.calls[5 + i].ints, outline) << i;
    }
    EXPECT_EQ(log.calls[11].name, "EndPaint");
}

TEST_F(ChoiceListBasicTest, ThePredictionListDrawsChoicesOfKindTwoApart) {
    ChoiceManager* manager = GetChoiceManager();
    list->Configure(1, 4, 1, 1, 255, 0, 0);
    manager->AddChoice(Str(L"a"), ChoiceManager::kChoiceCandidate, false);
    manager->AddChoice(Str(L"b"), ChoiceManager::kChoiceCandidateKind, false);
    manager->AddChoice(Str(L"c"), ChoiceManager::kChoiceCandidate, false);
    manager->NotifyListeners();
    log.calls.clear();
    list->Paint();
    std::vector<int> colours;
    for (const ChoiceListCall& call : log.CallsTo("DrawText")) {
        colours.push_back(call.ints[4]);
    }
    EXPECT_EQ(colours, (std::vector<int>{14, 21, 0}));
}

TEST_F(ChoiceListBasicTest, TheWindowIsPlacedAboveTheAnchorWithinTheScreen) {
    const struct {
        const char* name;
        int screenWidth;
        ZVPoint anchor;
        std::vector<int> rect;
        int anchorAfter;
    } rows[] = {
        {"room on both sides", 480, ZVPoint(200, 300), {132, 239, 269, 300}, 200},
        // The margin is a twelfth of the maximum right edge (479 / 12 = 39).
        {"near the right border", 480, ZVPoint(450, 300), {305, 239, 442, 300}, 373},
        {"near the left border", 480, ZVPoint(10, 300), {39, 239, 176, 300}, 10},
        {"near the top", 480, ZVPoint(200, 20), {132, 15, 269, 76}, 200},
        // Half the width (68) beyond a third of the screen: centred, the margin not kept.
        {"wider than two thirds", 150, ZVPoint(100, 300), {7, 239, 144, 300}, 75},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SetScreen(0, row.screenWidth);
        ShowThree(row.anchor);
        EXPECT_EQ(WindowRect(), row.rect);
        EXPECT_EQ(list->GetAnchor().x, row.anchorAfter);
    }
}

TEST_F(ChoiceListBasicTest, ATooWideListShrinksItsCellsToTheEdgeExactly) {
    SetScreen(0, 100);
    ShowThree();
    // 136 wide against a maximum right edge of 99: each of the two columns gives up 37 / 2.
    EXPECT_EQ(list->GetMetrics().cellWidth, 38 - 18);
    const std::vector<int> rect = WindowRect();
    ASSERT_EQ(rect.size(), 4u);
    EXPECT_EQ(rect[2] - rect[0], 100);
    EXPECT_EQ(Corners(5), (std::vector<int>{0, 60, 30, 30, 0, 0}));
    EXPECT_EQ(Corners(4), (std::vector<int>{99, 0, 69, 30, 99, 60}));
}

TEST_F(ChoiceListBasicTest, APortraitPageEndsInThePageForwardRowWithSlantedCells) {
    SetScreen(1, 480);
    Show(2, 5, 1, 1, 0, {L"w0", L"w1", L"w2", L"w3", L"w4", L"w5", L"w6"});
    // Five entries and the page-forward row: six rows of 30; cells from the close strip (32) to
    // the page-forward column (64 of 96); the right edges step by 30 * 6 / (6 - 2) = 45.
    EXPECT_EQ(list->GetPageRows(), 6);
    ASSERT_EQ(list->GetPolygonCount(), 7);
    EXPECT_EQ(Corners(0), (std::vector<int>{0, 0, 32, 30, 64, 30, 96, 0}));
    EXPECT_EQ(Corners(1), (std::vector<int>{32, 30, 32, 60, 64, 60, 96, 45, 96, 0, 64, 30}));
    EXPECT_EQ(Corners(3), (std::vector<int>{32, 90, 32, 120, 64, 120, 96, 135, 96, 90, 64, 90}));
    EXPECT_EQ(Corners(4), (std::vector<int>{32, 120, 32, 150, 64, 150, 96, 180, 96, 135, 64, 120}));
    EXPECT_EQ(Corners(5), (std::vector<int>{0, 180, 32, 150, 64, 150, 96, 180}));
    EXPECT_EQ(Corners(6), (std::vector<int>{0, 0, 32, 30, 32, 150, 0, 180}));
    EXPECT_EQ(WindowRect(), (std::vector<int>{152, 119, 249, 300}));

    log.calls.clear();
    list->Paint();
    const std::vector<ChoiceListCall> images = log.CallsTo("DrawImage");
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[1].text, "more");
    const std::vector<ChoiceListCall> texts = log.CallsTo("DrawText");
    ASSERT_EQ(texts.size(), 5u);  // one entry less than the six rows
    EXPECT_EQ(texts[1].text, "w1");
    // Left of the cell plus the margin, left-aligned.
    EXPECT_EQ(texts[1].ints, (std::vector<int>{36, 36, 68, 54, 0, 0, 0}));
}

TEST_F(ChoiceListBasicTest, TheSameListLaidOutTwiceIsTheSame) {
    SetScreen(1, 480);
    Show(2, 5, 1, 1, 0, {L"w0", L"w1", L"w2", L"w3", L"w4", L"w5", L"w6"});
    const std::vector<int> first = WindowRect();
    std::vector<std::vector<int>> polygons;
    for (int i = 0; i < list->GetPolygonCount(); ++i) {
        polygons.push_back(Corners(i));
    }
    // A turned screen lays the same list out again.
    list->Redraw();
    list->Redraw();
    EXPECT_EQ(WindowRect(), first);
    EXPECT_EQ(list->GetPerPage(), 5);
    EXPECT_EQ(list->GetPageRows(), 6);
    ASSERT_EQ(list->GetPolygonCount(), static_cast<int>(polygons.size()));
    for (int i = 0; i < list->GetPolygonCount(); ++i) {
        EXPECT_EQ(Corners(i), polygons[static_cast<size_t>(i)]) << i;
    }
}

TEST_F(ChoiceListBasicTest, ThePenPicksTheCellWhereItsPathLeftTheWindow) {
    ShowThree();
    // The window is 137 x 61 and puts a path back one unit inside its border.
    const struct {
        const char* name;
        std::vector<ZVPoint> path;
        std::vector<Action> actions;
    } rows[] = {
        {"down and up on one cell", {ZVPoint(40, 10), ZVPoint(40, 10)}, {{3, 0}, {4, 0}, {1, 0}}},
        {"up on the second cell", {ZVPoint(40, 45), ZVPoint(40, 45)}, {{3, 0}, {4, 0}, {1, 1}}},
        {"the close area", {ZVPoint(10, 30), ZVPoint(10, 30)}, {{3, 0}, {4, 0}, {0, 0}}},
        {"in the window, in no polygon", {ZVPoint(136, 10), ZVPoint(136, 10)}, {{3, 0}}},
        // Straight up: the same x, one unit below the top.
        {"out at the top",
         {ZVPoint(40, 10), ZVPoint(40, -20), ZVPoint(40, -30), ZVPoint(40, -40)},
         {{3, 0}, {4, 0}, {1, 0}}},
        // Straight left: the same y, one unit right of the left border, in the close area.
        {"out at the left",
         {ZVPoint(50, 40), ZVPoint(-50, 40), ZVPoint(-60, 40)},
         {{3, 0}, {4, 0}, {0, 0}}},
        // Up and right: the line meets the top at x 79, in the next column.
        {"slanting out at the top",
         {ZVPoint(60, 20), ZVPoint(120, -40), ZVPoint(120, -40)},
         {{3, 0}, {4, 0}, {1, 2}}},
        // Left and down: the line meets the left border at y 46, in the close area.
        {"slanting out at the left",
         {ZVPoint(50, 40), ZVPoint(-20, 50), ZVPoint(-20, 50)},
         {{3, 0}, {4, 0}, {0, 0}}},
        // Out and back in: the pick is where it is lifted, without a second action 4.
        {"out and back",
         {ZVPoint(40, 10), ZVPoint(40, -20), ZVPoint(90, 10), ZVPoint(90, 10)},
         {{3, 0}, {4, 0}, {1, 2}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Pen(row.path), row.actions);
    }
}

TEST_F(ChoiceListBasicTest, ThePageForwardAreaPagesByThePageSizeAndWraps) {
    const std::vector<const wchar_t*> six = {L"w0", L"w1", L"w2", L"w3", L"w4", L"w5"};
    Show(2, 4, 1, 1, 0, six);
    ASSERT_TRUE(list->IsPaging());
    const ZVPoint forward = Centre(list->GetPageLimit());
    EXPECT_EQ(Pen({forward, forward}), (std::vector<Action>{{3, 0}, {4, 0}, {3, 0}}));
    EXPECT_EQ(list->GetPageStart(), 4);
    // A cell of the second page picks by its page's index.
    EXPECT_EQ(Pen({Centre(1), Centre(1)}), (std::vector<Action>{{3, 0}, {4, 0}, {1, 5}}));
    log.calls.clear();
    Pen({forward, forward});
    EXPECT_EQ(list->GetPageStart(), 0);
    EXPECT_EQ(log.Names(), (std::vector<std::string>{"Redraw", "Update"}));

    // Paged again, then hidden: the next list starts on its first page.
    Pen({forward, forward});
    list->HideList();
    EXPECT_EQ(list->GetPageStart(), 0);
    EXPECT_EQ(log.calls.back().name, "Close");

    // In portrait a page turns by one less than its rows.
    SetScreen(1, 480);
    Show(2, 5, 1, 1, 0, {L"w0", L"w1", L"w2", L"w3", L"w4", L"w5", L"w6"});
    const ZVPoint portraitForward = Centre(list->GetPageLimit());
    Pen({portraitForward, portraitForward});
    EXPECT_EQ(list->GetPageStart(), 5);
    Pen({portraitForward, portraitForward});
    EXPECT_EQ(list->GetPageStart(), 0);
}

TEST_F(ChoiceListBasicTest, WithKeepPagingThePageForwardAreaOnlyTellsTheStateMachine) {
    Show(2, 4, 1, 1, 1, {L"w0", L"w1"});
    // Kept on although the choices fit one page.
    ASSERT_TRUE(list->IsPaging());
    const ZVPoint forward = Centre(list->GetPageLimit());
    log.calls.clear();
    EXPECT_EQ(Pen({forward, forward}), (std::vector<Action>{{3, 0}, {4, 0}, {2, 0}}));
    EXPECT_EQ(list->GetPageStart(), 0);
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(ChoiceListBasicTest, WithoutAHandlerNothingIsDrawn) {
    ShowThree();
    list->DetachHandler();
    EXPECT_EQ(log.releases, 1);
    log.calls.clear();
    list->Redraw();
    list->Paint();
    list->HideList();
    EXPECT_FALSE(list->IsVisible());
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(ChoiceListBasicTest, TheLayoutKindFollowsTheOrientation) {
    const struct {
        int orientation;
        int count;
        int kind;
    } rows[] = {{0, 3, 4}, {1, 5, 5}, {1, 6, 4}};
    for (const auto& row : rows) {
        FakeBridge::SetOrientation(row.orientation);
        EXPECT_EQ(list->GetLayoutKind(row.count), row.kind) << row.orientation << " " << row.count;
    }
}

// The Basic list through the handler of the Qt build reaches the bridge's drawing functions.
class ChoiceListBridgeTest : public ChoiceListBasicTest {
protected:
    void SetUp() override { Start(nullptr); }
};

TEST_F(ChoiceListBridgeTest, TheQtHandlerDrawsThroughTheBridge) {
    // The fake measures every text as empty: cells of the minimum width, 32.
    ShowThree();
    std::vector<FakeBridge::BridgeCall> geometry = FakeBridge::CallsTo("SetChoiceListGeometry");
    ASSERT_EQ(geometry.size(), 1u);
    EXPECT_EQ(geometry[0].ints, (std::vector<long long>{138, 239, 263, 300}));
    FakeBridge::ClearCalls();
    list->Paint();
    const std::vector<FakeBridge::BridgeCall> polygons =
        FakeBridge::CallsTo("ChoiceListDrawPolygon");
    ASSERT_EQ(polygons.size(), 6u);
    EXPECT_EQ(polygons[4].ints, (std::vector<long long>{ColorOf(16), 3, 124, 0, 94, 30, 124, 60}));
    const std::vector<FakeBridge::BridgeCall> images = FakeBridge::CallsTo("ChoiceListDrawImage");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].texts, std::vector<std::string>{"cancel"});
}

// The factory's own list tells the state machine of its picks.
class ChoiceListPickTest : public EngineTest {};

TEST_F(ChoiceListPickTest, PicksReachTheStateMachine) {
    StartEngine();
    std::vector<std::pair<std::string, ZVPoint>> operations;
    ZVStateMachine::GetInstance()->SetOperationObserver(
        [&operations](const char* name, const ZVPoint& point, int /*time*/) {
            operations.emplace_back(name, point);
        });
    {
        ChoiceListControllerBasic basic(GetChoiceManager());
        basic.OnPenDown(ZVPoint(0, 0), 0);
    }
    ASSERT_EQ(operations.size(), 1u);
    EXPECT_EQ(operations[0].first, "OnChoiceSelected");
    EXPECT_EQ(operations[0].second, ZVPoint(3, 0));
    StopEngine();
}

}  // namespace
