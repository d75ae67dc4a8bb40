/*
 * Draws the picture and glow elements of the keyboard window by handing names, rectangles and
 * alignments to the window handler. Layout starts from the display record, or from the key
 * highlight for a temporary glow, and is then enlarged so that the picture may reach beyond its
 * key. Several kinds choose the image name only at the moment of drawing, and a nine-patch cuts
 * its bitmap by numbers read from a description file. Blinks and automatic-space images register
 * themselves on construction and must be withdrawn on destruction.
 */
#include "statemachine/InputWindowImages.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

#include "runtime/Bridge.h"
#include "runtime/EngineServices.h"
#include "runtime/FileManager.h"
#include "runtime/ObjectFactory.h"
#include "runtime/UiHandlers.h"
#include "statemachine/ApplicationIntegration.h"
#include "statemachine/InputWindowController.h"

namespace {

constexpr int kLastAlignment = 2;
constexpr int kPermanentHighlight = 2;
constexpr int kLangSwitchDrawMode = 1;
constexpr int kPatchDrawMode = 2;
// The share of the key's size added on every side, which makes the glow 2.5 times as wide and as
// high as the key.
constexpr double kGlowSpread = 0.75;
constexpr wchar_t kLogTag[] = L"Images";

// Reads the numbers as ParseDescription does; the number of fields stored (a failing one
// included), and whether all of them parsed.
int ParseFields(const Str& text, int (&fields)[ZVInputWindowNinePatchImage::kFieldCount],
                bool& complete) {
    int position = 0;
    int stored = 0;
    complete = false;
    for (int& field : fields) {
        Str token = text.Tokenize(L",", position);
        // When the text runs out, the remaining fields keep what the caller put in them.
        if (token.IsEmpty()) {
            return stored;
        }
        token.Trim();
        bool failed = false;
        field = token.ToInt(&failed);
        ++stored;
        // A token that is blank after trimming counts as a failure. The failing field becomes 0
        // and is counted: "64,32,x" stores 64, 32 and 0, returns 3 and leaves complete false.
        if (failed || token.IsEmpty()) {
            field = 0;
            return stored;
        }
    }
    complete = true;
    return stored;
}

// A coordinate of the drawing: the rectangle's edges and the description's numbers summed wide,
// then kept to what an int holds.
int Coordinate(int64_t value) {
    return int(std::clamp<int64_t>(value, std::numeric_limits<int>::min(),
                                   std::numeric_limits<int>::max()));
}

// Caps only the upper end. The alignment words give 0 to 2, so this matters for numbers set
// directly through the setters.
int HandedAlignment(int align) {
    return align > kLastAlignment ? kLastAlignment : align;
}

}  // namespace

// --- image ---

ZVInputWindowImage::ZVInputWindowImage(ZVInputWindowController* controller,
                                       const ZVDisplayRecord* record, const Str& name)
    : ZVInputWindowAreaDisplayable(controller, record), imageName(zorvo::AddDisplayPrefix(name)) {}

void ZVInputWindowImage::SetProperty(int id, const Str& value) {
    if (id == kDrawModeProperty) {
        int mode = 0;
        // Unlike a margin, a draw mode that cannot be read goes back to 0 instead of keeping its
        // old value.
        SetDrawMode(value.ParseInt(mode) == 0 ? mode : 0);
    }
    ZVInputWindowAreaDisplayable::SetProperty(id, value);
}

void ZVInputWindowImage::UpdateLayout() {
    // The growth must follow a fresh layout from the record: applied to a rectangle already grown,
    // it would double the size again.
    ZVInputWindowAreaDisplayable::UpdateLayout();
    GrowByAlignment();
}

void ZVInputWindowImage::GrowByAlignment() {
    if (controller != nullptr && controller->IsImageKeyboard()) {
        return;
    }
    // Both sizes are taken before any edge moves. Each axis doubles, away from the aligned edge:
    // 100 to 140 becomes 100 to 180 at the start, 60 to 140 at the end and 80 to 160 centred. An
    // odd size loses a unit when centred, since the halves round down.
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    switch (hAlign) {
        case kAlignStart:
            rect.right += w;
            break;
        case kAlignEnd:
            rect.left -= w;
            break;
        case kAlignCentre:
            rect.right += w / 2;
            rect.left -= w / 2;
            break;
        default:
            break;
    }
    switch (vAlign) {
        case kAlignStart:
            rect.bottom += h;
            break;
        case kAlignEnd:
            rect.top -= h;
            break;
        case kAlignCentre:
            rect.bottom += h / 2;
            rect.top -= h / 2;
            break;
        default:
            break;
    }
}

void ZVInputWindowImage::DrawContent(ZVInputWindowHandler& handler) {
    handler.DrawAlignedImage(imageName, rect, drawMode, HandedAlignment(hAlign),
                             HandedAlignment(vAlign));
}

// --- blink ---

