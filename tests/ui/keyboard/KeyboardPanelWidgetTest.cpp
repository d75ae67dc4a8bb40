/*
 * Drives a keyboard panel inside a graphics scene and checks where it puts its bars, wings and
 * keyboard, and what it reports outward. The fixture builds the panel over a fake context and a
 * recording engine, and gathers the panel's layout and drag signals in vectors. Tests change a
 * setting or emit a child widget's signal by hand, then compare geometry, recorded calls or
 * grabbed pixels. A layout change is first marked pending and then applied, either at once or by
 * ApplyPendingLayout. The tests near the end cover the lifetime of the reference-counted keyboard
 * objects and the painting of the frame.
 */
#include <gtest/gtest.h>

#include <QGraphicsScene>
#include <QImage>
#include <QPointer>
#include <QSizeF>
#include <string>
#include <vector>

#include "support/ui/EventLoop.h"
#include "support/ui/FakePanelContext.h"
#include "support/ui/SceneGrab.h"
#include "ui/choice/ChoiceWidget.h"
#include "ui/keyboard/KeyboardControl.h"
#include "ui/keyboard/KeyboardPanelWidget.h"
#include "ui/panel/ButtWidget.h"
#include "ui/panel/SwitchWidget.h"
#include "ui/panel/TopPanel.h"
#include "ui/panel/WidgetAdapter.h"
#include "ui/panel/WingWidget.h"

namespace {

using zorvo::test::FakePanelContext;
using zorvo::test::GrabScene;
using zorvo::test::NearColor;
using zorvo::test::RecordingTouchEngine;
using zorvo::SpinPastPostedEvents;

// The choice bar's taps as the engine hears them.
class RecordingChoiceEngine : public RecordingTouchEngine, public IZvChoiceContext {
public:
    // Forwards to the recorder base, so the object keeps the one reference count it has there.
    RefCounted* GetRefCounted() override { return RecordingTouchEngine::GetRefCounted(); }
    void DeleteThis() override { delete this; }
    // The engine is its own choice context, so the taps the panel passes on end up in said.
    ZvFaceRef<IZvChoiceContext> GetChoiceContext() override { return this; }
    void SelectChoiceItem(int id) override { said.push_back("select " + std::to_string(id)); }
    void LongPressChoiceItem(int id) override { said.push_back("long " + std::to_string(id)); }
    void SelectPreEditWord(int /*index*/) override {}
    void ReservedChoice(int) override {}
    std::vector<std::string> said;
};

// What one OnKeyboardPanelLayoutChanged signal carried: the size of the whole panel, and the
// top-left corner of the keyboard within it.
struct Layout {
    QSizeF size;
    QPointF fixed;
};

// A set-up panel in a scene over a keyboard of 480 x 200, laid out once; every later layout is
// written down. The empty choice bar is 50 high (its items' height), the top panel 20 more.
struct PanelFixture : ::testing::Test {
    PanelFixture() : engine(new RecordingChoiceEngine()), context(new FakePanelContext()) {
        context->SetEngine(engine);
        panel = new KeyboardPanelWidget(context.Get());
        scene.addItem(panel);
        panel->Setup();
        panel->GetKeyboardAdapter()->Resize(480, 200);
        panel->InvalidateLayout(true, true);
        // Connected only after the first layout, so layouts starts empty and its size counts just
        // the layouts a test itself caused.
        QObject::connect(panel, &KeyboardPanelWidget::OnKeyboardPanelLayoutChanged,
                         [this](QSizeF size, QPointF fixed) { layouts.push_back({size, fixed}); });
        QObject::connect(panel, &KeyboardPanelWidget::OnDrag,
                         [this](QPointF pos) { drags.push_back(pos); });
    }
    // Runs before the members are destroyed, so the panel leaves a scene that still exists, and
    // its signals cannot reach a dead fixture. A test that deletes the panel itself must set the
    // pointer to null, which makes this delete do nothing.
    ~PanelFixture() override { delete panel; }

