/*
 * Moves one content widget under a clipped view by dragging, by kinetic flicks with friction and
 * an end spring, and by eased or immediate programmatic scrolls. Pan gestures end in ScrollBy
 * during the drag and in Flick on release; flicks and eases share one timer, whose Tick also works
 * through ScrollBy, which holds the ends and emits scrollingStarted. Stop and EndScrolling close a
 * scroll and emit scrollingEnded. The scroll position is the negated content offset, so a positive
 * velocity moves the content right or down and lowers the position. The scrollable flags are
 * cached and must be refreshed whenever the view, the content size or the directions change. A
 * transparent glass child above the content catches taps that stop a flight.
 */
#include "ui/choice/PanWidget.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QGestureEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QTimerEvent>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

#include "ui/panel/GestureRecognizers.h"
#include "ui/panel/Gestures.h"

namespace {

// Lifts the glass above content left at the default z value of 0, so presses and taps meet it
// first.
constexpr qreal kGlassZValue = 2;

// An absolute tolerance, for offsets in pixels: a change of 0.00001 or less counts as none.
bool Differs(qreal a, qreal b) {
    return std::fabs(a - b) > zorvo::kPanOffsetTolerance;
}

bool Differs(const QPointF& a, const QPointF& b) {
    return Differs(a.x(), b.x()) || Differs(a.y(), b.y());
}

// Relative to the larger magnitude of the two.
bool DiffersRelatively(qreal a, qreal b) {
    // The tolerance grows with the size: 1000 and 1000.005 count as equal, since 0.005 is below
    // 1000 * 0.00001 = 0.01. Two zeros are equal too, because the comparison is strict.
    return std::fabs(a - b) > zorvo::kPanOffsetTolerance * std::max(std::fabs(a), std::fabs(b));
}

bool SizeDiffers(const QSizeF& a, const QSizeF& b) {
    return DiffersRelatively(a.width(), b.width()) || DiffersRelatively(a.height(), b.height());
}

// True for Expanding and MinimumExpanding. Ignored does not carry this flag and is handled
// separately in AdjustContentSize.
bool Expands(QSizePolicy::Policy policy) {
    return (policy & QSizePolicy::ExpandFlag) != 0;
}

}  // namespace

// --- ZvPanWidgetGlass ---

ZvPanWidgetGlass::ZvPanWidgetGlass(ZvPanWidget* panWidget)
    : QGraphicsWidget(panWidget), panWidget(panWidget) {
    setObjectName(QStringLiteral("PanWidgetGlass"));
    setFlag(QGraphicsItem::ItemHasNoContents);
    const Qt::GestureType tap = GetGestureTypes().tap;
    // Qt::LastGestureType is no real gesture type and here means that there is no tap type to
    // grab.
    if (tap != Qt::LastGestureType) {
        grabGesture(tap);
    }
}

// Taken from the pan widget rather than from the glass's own geometry, so the glass covers the
// whole view even before HandleResize has resized it.
QRectF ZvPanWidgetGlass::boundingRect() const {
    return QRectF(QPointF(0, 0), panWidget->size());
}

// Decides for each tap whether it is spent here or passed on. The tap that stopped a flight is
// remembered in swallowedTap, because on its later states the timer no longer runs and StopIfFast
// alone would let it through to the content.
bool ZvPanWidgetGlass::event(QEvent* event) {
    if (event->type() != QEvent::Gesture) {
        return QGraphicsWidget::event(event);
    }
    auto* gestures = static_cast<QGestureEvent*>(event);
    for (QGesture* gesture : gestures->gestures()) {
        if (qobject_cast<ZvTapGesture*>(gesture) == nullptr) {
            continue;
        }
        // A tap that stopped a flight is spent to its end; any other goes on to what lies below.
        if (!panWidget->StopIfFast()) {
            swallowedTap = gesture;
        }
        gestures->setAccepted(gesture, swallowedTap == gesture);
        // The pointer is dropped at the tap's end, so that a later tap is judged afresh even if it
        // arrives in the same gesture object.
        if (gesture->state() == Qt::GestureFinished || gesture->state() == Qt::GestureCanceled) {
            swallowedTap = nullptr;
        }
    }
    return true;
}

void ZvPanWidgetGlass::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    // Qt hands the press to the tap first: when that stopped the flight, the press is spent
    // too, or it would start a tap of the content below.
    const bool stopped = !panWidget->StopIfFast();
    const bool tapSpent = swallowedTap && swallowedTap->state() != Qt::GestureFinished &&
                          swallowedTap->state() != Qt::GestureCanceled;
    // An ignored press falls through to the items below the glass; an accepted one ends here.
    event->setAccepted(stopped || tapSpent);
}

