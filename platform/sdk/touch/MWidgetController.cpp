/*
 * Splits a widget into a controller, which holds state, and a view, which paints it. The
 * controller owns its view and forwards painting to it, background first so that the contents land
 * on top.
 */
#include "platform/sdk/touch/MWidgetController.h"

MWidgetView::MWidgetView() = default;

MWidgetView::~MWidgetView() = default;

QSizeF MWidgetView::sizeHint(Qt::SizeHint, const QSizeF&) const {
    return QSizeF(-1, -1);
}

MWidgetStyleContainer& MWidgetView::style() {
    // The cast to const picks the other overload; without it this would call itself forever.
    return const_cast<MWidgetStyleContainer&>(static_cast<const MWidgetView*>(this)->style());
}

const MWidgetStyleContainer& MWidgetView::style() const {
    // Made on first use because createStyleContainer is virtual and a call from the constructor
    // would not reach a subclass's override.
    if (!style_) {
        style_.reset(createStyleContainer());
    }
    return *style_;
}

MWidgetStyleContainer* MWidgetView::createStyleContainer() const {
    return new MWidgetStyleContainer;
}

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
    // Deletes the previous view. The back pointer is set before applyStyle, which may need the
    // controller.
    view_.reset(view);
    if (view_) {
        view_->controller_ = this;
        view_->applyStyle();
    }
    update();
}

void MWidgetController::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) {
    if (view_) {
        view_->drawBackground(painter, option);
        view_->drawContents(painter, option);
    }
}
