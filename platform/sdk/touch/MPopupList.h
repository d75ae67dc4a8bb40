#pragma once

#include <QList>
#include <QModelIndex>
#include <QPointer>

#include "platform/sdk/touch/MDialog.h"

class MButton;
class QAbstractItemModel;
class QGraphicsLinearLayout;
class QGraphicsRectItem;

// A dialog that lists the rows of an item model (their display texts); a tap on a row makes it
// the current row, emits clicked and finishes the dialog with Ok (0x400). The current row is
// marked by a bar at its left edge.
class MPopupList : public MDialog {
    Q_OBJECT
public:
    MPopupList();
    ~MPopupList() override;

    // Not owned.
    QAbstractItemModel* itemModel() const { return model_; }
    void setItemModel(QAbstractItemModel* model);
    QModelIndex currentIndex() const { return current_; }
    void setCurrentIndex(const QModelIndex& index);
    // The row's button, null when there is none.
    MButton* rowButton(int row) const;
    // The mark of the current row, hidden when no row is current.
    const QGraphicsRectItem* currentMark() const { return mark_; }

signals:
    void clicked(const QModelIndex& index);
    void currentIndexChanged(const QModelIndex& index);

private:
    void Rebuild();
    void OnRowClicked(int row);
    void UpdateMark();

    QPointer<QAbstractItemModel> model_;
    QPersistentModelIndex current_;
    QGraphicsLinearLayout* rows_ = nullptr;
    QList<MButton*> buttons_;
    QGraphicsRectItem* mark_ = nullptr;
};
