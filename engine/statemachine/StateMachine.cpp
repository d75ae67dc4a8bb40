/*
 * Runs the engine's central object. The constructor publishes it as instance and engine host
 * before it starts the factory's services; Start attaches the window and choice-list controllers
 * and then opens input; Stop takes this apart again, and the destructor calls Stop before the
 * services go. Search results leave as posted events, while pen samples gather in currentTrace
 * until they are recycled. Changes of layer, mode flags, samples and highlights reach registered
 * listeners through one Notify routine, so listeners must outlive their registration.
 */
#include "statemachine/StateMachine.h"

#include <cstdint>
#include <vector>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/Bridge.h"
#include "runtime/EngineServices.h"
#include "runtime/KeyCodes.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "runtime/SettingsStore.h"
#include "runtime/Word.h"
#include "search/SearchDB.h"
#include "statemachine/ApplicationIntegration.h"
#include "statemachine/ChoiceListController.h"
#include "statemachine/InputWindowController.h"
#include "statemachine/NavBarManager.h"
#include "statemachine/StateMachineParameters.h"
#include "statemachine/StickyKeys.h"
#include "trace/IPAnalyzer.h"
#include "trace/IPTable.h"

namespace {

// Set by the constructor and cleared as the destructor's last step, so GetInstance gives null
// outside that span and callers must test for it.
std::atomic<ZVStateMachine*> instance{nullptr};

// A local static is built at first use, so a maker can be set even while other files' globals are
// still being initialised.
ZVStateMachine::FactoryMaker& Maker() {
    static ZVStateMachine::FactoryMaker maker;
    return maker;
}

// No maker and a maker that returns null both end in the default factory, so the result is never
// null. The caller owns it.
ZVObjectFactory* MakeFactory() {
    ZVObjectFactory* made = Maker() ? Maker()() : nullptr;
    return made != nullptr ? made : new ObjectFactoryImplQt();
}

// Timers the machine arms or stops.
constexpr int kLongTimer = 1;
constexpr int kCommitTimer = 2;
constexpr int kFeedbackTimer = 4;
constexpr int kLongPressTimer = 9;
constexpr int kIdleTimer = 10;
constexpr int kIdleTimerMs = 10000;

// The input-window command that Stop sends (index 1, value 1).
constexpr int kStopWindowCommand = 21;
// The index sits from bit 24 up, above the command number: 21 with index 1 is sent as 0x01000015.
constexpr int kStopWindowIndex = 1 << 24;

// Sticky keys by index.
constexpr int kStickyShift = 0;
constexpr int kStickyControl = 1;
constexpr int kStickyAltLayer = 2;
constexpr int kStickyKey3 = 3;
constexpr int kStickyKey4 = 4;
constexpr int kStickyKey5 = 5;
constexpr int kStickyKey8 = 8;
constexpr int kStickyCaps = 9;
constexpr int kStickySecondAltLayer = 10;
constexpr int kStickySelection = 11;
constexpr int kStickyWordMode = 12;

// Choice-list modes that show words.
constexpr int kListPredictions = 1;
constexpr int kListWordChoice = 2;
constexpr int kListAddWord = 6;
constexpr int kListAddWords = 7;
constexpr int kListDeleteWord = 8;

constexpr int kShiftOverrideShift = 1;
constexpr int kShiftOverrideCaps = 2;

// WordCounts packs the tap count in the high and the trace count in the low half.
constexpr int kWordCountShift = 16;
constexpr uint32_t kWordCountMask = 0xFFFF;

}  // namespace

// Takes effect for a machine built afterwards, because the constructor asks the maker once and
// then keeps the factory it got.
void ZVStateMachine::SetFactoryMaker(FactoryMaker maker) {
    Maker() = std::move(maker);
}

