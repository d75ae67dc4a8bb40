/*
 * Drives a choice-list control that paints into a 120 x 60 image, then checks single pixels of
 * that image and the fonts the control hands out. Each test calls Make, which stores the gridlines
 * setting before creating and initializing the control, and draws through InBracket, which lends
 * the host a painter between BeginPaint and EndPaint. The image starts in one ground colour, so a
 * pixel of another colour has been painted. Pictures to be drawn by name are first written to the
 * context's image folder.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <memory>

#include "runtime/Str.h"
#include "support/ui/FakePanelContext.h"
#include "support/ui/RecordingWidgetHost.h"
#include "support/ui/TestFonts.h"
#include "ui/choice/ChoiceListControl.h"
#include "ui/config/Config.h"
#include "ui/graphics/FontLoader.h"
#include "ui/util/Strings.h"

namespace {

using zorvo::test::FakePanelContext;
using zorvo::test::RecordingWidgetHost;
using zorvo::test::TestFontContext;

// Differs from the white, green and red that the tests draw, so comparing with it tells painted
// pixels from untouched ones.
constexpr QRgb kGround = 0xFF102030;
constexpr QRgb kRed = 0xFFFF0000;

Str S(const char* text) {
    return zorvo::ToStr(QString::fromUtf8(text));
}

// A choice-list control on a 120 x 60 recording host, with the DejaVu fonts of the test data
// folder, painting into an image the test reads.
struct ChoiceListFixture : ::testing::Test {
    void SetUp() override {
        ZORVO_SKIP_WITHOUT_GENERATED_DATA();
        context = new FakePanelContext();
        loader = &context->Fonts();
        host = new RecordingWidgetHost();
        host->size = QSize(120, 60);
        // Starts out visible so that a test can see Initialize turn it off.
        host->visible = true;
        image = QImage(120, 60, QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so the comparisons with the ground colour depend on
        // this fill.
        image.fill(kGround);
    }
    void TearDown() override {
        // There is nothing to close when a test never called Make or has already closed and
        // released its control.
        if (control) {
            control->Close(true);
        }
    }
    void Make(bool gridlines = false) {
        // Set before the control exists, so the value is in place for both the constructor and
        // Initialize.
        context->Config().SetValue("kb.debug.gridlines", gridlines ? "1" : "0");
        control = new ZvChoiceListControl(context.Get(), host.Get());
        control->Initialize();
    }
    // Runs the drawing inside a paint bracket over the image.
    template <class Draw>
    void InBracket(Draw draw) {
        // The painter lives only for this call. EndPaint runs while the host still has it, and the
        // host's pointer is cleared before the painter is destroyed, so no dangling pointer stays
        // behind.
        QPainter painter(&image);
        host->painter = &painter;
        control->BeginPaint();
        draw();
        control->EndPaint();
        host->painter = nullptr;
    }
    // Saves the picture where the control looks it up by bare name. PNG is lossless, so the tests
    // can compare exact colours after loading.
    void WriteImage(const char* name, const QImage& picture) {
        ASSERT_TRUE(
            picture.save(QString::fromStdString(context->ImageFolder() + "/" + name + ".png")));
    }

    ZvFontLoader* loader = nullptr;  // the context's
    RefPtr<FakePanelContext> context;
    RefPtr<RecordingWidgetHost> host;
    RefPtr<ZvChoiceListControl> control;
    QImage image;
};

TEST_F(ChoiceListFixture, InitializeHidesTheHostAndTakesTheThreeStyleFonts) {
    Make();
    EXPECT_FALSE(host->visible);
    EXPECT_EQ(control->GetWindowId(), 1);
    // Kinds count from 0 and the loader's styles from 1, so kind 0 is checked against style 1, and
    // kind 2 against style 3.
    const struct {
        int kind;
        int style;
    } rows[] = {{0, 1}, {1, 2}, {2, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        ASSERT_TRUE(control->GetFont(row.kind));
        const RefPtr<ZvFont> expected = loader->GetStyleFont(row.style, QString(), -1, 0);
        EXPECT_EQ(control->GetFont(row.kind)->GetQFont(), expected->GetQFont());
    }
    // Kinds on either side of 0 to 2 give a null font, so a caller must check before using it.
    EXPECT_FALSE(control->GetFont(3));
    EXPECT_FALSE(control->GetFont(-1));
    // The default candidate's and the bubble's fonts are bold, the list's is not.
    EXPECT_FALSE(control->GetFont(0)->GetQFont().bold());
    EXPECT_TRUE(control->GetFont(1)->GetQFont().bold());
    EXPECT_TRUE(control->GetFont(2)->GetQFont().bold());
}

TEST_F(ChoiceListFixture, MeasureTextGivesTheWidthAndHeightOfTheKindsFont) {
    Make();
    const Str text = zorvo::ToStr(QStringLiteral("Wonderful"));
    for (int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        // Filled with nines so that the checks for 0 prove left and top are written, not just left
        // alone.
        ZVRect out{9, 9, 9, 9};
        control->MeasureText(text, kind, out);
        const RefPtr<ZvFont> font = control->GetFont(kind);
        EXPECT_EQ(out.left, 0);
        EXPECT_EQ(out.top, 0);
        EXPECT_EQ(out.right, font->GetTextWidth(QStringLiteral("Wonderful")));
        EXPECT_EQ(out.bottom, font->GetHeight());
        EXPECT_GT(out.right, 0);
    }
    ZVRect plain, bold;
    control->MeasureText(text, 0, plain);
    control->MeasureText(text, 1, bold);
    EXPECT_GT(bold.right, plain.right) << "the bold default font is wider";
    ZVRect unknown;
    control->MeasureText(text, 7, unknown);
    EXPECT_EQ(unknown.right, plain.right) << "an unknown kind measures in font 0";
}

TEST_F(ChoiceListFixture, ATiledImageRepeatsCountTimesFromItsCorner) {
    Make();
    // 20 x 10: a white first column, the rest green.
    QImage tile(20, 10, QImage::Format_ARGB32);
    tile.fill(0xFF00FF00);
    // The white column marks where each tile begins, so a gap, an overlap or a stretched tile
    // would show up in the colours.
    for (int y = 0; y < 10; ++y) {
        tile.setPixel(0, y, 0xFFFFFFFF);
    }
    WriteImage("Tile", tile);
    InBracket([&] { control->DrawTiledImage(S("Tile"), 5, 7, 3); });
    // (5, 7) to (65, 17): every pixel inside painted, the tiles' white columns at 5, 25, 45.
    for (int x = 5; x < 65; ++x) {
        // At x = 45 the offset is 40, a multiple of 20, so the pixel is white; at x = 46 it is
        // green. Rows 7 and 16 are the first and last of the 10 rows.
        const QRgb expected = (x - 5) % 20 == 0 ? 0xFFFFFFFF : 0xFF00FF00;
        EXPECT_EQ(image.pixel(x, 7), expected) << x;
        EXPECT_EQ(image.pixel(x, 16), expected) << x;
    }
    // Each probe lies one pixel beyond an edge: three tiles of 20 from x = 5 end before 65, and 10
    // rows from y = 7 end before 17.
    const struct {
        const char* name;
        int x, y;
    } outside[] = {{"left", 4, 10}, {"right", 65, 10}, {"above", 30, 6}, {"below", 30, 17}};
    for (const auto& probe : outside) {
        EXPECT_EQ(image.pixel(probe.x, probe.y), kGround) << probe.name;
    }
}

TEST_F(ChoiceListFixture, MissingImagesAndDrawingOutsideABracketDoNothing) {
    Make();
    QImage dot(4, 4, QImage::Format_ARGB32);
    dot.fill(0xFFFFFFFF);
    WriteImage("Dot", dot);
    // QImage shares its pixels until one copy is written to, so painting on the image later leaves
    // this copy as it was.
    const QImage before = image;
    InBracket([&] {
        control->DrawImage(S("Missing"), 10, 10);
        control->DrawTiledImage(S("Missing"), 10, 10, 3);
        // This image does exist; it is the count of 0 that must keep it from being drawn.
        control->DrawTiledImage(S("Dot"), 10, 10, 0);
    });
    EXPECT_EQ(image, before);
    // Outside a bracket there is no surface: the host lends its painter, nothing is drawn.
    QPainter painter(&image);
    host->painter = &painter;
    control->DrawImage(S("Dot"), 10, 10);
    control->DrawText(S("word"), {0, 0, 120, 60}, 0xFFFFFFFF, 0, 0, 4);
    control->DrawPolygon({QPoint(1, 1), QPoint(50, 1), QPoint(50, 40)}, 0xFFFFFFFF);
    host->painter = nullptr;
    painter.end();
    EXPECT_EQ(image, before);
    // Inside one the same image draws.
    InBracket([&] { control->DrawImage(S("Dot"), 10, 10); });
    EXPECT_EQ(image.pixel(10, 10), 0xFFFFFFFFu);
    // The 4 x 4 dot covers 10 to 13 in both directions, so (13, 13) is its last pixel and (14, 14)
    // the first one outside.
    EXPECT_EQ(image.pixel(13, 13), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(14, 14), kGround);
}

TEST_F(ChoiceListFixture, GridlinesFrameEveryTextInRed) {
    // Right and bottom are exclusive: the frame's last column is 89 and its last row 39.
    const ZVRect cell{10, 10, 90, 40};
    for (bool gridlines : {false, true}) {
        SCOPED_TRACE(gridlines);
        // Wipes the text of the previous pass, which was drawn into the same image.
        image.fill(kGround);
        Make(gridlines);
        EXPECT_EQ(control->HasGridlines(), gridlines);
        InBracket([&] { control->DrawText(S("hi"), cell, 0xFFFFFFFF, 0, 0, 4); });
        const QRgb edge = gridlines ? kRed : kGround;
        EXPECT_EQ(image.pixel(10, 25), edge) << "left edge";
        EXPECT_EQ(image.pixel(89, 25), edge) << "right edge";
        EXPECT_EQ(image.pixel(50, 10), edge) << "top edge";
        EXPECT_EQ(image.pixel(20, 39), edge) << "bottom edge";
        EXPECT_EQ(image.pixel(11, 25), kGround) << "1 px wide";
        EXPECT_EQ(image.pixel(9, 25), kGround) << "inside the rectangle";
        // Make replaces the control on the next pass and TearDown closes only the one still held,
        // so each pass closes its own.
        control->Close(true);
        control.Release();
    }
}

TEST_F(ChoiceListFixture, TextsAreCentredVerticallyAndAlignedAsTheBridgeSays) {
    Make();
    const ZVRect cell{0, 0, 120, 60};
    // The ink's horizontal extent for the flags 1 left, 4 centred, 2 right.
    auto inkColumns = [&](int alignment) {
        image.fill(kGround);
        InBracket([&] { control->DrawText(S("ab"), cell, 0xFFFFFFFF, 0, 0, alignment); });
        // All four stay at -1 when nothing was painted, which the ASSERT_GE on left[0] catches
        // before the other numbers are used.
        int first = -1, last = -1, top = -1, bottom = -1;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (image.pixel(x, y) != kGround) {
                    // Columns are visited in rising order, so the first hit stays and the last is
                    // simply overwritten. Rows start again in each column, so top and bottom need
                    // a real minimum and maximum.
                    first = first < 0 ? x : first;
                    last = x;
                    top = top < 0 || y < top ? y : top;
                    bottom = std::max(bottom, y);
                }
            }
        }
        return std::array<int, 4>{first, last, top, bottom};
    };
    const auto left = inkColumns(1);
    const auto centre = inkColumns(4);
    const auto right = inkColumns(2);
    ASSERT_GE(left[0], 0);
    EXPECT_LT(left[0], 5);
    EXPECT_GT(right[1], 114);
    // The middle of the ink may lie between 56 and 64, which leaves room for the uneven side
    // bearings of the letters.
    EXPECT_NEAR((centre[0] + centre[1]) / 2.0, 60, 4);
    // Centred vertically: ink around the middle of the 60 px cell.
    EXPECT_GT(centre[2], 10);
    EXPECT_LT(centre[3], 50);
}

TEST_F(ChoiceListFixture, APolygonIsOutlinedNotFilled) {
    Make();
    InBracket([&] {
        control->DrawPolygon({QPoint(10, 10), QPoint(60, 10), QPoint(60, 50), QPoint(10, 50)},
                             0xFFFFFFFF);
    });
    EXPECT_NE(image.pixel(35, 10), kGround) << "outline";
    // This pixel lies on the edge from the last point back to the first, so it also shows that the
    // outline is closed without repeating the first point.
    EXPECT_NE(image.pixel(10, 30), kGround) << "outline";
    EXPECT_EQ(image.pixel(35, 30), kGround) << "not filled";
}

}  // namespace
