/*
 * Lays out and draws the texts, the return key, the keyboard background and the finger trace of
 * the input window. Properties and Refresh store the settings, UpdateLayout turns them into scaled
 * sizes, and DrawContent passes the result to the window handler. The background and the trace
 * also listen to the state machine: their callbacks update what they hold and mark areas dirty,
 * while the drawing itself waits for DrawContent. Service getters can return null, and the code
 * then falls back to a default, keeps the value held so far or does nothing.
 */
#include "statemachine/InputWindowTexts.h"

#include <algorithm>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/EngineServices.h"
#include "runtime/Geometry.h"
#include "runtime/KeyCodes.h"
#include "runtime/KeyCodes.h"
#include "runtime/MouseData.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "runtime/UiHandlers.h"
#include "runtime/Utility.h"
#include "statemachine/ApplicationIntegration.h"
#include "statemachine/HelpTextStore.h"
#include "statemachine/InputWindowController.h"

namespace {

// A label that starts with this character is a help-text code, not text to show as it stands.
constexpr wchar_t kEscape = 0x1B;

enum TextProperty {
    kFontSizeProperty = 1,
    kFontNameProperty = 2,
    kColorProperty = 6,
    kAltTextProperty = 12,
    kFieldAttributeProperty = 13,
};

// config.dat entries.
constexpr int kConfigReturnIconOffset = 1;
constexpr int kConfigReturnKeyShown = 25;
constexpr int kConfigEditLayerSuffixes = 42;
constexpr int kConfigShortTrace = 49;
constexpr int kConfigTracePenWidth = 53;

constexpr int kHighlightColorId = 14;
constexpr int kReturnLabelMode = 2;
constexpr int kHideKeyboardMode = 3;
constexpr int kIconOffsetDivisor = 6;
// Refresh stores this in lastLayer, so that the next ComposeImageName finds a different layer and
// builds the name even when keyboard, shift state and display are the same as before.
constexpr int kNoLayer = 4;
constexpr int kJumpStickyKey = 12;
constexpr int kSelectStickyKey = 11;

// The fallback serves twice: as the result without a settings manager, and as the default handed
// to the manager itself.
bool ConfigBool(int index, bool fallback) {
    ZVCSettingsManager* settings = GetSettingsManager();
    return settings != nullptr ? settings->GetBool(index, fallback) : fallback;
}

int ConfigInt(int index, int fallback) {
    ZVCSettingsManager* settings = GetSettingsManager();
    return settings != nullptr ? settings->GetInt(index, fallback) : fallback;
}

// Samples at (0, 0) and (1, 1) mark a stroke's start and end.
bool IsValidSample(const ZVCMouseData& sample) {
    // Both coordinates must be at most 1 for a sample to be skipped, so (1, 0) is skipped as well,
    // while (2, 0) counts as a real point.
    return sample.x > 1 || sample.y > 1;
}

// A code of one character names a help section by that character, any other by two. Whether
// the lookup took place: without the help-text store the text is left alone.
bool LookUpHelpText(const Str& code, Str& out) {
    HelpTextStore* store = GetHelpTextStore();
    if (store == nullptr) {
        return false;
    }
    out = code.GetLength() == 1 ? store->GetTextForChar(code[0], nullptr, true)
                                : store->GetTextForCode(code, nullptr, true);
    return true;
}

}  // namespace

// --- text ---

ZVInputWindowText::ZVInputWindowText(ZVInputWindowController* controller,
                                     const ZVDisplayRecord* record)
    : ZVInputWindowAreaDisplayable(controller, record) {}

