/*
 * Checks a bitmap that can hold an image, a pixmap or both: what it reports as bytes and size, how
 * converting adds a pixmap and may drop the image, and how scaling works on the image alone.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "ui/graphics/Bitmap.h"

namespace {

QImage Picture(int width, int height, QRgb color = 0xFF336699) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

TEST(BitmapTest, ByteCountAddsTheFormsItHolds) {
    const QImage image = Picture(10, 4);
    const QPixmap pixmap = QPixmap::fromImage(image);
    const int imageBytes = 10 * 4 * 4;
    // The image takes 10 * 4 * 4 = 160 bytes. A pixmap's depth depends on the platform, so it is
    // read from the pixmap: 32 bits give 160 as well, and 320 for both forms.
    const int pixmapBytes = 10 * 4 * pixmap.depth() / 8;
    RefPtr<ZvBitmap> both(new ZvBitmap(image));
    both->ConvertToPixmap(false);
    const struct {
        const char* name;
        RefPtr<ZvBitmap> bitmap;
        int bytes;
        QSize size;
    } rows[] = {
        {"image", new ZvBitmap(image), imageBytes, {10, 4}},
        {"pixmap", new ZvBitmap(pixmap), pixmapBytes, {10, 4}},
        {"both", both, imageBytes + pixmapBytes, {10, 4}},
        {"none", new ZvBitmap(QImage()), 0, {0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.bitmap->GetByteCount(), row.bytes);
        EXPECT_EQ(row.bitmap->GetSize(), row.size);
    }
    // isNull holds for 0 by 0 only, not for a default QSize, which is -1 by -1.
    EXPECT_TRUE(ZvBitmap(QImage()).GetSize().isNull());
}

TEST(BitmapTest, ConvertToPixmapKeepsAPixmapItHasAndDropsTheImageOnlyWhenAsked) {
    const QPixmap original = QPixmap::fromImage(Picture(4, 4, 0xFFFF0000));
    ZvBitmap bitmap(original);
    bitmap.ConvertToPixmap(false);
    // An equal cache key means the same pixmap, not a converted copy.
    EXPECT_EQ(bitmap.GetPixmap().cacheKey(), original.cacheKey());
    EXPECT_TRUE(bitmap.GetImage().isNull());

    ZvBitmap loaded(Picture(5, 2));
    loaded.ConvertToPixmap(true);
    EXPECT_TRUE(loaded.HasPixmap());
    EXPECT_TRUE(loaded.GetImage().isNull());
    EXPECT_EQ(loaded.GetSize(), QSize(5, 2));
    EXPECT_EQ(loaded.GetPixmap().toImage().pixel(1, 1), 0xFF336699u);
}

TEST(BitmapTest, ScalingIgnoresTheAspectDropsThePixmapAndNeedsAnImage) {
    ZvBitmap scaled(Picture(40, 40), QSize(80, 20));
    EXPECT_EQ(scaled.GetSize(), QSize(80, 20));

    ZvBitmap both(Picture(6, 3));
    both.ConvertToPixmap(false);
    ASSERT_TRUE(both.HasPixmap());
    both.ScaleImage(QSize(12, 9));
    // The pixmap still showed the old 6 by 3 picture, so it goes and the size comes from the
    // scaled image.
    EXPECT_FALSE(both.HasPixmap());
    EXPECT_EQ(both.GetSize(), QSize(12, 9));

    const QPixmap pixmap = QPixmap::fromImage(Picture(8, 8));
    ZvBitmap pixmapOnly(pixmap);
    pixmapOnly.ScaleImage(QSize(2, 2));
    EXPECT_TRUE(pixmapOnly.HasPixmap());
    EXPECT_EQ(pixmapOnly.GetSize(), QSize(8, 8));
}

}  // namespace
