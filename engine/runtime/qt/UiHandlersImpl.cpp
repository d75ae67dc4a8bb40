/*
 * Carries the engine's painting and window requests over to the UI's bridge functions, for the
 * choice list, the keyboard window and the dialogs. Colour ids are turned into colours by ColorOf
 * on the way, and some arguments change places. Most calls keep nothing; the exception is a trace,
 * whose points are gathered between BeginTrace and DrawTrace and sent as one polyline. Handlers
 * delete themselves in Release.
 */
#include "runtime/qt/UiHandlersImpl.h"

#include <algorithm>

#include "runtime/Bridge.h"
#include "runtime/ObjectFactory.h"

// --- choice list ---

ChoiceListHandlerImpl::ChoiceListHandlerImpl() {
    // Looked up once, at construction. A null controller is allowed and makes Update do nothing.
    ZVObjectFactory* factory = GetObjectFactory();
    controller = factory != nullptr ? factory->GetChoiceListController() : nullptr;
}

// The object must come from new and may not be touched after this call. Returning a constant is
// fine after the delete, as it reads no member.
int ChoiceListHandlerImpl::Release() {
    delete this;
    return 1;
}

void ChoiceListHandlerImpl::BeginPaint() {
    ChoiceListBeginPaint();
}

void ChoiceListHandlerImpl::MeasureText(ZVRect& extent, const Str& text, int /*ignored*/,
                                        int fontKind, int extra) {
    ChoiceListMeasureText(text, extent, fontKind, extra);
}

void ChoiceListHandlerImpl::DrawText(const Str& text, const ZVRect& rect, int colorId,
                                     int /*ignored*/, int fontKind, int alignment) {
    ChoiceListDrawText(text, rect, ColorOf(colorId), fontKind, alignment);
}

void ChoiceListHandlerImpl::FillPolygon(const ZVPoint* points, int count, int colorId) {
    // The count is a 16-bit one; the UI takes at most 8 points of it.
    const int total = points != nullptr ? static_cast<uint16_t>(count) : 0;
    int16_t values[2 * kMaxPolygonPoints] = {};
    // Bounds the loop by the size of the fixed array. A triangle fills values[0] to values[5] as
    // x, y pairs, and the rest stay 0. Null points give a count of 0, but the call is still made.
    const int copied = std::min(total, kMaxPolygonPoints);
    for (int i = 0; i < copied; ++i) {
        values[2 * i] = points[i].x;
        values[2 * i + 1] = points[i].y;
    }
    ChoiceListDrawPolygon(ColorOf(colorId), values, total);
}

void ChoiceListHandlerImpl::SetBackground(int colorId) {
    SetChoiceListBackground(ColorOf(colorId));
}

void ChoiceListHandlerImpl::Update() {
    // The controller is only tested, not used: the list is shown in the mode held in listMode.
    if (controller != nullptr) {
        ShowChoiceList(listMode);
    }
}

void ChoiceListHandlerImpl::Close() {
    CloseChoiceList();
}

void ChoiceListHandlerImpl::Redraw() {
    RefreshControl(kTouchWindowChoiceList);
}

// The four edges are passed on as the list's geometry; no redraw is requested here.
void ChoiceListHandlerImpl::InvalidateRect(int left, int top, int right, int bottom) {
    SetChoiceListGeometry(left, top, right, bottom);
}

bool ChoiceListHandlerImpl::QueryState() {
    return IsChoiceListVisible();
}

bool ChoiceListHandlerImpl::IsBarShown() {
    return IsChoiceBarShown();
}

void ChoiceListHandlerImpl::EndPaint() {
    ChoiceListEndPaint();
}

void ChoiceListHandlerImpl::DrawImage(const Str& image, int x, int y) {
    ChoiceListDrawImage(image, x, y);
}

void ChoiceListHandlerImpl::DrawTiledImage(const Str& image, int x, int y, int count) {
    ChoiceListDrawTiledImage(image, x, y, count);
}

// --- keyboard window ---

InputWindowUIImpl::InputWindowUIImpl() : traceValues(Array<int16_t>::kDefaultCapacity) {
    // Room is reserved ahead so that adding points during a stroke need not keep enlarging the
    // array. A point takes two entries, so it holds half as many points as values.
    traceValues.Reserve(kTraceValueCapacity);
}

int InputWindowUIImpl::Release() {
    delete this;
    return 1;
}

void InputWindowUIImpl::BeginPaint() {
    KeyboardBeginPaint();
}

// Starts a new trace and drops the points of the previous one. The colour and value are kept until
// DrawTrace needs them. color is already a colour, so it does not pass through ColorOf.
void InputWindowUIImpl::BeginTrace(const ZVPoint& point, uint32_t color, int value) {
    traceValues.Clear();
    traceValues.Append(point.x);
    traceValues.Append(point.y);
    traceColor = color;
    traceValue = value;
}

