/*
 * Works out a size for a rectangle and moves it to its place on the screen. PlaceRect first
 * applies the preferred size from GetSize, axis by axis, and then positions the result according
 * to the mode. Sizing and placing each have their own area, so a dialog can be sized by the screen
 * yet placed against the keyboard.
 */
#include "ui/panel/LayoutStrategy.h"

#include "ui/config/Config.h"

namespace {

constexpr int kPortrait = 1;
constexpr int kLandscape = 0;

// Edges may coincide: a rectangle with right 1920 fits a screen whose right is 1920.
bool Inside(const ZVRect& rect, const ZVRect& screen) {
    return rect.left >= screen.left && rect.right <= screen.right && rect.top >= screen.top &&
           rect.bottom <= screen.bottom;
}

// The rectangle moved, size kept, so that its top-left corner lies at the point.
ZVRect MovedTo(const ZVRect& rect, int left, int top) {
    return {left, top, left + (rect.right - rect.left), top + (rect.bottom - rect.top)};
}

}  // namespace

ZvLayoutStrategy::ZvLayoutStrategy(const ZvPanelContextRef& context, const QString& name,
                                   int sizeArea, int mode, int placeArea)
    : context(context),
      name(name),
      sizeArea(sizeArea),
      placeArea(placeArea),
      mode(mode),
      fixedSize(0, 0) {}

// The name stays empty here, which is what makes GetSize return the fixed size.
ZvLayoutStrategy::ZvLayoutStrategy(const ZvPanelContextRef& context, const QSize& fixedSize,
                                   int mode, int placeArea)
    : context(context), placeArea(placeArea), mode(mode), fixedSize(fixedSize) {}

ZVRect ZvLayoutStrategy::GetAreaRect(int area) {
    if (area == kScreenArea) {
        const ZvLayoutContextRef layout = context->GetLayoutContext();
        return layout ? layout->GetScreenRect() : ZVRect();
    }
    return context->GetKeyboardScreenRect(area);
}

QSize ZvLayoutStrategy::GetSize() {
    if (name.isEmpty()) {
        return fixedSize;
    }
    const RefPtr<ZvConfig> config = context->GetConfig();
    if (!config) {
        return QSize(0, 0);
    }
    const ZvLayoutContextRef layout = context->GetLayoutContext();
    // Without a layout context the landscape entry is used.
    const bool portrait = layout && layout->IsPortrait();
    ZvDims dims;  // 0 x 0 pixels: a missing key keeps the rectangle's size
    config->GetOrientationDims(name, portrait ? kPortrait : kLandscape, dims);
    return dims.ResolveForRect(GetAreaRect(sizeArea));
}

ZVRect ZvLayoutStrategy::PlaceRect(const ZVRect& rect) {
    ZVRect sized = rect;
    const QSize size = GetSize();
    // Left and top stay put and an axis without a preferred size keeps its extent: size 300 x 0
    // turns 0, 0, 200, 100 into 0, 0, 300, 100.
    if (size.width() > 0) {
        sized.right = sized.left + size.width();
    }
    if (size.height() > 0) {
        sized.bottom = sized.top + size.height();
    }
    const int width = sized.right - sized.left;
    const int height = sized.bottom - sized.top;
    if (mode == kCentre) {
        const ZVRect area = GetAreaRect(placeArea);
        // A width of 300 in an area from 0 to 1000 starts at 350. A rectangle larger than the area
        // overhangs on both sides: width 1200 starts at -100.
        return MovedTo(sized, area.left + (area.right - area.left - width) / 2,
                       area.top + (area.bottom - area.top - height) / 2);
    }
    if (mode == kBeside) {
        const ZVRect anchor = GetAreaRect(placeArea);
        const ZvLayoutContextRef layout = context->GetLayoutContext();
        const ZVRect screen = layout ? layout->GetScreenRect() : ZVRect();
        const ZVRect tries[] = {
            MovedTo(sized, anchor.right, anchor.top),          // right of the anchor
            MovedTo(sized, anchor.left - width, anchor.top),   // left of it
            MovedTo(sized, anchor.left, anchor.top - height),  // above it
        };
        // The order is the preference. With an anchor from 1500 to 1900 on a screen 1920 wide, a
        // width of 300 would end at 2200 on the right, so the left place, 1200 to 1500, is taken
        // if it also fits vertically.
        for (const ZVRect& placed : tries) {
            if (Inside(placed, screen)) {
                return placed;
            }
        }
        return MovedTo(sized, anchor.left, anchor.bottom);  // below it, untested
    }
    return sized;
}