ZVInputWindowBlink::ZVInputWindowBlink(ZVInputWindowController* controller,
                                       const ZVDisplayRecord* record, const Str& name)
    : ZVInputWindowImage(controller, record, Str()), baseName(name) {
    // The controller keeps a bare pointer, which the destructor takes back, so the controller must
    // outlive the blink.
    if (controller != nullptr) {
        controller->AddBlink(this);
    }
}

ZVInputWindowBlink::~ZVInputWindowBlink() {
    if (controller != nullptr) {
        controller->RemoveBlink(this);
    }
}

bool ZVInputWindowBlink::IsVisible() const {
    if (!hasRecord) {
        return visible != 0;
    }
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    const int s = machine != nullptr ? machine->GetShiftDisplayState() : -1;
    // Only the shift mask counts here; the record's condition, which other record elements obey,
    // is left out. Without a state machine the state is -1 and the blink stays hidden.
    return s >= 0 && s < 8 && (record.shiftMask & (1 << s)) != 0;
}

void ZVInputWindowBlink::DrawContent(ZVInputWindowHandler& handler) {
    // Built from the base name on every draw, so that suffixes do not pile up. State 0 shows the
    // _Blink picture, any other the _Normal one.
    imageName = baseName + (state != 0 ? L"_Normal" : L"_Blink");
    ZVInputWindowImage::DrawContent(handler);
}

void ZVInputWindowBlink::SetState(int value) {
    if (value == state) {
        return;
    }
    state = value;
    // A hidden blink still takes the new state, and its next drawing uses it, but no repaint is
    // asked for now.
    if (IsVisible()) {
        SetDirty(true);
    }
}

// --- microphone ---

void ZVInputWindowMicrophone::DrawContent(ZVInputWindowHandler& handler) {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    if (integration == nullptr || integration->QueryFieldAttribute(kVoiceOffAttribute) == 0) {
        ZVInputWindowImage::DrawContent(handler);
        return;
    }
    // The base draws whatever imageName holds, so the suffix is put on for this one call and the
    // plain name restored for the next.
    const Str name = imageName;
    imageName += L"_Disabled";
    ZVInputWindowImage::DrawContent(handler);
    imageName = name;
}

// --- nine-patch image ---

ZVInputWindowNinePatchImage::ZVInputWindowNinePatchImage(ZVInputWindowController* controller,
                                                         const ZVDisplayRecord* record,
                                                         const Str& name)
    : ZVInputWindowImage(controller, record, name) {
    // The description is read once, under the name that already carries the display prefix. On any
    // failure the fields keep their initial values.
    std::unique_ptr<ZVFileManager> file(NewFileManager());
    if (file == nullptr || !file->OpenStream(DescriptionPath(imageName), 0, false, false)) {
        return;
    }
    Str text;
    // The result is kept until the stream has been closed, so that a failed read closes it too.
    const bool read = file->ReadText(text, false);
    file->CloseStream();
    if (!read) {
        return;
    }
    // Parsing works on a copy, so a refused description changes none of the fields in use.
    int parsed[kFieldCount];
    std::copy(std::begin(fields), std::end(fields), parsed);
    bool complete = false;
    const int count = ParseFields(text, parsed, complete);
    if (const char* fault = CheckDescription(parsed, count)) {
        WriteEngineLog(kEngineLogWarning, kLogTag, L"%s refused: %S\n",
                       static_cast<const wchar_t*>(DescriptionPath(imageName)), fault);
        return;
    }
    // A short description gets here too if the numbers it has are in range; the fields it does not
    // reach keep their earlier values.
    std::copy(std::begin(parsed), std::end(parsed), fields);
}

Str ZVInputWindowNinePatchImage::DescriptionPath(const Str& imageName) {
    // The image name is the keyboard database's text.
    const Str name = imageName + L"_patch.dat";
    // The name is checked before the data directory goes in front of it, and a refused one gives
    // an empty path.
    return zorvo::CheckPlainFileName(name, kLogTag) ? GetDataDirPrefix() + name : Str();
}

bool ZVInputWindowNinePatchImage::ParseDescription(const Str& text, int (&fields)[kFieldCount]) {
    int read[kFieldCount];
    std::copy(std::begin(fields), std::end(fields), read);
    bool complete = false;
    ParseFields(text, read, complete);
    // What was read is stored even when the result is false, and no range check is made; that is
    // left to CheckDescription.
    std::copy(std::begin(read), std::end(read), fields);
    return complete;
}

const char* ZVInputWindowNinePatchImage::CheckDescription(const int (&fields)[kFieldCount],
                                                          int count) {
    static const char* const kFaults[kFieldCount] = {
        "the width is outside 0 to 32767",    "the height is outside 0 to 32767",
        "x1 lies outside the image's width",  "x2 lies outside the image's width",
        "y1 lies outside the image's height", "y2 lies outside the image's height",
    };
    for (int i = 0; i < count && i < kFieldCount; ++i) {
        // The order matters: width and height are checked first and then serve as limits for the x
        // and y pairs. For 64,32,10,70 the fourth number exceeds the width of 64, so the x2 fault
        // is returned. Only the first count fields are looked at, and the limits themselves are
        // allowed values.
        const int limit = i < 2 ? kMaxImageSide : i < 4 ? fields[0] : fields[1];
        if (fields[i] < 0 || fields[i] > limit) {
            return kFaults[i];
        }
    }
    return nullptr;
}

