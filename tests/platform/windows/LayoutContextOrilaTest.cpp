/*
 * Checks the layout context that turns points and rectangles by a window's orientation angle, maps
 * items into the anchor's surroundings and reports screen size and DPI. The turns depend on the
 * sides of the window's scene, so the tests set the window's size and angle first and compare with
 * coordinates worked out by hand. Item mapping is separate from the turns and depends on the
 * anchor's parent. The context does not own its window or anchor, and its answers after their
 * deletion are checked too.
 */
#include <gmock/gmock.h>

#include <QFont>
#include <QGraphicsScene>
#include <QGraphicsWidget>

#include <array>
#include <memory>

#include "platform/sdk/touch/MWindow.h"
#include "platform/windows/LayoutContextOrila.h"

namespace {

// Turns the rectangle into an array that gtest can compare and print, in the order left, top,
// right, bottom.
std::array<int, 4> Edges(const ZVRect& rect) {
    return {rect.left, rect.top, rect.right, rect.bottom};
}

// The point (10, 20) and the rectangle 0, 0, 100, 50 on an 854 x 480 scene at each angle: the
// window is as large as the scene is once turned.
TEST(LayoutContextOrilaTest, TurnsFollowTheWindowsAngle) {
    // With a scene W = 854 wide and H = 480 high, 270 degrees takes (x, y) to (H - y, x), so (10,
    // 20) becomes (460, 10). 90 degrees gives (y, W - x) = (20, 844), and 180 gives (W - x, H - y)
    // = (844, 460). Rectangles are put back in order after the turn: at 270 the left edge is 480 -
    // 50 = 430 and the right 480. The opposite columns swap the results of 90 and 270, while 0 and
    // 180 are their own opposites.
    const struct {
        M::OrientationAngle angle;
        QSize window;
        QPoint point;
        QPoint opposite;
        std::array<int, 4> rect;
        std::array<int, 4> oppositeRect;
        int orientation;
    } rows[] = {
        {M::Angle270, {480, 854}, {460, 10}, {20, 844}, {430, 0, 480, 100}, {0, 754, 50, 854}, 1},
        {M::Angle0, {854, 480}, {10, 20}, {10, 20}, {0, 0, 100, 50}, {0, 0, 100, 50}, 0},
        {M::Angle90, {480, 854}, {20, 844}, {460, 10}, {0, 754, 50, 854}, {430, 0, 480, 100}, 1},
        {M::Angle180,
         {854, 480},
         {844, 460},
         {844, 460},
         {754, 430, 854, 480},
         {754, 430, 854, 480},
         0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.angle);
        MWindow window;
        window.resize(row.window);
        window.setOrientationAngle(row.angle);
        window.show();  // a hidden window learns its size only when shown
        ZvLayoutContextOrila context(&window, nullptr);
        // The scene stays landscape even under a 480 x 854 window. The expected numbers all rest
        // on these sides, so the row stops here if they differ.
        ASSERT_EQ(window.scene()->sceneRect(), QRectF(0, 0, 854, 480));

        EXPECT_EQ(context.TransformPoint(QPoint(10, 20)), row.point);
        EXPECT_EQ(context.InverseTransformPoint(QPoint(10, 20)), row.opposite);
        EXPECT_EQ(Edges(context.TransformRect({0, 0, 100, 50})), row.rect);
        EXPECT_EQ(Edges(context.InverseTransformRect({0, 0, 100, 50})), row.oppositeRect);
        EXPECT_EQ(context.GetOrientation(), row.orientation);
        EXPECT_EQ(context.IsPortrait(), row.orientation == 1);
        // The screen rectangle and size are the scene's and do not turn with the angle; the
        // orientation value alone tells portrait from landscape.
        EXPECT_EQ(Edges(context.GetScreenRect()), (std::array<int, 4>{0, 0, 854, 480}));
        EXPECT_EQ(context.GetScreenSize(), QSize(854, 480));
        EXPECT_EQ(context.GetScene(), window.scene());
        EXPECT_EQ(context.GetDesktop(), nullptr);
        EXPECT_EQ(context.GetDpi(false), window.logicalDpiX());
        EXPECT_EQ(context.GetDpi(true), window.logicalDpiY());
    }
}

// The opposite turn undoes a turn only on a square scene.
TEST(LayoutContextOrilaTest, TheOppositeTurnUndoesATurnOnASquareSceneOnly) {
    const struct {
        // Both turns use the same scene sides. On 854 x 480, (10, 20) goes to (460, 10) and
        // returns as (10, 854 - 460) = (10, 394). On 500 x 500 it goes to (480, 10) and returns as
        // (10, 500 - 480) = (10, 20).
        QSize window;
        QPoint back;
    } rows[] = {{{480, 854}, {10, 394}}, {{500, 500}, {10, 20}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.window.height());
        MWindow window;
        window.resize(row.window);
        window.setOrientationAngle(M::Angle270);
        window.show();
        ZvLayoutContextOrila context(&window, nullptr);
        EXPECT_EQ(context.InverseTransformPoint(context.TransformPoint(QPoint(10, 20))), row.back);
    }
}

TEST(LayoutContextOrilaTest, TheSceneSidesRoundToWholePixels) {
    MWindow window;
    window.resize(854, 480);
    window.setOrientationAngle(M::Angle180);
    // The sides round up to 854 and 480, which gives 854 - 10 = 844 and 480 - 20 = 460. Cutting
    // off the fractions would make both results one less.
    window.scene()->setSceneRect(0, 0, 853.5, 479.5);
    ZvLayoutContextOrila context(&window, nullptr);
    EXPECT_EQ(context.TransformPoint(QPoint(10, 20)), QPoint(844, 460));
    EXPECT_EQ(Edges(context.TransformRect({0, 0, 100, 50})),
              (std::array<int, 4>{754, 430, 854, 480}));
}

TEST(LayoutContextOrilaTest, WithoutAWindowItAnswersEmptyAndTheDesktopsDpi) {
    ZvLayoutContextDesktop desktop;
    auto window = std::make_unique<MWindow>();
    window->resize(854, 480);
    ZvLayoutContextOrila gone(window.get(), nullptr);
    // Deleted after the context was built on it, so the context has to notice the loss. From then
    // on it must answer like one that never had a window, passing points and rectangles through
    // unchanged.
    window.reset();
    ZvLayoutContextOrila none(nullptr, nullptr);
    for (ZvLayoutContextOrila* context : {&none, &gone}) {
        SCOPED_TRACE(context == &none ? "none" : "deleted");
        EXPECT_EQ(Edges(context->GetScreenRect()), (std::array<int, 4>{0, 0, 0, 0}));
        EXPECT_EQ(context->GetScreenSize(), QSize(0, 0));
        EXPECT_EQ(context->GetOrientation(), 0);
        EXPECT_FALSE(context->IsPortrait());
        EXPECT_EQ(context->GetScene(), nullptr);
        EXPECT_EQ(context->GetRootItem(), nullptr);
        EXPECT_EQ(context->GetDpi(false), desktop.GetDpi(false));
        EXPECT_EQ(context->GetDpi(true), desktop.GetDpi(true));
        EXPECT_EQ(context->TransformPoint(QPoint(10, 20)), QPoint(10, 20));
        EXPECT_EQ(Edges(context->TransformRect({1, 2, 3, 4})), (std::array<int, 4>{1, 2, 3, 4}));
    }
}

// Items map into the coordinates of the anchor's parent item, or into the scene's when the anchor
// has none; never through the window to the screen, although the window shows the scene.
TEST(LayoutContextOrilaTest, MappingsStopAtTheAnchorsParent) {
    MWindow window;
    window.resize(854, 480);
    // Moved off the screen's origin so that a mapping through the window would show up as an extra
    // offset.
    window.move(300, 200);
    window.show();
    QGraphicsWidget* root = new QGraphicsWidget;
    root->setPos(100, 200);
    window.scene()->addItem(root);
    auto* anchor = new QGraphicsWidget(root);
    anchor->setPos(10, 20);
    auto* item = new QGraphicsWidget(anchor);
    item->setPos(5, 5);

    ZvLayoutContextOrila context(&window, anchor);
    EXPECT_EQ(context.GetRootItem(), root);
    // The offsets of item and anchor add up to (1 + 5 + 10, 1 + 5 + 20) = (16, 26). The root's own
    // position is left out, as the result is in the root's coordinates.
    EXPECT_EQ(context.MapPointToGlobal(item, QPointF(1, 1)), QPointF(16, 26));
    EXPECT_EQ(context.MapRectToGlobal(item, QRectF(0, 0, 10, 4)), QRectF(15, 25, 10, 4));
    // A turned item: the bounding rectangle of the mapped corners.
    item->setRotation(90);
    // The quarter turn takes (x, y) to (-y, x), so the corners span -4 to 0 across and 0 to 10
    // down. Adding the item's offset of (15, 25) gives 11, 25 with the sides swapped to 4 x 10.
    EXPECT_EQ(context.MapRectToGlobal(item, QRectF(0, 0, 10, 4)), QRectF(11, 25, 4, 10));
    item->setRotation(0);

    // With no parent item the result is in scene coordinates, so the root's (100, 200) now counts:
    // (16, 26) becomes (116, 226).
    auto* topAnchor = new QGraphicsWidget;
    window.scene()->addItem(topAnchor);
    ZvLayoutContextOrila top(&window, topAnchor);
    EXPECT_EQ(top.GetRootItem(), nullptr);
    EXPECT_EQ(top.MapPointToGlobal(item, QPointF(1, 1)), QPointF(116, 226));
    EXPECT_EQ(top.MapRectToGlobal(item, QRectF(0, 0, 10, 4)), QRectF(115, 225, 10, 4));

    // Takes the anchor and the item with it as children. The context must then report no root item
    // instead of a dangling pointer.
    delete root;
    EXPECT_EQ(context.GetRootItem(), nullptr);
}

TEST(LayoutContextOrilaTest, TextWidthIsTheFontsAdvance) {
    QFont font;
    font.setPixelSize(20);
    EXPECT_EQ(GetTextWidth(QString(), font), 0.0);
    const double one = GetTextWidth(QStringLiteral("W"), font);
    EXPECT_GT(one, 0.0);
    // Twice the single width is a loose bound, so the check does not depend on the exact advances
    // of the font in use.
    EXPECT_GT(GetTextWidth(QStringLiteral("WWW"), font), 2 * one);
}

}  // namespace
