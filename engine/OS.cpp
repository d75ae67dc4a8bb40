// The host-services object's own operations. They reach the state machine, the dictionaries, the
// input window and the help texts, so they live at the engine's top with the composition root.

#include <algorithm>
#include <atomic>
#include <iterator>

#include "dbm/Dbm.h"
#include "dbm/HelpFlags.h"
#include "dbm/Keyboard.h"
#include "runtime/Bridge.h"
#include "runtime/Colors.h"
#include "runtime/EngineServices.h"
#include "runtime/LanguageTable.h"
#include "runtime/Limits.h"
#include "runtime/MouseData.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "runtime/SettingsStore.h"
#include "statemachine/ApplicationIntegration.h"
#include "statemachine/HelpTextStore.h"
#include "statemachine/InputWindowController.h"
#include "statemachine/StateMachine.h"

namespace {

// Both delays arm the same timer, whose expiry in OnTimer resets the frame colour and the commit
// reason together.
constexpr int kDeferredCommitMs = 250;
constexpr int kWarningFlashMs = 250;
constexpr int kUiActionWarning = 1;
constexpr int kFeedbackKind = 1;
constexpr int kFeedbackValue = 502;
constexpr int kRedrawEvent = 116;
constexpr int kShowHelpEvent = 115;

// Context-help kinds of HandleCommandKey by help id character.
enum HelpKind { kNoHelp = 0, kBannerTip = 1, kKeyTip = 2, kChoiceListHelp = 3 };

// Sorts a help id into the branch HandleCommandKey takes. An id that is not listed gives kNoHelp,
// and the command then does nothing.
HelpKind HelpKindOf(int id) {
    switch (id) {
        case '$':
        case 'A':
        case 'B':
            return kBannerTip;
        case 'C':
        case 'D':
        case 'E':
        case 'F':
        case 'H':
        case 'N':
        case '_':
            return kKeyTip;
        case 'P':
        case 'U':
            return kChoiceListHelp;
        default:
            return kNoHelp;
    }
}

// Field attribute that suppresses key tips, and the UI request kind of a key tip.
constexpr int kNoKeyTipsAttribute = 11;
constexpr int kKeyTipRequestKind = 1;
// The banner tip that is pending in a new user database.
constexpr uint8_t kFirstBannerTipId = 2;
// The help code of the choice list's help text.
constexpr wchar_t kChoiceListHelpCode[] = L"JP";

// Null while there is no factory, so callers check the result before using it.
ZVInputWindowController* InputWindowController() {
    ZVObjectFactory* factory = GetObjectFactory();
    return factory != nullptr ? factory->GetInputWindowController() : nullptr;
}

}  // namespace

ZVOS::ZVOS() = default;

// Samples still waiting in the replay list go back to their pool.
ZVOS::~ZVOS() {
    ClearReplay();
}

// --- scaling ---

int64_t ZVOS::PackRatio(int32_t numerator, int32_t denominator) {
    // The numerator takes the high 32 bits and the denominator the low ones, so 3/2 packs as
    // 0x0000000300000002. Both fit one atomic value, and a reader never sees the numerator of one
    // ratio with the denominator of another. The casts through uint32_t keep a negative
    // denominator from spreading its sign into the numerator.
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(numerator)) << 32 |
                                static_cast<uint32_t>(denominator));
}

// Multiplies by the packed ratio and adds half the denominator to round: 5 at 3/2 is (15 + 1) / 2
// = 8. A zero numerator means an unscaled axis. The result is cut to 16 bits, so values have to
// stay within that range after scaling.
int16_t ZVOS::Scale(int value, bool keepOne, int64_t ratio) {
    // Lets a thickness of 1 stay 1 where a ratio of 3 would make it 3.
    if (value == 1 && keepOne) {
        return 1;
    }
    const int64_t numerator = static_cast<int32_t>(ratio >> 32);
    const int64_t denominator = static_cast<int32_t>(ratio & 0xFFFFFFFF);
    if (numerator == 0) {
        return static_cast<int16_t>(value);
    }
    // RatioOf stores whole multiples with denominator 1, which need neither division nor rounding.
    if (denominator <= 1) {
        return static_cast<int16_t>(value * numerator);
    }
    return static_cast<int16_t>((value * numerator + denominator / 2) / denominator);
}

