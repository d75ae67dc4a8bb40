#include "statemachine/ChoiceListControllerDelux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dbm/Dbm.h"
#include "runtime/EngineServices.h"
#include "runtime/ObjectFactory.h"
#include "runtime/UiHandlers.h"
#include "support/engine/RecordingChoiceListHandler.h"
#include "support/engine/TestEngine.h"

namespace {

using zorvo::test::ChoiceListCall;
using zorvo::test::ChoiceListLog;
using zorvo::test::RecordingChoiceListHandler;
using Action = std::pair<int, int>;  // action, index

class ListFactory : public TestFactory {
public:
    ZVChoiceListHandler* CreateChoiceListHandler() override {
        return new RecordingChoiceListHandler(*log);
    }
    ChoiceListLog* log = nullptr;
};

// The framed list with its picks recorded instead of sent to the state machine.
class RecordingDeluxList : public ChoiceListControllerDelux {
public:
    using ChoiceListControllerDelux::ChoiceListControllerDelux;
    void SetPageStart(int start) { pageStart = start; }
    std::vector<Action> actions;

protected:
    void SendAction(uint8_t action, uint8_t index) override { actions.emplace_back(action, index); }
};

// Key units of 40 and 25 on an unscaled screen: text height 18, margin 4. The handler measures
// 10 pixels a character, so that "w0" is 20 wide and the cells keep their narrowest width,
// 1.5 times the page-forward image (VGA: 48).
constexpr int kKeyWidth = 317;
constexpr int kKeyHeight = 197;

class ChoiceListDeluxTest : public EngineTest {
protected:
    void TearDown() override {
        list.reset();
        ResetKeyboardBounds();
        StopEngine();
    }

    // The engine on a "config.dat" with those entries, a screen of that size (width first) and
    // the list made for it.
    void Start(int orientation, int width, int height,
               const std::vector<std::pair<int, ZVCSettingsManager::Entry>>& config = {}) {
        WriteConfig(config);
        auto* factory = new ListFactory();
        factory->log = &log;
        StartEngine(factory);
        SetKeyboardBounds(kKeyHeight, kKeyWidth, 160, 240, 0, 0);
        SetScreen(orientation, width, height);
        list = std::make_unique<RecordingDeluxList>(GetChoiceManager());
        ASSERT_TRUE(list->AttachHandler());
    }

    static void SetScreen(int orientation, int width, int height) {
        FakeBridge::SetOrientation(orientation);
        FakeBridge::SetScreenSize(width, height);
        FakeBridge::SetKeyboardAreaSize(width, 300);
        GetDbm()->SetScreenSize(width, height);
    }

    void Show(int mode, int perPage, int paging, int cancel,
              const std::vector<const wchar_t*>& texts,
              ChoiceManager::ChoiceType type = ChoiceManager::kChoiceCandidate) {
        ChoiceManager* manager = GetChoiceManager();
        manager->Clear();
        list->Configure(mode, static_cast<uint8_t>(perPage), static_cast<uint8_t>(paging),
                        static_cast<uint8_t>(cancel), 255, 0, 0);
        for (const wchar_t* text : texts) {
            manager->AddChoice(Str(text), type, false);
        }
        list->SetAnchor(ZVPoint(200, 300));
        manager->NotifyListeners();
    }

    std::vector<Action> Tap(ZVPoint point) {
        list->actions.clear();
        list->OnPenDown(point, 0);
        list->OnPenUp(point, 0);
        return list->actions;
    }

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

    // The paint as "name text ints" lines.
    std::vector<std::string> PaintCalls() {
        log.calls.clear();
        list->Paint();
        std::vector<std::string> lines;
        for (const ChoiceListCall& call : log.calls) {
            std::string line = call.name;
            if (!call.text.empty()) {
                line += " " + call.text;
            }
            for (int value : call.ints) {
                line += " " + std::to_string(value);
            }
            lines.push_back(line);
        }
        return lines;
    }

