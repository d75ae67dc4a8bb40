#pragma once

#include <QAbstractAnimation>
#include <QObject>
#include <QTimer>
#include <QVariant>

#include "ui/runtime/RefCounted.h"

class QPropertyAnimation;
class ZvToggleEffect;

// One of the two states of a toggle effect: its value and the duration, curve and automatic
// return of the transition into it. An easing of -1 replays the partner's transition backwards.
class ZvToggleState : public QObject, public RefCounted {
    Q_OBJECT

public:
    enum Phase { kRunning = 0, kDone = 1, kStopped = 2 };

    explicit ZvToggleState(ZvToggleEffect* owner);
    ~ZvToggleState() override;

    void Start();
    void Stop();
    void Apply();
    void UpdateAnimationState(QAbstractAnimation::State newState);
    // A negative delay is ignored; 0 also stops a running countdown.
    void SetAutoToggle(int ms);
    void RestartAutoToggle();
    void SetValue(const QVariant& value) { value_ = value; }
    void SetPartner(const RefPtr<ZvToggleState>& partner) { partner_ = partner; }
    void SetDuration(int ms) { duration = ms; }
    void SetEasing(int type) { easing = type; }

    const QVariant& GetValue() const { return value_; }
    int GetPhase() const { return phase; }
    int GetDuration() const { return duration; }
    int GetEasing() const { return easing; }
    const QTimer& GetAutoToggleTimer() const { return autoToggleTimer; }

signals:
    void OnToggleTransitionComplete();

public slots:
    void HandleAutoToggle();

private:
    ZvToggleEffect* owner;
    RefPtr<ZvToggleState> partner_;
    QTimer autoToggleTimer;
    int duration = 0;
    QVariant value_;
    int easing = 0;
    int phase = kDone;
};

// Moves one property of one object between two states, jumping or animating, and reports every
// completed animated transition through the event queue. UI thread only.
class ZvToggleEffect : public QObject, public RefCounted {
    Q_OBJECT

public:
    ZvToggleEffect(QObject* target, const QByteArray& propertyName);
    // Takes ownership of a ready animation.
    explicit ZvToggleEffect(QPropertyAnimation* animation);
    ~ZvToggleEffect() override;
    ZvToggleEffect(const ZvToggleEffect&) = delete;
    ZvToggleEffect& operator=(const ZvToggleEffect&) = delete;

    void SetValues(const QVariant& firstValue, const QVariant& secondValue);
    // Note the order: into the second state first.
    void SetDurations(int msToSecond, int msToFirst);
    void SetEasingCurves(int typeToSecond, int typeToFirst);
    void SetFirstAutoToggle(int ms) { first->SetAutoToggle(ms); }
    void SetSecondAutoToggle(int ms) { second->SetAutoToggle(ms); }
    void RestartFirstAutoToggle() { first->RestartAutoToggle(); }
    void RestartSecondAutoToggle() { second->RestartAutoToggle(); }

    void SetFirst() { JumpTo(first); }
    void SetSecond() { JumpTo(second); }
    void ToggleToFirst() { ToggleTo(first); }
    void ToggleToSecond() { ToggleTo(second); }
    void ToggleTo(const RefPtr<ZvToggleState>& target);
    void ApplyCurrent();

    bool IsFirst() const { return current && current == first; }
    bool IsSecond() const { return current && current == second; }
    // 0 at the first state, 1 moving there, 2 at the second state, 3 moving there.
    int GetPhase() const;
    QObject* GetTarget() const;

    QPropertyAnimation* GetAnimation() const { return animation; }
    const RefPtr<ZvToggleState>& GetFirstState() const { return first; }
    const RefPtr<ZvToggleState>& GetSecondState() const { return second; }
    const RefPtr<ZvToggleState>& GetCurrentState() const { return current; }

signals:
    void OnToggleTransitionComplete(bool isFirstToSecond);

public slots:
    void HandleAnimStateChange(QAbstractAnimation::State newState,
                               QAbstractAnimation::State oldState);
    void HandleToggleComplete();

private:
    void Setup();
    void JumpTo(const RefPtr<ZvToggleState>& target);

    QPropertyAnimation* animation;
    RefPtr<ZvToggleState> first;
    RefPtr<ZvToggleState> second;
    RefPtr<ZvToggleState> current;
};
