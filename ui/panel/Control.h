#pragma once

#include <QList>

#include "statemachine/Rect.h"
#include "ui/config/ConfigObserver.h"
#include "ui/graphics/ControlPainter.h"
#include "ui/graphics/DrawContext.h"
#include "ui/panel/PanelContext.h"
#include "ui/panel/WidgetInterfaces.h"
#include "ui/runtime/RefCounted.h"

class RepeatCallback;

// A drawing surface that the engine paints into and that reports touches to the engine, seen by
// its host only through IZvWidgetContext. It owns the nested paint bracket that hands out the
// draw context, an optional back surface, a background fill, a redraw throttle for while a finger
// is down, its observers, and the touch road: every touch goes as a ZvTouchInfo to every observer
// and then, with the control's window id, to the engine's touch entry (without an engine to the
// observers only). Closing or destroying the control takes it off its host. Lives by its count;
// UI thread only.
class ZvControl : public RefCounted, public IZvWidgetContext, public IZvConfigObserver {
public:
    static constexpr int kMillisecondsPerSecond = 1000;

    // Takes the host's events and registers with the configuration.
    ZvControl(const ZvPanelContextRef& context, const ZvWidgetRef& host, int windowId,
              const ZvControlPainterRef& painter = ZvControlPainterRef());
    ~ZvControl() override;
    ZvControl(const ZvControl&) = delete;
    ZvControl& operator=(const ZvControl&) = delete;

    // Forwarded to the host; nothing once the control is closed.
    virtual void SetPos(int x, int y);
    virtual void SetGeometry(const ZVRect& rect);
    virtual void Resize(int width, int height);
    // Closes the host. Now: the observers hear OnControlClosed and go, and the host is released.
    // Later: on the next pass of the event loop (the host is closed again then), the control kept
    // alive until it ran.
    virtual void Close(bool now);
    virtual void SetVisible(bool visible);
    // At once without throttling; while throttled the first request at once and then at most one
    // per frame interval, at the timer's ticks.
    virtual void RequestRedraw();
    virtual void Update();
    virtual void InvalidateRect(const ZVRect& rect);
    virtual void Invalidate();
    virtual void UpdateRect(const ZVRect& rect);
    virtual void NotifyReady(int value);
    // An observer is listed once: adding it again moves it to the end.
    virtual void AddObserver(IZvWidgetObserver* observer);
    virtual void RemoveObserver(IZvWidgetObserver* observer);
    virtual void ClearObservers();

    // --- IZvWidgetContext ---
    void OnTouch(int type, const ZvTouchPoint& point) override;
    void OnResize(int width, int height) override;
    void OnMove(int x, int y) override;
    void OnVisibilityChanged(bool shown) override;
    // BeginPaint, PaintContent, EndPaint.
    void OnPaint() override;
    ZvPanelContextRef GetAppContext() override { return context; }

    // --- IZvConfigObserver ---
    void OnConfigChanged(bool /*unchanged*/) override {}

    // The content of one paint: the base hands the surface and the client rectangle to the
    // painter, when there are both.
    virtual void PaintContent();

    bool IsClosed() const { return !host; }
    void SetSizeFlexible(bool flexible);
    void SetHostFlag(int flag);
    bool IsMouseGrabber() const;
    bool IsVisible() const;
    ZVRect GetGeometry() const;
    ZVRect GetScreenRect() const;
    ZVRect GetScreenGeometry() const;
    // (0, 0, width, height) of the host.
    ZVRect GetClientRect() const;
    ZvWidgetRef GetWidget() const { return host; }
    int GetWindowId() const { return windowId; }
    void SetPainter(const ZvControlPainterRef& newPainter) { painter = newPainter; }
    // An engine colour value; filled only when its top byte is not 0 (palette ids never are).
    void SetBackgroundColor(unsigned int color) { backgroundColor = color; }
    void SetDoubleBuffering(bool on) { doubleBuffering = on; }
    void SetClearBeforePaint(bool on) { clearBeforePaint = on; }
    // Frames per second while a finger is down; 0 does not throttle.
    void SetMaxFrameRate(int rate) { maxFrameRate = rate; }
    int GetFrameInterval() const { return frameInterval; }
    bool IsRedrawPending() const { return redrawPending; }
    bool IsRepeatTimerActive() const;

    // The surface to draw into: null outside a paint; the back surface while double buffering
    // has one; else the host's.
    RefPtr<ZvDrawContext> GetDrawContext() const;
    void ReleaseBackSurface() { backSurface.Release(); }
    // Nested; only the outermost level opens and closes the host's paint. An end without a
    // begin is ignored.
    void BeginPaint();
    void EndPaint();
    // Clears the client rectangle when asked to, then fills the background.
    void ClearSurface();
    // Reused at the same size; none for a size of 0.
    void ResizeBackSurface(int width, int height);
    // On: the frame interval of the maximum frame rate. Off: no interval, the timer stops.
    void SetRedrawThrottle(bool on);
    void OnRepeatTick();

private:
    ZvPanelContextRef context;
    QList<IZvWidgetObserver*> observers;
    RefPtr<ZvDrawContext> backSurface;
    RefPtr<ZvDrawContext> frontSurface;
    bool doubleBuffering = false;
    bool clearBeforePaint = false;
    unsigned int backgroundColor = 0;
    int windowId = 0;
    ZvControlPainterRef painter;
    ZvWidgetRef host;
    RefPtr<RepeatCallback> repeatTimer;
    int frameInterval = 0;
    bool redrawPending = false;
    int maxFrameRate = 0;
    int touchSequence = 0;
    int paintDepth = 0;
};
