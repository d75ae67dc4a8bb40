#pragma once

#include <functional>
#include <utility>

#include "runtime/Str.h"
#include "statemachine/StateMachine.h"
#include "statemachine/StickyKeys.h"
#include "trace/IPAnalyzer.h"

namespace zorvo::test {

// What tests set and read of the live state machine beyond its public operations: its own
// members, reached as a friend. Every call needs a state machine (GetInstance).
class StateMachineAccess {
public:
    static ZVStateMachine& Machine() { return *ZVStateMachine::GetInstance(); }

    // The lifecycle flags, without Start's or Stop's work.
    static void SetStarted(bool on) { Machine().started.store(on ? 1 : 0); }
    static void SetInputEnabled(bool on) { Machine().inputEnabled.store(on ? 1 : 0); }

    // Told of every event HandleEvent receives, before it is dispatched or dropped.
    static void SetEventObserver(std::function<void(int, int, void*)> observer) {
        Machine().eventObserver = std::move(observer);
    }
    // The back end's objects: one placed here before RestartSearch is kept (and owned by the
    // machine from then on).
    // Builds and starts the back end as RestartSearch does on a started machine (it needs the
    // host services), leaving the started flag as it was.
    static void StartBackEnd() {
        ZVStateMachine& machine = Machine();
        const uint8_t wasStarted = machine.started.load();
        machine.started.store(1);
        machine.RestartSearch(0);
        machine.started.store(wasStarted);
    }
    static void StopBackEnd() { Machine().StopTraceAnalysis(0); }
    static ZVBackEndLinks& Links() { return Machine().links; }
    static void SetJoinKind(uint8_t kind) { Machine().joinKind = kind; }
    static void SetPenUpTime(int time) { Machine().penUpTime = time; }
    // The pen state and the field's restriction as a pen-down leaves them.
    static void SetPenDown(bool down) { Machine().penIsDown = down; }
    static void SetRestrictedAtPenDown(bool on) { Machine().restrictedAtPenDown = on ? 1 : 0; }

    // The shift-display override (1 shift, 2 caps lock) and the automatic-capital bit.
    static void SetShiftDisplayOverride(int value) { Machine().shiftDisplayOverride = value; }
    static void SetAutoCapsEngaged(bool on) {
        Machine().autoCapsState.store(on ? 1 : 0);
        if (on) {
            Machine().keyStateFlags |= ZVStateMachine::kKeyStateAutoCaps;
        } else {
            Machine().keyStateFlags &= static_cast<uint8_t>(~ZVStateMachine::kKeyStateAutoCaps);
        }
    }
    // The key under the trace that the key-hold handling sets.
    static void SetKeyUnderTrace(uint8_t key) { Machine().currentKey.store(key); }
    static uint8_t KeyStateFlags() { return Machine().keyStateFlags; }

    // Input state that the input handling sets.
    static void SetTentativeEntryType(int type) { Machine().tentativeEntryType = type; }
    static void SetChoiceListKind(int kind) { Machine().choiceListKind = kind; }
    static void SetTextStr(const Str& text) { Machine().textStr = text; }
    static void SetSkipEditorReset(bool on) { Machine().skipEditorReset = on ? 1 : 0; }
    static uint8_t SkipEditorReset() { return Machine().skipEditorReset; }
    static uint8_t ChoicePicked() { return Machine().choicePicked; }
    static int16_t SelectedIndex() { return Machine().selectedIndex; }
    static uint8_t ShiftedTrace() { return Machine().shiftedTrace.load(); }
    static void OfferWord(const Str& word) { Machine().offeredWords.Append(new Str(word)); }
    static int OfferedWordCount() { return Machine().offeredWords.GetCount(); }
    // The offered words shown for adding, as a re-edit offers them.
    static void ShowOfferedWords() { Machine().OfferCollectedWords(); }
    static void SetCommittedWords(uint16_t taps, uint16_t traces) {
        Machine().committedTapWords = taps;
        Machine().committedTraceWords = traces;
    }
    // As if the keyboard had never been hidden.
    static void ForgetKeyboardHidden() { Machine().keyboardHiddenSet = false; }
    // The pen-down key and its rectangle, as a pen-down on it leaves them.
    static void SetPenDownKey(int key, const ZVPoint& topLeft, const ZVPoint& bottomRight) {
        Machine().penDownKey = static_cast<uint8_t>(key);
        Machine().penDownKeyRect[0] = topLeft;
        Machine().penDownKeyRect[1] = bottomRight;
    }
    // The word under re-edit, relative to the cursor (-1: none).
    static void SetReEditRange(int start, int end) {
        Machine().reEditStart = start;
        Machine().reEditEnd = end;
        Machine().reEditRangeSet = true;
    }
    static void ClearReEditRange() {
        Machine().reEditStart = -1;
        Machine().reEditEnd = -1;
        Machine().reEditRangeSet = false;
    }
    static void SetLastCommittedType(int type) { Machine().lastCommittedType = type; }
    static void SetModeFlags(int flags) { Machine().modeFlags = flags; }
    // The choice list's model and controller, as Start binds them.
    static void BindChoiceList(ChoiceManager* manager, ZVChoiceListController* controller) {
        Machine().choiceManager = manager;
        Machine().choiceListController = controller;
    }
    static void SetTapsInBurst(uint16_t taps) { Machine().tapsInBurst = taps; }
    static void SetFieldAttributeFlag(bool on) { Machine().fieldAttributeFlag = on ? 1 : 0; }
    static void SetIdleTicks(int16_t ticks) { Machine().idleTicks = ticks; }
    // A pen resting on the key as the pen-down leaves it, without a stroke.
    static void RestPenOn(int key) {
        ZVStateMachine& m = Machine();
        m.penIsDown = true;
        m.penOnKey = true;
        m.strokeEnded = false;
        m.currentKey.store(static_cast<uint8_t>(key));
        m.keyDownFresh.store(1);
        m.keyHeld.store(0);
        m.keyDeferred.store(0);
        m.keyHandled = false;
        m.spaceHeld = false;
        m.pathLength = 0;
        m.xReversals = 0;
        if (ZVCIPAnalyzer* analyzer = m.links.analyzer) {
            analyzer->SetTapPending(true);
            analyzer->SetKeyHeld(false);
            analyzer->SetTraceStateFlag(true);
            analyzer->SetKeyPressed(false);
        }
    }
    static void SetSlide(int pathLength) { Machine().pathLength = pathLength; }
    static void SetLastSearchResult(int start, int end) {
        delete Machine().lastSearchResult;
        Machine().lastSearchResult = new EngineSearchResult{{start, end, 0}};
    }
};

}  // namespace zorvo::test