    QRectF AdapterRect() const { return panel->GetKeyboardAdapter()->geometry(); }

    RefPtr<RecordingChoiceEngine> engine;
    RefPtr<FakePanelContext> context;
    QGraphicsScene scene;
    KeyboardPanelWidget* panel = nullptr;
    // Tests that count layouts across several steps clear this first or rely on it starting empty.
    std::vector<Layout> layouts;
    std::vector<QPointF> drags;
};

// The frame adds 8 at the left, right and bottom but nothing to the top panel's height; each wing
// adds 40 to the width. The top panel spans the full width, frame included, while wings and
// keyboard share the row below it.
TEST_F(PanelFixture, TheRowSitsUnderTheTopPanelInsideTheFrameAndBetweenTheWings) {
    struct Case {
        bool frame;
        bool wings;
        QSizeF size;
        QRectF top;
        QRectF keyboard;
        QRectF leftWing;  // null when the wings are hidden
        QRectF rightWing;
    };
    // With both on, the width is 8 + 40 + 480 + 40 + 8 = 576 and the height 70 + 200 + 8 = 278.
    // The keyboard starts at x = 8 + 40 = 48, and the right wing at 48 + 480 = 528.
    const Case cases[] = {
        {false, false, {480, 270}, {0, 0, 480, 70}, {0, 70, 480, 200}, {}, {}},
        {true, false, {496, 278}, {0, 0, 496, 70}, {8, 70, 480, 200}, {}, {}},
        {false, true, {560, 270}, {0, 0, 560, 70}, {40, 70, 480, 200}, {0, 70, 40, 200},
         {520, 70, 40, 200}},
        {true, true, {576, 278}, {0, 0, 576, 70}, {48, 70, 480, 200}, {8, 70, 40, 200},
         {528, 70, 40, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " wings " << c.wings);
        panel->SetFrameVisible(c.frame, false);
        panel->SetWingsVisible(c.wings, false);
        // The first case matches the fixture's settings, so the setters alone would leave nothing
        // to lay out. This call makes every case start with a pending layout.
        panel->InvalidateLayout(false, false);
        // Cleared just before applying, so the count of one below belongs to ApplyPendingLayout
        // alone.
        layouts.clear();
        panel->ApplyPendingLayout();
        // All three hints agree, which gives the panel a fixed size that an outer layout can
        // neither stretch nor squeeze.
        for (Qt::SizeHint which : {Qt::MinimumSize, Qt::PreferredSize, Qt::MaximumSize}) {
            EXPECT_EQ(panel->effectiveSizeHint(which), c.size) << "hint kind " << which;
        }
        EXPECT_EQ(panel->GetTopPanel()->geometry(), c.top);
        EXPECT_EQ(AdapterRect(), c.keyboard);
        EXPECT_EQ(panel->GetLeftWing()->isVisibleTo(panel), c.wings);
        EXPECT_EQ(panel->GetRightWing()->isVisibleTo(panel), c.wings);
        if (c.wings) {
            EXPECT_EQ(panel->GetLeftWing()->geometry(), c.leftWing);
            EXPECT_EQ(panel->GetRightWing()->geometry(), c.rightWing);
        }
        ASSERT_EQ(layouts.size(), 1u);
        EXPECT_EQ(layouts[0].size, c.size);
        // The second signal argument is the keyboard's corner in panel coordinates, so it moves
        // with the frame and the left wing.
        EXPECT_EQ(layouts[0].fixed, c.keyboard.topLeft());
        EXPECT_FALSE(panel->IsLayoutDirty());
    }
}

// The width is that of the whole row, 480 + 2 * 40 = 560, not of the keyboard alone. The height
// stays 50, which with the 20 above it gives the top panel's 70.
TEST_F(PanelFixture, TheChoiceBarTakesTheRowsWidthAndKeepsItsOwnHeight) {
    panel->SetWingsVisible(true, true);
    ZvChoiceWidget* choice = panel->GetChoiceWidget();
    EXPECT_EQ(choice->preferredWidth(), 560);
    EXPECT_EQ(choice->minimumWidth(), 560);
    EXPECT_EQ(choice->effectiveSizeHint(Qt::PreferredSize).height(), 50);
    EXPECT_EQ(panel->GetChoiceBarSwitcher()->preferredSize(), QSizeF(560, 50));
    EXPECT_EQ(panel->GetTopPanel()->GetPreferredHeight(), 70);
}

TEST_F(PanelFixture, AKeyboardOfNoSizeGivesThePanelTheTopPanelsHeightOnly) {
    // Before the engine runs the keyboard has no size; working out the size must not recurse.
    panel->GetKeyboardAdapter()->Resize(0, 0);
    panel->InvalidateLayout(true, true);
    EXPECT_EQ(panel->effectiveSizeHint(Qt::PreferredSize), QSizeF(0, 70));
    // Exactly one signal shows that the size was settled in a single pass.
    ASSERT_EQ(layouts.size(), 1u);
}

// Setting a value that already holds must neither lay out nor leave a layout pending, even when an
// immediate one is asked for. The fixture starts with frame and wings hidden and the switcher
// already in the choice bar's place.
TEST_F(PanelFixture, UnchangedSettingsAndTheSameBarWidgetChangeNothing) {
    ASSERT_FALSE(panel->IsLayoutDirty());
    panel->SetFrameVisible(false, true);
    panel->SetWingsVisible(false, true);
    panel->SetBarWidget(KeyboardPanelWidget::kChoiceBar, panel->GetChoiceBarSwitcher(), true);
    EXPECT_TRUE(layouts.empty());
    EXPECT_FALSE(panel->IsLayoutDirty());
    EXPECT_EQ(panel->GetBarWidget(KeyboardPanelWidget::kChoiceBar), panel->GetChoiceBarSwitcher());
}

// A bar 30 high raises the panel from 270 to 300 and pushes the keyboard from y = 70 to 100.
// Removing it brings both back.
TEST_F(PanelFixture, ABarAddedAndRemovedRelaysTheTopPanel) {
    auto* tip = new QGraphicsWidget();
    tip->setPreferredHeight(30);
    panel->SetBarWidget(QStringLiteral("notifybar"), tip, true);
    EXPECT_EQ(panel->GetBarWidget(QStringLiteral("notifybar")), tip);
    EXPECT_EQ(tip->preferredWidth(), 480) << "other bars take the row's width";
    ASSERT_EQ(layouts.size(), 1u);
    EXPECT_EQ(layouts[0].size, QSizeF(480, 300));
    EXPECT_EQ(AdapterRect(), QRectF(0, 100, 480, 200));

    // RemoveBar destroys the widget as well as detaching it, so a caller must not use its own
    // pointer afterwards. The QPointer turns null when that happens.
    QPointer<QGraphicsWidget> gone(tip);
    panel->RemoveBar(QStringLiteral("notifybar"), true);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(panel->GetBarWidget(QStringLiteral("notifybar")), nullptr);
    EXPECT_EQ(AdapterRect(), QRectF(0, 70, 480, 200));
    // The operations on a name without a bar answer nothing and do nothing.
    EXPECT_FALSE(panel->IsBarShown(QStringLiteral("none")));
    panel->ShowBar(QStringLiteral("none"), true, true);
    panel->CancelBarAutoHide(QStringLiteral("none"));
    panel->RemoveBar(QStringLiteral("none"), true);
}

// Asking for an immediate layout does not override being hidden: the new frame setting is kept,
// but geometry and signals wait until the panel is shown.
TEST_F(PanelFixture, AHiddenPanelKeepsItsLayoutPendingUntilShown) {
    panel->hide();
    panel->SetFrameVisible(true, true);
    panel->ApplyPendingLayout();
    EXPECT_TRUE(layouts.empty());
    EXPECT_TRUE(panel->IsLayoutDirty());
    EXPECT_EQ(AdapterRect(), QRectF(0, 70, 480, 200)) << "the old layout stands";

    panel->show();
    panel->ApplyPendingLayout();
    ASSERT_EQ(layouts.size(), 1u);
    EXPECT_EQ(layouts[0].size, QSizeF(496, 278));
    EXPECT_EQ(AdapterRect(), QRectF(8, 70, 480, 200));
    panel->ApplyPendingLayout();
    EXPECT_EQ(layouts.size(), 1u) << "nothing pending any more";
}

// The reported position is the panel's position at the press plus the finger's travel in scene
// coordinates. First drag: (0, 400) + (130 - 100, 480 - 500) = (30, 380).
TEST_F(PanelFixture, AWingDragMovesThePanelByTheFingersTravel) {
    panel->SetWingsVisible(true, true);
    panel->setPos(0, 400);
    ZvWingWidget* left = panel->GetLeftWing();
    ZvWingWidget* right = panel->GetRightWing();
    emit left->OnPress(QPointF(10, 100), QPointF(100, 500));
    panel->setPos(5, 5);  // the press remembered where the panel was
    // One drag runs at a time. Had this press taken over, the next move would have been measured
    // from (5, 5) and (600, 300).
    emit right->OnPress(QPointF(10, 10), QPointF(600, 300));
    emit left->OnMove(QPointF(40, 80), QPointF(130, 480));
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0], QPointF(30, 380)) << "the second wing's press is ignored";
    emit left->OnRelease(QPointF(40, 80), QPointF(130, 480));
    emit left->OnMove(QPointF(40, 80), QPointF(140, 480));
    EXPECT_EQ(drags.size(), 1u) << "no drag after the release";

