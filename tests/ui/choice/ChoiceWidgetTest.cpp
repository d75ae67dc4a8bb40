/*
 * Exercises a horizontal choice bar that lays candidate words out in a scrolling row and turns
 * taps, holds and swipes into click and long-press signals. Make creates the bar from the
 * configuration set so far and records its signals as text in said, which the tests compare.
 * SetItems fills the row, and Layout must follow before positions or widths are read. Scrolling
 * advances only through explicit ticks of 16 ms, so a test can stop halfway or run to the end.
 * Most tests call the bar's handlers directly; the last one sends real mouse events through a
 * view.
 */
#include <gtest/gtest.h>

#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QSignalSpy>
#include <QTest>
#include <cstring>
#include <string>
#include <vector>

#include "support/ui/AnimationClock.h"
#include "support/ui/EventLoop.h"
#include "support/ui/FakePanelContext.h"
#include "support/ui/SceneGrab.h"
#include "ui/choice/ChoiceWidget.h"
#include "ui/config/Config.h"
#include "ui/panel/GestureRecognizers.h"
#include "ui/panel/TextWidget.h"

namespace {

using zorvo::AnimationClock;
using zorvo::test::FakePanelContext;

// Packs the kind into the first two bytes and the flags into the next two, in the machine's own
// byte order. Kind 1 marks the default word in these tests.
RefPtr<ZvCandidateItem> Candidate(const QString& text, uint16_t kind = 0, uint16_t flags = 0) {
    uint8_t bytes[4];
    std::memcpy(bytes, &kind, sizeof kind);
    std::memcpy(bytes + 2, &flags, sizeof flags);
    return new ZvCandidateItem(text, bytes);
}

// Makes the words w0, w1 and so on. The word at defaultAt gets kind 1; the -1 matches no index, so
// the list then has no default.
ZvCandidateItems Words(int count, int defaultAt = -1) {
    ZvCandidateItems list;
    for (int i = 0; i < count; ++i) {
        list << Candidate(QStringLiteral("w%1").arg(i), i == defaultAt ? 1 : 0);
    }
    return list;
}

// A horizontal bar in a scene, over a fake context with the built-in configuration; the test
// sets the configuration before Make.
struct ChoiceWidgetFixture : ::testing::Test {
    ChoiceWidgetFixture() : context(new FakePanelContext()) {
        RegisterGestureRecognizers(context->Config());
        // The styles are one shared instance that outlives the fixture. Resetting them before and
        // after each test keeps a changed colour from reaching the next one.
        ZvChoiceItemStyles::Instance().Reset();
        // Every candidate at once unless a test fills in batches (the built-in default).
        context->Config().SetValue("choice.batch.add.enable", "false");
    }
    ~ChoiceWidgetFixture() override {
        // Deleted here while the scene and the context still exist, since members are destroyed
        // only after this body. Deleting the item also takes it out of the scene, and a null bar
        // is harmless.
        delete bar;
        ZvChoiceItemStyles::Instance().Reset();
    }
    ZvChoiceWidget* Make(int width = 480, int height = 48) {
        bar = new ZvChoiceWidget(context.Get(), Qt::Horizontal);
        scene.addItem(bar);
        bar->resize(width, height);
        // The connections end with the bar, so a test may delete it and call Make again without
        // doubled entries in said.
        QObject::connect(bar, &ZvChoiceWidget::OnClickItem,
                         [this](int id) { said.push_back("click " + std::to_string(id)); });
        QObject::connect(bar, &ZvChoiceWidget::OnLongPressItem,
                         [this](int id) { said.push_back("long press " + std::to_string(id)); });
        return bar;
    }
    // Lays the row out as a paint would.
    void Layout() {
        // Activating the layout places the items at once instead of waiting for the event loop;
        // the content size is adjusted afterwards, when the item sizes are settled.
        bar->GetContentWidget()->layout()->activate();
        bar->AdjustContentSize();
    }
    int ScrollX() const { return int(bar->GetScrollPosition().x()); }
    // Runs a programmatic scroll to its end on the pan widget's own steps.
    void FinishScroll() { RunScroll(10000); }
    void RunScroll(int ms);