// --- ZvPanWidget ---

ZvPanWidget::ZvPanWidget(QGraphicsItem* parent) : ZvWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFlag(QGraphicsItem::ItemClipsChildrenToShape);
    setFlag(QGraphicsItem::ItemHasNoContents);
    const Qt::GestureType pan = GetGestureTypes().pan;
    if (pan != Qt::LastGestureType) {
        // Ignored pans go on to the parent, so a false result from HandlePanGesture hands the drag
        // to an enclosing widget that grabs the same gesture.
        grabGesture(pan, Qt::ReceivePartialGestures | Qt::IgnoredGesturesPropagateToParent);
    }
    frameTimer.start();
    // HandleResize uses the glass without a null check, so it has to exist before the first resize
    // is handled.
    glass = new ZvPanWidgetGlass(this);
    glass->setZValue(kGlassZValue);
}

// The content is owned and deleted here, while this object is still whole. The pointer is cleared
// and the filter removed first, so that events raised by the deletion find no content to lay out.
ZvPanWidget::~ZvPanWidget() {
    if (QGraphicsWidget* old = content.data()) {
        content = nullptr;
        old->removeEventFilter(this);
        old->setParentLayoutItem(nullptr);
        delete old;
    }
}

// Takes ownership of the widget and deletes the previous one; null just empties the view. The
// flight is stopped first, because its ticks and signals refer to the old content.
void ZvPanWidget::SetContentWidget(QGraphicsWidget* widget) {
    if (widget == content.data()) {
        return;
    }
    Stop();
    if (QGraphicsWidget* old = content.data()) {
        content = nullptr;
        old->removeEventFilter(this);
        old->setParentLayoutItem(nullptr);
        delete old;
    }
    content = widget;
    if (widget != nullptr) {
        contentOffset = widget->pos();
    }
    updateGeometry();
    if (widget == nullptr) {
        UpdateScrollability();
        return;
    }
    widget->setParentLayoutItem(this);
    widget->setParentItem(this);
    widget->installEventFilter(this);
    // Forced, so the new content starts at its aligned place on both axes instead of at the
    // position it came with. With an empty view this does nothing beyond refreshing the scrollable
    // flags.
    UpdateBounds(true);
}

void ZvPanWidget::SetScrollDirections(Qt::Orientations directions) {
    if (directions == scrollDirections) {
        return;
    }
    scrollDirections = directions;
    if (content) {
        // Sent rather than posted, so that AdjustContentSize has resized the content for the new
        // directions before the offset and the scrollable flags below are worked out.
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(this, &request);
        ApplyContentOffset(content->pos());
        // An axis taken out of the directions must not go on scrolling until the next resize.
        UpdateScrollability();
    }
    emit scrollDirectionsChanged(directions);
}

void ZvPanWidget::SetContentAlignment(Qt::Alignment alignment) {
    contentAlignment = alignment;
    if (content) {
        UpdateBounds(true);
    }
}

void ZvPanWidget::SetSizeHintFromContent(bool on) {
    if (on == sizeHintFromContent) {
        return;
    }
    sizeHintFromContent = on;
    updateGeometry();
}

QPointF ZvPanWidget::GetScrollPosition() const {
    return content ? -contentOffset : QPointF(0, 0);
}

// The allowed scroll positions, as left..right and top..bottom. Content 500 wide in a view of 200
// gives 0..300. Content smaller than the view gives an inverted range, 100 in 300 giving 0..-200,
// so it must not go to qBound unless the axis is known to be scrollable.
QRectF ZvPanWidget::GetScrollRange() const {
    if (!content) {
        return QRectF();
    }
    const QRectF view = boundingRect();
    const QRectF c = content->boundingRect();
    return QRectF(QPointF(c.x(), c.y()),
                  QPointF(c.x() + c.width() - view.width(), c.y() + c.height() - view.height()));
}

// Counts only scrollable axes; on the others the range may be inverted and every position would
// seem to lie outside.
bool ZvPanWidget::IsOutOfBounds() const {
    if (!content) {
        return false;
    }
    const QRectF range = GetScrollRange();
    const QPointF s = GetScrollPosition();
    const bool outX = s.x() < range.left() || s.x() > range.right();
    const bool outY = s.y() < range.top() || s.y() > range.bottom();
    return (canScrollHorizontally && outX) || (canScrollVertically && outY);
}

