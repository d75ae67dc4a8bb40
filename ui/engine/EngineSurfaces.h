#pragma once

#include <QList>
#include <QPoint>
#include <QVector>

#include "runtime/Rect.h"
#include "ui/runtime/RefCounted.h"

class Str;

// The surfaces that the engine draws itself (runtime/Bridge.h's TouchWindow: 0 the keyboard
// control, 1 the choice-list control), as the bridge reaches them. The controls implement them
// on top; rectangles are left, top, right, bottom, colours 0xAARRGGBB (or ids of the engine's
// colour table), alignments the UI's values (ui/graphics/DrawContext.h). UI thread.

// What every engine-drawn control does for the bridge.
class IZvEngineSurface : public IRefCounted {
public:
    // Repaints the whole surface on a later pass of the event loop.
    virtual void Invalidate() = 0;
    // Repaints the rectangle later; an empty one is ignored.
    virtual void UpdateRect(const ZVRect& rect) = 0;
    // The paint bracket, nested: only the outermost level opens and closes the host's paint.
    virtual void BeginPaint() = 0;
    virtual void EndPaint() = 0;
    // Filled before every paint when its top byte is not 0.
    virtual void SetBackgroundColor(unsigned int color) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetGeometry(const ZVRect& rect) = 0;
    // The surface's own rectangle on the screen.
    virtual ZVRect GetScreenGeometry() const = 0;
};

using ZvEngineSurfaceRef = RefPtr<IZvEngineSurface, PointeeTraits<IRefCounted>>;

// The keyboard control: its drawing operations, in the order the engine's model of the window
// knows them. Every drawing operation draws nothing outside a paint bracket.
class IZvKeyboardSurface : public IZvEngineSurface {
public:
    // The finger's trace: drawn by the trace drawing, not here.
    virtual void DrawPolyline(unsigned int color, const QList<QPoint>& points, int width) = 0;
    // The keyboard's background image over the whole surface.
    virtual void DrawKeyboard(const Str& name) = 0;
    // The source part of the image scaled into the target.
    virtual void DrawImage(const Str& name, const ZVRect& source, const ZVRect& target) = 0;
    // Scale mode 0 the image as it is, 1 fitted keeping its aspect, 2 stretched; placed by the
    // alignments.
    virtual void DrawKeyImage(const Str& name, const ZVRect& rect, int scaleMode, int horizontal,
                              int vertical) = 0;
    // Lines split at line feeds; an empty family is the configured one, a size of 0 or below
    // fits the rectangle.
    virtual void DrawText(const Str& text, const ZVRect& rect, unsigned int color,
                          const Str& family, int size, int horizontal, int vertical) = 0;
    virtual void DrawLine(int x1, int y1, int x2, int y2, unsigned int color, int width) = 0;
    // A frame inside the whole surface.
    virtual void DrawBorder(unsigned int color) = 0;
    // Type 2 inverts the rectangle, 3 frames it; others draw nothing.
    virtual void DrawKeyHighlight(const ZVRect& rect, int type) = 0;
    bool IsVisible() const override = 0;
    // Shows the surface; always 1.
    virtual int Show() = 0;
    // Adds the surface's screen position to the point.
    virtual void MapToScreen(QPoint& point) = 0;
    void BeginPaint() override = 0;
    void EndPaint() override = 0;
};

using ZvKeyboardSurfaceRef = RefPtr<IZvKeyboardSurface, PointeeTraits<IRefCounted>>;

// The engine-drawn choice list: its drawing operations beside the paint bracket, background,
// visibility and place of every surface. Nothing is drawn outside a paint bracket, nor for
// images that cannot be loaded.
class IZvChoiceListSurface : public IZvEngineSurface {
public:
    // {0, 0, width of the text, height of the font} in the list's font of the kind.
    virtual void MeasureText(const Str& text, int fontKind, ZVRect& extent) = 0;
    // Vertically centred in the rectangle; a background colour 0 draws no background.
    virtual void DrawText(const Str& text, const ZVRect& rect, unsigned int color,
                          unsigned int background, int fontKind, int horizontal) = 0;
    // The outline through the points, one pixel wide, not filled.
    virtual void DrawPolygon(const QVector<QPoint>& points, unsigned int color) = 0;
    // Unscaled, top-left at (x, y).
    virtual void DrawImage(const Str& name, int x, int y) = 0;
    // Unscaled, tiled over the strip from (x, y) count image widths wide and one image high.
    virtual void DrawTiledImage(const Str& name, int x, int y, int count) = 0;
};

using ZvChoiceListSurfaceRef = RefPtr<IZvChoiceListSurface, PointeeTraits<IRefCounted>>;
