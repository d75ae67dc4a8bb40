#include "platform/windows/SceneWindowAdapter.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMoveEvent>
#include <QGraphicsSceneResizeEvent>
#include <QSizePolicy>

namespace {

ZVRect ToRect(const QRectF& rect) {
    return {int(rect.x()), int(rect.y()), int(rect.x() + rect.width()),
            int(rect.y() + rect.height())};
}

}  // namespace

ZvMSceneWindowAdapter::ZvMSceneWindowAdapter(QGraphicsItem* parent, Qt::WindowFlags flags)
    : MSceneWindow(parent) {
    // The scene window takes no mouse of its own; the control it hosts does.
    setAcceptedMouseButtons(Qt::AllButtons);
    setWindowFlags(flags);
    ApplySizePolicy();
    SetFocusMode(1);
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    setAcceptTouchEvents(IsTouchMode());
    setOwnedByLayout(false);
    setManagedManually(true);
}

ZvMSceneWindowAdapter::~ZvMSceneWindowAdapter() {
    drawContext.Release();
}

// --- IZvWidget ---

void ZvMSceneWindowAdapter::SetGeometry(const ZVRect& rect) {
    setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void ZvMSceneWindowAdapter::Resize(int width, int height) {
    requestedSize = QSize(width, height);
    ApplySizePolicy();
    resize(width, height);
}

void ZvMSceneWindowAdapter::SetSizeFlexible(bool flexible) {
    resizable = flexible;
    ApplySizePolicy();
}

void ZvMSceneWindowAdapter::ApplySizePolicy() {
    if (resizable) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::DefaultType);
        setMinimumSize(0, 0);
        setMaximumSize(kMaximumSize, kMaximumSize);
    } else {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed, QSizePolicy::DefaultType);
        setMinimumSize(requestedSize);
        setMaximumSize(requestedSize);
    }
    setPreferredSize(requestedSize);
}

void ZvMSceneWindowAdapter::SetFocusMode(int mode) {
    focusMode = mode;
    if (mode == 1) {
        setFocusPolicy(Qt::NoFocus);
        setFlag(QGraphicsItem::ItemIsFocusable, false);
        setFlag(QGraphicsItem::ItemIsPanel, true);
        MWidgetController::setActive(false);
    } else {
        setFocusPolicy(Qt::StrongFocus);
        setFlag(QGraphicsItem::ItemIsPanel, false);
        MWidgetController::setActive(true);
    }
}

QSize ZvMSceneWindowAdapter::GetSize() {
    const QSizeF current = size();
    return QSize(int(current.width()), int(current.height()));
}

ZVRect ZvMSceneWindowAdapter::GetGeometry() {
    return ToRect(windowFrameRect());
}

ZVRect ZvMSceneWindowAdapter::GetScreenRect() {
    return ToRect(mapRectToParent(windowFrameRect()));
}

ZVRect ZvMSceneWindowAdapter::GetScreenGeometry() {
    return ToRect(geometry());
}

bool ZvMSceneWindowAdapter::IsMouseGrabber() {
    return scene() && scene()->mouseGrabberItem() == this;
}

bool ZvMSceneWindowAdapter::IsMouseGrabber() const {
    return scene() && scene()->mouseGrabberItem() == this;
}

bool ZvMSceneWindowAdapter::IsVisible() {
    const SceneWindowState state = sceneWindowState();
    return state == Appearing || state == Appeared;
}

void ZvMSceneWindowAdapter::SetVisible(bool visible) {
    if (visible) {
        appear(scene(), KeepWhenDone);
    } else {
        disappear();
    }
}

void ZvMSceneWindowAdapter::UpdateRect(const ZVRect& rect) {
    update(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

RefPtr<ZvDrawContext> ZvMSceneWindowAdapter::BeginPaint() {
    if (paintDepth++ == 0 && !drawContext && currentPainter) {
        drawContext = new ZvDrawContext(currentPainter, 1, GetSize());
        // What lies below the window shows through; a clear must not punch it out.
        drawContext->SetClearing(false);
    }
    return drawContext;
}

void ZvMSceneWindowAdapter::EndPaint() {
    if (paintDepth > 0 && --paintDepth == 0) {
        drawContext.Release();
    }
}

// --- painting and window events ---

void ZvMSceneWindowAdapter::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/,
                                  QWidget* /*widget*/) {
    if (!context) {
        return;
    }
    currentPainter = painter;
    context->OnPaint();
    currentPainter = nullptr;
}

bool ZvMSceneWindowAdapter::event(QEvent* event) {
    if (HandleEvent(event)) {
        return true;
    }
    return MSceneWindow::event(event);
}

void ZvMSceneWindowAdapter::showEvent(QShowEvent* event) {
    MSceneWindow::showEvent(event);
    if (context) {
        context->OnVisibilityChanged(true);
    }
}

void ZvMSceneWindowAdapter::hideEvent(QHideEvent* event) {
    MSceneWindow::hideEvent(event);
    if (context) {
        context->OnVisibilityChanged(false);
    }
}

void ZvMSceneWindowAdapter::resizeEvent(QGraphicsSceneResizeEvent* event) {
    MSceneWindow::resizeEvent(event);
    if (context) {
        context->OnResize(int(event->newSize().width()), int(event->newSize().height()));
    }
}

void ZvMSceneWindowAdapter::moveEvent(QGraphicsSceneMoveEvent* event) {
    MSceneWindow::moveEvent(event);
    const ZvPoint point{int(event->newPos().x()), int(event->newPos().y())};
    if (drawContext && parentWidget()) {
        drawContext->SetOrigin(point);
    }
    if (context) {
        context->OnMove(point.x, point.y);
    }
}

// --- touches ---

void ZvMSceneWindowAdapter::OnPress(const ZvTouchPoint& point) {
    if (context) {
        context->OnTouch(zorvo::kTouchDown, point);
    }
}

void ZvMSceneWindowAdapter::OnMove(const ZvTouchPoint& /*previous*/, const ZvTouchPoint& current) {
    if (context) {
        context->OnTouch(zorvo::kTouchMove, current);
    }
}

void ZvMSceneWindowAdapter::OnRelease(const ZvTouchPoint& point) {
    if (context) {
        context->OnTouch(zorvo::kTouchUp, point);
    }
}