// ParseInt returns 0 on success, so a value that does not parse leaves the old setting in place.
// Every id, handled here or not, is passed on to the base class at the end.
void ZVInputWindowText::SetProperty(int id, const Str& value) {
    int number = 0;
    switch (id) {
        case kFontSizeProperty:
            if (value.ParseInt(number) == 0) {
                fontSize = number;
                ZVOS* os = GetOS();
                // The size is scaled here as well as in UpdateLayout, so that a size set after the
                // layout takes effect at the next draw.
                drawnSize = os != nullptr ? os->ScaleYCompact(number) : number;
            }
            break;
        case kFontNameProperty:
            // Only a name that the controller accepts is kept, because DrawContent later asks the
            // controller for the index of this name. A refused name leaves the previous font.
            if (controller != nullptr && controller->AddFontName(value)) {
                fontName = value;
            }
            break;
        case kColorProperty: {
            bool failed = false;
            const int parsed = value.ToIntAnyBase(&failed);
            // An empty value is tested apart from the failure flag, so that it cannot replace the
            // colour.
            if (!failed && !value.IsEmpty()) {
                color = parsed;
            }
            break;
        }
        case kAltTextProperty:
            // The result is ignored on purpose of the same rule: without the help-text store the
            // alternate text stays as it was.
            LookUpHelpText(value, altText);
            break;
        case kFieldAttributeProperty:
            if (value.ParseInt(number) == 0) {
                fieldAttribute = number;
            }
            break;
        default:
            break;
    }
    ZVInputWindowAreaDisplayable::SetProperty(id, value);
}

void ZVInputWindowText::UpdateLayout() {
    // The base layout runs first because the fallback below reads the rectangle: without a font
    // size the text is as tall as its box, so top 40 and bottom 64 give 24.
    ZVInputWindowAreaDisplayable::UpdateLayout();
    ZVOS* os = GetOS();
    if (fontSize < 1 || os == nullptr) {
        drawnSize = rect.bottom - rect.top;
    } else {
        drawnSize = os->ScaleYCompact(fontSize);
    }
}

Str ZVInputWindowText::GetDisplayText() {
    // The value kNoFieldAttribute switches the query off. Otherwise a non-zero answer selects the
    // alternate text, even when that text is empty.
    if (fieldAttribute != kNoFieldAttribute) {
        ZVApplicationIntegration* integration = GetApplicationIntegration();
        if (integration != nullptr && integration->QueryFieldAttribute(fieldAttribute) != 0) {
            return altText;
        }
    }
    return GetText();
}

bool ZVInputWindowText::HelpTextOf(const Str& code, Str& out) {
    HelpTextStore* store = GetHelpTextStore();
    if (store == nullptr) {
        return false;
    }
    // Escape followed by "a" looks up the single character "a"; escape followed by "12" has three
    // characters, so its last two, "12", are looked up as a code.
    out = code.GetLength() == 2 && code[0] == kEscape
              ? store->GetTextForChar(code[1], nullptr, true)
              : store->GetTextForCode(code.Right(2), nullptr, true);
    return true;
}

void ZVInputWindowText::SetTextFromHelpCode(const Str& code) {
    HelpTextOf(code, text);
}

// The record's label is fetched on first use and kept in text. A text from SetText therefore wins
// over the record, and setting an empty one makes the next call read the label of the keyboard
// current at that time.
Str ZVInputWindowText::GetText() {
    if (text.IsEmpty() && hasRecord) {
        ZVDbm* dbm = GetDbm();
        const Str label =
            dbm != nullptr ? dbm->GetLabelString(dbm->GetCurrentKeyboardIndex(), record.nameOffset)
                           : Str();
        if (label.GetFirstChar() == kEscape) {
            HelpTextOf(label, text);
        } else {
            text = label;
        }
    }
    return text;
}

void ZVInputWindowText::DrawContent(ZVInputWindowHandler& handler) {
    // The handler takes a font by its place in the controller's list (-1: the default font).
    const int font = controller != nullptr ? controller->GetFontIndex(fontName) : -1;
    // GetDisplayText is virtual, so the derived texts change only what is shown and share this
    // drawing. drawnSize must already have been set by SetProperty or UpdateLayout.
    handler.DrawText(GetDisplayText(), rect, color, drawnSize, font, 0, hAlign, vAlign);
}

