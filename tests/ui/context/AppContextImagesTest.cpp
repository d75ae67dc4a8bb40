/*
 * Loads pictures by name from the image folder of a context started without UI. Tests write small
 * PNG and SVG files, ask the context for a bitmap with a size, a scale mode, flags and a file
 * type, and then compare size, centre colour or identity. Identity shows whether the cache
 * answered or a new load took place. Tests of scaling switch the cache off, because it would
 * return the bitmap of an earlier mode.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/ui/StartedAppContextTest.h"
#include "ui/graphics/Bitmap.h"
#include "ui/graphics/ImageCache.h"

namespace {

// A drawing of 20 x 10 filled blue.
const char kBlueSvg[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10' viewBox='0 0 20 10'>"
    "<rect width='20' height='10' fill='#0000ff'/></svg>";

// A started context without UI whose image folder holds what the test writes.
class AppContextImagesTest : public zorvo::test::StartedAppContextTest {
protected:
    void Start(const std::string& settings = std::string()) {
        StartedAppContextTest::Start(settings);
        // A failed ASSERT in the base Start returns only from that function, so the failure has to
        // be looked for here before the folder is used.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(QDir().mkpath(context->GetImageFolder()));
    }
    std::string ImagePath(const std::string& file) const {
        return QDir(context->GetImageFolder()).absoluteFilePath(QString::fromStdString(file))
            .toStdString();
    }
    void WritePng(const std::string& name, int width, int height, const QColor& colour) const {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(QString::fromStdString(ImagePath(name + ".png")), "PNG"));
    }
    void WriteSvg(const std::string& name, const std::string& text = kBlueSvg) const {
        TempDir::WriteAt(ImagePath(name + ".svg"), text);
    }
    // A bitmap may hold a pixmap or an image, depending on the flags it was loaded with; both are
    // brought to a QImage. The centre is sampled because it lies inside the fill and away from
    // scaled edges.
    static QColor CentreOf(const RefPtr<ZvBitmap>& bitmap) {
        QImage image = bitmap->HasPixmap() ? bitmap->GetPixmap().toImage() : bitmap->GetImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }
};

// The colour tells which file was used: blue for the drawing, red for the raster file. Mode 1 fits
// into 80 by 40, so the 20 by 10 drawing grows fourfold while the square PNG stays at 40 by 40.
// The first row comes back at the end to show that the PNG loads did not displace the cached
// drawing.
TEST_F(AppContextImagesTest, ADrawingComesBeforeTheRasterFileUnlessAFileTypeIsAsked) {
    Start();
    WriteSvg("glow");
    WritePng("glow", 40, 40, Qt::red);
    struct Case {
        int flags;
        const char* extension;
        QSize size;
        QColor colour;
    };
    const std::vector<Case> cases = {
        {0, "", QSize(80, 40), Qt::blue},
        {0, "png", QSize(40, 40), Qt::red},
        {0, ".png", QSize(40, 40), Qt::red},
        {0, "", QSize(80, 40), Qt::blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + " '" + c.extension + "'");
        // Asked one after the other at the same size: the file type keeps them apart in the cache.
        const RefPtr<ZvBitmap> bitmap =
            context->GetBitmap("glow", QSize(80, 40), 1, c.flags, c.extension);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->GetSize(), c.size);
        EXPECT_EQ(CentreOf(bitmap), c.colour);
    }
}

// A 40 by 40 picture is asked for at 80 by 40. Mode 0 stretches to exactly that; mode 1 keeps the
// proportions inside it, at 40 by 40; mode 2 keeps them while covering it, at 80 by 80. Mode 3 and
// the unknown mode 9 give the stretched size.
TEST_F(AppContextImagesTest, ARasterPictureIsScaledByTheModeAsImageAndAsPixmap) {
    Start("cache.loaded.images.enabled=false\n");
    WritePng("key", 40, 40, Qt::green);
    const std::vector<std::pair<int, QSize>> cases = {
        {0, QSize(80, 40)}, {1, QSize(40, 40)}, {2, QSize(80, 80)},
        {3, QSize(80, 40)}, {9, QSize(80, 40)},
    };
    // Flag 1 asks for a pixmap instead of an image, and the sizes have to agree in both forms.
    for (const int flags : {0, 1}) {
        for (const auto& [mode, size] : cases) {
            SCOPED_TRACE("flags " + std::to_string(flags) + " mode " + std::to_string(mode));
            const RefPtr<ZvBitmap> bitmap = context->GetBitmap("key", QSize(80, 40), mode, flags, "");
            ASSERT_TRUE(bitmap);
            EXPECT_EQ(bitmap->GetSize(), size);
        }
        // No size: the file's own.
        EXPECT_EQ(context->GetBitmapUnscaled("key", flags, "")->GetSize(), QSize(40, 40));
    }
}

// The box is 60 by 40, three times the drawing's width and four times its height. Mode 1 takes the
// smaller factor and gives 60 by 30, mode 2 the larger and gives 80 by 40, and mode 3 fills the
// box. Mode 0 differs from raster files: the drawing keeps its own 20 by 10.
TEST_F(AppContextImagesTest, ADrawingIsSizedByTheFit) {
    Start("cache.loaded.images.enabled=false\n");
    WriteSvg("star");
    const std::vector<std::pair<int, QSize>> cases = {
        {0, QSize(20, 10)}, {1, QSize(60, 30)}, {2, QSize(80, 40)}, {3, QSize(60, 40)},
    };
    for (const auto& [mode, size] : cases) {
        SCOPED_TRACE(mode);
        const RefPtr<ZvBitmap> bitmap = context->GetBitmap("star", QSize(60, 40), mode, 0, "");
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->GetSize(), size);
        EXPECT_EQ(bitmap->GetImage().format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(CentreOf(bitmap), QColor(Qt::blue));
        const RefPtr<ZvBitmap> pixmap = context->GetBitmap("star", QSize(60, 40), mode, 1, "");
        ASSERT_TRUE(pixmap);
        EXPECT_TRUE(pixmap->HasPixmap());
        EXPECT_EQ(pixmap->GetSize(), size);
    }
    EXPECT_EQ(context->GetBitmapUnscaled("star", 0, "")->GetSize(), QSize(20, 10));
}

TEST_F(AppContextImagesTest, ADrawingThatDoesNotParseFallsBackToTheRasterFile) {
    Start();
    // The text ends inside the opening tag, so it is not valid XML. A default QSize asks for no
    // particular size, and the PNG comes back at its own 30 by 30.
    WriteSvg("broken", "<svg xmlns='http://www.w3.org/2000/svg' width='20'");
    WritePng("broken", 30, 30, Qt::red);
    const RefPtr<ZvBitmap> bitmap = context->GetBitmap("broken", QSize(), 0, 0, "");
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->GetSize(), QSize(30, 30));
    EXPECT_EQ(CentreOf(bitmap), QColor(Qt::red));
}

TEST_F(AppContextImagesTest, TheCacheLoadsANameAndSizeOnce) {
    Start();
    WritePng("key", 40, 40, Qt::green);
    const RefPtr<ZvBitmap> first = context->GetBitmap("key", QSize(20, 20), 0, 0, "");
    ASSERT_TRUE(first);
    // The mode is not part of the cache key: mode 3 gets the bitmap that was loaded with mode 0.
    // Only a different size leads to a second entry.
    EXPECT_EQ(context->GetBitmap("key", QSize(20, 20), 3, 0, "").Get(), first.Get());
    EXPECT_EQ(context->FindCachedBitmap("key", QSize(20, 20)).Get(), first.Get());
    const RefPtr<ZvBitmap> other = context->GetBitmap("key", QSize(10, 10), 0, 0, "");
    EXPECT_NE(other.Get(), first.Get());
    EXPECT_EQ(context->GetImageCache()->GetCount(), 2);
    // Kept out of the cache: a new load every time, the cache untouched.
    const RefPtr<ZvBitmap> a = context->GetBitmap("key", QSize(30, 30), 0, 2, "");
    const RefPtr<ZvBitmap> b = context->GetBitmap("key", QSize(30, 30), 0, 2, "");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(context->GetImageCache()->GetCount(), 2);
}

// The same request twice gives two bitmaps, and the cache object itself is absent, so callers have
// to check GetImageCache for null.
TEST_F(AppContextImagesTest, WithCachingOffNothingIsKept) {
    Start("cache.loaded.images.enabled=false\n");
    WritePng("key", 40, 40, Qt::green);
    const RefPtr<ZvBitmap> a = context->GetBitmap("key", QSize(20, 20), 0, 0, "");
    const RefPtr<ZvBitmap> b = context->GetBitmap("key", QSize(20, 20), 0, 0, "");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_FALSE(context->GetImageCache());
    EXPECT_FALSE(context->FindCachedBitmap("key", QSize(20, 20)));
}

// Without a setting the capacity is 1572864 bytes, which is 1536 times 1024. A negative number
// becomes 0, while a text that is no number falls back to the default.
TEST_F(AppContextImagesTest, TheCacheCapacityComesFromTheConfiguration) {
    for (const auto& [text, capacity] : std::vector<std::pair<std::string, int>>{
             {"", 1572864}, {"cache.loaded.images.bytes=4096\n", 4096},
             {"cache.loaded.images.bytes=-5\n", 0}, {"cache.loaded.images.bytes=lots\n", 1572864}}) {
        SCOPED_TRACE(text);
        Start(text);
        ASSERT_TRUE(context->GetImageCache());
        EXPECT_EQ(context->GetImageCache()->GetCapacity(), capacity);
        context->Shutdown();
        context = nullptr;
    }
}

// A failed load leaves no entry behind, neither as image nor as pixmap. If the miss were
// remembered, the file written afterwards would not be found.
TEST_F(AppContextImagesTest, AMissingPictureIsNullAndTriedAgainLater) {
    Start();
    EXPECT_FALSE(context->GetBitmap("late", QSize(20, 20), 0, 0, ""));
    EXPECT_FALSE(context->GetBitmap("late", QSize(20, 20), 0, 1, ""));
    // Accepts either an absent cache or an empty one, since no load has succeeded yet.
    EXPECT_EQ(context->GetImageCache() ? context->GetImageCache()->GetCount() : 0, 0);
    WritePng("late", 20, 20, Qt::red);
    EXPECT_TRUE(context->GetBitmap("late", QSize(20, 20), 0, 0, ""));
}

// A point is 1/72 inch, so 160 pixels at 160 dpi are one inch and 72 points, and at 96 dpi they
// are 160 / 96 * 72 = 120. A resolution of 0 has to give 0 instead of dividing by it.
TEST_F(AppContextImagesTest, PixelsBecomePointsByTheScreensResolution) {
    for (const auto& [dpi, points] : std::vector<std::pair<int, int>>{{0, 0}, {160, 72}, {96, 120}}) {
        SCOPED_TRACE(dpi);
        // Prepare is used in place of Start because the layout context with the test's screen must
        // be set before Init.
        Prepare("choice.max.items=50\n");
        ZvScreenSpec screen;
        screen.rect = ZVRect{0, 0, 480, 800};
        screen.dpiX = dpi;
        screen.dpiY = dpi;
        context->layoutContext = new ZvLayoutContextDesktop(screen);
        ASSERT_EQ(context->Init(false), 0);
        EXPECT_EQ(context->PixelsToPoints(160), points);
        context->Shutdown();
        context = nullptr;
    }
}

}  // namespace
