/*
 * Shows the rows of an item model through a small set of cell widgets and scrolls them under the
 * finger. The scroll offset and the row-to-cell map are the shared state: whatever changes the
 * offset, the size, the model or the creator ends in UpdateCells, which brings the map in line
 * with the rows in view. All rows have the creator's cell height, so positions and rows convert by
 * plain arithmetic. Selection lives in a QItemSelectionModel and is painted by the list itself,
 * not by the cells.
 */
#include "platform/sdk/touch/MList.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QGraphicsSceneMouseEvent>
#include <QItemSelectionModel>
#include <QPainter>

#include <cmath>

#include "platform/sdk/touch/MAbstractCellCreator.h"
#include "platform/sdk/touch/MWidget.h"

namespace {
// A finger that moves less than this is still tapping.
constexpr qreal kDragThreshold = 8;
}  // namespace

MList::MList(QGraphicsItem* parent) : MWidgetController(parent) {
    setFlag(ItemClipsChildrenToShape);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

MList::~MList() {
    // The item model is often the list's child and goes after this body.
    if (model_) {
        // Otherwise the model's destroyed signal could call into a list that is already partly
        // torn down.
        disconnect(model_, nullptr, this, nullptr);
    }
    delete selection_;
}

QColor MList::selectionColor() {
    return {0x1e, 0x78, 0xd2};
}

void MList::setCellCreator(MCellCreator* creator) {
    // Resetting the unique_ptr to the pointer it already holds would delete the creator still in
    // use.
    if (creator == creator_.get()) {
        return;
    }
    // The shown cells were made by the old creator, so they go back before it is deleted.
    RecycleAll();
    creator_.reset(creator);
    updateGeometry();
    UpdateCells();
}

void MList::setItemModel(QAbstractItemModel* model) {
    if (model_) {
        disconnect(model_, nullptr, this, nullptr);
    }
    RecycleAll();
    delete selection_;
    model_ = model;
    offset_ = 0;
    if (model) {
        selection_ = new QItemSelectionModel(model, this);
        // Cells do not show selection, so a change of it needs only a repaint of the list.
        connect(selection_, &QItemSelectionModel::selectionChanged, this, [this] { update(); });
        connect(model, &QAbstractItemModel::modelReset, this, &MList::Reset);
        connect(model, &QAbstractItemModel::layoutChanged, this, &MList::Reset);
        connect(model, &QAbstractItemModel::rowsInserted, this, &MList::Reset);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &MList::Reset);
        connect(model, &QAbstractItemModel::rowsMoved, this, &MList::Reset);
        connect(model, &QAbstractItemModel::dataChanged, this, &MList::RefreshCells);
        // Clearing model_ first makes Reset see no model: the cells are recycled, the content
        // height becomes 0 and the offset returns to 0.
        connect(model, &QObject::destroyed, this, [this] {
            model_ = nullptr;
            Reset();
        });
    }
    updateGeometry();
    UpdateCells();
    update();
}

void MList::setSelectionMode(SelectionMode mode) {
    mode_ = mode;
}

qreal MList::CellHeight() const {
    return creator_ ? creator_->cellSize().height() : 0;
}

qreal MList::contentHeight() const {
    return model_ ? model_->rowCount() * CellHeight() : 0;
}

MWidget* MList::cellAt(int row) const {
    return cells_.value(row, nullptr);
}

int MList::rowAt(const QPointF& point) const {
    const qreal height = CellHeight();
    if (!model_ || height <= 0 || !rect().contains(point)) {
        return -1;
    }
    // With cells 40 high and an offset of 60, a point at y 30 is 90 into the content, which is row
    // 2. Below the last row the result is out of range and gives -1.
    const int row = int(std::floor((point.y() + offset_) / height));
    return row >= 0 && row < model_->rowCount() ? row : -1;
}

void MList::setScrollPosition(qreal offset) {
    const qreal clamped =
        qBound<qreal>(0, offset, qMax<qreal>(0, contentHeight() - size().height()));
    if (clamped == offset_) {
        return;
    }
    offset_ = clamped;
    UpdateCells();
    update();
}

void MList::setGeometry(const QRectF& rect) {
    MWidgetController::setGeometry(rect);
    // A taller place may show rows that were scrolled past the end.
    offset_ = qBound<qreal>(0, offset_, qMax<qreal>(0, contentHeight() - size().height()));
    // Runs even when the offset has not changed, since a new size can show other rows and changes
    // the width of each cell.
    UpdateCells();
}

void MList::Reset() {
    // Inserted, removed or moved rows shift the row numbers that key cells_, so the old cells
    // cannot simply be kept.
    RecycleAll();
    updateGeometry();
    offset_ = qBound<qreal>(0, offset_, qMax<qreal>(0, contentHeight() - size().height()));
    UpdateCells();
    update();
}

void MList::RecycleAll() {
    // The map is emptied before any cell is handed over, so cells_ no longer refers to a cell that
    // the recycler has taken.
    const auto cells = cells_;
    cells_.clear();
    for (MWidget* cell : cells) {
        MWidgetRecycler::instance()->recycle(cell);
    }
}

