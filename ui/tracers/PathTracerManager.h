#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include "ui/engine/TouchInfo.h"
#include "ui/panel/PanelContext.h"
#include "ui/props/TraceStyleModel.h"
#include "ui/runtime/RefCounted.h"
#include "ui/tracers/Overlay.h"
#include "ui/tracers/PathTracer.h"

class ZvControl;

// Owns the trace styles, knows the current one, and feeds it the first finger's touches on the
// keyboard in overlay coordinates. Tracers hold the manager back; Shutdown breaks the cycle.
// It is the trace styles the "trace.style" setting chooses among. UI thread only.
class ZvPathTracerManager : public RefCounted, public IZvTraceStyles {
public:
    ZvPathTracerManager(const ZvPanelContextRef& context, const ZvOverlayRef& overlay);
    virtual ~ZvPathTracerManager();
    ZvPathTracerManager(const ZvPathTracerManager&) = delete;
    ZvPathTracerManager& operator=(const ZvPathTracerManager&) = delete;

    // One touch of a control (type 0 down, 1 move, 2 up).
    virtual void OnTouch(ZvControl* control, int type, ZvTouchInfo* touch);

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    void RegisterTracer(const ZvPathTracerRef& tracer);
    void SetStyle(const QString& name) override;
    QString GetCurrentStyle() const { return current; }
    QString GetStyleName() const override { return current; }
    QStringList GetTracerNames() const override { return names; }
    // The tracer's display name; empty for a name that is no style.
    QString GetStyleDisplayName(const QString& name) const override;
    ZvPathTracerRef GetTracer(const QString& name) const;
    ZvPathTracerRef GetCurrentTracer() const;
    void SetTraceVisible(bool visible) override;
    bool IsTraceVisible() const { return traceVisible; }
    void ClearTrace();
    // Drops the rest of the current trace: its moves and touch up draw nothing.
    void CancelTrace();
    void SetMaxLengthAll(int pixels);
    void Repaint();
    // Releases the tracers, the context and the overlay; later calls find nothing to do.
    void Shutdown();

    bool IsSuspended() const { return suspended; }

private:
    void AddPoint(ZvControl* control, const ZvPathTracerRef& tracer, const ZvTouchInfo& touch);

    ZvPanelContextRef context;
    ZvOverlayRef overlay;
    QHash<QString, ZvPathTracerRef> tracers;
    QStringList names;
    QString current;
    bool traceVisible = false;
    bool suspended = false;
};
