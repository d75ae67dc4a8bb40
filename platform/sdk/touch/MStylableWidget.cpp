/*
 * Makes the widget's style container on the first call of style() and keeps it for later calls.
 */
#include "platform/sdk/touch/MStylableWidget.h"

MStylableWidget::MStylableWidget(QGraphicsItem* parent) : MWidgetController(parent) {}

MStylableWidget::~MStylableWidget() = default;

MWidgetStyleContainer& MStylableWidget::style() {
    return const_cast<MWidgetStyleContainer&>(static_cast<const MStylableWidget*>(this)->style());
}

const MWidgetStyleContainer& MStylableWidget::style() const {
    if (!style_) {
        // Not done in the constructor, where the virtual call would miss a subclass's override.
        style_.reset(createStyleContainer());
    }
    return *style_;
}

MWidgetStyleContainer* MStylableWidget::createStyleContainer() const {
    return new MWidgetStyleContainer;
}
