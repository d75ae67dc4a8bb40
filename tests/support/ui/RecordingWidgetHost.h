#pragma once

#include <QPainter>
#include <QSize>

#include <string>
#include <vector>

#include "ui/graphics/DrawContext.h"
#include "ui/panel/WidgetInterfaces.h"
#include "ui/runtime/RefCounted.h"

namespace zorvo::test {

// A host of a control that records what the control asks of it and hands paints a draw context
// over the painter the test lends it (none: BeginPaint answers null, as outside a host's paint).
// Sends its control's events only when the test calls Touch, Paint and the like.
class RecordingWidgetHost : public IZvWidget, public RefCounted {
public:
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    void SetContext(IZvWidgetContext* value) override { context = value; }
    void Close() override { ++closes; }
    void SetGeometry(const ZVRect& rect) override { geometry = rect; }
    void Resize(int width, int height) override { size = QSize(width, height); }
    void SetSizeFlexible(bool value) override { flexible = value; }
    void SetFocusMode(int mode) override { focusMode = mode; }
    QSize GetSize() override { return size; }
    ZVRect GetGeometry() override { return geometry; }
    ZVRect GetScreenRect() override { return geometry; }
    ZVRect GetScreenGeometry() override { return {0, 0, size.width(), size.height()}; }
    void SetPos(int x, int y) override { geometry = {x, y, x + size.width(), y + size.height()}; }
    bool IsMouseGrabber() override { return false; }
    bool IsVisible() override { return visible; }
    void SetVisible(bool value) override { visible = value; }
    void Update() override { ++updates; }
    void InvalidateRect(const ZVRect& /*rect*/) override { ++updates; }
    void Invalidate() override { ++updates; }
    void UpdateRect(const ZVRect& /*rect*/) override { ++updates; }
    void NotifyReady(int /*value*/) override {}
    void SetHostFlag(int flag) override { hostFlag = flag; }
    void NotifyPrimaryTouch(bool down) override { primaryTouches.push_back(down); }
    RefPtr<ZvDrawContext> BeginPaint() override {
        if (depth++ == 0) {
            ++paintsOpened;
            if (painter) {
                surface = new ZvDrawContext(painter, 1, size);
                surface->SetClearing(clearing);
            }
        }
        return surface;
    }
    void EndPaint() override {
        if (depth > 0 && --depth == 0) {
            ++paintsClosed;
            surface.Release();
        }
    }

    // The host's events, as a widget would send them.
    void Touch(int type, int x, int y, int id = 0, bool primary = true) {
        ZvTouchPoint point;
        point.x = x;
        point.y = y;
        point.id = id;
        point.primary = primary;
        context->OnTouch(type, point);
    }
    // A paint with the painter lent for its duration.
    void Paint(QPainter* lent) {
        painter = lent;
        context->OnPaint();
        painter = nullptr;
    }

    IZvWidgetContext* context = nullptr;
    QPainter* painter = nullptr;
    RefPtr<ZvDrawContext> surface;
    // Whether the paint's draw context may clear (a host over a scene switches it off).
    bool clearing = true;
    QSize size{100, 50};
    ZVRect geometry{0, 0, 100, 50};
    bool flexible = false;
    int focusMode = 0;
    bool visible = false;
    int hostFlag = 0;
    int closes = 0;
    int updates = 0;
    int depth = 0;
    int paintsOpened = 0;
    int paintsClosed = 0;
    std::vector<bool> primaryTouches;
};

}  // namespace zorvo::test
