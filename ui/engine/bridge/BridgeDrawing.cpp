// The engine-drawn surfaces' calls of runtime/Bridge.h (RefreshControl is in Bridge.cpp). Until
// the keyboard control and the choice-list control draw for the engine, these are the answers of
// a UI without them: nothing is drawn, the list is never visible, a redraw request invalidates
// the surface when the context has one.

#include "runtime/Bridge.h"
#include "ui/engine/BridgeContextRef.h"

namespace {

void InvalidateSurface(int window) {
    const ZvBridgeContextRef context = GetAppContext();
    if (const ZvEngineSurfaceRef surface = context ? context->GetControl(window) : nullptr) {
        surface->Invalidate();
    }
}

}  // namespace

void UpdateControl(int window) {
    InvalidateSurface(window);
}

void InvalidateControlRect(int window, const ZVRect& /*rect*/) {
    InvalidateSurface(window);
}

void KeyboardBeginPaint() {}
void KeyboardEndPaint() {}
void KeyboardDrawImage(const Str& /*image*/, int /*x*/, int /*y*/, int /*extra*/) {}
void KeyboardDrawPolyline(uint32_t /*color*/, int /*width*/, const int16_t* /*values*/,
                          int /*count*/) {}
void KeyboardDrawSourceImage(const Str& /*image*/, const ZVRect& /*source*/,
                             const ZVRect& /*target*/, int /*scaleMode*/, int /*horizontal*/,
                             int /*vertical*/) {}
void KeyboardDrawAlignedImage(const Str& /*image*/, const ZVRect& /*rect*/, int /*scaleMode*/,
                              int /*horizontal*/, int /*vertical*/) {}
void KeyboardDrawText(const Str& /*text*/, const ZVRect& /*rect*/, uint32_t /*color*/,
                      int /*fontSize*/, int /*fontFamily*/, int /*horizontal*/, int /*vertical*/,
                      int /*last*/) {}
void KeyboardDrawLine(int /*x1*/, int /*y1*/, int /*x2*/, int /*y2*/, uint32_t /*color*/,
                      int /*width*/) {}
void KeyboardDrawFrame(uint32_t /*color*/) {}
void KeyboardDrawKeyGlow(const ZVRect& /*rect*/, int /*type*/) {}
// Without a control the origin is the screen's: the point stays.
void GetKeyboardOrigin(int16_t& /*x*/, int16_t& /*y*/) {}

void ChoiceListBeginPaint() {}
void ChoiceListEndPaint() {}
void ChoiceListMeasureText(const Str& /*text*/, ZVRect& extent, int /*fontKind*/, int /*extra*/) {
    extent = ZVRect();
}
void ChoiceListDrawText(const Str& /*text*/, const ZVRect& /*rect*/, uint32_t /*color*/,
                        int /*fontKind*/, int /*horizontal*/) {}
void ChoiceListDrawPolygon(uint32_t /*color*/, const int16_t* /*values*/, int /*count*/) {}
void SetChoiceListBackground(uint32_t /*color*/) {}
void ShowChoiceList(int /*mode*/) {}
void CloseChoiceList() {}
void SetChoiceListGeometry(int /*left*/, int /*top*/, int /*right*/, int /*bottom*/) {}
bool IsChoiceListVisible() {
    return false;
}
bool IsChoiceBarShown() {
    return false;
}
void ChoiceListDrawImage(const Str& /*image*/, int /*x*/, int /*y*/) {}
void ChoiceListDrawTiledImage(const Str& /*image*/, int /*x*/, int /*y*/, int /*count*/) {}
