#pragma once

#include "runtime/Array.h"
#include "runtime/PropertiesController.h"
#include "runtime/UiHandlers.h"

class ZVChoiceListController;

// The handlers of the Qt build: every operation is one bridge function of the engine facade,
// which draws into the UI's keyboard and choice-list controls on the UI thread. Colour ids
// become ARGB values here.

class ChoiceListHandlerImpl : public ZVChoiceListHandler {
public:
    // Keeps the factory's choice-list controller.
    ChoiceListHandlerImpl();

    int Release() override;
    void BeginPaint() override;
    void MeasureText(ZVRect& extent, const Str& text, int ignored, int fontKind,
                     int extra) override;
    void DrawText(const Str& text, const ZVRect& rect, int colorId, int ignored, int fontKind,
                  int alignment) override;
    void FillPolygon(const ZVPoint* points, int count, int colorId) override;
    void SetBackground(int colorId) override;
    // Shows the list, with a controller.
    void Update() override;
    void Close() override;
    void Redraw() override;
    // Places the list.
    void InvalidateRect(int left, int top, int right, int bottom) override;
    // Whether the list is visible.
    bool QueryState() override;
    bool IsBarShown() override;
    void EndPaint() override;
    void DrawImage(const Str& image, int x, int y) override;
    void DrawTiledImage(const Str& image, int x, int y, int count) override;

    // The most polygon points the UI draws.
    static constexpr int kMaxPolygonPoints = 8;

private:
    ~ChoiceListHandlerImpl() override = default;

    ZVChoiceListController* controller;
    [[maybe_unused]] uint8_t flag = 0;  // part of the handler's state; nothing reads it yet
    int listMode = 0;
};

class InputWindowUIImpl : public ZVInputWindowHandler {
public:
    // The trace point list is made with the runtime's default capacity and grown to this many
    // values at once.
    static constexpr int kTraceValueCapacity = 256;

    InputWindowUIImpl();

    int Release() override;
    void BeginPaint() override;
    void SetLayerA(int /*layer*/) override {}
    void SetLayerB(int /*layer*/) override {}
    void BeginTrace(const ZVPoint& point, uint32_t color, int value) override;
    void AddTracePoint(const ZVPoint& point) override;
    void DrawTrace() override;
    void DrawImage(const Str& image, int x, int y) override;
    void DrawAlignedImage(const Str& image, const ZVRect& rect, int scaleMode, int horizontal,
                          int vertical) override;
    void DrawImageInRect(const Str& image, const ZVRect& source, const ZVRect& target,
                         int scaleMode, int horizontal, int vertical) override;
    void DrawText(const Str& text, const ZVRect& rect, int colorId, int fontSize, int fontFamily,
                  int last, int horizontal, int vertical) override;
    void DrawLine(const ZVPoint& from, const ZVPoint& to, uint32_t color, int width) override;
    void FillWindow(int colorId) override;
    void DrawKeyGlow(const ZVRect& rect, int type) override;
    int QueryA() override { return 0; }
    int QueryB() override { return 0; }
    void ToScreenPoint(ZVPoint& point) override;
    void EndPaint() override;
    void Refresh() override;
    void Update() override;
    void InvalidateRect(const ZVRect& rect) override;
    void FinishPaint(int value) override;
    // The keyboard control clips, layers and lays out by itself, and shows no help of its own.
    void SetClipRect(const ZVRect& /*rect*/) override {}
    void EndLayer(const ZVRect& /*rect*/) override {}
    void DrawKeyboardImage(const Str& image, int layer, int shiftState,
                           bool imageKeyboard) override;
    void OnLayoutApplied() override {}
    bool HandleHelpRequest() override { return false; }

    // The trace's values, x and y alternating.
    const Array<int16_t>& GetTraceValues() const { return traceValues; }

private:
    ~InputWindowUIImpl() override = default;

    Array<int16_t> traceValues;
    uint32_t traceColor = 0;
    int traceValue = 0;
};

class HelpDlgHandlerImpl : public ZVCHelpDlgHandler {
public:
    int Release() override;
    bool ShowTip(const Str& tip) override;
    bool ShowHelp(const Str& text) override;
    bool IsOpen() override;

private:
    ~HelpDlgHandlerImpl() override = default;
};

class PropertiesDialogHandlerImpl : public ZVCPropertiesDialogHandler {
public:
    void Show() override;
    // 0: nothing is shown.
    int ShowPage() override { return 0; }
    int Release() override;

private:
    ~PropertiesDialogHandlerImpl() override = default;
};
