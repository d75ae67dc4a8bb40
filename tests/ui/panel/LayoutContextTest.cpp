/*
 * Tests how a layout context describes its screen and how it turns item coordinates into global
 * ones. The mapping has three outcomes: coordinates of the root item where the layout has one,
 * otherwise screen coordinates through a view that shows the item's scene, otherwise scene
 * coordinates. The screen itself is either given by the test or measured from the application's
 * primary screen.
 */
#include <gtest/gtest.h>

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QScreen>

#include "ui/panel/LayoutContext.h"
#include "ui/util/Screen.h"

namespace {

RefPtr<ZvLayoutContextDesktop> Desktop(int width, int height, int dpi = 100) {
    ZvScreenSpec screen;
    // Left, top, right and bottom; with the origin at 0,0 the last two equal the width and the
    // height.
    screen.rect = {0, 0, width, height};
    screen.dpiX = dpi;
    screen.dpiY = dpi;
    return new ZvLayoutContextDesktop(screen);
}

// A rectangle item whose bounding rectangle is its rectangle (no pen around it).
QGraphicsRectItem* RectItem(qreal width, qreal height, QGraphicsItem* parent = nullptr) {
    // The item belongs to its parent, or to the scene it is added to, so the tests do not delete
    // it.
    auto* item = new QGraphicsRectItem(0, 0, width, height, parent);
    // A pen would widen the bounding rectangle by half its width on each side and spoil the exact
    // comparisons.
    item->setPen(Qt::NoPen);
    return item;
}

// A desktop whose screen is an item, as a platform window's is.
class RootedLayout : public ZvLayoutContextDesktop {
public:
    explicit RootedLayout(QGraphicsItem* root) : root(root) {}
    QGraphicsItem* GetRootItem() override { return root; }

private:
    // Borrowed: the scene owns the item, and it must live as long as the layout is used.
    QGraphicsItem* root;
};

// The pixels per millimetre are cut down to a whole number: 100 / 25.4 is 3.94 and gives 3, while
// 254 / 25.4 is exactly 10.
TEST(LayoutContextTest, AGivenScreenGivesItsRectangleSizeOrientationAndResolution) {
    const struct {
        const char* name;
        int width;
        int height;
        int dpi;
        bool portrait;
        int wholePixelsPerMm;
    } rows[] = {
        {"landscape", 800, 480, 100, false, 3},
        {"portrait", 480, 800, 100, true, 3},
        {"square counts as portrait", 600, 600, 100, true, 3},
        {"254 dpi", 800, 480, 254, false, 10},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const RefPtr<ZvLayoutContextDesktop> layout = Desktop(row.width, row.height, row.dpi);
        const ZVRect rect = layout->GetScreenRect();
        EXPECT_EQ(rect.left, 0);
        EXPECT_EQ(rect.top, 0);
        EXPECT_EQ(rect.right, row.width);
        EXPECT_EQ(rect.bottom, row.height);
        EXPECT_EQ(layout->GetScreenSize(), QSize(row.width, row.height));
        EXPECT_EQ(layout->IsPortrait(), row.portrait);
        // GetDpi takes false for the horizontal and true for the vertical resolution.
        const ZvScreenMetrics metrics(float(layout->GetDpi(false)), float(layout->GetDpi(true)));
        EXPECT_EQ(metrics.wholePixelsPerMm, row.wholePixelsPerMm);
    }
}

TEST(LayoutContextTest, WithoutAGivenScreenThePrimaryScreenIsMeasured) {
    RefPtr<ZvLayoutContextDesktop> layout(new ZvLayoutContextDesktop());
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The test needs an application with a screen; without one it stops here, before the pointer
    // is used.
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(layout->GetScreenSize(), screen->geometry().size());
    EXPECT_EQ(layout->GetDpi(true), qRound(screen->physicalDotsPerInchY()));
    EXPECT_NE(layout->GetDesktop(), nullptr);
}

TEST(LayoutContextTest, WithARootItemItemsMapIntoTheRoot) {
    QGraphicsScene scene;
    auto* root = RectItem(800, 480);
    // This offset must not show in the results: they are relative to the root, so (1,2) in the
    // item becomes (31,42) and not (131,92).
    root->setPos(100, 50);
    scene.addItem(root);
    auto* item = RectItem(30, 40, root);
    item->setPos(30, 40);
    QGraphicsView view(&scene);  // a view does not matter while there is a root

    RefPtr<RootedLayout> layout(new RootedLayout(root));
    EXPECT_EQ(layout->MapPointToGlobal(item, QPointF(1, 2)), QPointF(31, 42));
    EXPECT_EQ(layout->ItemOriginToGlobal(item), QPointF(30, 40));
    EXPECT_EQ(layout->MapRectToGlobal(item, QRectF(1, 2, 10, 20)), QRectF(31, 42, 10, 20));
}

TEST(LayoutContextTest, WithoutAViewItemsMapToTheScene) {
    const RefPtr<ZvLayoutContextDesktop> layout = Desktop(800, 480);
    QGraphicsScene scene;
    auto* item = RectItem(30, 40);
    item->setPos(5, 6);
    scene.addItem(item);
    EXPECT_EQ(layout->GetView(item), nullptr);
    EXPECT_EQ(layout->MapPointToGlobal(item, QPointF(1, 2)), QPointF(6, 8));
    EXPECT_EQ(layout->ItemRectToGlobal(item), QRectF(5, 6, 30, 40));

    // An item in no scene and without a parent still maps by its own position: (7,7) + (1,1) =
    // (8,8).
    QGraphicsRectItem loose(0, 0, 10, 10);  // in no scene at all
    loose.setPos(7, 7);
    EXPECT_EQ(layout->GetView(&loose), nullptr);
    EXPECT_EQ(layout->MapPointToGlobal(&loose, QPointF(1, 1)), QPointF(8, 8));
}

TEST(LayoutContextTest, ThroughAShownViewItemsMapToTheScreenAtTheViewsScale) {
    const RefPtr<ZvLayoutContextDesktop> layout = Desktop(800, 480);
    QGraphicsScene scene(0, 0, 200, 150);
    auto* item = RectItem(30, 40);
    item->setPos(10, 20);
    scene.addItem(item);
    QGraphicsView view(&scene);
    view.setFrameShape(QFrame::NoFrame);
    // With the scene at the top left, no frame and no scroll bars, scene point 0,0 falls on the
    // view's own 0,0. The 200 x 150 scene at scale 2 fills the 400 x 300 view exactly.
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setGeometry(100, 50, 400, 300);
    view.scale(2, 2);
    view.show();
    ASSERT_EQ(layout->GetView(item), &view);

    // Read back from the view, since the window system may put the window somewhere other than
    // 100,50.
    const QPoint origin = view.mapToGlobal(QPoint(0, 0));
    // (10,20) + (1,2) is (11,22) in the scene, and doubled by the view's scale (22,44).
    EXPECT_EQ(layout->MapPointToGlobal(item, QPointF(1, 2)), QPointF(origin + QPoint(22, 44)));
    // The 30 x 40 item is 60 x 80 on the screen, not a pixel more.
    EXPECT_EQ(layout->ItemRectToGlobal(item),
              QRectF(QPointF(origin + QPoint(20, 40)), QSizeF(60, 80)));
    EXPECT_EQ(layout->WidgetOriginToGlobal(&view), origin);
}

}  // namespace
