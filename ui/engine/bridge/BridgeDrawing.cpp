// The engine-drawn surfaces' calls of runtime/Bridge.h (RefreshControl is in Bridge.cpp): each
// takes its control from the application context and calls one operation on it, with the
// engine's alignment indexes turned into the UI's alignment values and its coordinate arrays
// into point lists. Without a context, or without a control, nothing is drawn.

#include <QList>
#include <QPoint>
#include <QVector>
#include <algorithm>

#include "runtime/Array.h"
#include "runtime/Bridge.h"
#include "runtime/EngineServices.h"
#include "runtime/ObjectFactory.h"
#include "statemachine/InputWindowController.h"
#include "ui/engine/BridgeContextRef.h"
#include "ui/graphics/DrawContext.h"

namespace {

using zorvo::kAlignAscent;
using zorvo::kAlignBottom;
using zorvo::kAlignHCenter;
using zorvo::kAlignLeft;
using zorvo::kAlignRight;
using zorvo::kAlignTop;
using zorvo::kAlignVCenter;

// An engine alignment index (0, 1, 2) to a UI alignment value; any other index, a negative one
// too, gives the table's default.
struct AlignmentTable {
    int values[3];
    int fallback;

    int operator()(int index) const {
        const unsigned at = static_cast<unsigned>(index);
        return at < 3 ? values[at] : fallback;
    }
};

constexpr AlignmentTable kHorizontal{{kAlignLeft, kAlignHCenter, kAlignRight}, kAlignHCenter};
constexpr AlignmentTable kImageVertical{{kAlignTop, kAlignVCenter, kAlignBottom}, kAlignVCenter};
// Engine texts centre on the font's ascent.
constexpr AlignmentTable kTextVertical{{kAlignTop, kAlignAscent, kAlignBottom}, kAlignVCenter};

// The choice list outlines at most this many points.
constexpr unsigned kMaxPolygonPoints = 8;
constexpr int kValuesPerPoint = 2;

ZvKeyboardSurfaceRef Keyboard() {
    const ZvBridgeContextRef context = GetAppContext();
    return context ? context->GetKeyboardSurface(true) : nullptr;
}

ZvChoiceListSurfaceRef ChoiceList() {
    const ZvBridgeContextRef context = GetAppContext();
    return context ? context->GetChoiceListControl() : nullptr;
}

void InvalidateSurface(int window) {
    const ZvBridgeContextRef context = GetAppContext();
    if (const ZvEngineSurfaceRef surface =
            context ? FindEngineSurface(*context, window) : nullptr) {
        surface->Invalidate();
    }
}

// The family of a font index of the keyboard window: that entry of its font list; the empty
// family (the configured one) for -1 and for an index the list does not have.
Str FontFamilyOf(int index) {
    ZVObjectFactory* factory = GetObjectFactory();
    ZVInputWindowController* window =
        factory != nullptr && index >= 0 ? factory->GetInputWindowController() : nullptr;
    if (window == nullptr) {
        return Str();
    }
    Array<Str*> names(Array<Str*>::kDefaultCapacity);
    window->GetFontNames(names);
    const Str family = index < names.GetCount() ? *names[index] : Str();
    for (int i = 0; i < names.GetCount(); ++i) {
        delete names[i];
    }
    return family;
}

}  // namespace

ZvEngineSurfaceRef FindEngineSurface(IZvBridgeContext& context, int window) {
    switch (window) {
        case kTouchWindowKeyboard:
            return context.GetKeyboardSurface(false);
        case kTouchWindowChoiceList:
            return context.FindChoiceListControl();
        default:
            return nullptr;
    }
}

void UpdateControl(int window) {
    InvalidateSurface(window);
}

void InvalidateControlRect(int window, const ZVRect& rect) {
    const ZvBridgeContextRef context = GetAppContext();
    if (const ZvEngineSurfaceRef surface =
            context ? FindEngineSurface(*context, window) : nullptr) {
        const ZVRect copy = rect;
        surface->UpdateRect(copy);
    }
}

// --- keyboard window ---

void KeyboardBeginPaint() {
    if (const ZvKeyboardSurfaceRef keyboard = Keyboard()) {
        keyboard->BeginPaint();
    }
}

void KeyboardEndPaint() {
    if (const ZvKeyboardSurfaceRef keyboard = Keyboard()) {
        keyboard->EndPaint();
    }
}

void KeyboardDrawImage(const Str& image, int /*x*/, int /*y*/, int /*extra*/) {
    if (const ZvKeyboardSurfaceRef keyboard = Keyboard()) {
        keyboard->DrawKeyboard(image);
    }
}

// Values alternate x and y; an odd last value has no partner and is left out.
void KeyboardDrawPolyline(uint32_t color, int width, const int16_t* values, int count) {
    if (values == nullptr || count <= 2) {
        return;
    }
    QList<QPoint> points;
    for (int n = 0; n + 1 < count; n += kValuesPerPoint) {
        points.append(QPoint(values[n], values[n + 1]));
    }
    if (const ZvKeyboardSurfaceRef keyboard = Keyboard()) {
        keyboard->DrawPolyline(color, points, width);
    }
}

