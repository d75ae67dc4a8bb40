#pragma once

#include <string>
#include <vector>

#include "runtime/UiHandlers.h"
#include "support/Utf8.h"

namespace zorvo::test {

// One call a choice-list controller made of its handler, under the interface's name.
struct ChoiceListCall {
    std::string name;
    // Rectangles as left, top, right, bottom; polygons as their corners' x and y; then colours,
    // font kinds and alignments in argument order.
    std::vector<int> ints;
    std::string text;  // UTF-8
};

// What the recording handlers of a test share: the calls, oldest first, and the answers.
struct ChoiceListLog {
    std::vector<ChoiceListCall> calls;
    // MeasureText: this many pixels per character, this tall.
    int charWidth = 10;
    int textHeight = 12;
    bool visible = false;
    int releases = 0;

    std::vector<ChoiceListCall> CallsTo(const std::string& name) const {
        std::vector<ChoiceListCall> found;
        for (const ChoiceListCall& call : calls) {
            if (call.name == name) {
                found.push_back(call);
            }
        }
        return found;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const ChoiceListCall& call : calls) {
            names.push_back(call.name);
        }
        return names;
    }
};

// A choice-list handler that records every call into a log that outlives it.
class RecordingChoiceListHandler : public ZVChoiceListHandler {
public:
    explicit RecordingChoiceListHandler(ChoiceListLog& log) : log(log) {}

    int Release() override {
        ++log.releases;
        delete this;
        return 1;
    }
    void BeginPaint() override { Add("BeginPaint"); }
    void MeasureText(ZVRect& extent, const Str& text, int /*ignored*/, int fontKind,
                     int /*extra*/) override {
        Add("MeasureText", {fontKind}, text);
        extent = ZVRect{0, 0, log.charWidth * text.GetLength(), log.textHeight};
    }
    void DrawText(const Str& text, const ZVRect& rect, int colorId, int /*ignored*/, int fontKind,
                  int alignment) override {
        Add("DrawText",
            {rect.left, rect.top, rect.right, rect.bottom, colorId, fontKind, alignment}, text);
    }
    void FillPolygon(const ZVPoint* points, int count, int colorId) override {
        std::vector<int> ints;
        for (int i = 0; i < count; ++i) {
            ints.push_back(points[i].x);
            ints.push_back(points[i].y);
        }
        ints.push_back(colorId);
        Add("FillPolygon", ints);
    }
    void SetBackground(int colorId) override { Add("SetBackground", {colorId}); }
    void Update() override { Add("Update"); }
    void Close() override { Add("Close"); }
    void Redraw() override { Add("Redraw"); }
    void InvalidateRect(int left, int top, int right, int bottom) override {
        Add("InvalidateRect", {left, top, right, bottom});
    }
    bool QueryState() override { return log.visible; }
    bool IsBarShown() override { return false; }
    void EndPaint() override { Add("EndPaint"); }
    void DrawImage(const Str& image, int x, int y) override { Add("DrawImage", {x, y}, image); }
    void DrawTiledImage(const Str& image, int x, int y, int count) override {
        Add("DrawTiledImage", {x, y, count}, image);
    }

private:
    ~RecordingChoiceListHandler() override = default;

    void Add(const char* name, std::vector<int> ints = {}, const Str& text = Str()) {
        log.calls.push_back({name, std::move(ints), Utf8Of(text)});
    }

    ChoiceListLog& log;
};

}  // namespace zorvo::test
