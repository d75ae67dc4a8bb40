/*
 * Runs a scene window through its four states. appear and disappear set the first state at once
 * and queue the second, while AppearNow and DisappearNow jump straight to the end. All four take a
 * new transition number, which makes completions still in the queue void.
 */
#include "platform/sdk/touch/MSceneWindow.h"

#include <QGraphicsScene>
#include <QMetaObject>

#include "platform/sdk/touch/MSceneManager.h"
#include "platform/sdk/touch/MWindow.h"

MSceneWindow::MSceneWindow(QGraphicsItem* parent) : MWidgetController(parent) {
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptTouchEvents(false);
    setVisible(false);
}

MSceneWindow::~MSceneWindow() = default;

void MSceneWindow::SetState(SceneWindowState state) {
    if (state == state_) {
        return;
    }
    const SceneWindowState old = state_;
    // Stored before the signals, so slots that read sceneWindowState() see the new state.
    state_ = state;
    emit sceneWindowStateChanged(state, old);
    switch (state) {
        case Appearing:
            emit appearing();
            break;
        case Appeared:
            emit appeared();
            break;
        case Disappearing:
            emit disappearing();
            break;
        case Disappeared:
            emit disappeared();
            break;
    }
}

void MSceneWindow::Enter(QGraphicsScene* scene, DeletionPolicy policy) {
    policy_ = policy;
    // An item with a parent belongs to its parent's scene, so only a parentless one is added.
    if (scene && !parentItem() && this->scene() != scene) {
        scene->addItem(this);
    }
    setVisible(true);
}

void MSceneWindow::appear(QGraphicsScene* scene, DeletionPolicy policy) {
    if (state_ == Appearing || state_ == Appeared) {
        return;
    }
    Enter(scene, policy);
    // Taken before SetState, so a slot of appearing that calls disappear() already outdates this
    // completion. With appear as 1 and disappear as 2, the first queued call finds 1 against 2 and
    // does nothing.
    const int transition = ++transition_;
    SetState(Appearing);
    QMetaObject::invokeMethod(
        this,
        [this, transition] {
            if (transition == transition_) {
                SetState(Appeared);
            }
        },
        Qt::QueuedConnection);
}

void MSceneWindow::appear(MWindow* window, DeletionPolicy policy) {
    if (!window) {
        return;
    }
    // The manager also records the window and lays it out; without one it is only shown.
    if (MSceneManager* manager = window->sceneManager()) {
        manager->appearSceneWindow(this, policy);
    } else {
        appear(window->scene(), policy);
    }
}

void MSceneWindow::AppearNow(QGraphicsScene* scene, DeletionPolicy policy) {
    Enter(scene, policy);
    ++transition_;
    SetState(Appeared);
}

void MSceneWindow::disappear() {
    if (state_ == Disappearing || state_ == Disappeared) {
        return;
    }
    const int transition = ++transition_;
    SetState(Disappearing);
    QMetaObject::invokeMethod(
        this,
        [this, transition] {
            if (transition == transition_) {
                DisappearNow();
            }
        },
        Qt::QueuedConnection);
}

void MSceneWindow::DisappearNow() {
    ++transition_;
    setVisible(false);
    SetState(Disappeared);
    if (policy_ == DestroyWhenDone) {
        // Deferred to the event loop, as callers and signal handlers may still be using the
        // object.
        deleteLater();
    }
}
