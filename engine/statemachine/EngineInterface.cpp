// The flat engine interface over the state machine it creates.

#include "statemachine/EngineInterface.h"

#include <memory>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/Array.h"
#include "runtime/Bridge.h"
#include "runtime/CharClass.h"
#include "runtime/Charset.h"
#include "runtime/EngineServices.h"
#include "runtime/Limits.h"
#include "runtime/ObjectFactory.h"
#include "runtime/PropertiesController.h"
#include "runtime/SettingsManager.h"
#include "statemachine/ApplicationIntegration.h"
#include "statemachine/ChoiceListController.h"
#include "statemachine/EngineEvents.h"
#include "statemachine/HelpDlg.h"
#include "statemachine/InputWindowController.h"
#include "statemachine/StateMachine.h"
#include "statemachine/StickyKeys.h"

namespace {

// The configuration's comma-separated display names.
constexpr int kConfigDisplayNames = 56;
// Compared with "greater than": a width of exactly 400 is not large.
constexpr int kLargeScreenValue = 400;
constexpr int kLastTimerId = 11;
constexpr int kFullTraceDisplay = 1000;
constexpr int kDefaultTraceDisplay = 200;
constexpr int kStickyStateBytes = 13;
constexpr int kEditorGotFocus = 1;
constexpr int kPortrait = 1;

// The interface's own engine.
std::unique_ptr<ZVStateMachine>& Engine() {
    // Built on the first call, so it does not depend on the order in which other files' statics
    // are set up.
    static std::unique_ptr<ZVStateMachine> engine;
    return engine;
}

// Lives outside the engine, so saved states outlast DestroyEngineInstance. Until the first save it
// holds zeros.
uint8_t stickySaveBuffer[kStickyStateBytes] = {};

bool IsStarted() {
    return Engine() && Engine()->IsStarted();
}

bool IsInputEnabled() {
    return Engine() && Engine()->IsInputEnabled();
}

// A heap payload handed over here belongs to the event from now on; the caller must neither free
// nor reuse it.
void Post(int id, int value = 0, void* pointer = nullptr) {
    DeliverSMUIEvent(id, value, pointer);
}

// Carries a plain number in the event's pointer field. It suits only ids whose payload kind is
// kNone, since for the other kinds the pointer would be taken for an object to free.
void* IntPointer(int value) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(value));
}

// Posts with a heap copy of the text when started.
int PostTextWhenStarted(int id, int value, const Str& text) {
    // Tested before the copy is made, so a refused call allocates nothing.
    if (!IsStarted()) {
        return 0;
    }
    Post(id, value, new Str(text));
    return 1;
}

// The index of the first name of the comma-separated list that equals the name; 0 when none
// does. A comma as the list's last character belongs to the last name.
int FindDisplayIndex(const Str& list, const Str& name) {
    // For the list "A,BB,C" and the name "BB", the first pass compares "A", the second takes
    // positions 2 and 3, matches, and returns 1. A result of 0 may mean either the first name or
    // no match.
    const int length = list.GetLength();
    int index = 0;
    int start = 0;
    while (start < length) {
        int end = start;
        while (end < length && list.GetAt(end) != L',') {
            ++end;
        }
        // With "A,B," the last comma is at 3, the final index, so end becomes 4 and the last name
        // compared is "B,".
        if (end == length - 1) {
            ++end;  // the trailing comma
        }
        if (list.Mid(start, end - start) == name) {
            return index;
        }
        ++index;
        start = end + 1;
    }
    return 0;
}

void ChooseDisplay(ZVStateMachine& machine, const Str& displayName) {
    ZVCSettingsManager* config = GetSettingsManager();
    // With this setting off, no layout is applied here at all and the display name is ignored.
    if (config == nullptr || !config->GetBool(kConfigDisplayPrefix, false)) {
        return;
    }
    // The machine's own active display takes precedence over the name passed in.
    if (config->GetBool(kConfigApplyActiveDisplay, false)) {
        machine.ApplyScreenLayout(machine.GetActiveDisplay(), -1);
        return;
    }
    Str names;
    const int display =
        config->GetString(kConfigDisplayNames, names) ? FindDisplayIndex(names, displayName) : 0;
    machine.ApplyScreenLayout(display, -1);
}

}  // namespace

