/*
 * Ties a graphics view to its own scene and scene manager and keeps the scene rectangle and
 * rotation matched to window size and angle. Construction, resizing and turning all end in
 * ApplyTurn. Showing and hiding make the scene's widgets re-check whether they are on display.
 */
#include "platform/sdk/touch/MWindow.h"

#include <QGraphicsScene>
#include <QResizeEvent>

#include "platform/sdk/touch/MComponentData.h"
#include "platform/sdk/touch/MSceneManager.h"
#include "platform/sdk/touch/MWidget.h"

MWindow::MWindow(QWidget* parent) : QGraphicsView(parent) {
    // The scene comes first, since ApplyTurn uses it.
    setScene(new QGraphicsScene(this));
    manager_ = new MSceneManager(this);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ApplyTurn();
}

MWindow::~MWindow() {
    MComponentData::ForgetWindow(this);
}

M::Orientation MWindow::orientation() const {
    return angle_ == M::Angle90 || angle_ == M::Angle270 ? M::Portrait : M::Landscape;
}

void MWindow::setOrientationAngle(M::OrientationAngle angle) {
    if (manager_) {
        manager_->setOrientationAngle(angle, MSceneManager::ImmediateTransition);
    } else {
        Turn(angle);
    }
}

QSize MWindow::visibleSceneSize(M::Orientation orientation) const {
    const QSize own = size();
    // A window of 800 by 480 turned to 90 degrees gives a scene of 480 by 800.
    return orientation == M::Portrait ? own.transposed() : own;
}

void MWindow::Turn(M::OrientationAngle angle) {
    angle_ = angle;
    ApplyTurn();
}

void MWindow::ApplyTurn() {
    scene()->setSceneRect(QRectF(QPointF(0, 0), visibleSceneSize()));
    // Starts from a fresh transform, so successive turns replace each other instead of adding up.
    setTransform(QTransform().rotate(angle_));
}

void MWindow::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    ApplyTurn();
    if (manager_) {
        // Runs after ApplyTurn so that the manager lays out against the new scene rectangle.
        manager_->LayOut();
    }
}

void MWindow::showEvent(QShowEvent* event) {
    QGraphicsView::showEvent(event);
    // Set before the widgets are re-checked, so it is done by the time their displayEntered
    // handlers run.
    MComponentData::SetActiveWindow(this);
    MWidget::updateDisplayState(scene());
}

void MWindow::hideEvent(QHideEvent* event) {
    QGraphicsView::hideEvent(event);
    MWidget::updateDisplayState(scene());
}
