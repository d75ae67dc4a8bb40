#pragma once

#include <QApplication>
#include <QGestureEvent>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QString>
#include <QStringList>

#include "platform/toolbar/FlickGesture.h"

namespace zorvo {

// Writes the flick gestures an item receives as "STATE DISTANCE" lines (started, finished,
// canceled) without taking them from the item. Install it on the item as a scene event filter.
class FlickLog : public QGraphicsRectItem {
public:
    QStringList lines;

protected:
    bool sceneEventFilter(QGraphicsItem*, QEvent* event) override {
        if (event->type() != QEvent::Gesture) {
            return false;
        }
        QGesture* gesture = static_cast<QGestureEvent*>(event)->gesture(
            FlickGestureRecognizer::sharedGestureType());
        if (auto* flick = static_cast<FlickGesture*>(gesture)) {
            const char* state = flick->state() == Qt::GestureStarted    ? "started"
                                : flick->state() == Qt::GestureFinished ? "finished"
                                : flick->state() == Qt::GestureCanceled ? "canceled"
                                                                        : "other";
            lines.append(QString("%1 %2").arg(state).arg(flick->distance()));
        }
        return false;
    }
};

// Feeds a stroke to a view's viewport as mouse events, each at a time of the shared flick
// recognizer's clock, which it replaces while it lives.
class FlickStroke {
public:
    FlickStroke(QGraphicsView& view, qint64 start) : view_(view), now_(start) {
        FlickGestureRecognizer::registerSharedRecognizer();
        FlickGestureRecognizer::sharedRecognizer()->setClock([this] { return now_; });
    }
    ~FlickStroke() { FlickGestureRecognizer::sharedRecognizer()->setClock(nullptr); }
    FlickStroke(const FlickStroke&) = delete;
    FlickStroke& operator=(const FlickStroke&) = delete;

    void Press(QPoint at) {
        at_ = at;
        Send(QEvent::MouseButtonPress, Qt::LeftButton);
    }
    // steps moves by (dx, dy), each ms after the one before.
    void Move(int dx, int dy, int steps, int ms) {
        for (int i = 0; i < steps; ++i) {
            now_ += ms;
            at_ += QPoint(dx, dy);
            Send(QEvent::MouseMove, Qt::NoButton);
        }
    }
    void Release() { Send(QEvent::MouseButtonRelease, Qt::LeftButton); }

private:
    void Send(QEvent::Type type, Qt::MouseButton button) {
        QWidget* viewport = view_.viewport();
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at_), QPointF(viewport->mapToGlobal(at_)), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }

    QGraphicsView& view_;
    qint64 now_;
    QPoint at_;
};

}  // namespace zorvo
