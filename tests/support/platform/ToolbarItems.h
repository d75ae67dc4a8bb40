/*
 * Builds toolbar descriptions in a few expressions and, separately, collects Qt's warnings.
 * MakeItem starts a builder whose calls change one shared item in place, and MakeToolbar puts
 * finished items into a description and its layout. WarningLog takes over Qt's message handler for
 * its lifetime; its list is static and cleared by each new log, so use one at a time.
 */
#pragma once

#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "platform/sdk/im/MToolbarData.h"

namespace zorvo {

// A toolbar item in one expression: MakeItem("copy").Text("Copy").ShowOn(1).
struct ItemBuilder {
    QSharedPointer<MToolbarItem> item;

    // The comma runs the setter first and then yields the builder itself, so a chain keeps working
    // on the same item.
    ItemBuilder& Text(const QString& text) { return item->setText(text), *this; }
    ItemBuilder& TextId(const QString& id) { return item->setTextId(id), *this; }
    ItemBuilder& Icon(const QString& icon) { return item->setIcon(icon), *this; }
    ItemBuilder& IconId(const QString& id) { return item->setIconId(id), *this; }
    ItemBuilder& Size(int size) { return item->setSize(size), *this; }
    ItemBuilder& Group(const QString& group) { return item->setGroup(group), *this; }
    ItemBuilder& ShowOn(int value) { return item->setShowOn(value), *this; }
    ItemBuilder& HideOn(int value) { return item->setHideOn(value), *this; }
    ItemBuilder& Align(Qt::Alignment alignment) { return item->setAlignment(alignment), *this; }
    ItemBuilder& Visible(bool visible) { return item->setVisible(visible), *this; }
    ItemBuilder& Toggle(bool toggle) { return item->setToggle(toggle), *this; }
    ItemBuilder& Custom(bool custom) { return item->setCustom(custom), *this; }
    ItemBuilder& Highlighted(bool on) { return item->setHighlighted(on), *this; }
    // The one value serves as keys, text and group alike, and each call adds a further action to
    // the item.
    ItemBuilder& Action(MToolbarItemAction::Type type, const QString& value = QString()) {
        auto action = QSharedPointer<MToolbarItemAction>::create(type);
        action->setKeys(value);
        action->setText(value);
        action->setGroup(value);
        item->addAction(action);
        return *this;
    }
    // Lets a builder stand directly in MakeToolbar's list; the item is shared, not copied, so
    // later builder calls still change it.
    operator QSharedPointer<MToolbarItem>() const { return item; }
};

inline ItemBuilder MakeItem(const QString& name,
                            MToolbarItem::ItemType type = MToolbarItem::ItemButton) {
    return ItemBuilder{QSharedPointer<MToolbarItem>::create(type, name)};
}

// A description whose items all sit, in order, in the layout of the given orientations.
inline QSharedPointer<MToolbarData> MakeToolbar(const QList<QSharedPointer<MToolbarItem>>& items,
                                                QList<M::Orientation> orientations = {
                                                    M::Landscape, M::Portrait}) {
    auto data = QSharedPointer<MToolbarData>::create();
    auto layout = QSharedPointer<MToolbarLayout>::create();
    for (const auto& item : items) {
        data->append(item);
        layout->append(item);
    }
    // Every orientation given gets the same layout object, not one of its own.
    for (M::Orientation orientation : orientations) {
        data->setLayout(orientation, layout);
    }
    return data;
}

// Collects the warnings Qt's message output writes while it lives.
class WarningLog {
public:
    WarningLog() : previous_(qInstallMessageHandler(&WarningLog::Handle)) { Lines().clear(); }
    ~WarningLog() { qInstallMessageHandler(previous_); }
    WarningLog(const WarningLog&) = delete;
    WarningLog& operator=(const WarningLog&) = delete;
    QStringList lines() const { return Lines(); }

private:
    static QStringList& Lines() {
        // Static, because Qt takes a plain function as handler, with no object to pass along.
        static QStringList lines;
        return lines;
    }
    static void Handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
        // Other message types are dropped, as the previous handler is not called.
        if (type == QtWarningMsg || type == QtCriticalMsg) {
            Lines().append(message);
        }
    }
    QtMessageHandler previous_;
};

}  // namespace zorvo