ZVStateMachine::ZVStateMachine()
    : uiThread(std::this_thread::get_id()),
      highlights(Array<_HiLight*>::kDefaultCapacity),
      currentTrace(Array<ZVCMouseData*>::kDefaultCapacity),
      offeredWords(Array<Str*>::kDefaultCapacity),
      highlightListeners(Array<HighlightListener*>::kDefaultCapacity),
      layerListeners(Array<LayerListener*>::kDefaultCapacity),
      settingsListeners(Array<SettingsListener*>::kDefaultCapacity),
      mouseDataListeners(Array<MouseDataListener*>::kDefaultCapacity),
      autoSpaceListeners(Array<AutoSpaceOnOffListener*>::kDefaultCapacity) {
    // These links are in place before StartFactoryServices runs, so code reached from the starting
    // services can already find the machine through GetInstance or as engine host.
    links.stateMachine = this;
    instance.store(this);
    SetEngineHost(this);
    inputEnabled.store(0);
    factory.reset(MakeFactory());
    // Loads "config.dat", then the settings store over it.
    activeDisplay = StartFactoryServices(*factory);
    if (SettingsStore* store = GetSettingsStore()) {
        // Both counters share one stored integer: 0x00030005 gives 3 tap words and 5 trace words.
        // The destructor packs them the same way, so the two places must change together.
        const auto counts = static_cast<uint32_t>(store->Get(kSettingWordCounts));
        committedTapWords = static_cast<uint16_t>(counts >> kWordCountShift);
        committedTraceWords = static_cast<uint16_t>(counts & kWordCountMask);
        keyboardHPos = store->Get(kSettingCurrentKeyboardHPos);
        autoSpaceSetting = store->Get(kSettingAutoSpaceFlag) != 0 ? 1 : 0;
        autoCapsSetting = store->Get(kSettingEnableAutoCaps) != 0 ? 1 : 0;
    }
    BuildKeyCodeIndex();
    if (ZVOS* os = GetOS()) {
        os->ClearActiveFlag();
    }
    if (ZVDbm* dbm = GetDbm()) {
        dbm->InitUserDatabase();
    }
    wordPool = std::make_unique<WordPool>();
    ClearPointerIds();
    ClearTentativeState();
}

ZVStateMachine::~ZVStateMachine() {
    Stop();
    // A back end started without Start goes here, while its services are still there.
    ReleaseBackEnd();
    navBarManager.reset();
    // Packed unsigned: a tap count from 0x8000 on would overflow a signed shift. Unchanged
    // counters leave "settings.ini" as it is.
    const uint32_t counts = static_cast<uint32_t>(committedTapWords) << kWordCountShift |
                            static_cast<uint32_t>(committedTraceWords);
    SettingsStore* store = GetSettingsStore();
    if (store != nullptr && counts != static_cast<uint32_t>(store->Get(kSettingWordCounts))) {
        SettingsStore::Editor editor(store);
        editor.Set(kSettingWordCounts, static_cast<int32_t>(counts));
    }
    // Must come before wordPool is reset, since the words of the list go back to that pool. After
    // a Stop both pointers are null already and these lines do nothing.
    DropCandidates();
    delete lastSearchResult;
    lastSearchResult = nullptr;
    wordPool.reset();
    // The services reach the factory from their destructors, so it stays reachable while it goes.
    delete factory.get();
    // The object is already deleted above, so this only makes the smart pointer forget it; a reset
    // here would delete it a second time.
    factory.release();
    ZVStickyKeys::ClearListeners();
    RecycleMouseDataArray(currentTrace, MouseDataPool::kUiPool);
    currentTrace.DeleteAll();
    highlights.DeleteAll();
    offeredWords.DeleteAll();
    SetEngineHost(nullptr);
    instance.store(nullptr);
}

ZVStateMachine* ZVStateMachine::GetInstance() {
    return instance.load();
}

// --- the engine host face ---

int ZVStateMachine::GetShiftDisplayState() const {
    // Outside the letter layer the result is 0. On it, an alternate layer wins over shift and
    // shift over caps: 1 is shift, 2 caps, 3 an alternate layer, 4 an alternate layer with shift
    // or with an override of either kind. The caps sticky key alone does not raise 3 to 4, because
    // only shift and the override are tested there.
    if (GetKeyboardLayer() != kLetterLayer) {
        return 0;
    }
    const bool shift = ZVStickyKeys::IsActive(kStickyShift);
    if (ZVStickyKeys::IsActive(kStickyAltLayer) || ZVStickyKeys::IsActive(kStickySecondAltLayer)) {
        return shift || shiftDisplayOverride != 0 ? 4 : 3;
    }
    if (shift || shiftDisplayOverride == kShiftOverrideShift) {
        return 1;
    }
    if (ZVStickyKeys::IsActive(kStickyCaps) || shiftDisplayOverride == kShiftOverrideCaps) {
        // Caps shows only when the keyboard's case flag is set; without a database the flag is
        // taken as set.
        const ZVDbm* dbm = GetDbm();
        return dbm == nullptr || dbm->GetKeyboardCaseFlag() ? 2 : 0;
    }
    return 0;
}

// Gates GetIPAnalyzer and GetSearchDB, so both give null whenever no analyzer is running and
// callers must test the result.
bool ZVStateMachine::IsAnalyzerRunning() const {
    const ZVCIPAnalyzer* running = links.analyzer;
    return GetOS() != nullptr && running != nullptr && running->IsRunning();
}

ZVCIPAnalyzer* ZVStateMachine::GetIPAnalyzer() const {
    return IsAnalyzerRunning() ? links.analyzer : nullptr;
}

ZVCSearchDB* ZVStateMachine::GetSearchDB() const {
    return IsAnalyzerRunning() ? dynamic_cast<ZVCSearchDB*>(links.searchDB) : nullptr;
}

