/*
 * Holds the state machines that decide whether a finger is holding, panning, swiping or tapping,
 * and the velocity tracking that hold, pan and swipe use. A gesture gets Press, Move and Release
 * after its positions have been updated, and OnTimer when its timeout runs out; the result it
 * returns moves Qt's own gesture state on. Reset must run before the first Press, as it sets the
 * clock base and the thresholds. Hold and pan share the direction tracking, which keeps the first
 * drag direction apart from later turns. Swipe judges edge, slope and speed instead, and tap only
 * distance and time.
 */
#include "ui/panel/Gestures.h"

#include <QTimerEvent>

#include <cmath>

namespace {

constexpr float kHoldToleranceMm = 3.3f;
constexpr float kTurnThresholdMm = 5.0f;
constexpr float kPi = 3.1415927f;
constexpr float kDegreesPerHalfTurn = 180.0f;
constexpr float kZeroStep = 0.0001f;
constexpr int kPercent = 100;

// Left squared to save the root, so callers must compare it with a squared limit.
float LengthSquared(const QPointF& vector) {
    return float(vector.x() * vector.x() + vector.y() * vector.y());
}

bool IsActive(Qt::GestureState state) {
    return state == Qt::GestureStarted || state == Qt::GestureUpdated;
}

}  // namespace

namespace zorvo {

// Y grows downwards. A tie counts as vertical, so (5, 5) is kDown, and a zero vector gives kUp;
// kNoDirection is not among the results.
int DirectionOf(const QPointF& vector) {
    if (std::fabs(vector.y()) >= std::fabs(vector.x())) {
        return vector.y() > 0 ? kDown : kUp;
    }
    return vector.x() > 0 ? kRight : kLeft;
}

}  // namespace zorvo

// --- ZvVelocityTracker ---

void ZvVelocityTracker::SetMinimumStep(float step) {
    minimumStep = step;
    // Old samples were filtered by the old step, so they go. The gestures also rely on this to
    // empty the trackers for a new touch.
    samples.clear();
}

void ZvVelocityTracker::AddSample(int64_t time, float value) {
    if (!samples.isEmpty()) {
        const Sample newest = samples.last();
        // A step is measured from the last kept sample, so slow movement adds up until it counts.
        // With a minimum of 10, the values 100, 104, 109, 112 keep 100 and 112. Samples that go
        // back in time are dropped, which keeps the list in time order.
        if (time < newest.time || std::fabs(value - newest.value) < minimumStep) {
            return;
        }
        if (samples.size() >= 2) {
            const float lastStep = newest.value - samples[samples.size() - 2].value;
            const float step = value - newest.value;
            const bool reverses = (lastStep < 0 && step >= 0) || (lastStep > 0 && step <= 0);
            // After a reversal only the turning point is kept, so velocity and displacement
            // describe the movement since the turn. With a minimum of 10, the values 0, 20, 40
            // followed by 25 leave 40 and 25.
            if (std::fabs(step) > minimumStep && reverses) {
                samples.clear();
                samples.append(newest);
            }
        }
    }
    samples.append({value, time});
    // The oldest sample goes only when the second is itself at least a window old, so the rest
    // still spans the window and two samples remain. With a window of 100 and times 0, 50, 120,
    // 160, only 0 is removed: 160 - 50 reaches 100, but 160 - 120 does not.
    while (samples.size() > 2 && samples.last().time - samples[1].time >= window) {
        samples.removeFirst();
    }
}

// A resting finger adds no samples, as its steps are too small, so the age of the newest one shows
// the rest. Clearing then makes the velocity 0 instead of that of the earlier movement.
void ZvVelocityTracker::Expire(int64_t now) {
    if (!samples.isEmpty() && float(now - samples.last().time) > maximumIdle) {
        samples.clear();
    }
}

// Signed average between the oldest and newest kept samples: 30 pixels in 60 time units give 0.5.
// Two samples with the same time give 0 rather than a division by zero.
float ZvVelocityTracker::Velocity() const {
    if (samples.size() < 2) {
        return 0;
    }
    const int64_t span = samples.last().time - samples.first().time;
    return span > 0 ? (samples.last().value - samples.first().value) / float(span) : 0;
}