void ZVInputWindowNinePatchImage::DrawContent(ZVInputWindowHandler& handler) {
    const int w = fields[0];
    const int h = fields[1];
    const int x1 = fields[2];
    const int x2 = fields[3];
    const int y1 = fields[4];
    const int y2 = fields[5];
    const int l = rect.left;
    const int t = rect.top;
    const int r = rect.right;
    const int b = rect.bottom;
    // Source columns and rows of the bitmap, and where each lands in the rectangle.
    const int sourceX[4] = {0, x1, x2, w};
    const int sourceY[4] = {0, y1, y2, h};
    // The outer columns keep their bitmap width and the middle one takes up the rest. With w 60,
    // x1 20, x2 40 and a rectangle from 100 to 300, the cuts fall at 100, 120, 280 and 300, so the
    // middle 20 columns stretch over 160. Rows work the same way.
    const int targetX[4] = {l, Coordinate(int64_t{l} + x1), Coordinate(int64_t{r} + x2 - w), r};
    const int targetY[4] = {t, Coordinate(int64_t{t} + y1), Coordinate(int64_t{b} + y2 - h), b};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const ZVRect source{sourceX[column], sourceY[row], sourceX[column + 1],
                                sourceY[row + 1]};
            const ZVRect target{targetX[column], targetY[row], targetX[column + 1],
                                targetY[row + 1]};
            handler.DrawImageInRect(imageName, source, target, kPatchDrawMode, kAlignCentre,
                                    kAlignCentre);
        }
    }
}

// --- temporary highlight ---

ZVInputWindowTempHighlight::ZVInputWindowTempHighlight(ZVInputWindowController* controller,
                                                       const ZVStateMachine::_HiLight& highlight,
                                                       const Str& name)
    : ZVInputWindowImage(controller, nullptr, name), highlight(highlight) {
    // Without a record the base defaults hold: centred across, centred down only on an image
    // keyboard.
    hAlign = kAlignCentre;
}

void ZVInputWindowTempHighlight::UpdateLayout() {
    ZVOS* os = GetOS();
    if (os == nullptr) {
        return;
    }
    const int x1 = os->ScaleX(static_cast<int16_t>(highlight.left), true);
    const int y1 = os->ScaleY(static_cast<int16_t>(highlight.top), true);
    const int x2 = os->ScaleX(static_cast<int16_t>(highlight.right), true);
    const int y2 = os->ScaleY(static_cast<int16_t>(highlight.bottom), true);
    const double w = x2 - x1;
    const double h = y2 - y1;
    // The corners are scaled first and the spread is added to the result: a key scaled to 100 to
    // 140 has w 40 and gives 70 to 170. This replaces the image's growth by alignment, which is
    // not applied here.
    rect = {static_cast<int>(x1 - kGlowSpread * w), static_cast<int>(y1 - kGlowSpread * h),
            static_cast<int>(x2 + kGlowSpread * w), static_cast<int>(y2 + kGlowSpread * h)};
}

// --- automatic-space image ---

ZVInputWindowAutoSpace::ZVInputWindowAutoSpace(ZVInputWindowController* controller,
                                               const ZVDisplayRecord* record, const Str& name)
    : ZVInputWindowImage(controller, record, name) {
    // The flag serves as the last known state, against which OnModeFlagsChanged compares. It is
    // set before registering so that the first notice has something to compare with.
    visible = ZVInputWindowAreaDisplayable::IsVisible() ? 1 : 0;
    if (ZVStateMachine* machine = ZVStateMachine::GetInstance()) {
        machine->AddAutoSpaceOnOffListener(this);
    }
}

ZVInputWindowAutoSpace::~ZVInputWindowAutoSpace() {
    // The state machine is looked up again rather than remembered, as there may be none by now.
    if (ZVStateMachine* machine = ZVStateMachine::GetInstance()) {
        machine->RemoveAutoSpaceOnOffListener(this);
    }
}

void ZVInputWindowAutoSpace::OnModeFlagsChanged(ZVStateMachine* /*machine*/) {
    const bool shown = IsVisible();
    // A repaint is asked for only when the visibility really changed; SetVisible marks the area
    // and stores the new state for the next comparison.
    if (shown != (visible != 0)) {
        SetVisible(shown);
    }
}

// --- language switch and permanent highlight ---

void ZVInputWindowLangSwitch::DrawContent(ZVInputWindowHandler& handler) {
    // The picture and draw mode are fixed, so only the rectangle and the alignments vary between
    // layouts.
    handler.DrawAlignedImage(Str(L"icon_off"), rect, kLangSwitchDrawMode, HandedAlignment(hAlign),
                             HandedAlignment(vAlign));
}

void ZVInputWindowPermHighlight::DrawContent(ZVInputWindowHandler& handler) {
    // No bitmap name is involved: the handler draws the glow over the element's rectangle.
    handler.DrawKeyGlow(rect, kPermanentHighlight);
}