void ZVStateMachine::RecycleMouseData(Array<ZVCMouseData*>* samples) {
    mouseDataPool.TakeHandOff(samples, IsRecyclingMouseData());
}

// --- life ---

void ZVStateMachine::Start(int argument) {
    // Tested before any state is touched, so a call made without these services leaves the machine
    // as it was.
    if (GetOS() == nullptr || GetDbm() == nullptr || GetApplicationIntegration() == nullptr) {
        return;
    }
    const int now = GetEngineTimeOfDayMs();
    pendingGuardTime = 0;
    guardTime = kDefaultGuardTimeMs;
    sampleRangeMarked = false;
    editorTracking = 0;
    candidateReport = 0;
    referenceTimes[0] = now;
    referenceTimes[1] = now;
    pendingTapId = 0;
    // Set before the controllers are attached, so that Stop does its full cleanup even if one of
    // the early returns below is taken. Input is a separate flag and opens only after both
    // controllers are in place.
    started.store(1);
    // Stored directly instead of through SetKeyboardLayer, so this reset tells no layer listener.
    keyboardLayer.store(kLetterLayer);
    shiftDisplayOverride = 0;
    ZVStickyKeys::ClearAll();
    lastTapTime.store(static_cast<uint32_t>(now - kStartTapTimeOffsetMs));
    previousPenDownTime = now - kStartPenDownTimeOffsetMs;

    ZVInputWindowController* controller = factory->GetInputWindowController();
    if (controller == nullptr || !controller->Start(argument)) {
        return;
    }
    inputWindowController = controller;
    controller->CallHostHookB();
    choiceManager = factory->GetChoiceManager();
    ZVChoiceListController* choices = factory->GetChoiceListController();
    if (choices == nullptr || !choices->AttachHandler()) {
        return;
    }
    choiceListController = choices;

    GetDbm()->CommitDatabases();
    ApplySetting(0, 0);
    GetApplicationIntegration()->RefreshFromEditor(1);
    NotifyEngineStarted();
    inputEnabled.store(1);
    RestartSearch(0);
    StartEngineTimer(kIdleTimer, kIdleTimerMs);
    ZVCSettingsManager* settings = GetSettingsManager();
    if (settings != nullptr && settings->GetBool(kConfigNavBarManager, false)) {
        navBarManager = std::make_unique<ZVNavBarManager>();
    }
}

// Does nothing unless the machine is started, so the destructor can call it after an explicit
// Stop. The flag is cleared before the teardown begins, which makes a nested call from one of the
// steps below return at once.
void ZVStateMachine::Stop() {
    if (!IsStarted()) {
        return;
    }
    NotifyEngineStopping();
    started.store(0);
    inputEnabled.store(0);
    StopInput();
    // It unregisters itself while the lists still hold it.
    navBarManager.reset();
    StopTraceAnalysis(0);
    for (int id : {kCommitTimer, kLongTimer, kFeedbackTimer, kIdleTimer, kLongPressTimer}) {
        KillEngineTimer(id);
    }
    // The lists are emptied before the word is committed and the samples are cleared, so those
    // steps notify nobody who was registered until now. The highlights are likewise deleted
    // without OnHighlightRemoved. After another Start, listeners have to register again.
    highlightListeners.Clear();
    layerListeners.Clear();
    settingsListeners.Clear();
    mouseDataListeners.Clear();
    autoSpaceListeners.Clear();
    ZVOS* os = GetOS();
    if (os != nullptr) {
        os->PlayFeedback(0, kStopFeedbackValue);
    }
    CloseChoiceList();
    pendingAlternateKey = kNoKey;
    // Runs while the controllers and the database are still held; they are let go further down, so
    // this step cannot move below them.
    CommitTentativeWord(0, 0, 0, 0, 0);
    if (os != nullptr && inputWindowController != nullptr) {
        inputWindowController->ExecuteCommand(kStopWindowCommand | kStopWindowIndex, 1);
    }
    editorTracking = 0;
    candidateReport = 0;
    // The controllers came from the factory, so they are only detached or stopped and then
    // forgotten here, not deleted. The pointers must become null because methods such as
    // IsChoiceListActive and RefreshInputWindow test them.
    if (choiceListController != nullptr) {
        choiceListController->DetachHandler();
        choiceListController = nullptr;
    }
    if (inputWindowController != nullptr) {
        inputWindowController->Stop();
        inputWindowController = nullptr;
    }
    choiceManager = nullptr;
    if (GetDbm() != nullptr) {
        factory->ReleaseDbm();
    }
    if (GetCpManager() != nullptr) {
        factory->ReleaseCpManager();
    }
    keyboardLayer.store(kLetterLayer);
    ClearTraceSamples();
    DropCandidates();
    delete lastSearchResult;
    lastSearchResult = nullptr;
    highlights.DeleteAll();
    offeredWords.DeleteAll();
    if (os != nullptr) {
        os->SetActiveFlag();
    }
}

