#pragma once

#include <QAbstractListModel>
#include <QStringList>

#include "platform/sdk/touch/MAbstractCellCreator.h"
#include "platform/sdk/touch/MBasicListItem.h"
#include "platform/sdk/touch/MContentItem.h"

class QGraphicsGridLayout;
class QGraphicsWidget;

// The option texts of a setting as a read-only list model: one column, display texts only.
class ZvViewModel : public QAbstractListModel {
    Q_OBJECT
public:
    ZvViewModel(const QStringList& texts, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The row's text for the display role of a valid index within the texts; an invalid value
    // for anything else.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const QStringList texts;
};

// Makes each row of a list a one-line content item showing the row's display text.
class MSubViewCellCreator : public MAbstractCellCreator<MContentItem> {
public:
    MWidget* createCell(const QModelIndex& index, MWidgetRecycler& recycler) const override;
    // An index without model shows an empty title.
    void updateCell(const QModelIndex& index, MWidget* cell) const override;
};

// A settings row: the title and subtitle on the left, at the top, the image on the right,
// centred over their height. Only the icon-with-title-and-subtitle style is laid out; another
// style gets an empty grid and a warning.
class ZvSettingslistItem : public MBasicListItem {
    Q_OBJECT
public:
    explicit ZvSettingslistItem(MBasicListItem::ItemStyle style, QGraphicsItem* parent = nullptr);
    ~ZvSettingslistItem() override;

    // The item's one grid, made on the first call and refilled on every later one.
    QGraphicsLayout* createLayout() override;
    // Removes every item of the grid, last first; the parts stay.
    void clearLayout() override;

private:
    QGraphicsGridLayout* grid = nullptr;
    QGraphicsWidget* spacer = nullptr;
};
