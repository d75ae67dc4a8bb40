#pragma once

#include <QPointF>
#include <QVector>
#include <Qt>

#include <cstdint>

class QEvent;
class QGraphicsSceneMouseEvent;
class QMouseEvent;
class QTouchEvent;

// One pointer sample in the owner's item coordinates, truncated toward zero. The id is the touch
// point's in touch mode, and 0 for the primary button, 1 for any other, in mouse mode.
struct ZvTouchPoint {
    int32_t x = 0;
    int32_t y = 0;
    int32_t id = 0;
    bool primary = false;
};

// Turns touch events, widget mouse events and scene mouse events into presses, moves and releases
// of the owner, telling the primary pointer (the first finger or button down) from the others.
// In touch mode only touch events make calls and the scene's mouse presses, moves and releases
// are swallowed; in mouse mode only mouse events make calls. An owner passes every event to
// HandleEvent first and to its Qt base only when it was not consumed; others find the mixin by
// dynamic_cast. UI thread only.
class ZvTouchEventHandlerMixin {
public:
    ZvTouchEventHandlerMixin() = default;
    virtual ~ZvTouchEventHandlerMixin() = default;
    ZvTouchEventHandlerMixin(const ZvTouchEventHandlerMixin&) = delete;
    ZvTouchEventHandlerMixin& operator=(const ZvTouchEventHandlerMixin&) = delete;

    virtual void OnPress(const ZvTouchPoint& point) = 0;
    // Never called while double clicks count as presses (the default).
    virtual void OnDoubleClick(const ZvTouchPoint& point) = 0;
    // Of previous only x and y count: (-1, -1) for widget mouse events, which carry none.
    virtual void OnMove(const ZvTouchPoint& previous, const ZvTouchPoint& current) = 0;
    virtual void OnRelease(const ZvTouchPoint& point) = 0;
    // Moves of the mouse are reported only while this is true; the default follows the grab and
    // ungrab events.
    virtual bool IsMouseGrabber() const { return mouseGrabber; }
    // After the mode changed; the new mode is stored already.
    virtual void OnTouchModeChanged() = 0;

    // True when the event was consumed.
    bool HandleEvent(QEvent* event);
    // Changing the mode resets no tracking.
    void SetTouchMode(bool touch);
    bool IsTouchMode() const { return touchMode; }
    void SetDoubleClickAsPress(bool on) { doubleClickAsPress = on; }

protected:
    bool HandleMousePress(QMouseEvent* event);
    bool HandleMouseRelease(QMouseEvent* event);
    bool HandleMouseDoubleClick(QMouseEvent* event);
    bool HandleMouseMove(QMouseEvent* event);
    bool HandleScenePress(QGraphicsSceneMouseEvent* event);
    bool HandleSceneRelease(QGraphicsSceneMouseEvent* event);
    bool HandleSceneDoubleClick(QGraphicsSceneMouseEvent* event);
    bool HandleSceneMove(QGraphicsSceneMouseEvent* event);
    bool HandleTouch(QTouchEvent* event);
    // Every finger still down is released, and the tracking starts afresh.
    bool HandleTouchCancel();
    bool IsPrimaryTouch(int id) const { return touchState == kPrimaryDown && id == primaryTouchId; }

private:
    enum TouchState { kNoPrimary = 0, kPrimaryDown = 1, kPrimaryLifted = 2 };
    struct Finger {
        int id;
        QPointF position;
    };

    bool Press(Qt::MouseButton button, const QPointF& position);
    bool Release(Qt::MouseButton button, Qt::MouseButtons held, const QPointF& position);
    bool DoubleClick(Qt::MouseButton button, const QPointF& position);
    bool Move(Qt::MouseButton button, Qt::MouseButtons held, const QPointF& previous,
              const QPointF& position);
    ZvTouchPoint ButtonPoint(Qt::MouseButton button, const QPointF& position) const;
    bool TouchPressed(int id, const QPointF& position);
    bool TouchMoved(int id, const QPointF& previous, const QPointF& position);
    bool TouchReleased(int id, const QPointF& position);

    bool touchMode = false;
    bool mouseGrabber = false;
    Qt::MouseButton primaryButton = Qt::NoButton;
    int32_t touchState = kNoPrimary;
    int32_t touchesDown = 0;
    int32_t primaryTouchId = -1;
    bool doubleClickAsPress = true;
    // The fingers down, with their last positions, so that a cancel can release them.
    QVector<Finger> fingers;
};
