#pragma once

#include <QPoint>
#include <QVector>

#include "statemachine/Rect.h"
#include "ui/engine/EngineSurfaces.h"
#include "ui/graphics/Font.h"
#include "ui/panel/Control.h"
#include "ui/panel/PanelContext.h"
#include "ui/panel/WidgetInterfaces.h"

class Str;

// The surface of the engine's own choice list: a control with window id 1 that measures and
// draws texts, outlines polygons and draws images for the engine, inside the paint bracket that
// the engine or the host's paint opened. Its own paint asks the engine to draw the list. The
// fonts and the gridlines switch are read once, by Initialize. UI thread only.
class ZvChoiceListControl : public ZvControl, public IZvChoiceListSurface {
public:
    static constexpr int kWindowId = 1;
    static constexpr int kFontKinds = 3;
    // Opaque red, the frame of every text with gridlines on.
    static constexpr unsigned int kGridlineColor = 0xFFFF0000u;

    ZvChoiceListControl(const ZvPanelContextRef& context, const ZvWidgetRef& host);
    ~ZvChoiceListControl() override;

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    // Hides the host for now, takes the fonts of engine text styles 1 to 3 and the gridlines
    // switch ("kb.debug.gridlines"). Once, right after construction.
    void Initialize();
    // Font 0, 1 or 2; null for any other kind.
    RefPtr<ZvFont> GetFont(int kind) const;
    bool HasGridlines() const { return gridlines; }

    // The engine draws its list now.
    void PaintContent() override;

    // --- IZvEngineSurface ---
    void Invalidate() override { ZvControl::Invalidate(); }
    void UpdateRect(const ZVRect& rect) override { ZvControl::UpdateRect(rect); }
    void BeginPaint() override { ZvControl::BeginPaint(); }
    void EndPaint() override { ZvControl::EndPaint(); }
    void SetBackgroundColor(unsigned int color) override { ZvControl::SetBackgroundColor(color); }
    void SetVisible(bool visible) override { ZvControl::SetVisible(visible); }
    bool IsVisible() const override { return ZvControl::IsVisible(); }
    void SetGeometry(const ZVRect& rect) override { ZvControl::SetGeometry(rect); }
    ZVRect GetScreenGeometry() const override { return ZvControl::GetScreenGeometry(); }

    // --- IZvChoiceListSurface --- (a kind beyond 0 to 2 measures and draws in font 0)
    void MeasureText(const Str& text, int kind, ZVRect& out) override;
    void DrawText(const Str& text, const ZVRect& rect, unsigned int textColor,
                  unsigned int secondColor, int kind, int alignment) override;
    void DrawPolygon(const QVector<QPoint>& points, unsigned int color) override;
    void DrawImage(const Str& name, int x, int y) override;
    // The image count times in a row, its top-left corner at (x, y).
    void DrawTiledImage(const Str& name, int x, int y, int count) override;

private:
    RefPtr<ZvFont> FontOrFirst(int kind) const;

    RefPtr<ZvFont> fonts[kFontKinds];
    bool gridlines = false;
};
