/*
 * Sorts Qt input into presses, double clicks, moves and releases of the owner, each with an id and
 * a primary flag. HandleEvent picks a path by event type and touchMode decides which side is live:
 * mouse handlers end in Press, Release, DoubleClick or Move, while HandleTouch feeds changed
 * fingers to TouchPressed, TouchMoved or TouchReleased. The mouse side remembers the first button
 * in primaryButton; the touch side keeps a state, a count and the list of fingers. Both update
 * that memory before a press is reported and after a release is, so the flag is right inside the
 * callback.
 */
#include "ui/panel/TouchMixin.h"

#include <QEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMouseEvent>
#include <QTouchEvent>

#include "ui/config/ConfigValues.h"

namespace {

ZvTouchPoint MakePoint(const QPointF& position, int id, bool primary) {
    ZvTouchPoint point;
    point.x = zorvo::TruncateToInt(position.x());
    point.y = zorvo::TruncateToInt(position.y());
    point.id = id;
    point.primary = primary;
    return point;
}

// Widget mouse events carry no previous position.
const QPointF kNoPreviousPosition(-1, -1);

}  // namespace

bool ZvTouchEventHandlerMixin::HandleEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            return HandleMousePress(static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
            return HandleMouseRelease(static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonDblClick:
            return HandleMouseDoubleClick(static_cast<QMouseEvent*>(event));
        case QEvent::MouseMove:
            return HandleMouseMove(static_cast<QMouseEvent*>(event));
        case QEvent::GraphicsSceneMouseMove:
            // In touch mode the scene's moves, presses and releases count as consumed without a
            // call, so the owner does not pass them to its Qt base. The widget mouse events above
            // return false there instead.
            return touchMode || HandleSceneMove(static_cast<QGraphicsSceneMouseEvent*>(event));
        case QEvent::GraphicsSceneMousePress:
            return touchMode || HandleScenePress(static_cast<QGraphicsSceneMouseEvent*>(event));
        case QEvent::GraphicsSceneMouseRelease:
            return touchMode || HandleSceneRelease(static_cast<QGraphicsSceneMouseEvent*>(event));
        case QEvent::GraphicsSceneMouseDoubleClick:
            return HandleSceneDoubleClick(static_cast<QGraphicsSceneMouseEvent*>(event));
        case QEvent::GrabMouse:
            mouseGrabber = true;
            return false;
        case QEvent::UngrabMouse:
            mouseGrabber = false;
            return false;
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return HandleTouch(static_cast<QTouchEvent*>(event));
        case QEvent::TouchCancel:
            return HandleTouchCancel();
        default:
            return false;
    }
}

void ZvTouchEventHandlerMixin::SetTouchMode(bool touch) {
    if (touch == touchMode) {
        return;
    }
    touchMode = touch;
    OnTouchModeChanged();
}

// --- mouse ---

bool ZvTouchEventHandlerMixin::HandleMousePress(QMouseEvent* event) {
    return !touchMode && Press(event->button(), event->localPos());
}

bool ZvTouchEventHandlerMixin::HandleMouseRelease(QMouseEvent* event) {
    return !touchMode && Release(event->button(), event->buttons(), event->localPos());
}

bool ZvTouchEventHandlerMixin::HandleMouseDoubleClick(QMouseEvent* event) {
    return !touchMode && DoubleClick(event->button(), event->localPos());
}

bool ZvTouchEventHandlerMixin::HandleMouseMove(QMouseEvent* event) {
    return !touchMode &&
           Move(event->button(), event->buttons(), kNoPreviousPosition, event->localPos());
}

bool ZvTouchEventHandlerMixin::HandleScenePress(QGraphicsSceneMouseEvent* event) {
    return !touchMode && Press(event->button(), event->pos());
}

bool ZvTouchEventHandlerMixin::HandleSceneRelease(QGraphicsSceneMouseEvent* event) {
    return !touchMode && Release(event->button(), event->buttons(), event->pos());
}

bool ZvTouchEventHandlerMixin::HandleSceneDoubleClick(QGraphicsSceneMouseEvent* event) {
    return !touchMode && DoubleClick(event->button(), event->pos());
}

bool ZvTouchEventHandlerMixin::HandleSceneMove(QGraphicsSceneMouseEvent* event) {
    return !touchMode && Move(event->button(), event->buttons(), event->lastPos(), event->pos());
}

ZvTouchPoint ZvTouchEventHandlerMixin::ButtonPoint(Qt::MouseButton button,
                                                   const QPointF& position) const {
    // The id tells only the primary button from the rest: with left down first, left gives 0,
    // while right and middle both give 1.
    const bool primary = button == primaryButton;
    return MakePoint(position, primary ? 0 : 1, primary);
}

bool ZvTouchEventHandlerMixin::Press(Qt::MouseButton button, const QPointF& position) {
    // Set before OnPress, so that the first button is already primary in its own press. A later
    // button leaves it alone.
    if (primaryButton == Qt::NoButton) {
        primaryButton = button;
    }
    OnPress(ButtonPoint(button, position));
    return true;
}