void ZvPanWidget::UpdateScrollability() {
    if (!content) {
        canScrollHorizontally = canScrollVertically = false;
        return;
    }
    const QRectF view = boundingRect();
    const QRectF c = content->boundingRect();
    // The comparison is strict: content exactly as wide as the view does not scroll. This also
    // guarantees a proper range, left below right, wherever the flag is set.
    canScrollHorizontally = scrollDirections.testFlag(Qt::Horizontal) && view.width() < c.width();
    canScrollVertically = scrollDirections.testFlag(Qt::Vertical) && view.height() < c.height();
}

// --- positioning ---

void ZvPanWidget::SetContentOffset(const QPointF& offset) {
    if (!Differs(offset, contentOffset)) {
        return;
    }
    ApplyContentOffset(offset);
}

// Applies the offset even when it is unchanged; SetContentOffset is the filtering way in. The
// exact offset is kept while the widget sits on whole pixels, so slow motion adds up: two steps of
// 0.4 make 0.8, which shows as 1. Listeners get the unrounded position.
void ZvPanWidget::ApplyContentOffset(const QPointF& offset) {
    contentOffset = offset;
    if (content) {
        content->setPos(qRound(offset.x()), qRound(offset.y()));
    }
    if (IsScrollPositionListened()) {
        emit scrollPositionChanged(-offset);
    }
}

// Moves the position by delta on the scrollable axes and returns false if nothing moved. With
// kStopAtEnds the position is held to the range: at 290 in 0..300, a delta of 20 lands on 300,
// clears that axis's velocity and marks the scroll as overshot. In the other modes the position
// may pass an end, and the spring or a later bounds update brings it back.
bool ZvPanWidget::ScrollBy(const QPointF& delta) {
    if (!content || (delta.x() == 0 && delta.y() == 0)) {
        return false;
    }
    const QPointF s = GetScrollPosition();
    QPointF p = s;
    if (canScrollHorizontally) {
        p.rx() += delta.x();
    }
    if (canScrollVertically) {
        p.ry() += delta.y();
    }
    bool hitEnd = false;
    if (overshootMode == kStopAtEnds) {
        const QRectF range = GetScrollRange();
        if (canScrollHorizontally) {
            const qreal held = qBound(range.left(), p.x(), range.right());
            if (held != p.x()) {
                p.setX(held);
                // With the velocity gone, StepAxis reports this axis as done on the next step,
                // which lets Tick end the flight.
                velocityX = 0;
                hitEnd = true;
            }
        }
        if (canScrollVertically) {
            const qreal held = qBound(range.top(), p.y(), range.bottom());
            if (held != p.y()) {
                p.setY(held);
                velocityY = 0;
                hitEnd = true;
            }
        }
    }
    if (!hitEnd) {
        overshot = false;
        SetContentOffset(-p);
        // The flag makes scrollingStarted go out once per scroll, however many moves follow until
        // EndScrolling.
        if (!scrolling && (canScrollHorizontally || canScrollVertically)) {
            scrolling = true;
            emit scrollingStarted();
        }
        return true;
    }
    const bool moved = Differs(p, s);
    if (moved) {
        SetContentOffset(-p);
    }
    // A running timer ends the scroll itself through Stop, so only a drag or an immediate scroll
    // is closed here.
    if (!timerRunning) {
        EndScrolling();
    }
    // After EndScrolling, which clears it: the release of a drag that hit an end must not flick.
    overshot = true;
    return moved;
}

void ZvPanWidget::EndScrolling() {
    if (!scrolling) {
        return;
    }
    // Both flags are cleared before the signal, so a slot that starts a new scroll does not have
    // its state overwritten.
    scrolling = false;
    overshot = false;
    emit scrollingEnded();
}

// --- dragging ---

void ZvPanWidget::HandleGestureEvent(QGestureEvent* event) {
    for (QGesture* gesture : event->gestures()) {
        auto* pan = qobject_cast<ZvPanGesture*>(gesture);
        if (pan == nullptr) {
            event->ignore(gesture);
            continue;
        }
        ZvPanGestureInput input;
        input.state = pan->state();
        input.currentPos = pan->currentPos;
        input.previousPos = pan->previousPos;
        input.velocity = pan->Velocity();
        event->setAccepted(pan, HandlePanGesture(input));
    }
}

