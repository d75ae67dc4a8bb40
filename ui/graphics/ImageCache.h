#pragma once

#include <QCache>
#include <QSize>
#include <QSizeF>
#include <QString>

#include "ui/graphics/Bitmap.h"
#include "ui/runtime/RefCounted.h"

// Loaded bitmaps by key (a name with the requested size), bounded by their memory: the cost of an
// entry is its bitmap's byte count when it was inserted, and the least recently used entries go
// first. The cache holds one reference per entry; a bitmap it drops lives on with its other
// holders. UI thread only.
class ZvImageCache : public RefCounted {
public:
    // Capacity in bytes; a negative one counts as 0 (only bitmaps of cost 0 are kept).
    explicit ZvImageCache(int capacity);

    // The name alone when the width or the height is below 1, else "name:width,height".
    static QString MakeKey(const QString& name, const QSize& size);
    // Always "name:width,height", both numbers with 6 significant digits ("a.png:40.5,30").
    static QString MakeKey(const QString& name, float width, float height);

    // A new reference to the key's bitmap, which becomes the most recently used; null on a miss.
    RefPtr<ZvBitmap> Find(const QString& key);
    RefPtr<ZvBitmap> Find(const QString& name, const QSize& size);
    RefPtr<ZvBitmap> Find(const QString& name, const QSizeF& size);
    // Replaces the key's entry, evicting the least recently used entries until the bitmap fits.
    // False when it costs more than the capacity: it is not kept, and the key's old entry is gone
    // all the same. The caller's reference is untouched either way.
    bool Insert(const QString& key, const RefPtr<ZvBitmap>& bitmap);
    bool Insert(const QString& name, const QSize& size, const RefPtr<ZvBitmap>& bitmap);
    bool Insert(const QString& name, const QSizeF& size, const RefPtr<ZvBitmap>& bitmap);

    int GetCount() const { return entries.count(); }
    int GetCapacity() const { return entries.maxCost(); }
    // The costs of the entries kept.
    int GetTotalCost() const { return entries.totalCost(); }

private:
    QCache<QString, RefPtr<ZvBitmap>> entries;
};
