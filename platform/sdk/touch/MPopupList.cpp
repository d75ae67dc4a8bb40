/*
 * Shows an item model as a column of buttons, one per row, inside a dialog. Model changes lead to
 * Rebuild, which replaces the buttons and ends in UpdateMark, so the mark is placed against the
 * new ones. A tap goes through OnRowClicked, which sets the current index, emits clicked and then
 * closes the dialog.
 */
#include "platform/sdk/touch/MPopupList.h"

#include <QAbstractItemModel>
#include <QBrush>
#include <QGraphicsLinearLayout>
#include <QGraphicsRectItem>
#include <QPen>

#include "platform/sdk/touch/MButton.h"
#include "platform/sdk/touch/MStyleDefaults.h"

MPopupList::MPopupList() {
    auto* list = new QGraphicsWidget;
    rows_ = new QGraphicsLinearLayout(Qt::Vertical);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    list->setLayout(rows_);
    // Above the rows' buttons.
    mark_ = new QGraphicsRectItem(list);
    mark_->setZValue(1);
    mark_->setPen(Qt::NoPen);
    mark_->setBrush(DefaultStyle().button.pressedBackground);
    mark_->hide();
    setCentralWidget(list);
}

MPopupList::~MPopupList() = default;

void MPopupList::setItemModel(QAbstractItemModel* model) {
    // The old model's signals must be cut first, or its changes would go on rebuilding a list that
    // shows another model.
    if (model_) {
        disconnect(model_, nullptr, this, nullptr);
    }
    model_ = model;
    // Cleared without currentIndexChanged; only setCurrentIndex emits that signal.
    current_ = QModelIndex();
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, &MPopupList::Rebuild);
        connect(model, &QAbstractItemModel::rowsInserted, this, &MPopupList::Rebuild);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &MPopupList::Rebuild);
        connect(model, &QAbstractItemModel::rowsMoved, this, &MPopupList::Rebuild);
        connect(model, &QAbstractItemModel::dataChanged, this, &MPopupList::Rebuild);
        connect(model, &QObject::destroyed, this, [this] {
            model_ = nullptr;
            Rebuild();
        });
    }
    Rebuild();
}

void MPopupList::Rebuild() {
    // The layout does not own its items, so each button is taken out and deleted here.
    for (MButton* button : buttons_) {
        rows_->removeItem(button);
        delete button;
    }
    buttons_.clear();
    if (!model_) {
        UpdateMark();
        return;
    }
    for (int row = 0; row < model_->rowCount(); ++row) {
        auto* button = new MButton(model_->index(row, 0).data(Qt::DisplayRole).toString());
        button->setObjectName("MPopupListItem");
        // The row number is fixed when the button is made. It stays right because inserted,
        // removed or moved rows cause a rebuild.
        connect(button, &MButton::clicked, this, [this, row] { OnRowClicked(row); });
        // The layout places the buttons later than addItem, so the mark has to follow their
        // geometry.
        connect(button, &QGraphicsWidget::geometryChanged, this, &MPopupList::UpdateMark);
        rows_->addItem(button);
        buttons_.append(button);
    }
    UpdateMark();
}

MButton* MPopupList::rowButton(int row) const {
    return row >= 0 && row < buttons_.size() ? buttons_.at(row) : nullptr;
}

void MPopupList::setCurrentIndex(const QModelIndex& index) {
    if (index == current_) {
        return;
    }
    current_ = index;
    UpdateMark();
    emit currentIndexChanged(index);
}

void MPopupList::UpdateMark() {
    // The persistent index follows its row through moves and turns invalid when the row is
    // removed, which hides the mark.
    MButton* button = current_.isValid() && current_.model() == model_.data()
                          ? rowButton(current_.row())
                          : nullptr;
    mark_->setVisible(button);
    if (button) {
        const QMarginsF margins = DefaultStyle().button.margins;
        // The mark and the buttons share one parent item, so the button's geometry serves directly
        // as the mark's coordinates.
        const QRectF face = button->geometry().marginsRemoved(margins);
        mark_->setRect(face.left(), face.top(), 8, face.height());
    }
}

void MPopupList::OnRowClicked(int row) {
    if (!model_ || row >= model_->rowCount()) {
        return;
    }
    const QModelIndex index = model_->index(row, 0);
    setCurrentIndex(index);
    emit clicked(index);
    done(M::OkButton);
}
