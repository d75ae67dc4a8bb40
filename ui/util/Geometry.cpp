/*
 * Scales rectangles to bounds, measures point distances and classifies pointer and touch events,
 * all without state. FitSizeToAspect picks which side of the bounds decides and leaves division
 * and clamping to two helpers. Lookups by touch id go through FindTouchPointIndex, whose -1 stands
 * for a null event as well as for an absent id.
 */
#include "ui/util/Geometry.h"

#include <QEvent>
#include <QPoint>

#include <climits>
#include <cmath>

namespace {

// Sides of int edges need 33 bits and their products 66: wide enough for any rectangle.
using Wide = __int128;

int ClampToInt(Wide value) {
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

// The bounds' height kept, the width scaled; false (the size unchanged) on a zero height.
bool FitWithHeight(Wide boundsHeight, Wide width, Wide height, ZVRect& size) {
    if (height == 0) {
        return false;
    }
    // The sides came in by value, so size can be overwritten here; the quotient is cut toward
    // zero.
    size = {0, 0, ClampToInt(width * boundsHeight / height), ClampToInt(boundsHeight)};
    return true;
}

bool FitWithWidth(Wide boundsWidth, Wide width, Wide height, ZVRect& size) {
    if (width == 0) {
        return false;
    }
    size = {0, 0, ClampToInt(boundsWidth), ClampToInt(boundsWidth * height / width)};
    return true;
}

}  // namespace

void FitSizeToAspect(int mode, const ZVRect& bounds, ZVRect& size) {
    const Wide w1 = Wide(bounds.right) - bounds.left;
    const Wide h1 = Wide(bounds.bottom) - bounds.top;
    const Wide w2 = Wide(size.right) - size.left;
    const Wide h2 = Wide(size.bottom) - size.top;
    switch (mode) {
        case zorvo::kFitInside:
            // Compares the aspects w2/h2 and w1/h1 by cross-multiplying, which avoids rounding
            // and, for positive heights, gives the same order. A 400x100 size in 100x50 bounds has
            // 20000 against 10000, so the width decides and the result is 100x25.
            if (w2 * h1 < w1 * h2) {
                FitWithHeight(h1, w2, h2, size);
            } else {
                FitWithWidth(w1, w2, h2, size);
            }
            break;
        case zorvo::kFitCover:
            // The opposite test: the same 400x100 size now takes the height of 50 and becomes
            // 200x50, overhanging the bounds' width.
            if (w2 * h1 > w1 * h2) {
                FitWithHeight(h1, w2, h2, size);
            } else {
                FitWithWidth(w1, w2, h2, size);
            }
            break;
        case zorvo::kFitBounds:
            size = bounds;
            break;
        default:
            break;
    }
}

int GetPointDistance(const QPoint& a, const QPoint& b) {
    // Widened before subtracting, as the difference of two ints may not fit an int.
    const double dx = double(a.x()) - b.x();
    const double dy = double(a.y()) - b.y();
    const double distance = std::sqrt(dx * dx + dy * dy);
    // Converting a double beyond int's range is undefined, so the limit is tested before the cast.
    return distance >= double(INT_MAX) ? INT_MAX : static_cast<int>(distance);
}

bool IsPointerEvent(const QEvent* event) {
    if (!event) {
        return false;
    }
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Move:
        case QEvent::GraphicsSceneMouseMove:
        case QEvent::GraphicsSceneMousePress:
        case QEvent::GraphicsSceneMouseRelease:
        case QEvent::GraphicsSceneMouseDoubleClick:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
    }
}

int GetFirstActiveTouchPointId(const QTouchEvent* event) {
    if (!event) {
        return -1;
    }
    for (const QTouchEvent::TouchPoint& point : event->touchPoints()) {
        // A stationary point counts as active.
        if (point.state() != Qt::TouchPointReleased) {
            return point.id();
        }
    }
    return -1;
}

int FindTouchPointIndex(const QTouchEvent* event, int id) {
    if (!event) {
        return -1;
    }
    const QList<QTouchEvent::TouchPoint>& points = event->touchPoints();
    for (int i = 0; i < points.size(); ++i) {
        if (points[i].id() == id) {
            return i;
        }
    }
    return -1;
}

QTouchEvent::TouchPoint GetTouchPointById(const QTouchEvent* event, int id) {
    const int index = FindTouchPointIndex(event, id);
    // A null event also gives a negative index, so event is dereferenced only when a point was
    // found.
    return index < 0 ? QTouchEvent::TouchPoint() : event->touchPoints()[index];
}