float ZvVelocityTracker::Displacement() const {
    return samples.size() < 2 ? 0 : samples.last().value - samples.first().value;
}

// --- ZvGesture ---

ZvGesture::ZvGesture(float pixelsPerMm, const ZvGestureClock& clock)
    : clock(clock), pixelsPerMm(pixelsPerMm) {
    // Lets Elapsed give a valid time even before the first Reset.
    elapsed.start();
}

void ZvGesture::Reset() {
    pressed = false;
    touchId = 0;
    startPos = startScreenPos = currentPos = currentScreenPos = previousPos = previousScreenPos =
        QPointF();
    targetX = targetY = targetWidth = targetHeight = 0;
    elapsed.restart();
    clockAtReset = clock ? clock() : 0;
}

// Either source counts from the last Reset; a clock that is set replaces the elapsed timer
// entirely.
int64_t ZvGesture::Elapsed() const {
    return clock ? clock() - clockAtReset : elapsed.elapsed();
}

// At most one timer runs per gesture. A time below 1 starts none, because a Qt timer of 0 would
// fire on every pass of the event loop.
void ZvGesture::StartTimer(int ms) {
    StopTimer();
    if (ms >= 1) {
        timerId = startTimer(ms);
    }
}

// Qt timers repeat until killed, so the OnTimer methods here call this first. Setting the id to 0
// also lets the recognizer refuse a timer event that was already on its way.
void ZvGesture::StopTimer() {
    if (timerId != 0) {
        killTimer(timerId);
        timerId = 0;
    }
}

// --- direction tracking ---

void ZvDragGesture::AddSamples() {
    sampleTime = Elapsed();
    xTracker.AddSample(sampleTime, float(currentPos.x()));
    yTracker.AddSample(sampleTime, float(currentPos.y()));
}

// Returns whether the drag has begun. dragDirection is set once, at the first real movement;
// currentDirection follows later turns. Distances are measured from referencePoint, which moves
// along as the direction changes.
bool ZvDragGesture::TrackDirection() {
    const int step = zorvo::DirectionOf(currentPos - previousPos);
    AddSamples();
    const QPointF offset = currentPos - referencePoint;
    const int offsetDirection = zorvo::DirectionOf(offset);
    const bool moved = LengthSquared(offset) > minimumMoveSquared;
    if (dragDirection == zorvo::kNoDirection) {
        // At 10 pixels per millimetre the squared minimum is 100. An offset of (8, 7) gives 113,
        // so the drag starts, to the right because x is larger.
        if (moved) {
            dragDirection = currentDirection = offsetDirection;
            referencePoint = currentPos;
            lastStepDirection = step;
            return true;
        }
        if (rememberDirectionBeforeMove) {
            lastStepDirection = offsetDirection;
        }
        return false;
    }
    if (offsetDirection == currentDirection) {
        // The finger is still on the same side of the reference but has changed its step, so a
        // possible turn is measured from here and not from the drag's start. Example: dragged
        // right from 0 to 200, then back to 190, the reference becomes 190.
        if (moved && step != lastStepDirection) {
            referencePoint = currentPos;  // the turn point
        }
    } else {
        const bool horizontal = offsetDirection == zorvo::kLeft || offsetDirection == zorvo::kRight;
        const float along = float(std::fabs(horizontal ? offset.x() : offset.y()));
        // Small wobbles do not turn the drag. Continuing the example with a threshold of 50, the
        // direction becomes left once x falls below 140.
        if (along > turnThreshold) {
            currentDirection = offsetDirection;
            referencePoint = currentPos;
        }
    }
    lastStepDirection = step;
    return true;
}

// --- hold ---

ZvHoldGesture::ZvHoldGesture(float pixelsPerMm, const ZvGestureClock& clock)
    : ZvDragGesture(pixelsPerMm, clock) {
    // Gives the last step a direction even while the held finger has not yet moved the minimum
    // distance.
    rememberDirectionBeforeMove = true;
}

