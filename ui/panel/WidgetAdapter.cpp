/*
 * Hosts a panel context inside a Qt graphics item: painting, size, position, visibility and
 * touches go to the context, while hold and swipe gestures go out as signals. dragState leaves
 * kIdle for kHolding or kDragging and returns when the gesture ends. Until then sceneEvent
 * swallows pointer events, and touchCutOff, set when a drag begins, keeps moves and releases from
 * the context until the next press. HandleGestureEvent passes gestures to HandleSwipe or
 * HandleHold, which watch them so that CancelGesture can end them and their deletion is noticed.
 */
#include "ui/panel/WidgetAdapter.h"

#include <QGestureEvent>
#include <QGraphicsScene>
#include <QGraphicsSceneMoveEvent>
#include <QGraphicsSceneResizeEvent>
#include <QSizePolicy>
#include <QtGlobal>

#include "ui/panel/GestureRecognizers.h"
#include "ui/panel/Gestures.h"
#include "ui/util/Geometry.h"

namespace {

constexpr qreal kMaximumHint = 16777215;
const char* const kHoldModeName = "zorvo";
const char* const kSwipeModeName = "swipe";

bool IsRegistered(Qt::GestureType type) {
    return type != Qt::LastGestureType;
}

}  // namespace

ZvQGraphicsWidgetAdapter::ZvQGraphicsWidgetAdapter(QGraphicsItem* parent, Qt::WindowFlags flags)
    : QGraphicsWidget(parent, flags) {
    ApplySizePolicy();
    SetFocusMode(1);
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    setAcceptTouchEvents(IsTouchMode());
    setFlag(QGraphicsItem::ItemIsPanel, false);
    SetGestureMode(kNoGestureMode);
}

ZvQGraphicsWidgetAdapter::~ZvQGraphicsWidgetAdapter() {
    drawContext.Release();
    StopWatching();
}

int ZvQGraphicsWidgetAdapter::GestureModeFromConfig(const QString& value) {
    // Case counts, and an unknown or empty value turns gestures off: swipe picks kSwipeMode, Swipe
    // picks kNoGestureMode.
    if (value == QLatin1String(kHoldModeName)) {
        return kHoldMode;
    }
    if (value == QLatin1String(kSwipeModeName)) {
        return kSwipeMode;
    }
    return kNoGestureMode;
}

// --- IZvWidget ---

