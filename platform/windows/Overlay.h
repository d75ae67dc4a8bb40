#pragma once

#include <QPointer>

#include "platform/sdk/touch/MSceneWindow.h"
#include "statemachine/Rect.h"
#include "ui/runtime/RefCounted.h"
#include "ui/tracers/Overlay.h"

class ZvAppContext;

// The transparent scene window the finger trace is drawn on: its paint lets the path tracer
// manager's current tracer draw, asked afresh each time. It takes no touch and no mouse, so that
// presses reach the keyboard below it. UI thread only.
class ZvOverlayWindowOrila : public MSceneWindow {
    Q_OBJECT

public:
    explicit ZvOverlayWindowOrila(const RefPtr<ZvAppContext>& context);
    ~ZvOverlayWindowOrila() override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;

protected:
    // A touch begin is ignored and not handled, so that it goes to the items below.
    bool sceneEvent(QEvent* event) override;

private:
    RefPtr<ZvAppContext> context;
};

// The trace surface over the whole visible scene, at the trace layer above the keyboard. It
// shows its window at once in the plain window found through the layout context's scene. Should
// the scene delete the window first, the operations do nothing.
class ZvOverlayOrila : public IZvOverlay, public RefCounted {
public:
    // The layer of ZvAppContext::GetZValue the trace is drawn at.
    static constexpr int kTraceLayer = 4;

    explicit ZvOverlayOrila(const RefPtr<ZvAppContext>& context);
    ~ZvOverlayOrila() override;
    ZvOverlayOrila(const ZvOverlayOrila&) = delete;
    ZvOverlayOrila& operator=(const ZvOverlayOrila&) = delete;

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    QPoint GetPosition() override;
    ZVRect GetGeometry() override;
    void Update() override;
    // Shows or hides the window and lifts it to the trace layer again.
    void SetVisible(bool visible) override;
    void SetGeometry(const ZVRect& rect) override;

    ZvOverlayWindowOrila* GetWindow() const { return window; }

private:
    RefPtr<ZvAppContext> context;
    QPointer<ZvOverlayWindowOrila> window;
};
