/*
 * Fills a bitmap cache that is bounded by the total byte count of its entries, then uses lookups,
 * counts and totals to see which entries were dropped. Costing supplies bitmaps of an exact cost,
 * so each eviction can be worked out by hand. Insert returns true when the new entry was kept, and
 * a successful Find also renews the entry's place in the order of eviction.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "ui/graphics/ImageCache.h"

namespace {

// A bitmap whose byte count is the cost (an 8-bit image of cost pixels in one row, its rows
// 32-bit aligned: costs are multiples of 4).
RefPtr<ZvBitmap> Costing(int cost) {
    QImage image(cost, 1, QImage::Format_Grayscale8);
    image.fill(0);
    RefPtr<ZvBitmap> bitmap(new ZvBitmap(image));
    // Guards the multiple of 4: a cost of 6 would be padded to 8 bytes and fail here.
    EXPECT_EQ(bitmap->GetByteCount(), cost);
    return bitmap;
}

TEST(ImageCacheTest, KeysNameTheSizeWhenItHasOne) {
    // An integer size with a side that is not positive is left out of the key, but the real form
    // writes even 0,0. Real numbers appear without trailing zeros, so 40.0 gives the same text as
    // the integer 40.
    const struct {
        const char* name;
        QString key;
        QString expected;
    } rows[] = {
        {"no width", ZvImageCache::MakeKey("a.png", QSize(0, 30)), "a.png"},
        {"no height", ZvImageCache::MakeKey("a.png", QSize(40, -1)), "a.png"},
        {"size", ZvImageCache::MakeKey("a.png", QSize(40, 30)), "a.png:40,30"},
        {"real size", ZvImageCache::MakeKey("a.png", 40.0f, 30.25f), "a.png:40,30.25"},
        {"real half", ZvImageCache::MakeKey("a.png", 40.5f, 30.0f), "a.png:40.5,30"},
        {"real zero", ZvImageCache::MakeKey("a.png", 0.0f, 0.0f), "a.png:0,0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.key, row.expected);
    }
}

TEST(ImageCacheTest, TheSizedFormsUseTheKeys) {
    ZvImageCache cache(1000);
    const RefPtr<ZvBitmap> bitmap = Costing(8);
    EXPECT_TRUE(cache.Insert("key.png", QSize(40, 30), bitmap));
    // The sized forms only build a key, so the plain string finds the same entry.
    EXPECT_EQ(cache.Find("key.png:40,30"), bitmap);
    EXPECT_EQ(cache.Find("key.png", QSizeF(40, 30)), bitmap);
    // With no width the key is the bare "key.png", under which nothing was inserted.
    EXPECT_FALSE(cache.Find("key.png", QSize(0, 30)));
    EXPECT_TRUE(cache.Insert("key.png", QSizeF(1.5, 2), bitmap));
    EXPECT_EQ(cache.Find("key.png:1.5,2"), bitmap);
}

TEST(ImageCacheTest, TheLeastRecentlyUsedGoFirst) {
    {
        SCOPED_TRACE("60 then 52 in 100");
        ZvImageCache cache(100);
        EXPECT_TRUE(cache.Insert("a", Costing(60)));
        // 60 + 52 = 112 exceeds 100, so the older entry goes and 52 remains.
        EXPECT_TRUE(cache.Insert("b", Costing(52)));
        EXPECT_FALSE(cache.Find("a"));
        EXPECT_TRUE(cache.Find("b"));
        EXPECT_EQ(cache.GetTotalCost(), 52);
    }
    {
        SCOPED_TRACE("a find makes an entry recent");
        ZvImageCache cache(100);
        cache.Insert("sixty", Costing(60));
        cache.Insert("thirty", Costing(32));
        // This lookup makes "thirty" the oldest. Adding 20 to 92 gives 112, so "thirty" is evicted
        // and 80 remains.
        EXPECT_TRUE(cache.Find("sixty"));
        EXPECT_TRUE(cache.Insert("twenty", Costing(20)));
        EXPECT_TRUE(cache.Find("sixty"));
        EXPECT_FALSE(cache.Find("thirty"));
        EXPECT_TRUE(cache.Find("twenty"));
        EXPECT_EQ(cache.GetCount(), 2);
    }
    {
        SCOPED_TRACE("replacing a key loses its place");
        ZvImageCache cache(100);
        cache.Insert("first", Costing(40));
        cache.Insert("second", Costing(40));
        // The replacement leaves the total at 80 and makes "second" the oldest, so the next
        // insert, reaching 120, evicts that one.
        cache.Insert("first", Costing(40));
        cache.Insert("third", Costing(40));
        EXPECT_FALSE(cache.Find("second"));
        EXPECT_TRUE(cache.Find("first"));
    }
}

TEST(ImageCacheTest, AnInsertBeyondTheCapacityKeepsNothingAndDropsTheKeysEntry) {
    ZvImageCache cache(100);
    cache.Insert("other", Costing(20));
    cache.Insert("same", Costing(20));
    const RefPtr<ZvBitmap> big = Costing(200);
    // The old entry under the key goes even though the new bitmap is refused, so a lookup cannot
    // return an outdated image. Other entries are not evicted for a bitmap that could not fit
    // anyway.
    EXPECT_FALSE(cache.Insert("same", big));
    EXPECT_FALSE(cache.Find("same"));
    EXPECT_TRUE(cache.Find("other"));
    EXPECT_EQ(cache.GetCount(), 1);
    EXPECT_EQ(cache.GetTotalCost(), 20);
    // The caller still holds its bitmap.
    EXPECT_EQ(big->GetByteCount(), 200);
}

TEST(ImageCacheTest, ANegativeCapacityKeepsOnlyFreeBitmaps) {
    ZvImageCache cache(-5);
    EXPECT_EQ(cache.GetCapacity(), 0);
    EXPECT_FALSE(cache.Insert("costs", Costing(4)));
    // A bitmap of a null image has no bytes and so fits into a capacity of 0.
    EXPECT_TRUE(cache.Insert("free", RefPtr<ZvBitmap>(new ZvBitmap(QImage()))));
    EXPECT_EQ(cache.GetCount(), 1);
}

// Counts its destructions.
class CountedBitmap : public ZvBitmap {
public:
    CountedBitmap(const QImage& image, int& destroyed) : ZvBitmap(image), destroyed(destroyed) {}
    ~CountedBitmap() override { ++destroyed; }

private:
    // Refers to the test's local counter, which must outlive the bitmaps.
    int& destroyed;
};

TEST(ImageCacheTest, EvictionReleasesOnlyTheCachesReference) {
    int destroyed = 0;
    QImage image(40, 1, QImage::Format_Grayscale8);
    image.fill(0);
    RefPtr<ZvBitmap> held(new CountedBitmap(image, destroyed));
    {
        ZvImageCache cache(100);
        cache.Insert("held", held);
        cache.Insert("dropped", RefPtr<ZvBitmap>(new CountedBitmap(image, destroyed)));
        EXPECT_EQ(destroyed, 0);
        // The two entries cost 40 each; even with one gone, 140 would exceed 100, so both leave.
        // Only "dropped" is destroyed, as the test still holds the other.
        cache.Insert("evicts both", Costing(100));
        EXPECT_EQ(cache.GetCount(), 1);
        EXPECT_EQ(destroyed, 1);
    }
    // The end of the cache must not release "held" a second time.
    EXPECT_EQ(destroyed, 1);
    held.Release();
    EXPECT_EQ(destroyed, 2);
}

}  // namespace
