#include "platform/im/PlainWindow.h"

#include <QPainter>
#include <QPixmap>

#include "platform/sdk/im/MAbstractInputMethodHost.h"
#include "platform/sdk/touch/MGConfItem.h"
#include "platform/sdk/touch/MSceneManager.h"

namespace {

ZorvoPlainWindow* instance = nullptr;

}  // namespace

ZorvoPlainWindow::ZorvoPlainWindow(MAbstractInputMethodHost* host, QWidget* parent)
    : MWindow(parent), host(host) {
    if (instance != nullptr) {
        qFatal("There can be only one instance of ZorvoPlainWindow");
    }
    instance = this;
    // Qt's graphics view takes touch on its own; without multitouch the keyboard takes the mouse
    // events Qt makes of the first finger.
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents,
                             MGConfItem(QString::fromLatin1(kMultitouchKey)).value().toBool());
    // The scene's own recognizers grab the gestures on the viewport; the keyboard has its own.
    for (const Qt::GestureType type : {Qt::TapAndHoldGesture, Qt::PinchGesture, Qt::PanGesture,
                                       Qt::SwipeGesture, Qt::TapGesture}) {
        viewport()->ungrabGesture(type);
    }
}

ZorvoPlainWindow::~ZorvoPlainWindow() {
    if (instance == this) {
        instance = nullptr;
    }
    delete sceneManager();
}

ZorvoPlainWindow* ZorvoPlainWindow::Instance() {
    return instance;
}

void ZorvoPlainWindow::drawBackground(QPainter* painter, const QRectF& rect) {
    if (!host || rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    const QPixmap background = host->background();
    if (!background.isNull()) {
        painter->drawPixmap(rect, background, rect);
    }
}

bool ZorvoPlainWindow::viewportEvent(QEvent* event) {
    return QGraphicsView::viewportEvent(event);
}
