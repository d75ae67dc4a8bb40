#pragma once

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QMap>
#include <QModelIndex>
#include <QPointer>

#include <memory>

#include "platform/sdk/touch/MWidgetController.h"

class MCellCreator;

// A list of cells over the rows of an item model, one under the other, each as big as the cell
// creator says. Only the rows in view have cells; a row that leaves the view gives its cell to
// the recycler. A tap on a row selects it by the selection mode (a multi-selection toggles it)
// and emits itemClicked; a vertical drag scrolls a list that is taller than its place.
class MList : public MWidgetController {
    Q_OBJECT
public:
    enum SelectionMode { NoSelection = 0, SingleSelection = 1, MultiSelection = 2 };
    Q_ENUM(SelectionMode)

    explicit MList(QGraphicsItem* parent = nullptr);
    ~MList() override;

    // Takes the creator; the one before is deleted.
    void setCellCreator(MCellCreator* creator);
    const MCellCreator* cellCreator() const { return creator_.get(); }
    // Not owned; the list makes a selection model for it.
    void setItemModel(QAbstractItemModel* model);
    QAbstractItemModel* itemModel() const { return model_; }
    QItemSelectionModel* selectionModel() const { return selection_; }
    SelectionMode selectionMode() const { return mode_; }
    void setSelectionMode(SelectionMode mode);

    // The cell now shown for the row, null when the row is out of view.
    MWidget* cellAt(int row) const;
    // The row under a point of the list, -1 when none.
    int rowAt(const QPointF& point) const;
    // How far the rows are scrolled up, in pixels.
    qreal scrollPosition() const { return offset_; }
    void setScrollPosition(qreal offset);
    qreal contentHeight() const;

    void setGeometry(const QRectF& rect) override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;

    static QColor selectionColor();

signals:
    void itemClicked(const QModelIndex& index);

protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    qreal CellHeight() const;
    // Gives every cell back and lays out the rows in view anew.
    void Reset();
    void UpdateCells();
    void RefreshCells(const QModelIndex& first, const QModelIndex& last);
    void RecycleAll();
    void PlaceCell(int row, MWidget* cell) const;

    std::unique_ptr<MCellCreator> creator_;
    QPointer<QAbstractItemModel> model_;
    QPointer<QItemSelectionModel> selection_;
    SelectionMode mode_ = NoSelection;
    // The shown cells by row.
    QMap<int, MWidget*> cells_;
    qreal offset_ = 0;
    QPointF pressAt_;
    qreal pressOffset_ = 0;
    bool pressed_ = false;
    bool dragging_ = false;
};
