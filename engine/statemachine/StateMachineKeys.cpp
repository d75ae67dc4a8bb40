// Key holds, auto-repeat and the keys the analyzer reports. A pen that rests on a key is decided
// here; the typing itself is HandleKey and HandleCharacter (StateMachineInput.cpp).

#include <algorithm>

#include "dbm/Dbm.h"
#include "runtime/Bridge.h"
#include "runtime/Charset.h"
#include "runtime/EngineServices.h"
#include "runtime/KeyCodes.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "search/SearchDB.h"
#include "statemachine/ApplicationIntegration.h"
#include "statemachine/ChoiceListController.h"
#include "statemachine/ChoiceManager.h"
#include "statemachine/StateMachine.h"
#include "statemachine/StickyKeys.h"
#include "trace/IPAnalyzer.h"

namespace {

// Timer ids for StartEngineTimer and KillEngineTimer. The guard timer is restarted while a hold is
// undecided or a key has been shown but not typed, the repeat timer paces a held backspace, and
// the idle timer is stopped once overlapCount runs out.
constexpr int kGuardTimer = 8;
constexpr int kRepeatTimer = 9;
constexpr int kIdleTimer = 1;

// These are positions in the special key table, not key codes. GetSpecialKeyCode has to translate
// one before it can be compared with a code from the key database.
constexpr int kSpecialBackspace = 1;
constexpr int kSpecialTab = 2;
constexpr int kSpecialShift = 4;
constexpr int kSpecialShiftSecond = 42;
constexpr int kSpecialShiftThird = 62;
constexpr int kSpecialNavFirst = 11;
constexpr int kSpecialNavLast = 18;
constexpr int kSpecialWordNavFirst = 53;
constexpr int kSpecialMenuAlternatives = 71;
constexpr int kSpecialReEdit = 72;
constexpr int kSpecialMenu = 78;
constexpr int kSpecialWordBackspace = 82;

// PressKey reports with the first kind and OnTraceKeyChanged with the second, so one key can reach
// the integration twice, told apart by kind.
constexpr int kPressKey = 1;
constexpr int kPressReported = 2;

constexpr int kStickyAltA = 2;
constexpr int kStickyAltB = 10;
constexpr int kStickyTraceEnd = 5;
constexpr int kStickyCaps = 9;
constexpr int kStickyWordMode = 12;

constexpr int kTabIndex = 9;
constexpr int kSingleKeyListKind = 3;
constexpr int kAlternativesListKind = 2;
constexpr int kUiActionMenu = 0;
constexpr int kConfigRepeatAtStart = 36;

// Reverse lookup from a key code to its table position by linear search; the lowest position wins
// if two share a code. Position 0 means "none", and code 0 gives 0 even if some table entry holds
// 0.
int SpecialKeyPosition(int code) {
    for (int i = 1; i < kKeyCodeCount; ++i) {
        if (code != 0 && GetSpecialKeyCode(i) == code) {
            return i;
        }
    }
    return 0;
}

bool HasSpecial(const ZVDbm& dbm, int key, int special) {
    return dbm.IsKeyChar(key, GetSpecialKeyCode(special));
}

}  // namespace

bool ZVStateMachine::IsBackspaceKey(int key) const {
    const ZVDbm* dbm = GetDbm();
    return dbm != nullptr && HasSpecial(*dbm, key, kSpecialBackspace);
}

// Key and code are cut to their low 8 bits for the record. GetKeyLabel is called for the code it
// returns; the label text is dropped.
void ZVStateMachine::TellKeyPressed(int key, int kind) {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    const ZVDbm* dbm = GetDbm();
    if (integration == nullptr || dbm == nullptr) {
        return;
    }
    ByteString label;
    KeyPressRecord press;
    press.key = key & 0xFF;
    press.code = dbm->GetKeyLabel(key, &label, false, false) & 0xFF;
    press.kind = kind;
    integration->OnKeyPressed(press);
}

// The kind is reset even without a controller, because OnTraceKeyChanged and OnTraceEnded decide
// by it whether a key's list still has to be hidden.
void ZVStateMachine::HideChoiceList() {
    if (choiceListController != nullptr) {
        choiceListController->HideList();
    }
    choiceListKind = 0;
}