    // The panel is still at (5, 5), because it only reports a drag and leaves the moving to
    // whoever listens. So the result is (5 - 10, 5 + 20) = (-5, 25).
    emit right->OnPress(QPointF(10, 10), QPointF(600, 300));
    emit right->OnMove(QPointF(10, 10), QPointF(590, 320));
    ASSERT_EQ(drags.size(), 2u);
    EXPECT_EQ(drags[1], QPointF(-5, 25)) << "a new drag from the panel's place at its press";
}

TEST_F(PanelFixture, ChoiceTapsReachTheEngineFromTheCurrentChoiceWidgetOnly) {
    ZvChoiceWidget* first = panel->GetChoiceWidget();
    ASSERT_NE(first, nullptr);
    emit first->OnClickItem(3);
    emit first->OnLongPressItem(5);
    EXPECT_EQ(engine->said, (std::vector<std::string>{"select 3", "long 5"}));

    // Replacing the shown widget does not destroy the first one. It can still emit, but its tap 7
    // must no longer reach the engine.
    ZvChoiceWidget* second = panel->CreateChoiceWidget();
    panel->ShowInChoiceBar(second, true);
    EXPECT_EQ(panel->GetChoiceWidget(), second);
    engine->said.clear();
    emit first->OnClickItem(7);
    emit second->OnClickItem(8);
    EXPECT_EQ(engine->said, (std::vector<std::string>{"select 8"}));

    context->SetEngine(nullptr);
    emit second->OnClickItem(9);  // no engine: nothing, no crash
}

