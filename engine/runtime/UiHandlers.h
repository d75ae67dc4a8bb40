#pragma once

#include <cstdint>

#include "runtime/Geometry.h"
#include "runtime/Rect.h"
#include "runtime/Str.h"

// The handlers through which the engine draws its keyboard window and its choice list and opens
// help tips (the settings dialog's handler is ZVCPropertiesDialogHandler, with the properties
// controller). The object factory creates them on demand; their owner ends them with Release,
// never with a plain delete. Colours cross these interfaces as colour ids of the host services'
// table (ZVOS::GetColor) unless they are named ARGB; rectangles are left, top, right, bottom.
//
// Alignments are 0 (left or top), 1 (centre) and 2 (right or bottom), the values of the layout
// words "Left", "Center", "Right", "Top" and "Bottom".

// Brings any alignment value into 0 .. 2: 0 and 1 stay, every other value becomes 2.
int MapImageHAlign(int alignment);
int MapImageVAlign(int alignment);
int MapTextHAlign(int alignment);
int MapTextVAlign(int alignment);

// The ARGB value of a colour id through the host services; without them the value itself.
uint32_t ColorOf(int colorId);

class ZVChoiceListHandler {
public:
    // Deletes the handler; returns 1.
    virtual int Release() = 0;
    virtual void BeginPaint() {}
    virtual void MeasureText(ZVRect& extent, const Str& text, int ignored, int fontKind,
                             int extra) = 0;
    virtual void DrawText(const Str& text, const ZVRect& rect, int colorId, int ignored,
                          int fontKind, int alignment) = 0;
    // The outline of the points; the UI draws at most 8 of them.
    virtual void FillPolygon(const ZVPoint* points, int count, int colorId) = 0;
    virtual void SetBackground(int colorId) = 0;
    virtual void Update() = 0;
    virtual void Close() = 0;
    virtual void Redraw() = 0;
    virtual void InvalidateRect(int left, int top, int right, int bottom) = 0;
    virtual bool QueryState() = 0;
    virtual bool IsBarShown() = 0;
    virtual void EndPaint() {}
    virtual void DrawImage(const Str& image, int x, int y) = 0;
    virtual void DrawTiledImage(const Str& image, int x, int y, int count) = 0;

protected:
    virtual ~ZVChoiceListHandler() = default;
};

class ZVInputWindowHandler {
public:
    // The colour ids of the table; BeginTraceWithColorId and DrawLineWithColorId ignore others.
    static constexpr int kLastColorId = 24;

    // Deletes the handler; returns 1.
    virtual int Release() = 0;
    virtual void BeginPaint() {}
    virtual void SetLayerA(int layer) = 0;
    virtual void SetLayerB(int layer) = 0;
    // Starts the trace to draw with its first point, an ARGB colour and a width value.
    virtual void BeginTrace(const ZVPoint& point, uint32_t color, int value) = 0;
    // BeginTrace in the colour of an id 0 to 24, with host services; nothing otherwise.
    virtual void BeginTraceWithColorId(int colorId, const ZVPoint& point, int value);
    virtual void AddTracePoint(const ZVPoint& point) = 0;
    // Draws the trace begun and extended since BeginTrace.
    virtual void DrawTrace() = 0;
    virtual void DrawImage(const Str& image, int x, int y) = 0;
    virtual void DrawAlignedImage(const Str& image, const ZVRect& rect, int scaleMode,
                                  int horizontal, int vertical) = 0;
    virtual void DrawImageInRect(const Str& image, const ZVRect& source, const ZVRect& target,
                                 int scaleMode, int horizontal, int vertical) = 0;
    virtual void DrawText(const Str& text, const ZVRect& rect, int colorId, int fontSize,
                          int fontFamily, int last, int horizontal, int vertical) = 0;
    virtual void DrawLine(const ZVPoint& from, const ZVPoint& to, uint32_t color, int width) = 0;
    // DrawLine in the colour of an id 0 to 24, with host services; nothing otherwise.
    virtual void DrawLineWithColorId(const ZVPoint& from, const ZVPoint& to, int colorId,
                                     int width);
    virtual void FillWindow(int colorId) = 0;
    virtual void DrawKeyGlow(const ZVRect& rect, int type) = 0;
    virtual int QueryA() = 0;
    virtual int QueryB() = 0;
    // Adds the keyboard's screen origin to the point.
    virtual void ToScreenPoint(ZVPoint& point) = 0;
    virtual void EndPaint() {}
    virtual void Refresh() = 0;
    virtual void Update() = 0;
    virtual void InvalidateRect(const ZVRect& rect) = 0;
    virtual void Notify(int /*value*/) {}
    virtual void FinishPaint(int value) = 0;
    virtual int QueryC() { return 0; }
    virtual int QueryD() { return 1; }
    virtual int QueryE() { return 0; }
    // Limits the layer's drawing to the rectangle until the next one.
    virtual void SetClipRect(const ZVRect& rect) = 0;
    // Ends the layer selected last; the rectangle is the painted area.
    virtual void EndLayer(const ZVRect& rect) = 0;
    // The keyboard background of a layer and shift-display state.
    virtual void DrawKeyboardImage(const Str& image, int layer, int shiftState,
                                   bool imageKeyboard) = 0;
    virtual void OnLayoutApplied() = 0;
    // True when the host shows help itself.
    virtual bool HandleHelpRequest() = 0;

protected:
    virtual ~ZVInputWindowHandler() = default;
};

class ZVCHelpDlgHandler {
public:
    // Deletes the handler; returns 1.
    virtual int Release() = 0;
    // Shows the tip; false for an empty text.
    virtual bool ShowTip(const Str& tip) = 0;
    // Opens the settings from the help; false for an empty text.
    virtual bool ShowHelp(const Str& text) = 0;
    virtual bool IsOpen() = 0;

protected:
    virtual ~ZVCHelpDlgHandler() = default;
};
