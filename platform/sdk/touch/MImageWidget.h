#pragma once

#include <QPixmap>

#include "platform/sdk/touch/MWidgetController.h"

// An image in a widget's rectangle: the pixmap scaled to fit, keeping its aspect, centred.
class MImageWidget : public MWidgetController {
    Q_OBJECT
public:
    explicit MImageWidget(QGraphicsItem* parent = nullptr);
    ~MImageWidget() override;

    QPixmap pixmap() const { return pixmap_; }
    void setPixmap(const QPixmap& pixmap);
    // Where the pixmap is drawn in the widget; empty without a pixmap.
    QRectF imageRect() const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;

protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;

private:
    QPixmap pixmap_;
};
