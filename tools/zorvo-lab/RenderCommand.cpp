// zorvo-lab render: loads a data folder's configuration and its font through the font loader as
// the keyboard does, prints the configured fonts, and draws a sheet of the drawing context's
// operations into a PNG for a reviewer to look at.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>
#include <cstdio>
#include <string>

#include "LabFontContext.h"
#include "LabSheet.h"
#include "ToolCommand.h"
#include "runtime/Colors.h"
#include "runtime/Str.h"
#include "ui/config/Config.h"
#include "ui/config/DataPaths.h"
#include "ui/files/PathResolver.h"
#include "ui/graphics/Bitmap.h"
#include "ui/graphics/DrawContext.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/FontLoader.h"
#include "ui/graphics/TextLine.h"
#include "ui/util/Screen.h"
#include "ui/util/Strings.h"

namespace zorvo {

namespace {

// RunRender joins this name to the --data folder, and that file is the only configuration it
// tries.
constexpr const char* kConfigFileName = "ZorvoConfig.ini";
constexpr const char* kFontName = "DejaVuSans";
constexpr const char* kBoldFontName = "DejaVuSans-Bold";
// Both loops over the kinds, the printed list in RunRender and the rows of DrawKinds, run to this
// bound. One more kind makes the sheet 40 pixels taller, which kSheetHeight has to hold.
constexpr int kFontKinds = 7;

// The widest row is the one with the bitmaps: its last cell ends at 12 + 480 + 150 = 642, which
// leaves 18 pixels to the edge.
constexpr int kSheetWidth = 660;
// The fixed steps take 48 + 52 + 288 + 100 + 44 = 532 pixels and the four headings add the label
// font's height plus 4 each, so 640 is enough for a label font up to 23 pixels high.
constexpr int kSheetHeight = 640;
constexpr int kMargin = 12;

// Engine colour ids of the sheet.
constexpr unsigned int kWhite = 0;
constexpr unsigned int kBlack = 7;
constexpr unsigned int kLightGrey = 16;
constexpr unsigned int kBlue = 17;
constexpr unsigned int kDarkGrey = 23;
constexpr unsigned int kOrange = 24;
// Packed colours.
constexpr unsigned int kCellColor = 0xFFF4F4F4;
// Packed colours and colour ids go through the same unsigned parameter: FillRect gets kCellColor
// in one call and kWhite in another.
constexpr unsigned int kGuideColor = 0x80FF4040;

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// Returns 1 so that a caller can leave with "return Fail(...)". An option list that cannot be read
// ends with 2 instead, in RunRenderCommand.
int Fail(const std::string& message) {
    std::fprintf(stderr, "zorvo-lab render: %s\n", message.c_str());
    return 1;
}

// Right and bottom lie one past the last pixel: left 12 and width 80 give right 92, with 91 the
// last column inside.
ZVRect Rect(int left, int top, int width, int height) {
    return ZVRect{left, top, left + width, top + height};
}

// A label above a section; returns the top of the section's content.
int Heading(ZvDrawContext& sheet, const RefPtr<ZvFont>& font, int top, const char* text) {
    sheet.DrawText(Str(text), font, Rect(kMargin, top, kSheetWidth - 2 * kMargin, 20), kDarkGrey,
                   kAlignLeft, kAlignTop);
    // The step follows the font's height and not the 20 pixels of the text rectangle, so a section
    // moves down with a taller label font.
    return top + font->GetHeight() + 4;
}

// Frames of widths 1 to 4, each inside a light cell of its own rectangle.
int DrawFrames(ZvDrawContext& sheet, const RefPtr<ZvFont>& label, int top) {
    top = Heading(sheet, label, top, "DrawFrame, widths 1 to 4 (the grey cell is the rectangle)");
    for (int width = 1; width <= 4; ++width) {
        // Cells are 80 wide at a step of 90, so width 3 starts at 12 + 2 * 90 = 192. The fill has
        // to come before the frame and the text, or it would cover them.
        const ZVRect cell = Rect(kMargin + (width - 1) * 90, top, 80, 40);
        sheet.FillRect(cell, kLightGrey);
        sheet.DrawFrame(cell, kBlue, width);
        sheet.DrawTextInRect(QStringLiteral("w%1").arg(width), label, cell, kBlack, kAlignHCenter,
                             kAlignVCenter);
    }
    return top + 52;
}

// Every font kind in the four vertical alignments of single-line text, with a guide line at the
// cell's middle.
int DrawKinds(ZvDrawContext& sheet, IZvFontLoader& loader, const RefPtr<ZvFont>& label, int top) {
    top = Heading(sheet, label, top,
                  "DrawText, kinds 0 to 6 in vAlign 16 (top), 32 (bottom), "
                  "8 (height), 64 (ascent)");
    // The order has to match the heading's text, which names the columns from left to right.
    const int alignments[] = {kAlignTop, kAlignBottom, kAlignVCenter, kAlignAscent};
    constexpr int kCellWidth = 150;
    constexpr int kCellHeight = 36;
    for (int kind = 0; kind < kFontKinds; ++kind) {
        // The arguments are those of the font list in RunRender, so row K3 shows the font whose
        // family and metrics are printed as "kind 3".
        const RefPtr<ZvFont> font =
            loader.CreateFont(kind, QString(), -1, IZvFontLoader::kUnitPoints);
        for (int column = 0; column < 4; ++column) {
            const ZVRect cell = Rect(kMargin + column * (kCellWidth + 8),
                                     top + kind * (kCellHeight + 4), kCellWidth, kCellHeight);
            sheet.FillRect(cell, kCellColor);
            // A cell from 100 to 136 gets its guide at 118. The guide is drawn before the text so
            // that the letters stay on top of it.
            const int middle = (cell.top + cell.bottom) / 2;
            sheet.DrawLine({cell.left, middle}, {cell.right - 1, middle}, kGuideColor, 1);
            sheet.DrawText(ToStr(QStringLiteral("K%1 Hgy").arg(kind)), font, cell, kBlack,
                           kAlignHCenter, alignments[column]);
        }
    }
    // Seven rows of 36 + 4 pixels and a gap of 8 put the next section 288 pixels further down.
    return top + kFontKinds * (kCellHeight + 4) + 8;
}

// A split text, a wrapped text, a tiled and a centred bitmap.
int DrawTextsAndBitmaps(ZvDrawContext& sheet, IZvFontLoader& loader, const RefPtr<ZvFont>& label,
                        int top) {
    top = Heading(sheet, label, top,
                  "DrawSplitText, WrapWords, DrawTiledBitmap, "
                  "DrawBitmapCentered");
    const RefPtr<ZvFont> font = loader.CreateFont(1, QString(), -1, IZvFontLoader::kUnitPoints);

    const ZVRect split = Rect(kMargin, top, 150, 90);
    sheet.FillRect(split, kCellColor);
    sheet.DrawSplitText(Str(L"first line|second|third"), font, split, kBlue, kAlignHCenter,
                        kAlignVCenter, L'|');

    const ZVRect wrap = Rect(kMargin + 160, top, 150, 90);
    sheet.FillRect(wrap, kCellColor);
    QStringList words = {"words", "wrapped", "over", "hy-", "phen", "lines"};
    // Font and rectangle are the ones DrawTextLines gets below, so the wrapping is measured for
    // the place where it is drawn. The call's return value is not used; what it does reaches the
    // sheet through the list itself.
    WrapWords(label, wrap, words);
    sheet.DrawTextLines(words, label, wrap, kBlack, kAlignLeft, kAlignTop);

    QImage checker(16, 16, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // The sum's parity picks the colour of each 8 by 8 square: (0, 0) gives 0 and the dark
            // one, (8, 0) gives 1 and the light one, (8, 8) gives 2 and the dark one again. The
            // loops write every pixel, so this image needs no fill first.
            checker.setPixel(x, y, ((x / 8) + (y / 8)) % 2 == 0 ? 0xFF06699B : 0xFFFFC8C8);
        }
    }
    // One red pixel in the tile's corner shows on the sheet where each repetition begins.
    checker.setPixel(0, 0, 0xFFFF0000);
    const RefPtr<ZvBitmap> tile(new ZvBitmap(checker));
    sheet.DrawTiledBitmap(tile, Rect(kMargin + 320, top, 150, 90), {4, 4});

