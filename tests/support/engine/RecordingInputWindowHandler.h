/*
 * Turns the calls made on a keyboard window into plain values that a test can compare. Apart from
 * Release and the two queries, the overrides flatten their arguments into integers and at most one
 * string and hand them to a single private Add, which appends to a log held by reference. Because
 * the log lives outside the handler, its contents stay readable after the handler has deleted
 * itself in Release. Handlers that share a log interleave their calls in the order they were made.
 * Nothing here locks, so calls and reads must not overlap between threads.
 */
#pragma once

#include <string>
#include <vector>

#include "runtime/UiHandlers.h"
#include "support/Utf8.h"

namespace zorvo::test {

// One call of a keyboard-window handler, under the interface's name: rectangles as left, top,
// right, bottom and points as x, y, then the other numbers in argument order.
struct InputWindowCall {
    std::string name;
    std::vector<int> ints;
    std::string text;  // UTF-8

    bool operator==(const InputWindowCall& other) const {
        // Vectors of different lengths are unequal, so an expected call has to list every recorded
        // number, zeros included.
        return name == other.name && ints == other.ints && text == other.text;
    }
};

// What the recording handlers of a test share: the calls, oldest first, and the answers.
struct InputWindowLog {
    std::vector<InputWindowCall> calls;
    // Read at the moment of each HandleHelpRequest, so a test may change it between two requests.
    bool handlesHelp = false;
    // Release is counted here and leaves no entry in calls.
    int releases = 0;
    // The argument each handler was made with, oldest first.
    std::vector<int> startArguments;

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const InputWindowCall& call : calls) {
            names.push_back(call.name);
        }
        return names;
    }
    std::vector<InputWindowCall> CallsTo(const std::string& name) const {
        std::vector<InputWindowCall> found;
        for (const InputWindowCall& call : calls) {
            if (call.name == name) {
                found.push_back(call);
            }
        }
        return found;
    }
};

// A keyboard-window handler that records every call into a log that outlives it.
class RecordingInputWindowHandler : public ZVInputWindowHandler {
public:
    explicit RecordingInputWindowHandler(InputWindowLog& log) : log(log) {}

    int Release() override {
        // The count has to go up before the delete, since the reference to the log is a member and
        // is gone afterwards. The handler must come from new, and its pointer is dead once this
        // returns.
        ++log.releases;
        delete this;
        return 1;
    }
    void BeginPaint() override { Add("BeginPaint"); }
    void SetLayerA(int layer) override { Add("SetLayerA", {layer}); }
    void SetLayerB(int layer) override { Add("SetLayerB", {layer}); }
    void BeginTrace(const ZVPoint& point, uint32_t color, int value) override {
        // The log holds signed ints, so a colour with its top bit set is recorded as negative:
        // 0xFF0000FF becomes -16776961. Expected values need the same cast.
        Add("BeginTrace", {point.x, point.y, static_cast<int>(color), value});
    }
    void AddTracePoint(const ZVPoint& point) override { Add("AddTracePoint", {point.x, point.y}); }
    void DrawTrace() override { Add("DrawTrace"); }
    void DrawImage(const Str& image, int x, int y) override { Add("DrawImage", {x, y}, image); }
    void DrawAlignedImage(const Str& image, const ZVRect& rect, int scaleMode, int horizontal,
                          int vertical) override {
        Add("DrawAlignedImage",
            {rect.left, rect.top, rect.right, rect.bottom, scaleMode, horizontal, vertical}, image);
    }
    void DrawImageInRect(const Str& image, const ZVRect& source, const ZVRect& target,
                         int scaleMode, int horizontal, int vertical) override {
        // Indices 0 to 3 are the source, 4 to 7 the target, and 8 to 10 the scale mode and the two
        // alignments.
        Add("DrawImageInRect",
            {source.left, source.top, source.right, source.bottom, target.left, target.top,
             target.right, target.bottom, scaleMode, horizontal, vertical},
            image);
    }
    void DrawText(const Str& text, const ZVRect& rect, int colorId, int fontSize, int fontFamily,
                  int last, int horizontal, int vertical) override {
        Add("DrawText",
            {rect.left, rect.top, rect.right, rect.bottom, colorId, fontSize, fontFamily, last,
             horizontal, vertical},
            text);
    }
    void DrawLine(const ZVPoint& from, const ZVPoint& to, uint32_t color, int width) override {
        Add("DrawLine", {from.x, from.y, to.x, to.y, static_cast<int>(color), width});
    }
    void FillWindow(int colorId) override { Add("FillWindow", {colorId}); }
    void DrawKeyGlow(const ZVRect& rect, int type) override {
        Add("DrawKeyGlow", {rect.left, rect.top, rect.right, rect.bottom, type});
    }
    // Neither query is recorded, so a test that compares the whole list of calls need not account
    // for them.
    int QueryA() override { return 0; }
    int QueryB() override { return 0; }
    // The point is logged as it came in and left unchanged, so window and screen coordinates
    // coincide under this handler.
    void ToScreenPoint(ZVPoint& point) override { Add("ToScreenPoint", {point.x, point.y}); }
    void EndPaint() override { Add("EndPaint"); }
    void Refresh() override { Add("Refresh"); }
    void Update() override { Add("Update"); }
    void InvalidateRect(const ZVRect& rect) override {
        Add("InvalidateRect", {rect.left, rect.top, rect.right, rect.bottom});
    }
    void FinishPaint(int value) override { Add("FinishPaint", {value}); }
    void SetClipRect(const ZVRect& rect) override {
        Add("SetClipRect", {rect.left, rect.top, rect.right, rect.bottom});
    }
    void EndLayer(const ZVRect& rect) override {
        Add("EndLayer", {rect.left, rect.top, rect.right, rect.bottom});
    }
    void DrawKeyboardImage(const Str& image, int layer, int shiftState,
                           bool imageKeyboard) override {
        Add("DrawKeyboardImage", {layer, shiftState, imageKeyboard ? 1 : 0}, image);
    }
    void OnLayoutApplied() override { Add("OnLayoutApplied"); }
    bool HandleHelpRequest() override {
        Add("HandleHelpRequest");
        return log.handlesHelp;
    }

private:
    // Private, so a handler cannot be a local variable or be deleted from outside through this
    // type; Release is the way to end it.
    ~RecordingInputWindowHandler() override = default;

    void Add(const char* name, std::vector<int> ints = {}, const Str& text = Str()) {
        // The text is converted during the call, so the record does not depend on the caller's
        // string afterwards.
        log.calls.push_back({name, std::move(ints), Utf8Of(text)});
    }

    InputWindowLog& log;
};

}  // namespace zorvo::test