void ZVStateMachine::CountDownOverlap() {
    // The test for 0 comes first so the count cannot drop below zero. A count of 2 becomes 1 and
    // leaves the timer running; 1 becomes 0 and stops it.
    if (overlapCount == 0 || --overlapCount == 0) {
        KillEngineTimer(kIdleTimer);
    }
}

void ZVStateMachine::OnPendingTap() {
    if (penOnKey && (keyHeld.load() != 0 || keyDownFresh.load() != 0 || keyDeferred.load() != 0)) {
        ResolveKeyHold(currentKey.load(), 0);
    }
}

// Decides what a resting pen means. A fresh key becomes held and PressKey shows its own character.
// A later call with again 0 finds the fresh mark gone and, for an auto-space key or one with
// alternatives, sets keyDeferred, so PressKey offers the second meaning instead. Passing again as
// 1 keeps a held key on its first meaning.
void ZVStateMachine::ResolveKeyHold(int key, int again) {
    ZVCIPAnalyzer* analyzer = links.analyzer;
    if (GetOS() == nullptr || GetDbm() == nullptr || analyzer == nullptr || key == kNoKey) {
        return;
    }
    // With neither a pending tap nor a held key there is nothing left to decide, so the guard
    // timer is stopped rather than restarted.
    if (!analyzer->IsTapPending() && !analyzer->IsKeyHeld()) {
        KillEngineTimer(kGuardTimer);
        return;
    }
    // The pen has travelled too far to count as resting. No state is changed, and the guard timer
    // brings the question up again after kHoldRetryMs.
    if (ZVCIPAnalyzer::ExceedsKeyFraction(pathLength, xReversals)) {
        StartEngineTimer(kGuardTimer, kHoldRetryMs);
        return;
    }
    analyzer->SetKeyHeld(true);
    analyzer->SetTapPending(false);
    analyzer->SetTraceStateFlag(true);
    currentKey.store(static_cast<uint8_t>(key));
    KillEngineTimer(kGuardTimer);
    if (keyDownFresh.load() != 0 || (keyHeld.load() != 0 && again == 1)) {
        keyDeferred.store(0);
        keyDownFresh.store(0);
        keyHeld.store(1);
    } else {
        keyHeld.store(0);
        // A key without a second meaning goes back to held and is not pressed again; a backspace
        // just gets its repeat timer started.
        if (!HasKeyAlternatives(key) && !IsAutoSpaceKey(key)) {
            keyDeferred.store(0);
            keyHeld.store(1);
            if (IsBackspaceKey(key)) {
                StartEngineTimer(kRepeatTimer, kFirstRepeatMs);
            }
            return;
        }
        keyDeferred.store(1);
    }
    PressKeyCommitting(key);
    if (IsBackspaceKey(key)) {
        StartEngineTimer(kRepeatTimer, kFirstRepeatMs);
        // The first repeat waits kFirstRepeatMs. Later ones use repeatInterval, which OnLongPress
        // shortens, so it is put back to its starting value for this hold.
        repeatInterval = kRepeatStartMs;
    }
}

void ZVStateMachine::PressKeyCommitting(int key) {
    const ZVDbm* dbm = GetDbm();
    if (dbm == nullptr || key < 0 || key >= dbm->GetCurrentKeyCount()) {
        return;
    }
    idleTicks = 0;
    RemoveKeyHighlight();
    // A traced word still open is settled before the key acts, since PressKey may replace the
    // choices on show. It is accepted if no choice list is active, or if the key is the word
    // backspace.
    if (tentativeEntryType == ET_TRACE) {
        const bool accept = !IsChoiceListActive() || HasSpecial(*dbm, key, kSpecialWordBackspace);
        CommitTentativeWord(accept ? 1 : 0, __LINE__, 1, 1, 0);
    }
    PressKey(key);
}

void ZVStateMachine::OnKeyMove(int key) {
    const ZVDbm* dbm = GetDbm();
    // kNoKey passes the range test on purpose: it is stored as the current key and PressKey then
    // returns at once. Coming back to the earlier key afterwards counts as a change again.
    if (dbm == nullptr || (key != kNoKey && key >= dbm->GetCurrentKeyCount()) ||
        key == currentKey.load()) {
        return;
    }
    currentKey.store(static_cast<uint8_t>(key));
    PressKey(key);
}