    ChoiceListLog log;
    std::unique_ptr<RecordingDeluxList> list;
};

TEST_F(ChoiceListDeluxTest, TheSmallerScreenSidePicksTheTable) {
    const struct {
        const char* name;
        int width;
        int height;
        const wchar_t* suffix;
        int moreWidth;  // and the narrowest-cell unit
        int portraitHeight;
    } rows[] = {
        {"480 x 800", 480, 800, L"_VGA", 32, 294},   {"240 x 320", 240, 320, L"_QVGA", 23, 155},
        {"320 x 480", 320, 480, L"_HVGA", 23, 192},  {"720 x 1280", 720, 1280, L"_HD720", 32, 294},
        {"800 x 480", 800, 480, L"_VGA", 32, 294},   {"241 x 400", 241, 400, L"_HVGA", 23, 192},
        {"719 x 1280", 719, 1280, L"_VGA", 32, 294},
    };
    Start(1, 480, 800);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SetScreen(1, row.width, row.height);
        // A new screen size is taken at the next layout.
        Show(2, 4, 1, 1, {L"w0"});
        ASSERT_NE(list->GetProperty(), nullptr);
        EXPECT_EQ(std::wstring(list->GetProperty()->Suffix()), row.suffix);
        EXPECT_EQ(list->GetMetrics().moreWidth, row.moreWidth);
        EXPECT_EQ(list->GetMetrics().minCell, row.moreWidth);
        EXPECT_EQ(list->GetWindowHeight(), row.portraitHeight);
        log.calls.clear();
        list->Paint();
        ASSERT_FALSE(log.calls.empty());
        EXPECT_EQ(log.calls[1].text, "wcw_left_pt" + Utf8Of(Str(row.suffix)));
        EXPECT_EQ(SelectScreenSizeParameters(std::min(row.width, row.height)), list->GetProperty());
    }
}

// Four per page in portrait: the page-forward area takes the fifth row.
TEST_F(ChoiceListDeluxTest, APortraitPageShowsFourCellsAndThePageForwardInRowFour) {
    Start(1, 480, 800);
    Show(2, 4, 1, 1, {L"w0", L"w1", L"w2", L"w3", L"w4", L"w5"});
    ASSERT_TRUE(list->IsPaging());
    EXPECT_EQ(list->GetPerPage(), 4);
    EXPECT_EQ(list->GetPageRows(), 5);
    EXPECT_EQ(list->VisibleCount(), 4);
    // Four cells, the page-forward row, the close column.
    ASSERT_EQ(list->GetPolygonCount(), 6);
    EXPECT_EQ(list->GetPageLimit(), 4);
    // Cell 0: the table's corners, the left edge moved by the close column (62), the slanted
    // right edge also by the cell (48) and its margins.
    EXPECT_EQ(Corners(0),
              (std::vector<int>{62, 3, 199, 3, 199, 14, 140, 54, 134, 57, 128, 59, 62, 59}));
    EXPECT_EQ(Corners(4),
              (std::vector<int>{62, 231, 134, 233, 140, 236, 199, 275, 199, 291, 62, 291}));
    EXPECT_EQ(Corners(5), (std::vector<int>{0, 0, 62, 0, 62, 294, 0, 294}));
    EXPECT_EQ(list->GetWindowWidth(), 200);
    EXPECT_EQ(list->GetWindowHeight(), 294);
    EXPECT_EQ(WindowRect(), (std::vector<int>{100, 6, 300, 300}));

    // Texts centred on the row by the text height, left-aligned; "more" centred in row 4.
    EXPECT_EQ(PaintCalls(), (std::vector<std::string>{
                                "BeginPaint",
                                "DrawImage wcw_left_pt_VGA 0 0",
                                "DrawTiledImage wcw_middle_pt_VGA 62 0 56",
                                "DrawImage wcw_right_pt_VGA 118 0",
                                "DrawText w0 66 21 114 39 0 0 0",
                                "DrawText w1 66 78 114 96 0 0 0",
                                "DrawText w2 66 135 114 153 0 0 0",
                                "DrawText w3 66 192 114 210 0 0 0",
                                "DrawImage wcw_more_VGA 74 245",
                                "EndPaint",
                            }));

    // The page-forward row turns by four, the last page says "prev", and it wraps.
    EXPECT_EQ(Tap(Centre(4)), (std::vector<Action>{{3, 0}, {4, 0}, {3, 0}}));
    EXPECT_EQ(list->GetPageStart(), 4);
    EXPECT_EQ(Tap(Centre(1)), (std::vector<Action>{{3, 0}, {4, 0}, {1, 5}}));
    const std::vector<std::string> second = PaintCalls();
    ASSERT_EQ(second.size(), 8u);
    EXPECT_EQ(second[4], "DrawText w4 66 21 114 39 0 0 0");
    EXPECT_EQ(second[6], "DrawImage wcw_prev_VGA 74 245");
    Tap(Centre(4));
    EXPECT_EQ(list->GetPageStart(), 0);
}