// The reverse of Scale, rounded by half the numerator: 8 at 3/2 is (1 + 16) / 3 = 5. The value 1
// comes back as 1 at any ratio, matching keepOne in Scale.
int16_t ZVOS::Unscale(int value, int64_t ratio) {
    const int64_t numerator = static_cast<int32_t>(ratio >> 32);
    const int64_t denominator = static_cast<int32_t>(ratio & 0xFFFFFFFF);
    if (value == 1 || numerator == 0) {
        return static_cast<int16_t>(value);
    }
    return static_cast<int16_t>((numerator / 2 + value * denominator) / numerator);
}

// Relaxed order is enough because the ratio is complete in itself. The two axes are separate
// values, so a reader may briefly see a new X ratio beside an old Y one.
int16_t ZVOS::ScaleX(int value, bool keepOne) const {
    return Scale(value, keepOne, ratioX.load(std::memory_order_relaxed));
}

int16_t ZVOS::ScaleY(int value, bool keepOne) const {
    return Scale(value, keepOne, ratioY.load(std::memory_order_relaxed));
}

int16_t ZVOS::UnscaleX(int value) const {
    return Unscale(value, ratioX.load(std::memory_order_relaxed));
}

int16_t ZVOS::UnscaleY(int value) const {
    return Unscale(value, ratioY.load(std::memory_order_relaxed));
}

// Takes the smaller of the two axes so that a length without a direction does not outgrow either:
// 10 at 2/1 across and 3/2 down gives 15. A length of 1 is scaled like any other.
int16_t ZVOS::ScaleLength(int value) const {
    return std::min(ScaleX(value, false), ScaleY(value, false));
}

// Cuts the height to nine tenths, rounded down, only in orientation 0 on a screen not marked
// large: a scaled 25 becomes 22. In all other cases it equals ScaleY with 1 kept.
int16_t ZVOS::ScaleYCompact(int value) const {
    const int16_t scaled = ScaleY(value, true);
    if (orientation.load(std::memory_order_relaxed) != 0 || IsLargeScreen()) {
        return scaled;
    }
    return static_cast<int16_t>(scaled * 9 / 10);
}

// A zero ratio stands for "do not scale" and covers equal sizes as well as missing ones, which
// also keeps the remainder below from dividing by zero. A screen of 960 on a design of 480 gives
// 2/1, while 720 on 480 is kept as 720/480, not reduced.
int64_t ZVOS::RatioOf(int screen, int design) {
    if (screen == design || screen < 1 || design < 1) {
        return PackRatio(0, 0);
    }
    if (screen % design == 0) {
        return PackRatio(screen / design, 1);
    }
    return PackRatio(screen, design);
}

// Both ratios are stored before the dictionary and the input window are told, so scaling done in
// response already uses the new values.
void ZVOS::SetScreenRatios(int screenWidth, int screenHeight, int designWidth, int designHeight) {
    // A size the scale arithmetic cannot take leaves its axis unscaled; the dictionary logs it.
    ratioX.store(RatioOf(zorvo::IsScreenSizeInRange(screenWidth) ? screenWidth : 0, designWidth));
    ratioY.store(
        RatioOf(zorvo::IsScreenSizeInRange(screenHeight) ? screenHeight : 0, designHeight));
    // The dictionary gets the sizes as they came in, not the zero that replaces an out-of-range
    // one above.
    ZVDbm* dbm = GetDbm();
    if (dbm != nullptr) {
        dbm->SetScreenRatios(screenWidth, screenHeight);
    }
    ZVInputWindowController* controller = InputWindowController();
    if (controller != nullptr) {
        controller->OnScreenResized();
    }
}