void KeyboardDrawSourceImage(const Str& image, const ZVRect& source, const ZVRect& target,
                             int /*scaleMode*/, int /*horizontal*/, int /*vertical*/) {
    if (const ZvKeyboardSurfaceRef keyboard = Keyboard()) {
        keyboard->DrawImage(image, source, target);
    }
}

void KeyboardDrawAlignedImage(const Str& image, const ZVRect& rect, int scaleMode, int horizontal,
                              int vertical) {
    if (const ZvKeyboardSurfaceRef keyboard = Keyboard()) {
        keyboard->DrawKeyImage(image, rect, scaleMode, kHorizontal(horizontal),
                               kImageVertical(vertical));
    }
}

void KeyboardDrawText(const Str& text, const ZVRect& rect, uint32_t color, int fontSize,
                      int fontFamily, int horizontal, int vertical, int /*last*/) {
    if (const ZvKeyboardSurfaceRef keyboard = Keyboard()) {
        keyboard->DrawText(text, rect, color, FontFamilyOf(fontFamily), fontSize,
                           kHorizontal(horizontal), kTextVertical(vertical));
    }
}

void KeyboardDrawLine(int x1, int y1, int x2, int y2, uint32_t color, int width) {
    if (const ZvKeyboardSurfaceRef keyboard = Keyboard()) {
        keyboard->DrawLine(x1, y1, x2, y2, color, width);
    }
}

void KeyboardDrawFrame(uint32_t color) {
    if (const ZvKeyboardSurfaceRef keyboard = Keyboard()) {
        keyboard->DrawBorder(color);
    }
}

void KeyboardDrawKeyGlow(const ZVRect& rect, int type) {
    if (const ZvKeyboardSurfaceRef keyboard = Keyboard()) {
        keyboard->DrawKeyHighlight(rect, type);
    }
}

// Without a control the origin is the screen's: the point stays. The sums keep 16 bits.
void GetKeyboardOrigin(int16_t& x, int16_t& y) {
    const ZvKeyboardSurfaceRef keyboard = Keyboard();
    if (!keyboard) {
        return;
    }
    QPoint point(x, y);
    keyboard->MapToScreen(point);
    x = static_cast<int16_t>(point.x());
    y = static_cast<int16_t>(point.y());
}

// --- choice list ---

void ChoiceListBeginPaint() {
    if (const ZvChoiceListSurfaceRef list = ChoiceList()) {
        list->BeginPaint();
    }
}

void ChoiceListEndPaint() {
    if (const ZvChoiceListSurfaceRef list = ChoiceList()) {
        list->EndPaint();
    }
}

void ChoiceListMeasureText(const Str& text, ZVRect& extent, int fontKind, int /*extra*/) {
    extent = ZVRect();
    if (const ZvChoiceListSurfaceRef list = ChoiceList()) {
        list->MeasureText(text, fontKind, extent);
    }
}

void ChoiceListDrawText(const Str& text, const ZVRect& rect, uint32_t color, int fontKind,
                        int horizontal) {
    constexpr unsigned int kNoBackground = 0;
    if (const ZvChoiceListSurfaceRef list = ChoiceList()) {
        list->DrawText(text, rect, color, kNoBackground, fontKind, kHorizontal(horizontal));
    }
}

void ChoiceListDrawPolygon(uint32_t color, const int16_t* values, int count) {
    const unsigned n =
        values != nullptr ? std::min(static_cast<unsigned>(count), kMaxPolygonPoints) : 0;
    QVector<QPoint> points;
    points.reserve(static_cast<int>(n));
    for (unsigned i = 0; i < n; ++i) {
        points.append(QPoint(values[kValuesPerPoint * i], values[kValuesPerPoint * i + 1]));
    }
    if (const ZvChoiceListSurfaceRef list = ChoiceList()) {
        list->DrawPolygon(points, color);
    }
}

void SetChoiceListBackground(uint32_t color) {
    if (const ZvChoiceListSurfaceRef list = ChoiceList()) {
        list->SetBackgroundColor(color);
    }
}

void ShowChoiceList(int /*mode*/) {
    if (const ZvChoiceListSurfaceRef list = ChoiceList()) {
        list->Invalidate();
        list->SetVisible(true);
    }
}

void CloseChoiceList() {
    if (const ZvBridgeContextRef context = GetAppContext()) {
        context->DestroyChoiceListControl();
    }
}

void SetChoiceListGeometry(int left, int top, int right, int bottom) {
    if (const ZvChoiceListSurfaceRef list = ChoiceList()) {
        list->SetGeometry(ZVRect{left, top, right, bottom});
    }
}

// Asks without making a control.
bool IsChoiceListVisible() {
    const ZvBridgeContextRef context = GetAppContext();
    const ZvChoiceListSurfaceRef list = context ? context->FindChoiceListControl() : nullptr;
    return list && list->IsVisible();
}

bool IsChoiceBarShown() {
    const ZvBridgeContextRef context = GetAppContext();
    return context && context->IsChoiceBarShown() != 0;
}

void ChoiceListDrawImage(const Str& image, int x, int y) {
    if (const ZvChoiceListSurfaceRef list = ChoiceList()) {
        list->DrawImage(image, x, y);
    }
}

void ChoiceListDrawTiledImage(const Str& image, int x, int y, int count) {
    if (const ZvChoiceListSurfaceRef list = ChoiceList()) {
        list->DrawTiledImage(image, x, y, count);
    }
}
