#pragma once

#include <QAbstractAnimation>
#include <QObject>
#include <QTimer>
#include <QVariant>

#include "ui/runtime/RefCounted.h"

class QPropertyAnimation;

// Fades a property (the keyboard's opacity) when the watched objects see no input for a while and
// brings it back at the next input. UI thread only.
class ZvIdleEffect : public QObject, public RefCounted {
    Q_OBJECT

public:
    enum Phase { kAwake = 0, kFadingOut = 1, kComingBack = 2, kFaded = 3 };
    static constexpr int kDefaultTimeoutMs = 5000;

    ZvIdleEffect(QObject* target, const QByteArray& propertyName, const QVariant& awakeValue,
                 const QVariant& fadedValue, int durationMs);
    // Takes ownership of a ready animation; starts as faded.
    explicit ZvIdleEffect(QPropertyAnimation* animation);
    ~ZvIdleEffect() override;
    ZvIdleEffect(const ZvIdleEffect&) = delete;
    ZvIdleEffect& operator=(const ZvIdleEffect&) = delete;

    // Below 1 is ignored.
    void SetIdleTimeout(int ms);
    void SetEnabled(bool on);
    void SetEasingCurve(int type);
    void SetTarget(QObject* object);
    // Also every descendant: QObject children and, for a graphics object, its child items.
    void WatchObject(QObject* object);
    void UnwatchObject(QObject* object);

    int GetPhase() const { return phase; }
    bool IsEnabled() const { return enabled; }
    bool IsPressed() const { return pressed; }
    const QTimer& GetIdleTimer() const { return idleTimer; }
    QPropertyAnimation* GetAnimation() const { return animation; }

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void OnActivity();
    void OnIdleTimeOut();
    void OnAnimStateChange(QAbstractAnimation::State newState, QAbstractAnimation::State oldState);

private:
    void Setup();
    void SetProperty(const QVariant& value);

    int phase;
    QPropertyAnimation* animation;
    QTimer idleTimer;
    bool pressed = false;
    bool watchChildren = true;
    bool enabled = true;
};