void ZVOS::OnScreenSizeChanged(int width, int height) {
    ZVDbm* dbm = GetDbm();
    if (dbm == nullptr) {
        return;
    }
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    // The tentative word is committed while the old geometry still holds, before any ratio
    // changes.
    if (machine != nullptr) {
        machine->CommitTentativeWord(1, 0, 1, 1, 0);
    }
    // Both sides must reach the limit, so a long but narrow screen does not count as large. The
    // flag is set before the ratios because ScaleYCompact reads it, and the resize may lead to a
    // new layout.
    SetLargeScreen(height >= kLargeScreenSide && width >= kLargeScreenSide);
    const ZVDbm::Keyboard* keyboard = dbm->GetCurrentKeyboard();
    // Without a keyboard image there is no design size. The zeros passed instead make RatioOf
    // leave both axes unscaled.
    const bool bound = keyboard != nullptr && keyboard->HasImage();
    SetScreenRatios(width, height, bound ? keyboard->GetBoundsWidth() : 0,
                    bound ? keyboard->GetBoundsHeight() : 0);
}

// --- key filter and command values ---

void ZVOS::AddFilteredKey(int key) {
    // One bit per key: key 19 is bit 3 of byte 2. Keys outside the table are ignored, and
    // IsFilteredKey applies the same range.
    if (key >= 0 && key < kKeyFilterKeys) {
        filteredKeys[key / 8] = static_cast<uint8_t>(filteredKeys[key / 8] | 1u << (key % 8));
    }
}

void ZVOS::AddFilteredChar(wchar_t character) {
    if (character != 0) {
        filteredChars.AppendChar(character);
    }
}

// Both parts are cleared together, since characters left over would narrow the claim of keys added
// later.
void ZVOS::ClearKeyFilter() {
    std::fill(std::begin(filteredKeys), std::end(filteredKeys), uint8_t{0});
    filteredChars = Str();
}

bool ZVOS::IsFilteredKey(int key) const {
    return key >= 0 && key < kKeyFilterKeys && (filteredKeys[key / 8] >> (key % 8) & 1u) != 0;
}

// The key's bit must be set. The character list only narrows that: when it is empty any character
// is claimed, and with "ab" in it the same key is claimed for a but not for c.
bool ZVOS::IsKeyClaimed(int key, wchar_t character) const {
    return IsFilteredKey(key) && (filteredChars.IsEmpty() || filteredChars.Find(character, 0) >= 0);
}

// The reserved index behaves like one out of range: it reads as 0 here and SetCommandValue drops
// writes to it.
int32_t ZVOS::GetCommandValue(int index) const {
    return index >= 0 && index < kCommandValueCount && index != kReservedCommandValue
               ? commandValues[index]
               : 0;
}

void ZVOS::SetCommandValue(int index, int32_t value) {
    if (index >= 0 && index < kCommandValueCount && index != kReservedCommandValue) {
        commandValues[index] = value;
    }
}

// Stored before the keyboards are reloaded, so code that reads the orientation during the load
// gets the new value.
void ZVOS::SetOrientation(int value) {
    orientation.store(value, std::memory_order_relaxed);
    ZVDbm* dbm = GetDbm();
    if (dbm != nullptr) {
        dbm->LoadKeyboards();
    }
}

// --- timers ---

void ZVOS::SetTimerOwner(void* owner) {
    timerOwner = owner;
    if (owner == nullptr) {
        return;
    }
    // A new owner begins with the engine's timers stopped. Clearing the owner returns above and
    // leaves them untouched.
    for (int id = 0; id < kTimerCount; ++id) {
        KillEngineTimer(id);
    }
}

