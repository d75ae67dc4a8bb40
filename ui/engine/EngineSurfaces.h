#pragma once

#include <QPoint>
#include <QVector>

#include "statemachine/Rect.h"
#include "ui/runtime/RefCounted.h"

// A surface that the engine draws itself (runtime/Bridge.h's TouchWindow: 0 the keyboard
// control, 1 the choice-list control), as the bridge reaches it. UI thread.
class IZvEngineSurface : public IRefCounted {
public:
    // Repaints the whole surface on a later pass of the event loop.
    virtual void Invalidate() = 0;
};

using ZvEngineSurfaceRef = RefPtr<IZvEngineSurface, PointeeTraits<IRefCounted>>;

class Str;

// The surface of the engine's own choice list, as the bridge's choice-list calls reach it. Texts
// are engine texts, colours engine colour values, rectangles left, top, right, bottom; a font
// kind is 0, 1 or 2. Drawing outside a paint bracket does nothing. UI thread.
class IZvChoiceListSurface : public IRefCounted {
public:
    // out = (0, 0, width, height) of the whole text in the kind's font.
    virtual void MeasureText(const Str& text, int kind, ZVRect& out) = 0;
    // alignment: the UI's horizontal flag (1 left, 4 centred, 2 right); centred vertically.
    virtual void DrawText(const Str& text, const ZVRect& rect, unsigned int textColor,
                          unsigned int secondColor, int kind, int alignment) = 0;
    // The outline, 1 px wide, not filled.
    virtual void DrawPolygon(const QVector<QPoint>& points, unsigned int color) = 0;
    virtual void DrawImage(const Str& name, int x, int y) = 0;
    // The image count times in a row from (x, y).
    virtual void DrawTiledImage(const Str& name, int x, int y, int count) = 0;
};

using ZvChoiceListSurfaceRef = RefPtr<IZvChoiceListSurface, PointeeTraits<IRefCounted>>;
