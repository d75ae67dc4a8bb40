/*
 * Connects a host widget with its observers, a painter and the engine. Calls from outside are
 * forwarded to the host; events from the host go to the observers, and touches also to the engine.
 * Painting runs in a bracket that takes a surface from the host and can draw through a back
 * surface first. While a finger is down, redraw requests can be held to a frame rate. Close lets
 * go of the host, after which the forwarding methods do nothing.
 */
#include "ui/panel/Control.h"

#include <QRect>

#include "ui/config/Config.h"
#include "ui/runtime/Callback.h"
#include "ui/runtime/Dispatch.h"
#include "ui/util/Time.h"

namespace {

bool HasAlpha(unsigned int color) {
    return (color >> 24) != 0;
}

QRect ToQtRect(const ZVRect& rect) {
    return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

}  // namespace

ZvControl::ZvControl(const ZvPanelContextRef& context, const ZvWidgetRef& host, int windowId,
                     const ZvControlPainterRef& painter)
    : context(context), windowId(windowId), painter(painter), host(host) {
    if (this->host) {
        this->host->SetContext(this);
    }
    repeatTimer =
        new RepeatCallback(MemDispatchArg0<ZvControl, void>(this, &ZvControl::OnRepeatTick));
    if (this->context) {
        if (const RefPtr<ZvConfig> config = this->context->GetConfig()) {
            config->AddObserver(this);
        }
    }
}

ZvControl::~ZvControl() {
    // The context is released last, because it is needed here to reach the config this control
    // registered with.
    if (context) {
        if (const RefPtr<ZvConfig> config = context->GetConfig()) {
            config->RemoveObserver(this);
        }
    }
    repeatTimer.Release();
    if (host) {
        host->SetContext(nullptr);  // no host event may reach a destroyed control
    }
    host.Release();
    painter.Release();
    frontSurface.Release();
    backSurface.Release();
    observers.clear();
    context.Release();
}

// --- forwarding ---

void ZvControl::SetPos(int x, int y) {
    if (host) {
        host->SetPos(x, y);
    }
}

void ZvControl::SetGeometry(const ZVRect& rect) {
    if (host) {
        host->SetGeometry(rect);
    }
}

void ZvControl::Resize(int width, int height) {
    if (host) {
        host->Resize(width, height);
    }
}

void ZvControl::SetVisible(bool visible) {
    if (host) {
        host->SetVisible(visible);
    }
}

void ZvControl::Update() {
    if (host) {
        host->Update();
    }
}

void ZvControl::InvalidateRect(const ZVRect& rect) {
    if (host) {
        host->InvalidateRect(rect);
    }
}

void ZvControl::Invalidate() {
    if (host) {
        host->Invalidate();
    }
}

void ZvControl::UpdateRect(const ZVRect& rect) {
    if (host) {
        host->UpdateRect(rect);
    }
}

void ZvControl::NotifyReady(int value) {
    if (host) {
        host->NotifyReady(value);
    }
}

void ZvControl::SetSizeFlexible(bool flexible) {
    if (host) {
        host->SetSizeFlexible(flexible);
    }
}

void ZvControl::SetHostFlag(int flag) {
    if (host) {
        host->SetHostFlag(flag);
    }
}

bool ZvControl::IsMouseGrabber() const {
    return host && host->IsMouseGrabber();
}

bool ZvControl::IsVisible() const {
    return host && host->IsVisible();
}

ZVRect ZvControl::GetGeometry() const {
    return host ? host->GetGeometry() : ZVRect();
}

ZVRect ZvControl::GetScreenRect() const {
    return host ? host->GetScreenRect() : ZVRect();
}

ZVRect ZvControl::GetScreenGeometry() const {
    return host ? host->GetScreenGeometry() : ZVRect();
}

ZVRect ZvControl::GetClientRect() const {
    const QSize size = host ? host->GetSize() : QSize(0, 0);
    return {0, 0, size.width(), size.height()};
}

// --- observers ---

void ZvControl::AddObserver(IZvWidgetObserver* observer) {
    // Adding an observer twice keeps one entry and moves it to the end, so it is called last.
    observers.removeAll(observer);
    observers.append(observer);
}

void ZvControl::RemoveObserver(IZvWidgetObserver* observer) {
    observers.removeAll(observer);
}

void ZvControl::ClearObservers() {
    observers.clear();
}

// --- host events ---

void ZvControl::OnTouch(int type, const ZvTouchPoint& point) {
    const RefPtr<ZvControl> self(this);  // an observer may drop the last outside reference
    if (type == zorvo::kTouchDown || type == zorvo::kTouchUp) {
        const bool down = type == zorvo::kTouchDown;
        SetRedrawThrottle(down);
        if (point.primary && host) {
            host->NotifyPrimaryTouch(down);
        }
    }
    if (point.primary) {
        // Numbers the primary finger's events from 0 at its down: down, move, move, up give 0, 1,
        // 2, 3. Other fingers report -1 and do not advance the count.
        touchSequence = type == zorvo::kTouchDown ? 0 : touchSequence + 1;
    }
    ZvTouchInfo info;
    info.x = point.x;
    info.y = point.y;
    info.id = point.id;
    info.primary = point.primary;
    info.time = GetTimeOfDayMs();
    info.sequence = point.primary ? touchSequence : -1;

    // Iterating over a copy lets an observer add or remove observers in its callback; one that is
    // removed meanwhile still gets this event.
    const QList<IZvWidgetObserver*> listeners = observers;
    for (IZvWidgetObserver* observer : listeners) {
        observer->OnTouch(self, type, info);
    }
    // The engine hears of the touch after the observers, even if one of them closed the control,
    // since Close keeps the context.
    if (!context) {
        return;
    }
    const ZvFaceRef<IZvEngine> engine = context->GetEngine();
    if (!engine) {
        return;
    }
    if (const ZvFaceRef<IZvTouchContext> touch = engine->GetTouchContext()) {
        touch->Touch(windowId, type, info);
    }
}

void ZvControl::OnResize(int width, int height) {
    const RefPtr<ZvControl> self(this);
    const QList<IZvWidgetObserver*> listeners = observers;
    for (IZvWidgetObserver* observer : listeners) {
        observer->OnResize(self, width, height);
    }
}

void ZvControl::OnMove(int x, int y) {
    const RefPtr<ZvControl> self(this);
    const QList<IZvWidgetObserver*> listeners = observers;
    for (IZvWidgetObserver* observer : listeners) {
        observer->OnMove(self, x, y);
    }
}

void ZvControl::OnVisibilityChanged(bool shown) {
    const RefPtr<ZvControl> self(this);
    const QList<IZvWidgetObserver*> listeners = observers;
    for (IZvWidgetObserver* observer : listeners) {
        observer->OnVisibilityChanged(self, shown);
    }
}

void ZvControl::OnPaint() {
    const RefPtr<ZvControl> self(this);
    BeginPaint();
    PaintContent();
    EndPaint();
}

void ZvControl::PaintContent() {
    const RefPtr<ZvDrawContext> surface = GetDrawContext();
    if (painter && surface) {
        painter->Paint(surface, ToQtRect(GetClientRect()));
    }
}

// --- closing ---

void ZvControl::Close(bool now) {
    // With now false the host closes at once, but the observers are told in a second, posted call,
    // which runs with true and so does not post again. Without a context nothing can be posted and
    // the rest runs right away. The local reference keeps the control alive while observers drop
    // theirs.
    const RefPtr<ZvControl> self(this);
    if (host) {
        host->Close();
    }
    if (!now && context) {
        // The bound call holds the control until it ran.
        using CloseCall = DispatchArg1<void, bool>;
        const RefPtr<CloseCall> close(
            new RefPtrDispatchArg1<RefPtr<ZvControl>, void, bool>(self, &ZvControl::Close));
        context->PostDeferred(new BoundDispatchV<CloseCall>(close, true));
        return;
    }
    // Observers are told while the host is still attached, so they can still query it; clearing
    // the list afterwards keeps a repeated Close from telling them twice.
    const QList<IZvWidgetObserver*> listeners = observers;
    for (IZvWidgetObserver* observer : listeners) {
        observer->OnControlClosed(self);
    }
    observers.clear();
    if (host) {
        host->SetContext(nullptr);
    }
    host.Release();
}

// --- redraw throttle ---

void ZvControl::SetRedrawThrottle(bool on) {
    if (on && maxFrameRate > 0) {
        // A limit of 25 frames per second gives 40 ms between updates.
        frameInterval = kMillisecondsPerSecond / maxFrameRate;
        return;
    }
    frameInterval = 0;
    repeatTimer->Stop();
}

void ZvControl::RequestRedraw() {
    if (frameInterval <= 0) {
        Update();
        return;
    }
    // The first request updates at once and starts the timer; those that follow are merged for the
    // next tick. With 40 ms, requests at 0, 10 and 20 ms give updates at 0 and 40.
    if (repeatTimer->IsActive()) {
        redrawPending = true;
        return;
    }
    Update();
    redrawPending = false;
    repeatTimer->Start(frameInterval);
}

void ZvControl::OnRepeatTick() {
    if (redrawPending) {
        Update();
        redrawPending = false;
    }
}

bool ZvControl::IsRepeatTimerActive() const {
    return repeatTimer->IsActive();
}

// --- paint bracket ---

RefPtr<ZvDrawContext> ZvControl::GetDrawContext() const {
    if (!frontSurface) {
        return RefPtr<ZvDrawContext>();
    }
    if (doubleBuffering && backSurface) {
        return backSurface;
    }
    return frontSurface;
}

void ZvControl::BeginPaint() {
    // Only the outermost pair does the work: Begin, Begin, End, End takes the depth through 1, 2,
    // 1, 0, and the host is asked at the first and told at the last.
    if (paintDepth++ != 0) {
        return;  // the engine's own nested brackets
    }
    RefPtr<ZvDrawContext> front = host ? host->BeginPaint() : RefPtr<ZvDrawContext>();
    if (doubleBuffering) {
        const QSize size = host ? host->GetSize() : QSize(0, 0);
        ResizeBackSurface(size.width(), size.height());
    }
    // Set before ClearSurface, which finds its target through GetDrawContext and would otherwise
    // get null.
    frontSurface = front;
    ClearSurface();
}

void ZvControl::EndPaint() {
    if (paintDepth == 0) {
        return;
    }
    if (--paintDepth != 0) {
        return;
    }
    if (doubleBuffering && backSurface && frontSurface) {
        // The buffered drawing becomes visible through this copy, so it has to come before the
        // front surface is released and the host ends its paint.
        frontSurface->DrawSurface({0, 0}, backSurface);
    }
    frontSurface.Release();
    if (host) {
        host->EndPaint();
    }
}

void ZvControl::ClearSurface() {
    const RefPtr<ZvDrawContext> surface = GetDrawContext();
    if (!surface) {
        return;
    }
    const ZVRect rect = GetClientRect();
    if (clearBeforePaint) {
        surface->ClearRect(rect);
    }
    // With clearBeforePaint set, a translucent background lies on cleared pixels instead of
    // building up over the previous frame.
    if (HasAlpha(backgroundColor)) {
        surface->FillRect(rect, backgroundColor);
    }
}

void ZvControl::ResizeBackSurface(int width, int height) {
    // The surface is kept across paints of the same size. An empty size leaves none, and
    // GetDrawContext then falls back to the front surface.
    if (backSurface && backSurface->GetSize() == QSize(width, height)) {
        return;
    }
    backSurface.Release();
    if (width > 0 && height > 0) {
        backSurface = new ZvDrawContext(QSize(width, height));
    }
}
