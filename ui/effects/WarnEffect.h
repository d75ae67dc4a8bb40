#pragma once

#include <QAbstractAnimation>
#include <QObject>

#include "ui/config/Config.h"
#include "ui/runtime/RefCounted.h"

class QGraphicsItem;
class QPropertyAnimation;

// Flashes a graphics item in the warning colour ("effect.warn.color", white when absent, empty
// or unknown) for a quarter of a second. UI thread only.
class ZvWarnEffect : public QObject, public RefCounted {
    Q_OBJECT

public:
    static constexpr int kDurationMs = 250;
    static constexpr qreal kPeakStrength = 0.25;

    ZvWarnEffect(QGraphicsItem* target, const RefPtr<ZvConfig>& config);
    ~ZvWarnEffect() override;
    ZvWarnEffect(const ZvWarnEffect&) = delete;
    ZvWarnEffect& operator=(const ZvWarnEffect&) = delete;

    // Ends a flash in progress and starts a fresh one from strength 0.
    void Start();
    bool IsRunning() const;
    QPropertyAnimation* GetAnimation() const { return animation; }

public slots:
    void OnAnimStateChange(QAbstractAnimation::State newState, QAbstractAnimation::State oldState);

protected:
    virtual QPropertyAnimation* CreateAnimation();

private:
    // Takes the flash off the item and lets its animation go once control is back in the loop:
    // the animation is still inside its own signal here.
    void Release();

    QGraphicsItem* target;
    QPropertyAnimation* animation = nullptr;
    RefPtr<ZvConfig> config;
};
