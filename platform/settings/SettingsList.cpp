/*
 * Supplies what a settings list and its rows are drawn from. ZvViewModel serves the option texts,
 * MSubViewCellCreator asks an index's model for its text and puts it into a new or recycled cell,
 * and ZvSettingslistItem arranges a row's labels and image in a grid that it keeps and refills.
 */
#include "platform/settings/SettingsList.h"

#include <QDebug>
#include <QGraphicsGridLayout>
#include <QGraphicsWidget>

#include "platform/sdk/touch/MImageWidget.h"
#include "platform/sdk/touch/MLabel.h"

ZvViewModel::ZvViewModel(const QStringList& texts, QObject* parent)
    : QAbstractListModel(parent), texts(texts) {}

int ZvViewModel::rowCount(const QModelIndex& /*parent*/) const {
    return texts.size();
}

QVariant ZvViewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= texts.size() || role != Qt::DisplayRole) {
        return QVariant();
    }
    return texts.at(index.row());
}

MWidget* MSubViewCellCreator::createCell(const QModelIndex& index,
                                         MWidgetRecycler& recycler) const {
    // A recycled cell belongs to the caller once taken. An empty recycler gives null, which fails
    // the cast and leads to a new cell; deleting null does nothing.
    MWidget* taken = recycler.take(QStringLiteral("MContentItem"));
    auto* cell = qobject_cast<MContentItem*>(taken);
    if (!cell) {
        // Whatever else was kept under that name is of no use here.
        delete taken;
        cell = new MContentItem(MContentItem::SingleTextLabel);
    }
    updateCell(index, cell);
    return cell;
}

void MSubViewCellCreator::updateCell(const QModelIndex& index, MWidget* cell) const {
    auto* item = qobject_cast<MContentItem*>(cell);
    if (!item) {
        return;
    }
    const QAbstractItemModel* model = index.model();
    item->setTitle(model ? model->data(index, Qt::DisplayRole).toString() : QString());
}

ZvSettingslistItem::ZvSettingslistItem(MBasicListItem::ItemStyle style, QGraphicsItem* parent)
    : MBasicListItem(style, parent) {}

ZvSettingslistItem::~ZvSettingslistItem() = default;

QGraphicsLayout* ZvSettingslistItem::createLayout() {
    if (!grid) {
        // Made with the item as parent, the grid is the item's layout from here on.
        grid = new QGraphicsGridLayout(this);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
        // The spacer fills the third grid row below the two labels, and the image spans all three
        // rows.
        spacer = new QGraphicsWidget(this);
    } else {
        // The grid still holds the parts from the previous call; without this they would be added
        // a second time.
        clearLayout();
    }
    if (itemStyle() == MBasicListItem::IconWithTitleAndSubtitle) {
        grid->addItem(titleLabelWidget(), 0, 0);
        grid->addItem(subtitleLabelWidget(), 1, 0);
        grid->addItem(spacer, 2, 0);
        grid->addItem(imageWidget(), 0, 1, 3, 1, Qt::AlignCenter);
    } else {
        qWarning() << Q_FUNC_INFO << "Unsupported item style";
    }
    return grid;
}

void ZvSettingslistItem::clearLayout() {
    if (!grid) {
        return;
    }
    // Removing an entry shifts the later ones down, so counting backwards keeps the remaining
    // indexes right.
    for (int i = grid->count() - 1; i >= 0; --i) {
        grid->removeAt(i);
    }
}
