#pragma once

#include <QTouchEvent>

#include "statemachine/Rect.h"

class QEvent;
class QPoint;

namespace zorvo {
// Modes of FitSizeToAspect.
enum FitMode {
    kFitInside = 1,  // the largest size of the same aspect inside the bounds
    kFitCover = 2,   // the smallest size of the same aspect that covers the bounds
    kFitBounds = 3,  // the bounds themselves
};
}  // namespace zorvo

// Fits the size to the bounds keeping the size's aspect (modes above); any other mode leaves the
// size as it is. Inside and cover give a rectangle at (0, 0) with right = width, bottom = height,
// widths and heights being right - left and bottom - top. The products are taken wide enough for
// any edges and a result beyond int is clamped; a size whose side the fit would divide by is 0
// stays as it is.
void FitSizeToAspect(int mode, const ZVRect& bounds, ZVRect& size);

// The Euclidean distance, truncated (clamped to int for points that far apart).
int GetPointDistance(const QPoint& a, const QPoint& b);

// Mouse, move, graphics-scene mouse and touch events; false for null and everything else.
bool IsPointerEvent(const QEvent* event);

// Touch points in the order of the event's list. The first point that is not released, -1 when
// there is none.
int GetFirstActiveTouchPointId(const QTouchEvent* event);
// -1 when no point has the id.
int FindTouchPointIndex(const QTouchEvent* event, int id);
// A copy of the point with the id; a default point (id -1) when the event has none.
QTouchEvent::TouchPoint GetTouchPointById(const QTouchEvent* event, int id);
