#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "runtime/UiHandlers.h"

namespace zorvo {

// One handler call as the engine made it, under the interface's name: rectangles as left, top,
// right, bottom and points as x, y, then the other numbers in argument order; the text in UTF-8.
struct PaintCall {
    std::string name;
    std::vector<int> ints;
    std::string text;
};

// The calls the recording handlers of one window saw, oldest first. The engine may reach a
// handler from another thread than the one that reads the log.
class PaintLog {
public:
    void Add(PaintCall call);
    // The calls so far; the log is empty afterwards.
    std::vector<PaintCall> Take();

private:
    std::mutex mutex;
    std::vector<PaintCall> calls;
};

// The keyboard window's handler of a host, with every call recorded before it is handed on;
// the queries answer what the host's handler answers.
class RecordingWindowHandler : public ZVInputWindowHandler {
public:
    // Owns inner (null: nothing is handed on).
    RecordingWindowHandler(PaintLog& log, ZVInputWindowHandler* inner);

    int Release() override;
    void BeginPaint() override;
    void SetLayerA(int layer) override;
    void SetLayerB(int layer) override;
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
    int QueryA() override;
    int QueryB() override;
    void ToScreenPoint(ZVPoint& point) override;
    void EndPaint() override;
    void Refresh() override;
    void Update() override;
    void InvalidateRect(const ZVRect& rect) override;
    void FinishPaint(int value) override;
    void SetClipRect(const ZVRect& rect) override;
    void EndLayer(const ZVRect& rect) override;
    void DrawKeyboardImage(const Str& image, int layer, int shiftState,
                           bool imageKeyboard) override;
    void OnLayoutApplied() override;
    bool HandleHelpRequest() override;

private:
    ~RecordingWindowHandler() override;
    void Add(const char* name, std::vector<int> ints = {}, const Str& text = Str());

    PaintLog& log;
    ZVInputWindowHandler* inner;
};

// The choice list's handler of a host, recorded the same way. MeasureText records the extent
// the host's handler measured.
class RecordingChoiceListHandler : public ZVChoiceListHandler {
public:
    // Owns inner (null: nothing is handed on, and every text measures empty).
    RecordingChoiceListHandler(PaintLog& log, ZVChoiceListHandler* inner);

    int Release() override;
    void BeginPaint() override;
    void MeasureText(ZVRect& extent, const Str& text, int ignored, int fontKind,
                     int extra) override;
    void DrawText(const Str& text, const ZVRect& rect, int colorId, int ignored, int fontKind,
                  int alignment) override;
    void FillPolygon(const ZVPoint* points, int count, int colorId) override;
    void SetBackground(int colorId) override;
    void Update() override;
    void Close() override;
    void Redraw() override;
    void InvalidateRect(int left, int top, int right, int bottom) override;
    bool QueryState() override;
    bool IsBarShown() override;
    void EndPaint() override;
    void DrawImage(const Str& image, int x, int y) override;
    void DrawTiledImage(const Str& image, int x, int y, int count) override;

private:
    ~RecordingChoiceListHandler() override;
    void Add(const char* name, std::vector<int> ints = {}, const Str& text = Str());

    PaintLog& log;
    ZVChoiceListHandler* inner;
};

}  // namespace zorvo
