#pragma once

#include <QColor>

#include "platform/sdk/touch/MWidgetController.h"

// A thin line between parts of a layout, across the given orientation's direction: a
// horizontal separator is as wide as its place and a few pixels high.
class MSeparator : public MWidgetController {
    Q_OBJECT
public:
    explicit MSeparator(QGraphicsItem* parent = nullptr,
                        Qt::Orientation orientation = Qt::Horizontal);
    ~MSeparator() override;

    Qt::Orientation orientation() const { return orientation_; }
    void setOrientation(Qt::Orientation orientation);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;

    // The space the separator takes across its line, and the colour of the line in its middle.
    static constexpr qreal kThickness = 16;
    static QColor lineColor();

protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;

private:
    void UpdatePolicy();

    Qt::Orientation orientation_;
};
