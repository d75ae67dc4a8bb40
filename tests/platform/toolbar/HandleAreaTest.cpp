/*
 * Tests the area that holds the toolbar and sits above whatever widgets it tracks. The fixture
 * puts the area and two plain widgets into one scene; the tests then show, hide, move or delete
 * those widgets and read the area's position. The last test drives a stroke through a real view,
 * to follow a flick from the handle to the area's own signal.
 */
#include <gmock/gmock.h>

#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QSignalSpy>
#include <QTest>

#include "platform/toolbar/HandleArea.h"
#include "platform/toolbar/Toolbar.h"
#include "platform/windows/RegionTracker.h"
#include "support/platform/FlickStroke.h"

namespace {

using zorvo::FlickStroke;

// An area 60 high over a toolbar, in a scene with two widgets it may track.
class HandleAreaTest : public ::testing::Test {
protected:
    HandleAreaTest() {
        scene_.setSceneRect(0, 0, 800, 600);
        scene_.addItem(area_);
        // Equal minimum and maximum sizes pin the height at 60, which the expected positions below
        // subtract from a widget's top.
        area_->setMinimumSize(800, 60);
        area_->setMaximumSize(800, 60);
        area_->resize(800, 60);
        for (QGraphicsWidget* widget : {lower_, upper_}) {
            scene_.addItem(widget);
            widget->resize(800, 10);
        }
        lower_->setPos(0, 300);
        upper_->setPos(0, 250);
    }

    QGraphicsScene scene_;
    // The toolbar is declared before the area because the area's initializer uses it. The scene
    // owns the area and the two widgets once they are added, and the toolbar goes with the area as
    // its child.
    MImToolbarZorvo* toolbar_ = new MImToolbarZorvo;
    SharedHandleArea* area_ = new SharedHandleArea(toolbar_);
    QGraphicsWidget* lower_ = new QGraphicsWidget;
    QGraphicsWidget* upper_ = new QGraphicsWidget;
};

TEST_F(HandleAreaTest, BuiltHiddenAroundTheToolbarAndRegistered) {
    EXPECT_EQ(area_->objectName(), "SharedHandleArea");
    EXPECT_FALSE(area_->isVisible());
    EXPECT_EQ(area_->handle()->objectName(), "InvisibleHandle");
    // The area itself is hidden, so isVisible() would be false for every child; isVisibleTo() asks
    // for the child's own setting.
    EXPECT_FALSE(area_->handle()->isVisibleTo(area_));
    EXPECT_EQ(area_->zeroSizeWidget()->objectName(), "zeroSizeInvisibleHandle");
    EXPECT_EQ(area_->zeroSizeWidget()->maximumSize(), QSizeF(0, 0));
    EXPECT_TRUE(area_->zeroSizeWidget()->isVisibleTo(area_));
    auto* layout = static_cast<QGraphicsLinearLayout*>(area_->layout());
    ASSERT_EQ(layout->count(), 2);
    EXPECT_EQ(layout->itemAt(0), area_->zeroSizeWidget());
    EXPECT_EQ(layout->itemAt(1), toolbar_);
    EXPECT_EQ(toolbar_->parentItem(), area_);
    const RegionTrackerPrivate& tracker = RegionTracker::instance().GetPrivate();
    EXPECT_TRUE(tracker.screenRegion.Holds(area_));
    EXPECT_TRUE(tracker.inputMethodArea.Holds(area_));
    area_->setInputMethodMode(2);
    EXPECT_EQ(area_->inputMethodMode(), 2);
}

// The area sits right above the topmost visible tracked widget; with none visible it stays.
TEST_F(HandleAreaTest, TheAreaFollowsTheTopmostVisibleTrackedWidget) {
    area_->show();
    area_->setPos(5, 5);
    area_->updatePosition();
    EXPECT_EQ(area_->pos(), QPointF(5, 5)) << "nothing tracked";
    area_->trackWidget(nullptr);
    // The lower widget's top is at 300, so the area goes to 300 - 60 = 240. The upper one at 250
    // then wins with 190, until it is hidden.
    area_->trackWidget(lower_);
    EXPECT_EQ(area_->pos(), QPointF(0, 240));
    area_->trackWidget(upper_);
    EXPECT_EQ(area_->pos(), QPointF(0, 190));
    upper_->hide();
    EXPECT_EQ(area_->pos(), QPointF(0, 240));
    lower_->setY(400);
    EXPECT_EQ(area_->pos(), QPointF(0, 340));
    lower_->hide();
    EXPECT_EQ(area_->pos(), QPointF(0, 340)) << "all hidden: it stays";

    upper_->show();
    // Deleting a widget takes it out of the scene at once, so the area must not touch its old
    // pointer when it next looks for the topmost one.
    delete lower_;
    EXPECT_EQ(area_->pos(), QPointF(0, 190)) << "a destroyed widget is skipped";
}

TEST_F(HandleAreaTest, AMoveWithinTheToleranceIsNotMade) {
    area_->trackWidget(upper_);
    // The area belongs at (0, 190). An offset of 0.000008 is left alone, while 0.00002 is
    // corrected. The spies start after setPos(), so they count only moves made by
    // updatePosition().
    area_->setPos(0.000004, 190.000008);
    QSignalSpy xMoves(area_, &QGraphicsObject::xChanged);
    QSignalSpy yMoves(area_, &QGraphicsObject::yChanged);
    area_->updatePosition();
    EXPECT_EQ(area_->pos(), QPointF(0.000004, 190.000008));
    EXPECT_EQ(xMoves.size() + yMoves.size(), 0);
    area_->setPos(0, 190.00002);
    area_->updatePosition();
    EXPECT_EQ(area_->pos(), QPointF(0, 190));
}

// A finished flick up on the handle is the area's flickUp.
TEST_F(HandleAreaTest, AFlickUpOnTheHandleIsTheAreas) {
    QGraphicsView view(&scene_);
    view.setFrameStyle(0);
    view.resize(800, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    area_->show();
    area_->setPos(0, 400);
    // The handle is built hidden and without a useful size here, so the test shows it, spreads it
    // over the area and raises it above the toolbar to receive the press.
    area_->handle()->show();
    area_->handle()->setGeometry(0, 0, 800, 60);
    area_->handle()->setZValue(1);
    QSignalSpy up(area_, &SharedHandleArea::flickUp);
    QSignalSpy others(area_, &SharedHandleArea::flickLeft);
    FlickStroke stroke(view, 0);
    stroke.Press(view.mapFromScene(400, 420));
    // Six steps of 40 px at 16 ms make 240 px up in 96 ms, long and quick enough to finish.
    stroke.Move(0, -40, 6, 16);
    stroke.Release();
    ASSERT_EQ(up.size(), 1);
    EXPECT_EQ(others.size(), 0);
}

}  // namespace
