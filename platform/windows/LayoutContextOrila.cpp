/*
 * Turns points and rectangles by the window's orientation angle in integer arithmetic, and answers
 * questions about the screen from the same window. Each transform reads the scene size and the
 * angle afresh and passes them to the static RotatePoint or RotateRect; the inverse pair differs
 * only in passing the angle through OppositeAngle first. Nothing is cached, so a turn of the
 * window shows in the next call.
 */
#include "platform/windows/LayoutContextOrila.h"

#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsWidget>
#include <QtGlobal>

#include "platform/sdk/touch/MWindow.h"

namespace {

constexpr int kAngle90 = 90;
constexpr int kAngle180 = 180;
constexpr int kAngle270 = 270;

}  // namespace

ZvLayoutContextOrila::ZvLayoutContextOrila(MWindow* window, QGraphicsWidget* anchor)
    : window(window), anchor(anchor) {}

ZvLayoutContextOrila::~ZvLayoutContextOrila() = default;

// 0 and 180 are their own opposites; any other angle also comes back as it is.
int ZvLayoutContextOrila::OppositeAngle(int angle) {
    if (angle == kAngle90) {
        return kAngle270;
    }
    if (angle == kAngle270) {
        return kAngle90;
    }
    return angle;
}

// Coordinates are edges, not pixel cells, hence width - x without a further 1. Over 800 x 480 the
// point (100, 50) becomes (50, 700) at 90, (700, 430) at 180 and (430, 100) at 270. An angle other
// than these three leaves the point alone.
QPoint ZvLayoutContextOrila::RotatePoint(const QPoint& point, int angle, int width, int height) {
    switch (angle) {
        case kAngle90:
            return QPoint(point.y(), width - point.x());
        case kAngle180:
            return QPoint(width - point.x(), height - point.y());
        case kAngle270:
            return QPoint(height - point.y(), point.x());
        default:
            return point;
    }
}

// Turns just the corner that ends up top left, then lays the size out from it, so that left <=
// right and top <= bottom still hold. Over 800 x 480 at 90, {100, 50, 300, 150} takes the corner
// (300, 50) to (50, 500), and its 200 x 100 becomes 100 x 200: {50, 500, 150, 700}.
ZVRect ZvLayoutContextOrila::RotateRect(const ZVRect& rect, int angle, int width, int height) {
    int rectWidth = rect.right - rect.left;
    int rectHeight = rect.bottom - rect.top;
    QPoint corner;
    switch (angle) {
        case kAngle90:
            corner = QPoint(rect.right, rect.top);
            break;
        case kAngle180:
            corner = QPoint(rect.right, rect.bottom);
            break;
        case kAngle270:
            corner = QPoint(rect.left, rect.bottom);
            break;
        default:
            return rect;
    }
    // A quarter turn exchanges width and height; a half turn keeps them.
    if (angle != kAngle180) {
        qSwap(rectWidth, rectHeight);
    }
    const QPoint topLeft = RotatePoint(corner, angle, width, height);
    return {topLeft.x(), topLeft.y(), topLeft.x() + rectWidth, topLeft.y() + rectHeight};
}

int ZvLayoutContextOrila::GetOrientationAngle() const {
    return window ? int(window->orientationAngle()) : 0;
}

QSize ZvLayoutContextOrila::SceneSize() const {
    if (!window || !window->scene()) {
        return QSize(0, 0);
    }
    // The whole scene rectangle, unlike GetScreenSize, which asks the window for its visible part.
    const QRectF rect = window->scene()->sceneRect();
    return QSize(qRound(rect.width()), qRound(rect.height()));
}

ZVRect ZvLayoutContextOrila::TransformRect(const ZVRect& rect) {
    const QSize size = SceneSize();
    return RotateRect(rect, GetOrientationAngle(), size.width(), size.height());
}

QPoint ZvLayoutContextOrila::TransformPoint(const QPoint& point) {
    const QSize size = SceneSize();
    return RotatePoint(point, GetOrientationAngle(), size.width(), size.height());
}

ZVRect ZvLayoutContextOrila::InverseTransformRect(const ZVRect& rect) {
    const QSize size = SceneSize();
    return RotateRect(rect, OppositeAngle(GetOrientationAngle()), size.width(), size.height());
}

QPoint ZvLayoutContextOrila::InverseTransformPoint(const QPoint& point) {
    const QSize size = SceneSize();
    return RotatePoint(point, OppositeAngle(GetOrientationAngle()), size.width(), size.height());
}

int ZvLayoutContextOrila::GetDpi(bool vertical) {
    if (!window) {
        return ZvLayoutContextDesktop::GetDpi(vertical);
    }
    return vertical ? window->logicalDpiY() : window->logicalDpiX();
}

bool ZvLayoutContextOrila::IsPortrait() {
    return window && window->orientation() == M::Portrait;
}

int ZvLayoutContextOrila::GetOrientation() {
    return IsPortrait() ? 1 : 0;
}

ZVRect ZvLayoutContextOrila::GetScreenRect() {
    const QSize size = GetScreenSize();
    return {0, 0, size.width(), size.height()};
}

QGraphicsItem* ZvLayoutContextOrila::GetRootItem() {
    // Null both when the anchor is gone and when it has no parent.
    return anchor ? anchor->parentItem() : nullptr;
}

QGraphicsScene* ZvLayoutContextOrila::GetScene() {
    return window ? window->scene() : nullptr;
}

QSize ZvLayoutContextOrila::GetScreenSize() {
    return window ? window->visibleSceneSize() : QSize(0, 0);
}

double GetTextWidth(const QString& text, const QFont& font) {
    // These are integer metrics, so the result is a whole number despite its type.
    return QFontMetrics(font).horizontalAdvance(text);
}
