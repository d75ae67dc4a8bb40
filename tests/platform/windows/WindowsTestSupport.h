#pragma once

#include <QCoreApplication>
#include <QMouseEvent>
#include <QString>
#include <QTest>
#include <QTouchEvent>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "ui/graphics/DrawContext.h"
#include "ui/panel/WidgetInterfaces.h"

namespace zorvo::test {

// A control that writes down what its host reports ("down 10,20", "resize 100x50", "at 5,6",
// "show", "paint"), and in its paint opens the host's paint bracket twice, nested, noting what
// each level handed out; draw runs inside, with the outer context.
class RecordingControl : public IZvWidgetContext {
public:
    explicit RecordingControl(IZvWidget* host) : host(host) { host->SetContext(this); }
    ~RecordingControl() { host->SetContext(nullptr); }

    void OnTouch(int type, const ZvTouchPoint& point) override {
        static const char* const kNames[] = {"down", "move", "up"};
        log.push_back(std::string(kNames[type]) + " " + std::to_string(point.x) + "," +
                      std::to_string(point.y));
    }
    void OnResize(int width, int height) override {
        log.push_back("resize " + std::to_string(width) + "x" + std::to_string(height));
    }
    void OnMove(int x, int y) override {
        log.push_back("at " + std::to_string(x) + "," + std::to_string(y));
    }
    void OnVisibilityChanged(bool shown) override { log.push_back(shown ? "show" : "hide"); }
    void OnPaint() override {
        log.push_back("paint");
        RefPtr<ZvDrawContext> outer = host->BeginPaint();
        RefPtr<ZvDrawContext> inner = host->BeginPaint();
        painted = static_cast<bool>(outer);
        shared = painted && outer == inner;
        if (outer) {
            clearing = outer->IsClearing();
            paintSize = outer->GetSize();
            if (draw) {
                draw(*outer);
            }
        }
        // The contexts live on the toolkit's painter: none is kept past the paint.
        inner.Release();
        outer.Release();
        host->EndPaint();
        host->EndPaint();
    }
    ZvPanelContextRef GetAppContext() override { return ZvPanelContextRef(); }

    // Only the touches of the log.
    std::vector<std::string> Touches() const {
        std::vector<std::string> touches;
        for (const std::string& line : log) {
            if (line.rfind("down ", 0) == 0 || line.rfind("move ", 0) == 0 ||
                line.rfind("up ", 0) == 0) {
                touches.push_back(line);
            }
        }
        return touches;
    }

    IZvWidget* host;
    std::vector<std::string> log;
    // Of the last paint: a context was handed out, both levels had the same, its clearing flag
    // and size.
    bool painted = false;
    bool shared = false;
    bool clearing = true;
    QSize paintSize;
    std::function<void(ZvDrawContext&)> draw;
};

// A mouse event on a view's viewport, as the window system would deliver it.
inline void SendMouse(QWidget* viewport, QEvent::Type type, const QPoint& pos,
                      Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(pos), QPointF(viewport->mapToGlobal(pos)), button, held,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &event);
}

inline void Press(QWidget* viewport, const QPoint& pos) {
    SendMouse(viewport, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
}
inline void Drag(QWidget* viewport, const QPoint& pos) {
    SendMouse(viewport, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
}
inline void Release(QWidget* viewport, const QPoint& pos) {
    SendMouse(viewport, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

inline QTouchDevice* TouchScreen() {
    static QTouchDevice* device = QTest::createTouchDevice();
    return device;
}

// One finger's touch event on a view's viewport.
inline void SendTouch(QWidget* viewport, QEvent::Type type, const QPoint& pos) {
    Qt::TouchPointState state = Qt::TouchPointMoved;
    if (type == QEvent::TouchBegin) {
        state = Qt::TouchPointPressed;
    } else if (type == QEvent::TouchEnd) {
        state = Qt::TouchPointReleased;
    }
    QTouchEvent::TouchPoint point(0);
    point.setState(state);
    point.setPos(QPointF(pos));
    point.setScreenPos(QPointF(viewport->mapToGlobal(pos)));
    point.setPressure(1.0);
    QTouchEvent event(type, TouchScreen(), Qt::NoModifier, state, {point});
    event.setTarget(viewport);
    QCoreApplication::sendEvent(viewport, &event);
}

}  // namespace zorvo::test
