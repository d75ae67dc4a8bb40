/*
 * Turns scene mouse events and gesture timer events into Qt gesture results. The base recognizer
 * filters the events, records the positions in the gesture object and passes control through
 * OnPress, OnMove and OnRelease to the subclass, which casts to its own gesture class and lets
 * that state machine decide. Timer events skip the subclass hooks and go to the gesture's OnTimer.
 * The recognizers hold only settings; the progress of a touch lives in the gesture that create
 * made. Registration has to come before widgets ask for the gesture types, and the swipe gets its
 * settings as the last step of it.
 */
#include "ui/panel/GestureRecognizers.h"

#include <QGraphicsObject>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsWidget>
#include <QTimerEvent>
#include <QTouchEvent>
#include <QWidget>

#include "ui/config/Config.h"
#include "ui/util/Screen.h"

namespace {

// Dots per inch divided by this gives pixels per millimetre: 254 dpi gives 10.
constexpr float kMillimetresPerInch = 25.4f;

bool IsActive(Qt::GestureState state) {
    return state == Qt::GestureStarted || state == Qt::GestureUpdated;
}

// A screen position in the target's coordinates: only differences of two are used, so that a
// target that moves with the finger still measures the whole movement.
QPointF MapFromScreen(QObject* target, const QPointF& screen) {
    if (auto* item = qobject_cast<QGraphicsObject*>(target)) {
        // The screen position is passed as if it were a scene position; a constant offset between
        // the two drops out when Update subtracts two mapped points.
        return item->mapFromScene(screen);
    }
    if (auto* widget = qobject_cast<QWidget*>(target)) {
        return QPointF(widget->mapFromGlobal(screen.toPoint()));
    }
    return screen;
}

// The current, start and previous positions begin equal, so the first Update measures its step
// from the press point. The target's geometry is read once, here: the swipe later compares with
// this width even if the target is resized meanwhile. A target that is neither kind of widget
// leaves a geometry of 0.
void Begin(ZvGesture* gesture, const QPointF& position, const QPointF& screen, QObject* target) {
    gesture->currentPos = gesture->startPos = gesture->previousPos = position;
    gesture->currentScreenPos = gesture->startScreenPos = gesture->previousScreenPos = screen;
    gesture->pressed = true;
    QRectF geometry;
    if (auto* item = qobject_cast<QGraphicsWidget*>(target)) {
        geometry = item->geometry();
    } else if (auto* widget = qobject_cast<QWidget*>(target)) {
        geometry = QRectF(widget->geometry());
    }
    gesture->targetX = float(geometry.x());
    gesture->targetY = float(geometry.y());
    gesture->targetWidth = float(geometry.width());
    gesture->targetHeight = float(geometry.height());
}

// The old position moves to previous before it is overwritten, so current minus previous is the
// latest step. Both screen points are mapped with the target where it is now. Example: pressed at
// local x 10, screen x 100; the finger is now at 130 and the target has moved by 20 with it. The
// mapped difference is still 30, so currentPos.x is 40, where the event's own local position would
// say 20.
void Update(ZvGesture* gesture, const QPointF& screen, QObject* target) {
    gesture->previousPos = gesture->currentPos;
    gesture->previousScreenPos = gesture->currentScreenPos;
    gesture->currentPos = gesture->startPos + (MapFromScreen(target, screen) -
                                               MapFromScreen(target, gesture->startScreenPos));
    gesture->currentScreenPos = screen;
}

// Built on first use, so a query before the registration still finds the default types.
ZvGestureTypes& Types() {
    static ZvGestureTypes types;
    return types;
}

}  // namespace

// --- ZvGestureRecognizer ---

ZvGestureRecognizer::ZvGestureRecognizer()
    : pixelsPerMm(float(GetPhysicalDpi(true)) / kMillimetresPerInch) {}

