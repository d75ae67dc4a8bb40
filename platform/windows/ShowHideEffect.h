#pragma once

#include <QAbstractAnimation>
#include <QEasingCurve>
#include <QObject>
#include <QPointF>

#include "ui/runtime/RefCounted.h"

class QPropertyAnimation;

// Slides the keyboard panel in and out by animating its position: the slide runs from the hidden
// to the shown position and back; a show during a hide (or the other way round) turns the running
// slide around from where the panel is. The end of every slide is signalled once, only when the
// animation stops. Counted; UI thread only.
class ZvShowHideEffect : public QObject, public RefCounted {
    Q_OBJECT

public:
    enum State { kHidden = 0, kShowing = 1, kShown = 2, kHiding = 3 };
    static constexpr int kDurationMs = 400;

    // The target's property "pos" slides; the target is not owned.
    explicit ZvShowHideEffect(QObject* target);
    ~ZvShowHideEffect() override;
    ZvShowHideEffect(const ZvShowHideEffect&) = delete;
    ZvShowHideEffect& operator=(const ZvShowHideEffect&) = delete;

    // Hidden: the panel moves to the new hidden position; shown: to the new shown one; sliding:
    // the slide goes on toward its direction's new position.
    void SetPositions(const QPointF& shown, const QPointF& hidden);
    void Show();
    void Hide();
    // At once, without a signal.
    void SetHidden();
    void SetShown();
    int GetState() const { return state; }
    // The current time goes back to 0.
    void SetEasingCurve(QEasingCurve::Type type);
    void SetTarget(QObject* target);

    QPropertyAnimation* GetAnimation() const { return animation; }

signals:
    void OnShowHideComplete(bool isShowing);

public slots:
    void OnAnimStateChange(QAbstractAnimation::State newState, QAbstractAnimation::State oldState);

private:
    void JumpToStart();
    void JumpToEnd();
    void SetProperty(const QVariant& value);

    QObject* target = nullptr;
    QPropertyAnimation* animation = nullptr;
    int state = kHidden;
};