bool ZvTouchEventHandlerMixin::Release(Qt::MouseButton button, Qt::MouseButtons held,
                                       const QPointF& position) {
    OnRelease(ButtonPoint(button, position));
    // Qt leaves the released button out of held, so this is true for the last one up. With left
    // down first and right second, lifting left keeps left as primary, and the release of right
    // still has id 1.
    if (held == Qt::NoButton) {
        primaryButton = Qt::NoButton;
    }
    return true;
}

bool ZvTouchEventHandlerMixin::DoubleClick(Qt::MouseButton button, const QPointF& position) {
    // Qt sends a double click in place of the second press, so handling it as a press gives the
    // release that follows its partner.
    if (doubleClickAsPress) {
        return Press(button, position);
    }
    const bool primary = primaryButton == Qt::NoButton || button == primaryButton;
    OnDoubleClick(MakePoint(position, primary ? 0 : 1, primary));
    return true;
}

bool ZvTouchEventHandlerMixin::Move(Qt::MouseButton button, Qt::MouseButtons held,
                                    const QPointF& previous, const QPointF& position) {
    // A move that carries a button of its own, or comes while the owner does not hold the
    // mouse, is swallowed.
    if (button != Qt::NoButton || !IsMouseGrabber()) {
        return true;
    }
    const ZvTouchPoint from = MakePoint(previous, 0, false);
    // With both buttons held one move makes two calls at the same position, left first. Other
    // buttons, or none, make no call, yet the move is consumed.
    for (const Qt::MouseButton reported : {Qt::LeftButton, Qt::RightButton}) {
        if (held & reported) {
            OnMove(from, ButtonPoint(reported, position));
        }
    }
    return true;
}

// --- touch ---

bool ZvTouchEventHandlerMixin::HandleTouch(QTouchEvent* event) {
    if (!touchMode) {
        return false;
    }
    // The three cases return true, so this ends true when a finger in the event changed and false
    // when all were stationary.
    bool handled = false;
    for (const QTouchEvent::TouchPoint& point : event->touchPoints()) {
        switch (point.state()) {
            case Qt::TouchPointPressed:
                handled = TouchPressed(point.id(), point.pos());
                break;
            case Qt::TouchPointMoved:
                handled = TouchMoved(point.id(), point.lastPos(), point.pos());
                break;
            case Qt::TouchPointReleased:
                handled = TouchReleased(point.id(), point.pos());
                break;
            default:  // stationary
                break;
        }
    }
    return handled;
}

bool ZvTouchEventHandlerMixin::HandleTouchCancel() {
    // TouchReleased removes from fingers, so the loop walks a copy. In mouse mode nothing is
    // released, but the tracking is cleared all the same.
    const QVector<Finger> down = fingers;
    if (touchMode) {
        for (const Finger& finger : down) {
            TouchReleased(finger.id, finger.position);
        }
    }
    // Without this a finger the mixin never saw lifted would keep the count up, and no later
    // finger would be primary.
    fingers.clear();
    touchState = kNoPrimary;
    touchesDown = 0;
    primaryTouchId = -1;
    return touchMode;
}

bool ZvTouchEventHandlerMixin::TouchPressed(int id, const QPointF& position) {
    // Say finger 4 goes down, then 7, then 4 lifts: the state is kPrimaryLifted, so a new finger 9
    // is not primary. The role is free again only when 7 and 9 are both up.
    if (touchState == kNoPrimary) {
        touchState = kPrimaryDown;
        primaryTouchId = id;
    }
    ++touchesDown;
    fingers.append({id, position});
    OnPress(MakePoint(position, id, IsPrimaryTouch(id)));
    return true;
}

bool ZvTouchEventHandlerMixin::TouchMoved(int id, const QPointF& previous,
                                          const QPointF& position) {
    // An id without an entry changes nothing here but is still reported as a move.
    for (Finger& finger : fingers) {
        if (finger.id == id) {
            finger.position = position;
        }
    }
    OnMove(MakePoint(previous, id, false), MakePoint(position, id, IsPrimaryTouch(id)));
    return true;
}

bool ZvTouchEventHandlerMixin::TouchReleased(int id, const QPointF& position) {
    // Reported before the bookkeeping, since IsPrimaryTouch turns false for the primary finger
    // once the state changes.
    OnRelease(MakePoint(position, id, IsPrimaryTouch(id)));
    for (int i = 0; i < fingers.size(); ++i) {
        if (fingers[i].id == id) {
            fingers.remove(i);
            break;
        }
    }
    // A release of a finger whose press came before the mixin saw it must not take the count
    // below zero.
    touchesDown = touchesDown > 0 ? touchesDown - 1 : 0;
    if (touchesDown == 0) {
        touchState = kNoPrimary;
        primaryTouchId = -1;
    } else if (id == primaryTouchId) {
        // primaryTouchId keeps the old id, but IsPrimaryTouch also wants kPrimaryDown, so a later
        // finger given the same id is not taken for the primary one.
        touchState = kPrimaryLifted;
    }
    return true;
}