    AnimationClock clock;
    RefPtr<FakePanelContext> context;
    QGraphicsScene scene;
    ZvChoiceWidget* bar = nullptr;
    std::vector<std::string> said;
};

void ChoiceWidgetFixture::RunScroll(int ms) {
    // The kinetic timer's steps, 16 ms each, until the time is up or nothing moves.
    for (int t = 0; t < ms && (bar->IsEasing() || bar->IsTimerRunning()); t += 16) {
        bar->Tick(16);
    }
}

TEST_F(ChoiceWidgetFixture, AnEmptyListLeavesOneInertItemOrMaxVisibleBlanks) {
    const struct {
        const char* name;
        const char* fill;
        int items;
        int firstFlags;
    } rows[] = {{"fill off", "false", 1, ZvChoiceItem::kInert}, {"fill on", "true", 5, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        context->Config().SetValue("choice.fill.enable", row.fill);
        Make();
        // Filling three words first makes the empty list a change from a used row, not from a
        // fresh one.
        bar->SetItems(Words(3));
        bar->SetItems({});
        // Counts candidates, not widgets: it is 0 even though one inert item or five blanks remain
        // in the row.
        EXPECT_EQ(bar->GetShownCount(), 0);
        ASSERT_EQ(bar->GetItemCount(), row.items);
        EXPECT_EQ(bar->ItemAt(0)->GetFlags(), row.firstFlags);
        for (int i = 0; i < row.items; ++i) {
            EXPECT_TRUE(bar->ItemAt(i)->GetText().isEmpty() || i < 3) << i;
        }
        // Make only overwrites the pointer, so each pass removes its own bar. Setting it to null
        // keeps the fixture's destructor from deleting it again.
        delete bar;
        bar = nullptr;
    }
}

TEST_F(ChoiceWidgetFixture, AMaxVisibleCountOfZeroActsAsOne) {
    context->Config().SetValue("choice.max.visible.count", "0");
    context->Config().SetValue("choice.fill.enable", "true");
    Make();
    EXPECT_EQ(bar->GetMaxVisibleCount(), 1);
    // The bar already holds its blank right after construction, before any SetItems.
    EXPECT_EQ(bar->GetItemCount(), 1);
    bar->SetMaxVisibleCount(0);
    EXPECT_EQ(bar->GetMaxVisibleCount(), 1);
    bar->SetMaxVisibleCount(3);
    EXPECT_EQ(bar->GetItemCount(), 1) << "more visible does not add items at once";
    // The raised limit takes effect here, when the empty list is filled up with three blanks.
    bar->SetItems({});
    EXPECT_EQ(bar->GetItemCount(), 3);
}

TEST_F(ChoiceWidgetFixture, ElevenCandidatesFillTenThenTheLastAfterAFingerDownsBatchTick) {
    context->Config().SetValue("choice.batch.add.enable", "true");
    Make();
    ZvCandidateItems list = Words(11, 0);
    // Index 10 is the eleventh candidate, the first one past the batch of ten, so it can only
    // appear through the timer's tick.
    list[10] = Candidate("add me", 0, ZvChoiceItem::kAddIcon);
    bar->SetItems(list);
    EXPECT_EQ(bar->GetItemCount(), 10);
    EXPECT_EQ(bar->GetAddedCount(), 10);
    EXPECT_FALSE(bar->GetBatchTimer().isActive()) << "SetItems does not start the timer";
    EXPECT_EQ(bar->GetDefaultItem(), bar->ItemAt(0));
    // A finger down on an item starts it; its tick adds the next batch and stops it.
    bar->HandleItemTapState(bar->ItemAt(2), ZvTapGesture::kPressed);
    EXPECT_TRUE(bar->GetBatchTimer().isActive());
    EXPECT_EQ(bar->GetBatchTimer().interval(), 300);
    EXPECT_EQ(bar->GetItemCount(), 10);
    // Calls the tick's handler directly, which avoids waiting out the 300 ms interval.
    bar->AddBatchTimer();
    EXPECT_EQ(bar->GetItemCount(), 11);
    EXPECT_EQ(bar->ItemAt(10)->GetText(), "add me");
    EXPECT_EQ(bar->ItemAt(10)->GetIconName(), "AddIcon");
    EXPECT_FALSE(bar->GetBatchTimer().isActive());
    // A new list ends any filling and reuses the items.
    ZvChoiceItem* first = bar->ItemAt(0);
    bar->SetItems(Words(3));
    EXPECT_EQ(bar->GetItemCount(), 3);
    // The same pointer as before: the widget was kept and given a new text. A caller holding an
    // item across SetItems may therefore find another word in it.
    EXPECT_EQ(bar->ItemAt(0), first);
    EXPECT_EQ(bar->ItemAt(0)->GetText(), "w0");
    EXPECT_EQ(bar->GetDefaultItem(), nullptr);
}

TEST_F(ChoiceWidgetFixture, WithoutBatchAddingEveryCandidateIsFilledAtOnce) {
    Make();
    // More than two batches of ten, so a leftover limit on the first filling would show.
    bar->SetItems(Words(23));
    EXPECT_EQ(bar->GetItemCount(), 23);
    EXPECT_EQ(bar->GetShownCount(), 23);
}

TEST_F(ChoiceWidgetFixture, ItemsShareTheBarsWidthTheFirstTakingTheRemainder) {
    Make(481);
    bar->SetItems(Words(5));
    bar->UpdateSizeHints(QSizeF(481, 48));
    Layout();
    // 481 shared by 5 gives 96 with 1 left over. The first item takes that pixel and is 97 wide,
    // so item 4 starts at 97 + 3 * 96 = 385 and ends exactly at 481.
    EXPECT_EQ(bar->GetItemExtent(), 96);
    EXPECT_EQ(bar->GetExtentRemainder(), 1);
    EXPECT_EQ(int(bar->ItemAt(0)->size().width()), 97);
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(int(bar->ItemAt(i)->size().width()), 96) << i;
        EXPECT_EQ(int(bar->ItemAt(i)->pos().x()), 97 + (i - 1) * 96) << i;
    }
    EXPECT_EQ(bar->GetListWidth(), 481);
    EXPECT_EQ(bar->ItemAt(3)->GetMaxTextWidth(), 481);
}

TEST_F(ChoiceWidgetFixture, FrictionFallsWithTheItemCount) {
    Make();
    // The expected values fall by 0.00003 per item: 0.01 - 100 * 0.00003 = 0.007. At 200 items the
    // floor of 0.004 is reached, and 250 items stay there instead of dropping to 0.0025.
    const struct {
        int items;
        float friction;
    } rows[] = {{0, 0.01f}, {100, 0.007f}, {200, 0.004f}, {250, 0.004f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.items);
        bar->SetItemCount(row.items);
        EXPECT_NEAR(bar->GetItemFriction(), row.friction, 1e-6);
    }
}

TEST_F(ChoiceWidgetFixture, ItemDimsComeFromTheKeyboardsOrientation) {
    Make();
    bar->ApplyItemDims(QSizeF(480, 320));
    EXPECT_EQ(bar->GetMinimumItemSize(), QSizeF(0, 48)) << "*=0x15% of 320";
    EXPECT_EQ(bar->GetMaximumItemSize(), QSizeF(0, 0));
    context->Config().SetValue("choice.item.dims.min", "ls=10x10%;pt=20x50%");
    bar->ApplyItemDims(QSizeF(480, 320));
    // The landscape entry gives a plain width of 10 and 10% of 320 = 32 for the height. The
    // portrait entry would have given 20 and 160, so the result shows which one was chosen.
    EXPECT_EQ(bar->GetMinimumItemSize(), QSizeF(10, 32)) << "no keyboard: landscape";
}

TEST_F(ChoiceWidgetFixture, ScrollTimesAndScrollingToAnItem) {
    Make();
    // The first argument selects the timing. Only timing 2 returns the caller's own time, here 7;
    // the others ignore it.
    EXPECT_EQ(bar->GetScrollTime(0, 7), 500);
    EXPECT_EQ(bar->GetScrollTime(1, 7), 80);
    EXPECT_EQ(bar->GetScrollTime(2, 7), 7);
    EXPECT_EQ(bar->GetScrollTime(3, 7), 0);
    bar->SetScrollTime(1, 40);
    // There is no timing 5, so this call must leave the known ones alone, as the check of timing 0
    // shows.
    bar->SetScrollTime(5, 1);
    EXPECT_EQ(bar->GetScrollTime(1, 0), 40);
    EXPECT_EQ(bar->GetScrollTime(0, 0), 500);

    bar->SetItems(Words(12));
    Layout();
    // Five visible items share 480, so each is 96 wide. Twelve make a row of 1152, which can
    // scroll to 1152 - 480 = 672 at most.
    ASSERT_EQ(int(bar->ItemAt(6)->pos().x()), 6 * 96);
    bar->ScrollToItem(6, 3, 0);
    EXPECT_EQ(ScrollX(), 6 * 96) << "any other timing jumps";
    bar->ScrollToItemEnd(6, 3, 0);
    // Item 6 ends at 672, and putting that end at the right edge of the view means scrolling to
    // 192. For item 1 the same sum is negative, so the position is held at 0.
    EXPECT_EQ(ScrollX(), 7 * 96 - 480);
    bar->ScrollToItemEnd(1, 3, 0);
    EXPECT_EQ(ScrollX(), 0) << "never before the start";
    bar->ScrollToItem(-4, 3, 0);
    EXPECT_EQ(ScrollX(), 0);
    // Item 11 starts at 1056, past the limit of 672, so the scroll ends at 672. Timing 0 is
    // animated, hence the ticks before the position is read.
    bar->ScrollToItem(11, 0, 0);
    FinishScroll();
    EXPECT_EQ(ScrollX(), 12 * 96 - 480) << "the last item as far as the row goes";
}

TEST_F(ChoiceWidgetFixture, EnsureItemVisibleScrollsOnlyWhatIsCut) {
    Make();
    ZvCandidateItems list = Words(8);
    list[6] = Candidate(QString(60, QLatin1Char('m')), 0, 4);  // wider than the view
    bar->SetItems(list);
    Layout();
    // Read from the laid-out row, because the wide item's size depends on the font.
    const int wideStart = int(bar->ItemAt(6)->pos().x());
    const int wideWidth = int(bar->ItemAt(6)->size().width());
    ASSERT_GT(wideWidth, 480);
    // Item 5 covers 480 to 576, so a view at 0 must move to 576 - 480 = 96 to show it whole. The
    // wide item can never fit, so its start is brought to the left edge; once it is there, nothing
    // scrolls.
    const struct {
        const char* name;
        int scrollFrom;
        int index;
        bool scrolled;
        int scrollTo;
    } rows[] = {
        {"cut at the start", 100, 0, true, 0},
        {"inside the view", 0, 2, false, 0},
        {"cut at the end, fits", 0, 5, true, 6 * 96 - 480},
        {"wider, begins at the view's start", wideStart, 6, false, wideStart},
        {"wider, begins inside", wideStart - 50, 6, true, wideStart},
        {"beyond the count", 0, 8, false, 0},
        {"negative", 0, -1, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        bar->ScrollToX(row.scrollFrom, 0);
        // Makes sure the row really stands at the starting position, otherwise the result of the
        // next call would mean nothing.
        ASSERT_EQ(ScrollX(), row.scrollFrom);
        // Returns whether it had to scroll. Timing 3 takes no time, so the new position can be
        // read straight away.
        EXPECT_EQ(bar->EnsureItemVisible(row.index, 3, 0), row.scrolled);
        EXPECT_EQ(ScrollX(), row.scrollTo);
    }
}

TEST_F(ChoiceWidgetFixture, AFirstTapOnACutWordScrollsItInAndTheSecondClicksIt) {
    Make();
    bar->SetItems(Words(10));
    Layout();
    // The view now covers 150 to 630, which cuts 54 pixels off the start of item 1.
    bar->ScrollToX(150, 0);
    ZvChoiceItem* cut = bar->ItemAt(1);  // 96..192: its start lies under the left edge
    bar->HandleItemTapState(cut, ZvTapGesture::kTapped);
    // The first tap is used up by the scroll: neither a click nor a press animation may follow
    // from it.
    EXPECT_TRUE(said.empty());
    EXPECT_FALSE(bar->IsPressAnimating());
    // Runs 256 of the 500 ms, so the row must be strictly between 150 and 96.
    RunScroll(250);
    EXPECT_GT(ScrollX(), 96);
    EXPECT_LT(ScrollX(), 150) << "on its way in 500 ms";
    FinishScroll();
    EXPECT_EQ(ScrollX(), 96);
    bar->HandleItemTapState(cut, ZvTapGesture::kTapped);
    EXPECT_EQ(said, std::vector<std::string>{"click 1"});
    EXPECT_TRUE(bar->IsPressAnimating());
    EXPECT_EQ(bar->GetPressedItem(), cut);
}

TEST_F(ChoiceWidgetFixture, TapStatesPressHoldAndRelease) {
    Make();
    bar->SetItems(Words(5));
    Layout();
    ZvChoiceItem* item = bar->ItemAt(3);
    // The rows run in order on one item and build on each other. A hold reports the long press and
    // highlights the item; letting go or cancelling afterwards only clears the highlight, and a
    // plain tap clicks without leaving one.
    const struct {
        int state;
        std::vector<std::string> said;
        ZvChoiceItem* highlighted;
    } rows[] = {
        {ZvTapGesture::kIdle, {}, nullptr},
        {ZvTapGesture::kHeld, {"long press 3"}, item},
        {ZvTapGesture::kReleasedAfterHold, {}, nullptr},
        {ZvTapGesture::kHeld, {"long press 3"}, item},
        {ZvTapGesture::kIdle, {}, nullptr},
        {ZvTapGesture::kTapped, {"click 3"}, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.state);
        said.clear();
        bar->HandleItemTapState(item, row.state);
        EXPECT_EQ(said, row.said);
        EXPECT_EQ(bar->GetHighlightedItem(), row.highlighted);
    }
}

TEST_F(ChoiceWidgetFixture, ThePressEndsALoopTurnAfterTheFade) {
    Make();
    bar->SetItems(Words(5));
    Layout();
    bar->HandleItemTapState(bar->ItemAt(2), ZvTapGesture::kTapped);
    ASSERT_TRUE(bar->IsPressAnimating());
    clock.Advance(80);
    zorvo::SpinPastPostedEvents();
    // Triggers the effect's second state by hand, so the fade goes on without waiting for its own
    // toggle.
    bar->ItemAt(2)->GetPressEffect()->GetSecondState()->HandleAutoToggle();
    clock.Advance(300);
    // The fade has run out but the bar still counts as pressed, because the end arrives through
    // the event loop. Code that looks right after the fade must expect this.
    EXPECT_TRUE(bar->IsPressAnimating());
    ASSERT_TRUE(zorvo::SpinUntil([&] { return !bar->IsPressAnimating(); }, 5000));
    // A list that drops the pressed item does not leave the bar waiting for it.
    bar->HandleItemTapState(bar->ItemAt(4), ZvTapGesture::kTapped);
    ASSERT_TRUE(bar->IsPressAnimating());
    // Item 4 is gone from a list of two, so its press can no longer finish by itself and the bar
    // has to drop it.
    bar->SetItems(Words(2));
    EXPECT_FALSE(bar->IsPressAnimating());
}

TEST_F(ChoiceWidgetFixture, ADownSwipePicksTheDefaultWordAndTurningUpGoesBack) {
    Make();
    bar->SetItems(Words(12, 9));
    Layout();
    ZvChoiceItem* start = bar->ItemAt(1);
    // Down: the default word is highlighted and slides into view.
    bar->HandleItemPan(start, 3, nullptr);
    EXPECT_TRUE(bar->IsVerticalPickActive());
    EXPECT_EQ(bar->GetHighlightedItem(), bar->ItemAt(9));
    // The position from before the slide, kept for the way back; -1 means that none is saved.
    EXPECT_EQ(bar->GetSavedScrollPosition(), 0);
    FinishScroll();
    // Item 9 starts at 864, but the row scrolls no further than 1152 - 480 = 672.
    EXPECT_EQ(ScrollX(), 12 * 96 - 480) << "item 9 at the start is beyond the row's end";
    // Down again keeps the saved position.
    bar->HandleItemPan(start, 3, nullptr);
    EXPECT_EQ(bar->GetSavedScrollPosition(), 0);
    // Up: the start word, and back to where the list was in 200 ms.
    bar->HandleItemPan(start, 2, nullptr);
    EXPECT_EQ(bar->GetHighlightedItem(), start);
    EXPECT_EQ(bar->GetSavedScrollPosition(), -1);
    // 13 ticks make 208 ms, just enough for the 200 ms return.
    RunScroll(200);
    EXPECT_EQ(ScrollX(), 0);
    // The release clicks the word that is highlighted at that moment, here the start word since
    // the swipe turned back up.
    bar->FinishItemPan(start, 2, nullptr, true);
    EXPECT_EQ(said, std::vector<std::string>{"click 1"});
    EXPECT_FALSE(bar->IsVerticalPickActive());

    // Down to the release picks the default word.
    said.clear();
    bar->HandleItemPan(start, 3, nullptr);
    bar->FinishItemPan(start, 3, nullptr, true);
    EXPECT_EQ(said, std::vector<std::string>{"click 9"});
    EXPECT_EQ(bar->GetSavedScrollPosition(), -1);
}

TEST_F(ChoiceWidgetFixture, ADownSwipeWithoutADefaultHighlightsTheStartWord) {
    Make();
    bar->SetItems(Words(6));
    Layout();
    bar->HandleItemPan(bar->ItemAt(2), 3, nullptr);
    EXPECT_EQ(bar->GetHighlightedItem(), bar->ItemAt(2));
    // The start word is already under the finger, so nothing slides and no position is saved.
    EXPECT_EQ(bar->GetSavedScrollPosition(), -1);
    bar->FinishItemPan(bar->ItemAt(2), 3, nullptr, true);
    EXPECT_EQ(said, std::vector<std::string>{"click 2"});
}

TEST_F(ChoiceWidgetFixture, AHorizontalLockPicksNothingAndNoLockOnlyClearsTheHighlight) {
    Make();
    bar->SetItems(Words(6, 4));
    Layout();
    ZvChoiceItem* item = bar->ItemAt(1);
    // The item's reading: vertical first, then the gesture locks horizontally.
    EXPECT_TRUE(item->HandlePan(Qt::GestureUpdated, 3, 8, nullptr));
    ASSERT_TRUE(bar->IsVerticalPickActive());
    EXPECT_FALSE(item->HandlePan(Qt::GestureUpdated, 0, 8, nullptr));
    EXPECT_FALSE(bar->IsVerticalPickActive());
    EXPECT_EQ(bar->GetHighlightedItem(), nullptr);
    EXPECT_FALSE(item->HandlePan(Qt::GestureFinished, 1, 0, nullptr));
    EXPECT_TRUE(said.empty());
    // Finished before any lock: no pick, the highlight goes.
    bar->HandleItemTapState(item, ZvTapGesture::kHeld);
    said.clear();
    EXPECT_TRUE(item->HandlePan(Qt::GestureFinished, 4, 0, nullptr));
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(bar->GetHighlightedItem(), nullptr);
}

TEST_F(ChoiceWidgetFixture, TheTraceColourReachesTheDefaultTextAndEveryPressColour) {
    Make();
    bar->SetItems(Words(3, 0));
    // Taken before the trace colour is set and checked again afterwards: the style is changed in
    // place, so references already held see the new press colour.
    const ZvChoiceItemStyleRef plain = bar->GetStyle(0);
    EXPECT_EQ(bar->GetStyle(1)->textColor.name(), "#00a8ff") << "without a tracer unchanged";
    // The alpha of 40 is given to show that it is dropped, as the styles receive the colour fully
    // opaque.
    context->traceColor = QColor(10, 200, 30, 40);
    // The colour is picked up when a list is set, not at the moment it changes. The default moves
    // to item 1, whose text is checked below.
    bar->SetItems(Words(3, 1));
    const ZvChoiceItemStyleRef def = bar->GetStyle(1);
    EXPECT_EQ(def->textColor, QColor(10, 200, 30, 255));
    EXPECT_EQ(def->pressColor, QColor(10, 200, 30, 255));
    EXPECT_EQ(plain->pressColor, QColor(10, 200, 30, 255));
    EXPECT_EQ(plain->textColor.name(), "#ffffff");
    ZvTextWidget* text = bar->ItemAt(1)->GetTextParts().value(0);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetColor(), QColor(10, 200, 30, 255));
}

TEST_F(ChoiceWidgetFixture, AKindWithoutAStyleShowsKindZerosLook) {
    Make();
    bar->SetItems({Candidate("odd", 9), Candidate("plain", 0)});
    // Compares pointers: kind 9 gets the very same style object as kind 0, not a copy that looks
    // alike.
    EXPECT_EQ(bar->ItemAt(0)->GetStyle().Get(), bar->GetStyle(0).Get());
    EXPECT_EQ(bar->ItemAt(0)->GetText(), "odd");
    const QImage image = zorvo::test::GrabScene(scene, 480, 48);
    EXPECT_TRUE(zorvo::test::NearColor(image.pixel(5, 0), 0xFF4C4C4C)) << "painted, framed";
}

TEST_F(ChoiceWidgetFixture, ATapThroughAViewClicksTheWord) {
    Make();
    bar->SetItems(Words(5));
    QGraphicsView view(&scene);
    // With no frame and a scene rectangle of the view's own size, viewport coordinates equal scene
    // coordinates.
    view.setFrameShape(QFrame::NoFrame);
    view.setSceneRect(0, 0, 480, 48);
    view.resize(480, 48);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    Layout();
    // x = 232 falls within item 2, which covers 192 to 288.
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(96 * 2 + 40, 24));
    EXPECT_TRUE(bar->GetBatchTimer().isActive() || bar->GetAddedCount() == 5);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(96 * 2 + 40, 24));
    // Lets events posted during the release run before the recorded click is read.
    zorvo::SpinPastPostedEvents();
    EXPECT_EQ(said, std::vector<std::string>{"click 2"});
}

}  // namespace
