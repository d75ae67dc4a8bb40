#pragma once

#include <QSize>

#include "platform/sdk/touch/MSceneWindow.h"
#include "statemachine/Rect.h"
#include "ui/graphics/DrawContext.h"
#include "ui/panel/TouchMixin.h"
#include "ui/panel/WidgetInterfaces.h"
#include "ui/runtime/RefCounted.h"

// An engine-drawn control as a window of its own in the toolkit's scene: the host-widget face of
// the control over a manually managed scene window, and the window's paint, geometry, visibility
// and pointer events back to the control. Counted and a scene item at once: the last RefPtr
// deletes it, which takes it out of its scene; nothing else may delete it (its owner releases it
// before the scene goes). UI thread only.
class ZvMSceneWindowAdapter : public MSceneWindow,
                              public ZvTouchEventHandlerMixin,
                              public IZvWidget,
                              public RefCounted {
    Q_OBJECT

public:
    static constexpr int kMaximumSize = 16777215;

    explicit ZvMSceneWindowAdapter(QGraphicsItem* parent = nullptr,
                                   Qt::WindowFlags flags = Qt::WindowFlags());
    ~ZvMSceneWindowAdapter() override;

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    // --- IZvWidget ---
    void SetContext(IZvWidgetContext* value) override { context = value; }
    void Close() override { close(); }
    void SetGeometry(const ZVRect& rect) override;
    // Re-applies the size policy and resizes, also to the current size.
    void Resize(int width, int height) override;
    void SetSizeFlexible(bool flexible) override;
    void SetFocusMode(int mode) override;
    QSize GetSize() override;
    // The window frame in the window's own coordinates.
    ZVRect GetGeometry() override;
    // The window frame in the parent's coordinates: the scene's for a top-level window.
    ZVRect GetScreenRect() override;
    // The layout geometry.
    ZVRect GetScreenGeometry() override;
    void SetPos(int x, int y) override { setPos(x, y); }
    bool IsMouseGrabber() override;
    // True while appearing or appeared.
    bool IsVisible() override;
    // Appears in its own scene (kept when it disappears), or disappears.
    void SetVisible(bool visible) override;
    void Update() override { update(); }
    void InvalidateRect(const ZVRect& rect) override { UpdateRect(rect); }
    void Invalidate() override { update(); }
    void UpdateRect(const ZVRect& rect) override;
    void NotifyReady(int /*value*/) override {}
    void SetHostFlag(int /*flag*/) override {}
    void NotifyPrimaryTouch(bool /*down*/) override {}
    RefPtr<ZvDrawContext> BeginPaint() override;
    void EndPaint() override;

    QSize GetRequestedSize() const { return requestedSize; }
    bool IsSizeFlexible() const { return resizable; }
    int GetFocusMode() const { return focusMode; }
    int GetPaintDepth() const { return paintDepth; }

    // --- the mixin ---
    void OnPress(const ZvTouchPoint& point) override;
    void OnDoubleClick(const ZvTouchPoint& /*point*/) override {}
    void OnMove(const ZvTouchPoint& previous, const ZvTouchPoint& current) override;
    void OnRelease(const ZvTouchPoint& point) override;
    bool IsMouseGrabber() const override;
    void OnTouchModeChanged() override { setAcceptTouchEvents(IsTouchMode()); }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;
    void moveEvent(QGraphicsSceneMoveEvent* event) override;

private:
    void ApplySizePolicy();

    IZvWidgetContext* context = nullptr;
    RefPtr<ZvDrawContext> drawContext;
    int paintDepth = 0;
    QPainter* currentPainter = nullptr;
    bool resizable = true;
    QSize requestedSize{0, 0};
    int focusMode = 1;
};