// --- life ---

int CreateEngineInstance(int orientation, const Str& displayName) {
    // Only one engine exists at a time; an earlier one is fully shut down before the new one is
    // made.
    DestroyEngineInstance();
    Engine() = std::make_unique<ZVStateMachine>();
    ZVStateMachine& machine = *Engine();
    ZVOS* os = GetOS();
    if (os == nullptr || GetObjectFactory() == nullptr || GetSettingsManager() == nullptr) {
        // An unstarted machine is of no use to anyone: it goes at once.
        Engine().reset();
        return 0;
    }
    // Orientation, screen class and layout are all set before Start, so the machine starts with
    // them in place.
    os->SetOrientation(orientation);
    if (ZVDbm* dbm = GetDbm()) {
        // One wide orientation is enough: widths of 320 and 480 count as a large screen, since 480
        // is above 400.
        os->SetLargeScreen(dbm->GetScreenWidthFor(kPortrait) > kLargeScreenValue ||
                           dbm->GetScreenWidthFor(0) > kLargeScreenValue);
    }
    ChooseDisplay(machine, displayName);
    machine.Start();
    machine.RefreshInputWindow();
    return 1;
}

void DestroyEngineInstance() {
    if (!Engine()) {
        return;
    }
    // Reset and Stop run while Engine() still returns the machine, so calls they make back into
    // this interface find it.
    Engine()->Reset();
    Engine()->Stop();
    // unique_ptr clears itself before it deletes. An event dispatched during the destructor
    // therefore finds no engine, and its payload is freed.
    Engine().reset();
}

bool HasEngineInstance() {
    return Engine() != nullptr;
}

void DispatchEngineEvent(int id, int value, void* pointer) {
    if (Engine()) {
        Engine()->HandleEvent(id, value, pointer);
    } else {
        // With no machine to take the event, its payload would leak if it were not freed here by
        // the kind its id carries.
        FreeEngineEventPayload(id, pointer);
    }
}

// --- posting ---

void SetKeyboardHPos(int position) {
    Post(kEventKeyboardHPos, position);
}

void SetActiveDisplay(int index, int widthOverride) {
    Post(kEventActiveDisplay, index, IntPointer(widthOverride));
}

void ResetEditorState() {
    Post(kEventResetEditor);
}

void RefreshFromEditor() {
    // One call makes two events, with the session report posted ahead of the editor refresh.
    Post(kEventReportSession);
    Post(kEventEditorRefresh);
}

void SetKeyboardLayer(int layer) {
    Post(kEventKeyboardLayer, layer);
}

void CommitUserData() {
    Post(kEventCommitDatabases);
}

void ClearLearnedWords() {
    Post(kEventClearLearned);
}

int NotifyUserWordsChanged(int deleteFlag, int change) {
    if (!IsStarted()) {
        return 0;
    }
    // The two arguments swap places: change travels as the event's value and deleteFlag in its
    // pointer field.
    Post(kEventUserWordsChanged, change, IntPointer(deleteFlag));
    return 1;
}

void OnEditorTextChanged() {
    Post(kEventEditorTextChanged);
}

void OnEditorFocus() {
    Post(kEventEditorFocus, kEditorGotFocus);
}

int SetAnalyzerGuardTime(int ms) {
    // The result tells the caller whether the event was posted. Many of the other setters post
    // without this test and report nothing.
    if (!IsStarted()) {
        return 0;
    }
    Post(kEventGuardTime, ms);
    return 1;
}

int FireEngineTimer(int id) {
    // Timer 11 is still accepted; 12 and above are refused with 0.
    if (!IsStarted() || id > kLastTimerId) {
        return 0;
    }
    Post(kEventFireTimer, id);
    return 1;
}

void SetOrientation(int orientation, int argument) {
    // Only posts. CreateEngineInstance, in contrast, sets the orientation on the OS object
    // directly, before the machine starts.
    Post(kEventOrientation, orientation, IntPointer(argument));
}

void NotifyKeyboardHidden() {
    Post(kEventKeyboardHidden);
}