// False means only that there is no started state machine to serve. An id without a case still
// returns true.
bool ZVOS::OnTimer(int id) {
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    if (machine == nullptr || !machine->IsStarted()) {
        return false;
    }
    switch (id) {
        case 0:
            machine->CommitOnTimeout();
            break;
        case 1:
            if (machine->IsAnalyzerRunning()) {
                machine->OnLongTimer();
            }
            break;
        case 2:
            machine->CommitDatabasesNow();
            break;
        case kReplayTimer:
            // Plays what is due and, if a sample has to wait, arms this same timer again.
            PlayReplay();
            break;
        case kFeedbackTimer:
            PlayFeedback(kFeedbackKind, kFeedbackValue);
            break;
        case kDeferredCommitTimer:
            // The common end of a deferred commit and of a warning flash. Colour and reason are
            // reset first, so the refresh draws the window in its normal state.
            SetFrameColorId(kNoFrameColorId);
            SetCommitReason(kCommitReasonNormal);
            machine->RefreshInputWindow();
            break;
        case 6:
            machine->PostTapTimeout();
            break;
        case kBlinkTimer:
            if (ZVInputWindowController* controller = InputWindowController()) {
                controller->BlinkTick();
            }
            break;
        case 8:
            machine->PostPendingTap();
            break;
        case 9:
            machine->OnLongPressTimer();
            break;
        case 10:
            OnIdle();
            break;
        case kEditorCatchUpTimer:
            if (ZVApplicationIntegration* integration = GetApplicationIntegration()) {
                integration->CatchUpWithEditor();
            }
            break;
        default:
            break;
    }
    return true;
}

// --- the trace replay ---

void ZVOS::ClearReplay() {
    // The index and both clock values are reset with the list, so the next replay starts at entry
    // 0, which PlayReplay never delays.
    RecycleMouseDataArray(replayList, MouseDataPool::kUiPool);
    replayIndex = 0;
    replayTimeBase = 0;
    replayFirstSampleTime = 0;
}

// Plays the list from the replay index in the recorded rhythm: each sample is due at its recorded
// time after the first sample's, counted from the moment its pen-down was played. A marker
// brings the sample after it: a pen-down marker plays at once and restarts the clock, a pen-up
// marker is due with its sample. Waits are halved so that a sample is rarely late, and a sample
// due more than 10 s ahead plays at once.
void ZVOS::PlayReplay() {
    ZVInputWindowController* controller = InputWindowController();
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    // With the replay flag off the list is kept, not cleared; only running to its end clears it
    // below.
    if (controller == nullptr || controller->GetReplayFlag() == 0 || machine == nullptr) {
        return;
    }
    while (replayIndex >= 0 && replayIndex < replayList.GetCount()) {
        const int64_t now = GetEngineTickMs();
        ZVCMouseData* entry = replayList[replayIndex];
        // One field serves two uses: values below kFirstTime are markers, and the rest are
        // recorded times.
        const bool marker = entry->kindOrTime < ZVCMouseData::kFirstTime;
        const bool penDown = entry->kindOrTime == ZVCMouseData::kPenDownMarker;
        if (marker && replayIndex + 1 >= replayList.GetCount()) {
            break;  // a marker without its sample ends the list
        }
        ZVCMouseData* sample = marker ? replayList[replayIndex + 1] : entry;
        // If a pen-down recorded at 1200 was played at 5000, a sample recorded at 1260 is due at
        // 5000 + 1260 - 1200 = 5060. At 5010 that leaves 50 ms, so the timer is set to 25 and the
        // rest is measured again when it fires.
        const int64_t due =
            penDown ? now : replayTimeBase + sample->kindOrTime - replayFirstSampleTime;
        // Entry 0 does not wait because no pen-down has set the clock yet.
        if (replayIndex != 0 && now < due && due - now <= kReplayMaxWaitMs) {
            const int64_t wait = (due - now) / 2;
            if (wait == 0) {
                continue;  // under 2 ms: read the clock again
            }
            StartEngineTimer(kReplayTimer, static_cast<int>(wait));
            return;
        }
        const ZVPoint point(*sample);
        // A marker and its sample use up two entries: one step here and one at the end of the
        // loop.
        if (marker) {
            ++replayIndex;
        }
        ++replayedSamples;  // before the call: what the machine runs inside it is its own
        if (penDown) {
            // The clock restarts before PenDown is called, so time spent inside that call counts
            // towards the waits of the following samples.
            replayTimeBase = now;
            replayFirstSampleTime = sample->kindOrTime;
            machine->PenDown(0, point, static_cast<int>(due), 1);
        } else if (marker) {
            machine->PenUp(0, point, static_cast<int>(due), 0);
        } else {
            machine->PenMove(0, point, static_cast<int>(due));
        }
        ++replayIndex;
    }
    // Reached at the end of the list or at a last marker without its sample. A wait returns
    // earlier, so its list and index survive until the timer fires.
    ClearReplay();
}