// Reports the key, then acts on the state ResolveKeyHold left behind: deferred means the second
// meaning, held means the first, and neither means the report is all that happens. keyHandled
// records whether the key is dealt with; while it is false, OnTraceKeyChanged may still type the
// key.
void ZVStateMachine::PressKey(int key) {
    const ZVDbm* dbm = GetDbm();
    ZVCIPAnalyzer* analyzer = links.analyzer;
    if (dbm == nullptr || GetOS() == nullptr || analyzer == nullptr ||
        GetApplicationIntegration() == nullptr || key == kNoKey ||
        key >= dbm->GetCurrentKeyCount()) {
        return;
    }
    DropLastResult();
    TellKeyPressed(key, kPressKey);
    if (keyDeferred.load() != 0) {
        if (IsAutoSpaceKey(key)) {
            // ShowKeyChars returns 0 whenever it is asked for the secondary characters, so the key
            // stays unhandled here. spaceHeld then travels with it as the last argument of
            // HandleKey in OnTraceKeyChanged.
            keyHandled = ShowKeyChars(key, 0, 1) != 0;
            if (!keyHandled) {
                StartEngineTimer(kGuardTimer, kFirstRepeatMs);
            }
            spaceHeld = true;
            keyHeld.store(1);
            keyDeferred.store(0);
        } else {
            // The tap stays pending only if PressKeyLabel opened something. keyHandled is set
            // either way, which keeps OnTraceKeyChanged from typing the key's own character as
            // well.
            analyzer->SetTapPending(PressKeyLabel(key) != 0);
            if (!analyzer->IsKeyHeld() && penOnKey) {
                analyzer->SetKeyPressed(true);
            }
            keyHandled = true;
        }
        return;
    }
    if (keyHeld.load() == 0) {
        return;
    }
    // On the letter layer, shift and re-edit keys act as soon as they are held, without a preview
    // of the key. The list is hidden before HandleKey runs.
    const bool typedAtOnce =
        GetKeyboardLayer() == kLetterLayer &&
        (HasSpecial(*dbm, key, kSpecialReEdit) || HasSpecial(*dbm, key, kSpecialShift) ||
         HasSpecial(*dbm, key, kSpecialShiftThird) || HasSpecial(*dbm, key, kSpecialShiftSecond));
    if (typedAtOnce) {
        if (penIsDown) {
            strokeEnded = true;
        }
        HideChoiceList();
        HandleKey(key, 0, GetKeyboardLayer(), 1, 0, 0, 0);
        keyHandled = true;
        return;
    }
    keyHandled = ShowKeyChars(key, 0, 0) != 0;
    if (!keyHandled) {
        StartEngineTimer(kGuardTimer, kFirstRepeatMs);
    }
}

// Shows a key's character and returns 1 only if it also typed it. Plain characters, secondary
// characters, auto-space keys and keys with alternatives are shown and return 0, which leaves the
// typing to a later step.
int ZVStateMachine::ShowKeyChars(int key, int index, int secondary) {
    const ZVDbm* dbm = GetDbm();
    if (dbm == nullptr || GetOS() == nullptr || key < 0 || key >= dbm->GetCurrentKeyCount()) {
        return 0;
    }
    PlaceChoiceListAtKey(key);
    ByteString chars;
    int code = 0;
    if (secondary != 0) {
        code = dbm->GetKeyChars(key, &chars, false, false, true);
    } else {
        const bool shifted = ZVStickyKeys::IsShiftActive() || ZVStickyKeys::IsAltActive();
        const bool alt = ZVStickyKeys::IsActive(kStickyAltA) || ZVStickyKeys::IsActive(kStickyAltB);
        code = dbm->GetKeyChars(key, &chars, shifted, false, alt);
    }
    if (code == GetSpecialKeyCode(kSpecialTab)) {
        chars.Clear();
        if (index == 0) {
            index = kTabIndex;
        }
    } else if (code != 0 && index != 0) {
        chars.Clear();
    }
    // Code 0 stands for a key with plain characters rather than a special function.
    if (code == 0) {
        if (secondary == 0) {
            RequestKeyUiAction(key, false);
        }
        ShowSingleKeyChoice(key, chars, index, code);
        return 0;
    }
    if (secondary != 0) {
        ShowSingleKeyChoice(key, chars, index, code);
        return 0;
    }
    const bool spaceKey = IsAutoSpaceKey(key);
    RequestKeyUiAction(key, false);
    ShowSingleKeyChoice(key, chars, index, code);
    // These keys can still turn into something else if the pen stays down, so typing them now
    // would come too early.
    if (spaceKey || HasKeyAlternatives(key)) {
        return 0;
    }
    if (penIsDown) {
        strokeEnded = true;
    }
    HandleCharacter(key, 0, code, 0);
    return 1;
}