// The target must accept touch events, or the second finger that recognize looks for would not be
// reported to it. Reset runs before Qt gets the gesture, because it sets the clock base that
// sample times are counted from.
QGesture* ZvGestureRecognizer::create(QObject* target) {
    if (auto* widget = qobject_cast<QWidget*>(target)) {
        widget->setAttribute(Qt::WA_AcceptTouchEvents);
    } else if (auto* item = qobject_cast<QGraphicsWidget*>(target)) {
        item->setAcceptTouchEvents(true);
    }
    ZvGesture* gesture = CreateGesture();
    gesture->Reset();
    lastCreated = gesture;
    return gesture;
}

// Clears the gesture's own fields first and then lets Qt clear its part, such as the gesture
// state. A gesture of a foreign class gets only Qt's part.
void ZvGestureRecognizer::reset(QGesture* gesture) {
    if (auto* own = qobject_cast<ZvGesture*>(gesture)) {
        own->Reset();
    }
    QGestureRecognizer::reset(gesture);
}

QGestureRecognizer::Result ZvGestureRecognizer::recognize(QGesture* state, QObject* watched,
                                                          QEvent* event) {
    auto* gesture = qobject_cast<ZvGesture*>(state);
    if (!gesture) {
        return Ignore;
    }
    const Qt::GestureState qtState = gesture->state();
    switch (event->type()) {
        case QEvent::Timer:
            // Timer events of the target pass through here too; only one delivered to the gesture
            // itself can be its timeout.
            return watched == gesture ? HandleTimer(qtState, gesture, event) : Ignore;
        case QEvent::GraphicsSceneMousePress:
        // Qt sends a double click in place of the second press, so without this case a quick
        // second touch would have no start point.
        case QEvent::GraphicsSceneMouseDoubleClick:
            return HandleMousePress(qtState, gesture, watched,
                                    static_cast<QGraphicsSceneMouseEvent*>(event));
        case QEvent::GraphicsSceneMouseMove:
            return HandleMouseMove(qtState, gesture, watched,
                                   static_cast<QGraphicsSceneMouseEvent*>(event));
        case QEvent::GraphicsSceneMouseRelease:
            return HandleMouseRelease(qtState, gesture, watched,
                                      static_cast<QGraphicsSceneMouseEvent*>(event));
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            // While a recognizer has only answered MayBeGesture, Qt's state is still NoGesture, so
            // a second finger cancels only a gesture that has already triggered. Touches with one
            // finger are ignored because the mouse events carry the movement.
            if (qtState != Qt::NoGesture &&
                static_cast<QTouchEvent*>(event)->touchPoints().size() > 1) {
                gesture->Reset();
                return CancelGesture;
            }
            return Ignore;
        default:
            return Ignore;
    }
}

QGestureRecognizer::Result ZvGestureRecognizer::HandleMousePress(Qt::GestureState state,
                                                                 ZvGesture* gesture,
                                                                 QObject* watched,
                                                                 QGraphicsSceneMouseEvent* event) {
    // A press with another button, or during a running gesture, must not overwrite the recorded
    // start point.
    if (state != Qt::NoGesture || event->button() != Qt::LeftButton) {
        return Ignore;
    }
    Begin(gesture, event->pos(), QPointF(event->screenPos()), watched);
    // Qt takes hot spots in global screen coordinates, hence not the item position.
    gesture->setHotSpot(QPointF(event->screenPos()));
    return OnPress(state, gesture);
}

QGestureRecognizer::Result ZvGestureRecognizer::HandleMouseMove(Qt::GestureState state,
                                                                ZvGesture* gesture,
                                                                QObject* watched,
                                                                QGraphicsSceneMouseEvent* event) {
    // A move event names no button of its own; the held ones are in buttons(). The pressed flag
    // refuses moves without a recorded press, whose distance would be measured from a start of (0,
    // 0).
    if (event->button() != Qt::NoButton || !(event->buttons() & Qt::LeftButton) ||
        !gesture->pressed) {
        return Ignore;
    }
    // Until the gesture triggers, the hot spot stays at the press point.
    if (IsActive(state)) {
        gesture->setHotSpot(QPointF(event->screenPos()));
    }
    Update(gesture, QPointF(event->screenPos()), watched);
    return OnMove(state, gesture);
}

