/*
 * Checks the drawing context by painting small scenes on images and reading the pixels back. Many
 * tests pass a lambda to DrawnByContext; the text tests draw the same scene with DrawnByPainter
 * and compare whole images, so no glyph pixels have to be known. Painted gives the extent of a
 * drawing, and Positions makes pictures whose colours tell which source pixel landed where. A
 * context must go while its painter is still active, because its destructor puts the painter's
 * window and clipping back. The tests at the end cover the helpers for alignment, corners, bounds
 * and colours, which need no painter.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <functional>

#include "runtime/Str.h"
#include "support/ui/TestFonts.h"
#include "ui/graphics/Bitmap.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"

namespace {

using zorvo::test::MakeTestFont;

constexpr unsigned int kRed = 0xFFFF0000;
constexpr unsigned int kBlack = 0xFF000000;

QImage Canvas(int width, int height, QRgb fill = 0) {
    // A new QImage has undefined pixels, so the fill is needed even for the transparent default.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

// What the drawing does on a transparent canvas, through a context over a borrowed painter.
QImage DrawnByContext(int width, int height, const std::function<void(ZvDrawContext&)>& draw) {
    QImage image = Canvas(width, height);
    QPainter painter(&image);
    {
        // The inner block destroys the context before painter.end(), so that it can still restore
        // the painter's state.
        RefPtr<ZvDrawContext> context(new ZvDrawContext(&painter, 1, image.size()));
        draw(*context);
    }
    painter.end();
    return image;
}

// The same with a plain painter set up as the context sets up its own: the reference drawing.
QImage DrawnByPainter(int width, int height, const std::function<void(QPainter&)>& draw) {
    QImage image = Canvas(width, height);
    QPainter painter(&image);
    // Both hints have to match the context's, or the edge pixels would differ in an exact
    // comparison of the images.
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::Antialiasing, true);
    draw(painter);
    painter.end();
    return image;
}

// The rectangle of the painted (not transparent) pixels.
QRect Painted(const QImage& image) {
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) {
                // Uniting with the empty start rectangle gives the pixel's own one, and an image
                // with nothing painted leaves it empty. Pixels (3, 4) and (4, 4) give x 3, y 4,
                // width 2, height 1.
                area |= QRect(x, y, 1, 1);
            }
        }
    }
    return area;
}

// A picture whose every pixel tells where it lies: red = x, green = y.
QImage Positions(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // qRgb makes the pixel opaque, so premultiplying leaves x and y as they are, and pixel
            // (0, 0) is black but still counts as painted. Each side may be at most 256, the range
            // of a channel.
            image.setPixel(x, y, qRgb(x, y, 0));
        }
    }
    return image;
}

RefPtr<ZvBitmap> ImageBitmap(const QImage& image) {
    return RefPtr<ZvBitmap>(new ZvBitmap(image));
}

RefPtr<ZvBitmap> PixmapBitmap(const QImage& image) {
    RefPtr<ZvBitmap> bitmap(new ZvBitmap(image));
    // Passing true drops the image, so the context has only the pixmap to draw from.
    bitmap->ConvertToPixmap(true);
    return bitmap;
}

TEST(DrawContextTest, ASizeWithoutWidthOrHeightIsThePaintersWindow) {
    QImage image = Canvas(40, 30);
    QPainter painter(&image);
    painter.setWindow(0, 0, 64, 48);
    {
        // One zero side is enough to set the whole size aside, so the 300 is not used either. The
        // logical size then follows the window, 64 by 48, while the device size stays that of the
        // image.
        const ZvDrawContext context(&painter, 1, QSize(0, 300));
        EXPECT_EQ(context.GetSize(), QSize(64, 48));
        EXPECT_EQ(context.GetDeviceSize(), QSize(40, 30));
        EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
        EXPECT_TRUE(painter.testRenderHint(QPainter::TextAntialiasing));
    }
    const ZvDrawContext sized(&painter, 1, QSize(20, 10));
    EXPECT_EQ(sized.GetSize(), QSize(20, 10));
}

TEST(DrawContextTest, AContextWithItsOwnSurfaceIsCopiedByDrawSurface) {
    // Built from a size alone, the context owns the surface it draws on, which is what DrawSurface
    // copies.
    RefPtr<ZvDrawContext> buffer(new ZvDrawContext(QSize(6, 4)));
    EXPECT_EQ(buffer->GetDeviceSize(), QSize(6, 4));
    // Clears first, so that the pixels around the fill are transparent and Painted sees the fill
    // only.
    buffer->ClearRect({0, 0, 6, 4});
    // A ZVRect holds left, top, right and bottom, with the last two outside the area: this one is
    // 2 by 1 pixels. Copied to (2, 3), it lands on (3, 4).
    buffer->FillRect({1, 1, 3, 2}, kRed);

    const QImage image = DrawnByContext(10, 10, [&](ZvDrawContext& context) {
        context.DrawSurface({2, 3}, buffer);
        // A context over an outside painter has no surface to copy.
        RefPtr<ZvDrawContext> borrowed(new ZvDrawContext(context.GetPainter(), 1, QSize(1, 1)));
        context.DrawSurface({0, 0}, borrowed);
    });
    EXPECT_EQ(Painted(image), QRect(3, 4, 2, 1));
    EXPECT_EQ(image.pixel(3, 4), kRed);
}

TEST(DrawContextTest, FramesLieInsideTheirRectangleForEveryWidth) {
    const struct {
        const char* name;
        ZVRect rect;
        int width;
        int band;  // pixels along each edge; 0: nothing drawn
    } rows[] = {
        {"width 1", {0, 0, 10, 10}, 1, 1},
        {"width 2", {0, 0, 10, 10}, 2, 2},
        {"width 3", {0, 0, 10, 10}, 3, 3},
        {"width 4", {0, 0, 10, 10}, 4, 4},
        {"width 5 away from the corner", {2, 3, 13, 12}, 5, 5},
        {"width 9 fills it", {0, 0, 10, 10}, 9, 9},
        {"width 10 is too wide", {0, 0, 10, 10}, 10, 0},
        {"width 0 as 1", {1, 1, 6, 6}, 0, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage frame = DrawnByContext(16, 16, [&](ZvDrawContext& context) {
            // The blue brush would fill the middle if the frame were drawn with the painter's
            // current brush; the pixels inside the band must stay 0.
            context.GetPainter()->setBrush(Qt::blue);
            context.DrawFrame(row.rect, kRed, row.width);
            EXPECT_TRUE(context.GetPainter()->testRenderHint(QPainter::Antialiasing));
        });
        const ZVRect& r = row.rect;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                // A pixel is on the band when it is closer than the width to one of the four
                // edges. Width 3 on the 10 by 10 rectangle paints columns 0 to 2 and 7 to 9 and
                // leaves 3 to 6 open; width 9 leaves nothing open.
                const bool onBand = inside && (x < r.left + row.band || x >= r.right - row.band ||
                                               y < r.top + row.band || y >= r.bottom - row.band);
                // An exact match also rules out half-covered edge pixels, which antialiasing would
                // leave if the pen lay between pixels.
                ASSERT_EQ(frame.pixel(x, y), onBand ? kRed : 0u) << x << "," << y;
            }
        }
    }
}

TEST(DrawContextTest, AFrameLeavesAntialiasingOnEvenWhenItWasOff) {
    QImage image = Canvas(12, 12);
    QPainter painter(&image);
    ZvDrawContext context(&painter, 1, image.size());
    // Switched off after construction, because the constructor switches it on. The frame does not
    // bring the earlier setting back: it ends with the hint on.
    painter.setRenderHint(QPainter::Antialiasing, false);
    context.DrawFrame({0, 0, 10, 10}, kRed, 2);
    EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
}

TEST(DrawContextTest, FillsBlendAndSkipTransparentColours) {
    constexpr QRgb kBlue = 0xFF0000FF;
    const struct {
        const char* name;
        // Small numbers such as 0 and 20 are colour ids; the others are packed colours with alpha
        // in the top byte.
        unsigned int color;
        // Alpha 0x80 is 128 of 255. Red over opaque blue therefore gives red 0x80 and leaves 255 -
        // 128 = 0x7F of the blue, with full alpha.
        QRgb inside;
    } rows[] = {
        {"transparent id", 20, kBlue},
        {"packed alpha 0", 0x00FF0000, kBlue},
        {"opaque id", 0, 0xFFFFFFFF},
        {"half red over blue", 0x80FF0000, qRgba(0x80, 0, 0x7F, 0xFF)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QImage image = Canvas(8, 8, kBlue);
        QPainter painter(&image);
        {
            ZvDrawContext context(&painter, 1, image.size());
            context.FillRect({2, 2, 6, 6}, row.color);
        }
        painter.end();
        EXPECT_EQ(image.pixel(3, 3), row.inside);
        // (1, 1) and (6, 6) are the nearest diagonal neighbours of the filled area, whose last
        // pixel is (5, 5).
        EXPECT_EQ(image.pixel(1, 1), kBlue);
        EXPECT_EQ(image.pixel(6, 6), kBlue);
    }
}

TEST(DrawContextTest, ClearAndInvertChangeOnlyTheRectangleAndRestoreTheMode) {
    const struct {
        const char* name;
        std::function<void(ZvDrawContext&, const ZVRect&)> draw;
        // Inverting takes each colour channel from 0xFF and keeps alpha: 0x10, 0x20 and 0x30
        // become 0xEF, 0xDF and 0xCF.
        QRgb inside;
    } rows[] = {
        {"clear", [](ZvDrawContext& c, const ZVRect& r) { c.ClearRect(r); }, 0},
        {"invert", [](ZvDrawContext& c, const ZVRect& r) { c.InvertRect(r); }, 0xFFEFDFCF},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QImage image = Canvas(8, 8, 0xFF102030);
        QPainter painter(&image);
        {
            ZvDrawContext context(&painter, 1, image.size());
            // A mode other than the painter's default, so that a reset to the default would not
            // pass for a restore.
            painter.setCompositionMode(QPainter::CompositionMode_Multiply);
            // Covers x from 2 to 4 and y from 2 to 5: (4, 5) is the last pixel inside, and (5, 5)
            // and (4, 6) are the first ones outside.
            row.draw(context, {2, 2, 5, 6});
            EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_Multiply);
        }
        painter.end();
        EXPECT_EQ(image.pixel(2, 2), row.inside);
        EXPECT_EQ(image.pixel(4, 5), row.inside);
        EXPECT_EQ(image.pixel(5, 5), 0xFF102030u);
        EXPECT_EQ(image.pixel(4, 6), 0xFF102030u);
    }
}

TEST(DrawContextTest, LinesAndPolygonsAreOutlines) {
    const QImage image = DrawnByContext(20, 20, [](ZvDrawContext& context) {
        context.DrawPolygon({{2, 2}, {17, 2}, {2, 17}}, kRed, 1);
        // Colour id 0 is opaque, so the line shows in the alpha channel. The checks look at alpha
        // alone because antialiasing may soften the colours along an edge.
        context.DrawLine({10, 18}, {18, 18}, 0, 1);
    });
    EXPECT_NE(qAlpha(image.pixel(2, 2)), 0);
    EXPECT_NE(qAlpha(image.pixel(10, 2)), 0);
    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 0);  // not filled
    EXPECT_NE(qAlpha(image.pixel(14, 18)), 0);
}

TEST(DrawContextTest, ACentredBitmapShowsItsMiddleInsideTheContext) {
    for (const bool pixmap : {false, true}) {
        SCOPED_TRACE(pixmap ? "pixmap" : "image");
        const QImage picture = Positions(100, 100);
        const RefPtr<ZvBitmap> bitmap = pixmap ? PixmapBitmap(picture) : ImageBitmap(picture);
        const QImage image = DrawnByContext(50, 50, [&](ZvDrawContext& context) {
            context.DrawBitmapCentered({0, 0, 50, 50}, bitmap);
        });
        // The picture is 50 pixels wider than the rectangle and sticks out by 25 on each side, so
        // its pixels 25 to 74 fill the canvas both ways.
        EXPECT_EQ(image.pixel(0, 0), qRgb(25, 25, 0));
        EXPECT_EQ(image.pixel(49, 49), qRgb(74, 74, 0));
    }
    // A bitmap wholly outside the context draws nothing.
    const QImage outside = DrawnByContext(10, 10, [](ZvDrawContext& context) {
        context.DrawBitmapCentered({20, 20, 30, 30}, ImageBitmap(Positions(4, 4)));
        context.DrawBitmapCentered({0, 0, 10, 10}, RefPtr<ZvBitmap>());
        context.DrawBitmapCentered({0, 0, 10, 10}, ImageBitmap(QImage()));
    });
    EXPECT_TRUE(Painted(outside).isEmpty());
}

TEST(DrawContextTest, TilesPutTheOffsetPixelOnTheCorner) {
    const struct {
        const char* name;
        // The offset is taken modulo the picture's size of 4 and never ends negative: 5 becomes 1,
        // 6 becomes 2 and -1 becomes 3.
        ZvPoint offset;
        int x;  // the picture's pixel on the rectangle's top-left corner
        int y;
    } rows[] = {
        {"inside", {1, 3}, 1, 3},
        {"beyond the size", {5, 6}, 1, 2},
        {"negative", {-1, 0}, 3, 0},
    };
    for (const auto& row : rows) {
        for (const bool pixmap : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (pixmap ? ", pixmap" : ", image"));
            const QImage picture = Positions(4, 4);
            const RefPtr<ZvBitmap> bitmap = pixmap ? PixmapBitmap(picture) : ImageBitmap(picture);
            const QImage image = DrawnByContext(16, 16, [&](ZvDrawContext& context) {
                context.DrawTiledBitmap(bitmap, {2, 2, 12, 12}, row.offset);
            });
            EXPECT_EQ(image.pixel(2, 2), qRgb(row.x, row.y, 0));
            // One tile to the right and two down from the corner, so the same source pixel has to
            // appear again.
            EXPECT_EQ(image.pixel(6, 10), qRgb(row.x, row.y, 0));
            // One pixel further right, which wraps to column 0 when the corner shows column 3.
            EXPECT_EQ(image.pixel(3, 2), qRgb((row.x + 1) % 4, row.y, 0));
            // The rectangle is 10 pixels wide and a tile 4, so the last tile is cut off at the
            // edge.
            EXPECT_EQ(Painted(image), QRect(2, 2, 10, 10));
        }
    }
}

TEST(DrawContextTest, BitmapsDrawUnscaledStretchedOrInParts) {
    const QImage picture = Positions(4, 4);
    const QImage image = DrawnByContext(30, 30, [&](ZvDrawContext& context) {
        context.DrawBitmap({1, 1}, ImageBitmap(picture));
        context.StretchBitmap({10, 0, 18, 8}, PixmapBitmap(picture));
        // The part {2, 2, 3, 3} is the single source pixel (2, 2), stretched over 2 by 2 pixels.
        context.DrawBitmapPart({20, 20, 22, 22}, ImageBitmap(picture), {2, 2, 3, 3});
    });
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(4, 4), qRgb(3, 3, 0));
    // The cut-out holds only the stretched bitmap, and Painted answers in the cut-out's own
    // coordinates, so the area starts at 0, 0.
    EXPECT_EQ(Painted(image.copy(10, 0, 10, 10)), QRect(0, 0, 8, 8));
    EXPECT_EQ(image.pixel(17, 7), qRgb(3, 3, 0));
    EXPECT_EQ(image.pixel(21, 21), qRgb(2, 2, 0));
}

TEST(DrawContextTest, SetOriginDoesNotAccumulateAndTheWindowIsRestoredAtDestruction) {
    QImage image = Canvas(30, 30);
    QPainter painter(&image);
    const QRect original = painter.window();
    {
        ZvDrawContext context(&painter, 1, image.size());
        context.SetOrigin({5, 5});
        context.SetOrigin({10, 0});
        // The origin moves the window the other way: with the window's left at -10, logical x 0
        // falls on device x 10. Added to the first call, it would have been (-15, -5).
        EXPECT_EQ(painter.window(), QRect(-10, 0, 30, 30));
        context.FillRect({0, 0, 2, 2}, kRed);
        // Set only so that the check after the block can show that the destructor switches
        // clipping off.
        context.SetClip({0, 0, 4, 4});
        EXPECT_TRUE(painter.hasClipping());
    }
    EXPECT_EQ(painter.window(), original);
    EXPECT_FALSE(painter.hasClipping());
    painter.end();
    EXPECT_EQ(Painted(image), QRect(10, 0, 2, 2));
}

TEST(DrawContextTest, TheClipLimitsDrawingAndAnEmptyOneSwitchesItOff) {
    const QImage clipped = DrawnByContext(10, 10, [](ZvDrawContext& context) {
        context.SetClip({2, 2, 5, 5});
        context.FillRect({0, 0, 10, 10}, kRed);
    });
    EXPECT_EQ(Painted(clipped), QRect(2, 2, 3, 3));
    const QImage reset = DrawnByContext(10, 10, [](ZvDrawContext& context) {
        context.SetClip({2, 2, 5, 5});
        // Left equals right, so this clip has no width. It ends the earlier clip instead of hiding
        // everything, and the fill covers the whole canvas.
        context.SetClip({3, 3, 3, 9});
        EXPECT_FALSE(context.GetPainter()->hasClipping());
        context.FillRect({0, 0, 10, 10}, kRed);
    });
    EXPECT_EQ(Painted(reset), QRect(0, 0, 10, 10));
}

class DrawContextTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also skips the test body, so the tests below may count on having a
        // font.
        ZORVO_SKIP_WITHOUT_GENERATED_DATA();
        font = MakeTestFont(14);
        ASSERT_FALSE(font->GetQFont().family().isEmpty());
    }

    // The context's single line against a plain drawText at the baseline.
    void ExpectLineAt(const ZVRect& rect, int hAlign, int vAlign, int x, int baseline) {
        const Str text(L"Hj");
        const QImage drawn = DrawnByContext(120, 80, [&](ZvDrawContext& context) {
            context.DrawText(text, font, rect, kBlack, hAlign, vAlign);
        });
        const QImage expected = DrawnByPainter(120, 80, [&](QPainter& painter) {
            painter.setPen(QPen(QColor(Qt::black)));
            painter.setFont(font->GetQFont());
            // With a point, drawText takes y as the baseline and not as the top of the text, so
            // the callers add the ascent to the line's top.
            painter.drawText(QPointF(x, baseline), QStringLiteral("Hj"));
        });
        // Two blank images would be equal as well, so the comparison counts only if something was
        // drawn.
        EXPECT_FALSE(Painted(drawn).isEmpty());
        EXPECT_EQ(drawn, expected);
    }

    RefPtr<ZvFont> font;
};

TEST_F(DrawContextTextTest, OneLineIsPlacedByTheFontsAscentAndHeight) {
    const int ascent = font->GetAscent();
    const int height = font->GetHeight();
    const int width = font->GetTextWidth(QStringLiteral("Hj"));
    const ZVRect rect{10, 20, 110, 60};  // 100 by 40
    const struct {
        const char* name;
        int hAlign;
        // 8 centres by the font's height, 16 is the top, 32 the bottom, and 64 centres by the
        // ascent alone. With an ascent of 14 and a height of 18, say, the baseline is 20 + 11 + 14
        // = 45 for 8 and 20 + 13 + 14 = 47 for 64.
        int vAlign;
        int x;
        int baseline;
    } rows[] = {
        {"left, by the ascent", 1, 64, 10, 20 + (40 - ascent) / 2 + ascent},
        {"right, by the height", 2, 8, 10 + 100 - width, 20 + (40 - height) / 2 + ascent},
        {"centre, bottom", 4, 32, 10 + (100 - width) / 2, 20 + 40 - height + ascent},
        {"unknown horizontal centres, top", 3, 16, 10 + (100 - width) / 2, 20 + ascent},
        {"unknown vertical is the top", 1, 99, 10, 20 + ascent},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ExpectLineAt(rect, row.hAlign, row.vAlign, row.x, row.baseline);
    }
}

TEST_F(DrawContextTextTest, OneLineIsMeasuredUpToTheFirstNulButDrawnWhole) {
    const wchar_t chars[] = {L'H', L'H', 0, L'j', L'j'};
    // The explicit length keeps the characters after the NUL in the string.
    const Str text(chars, 5);
    const int measured = font->GetTextWidth(QStringLiteral("HH"));
    const QImage drawn = DrawnByContext(120, 40, [&](ZvDrawContext& context) {
        context.DrawText(text, font, {0, 0, 100, 40}, kBlack, 2, 16);
    });
    const QImage expected = DrawnByPainter(120, 40, [&](QPainter& painter) {
        painter.setPen(QPen(QColor(Qt::black)));
        painter.setFont(font->GetQFont());
        // Right alignment puts the start at 100 minus the width of "HH". The characters after the
        // NUL therefore run past the rectangle's right edge, and the canvas is wider to show them.
        painter.drawText(QPointF(100 - measured, font->GetAscent()),
                         QString::fromWCharArray(chars, 5));
    });
    EXPECT_EQ(drawn, expected);
}

TEST_F(DrawContextTextTest, ABackgroundOnlySetsTheBrush) {
    QImage image = Canvas(120, 40);
    QPainter painter(&image);
    {
        ZvDrawContext context(&painter, 1, image.size());
        // The colour after the text colour is the background, here opaque green.
        context.DrawText(Str(L"Hj"), font, {0, 0, 120, 40}, kBlack, 0xFF00FF00, 1, 16);
        EXPECT_EQ(painter.brush().style(), Qt::SolidPattern);
        EXPECT_EQ(painter.brush().color(), QColor(Qt::green));
        // A colour id has no top byte: the brush goes off.
        context.DrawText(Str(L"Hj"), font, {0, 0, 120, 40}, 7, 0xFF00FF00, 1, 16);
        EXPECT_EQ(painter.brush().style(), Qt::NoBrush);
        // Switches the brush on again, so the pixel checks also cover a drawing that ended with a
        // background set.
        context.DrawText(Str(L"Hj"), font, {0, 0, 120, 40}, kBlack, 0xFF00FF00, 1, 16);
    }
    painter.end();
    // Text only: no box behind it.
    EXPECT_EQ(qAlpha(image.pixel(110, 35)), 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Green is the background's only colour channel, and the text adds none, so one green
            // pixel would mean that a box was painted.
            ASSERT_EQ(qGreen(image.pixel(x, y)), 0) << x << "," << y;
        }
    }
}

TEST_F(DrawContextTextTest, LinesStackByTheFontHeightAndTheBlockIsAligned) {
    const int lineHeight = font->GetHeight();
    // Three lines in a rectangle 10 pixels too low for them.
    const ZVRect rect{0, 30, 100, 30 + 3 * lineHeight - 10};
    const struct {
        const char* name;
        int vAlign;
        int firstTop;
    } rows[] = {
        {"bottom", 32, 30 - 10}, {"centre", 8, 30 - 5}, {"by the ascent", 64, 30 - 5},
        {"top", 16, 30},         {"unknown", 0, 30},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The empty line in the middle still takes its height, so "three" starts two line heights
        // below the first line.
        const QStringList lines = {"one", "", "three"};
        const QImage drawn = DrawnByContext(120, 120, [&](ZvDrawContext& context) {
            // The unknown horizontal value 99 puts lines at the left, whereas DrawText centres a
            // single line for an unknown value.
            context.DrawTextLines(lines, font, rect, kBlack, 99, row.vAlign);
        });
        const QImage expected = DrawnByPainter(120, 120, [&](QPainter& painter) {
            painter.setPen(QPen(QColor(Qt::black)));
            painter.setFont(font->GetQFont());
            painter.drawText(QRectF(0, row.firstTop, 100, lineHeight), Qt::AlignTop, "one");
            painter.drawText(QRectF(0, row.firstTop + 2 * lineHeight, 100, lineHeight),
                             Qt::AlignTop, "three");
        });
        EXPECT_EQ(drawn, expected);
    }
}

TEST_F(DrawContextTextTest, SplitTextIsDrawnAsLines) {
    const QImage split = DrawnByContext(120, 100, [&](ZvDrawContext& context) {
        // The last argument is the separator. It is not drawn, and the parts go through the same
        // placing as a list of lines.
        context.DrawSplitText(Str(L"ab|cd"), font, {0, 0, 100, 100}, kBlack, 4, 8, L'|');
    });
    const QImage lines = DrawnByContext(120, 100, [&](ZvDrawContext& context) {
        context.DrawTextLines({"ab", "cd"}, font, {0, 0, 100, 100}, kBlack, 4, 8);
    });
    EXPECT_FALSE(Painted(split).isEmpty());
    EXPECT_EQ(split, lines);
}

TEST(DrawContextHelpersTest, OnlySingleAlignmentValuesHaveAQtFlag) {
    const struct {
        // Each value must match exactly. Sums such as 3 = 1 + 2 and 33 = 1 + 32 give no flag, nor
        // does 64, the centring by the ascent.
        int value;
        Qt::Alignment flag;
    } rows[] = {
        {1, Qt::AlignLeft},
        {2, Qt::AlignRight},
        {4, Qt::AlignHCenter},
        {8, Qt::AlignVCenter},
        {16, Qt::AlignTop},
        {32, Qt::AlignBottom},
        {0, {}},
        {3, {}},
        {64, {}},
        {33, {}},
        {-1, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(ToQtAlignment(row.value), row.flag);
    }
}

TEST(DrawContextHelpersTest, AlignRectMovesInsideTheContainerKeepingTheSize) {
    const ZVRect container{10, 20, 110, 70};  // 100 by 50
    const struct {
        const char* name;
        int hAlign;
        int vAlign;
        int left;
        int top;
    } rows[] = {
        {"left, top", 1, 16, 10, 20},  {"right, bottom", 2, 32, 90, 60},
        {"centres", 4, 8, 50, 40},     {"by the ascent stays", 1, 64, 10, 0},
        {"unknown stays", 0, 0, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ZVRect rect{0, 0, 20, 10};
        // Right is 110 - 20 = 90 and bottom 70 - 10 = 60; the centres are 10 + 80 / 2 = 50 and 20
        // + 40 / 2 = 40. A value the helper does not handle leaves that axis where it was, at 0.
        AlignRect(rect, container, row.hAlign, row.vAlign);
        EXPECT_EQ(rect.left, row.left);
        EXPECT_EQ(rect.top, row.top);
        EXPECT_EQ(rect.right - rect.left, 20);
        EXPECT_EQ(rect.bottom - rect.top, 10);
    }
}

TEST(DrawContextHelpersTest, CornersAdjacentPositionsAndPlacement) {
    const QRectF rect(10, 20, 30, 40);
    const struct {
        int value;
        // 0 to 3 are top left, top right, bottom left and bottom right; another value falls back
        // to the top left.
        QPointF corner;
        // The top-left position of an equal rectangle touching this one: left (10 - 30), right (10
        // + 30), above (20 - 40) or below (20 + 40). Another value gives the rectangle's own
        // position.
        QPointF adjacent;
    } rows[] = {
        {0, {10, 20}, {-20, 20}}, {1, {40, 20}, {40, 20}}, {2, {10, 60}, {10, -20}},
        {3, {40, 60}, {10, 60}},  {7, {10, 20}, {10, 20}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(GetRectCorner(rect, row.value), row.corner);
        EXPECT_EQ(GetAdjacentRectPos(rect, row.value), row.adjacent);
    }

    const struct {
        int corner;
        QPointF topLeft;
    } placed[] = {
        {0, {105, 105}}, {1, {75, 105}},
        {2, {105, 85}},  {3, {85, 95}},  // adds both offset components
        {4, {1, 2}},
    };
    for (const auto& row : placed) {
        SCOPED_TRACE(row.corner);
        QRectF moved(1, 2, 20, 10);
        // The chosen corner goes to the point (100, 100), shifted by the offset. For corner 1, x
        // is 100 - 20 - 5 = 75; for corner 3 it is 100 - 20 + 5 = 85. Corner 4 does not exist, so
        // the rectangle stays at (1, 2).
        PlaceRectAtCorner(moved, row.corner, {100, 100}, {5, 5});
        EXPECT_EQ(moved.topLeft(), row.topLeft);
        EXPECT_EQ(moved.size(), QSizeF(20, 10));
    }
}

TEST(DrawContextHelpersTest, ConstrainRectMovesIntoTheBounds) {
    const QRectF bounds(0, 0, 100, 100);
    const struct {
        const char* name;
        QRectF rect;
        QPointF topLeft;
    } rows[] = {
        {"past the right", {90, 0, 20, 10}, {80, 0}},
        {"past the bottom left", {-5, 95, 20, 10}, {0, 90}},
        {"inside", {10, 10, 20, 20}, {10, 10}},
        {"larger than the bounds", {50, 50, 200, 150}, {0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QRectF rect = row.rect;
        // Each axis moves on its own and the size never changes: 90 + 20 ends 10 past the right
        // edge, so x becomes 80. A rectangle too large to fit is put at the top left of the
        // bounds.
        ConstrainRect(rect, bounds);
        EXPECT_EQ(rect.topLeft(), row.topLeft);
        EXPECT_EQ(rect.size(), row.rect.size());
    }
}

TEST(DrawContextHelpersTest, EngineColoursBecomeQColorsAndBack) {
    QColor color;
    SetQColorFromEngineColor(color, 24);
    EXPECT_EQ(color, QColor(0xFF, 0xA2, 0x00, 0xFF));
    // The same variable is used again, so the call has to replace alpha too: the 0xFF left by
    // colour id 24 becomes 0x80, the top byte of the packed colour.
    SetQColorFromEngineColor(color, 0x80112233);
    EXPECT_EQ(color, QColor(0x11, 0x22, 0x33, 0x80));
    EXPECT_EQ(PackQColor(color), 0x80112233u);
    SetQColorFromEngineColor(color, 20);
    EXPECT_EQ(color.alpha(), 0);
}

}  // namespace
