/*
 * Draws a title above the current item's text and lets a popup list change the choice. A release
 * inside the box calls showPopup, which fills the popup from items_; a click on a row runs pick,
 * which goes through setCurrentIndex and then emits activated. Between them setCurrentIndex and
 * clear keep current_ either -1 or a valid row of items_. The flag picked_ is shared by the
 * popup's two handlers, so that finished can tell a pick from a plain close.
 */
#include "platform/sdk/touch/MComboBox.h"

#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStringListModel>

#include "platform/sdk/touch/MButton.h"
#include "platform/sdk/touch/MPopupList.h"

namespace {

constexpr qreal kPadding = 16;
const QColor kTitleColor(0xf0, 0xf0, 0xf0);
const QColor kValueColor(0x1e, 0x90, 0xff);

}  // namespace

MComboBox::MComboBox(QGraphicsItem* parent) : MWidgetController(parent) {
    setAcceptedMouseButtons(Qt::LeftButton);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

MComboBox::~MComboBox() {
    // The popup is made without a parent, so the box deletes it; the QPointer reads null if it is
    // already gone, and deleting null does nothing.
    delete popup_.data();
}

void MComboBox::setTitle(const QString& title) {
    title_ = title;
    update();
}

void MComboBox::addItem(const QString& text) {
    addItems({text});
}

void MComboBox::addItems(const QStringList& texts) {
    items_ << texts;
    update();
}

void MComboBox::clear() {
    items_.clear();
    // Noted before the reset, so clearing a box without a current item emits nothing.
    const bool had = current_ != -1;
    current_ = -1;
    update();
    if (had) {
        emit currentIndexChanged(-1);
    }
}

void MComboBox::setCurrentIndex(int index) {
    // With three items, -1 to 2 pass and 3 is ignored; setting the same index again emits nothing.
    if (index < -1 || index >= items_.size() || index == current_) {
        return;
    }
    current_ = index;
    update();
    emit currentIndexChanged(current_);
}

void MComboBox::pick(int index) {
    if (index < 0 || index >= items_.size()) {
        return;
    }
    setCurrentIndex(index);
    // Emitted even when the row was already current: with current_ at 2, pick(2) gives
    // activated(2) but no currentIndexChanged.
    emit activated(index);
}

MPopupList* MComboBox::showPopup() {
    if (!popup_) {
        popup_ = new MPopupList();
        // The model is the popup's child and dies with it; both are made anew in this branch, so
        // popupModel_ is not used after its popup is gone.
        popupModel_ = new QStringListModel(popup_);
        popup_->setItemModel(popupModel_);
        connect(popup_, &MPopupList::clicked, this, [this](const QModelIndex& index) {
            picked_ = true;
            pick(index.row());
        });
        connect(popup_, &MDialog::finished, this, [this] {
            if (!picked_) {
                emit dismissed();
            }
        });
    }
    // Reset on each opening, or an earlier pick would silence dismissed.
    picked_ = false;
    popup_->setTitle(title_);
    popupModel_->setStringList(items_);
    // Must follow setStringList, which resets the model; a current_ of -1 gives an invalid index,
    // meaning no row.
    popup_->setCurrentIndex(popupModel_->index(current_, 0));
    popup_->appear();
    return popup_;
}

MPopupList* MComboBox::popup() const {
    return popup_;
}

QSizeF MComboBox::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const {
    if (which == Qt::MinimumSize || which == Qt::PreferredSize) {
        const qreal line = QFontMetricsF(font()).height();
        // A font height of 20 gives a height of 2 * 20 + 16 = 56.
        return {which == Qt::MinimumSize ? 2 * kPadding : 300, 2 * line + kPadding};
    }
    return MWidgetController::sizeHint(which, constraint);
}

void MComboBox::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/,
                      QWidget* /*widget*/) {
    const qreal line = QFontMetricsF(font()).height();
    const qreal width = size().width() - 2 * kPadding;
    painter->save();
    painter->setFont(font());
    painter->setPen(kTitleColor);
    painter->drawText(QRectF(kPadding, kPadding / 2, width, line), Qt::AlignLeft | Qt::AlignVCenter,
                      title_);
    painter->setPen(kValueColor);
    painter->drawText(QRectF(kPadding, kPadding / 2 + line, width, line),
                      Qt::AlignLeft | Qt::AlignVCenter, currentText());
    // The arrow that says a list opens.
    const qreal x = size().width() - kPadding - line / 2;
    const qreal y = size().height() / 2;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(kTitleColor);
    painter->drawPolygon(QPolygonF({QPointF(x - line / 3, y - line / 6),
                                    QPointF(x + line / 3, y - line / 6), QPointF(x, y + line / 4)}));
    painter->restore();
}

void MComboBox::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    // Accepting the press makes the box the mouse grabber, so the release is delivered here.
    event->accept();
}

void MComboBox::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    // Sliding off the box before the release cancels the click.
    if (rect().contains(event->pos())) {
        showPopup();
    }
}
