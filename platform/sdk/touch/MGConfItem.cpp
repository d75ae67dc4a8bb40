/*
 * Holds settings in one in-memory store that all items share; an item has only its key and looks
 * the value up on each read. The first read or change loads the file named by the environment, and
 * set and unset then change memory only. Changes go through Tell, which emits valueChanged on each
 * registered item with that key, the changing item included.
 */
#include "platform/sdk/touch/MGConfItem.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTextStream>

namespace {

struct Store {
    bool loaded = false;
    QHash<QString, QVariant> values;
    QList<MGConfItem*> items;
};

Store& TheStore() {
    static Store store;
    return store;
}

void Load(Store& store) {
    // Set before reading, so a missing or unreadable file is not tried again on each access.
    store.loaded = true;
    const QString name = qEnvironmentVariable("ZORVO_GCONF");
    if (name.isEmpty()) {
        return;
    }
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning("MGConfItem: cannot read %s: %s", qPrintable(name),
                 qPrintable(file.errorString()));
        return;
    }
    QTextStream in(&file);
    in.setCodec("UTF-8");
    int number = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        ++number;
        if (line.isEmpty() || line.startsWith('#')) {
            continue;
        }
        const int equals = line.indexOf('=');
        // Only the first equals sign splits: "a=b=c" gives key "a" and text "b=c". A line without
        // one, or starting with one, gets an empty key and is skipped below.
        const QString key = equals > 0 ? line.left(equals).trimmed() : QString();
        const QString text = line.mid(equals + 1).trimmed();
        if (key.isEmpty() || (text.startsWith('[') != text.endsWith(']'))) {
            qWarning("MGConfItem: %s:%d: not \"key=value\", skipped", qPrintable(name), number);
            continue;
        }
        // A key that occurs twice keeps its last value.
        store.values.insert(key, MGConfItem::parseValue(text));
    }
}

Store& LoadedStore() {
    Store& store = TheStore();
    if (!store.loaded) {
        Load(store);
    }
    return store;
}

void Tell(const QString& key) {
    for (MGConfItem* item : TheStore().items) {
        if (item->key() == key) {
            emit item->valueChanged();
        }
    }
}

}  // namespace

MGConfItem::MGConfItem(const QString& key, QObject* parent) : QObject(parent), key_(key) {
    TheStore().items.append(this);
}

MGConfItem::~MGConfItem() {
    // Tell walks this list, so an item must leave it before it is gone.
    TheStore().items.removeOne(this);
}

QVariant MGConfItem::value() const {
    return LoadedStore().values.value(key_);
}

QVariant MGConfItem::value(const QVariant& defaultValue) const {
    return LoadedStore().values.value(key_, defaultValue);
}

void MGConfItem::set(const QVariant& value) {
    Store& store = LoadedStore();
    // A missing key reads as an invalid QVariant, so contains is needed to store such a value the
    // first time.
    if (store.values.value(key_) == value && store.values.contains(key_)) {
        return;
    }
    store.values.insert(key_, value);
    Tell(key_);
}

void MGConfItem::unset() {
    if (LoadedStore().values.remove(key_) > 0) {
        Tell(key_);
    }
}

QVariant MGConfItem::parseValue(const QString& text) {
    if (text == QLatin1String("true") || text == QLatin1String("false")) {
        return text == QLatin1String("true");
    }
    // "[a, b]" gives the strings "a" and "b" and "[]" an empty list; parts are not parsed further,
    // so "[1]" holds the string "1".
    if (text.startsWith('[') && text.endsWith(']')) {
        QStringList list;
        const QString inner = text.mid(1, text.size() - 2).trimmed();
        if (!inner.isEmpty()) {
            for (const QString& part : inner.split(',')) {
                list << part.trimmed();
            }
        }
        return list;
    }
    bool whole = false;
    // "42" becomes an int, while "4x" or a number too large for int stays a string.
    const int number = text.toInt(&whole);
    if (whole) {
        return number;
    }
    return text;
}

void MGConfItem::reloadStore() {
    Store& store = TheStore();
    // Drops values made by set as well; no valueChanged is emitted, but the next read sees the
    // reloaded store.
    store.values.clear();
    Load(store);
}