// Returns whether the gesture is taken. An update without movement, a release with no scrollable
// axis and a release after hitting an end return false, which offers them to the parent. A start
// returns true without moving anything, so that the updates follow.
bool ZvPanWidget::HandlePanGesture(const ZvPanGestureInput& gesture) {
    if (!content) {
        return false;
    }
    const bool finished = gesture.state == Qt::GestureFinished;
    if (gesture.state == Qt::GestureUpdated || finished) {
        dragging = true;
        // A finger takes over from a flight or an ease; otherwise the timer's steps and the drag
        // would both move the content.
        Stop();
        QPointF d = gesture.currentPos - gesture.previousPos;
        if (overshootMode == kSpringBack) {
            // Beyond an end the content follows the finger at half its pace.
            const QRectF range = GetScrollRange();
            const QPointF s = GetScrollPosition();
            // Only movement further outwards is halved: past the left end, 10 pixels to the right
            // become 5, while dragging back keeps the full pace.
            if ((s.x() < range.left() && d.x() > 0) || (s.x() > range.right() && d.x() < 0)) {
                d.rx() /= 2;
            }
            if ((s.y() < range.top() && d.y() > 0) || (s.y() > range.bottom() && d.y() < 0)) {
                d.ry() /= 2;
            }
        }
        // The sign turns because the content follows the finger: a drag to the right lowers the
        // scroll position.
        ScrollBy(-d);
        if (!Differs(d.x(), 0) && !Differs(d.y(), 0) && !finished) {
            return false;
        }
    }
    if (gesture.state == Qt::GestureCanceled && dragging) {
        // A cancelled drag (a second finger) must not leave the content pulled past an end.
        dragging = false;
        if (IsOutOfBounds()) {
            // A flick without velocity only starts the timer, and the spring does the rest.
            Flick(0, 0);
        } else {
            EndScrolling();
        }
        return true;
    }
    if (!finished) {
        return true;
    }
    dragging = false;
    if (!canScrollHorizontally && !canScrollVertically) {
        return false;
    }
    if (overshot) {
        return false;
    }
    if (flickEnabled) {
        Flick(float(gesture.velocity.x()), float(gesture.velocity.y()));
    } else if (IsOutOfBounds()) {
        Flick(0, 0);
    } else {
        Stop();
        // Without a flight no Stop ends the drag's scroll.
        EndScrolling();
    }
    return true;
}

// --- flight ---

void ZvPanWidget::Flick(float vx, float vy) {
    if (!content) {
        return;
    }
    // Tick prefers an active ease over the velocities, so a leftover ease would hide the flick.
    easingActive = false;
    if (deceleration) {
        vx *= flickGain;
        vy *= flickGain;
    }
    velocityX = canScrollHorizontally ? qBound(-maxVelocity, vx, maxVelocity) : 0.0f;
    velocityY = canScrollVertically ? qBound(-maxVelocity, vy, maxVelocity) : 0.0f;
    StartKineticTimer();
}

void ZvPanWidget::StartKineticTimer() {
    if (!content || timerRunning) {
        return;
    }
    timerId = startTimer(zorvo::kPanTimerMs);
    // The first tick measures from here; a stale start would make it look like a very long frame.
    frameStart = FrameClockNow();
    shortFrames = longFrames = 0;
    timerRunning = true;
}

// Does nothing unless the timer runs, so callers that must also close a scroll without a flight
// call EndScrolling themselves. The timer state is cleared before scrollingEnded goes out, so a
// slot may start a new flight.
void ZvPanWidget::Stop() {
    if (!timerRunning) {
        return;
    }
    killTimer(timerId);
    timerId = 0;
    timerRunning = false;
    easingActive = false;
    UpdateScrollability();
    EndScrolling();
}

// Returns true when there was nothing fast to stop, false when it stopped a flight. A speed equal
// to the threshold is not fast, and since AnimateTo zeroes the velocities, an ease is not stopped
// here while the threshold is zero or more.
bool ZvPanWidget::StopIfFast() {
    const float speed = std::max(std::fabs(velocityX), std::fabs(velocityY));
    if (!timerRunning || speed <= tapStopVelocity) {
        return true;
    }
    Stop();
    return false;
}

void ZvPanWidget::SetFrameClock(const ZvFrameClock& clock) {
    frameClock = clock;
    // Times of two clocks cannot be subtracted from each other, so the frame starts anew on the
    // new clock.
    frameStart = FrameClockNow();
}

qint64 ZvPanWidget::FrameClockNow() const {
    return frameClock ? frameClock() : frameTimer.elapsed();
}

void ZvPanWidget::timerEvent(QTimerEvent* event) {
    if (timerRunning && event->timerId() == timerId) {
        Tick(FrameClockNow() - frameStart);
        return;
    }
    ZvWidget::timerEvent(event);
}