// With config.dat boolean 23 the portrait list runs bottom-up: the first choice in row 4, the
// page-forward area in row 0.
TEST_F(ChoiceListDeluxTest, AReversedPortraitListRunsBottomUp) {
    Start(1, 480, 800, {{23, Bool(true)}});
    ASSERT_TRUE(list->IsReversed());
    Show(2, 4, 1, 1, {L"w0", L"w1", L"w2", L"w3", L"w4", L"w5"});
    EXPECT_EQ(list->GetPageLimit(), 0);
    const std::vector<std::string> paint = PaintCalls();
    ASSERT_EQ(paint.size(), 10u);
    EXPECT_EQ(paint[4], "DrawText w0 66 252 114 270 0 0 0");
    EXPECT_EQ(paint[7], "DrawText w3 66 78 114 96 0 0 0");
    EXPECT_EQ(paint[8], "DrawImage wcw_more_VGA 74 14");
    EXPECT_EQ(Tap(Centre(4)), (std::vector<Action>{{3, 0}, {4, 0}, {1, 0}}));
    EXPECT_EQ(Tap(Centre(1)), (std::vector<Action>{{3, 0}, {4, 0}, {1, 3}}));
    EXPECT_EQ(Tap(Centre(0)), (std::vector<Action>{{3, 0}, {4, 0}, {3, 0}}));
    EXPECT_EQ(list->GetPageStart(), 4);
}

// Five entries fit five rows: no page-forward area then.
TEST_F(ChoiceListDeluxTest, FiveEntriesFillTheFivePortraitRowsWithoutPaging) {
    Start(1, 480, 800);
    Show(2, 4, 1, 0, {L"w0", L"w1", L"w2", L"w3", L"w4"});
    EXPECT_FALSE(list->IsPaging());
    EXPECT_EQ(list->VisibleCount(), 5);
    ASSERT_EQ(list->GetPolygonCount(), 5);
    // Without a close column the left edge stays at 0.
    EXPECT_EQ(Corners(0), (std::vector<int>{0, 3, 137, 3, 137, 14, 78, 54, 72, 57, 66, 59, 0, 59}));
    EXPECT_EQ(Tap(Centre(3)), (std::vector<Action>{{3, 0}, {4, 0}, {1, 3}}));
}

TEST_F(ChoiceListDeluxTest, TheSameListLaidOutTwiceIsTheSame) {
    Start(1, 480, 800);
    Show(2, 4, 1, 1, {L"w0", L"w1", L"w2", L"w3", L"w4", L"w5"});
    std::vector<std::vector<int>> polygons;
    for (int i = 0; i < list->GetPolygonCount(); ++i) {
        polygons.push_back(Corners(i));
    }
    const std::vector<int> rect = WindowRect();
    // A turned screen lays the same list out again.
    list->Redraw();
    list->Redraw();
    EXPECT_EQ(list->GetPerPage(), 4);
    EXPECT_EQ(list->GetPageRows(), 5);
    EXPECT_TRUE(list->IsPaging());
    EXPECT_EQ(WindowRect(), rect);
    ASSERT_EQ(list->GetPolygonCount(), static_cast<int>(polygons.size()));
    for (int i = 0; i < list->GetPolygonCount(); ++i) {
        EXPECT_EQ(Corners(i), polygons[static_cast<size_t>(i)]) << i;
    }
    Tap(Centre(4));
    EXPECT_EQ(list->GetPageStart(), 4);
}

