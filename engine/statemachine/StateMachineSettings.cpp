// Settings into the machine, the host services and the word search; keyboard layers; orientation
// and screen changes; the keyboard hide, the idle watchdog and the end of input.

#include <algorithm>
#include <cstdint>

#include "dbm/Dbm.h"
#include "runtime/Bridge.h"
#include "runtime/EngineServices.h"
#include "runtime/LanguageTable.h"
#include "runtime/Logger.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "runtime/SettingsStore.h"
#include "runtime/WordCode.h"
#include "search/SearchDB.h"
#include "statemachine/ApplicationIntegration.h"
#include "statemachine/ChoiceListController.h"
#include "statemachine/HelpTextStore.h"
#include "statemachine/InputWindowController.h"
#include "statemachine/StateMachine.h"
#include "statemachine/StateMachineParameters.h"
#include "statemachine/StickyKeys.h"

namespace {

// ApplySetting's types; every other type reloads all settings.
enum SettingType {
    kTypeNone = 1,
    kTypeRubbingAndSound = 2,
    kTypeTraceDisplay = 3,
    kTypeAutoSpace = 4,
    kTypeWordTimeout = 5,
    kTypeInflection = 6,
    kTypeWordChoiceDelay = 7,
    kTypeOperationValue = 8,
    kTypeSpeedAccuracy = 9,
    kTypeToleranceBase = 10,
    kTypeRubbing = 12,
    kTypeFurtherOption = 13,
    kTypeTipIndicator = 31,
};

constexpr int kMaxTraceDisplay = 1000;
constexpr int kDefaultTraceDisplay = 200;
constexpr int kMsPerSecond = 1000;

// Sticky keys that a layer switch releases.
constexpr int kStickyShift = 0;
constexpr int kStickyAltLayer = 2;
constexpr int kStickyKey6 = 6;
constexpr int kStickyCaps = 9;
constexpr int kStickySecondAltLayer = 10;

// What the integration hears before a layer switch.
constexpr int kLayerChanging = 2;

constexpr int kLongTimer = 1;
constexpr int kLongTimerMs = 1000;
constexpr int kLongPressTimer = 9;

// StopInput's feedback request, and the timer owner that stops every engine timer.
constexpr int kStopInputFeedbackValue = 811;
void* const kStoppedTimerOwner = reinterpret_cast<void*>(uintptr_t{1});

// The trace entry of a failed hide.
constexpr int kHidingTraceValue = 911;
constexpr int kHidingDumpReason = 26;

// The choice list shows the entry's words; the entry's word is written in the editor; the word
// is shown as the preedit.
constexpr int kListEntry = 1;

bool IsOn(int value) {
    return value != 0;
}

}  // namespace

// A tap word or a traced word that only the engine's own list shows is neither in the editor nor
// in its preedit, and a preedit ends with the field's session: a commit without accepting would
// drop the word the user sees. It is committed as shown.
void ZVStateMachine::CommitShownEntry() {
    const int type = GetTentativeEntryType();
    const bool wordEntry = type == ET_TAP || type == ET_TRACE;
    // Written in the editor: the commit without accepting keeps it.
    const bool inField =
        GetReEditKind() == kReEditShown || (GetReEditKind() == kReEditTyped && !IsWordInPreedit());
    if (wordEntry && GetChoiceListKind() == kListEntry && GetCandidateCount() > 0 && !inField &&
        IsAnalyzerRunning()) {
        CommitTentativeWord(1, __LINE__, 1, 1, 0);
    }
}

// --- settings ---

int ZVStateMachine::ApplySetting(int type, int value) {
    ZVOS* os = GetOS();
    if (GetDbm() == nullptr || os == nullptr) {
        return 0;
    }
    auto* search = dynamic_cast<ZVCSearchDB*>(links.searchDB);
    switch (type) {
        case kTypeNone:
            break;
        case kTypeRubbingAndSound:
            os->SetRubbing(IsOn(value));
            os->SetQuietMode(IsOn(value));
            break;
        case kTypeTraceDisplay:
            traceDisplay = value;
            break;
        case kTypeAutoSpace:
            autoSpaceSetting = IsOn(value) ? 1 : 0;
            break;
        case kTypeWordTimeout:
            wordChoiceTimeout = value;
            break;
        case kTypeInflection:
            SetInflectionFlag(value);
            break;
        case kTypeWordChoiceDelay:
            if (search != nullptr) {
                ZVCSearchDB::SetWordChoiceDelay(value);
            }
            break;
        case kTypeOperationValue:
            if (search != nullptr) {
                ZVCSearchDB::SetSpeedAccuracyDefault(value);
            }
            break;
        case kTypeSpeedAccuracy:
            if (search != nullptr && value != ZVCSearchDB::speedAccuracyValue.load()) {
                search->SetSpeedAccuracy(value);
            }
            break;
        case kTypeToleranceBase:
            ZVCSearchDB::freqRangeRatioValue.store(value);
            break;
        case kTypeRubbing:
            os->SetRubbing(IsOn(value));
            break;
        case kTypeFurtherOption:
            os->SetFurtherOption(IsOn(value));
            break;
        case kTypeTipIndicator:
            os->SetTipIndicator(IsOn(value));
            break;
        default:
            ReloadSettings();
            break;
    }
    NotifySettingsListeners();
    return 1;
}

