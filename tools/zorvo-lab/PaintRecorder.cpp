/*
 * Records the calls the engine makes on its window handlers while still handing them to the host's
 * own. A call's arguments become a PaintCall in the PaintLog, and then the same call is made on
 * inner; MeasureText alone hands on first, because its result is what gets recorded. Whoever reads
 * the log drains it with Take, which parts one phase's calls from the next. The numbers are read
 * back by index, so their order here is an agreement with the reader. QueryA, QueryB, QueryState
 * and IsBarShown are answered without a record.
 */
#include "PaintRecorder.h"

#include <utility>

#include "LabServices.h"

namespace zorvo {

void PaintLog::Add(PaintCall call) {
    // Held only while the call is stored, never while the host's handler runs, so a slow paint
    // does not block a reader of the log.
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(std::move(call));
}

std::vector<PaintCall> PaintLog::Take() {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<PaintCall> taken;
    // The swap under the lock empties the log and takes its calls in one step: a call added from
    // another thread lands either in this result or in the next one, never in both.
    taken.swap(calls);
    return taken;
}

// --- keyboard window ---

RecordingWindowHandler::RecordingWindowHandler(PaintLog& log, ZVInputWindowHandler* inner)
    : log(log), inner(inner) {}

RecordingWindowHandler::~RecordingWindowHandler() {
    if (inner != nullptr) {
        // Ends the host's handler through its own Release and not with delete, since a handler
        // decides there how it goes away.
        inner->Release();
    }
}

// There is no counting: the first call destroys the recorder, and inner with it. The object must
// therefore come from new, as PaintFactory makes it, and no member may be touched after the
// delete.
int RecordingWindowHandler::Release() {
    delete this;
    return 1;
}

// Every record of this handler passes through here. The text is turned into a string of the
// record's own, so it stays valid when the engine's text is gone.
void RecordingWindowHandler::Add(const char* name, std::vector<int> ints, const Str& text) {
    log.Add({name, std::move(ints), Utf8(text)});
}

void RecordingWindowHandler::BeginPaint() {
    // Recorded before it is handed on, so if the host's handler calls back into this one, those
    // calls follow their cause in the log.
    Add("BeginPaint");
    if (inner != nullptr) {
        inner->BeginPaint();
    }
}

void RecordingWindowHandler::SetLayerA(int layer) {
    Add("SetLayerA", {layer});
    if (inner != nullptr) {
        inner->SetLayerA(layer);
    }
}

void RecordingWindowHandler::SetLayerB(int layer) {
    Add("SetLayerB", {layer});
    if (inner != nullptr) {
        inner->SetLayerB(layer);
    }
}

void RecordingWindowHandler::BeginTrace(const ZVPoint& point, uint32_t color, int value) {
    // The colour is stored as an int with the same bits: 0xFF0000FF becomes -16776961, and the
    // printing command's cast back to unsigned shows 0xFF0000FF again.
    Add("BeginTrace", {point.x, point.y, static_cast<int>(color), value});
    if (inner != nullptr) {
        inner->BeginTrace(point, color, value);
    }
}

void RecordingWindowHandler::AddTracePoint(const ZVPoint& point) {
    Add("AddTracePoint", {point.x, point.y});
    if (inner != nullptr) {
        inner->AddTracePoint(point);
    }
}

void RecordingWindowHandler::DrawTrace() {
    Add("DrawTrace");
    if (inner != nullptr) {
        inner->DrawTrace();
    }
}

void RecordingWindowHandler::DrawImage(const Str& image, int x, int y) {
    // The image's name travels as the record's text; the numbers are only its position.
    Add("DrawImage", {x, y}, image);
    if (inner != nullptr) {
        inner->DrawImage(image, x, y);
    }
}

void RecordingWindowHandler::DrawAlignedImage(const Str& image, const ZVRect& rect, int scaleMode,
                                              int horizontal, int vertical) {
    // Rectangle at 0 to 3, scale mode at 4, alignments at 5 and 6.
    Add("DrawAlignedImage",
        {rect.left, rect.top, rect.right, rect.bottom, scaleMode, horizontal, vertical}, image);
    if (inner != nullptr) {
        inner->DrawAlignedImage(image, rect, scaleMode, horizontal, vertical);
    }
}

void RecordingWindowHandler::DrawImageInRect(const Str& image, const ZVRect& source,
                                             const ZVRect& target, int scaleMode, int horizontal,
                                             int vertical) {
    // Source rectangle at 0 to 3 and target at 4 to 7, so the scale mode is at 8 and the
    // alignments are at 9 and 10.
    Add("DrawImageInRect",
        {source.left, source.top, source.right, source.bottom, target.left, target.top,
         target.right, target.bottom, scaleMode, horizontal, vertical},
        image);
    if (inner != nullptr) {
        inner->DrawImageInRect(image, source, target, scaleMode, horizontal, vertical);
    }
}

void RecordingWindowHandler::DrawText(const Str& text, const ZVRect& rect, int colorId,
                                      int fontSize, int fontFamily, int last, int horizontal,
                                      int vertical) {
    // Ten numbers: after the rectangle come the colour id at 4, the size at 5, the font at 6,
    // "last" at 7 and the alignments at 8 and 9. A number put in between would shift all that the
    // reader prints after it.
    Add("DrawText",
        {rect.left, rect.top, rect.right, rect.bottom, colorId, fontSize, fontFamily, last,
         horizontal, vertical},
        text);
    if (inner != nullptr) {
        inner->DrawText(text, rect, colorId, fontSize, fontFamily, last, horizontal, vertical);
    }
}

void RecordingWindowHandler::DrawLine(const ZVPoint& from, const ZVPoint& to, uint32_t color,
                                      int width) {
    // Both ends take two numbers each, which puts the colour at 4 and the width at 5.
    Add("DrawLine", {from.x, from.y, to.x, to.y, static_cast<int>(color), width});
    if (inner != nullptr) {
        inner->DrawLine(from, to, color, width);
    }
}

void RecordingWindowHandler::FillWindow(int colorId) {
    Add("FillWindow", {colorId});
    if (inner != nullptr) {
        inner->FillWindow(colorId);
    }
}

void RecordingWindowHandler::DrawKeyGlow(const ZVRect& rect, int type) {
    Add("DrawKeyGlow", {rect.left, rect.top, rect.right, rect.bottom, type});
    if (inner != nullptr) {
        inner->DrawKeyGlow(rect, type);
    }
}

int RecordingWindowHandler::QueryA() {
    // Without a host's handler the answer is 0, here and in QueryB.
    return inner != nullptr ? inner->QueryA() : 0;
}

int RecordingWindowHandler::QueryB() {
    return inner != nullptr ? inner->QueryB() : 0;
}

void RecordingWindowHandler::ToScreenPoint(ZVPoint& point) {
    // Holds the point as the engine passed it. The host's handler gets it by reference and may
    // change it afterwards; without one it goes back unchanged.
    Add("ToScreenPoint", {point.x, point.y});
    if (inner != nullptr) {
        inner->ToScreenPoint(point);
    }
}

void RecordingWindowHandler::EndPaint() {
    Add("EndPaint");
    if (inner != nullptr) {
        inner->EndPaint();
    }
}

void RecordingWindowHandler::Refresh() {
    Add("Refresh");
    if (inner != nullptr) {
        inner->Refresh();
    }
}

void RecordingWindowHandler::Update() {
    Add("Update");
    if (inner != nullptr) {
        inner->Update();
    }
}

void RecordingWindowHandler::InvalidateRect(const ZVRect& rect) {
    Add("InvalidateRect", {rect.left, rect.top, rect.right, rect.bottom});
    if (inner != nullptr) {
        inner->InvalidateRect(rect);
    }
}

void RecordingWindowHandler::FinishPaint(int value) {
    Add("FinishPaint", {value});
    if (inner != nullptr) {
        inner->FinishPaint(value);
    }
}

void RecordingWindowHandler::SetClipRect(const ZVRect& rect) {
    Add("SetClipRect", {rect.left, rect.top, rect.right, rect.bottom});
    if (inner != nullptr) {
        inner->SetClipRect(rect);
    }
}

void RecordingWindowHandler::EndLayer(const ZVRect& rect) {
    Add("EndLayer", {rect.left, rect.top, rect.right, rect.bottom});
    if (inner != nullptr) {
        inner->EndLayer(rect);
    }
}

void RecordingWindowHandler::DrawKeyboardImage(const Str& image, int layer, int shiftState,
                                               bool imageKeyboard) {
    // The flag is stored as 1 or 0, since a record holds nothing but ints beside its text.
    Add("DrawKeyboardImage", {layer, shiftState, imageKeyboard ? 1 : 0}, image);
    if (inner != nullptr) {
        inner->DrawKeyboardImage(image, layer, shiftState, imageKeyboard);
    }
}

void RecordingWindowHandler::OnLayoutApplied() {
    Add("OnLayoutApplied");
    if (inner != nullptr) {
        inner->OnLayoutApplied();
    }
}

bool RecordingWindowHandler::HandleHelpRequest() {
    Add("HandleHelpRequest");
    // Without a host's handler the request counts as not handled. The call is in the log either
    // way.
    return inner != nullptr && inner->HandleHelpRequest();
}

// --- choice list ---

RecordingChoiceListHandler::RecordingChoiceListHandler(PaintLog& log, ZVChoiceListHandler* inner)
    : log(log), inner(inner) {}

// Same ownership as in the window's recorder: inner is released once, here, when the list's
// recorder goes.
RecordingChoiceListHandler::~RecordingChoiceListHandler() {
    if (inner != nullptr) {
        inner->Release();
    }
}

// Destroys the object at the first call, so the caller's pointer is dead when this returns.
int RecordingChoiceListHandler::Release() {
    delete this;
    return 1;
}

void RecordingChoiceListHandler::Add(const char* name, std::vector<int> ints, const Str& text) {
    log.Add({name, std::move(ints), Utf8(text)});
}

void RecordingChoiceListHandler::BeginPaint() {
    Add("BeginPaint");
    if (inner != nullptr) {
        inner->BeginPaint();
    }
}

void RecordingChoiceListHandler::MeasureText(ZVRect& extent, const Str& text, int ignored,
                                             int fontKind, int extra) {
    // Cleared first, so that without a host's handler the engine gets an empty extent and not
    // whatever its variable held before.
    extent = ZVRect();
    if (inner != nullptr) {
        inner->MeasureText(extent, text, ignored, fontKind, extra);
    }
    // Comes after the host's handler has filled in the extent; recorded earlier, it would show the
    // cleared one. The font kind stands first, which moves the extent to 1 to 4, and the arguments
    // "ignored" and "extra" are left out.
    Add("MeasureText", {fontKind, extent.left, extent.top, extent.right, extent.bottom}, text);
}

void RecordingChoiceListHandler::DrawText(const Str& text, const ZVRect& rect, int colorId,
                                          int ignored, int fontKind, int alignment) {
    // "ignored" is handed on but not recorded, so the font kind is at 5 and the alignment at 6.
    Add("DrawText", {rect.left, rect.top, rect.right, rect.bottom, colorId, fontKind, alignment},
        text);
    if (inner != nullptr) {
        inner->DrawText(text, rect, colorId, ignored, fontKind, alignment);
    }
}

void RecordingChoiceListHandler::FillPolygon(const ZVPoint* points, int count, int colorId) {
    std::vector<int> ints;
    // A null pointer or a count of zero adds no points, and the record then holds only the colour.
    // The host's handler still gets both arguments as they came.
    for (int i = 0; points != nullptr && i < count; ++i) {
        ints.push_back(points[i].x);
        ints.push_back(points[i].y);
    }
    // Goes last because the number of points varies: the reader finds it at the end, whatever the
    // count.
    ints.push_back(colorId);
    Add("FillPolygon", std::move(ints));
    if (inner != nullptr) {
        inner->FillPolygon(points, count, colorId);
    }
}

void RecordingChoiceListHandler::SetBackground(int colorId) {
    Add("SetBackground", {colorId});
    if (inner != nullptr) {
        inner->SetBackground(colorId);
    }
}

void RecordingChoiceListHandler::Update() {
    Add("Update");
    if (inner != nullptr) {
        inner->Update();
    }
}

void RecordingChoiceListHandler::Close() {
    Add("Close");
    if (inner != nullptr) {
        inner->Close();
    }
}

void RecordingChoiceListHandler::Redraw() {
    Add("Redraw");
    if (inner != nullptr) {
        inner->Redraw();
    }
}

void RecordingChoiceListHandler::InvalidateRect(int left, int top, int right, int bottom) {
    // The four edges are stored in the same order as a rectangle's, so the reader can treat both
    // alike. RunPaint takes the last of these records from a tap as the place of the list's
    // window.
    Add("InvalidateRect", {left, top, right, bottom});
    if (inner != nullptr) {
        inner->InvalidateRect(left, top, right, bottom);
    }
}

bool RecordingChoiceListHandler::QueryState() {
    // False without a host's handler, as in IsBarShown; the null test comes first, so inner is not
    // called then.
    return inner != nullptr && inner->QueryState();
}

bool RecordingChoiceListHandler::IsBarShown() {
    return inner != nullptr && inner->IsBarShown();
}

void RecordingChoiceListHandler::EndPaint() {
    Add("EndPaint");
    if (inner != nullptr) {
        inner->EndPaint();
    }
}

void RecordingChoiceListHandler::DrawImage(const Str& image, int x, int y) {
    Add("DrawImage", {x, y}, image);
    if (inner != nullptr) {
        inner->DrawImage(image, x, y);
    }
}

void RecordingChoiceListHandler::DrawTiledImage(const Str& image, int x, int y, int count) {
    // The count follows the position at index 2, where the printed line names it as what the image
    // is tiled over.
    Add("DrawTiledImage", {x, y, count}, image);
    if (inner != nullptr) {
        inner->DrawTiledImage(image, x, y, count);
    }
}

}  // namespace zorvo