// Stored flat as x then y, in drawing order. BeginTrace must come first, or the point extends the
// previous trace.
void InputWindowUIImpl::AddTracePoint(const ZVPoint& point) {
    traceValues.Append(point.x);
    traceValues.Append(point.y);
}

// The count is of values, not points: a start and two added points give 6. At(0) relies on the
// point that BeginTrace stored. Nothing is cleared, so the trace can be extended and drawn again.
void InputWindowUIImpl::DrawTrace() {
    KeyboardDrawPolyline(traceColor, traceValue, traceValues.At(0), traceValues.GetCount());
}

void InputWindowUIImpl::DrawImage(const Str& image, int x, int y) {
    KeyboardDrawImage(image, x, y, 0);
}

void InputWindowUIImpl::DrawAlignedImage(const Str& image, const ZVRect& rect, int scaleMode,
                                         int horizontal, int vertical) {
    KeyboardDrawAlignedImage(image, rect, scaleMode, horizontal, vertical);
}

void InputWindowUIImpl::DrawImageInRect(const Str& image, const ZVRect& source,
                                        const ZVRect& target, int scaleMode, int horizontal,
                                        int vertical) {
    KeyboardDrawSourceImage(image, source, target, scaleMode, horizontal, vertical);
}

// last moves behind the two alignments in the bridge call. These are all ints, so the compiler
// would not notice a swap.
void InputWindowUIImpl::DrawText(const Str& text, const ZVRect& rect, int colorId, int fontSize,
                                 int fontFamily, int last, int horizontal, int vertical) {
    KeyboardDrawText(text, rect, ColorOf(colorId), fontSize, fontFamily, horizontal, vertical,
                     last);
}

// Like BeginTrace, takes a finished colour rather than a colour id.
void InputWindowUIImpl::DrawLine(const ZVPoint& from, const ZVPoint& to, uint32_t color,
                                 int width) {
    KeyboardDrawLine(from.x, from.y, to.x, to.y, color, width);
}

void InputWindowUIImpl::FillWindow(int colorId) {
    KeyboardDrawFrame(ColorOf(colorId));
}

void InputWindowUIImpl::DrawKeyGlow(const ZVRect& rect, int type) {
    KeyboardDrawKeyGlow(rect, type);
}

void InputWindowUIImpl::ToScreenPoint(ZVPoint& point) {
    GetKeyboardOrigin(point.x, point.y);
}

void InputWindowUIImpl::EndPaint() {
    KeyboardEndPaint();
}

// Refresh, Update and InvalidateRect reach three different bridge functions, and the window
// constant tells them which control is meant. The choice list's Redraw shares RefreshControl under
// its own constant.
void InputWindowUIImpl::Refresh() {
    RefreshControl(kTouchWindowKeyboard);
}

void InputWindowUIImpl::Update() {
    UpdateControl(kTouchWindowKeyboard);
}

void InputWindowUIImpl::InvalidateRect(const ZVRect& rect) {
    InvalidateControlRect(kTouchWindowKeyboard, rect);
}

// Ends the painting with the same bridge call as EndPaint; the value has no effect.
void InputWindowUIImpl::FinishPaint(int /*value*/) {
    KeyboardEndPaint();
}

// The control has one background per image: it draws the image at the window's origin.
void InputWindowUIImpl::DrawKeyboardImage(const Str& image, int /*layer*/, int /*shiftState*/,
                                          bool /*imageKeyboard*/) {
    KeyboardDrawImage(image, 0, 0, 0);
}

// --- dialogs ---

int HelpDlgHandlerImpl::Release() {
    delete this;
    return 1;
}

// The result tells whether a tip was passed on: an empty one opens nothing and gives false.
bool HelpDlgHandlerImpl::ShowTip(const Str& tip) {
    if (tip.IsEmpty()) {
        return false;
    }
    ShowHelpTip(tip);
    return true;
}

// The text only decides whether the dialog opens; its content is not passed on. The dialog is the
// one that PropertiesDialogHandlerImpl::Show opens.
bool HelpDlgHandlerImpl::ShowHelp(const Str& text) {
    if (text.IsEmpty()) {
        return false;
    }
    ShowSettingsDialog();
    return true;
}

// Asks the bridge without naming a dialog, so the answer is not tied to what this handler opened.
bool HelpDlgHandlerImpl::IsOpen() {
    return IsDialogOpen();
}

void PropertiesDialogHandlerImpl::Show() {
    ShowSettingsDialog();
}

// Same ownership rule as the other handlers: the caller's pointer is dead once this returns.
int PropertiesDialogHandlerImpl::Release() {
    delete this;
    return 1;
}