// --- key label and language indicator ---

Str ZVInputWindowKeyLabel::GetText() {
    ZVDbm* dbm = GetDbm();
    if (dbm == nullptr || !hasRecord) {
        return Str();
    }
    // Only the low byte of nameOffset is the key number: 0x0141 names key 0x41. Unlike in the base
    // class, the field is not used as a label offset here.
    const int key = record.nameOffset & 0xff;
    const bool plain = record.kind == 6;
    Str text = dbm->GetKeyLabelText(dbm->GetCurrentKeyboardIndex(), key, plain);
    ByteString chars;
    // An empty label skips the second query and stays empty. A code of 0 means that the label is
    // ordinary text and is returned unchanged.
    const int code = text.IsEmpty() ? 0 : dbm->GetKeyLabel(key, &chars, !plain, true);
    if (code != 0) {
        // The dictionary names a special key by its help-text code; the user reads the text.
        text = GetSpecialKeyLabel(KeyCodeIndex[code & 0xff]);
    }
    return text;
}

Str ZVInputWindowLangIndicator::GetDisplayText() {
    // The code is read again at each draw, and the last one read is shown if the database is gone.
    // Since this replaces the base method, the alternate text plays no part.
    if (ZVDbm* dbm = GetDbm()) {
        text = dbm->GetQdbLanguageCode();
    }
    return text;
}

// --- return key ---

ZVInputWindowReturnKey::ZVInputWindowReturnKey(ZVInputWindowController* controller,
                                               const ZVDisplayRecord* record)
    : ZVInputWindowAreaDisplayable(controller, record),
      returnImage(controller, record, Str(L"ZorvoReturnKeyIcon")),
      hideImage(controller, record, Str(L"ZorvoHideKeyboardIcon")),
      label(controller, record) {
    for (ZVInputWindowImage* image : {&returnImage, &hideImage}) {
        image->SetHAlign(kAlignCentre);
        image->SetVAlign(kAlignCentre);
    }
    label.SetVAlign(kAlignCentre);
    label.SetAltText(Str(L"ZorvoReturnKeyIcon"));
}

// Each part draws itself from its own settings, so a property must reach all three as well as this
// object.
void ZVInputWindowReturnKey::SetProperty(int id, const Str& value) {
    returnImage.SetProperty(id, value);
    hideImage.SetProperty(id, value);
    label.SetProperty(id, value);
    ZVInputWindowAreaDisplayable::SetProperty(id, value);
}

void ZVInputWindowReturnKey::Refresh() {
    iconOffset = ConfigBool(kConfigReturnIconOffset, true) ? 1 : 0;
    // The setting can only hide the key; when it is on, visibility stays as it was. Its default is
    // off, so the key is also hidden without a settings manager.
    if (!ConfigBool(kConfigReturnKeyShown, false)) {
        SetVisible(false);
    }
    // This must follow the reading of iconOffset, which decides whether the layout lowers the
    // return icon.
    UpdateLayout();
    SetDirty(IsVisible());
}

void ZVInputWindowReturnKey::UpdateLayout() {
    returnImage.UpdateLayout();
    hideImage.UpdateLayout();
    label.UpdateLayout();
    ZVDbm* dbm = GetDbm();
    if (iconOffset != 0 && dbm != nullptr) {
        // A key height of 64 gives 64 / 6 = 10 before scaling. Top and bottom move by the same
        // amount, so the icon keeps its height. The shift has to come after
        // returnImage.UpdateLayout, which would otherwise overwrite it.
        const int down = dbm->ScaleY(GetKeyboardBounds().keyHeight / kIconOffsetDivisor);
        ZVRect r = returnImage.GetRect();
        r.top += down;
        r.bottom += down;
        returnImage.SetRect(r);
    }
    ZVInputWindowAreaDisplayable::UpdateLayout();
}

