#include "platform/windows/ShowHideEffect.h"

#include <QPropertyAnimation>

namespace {

const char* const kProperty = "pos";

}  // namespace

ZvShowHideEffect::ZvShowHideEffect(QObject* target)
    : target(target), animation(new QPropertyAnimation(target, kProperty)) {
    animation->setDuration(kDurationMs);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setLoopCount(1);
    connect(animation, &QAbstractAnimation::stateChanged, this,
            &ZvShowHideEffect::OnAnimStateChange);
}

ZvShowHideEffect::~ZvShowHideEffect() {
    // A running slide stops quietly: no completion from a dying effect.
    disconnect(animation, nullptr, this, nullptr);
    delete animation;
}

void ZvShowHideEffect::SetProperty(const QVariant& value) {
    if (QObject* object = animation->targetObject()) {
        object->setProperty(kProperty, value);
    }
}

void ZvShowHideEffect::JumpToStart() {
    animation->setCurrentTime(0);
    SetProperty(animation->startValue());
    animation->setDirection(QAbstractAnimation::Forward);
}

void ZvShowHideEffect::JumpToEnd() {
    animation->setCurrentTime(animation->totalDuration());
    SetProperty(animation->endValue());
    animation->setDirection(QAbstractAnimation::Backward);
}

void ZvShowHideEffect::SetPositions(const QPointF& shown, const QPointF& hidden) {
    animation->setStartValue(hidden);
    animation->setEndValue(shown);
    if (state == kHidden) {
        JumpToStart();
    } else if (state == kShown) {
        JumpToEnd();
    }
}

void ZvShowHideEffect::Show() {
    switch (state) {
        case kHidden:
            JumpToStart();
            state = kShowing;
            animation->start(QAbstractAnimation::KeepWhenStopped);
            break;
        case kShown:
            SetProperty(animation->endValue());
            emit OnShowHideComplete(true);
            break;
        case kHiding:
            state = kShowing;
            animation->setDirection(QAbstractAnimation::Forward);
            break;
        default:
            break;
    }
}

void ZvShowHideEffect::Hide() {
    switch (state) {
        case kHidden:
            SetProperty(animation->startValue());
            emit OnShowHideComplete(false);
            break;
        case kShowing:
            state = kHiding;
            animation->setDirection(QAbstractAnimation::Backward);
            break;
        case kShown:
            JumpToEnd();
            state = kHiding;
            animation->start(QAbstractAnimation::KeepWhenStopped);
            break;
        default:
            break;
    }
}

void ZvShowHideEffect::SetHidden() {
    // Marked first, so that the stop reports no completion.
    state = kHidden;
    animation->stop();
    JumpToStart();
}

void ZvShowHideEffect::SetShown() {
    state = kShown;
    animation->stop();
    JumpToEnd();
}

void ZvShowHideEffect::SetEasingCurve(QEasingCurve::Type type) {
    animation->setEasingCurve(QEasingCurve(type));
    animation->setCurrentTime(0);
}

void ZvShowHideEffect::SetTarget(QObject* value) {
    target = value;
    animation->setTargetObject(value);
}

void ZvShowHideEffect::OnAnimStateChange(QAbstractAnimation::State newState,
                                         QAbstractAnimation::State /*oldState*/) {
    if (newState != QAbstractAnimation::Stopped) {
        return;
    }
    if (state == kShowing) {
        state = kShown;
        emit OnShowHideComplete(true);
    } else if (state == kHiding) {
        state = kHidden;
        emit OnShowHideComplete(false);
    }
}
