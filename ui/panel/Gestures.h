#pragma once

#include <QElapsedTimer>
#include <QGesture>
#include <QGestureRecognizer>
#include <QPointF>
#include <QVector>

#include <cstdint>
#include <functional>

#include "ui/runtime/RefCounted.h"

class QObject;

// The clock of a gesture's sample times: milliseconds on a monotonic scale. Empty: the gesture's
// own elapsed timer.
using ZvGestureClock = std::function<int64_t()>;

namespace zorvo {
// Directions of drags and swipes.
enum ZvDirection { kLeft = 0, kRight = 1, kUp = 2, kDown = 3, kNoDirection = 4 };
// Vertical when |dy| >= |dx|.
int DirectionOf(const QPointF& vector);
}  // namespace zorvo

// The velocity of one axis over the last samples: a window of 200 ms, a step below which a
// sample is not taken, and a reversal that starts the samples afresh.
class ZvVelocityTracker {
public:
    static constexpr int64_t kWindowMs = 200;
    static constexpr float kMaximumIdleMs = 140;

    // Drops every sample.
    void SetMinimumStep(float step);
    float GetMinimumStep() const { return minimumStep; }
    // An earlier time than the newest sample's, or a value within the minimum step of it, is not
    // taken.
    void AddSample(int64_t time, float value);
    // Drops every sample when the newest is older than the maximum idle time.
    void Expire(int64_t now);
    // Pixels per millisecond; 0 with fewer than two samples.
    float Velocity() const;
    // Newest minus oldest value; 0 with fewer than two samples.
    float Displacement() const;
    int SampleCount() const { return samples.size(); }

private:
    struct Sample {
        float value;
        int64_t time;
    };
    int64_t window = kWindowMs;
    float minimumStep = 0;
    float maximumIdle = kMaximumIdleMs;
    QVector<Sample> samples;
};

// The state of a gesture of the system's own: positions of the press, the current and the
// previous sample in the target's coordinates and on the screen, and the target's geometry at
// the press. Timers run on the gesture object itself.
class ZvGesture : public QGesture {
    Q_OBJECT

public:
    ZvGesture(float pixelsPerMm, const ZvGestureClock& clock);

    // Clears the positions, the geometry, the pressed flag, and restarts the clock.
    virtual void Reset();
    virtual QGestureRecognizer::Result OnTimer() { return QGestureRecognizer::Ignore; }

    // Milliseconds since the last reset.
    int64_t Elapsed() const;
    float PixelsPerMm() const { return pixelsPerMm; }
    int TimerId() const { return timerId; }

    bool pressed = false;
    int32_t touchId = 0;
    QPointF startPos;
    QPointF startScreenPos;
    QPointF currentPos;
    QPointF currentScreenPos;
    QPointF previousPos;
    QPointF previousScreenPos;
    float targetX = 0;
    float targetY = 0;
    float targetWidth = 0;
    float targetHeight = 0;

protected:
    // A timer on the gesture when the wait is at least 1 ms; any running one stops first.
    void StartTimer(int ms);
    void StopTimer();

private:
    QElapsedTimer elapsed;
    ZvGestureClock clock;
    int64_t clockAtReset = 0;
    float pixelsPerMm = 0;
    int timerId = 0;
};

// What hold and pan share: the drag direction found after a movement of 1 mm, and the current
// direction, which follows turns of more than 5 mm.
class ZvDragGesture : public ZvGesture {
    Q_OBJECT

public:
    using ZvGesture::ZvGesture;

    // Feeds the trackers; true once a drag direction is known.
    bool TrackDirection();
    QPointF Velocity() const { return QPointF(xTracker.Velocity(), yTracker.Velocity()); }

    QPointF referencePoint;
    int64_t sampleTime = 0;
    ZvVelocityTracker xTracker;
    ZvVelocityTracker yTracker;
    float minimumMoveSquared = 0;
    float turnThreshold = 0;
    int32_t dragDirection = zorvo::kNoDirection;
    int32_t currentDirection = zorvo::kNoDirection;
    int32_t lastStepDirection = zorvo::kNoDirection;

protected:
    void AddSamples();
    // The hold remembers the offset's direction before the finger has moved enough.
    bool rememberDirectionBeforeMove = false;
};