// --- search results ---

void ZVStateMachine::PostSearchResult(int keyCode, int virtualKey, int modifiers, bool shifted,
                                      bool special, WordArray* container,
                                      const EngineSearchResult* result) {
    // Up to three events are posted in a fixed order: the candidates, the result, then the key.
    // The key event goes out even when the other two are absent.
    if (container != nullptr) {
        // For any key but this special one the words are given back to the pool first. The
        // container itself is posted in both cases, so the caller must not delete it after this
        // call.
        if (virtualKey != GetSpecialKeyCode(0)) {
            RecycleWords(container);
        }
        PostEvent(kEventCandidates, 0, container);
    }
    if (result != nullptr) {
        // A heap copy, because the event carries only a pointer and the caller's result may be a
        // local variable, as it is in the overload below.
        PostEvent(kEventSearchResult, 0, new EngineSearchResult(*result));
    }
    // The special code wins over the shift offset, so a key that is both special and shifted is
    // posted as special and its own code is not sent.
    const int value = special   ? kSpecialKeyEventCode
                      : shifted ? keyCode + kShiftedKeyOffset
                                : keyCode;
    // The pointer argument carries a number here, not an address, and must not be followed or
    // freed. The key starts at bit 0 and the modifiers at bit 8: key 0x41 with modifiers 0x04
    // gives 0x0441. Key bits above the low eight would mix with the modifiers.
    const auto modifierWord = static_cast<uintptr_t>(static_cast<uint32_t>(virtualKey) |
                                                     static_cast<uint32_t>(modifiers) << 8);
    PostEvent(kEventKeyCode, value, reinterpret_cast<void*>(modifierWord));
}

// Adapts another argument order to the method above: layer travels as the modifiers, flag as
// shifted and editFlag as special. A tapRecord that is not null must hold at least three values; a
// null one means that no result event is posted.
void ZVStateMachine::PostSearchResult(int key, int keyCode, int layer, bool flag, bool editFlag,
                                      WordArray* candidates, const uint32_t* tapRecord) {
    EngineSearchResult result{};
    if (tapRecord != nullptr) {
        for (int i = 0; i < 3; ++i) {
            result.values[i] = static_cast<int32_t>(tapRecord[i]);
        }
    }
    PostSearchResult(key, keyCode, layer, flag, editFlag, candidates,
                     tapRecord != nullptr ? &result : nullptr);
}

void ZVStateMachine::RecycleWords(WordArray* words) {
    if (words != nullptr) {
        wordPool->ReturnWords(*words);
    }
}

int ZVStateMachine::GetCandidateCount() const {
    return candidateList != nullptr ? candidateList->GetCount() : 0;
}

// The words return to the pool before the list object is deleted, so the pool must still exist.
// The pointer is set to null, which makes a repeated call harmless and GetCandidateCount give 0.
void ZVStateMachine::DropCandidates() {
    if (candidateList == nullptr) {
        return;
    }
    RecycleWords(candidateList);
    delete candidateList;
    candidateList = nullptr;
}

// --- operations of later input handling ---

void ZVStateMachine::Report(const char* operation, const ZVPoint& point, int time) {
    if (operationObserver) {
        operationObserver(operation, point, time);
    }
}

void ZVStateMachine::RefreshInputWindow() {
    Report("RefreshInputWindow");
    if (inputWindowController != nullptr) {
        inputWindowController->Refresh();
    }
}


// --- mode flags ---

void ZVStateMachine::SetModeFlags(int value) {
    // The flag setters below all come through here, so none of them changes a bit without telling
    // the listeners. They are told on each call, even when the value stays the same.
    modeFlags = value;
    NotifyAutoSpaceListeners();
}

void ZVStateMachine::SetModeBit0() {
    // Keeps the restricted-field bit alone from the old flags and adds the cursor-moved bit; a
    // pending selection and the one-time auto-space switch are dropped.
    SetModeFlags((modeFlags & kModeRestrictedField) | kModeCursorMoved);
}

void ZVStateMachine::SetSelectionPendingFlag(bool on) {
    SetModeFlags(on ? modeFlags | kModeSelectionPending : modeFlags & ~kModeSelectionPending);
}

void ZVStateMachine::SetModeBit7() {
    SetModeFlags(modeFlags | kModeAutoSpaceOffOnce);
}

void ZVStateMachine::ToggleModeBit7() {
    SetModeFlags(modeFlags ^ kModeAutoSpaceOffOnce);
}

void ZVStateMachine::SetRestrictedFieldFlag() {
    SetModeFlags(modeFlags | kModeRestrictedField);
}