void ZVStateMachine::ShowSingleKeyChoice(int /*key*/, const ByteString& chars, int index,
                                         int code) {
    // With nothing to show, the method leaves before Clear, so the choices already there stay.
    if (code == 0 && chars.GetLength() == 0 && index == 0) {
        return;
    }
    Str text;
    if (code == 0) {
        if (chars.GetLength() > 0) {
            text += CodePageByteToUnicode(chars.GetAt(0), CurrentCharset);
        }
    } else {
        int position = SpecialKeyPosition(code);
        // Word mode shows the word-wise labels of the navigation keys.
        if (ZVStickyKeys::IsActive(kStickyWordMode) && position >= kSpecialNavFirst &&
            position <= kSpecialNavLast) {
            // The shift is 53 - 11 = 42, so position 13 becomes 55 and the last one, 18, becomes
            // 60.
            position += kSpecialWordNavFirst - kSpecialNavFirst;
        }
        text = GetSpecialKeyLabel(position);
    }
    if (choiceManager != nullptr) {
        choiceManager->Clear();
    }
    if (choiceListController != nullptr) {
        choiceListController->Configure(ZVChoiceListController::kModeSingleKey, 1, 0, 0,
                                        ZVChoiceListController::kNoHighlight, 0, 0);
    }
    if (choiceManager != nullptr) {
        choiceManager->AddChoice(text, ChoiceManager::kChoiceSingleKey, true);
    }
    // The kind is set and the listeners are told after the single choice is in place, so they do
    // not see an empty list.
    CloseChoiceList();
    choiceListKind = kSingleKeyListKind;
    if (choiceManager != nullptr) {
        choiceManager->NotifyListeners();
    }
}

// Opens what a deferred key offers. Menu keys settle the current word and ask for the menu,
// returning 1; other keys are noted in pendingAlternateKey and return what ShowKeyAlternatives
// reports. A key without alternatives gives 0.
int ZVStateMachine::PressKeyLabel(int key) {
    const ZVDbm* dbm = GetDbm();
    if (dbm == nullptr || GetOS() == nullptr || key < 0 || key >= dbm->GetCurrentKeyCount() ||
        !HasKeyAlternatives(key)) {
        return 0;
    }
    PlaceChoiceListAtKey(key);
    ByteString label;
    const int code = dbm->GetKeyLabel(key, &label, false, false);
    if (code == GetSpecialKeyCode(kSpecialMenu) ||
        code == GetSpecialKeyCode(kSpecialMenuAlternatives)) {
        CommitAndRequestUiAction();
        return 1;
    }
    pendingAlternateKey = static_cast<uint8_t>(key);
    ByteString chars;
    dbm->GetKeyChars(key, &chars, ZVStickyKeys::IsShiftActive() && GetKeyboardLayer() != 1, false,
                     false);
    return ShowKeyAlternatives(chars);
}

void ZVStateMachine::CommitAndRequestUiAction() {
    // Unlike other commits, an active choice list does not prevent acceptance while a word is
    // being re-edited in the preedit or as typed text.
    const bool accept =
        !IsChoiceListActive() || reEditKind == kReEditInPreedit || reEditKind == kReEditTyped;
    CommitTentativeWord(accept ? 1 : 0, __LINE__, 1, 0, 0);
    if (choiceListController != nullptr) {
        choiceListController->HideList();
    }
    if (ZVApplicationIntegration* integration = GetApplicationIntegration()) {
        integration->RequestUiAction(kUiActionMenu, 0);
    }
}