// A press held for 500 ms within 3.3 mm, which may turn into a drag.
class ZvHoldGesture : public ZvDragGesture {
    Q_OBJECT

public:
    enum State {
        kIdle = 0,
        kPressed = 1,
        kHeld = 2,
        kReleasedAfterHold = 3,
        kDragging = 4,
        kReleasedAfterDrag = 5
    };
    static constexpr int kHoldTimeMs = 500;

    ZvHoldGesture(float pixelsPerMm, const ZvGestureClock& clock);
    void Reset() override;
    QGestureRecognizer::Result OnTimer() override;

    QGestureRecognizer::Result Press();
    QGestureRecognizer::Result Move();
    QGestureRecognizer::Result Release(Qt::GestureState qtState);

    int32_t state = kIdle;
    int32_t tolerance = 0;
    int32_t holdTime = kHoldTimeMs;
};

// A finger moving more than 1 mm from its press.
class ZvPanGesture : public ZvDragGesture {
    Q_OBJECT

public:
    using ZvDragGesture::ZvDragGesture;
    void Reset() override;

    QGestureRecognizer::Result Press();
    QGestureRecognizer::Result Move();
    QGestureRecognizer::Result Release(Qt::GestureState qtState);
    QPointF Displacement() const {
        return QPointF(xTracker.Displacement(), yTracker.Displacement());
    }
};

// The swipe's tunables, shared by the recognizer and every swipe gesture it made.
class ZvSwipeGestureParams : public RefCounted {
public:
    void SetAngle(int degrees);

    int32_t startThreshold = 10;   // px: the edge zone
    int32_t initThreshold = 20;    // px: the movement that starts the swipe
    int32_t timeout = 250;         // ms: the candidate's life
    int32_t finishThreshold = 80;  // percent of the target's width
    float tangent = 0.5f;          // of the steepest angle
    float minimumStartSpeed = 0;   // px per ms
    float maximumStartSpeed = 0;   // px per ms, 0: none
};

// A sideways swipe that starts at the target's left or right edge.
class ZvSwipeGesture : public ZvGesture {
    Q_OBJECT

public:
    enum State { kIdle = 0, kCandidate = 1, kSwiping = 2, kFinished = 3, kCancelled = 4 };

    ZvSwipeGesture(float pixelsPerMm, const ZvGestureClock& clock,
                   const RefPtr<ZvSwipeGestureParams>& params);
    void Reset() override;
    QGestureRecognizer::Result OnTimer() override;

    QGestureRecognizer::Result Press();
    QGestureRecognizer::Result Move(Qt::GestureState qtState);
    QGestureRecognizer::Result Release(Qt::GestureState qtState);
    QPointF Velocity() const { return QPointF(xTracker.Velocity(), yTracker.Velocity()); }

    int32_t state = kIdle;
    int32_t direction = zorvo::kNoDirection;
    int64_t sampleTime = 0;
    ZvVelocityTracker xTracker;
    ZvVelocityTracker yTracker;
    RefPtr<ZvSwipeGestureParams> params;
};

// A tap, or a press held for 500 ms, within 3.3 mm.
class ZvTapGesture : public ZvGesture {
    Q_OBJECT

public:
    enum State { kIdle = 0, kPressed = 1, kTapped = 2, kHeld = 3, kReleasedAfterHold = 4 };
    static constexpr int kHoldTimeMs = 500;

    using ZvGesture::ZvGesture;
    void Reset() override;
    QGestureRecognizer::Result OnTimer() override;

    QGestureRecognizer::Result Press();
    QGestureRecognizer::Result Move(Qt::GestureState qtState);
    QGestureRecognizer::Result Release(Qt::GestureState qtState);

    int GetTapState() const { return state; }
    int GetHoldTime() const { return holdTime; }
    void SetHoldTime(int ms) { holdTime = ms; }
    int GetTolerance() const { return tolerance; }
    void SetTolerance(int pixels) { tolerance = pixels; }

private:
    int32_t state = kIdle;
    int32_t tolerance = 0;
    int32_t holdTime = kHoldTimeMs;
};
