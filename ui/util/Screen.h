#pragma once

#include <cstdint>

#include "statemachine/Rect.h"

class QGraphicsWidget;
class QObject;
class QPointF;
class QRectF;
class QWidget;

// The screen is the application's primary screen; without one the measures are 0 and the
// rectangle empty.

// Physical dots per inch along one axis, rounded.
int GetPhysicalDpi(bool vertical);
// The screen's geometry, right and bottom one past the last pixel.
ZVRect GetScreenRect();
// Height at least the width (a square screen counts as portrait).
bool IsScreenPortrait();
bool IsScreenPortrait(const ZVRect& screen);

// Takes the frame off a widget's rectangle: with dx, dy the frame's left and top thickness (the
// geometry's position minus the frame position) left += dx, top += dy, right -= dx and bottom -= dx
// (the bottom frame is as thick as the sides, not the title bar). Returns the new bottom; a null
// widget leaves the rectangle as it is.
int FrameToClientRect(const QWidget* widget, ZVRect& rect);
// The same for a graphics widget on a real rectangle: width -= 2 dx, height -= dx + dy.
void FrameToContentsRectF(const QGraphicsWidget* widget, QRectF& rect);
// The position of a graphics object or a widget; false (the point untouched) for anything else.
bool GetObjectPos(const QObject* object, QPointF& position);

// The screen's physical resolution, for sizes in millimetres and points.
struct ZvScreenMetrics {
    static constexpr float kMillimetresPerInch = 25.4f;
    static constexpr float kPixelsPerPoint = 1.3333334f;

    // Measured on the primary screen.
    ZvScreenMetrics();
    // Measured as given.
    ZvScreenMetrics(float dpiX, float dpiY);

    float dpiX;
    float dpiY;
    float pixelsPerMm;  // dpiX / 25.4
    int32_t wholePixelsPerMm;
    float pixelsPerPoint;  // 4/3, fixed
};
