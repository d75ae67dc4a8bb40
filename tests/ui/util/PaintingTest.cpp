/*
 * Paints with the helpers of ui/util/Painting.h onto small images and checks single pixels or the
 * painted area. Canvas gives a transparent image and Painted measures what is no longer
 * transparent, so paint outside the expected rectangle shows up as a larger area. The second half
 * covers the helpers that make a new image from a source: grey, silhouette and colourised.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "ui/util/Painting.h"

namespace {

// A transparent canvas to paint on.
QImage Canvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so without the fill Painted would measure leftovers.
    image.fill(Qt::transparent);
    return image;
}

// The rectangle of the canvas's painted (not transparent) pixels.
QRect Painted(const QImage& image) {
    // Starts as a null rectangle, which uniting ignores. An untouched canvas therefore gives a
    // null rectangle, not one at 0, 0.
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) {
                area |= QRect(x, y, 1, 1);
            }
        }
    }
    return area;
}

TEST(PaintingTest, FillEdgeStripCutsEachSideOffTheRect) {
    // Each row holds the strip to be painted and what remains of a 10 x 10 rectangle after 2 is
    // cut off. Left paints x 0 to 1 and leaves x 2 with a width of 8. A side beyond 3 paints the
    // whole rectangle and cuts nothing.
    const struct {
        const char* name;
        int side;
        QRect strip;
        QRectF rest;
    } rows[] = {
        {"left", 0, {0, 0, 2, 10}, {2, 0, 8, 10}},
        {"right", 1, {8, 0, 2, 10}, {0, 0, 8, 10}},
        {"top", 2, {0, 0, 10, 2}, {0, 2, 10, 8}},
        {"bottom", 3, {0, 8, 10, 2}, {0, 0, 10, 8}},
        {"other side", 4, {0, 0, 10, 10}, {0, 0, 10, 10}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The canvas is 2 larger than the rectangle, so paint past the right or bottom edge would
        // be seen.
        QImage image = Canvas(12, 12);
        QPainter painter(&image);
        // A helper that outlined with the painter's current pen would turn the strip's corner red
        // instead of blue.
        painter.setPen(Qt::red);
        QRectF rect(0, 0, 10, 10);
        FillEdgeStrip(&painter, rect, row.side, 2, Qt::blue);
        painter.end();
        EXPECT_EQ(rect, row.rest);
        EXPECT_EQ(Painted(image), row.strip);
        EXPECT_EQ(image.pixel(row.strip.topLeft()), QColor(Qt::blue).rgba());
    }
}

TEST(PaintingTest, FillEdgeStripsDrawABorderSideBySide) {
    QImage image = Canvas(10, 10);
    QPainter painter(&image);
    QRectF rect(0, 0, 10, 10);
    // rect carries over from call to call, each strip starting where the last left off. Left and
    // right cut the width from 10 to 8, so top and bottom are only 8 wide and no corner is painted
    // twice.
    for (int side = 0; side < 4; ++side) {
        FillEdgeStrip(&painter, rect, side, 1, Qt::green);
    }
    painter.end();
    EXPECT_EQ(rect, QRectF(1, 1, 8, 8));
    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 0);
    EXPECT_EQ(image.pixel(0, 0), QColor(Qt::green).rgba());
    EXPECT_EQ(image.pixel(9, 9), QColor(Qt::green).rgba());
}

TEST(PaintingTest, FillRectOrLineDrawsThinRectanglesAsLines) {
    const struct {
        const char* name;
        QRectF rect;
        QRect painted;
    } rows[] = {
        {"one high", {1, 2, 6, 1}, {1, 2, 6, 1}},
        {"one wide", {3, 1, 1, 5}, {3, 1, 1, 5}},
        {"filled", {1, 1, 4, 3}, {1, 1, 4, 3}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QImage image = Canvas(10, 10);
        QPainter painter(&image);
        // With antialiasing on, a line not placed on pixel centres would spread into the next row
        // or column and enlarge the painted area.
        painter.setRenderHint(QPainter::Antialiasing, true);
        FillRectOrLine(&painter, row.rect, Qt::red);
        painter.end();
        EXPECT_EQ(Painted(image), row.painted);
    }
}

TEST(PaintingTest, DrawRoundedFrameKeepsItsPenInside) {
    QImage image = Canvas(30, 30);
    QPainter painter(&image);
    // The pen is 4 wide and Qt centres a pen on its path, so the path has to lie 2 inside the
    // rectangle. That puts black on columns 5 to 8 and white from 9 on.
    DrawRoundedFrame(&painter, QRectF(5, 5, 20, 20), Qt::black, Qt::white, 0, 4);
    // The helper leaves antialiasing switched on, which whoever paints next with this painter
    // inherits.
    EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
    painter.end();
    EXPECT_EQ(Painted(image), QRect(5, 5, 20, 20));
    EXPECT_EQ(image.pixel(5, 15), QColor(Qt::black).rgba());
    EXPECT_EQ(image.pixel(8, 15), QColor(Qt::black).rgba());
    EXPECT_EQ(image.pixel(9, 15), QColor(Qt::white).rgba()) << "the pen is 4 wide";
    EXPECT_EQ(image.pixel(15, 15), QColor(Qt::white).rgba());
}

TEST(PaintingTest, FillRadialGradientGoesFromTheCentreOut) {
    // Both sides are odd, so pixel 10, 5 sits exactly in the middle. With a radius of 10.5, pixel
    // 0, 5 lies 10 away, about 95 per cent of the way to black. The limits leave room for
    // rounding.
    QImage image = Canvas(21, 11);
    QPainter painter(&image);
    FillRadialGradient(&painter, QRectF(0, 0, 21, 11), Qt::white, Qt::black);
    painter.end();
    EXPECT_GT(qRed(image.pixel(10, 5)), 230);
    EXPECT_LT(qRed(image.pixel(0, 5)), 25) << "the radius is half the larger side";
    EXPECT_EQ(Painted(image), QRect(0, 0, 21, 11));
}

TEST(PaintingTest, MakeGrayImage) {
    // The grey is (11 * red + 16 * green + 5 * blue) / 32, then scaled by the percentage with the
    // fraction dropped: 255 at 50 per cent is 127.5 and becomes 127. Results above 255 are capped
    // there, and alpha is carried over.
    const struct {
        const char* name;
        QRgb pixel;
        int percent;
        QRgb grey;
    } rows[] = {
        {"white at 100", qRgb(255, 255, 255), 100, qRgb(255, 255, 255)},
        {"white at 50", qRgb(255, 255, 255), 50, qRgb(127, 127, 127)},
        {"weights", qRgb(32, 64, 96), 100, qRgb(58, 58, 58)},  // (352 + 1024 + 480) / 32
        {"black", qRgb(0, 0, 0), 100, qRgb(0, 0, 0)},
        {"0 per cent", qRgb(200, 100, 50), 0, qRgb(0, 0, 0)},
        {"beyond 100 per cent", qRgb(255, 255, 255), 250, qRgb(255, 255, 255)},
        {"alpha kept", qRgba(64, 64, 64, 128), 100, qRgba(64, 64, 64, 128)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Pixels of this format are stored and read back as they are, so the colour parts in the
        // rows must not exceed their alpha.
        QImage source(1, 1, QImage::Format_ARGB32_Premultiplied);
        source.setPixel(0, 0, row.pixel);
        const QImage grey = MakeGrayImage(source, row.percent);
        EXPECT_EQ(grey.pixel(0, 0), row.grey);
        EXPECT_EQ(source.pixel(0, 0), row.pixel) << "the source is not changed";
    }
}

TEST(PaintingTest, MakeGrayImageKeepsA32BitFormatAndConvertsOthers) {
    QImage rgb32(2, 2, QImage::Format_RGB32);
    rgb32.fill(qRgb(255, 0, 0));
    const QImage grey = MakeGrayImage(rgb32, 100);
    EXPECT_EQ(grey.format(), QImage::Format_RGB32);
    EXPECT_EQ(grey.pixel(1, 1), qRgb(87, 87, 87));  // 11 * 255 / 32

    // This format has 32 bits per pixel too, but with its bytes in another order, so it has to be
    // converted before the weights fit the right channels.
    QImage rgba8888(2, 2, QImage::Format_RGBA8888);
    rgba8888.fill(QColor(0, 0, 255));
    const QImage converted = MakeGrayImage(rgba8888, 100);
    EXPECT_EQ(converted.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(converted.pixel(0, 0), qRgb(39, 39, 39));  // 5 * 255 / 32

    // One bit per pixel with a colour table cannot hold greys, so this one is converted as well.
    QImage indexed(1, 1, QImage::Format_Mono);
    indexed.fill(1);
    EXPECT_EQ(MakeGrayImage(indexed, 100).format(), QImage::Format_ARGB32_Premultiplied);
}

// A 2 x 1 source: an opaque pixel and a half transparent one. Pixels of the premultiplied results
// read back premultiplied.
QImage ShapeSource() {
    // Not premultiplied, so the second pixel may have a green of 200 above its alpha of 128.
    QImage source(2, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(10, 200, 30, 255));
    source.setPixel(1, 0, qRgba(10, 200, 30, 128));
    return source;
}

TEST(PaintingTest, MakeSilhouetteImageIsTheShapeInTheComposedColour) {
    // Only the source's alpha matters; its 10, 200, 30 must not appear in the result. The second
    // pixel becomes 128, 0, 0 with alpha 128 once premultiplied.
    const QImage silhouette =
        MakeSilhouetteImage(ShapeSource(), QColor(255, 0, 0, 255), QColor(0, 0, 255));
    EXPECT_EQ(silhouette.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(silhouette.pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(silhouette.pixel(1, 0), qPremultiply(qRgba(255, 0, 0, 128)));

    // Half a red over blue: the composed colour is a purple.
    const QImage blend =
        MakeSilhouetteImage(ShapeSource(), QColor(255, 0, 0, 128), QColor(0, 0, 255));
    // Red at 128 of 255 over blue gives about 128 red and 127 blue. The tolerance of 2 allows for
    // rounding on the way.
    const QRgb purple = blend.pixel(0, 0);
    EXPECT_EQ(qAlpha(purple), 255);
    EXPECT_NEAR(qRed(purple), 128, 2);
    EXPECT_NEAR(qBlue(purple), 127, 2);
    // The composed colour is opaque, so this alpha can come only from the source.
    EXPECT_EQ(qAlpha(blend.pixel(1, 0)), 128);
}

TEST(PaintingTest, MakeColorizedImageKeepsTheSourcesAlpha) {
    // A colour filled over the grey in plain source mode replaces it.
    const QImage plain =
        MakeColorizedImage(ShapeSource(), QColor(0, 255, 0), 100, QPainter::CompositionMode_Source);
    EXPECT_EQ(plain.pixel(0, 0), qRgba(0, 255, 0, 255));
    // Source mode writes an opaque green over both pixels, so the half transparent one shows that
    // the source's alpha is put back afterwards.
    EXPECT_EQ(plain.pixel(1, 0), qPremultiply(qRgba(0, 255, 0, 128)));

    // Multiplied with white at 100 per cent the grey stays.
    QImage white(1, 1, QImage::Format_ARGB32);
    white.setPixel(0, 0, qRgba(255, 255, 255, 255));
    const QImage multiplied =
        MakeColorizedImage(white, QColor(255, 0, 0), 50, QPainter::CompositionMode_Multiply);
    // White at 50 per cent is a grey of 127, and multiplying by pure red keeps 127 in red and
    // clears green and blue.
    EXPECT_EQ(multiplied.pixel(0, 0), qRgba(127, 0, 0, 255));
}

}  // namespace
