#pragma once

#include <QGraphicsView>
#include <QPointer>
#include <QSize>

#include "platform/sdk/Namespace.h"
#include "platform/sdk/touch/MSceneManager.h"

// The toolkit's window: a graphics view that owns its scene and its scene manager, without a
// frame or scroll bars. The scene rectangle is (0, 0, visible size) and the view shows it turned
// by the orientation angle; at 90 and 270 the visible size is the window's own size swapped.
class MWindow : public QGraphicsView {
    Q_OBJECT
public:
    explicit MWindow(QWidget* parent = nullptr);
    ~MWindow() override;

    // Null once somebody deleted it (the window lives on without).
    MSceneManager* sceneManager() const { return manager_; }
    M::OrientationAngle orientationAngle() const { return angle_; }
    M::Orientation orientation() const;
    void setOrientationAngle(M::OrientationAngle angle);
    // The device does not turn this window on its own, so there is nothing to lock.
    void lockOrientationAngle() {}
    void unlockOrientationAngle() {}

    // From the window's own size, never the screen's.
    QSize visibleSceneSize(M::Orientation orientation) const;
    QSize visibleSceneSize() const { return visibleSceneSize(orientation()); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class MSceneManager;
    void Turn(M::OrientationAngle angle);
    void ApplyTurn();

    QPointer<MSceneManager> manager_;
    M::OrientationAngle angle_ = M::Angle0;
};
