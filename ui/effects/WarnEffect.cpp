/*
 * Tints an item briefly by animating the strength of a temporary QGraphicsColorizeEffect. Start
 * builds the effect and its animation afresh; when the animation stops, OnAnimStateChange calls
 * Release, which removes both. The item is held by a plain pointer and must still exist whenever
 * Start or Release runs.
 */
#include "ui/effects/WarnEffect.h"

#include <QColor>
#include <QEasingCurve>
#include <QGraphicsColorizeEffect>
#include <QGraphicsItem>
#include <QPropertyAnimation>

ZvWarnEffect::ZvWarnEffect(QGraphicsItem* target, const RefPtr<ZvConfig>& config)
    : target(target), config(config) {}

ZvWarnEffect::~ZvWarnEffect() {
    // Deleting a running animation reports a stop, which must not reach OnAnimStateChange during
    // destruction.
    if (animation) {
        disconnect(animation, nullptr, this, nullptr);
        delete animation;
    }
}

bool ZvWarnEffect::IsRunning() const {
    return animation && animation->state() != QAbstractAnimation::Stopped;
}

void ZvWarnEffect::Start() {
    if (animation) {
        animation->stop();  // reported through OnAnimStateChange, which releases it
        // Does nothing if the stop was reported; an animation that was not running reports none
        // and is released here.
        Release();
    }
    animation = CreateAnimation();
    connect(animation, &QAbstractAnimation::stateChanged, this, &ZvWarnEffect::OnAnimStateChange);
    animation->start(QAbstractAnimation::KeepWhenStopped);
}

QPropertyAnimation* ZvWarnEffect::CreateAnimation() {
    QColor color = config ? config->GetColor(QStringLiteral("effect.warn.color"), Qt::white)
                          : QColor(Qt::white);
    if (!color.isValid()) {
        color = Qt::white;
    }
    auto* colorize = new QGraphicsColorizeEffect();
    colorize->setColor(color);
    colorize->setStrength(0);
    // Replaces any graphics effect the item already had, and Release leaves it with none.
    target->setGraphicsEffect(colorize);
    auto* flash = new QPropertyAnimation(colorize, "strength");
    flash->setDuration(kDurationMs);
    // SineCurve rises and falls within one run, so the end value is reached at 125 ms and the
    // strength is back at 0 at 250 ms.
    flash->setEasingCurve(QEasingCurve::SineCurve);
    flash->setStartValue(0.0);
    flash->setEndValue(kPeakStrength);
    flash->setLoopCount(1);
    return flash;
}

void ZvWarnEffect::OnAnimStateChange(QAbstractAnimation::State newState,
                                     QAbstractAnimation::State /*oldState*/) {
    if (newState == QAbstractAnimation::Stopped && sender() == animation) {
        Release();
    }
}

void ZvWarnEffect::Release() {
    if (!animation) {
        return;
    }
    QPropertyAnimation* old = animation;
    animation = nullptr;
    disconnect(old, nullptr, this, nullptr);
    // The item owns the colourise effect and deletes it here; the animation must not touch it
    // any more, so its target goes first.
    old->setTargetObject(nullptr);
    target->setGraphicsEffect(nullptr);
    old->deleteLater();
}