void NotifyKeyboardShown() {
    Post(kEventKeyboardShown);
}

int SetReturnKeyLabel(const Str& text) {
    return PostTextWhenStarted(kEventReturnKeyLabel, 0, text);
}

int PostDictionaryQuery(const Str& text) {
    return PostTextWhenStarted(kEventDictionaryQuery, 0, text);
}

int PostWordLookup(const Str& text, int flag) {
    // Despite the method's name, the event posted is the one for removing a word; flag goes along
    // as its value.
    return PostTextWhenStarted(kEventRemoveWord, flag, text);
}

int AddUserWord(const Str& text, int kind, int flag) {
    // A nonzero flag picks the quiet event. The kind travels as the value in both cases.
    return PostTextWhenStarted(flag != 0 ? kEventAddWordQuiet : kEventAddWords, kind, text);
}

int PostWordPair(const Str& oldWord, const Str& newWord) {
    if (!IsStarted()) {
        return 0;
    }
    // The old word must come first, because the array holds nothing but the order to tell the two
    // apart. The array and both texts pass to the event together.
    auto* pair = new Array<Str*>(2);
    pair->Append(new Str(oldWord));
    pair->Append(new Str(newWord));
    Post(kEventWordPair, 0, pair);
    return 1;
}

void SelectChoiceType(int number) {
    ZVObjectFactory* factory = GetObjectFactory();
    ZVChoiceListController* controller =
        factory != nullptr ? factory->GetChoiceListController() : nullptr;
    // The action is posted only while the controller counts as active. For
    // ChoiceListControllerHWCL that means a prompt or help text, or word lists handed to the host.
    if (controller != nullptr && controller->IsActive(0)) {
        Post(kEventChoiceAction, number);
    }
}

// --- input and choices ---

void TouchInput(int toChoiceList, int action, int x, int y, int time, int pointerId) {
    // Touches are handled directly in this call and not posted as events, so they are dropped at
    // once when input is off.
    if (!IsInputEnabled()) {
        return;
    }
    // A caller without a timestamp passes 0 and gets the engine's current time of day.
    if (time == 0) {
        time = GetEngineTimeOfDayMs();
    }
    // Coordinates are cut to 16 bits and must lie within -32768 to 32767 to arrive unchanged.
    const ZVPoint point(static_cast<int16_t>(x), static_cast<int16_t>(y));
    // The choice list is not told the pointer id, so every finger acts on it as the same pen.
    if (toChoiceList != 0) {
        ZVObjectFactory* factory = GetObjectFactory();
        ZVChoiceListController* controller =
            factory != nullptr ? factory->GetChoiceListController() : nullptr;
        if (controller == nullptr) {
            return;
        }
        // Actions are 0 for down, 1 for move and 2 for up, here and for the keyboard below; other
        // values do nothing.
        switch (action) {
            case 0:
                controller->OnPenDown(point, time);
                break;
            case 1:
                controller->OnPenMove(point, time);
                break;
            case 2:
                controller->OnPenUp(point, time);
                break;
            default:
                break;
        }
        return;
    }
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    // The caller's pointer ids can be arbitrary numbers; the machine works with the small slot
    // that each one is mapped to.
    const int slot = machine->MapPointerId(pointerId);
    // An eleventh finger has no slot: its touches go nowhere.
    if (slot < 0) {
        return;
    }
    switch (action) {
        case 0:
            machine->PenDown(slot, point, time, 0);
            break;
        case 1:
            machine->PenMove(slot, point, time);
            break;
        case 2:
            machine->PenUp(slot, point, time, 0);
            break;
        default:
            break;
    }
}

int SelectChoice(int index) {
    if (!Engine()) {
        return 0;
    }
    ChoiceAction pick;
    pick.action = ChoiceAction::kPick;
    // The index is kept in 8 bits, so 0 to 255 pass unchanged, while -1 arrives as 255.
    pick.index = static_cast<uint8_t>(index);
    Engine()->OnChoiceSelected(pick);
    // Says only that an engine was there to receive the pick, not that the pick changed anything.
    return 1;
}

void SetChoiceListEnabled(int on) {
    if (Engine()) {
        Engine()->SetChoiceListMode(on != 0);
    }
}

