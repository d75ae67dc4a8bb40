#pragma once

#include <QSize>

#include "statemachine/Rect.h"
#include "ui/engine/TouchInfo.h"
#include "ui/graphics/ControlPainter.h"
#include "ui/panel/PanelContext.h"
#include "ui/panel/TouchMixin.h"
#include "ui/runtime/RefCounted.h"

class IZvWidgetContext;
class ZvControl;
class ZvDrawContext;

// A control and the widget that hosts it talk only through these faces: the control calls its
// host through IZvWidget, the host reports its events through the control's IZvWidgetContext.
// Rectangles are left, top, right, bottom. UI thread only.

namespace zorvo {
// The touch types of IZvWidgetContext::OnTouch and the engine's touch entry.
enum ZvTouchType { kTouchDown = 0, kTouchMove = 1, kTouchUp = 2 };
}  // namespace zorvo

// The host of a control.
class IZvWidget : public IRefCounted {
public:
    // Kept without a count; the host reports its events to it until it is set to null.
    virtual void SetContext(IZvWidgetContext* context) = 0;
    virtual void Close() = 0;
    // x left, y top, width right - left, height bottom - top.
    virtual void SetGeometry(const ZVRect& rect) = 0;
    // Nothing when unchanged.
    virtual void Resize(int width, int height) = 0;
    // True lets the layout stretch the host; false fixes it at its size.
    virtual void SetSizeFlexible(bool flexible) = 0;
    // 0 focusable, 1 no focus.
    virtual void SetFocusMode(int mode) = 0;
    virtual QSize GetSize() = 0;
    // In the parent's coordinates.
    virtual ZVRect GetGeometry() = 0;
    virtual ZVRect GetScreenRect() = 0;
    // (0, 0, width, height) mapped to the screen through the layout context.
    virtual ZVRect GetScreenGeometry() = 0;
    virtual void SetPos(int x, int y) = 0;
    virtual bool IsMouseGrabber() = 0;
    virtual bool IsVisible() = 0;
    virtual void SetVisible(bool visible) = 0;
    // Schedule a repaint of all or of a rectangle (an empty one is ignored); the paint comes
    // later through IZvWidgetContext::OnPaint.
    virtual void Update() = 0;
    virtual void InvalidateRect(const ZVRect& rect) = 0;
    virtual void Invalidate() = 0;
    virtual void UpdateRect(const ZVRect& rect) = 0;
    // Hooks of the host.
    virtual void NotifyReady(int value) = 0;
    virtual void SetHostFlag(int flag) = 0;
    // True when the primary touch goes down, false when it goes up.
    virtual void NotifyPrimaryTouch(bool down) = 0;
    // Nested: only the outermost call makes the draw context over the host's painter; null
    // outside the host's paint.
    virtual RefPtr<ZvDrawContext> BeginPaint() = 0;
    // Closes one level; the outermost releases the draw context.
    virtual void EndPaint() = 0;
};

using ZvWidgetRef = RefPtr<IZvWidget, PointeeTraits<IRefCounted>>;

// What a host calls on its control.
class IZvWidgetContext {
public:
    // type: zorvo::ZvTouchType.
    virtual void OnTouch(int type, const ZvTouchPoint& point) = 0;
    virtual void OnResize(int width, int height) = 0;
    virtual void OnMove(int x, int y) = 0;
    virtual void OnVisibilityChanged(bool shown) = 0;
    // Paint now; the host holds its painter for the duration of the call.
    virtual void OnPaint() = 0;
    virtual ZvPanelContextRef GetAppContext() = 0;

protected:
    ~IZvWidgetContext() = default;
};

// A listener of a control; it overrides what it needs. Not counted: the control keeps plain
// pointers, and a listener removes itself before it goes. The touch info lives for the call.
class IZvWidgetObserver {
public:
    virtual void OnTouch(const RefPtr<ZvControl>& /*control*/, int /*type*/,
                         const ZvTouchInfo& /*info*/) {}
    virtual void OnResize(const RefPtr<ZvControl>& /*control*/, int /*width*/, int /*height*/) {}
    virtual void OnMove(const RefPtr<ZvControl>& /*control*/, int /*x*/, int /*y*/) {}
    virtual void OnVisibilityChanged(const RefPtr<ZvControl>& /*control*/, bool /*shown*/) {}
    virtual void OnControlClosed(const RefPtr<ZvControl>& /*control*/) {}

protected:
    ~IZvWidgetObserver() = default;
};