void ZVStateMachine::ReloadSettings() {
    settingsOnly = 0;
    ZVOS* os = GetOS();
    ZVDbm* dbm = GetDbm();
    HelpTextStore* help = GetHelpTextStore();
    ZVCSettingsManager* config = GetSettingsManager();
    SettingsStore* store = GetSettingsStore();
    if (GetUtility() == nullptr || help == nullptr || config == nullptr || store == nullptr) {
        return;
    }
    help->SetLanguage(dbm->GetLanguageName());
    os->SetQuietMode(store->Get(kSettingQuietMode) > 0);
    os->SetHapticFeedback(store->Get(kSettingEnableHapticFeedback) > 0);
    os->SetFurtherOption(true);
    os->SetRubbing(store->Get(kSettingEnableRubbing) > 0);
    os->SetTipIndicator(store->Get(kSettingEnableTipIndicator) > 0);
    int display = store->Get(kSettingDisplayTrace);
    if (display > kMaxTraceDisplay) {
        // A value the settings never offer is repaired where it is kept.
        display = config->GetInt(kConfigDisplayTrace, kDefaultTraceDisplay);
        SettingsStore::Editor editor(store);
        editor.Set(kSettingDisplayTrace, display);
    }
    traceDisplay = display;
    autoSpaceSetting = store->Get(kSettingAutoSpaceFlag) > 0 ? 1 : 0;
    autoCapsSetting = store->Get(kSettingEnableAutoCaps) != 0 ? 1 : 0;
    UpdateAutoCaps();
    wordChoiceTimeout = store->Get(kSettingDefaultWordTimeout) * kMsPerSecond;
    SetInflectionFlag(store->Get(kSettingInflectionFlag));
    ZVCSearchDB::SetSpeedAccuracyDefault(store->Get(kSettingQ7OperationDefault));
    ZVCSearchDB::freqRangeRatioValue.store(store->Get(kSettingFreqRangeRatio));
    if (config->GetBool(kConfigApplyActiveDisplay, false)) {
        activeDisplay = store->Get(kSettingCurrentActiveDisplay);
        keyboardHPos = store->Get(kSettingCurrentKeyboardHPos);
    }
    ApplySearchSettings();
}

void ZVStateMachine::OnLanguageChanged() {
    Report("OnLanguageChanged");
    UpdateAutoCaps();
    RefreshInputWindow();
    if (auto* search = dynamic_cast<ZVCSearchDB*>(links.searchDB)) {
        search->RefreshParameters();
    }
    if (ZVApplicationIntegration* integration = GetApplicationIntegration()) {
        integration->OnLanguageChanged(0);
    }
    ZVDbm* dbm = GetDbm();
    ZVOS* os = GetOS();
    SettingsStore* store = GetSettingsStore();
    if (dbm != nullptr && os != nullptr && store != nullptr &&
        store->Get(kSettingShowToastTips) > 0) {
        os->HandleUiRequest(NativeNameFromEnglishName(dbm->GetLanguageName()), 0);
    }
}

// --- keyboard layers ---

int ZVStateMachine::SwitchKeyboardLayer(int layer) {
    ZVDbm* dbm = GetDbm();
    ZVOS* os = GetOS();
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    if (layer < kLetterLayer || layer > kEditLayer || dbm == nullptr || os == nullptr ||
        integration == nullptr) {
        return 0;
    }
    integration->OnKeyboardLayerChanged(kLayerChanging);
    if (dbm->SetCurrentKeyboard(layer) == 0) {
        return 0;
    }
    keyboardLayer.store(layer);
    for (int key : {kStickyAltLayer, kStickySecondAltLayer, kStickyCaps}) {
        ZVStickyKeys::Release(key, true);
    }
    if (dbm->GetKeyboardShiftFlag()) {
        ZVStickyKeys::Release(kStickyShift, false);
    }
    ZVStickyKeys::Release(kStickyKey6, false);
    pendingAlternateKey = kNoKey;
    if (layer != kLetterLayer) {
        ZVStickyKeys::Release(kStickyShift, false);
    }
    ReassertCapsLatch();
    layerSwitchMark = 1;
    os->SetScreenRatios(dbm->GetScreenWidth(), dbm->GetScreenHeight(), dbm->GetKeyboardWidth(),
                        dbm->GetKeyboardHeight());
    if (inputWindowController != nullptr) {
        inputWindowController->BuildDisplayables();
    }
    ClearSampleRangeMarker();
    ClearTraceSamples();
    UpdateAutoCaps();
    NotifyLayerListeners();
    return 1;
}

