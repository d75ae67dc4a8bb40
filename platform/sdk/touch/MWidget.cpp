/*
 * Keeps a widget's on-display flag in step with its visibility, its scene and the views on that
 * scene, and signals when the flag flips. Changes to the item arrive through itemChange; showing
 * or hiding a view is no item change, so that case needs the static updateDisplayState.
 */
#include "platform/sdk/touch/MWidget.h"

#include <QGraphicsScene>
#include <QGraphicsView>

MWidget::MWidget(QGraphicsItem* parent) : QGraphicsWidget(parent) {}

MWidget::~MWidget() = default;

void MWidget::retranslateUi() {}

void MWidget::updateDisplayState(QGraphicsScene* scene) {
    if (!scene) {
        return;
    }
    for (QGraphicsItem* item : scene->items()) {
        if (QGraphicsObject* object = item->toGraphicsObject()) {
            if (auto* widget = qobject_cast<MWidget*>(object)) {
                widget->UpdateDisplayState();
            }
        }
    }
}

QVariant MWidget::itemChange(GraphicsItemChange change, const QVariant& value) {
    const QVariant result = QGraphicsWidget::itemChange(change, value);
    if (change == ItemVisibleHasChanged || change == ItemSceneHasChanged) {
        UpdateDisplayState();
    }
    return result;
}

void MWidget::UpdateDisplayState() {
    bool shown = false;
    if (isVisible() && scene()) {
        for (QGraphicsView* view : scene()->views()) {
            // One visible view is enough; a scene without views leaves the widget off display.
            shown = shown || view->isVisible();
        }
    }
    // Repeated checks with the same outcome stay silent, so entered and exited signals alternate.
    if (shown == onDisplay_) {
        return;
    }
    onDisplay_ = shown;
    if (shown) {
        emit displayEntered();
    } else {
        emit displayExited();
    }
}
