/*
 * Drives one property animation from a single-shot timer and an event filter. Input on a watched
 * object reaches OnActivity, which restarts the timer and turns a fade back; a timeout starts the
 * fade. The phase runs from awake through fading out to faded, and through coming back to awake
 * again, and both moving phases can turn into each other midway. OnAnimStateChange settles a
 * moving phase when the animation stops, so the phase has to be set before the animation is
 * started.
 */
#include "ui/effects/IdleEffect.h"

#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsObject>
#include <QPropertyAnimation>

namespace {

// A graphics object's child items are not its QObject children; both are descendants here.
template <class Visit>
void ForEachDescendant(QObject* object, const Visit& visit) {
    for (QObject* child : object->children()) {
        visit(child);
        ForEachDescendant(child, visit);
    }
    if (auto* item = qobject_cast<QGraphicsObject*>(object)) {
        for (QGraphicsItem* childItem : item->childItems()) {
            QGraphicsObject* childObject = childItem->toGraphicsObject();
            // A child item whose QObject parent is this object was already visited by the loop
            // above.
            if (childObject && childObject->parent() != object) {
                visit(childObject);
                ForEachDescendant(childObject, visit);
            }
        }
    }
}

}  // namespace

ZvIdleEffect::ZvIdleEffect(QObject* target, const QByteArray& propertyName,
                           const QVariant& awakeValue, const QVariant& fadedValue, int durationMs)
    : phase(kAwake), animation(new QPropertyAnimation(target, propertyName)) {
    animation->setStartValue(awakeValue);
    animation->setEndValue(fadedValue);
    animation->setDuration(durationMs);
    animation->setLoopCount(1);
    Setup();
}

// The caller's animation supplies the target, values and duration, but Setup replaces its easing
// curve. Starting as faded, the first activity plays it backward from its end value.
ZvIdleEffect::ZvIdleEffect(QPropertyAnimation* animation) : phase(kFaded), animation(animation) {
    Setup();
}

// The timer is not started here: the first OnActivity does that, or SetEnabled when it turns the
// effect from off to on.
void ZvIdleEffect::Setup() {
    idleTimer.setInterval(kDefaultTimeoutMs);
    idleTimer.setSingleShot(true);
    connect(&idleTimer, &QTimer::timeout, this, &ZvIdleEffect::OnIdleTimeOut);
    SetEasingCurve(QEasingCurve::InCubic);
    connect(animation, &QAbstractAnimation::stateChanged, this, &ZvIdleEffect::OnAnimStateChange);
}

ZvIdleEffect::~ZvIdleEffect() {
    // Deleting a running animation emits stateChanged, which must not reach this object during its
    // destruction.
    disconnect(animation, nullptr, this, nullptr);
    delete animation;
}

void ZvIdleEffect::SetIdleTimeout(int ms) {
    if (ms < 1) {
        return;
    }
    idleTimer.setInterval(ms);
}

void ZvIdleEffect::SetEasingCurve(int type) {
    animation->setEasingCurve(QEasingCurve(QEasingCurve::Type(type)));
    // A change of curve also rewinds the animation to time 0.
    animation->setCurrentTime(0);
}

void ZvIdleEffect::SetTarget(QObject* object) {
    animation->setTargetObject(object);
}

void ZvIdleEffect::WatchObject(QObject* object) {
    if (watchChildren) {
        // Filters go only to descendants that exist now; calling again after children were added
        // picks them up.
        UnwatchObject(object);
        ForEachDescendant(object, [this](QObject* o) { o->installEventFilter(this); });
    }
    object->installEventFilter(this);
}

void ZvIdleEffect::UnwatchObject(QObject* object) {
    if (watchChildren) {
        ForEachDescendant(object, [this](QObject* o) { o->removeEventFilter(this); });
    }
    object->removeEventFilter(this);
}

void ZvIdleEffect::SetProperty(const QVariant& value) {
    if (QObject* target = animation->targetObject()) {
        target->setProperty(animation->propertyName().constData(), value);
    }
}

void ZvIdleEffect::OnActivity() {
    if (enabled) {
        idleTimer.start();
    }
    if (phase == kFadingOut) {
        phase = kComingBack;
        // The running animation turns round where it is: 300 ms into a fade, the way back takes
        // 300 ms.
        animation->setDirection(QAbstractAnimation::Backward);
    } else if (phase == kFaded) {
        phase = kComingBack;
        animation->setDirection(QAbstractAnimation::Backward);
        animation->setCurrentTime(animation->totalDuration());
        // A stopped QPropertyAnimation does not write to its target, so the first value is written
        // by hand.
        SetProperty(animation->endValue());
        animation->start(QAbstractAnimation::KeepWhenStopped);
    }
}

void ZvIdleEffect::OnIdleTimeOut() {
    if (!enabled) {
        return;
    }
    if (phase == kAwake) {
        phase = kFadingOut;
        animation->setCurrentTime(0);
        SetProperty(animation->startValue());
        animation->setDirection(QAbstractAnimation::Forward);
        animation->start(QAbstractAnimation::KeepWhenStopped);
    } else if (phase == kComingBack) {
        // Reached when the timeout is shorter than the way back. With 5000 ms and a fade of 8000
        // ms, the return has come down to 3000 when the timer fires, and the fade goes on from
        // there.
        phase = kFadingOut;
        animation->setDirection(QAbstractAnimation::Forward);
    }
}

void ZvIdleEffect::OnAnimStateChange(QAbstractAnimation::State newState,
                                     QAbstractAnimation::State /*oldState*/) {
    if (newState != QAbstractAnimation::Stopped) {
        return;
    }
    if (phase == kFadingOut) {
        phase = kFaded;
    } else if (phase == kComingBack) {
        phase = kAwake;
    }
}

void ZvIdleEffect::SetEnabled(bool on) {
    if (on == enabled) {
        return;
    }
    enabled = on;
    if (on) {
        // Switching off leaves a running timer alone and OnIdleTimeOut ignores it; if it still
        // runs when the effect is switched on, it keeps its remaining time.
        if (!idleTimer.isActive()) {
            idleTimer.start();
        }
    } else if (phase == kFadingOut || phase == kFaded) {
        // With enabled already false, this brings the property back without restarting the timer.
        OnActivity();
    }
}

bool ZvIdleEffect::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::GraphicsSceneMousePress:
    case QEvent::GraphicsSceneMouseRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        OnActivity();
        break;
    case QEvent::MouseMove:
    case QEvent::Move:
    case QEvent::GraphicsSceneMouseMove:
    case QEvent::NonClientAreaMouseMove:
        // Moves count only between a grab or non-client press and its release, so mere hovering
        // does not hold off the fade.
        if (pressed) {
            OnActivity();
        }
        break;
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::GrabMouse:
        pressed = true;
        OnActivity();
        break;
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::UngrabMouse:
        pressed = false;
        OnActivity();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
