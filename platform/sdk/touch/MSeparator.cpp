/*
 * Draws a one-pixel line in a strip of fixed thickness. The orientation decides the size policy,
 * the size hint and the painted line, so a change of it has to refresh all three.
 */
#include "platform/sdk/touch/MSeparator.h"

#include <QColor>
#include <QPainter>

#include <cmath>

MSeparator::MSeparator(QGraphicsItem* parent, Qt::Orientation orientation)
    : MWidgetController(parent), orientation_(orientation) {
    UpdatePolicy();
}

MSeparator::~MSeparator() = default;

QColor MSeparator::lineColor() {
    return {0x50, 0x50, 0x50};
}

void MSeparator::setOrientation(Qt::Orientation orientation) {
    orientation_ = orientation;
    UpdatePolicy();
    // The hint's width and height swap with the orientation, so the layout must ask again.
    updateGeometry();
    update();
}

void MSeparator::UpdatePolicy() {
    if (orientation_ == Qt::Horizontal) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

void MSeparator::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) {
    MWidgetController::paint(painter, option, widget);
    const QRectF r = rect();
    // A one-pixel line through the middle of the space.
    const QRectF line = orientation_ == Qt::Horizontal
                            ? QRectF(r.left(), std::floor(r.center().y()), r.width(), 1)
                            : QRectF(std::floor(r.center().x()), r.top(), 1, r.height());
    painter->fillRect(line, lineColor());
}

QSizeF MSeparator::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const {
    if (which == Qt::MinimumSize || which == Qt::PreferredSize) {
        // Zero along the line, because the expanding policy takes the length from the layout.
        return orientation_ == Qt::Horizontal ? QSizeF(0, kThickness) : QSizeF(kThickness, 0);
    }
    return MWidgetController::sizeHint(which, constraint);
}