void ZvHoldGesture::Reset() {
    ZvDragGesture::Reset();
    state = kIdle;
    holdTime = kHoldTimeMs;
    // The fraction is cut off: 6 pixels per millimetre give 19.8, so 19.
    tolerance = int32_t(kHoldToleranceMm * PixelsPerMm());
    StopTimer();
    referencePoint = QPointF(0, 0);
    dragDirection = currentDirection = lastStepDirection = zorvo::kNoDirection;
    sampleTime = 0;
    turnThreshold = kTurnThresholdMm * PixelsPerMm();
    minimumMoveSquared = PixelsPerMm() * PixelsPerMm();
    xTracker.SetMinimumStep(PixelsPerMm());
    yTracker.SetMinimumStep(PixelsPerMm());
}

// Only the timer can turn the press into a hold, so the answer is just MayBeGesture. A press in a
// later state changes nothing.
QGestureRecognizer::Result ZvHoldGesture::Press() {
    if (state == kIdle) {
        state = kPressed;
        referencePoint = currentPos;
        AddSamples();
        StartTimer(holdTime);
    }
    return state == kPressed ? QGestureRecognizer::MayBeGesture : QGestureRecognizer::Ignore;
}

QGestureRecognizer::Result ZvHoldGesture::Move() {
    switch (state) {
        case kPressed: {
            lastStepDirection = zorvo::DirectionOf(currentPos - previousPos);
            AddSamples();
            const float limit = float(tolerance) * float(tolerance);
            // Measures the whole drift since the press, not the last step. With a tolerance of 19
            // the limit is 361, and an offset of (15, 12) gives 369, which ends the hold.
            if (LengthSquared(currentPos - startPos) > limit) {
                StopTimer();
                state = kIdle;
            }
            break;
        }
        case kHeld:
            if (TrackDirection()) {
                state = kDragging;
            }
            break;
        case kDragging:
            TrackDirection();
            break;
        default:
            break;
    }
    // Ignore leaves Qt's waiting gesture as it is until the timer fires.
    if (state == kPressed) {
        return QGestureRecognizer::Ignore;
    }
    return state == kIdle ? QGestureRecognizer::CancelGesture : QGestureRecognizer::TriggerGesture;
}

QGestureRecognizer::Result ZvHoldGesture::Release(Qt::GestureState qtState) {
    StopTimer();
    if (!IsActive(qtState)) {
        // Lifted before the hold fired: without this the timer would hold a finger that is gone.
        state = kIdle;
        return QGestureRecognizer::CancelGesture;
    }
    lastStepDirection = zorvo::DirectionOf(currentPos - previousPos);
    // Done before the finish is reported, so whoever reads the trackers then sees no speed for a
    // finger that rested before lifting.
    xTracker.Expire(Elapsed());
    yTracker.Expire(Elapsed());
    // Two end states let the receiver tell a hold lifted in place from one that was dragged.
    if (state == kHeld) {
        state = kReleasedAfterHold;
    } else if (state == kDragging) {
        state = kReleasedAfterDrag;
    } else {
        state = kIdle;
    }
    return state == kIdle ? QGestureRecognizer::CancelGesture : QGestureRecognizer::FinishGesture;
}

QGestureRecognizer::Result ZvHoldGesture::OnTimer() {
    StopTimer();
    if (state == kPressed) {
        // The hold starts from the timer, without any movement of the finger.
        state = kHeld;
        return QGestureRecognizer::TriggerGesture;
    }
    return QGestureRecognizer::Ignore;
}

// --- pan ---

void ZvPanGesture::Reset() {
    ZvDragGesture::Reset();
    sampleTime = 0;
    referencePoint = QPointF(0, 0);
    xTracker.SetMinimumStep(0);
    yTracker.SetMinimumStep(0);
    dragDirection = currentDirection = lastStepDirection = zorvo::kNoDirection;
}