void ZVStateMachine::ClearRestrictedFieldFlag() {
    SetModeFlags(modeFlags & ~kModeRestrictedField);
}

// Releases caps only while automatic caps are pending, so a caps state that came about otherwise
// survives the reset. The key-state bit and autoCapsState are cleared together to stay in
// agreement.
void ZVStateMachine::ResetKeyState() {
    keyStateFlags |= kKeyStateReset;
    if (IsAutoCapsPending()) {
        ZVStickyKeys::Release(kStickyCaps, false);
        keyStateFlags &= static_cast<uint8_t>(~kKeyStateAutoCaps);
        autoCapsState.store(0);
    }
}

// --- listeners ---

template <typename T>
void ZVStateMachine::AddListener(Array<T*>& list, T* listener) {
    // Null and repeated registrations are ignored, so a listener is in the list at most once and
    // one removal is enough. The list does not own it: it has to unregister before it is
    // destroyed.
    if (listener != nullptr && list.Find(listener) < 0) {
        list.Append(listener);
    }
}

template <typename T>
void ZVStateMachine::RemoveListener(Array<T*>& list, T* listener) {
    const int found = list.Find(listener);
    if (found >= 0) {
        list.RemoveAt(found);
    }
}

// Newest first. A listener may remove itself or another while it is told: each is told only
// while it is still registered.
template <typename T, typename Call>
void ZVStateMachine::Notify(const Array<T*>& list, Call call) {
    // The loop walks a copy because a callback may change the list. With A, B and C registered in
    // that order, C is told first; if C removes B, only A follows. A listener added during the
    // round is not in the copy and hears from the next notification on.
    std::vector<T*> snapshot;
    for (int i = list.GetCount() - 1; i >= 0; --i) {
        snapshot.push_back(list[i]);
    }
    for (T* listener : snapshot) {
        if (list.Find(listener) >= 0) {
            call(listener);
        }
    }
}

void ZVStateMachine::AddLayerListener(LayerListener* listener) {
    AddListener(layerListeners, listener);
}
void ZVStateMachine::RemoveLayerListener(LayerListener* listener) {
    RemoveListener(layerListeners, listener);
}
void ZVStateMachine::AddHighlightListener(HighlightListener* listener) {
    AddListener(highlightListeners, listener);
}
void ZVStateMachine::RemoveHighlightListener(HighlightListener* listener) {
    RemoveListener(highlightListeners, listener);
}
void ZVStateMachine::AddSettingsListener(SettingsListener* listener) {
    AddListener(settingsListeners, listener);
}
void ZVStateMachine::RemoveSettingsListener(SettingsListener* listener) {
    RemoveListener(settingsListeners, listener);
}
void ZVStateMachine::AddMouseDataListener(MouseDataListener* listener) {
    AddListener(mouseDataListeners, listener);
}
void ZVStateMachine::RemoveMouseDataListener(MouseDataListener* listener) {
    RemoveListener(mouseDataListeners, listener);
}
void ZVStateMachine::AddAutoSpaceOnOffListener(AutoSpaceOnOffListener* listener) {
    AddListener(autoSpaceListeners, listener);
}
void ZVStateMachine::RemoveAutoSpaceOnOffListener(AutoSpaceOnOffListener* listener) {
    RemoveListener(autoSpaceListeners, listener);
}

void ZVStateMachine::NotifyLayerListeners() {
    Notify(layerListeners, [this](LayerListener* l) { l->OnLayerChanged(this); });
}

void ZVStateMachine::NotifySettingsListeners() {
    Notify(settingsListeners, [this](SettingsListener* l) { l->OnSettingsApplied(this); });
}

void ZVStateMachine::NotifyAutoSpaceListeners() {
    Notify(autoSpaceListeners, [this](AutoSpaceOnOffListener* l) { l->OnModeFlagsChanged(this); });
}

void ZVStateMachine::NotifyMouseDataListeners() {
    Notify(mouseDataListeners,
           [this](MouseDataListener* l) { l->OnNewSample(this, currentTrace); });
}

void ZVStateMachine::NotifyHighlightSet(const _HiLight& highlight) {
    Notify(highlightListeners,
           [this, &highlight](HighlightListener* l) { l->OnHighlightSet(this, highlight); });
}

void ZVStateMachine::NotifyHighlightRemoved(const _HiLight& highlight) {
    Notify(highlightListeners,
           [this, &highlight](HighlightListener* l) { l->OnHighlightRemoved(this, highlight); });
}

// --- highlights ---