void ZvQGraphicsWidgetAdapter::SetGeometry(const ZVRect& rect) {
    setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void ZvQGraphicsWidgetAdapter::Resize(int newWidth, int newHeight) {
    // Compared with the size last asked for here, not with the item's current geometry. The pair
    // is stored before the resize because sizeHint answers from it.
    if (newWidth == width && newHeight == height) {
        return;
    }
    width = newWidth;
    height = newHeight;
    resize(newWidth, newHeight);
    ApplySizePolicy();
}

void ZvQGraphicsWidgetAdapter::SetSizeFlexible(bool flexible) {
    flexibleSize = flexible;
    ApplySizePolicy();
}

void ZvQGraphicsWidgetAdapter::SetFocusMode(int mode) {
    focusMode = mode;
    if (mode == 0) {
        setFocusPolicy(Qt::StrongFocus);
        setFlag(QGraphicsItem::ItemIsFocusable, true);
        setActive(true);
    } else if (mode == 1) {
        setFocusPolicy(Qt::NoFocus);
        setFlag(QGraphicsItem::ItemIsFocusable, false);
        setActive(false);
    }
}

QSize ZvQGraphicsWidgetAdapter::GetSize() {
    const QSizeF current = size();
    return QSize(int(current.width()), int(current.height()));
}

ZVRect ZvQGraphicsWidgetAdapter::GetGeometry() {
    const QRectF rect = geometry();
    // Each edge is truncated by itself: x 0.6 and width 10.6 give left 0 and right 11.
    // GetScreenGeometry adds a truncated width to a truncated left, so the same numbers would give
    // 10 there.
    return {int(rect.x()), int(rect.y()), int(rect.x() + rect.width()),
            int(rect.y() + rect.height())};
}

ZVRect ZvQGraphicsWidgetAdapter::GetScreenGeometry() {
    const QSize own = GetSize();
    QRectF rect(0, 0, own.width(), own.height());
    // Either link may be null; the rectangle then stays at 0, 0 with the item's own size instead
    // of being mapped to the screen.
    const ZvPanelContextRef app = context ? context->GetAppContext() : ZvPanelContextRef();
    const ZvLayoutContextRef layout = app ? app->GetLayoutContext() : ZvLayoutContextRef();
    if (layout) {
        rect = layout->MapRectToGlobal(this, rect);
    }
    const int left = int(rect.x());
    const int top = int(rect.y());
    return {left, top, left + int(rect.width()), top + int(rect.height())};
}

bool ZvQGraphicsWidgetAdapter::IsMouseGrabber() {
    return scene() && scene()->mouseGrabberItem() == this;
}

// Overrides the mixin's default, so mouse moves are gated by the scene's current grabber and not
// by the flag that grab events set.
bool ZvQGraphicsWidgetAdapter::IsMouseGrabber() const {
    return scene() && scene()->mouseGrabberItem() == this;
}

void ZvQGraphicsWidgetAdapter::UpdateRect(const ZVRect& rect) {
    // Qt's update takes a null rectangle to mean the whole item, so a zero-sized one must stop
    // here.
    if (rect.right - rect.left <= 0 || rect.bottom - rect.top <= 0) {
        return;
    }
    update(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

RefPtr<ZvDrawContext> ZvQGraphicsWidgetAdapter::BeginPaint() {
    // Only the outermost call makes a context; nested calls share it until the EndPaint that
    // brings the depth back to 0. The painter is set only during paint, so an outermost call
    // elsewhere has none to build from. The depth rises in either case, so each BeginPaint needs
    // its EndPaint.
    if (paintDepth++ == 0 && !drawContext && currentPainter) {
        drawContext = new ZvDrawContext(currentPainter, 1, GetSize());
        // The scene below the item shows through; a clear must not punch it out.
        drawContext->SetClearing(false);
    }
    return drawContext;
}

void ZvQGraphicsWidgetAdapter::EndPaint() {
    if (paintDepth > 0 && --paintDepth == 0) {
        drawContext.Release();
    }
}

// --- size ---

void ZvQGraphicsWidgetAdapter::ApplySizePolicy() {
    // Preferred lets a layout stretch or shrink the item around its stored size, while Fixed holds
    // it there.
    const QSizePolicy::Policy policy = flexibleSize ? QSizePolicy::Preferred : QSizePolicy::Fixed;
    setSizePolicy(policy, policy, QSizePolicy::DefaultType);
    updateGeometry();
}

QSizeF ZvQGraphicsWidgetAdapter::sizeHint(Qt::SizeHint which, const QSizeF& /*constraint*/) const {
    const QSizeF stored(width, height);
    // A stored 200 x 50 is minimum, preferred and maximum at once when fixed. When flexible it is
    // only the preferred size, between 0 and kMaximumHint on each axis.
    switch (which) {
        case Qt::PreferredSize:
            return stored;
        case Qt::MinimumSize:
            return flexibleSize ? QSizeF(0, 0) : stored;
        case Qt::MaximumSize:
            return flexibleSize ? QSizeF(kMaximumHint, kMaximumHint) : stored;
        default:
            qWarning("QGraphicsWidget::sizeHint()");
            return stored;
    }
}

// --- painting and host events ---

void ZvQGraphicsWidgetAdapter::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/,
                                     QWidget* /*widget*/) {
    if (!context) {
        return;
    }
    currentPainter = painter;
    context->OnPaint();
    // Qt's painter is valid only for this call, so BeginPaint must not find it later.
    currentPainter = nullptr;
}

void ZvQGraphicsWidgetAdapter::resizeEvent(QGraphicsSceneResizeEvent* event) {
    QGraphicsWidget::resizeEvent(event);
    if (context) {
        context->OnResize(int(event->newSize().width()), int(event->newSize().height()));
    }
}

void ZvQGraphicsWidgetAdapter::moveEvent(QGraphicsSceneMoveEvent* event) {
    const ZvPoint point{int(event->newPos().x()), int(event->newPos().y())};
    if (drawContext && parentWidget()) {
        drawContext->SetOrigin(point);
    }
    if (context) {
        context->OnMove(point.x, point.y);
    }
}

void ZvQGraphicsWidgetAdapter::showEvent(QShowEvent* /*event*/) {
    if (context) {
        context->OnVisibilityChanged(true);
    }
}

void ZvQGraphicsWidgetAdapter::hideEvent(QHideEvent* /*event*/) {
    if (context) {
        context->OnVisibilityChanged(false);
    }
}

// --- touches ---

void ZvQGraphicsWidgetAdapter::OnPress(const ZvTouchPoint& point) {
    touchCutOff = false;
    if (context) {
        context->OnTouch(zorvo::kTouchDown, point);
    }
}

void ZvQGraphicsWidgetAdapter::OnMove(const ZvTouchPoint& /*previous*/,
                                      const ZvTouchPoint& current) {
    if (context && !touchCutOff) {
        context->OnTouch(zorvo::kTouchMove, current);
    }
}

void ZvQGraphicsWidgetAdapter::OnRelease(const ZvTouchPoint& point) {
    if (context && !touchCutOff) {
        context->OnTouch(zorvo::kTouchUp, point);
    }
}

bool ZvQGraphicsWidgetAdapter::sceneEvent(QEvent* event) {
    if (dragState != kIdle && IsPointerEvent(event)) {
        event->accept();  // a finger that holds or drags is not the control's
        return true;
    }
    if (HandleEvent(event)) {
        return true;
    }
    return QGraphicsWidget::sceneEvent(event);
}

bool ZvQGraphicsWidgetAdapter::event(QEvent* event) {
    if (!event) {
        return false;
    }
    const bool result = QGraphicsWidget::event(event);
    switch (event->type()) {
        case QEvent::GraphicsSceneMousePress:
        case QEvent::TouchBegin:
            // Set after the base ran, which may leave the event ignored; Qt sends the moves and
            // the release only to an item that accepted the start.
            event->accept();  // the rest of the sequence comes here
            return result;
        case QEvent::Gesture:
            return HandleGestureEvent(static_cast<QGestureEvent*>(event));
        default:
            return result;
    }
}

// --- gestures ---

void ZvQGraphicsWidgetAdapter::SetGestureMode(int mode) {
    if (mode == gestureMode) {
        return;
    }
    // A gesture under way is ended while the old mode is still stored, so its closing signal goes
    // out before the grabs change.
    if (dragState != kIdle) {
        CancelGesture();
    }
    gestureMode = mode;
    const ZvGestureTypes& types = GetGestureTypes();
    const Qt::GestureFlags flags =
        Qt::ReceivePartialGestures | Qt::IgnoredGesturesPropagateToParent;
    for (const Qt::GestureType type : {types.hold, types.swipe}) {
        if (IsRegistered(type)) {
            ungrabGesture(type);
        }
    }
    if (mode == kHoldMode && IsRegistered(types.hold)) {
        grabGesture(types.hold, flags);
    } else if (mode == kSwipeMode && IsRegistered(types.swipe)) {
        grabGesture(types.swipe, flags);
    }
}

bool ZvQGraphicsWidgetAdapter::HandleGestureEvent(QGestureEvent* event) {
    if (gestureMode == kNoGestureMode) {
        return false;
    }
    const ZvGestureTypes& types = GetGestureTypes();
    // gesture() gives null for a type the event does not carry, and the cast keeps it null.
    // Accepting a handled gesture keeps it from propagating to the parent, which the grab flags
    // allow for ignored ones.
    if (IsRegistered(types.swipe)) {
        if (auto* swipe = qobject_cast<ZvSwipeGesture*>(event->gesture(types.swipe))) {
            HandleSwipe(swipe);
            event->accept(swipe);
        }
    }
    if (IsRegistered(types.hold)) {
        if (auto* hold = qobject_cast<ZvHoldGesture*>(event->gesture(types.hold))) {
            HandleHold(hold);
            event->accept(hold);
        }
    }
    return true;
}

ZvDragInfo ZvQGraphicsWidgetAdapter::MakeDragInfo(const ZvGesture* gesture) const {
    ZvDragInfo info;
    info.pos = gesture->currentScreenPos;
    // The step from the previous position, not the distance from the start: x 120 to 135 gives
    // +15. Further down, finished is true in just one state per gesture type, so a drag ended in
    // another state reports false.
    info.delta = gesture->currentPos - gesture->previousPos;
    info.source = const_cast<ZvQGraphicsWidgetAdapter*>(this);
    if (auto* swipe = qobject_cast<const ZvSwipeGesture*>(gesture)) {
        info.velocity = swipe->Velocity();
        info.finished = swipe->state == ZvSwipeGesture::kFinished;
        info.direction = swipe->direction;
    } else if (auto* hold = qobject_cast<const ZvHoldGesture*>(gesture)) {
        info.velocity = hold->Velocity();
        info.finished = hold->state == ZvHoldGesture::kReleasedAfterDrag;
        info.direction = hold->dragDirection;
    }
    return info;
}

void ZvQGraphicsWidgetAdapter::HandleSwipe(ZvSwipeGesture* gesture) {
    Watch(gesture);
    emit OnSwipeGesture(gesture);
    const ZvDragInfo info = MakeDragInfo(gesture);
    switch (gesture->state) {
        case ZvSwipeGesture::kSwiping:
            // The first swiping sample only begins the drag; OnDrag starts with the second.
            DragStep(info);
            break;
        case ZvSwipeGesture::kCandidate:
            break;
        default:
            EndDrag(info);
            break;
    }
}

void ZvQGraphicsWidgetAdapter::HandleHold(ZvHoldGesture* gesture) {
    Watch(gesture);
    emit OnHoldGesture(gesture);
    const ZvDragInfo info = MakeDragInfo(gesture);
    switch (gesture->state) {
        case ZvHoldGesture::kHeld:
            // Repeated kHeld updates send OnHold once, on entering the state.
            if (dragState != kHolding) {
                dragState = kHolding;
                emit OnHold(info.pos);
            }
            break;
        case ZvHoldGesture::kDragging:
            // Only sideways movement drags. The first such sample sends both OnDragBegin and
            // OnDrag, unlike a swipe. Another direction ends the hold or drag, and moving sideways
            // again begins a new drag.
            if (gesture->currentDirection == zorvo::kLeft ||
                gesture->currentDirection == zorvo::kRight) {
                if (dragState != kDragging) {
                    BeginDrag(info);
                }
                DragStep(info);
            } else {
                EndDrag(info);
            }
            break;
        case ZvHoldGesture::kPressed:
            break;
        default:
            EndDrag(info);
            break;
    }
}

void ZvQGraphicsWidgetAdapter::DragStep(const ZvDragInfo& info) {
    if (dragState == kDragging) {
        emit OnDrag(info);
    } else {
        BeginDrag(info);
    }
}

void ZvQGraphicsWidgetAdapter::BeginDrag(const ZvDragInfo& info) {
    // A hold that turns into a drag goes straight over, without OnHoldCancel. The state is set
    // before the signal, so pointer events that arrive during a slot are already swallowed.
    dragState = kDragging;
    emit OnDragBegin(info);
    if (context) {
        if (const ZvPanelContextRef app = context->GetAppContext()) {
            app->ResetKeyboardUi();
        }
    }
    touchCutOff = true;
}

void ZvQGraphicsWidgetAdapter::EndDrag(const ZvDragInfo& info) {
    // The state returns to kIdle before the signal, so a slot that calls SetGestureMode does not
    // end the same drag twice. When already idle nothing is sent and only the watch stops.
    if (dragState == kHolding) {
        dragState = kIdle;
        emit OnHoldCancel();
    } else if (dragState == kDragging) {
        dragState = kIdle;
        emit OnDragRelease(info);
    }
    StopWatching();
}

void ZvQGraphicsWidgetAdapter::CancelGesture() {
    ZvDragInfo info;
    info.source = this;
    if (auto* gesture = qobject_cast<ZvGesture*>(watchedGesture.data())) {
        // Read before Reset, so the closing signal carries the gesture's values as they stood.
        info = MakeDragInfo(gesture);
        gesture->Reset();
    } else if (dragState == kIdle) {
        return;
    }
    // Also without a gesture (Qt deleted it): a drag left standing would swallow every finger.
    EndDrag(info);
}

void ZvQGraphicsWidgetAdapter::Watch(ZvGesture* gesture) {
    // Connecting again to the same gesture would make its deletion call the slot twice.
    if (watchedGesture == gesture) {
        return;
    }
    StopWatching();
    watchedGesture = gesture;
    connect(gesture, &QObject::destroyed, this, &ZvQGraphicsWidgetAdapter::HandleGestureDestroyed);
}

void ZvQGraphicsWidgetAdapter::StopWatching() {
    if (watchedGesture) {
        // Cuts the old gesture's connections to this item, so that its later deletion cannot clear
        // the pointer to a newer one.
        disconnect(watchedGesture.data(), nullptr, this, nullptr);
    }
    watchedGesture = nullptr;
}

void ZvQGraphicsWidgetAdapter::HandleGestureDestroyed(QObject* /*gesture*/) {
    // dragState stays as it is; CancelGesture can still end such a drag, with an info in which
    // only the source is filled in.
    watchedGesture = nullptr;
}