// Turns the measured frame time into the time to simulate, so that single uneven frames do not
// show as jerks. Frames of 16 to 32 ms count as 16. Shorter or longer ones also count as 16 for 32
// ticks in a row; from the 33rd on, 8 ms gives 12 and 50 ms gives 33. One frame of another class
// resets the count.
int ZvPanWidget::SmoothFrameTime(qint64 elapsedMs) {
    float* counter = nullptr;
    if (elapsedMs < zorvo::kPanStepMs) {
        longFrames = 0;
        counter = &shortFrames;
    } else if (elapsedMs > zorvo::kPanLongFrameMs) {
        shortFrames = 0;
        counter = &longFrames;
    } else {
        shortFrames = longFrames = 0;
        return zorvo::kPanStepMs;
    }
    *counter += 1;
    if (*counter <= zorvo::kPanDriftTicks) {
        return zorvo::kPanStepMs;
    }
    *counter = zorvo::kPanDriftTicks;
    // A lasting drift: halfway between the real frame time and the step.
    return int(std::ceil(double(elapsedMs + zorvo::kPanStepMs) / 2));
}

void ZvPanWidget::Tick(qint64 elapsedMs) {
    // The frame start is left alone here, so the time is counted in the next tick.
    if (elapsedMs <= 0) {
        return;
    }
    int t = SmoothFrameTime(elapsedMs);
    if (easingActive) {
        easingElapsed += float(t);
        // Held to 1 so that the last tick lands on the target: with steps of 16 ms, an ease of 170
        // ms reaches 176 on its eleventh tick.
        const float progress = std::min(easingElapsed / easingDuration, 1.0f);
        const QPointF target = easingStart + easingCurve->valueForProgress(progress) * easingDelta;
        // Each step aims at a place computed from the start, not from the previous step, so
        // rounding errors do not add up.
        ScrollBy(target - GetScrollPosition());
        if (easingElapsed >= easingDuration) {
            // The timer goes on. The next tick takes the kinetic branch with the velocities at
            // zero, which stops at once within the range or springs back from beyond it.
            easingActive = false;
        }
    } else {
        const QRectF range = GetScrollRange();
        // Long frames are cut into steps of at most 16 ms to keep the spring and friction steady.
        // A time of 40 gives two steps and drops the last 8; 12 gives one step of 12.
        for (;;) {
            const float dt = float(std::min(t, zorvo::kPanStepMs));
            const QPointF s = GetScrollPosition();
            qreal stepX = 0;
            qreal stepY = 0;
            const bool doneX = !canScrollHorizontally ||
                               StepAxis(dt, velocityX, s.x(), range.left(), range.right(), stepX);
            const bool doneY = !canScrollVertically ||
                               StepAxis(dt, velocityY, s.y(), range.top(), range.bottom(), stepY);
            ScrollBy(QPointF(stepX, stepY));
            if (doneX && doneY) {
                // Comes after ScrollBy, so that a final snap onto the end is still applied.
                Stop();
                break;
            }
            t -= zorvo::kPanStepMs;
            if (t <= zorvo::kPanStepMs) {
                break;  // a remainder of one step or less is dropped
            }
        }
    }
    // Read after the work, so time spent in this tick and in its listeners does not lengthen the
    // next frame.
    frameStart = FrameClockNow();
}

// Advances one axis by dt, writing its velocity and its step, and returns true once it has come to
// rest. Slow and inside the range, it rests where it is; slow and less than a pixel outside, it
// snaps onto the nearest end. Otherwise it goes on, even at zero velocity.
bool ZvPanWidget::StepAxis(float dt, float& velocity, qreal position, qreal start, qreal end,
                           qreal& step) {
    velocity = UpdateVelocity(dt, velocity, position, start, end);
    step = -qreal(dt) * qreal(velocity);
    if (std::fabs(velocity) >= minVelocity) {
        return false;
    }
    if (position >= start && position <= end) {
        step = 0;
        return true;
    }
    const qreal nearestEnd = position < start ? start : end;
    if (std::fabs(nearestEnd - position) < zorvo::kPanSnapDistance) {
        step = nearestEnd - position;
        return true;
    }
    return false;  // the spring still has work to do
}

