#include "support/ui/AnimationClock.h"

#include <QCoreApplication>
#include <QEvent>

namespace zorvo {

namespace {

// Runs the animation timers' queued starts and stops. With none pending the timers rest: no
// running driver and no reference time, so that the next start measures from this clock alone.
void SettleAnimationTimers() {
    // The start of the animations posts the start of the timers.
    for (int pass = 0; pass < 2; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
}

}  // namespace

AnimationClock::AnimationClock() {
    SettleAnimationTimers();
    install();
}

AnimationClock::~AnimationClock() {
    SettleAnimationTimers();
    uninstall();
}

void AnimationClock::start() {
    startedAt = now;
    QAnimationDriver::start();
}

qint64 AnimationClock::elapsed() const {
    return now - startedAt;
}

void AnimationClock::Advance(int ms) {
    // Animations join the running set through queued calls to the animation timers.
    SettleAnimationTimers();
    now += ms;
    if (isRunning() && elapsed() > 0) {
        // The unified timer reads the time of this clock (elapsed) and moves every animation.
        advanceAnimation(elapsed());
    }
}

}  // namespace zorvo