void SetChoiceMode(int mode) {
    if (ZVOS* os = GetOS()) {
        os->SetChoiceMode(static_cast<int8_t>(mode));
    }
}

void PaintChoiceList() {
    ZVObjectFactory* factory = GetObjectFactory();
    if (ZVChoiceListController* controller =
            factory != nullptr ? factory->GetChoiceListController() : nullptr) {
        // Asks the controller to paint right away. ChoiceListControllerHWCL ignores this while the
        // host shows the list.
        controller->Paint();
    }
}

bool GetComposingRange(int& start, int& end) {
    // Without an engine the result is false, and start and end keep the caller's values.
    return Engine() && Engine()->GetComposingRange(start, end);
}

void SetReturnKeyMode(int mode) {
    if (ZVApplicationIntegration* integration = GetApplicationIntegration()) {
        integration->SetReturnKeyMode(mode);
    }
}

bool IsMarkCharacter(wchar_t character) {
    return IsMarkChar(character);
}

void SaveStickyKeyStates() {
    // When input is off, the states saved earlier are kept, not overwritten.
    if (IsInputEnabled()) {
        ZVStickyKeys::GetStates(stickySaveBuffer, kStickyStateBytes);
    }
}

void RestoreStickyKeyStates() {
    if (IsInputEnabled()) {
        // The buffer is not cleared, so the same saved states can be restored more than once.
        ZVStickyKeys::SetStates(stickySaveBuffer, kStickyStateBytes);
    }
}

// --- the input window ---

void InvalidateInputWindowRect(const ZVRect& rect) {
    ZVObjectFactory* factory = GetObjectFactory();
    if (ZVInputWindowController* controller =
            factory != nullptr ? factory->GetInputWindowController() : nullptr) {
        // Paints the rectangle in this call, through the controller, without posting an event.
        controller->Paint(rect);
    }
}

void RedrawInputWindow() {
    ZVObjectFactory* factory = GetObjectFactory();
    if (ZVInputWindowController* controller =
            factory != nullptr ? factory->GetInputWindowController() : nullptr) {
        controller->RedrawAll();
    }
}

// --- key geometry and screen ---

int GetKeyRect(int key, int16_t& left, int16_t& top, int16_t& width, int16_t& height) {
    // Cleared first, so a caller that ignores the result 0 sees an empty rectangle and not
    // leftover values.
    left = 0;
    top = 0;
    width = 0;
    height = 0;
    ZVDbm* dbm = GetDbm();
    ZVOS* os = GetOS();
    if (key == kNoKey || dbm == nullptr || os == nullptr || dbm->GetCurrentKeyboard() == nullptr) {
        return 0;
    }
    ZVPoint topLeft;
    ZVPoint bottomRight;
    // The corners come back in the keyboard's own units. The lines below scale them to the screen,
    // the size from the difference of the corners and not from the scaled corners.
    dbm->GetCurrentKeyboard()->GetKeyRect(key, topLeft, bottomRight, false, true);
    left = os->ScaleX(topLeft.x, true);
    top = os->ScaleY(topLeft.y, true);
    width = os->ScaleX(bottomRight.x - topLeft.x, true);
    height = os->ScaleY(bottomRight.y - topLeft.y, true);
    return 1;
}

int GetKeyAtPoint(int x, int y) {
    ZVDbm* dbm = GetDbm();
    ZVOS* os = GetOS();
    const ZVDbm::Keyboard* keyboard = dbm != nullptr ? dbm->GetCurrentKeyboard() : nullptr;
    if (keyboard == nullptr || os == nullptr) {
        return kNoKey;
    }
    // The reverse of GetKeyRect: the screen point is brought into the keyboard's units before the
    // key is looked up.
    const ZVPoint design(os->UnscaleX(x), os->UnscaleY(y));
    return keyboard->FindNearestKey(design, false, true);
}

