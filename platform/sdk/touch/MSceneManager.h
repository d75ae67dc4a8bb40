#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>

#include "platform/sdk/Namespace.h"
#include "platform/sdk/touch/MSceneWindow.h"

class MWindow;
class QGraphicsScene;

// The window's keeper of its scene windows and its orientation. A turn happens at once; its end
// is announced by orientationChangeFinished one turn of the event loop later, for every call
// (also one with the angle the window already has).
class MSceneManager : public QObject {
    Q_OBJECT
public:
    enum TransitionMode { AnimatedTransition = 0, ImmediateTransition = 1 };

    // A child of the window.
    explicit MSceneManager(MWindow* window);
    ~MSceneManager() override;

    QGraphicsScene* scene() const;
    M::OrientationAngle orientationAngle() const { return angle_; }
    // 90 and 270 are portrait.
    M::Orientation orientation() const;
    QSize visibleSceneSize(M::Orientation orientation) const;
    QSize visibleSceneSize() const { return visibleSceneSize(orientation()); }

    void setOrientationAngle(M::OrientationAngle angle, TransitionMode mode = AnimatedTransition);

    void appearSceneWindow(MSceneWindow* window,
                           MSceneWindow::DeletionPolicy policy = MSceneWindow::KeepWhenDone);
    void appearSceneWindowNow(MSceneWindow* window,
                              MSceneWindow::DeletionPolicy policy = MSceneWindow::KeepWhenDone);
    void disappearSceneWindow(MSceneWindow* window);
    void disappearSceneWindowNow(MSceneWindow* window);

signals:
    void orientationAboutToChange(M::Orientation orientation);
    void orientationChanged(M::Orientation orientation);
    void orientationChangeFinished(M::Orientation orientation);

private:
    friend class MWindow;
    // The managed windows over the whole visible scene.
    void LayOut();
    void Manage(MSceneWindow* window);

    MWindow* window_;
    M::OrientationAngle angle_ = M::Angle0;
    QList<QPointer<MSceneWindow>> windows_;
};