QGestureRecognizer::Result ZvGestureRecognizer::HandleMouseRelease(
    Qt::GestureState state, ZvGesture* gesture, QObject* watched, QGraphicsSceneMouseEvent* event) {
    if (event->type() != QEvent::GraphicsSceneMouseRelease || event->button() != Qt::LeftButton) {
        return Ignore;
    }
    // The release point is recorded before the decision, so the last bit of movement counts
    // towards the distance. Clearing pressed then shuts out moves until the next press.
    Update(gesture, QPointF(event->screenPos()), watched);
    gesture->pressed = false;
    return OnRelease(state, gesture);
}

QGestureRecognizer::Result ZvGestureRecognizer::HandleTimer(Qt::GestureState /*state*/,
                                                            ZvGesture* gesture, QEvent* event) {
    // A timer the gesture has stopped since must decide nothing.
    if (static_cast<QTimerEvent*>(event)->timerId() != gesture->TimerId() ||
        gesture->TimerId() == 0) {
        return Ignore;
    }
    // Qt's state is not passed on: hold, swipe and tap decide by their own state whether the
    // timeout still matters.
    return gesture->OnTimer();
}

// --- the four kinds ---

QGestureRecognizer::Result ZvHoldGestureRecognizer::OnPress(Qt::GestureState /*state*/,
                                                            ZvGesture* gesture) {
    // The cast relies on Qt handing a gesture back to the recognizer that created it; recognize
    // checks only for the common base class. The same holds for the other three kinds.
    return static_cast<ZvHoldGesture*>(gesture)->Press();
}
QGestureRecognizer::Result ZvHoldGestureRecognizer::OnMove(Qt::GestureState /*state*/,
                                                           ZvGesture* gesture) {
    return static_cast<ZvHoldGesture*>(gesture)->Move();
}
QGestureRecognizer::Result ZvHoldGestureRecognizer::OnRelease(Qt::GestureState state,
                                                              ZvGesture* gesture) {
    // Release needs Qt's state to tell a hold that has fired from a finger lifted too early.
    return static_cast<ZvHoldGesture*>(gesture)->Release(state);
}
ZvGesture* ZvHoldGestureRecognizer::CreateGesture() {
    return new ZvHoldGesture(GetPixelsPerMm(), clock);
}

QGestureRecognizer::Result ZvPanGestureRecognizer::OnPress(Qt::GestureState /*state*/,
                                                           ZvGesture* gesture) {
    return static_cast<ZvPanGesture*>(gesture)->Press();
}
QGestureRecognizer::Result ZvPanGestureRecognizer::OnMove(Qt::GestureState /*state*/,
                                                          ZvGesture* gesture) {
    return static_cast<ZvPanGesture*>(gesture)->Move();
}
QGestureRecognizer::Result ZvPanGestureRecognizer::OnRelease(Qt::GestureState state,
                                                             ZvGesture* gesture) {
    return static_cast<ZvPanGesture*>(gesture)->Release(state);
}
ZvGesture* ZvPanGestureRecognizer::CreateGesture() {
    return new ZvPanGesture(GetPixelsPerMm(), clock);
}

QGestureRecognizer::Result ZvTapGestureRecognizer::OnPress(Qt::GestureState /*state*/,
                                                           ZvGesture* gesture) {
    return static_cast<ZvTapGesture*>(gesture)->Press();
}
QGestureRecognizer::Result ZvTapGestureRecognizer::OnMove(Qt::GestureState state,
                                                          ZvGesture* gesture) {
    return static_cast<ZvTapGesture*>(gesture)->Move(state);
}
QGestureRecognizer::Result ZvTapGestureRecognizer::OnRelease(Qt::GestureState state,
                                                             ZvGesture* gesture) {
    return static_cast<ZvTapGesture*>(gesture)->Release(state);
}
ZvGesture* ZvTapGestureRecognizer::CreateGesture() {
    return new ZvTapGesture(GetPixelsPerMm(), clock);
}