// --- commits ---

void ZVOS::RequestDeferredCommit(int value) {
    DeferCommit(value, true);
}

void ZVOS::RequestDeferredCommitQuiet(int value) {
    DeferCommit(value, false);
}

// Called on the analyzer thread too (a trace overflow): the integration's calls move to the UI
// thread themselves, the commit reason is atomic, and the input window is only redrawn here on
// the UI thread; elsewhere timer 5's expiry redraws it.
void ZVOS::DeferCommit(int value, bool feedback) {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    if (integration == nullptr || machine == nullptr) {
        return;
    }
    // A nonzero answer ends the request: no feedback, no change of the commit reason and no timer.
    if (integration->ShowWarning(0) != 0) {
        return;
    }
    // Quiet mode drops only the feedback; the commit reason and the timer still follow.
    if (feedback && !IsQuietMode()) {
        integration->RequestUiAction(kUiActionSlideFeedback, static_cast<unsigned>(value));
    }
    // Set before the refresh, so a redraw it causes already finds the deferred reason.
    SetCommitReason(kCommitReasonDeferred);
    if (machine->IsUiThread()) {
        machine->RefreshInputWindow();
    }
    StartEngineTimer(kDeferredCommitTimer, kDeferredCommitMs);
}

void ZVOS::ShowWarningFlash(int kind) {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    if (integration == nullptr || machine == nullptr) {
        return;
    }
    // The separate warning action is sent only when ShowWarning returned 0 and quiet mode is off.
    // The coloured frame and its timer follow either way.
    if (integration->ShowWarning(kind) == 0 && !IsQuietMode()) {
        integration->RequestUiAction(kUiActionWarning, static_cast<unsigned>(kind));
    }
    SetFrameColorId(kWarningFrameColorId);
    machine->RefreshInputWindow();
    StartEngineTimer(kDeferredCommitTimer, kWarningFlashMs);
}

// --- colours, options, redraw ---

uint32_t ZVOS::GetColor(int id) {
    return EngineColorToArgb(static_cast<uint32_t>(id));
}

int ZVOS::UpdateSuggestionOptions(int a, int b) {
    ZVInputWindowController* controller = InputWindowController();
    // The screen is invalidated only if the controller reports that it applied the setting. The
    // options are refreshed in both cases, and 0 is returned when there is no settings manager.
    if (controller != nullptr && controller->ApplySetting(a, b)) {
        controller->InvalidateScreen();
    }
    ZVCSettingsManager* settings = GetSettingsManager();
    return settings != nullptr ? settings->RefreshSuggestionOptions() : 0;
}

void ZVOS::PostRedraw() {
    if (ZVStateMachine::GetInstance() != nullptr) {
        DeliverSMUIEvent(kRedrawEvent, 0, nullptr);
    }
}

// --- context help ---

