#pragma once

#include <QElapsedTimer>
#include <QGraphicsWidget>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>

#include "ui/choice/PanParameters.h"
#include "ui/panel/Widget.h"

class QEasingCurve;
class QGesture;
class QGestureEvent;
class QMetaMethod;
class ZvPanWidget;

// Milliseconds on a monotonic scale, for the kinetic steps. Empty: the widget's own elapsed timer.
using ZvFrameClock = std::function<qint64()>;

// What a pan gesture hands the widget: its Qt state, its current and previous point in the
// widget's coordinates, and its velocity over its recent samples (px/ms).
struct ZvPanGestureInput {
    Qt::GestureState state = Qt::NoGesture;
    QPointF currentPos;
    QPointF previousPos;
    QPointF velocity;
};

// A transparent cover over the pan widget's view: while the content flies faster than the
// tap-stop velocity, a tap or a press only stops it and goes no further.
class ZvPanWidgetGlass : public QGraphicsWidget {
    Q_OBJECT

public:
    explicit ZvPanWidgetGlass(ZvPanWidget* panWidget);

    // (0, 0) with the pan widget's size.
    QRectF boundingRect() const override;
    bool event(QEvent* event) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    ZvPanWidget* panWidget;
    // The tap whose press stopped a flight: the rest of it is swallowed too.
    QPointer<QGesture> swallowedTap;
};

// A scroll container of the graphics scene: one content widget seen through this widget's
// rectangle, moved by the finger, flicked on with a decaying velocity, optionally pulled past its
// ends and sprung back, scrolled by program along an easing curve, and aligned when it is smaller
// than the view. The scroll position is the negated content offset; a positive velocity moves the
// content right or down (lowers the scroll position). Every operation does nothing without
// content. UI thread only.
class ZvPanWidget : public ZvWidget {
    Q_OBJECT

public:
    enum Axis { kHorizontalAxis = 1, kVerticalAxis = 2 };
    enum OvershootMode { kStopAtEnds = 0, kSpringBack = 1 };

    explicit ZvPanWidget(QGraphicsItem* parent = nullptr);
    ~ZvPanWidget() override;
    ZvPanWidget(const ZvPanWidget&) = delete;
    ZvPanWidget& operator=(const ZvPanWidget&) = delete;

    // The four operations a subclass may replace.
    // Moves the scroll position by delta on the axes that can scroll; false without content,
    // for a zero delta, or when an end held the move entirely.
    virtual bool ScrollBy(const QPointF& delta);
    // Fits the content to the view on the axes that do not scroll (on a layout request).
    virtual void AdjustContentSize();
    // Ends a scroll: clears scrolling and overshot and emits scrollingEnded(), when scrolling.
    virtual void EndScrolling();
    // axis 1 horizontal, 2 vertical: fraction 0 is the range's start, 1 its end; animated over
    // 170 ms or at once. Nothing for an axis that cannot scroll.
    virtual void ScrollToFraction(int axis, bool animate, float fraction);

    // Owns the content; a new one deletes the old one. The same one again changes nothing.
    void SetContentWidget(QGraphicsWidget* widget);
    QGraphicsWidget* GetContentWidget() const { return content.data(); }
    void SetScrollDirections(Qt::Orientations directions);
    Qt::Orientations GetScrollDirections() const { return scrollDirections; }
    void SetContentAlignment(Qt::Alignment alignment);
    Qt::Alignment GetContentAlignment() const { return contentAlignment; }
    void SetOvershootMode(int mode) { overshootMode = mode; }
    int GetOvershootMode() const { return overshootMode; }
    void SetFlickEnabled(bool on) { flickEnabled = on; }
    bool IsFlickEnabled() const { return flickEnabled; }
    void SetDecelerationEnabled(bool on) { deceleration = on; }
    bool IsDecelerationEnabled() const { return deceleration; }
    void SetFlickGain(float value) { flickGain = value; }
    void SetMaxVelocity(float value) { maxVelocity = value; }
    void SetSpringConstant(float value) { springConstant = value; }
    void SetSpringDamping(float value) { springDamping = value; }
    void SetFriction(float value) { friction = value; }
    void SetTapStopVelocity(float value) { tapStopVelocity = value; }
    void SetSizeHintFromContent(bool on);

    bool IsScrolling() const { return scrolling; }
    bool IsDragScrolling() const { return scrolling && !timerRunning; }
    bool IsDragging() const { return dragging; }
    bool IsTimerRunning() const { return timerRunning; }
    bool IsOvershot() const { return overshot; }
    bool IsEasing() const { return easingActive; }
    bool CanScrollHorizontally() const { return canScrollHorizontally; }
    bool CanScrollVertically() const { return canScrollVertically; }
    // Whether scrollPositionChanged has a receiver.
    bool IsScrollPositionListened() const;
    QPointF GetVelocity() const { return QPointF(velocityX, velocityY); }
    QPointF GetContentOffset() const { return contentOffset; }
    // (0, 0) without content.
    QPointF GetScrollPosition() const;
    // The scroll positions' range: left and top are the starts, right and bottom the ends. An
    // end before its start on an axis whose content is smaller than the view.
    QRectF GetScrollRange() const;
    bool IsOutOfBounds() const;