    QImage disc(64, 64, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the area around the disc must be cleared before
    // painting.
    disc.fill(Qt::transparent);
    {
        // The block ends the painter before the image is handed to the bitmap.
        QPainter painter(&disc);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0xFF, 0xA2, 0x00));
        painter.setPen(QPen(Qt::black, 2));
        // The pen is 2 wide and reaches 1 pixel beyond the ellipse, so the disc covers 1 to 63 and
        // its smooth edge is not cut by the 64 pixel image.
        painter.drawEllipse(QRectF(2, 2, 60, 60));
    }
    RefPtr<ZvBitmap> centred(new ZvBitmap(disc));
    centred->ConvertToPixmap(true);
    const ZVRect centre = Rect(kMargin + 480, top, 150, 90);
    sheet.FillRect(centre, kCellColor);
    // A centred disc of 64 pixels leaves 43 on the left and right of the 150 by 90 cell and 13
    // above and below.
    sheet.DrawBitmapCentered(centre, centred);
    return top + 100;
}

// Colour ids 0 to 24, each a framed swatch with its id.
int DrawColors(ZvDrawContext& sheet, const RefPtr<ZvFont>& label, int top) {
    top = Heading(sheet, label, top, "Engine colour ids 0 to 24 (20 is transparent)");
    for (int id = 0; id < kEngineColorCount; ++id) {
        // At a step of 25 the swatch of id 24 spans 612 to 634. The row has room for these 25 ids;
        // the number under a 26th would pass the sheet's edge.
        const ZVRect swatch = Rect(kMargin + id * 25, top, 22, 22);
        sheet.FillRect(swatch, static_cast<unsigned int>(id));
        // The frame keeps swatches visible whose fill does not stand out from the white sheet, the
        // transparent id 20 among them.
        sheet.DrawFrame(swatch, kBlack, 1);
        sheet.DrawTextInRect(QString::number(id), label, Rect(swatch.left - 2, top + 24, 26, 16),
                             kBlack, kAlignHCenter, kAlignTop);
    }
    return top + 44;
}