QGestureRecognizer::Result ZvPanGesture::Press() {
    minimumMoveSquared = PixelsPerMm() * PixelsPerMm();
    turnThreshold = kTurnThresholdMm * PixelsPerMm();
    // Must come before AddSamples, since setting the step empties the trackers and would lose the
    // press point.
    xTracker.SetMinimumStep(PixelsPerMm());
    yTracker.SetMinimumStep(PixelsPerMm());
    AddSamples();
    lastStepDirection = zorvo::kNoDirection;
    referencePoint = currentPos;
    return QGestureRecognizer::MayBeGesture;
}

QGestureRecognizer::Result ZvPanGesture::Move() {
    // At 10 pixels per millimetre, a move of exactly 10 pixels is still undecided and one of 11
    // starts the pan. Once begun, every move triggers an update.
    return TrackDirection() ? QGestureRecognizer::TriggerGesture : QGestureRecognizer::MayBeGesture;
}

QGestureRecognizer::Result ZvPanGesture::Release(Qt::GestureState qtState) {
    sampleTime = Elapsed();
    xTracker.Expire(sampleTime);
    yTracker.Expire(sampleTime);
    // A touch that never passed the minimum distance has no drag direction and is not a pan.
    if (!IsActive(qtState) || dragDirection == zorvo::kNoDirection) {
        return QGestureRecognizer::CancelGesture;
    }
    return QGestureRecognizer::FinishGesture;
}

// --- swipe ---

void ZvSwipeGestureParams::SetAngle(int degrees) {
    // Stored as a slope, so a move needs only a division: 45 degrees give about 1, where the
    // vertical part may equal the horizontal one. 0 degrees give 0, which turns the check off.
    tangent = std::tan(float(degrees) * kPi / kDegreesPerHalfTurn);
}

ZvSwipeGesture::ZvSwipeGesture(float pixelsPerMm, const ZvGestureClock& clock,
                               const RefPtr<ZvSwipeGestureParams>& params)
    : ZvGesture(pixelsPerMm, clock), params(params) {}

void ZvSwipeGesture::Reset() {
    ZvGesture::Reset();
    sampleTime = 0;
    xTracker.SetMinimumStep(PixelsPerMm());
    yTracker.SetMinimumStep(PixelsPerMm());
    state = kIdle;
    direction = zorvo::kNoDirection;
    StopTimer();
}

QGestureRecognizer::Result ZvSwipeGesture::Press() {
    if (state == kIdle) {
        const float x = float(startPos.x());
        const float edge = float(params->startThreshold);
        // A swipe must start at the left or right edge: with a width of 800 and a threshold of 50,
        // at x up to 50 or from 750 on.
        if (x <= edge || x >= targetWidth - edge) {
            state = kCandidate;
            StartTimer(params->timeout);
        }
    }
    return state == kCandidate ? QGestureRecognizer::MayBeGesture
                               : QGestureRecognizer::CancelGesture;
}

QGestureRecognizer::Result ZvSwipeGesture::Move(Qt::GestureState qtState) {
    if (qtState == Qt::GestureFinished || qtState == Qt::GestureCanceled) {
        return QGestureRecognizer::Ignore;
    }
    sampleTime = Elapsed();
    xTracker.AddSample(sampleTime, float(currentPos.x()));
    yTracker.AddSample(sampleTime, float(currentPos.y()));
    if (state == kCandidate) {
        const float dx = float(currentPos.x() - startPos.x());
        // The decision falls once, when the horizontal distance first exceeds the threshold; until
        // then the touch stays a candidate. With a slope limit of 0.577, an offset of (60, 30)
        // passes at 0.5, while (60, 40) fails at 0.667.
        if (std::fabs(dx) > float(params->initThreshold)) {
            const float dy = float(currentPos.y() - startPos.y());
            const float speed = std::fabs(xTracker.Velocity());
            const int minimum = int(params->minimumStartSpeed);
            const int maximum = int(params->maximumStartSpeed);
            if (params->tangent > 0 &&
                std::fabs(dy / (dx == 0 ? kZeroStep : dx)) > params->tangent) {
                state = kIdle;
            } else if (speed < float(minimum) || (maximum != 0 && float(maximum) < speed)) {
                state = kIdle;
            } else {
                state = kSwiping;
                direction = dx > 0 ? zorvo::kRight : dx < 0 ? zorvo::kLeft : zorvo::kNoDirection;
            }
            // The timeout limits only the candidate phase, so it ends with either outcome.
            StopTimer();
        }
    }
    switch (state) {
        case kIdle:
            return QGestureRecognizer::CancelGesture;
        // A candidate already triggers, so Qt's gesture is active before the swipe is confirmed;
        // only kSwiping means that it is.
        case kCandidate:
        case kSwiping:
            return QGestureRecognizer::TriggerGesture;
        default:
            return QGestureRecognizer::Ignore;
    }
}