void ZVOS::HandleCommandKey(int mode, int id, const Str& argument) {
    // Only banner tips look at the mode. Each branch checks just the services it uses, so a
    // missing one silences that kind of help and not the others.
    const HelpKind kind = HelpKindOf(id);
    ZVDbm* dbm = GetDbm();
    SettingsStore* store = GetSettingsStore();
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    HelpTextStore* help = GetHelpTextStore();
    const auto helpId = static_cast<uint8_t>(id);
    switch (kind) {
        case kKeyTip: {
            if (integration != nullptr && integration->QueryFieldAttribute(kNoKeyTipsAttribute)) {
                return;
            }
            if (dbm == nullptr || store == nullptr || help == nullptr ||
                store->Get(kSettingShowToastTips) <= 0) {
                return;
            }
            // These two ids show a tip once: the flag of the current key help must be pending and
            // is cleared before the text is fetched. The other key tips appear on each call while
            // the setting is on.
            if (id == 'N' || id == '_') {
                const auto keyHelp = static_cast<uint8_t>(GetKeyHelpCshId());
                if (!dbm->IsCshPending(keyHelp)) {
                    return;
                }
                dbm->SetCshPending(keyHelp, false);
            }
            Str text = help->GetTextForChar(static_cast<wchar_t>(id),
                                            argument.IsEmpty() ? nullptr : &argument);
            text.Trim();
            HandleUiRequest(text, kKeyTipRequestKind);
            return;
        }
        case kBannerTip: {
            if (dbm == nullptr || integration == nullptr || machine == nullptr ||
                store == nullptr) {
                return;
            }
            // Works together with the clearing below: in a new user database the first 'B' passes
            // and clears the flag, and the next one returns here unless the flag is set again.
            if (id == 'B' && !dbm->IsCshPending(kFirstBannerTipId)) {
                return;
            }
            if (id == '$' && store->Get(kSettingShowToastTips) <= 0) {
                return;
            }
            if (dbm->IsCshDone(helpId)) {
                return;
            }
            // Any banner tip that gets this far clears the first-tip flag, so an 'A' shown earlier
            // also stops a later 'B'.
            if (dbm->IsCshPending(kFirstBannerTipId)) {
                dbm->SetCshPending(kFirstBannerTipId, false);
            }
            const bool noArgument = argument.IsEmpty();
            const int restricted =
                integration->QueryFieldAttribute(ZVApplicationIntegration::kFieldPassword);
            if (noArgument || restricted != 0) {
                // Without an argument, or in a password field, the event carries no text and is
                // sent only in mode 1; in a password field only for 'A'. Otherwise a tip without
                // an argument, except 'A', is marked pending: 'B' in mode 0 without one sets its
                // flag and shows nothing.
                if (mode == 1 && (id == 'A' || restricted == 0)) {
                    DeliverSMUIEvent(kShowHelpEvent, id, nullptr);
                } else if (noArgument && id != 'A') {
                    dbm->SetCshPending(helpId, true);
                }
            }
            if (!noArgument && restricted == 0) {
                // Dispatched at once on the UI thread, while the argument lives.
                DeliverSMUIEvent(kShowHelpEvent, id, const_cast<Str*>(&argument));
            }
            return;
        }
        case kChoiceListHelp:
            if (machine != nullptr && help != nullptr) {
                machine->ShowHelpText(help->GetTextForCode(Str(kChoiceListHelpCode)));
            }
            return;
        case kNoHelp:
            return;
    }
}

// --- suggestion options ---

void ComputeSuggestionOptions(SuggestionOptions& options) {
    // If either service is missing the options keep what the caller put in them, so callers should
    // pass a filled or cleared structure.
    ZVDbm* dbm = GetDbm();
    SettingsStore* store = GetSettingsStore();
    if (dbm == nullptr || store == nullptr) {
        return;
    }
    options.dictionaryFlag = dbm->GetExtraSections() != 0 ? 1 : 0;
    ZVCSettingsManager* settings = GetSettingsManager();
    // Counts as plain when the setting is absent, and also when there is no settings manager.
    const bool plain = settings == nullptr || settings->GetBool(kConfigPlainSuggestions, true);
    // These languages get all three switches off whatever the user set, but the dictionary flag
    // computed above stays.
    if (IsCjkLanguage(dbm->GetLanguageName())) {
        options.suggestion = 0;
        options.correction = 0;
        options.display = 0;
        return;
    }
    // A stored value of zero or below counts as off.
    const auto on = [store](int setting) -> uint8_t { return store->Get(setting) > 0 ? 1 : 0; };
    // The completion settings apply only with extra dictionary sections and plain suggestions off;
    // either condition failing leads to the ordinary word settings.
    if (options.dictionaryFlag == 0 || plain) {
        options.suggestion = on(kSettingEnableWordSuggestion);
        options.correction = on(kSettingAutoCorrection);
        options.display = on(kSettingShowSuggestedWordNonMGD);
    } else {
        options.suggestion = on(kSettingWordCompletion);
        options.correction = plain ? 1 : 0;
        options.display = on(kSettingShowSuggestedWordMGD);
    }
}

void ClearSuggestionOptions(SuggestionOptions& options) {
    // Assigning a fresh structure resets every field to its default, including the dictionary
    // flag.
    options = SuggestionOptions();
}
