/*
 * Lays a scene window over the screen and lets the current path tracer draw into it. The
 * ZvOverlayOrila constructor sizes that window from the layout context, sets its layer and hands
 * it to the plain window's scene manager. From then on Update only schedules a repaint, and the
 * drawing happens in ZvOverlayWindowOrila::paint. The overlay deletes its window, yet holds it by
 * a guarded pointer that turns null if the window goes first.
 */
#include "platform/windows/Overlay.h"

#include <QEvent>
#include <QGraphicsScene>
#include <QSizePolicy>

#include "platform/sdk/touch/MSceneManager.h"
#include "platform/sdk/touch/MWindow.h"
#include "ui/context/AppContext.h"
#include "ui/panel/LayoutContext.h"
#include "ui/tracers/PathTracer.h"
#include "ui/tracers/PathTracerManager.h"

namespace {

// The plain window that shows the scene of the layout context; null when there is none.
MWindow* PlainWindowOf(const ZvLayoutContextRef& layout) {
    QGraphicsScene* scene = layout ? layout->GetScene() : nullptr;
    if (!scene) {
        return nullptr;
    }
    // A scene can have several views; the first one that is an MWindow is taken.
    for (QGraphicsView* view : scene->views()) {
        if (auto* window = qobject_cast<MWindow*>(view)) {
            return window;
        }
    }
    return nullptr;
}

}  // namespace

// --- ZvOverlayWindowOrila ---

ZvOverlayWindowOrila::ZvOverlayWindowOrila(const RefPtr<ZvAppContext>& context)
    : MSceneWindow(nullptr), context(context) {
    // Together these settings keep the window from taking focus, becoming active or blocking other
    // panels when it appears over the keyboard.
    setFocusPolicy(Qt::NoFocus);
    setFlag(QGraphicsItem::ItemIsFocusable, false);
    setFlag(QGraphicsItem::ItemIsPanel, false);
    setActive(false);
    setPanelModality(QGraphicsItem::NonModal);
    setFlag(QGraphicsItem::ItemStopsClickFocusPropagation, false);
    // The trace changes from one paint to the next, so a cached pixmap would gain nothing.
    setCacheMode(QGraphicsItem::NoCache);
}

ZvOverlayWindowOrila::~ZvOverlayWindowOrila() = default;

bool ZvOverlayWindowOrila::sceneEvent(QEvent* event) {
    // In Qt the item that accepts the begin receives the rest of the touch sequence, so refusing
    // this one event keeps the window out of all of it.
    if (event->type() == QEvent::TouchBegin) {
        event->ignore();
        return false;
    }
    return MSceneWindow::sceneEvent(event);
}

void ZvOverlayWindowOrila::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/,
                                 QWidget* /*widget*/) {
    const RefPtr<ZvPathTracerManager> manager =
        context ? context->GetPathTracerManager() : RefPtr<ZvPathTracerManager>();
    // Nothing is filled before this return, so without a visible trace the window stays fully
    // transparent.
    if (!manager || !manager->IsTraceVisible()) {
        return;
    }
    if (const ZvPathTracerRef tracer = manager->GetCurrentTracer()) {
        tracer->Paint(painter);
    }
}

// --- ZvOverlayOrila ---

ZvOverlayOrila::ZvOverlayOrila(const RefPtr<ZvAppContext>& context)
    : context(context), window(new ZvOverlayWindowOrila(context)) {
    // Set before the window appears, so that the scene manager leaves its position and size to
    // SetGeometry.
    window->setManagedManually(true);
    const ZvLayoutContextRef layout = context ? context->GetLayoutContext() : ZvLayoutContextRef();
    const ZVRect screen = layout ? layout->GetScreenRect() : ZVRect();
    SetGeometry(screen);
    window->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    window->setPreferredSize(screen.right - screen.left, screen.bottom - screen.top);
    if (context) {
        window->setZValue(context->GetZValue(kTraceLayer));
    }
    if (MWindow* plain = PlainWindowOf(layout)) {
        if (MSceneManager* manager = plain->sceneManager()) {
            // KeepWhenDone stops the scene manager from destroying the window once it disappears;
            // deleting it is left to the destructor.
            manager->appearSceneWindowNow(window, MSceneWindow::KeepWhenDone);
        }
    }
}

ZvOverlayOrila::~ZvOverlayOrila() {
    // Null if the window was deleted earlier, and deleting null does nothing.
    delete window.data();
    context.Release();
}

QPoint ZvOverlayOrila::GetPosition() {
    if (!window) {
        return QPoint();
    }
    const QPointF pos = window->pos();
    return QPoint(int(pos.x()), int(pos.y()));
}

ZVRect ZvOverlayOrila::GetGeometry() {
    if (!window) {
        return ZVRect();
    }
    const QRectF rect = window->geometry();
    const int left = int(rect.x());
    const int top = int(rect.y());
    // Position and size are each cut toward zero on their own: x 10.6 with width 100.6 gives left
    // 10 and right 110.
    return {left, top, left + int(rect.width()), top + int(rect.height())};
}

void ZvOverlayOrila::Update() {
    if (window) {
        window->update();
    }
}

void ZvOverlayOrila::SetVisible(bool visible) {
    if (!window) {
        return;
    }
    window->setVisible(visible);
    if (context) {
        window->setZValue(context->GetZValue(kTraceLayer));
    }
}

void ZvOverlayOrila::SetGeometry(const ZVRect& rect) {
    if (window) {
        window->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    }
}
