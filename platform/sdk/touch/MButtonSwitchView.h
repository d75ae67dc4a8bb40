#pragma once

#include "platform/sdk/touch/MWidgetController.h"

// Paints a checkable button as a switch: a rounded track with its thumb at the right and the
// track lit while checked, at the left on a dark track while not, both dimmed while disabled.
class MButtonSwitchView : public MWidgetView {
public:
    static constexpr qreal kWidth = 80;
    static constexpr qreal kHeight = 40;
    static const QColor kOnColor;
    static const QColor kOffColor;
    static const QColor kDisabledColor;
    static const QColor kThumbColor;

    void drawBackground(QPainter* painter, const QStyleOptionGraphicsItem* option) const override;
    void drawContents(QPainter* painter, const QStyleOptionGraphicsItem* option) const override;
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;
};
