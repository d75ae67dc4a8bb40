/*
 * Draws and measures for the engine's choice list from inside a panel control. Initialize loads
 * the fonts and the debug switch once, and later calls read them. A repaint goes through
 * PaintContent to the engine, which then uses the drawing methods here; they fetch the current
 * draw context themselves and return without drawing when there is none.
 */
#include "ui/choice/ChoiceListControl.h"

#include "runtime/Str.h"
#include "statemachine/EngineInterface.h"
#include "ui/config/Config.h"
#include "ui/graphics/Bitmap.h"
#include "ui/graphics/DrawContext.h"
#include "ui/util/Strings.h"

namespace {

const char* const kGridlinesKey = "kb.debug.gridlines";
// Engine text styles of fonts 0, 1 and 2.
constexpr int kFirstTextStyle = 1;
constexpr int kPolygonPenWidth = 1;
constexpr int kGridlineWidth = 1;

}  // namespace

ZvChoiceListControl::ZvChoiceListControl(const ZvPanelContextRef& context, const ZvWidgetRef& host)
    : ZvControl(context, host, kWindowId) {}

ZvChoiceListControl::~ZvChoiceListControl() {
    for (RefPtr<ZvFont>& font : fonts) {
        font.Release();
    }
}

// The host is hidden before the context is checked, so it is hidden even when there is no context
// and the fonts stay null.
void ZvChoiceListControl::Initialize() {
    SetVisible(false);
    const ZvPanelContextRef context = GetAppContext();
    if (!context) {
        return;
    }
    if (const ZvFaceRef<IZvFontLoader> loader = context->GetFontLoader()) {
        for (int kind = 0; kind < kFontKinds; ++kind) {
            fonts[kind] = loader->GetStyleFont(kFirstTextStyle + kind, QString(), -1, 0);
        }
    }
    if (const RefPtr<ZvConfig> config = context->GetConfig()) {
        gridlines = config->GetBool(QLatin1String(kGridlinesKey), false);
    }
}

RefPtr<ZvFont> ZvChoiceListControl::GetFont(int kind) const {
    return kind >= 0 && kind < kFontKinds ? fonts[kind] : RefPtr<ZvFont>();
}

// Covers both a kind outside 0 to 2 and a valid kind whose font was not loaded. The result is
// still null when font 0 is missing too.
RefPtr<ZvFont> ZvChoiceListControl::FontOrFirst(int kind) const {
    const RefPtr<ZvFont> font = GetFont(kind);
    return font ? font : fonts[0];
}

void ZvChoiceListControl::PaintContent() {
    PaintChoiceList();
}

void ZvChoiceListControl::MeasureText(const Str& text, int kind, ZVRect& out) {
    // Cleared first so that the caller gets an empty rectangle, not stale values, when there is no
    // font.
    out = ZVRect{0, 0, 0, 0};
    const RefPtr<ZvFont> font = FontOrFirst(kind);
    if (!font) {
        return;
    }
    // With the origin at 0, right and bottom are the width and the height; the height is the
    // font's, whatever the text.
    out.right = font->GetTextWidth(zorvo::FromStr(text));
    out.bottom = font->GetHeight();
}

void ZvChoiceListControl::DrawText(const Str& text, const ZVRect& rect, unsigned int textColor,
                                   unsigned int secondColor, int kind, int alignment) {
    const RefPtr<ZvDrawContext> draw = GetDrawContext();
    if (!draw) {
        return;
    }
    draw->DrawText(text, FontOrFirst(kind), rect, textColor, secondColor, alignment,
                   zorvo::kAlignVCenter);
    // Drawn after the text, so the frame lies over it.
    if (gridlines) {
        draw->DrawFrame(rect, kGridlineColor, kGridlineWidth);
    }
}

void ZvChoiceListControl::DrawPolygon(const QVector<QPoint>& points, unsigned int color) {
    if (const RefPtr<ZvDrawContext> draw = GetDrawContext()) {
        draw->DrawPolygon(points, color, kPolygonPenWidth);
    }
}

void ZvChoiceListControl::DrawImage(const Str& name, int x, int y) {
    const RefPtr<ZvDrawContext> draw = GetDrawContext();
    const ZvPanelContextRef context = GetAppContext();
    if (!draw || !context) {
        return;
    }
    if (const RefPtr<ZvBitmap> bitmap = context->GetBitmapUnscaled(zorvo::FromStr(name))) {
        draw->DrawBitmap(ZvPoint{x, y}, bitmap);
    }
}

void ZvChoiceListControl::DrawTiledImage(const Str& name, int x, int y, int count) {
    const RefPtr<ZvDrawContext> draw = GetDrawContext();
    const ZvPanelContextRef context = GetAppContext();
    if (!draw || !context || count <= 0) {
        return;
    }
    const RefPtr<ZvBitmap> bitmap = context->GetBitmapUnscaled(zorvo::FromStr(name));
    if (!bitmap) {
        return;
    }
    const QSize size = bitmap->GetSize();
    // Three tiles of a 10 x 8 image at (5, 2) cover 5 to 35 across and 2 to 10 down.
    const ZVRect rect{x, y, x + count * size.width(), y + size.height()};
    // The tiles start with the image's own corner at (x, y).
    draw->DrawTiledBitmap(bitmap, rect, ZvPoint{0, 0});
}
