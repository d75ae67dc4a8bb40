#pragma once

#include <QModelIndex>
#include <QSizeF>

#include "platform/sdk/touch/MWidgetRecycler.h"

class MWidget;

// Makes and fills the cells a list shows for its rows, all of one size.
class MCellCreator {
public:
    virtual ~MCellCreator() = default;
    // A cell for the row, taken from the recycler when it keeps one; the caller's.
    virtual MWidget* createCell(const QModelIndex& index, MWidgetRecycler& recycler) const = 0;
    // Shows the row's data in a cell made by createCell.
    virtual void updateCell(const QModelIndex& index, MWidget* cell) const = 0;
    virtual QSizeF cellSize() const = 0;
};

// A creator of cells of the widget class T: a recycled T when there is one, else a new one.
template <class T>
class MAbstractCellCreator : public MCellCreator {
public:
    MWidget* createCell(const QModelIndex& index, MWidgetRecycler& recycler) const override {
        MWidget* taken = recycler.take(QString::fromLatin1(T::staticMetaObject.className()));
        T* cell = qobject_cast<T*>(taken);
        if (!cell) {
            delete taken;
            cell = new T;
        }
        updateCell(index, cell);
        return cell;
    }
    QSizeF cellSize() const override { return size; }
    void setCellSize(const QSizeF& cellSize) { size = cellSize; }

protected:
    QSizeF size;
};