// One step of backspace repeat: it types the code once and starts the repeat timer for the next
// step. A set layerSwitchMark uses up one call, which types nothing and starts no timer.
void ZVStateMachine::OnLongPress(int key) {
    const ZVDbm* dbm = GetDbm();
    const ZVCIPAnalyzer* analyzer = links.analyzer;
    if (dbm == nullptr || GetOS() == nullptr || analyzer == nullptr || key == kNoKey) {
        return;
    }
    if (layerSwitchMark != 0) {
        layerSwitchMark = 0;
        return;
    }
    ByteString chars;
    // Looked up as if shift and alt were on, so the repeated code may differ from the one the
    // first press typed, such as a word backspace.
    const int code = dbm->GetKeyChars(key, &chars, true, false, true);
    bool stop = !IsBackspaceKey(key) || (!analyzer->IsTapPending() && !analyzer->IsKeyHeld());
    if (!stop && (code == GetSpecialKeyCode(kSpecialBackspace) ||
                  code == GetSpecialKeyCode(kSpecialWordBackspace))) {
        const ZVCSettingsManager* settings = GetSettingsManager();
        const bool repeatAtStart =
            settings == nullptr || settings->GetBool(kConfigRepeatAtStart, true);
        int start = -1;
        int end = -1;
        ZVApplicationIntegration* integration = GetApplicationIntegration();
        const int cursor =
            integration != nullptr ? integration->QueryCursor(start, end, false) : -1;
        // Repeating stops at cursor 0 only if the setting turns it off. Without an integration the
        // cursor is -1, so this test does not stop it.
        stop = cursor == 0 && !repeatAtStart;
    }
    if (stop) {
        KillEngineTimer(kRepeatTimer);
        return;
    }
    HandleCharacter(key, 0, code, 0);
    if (repeatInterval > kRepeatFloorMs) {
        // The limit stops the last step from overshooting: with a step of 20 and a floor of 50, an
        // interval of 60 would become 50, not 40.
        repeatInterval = std::max(repeatInterval - kRepeatStepMs, kRepeatFloorMs);
    }
    StartEngineTimer(kRepeatTimer, repeatInterval);
}

void ZVStateMachine::OnTraceKeyChanged(int key, bool armed) {
    const ZVDbm* dbm = GetDbm();
    const ZVCIPAnalyzer* analyzer = links.analyzer;
    if (dbm == nullptr || GetOS() == nullptr || analyzer == nullptr ||
        GetApplicationIntegration() == nullptr || key < 0 || key >= dbm->GetCurrentKeyCount()) {
        return;
    }
    CountDownOverlap();
    idleTicks = 0;
    RemoveKeyHighlight();
    TellKeyPressed(key, kPressReported);
    if (keyHeld.load() != 0 && choiceListKind == kSingleKeyListKind) {
        HideChoiceList();
    }
    // The analyzer's flags are cleared by the time this runs; the report says how they stood.
    if (!keyHandled && armed) {
        HideChoiceList();
        HandleKey(key, 0, GetKeyboardLayer(), 1, 0, 0, spaceHeld ? 1 : 0);
        keyHandled = true;
        return;
    }
    strokeEnded = false;
}

void ZVStateMachine::OnTraceEnded() {
    idleTicks = 0;
    keyHeld.store(0);
    keyDeferred.store(0);
    // With no current key, OnKeyMove treats the next key as a change even if it is the same one as
    // before.
    currentKey.store(kNoKey);
    pendingAlternateKey = kNoKey;
    ZVStickyKeys::Release(kStickyTraceEnd, true);
    RemoveKeyHighlight();
    // Lists that belong to a key go away before accept is worked out, because that decision asks
    // whether a choice list is active.
    if (choiceListKind == kAlternativesListKind || choiceListKind == kSingleKeyListKind) {
        HideChoiceList();
    }
    const int type = tentativeEntryType;
    // A re-edit is not accepted, text and taps are accepted even with a list open, and other
    // entries are accepted only when no list is active. The integration is told the same answer at
    // the end.
    const bool accept =
        type != ET_REEDIT && (!IsChoiceListActive() || type == ET_TEXT || type == ET_TAP);
    CommitTentativeWord(accept ? 1 : 0, __LINE__, 1, 0, 0);
    if (IsAutoCapsPending()) {
        ZVStickyKeys::Release(kStickyCaps, false);
        if (ZVCSearchDB* search = GetSearchDB()) {
            search->ResetTapSearch();
        }
    }
    if (ZVApplicationIntegration* integration = GetApplicationIntegration()) {
        integration->OnTraceEnded(accept ? 1 : 0);
    }
}