// The clicks are handed on through the event loop, not called directly: both counters are still 0
// right after the signals and become 1 after one pass.
TEST_F(PanelFixture, EachButtonReachesTheContextOnceAfterALoopPass) {
    emit panel->GetHideButton()->OnClick();
    emit panel->GetPanelObject()->OnClick();
    EXPECT_EQ(context->closeGestures, 0);
    EXPECT_EQ(context->orientationToggles, 0);
    ASSERT_TRUE(SpinPastPostedEvents());
    EXPECT_EQ(context->closeGestures, 1);
    EXPECT_EQ(context->orientationToggles, 1);
    EXPECT_EQ(panel->GetLeftWing()->GetContent(), panel->GetHideButton());
    EXPECT_EQ(panel->GetRightWing()->GetContent(), panel->GetPanelObject());
}

// Counted references outlive the panel here. The panel has to take the adapter out of the scene
// and clear its parent, since a QGraphicsItem deletes its children and would otherwise destroy an
// object that is still counted.
TEST_F(PanelFixture, ThePanelGoesBeforeAKeyboardControlStillCounted) {
    RefPtr<ZvKeyboardControl> control = panel->GetKeyboardControl();
    RefPtr<ZvQGraphicsWidgetAdapter> adapter = panel->GetKeyboardAdapter();
    delete panel;
    panel = nullptr;
    EXPECT_EQ(adapter->scene(), nullptr);
    EXPECT_EQ(adapter->parentItem(), nullptr);
    EXPECT_FALSE(control->IsClosed());
    // The control is still open, so it must accept a call although its panel is gone.
    control->Invalidate();
    adapter.Release();
    control.Release();  // ASan: nothing freed twice, nothing read after it went
}