int ZVStateMachine::CycleKeyboardLayer() {
    int layer = GetKeyboardLayer();
    // Each layer is tried once: a dictionary that refuses them all cannot hold the caller.
    for (int tries = 0; tries <= kEditLayer; ++tries) {
        layer = layer >= kEditLayer ? kLetterLayer : layer + 1;
        if (SwitchKeyboardLayer(layer) != 0) {
            break;
        }
    }
    return 1;
}

// --- screen changes ---

int ZVStateMachine::OnOrientationChanged(int orientation, int /*screen*/) {
    ZVOS* os = GetOS();
    ZVDbm* dbm = GetDbm();
    if (os == nullptr || dbm == nullptr) {
        return 0;
    }
    const int entryType = tentativeEntryType;
    const bool listShown = IsChoiceListActive();
    if (listShown) {
        choiceListController->Redraw();
    }
    if (listShown && entryType == ET_TAP) {
        FinishComposition(0);
    } else {
        CommitTentativeWord(0, __LINE__, 0, 0, 0);
    }
    if (entryType == ET_REEDIT) {
        // The word at the cursor is looked up again with the re-editing; its text goes now.
        textStr = Str();
    }
    ClearSampleRangeMarker();
    ClearTraceSamples();
    dbm->ReadScreenIni(-1);
    os->SetOrientation(orientation);
    CloseChoiceList();
    pendingAlternateKey = kNoKey;
    os->SetScreenRatios(dbm->GetScreenWidth(), dbm->GetScreenHeight(), dbm->GetKeyboardWidth(),
                        dbm->GetKeyboardHeight());
    if (auto* search = dynamic_cast<ZVCSearchDB*>(links.searchDB)) {
        search->RefreshParameters();
    }
    return 1;
}

int ZVStateMachine::SetOrientationAndKeyboard(int size, int /*screen*/) {
    ZVOS* os = GetOS();
    ZVDbm* dbm = GetDbm();
    if (os == nullptr || dbm == nullptr) {
        return 0;
    }
    // The size packs the width in the high and the height in the low half, as pen points do.
    const auto packed = static_cast<uint32_t>(size);
    dbm->SetScreenSize(static_cast<int>(packed >> 16), static_cast<int>(packed & 0xFFFF));
    os->SetScreenRatios(dbm->GetScreenWidth(), dbm->GetScreenHeight(), dbm->GetKeyboardWidth(),
                        dbm->GetKeyboardHeight());
    ClearSampleRangeMarker();
    ClearTraceSamples();
    if (inputWindowController != nullptr) {
        inputWindowController->RedrawAll();
    }
    return 1;
}

void ZVStateMachine::OnOrientationEvent(int value, void* pointer) {
    OnOrientationChanged(value, static_cast<int>(reinterpret_cast<intptr_t>(pointer)));
}

void ZVStateMachine::OnScreenSizeEvent(int value, void* pointer) {
    SetOrientationAndKeyboard(value, static_cast<int>(reinterpret_cast<intptr_t>(pointer)));
}

// --- the session ---

void ZVStateMachine::Reset() {
    inputEnabled.store(0);
    MarkKeyboardHidden();
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    if (integration == nullptr) {
        return;
    }
    try {
        KillEngineTimer(kLongPressTimer);
        overlapCount = 0;
        RemoveAllHighlights();
        ClearTraceSamples();
        integration->NotifyKeyboardHidden(1);
        // Before the host's list closes: the commit goes by what the list shows.
        CommitShownEntry();
        if (choiceListController != nullptr && choiceListController->IsActive(0)) {
            CloseChoiceList();
        }
        // The entry ends with the session, as the field shows it: left pending it would take
        // the next session's first key for a word the user has long left.
        if (tentativeEntryType != ET_NONE) {
            CommitTentativeWord(0, __LINE__, 1, 0, 0);
        }
        StopTraceAnalysis(0);
        KillEngineTimer(kTipBlinkTimer);
    } catch (...) {
        ZVLogger::Trace(ZVLogger::kTagException, kHidingTraceValue, PackWordCode(L"HIDING"));
        ZVLogger::Dump(kHidingDumpReason);
    }
}

void ZVStateMachine::OnLongTimer() {
    Report("OnLongTimer");
    if (GetOS() == nullptr) {
        return;
    }
    if (!penIsDown) {
        ++idleTicks;
    }
    if (idleTicks < ZVCSearchDB::searchWatchdogTicks.load() && IsAnalyzerRunning()) {
        StartEngineTimer(kLongTimer, kLongTimerMs);
        return;
    }
    StopTraceAnalysis(1);
    RestartSearch(1);
    idleTicks = 0;
}

void ZVStateMachine::StopInput() {
    KillEngineTimer(kLongTimer);
    ZVOS* os = GetOS();
    if (os != nullptr) {
        os->SetTimerOwner(kStoppedTimerOwner);
        os->PlayFeedback(0, kStopInputFeedbackValue);
    }
    HideChoiceList();
    pendingAlternateKey = kNoKey;
    CommitTentativeWord(0, __LINE__, 1, 0, 0);
}
