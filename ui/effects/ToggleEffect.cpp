/*
 * Drives one property between two partner states that share a single QPropertyAnimation, each with
 * its own value, duration, easing and countdown. A toggle stops the current state, makes the
 * target current and lets it set up and start the animation. The animation's stop is routed back
 * to the current state, which marks itself done, starts its countdown if it has one, and signals
 * through the event queue. A jump writes the value directly and signals nothing. The phase tells a
 * run that ended by itself from one that was cut off.
 */
#include "ui/effects/ToggleEffect.h"

#include <QEasingCurve>
#include <QPropertyAnimation>

ZvToggleState::ZvToggleState(ZvToggleEffect* owner) : owner(owner) {
    autoToggleTimer.setSingleShot(true);
    autoToggleTimer.setInterval(0);
    connect(&autoToggleTimer, &QTimer::timeout, this, &ZvToggleState::HandleAutoToggle);
}

ZvToggleState::~ZvToggleState() = default;

void ZvToggleState::Start() {
    if (phase == kRunning) {
        return;
    }
    // Set before the start because a 0 ms animation stops inside start(), and a stop counts as a
    // completion only in this phase.
    phase = kRunning;
    QPropertyAnimation* animation = owner->GetAnimation();
    animation->setDuration(duration);
    // The curve is the partner's but the duration is this state's own: with 200 ms there and 100
    // ms back, the replay takes 100 ms.
    if (easing == -1) {
        // Replays the values of the last forward run from its end back to its start.
        animation->setEasingCurve(QEasingCurve(QEasingCurve::Type(partner_->easing)));
        animation->setDirection(QAbstractAnimation::Backward);
        animation->setCurrentTime(animation->duration());
    } else {
        animation->setEasingCurve(QEasingCurve(QEasingCurve::Type(easing)));
        animation->setStartValue(partner_->value_);
        animation->setEndValue(value_);
        // Setting the time of a stopped animation does not write the property, so the start value
        // is written here. A forward run begins at the partner's value even if the run before it
        // was cut off halfway.
        if (QObject* target = animation->targetObject()) {
            target->setProperty(animation->propertyName().constData(), partner_->value_);
        }
        animation->setDirection(QAbstractAnimation::Forward);
        animation->setCurrentTime(0);
    }
    animation->start(QAbstractAnimation::KeepWhenStopped);
}

void ZvToggleState::Stop() {
    if (phase == kRunning) {
        // The phase changes first, so the stop it causes is not taken for a completion.
        phase = kStopped;
        owner->GetAnimation()->stop();
    }
    // A countdown left running could fire during the next move into this state and turn it round.
    autoToggleTimer.stop();
}

void ZvToggleState::Apply() {
    QPropertyAnimation* animation = owner->GetAnimation();
    if (phase != kDone) {
        // Changed before the stop, so that the stop is not taken for a completion. A jump
        // therefore starts no countdown either; RestartAutoToggle can.
        phase = kDone;
        autoToggleTimer.stop();
        animation->stop();
    } else {
        autoToggleTimer.stop();
    }
    if (QObject* target = animation->targetObject()) {
        target->setProperty(animation->propertyName().constData(), value_);
    }
}

void ZvToggleState::UpdateAnimationState(QAbstractAnimation::State newState) {
    if (newState != QAbstractAnimation::Stopped || phase != kRunning) {
        return;
    }
    phase = kDone;
    // An interval of 0 means no automatic return; such a timer, if started, would fire on the next
    // pass of the event loop.
    if (autoToggleTimer.interval() != 0) {
        autoToggleTimer.start();
    }
    emit OnToggleTransitionComplete();
}

void ZvToggleState::SetAutoToggle(int ms) {
    if (ms < 0) {
        return;
    }
    autoToggleTimer.setInterval(ms);
    if (ms == 0) {
        autoToggleTimer.stop();
    }
}

void ZvToggleState::RestartAutoToggle() {
    // A state is current from the start of the run into it, so the countdown may begin before
    // arrival; UpdateAnimationState then starts it afresh.
    if (autoToggleTimer.isActive()) {
        autoToggleTimer.start();
    } else if (autoToggleTimer.interval() > 0 && owner->GetCurrentState().Get() == this) {
        autoToggleTimer.start();
    }
}