void ZVInputWindowReturnKey::DrawContent(ZVInputWindowHandler& handler) {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    // Without an integration the mode is 1, which leads to the return icon. This is also why the
    // label branch can use the pointer without testing it again.
    const int mode = integration != nullptr ? integration->GetReturnKeyMode() : 1;
    if (mode == kReturnLabelMode) {
        const Str text = integration->GetReturnKeyLabel();
        // An empty label falls through to the return icon, so the key is never drawn as a blank
        // text.
        if (!text.IsEmpty()) {
            label.SetText(text);
            label.Draw(handler, rect);
            return;
        }
    }
    if (mode == kHideKeyboardMode) {
        hideImage.Draw(handler, rect);
        return;
    }
    returnImage.Draw(handler, rect);
}

// --- keyboard ---

ZVInputWindowKeyboard::ZVInputWindowKeyboard(ZVInputWindowController* controller)
    : ZVInputWindowDisplayable(controller) {}

ZVInputWindowKeyboard::~ZVInputWindowKeyboard() {
    // Only Refresh registers the listeners, so a keyboard that was never refreshed has nothing to
    // remove.
    if (!listening) {
        return;
    }
    ZVStickyKeys::RemoveListener(this);
    if (ZVStateMachine* machine = ZVStateMachine::GetInstance()) {
        machine->RemoveLayerListener(this);
    }
}

void ZVInputWindowKeyboard::Refresh() {
    ZVInputWindowDisplayable::Refresh();
    lastDisplay = 0;
    lastLayer = kNoLayer;
    lastShiftState = 0;
    prefix = ConfigBool(kConfigDisplayPrefix, false) ? 1 : 0;
    editSuffix = ConfigBool(kConfigEditLayerSuffixes, false) ? 1 : 0;
    // Refresh may run many times; the flag keeps it from adding the same object to the lists
    // twice.
    if (!listening) {
        listening = true;
        ZVStickyKeys::AddListener(this);
        if (ZVStateMachine* machine = ZVStateMachine::GetInstance()) {
            machine->AddLayerListener(this);
        }
    }
    // A keyboard that is not an image keyboard gets its name composed at the next draw. An image
    // keyboard takes a fixed name here, the keyboard's name without its first four characters,
    // plus the display prefix.
    if (controller == nullptr || !controller->IsImageKeyboard()) {
        MarkForNewName();
        return;
    }
    ZVDbm* dbm = GetDbm();
    const ZVDbm::Keyboard* keyboard = dbm != nullptr ? dbm->GetCurrentKeyboard() : nullptr;
    imageName =
        zorvo::AddDisplayPrefix(keyboard != nullptr ? keyboard->GetKeyboardName().Mid(4) : Str());
    // Drops any pending request, so that DrawContent does not replace the fixed name with a
    // composed one.
    rebuild = 0;
}

void ZVInputWindowKeyboard::UpdateLayout() {
    if (ZVDbm* dbm = GetDbm()) {
        rect = {0, 0, dbm->GetScreenWidth(), dbm->GetScreenHeight()};
    }
}

void ZVInputWindowKeyboard::ComposeImageName() {
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    ZVDbm* dbm = GetDbm();
    ZVOS* os = GetOS();
    ZVUtility* utility = GetUtility();
    const ZVDbm::Keyboard* keyboard = dbm != nullptr ? dbm->GetCurrentKeyboard() : nullptr;
    if (machine == nullptr || keyboard == nullptr || os == nullptr || utility == nullptr) {
        return;
    }
    const int layer = machine->GetKeyboardLayer();
    const int s = machine->GetShiftDisplayState();
    const Str name = keyboard->GetKeyboardName();
    const int display = machine->GetActiveDisplay();
    // The edit layer with suffixes is built each time, because its name also depends on the jump
    // and select sticky keys, which are not among the remembered values.
    if (layer == lastLayer && s == lastShiftState && name == lastKeyboard &&
        display == lastDisplay && (editSuffix == 0 || layer != ZVStateMachine::kEditLayer)) {
        return;
    }
    lastLayer = layer;
    lastShiftState = s;
    lastKeyboard = name;
    lastDisplay = display;
    NameParts parts;
    if (prefix != 0) {
        parts.prefix = utility->GetDisplayPrefix();
    }
    parts.keyboard = name;
    parts.layer = layer;
    parts.shiftState = s;
    parts.editSuffix = editSuffix != 0;
    parts.jump = ZVStickyKeys::IsActive(kJumpStickyKey);
    parts.select = ZVStickyKeys::IsActive(kSelectStickyKey);
    parts.blueKey = os->GetBlueKeyFlag();
    parts.dimension = dbm->GetScreenDimension();
    imageName = MakeImageName(parts);
}

