#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include "platform/sdk/Namespace.h"

// An action of a toolbar button, run in list order when it is pressed.
class MToolbarItemAction {
public:
    enum Type {
        Unknown = 0,
        SendKeySequence = 1,
        SendString = 2,
        SendCommand = 3,
        Copy = 4,
        Paste = 5,
        ShowGroup = 6,
        HideGroup = 7,
        Close = 8,
    };

    explicit MToolbarItemAction(Type type) : type_(type) {}
    Type type() const { return type_; }
    QString keys() const { return keys_; }
    void setKeys(const QString& keys) { keys_ = keys; }
    QString text() const { return text_; }
    void setText(const QString& text) { text_ = text; }
    QString command() const { return command_; }
    void setCommand(const QString& command) { command_ = command; }
    QString group() const { return group_; }
    void setGroup(const QString& group) { group_ = group; }

private:
    Type type_;
    QString keys_;
    QString text_;
    QString command_;
    QString group_;
};

// One button or label of an application's toolbar. Every change of a property is announced by
// propertyChanged with the property's name ("visible", "text", "pressed", ...).
class MToolbarItem : public QObject {
    Q_OBJECT
public:
    enum ItemType { ItemUnknown = 0, ItemButton = 1, ItemLabel = 2 };
    // Values of showOn and hideOn.
    enum VisibleType { VisibleUnknown = 0, VisibleWhenSelectingText = 1, VisibleAlways = 2 };

    MToolbarItem(ItemType type, const QString& name);
    ~MToolbarItem() override;

    ItemType type() const { return type_; }
    QString name() const { return name_; }

    QString group() const { return group_; }
    void setGroup(const QString& group);
    int showOn() const { return showOn_; }
    void setShowOn(int showOn);
    int hideOn() const { return hideOn_; }
    void setHideOn(int hideOn);
    Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment alignment);
    bool isVisible() const { return visible_; }
    // explicitly: the application asked for it (rather than a visibility rule).
    void setVisible(bool visible, bool explicitly = true);
    QString text() const { return text_; }
    void setText(const QString& text);
    QString textId() const { return textId_; }
    void setTextId(const QString& textId);
    QString icon() const { return icon_; }
    void setIcon(const QString& icon);
    QString iconId() const { return iconId_; }
    void setIconId(const QString& iconId);
    // The icon's size in percent of the button.
    int size() const { return size_; }
    void setSize(int size);
    bool toggle() const { return toggle_; }
    void setToggle(bool toggle);
    bool pressed() const { return pressed_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool highlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    bool isCustom() const { return custom_; }
    void setCustom(bool custom);

    QList<QSharedPointer<MToolbarItemAction>> actions() const { return actions_; }
    void addAction(const QSharedPointer<MToolbarItemAction>& action);

public slots:
    void setPressed(bool pressed);

signals:
    void propertyChanged(const QString& property);

private:
    template <typename T>
    void Change(T& field, const T& value, const char* property);

    ItemType type_;
    QString name_;
    QString group_;
    int showOn_ = VisibleUnknown;
    int hideOn_ = VisibleUnknown;
    Qt::Alignment alignment_ = Qt::AlignHCenter;
    bool visible_ = true;
    QString text_;
    QString textId_;
    QString icon_;
    QString iconId_;
    int size_ = 100;
    bool toggle_ = false;
    bool pressed_ = false;
    bool enabled_ = true;
    bool highlighted_ = false;
    bool custom_ = true;
    QList<QSharedPointer<MToolbarItemAction>> actions_;
};

// The items of one orientation, in the order they are laid out.
class MToolbarLayout {
public:
    QList<QSharedPointer<MToolbarItem>> items() const { return items_; }
    void append(const QSharedPointer<MToolbarItem>& item) { items_.append(item); }

private:
    QList<QSharedPointer<MToolbarItem>> items_;
};

// An application's toolbar: its items and a layout per orientation.
class MToolbarData {
public:
    QList<QSharedPointer<MToolbarItem>> items() const { return items_; }
    // Null when the item is not there.
    QSharedPointer<MToolbarItem> item(const QString& name) const;
    void append(const QSharedPointer<MToolbarItem>& item) { items_.append(item); }
    // Null when the toolbar has no layout for the orientation.
    QSharedPointer<const MToolbarLayout> layout(M::Orientation orientation) const;
    void setLayout(M::Orientation orientation, const QSharedPointer<const MToolbarLayout>& layout);
    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }

    // A toolbar from a JSON file (our own format):
    //   {"visible": true,
    //    "items": [{"name": "copy", "type": "button" | "label", "text": "Copy", "textId": "",
    //               "icon": "", "iconId": "", "size": 100, "group": "", "alignment": "left" |
    //               "right" | "center", "showOn": "always" | "selection" | "never", "hideOn": ...,
    //               "visible": true, "toggle": false, "pressed": false, "enabled": true,
    //               "highlighted": false, "custom": true,
    //               "actions": [{"type": "keys", "keys": "Ctrl+C"}, {"type": "string", "text":
    //                           "x"}, {"type": "command", "command": "..."}, {"type": "copy"},
    //                           {"type": "paste"}, {"type": "showGroup", "group": "g"},
    //                           {"type": "hideGroup", "group": "g"}, {"type": "close"}]}],
    //    "landscape": ["copy", ...], "portrait": [...]}
    // Every key but an item's "name" and "type" and an action's "type" may be left out. A file
    // that cannot be read or is not that gives null, and error says "FILE:OFFSET: what" with the
    // byte offset where reading stopped.
    static QSharedPointer<MToolbarData> loadJson(const QString& fileName, QString* error);

private:
    QList<QSharedPointer<MToolbarItem>> items_;
    QMap<int, QSharedPointer<const MToolbarLayout>> layouts_;
    bool visible_ = true;
};