void ZVStateMachine::SetHighlight(int keyId, const ZVPoint* topLeft, const ZVPoint* bottomRight,
                                  int mode, int key) {
    // Mode 0 removes the record of keyId and ends without asking the integration. Modes 1 and 2
    // create the record or move it to the given rectangle. Another mode changes only the mode of a
    // record that already exists and does nothing without one.
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    ZVDbm* dbm = GetDbm();
    if (GetOS() == nullptr || integration == nullptr || dbm == nullptr) {
        return;
    }
    // The rectangle counts only when both corners are given; with one of them missing all four
    // values are 0.
    const bool both = topLeft != nullptr && bottomRight != nullptr;
    const int left = both ? topLeft->x : 0;
    const int top = both ? topLeft->y : 0;
    const int right = both ? bottomRight->x : 0;
    const int bottom = both ? bottomRight->y : 0;

    _HiLight* record = nullptr;
    int found = -1;
    for (int i = 0; i < highlights.GetCount(); ++i) {
        if (highlights[i]->keyId == keyId) {
            record = highlights[i];
            found = i;
            break;
        }
    }
    // For keyId -1 an existing record is removed whatever the mode, so a new one replaces it and
    // listeners see a removal followed by a set. Other ids keep their record and have it updated
    // in place.
    if (record != nullptr && (keyId == -1 || mode == 0)) {
        highlights.RemoveAt(found);
        // The record is off the list by now but not yet deleted, so listeners can still read it
        // during the call. They must not keep the reference.
        NotifyHighlightRemoved(*record);
        delete record;
        record = nullptr;
    }
    if (mode == 1 || mode == 2) {
        if (record == nullptr) {
            record = new _HiLight();
            record->keyId = keyId;
            highlights.Append(record);
        }
        record->left = left;
        record->top = top;
        record->right = right;
        record->bottom = bottom;
    }
    if (record == nullptr) {
        return;
    }
    if (mode != 0) {
        record->mode = mode;
    }
    const int label = dbm->GetKeyLabel(key, nullptr, false, false);
    // The first coordinate takes the high half and the second the low half: left 10 and top 20
    // give 0x000A0014. The mask keeps the sign bits of a negative top out of the half that holds
    // left.
    const int packedTopLeft = left << 16 | (top & 0xFFFF);
    const int packedBottomRight = right << 16 | (bottom & 0xFFFF);
    // A return value other than 0 keeps the listeners from being told, though the record stays in
    // the list.
    if (integration->HandleKeyHighlight(mode, label, packedTopLeft, packedBottomRight) == 0) {
        NotifyHighlightSet(*record);
    }
}

void ZVStateMachine::RemoveAllHighlights() {
    // Listeners are told while the records still exist; freeing them first would leave the
    // references dangling.
    for (int i = 0; i < highlights.GetCount(); ++i) {
        NotifyHighlightRemoved(*highlights[i]);
    }
    highlights.DeleteAll();
}

void ZVStateMachine::HighlightKeyAtPoint(const ZVPoint& point) {
    const ZVOS* os = GetOS();
    const ZVDbm* dbm = GetDbm();
    const ZVDbm::Keyboard* keyboard = dbm != nullptr ? dbm->GetCurrentKeyboard() : nullptr;
    if (os == nullptr || keyboard == nullptr) {
        return;
    }
    // The key search works in unscaled keyboard units, so the screen point is converted first.
    const ZVPoint design(os->UnscaleX(point.x), os->UnscaleY(point.y));
    const int key = keyboard->FindNearestKey(design, false, true);
    if (key == kNoKey) {
        return;
    }
    ZVPoint topLeft;
    ZVPoint bottomRight;
    dbm->GetKeyRect(key, topLeft, bottomRight, false);
    // Passing -1 as the id makes repeated calls move one highlight instead of adding a new one for
    // each key touched.
    SetHighlight(-1, &topLeft, &bottomRight, 1, key);
}

const ZVStateMachine::_HiLight* ZVStateMachine::GetHighlight(int index) const {
    return index >= 0 && index < highlights.GetCount() ? highlights[index] : nullptr;
}

// --- pointer ids, trace tracking ---

int16_t ZVStateMachine::MapPointerId(int id) {
    // Looks for a slot already held by this id before it takes the first free one, so a pointer
    // keeps its number for as long as the table is not cleared. After a clear, the ids 7, 3, 7
    // give 0, 1, 0. When the slots are used up the result is -1, which callers must not use as an
    // index.
    for (int slot = 0; slot < kPointerSlots; ++slot) {
        if (pointerIds[slot] == id) {
            return static_cast<int16_t>(slot);
        }
    }
    for (int slot = 0; slot < kPointerSlots; ++slot) {
        if (pointerIds[slot] == -1) {
            pointerIds[slot] = id;
            return static_cast<int16_t>(slot);
        }
    }
    return -1;
}

void ZVStateMachine::ClearPointerIds() {
    for (int& slot : pointerIds) {
        slot = -1;
    }
}