// Beyond an end the spring replaces friction. Resting 100 pixels before the start with a constant
// of 0.0013, the velocity becomes -0.13, and a step of 16 ms raises the position by 2.08 pixels
// towards the start.
float ZvPanWidget::UpdateVelocity(float dt, float velocity, qreal position, qreal start,
                                  qreal end) {
    qreal d = 0;
    if (position < start) {
        d = start - position;
    } else if (position > end) {
        d = end - position;
    }
    if (d != 0) {
        overshot = true;
        if (overshootMode == kSpringBack) {
            return float(velocity - (velocity * springDamping + d * springConstant));
        }
    }
    if (!deceleration) {
        return velocity;
    }
    // Friction takes a share of the velocity: 16 ms at 0.002 leave 0.968 of it. The product of dt
    // and friction must stay below 1, or the velocity would change sign.
    const double slowed = double(velocity) * (1.0 - double(dt) * double(friction));
    return std::fabs(slowed) < double(minVelocity) ? 0.0f : float(slowed);
}

// --- programmatic scrolling ---

void ZvPanWidget::ScrollTo(const QPointF& target, int ms) {
    if (!content) {
        return;
    }
    Stop();
    EndScrolling();
    if (ms > 0) {
        AnimateTo(target, ms);
        return;
    }
    ScrollBy(target - GetScrollPosition());
    EndScrolling();
}

void ZvPanWidget::AnimateTo(const QPointF& target, int ms) {
    velocityX = velocityY = 0;
    easingStart = GetScrollPosition();
    easingDelta = target - easingStart;
    easingDuration = float(ms);
    easingElapsed = 0;
    easingActive = true;
    if (!easingCurve) {
        easingCurve = std::make_unique<QEasingCurve>(QEasingCurve::InOutCubic);
    }
    StartKineticTimer();
}

void ZvPanWidget::ScrollToX(int x, int ms) {
    if (canScrollHorizontally) {
        ScrollTo(QPointF(x, GetScrollPosition().y()), ms);
    }
}

void ZvPanWidget::ScrollToY(int y, int ms) {
    if (canScrollVertically) {
        ScrollTo(QPointF(GetScrollPosition().x(), y), ms);
    }
}

void ZvPanWidget::ScrollToFraction(int axis, bool animate, float fraction) {
    if (!content) {
        return;
    }
    const QRectF view = boundingRect();
    const QRectF c = content->boundingRect();
    QPointF p = GetScrollPosition();
    if (axis == kHorizontalAxis && canScrollHorizontally) {
        p.setX(c.x() + (c.width() - view.width()) * qreal(fraction));
        velocityX = 0;
    } else if (axis == kVerticalAxis && canScrollVertically) {
        p.setY(c.y() + (c.height() - view.height()) * qreal(fraction));
        velocityY = 0;
    } else {
        return;
    }
    if (animate) {
        ScrollTo(p, zorvo::kPanFractionScrollMs);
    } else {
        SetContentOffset(-p);
    }
}

void ZvPanWidget::EnsureVisible(const QPointF& point, float xMargin, float yMargin) {
    // Pending layouts are carried out first, since the range and the point only fit together once
    // the content has its final size. Content is checked afterwards, because this delivery runs
    // other code.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (!content) {
        return;
    }
    const QRectF view = boundingRect();
    const QRectF range = GetScrollRange();
    const QPointF s = GetScrollPosition();
    QPointF p = s;
    if (canScrollHorizontally) {
        if (point.x() - xMargin < s.x()) {
            p.setX(std::max(point.x() - xMargin, range.left()));
        }
        if (point.x() + xMargin > s.x() + view.width()) {
            // Puts the point its margin inside the far edge: for point 250, margin 20 and a view
            // of 200 at position 0, the new position is 70. Both tests read the old position, so
            // when neither margin fits, this one wins.
            p.setX(std::min(point.x() - view.width() + xMargin, range.right()));
        }
    }
    if (canScrollVertically) {
        if (point.y() - yMargin < s.y()) {
            p.setY(std::max(point.y() - yMargin, range.top()));
        }
        if (point.y() + yMargin > s.y() + view.height()) {
            p.setY(std::min(point.y() - view.height() + yMargin, range.bottom()));
        }
    }
    SetContentOffset(-p);
}

// --- bounds, sizes and alignment ---