int RunRender(const QString& data, const QString& out) {
    if (data.isEmpty()) {
        return Fail("no data folder given (--data DIR)");
    }
    if (out.isEmpty()) {
        return Fail("no output file given (--out FILE.png)");
    }
    // The configuration wants a user folder, and this one is deleted when the function returns. It
    // is declared before the configuration and so outlives the local reference to it.
    QTemporaryDir user;
    if (!user.isValid()) {
        return Fail("no temporary user folder");
    }
    const QString file = QDir(data).absoluteFilePath(kConfigFileName);
    RefPtr<ZvConfig> config;
    if (ZvConfig::LoadFromFile(file, config, data, user.path()) != ZvConfig::kOk) {
        return Fail("the configuration '" + Utf8(file) +
                    "' cannot be read (build the data folder with scripts/run or the "
                    "zorvo-data-folder target)");
    }
    std::printf("configuration: %s\n", Utf8(file).c_str());

    LabFontContext context(config, CreateDataPathResolver(*config), QGuiApplication::font());
    // The loader is given the address of the local context, so the context has to be declared
    // first in order to be destroyed last.
    RefPtr<ZvFontLoader> loader(new ZvFontLoader(&context));
    for (const char* name : {kFontName, kBoldFontName}) {
        // LoadFont returns a true value on failure, so this branch is the error case.
        if (loader->LoadFont(name)) {
            return Fail(std::string("the font '") + name + "' does not load from the data prefix " +
                        Utf8(config->GetDataPrefix()));
        }
        std::printf("font %s: %s (%s)\n", name, Utf8(loader->GetFontFamily(name)).c_str(),
                    Utf8(loader->GetFontFilePath(name)).c_str());
    }

    // The UI font as the application context makes it: the loaded family at the point size of
    // "font.text".
    QFont uiFont(loader->GetFontFamily(kFontName));
    ZvFontSpec spec;
    // QFont accepts only point sizes above 0; without a usable "font.text" the font keeps its
    // default size.
    if (config->GetFont(QStringLiteral("font.text"), spec) && spec.GetPointSize(0) > 0) {
        uiFont.setPointSize(spec.GetPointSize(0));
    }
    // This comes before the first CreateFont call, so that the loader finds the UI font in its
    // context and not the application font given to the constructor.
    context.SetFont(uiFont);
    std::printf("UI font: %s, %d pt (screen %d dpi)\n", Utf8(uiFont.family()).c_str(),
                uiFont.pointSize(), GetPhysicalDpi(true));

    for (int kind = 0; kind < kFontKinds; ++kind) {
        const RefPtr<ZvFont> font =
            loader->CreateFont(kind, QString(), -1, IZvFontLoader::kUnitPoints);
        const QFont& made = font->GetQFont();
        std::printf("kind %d %-24s %s, %d pt, bold %s, ascent %d, height %d\n", kind,
                    ZvFontLoader::GetFontKey(kind), Utf8(made.family()).c_str(), made.pointSize(),
                    made.bold() ? "yes" : "no", font->GetAscent(), font->GetHeight());
    }

    // The sheet is drawn into a back buffer, then copied onto the page as a control's is.
    RefPtr<ZvDrawContext> sheet(new ZvDrawContext(QSize(kSheetWidth, kSheetHeight)));
    sheet->ClearRect(Rect(0, 0, kSheetWidth, kSheetHeight));
    sheet->FillRect(Rect(0, 0, kSheetWidth, kSheetHeight), kWhite);
    const RefPtr<ZvFont> label = loader->CreateFont(0, QString(), 9, IZvFontLoader::kUnitPoints);
    const RefPtr<ZvFont> title = loader->CreateFont(3, QString(), -1, IZvFontLoader::kUnitPoints);
    sheet->DrawText(ToStr("zorvo-lab render: " + uiFont.family()), title,
                    Rect(kMargin, kMargin, kSheetWidth - 2 * kMargin, 30), kOrange, kAlignLeft,
                    kAlignVCenter);
    // The title takes 30 pixels and a gap of 6, so the sections start at 48. Each one returns the
    // top of the next, and the order of the calls is the layout.
    int top = kMargin + 36;
    top = DrawFrames(*sheet, label, top);
    top = DrawKinds(*sheet, *loader, label, top);
    top = DrawTextsAndBitmaps(*sheet, *loader, label, top);
    DrawColors(*sheet, label, top);

    QImage page(kSheetWidth, kSheetHeight, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::transparent);
    {
        // The block ends both the context and the painter, in that order, before SaveSheet reads
        // the page.
        QPainter painter(&page);
        const RefPtr<ZvDrawContext> onPage(new ZvDrawContext(&painter, 1, page.size()));
        onPage->DrawSurface({0, 0}, sheet);
    }
    if (!SaveSheet("render", page, out)) {
        return 1;
    }
    PrintSheetWritten(page, out);
    return 0;
}

int RunRenderCommand(const std::vector<std::string>& args) {
    QString data;
    QString out;
    // An option that was not given leaves its string empty, which RunRender reports by name.
    if (!ReadPathOptions("render", args, {{"--data", &data}, {"--out", &out}})) {
        return 2;
    }
    // Fonts and pixmaps need a living QGuiApplication, so it is created before RunRender and stays
    // until that has returned.
    OffscreenApplication<QGuiApplication> application;
    return RunRender(data, out);
}

}  // namespace

ZORVO_TOOL_COMMAND("render", "--data DIR --out FILE.png",
                   "load the data folder's configuration and DejaVuSans through the font loader, "
                   "print the font kinds and draw a sheet of the drawing context into FILE.png",
                   RunRenderCommand);

}  // namespace zorvo