QGestureRecognizer::Result ZvSwipeGesture::Release(Qt::GestureState qtState) {
    if (!IsActive(qtState)) {
        return QGestureRecognizer::Ignore;
    }
    sampleTime = Elapsed();
    xTracker.Expire(sampleTime);
    yTracker.Expire(sampleTime);
    StopTimer();
    if (state == kSwiping) {
        const int limit = int(float(params->finishThreshold) * targetWidth / kPercent);
        // With 30 percent of a width of 800 the limit is 240 pixels: 240 finishes and 239 cancels.
        // Both are reported to Qt as finished, so the receiver has to look at the state.
        state = std::fabs(currentPos.x() - startPos.x()) >= limit ? kFinished : kCancelled;
    } else {
        state = kIdle;
    }
    return state == kIdle ? QGestureRecognizer::CancelGesture : QGestureRecognizer::FinishGesture;
}

QGestureRecognizer::Result ZvSwipeGesture::OnTimer() {
    StopTimer();
    if (state == kCandidate) {
        state = kIdle;
        return QGestureRecognizer::TriggerGesture;
    }
    return QGestureRecognizer::Ignore;
}

// --- tap ---

void ZvTapGesture::Reset() {
    ZvGesture::Reset();
    state = kIdle;
    // The resolution is cut to a whole number before scaling, unlike in the hold: 6.9 pixels per
    // millimetre give 19 here and 22 there.
    tolerance = int32_t(float(int(PixelsPerMm())) * kHoldToleranceMm);
    holdTime = kHoldTimeMs;
    StopTimer();
}

QGestureRecognizer::Result ZvTapGesture::Press() {
    if (state == kIdle) {
        state = kPressed;
        StartTimer(holdTime);
    }
    // Triggers at the press itself, so the following moves and the release find an active Qt
    // gesture.
    return QGestureRecognizer::TriggerGesture;
}

QGestureRecognizer::Result ZvTapGesture::Move(Qt::GestureState qtState) {
    if (!IsActive(qtState)) {
        StopTimer();
        return QGestureRecognizer::Ignore;
    }
    const float limit = float(tolerance) * float(tolerance);
    if (LengthSquared(currentPos - startPos) > limit) {
        StopTimer();
        state = kIdle;
        return QGestureRecognizer::CancelGesture;
    }
    // Movement within the tolerance sends no update.
    return QGestureRecognizer::Ignore;
}

QGestureRecognizer::Result ZvTapGesture::Release(Qt::GestureState qtState) {
    if (!IsActive(qtState)) {
        return QGestureRecognizer::Ignore;
    }
    StopTimer();
    // Lifted before the timer it is a tap, after it the end of a hold; both finish the gesture and
    // differ only in the state.
    if (state == kPressed) {
        state = kTapped;
    } else if (state == kHeld) {
        state = kReleasedAfterHold;
    }
    return QGestureRecognizer::FinishGesture;
}

QGestureRecognizer::Result ZvTapGesture::OnTimer() {
    StopTimer();
    if (state == kPressed) {
        state = kHeld;
        // The gesture is already active, so this arrives as an update that tells the receiver the
        // finger has stayed down.
        return QGestureRecognizer::TriggerGesture;
    }
    return QGestureRecognizer::Ignore;
}