void ZvPanWidget::UpdateBounds(bool force) {
    UpdateScrollability();
    if (!content) {
        return;
    }
    const QRectF view = boundingRect();
    if (view.width() <= 0 || view.height() <= 0) {
        return;
    }
    const QRectF c = content->boundingRect();
    const QRectF range = GetScrollRange();
    const QPointF s = GetScrollPosition();
    QPointF o = contentOffset;
    if (force || (!canScrollHorizontally && (s.x() < range.left() || s.x() > range.right()))) {
        if (contentAlignment & Qt::AlignHCenter) {
            // Content 100 wide in a view of 300 goes to offset 100. Wider content gets a negative
            // offset, which the clamp below keeps within the range if the axis scrolls.
            o.setX((view.width() - c.width()) / 2);
        } else if (contentAlignment & Qt::AlignRight) {
            o.setX(view.width() - content->size().width());
        } else if ((contentAlignment & Qt::AlignLeft) || c.x() + o.x() > 0) {
            o.setX(-c.x());
        }
    }
    if (force || (!canScrollVertically && (s.y() < range.top() || s.y() > range.bottom()))) {
        if (contentAlignment & Qt::AlignVCenter) {
            o.setY((view.height() - c.height()) / 2);
        } else if (contentAlignment & Qt::AlignBottom) {
            o.setY(view.height() - content->size().height());
        } else if ((contentAlignment & Qt::AlignTop) || c.y() + o.y() > 0) {
            o.setY(-c.y());
        }
    }
    // During a drag or flight the position may lie beyond an end on purpose; clamping it then
    // would cut the spring short.
    if (!scrolling && !timerRunning) {
        QPointF held = -o;
        if (canScrollHorizontally) {
            held.setX(qBound(range.left(), held.x(), range.right()));
        }
        if (canScrollVertically) {
            held.setY(qBound(range.top(), held.y(), range.bottom()));
        }
        o = -held;
    }
    if (Differs(o, contentOffset)) {
        SetContentOffset(o);
    }
}

// Sizes the content on a layout request. An axis that is not scrolled takes the view's extent, as
// does an expanding one whose hint is smaller than the view; others take their hint, and an
// Ignored policy keeps the current size. The resize comes back through eventFilter, which updates
// the bounds.
void ZvPanWidget::AdjustContentSize() {
    if (!content) {
        return;
    }
    const QSizeF hint = content->effectiveSizeHint(Qt::PreferredSize);
    // Only a hint taken from the content can go stale against it.
    if (sizeHintFromContent && SizeDiffers(hint, effectiveSizeHint(Qt::PreferredSize))) {
        updateGeometry();
    }
    const QRectF view = boundingRect();
    const QSizePolicy policy = content->sizePolicy();
    QSizeF size = content->size();
    if (!scrollDirections.testFlag(Qt::Vertical) ||
        (Expands(policy.verticalPolicy()) && hint.height() < view.height())) {
        size.setHeight(view.height());
    } else if (policy.verticalPolicy() != QSizePolicy::Ignored) {
        size.setHeight(hint.height());
    }
    if (!scrollDirections.testFlag(Qt::Horizontal) ||
        (Expands(policy.horizontalPolicy()) && hint.width() < view.width())) {
        size.setWidth(view.width());
    } else if (policy.horizontalPolicy() != QSizePolicy::Ignored) {
        size.setWidth(hint.width());
    }
    if (size != content->size()) {
        content->resize(size);
    }
}

// Runs after the base class has handled the resize. The flight is stopped first, because its range
// belongs to the old view and UpdateBounds clamps only when nothing moves.
void ZvPanWidget::HandleResize() {
    rectDirty = true;
    glass->resize(size());
    if (!content) {
        return;
    }
    Stop();
    QSizeF contentSize = content->size();
    if (!scrollDirections.testFlag(Qt::Horizontal)) {
        contentSize.setWidth(size().width());
    }
    if (!scrollDirections.testFlag(Qt::Vertical)) {
        contentSize.setHeight(size().height());
    }
    if (contentSize != content->size()) {
        content->resize(contentSize);
    }
    UpdateBounds(false);
}

// --- Qt's hooks ---

void ZvPanWidget::SetDrawCallback(const RefPtr<DrawCallback>& callback) {
    ZvWidget::SetDrawCallback(callback);
    hasDrawCallback = bool(callback);
    // Qt skips painting an item with this flag, so it must be lifted as soon as there is something
    // to draw.
    setFlag(QGraphicsItem::ItemHasNoContents, !hasDrawCallback);
    update();
}

void ZvPanWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
                        QWidget* widget) {
    ZvWidget::paint(painter, option, widget);
}

void ZvPanWidget::setGeometry(const QRectF& rect) {
    rectDirty = true;
    ZvWidget::setGeometry(rect);
    // The base's own change notice may have read the old rectangle into the cache.
    rectDirty = true;
}

// Cached because each position and range query comes through here. Every change of geometry has to
// set rectDirty, or the scroll range and the clip shape would keep the old size.
QRectF ZvPanWidget::boundingRect() const {
    if (rectDirty) {
        cachedBoundingRect = ZvWidget::boundingRect();
        cachedShape = QPainterPath();
        cachedShape.addRect(cachedBoundingRect);
        rectDirty = false;
    }
    return cachedBoundingRect;
}