void MList::PlaceCell(int row, MWidget* cell) const {
    const qreal height = CellHeight();
    cell->setGeometry(QRectF(0, row * height - offset_, size().width(), height));
}

void MList::UpdateCells() {
    const qreal height = CellHeight();
    if (!creator_ || !model_ || height <= 0 || size().height() <= 0) {
        RecycleAll();
        return;
    }
    const int rows = model_->rowCount();
    const int first = int(std::floor(offset_ / height));
    // The last row with any part in view. With cells 40 high, offset 60 and list height 100, first
    // is 1 and last is ceil(160 / 40) - 1 = 3; row 4 starts exactly at the bottom edge and gets no
    // cell.
    const int last = qMin(rows - 1, int(std::ceil((offset_ + size().height()) / height)) - 1);
    // Rows that left the view give up their cells before new ones are made, so createCell can find
    // them in the recycler. Cells that stay are placed again because the offset or the width may
    // have changed.
    for (auto it = cells_.begin(); it != cells_.end();) {
        if (it.key() < first || it.key() > last) {
            MWidget* cell = it.value();
            it = cells_.erase(it);
            MWidgetRecycler::instance()->recycle(cell);
        } else {
            PlaceCell(it.key(), it.value());
            ++it;
        }
    }
    for (int row = first; row <= last; ++row) {
        if (cells_.contains(row)) {
            continue;
        }
        MWidget* cell = creator_->createCell(model_->index(row, 0), *MWidgetRecycler::instance());
        // A row without a cell stays blank and is asked for again at the next update.
        if (!cell) {
            continue;
        }
        cell->setParentItem(this);
        // Taps are the list's: it selects the row.
        cell->setAcceptedMouseButtons(Qt::NoButton);
        cell->show();
        PlaceCell(row, cell);
        cells_.insert(row, cell);
    }
}

void MList::RefreshCells(const QModelIndex& first, const QModelIndex& last) {
    if (!creator_ || !model_) {
        return;
    }
    // Rows out of view need nothing here: their cells are created from the model's data when they
    // scroll in.
    for (auto it = cells_.begin(); it != cells_.end(); ++it) {
        if (it.key() >= first.row() && it.key() <= last.row()) {
            creator_->updateCell(model_->index(it.key(), 0), it.value());
        }
    }
}

void MList::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) {
    MWidgetController::paint(painter, option, widget);
    if (!selection_ || !model_) {
        return;
    }
    // Behind the cells, which are transparent.
    for (auto it = cells_.cbegin(); it != cells_.cend(); ++it) {
        if (selection_->isRowSelected(it.key(), QModelIndex())) {
            painter->fillRect(it.value()->geometry(), selectionColor());
        }
    }
}

QSizeF MList::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const {
    const qreal width = creator_ ? creator_->cellSize().width() : 0;
    switch (which) {
        case Qt::MinimumSize:
            // At least one row should stay visible, or nothing when the list is empty. The
            // preferred height is the whole content, so scrolling starts only when the layout
            // gives less.
            return {0, qMin(contentHeight(), CellHeight())};
        case Qt::PreferredSize:
            return {width, contentHeight()};
        default:
            return MWidgetController::sizeHint(which, constraint);
    }
}

void MList::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    pressAt_ = event->pos();
    pressOffset_ = offset_;
    pressed_ = true;
    dragging_ = false;
    // Accepting the press makes the list the mouse grabber, so the moves and the release that
    // follow arrive here.
    event->accept();
}

void MList::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    if (!pressed_) {
        return;
    }
    const qreal dy = event->pos().y() - pressAt_.y();
    // Only vertical movement counts, and exactly 8 is still a tap. Once dragging starts it lasts
    // until the release, even if the finger returns to where it began.
    if (!dragging_ && std::abs(dy) > kDragThreshold) {
        dragging_ = true;
    }
    if (dragging_) {
        // Measured from the offset at the press, not from the last move, so clamping at an end
        // adds up no error. From offset 60, a finger moved up by 30 gives 90.
        setScrollPosition(pressOffset_ - dy);
    }
}

void MList::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    const bool tap = pressed_ && !dragging_;
    pressed_ = false;
    dragging_ = false;
    if (!tap) {
        return;
    }
    // The row under the release is taken, not the one under the press. A result of 0 or more also
    // means that model_ is set, which the next step relies on.
    const int row = rowAt(event->pos());
    if (row < 0) {
        return;
    }
    const QModelIndex index = model_->index(row, 0);
    if (selection_) {
        if (mode_ == MultiSelection) {
            selection_->select(index, QItemSelectionModel::Toggle);
        } else if (mode_ == SingleSelection) {
            selection_->select(index, QItemSelectionModel::ClearAndSelect);
        }
    }
    // Sent after the selection has changed, so a slot reads the new state; with NoSelection a tap
    // still emits.
    emit itemClicked(index);
}