// Updates the stroke's figures and then appends the sample. A sample with both coordinates at 1 or
// below is left out of the figures but still joins the trace, so the trace can hold more samples
// than the bounds reflect.
void ZVStateMachine::TrackTracePoint(ZVCMouseData* sample) {
    if (sample == nullptr) {
        return;
    }
    if (sample->x > 1 || sample->y > 1) {
        const auto dx = static_cast<int16_t>(sample->x - lastTracePoint.x);
        if (dx != 0) {
            // A reversal is a change of sign between two steps that are not zero. Following x
            // through 10, 20, 20, 15, 18 gives steps of +10, 0, -5 and +3 and so two reversals;
            // the pause at 20 does not hide the first, because a zero step leaves lastXStep alone.
            if (lastXStep != 0 && (lastXStep > 0) != (dx > 0)) {
                ++xReversals;
            }
            lastXStep = dx;
        }
        // A bound of 0 means not set yet, so the first sample fills them without a separate flag.
        int16_t& minX = traceBounds[0];
        int16_t& minY = traceBounds[1];
        int16_t& maxX = traceBounds[2];
        int16_t& maxY = traceBounds[3];
        if (minX == 0 || sample->x < minX) {
            minX = sample->x;
        }
        if (minY == 0 || sample->y < minY) {
            minY = sample->y;
        }
        if (maxX == 0 || sample->x > maxX) {
            maxX = sample->x;
        }
        if (maxY == 0 || sample->y > maxY) {
            maxY = sample->y;
        }
        lastTracePoint = *sample;
    }
    // Appended after the figures are updated and before the listeners are told, so they see a list
    // that already ends with the new sample.
    currentTrace.Append(sample);
    NotifyMouseDataListeners();
}

// Leaves everything in place while a mark from MarkSampleRange is younger than
// kMarkedSamplesKeepMs, so callers cannot count on an empty trace afterwards. Otherwise the mark
// is dropped, the samples are recycled and the listeners are told of the change.
void ZVStateMachine::ClearTraceSamples() {
    if (GetOS() == nullptr) {
        return;
    }
    // Unsigned: a clock behind the mark does not keep the samples.
    if (sampleRangeMarked &&
        static_cast<uint64_t>(GetEngineTickMs() - sampleRangeMarkTick) < kMarkedSamplesKeepMs) {
        return;
    }
    sampleRangeMarked = false;
    RecycleMouseDataArray(currentTrace, MouseDataPool::kUiPool);
    // The stroke's samples went with the list; a waiting pen-up sample is not fed any more.
    currentSample = nullptr;
    previousSample = nullptr;
    firstSample = nullptr;
    penUpSample = nullptr;
    NotifyMouseDataListeners();
}

// Starts the time during which ClearTraceSamples spares the samples; marking again starts it anew.
// The range is stored as given, without a check against the trace.
void ZVStateMachine::MarkSampleRange(int start, int end) {
    sampleRangeMarked = true;
    sampleRangeMarkTick = GetEngineTickMs();
    sampleRangeStart = start;
    sampleRangeEnd = end;
}

void ZVStateMachine::ClearSampleRangeMarker() {
    sampleRangeMarked = false;
}

void ZVStateMachine::GetPenDownKeyRect(ZVPoint& topLeft, ZVPoint& bottomRight) const {
    topLeft = penDownKeyRect[0];
    bottomRight = penDownKeyRect[1];
}

// Moves each edge outward by half of the scaled key size: a scaled width of 40 moves left and
// right by 20 each. It works on the stored rectangle, so each further call widens it again, and
// the edges may become negative.
void ZVStateMachine::WidenPenDownKeyRect() {
    const ZVDbm* dbm = GetDbm();
    if (dbm == nullptr) {
        return;
    }
    const KeyboardBounds& bounds = GetKeyboardBounds();
    const int dx = dbm->ScaleX(bounds.keyWidth8) / 2;
    const int dy = dbm->ScaleY(bounds.keyHeight8) / 2;
    penDownKeyRect[0] = ZVPoint(penDownKeyRect[0].x - dx, penDownKeyRect[0].y - dy);
    penDownKeyRect[1] = ZVPoint(penDownKeyRect[1].x + dx, penDownKeyRect[1].y + dy);
}

// --- small accessors ---

void ZVStateMachine::SetKeyboardLayer(int layer) {
    // Setting the current layer again tells nobody. The new value is stored before the
    // notification because a listener may read it back, as the navigation bar manager does through
    // GetKeyboardLayer.
    if (layer == keyboardLayer.load()) {
        return;
    }
    keyboardLayer.store(layer);
    NotifyLayerListeners();
}

bool ZVStateMachine::IsChoiceListActive(int argument) const {
    return choiceListController != nullptr && choiceListController->IsActive(argument);
}