// The order of the parts is the naming scheme of the images and must not change. With keyboard "K"
// and dimension "D", the letter layer gives "K_Blue_ShiftedD" in shift state 4,
// "K_Standard_CapsLockD" in state 2 and, with the blue key on, "K_Standard_Shifted_wBlueD" in
// state 1.
Str ZVInputWindowKeyboard::MakeImageName(const NameParts& parts) {
    const int s = parts.shiftState;
    const bool letters = parts.layer == ZVStateMachine::kLetterLayer;
    const bool alternate = s == 3 || s == 4;
    Str made = parts.prefix + parts.keyboard;
    if (letters) {
        made += alternate ? L"_Blue" : L"_Standard";
    }
    if (parts.editSuffix && parts.layer == ZVStateMachine::kEditLayer) {
        if (parts.jump) {
            made += L"_Jump";
        }
        if (parts.select) {
            made += L"_Select";
        }
    }
    if (s == 2) {
        made += L"_CapsLock";
    } else if (s == 1 || s == 4) {
        made += L"_Shifted";
    }
    if (letters && !alternate && parts.blueKey) {
        made += L"_wBlue";
    }
    made += parts.dimension;
    return made;
}

void ZVInputWindowKeyboard::DrawContent(ZVInputWindowHandler& handler) {
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    if (machine == nullptr) {
        return;
    }
    // Composing waits until the draw, so several key and layer changes between two draws cost only
    // one new name.
    if (rebuild != 0) {
        rebuild = 0;
        ComposeImageName();
    }
    handler.DrawKeyboardImage(imageName, machine->GetKeyboardLayer(),
                              machine->GetShiftDisplayState(),
                              controller != nullptr && controller->IsImageKeyboard());
}

void ZVInputWindowKeyboard::MarkForNewName() {
    rebuild = 1;
    SetDirty(true);
}

void ZVInputWindowKeyboard::OnKeyStateChanged() {
    // An image keyboard keeps the name given by Refresh whatever the keys do. Without a controller
    // the keyboard counts as one with composed names.
    if (controller == nullptr || !controller->IsImageKeyboard()) {
        MarkForNewName();
    }
}

void ZVInputWindowKeyboard::OnLayerChanged(ZVStateMachine* /*machine*/) {
    if (controller == nullptr || !controller->IsImageKeyboard()) {
        MarkForNewName();
    }
}

// --- trace ---

ZVInputWindowTrace::ZVInputWindowTrace(ZVInputWindowController* controller)
    : ZVInputWindowDisplayable(controller) {}

ZVInputWindowTrace::~ZVInputWindowTrace() {
    if (ZVStateMachine* machine = ZVStateMachine::GetInstance()) {
        machine->RemoveMouseDataListener(this);
        machine->RemoveSettingsListener(this);
    }
}

// The constructor does not register, so no samples arrive until this has been called while a state
// machine exists.
void ZVInputWindowTrace::Listen() {
    if (ZVStateMachine* machine = ZVStateMachine::GetInstance()) {
        machine->AddMouseDataListener(this);
        machine->AddSettingsListener(this);
    }
}