TEST_F(PanelFixture, DestroyingTheKeyboardControlClosesItAndTakesTheAdapterOut) {
    RefPtr<ZvKeyboardControl> control = panel->GetKeyboardControl();
    // Watched through a QPointer because a RefPtr would itself keep the adapter alive and hide
    // whether it had been released.
    QPointer<ZvQGraphicsWidgetAdapter> adapter(panel->GetKeyboardAdapter().Get());
    panel->DestroyKeyboardControl();
    EXPECT_TRUE(control->IsClosed());
    EXPECT_EQ(panel->GetKeyboardControl(), nullptr);
    EXPECT_EQ(panel->GetKeyboardAdapter(), nullptr);
    EXPECT_TRUE(adapter.isNull()) << "released by both";
    panel->InvalidateLayout(true, true);  // lays out without a keyboard
    ASSERT_FALSE(layouts.empty());
    EXPECT_EQ(layouts.back().size, QSizeF(0, 70));
}

// At 0.8 opacity the white behind adds 255 * 0.2 = 51, and a grey of 128 adds about 102, together
// 153. The strip is 8 wide, so the samples at x = 4, x = 491 and y = 274 fall near its middle.
TEST_F(PanelFixture, TheFrameRunsDownTheKeyboardRowAndOnlyWhileShown) {
    const QRgb white = qRgb(255, 255, 255);
    // Dark grey at 0.8 over the view's white.
    const QRgb frameGrey = qRgb(153, 153, 153);
    panel->SetFrameVisible(true, true);
    QImage image = GrabScene(scene, 496, 278);
    for (int y : {70, 150, 250}) {
        EXPECT_TRUE(NearColor(image.pixel(4, y), frameGrey)) << "left edge y " << y;
        EXPECT_TRUE(NearColor(image.pixel(491, y), frameGrey)) << "right edge y " << y;
        EXPECT_TRUE(NearColor(image.pixel(200, y), white)) << "the keyboard's own y " << y;
    }
    EXPECT_TRUE(NearColor(image.pixel(200, 274), frameGrey)) << "the bottom edge";
    // The choice bar starts hidden: the frame closes over the keyboard row.
    EXPECT_TRUE(NearColor(image.pixel(200, 66), frameGrey)) << "the top edge on the row";
    EXPECT_TRUE(NearColor(image.pixel(200, 40), white)) << "nothing over a hidden bar";

    // With the bar shown the top edge moves up by the bar's 50, from just above y = 70 to just
    // above y = 20. That is why the samples move from y = 66 to y = 16.
    panel->ShowChoiceBar(true, true);
    image = GrabScene(scene, 496, 278);
    EXPECT_TRUE(NearColor(image.pixel(200, 16), frameGrey)) << "the top edge over the bar";
    EXPECT_TRUE(NearColor(image.pixel(4, 40), frameGrey)) << "the left edge beside the bar";
    EXPECT_TRUE(NearColor(image.pixel(200, 5), white)) << "nothing above the visible bars";

    panel->SetFrameVisible(false, true);
    image = GrabScene(scene, 496, 268);
    EXPECT_TRUE(NearColor(image.pixel(4, 150), white));
    EXPECT_TRUE(NearColor(image.pixel(200, 16), white));
}

}  // namespace
