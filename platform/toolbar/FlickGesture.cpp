/*
 * Turns a press, moves and a release in a graphics scene into a one-way flick that Qt's gesture
 * framework can deliver. recognize() sorts the events: a press goes to beginGesture, which clears
 * the stroke's measurements, while moves and releases go to continueGesture, which measures
 * through updateGesture and then picks a result from the gesture's state. The data of one stroke
 * lives in the FlickGesture; the limits and the clock belong to the recognizer. The static
 * functions keep one registered recognizer and its gesture type as a pair, set together and
 * cleared together.
 */
#include "platform/toolbar/FlickGesture.h"

#include <QGraphicsSceneMouseEvent>
#include <QtDebug>

#include <cstdlib>

// The header's extern declarations give these constants external linkage; a namespace-scope const
// is otherwise private to its file. They only seed a new recognizer's limits, which the setters
// can change later.
const int FlickHorizontalFinishDistance = 300;
const int FlickVerticalFinishDistance = 200;
const int FlickHorizontalStartDistance = 50;
const int FlickVerticalStartDistance = 25;

namespace {

FlickGestureRecognizer* theSharedRecognizer = nullptr;
Qt::GestureType sharedType = Qt::GestureType(0);

QPoint Rounded(const QPointF& point) {
    return QPoint(qRound(point.x()), qRound(point.y()));
}

bool Horizontal(int direction) {
    return direction == FlickGesture::Left || direction == FlickGesture::Right;
}

bool Vertical(int direction) {
    return direction == FlickGesture::Up || direction == FlickGesture::Down;
}

}  // namespace

FlickGesture::FlickGesture(QObject* parent) : QGesture(parent) {}

FlickGesture::~FlickGesture() = default;

// The longer axis wins and the sign of the move along it gives the direction: from (10, 10) to
// (70, 30), dx is 60 and dy is 20, so the result is Right with distance 60. Item y grows
// downwards, hence a positive dy is Down. The old pair is saved first because updateGesture and
// isJump compare it with the new one.
void FlickGesture::updateDirection() {
    previousDirection_ = direction_;
    previousDistance_ = distance_;
    const int dx = currentPosition_.x() - startPosition_.x();
    const int dy = currentPosition_.y() - startPosition_.y();
    if (std::abs(dx) > std::abs(dy)) {
        distance_ = std::abs(dx);
        direction_ = dx > 0 ? Right : Left;
    } else if (std::abs(dy) > std::abs(dx)) {
        distance_ = std::abs(dy);
        direction_ = dy > 0 ? Down : Up;
    }
}

FlickGestureRecognizer::FlickGestureRecognizer()
    : finishHorizontal_(FlickHorizontalFinishDistance),
      finishVertical_(FlickVerticalFinishDistance),
      startHorizontal_(FlickHorizontalStartDistance),
      startVertical_(FlickVerticalStartDistance) {
    timer_.start();
}

FlickGestureRecognizer::~FlickGestureRecognizer() = default;

void FlickGestureRecognizer::setFinishDistances(int horizontal, int vertical) {
    finishHorizontal_ = horizontal;
    finishVertical_ = vertical;
}

void FlickGestureRecognizer::setStartDistances(int horizontal, int vertical) {
    startHorizontal_ = horizontal;
    startVertical_ = vertical;
}

// Folds the clock into 0 to kDayMs - 1, which fits an int. The second modulo is for negative
// readings: -1 stays -1 after the first and ends as 86399999.
int FlickGestureRecognizer::Reading() {
    const qint64 ms = clock_ ? clock_() : timer_.elapsed();
    return int(((ms % kDayMs) + kDayMs) % kDayMs);
}

QGesture* FlickGestureRecognizer::create(QObject*) {
    return new FlickGesture;
}

void FlickGestureRecognizer::reset(QGesture* gesture) {
    if (auto* flick = static_cast<FlickGesture*>(gesture)) {
        // With started_ cleared, continueGesture ignores moves until the next press.
        flick->started_ = false;
    }
    QGestureRecognizer::reset(gesture);
}

QGestureRecognizer::Result FlickGestureRecognizer::recognize(QGesture* gesture, QObject*,
                                                             QEvent* event) {
    auto* flick = static_cast<FlickGesture*>(gesture);
    if (!flick || !event) {
        return Ignore;
    }
    Result result = Ignore;
    switch (event->type()) {
        case QEvent::GraphicsSceneMousePress: {
            auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
            // Distances are measured in the item's own coordinates, but a gesture's hot spot is a
            // screen position, so both are passed on.
            result = beginGesture(flick, Rounded(mouse->pos()), mouse->screenPos());
            break;
        }
        case QEvent::GraphicsSceneMouseMove:
        case QEvent::GraphicsSceneMouseRelease:
            result = continueGesture(flick,
                                     Rounded(static_cast<QGraphicsSceneMouseEvent*>(event)->pos()));
            break;
        default:
            break;
    }
    // A finger lifted before the flick was complete cancels it.
    if ((event->type() == QEvent::GraphicsSceneMouseRelease ||
         event->type() == QEvent::UngrabMouse) &&
        result != FinishGesture && flick->started_) {
        // Without the started_ test, a release with no press before it would cancel a stroke that
        // never began. A lost mouse grab has no case in the switch, so it arrives here as Ignore.
        result = CancelGesture;
    }
    return result;
}