int FindKeyForCharacter(wchar_t character) {
    ZVDbm* dbm = GetDbm();
    const ZVDbm::Keyboard* keyboard = dbm != nullptr ? dbm->GetCurrentKeyboard() : nullptr;
    if (keyboard == nullptr) {
        return kNoKey;
    }
    const unsigned char code = UnicodeToCodePageByte(character, CurrentCharset);
    // Byte 0 stands for no usable character in the current charset, so the key tables are not
    // asked.
    if (code == 0) {
        return kNoKey;
    }
    // The character-to-key table knows the letters; a key that carries a control character
    // (backspace, enter, shift) is found by its code, in either shift state.
    int key = keyboard->GetKeyForChar(code);
    // A result at or past the key count means the table has no key for this code. The fallback's
    // result is put to the same test below.
    if (key >= keyboard->GetKeyCount()) {
        key = keyboard->FindKeyForChar(code, true);
    }
    return key < keyboard->GetKeyCount() ? key : kNoKey;
}

int GetScreenSize(int& width, int& height) {
    ZVDbm* dbm = GetDbm();
    // Unlike GetKeyRect, a failed call leaves width and height as they were.
    if (dbm == nullptr) {
        return 0;
    }
    width = dbm->GetScreenWidth();
    height = dbm->GetScreenHeight();
    return 1;
}

int GetScreenSizeFor(int& width, int& height, int orientation) {
    ZVDbm* dbm = GetDbm();
    if (dbm == nullptr) {
        return 0;
    }
    // Any orientation other than 1 is read as 0.
    const int which = orientation == kPortrait ? kPortrait : 0;
    width = dbm->GetScreenWidthFor(which);
    height = dbm->GetScreenHeightFor(which);
    return 1;
}

int GetActiveDisplay() {
    // The 0 given without an engine is also the index of the first display, so this value does not
    // show whether an engine exists. GetKeyboardHPos gives -1 in that case.
    return Engine() ? Engine()->GetActiveDisplay() : 0;
}

int GetKeyboardHPos() {
    return Engine() ? Engine()->GetKeyboardHPos() : -1;
}

// --- settings and configuration ---

void ApplyEngineProperties(const int* record, int kind) {
    // The record must hold at least 23 ints, as the highest index read is 22; its length is not
    // checked. Index 6 is not read. Another kind or a null record changes no property but still
    // reaches the redraw below.
    if (kind == kEnginePropertiesKind && record != nullptr) {
        const auto on = [record](int i) { return record[i] != 0; };
        EngineProperties p{};
        p.QuietMode = on(0);
        p.WordCompletion = on(1);
        p.EnableRubbing = on(2);
        p.EnableTipIndicator = on(3);
        p.ShowBlueChars = on(4);
        p.TrackInputSpeed = on(5);
        // A nonzero entry 7 gives 1000. Zero gives the configured value, or 200 when there is no
        // settings manager.
        if (on(7)) {
            p.DisplayTrace = kFullTraceDisplay;
        } else {
            ZVCSettingsManager* config = GetSettingsManager();
            p.DisplayTrace = config != nullptr
                                 ? config->GetInt(kConfigDisplayTrace, kDefaultTraceDisplay)
                                 : kDefaultTraceDisplay;
        }
        p.AutoSpaceFlag = on(8);
        p.ShowWCW = record[9];
        p.speed = record[10];
        p.DefaultWordTimeout = record[11];
        p.EnableAutoCaps = on(12);
        p.EnableHapticFeedback = on(13);
        p.CurrentActiveDisplay = record[14];
        p.EnableWordSuggestion = on(15);
        p.AutoCorrection = on(16);
        p.ShowSuggestedWordNonMGD = on(17);
        p.ShowSuggestedWordMGD = on(18);
        p.Q7OperationDefault = record[19];
        p.ShowToastTips = on(20);
        p.NextWordPrediction = on(21);
        p.ShowNavigationBar = on(22);
        ZVCPropertiesController* controller = IsStarted() ? GetPropertiesController() : nullptr;
        if (controller != nullptr) {
            controller->SetProperties(p);
        } else {
            // Before the start, a controller that lives only for this block takes the properties,
            // so whatever is to last must be stored by SetProperties itself.
            ZVCPropertiesController temporary;
            temporary.SetProperties(p);
        }
    }
    if (IsStarted()) {
        if (ZVOS* os = GetOS()) {
            os->PostRedraw();
        }
    }
}