void ZvToggleState::HandleAutoToggle() {
    if (partner_) {
        owner->ToggleTo(partner_);
    }
}

ZvToggleEffect::ZvToggleEffect(QObject* target, const QByteArray& propertyName)
    : animation(new QPropertyAnimation(target, propertyName)) {
    Setup();
}

ZvToggleEffect::ZvToggleEffect(QPropertyAnimation* animation) : animation(animation) {
    Setup();
}

void ZvToggleEffect::Setup() {
    animation->setLoopCount(1);
    connect(animation, &QAbstractAnimation::stateChanged, this,
            &ZvToggleEffect::HandleAnimStateChange);
    first = new ZvToggleState(this);
    second = new ZvToggleState(this);
    first->SetPartner(second);
    second->SetPartner(first);
    // Queued, so that the animation has left its own signal before a listener reacts, perhaps by
    // toggling again.
    connect(first.Get(), &ZvToggleState::OnToggleTransitionComplete, this,
            &ZvToggleEffect::HandleToggleComplete, Qt::QueuedConnection);
    connect(second.Get(), &ZvToggleState::OnToggleTransitionComplete, this,
            &ZvToggleEffect::HandleToggleComplete, Qt::QueuedConnection);
    SetDurations(0, 0);
    SetValues(QVariant(0.0f), QVariant(1.0f));
    SetEasingCurves(QEasingCurve::Linear, -1);
}

ZvToggleEffect::~ZvToggleEffect() {
    // The states hold each other; the cycle is broken before anything else goes.
    first->SetPartner(RefPtr<ZvToggleState>());
    second->SetPartner(RefPtr<ZvToggleState>());
    // Deleting a running animation reports its stop; nobody listens any more.
    disconnect(animation, nullptr, this, nullptr);
    delete animation;
    current.Release();
    second.Release();
    first.Release();
}

void ZvToggleEffect::SetValues(const QVariant& firstValue, const QVariant& secondValue) {
    first->SetValue(firstValue);
    second->SetValue(secondValue);
}

void ZvToggleEffect::SetDurations(int msToSecond, int msToFirst) {
    second->SetDuration(msToSecond);
    first->SetDuration(msToFirst);
}

void ZvToggleEffect::SetEasingCurves(int typeToSecond, int typeToFirst) {
    second->SetEasing(typeToSecond);
    first->SetEasing(typeToFirst);
}

void ZvToggleEffect::ToggleTo(const RefPtr<ZvToggleState>& target) {
    if (!target || target == current) {
        return;
    }
    // The state may be the caller's own argument; keep it while the current one changes.
    RefPtr<ZvToggleState> next = target;
    if (current) {
        current->Stop();
    }
    // Must come before Start: HandleAnimStateChange asks the current state, and a 0 ms run ends
    // while Start is still working.
    current = next;
    next->Start();
}

void ZvToggleEffect::JumpTo(const RefPtr<ZvToggleState>& target) {
    if (target != current) {
        if (current) {
            current->Stop();
        }
        current = target;
    }
    // Runs for an already current state too, which cuts short a run into it and writes its final
    // value.
    target->Apply();
}

void ZvToggleEffect::ApplyCurrent() {
    if (current) {
        current->Apply();
    }
}

int ZvToggleEffect::GetPhase() const {
    if (!current) {
        return second->GetPhase() == ZvToggleState::kRunning ? 3 : 2;
    }
    const bool running = current->GetPhase() == ZvToggleState::kRunning;
    if (current == first) {
        return running ? 1 : 0;
    }
    return running ? 3 : 2;
}

QObject* ZvToggleEffect::GetTarget() const {
    return animation->targetObject();
}

void ZvToggleEffect::HandleAnimStateChange(QAbstractAnimation::State newState,
                                           QAbstractAnimation::State /*oldState*/) {
    if (current) {
        current->UpdateAnimationState(newState);
    }
}

void ZvToggleEffect::HandleToggleComplete() {
    // Read when the queued call arrives, so a jump or toggle made since the run ended decides the
    // value.
    emit OnToggleTransitionComplete(IsSecond());
}
