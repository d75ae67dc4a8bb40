/*
 * Keeps the list of scene windows, gives them their size and turns the window. Each way of
 * appearing first records the scene window, then shows it, then lays out the whole list. A scene
 * window stays listed after it disappears, and drops out once it is deleted.
 */
#include "platform/sdk/touch/MSceneManager.h"

#include <QGraphicsScene>

#include "platform/sdk/touch/MWindow.h"

MSceneManager::MSceneManager(MWindow* window) : QObject(window), window_(window) {}

MSceneManager::~MSceneManager() = default;

QGraphicsScene* MSceneManager::scene() const {
    return window_->scene();
}

M::Orientation MSceneManager::orientation() const {
    return angle_ == M::Angle90 || angle_ == M::Angle270 ? M::Portrait : M::Landscape;
}

QSize MSceneManager::visibleSceneSize(M::Orientation orientation) const {
    return window_->visibleSceneSize(orientation);
}

void MSceneManager::setOrientationAngle(M::OrientationAngle angle, TransitionMode) {
    if (angle != angle_) {
        const M::Orientation before = orientation();
        // Set before the first signal, so a slot that asks for orientation() already gets the new
        // one.
        angle_ = angle;
        // A turn from 0 to 180 stays landscape: the window turns and is laid out again, but
        // neither change signal is emitted.
        if (orientation() != before) {
            emit orientationAboutToChange(orientation());
        }
        window_->Turn(angle);
        LayOut();
        if (orientation() != before) {
            emit orientationChanged(orientation());
        }
    }
    const M::Orientation now = orientation();
    // The orientation is captured by value, so a further turn before the event loop runs does not
    // alter what this call announces.
    QMetaObject::invokeMethod(
        this, [this, now] { emit orientationChangeFinished(now); }, Qt::QueuedConnection);
}

void MSceneManager::Manage(MSceneWindow* window) {
    for (const auto& known : windows_) {
        if (known == window) {
            return;
        }
    }
    windows_.append(window);
}

void MSceneManager::LayOut() {
    // The list's guarded pointers become null when their windows are deleted; they are swept out
    // before the loop dereferences them.
    windows_.removeAll(nullptr);
    const QSize size = visibleSceneSize();
    for (const auto& window : windows_) {
        if (!window->isManagedManually()) {
            window->setGeometry(QRectF(QPointF(0, 0), size));
        }
    }
}

void MSceneManager::appearSceneWindow(MSceneWindow* window, MSceneWindow::DeletionPolicy policy) {
    if (!window) {
        return;
    }
    Manage(window);
    window->appear(scene(), policy);
    LayOut();
}

void MSceneManager::appearSceneWindowNow(MSceneWindow* window,
                                         MSceneWindow::DeletionPolicy policy) {
    if (!window) {
        return;
    }
    Manage(window);
    window->AppearNow(scene(), policy);
    LayOut();
}

void MSceneManager::disappearSceneWindow(MSceneWindow* window) {
    if (window) {
        window->disappear();
    }
}

void MSceneManager::disappearSceneWindowNow(MSceneWindow* window) {
    // A window already gone is left alone; otherwise its transition count would be bumped and its
    // deletion asked for again.
    if (window && window->sceneWindowState() != MSceneWindow::Disappeared) {
        window->DisappearNow();
    }
}
