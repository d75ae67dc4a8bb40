/*
 * Supplies default behaviour for a panel context: item rectangles map to scene coordinates, and
 * there is no keyboard control.
 */
#include "ui/panel/PanelContext.h"

#include <QGraphicsItem>
#include <cmath>
#include <limits>

#include "ui/graphics/FontLoader.h"
#include "ui/panel/Control.h"

QRectF IZvPanelContext::MapRectToPanelItem(QGraphicsItem* item, const QRectF& rect) {
    return item ? item->mapRectToScene(rect) : rect;
}

int IZvPanelContext::InchesToPixels(double inches) {
    const ZvLayoutContextRef layout = GetLayoutContext();
    if (!layout) {
        return 0;
    }
    // Uses the vertical resolution and cuts toward zero: 96 dpi times 0.33 inches is 31.68, giving
    // 31.
    const double pixels = std::trunc(layout->GetDpi(true) * inches);
    // Must precede the cast, which is undefined for values an int cannot hold.
    if (!std::isfinite(pixels) || pixels > std::numeric_limits<int>::max() ||
        pixels < std::numeric_limits<int>::min()) {
        return 0;
    }
    return static_cast<int>(pixels);
}

RefPtr<ZvControl> IZvPanelContext::GetKeyboardControl(bool /*create*/) {
    return RefPtr<ZvControl>();
}
