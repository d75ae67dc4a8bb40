#include "platform/sdk/touch/MWidgetController.h"

MWidgetView::~MWidgetView() = default;

void MWidgetView::drawBackground(QPainter*, const QStyleOptionGraphicsItem*) const {}

void MWidgetView::drawContents(QPainter*, const QStyleOptionGraphicsItem*) const {}

MWidgetController::MWidgetController(QGraphicsItem* parent) : MWidget(parent) {}

MWidgetController::~MWidgetController() = default;

void MWidgetController::setStyleName(const QString& name) {
    styleName_ = name;
    update();
}

void MWidgetController::setActive(bool active) {
    active_ = active;
}

void MWidgetController::setView(MWidgetView* view) {
    view_.reset(view);
    if (view_) {
        view_->controller_ = this;
    }
    update();
}

void MWidgetController::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) {
    if (view_) {
        view_->drawBackground(painter, option);
        view_->drawContents(painter, option);
    }
}
