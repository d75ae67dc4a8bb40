/*
 * Draws a list cell from its style, texts and optional icon. IconRect feeds TextRect, which feeds
 * titleRect, and paint draws into these rectangles, so a change to the icon's place moves the
 * texts along with it. The setters only store and ask for a repaint; the size hint depends on the
 * style alone.
 */
#include "platform/sdk/touch/MContentItem.h"

#include <QColor>
#include <QPainter>

namespace {
constexpr qreal kPadding = 16;
constexpr qreal kIconSize = 56;
}  // namespace

MContentItem::MContentItem(ContentItemStyle style, QGraphicsItem* parent)
    : MWidgetController(parent), style_(style) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

MContentItem::~MContentItem() = default;

QColor MContentItem::textColor() {
    return {0xff, 0xff, 0xff};
}

QColor MContentItem::lineColor() {
    return {0x40, 0x40, 0x40};
}

void MContentItem::setTitle(const QString& title) {
    title_ = title;
    update();
}

void MContentItem::setSubtitle(const QString& subtitle) {
    subtitle_ = subtitle;
    update();
}

void MContentItem::setPixmap(const QPixmap& pixmap) {
    pixmap_ = pixmap;
    update();
}

QRectF MContentItem::IconRect() const {
    if (style_ != IconAndTwoTextLabels) {
        return {};
    }
    // Centred vertically: a height of 88 puts the top at (88 - 56) / 2 = 16.
    return {kPadding, (rect().height() - kIconSize) / 2, kIconSize, kIconSize};
}

QRectF MContentItem::TextRect() const {
    qreal left = kPadding;
    if (style_ == IconAndTwoTextLabels && !pixmap_.isNull()) {
        // With an icon the text starts at 16 + 56 + 16 = 88; without one it stays at 16, so no gap
        // is left for a missing icon.
        left = IconRect().right() + kPadding;
    }
    return QRectF(left, 0, rect().width() - left - kPadding, rect().height());
}

QRectF MContentItem::titleRect() const {
    const QRectF text = TextRect();
    // The title takes the upper half only when a subtitle fills the lower one; otherwise it has
    // the full height.
    if (style_ == IconAndTwoTextLabels && !subtitle_.isEmpty()) {
        return {text.left(), text.top(), text.width(), text.height() / 2};
    }
    return text;
}

void MContentItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
                         QWidget* widget) {
    // The base paints first, so that the texts and the icon lie over whatever it draws.
    MWidgetController::paint(painter, option, widget);
    painter->save();
    if (style_ == IconAndTwoTextLabels && !pixmap_.isNull()) {
        painter->drawPixmap(IconRect(), pixmap_, pixmap_.rect());
    }
    painter->setFont(font());
    painter->setPen(textColor());
    // Has to match the condition in titleRect: the title then sits at the bottom of the upper half
    // and the subtitle at the top of the lower, so the two meet in the middle.
    const bool twoLines = style_ == IconAndTwoTextLabels && !subtitle_.isEmpty();
    painter->drawText(titleRect(), Qt::AlignLeft | (twoLines ? Qt::AlignBottom : Qt::AlignVCenter),
                      title_);
    if (twoLines) {
        QFont small = font();
        // A title of 20 points gets a subtitle of 16.
        small.setPointSizeF(small.pointSizeF() * 0.8);
        painter->setFont(small);
        const QRectF text = TextRect();
        painter->drawText(QRectF(text.left(), text.center().y(), text.width(), text.height() / 2),
                          Qt::AlignLeft | Qt::AlignTop, subtitle_);
    }
    // A line under every cell keeps the rows apart.
    painter->fillRect(QRectF(0, rect().height() - 1, rect().width(), 1), lineColor());
    painter->restore();
}

QSizeF MContentItem::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const {
    switch (which) {
        case Qt::MinimumSize:
            // A list gives its cells the size its creator names.
            return {0, 0};
        case Qt::PreferredSize:
            return {420, style_ == IconAndTwoTextLabels ? 88.0 : 64.0};
        default:
            return MWidgetController::sizeHint(which, constraint);
    }
}
