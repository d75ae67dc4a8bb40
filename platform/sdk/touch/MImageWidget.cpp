/*
 * Keeps one pixmap and paints it inside the widget's current rectangle. The pixmap's own size is
 * the size hint under a fixed policy, so a new pixmap needs both a new layout pass and a repaint.
 */
#include "platform/sdk/touch/MImageWidget.h"

#include <QPainter>

MImageWidget::MImageWidget(QGraphicsItem* parent) : MWidgetController(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

MImageWidget::~MImageWidget() = default;

void MImageWidget::setPixmap(const QPixmap& pixmap) {
    pixmap_ = pixmap;
    updateGeometry();
    update();
}

// Scales up as well as down: a 200x100 pixmap in a 100x100 widget gives 100x50, placed 25 below
// the top.
QRectF MImageWidget::imageRect() const {
    if (pixmap_.isNull()) {
        return {};
    }
    QSizeF size = pixmap_.size();
    size.scale(rect().size(), Qt::KeepAspectRatio);
    QRectF placed(QPointF(), size);
    placed.moveCenter(rect().center());
    return placed;
}

void MImageWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
                         QWidget* widget) {
    MWidgetController::paint(painter, option, widget);
    if (!pixmap_.isNull()) {
        // The save and restore keep the smoothing hint from reaching whatever is painted next with
        // this painter.
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(imageRect(), pixmap_, pixmap_.rect());
        painter->restore();
    }
}

QSizeF MImageWidget::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const {
    if (which == Qt::MinimumSize || which == Qt::PreferredSize) {
        return pixmap_.isNull() ? QSizeF(0, 0) : QSizeF(pixmap_.size());
    }
    return MWidgetController::sizeHint(which, constraint);
}