int GetEngineProperties(int* record, int& size) {
    // A caller can pass a null record or a small size to learn the size it needs, then call again.
    // A missing controller also gives 0 but leaves size alone.
    if (size < kEnginePropertiesCount || record == nullptr) {
        size = kEnginePropertiesCount;
        return 0;
    }
    ZVCPropertiesController* controller =
        GetObjectFactory() != nullptr ? GetPropertiesController() : nullptr;
    if (controller == nullptr) {
        return 0;
    }
    EngineProperties p{};
    controller->GetProperties(p);
    // The order must match the indexes ApplyEngineProperties reads, so that a record read here can
    // be passed back there. Entry 6 is a fixed 0. Entry 7 is 1 only for a trace display of 1000,
    // so a value of 200 reads back as 0.
    const int values[kEnginePropertiesCount] = {
        p.QuietMode,
        p.WordCompletion,
        p.EnableRubbing,
        p.EnableTipIndicator,
        p.ShowBlueChars,
        p.TrackInputSpeed,
        0,
        p.DisplayTrace == kFullTraceDisplay ? 1 : 0,
        static_cast<uint8_t>(p.AutoSpaceFlag),
        p.ShowWCW,
        p.speed,
        p.DefaultWordTimeout,
        p.EnableAutoCaps,
        p.EnableHapticFeedback,
        p.CurrentActiveDisplay,
        p.EnableWordSuggestion,
        p.AutoCorrection,
        p.ShowSuggestedWordNonMGD,
        p.ShowSuggestedWordMGD,
        p.Q7OperationDefault,
        p.ShowToastTips,
        p.NextWordPrediction,
        p.ShowNavigationBar,
    };
    for (int i = 0; i < kEnginePropertiesCount; ++i) {
        record[i] = values[i];
    }
    // A larger buffer is filled only up to this count, and size returns how many entries were
    // written.
    size = kEnginePropertiesCount;
    return 1;
}

bool GetConfigurationIdentifier(Str& text) {
    ZVCSettingsManager* config = GetSettingsManager();
    // Without a settings manager this and the next two getters return false and leave the output
    // untouched.
    return config != nullptr && config->GetIdentifier(text);
}

bool GetConfigurationValue(int index, int& value) {
    ZVCSettingsManager* config = GetSettingsManager();
    return config != nullptr && config->GetValue(index, value);
}

bool GetConfigurationString(int index, Str& text) {
    ZVCSettingsManager* config = GetSettingsManager();
    return config != nullptr && config->GetString(index, text);
}

// --- context-help tips ---

bool HasPendingHelpTip() {
    // The database is asked only while the engine is started; before that, no tip counts as
    // pending.
    ZVDbm* dbm = IsStarted() ? GetDbm() : nullptr;
    return dbm != nullptr && dbm->HasPendingCsh();
}

Str PopPendingHelpTip() {
    ZVCHelpDlg* help = IsStarted() ? GetHelpDlg() : nullptr;
    // Hands the tip to the caller, whereas ShowPendingHelpTip passes it to the help dialog. An
    // empty text comes back when there is no started engine or no dialog.
    return help != nullptr ? help->PopPendingTip() : Str();
}

void MarkHelpTipShown() {
    if (ZVCHelpDlg* help = IsStarted() ? GetHelpDlg() : nullptr) {
        help->MarkCurrentTipDone();
    }
}

void ShowPendingHelpTip() {
    ZVDbm* dbm = IsStarted() ? GetDbm() : nullptr;
    if (dbm == nullptr) {
        return;
    }
    // Id 0 means nothing was pending: showing it would show no tip at all.
    const uint8_t id = dbm->PopPendingCsh(true);
    ZVCHelpDlg* help = GetHelpDlg();
    if (id != 0 && help != nullptr) {
        help->ShowTip(id, nullptr);
    }
}

Str GetUdbLanguageName() {
    ZVDbm* dbm = IsStarted() ? GetDbm() : nullptr;
    // An empty text stands for an engine that is not started or has no database.
    return dbm != nullptr ? dbm->GetUdbLanguageName(0) : Str();
}

void EngineApiNop() {}
