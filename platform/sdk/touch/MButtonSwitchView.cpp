/*
 * Draws a fixed-size on/off switch centred in its button, reading the checked and enabled states
 * afresh at each paint. It keeps no state of its own, so the button has to request a repaint when
 * either changes.
 */
#include "platform/sdk/touch/MButtonSwitchView.h"

#include <QPainter>

#include "platform/sdk/touch/MButton.h"

const QColor MButtonSwitchView::kOnColor(0x1e, 0x90, 0xff);
const QColor MButtonSwitchView::kOffColor(0x50, 0x50, 0x50);
const QColor MButtonSwitchView::kDisabledColor(0x30, 0x30, 0x30);
const QColor MButtonSwitchView::kThumbColor(0xee, 0xee, 0xee);

// Left empty because drawContents paints the track as well as the thumb.
void MButtonSwitchView::drawBackground(QPainter* /*painter*/,
                                       const QStyleOptionGraphicsItem* /*option*/) const {}

void MButtonSwitchView::drawContents(QPainter* painter,
                                     const QStyleOptionGraphicsItem* /*option*/) const {
    const auto* button = dynamic_cast<const MButton*>(controller());
    if (!button) {
        return;
    }
    const QSizeF size = button->size();
    const QRectF track(QPointF((size.width() - kWidth) / 2, (size.height() - kHeight) / 2),
                       QSizeF(kWidth, kHeight));
    const bool enabled = button->isEnabled();
    const bool on = button->isChecked();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(!enabled ? kDisabledColor : (on ? kOnColor : kOffColor));
    // A radius of half the height, 20, turns the track's ends into semicircles.
    painter->drawRoundedRect(track, kHeight / 2, kHeight / 2);
    const qreal inset = 4;
    const qreal diameter = kHeight - 2 * inset;
    // The thumb is 40 - 2 * 4 = 32 across, so its left edge sits 4 from the track's left when off
    // and 80 - 4 - 32 = 44 when on.
    const qreal x = on ? track.right() - inset - diameter : track.left() + inset;
    QColor thumb = kThumbColor;
    if (!enabled) {
        // The disabled track already uses kDisabledColor, so the thumb takes the lighter off
        // colour to stay visible.
        thumb = kOffColor;
    }
    painter->setBrush(thumb);
    painter->drawEllipse(QRectF(x, track.top() + inset, diameter, diameter));
    painter->restore();
}

QSizeF MButtonSwitchView::sizeHint(Qt::SizeHint which, const QSizeF& /*constraint*/) const {
    if (which == Qt::MinimumSize || which == Qt::PreferredSize) {
        return {kWidth, kHeight};
    }
    // An invalid size, meaning no hint of this kind.
    return {-1, -1};
}