void ZVInputWindowTrace::Refresh() {
    if (ZVOS* os = GetOS()) {
        traceColor = static_cast<int>(os->GetColor(kHighlightColorId));
    }
    // The settings come before the visibility, which depends on the unlimited flag read here.
    ReadSettings();
    UpdateVisibility();
    UpdateLayout();
    SetDirty(IsVisible());
}

void ZVInputWindowTrace::UpdateLayout() {
    if (ZVDbm* dbm = GetDbm()) {
        shortLength = dbm->ScaleZ(ConfigInt(kConfigShortTrace, 200));
        penWidth = dbm->ScaleZ(ConfigInt(kConfigTracePenWidth, 3));
    }
    ReadSettings();
}

void ZVInputWindowTrace::ReadSettings() {
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    ZVDbm* dbm = GetDbm();
    if (machine == nullptr || dbm == nullptr) {
        return;
    }
    const int length = machine->GetTraceDisplay();
    // 990 is still a limited length; 991 is the first unlimited one.
    unlimited = length > kUnlimitedAbove ? 1 : 0;
    visibleLength = dbm->ScaleX(length);
}

// The restriction at pen-down is tested first, so it shortens the trace even when the setting is
// unlimited.
int ZVInputWindowTrace::GetMaxTailLength() const {
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    if (machine != nullptr && machine->WasRestrictedAtPenDown()) {
        return shortLength;
    }
    return unlimited == 0 ? visibleLength : kNoLimit;
}

void ZVInputWindowTrace::UpdateVisibility() {
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    // Once the pen is up, only an unlimited trace stays visible. The edit layer and a trace length
    // of 0 hide it in any case.
    const bool shown = GetOS() != nullptr && GetDbm() != nullptr && machine != nullptr &&
                       machine->GetCurrentTrace().GetCount() > 0 &&
                       machine->GetKeyboardLayer() != ZVStateMachine::kEditLayer &&
                       machine->GetTraceDisplay() != 0 && (machine->IsPenDown() || unlimited != 0);
    SetVisible(shown);
    if (!shown) {
        // The rectangle grows with each dirty area, so it is emptied here for the next trace to
        // start from nothing.
        rect = ZVRect();
    }
}

void ZVInputWindowTrace::AddDirty(const ZVRect& r) {
    ZVInputWindowDisplayable::AddDirty(r);
    rect = rect.Union(r);
}

void ZVInputWindowTrace::AddSegment(const ZVCMouseData& from, const ZVCMouseData& to) {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    if (integration == nullptr || integration->IsTraceVisible()) {
        return;
    }
    // The pen width is added on every side so that the thickness of the line is repainted too:
    // from (10, 40) to (30, 20) with width 3 gives 7, 17, 33, 43.
    const ZVRect segment{
        std::min<int>(from.x, to.x) - penWidth, std::min<int>(from.y, to.y) - penWidth,
        std::max<int>(from.x, to.x) + penWidth, std::max<int>(from.y, to.y) + penWidth};
    AddDirty(segment);
}

void ZVInputWindowTrace::OnNewSample(ZVStateMachine* /*machine*/,
                                     const Array<ZVCMouseData*>& /*trace*/) {
    // Visibility is settled before the tail is extended, because ExtendTail hides a restricted
    // trace at pen-up; in the other order an unlimited setting would show it again.
    UpdateVisibility();
    ExtendTail();
}

void ZVInputWindowTrace::OnSettingsApplied(ZVStateMachine* /*machine*/) {
    UpdateVisibility();
    ReadSettings();
}

