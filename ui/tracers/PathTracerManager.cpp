/*
 * Routes keyboard touches to the trace style in use and controls whether the overlay shows it.
 * Tracers are kept in a table by name, and `current` holds the key of the chosen one. OnTouch
 * filters the touches, AddPoint shifts them into overlay coordinates, and the current tracer
 * collects them. Because registered tracers hold a reference back to the manager, its owner has to
 * call Shutdown rather than rely on the destructor.
 */
#include "ui/tracers/PathTracerManager.h"

#include "ui/config/Config.h"
#include "ui/panel/Control.h"

ZvPathTracerManager::ZvPathTracerManager(const ZvPanelContextRef& context,
                                         const ZvOverlayRef& overlay)
    : context(context), overlay(overlay) {}

ZvPathTracerManager::~ZvPathTracerManager() {
    Shutdown();
}

void ZvPathTracerManager::RegisterTracer(const ZvPathTracerRef& tracer) {
    if (!tracer) {
        return;
    }
    // The table keeps the name as given while SetStyle looks up a lower-cased one, so a tracer
    // must have a lower-case name to be selectable. The first tracer registered becomes the
    // current style.
    const QString name = tracer->GetName();
    tracer->SetManager(RefPtr<ZvPathTracerManager>(this));
    tracers.insert(name, tracer);
    names.append(name);
    if (tracers.size() == 1) {
        SetStyle(name);
    }
}

// An empty name means no style and hides the overlay; choosing a style later does not show it
// again, which takes SetTraceVisible. An unknown name still becomes current, and touches then draw
// nothing.
void ZvPathTracerManager::SetStyle(const QString& name) {
    if (name.isEmpty()) {
        current.clear();
        SetTraceVisible(false);
        return;
    }
    const QString lower = name.toLower();
    if (lower != current) {
        ZvPathTracerRef old;
        if (!tracers.isEmpty()) {
            old = GetTracer(current);
        }
        // The old style is cleared while `current` still names it, since afterwards it could no
        // longer be found this way.
        if (old) {
            old->Clear();
        }
        current = lower;
        Repaint();
    }
    const ZvPathTracerRef tracer = GetTracer(current);
    if (!tracer) {
        return;
    }
    // This also runs when the style is unchanged, so setting the same style again picks up a new
    // "trace.min". Without a context or a config the minimum is 0.
    int pixels = 0;
    if (context) {
        const RefPtr<ZvConfig> config = context->GetConfig();
        const double inches = config ? config->GetDouble("trace.min", 0.0) : 0.0;
        pixels = context->InchesToPixels(inches);
    }
    tracer->SetMinDrawLength(pixels < 0 ? 0 : pixels);
}

ZvPathTracerRef ZvPathTracerManager::GetTracer(const QString& name) const {
    return tracers.value(name);
}

QString ZvPathTracerManager::GetStyleDisplayName(const QString& name) const {
    const ZvPathTracerRef tracer = GetTracer(name);
    return tracer ? tracer->GetDisplayName() : QString();
}

ZvPathTracerRef ZvPathTracerManager::GetCurrentTracer() const {
    if (current.isEmpty()) {
        return ZvPathTracerRef();
    }
    return GetTracer(current);
}

void ZvPathTracerManager::SetTraceVisible(bool visible) {
    // Without an overlay the flag stays false, which also makes OnTouch ignore every touch.
    if (!overlay) {
        traceVisible = false;
        return;
    }
    if (visible == traceVisible) {
        return;
    }
    traceVisible = visible;
    overlay->SetVisible(visible);
    if (visible) {
        overlay->Update();
    }
}

void ZvPathTracerManager::OnTouch(ZvControl* control, int type, ZvTouchInfo* touch) {
    if (!touch || touch->id != 0 || !traceVisible || !context) {
        return;
    }
    const RefPtr<ZvControl> keyboard = context->GetKeyboardControl(false);
    if (!control || keyboard.Get() != control) {
        return;
    }
    const ZvPathTracerRef tracer = GetCurrentTracer();
    switch (type) {
    case 0:
        // Only a new touch down ends the suspension set by CancelTrace.
        suspended = false;
        if (tracer) {
            tracer->Reset();
            AddPoint(control, tracer, *touch);
        }
        break;
    case 1:
        if (tracer && !suspended) {
            AddPoint(control, tracer, *touch);
        }
        break;
    case 2:
        if (tracer && !suspended) {
            AddPoint(control, tracer, *touch);
            tracer->EndTrace();
        }
        break;
    default:
        break;
    }
}

void ZvPathTracerManager::AddPoint(ZvControl* control, const ZvPathTracerRef& tracer,
                                   const ZvTouchInfo& touch) {
    ZvTouchInfo copy;
    copy.x = touch.x;
    copy.y = touch.y;
    copy.id = touch.id;
    copy.primary = touch.primary;
    copy.time = touch.time;
    copy.sequence = touch.sequence;
    // From control to screen to overlay coordinates: x 30 on a keyboard whose left edge is at 100,
    // under an overlay at 20, becomes 110. The shift is made on a copy, so the caller's touch
    // keeps its own coordinates.
    const ZVRect rect = control->GetScreenRect();
    const QPoint origin = overlay ? overlay->GetPosition() : QPoint();
    copy.x = copy.x + rect.left - origin.x();
    copy.y = copy.y + rect.top - origin.y();
    tracer->AddPoint(copy);
}

void ZvPathTracerManager::ClearTrace() {
    const ZvPathTracerRef tracer = GetCurrentTracer();
    if (tracer) {
        tracer->Clear();
    }
}

void ZvPathTracerManager::CancelTrace() {
    suspended = true;
    ClearTrace();
}

void ZvPathTracerManager::SetMaxLengthAll(int pixels) {
    for (const ZvPathTracerRef& tracer : tracers) {
        tracer->SetMaxLength(pixels);
    }
}

void ZvPathTracerManager::Repaint() {
    if (overlay) {
        overlay->Update();
    }
}

void ZvPathTracerManager::Shutdown() {
    // The tracers hold this manager: dropping them first breaks the cycle.
    QHash<QString, ZvPathTracerRef> released;
    released.swap(tracers);
    names.clear();
    context = ZvPanelContextRef();
    overlay = ZvOverlayRef();
    // This comes last because the tracers may hold the last references to this manager; no member
    // may be used after it.
    released.clear();
}