bool ZVStateMachine::IsWordListShown() const {
    if (!IsChoiceListActive()) {
        return false;
    }
    // The controller is known to exist here, since IsChoiceListActive gives false without one.
    switch (choiceListController->GetMode()) {
        case kListPredictions:
        case kListWordChoice:
        case kListAddWord:
        case kListAddWords:
        case kListDeleteWord:
            return true;
        default:
            return false;
    }
}

bool ZVStateMachine::GetComposingRange(int& start, int& end) {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    if (!reEditRangeSet || integration == nullptr) {
        return false;
    }
    // Without a cursor there is no range to place around it.
    const int cursor = integration->GetCursorPosition();
    if (cursor < 0) {
        return false;
    }
    // The stored ends are relative to the cursor, with the start counted one further back: offsets
    // -2 and 3 at cursor 10 give 7 to 13. An empty or reversed range returns false although both
    // outputs have been written; on the earlier returns they are untouched.
    start = reEditStart + cursor - 1;
    end = reEditEnd + cursor;
    return start < end;
}

// The value in memory changes even when there is no settings store; it is then just not written
// for the next run.
void ZVStateMachine::SetAutoSpaceSetting(bool on) {
    autoSpaceSetting = on ? 1 : 0;
    if (SettingsStore* store = GetSettingsStore()) {
        SettingsStore::Editor editor(store);
        editor.Set(kSettingAutoSpaceFlag, autoSpaceSetting);
    }
}

void ZVStateMachine::SetEditorOption(int option, int value) {
    // Turning tracking on also refreshes from the editor at once, so tracking starts from its
    // present state. Options other than these two are ignored.
    if (option == kEditorOptionTracking) {
        editorTracking = static_cast<uint8_t>(value);
        ZVApplicationIntegration* integration = GetApplicationIntegration();
        if (value != 0 && integration != nullptr) {
            integration->RefreshFromEditor(1);
        }
    } else if (option == kEditorOptionCandidateReport) {
        candidateReport = static_cast<uint8_t>(value);
    }
}

// A value outside the range is dropped, not clamped, so the earlier pending value stays in force.
void ZVStateMachine::SetPendingGuardTime(int ms) {
    if (ms >= kMinGuardTimeMs && ms <= kMaxGuardTimeMs) {
        pendingGuardTime = ms;
    }
}

void ZVStateMachine::MarkKeyboardHidden() {
    keyboardHiddenTick = GetEngineTickMs();
    keyboardHiddenSet = true;
}

bool ZVStateMachine::IsIdle() const {
    return GetKeyboardLayer() == kLetterLayer && pendingAlternateKey == kNoKey &&
           !ZVStickyKeys::IsAltActive();
}

void ZVStateMachine::ResetIdleTicks() {
    // While a burst of taps is being counted the timer is left running and only the tick count
    // starts over.
    if (tapsInBurst == 0) {
        KillEngineTimer(kLongTimer);
    }
    idleTicks = 0;
}

// Builds the mask from the active sticky keys, the mode flags and the database. A missing service
// gives 0, which callers cannot tell from no modifiers at all. Shift with control gives 0x0014.
int ZVStateMachine::GetModifierMask() const {
    const ZVDbm* dbm = GetDbm();
    ZVOS* os = GetOS();
    ZVCSettingsManager* settings = GetSettingsManager();
    if (dbm == nullptr || os == nullptr || settings == nullptr) {
        return 0;
    }
    struct StickyBit {
        int key;
        int bit;
    };
    // Pairs each sticky index with its mask bit, which does not follow from the index. The two
    // alternate-layer keys are not in the table and so leave no trace in the mask.
    static constexpr StickyBit kStickyBits[] = {
        {kStickyShift, 0x0004}, {kStickyCaps, 0x0008},      {kStickyControl, 0x0010},
        {kStickyKey3, 0x0080},  {kStickyKey5, 0x0200},      {kStickyKey4, 0x0400},
        {kStickyKey8, 0x0800},  {kStickySelection, 0x1000}, {kStickyWordMode, 0x2000},
    };
    int mask = 0;
    for (const StickyBit& sticky : kStickyBits) {
        if (ZVStickyKeys::IsActive(sticky.key)) {
            mask |= sticky.bit;
        }
    }
    // By default either the one-time switch or a restricted field turns automatic spaces off; with
    // the setting false only the switch counts. The bit is reported only for languages that put
    // spaces between words.
    const int spaceBits = settings->GetBool(kConfigModifierMaskRule, true)
                              ? kModeAutoSpaceOffOnce | kModeRestrictedField
                              : kModeAutoSpaceOffOnce;
    if ((modeFlags & spaceBits) != 0 && dbm->IsSpaceDelimitedLanguage()) {
        mask |= kModifierAutoSpaceOff;
    }
    if (os->GetTipFlag() && dbm->HasPendingCsh()) {
        mask |= kModifierTipPending;
    }
    return mask;
}