QGestureRecognizer::Result FlickGestureRecognizer::beginGesture(FlickGesture* gesture,
                                                                const QPoint& position,
                                                                const QPoint& screenPosition) {
    if (!timer_.isValid()) {
        timer_.start();
    }
    // Any other state is left over from an earlier stroke. reset() clears started_, so it must run
    // before started_ is set below.
    if (gesture->state() != Qt::NoGesture) {
        reset(gesture);
    }
    gesture->setHotSpot(screenPosition);
    gesture->startPosition_ = gesture->currentPosition_ = position;
    gesture->startTime_ = gesture->currentTime_ = Reading();
    gesture->distance_ = gesture->previousDistance_ = 0;
    gesture->direction_ = gesture->previousDirection_ = FlickGesture::NoDirection;
    gesture->broken_ = gesture->jump_ = false;
    gesture->started_ = true;
    return MayBeGesture;
}

void FlickGestureRecognizer::updateGesture(FlickGesture* gesture, const QPoint& position) {
    gesture->currentTime_ = Reading();
    // With a start of 86399900 and a reading of 50, the start becomes -100 and the duration 150.
    if (gesture->currentTime_ < gesture->startTime_) {
        // The clock wrapped at midnight during the stroke.
        gesture->startTime_ -= kDayMs;
    }
    gesture->currentPosition_ = position;
    gesture->updateDirection();
    // Once set, broken_ holds until the next press. One pixel back is enough: Right 40 followed by
    // Right 39 breaks the stroke, and so does Right followed by Up. The first move has no previous
    // direction and cannot break it.
    if (!gesture->broken_) {
        const bool sameWay = gesture->previousDirection_ == FlickGesture::NoDirection ||
                             gesture->previousDirection_ == gesture->direction_;
        gesture->broken_ = (sameWay && gesture->distance_ < gesture->previousDistance_) || !sameWay;
    }
    if (!gesture->jump_) {
        gesture->jump_ = isJump(*gesture);
    }
}

// A jump covers more than about four fifths of the whole distance in one step and ends at or past
// the finish distance. With a finish of 300, going from 50 to 310 is a step of 260 against a limit
// of 248, so it is a jump; going from 100 to 310 is a step of 210 and is not.
bool FlickGestureRecognizer::isJump(const FlickGesture& gesture) const {
    if (!reachesDistance(gesture, finishHorizontal_, finishVertical_)) {
        return false;
    }
    const int step = std::abs(gesture.distance_ - gesture.previousDistance_);
    return step > int(0.8f * float(gesture.distance_));
}

bool FlickGestureRecognizer::reachesDistance(const FlickGesture& gesture, int horizontal,
                                             int vertical) {
    if (Horizontal(gesture.direction_)) {
        return gesture.distance_ >= horizontal;
    }
    if (Vertical(gesture.direction_)) {
        return gesture.distance_ >= vertical;
    }
    return false;
}

QGestureRecognizer::Result FlickGestureRecognizer::continueGesture(FlickGesture* gesture,
                                                                   const QPoint& position) {
    if (!gesture->started_) {
        return Ignore;
    }
    updateGesture(gesture, position);
    // Reaching the limit is already too long: at 300 ms, a duration of 299 passes and 300 cancels.
    const bool tooLong = gesture->duration() >= timeLimit_;
    switch (gesture->state()) {
        case Qt::NoGesture:
            if (tooLong || gesture->broken_) {
                return CancelGesture;
            }
            // The finish distances matter here only when they are set below the start distances; a
            // stroke can then still trigger.
            if (reachesDistance(*gesture, startHorizontal_, startVertical_) ||
                reachesDistance(*gesture, finishHorizontal_, finishVertical_)) {
                return TriggerGesture;
            }
            return Ignore;
        case Qt::GestureStarted:
            // Starting and finishing take separate events, because one call returns one result. A
            // jump made by the triggering move is therefore caught here, on the next event, since
            // jump_ stays set.
            if (tooLong || gesture->broken_ || gesture->jump_) {
                return CancelGesture;
            }
            if (reachesDistance(*gesture, finishHorizontal_, finishVertical_)) {
                return FinishGesture;
            }
            // Ignore leaves the state at GestureStarted. Another TriggerGesture would move it to
            // GestureUpdated, for which this switch has no case.
            return Ignore;
        default:
            qWarning("Flick gesture recognition is in corrupted state!\nCurrent gesture state: %d",
                     int(gesture->state()));
            return Ignore;
    }
}

void FlickGestureRecognizer::registerSharedRecognizer() {
    if (theSharedRecognizer) {
        return;
    }
    theSharedRecognizer = new FlickGestureRecognizer;
    // Qt owns the recognizer from here on.
    sharedType = QGestureRecognizer::registerRecognizer(theSharedRecognizer);
}

Qt::GestureType FlickGestureRecognizer::sharedGestureType() {
    return sharedType;
}

FlickGestureRecognizer* FlickGestureRecognizer::sharedRecognizer() {
    return theSharedRecognizer;
}

// Both values are cleared so that a later registration creates a new recognizer and takes the type
// Qt gives it.
void FlickGestureRecognizer::unregisterSharedRecognizer() {
    if (!theSharedRecognizer) {
        return;
    }
    QGestureRecognizer::unregisterRecognizer(sharedType);
    sharedType = Qt::GestureType(0);
    theSharedRecognizer = nullptr;
}