// Five choices at eight a page: three columns of two rows; the first column's cells reach into
// the close area, the last column's into the page-forward area.
TEST_F(ChoiceListDeluxTest, FiveChoicesInLandscapeMakeThreeColumnsWithEdgeCells) {
    Start(0, 800, 480);
    Show(2, 8, 1, 1, {L"w0", L"w1", L"w2", L"w3", L"w4"});
    EXPECT_FALSE(list->IsPaging());
    EXPECT_EQ(list->GetMetrics().columns, 3);
    // 62 + 62 - 1 + 3 + 3 x (48 + 8).
    EXPECT_EQ(list->GetWindowWidth(), 294);
    EXPECT_EQ(list->GetWindowHeight(), 134);
    // The cells of the three columns and the close area; none past the columns.
    ASSERT_EQ(list->GetPolygonCount(), 7);
    const std::vector<std::vector<int>> polygons = {
        {62, 3, 118, 3, 118, 63, 62, 63, 61, 37, 2, 0},
        {62, 65, 118, 65, 118, 132, 62, 132, 0, 130, 61, 95},
        {118, 3, 174, 3, 174, 63, 118, 63},
        {118, 65, 174, 65, 174, 132, 118, 132},
        {174, 3, 230, 3, 291, 0, 232, 36, 230, 63, 174, 63},
        {174, 65, 230, 65, 232, 95, 289, 127, 230, 132, 174, 132},
        {2, 0, 61, 37, 61, 95, 0, 130},
    };
    for (size_t i = 0; i < polygons.size(); ++i) {
        EXPECT_EQ(Corners(static_cast<int>(i)), polygons[i]) << i;
    }
    // Clamped to a twelfth of the maximum right edge (799 / 12) from the area's left.
    EXPECT_EQ(WindowRect(), (std::vector<int>{66, 166, 360, 300}));
    EXPECT_EQ(list->GetAnchor().x, 213);

    EXPECT_EQ(PaintCalls(), (std::vector<std::string>{
                                "BeginPaint",
                                "DrawImage wcw_left_ls_VGA 0 0",
                                "DrawTiledImage wcw_middle_ls_VGA 62 0 56",
                                "DrawImage wcw_divider_ls_VGA 118 0",
                                "DrawTiledImage wcw_middle_ls_VGA 119 0 56",
                                "DrawImage wcw_divider_ls_VGA 175 0",
                                "DrawTiledImage wcw_middle_ls_VGA 176 0 56",
                                "DrawImage wcw_right_ls_VGA 232 0",
                                "DrawText w0 66 24 114 42 0 0 0",
                                "DrawText w1 66 89 114 107 0 0 0",
                                "DrawText w2 122 24 170 42 0 0 0",
                                "DrawText w3 122 89 170 107 0 0 0",
                                "DrawText w4 178 24 226 42 0 0 0",
                                "EndPaint",
                            }));

    const struct {
        const char* name;
        ZVPoint point;
        std::vector<Action> actions;
    } taps[] = {
        {"the first cell's part in the close area", ZVPoint(40, 15), {{3, 0}, {4, 0}, {1, 0}}},
        {"the close area", ZVPoint(20, 60), {{3, 0}, {4, 0}, {0, 0}}},
        {"a middle cell", ZVPoint(150, 100), {{3, 0}, {4, 0}, {1, 3}}},
        {"the last cell's part in the page-forward area",
         ZVPoint(270, 8),
         {{3, 0}, {4, 0}, {1, 4}}},
    };
    for (const auto& tap : taps) {
        SCOPED_TRACE(tap.name);
        EXPECT_EQ(Tap(tap.point), tap.actions);
    }
}

