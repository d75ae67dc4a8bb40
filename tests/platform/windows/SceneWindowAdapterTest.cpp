/*
 * Exercises ZvMSceneWindowAdapter, a reference-counted graphics item that stands between the scene
 * and a control. In one direction the tests call its window operations and read back the item's Qt
 * properties; in the other they send paint, window, mouse and touch events and read what a
 * RecordingControl attached to the adapter has noted. Input tests go through a real MWindow
 * viewport, so positions are mapped from the view to the adapter. State changes of a scene window
 * finish in the event loop and need a spin before they can be checked.
 */
#include <gmock/gmock.h>

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSizePolicy>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "WindowsTestSupport.h"
#include "platform/sdk/touch/MSceneManager.h"
#include "platform/sdk/touch/MWindow.h"
#include "platform/windows/SceneWindowAdapter.h"
#include "support/ui/EventLoop.h"

namespace {

using testing::ElementsAre;
using zorvo::test::RecordingControl;

using AdapterRef = RefPtr<ZvMSceneWindowAdapter>;

TEST(SceneWindowAdapterTest, AFreshAdapterIsResizableTakesNoFocusAndIsAPanel) {
    AdapterRef adapter(new ZvMSceneWindowAdapter);
    EXPECT_TRUE(adapter->IsSizeFlexible());
    EXPECT_EQ(adapter->GetRequestedSize(), QSize(0, 0));
    // Mode 1 is the starting mode: it goes with no focus policy and the panel flag checked below.
    EXPECT_EQ(adapter->GetFocusMode(), 1);
    EXPECT_EQ(adapter->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(adapter->flags() & QGraphicsItem::ItemIsFocusable);
    EXPECT_TRUE(adapter->flags() & QGraphicsItem::ItemIsPanel);
    EXPECT_FALSE(adapter->isActive());
    EXPECT_TRUE(adapter->isManagedManually());
    EXPECT_FALSE(adapter->ownedByLayout());
    EXPECT_EQ(adapter->cacheMode(), QGraphicsItem::DeviceCoordinateCache);
    EXPECT_EQ(adapter->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    // Qt's largest widget size, which means that no upper limit is set.
    EXPECT_EQ(adapter->maximumSize(), QSizeF(16777215, 16777215));
    // Unlike a plain scene window it takes the mouse, for its control.
    EXPECT_NE(adapter->acceptedMouseButtons(), Qt::NoButton);
    EXPECT_FALSE(adapter->IsVisible());
}

// The switch has to work both ways: going back to mode 1 must restore the panel flag and the focus
// policy, not just leave mode 0. The adapter is in no scene here, and isActive still answers true
// in mode 0.
TEST(SceneWindowAdapterTest, FocusModeZeroTakesFocusAndIsNoPanel) {
    AdapterRef adapter(new ZvMSceneWindowAdapter);
    adapter->SetFocusMode(0);
    EXPECT_EQ(adapter->focusPolicy(), Qt::StrongFocus);
    EXPECT_FALSE(adapter->flags() & QGraphicsItem::ItemIsPanel);
    EXPECT_TRUE(adapter->isActive());
    adapter->SetFocusMode(1);
    EXPECT_EQ(adapter->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(adapter->flags() & QGraphicsItem::ItemIsPanel);
}

// A fixed adapter has its minimum and maximum pinned to the requested 120 x 40, so a layout can't
// stretch it. A resizable one takes the same request as preferred size only and leaves the limits
// open.
TEST(SceneWindowAdapterTest, SizeLimitsFollowTheRequestedSizeWhenFixed) {
    const struct {
        const char* name;
        bool resizable;
        QSizePolicy::Policy policy;
        QSizeF minimum;
        QSizeF maximum;
    } rows[] = {
        {"resizable", true, QSizePolicy::Preferred, {0, 0}, {16777215, 16777215}},
        {"fixed", false, QSizePolicy::Fixed, {120, 40}, {120, 40}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        AdapterRef adapter(new ZvMSceneWindowAdapter);
        adapter->SetSizeFlexible(row.resizable);
        adapter->Resize(120, 40);
        EXPECT_EQ(adapter->sizePolicy().horizontalPolicy(), row.policy);
        EXPECT_EQ(adapter->sizePolicy().verticalPolicy(), row.policy);
        EXPECT_EQ(adapter->minimumSize(), row.minimum);
        EXPECT_EQ(adapter->maximumSize(), row.maximum);
        EXPECT_EQ(adapter->preferredSize(), QSizeF(120, 40));
        EXPECT_EQ(adapter->GetSize(), QSize(120, 40));
    }
}

// A layout changed the size meanwhile: asking for the size already asked for resizes again.
TEST(SceneWindowAdapterTest, ResizingToTheRequestedSizeStillResizes) {
    AdapterRef adapter(new ZvMSceneWindowAdapter);
    adapter->Resize(100, 50);
    // Goes round Resize, so the requested size is still 100 x 50 while the real one is 80 x 30.
    // Skipping a request equal to the stored one would leave the adapter at the wrong size.
    adapter->setGeometry(0, 0, 80, 30);
    ASSERT_EQ(adapter->GetSize(), QSize(80, 30));
    adapter->Resize(100, 50);
    EXPECT_EQ(adapter->GetSize(), QSize(100, 50));

    adapter->SetSizeFlexible(false);
    // The same trap for the limits of a fixed adapter: Resize must pin them again even though the
    // requested size hasn't changed.
    adapter->setMinimumSize(10, 10);
    adapter->Resize(100, 50);
    EXPECT_EQ(adapter->minimumSize(), QSizeF(100, 50));
}

TEST(SceneWindowAdapterTest, GeometryAnswersInTheWindowsAndTheParentsTerms) {
    QGraphicsScene scene;
    AdapterRef adapter(new ZvMSceneWindowAdapter);
    scene.addItem(adapter.Get());
    adapter->SetGeometry({10, 20, 110, 70});
    const auto edges = [](const ZVRect& r) {
        return std::array<int, 4>{r.left, r.top, r.right, r.bottom};
    };
    // In its own terms the window starts at 0,0 and spans 110 - 10 by 70 - 20, so 100 x 50. The
    // two calls below keep the offset.
    EXPECT_EQ(edges(adapter->GetGeometry()), (std::array<int, 4>{0, 0, 100, 50}));
    EXPECT_EQ(edges(adapter->GetScreenRect()), (std::array<int, 4>{10, 20, 110, 70}));
    EXPECT_EQ(edges(adapter->GetScreenGeometry()), (std::array<int, 4>{10, 20, 110, 70}));
    adapter->SetPos(5, 6);
    EXPECT_EQ(adapter->pos(), QPointF(5, 6));
    scene.removeItem(adapter.Get());
}

// Painting outside the toolkit's paint hands out nothing; inside it the nested levels share one
// context over the toolkit's painter, clearing off, released by the outermost end.
TEST(SceneWindowAdapterTest, PaintBracketsShareOneContextOnlyDuringThePaint) {
    AdapterRef adapter(new ZvMSceneWindowAdapter);
    RecordingControl control(adapter.Get());
    adapter->Resize(40, 20);
    EXPECT_FALSE(adapter->BeginPaint());
    adapter->EndPaint();
    EXPECT_EQ(adapter->GetPaintDepth(), 0);
    // The depth must stop at zero; a negative one would throw off the pairing of later brackets.
    adapter->EndPaint();  // an end without a begin
    EXPECT_EQ(adapter->GetPaintDepth(), 0);

    control.draw = [](ZvDrawContext& surface) { surface.FillRect({0, 0, 40, 20}, 0xffff0000); };
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter sits in a scope of its own so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&image);
        adapter->paint(&painter, nullptr);
    }
    EXPECT_TRUE(control.painted);
    EXPECT_TRUE(control.shared);
    // With clearing on, a control would wipe what the toolkit's painter has already drawn beneath
    // it.
    EXPECT_FALSE(control.clearing);
    EXPECT_EQ(control.paintSize, QSize(40, 20));
    EXPECT_EQ(image.pixel(20, 10), qRgba(255, 0, 0, 255));
    // Released: a bracket opened now hands out nothing.
    EXPECT_FALSE(adapter->BeginPaint());
    adapter->EndPaint();
}

TEST(SceneWindowAdapterTest, TheIntOperationsDoNothing) {
    AdapterRef adapter(new ZvMSceneWindowAdapter);
    RecordingControl control(adapter.Get());
    adapter->NotifyReady(7);
    adapter->SetHostFlag(3);
    adapter->NotifyPrimaryTouch(true);
    EXPECT_TRUE(control.log.empty());
}

TEST(SceneWindowAdapterTest, VisibleWhileAppearingAndNoLongerWhileDisappearing) {
    MWindow window;
    window.resize(200, 100);
    AdapterRef adapter(new ZvMSceneWindowAdapter);
    RecordingControl control(adapter.Get());
    window.scene()->addItem(adapter.Get());
    // The state is Appearing at once and Appeared after the loop has run, but IsVisible is already
    // true in between. Hiding mirrors this: IsVisible turns false at once, while the item itself
    // is hidden only after the spin.
    adapter->SetVisible(true);
    EXPECT_EQ(adapter->sceneWindowState(), MSceneWindow::Appearing);
    EXPECT_TRUE(adapter->IsVisible());
    zorvo::SpinPastPostedEvents();
    EXPECT_EQ(adapter->sceneWindowState(), MSceneWindow::Appeared);
    adapter->SetVisible(false);
    EXPECT_EQ(adapter->sceneWindowState(), MSceneWindow::Disappearing);
    EXPECT_FALSE(adapter->IsVisible());
    zorvo::SpinPastPostedEvents();
    EXPECT_FALSE(adapter->isVisible());
    // Kept when it disappeared.
    EXPECT_EQ(adapter->scene(), window.scene());
    // The scene's polish of a newly added item repeats its show event.
    std::vector<std::string> changes = control.log;
    // Collapses neighbouring repeats only: show, show, hide becomes show, hide, while a show
    // coming after the hide would remain and fail the check.
    changes.erase(std::unique(changes.begin(), changes.end()), changes.end());
    EXPECT_THAT(changes, ElementsAre("show", "hide"));
}

TEST(SceneWindowAdapterTest, WindowEventsReachTheControl) {
    QGraphicsScene scene;
    AdapterRef adapter(new ZvMSceneWindowAdapter);
    RecordingControl control(adapter.Get());
    scene.addItem(adapter.Get());
    adapter->SetGeometry({10, 20, 110, 70});
    // Fractions are cut off, not rounded: 30.7 is reported as 30.
    adapter->setPos(30.7, 40.2);
    EXPECT_THAT(control.log, ElementsAre("at 10,20", "resize 100x50", "at 30,40"));
}

// Presses, drags and releases through a view: a move passes only the current point, a double
// click nothing.
TEST(SceneWindowAdapterTest, MouseInputReachesTheControlAsTouches) {
    MWindow window;
    window.resize(300, 200);
    AdapterRef adapter(new ZvMSceneWindowAdapter);
    RecordingControl control(adapter.Get());
    // The adapter's corner at (50, 40) is taken off each viewport point: the press at (60, 50)
    // becomes 10,10 and the last drag to (90, 65) becomes 40,25.
    adapter->SetGeometry({50, 40, 250, 140});
    adapter->appear(window.scene());
    QWidget* viewport = window.viewport();
    zorvo::test::Press(viewport, QPoint(60, 50));
    zorvo::test::Drag(viewport, QPoint(70, 55));
    zorvo::test::Drag(viewport, QPoint(90, 65));
    zorvo::test::Release(viewport, QPoint(90, 65));
    zorvo::test::SendMouse(viewport, QEvent::MouseButtonDblClick, QPoint(90, 65), Qt::LeftButton,
                           Qt::LeftButton);
    zorvo::test::Release(viewport, QPoint(90, 65));
    const std::vector<std::string> touches = control.Touches();
    // An assertion and not an expectation, because the iterator range below needs four entries to
    // exist.
    ASSERT_GE(touches.size(), 4u);
    EXPECT_THAT(std::vector<std::string>(touches.begin(), touches.begin() + 4),
                ElementsAre("down 10,10", "move 20,15", "move 40,25", "up 40,25"));
    // The double click counts as a press of its own, never as a double click.
    for (size_t i = 4; i < touches.size(); ++i) {
        EXPECT_THAT(touches[i], testing::AnyOf("down 40,25", "up 40,25"));
    }
}

TEST(SceneWindowAdapterTest, TouchModeTakesTouchEvents) {
    MWindow window;
    window.resize(300, 200);
    AdapterRef adapter(new ZvMSceneWindowAdapter);
    RecordingControl control(adapter.Get());
    // Set before the adapter appears, so that it accepts touch events by the time the first one is
    // sent.
    adapter->SetTouchMode(true);
    EXPECT_TRUE(adapter->acceptTouchEvents());
    adapter->SetGeometry({50, 40, 250, 140});
    adapter->appear(window.scene());
    QWidget* viewport = window.viewport();
    zorvo::test::SendTouch(viewport, QEvent::TouchBegin, QPoint(60, 50));
    zorvo::test::SendTouch(viewport, QEvent::TouchUpdate, QPoint(80, 60));
    zorvo::test::SendTouch(viewport, QEvent::TouchEnd, QPoint(80, 60));
    // Three events give three entries, so no mouse event made from the touch may be passed on as
    // well.
    EXPECT_THAT(control.Touches(), ElementsAre("down 10,10", "move 30,20", "up 30,20"));
    adapter->SetTouchMode(false);
    EXPECT_FALSE(adapter->acceptTouchEvents());
}

// Counted and an item at once: the last reference takes it out of its scene.
TEST(SceneWindowAdapterTest, TheLastReferenceDeletesItAndItLeavesItsScene) {
    QGraphicsScene scene;
    AdapterRef adapter(new ZvMSceneWindowAdapter);
    QPointer<ZvMSceneWindowAdapter> watch(adapter.Get());
    scene.addItem(adapter.Get());
    // A second counted reference, through another type, to the same object: releasing the first
    // must not delete it.
    ZvWidgetRef asWidget(adapter.Get());
    adapter.Release();
    EXPECT_TRUE(watch);
    asWidget.Release();
    // QPointer turns null when its object is destroyed, so this observes the deletion without
    // holding a reference.
    EXPECT_FALSE(watch);
    EXPECT_TRUE(scene.items().isEmpty());
}

}  // namespace
