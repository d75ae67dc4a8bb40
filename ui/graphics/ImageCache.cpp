/*
 * Keeps bitmaps in a QCache with byte counts as costs. The name-and-size forms of Find and Insert
 * build a key text and pass it to the plain-key forms, so an entry is found again only under
 * exactly the same text.
 */
#include "ui/graphics/ImageCache.h"

#include <algorithm>

ZvImageCache::ZvImageCache(int capacity) : entries(std::max(capacity, 0)) {}

QString ZvImageCache::MakeKey(const QString& name, const QSize& size) {
    if (size.width() <= 0 || size.height() <= 0) {
        return name;
    }
    return QStringLiteral("%1:%2,%3").arg(name).arg(size.width()).arg(size.height());
}

QString ZvImageCache::MakeKey(const QString& name, float width, float height) {
    // 40.5 is written "40.5", but 1000000 becomes "1e+06", which differs from the QSize key
    // "1000000".
    return QStringLiteral("%1:%2,%3")
        .arg(name)
        .arg(double(width), 0, 'g', 6)
        .arg(double(height), 0, 'g', 6);
}

RefPtr<ZvBitmap> ZvImageCache::Find(const QString& key) {
    // The pointer belongs to the cache and can dangle after a later insert, so a counted copy is
    // returned.
    const RefPtr<ZvBitmap>* entry = entries.object(key);
    return entry != nullptr ? *entry : RefPtr<ZvBitmap>();
}

RefPtr<ZvBitmap> ZvImageCache::Find(const QString& name, const QSize& size) {
    return Find(MakeKey(name, size));
}

RefPtr<ZvBitmap> ZvImageCache::Find(const QString& name, const QSizeF& size) {
    return Find(MakeKey(name, float(size.width()), float(size.height())));
}

bool ZvImageCache::Insert(const QString& key, const RefPtr<ZvBitmap>& bitmap) {
    const int cost = bitmap ? bitmap->GetByteCount() : 0;
    // QCache removes the key's entry first and deletes what it cannot keep.
    return entries.insert(key, new RefPtr<ZvBitmap>(bitmap), cost);
}

bool ZvImageCache::Insert(const QString& name, const QSize& size, const RefPtr<ZvBitmap>& bitmap) {
    return Insert(MakeKey(name, size), bitmap);
}

bool ZvImageCache::Insert(const QString& name, const QSizeF& size, const RefPtr<ZvBitmap>& bitmap) {
    return Insert(MakeKey(name, float(size.width()), float(size.height())), bitmap);
}