TEST_F(ChoiceListDeluxTest, ConfigDatTwelveSuppressesThePopupList) {
    const struct {
        const char* name;
        std::vector<std::pair<int, ZVCSettingsManager::Entry>> config;
        bool suppressed;
    } rows[] = {
        {"boolean 12 missing", {}, false},
        {"boolean 12 on", {{12, Bool(true)}}, false},
        {"boolean 12 off", {{12, Bool(false)}}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Start(0, 800, 480, row.config);
        log.calls.clear();
        Show(5, 4, 1, 1, {L"w0", L"w1", L"w2", L"w3", L"w4", L"w5"});
        EXPECT_EQ(list->IsPopupSuppressed(), row.suppressed);
        if (row.suppressed) {
            // The window is only shown; nothing is laid out or painted.
            EXPECT_EQ(log.Names(), std::vector<std::string>{"Update"});
            EXPECT_EQ(list->GetPolygonCount(), 0);
            EXPECT_TRUE(PaintCalls().empty());
        } else {
            EXPECT_GT(list->GetPolygonCount(), 0);
            EXPECT_FALSE(PaintCalls().empty());
        }
        list->SetPageStart(4);
        log.calls.clear();
        list->HideList();
        EXPECT_EQ(log.Names(), std::vector<std::string>{"Close"});
        EXPECT_EQ(list->GetPageStart(), row.suppressed ? 4 : 0);
        TearDown();
    }
}

// The prediction list's first entry in opaque colour 14, later kind-2 entries in colour 21; an
// emoticon drawn as its image, centred in its cell (VGA images are 40 x 40, the cell 60 wide
// for the image and its margin).
TEST_F(ChoiceListDeluxTest, ColoursAndEmoticonImages) {
    Start(0, 800, 480);
    ChoiceManager* manager = GetChoiceManager();
    manager->Clear();
    list->Configure(1, 4, 1, 1, 255, 0, 0);
    manager->AddChoice(Str(L"a"), ChoiceManager::kChoiceCandidateKind, false);
    manager->AddChoice(Str(L"b"), ChoiceManager::kChoiceCandidateKind, false);
    manager->AddChoice(Str(L"emo_im_happy"), ChoiceManager::kChoiceEmoticonImage, false);
    manager->NotifyListeners();
    EXPECT_EQ(list->GetMetrics().cellWidth, 60);
    log.calls.clear();
    list->Paint();
    const std::vector<ChoiceListCall> texts = log.CallsTo("DrawText");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(static_cast<uint32_t>(texts[0].ints[4]), GetOS()->GetColor(14) | 0xFF000000u);
    EXPECT_EQ(texts[0].ints[5], 1);  // font kind 1 for the first prediction
    EXPECT_EQ(texts[1].ints[4], 21);
    const std::vector<ChoiceListCall> images = log.CallsTo("DrawImage");
    ASSERT_EQ(images.size(), 4u);  // the frame's ends, its divider and the emoticon
    EXPECT_EQ(images[3].text, "emo_im_happy");
    // Cell 2 is the second column's top: left 62 + 4 + 68, top 3; 10 in on both axes.
    EXPECT_EQ(images[3].ints, (std::vector<int>{144, 13}));
}

TEST_F(ChoiceListDeluxTest, ConfigDatFortyFiveColoursTheSingleKeyList) {
    Start(0, 800, 480, {{45, Int(9)}});
    EXPECT_EQ(list->GetColor(3, 3), 9u);
    EXPECT_EQ(list->GetColor(3, 4), 9u);
    EXPECT_EQ(list->GetColor(2, 3), 0u);
}

// The single-key and offer lists are one-entry popups in the popup frame.
TEST_F(ChoiceListDeluxTest, AVerticalStyleListIsAPopup) {
    Start(0, 800, 480);
    Show(3, 1, 0, 0, {L"q"}, ChoiceManager::kChoiceSingleKey);
    // One character: the big font (2). 2 x (4 + 18) + 10 wide, 90 high.
    EXPECT_EQ(list->GetWindowWidth(), 54);
    EXPECT_EQ(list->GetWindowHeight(), 90);
    EXPECT_EQ(list->GetPolygonCount(), 0);
    EXPECT_EQ(PaintCalls(), (std::vector<std::string>{
                                "BeginPaint",
                                "DrawImage wcw_popup_left_VGA 0 0",
                                "DrawTiledImage wcw_popup_middle_VGA 18 0 18",
                                "DrawImage wcw_popup_right_VGA 36 0",
                                "DrawText q 22 39 32 51 0 2 1",
                                "EndPaint",
                            }));
}

TEST_F(ChoiceListDeluxTest, WithoutAHandlerNothingIsDrawn) {
    Start(1, 480, 800);
    Show(2, 4, 1, 1, {L"w0", L"w1"});
    list->DetachHandler();
    log.calls.clear();
    list->Redraw();
    list->Paint();
    list->HideList();
    EXPECT_TRUE(log.calls.empty());
}

}  // namespace