// The parameters exist from the start, so CreateGesture has an object to share even before
// Configure.
ZvSwipeGestureRecognizer::ZvSwipeGestureRecognizer() : params(new ZvSwipeGestureParams()) {}

void ZvSwipeGestureRecognizer::Configure(const ZvConfig& config) {
    // The finish threshold is a percentage of the target's width. The other two are compared
    // directly with positions in pixels and are not scaled by the pixels per millimetre.
    params->finishThreshold = config.GetInt("switch.gesture.thresh.finish", 0);
    params->initThreshold = config.GetInt("switch.gesture.swipe.thresh.init", 0);
    params->startThreshold = config.GetInt("switch.gesture.swipe.thresh.start", 0);
    // The absent value 0 switches a limit off here: no timeout timer, no angle check, no maximum
    // speed.
    params->timeout = config.GetInt("switch.gesture.swipe.timeout", 0);
    params->SetAngle(config.GetInt("switch.gesture.swipe.thresh.angle", 0));
    params->minimumStartSpeed = float(config.GetDouble("switch.gesture.swipe.start.vel.min", 0));
    params->maximumStartSpeed = float(config.GetDouble("switch.gesture.swipe.start.vel.max", 0));
}

QGestureRecognizer::Result ZvSwipeGestureRecognizer::OnPress(Qt::GestureState /*state*/,
                                                             ZvGesture* gesture) {
    return static_cast<ZvSwipeGesture*>(gesture)->Press();
}
QGestureRecognizer::Result ZvSwipeGestureRecognizer::OnMove(Qt::GestureState state,
                                                            ZvGesture* gesture) {
    return static_cast<ZvSwipeGesture*>(gesture)->Move(state);
}
QGestureRecognizer::Result ZvSwipeGestureRecognizer::OnRelease(Qt::GestureState state,
                                                               ZvGesture* gesture) {
    return static_cast<ZvSwipeGesture*>(gesture)->Release(state);
}
ZvGesture* ZvSwipeGestureRecognizer::CreateGesture() {
    return new ZvSwipeGesture(GetPixelsPerMm(), clock, params);
}

// --- registration ---

namespace {

// A second registration of the same class would give it a second gesture type, so an existing
// instance is reused. The instance is published together with its type, which is known only after
// Qt has registered the recognizer.
template <class Recognizer>
Qt::GestureType Register() {
    if (!Recognizer::GetInstance()) {
        auto* recognizer = new Recognizer();  // Qt owns it from here
        const Qt::GestureType type = QGestureRecognizer::registerRecognizer(recognizer);
        Recognizer::SetInstance(recognizer, type);
    }
    return Recognizer::GetGestureType();
}

}  // namespace

void RegisterGestureRecognizers(const ZvConfig& config) {
    static bool registered = false;
    // The configuration passed to a later call is not read; new swipe settings have to go through
    // Configure on the swipe's instance.
    if (registered) {
        return;
    }
    ZvGestureTypes& types = Types();
    types.pan = Register<ZvPanGestureRecognizer>();
    types.tap = Register<ZvTapGestureRecognizer>();
    types.swipe = Register<ZvSwipeGestureRecognizer>();
    types.hold = Register<ZvHoldGestureRecognizer>();
    registered = true;
    // Must follow the registrations, since GetInstance is null until Register has stored the
    // recognizer.
    ZvSwipeGestureRecognizer::GetInstance()->Configure(config);
}

const ZvGestureTypes& GetGestureTypes() {
    return Types();
}
