#pragma once

#include "platform/sdk/touch/MWidgetController.h"

class MWindow;
class QGraphicsScene;

// A window inside the scene: it appears (appearing, then appeared a turn of the event loop
// later) and disappears (disappearing, then disappeared and hidden a turn later). It takes no
// mouse or touch itself, so that what lies under its empty parts gets them.
class MSceneWindow : public MWidgetController {
    Q_OBJECT
public:
    enum SceneWindowState { Appearing = 0, Appeared = 1, Disappearing = 2, Disappeared = 3 };
    Q_ENUM(SceneWindowState)
    enum DeletionPolicy { KeepWhenDone = 0, DestroyWhenDone = 1, DestroyWhenDismissed = 2 };
    Q_ENUM(DeletionPolicy)

    explicit MSceneWindow(QGraphicsItem* parent = nullptr);
    ~MSceneWindow() override;

    SceneWindowState sceneWindowState() const { return state_; }
    DeletionPolicy deletionPolicy() const { return policy_; }
    // A manually managed window is placed by its owner; the scene manager lays out the others
    // over the whole visible scene.
    bool isManagedManually() const { return managedManually_; }
    void setManagedManually(bool managedManually) { managedManually_ = managedManually; }

    void appear(QGraphicsScene* scene, DeletionPolicy policy = KeepWhenDone);
    // Through the window's scene manager.
    void appear(MWindow* window, DeletionPolicy policy = KeepWhenDone);
    void disappear();

signals:
    void sceneWindowStateChanged(MSceneWindow::SceneWindowState newState,
                                 MSceneWindow::SceneWindowState oldState);
    void appearing();
    void appeared();
    void disappearing();
    void disappeared();

private:
    friend class MSceneManager;
    void Enter(QGraphicsScene* scene, DeletionPolicy policy);
    void AppearNow(QGraphicsScene* scene, DeletionPolicy policy);
    void DisappearNow();
    void SetState(SceneWindowState state);

    SceneWindowState state_ = Disappeared;
    DeletionPolicy policy_ = KeepWhenDone;
    bool managedManually_ = false;
    // Bumped by every transition, so that a completion queued for an older one does nothing.
    int transition_ = 0;
};
