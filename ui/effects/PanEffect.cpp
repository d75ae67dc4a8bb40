/*
 * Slides a widget between its home and a point one width or height away, fading it as it goes.
 * SetGeometry fixes the path, MoveTo and DragBy follow the pointer along it, and CompleteSlide or
 * ReturnHome animates the rest. The state decides which calls are accepted and which signal a
 * stopped animation emits. Each geometry change of the widget, dragged or animated, sets its
 * opacity from GetProgress.
 */
#include "ui/effects/PanEffect.h"

#include <QEasingCurve>
#include <QGraphicsWidget>
#include <QPropertyAnimation>
#include <QtGlobal>
#include <cmath>

ZvPanEffect::ZvPanEffect(QGraphicsWidget* widget, const RefPtr<ZvConfig>& config)
    : widget(widget), animation(new QPropertyAnimation(widget, "pos")), config(config) {
    animation->setLoopCount(1);
    connect(animation, &QAbstractAnimation::stateChanged, this, &ZvPanEffect::OnAnimStateChange);
    connect(widget, &QGraphicsWidget::geometryChanged, this,
            &ZvPanEffect::HandleWidgetGeometryChanged);
    if (config) {
        completeTime = config->GetInt(QStringLiteral("switch.gesture.anim.ms.complete"), 0);
        returnTime = completeTime;
        curve = config->GetEasingCurve(QStringLiteral("switch.gesture.anim.curve.default"),
                                       QEasingCurve::OutCubic);
    }
    SetGeometry(widget->geometry(), kRight);
}

ZvPanEffect::~ZvPanEffect() {
    // Deleting a running animation emits stateChanged, which would otherwise send a completion
    // signal from here.
    disconnect(animation, nullptr, this, nullptr);
    delete animation;
}

// For a 300 by 50 widget at (10, 20), kRight gives the destination (310, 20) and kUp gives (10,
// -30). An unknown direction leaves the destination at home. The widget itself is not moved.
void ZvPanEffect::SetGeometry(const QRectF& homeRect, int newDirection) {
    direction = newDirection;
    home = homeRect.topLeft();
    destination = home;
    switch (direction) {
    case kLeft: destination.rx() -= homeRect.width(); break;
    case kRight: destination.rx() += homeRect.width(); break;
    case kUp: destination.ry() -= homeRect.height(); break;
    case kDown: destination.ry() += homeRect.height(); break;
    default: break;
    }
    // Set before the stop, whose stateChanged arrives at once; in kHome it emits no completion
    // signal.
    state = kHome;
    animation->stop();
}

void ZvPanEffect::DragBy(const QPointF& offset) {
    // Offsets add to the held position, so overshoot is not saved up: at the limit 310, +50 stays
    // at 310 and a following -20 gives 290.
    MoveTo(widget->pos() + offset);
}

void ZvPanEffect::MoveTo(const QPointF& point) {
    if (state != kHome && state != kDragging) {
        return;
    }
    state = kDragging;
    QPointF held = widget->pos();
    if (HasPath()) {
        if (Horizontal()) {
            // The destination may lie on either side of home, hence the minimum and maximum. The
            // other coordinate stays as it was.
            held.setX(qBound(qMin(home.x(), destination.x()), point.x(),
                             qMax(home.x(), destination.x())));
        } else {
            held.setY(qBound(qMin(home.y(), destination.y()), point.y(),
                             qMax(home.y(), destination.y())));
        }
    } else {
        // Without a path the widget has nowhere to go but home.
        held = home;
    }
    widget->setPos(held);
}

void ZvPanEffect::Prepare(const QPointF& target, const QPointF& speed, int longestMs) {
    const QPointF from = widget->pos();
    animation->setStartValue(from);
    animation->setEndValue(target);
    const bool horizontal = Horizontal();
    const qreal distance = std::fabs(horizontal ? target.x() - from.x() : target.y() - from.y());
    qreal along = horizontal ? speed.x() : speed.y();
    if (along == 0) {
        along = 0.00001;
    }
    // Compared as a real: a huge quotient must not wrap when it becomes milliseconds.
    const qreal t = distance / along;
    // The speed is in pixels per millisecond: 300 pixels at 2 take 150 ms, run linearly if that is
    // below longestMs. A zero speed became 0.00001 above, which makes the time huge and normally
    // selects the configured curve with longestMs.
    if (HasPath() && t >= 0 && t < longestMs) {
        animation->setDuration(int(t));
        animation->setEasingCurve(QEasingCurve::Linear);
    } else {
        animation->setDuration(longestMs);
        animation->setEasingCurve(QEasingCurve(QEasingCurve::Type(curve)));
    }
}

void ZvPanEffect::CompleteSlide(const QPointF& speed) {
    if (state != kHome && state != kDragging) {
        return;
    }
    // Set before the start, because an animation of zero duration stops inside start and its
    // handler reads the state.
    state = kCompleting;
    Prepare(destination, speed, completeTime);
    animation->start(QAbstractAnimation::KeepWhenStopped);
}

void ZvPanEffect::ReturnHome(const QPointF& speed) {
    if (state != kDragging) {
        return;
    }
    state = kReturning;
    Prepare(home, speed, returnTime);
    animation->start(QAbstractAnimation::KeepWhenStopped);
}

void ZvPanEffect::Reset() {
    if (state == kHome) {
        return;
    }
    state = kHome;
    widget->setPos(home);
    animation->stop();
}

qreal ZvPanEffect::GetProgress() const {
    if (!HasPath()) {
        return 0;
    }
    const QPointF pos = widget->pos();
    const qreal path = Horizontal() ? destination.x() - home.x() : destination.y() - home.y();
    const qreal gone = Horizontal() ? pos.x() - home.x() : pos.y() - home.y();
    if (path == 0) {
        return 0;
    }
    // Both differences carry the path's sign: from home 10 to -290, a widget at -140 gives -150 /
    // -300 = 0.5.
    const qreal progress = gone / path;
    if (progress < 0) {
        return 0;
    }
    return qMin<qreal>(progress, 1);
}

void ZvPanEffect::OnAnimStateChange(QAbstractAnimation::State newState,
                                    QAbstractAnimation::State /*oldState*/) {
    if (newState != QAbstractAnimation::Stopped) {
        return;
    }
    if (state == kReturning) {
        // The state changes before the signal, so a connected slot can already begin a new slide.
        state = kHome;
        emit OnHomeComplete();
    } else if (state == kCompleting) {
        state = kAtDestination;
        emit OnDestComplete();
    }
}

void ZvPanEffect::HandleWidgetGeometryChanged() {
    widget->setOpacity(1 - GetProgress());
}
