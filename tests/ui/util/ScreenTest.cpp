/*
 * Checks the screen and geometry helpers in two ways: against what Qt itself reports for the
 * primary screen or a widget, and with fixed rectangles and dpi values whose results can be worked
 * out by hand. Rectangles and points are changed in place through the argument, so the tests fill
 * them with recognisable values first and look at them again after the call, also where the helper
 * must leave them alone. A Qt application object has to exist before these tests run, since both
 * the primary screen and the widgets depend on it.
 */
#include <gtest/gtest.h>

#include <QGraphicsWidget>
#include <QGuiApplication>
#include <QPointF>
#include <QRectF>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "ui/util/Screen.h"

namespace {

TEST(ScreenTest, TheOffscreenScreen) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const ZVRect rect = GetScreenRect();
    const QRect geometry = screen->geometry();
    EXPECT_EQ(rect.left, geometry.left());
    EXPECT_EQ(rect.top, geometry.top());
    EXPECT_EQ(rect.right - rect.left, geometry.width()) << "right is one past the last pixel";
    EXPECT_EQ(rect.bottom - rect.top, geometry.height());
    EXPECT_EQ(IsScreenPortrait(), geometry.height() >= geometry.width());
    EXPECT_EQ(GetPhysicalDpi(false), qRound(screen->physicalDotsPerInchX()));
    EXPECT_EQ(GetPhysicalDpi(true), qRound(screen->physicalDotsPerInchY()));
    EXPECT_GT(GetPhysicalDpi(false), 0);
}

TEST(ScreenTest, APortraitScreenIsAtLeastAsHighAsWide) {
    EXPECT_TRUE(IsScreenPortrait(ZVRect{0, 0, 480, 854}));
    EXPECT_FALSE(IsScreenPortrait(ZVRect{0, 0, 854, 480}));
    EXPECT_TRUE(IsScreenPortrait(ZVRect{100, 100, 400, 400})) << "a square screen";
    // The width is 0 - (-800) = 800 against a height of 600. Comparing the right and bottom edges
    // alone, 0 and 600, would wrongly give portrait.
    EXPECT_FALSE(IsScreenPortrait(ZVRect{-800, 0, 0, 600}));
}

TEST(ScreenTest, ScreenMetrics) {
    const ZvScreenMetrics fine(254, 127);
    EXPECT_FLOAT_EQ(fine.dpiX, 254);
    EXPECT_FLOAT_EQ(fine.dpiY, 127);
    // 254 dots per inch / 25.4 mm per inch = 10, taken from dpiX and not from dpiY, which would
    // give 5.
    EXPECT_FLOAT_EQ(fine.pixelsPerMm, 10.0f);
    EXPECT_EQ(fine.wholePixelsPerMm, 10);
    EXPECT_FLOAT_EQ(fine.pixelsPerPoint, 1.3333334f);

    const ZvScreenMetrics coarse(100, 100);
    EXPECT_NEAR(coarse.pixelsPerMm, 3.937f, 0.001f);
    EXPECT_EQ(coarse.wholePixelsPerMm, 3) << "truncated";

    const ZvScreenMetrics screen;
    EXPECT_FLOAT_EQ(screen.dpiX, float(GetPhysicalDpi(false)));
    EXPECT_FLOAT_EQ(screen.dpiY, float(GetPhysicalDpi(true)));
    EXPECT_FLOAT_EQ(screen.pixelsPerMm, screen.dpiX / 25.4f);
}

TEST(ScreenTest, FrameToClientRectTakesTheSideFrameOffTheBottom) {
    QWidget window;
    window.setGeometry(100, 120, 200, 150);
    window.show();
    // In Qt, pos() includes the window frame and geometry() does not, so dx is the width of the
    // left frame and dy the height of the top one. Both are measured because they depend on the
    // platform.
    const int dx = window.geometry().x() - window.pos().x();
    const int dy = window.geometry().y() - window.pos().y();
    ZVRect rect{0, 0, 200, 150};
    // The result is the new bottom, and it shrinks by dx, not by dy.
    EXPECT_EQ(FrameToClientRect(&window, rect), 150 - dx);
    EXPECT_EQ(rect.left, dx);
    EXPECT_EQ(rect.top, dy);
    EXPECT_EQ(rect.right, 200 - dx);

    ZVRect unchanged{1, 2, 3, 4};
    // Without a window the old bottom comes back.
    EXPECT_EQ(FrameToClientRect(nullptr, unchanged), 4);
    EXPECT_EQ(unchanged.left, 1);
}

TEST(ScreenTest, FrameToContentsRectFOfAGraphicsWidgetHasNoFrame) {
    QGraphicsWidget widget;
    widget.setGeometry(10, 20, 30, 40);
    QRectF rect(1, 2, 30, 40);
    FrameToContentsRectF(&widget, rect);
    EXPECT_EQ(rect, QRectF(1, 2, 30, 40));
}

TEST(ScreenTest, GetObjectPos) {
    QGraphicsWidget item;
    item.setPos(1.5, 2.5);
    QWidget widget;
    widget.move(3, 4);
    QTimer timer;
    // The same point goes through all the calls, so each failing call has to leave the last good
    // position in place.
    QPointF position(-1, -1);
    EXPECT_TRUE(GetObjectPos(&item, position));
    EXPECT_EQ(position, QPointF(1.5, 2.5));
    EXPECT_TRUE(GetObjectPos(&widget, position));
    EXPECT_EQ(position, QPointF(3, 4));
    EXPECT_FALSE(GetObjectPos(&timer, position));
    EXPECT_FALSE(GetObjectPos(nullptr, position));
    EXPECT_EQ(position, QPointF(3, 4)) << "untouched";
}

}  // namespace
