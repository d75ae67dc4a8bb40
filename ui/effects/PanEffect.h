#pragma once

#include <QAbstractAnimation>
#include <QObject>
#include <QPointF>
#include <QRectF>

#include "ui/config/Config.h"
#include "ui/runtime/RefCounted.h"

class QGraphicsWidget;
class QPropertyAnimation;

// Slides a widget along one axis under the finger, fading it as it goes, then completes the
// slide or returns it home with an animation that keeps the finger's speed where it can.
// UI thread only.
class ZvPanEffect : public QObject, public RefCounted {
    Q_OBJECT

public:
    enum State { kHome = 0, kDragging = 1, kReturning = 2, kCompleting = 3, kAtDestination = 4 };
    enum Direction { kLeft = 0, kRight = 1, kUp = 2, kDown = 3 };

    // The configuration may be null: 250 ms both ways with OutCubic.
    ZvPanEffect(QGraphicsWidget* widget, const RefPtr<ZvConfig>& config);
    ~ZvPanEffect() override;
    ZvPanEffect(const ZvPanEffect&) = delete;
    ZvPanEffect& operator=(const ZvPanEffect&) = delete;

    // A direction outside 0..3 has no path: the destination is home.
    void SetGeometry(const QRectF& homeRect, int direction);
    void DragBy(const QPointF& offset);
    void MoveTo(const QPointF& point);
    // speed in px/ms, positive to the right and downwards.
    void CompleteSlide(const QPointF& speed);
    void ReturnHome(const QPointF& speed);
    void Reset();
    // 0 at home, 1 at the destination.
    qreal GetProgress() const;

    int GetState() const { return state; }
    QPointF GetHome() const { return home; }
    QPointF GetDestination() const { return destination; }
    QPropertyAnimation* GetAnimation() const { return animation; }

signals:
    void OnDestComplete();
    void OnHomeComplete();

public slots:
    void OnAnimStateChange(QAbstractAnimation::State newState, QAbstractAnimation::State oldState);
    void HandleWidgetGeometryChanged();

private:
    bool Horizontal() const { return direction == kLeft || direction == kRight; }
    bool HasPath() const { return direction >= kLeft && direction <= kDown; }
    void Prepare(const QPointF& target, const QPointF& speed, int longestMs);

    int state = kHome;
    QGraphicsWidget* widget;
    QPropertyAnimation* animation;
    RefPtr<ZvConfig> config;
    QPointF home;
    QPointF destination;
    int direction = 4;
    int completeTime = 250;
    int returnTime = 250;
    int curve = 6;
};