// Keeps the visible stretch of the trace: head is the index of its newest sample, tail that of its
// oldest, and pathLength the distance along the samples between them. Both indexes are -1 when no
// stretch has begun.
void ZVInputWindowTrace::ExtendTail() {
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    if (machine == nullptr || GetApplicationIntegration() == nullptr) {
        return;
    }
    const Array<ZVCMouseData*>& samples = machine->GetCurrentTrace();
    const int n = samples.GetCount();
    // A list that shrank under the tail starts the tail over.
    if (head >= n || tail >= n) {
        head = -1;
        tail = -1;
        pathLength = 0;
    }
    bool walk = n > 0;
    // The first real sample becomes both ends with a length of 0, and the loop further down adds
    // those after it. While there are only stroke marks, nothing is walked.
    if (walk && head == -1) {
        for (int i = 0; i < n; ++i) {
            if (IsValidSample(*samples[i])) {
                head = tail = i;
                break;
            }
        }
        walk = head != -1;
    } else if (walk && tail == -1) {
        walk = false;
    }
    if (walk) {
        const int limit = GetMaxTailLength();
        for (int i = head + 1; i < n; ++i) {
            const ZVCMouseData& sample = *samples[i];
            // A skipped mark does not move head, so the next segment runs from the last real
            // sample to the next one.
            if (!IsValidSample(sample)) {
                continue;
            }
            const ZVCMouseData& previous = *samples[head];
            AddSegment(previous, sample);
            pathLength += previous.DistanceFast(sample);
            head = i;
        }
        if (pathLength > limit) {
            int previous = tail;
            for (int i = tail + 1; i <= head; ++i) {
                const ZVCMouseData& sample = *samples[i];
                if (!IsValidSample(sample)) {
                    continue;
                }
                const int d = samples[previous]->DistanceFast(sample);
                // Trimming stops before the length would fall below the limit. With a length of
                // 200, a limit of 120 and steps of 50, the first step leaves 150 and is dropped;
                // the second would leave 100, so it stays.
                if (pathLength - d < limit) {
                    break;
                }
                // The dropped segment is marked dirty so that the line still on the screen there
                // is repainted.
                AddSegment(*samples[previous], sample);
                tail = i;
                pathLength -= d;
                previous = i;
            }
        }
    }
    // The reset comes last, after the final segments have been marked, and makes the next stroke
    // start a new stretch.
    if (!machine->IsPenDown()) {
        pathLength = 0;
        tail = -1;
        head = -1;
        if (machine->WasRestrictedAtPenDown()) {
            SetVisible(false);
        }
    }
}

void ZVInputWindowTrace::DrawContent(ZVInputWindowHandler& handler) {
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    if (GetOS() == nullptr || GetDbm() == nullptr || machine == nullptr) {
        return;
    }
    const Array<ZVCMouseData*>& samples = machine->GetCurrentTrace();
    const int n = samples.GetCount();
    if (n < 2) {
        return;
    }
    int start = 0;
    int end = n - 1;
    if (machine->IsSampleRangeMarked()) {
        // A marked range reaching past the samples is cut to them.
        start = std::max(0, machine->GetSampleRangeStart());
        // The end of the range is exclusive: with 12 samples, a range of 5 to 20 draws samples 5
        // to 11, and one of 5 to 8 draws 5 to 7.
        end = std::min(n - 1, machine->GetSampleRangeEnd() - 1);
        if (start > end) {
            return;
        }
    }
    int newest = end;
    // The search stops at start, so newest remains a valid index even when every sample is a
    // stroke mark.
    while (newest > start && !IsValidSample(*samples[newest])) {
        --newest;
    }
    handler.BeginTrace(*samples[newest], static_cast<uint32_t>(traceColor), penWidth);
    int budget = GetMaxTailLength();
    if (budget > 0) {
        const ZVCMouseData* previous = samples[newest];
        for (int i = newest - 1; i >= start; --i) {
            const ZVCMouseData& sample = *samples[i];
            if (IsValidSample(sample)) {
                handler.AddTracePoint(sample);
                // The budget is charged after the point is added, so the last segment may pass the
                // limit: with 120 and steps of 50 it goes 70, 20, -30 and three segments are
                // drawn. Without a limit nothing is charged and the loop runs back to start.
                if (budget != kNoLimit) {
                    budget -= previous->DistanceFast(sample);
                }
            }
            previous = &sample;
            if (budget < 1) {
                break;
            }
        }
    }
    handler.DrawTrace();
}
