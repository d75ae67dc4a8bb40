/*
 * Paints a header bar and keeps a central widget below it in a vertical layout. The header is no
 * layout item: its room is the layout's top margin, which headerHeight supplies to both
 * UpdateMargins and paint.
 */
#include "platform/sdk/touch/MContainer.h"

#include <QFontMetricsF>
#include <QGraphicsLinearLayout>
#include <QPainter>

namespace {

constexpr qreal kPadding = 12;
const QColor kHeaderColor(0x30, 0x30, 0x38);
const QColor kTitleColor(0xf0, 0xf0, 0xf0);

}  // namespace

MContainer::MContainer(QGraphicsItem* parent) : MContainer(QString(), parent) {}

MContainer::MContainer(const QString& title, QGraphicsItem* parent)
    : MWidgetController(parent), title_(title), layout_(new QGraphicsLinearLayout(Qt::Vertical)) {
    layout_->setSpacing(0);
    setLayout(layout_);
    UpdateMargins();
}

MContainer::~MContainer() = default;

void MContainer::setTitle(const QString& title) {
    title_ = title;
    update();
}

void MContainer::setHeaderVisible(bool visible) {
    headerVisible_ = visible;
    UpdateMargins();
    update();
}

qreal MContainer::headerHeight() const {
    // A font height of 20 gives 20 + 2 * 12 = 44; a hidden header takes no room.
    return headerVisible_ ? QFontMetricsF(font()).height() + 2 * kPadding : 0;
}

void MContainer::UpdateMargins() {
    layout_->setContentsMargins(0, headerHeight(), 0, 0);
}

QGraphicsWidget* MContainer::centralWidget() {
    if (!central_) {
        // Made on first use, so the caller gets a widget even after setCentralWidget(nullptr).
        setCentralWidget(new QGraphicsWidget());
    }
    return central_;
}

void MContainer::setCentralWidget(QGraphicsWidget* widget) {
    // Without this check, setting the same widget again would delete it and then add it back.
    if (widget == central_) {
        return;
    }
    if (central_) {
        // Taken out of the layout before it is deleted, so the layout holds no dead item.
        layout_->removeItem(central_);
        delete central_;
    }
    central_ = widget;
    if (central_) {
        central_->setParentItem(this);
        layout_->addItem(central_);
    }
}

void MContainer::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/,
                       QWidget* /*widget*/) {
    if (!headerVisible_) {
        return;
    }
    const QRectF header(0, 0, size().width(), headerHeight());
    painter->fillRect(header, kHeaderColor);
    painter->setPen(kTitleColor);
    painter->setFont(font());
    painter->drawText(header.adjusted(kPadding, 0, -kPadding, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      title_);
}
