/*
 * Measures the primary screen and converts rectangles and positions of widgets and graphics items.
 * The screen functions look the screen up again on each call, so they keep no state and can follow
 * a changed setup. The default metrics constructor feeds both axis resolutions into the other
 * constructor, which derives the remaining values from them.
 */
#include "ui/util/Screen.h"

#include <QGraphicsObject>
#include <QGraphicsWidget>
#include <QGuiApplication>
#include <QPointF>
#include <QRectF>
#include <QScreen>
#include <QWidget>

namespace {

// Null without an application object or with a plain QCoreApplication, since the cast then fails;
// callers must check before use.
const QScreen* PrimaryScreen() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::primaryScreen()
               : nullptr;
}

}  // namespace

int GetPhysicalDpi(bool vertical) {
    const QScreen* screen = PrimaryScreen();
    if (!screen) {
        return 0;
    }
    return qRound(vertical ? screen->physicalDotsPerInchY() : screen->physicalDotsPerInchX());
}

ZVRect GetScreenRect() {
    const QScreen* screen = PrimaryScreen();
    if (!screen) {
        return ZVRect();
    }
    // QRect::right() is x + width - 1, so the exclusive edge is summed here: x 0 and width 1920
    // give right 1920.
    const QRect geometry = screen->geometry();
    return {geometry.x(), geometry.y(), geometry.x() + geometry.width(),
            geometry.y() + geometry.height()};
}

bool IsScreenPortrait() {
    return IsScreenPortrait(GetScreenRect());
}

bool IsScreenPortrait(const ZVRect& screen) {
    // Widened to 64 bits before subtracting, so extreme coordinates cannot overflow.
    return int64_t(screen.bottom) - screen.top >= int64_t(screen.right) - screen.left;
}

int FrameToClientRect(const QWidget* widget, ZVRect& rect) {
    if (widget) {
        const int dx = widget->geometry().x() - widget->pos().x();
        const int dy = widget->geometry().y() - widget->pos().y();
        rect.left += dx;
        rect.top += dy;
        rect.right -= dx;
        rect.bottom -= dx;
    }
    return rect.bottom;
}

void FrameToContentsRectF(const QGraphicsWidget* widget, QRectF& rect) {
    if (!widget) {
        return;
    }
    const qreal dx = widget->geometry().x() - widget->pos().x();
    const qreal dy = widget->geometry().y() - widget->pos().y();
    // With dx 8 and dy 30, an 800 x 600 rectangle becomes 784 x 562.
    rect = QRectF(rect.x() + dx, rect.y() + dy, rect.width() - 2 * dx, rect.height() - (dx + dy));
}

bool GetObjectPos(const QObject* object, QPointF& position) {
    if (const auto* item = qobject_cast<const QGraphicsObject*>(object)) {
        position = item->pos();
        return true;
    }
    if (const auto* widget = qobject_cast<const QWidget*>(object)) {
        position = QPointF(widget->pos());
        return true;
    }
    return false;
}

ZvScreenMetrics::ZvScreenMetrics()
    : ZvScreenMetrics(float(GetPhysicalDpi(false)), float(GetPhysicalDpi(true))) {}

// pixelsPerMm must stay declared before wholePixelsPerMm, which is computed from it and truncated:
// 96 dpi gives 3.78 and 3.
ZvScreenMetrics::ZvScreenMetrics(float dpiX, float dpiY)
    : dpiX(dpiX),
      dpiY(dpiY),
      pixelsPerMm(dpiX / kMillimetresPerInch),
      wholePixelsPerMm(static_cast<int32_t>(pixelsPerMm)),
      pixelsPerPoint(kPixelsPerPoint) {}