    // Places the content at the offset rounded to whole pixels; emits scrollPositionChanged
    // while someone listens. An offset within 0.00001 of the stored one changes nothing.
    void SetContentOffset(const QPointF& offset);
    // To the target scroll position: at once for 0 ms (or less), else along an in-out cubic.
    void ScrollTo(const QPointF& target, int ms);
    // ScrollTo with one coordinate replaced, only when that axis can scroll.
    void ScrollToX(int x, int ms);
    void ScrollToY(int y, int ms);
    // Scrolls the least that brings the point (in content coordinates) with its margins into
    // view, on the axes that can scroll.
    void EnsureVisible(const QPointF& point, float xMargin, float yMargin);
    // Starts a flight at that velocity (gain and limits applied).
    void Flick(float vx, float vy);
    // Ends a flight or an eased scroll; nothing when the kinetic timer does not run.
    void Stop();
    // Realigns the content and holds a resting scroll position in its range; force aligns both
    // axes.
    void UpdateBounds(bool force);
    // Stops a flight faster than the tap-stop velocity; true when there was none to stop.
    bool StopIfFast();

    // One step of the kinetic timer for e milliseconds since the previous one.
    void Tick(qint64 elapsedMs);
    // A pan gesture's update; true when the gesture is taken.
    bool HandlePanGesture(const ZvPanGestureInput& gesture);
    // Replaces the frame clock; an empty one restores the elapsed timer. Restarts it.
    void SetFrameClock(const ZvFrameClock& clock);
    int GetKineticTimerId() const { return timerId; }
    ZvPanWidgetGlass* GetGlass() const { return glass; }

    void SetDrawCallback(const RefPtr<DrawCallback>& callback) override;
    void setGeometry(const QRectF& rect) override;
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;

signals:
    void scrollingStarted();
    void scrollingEnded();
    void scrollDirectionsChanged(Qt::Orientations newValue);
    void scrollPositionChanged(QPointF newPosition);

protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void timerEvent(QTimerEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

    // The new velocity of one axis after dt ms at that position; overshooting sets overshot.
    float UpdateVelocity(float dt, float velocity, qreal position, qreal start, qreal end);

private:
    void UpdateScrollability();
    void StartKineticTimer();
    void AnimateTo(const QPointF& target, int ms);
    void ApplyContentOffset(const QPointF& offset);
    void HandleGestureEvent(QGestureEvent* event);
    void HandleResize();
    // The step of one axis; done when it has come to rest.
    bool StepAxis(float dt, float& velocity, qreal position, qreal start, qreal end, qreal& step);
    int SmoothFrameTime(qint64 elapsedMs);
    qint64 FrameClockNow() const;

    QPointer<QGraphicsWidget> content;
    int overshootMode = kSpringBack;
    bool flickEnabled = true;
    Qt::Orientations scrollDirections = Qt::Horizontal | Qt::Vertical;
    Qt::Alignment contentAlignment = Qt::AlignLeft | Qt::AlignTop;
    bool deceleration = true;
    bool canScrollHorizontally = false;
    bool canScrollVertically = false;
    bool scrolling = false;
    bool timerRunning = false;
    bool dragging = false;
    mutable bool rectDirty = true;
    mutable bool positionListened = false;
    mutable bool positionListenersChanged = false;
    bool hasDrawCallback = false;
    float flickGain = zorvo::kPanFlickGain;
    float maxVelocity = zorvo::kPanMaxVelocity;
    float minVelocity = zorvo::kPanMinVelocity;
    float springConstant = zorvo::kPanSpringConstant;
    float springDamping = zorvo::kPanSpringDamping;
    float friction = zorvo::kPanFriction;
    float tapStopVelocity = zorvo::kPanTapStopVelocity;
    int timerId = 0;
    mutable QPainterPath cachedShape;
    mutable QRectF cachedBoundingRect;
    bool overshot = false;
    float velocityX = 0;
    float velocityY = 0;
    bool easingActive = false;
    float easingElapsed = 0;
    float easingDuration = 0;
    QPointF easingDelta;
    QPointF easingStart;
    Qt::LayoutDirection lastLayoutDirection = Qt::LeftToRight;
    std::unique_ptr<QEasingCurve> easingCurve;
    float shortFrames = 0;
    float longFrames = 0;
    QElapsedTimer frameTimer;
    ZvFrameClock frameClock;
    qint64 frameStart = 0;
    bool sizeHintFromContent = false;
    QPointF contentOffset;
    ZvPanWidgetGlass* glass = nullptr;
};