QPainterPath ZvPanWidget::shape() const {
    // Called for its side effect: it rebuilds the cached shape if the geometry has changed.
    boundingRect();
    return cachedShape;
}

QSizeF ZvPanWidget::sizeHint(Qt::SizeHint which, const QSizeF& /*constraint*/) const {
    switch (which) {
        case Qt::PreferredSize:
            if (sizeHintFromContent && content) {
                return content->effectiveSizeHint(Qt::PreferredSize);
            }
            return QSizeF(0, 0);
        case Qt::MaximumSize:
            // The view can be given more room than its content needs, while the zero minimum lets
            // it shrink below the content.
            return QSizeF(kMaximumHint, kMaximumHint);
        default:
            return QSizeF(0, 0);
    }
}

bool ZvPanWidget::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::Gesture:
            HandleGestureEvent(static_cast<QGestureEvent*>(event));
            return true;
        case QEvent::GraphicsSceneResize: {
            const bool result = ZvWidget::event(event);
            HandleResize();
            return result;
        }
        case QEvent::LayoutRequest:
            AdjustContentSize();
            return ZvWidget::event(event);
        case QEvent::LayoutDirectionChange:
        case QEvent::ApplicationLayoutDirectionChange: {
            const Qt::LayoutDirection direction = event->type() == QEvent::LayoutDirectionChange
                                                      ? layoutDirection()
                                                      : QGuiApplication::layoutDirection();
            // Both kinds of event can report the same change; flipping twice would restore the old
            // side.
            if (direction != lastLayoutDirection) {
                lastLayoutDirection = direction;
                Qt::Alignment alignment = contentAlignment;
                if (contentAlignment.testFlag(Qt::AlignLeft) !=
                    contentAlignment.testFlag(Qt::AlignRight)) {
                    // With exactly one of the two bits set, the exclusive or swaps left and right.
                    // Both or neither, and centred alignments, stay as they are.
                    alignment ^= Qt::AlignLeft | Qt::AlignRight;
                }
                SetContentAlignment(alignment);
            }
            return ZvWidget::event(event);
        }
        case QEvent::GraphicsSceneMousePress:
        case QEvent::TouchBegin: {
            const bool result = ZvWidget::event(event);
            if (timerRunning) {
                return result;
            }
            // Taken, so that the moves of a drag come here.
            event->accept();
            return true;
        }
        default:
            return ZvWidget::event(event);
    }
}

bool ZvPanWidget::eventFilter(QObject* watched, QEvent* event) {
    // A hidden view skips the update; itemChange catches up when it is shown again.
    if (watched == content.data() && event->type() == QEvent::GraphicsSceneResize && isVisible()) {
        UpdateBounds(false);
    }
    return ZvWidget::eventFilter(watched, event);
}

QVariant ZvPanWidget::itemChange(GraphicsItemChange change, const QVariant& value) {
    if (change == QGraphicsItem::ItemVisibleHasChanged) {
        if (content && value.toBool()) {
            UpdateBounds(false);
        }
        prepareGeometryChange();
    }
    return ZvWidget::itemChange(change, value);
}

void ZvPanWidget::focusOutEvent(QFocusEvent* event) {
    if (!IsOutOfBounds()) {
        Stop();  // else the spring is left to finish
    }
    ZvWidget::focusOutEvent(event);
}

void ZvPanWidget::connectNotify(const QMetaMethod& signal) {
    // Qt may hold its connection lock here: nothing of QObject may be asked.
    if (signal == QMetaMethod::fromSignal(&ZvPanWidget::scrollPositionChanged)) {
        positionListened = true;
    }
    ZvWidget::connectNotify(signal);
}

void ZvPanWidget::disconnectNotify(const QMetaMethod& signal) {
    // An invalid method is a disconnection of every signal. Whether a receiver is left is asked
    // later, outside Qt's connection lock.
    if (!signal.isValid() ||
        signal == QMetaMethod::fromSignal(&ZvPanWidget::scrollPositionChanged)) {
        positionListenersChanged = true;
    }
    ZvWidget::disconnectNotify(signal);
}

bool ZvPanWidget::IsScrollPositionListened() const {
    // The answer is worked out once after a disconnection and then kept, so the many offset
    // changes of a flight do not each query the connections.
    if (positionListenersChanged) {
        positionListenersChanged = false;
        positionListened =
            isSignalConnected(QMetaMethod::fromSignal(&ZvPanWidget::scrollPositionChanged));
    }
    return positionListened;
}
