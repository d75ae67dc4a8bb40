// The engine events' table and their dispatch on the UI thread.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "dbm/Dbm.h"
#include "runtime/Bridge.h"
#include "runtime/EngineServices.h"
#include "runtime/Mutex.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "runtime/SettingsStore.h"
#include "runtime/Word.h"
#include "search/SearchDB.h"
#include "statemachine/ApplicationIntegration.h"
#include "statemachine/ChoiceListController.h"
#include "statemachine/HelpTextStore.h"
#include "statemachine/InputWindowController.h"
#include "statemachine/StateMachine.h"
#include "statemachine/StateMachineParameters.h"
#include "statemachine/StatsReporter.h"
#include "statemachine/StickyKeys.h"

namespace {

using Payload = EngineEventPayload;

// A packed pen point: x in the upper, y in the lower half, both signed.
ZVPoint UnpackPenPoint(int value) {
    // Goes through an unsigned value so that the shift brings in no sign bits; the casts to 16
    // bits then restore each sign. 0xFFFB000A gives x = -5 and y = 10.
    const auto packed = static_cast<uint32_t>(value);
    return ZVPoint(static_cast<int16_t>(packed >> 16), static_cast<int16_t>(packed & 0xFFFF));
}

// A pointer argument that carries an int.
int IntOf(void* pointer) {
    // The pointer is a number here and must not be dereferenced or freed.
    return static_cast<int>(reinterpret_cast<intptr_t>(pointer));
}

// Timer 9, the long press, stops when the editor text changes.
constexpr int kLongPressTimer = 9;

// Entry types of the tentative entry that the events test.
constexpr int kEntryTap = 2;

// Choice-list modes of event 176.
constexpr int kModePopupList = 5;
// In this mode ApplyOfferedWords takes the first offered word at most; in the next one it takes
// all of them.
constexpr int kModeAddWord = 6;
constexpr int kModeAddWords = 7;
// Here the offered words are not a list of words: the first is the word to delete, the second its
// index in decimal digits.
constexpr int kModeDeleteWord = 8;
constexpr int kModeHelpText = 9;
// The frequency class of a word the user takes from an offer of one word, and of several.
constexpr uint8_t kOfferedWordClass = 5;
constexpr uint8_t kOfferedWordsClass = 3;

}  // namespace

// The event table: every id from 101 to 179 with its handler (null while the operation belongs
// to input handling that has not landed) and the kind of its pointer.
const ZVStateMachine::EventEntry* ZVStateMachine::FindEvent(int eventId) {
    using M = ZVStateMachine;
    // Rows are found by position, not by the id in the first column, so a new row must stand in id
    // order. The payload kind has to match what the sender allocates even where the handler is
    // null, because it decides how an undelivered pointer is freed.
    static const EventEntry kTable[] = {
        {101, &M::OnKeyCodeEvent, Payload::kNone},
        {102, &M::SetPendingContainer, Payload::kCandidates},
        {103, &M::SetPendingBuffer, Payload::kResultRecord},
        {104, &M::OnTraceFinishedEvent, Payload::kNone},
        {105, &M::OnKeyPressEvent, Payload::kNone},
        {106, &M::OnKeyMoveEvent, Payload::kNone},
        {107, nullptr, Payload::kNone},
        {108, nullptr, Payload::kNone},
        {109, nullptr, Payload::kNone},
        {110, nullptr, Payload::kNone},
        {111, nullptr, Payload::kNone},
        {112, &M::OnRecordStartEvent, Payload::kNone},
        {113, &M::OnRecordSampleEvent, Payload::kNone},
        {114, &M::OnRecordEndEvent, Payload::kNone},
        {115, &M::OnShowHelpEvent, Payload::kNone},
        {116, &M::OnSuggestionOptionsEvent, Payload::kNone},
        {117, &M::OnTapTimeoutEvent, Payload::kNone},
        {118, &M::OnPendingTapEvent, Payload::kNone},
        {119, &M::OnLongPressEvent, Payload::kNone},
        {120, &M::OnWindowCommandEvent, Payload::kNone},
        {121, &M::OnRefreshFromEditorEvent, Payload::kNone},
        {122, &M::OnResetEditorEvent, Payload::kNone},
        {123, &M::OnResetTapEditorEvent, Payload::kNone},
        {124, &M::OnFinishCompositionEvent, Payload::kNone},
        {125, &M::OnCommitAndClearEvent, Payload::kNone},
        {126, &M::OnAutoSpaceOnceEvent, Payload::kNone},
        {127, &M::OnEndOfInputEvent, Payload::kNone},
        {128, nullptr, Payload::kNone},
        {129, nullptr, Payload::kNone},
        {130, &M::OnTextCacheHookEvent, Payload::kNone},
        {131, &M::OnKeyUnderTraceEvent, Payload::kNone},
        {132, nullptr, Payload::kNone},
        {133, nullptr, Payload::kNone},
        {134, &M::OnRecycleSamplesEvent, Payload::kSamples},
        {135, &M::OnRestartSearchEvent, Payload::kNone},
        {136, &M::OnStopTraceAnalysisEvent, Payload::kNone},
        {137, nullptr, Payload::kNone},
        {138, &M::OnCommitDatabasesEvent, Payload::kNone},
        {139, &M::OnFireTimerEvent, Payload::kNone},
        {140, nullptr, Payload::kNone},
        {141, &M::OnPenDownEvent, Payload::kPenRecord},
        {142, &M::OnPenMoveEvent, Payload::kPenRecord},
        {143, &M::OnPenUpEvent, Payload::kPenRecord},
        {144, &M::OnChoicePenDownEvent, Payload::kNone},
        {145, &M::OnChoicePenMoveEvent, Payload::kNone},
        {146, &M::OnChoicePenUpEvent, Payload::kNone},
        {147, &M::OnKeyboardHiddenEvent, Payload::kNone},
        {148, &M::OnKeyboardShown, Payload::kNone},
        {149, &M::OnOrientationEvent, Payload::kNone},
        {150, &M::OnActiveDisplayEvent, Payload::kNone},
        {151, &M::OnKeyboardHPosEvent, Payload::kNone},
        {152, &M::OnEditorFocusEvent, Payload::kNone},
        {153, &M::OnEditorTextChangedEvent, Payload::kNone},
        {154, nullptr, Payload::kNone},  // UpdateAutoCaps: text output
        {155, &M::OnSelectionPendingEvent, Payload::kNone},
        {156, &M::OnKeyboardLayerEvent, Payload::kNone},
        {157, &M::OnReportSessionEvent, Payload::kNone},
        {158, &M::OnEditorRefreshEvent, Payload::kNone},
        {159, &M::OnUserWordsChangedEvent, Payload::kNone},
        {160, &M::OnFlushDirtyRectEvent, Payload::kNone},
        {161, &M::OnRedrawAllEvent, Payload::kNone},
        {162, &M::OnLayoutAppliedEvent, Payload::kNone},
        {163, &M::OnPaintChoiceListEvent, Payload::kNone},
        {164, &M::OnReturnKeyLabelEvent, Payload::kText},
        {165, &M::OnGuardTimeEvent, Payload::kNone},
        {166, &M::OnAddUserWordEvent, Payload::kText},
        {167, &M::OnAddUserWordCollectingEvent, Payload::kText},
        {168, &M::OnRemoveUserWordEvent, Payload::kText},
        {169, &M::OnDictionaryQueryEvent, Payload::kText},
        {170, &M::OnWordPairEvent, Payload::kTextArray},
        {171, nullptr, Payload::kNone},  // clearing learned words: user words
        {172, &M::ShowPendingTip66, Payload::kNone},
        {173, &M::OnLanguageRowEvent, Payload::kNone},
        {174, &M::OnScreenSizeEvent, Payload::kNone},
        {175, &M::OnUiWorkEvent, Payload::kUiWork},
        {176, &M::OnChoiceActionEvent, Payload::kNone},
        {177, &M::OnSearchRefusedEvent, Payload::kNone},
        {178, &M::OnCharacterEvent, Payload::kNone},
        {179, &M::OnLocaleEvent, Payload::kTextPairArray},
    };
    // Checks the number of rows, 179 - 101 + 1 = 79, but not their order.
    static_assert(sizeof kTable / sizeof kTable[0] == kLastEngineEvent - kFirstEngineEvent + 1,
                  "one row per id");
    if (eventId < kFirstEngineEvent || eventId > kLastEngineEvent) {
        return nullptr;
    }
    // Event 103 is at index 2.
    return &kTable[eventId - kFirstEngineEvent];
}

EngineEventPayload EngineEventPayloadOf(int eventId) {
    return ZVStateMachine::PayloadOf(eventId);
}

// An id outside the table counts as having no payload, so its pointer is left alone.
EngineEventPayload ZVStateMachine::PayloadOf(int eventId) {
    const EventEntry* entry = FindEvent(eventId);
    return entry != nullptr ? entry->payload : Payload::kNone;
}

// False both for an id outside the table and for a row with a null handler.
bool ZVStateMachine::HasEventHandler(int eventId) {
    const EventEntry* entry = FindEvent(eventId);
    return entry != nullptr && entry->handler != nullptr;
}

// Frees the pointer of an event that no handler took. The payload kind selects the type to delete,
// so a sender that allocates another type than the table names would have it freed wrongly.
void FreeEngineEventPayload(int eventId, void* pointer) {
    if (pointer == nullptr) {
        return;
    }
    // The machine may not exist any more or yet. The cases that would return objects to it delete
    // them directly then.
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    switch (EngineEventPayloadOf(eventId)) {
        case Payload::kNone:
            // Such a pointer may be a plain number, as IntOf reads it, so it must not be deleted.
            break;
        case Payload::kPenRecord:
            delete static_cast<EnginePenRecord*>(pointer);
            break;
        case Payload::kText:
            delete static_cast<Str*>(pointer);
            break;
        case Payload::kTextArray: {
            // The strings are owned through the array: they go first, then the array itself.
            auto* texts = static_cast<Array<Str*>*>(pointer);
            texts->DeleteAll();
            delete texts;
            break;
        }
        case Payload::kCandidates: {
            auto* words = static_cast<WordArray*>(pointer);
            if (machine != nullptr) {
                // The words go back to the machine; the array that held them is deleted here in
                // either case.
                machine->RecycleWords(words);
            } else {
                words->DeleteAll();
            }
            delete words;
            break;
        }
        case Payload::kResultRecord:
            delete static_cast<EngineSearchResult*>(pointer);
            break;
        case Payload::kSamples: {
            auto* samples = static_cast<Array<ZVCMouseData*>*>(pointer);
            if (machine != nullptr) {
                // The pool takes over the array together with the samples, so the array is deleted
                // only in the other branch.
                machine->GetMouseDataPool().TakeHandOff(samples, true);
            } else {
                samples->DeleteAll();
                delete samples;
            }
            break;
        }
        case Payload::kTextPairArray:
            // The pairs come as a plain array of strings, which needs the array form of delete.
            delete[] static_cast<Str*>(pointer);
            break;
        case Payload::kUiWork:
            delete static_cast<EngineUiWork*>(pointer);
            break;
    }
}

// --- dispatch and posting ---

void ZVStateMachine::HandleEvent(int eventId, int value, void* pointer) {
    // The observer also sees events that are refused below. It runs before the handler or the
    // refusal can free the pointer, so it may read the payload but not keep it.
    if (eventObserver) {
        eventObserver(eventId, value, pointer);
    }
    const EventEntry* entry = FindEvent(eventId);
    // Because the integration is checked here, handlers can use it without asking again. A refused
    // event's payload is freed; otherwise the handler takes over the pointer and any duty to free
    // it.
    if (!IsStarted() || GetApplicationIntegration() == nullptr || entry == nullptr ||
        entry->handler == nullptr) {
        FreeEngineEventPayload(eventId, pointer);
        return;
    }
    (this->*entry->handler)(value, pointer);
}

// The pointer must be of the payload kind the table gives for this id, since the receiving side
// casts or frees it by that row.
void ZVStateMachine::PostEvent(int eventId, int value, void* pointer) {
    DeliverSMUIEvent(eventId, value, pointer);
}

void ZVStateMachine::PostKeyUnderTrace(bool armed) {
    if (inputWindowController != nullptr) {
        // The key takes the low eight bits and the armed state is a flag beside it, so a key of -1
        // travels as 255.
        PostEvent(kEventKeyUnderTrace, (currentKey & 0xFF) | (armed ? kKeyReportArmed : 0),
                  nullptr);
    }
}

void ZVStateMachine::PostTraceFinished() {
    if (inputWindowController != nullptr) {
        PostEvent(kEventTraceFinished, 0, nullptr);
    }
}

void ZVStateMachine::PostKeyPress(int key) {
    if (inputWindowController != nullptr) {
        // Only the low eight bits of the key are sent.
        PostEvent(kEventKeyPress, key & 0xFF, nullptr);
    }
}

void ZVStateMachine::PostKeyMove(int key) {
    if (inputWindowController != nullptr) {
        PostEvent(kEventKeyMove, key & 0xFF, nullptr);
    }
}

// The work record is allocated here and deleted by OnUiWorkEvent, or by FreeEngineEventPayload if
// the event is refused. The handler reads the kind from the record, not from the event value.
void ZVStateMachine::PostToUiThread(int kind, int first, int second) {
    PostEvent(kEventUiWork, kind, new EngineUiWork{kind, first, second});
}

// --- the trace analysis's calls ---

void ZVStateMachine::SetAutoCapsState(int state) {
    if (state != 0) {
        const ZVDbm* keyboards = GetDbm();
        // A non-zero state needs a database whose keyboard case flag is set; without it the state
        // falls back to 0.
        if (keyboards == nullptr || !keyboards->GetKeyboardCaseFlag()) {
            state = 0;
        }
    }
    // Storing the new state and reading the old one is a single atomic step, so of several threads
    // setting the same state only the one that changed it notifies.
    if (autoCapsState.exchange(state) == state) {
        return;
    }
    if (IsUiThread()) {
        // Listeners are called on the UI thread; other threads leave the call to a posted work
        // item.
        NotifyLayerListeners();
    } else {
        PostToUiThread(kUiWorkNotifyLayerListeners, 0, 0);
    }
}

bool ZVStateMachine::IsStickyKeyActive(int i) const {
    return ZVStickyKeys::IsActive(i);
}

void ZVStateMachine::ReleaseStickyKey(int i, bool send) {
    ZVStickyKeys::Release(i, send);
}

// Off the UI thread the check is posted, and OnUiWorkEvent then calls this method again on the UI
// thread, where it runs directly.
void ZVStateMachine::RunLanguageTipCheck() {
    if (IsUiThread()) {
        Report("RunLanguageTipCheck");
        cshManager.OnLanguageTip();
    } else {
        PostToUiThread(kUiWorkLanguageTip, 0, 0);
    }
}

void ZVStateMachine::ClearHelpTraceFlag() {
    // The flag is atomic: cleared at once on any thread.
    cshManager.ClearFlag7();
    if (IsUiThread()) {
        Report("ClearHelpTraceFlag");
    }
}

// --- search results ---

void ZVStateMachine::SetPendingContainer(int /*value*/, void* pointer) {
    // The old candidates go before the new list is stored, and from then on the list belongs to
    // the machine. This only stores the list; showing or committing it is up to other events.
    DropCandidates();
    candidateList = static_cast<WordArray*>(pointer);
}

// The machine owns the last result and keeps one at a time. A null pointer simply clears it.
void ZVStateMachine::SetPendingBuffer(int /*value*/, void* pointer) {
    delete lastSearchResult;
    lastSearchResult = static_cast<EngineSearchResult*>(pointer);
}

void ZVStateMachine::OnRecycleSamplesEvent(int /*value*/, void* pointer) {
    RecycleMouseData(static_cast<Array<ZVCMouseData*>*>(pointer));
}

// --- recorded traces (x in the low, y in the high half of the pointer, design units) ---

void ZVStateMachine::OnRecordedSample(int eventId, int time, void* pointer) {
    ZVOS* os = GetOS();
    ZVDbm* dbm = GetDbm();
    if (os == nullptr) {
        return;
    }
    // The halves are the other way round than in UnpackPenPoint. 0x0005FFFE gives x = -2 and y =
    // 5.
    const auto packed = reinterpret_cast<uintptr_t>(pointer);
    const auto x = static_cast<int16_t>(packed & 0xFFFF);
    const auto y = static_cast<int16_t>((packed >> 16) & 0xFFFF);
    // Without a database the system object scales the point instead, so a sample is not lost.
    const ZVPoint screen = dbm != nullptr ? ZVPoint(dbm->ScaleX(x), dbm->ScaleY(y))
                                          : ZVPoint(os->ScaleX(x, false), os->ScaleY(y, false));
    Array<ZVCMouseData*>& list = os->GetReplayList();
    auto appendMarker = [&list](int32_t kind, const ZVPoint& at) {
        ZVCMouseData* marker = NewMouseData(kind, at, MouseDataPool::kUiPool, true);
        marker->flag = 1;
        list.Append(marker);
    };
    // A marker goes in before the sample of its own event. A recording thus begins with the down
    // marker at index 0 and its first sample at index 1, and ends with the up marker followed by
    // the last sample.
    if (eventId == kEventRecordStart) {
        appendMarker(ZVCMouseData::kPenDownMarker, ZVPoint(0, 0));
    } else if (eventId == kEventRecordEnd) {
        appendMarker(ZVCMouseData::kPenUpMarker, ZVPoint(1, 1));
    }
    // A recorded time below 2 would read as a marker: it becomes the first time.
    list.Append(NewMouseData(time, screen, MouseDataPool::kUiPool, false));
    if (eventId == kEventRecordEnd && list.GetCount() > 1) {
        os->SetReplayIndex(0);
        // Takes the time of the first sample at index 1 as the origin. With the clock at 5000 and
        // a first time of 200, the offset is 4800 plus the start delay; a sample recorded at 260
        // plus that offset gives 5060 plus the delay, so the gaps between samples are kept.
        os->SetReplayClockOffset(
            static_cast<int32_t>(GetEngineTickMs() - list[1]->kindOrTime + ZVOS::kReplayStartMs));
        StartEngineTimer(ZVOS::kReplayTimer, ZVOS::kReplayStartMs);
    }
}

void ZVStateMachine::OnRecordStartEvent(int value, void* pointer) {
    OnRecordedSample(kEventRecordStart, value, pointer);
}
void ZVStateMachine::OnRecordSampleEvent(int value, void* pointer) {
    OnRecordedSample(kEventRecordSample, value, pointer);
}
void ZVStateMachine::OnRecordEndEvent(int value, void* pointer) {
    OnRecordedSample(kEventRecordEnd, value, pointer);
}

// --- the input window, the editor and the composing text ---

void ZVStateMachine::OnShowHelpEvent(int value, void* pointer) {
    if (inputWindowController == nullptr) {
        return;
    }
    // An open tap entry is written and the list closed before the help covers them. Other entry
    // types are not touched by FinishComposition.
    FinishComposition(0);
    CloseChoiceList();
    // The table names no payload for this event, so the text is read here but not freed. A null
    // pointer shows the help with an empty text.
    const Str* text = static_cast<const Str*>(pointer);
    inputWindowController->ShowHelp(value, text != nullptr ? *text : Str());
}

// The pointer carries a second number, not an address.
void ZVStateMachine::OnSuggestionOptionsEvent(int value, void* pointer) {
    if (ZVOS* os = GetOS()) {
        os->UpdateSuggestionOptions(value, IntOf(pointer));
    }
}

void ZVStateMachine::OnWindowCommandEvent(int value, void* pointer) {
    if (inputWindowController != nullptr) {
        inputWindowController->ExecuteCommand(value, IntOf(pointer));
    }
}

void ZVStateMachine::OnRefreshFromEditorEvent(int /*value*/, void* /*pointer*/) {
    GetApplicationIntegration()->RefreshFromEditor(1);
}

// Starts over from the editor's state and drops what was being typed without committing it. The
// entry type and the candidates are not reset here.
void ZVStateMachine::OnResetEditorEvent(int /*value*/, void* /*pointer*/) {
    GetApplicationIntegration()->ResetFromEditor();
    cshManager.OnEditorReset();
    textStr = Str();
    ClearTentativeState();
}

// The same reset, but only while a tap entry is open, and skipEditorReset can suppress it once.
void ZVStateMachine::OnResetTapEditorEvent(int value, void* pointer) {
    if (tentativeEntryType != kEntryTap) {
        return;
    }
    if (skipEditorReset != 0) {
        // Used up by the event it suppressed, so the next one resets again.
        skipEditorReset = 0;
        return;
    }
    OnResetEditorEvent(value, pointer);
    // Also discards a skip that was set while the reset ran.
    skipEditorReset = 0;
}

// The argument asks for the user's selection to be restored behind the committed word.
void ZVStateMachine::OnFinishCompositionEvent(int /*value*/, void* /*pointer*/) {
    FinishComposition(1);
}

void ZVStateMachine::OnCommitAndClearEvent(int /*value*/, void* /*pointer*/) {
    // Without accept no candidate is written, though typed text is still settled, with learning
    // off. It comes before the clearing because the commit reads textStr and the re-edit state.
    CommitTentativeWord(0, 0, 0, 0, 0);
    textStr = Str();
    ClearTentativeState();
}

void ZVStateMachine::OnAutoSpaceOnceEvent(int /*value*/, void* /*pointer*/) {
    SetModeBit7();
}

void ZVStateMachine::OnEndOfInputEvent(int /*value*/, void* /*pointer*/) {
    // The list is closed first, then the entry is settled without accept, and at last pointer 0 is
    // lifted so that no stroke stays open.
    CloseChoiceList();
    CommitTentativeWord(0, 0, 0, 0, 0);
    PenUp(0, ZVPoint(0, 0), 0, 0);
}

void ZVStateMachine::OnTextCacheHookEvent(int /*value*/, void* /*pointer*/) {
    GetApplicationIntegration()->InvalidateTextCache();
}

void ZVStateMachine::OnRestartSearchEvent(int /*value*/, void* /*pointer*/) {
    RestartSearch(0);
}

void ZVStateMachine::OnStopTraceAnalysisEvent(int /*value*/, void* /*pointer*/) {
    StopTraceAnalysis(0);
}

void ZVStateMachine::OnCommitDatabasesEvent(int /*value*/, void* /*pointer*/) {
    if (ZVDbm* dbm = GetDbm()) {
        dbm->CommitDatabases();
    }
}

void ZVStateMachine::OnFireTimerEvent(int value, void* /*pointer*/) {
    if (ZVOS* os = GetOS()) {
        os->OnTimer(value);
    }
}

// --- pen events: the record is freed before the pen operation runs ---

void ZVStateMachine::OnPenEvent(int eventId, int value, void* pointer) {
    // Without a record there is neither a pointer index nor a time, so the event is dropped.
    if (pointer == nullptr) {
        return;
    }
    const EnginePenRecord record = *static_cast<EnginePenRecord*>(pointer);
    delete static_cast<EnginePenRecord*>(pointer);
    // The point travels in the event value, while the pointer index and the time come from the
    // record.
    const ZVPoint point = UnpackPenPoint(value);
    switch (eventId) {
        case kEventPenDown:
            PenDown(record.pointerIndex, point, record.time, 0);
            break;
        case kEventPenMove:
            PenMove(record.pointerIndex, point, record.time);
            break;
        // Any id other than down or move is taken as a lift.
        default:
            PenUp(record.pointerIndex, point, record.time, 0);
            break;
    }
}

void ZVStateMachine::OnPenDownEvent(int value, void* pointer) {
    OnPenEvent(kEventPenDown, value, pointer);
}
void ZVStateMachine::OnPenMoveEvent(int value, void* pointer) {
    OnPenEvent(kEventPenMove, value, pointer);
}
void ZVStateMachine::OnPenUpEvent(int value, void* pointer) {
    OnPenEvent(kEventPenUp, value, pointer);
}

// Unlike the keyboard's pen events these carry no record: the pointer argument is a number that
// goes to the controller as it is.
void ZVStateMachine::OnChoicePenDownEvent(int value, void* pointer) {
    if (choiceListController != nullptr) {
        choiceListController->OnPenDown(UnpackPenPoint(value), IntOf(pointer));
    }
}
void ZVStateMachine::OnChoicePenMoveEvent(int value, void* pointer) {
    if (choiceListController != nullptr) {
        choiceListController->OnPenMove(UnpackPenPoint(value), IntOf(pointer));
    }
}
void ZVStateMachine::OnChoicePenUpEvent(int value, void* pointer) {
    if (choiceListController != nullptr) {
        choiceListController->OnPenUp(UnpackPenPoint(value), IntOf(pointer));
    }
}

// --- keyboard shown and hidden, screen ---

void ZVStateMachine::OnKeyboardHiddenEvent(int /*value*/, void* /*pointer*/) {
    Reset();
}

// Brings input and the search back whenever the keyboard appears. A show soon after a hide
// continues the old session; otherwise the tip timer, the feedback, the session time and the
// pending tip are set up as well.
void ZVStateMachine::OnKeyboardShown(int /*value*/, void* /*pointer*/) {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    ZVOS* os = GetOS();
    ZVDbm* dbm = GetDbm();
    if (integration == nullptr || os == nullptr || dbm == nullptr) {
        return;
    }
    ClearPointerIds();
    // A single-key list does not survive the keyboard being hidden.
    if (choiceListKind == 3) {
        choiceListKind = 0;
    }
    bool newSession = true;
    if (keyboardHiddenSet) {
        // A gap of exactly kShowContinuesSessionMs still continues the session. If no hide was
        // noted, the show counts as a new session.
        if (GetEngineTickMs() - keyboardHiddenTick > kShowContinuesSessionMs) {
            keyboardHiddenSet = false;
        } else {
            newSession = false;
        }
    }
    // The hide stopped input and the analyzer, so a quick show must bring both back; only the
    // session bookkeeping is skipped then.
    inputEnabled.store(1);
    RestartSearch(1);
    if (newSession) {
        if (os->GetTipFlag() && dbm->HasPendingCsh()) {
            StartEngineTimer(kTipBlinkTimer, kTipBlinkStartMs);
        }
        integration->NotifyKeyboardHidden(0);
        os->PlayFeedback(kShowFeedbackKind, kShowFeedbackValue);
        sessionStartTime = GetEngineTimeOfDayMs();
        ZVCSettingsManager* settings = GetSettingsManager();
        // Missing settings count as yes, the same as the default. The tip is posted rather than
        // shown at once, and its handler checks all conditions again.
        if (settings == nullptr || settings->GetBool(kConfigTip66AtShow, true)) {
            PostEvent(kEventPendingTip66, 0, nullptr);
        }
    }
    cshManager.OnEditorReset();
    if (inputWindowController != nullptr) {
        inputWindowController->UpdateTipIndicator();
    }
}

void ZVStateMachine::OnActiveDisplayEvent(int value, void* /*pointer*/) {
    if (SettingsStore* store = GetSettingsStore()) {
        SettingsStore::Editor editor(store);
        editor.Set(kSettingCurrentActiveDisplay, value);
    }
}

void ZVStateMachine::OnKeyboardHPosEvent(int value, void* /*pointer*/) {
    // Kept in the machine even when there is no settings store to write it to.
    keyboardHPos = value;
    if (SettingsStore* store = GetSettingsStore()) {
        SettingsStore::Editor editor(store);
        editor.Set(kSettingCurrentKeyboardHPos, value);
    }
}

// With an active list the word is finished and the editor resynchronised, and no new session
// begins. Otherwise the shown entry is committed and the input session restarts. The configuration
// can turn the whole event off.
void ZVStateMachine::OnEditorFocusEvent(int value, void* /*pointer*/) {
    ZVCSettingsManager* settings = GetSettingsManager();
    if (settings != nullptr && settings->GetBool(kConfigIgnoreEditorFocus, false)) {
        return;
    }
    if (IsChoiceListActive()) {
        // Read before the composition is finished, since the resync needs the position from before
        // the commit.
        const int position = cursorPosition;
        FinishComposition(1);
        ResyncWithEditor(1, position);
        textStr = Str();
        return;
    }
    // A word that only the list shows is the user's: the new session must not drop it.
    CommitShownEntry();
    // Value 1 additionally rereads the editor before the session starts.
    if (value == 1) {
        GetApplicationIntegration()->ResetFromEditor();
    }
    // Raised just for the duration of RestartInputSession, so that other restarts do not take
    // themselves for a focus change.
    focusReEdit = true;
    RestartInputSession(1);
    focusReEdit = false;
}

void ZVStateMachine::OnEditorTextChangedEvent(int /*value*/, void* /*pointer*/) {
    textStr = Str();
    // Whatever the editor selects now is the user's.
    engineSelection = false;
    // An active list is handled as on a focus change: finish the word, then resynchronise from the
    // old cursor position. The plain reset below would lose the word.
    if (IsChoiceListActive()) {
        const int position = cursorPosition;
        FinishComposition(1);
        ResyncWithEditor(1, position);
        return;
    }
    // The key being held belonged to the text as it was before the change.
    KillEngineTimer(kLongPressTimer);
    GetApplicationIntegration()->ResetFromEditor();
}

void ZVStateMachine::OnSelectionPendingEvent(int value, void* /*pointer*/) {
    SetSelectionPendingFlag(value != 0);
}

void ZVStateMachine::OnKeyboardLayerEvent(int value, void* /*pointer*/) {
    SwitchKeyboardLayer(value);
}

void ZVStateMachine::OnEditorRefreshEvent(int /*value*/, void* /*pointer*/) {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    // Read once at the start, so the list state and the stored flag below follow the same answer.
    const int attribute =
        integration->QueryFieldAttribute(ZVApplicationIntegration::kFieldPassword);
    integration->RefreshFromEditor(1);
    // A password field locks an active list and any other field unlocks it. The list is closed
    // before either switch, so the old choices do not remain on screen in the new state.
    if (IsChoiceListActive()) {
        if (attribute != 0) {
            CloseChoiceList();
            choiceListController->EnterLockedState();
        } else if (choiceListController->IsLocked()) {
            CloseChoiceList();
            choiceListController->LeaveLockedState();
        }
    }
    textStr = Str();
    fieldAttributeFlag = attribute != 0 ? 1 : 0;
}

void ZVStateMachine::OnUserWordsChangedEvent(int value, void* pointer) {
    // The pointer serves as a yes or no: any non-null value means true, and it is not
    // dereferenced.
    OnDictionaryUserWordsChanged(value, pointer != nullptr);
}

void ZVStateMachine::OnFlushDirtyRectEvent(int /*value*/, void* /*pointer*/) {
    if (inputWindowController != nullptr) {
        inputWindowController->FlushDirtyRect();
    }
}

void ZVStateMachine::OnRedrawAllEvent(int /*value*/, void* /*pointer*/) {
    if (inputWindowController != nullptr) {
        inputWindowController->RedrawAll();
    }
}

void ZVStateMachine::OnLayoutAppliedEvent(int /*value*/, void* /*pointer*/) {
    if (inputWindowController != nullptr) {
        inputWindowController->OnLayoutApplied();
    }
}

void ZVStateMachine::OnPaintChoiceListEvent(int /*value*/, void* /*pointer*/) {
    // A list without an open entry is painted only for kinds above 1, such as the single-key list
    // (3) and the word offer (4).
    if (choiceListController != nullptr && (tentativeEntryType != 0 || choiceListKind > 1)) {
        choiceListController->Paint();
    }
}

void ZVStateMachine::OnReturnKeyLabelEvent(int /*value*/, void* pointer) {
    auto* text = static_cast<Str*>(pointer);
    if (text != nullptr) {
        GetApplicationIntegration()->SetReturnKeyLabel(*text);
        RefreshInputWindow();
    }
    // The text belongs to this handler and is freed on both paths; deleting null does nothing.
    delete text;
}

void ZVStateMachine::OnGuardTimeEvent(int value, void* /*pointer*/) {
    SetPendingGuardTime(value);
}

// Shows the pending tip when the field permits it. An early return leaves the tip pending, so a
// later show of the keyboard can try again.
void ZVStateMachine::ShowPendingTip66(int /*value*/, void* /*pointer*/) {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    ZVDbm* dbm = GetDbm();
    ZVCSettingsManager* settings = GetSettingsManager();
    ZVOS* os = GetOS();
    if (integration == nullptr || dbm == nullptr || settings == nullptr || os == nullptr ||
        !dbm->IsCshPending(kTip66Csh)) {
        return;
    }
    if (integration->QueryFieldAttribute(kTip66BlockingAttribute) != 0) {
        return;
    }
    // With the rule on, which is the default, the field must carry the required attribute. With
    // the rule off any field will do that is not blocked above.
    if (settings->GetBool(kConfigTip66Rule, true) &&
        integration->QueryFieldAttribute(kTip66FieldAttribute) == 0) {
        return;
    }
    os->HandleCommandKey(1, kTip66Code, Str());
    // Cleared after the tip command has been given, so the tip is not repeated.
    dbm->SetCshPending(kTip66Csh, false);
}

void ZVStateMachine::OnReportSessionEvent(int /*value*/, void* /*pointer*/) {
    if (ZVStatsReporter* reporter = GetStatsReporter()) {
        reporter->ReportSession();
    }
}

void ZVStateMachine::OnUiWorkEvent(int /*value*/, void* pointer) {
    // The record belongs to this handler. Every case leaves through break so that the delete at
    // the end is reached; a return inside the switch would leak it.
    auto* work = static_cast<EngineUiWork*>(pointer);
    if (work == nullptr) {
        return;
    }
    switch (work->kind) {
        case kUiWorkReleaseStickyKey:
            ZVStickyKeys::Release(work->first, work->second != 0);
            break;
        case kUiWorkStickyKeyChanged:
            ZVStickyKeys::DeliverPosted(work->first, work->second);
            break;
        case kUiWorkNotifyLayerListeners:
            NotifyLayerListeners();
            break;
        case kUiWorkLanguageTip:
            // This already runs on the UI thread, so the check is carried out and not posted
            // again.
            RunLanguageTipCheck();
            break;
        case kUiWorkMarkShiftedTrace:
            shiftedTrace.store(1);
            break;
        case kUiWorkStatsRequest:
            if (ZVCSearchDB* search = GetSearchDB()) {
                search->RunStatsRequest(work->first);
            }
            break;
        // An unknown kind does nothing, but its record is still freed.
        default:
            break;
    }
    delete work;
}

// --- choices ---

namespace {

// A user-word index written in decimal digits only; -1 for any other text or one too large.
int64_t ParseUserWordIndex(const Str& text) {
    constexpr int64_t kMaxIndex = 0xFFFFFFFF;
    if (text.IsEmpty()) {
        return -1;
    }
    int64_t index = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        const wchar_t c = text.GetAt(i);
        if (c < L'0' || c > L'9') {
            return -1;
        }
        index = index * 10 + (c - L'0');
        // Checked after each digit, so the next multiplication cannot overflow 64 bits however
        // long the text is. "4294967295" is accepted and "4294967296" gives -1; leading zeros are
        // allowed, so "007" gives 7.
        if (index > kMaxIndex) {
            return -1;
        }
    }
    return index;
}

}  // namespace

// Carries out what the user agreed to in an offer: deletes the one named word, or adds one or all
// of the offered words. It reads offeredWords but does not empty it; the caller does that
// afterwards.
void ZVStateMachine::ApplyOfferedWords(int mode) {
    ZVDbm* dbm = GetDbm();
    if (dbm == nullptr) {
        return;
    }
    // The trace search reads the user words on the analyzer thread.
    ZVMutexLocker lock(dbm->GetMutex());
    if (mode == kModeDeleteWord) {
        // The index must still name the word offered first: the user database may have
        // changed since the offer, and the index then names another word.
        const bool offered =
            offeredWords.GetCount() > 1 && offeredWords[0] != nullptr && offeredWords[1] != nullptr;
        const int64_t index = offered ? ParseUserWordIndex(*offeredWords[1]) : -1;
        int32_t id = 0;
        // Index 0 is refused along with -1. The lookup and the deletion happen under the same
        // lock, so the id that was compared is still the word's id when it is deleted.
        if (index > 0 &&
            dbm->FindWordTextExact(*offeredWords[0], &id, nullptr, false) == ZVDbm::kWordInUserDb &&
            id == index && dbm->DeleteUserWord(static_cast<unsigned>(index), false) != 0) {
            dbm->CommitUserDatabase();
        }
        return;
    }
    // An empty offer gives 0 in both modes, and the loop does not run.
    const int count =
        mode == kModeAddWord ? std::min(1, offeredWords.GetCount()) : offeredWords.GetCount();
    const uint8_t kind = mode == kModeAddWord ? kOfferedWordClass : kOfferedWordsClass;
    for (int i = 0; i < count; ++i) {
        if (offeredWords[i] == nullptr) {
            continue;
        }
        Str word = *offeredWords[i];
        // A word that is not reported as added needs no commit; the loop goes on with the next
        // one.
        if (dbm->AddUserWord(word, true, kind, false, true) == ZVDbm::kUserWordAdded) {
            dbm->CommitUserDatabase();
        }
    }
}

// Handles a pick that the host reports by its position in the list. What the pick means depends on
// the controller's mode: a candidate, the answer to an offer, the end of a help text or, in the
// remaining modes, an ordinary choice.
void ZVStateMachine::OnChoiceActionEvent(int value, void* /*pointer*/) {
    ZVChoiceListController* controller = choiceListController;
    if (controller == nullptr) {
        return;
    }
    // A locked list commits nothing; the pick merely reaches the tips.
    if (controller->IsLocked()) {
        cshManager.OnLockedListPick();
        return;
    }
    switch (controller->GetMode()) {
        case kModePopupList: {
            const int choice = controller->GetChoiceId(value);
            if (choice < 0) {
                return;  // an entry the host was never given
            }
            selectedIndex = static_cast<int16_t>(choice);
            // Accepts the chosen candidate with learning off and without marking it as an explicit
            // pick. The index has to be set first, because the commit writes whatever
            // selectedIndex names.
            CommitTentativeWord(1, 0, 0, 0, 0);
            return;
        }
        case kModeAddWord:
        case kModeAddWords:
        case kModeDeleteWord:
            // The mode and the offered words are read here, so both may be cleared only
            // afterwards.
            ApplyOfferedWords(controller->GetMode());
            CloseChoiceList();
            offeredWords.DeleteAll();
            controller->ResetMode();
            return;
        case kModeHelpText:
            ClearTentativeState();
            return;
        default:
            break;
    }
    const int choice = controller->GetChoiceId(value);
    // The action stores the index in one byte. A larger one is refused, as 256 would otherwise
    // wrap to 0 and pick the first choice.
    if (choice < 0 || choice > UINT8_MAX) {
        return;
    }
    ChoiceAction pick;
    pick.action = ChoiceAction::kPick;
    pick.index = static_cast<uint8_t>(choice);
    choicePicked = 1;
    // Must run while reEditKind and the re-edit range still describe the word; reEditKind is reset
    // further down, after the pick.
    MakeRoomForHostPick();
    CloseChoiceList();
    controller->Close();
    OnChoicePicked(pick);
    reEditKind = kReEditNone;
    textStr = Str();
}

// A word under re-edit that the editor still holds as text (not as preedit) makes way for the
// host's pick, or the cursor goes back to where the word starts.
void ZVStateMachine::MakeRoomForHostPick() {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    if (integration == nullptr || !reEditRangeSet) {
        return;
    }
    int selectionStart = 0;
    int selectionEnd = 0;
    integration->GetSelectionInEditor(selectionStart, selectionEnd);
    // A second-tap re-edit removes the word only if the editor has nothing selected.
    const bool selection = selectionStart != selectionEnd;
    const bool inPreedit = preeditReEdit != 0;
    const bool replace = reEditKind == kReEditFromCursor || reEditKind == kReEditShown ||
                         (reEditKind == kReEditInPreedit && !inPreedit) ||
                         (reEditKind == kReEditSecondTap && !selection);
    if (replace) {
        // For a re-edit entry the word stays, since CommitReEdit replaces the range itself.
        if (tentativeEntryType != ET_REEDIT && tentativeEntryType != ET_PREDICT &&
            GetOS() != nullptr) {
            // The range counts from the cursor, with end as the position behind the word. For
            // cursor 20, start -2 and end 2 the cursor goes to 22 and five characters are removed,
            // which leaves it at 17, the same place that cursor + start - 1 gives in the branch
            // below.
            integration->SetSelectionInEditor(cursorPosition + reEditEnd, 0);
            integration->ReplaceNearCursor(-(reEditEnd - reEditStart + 1), Str());
        }
    } else if ((reEditKind == kReEditTyped && !wordIsPreedit) ||
               (reEditKind == kReEditInPreedit && inPreedit)) {
        // A word still in the preedit stays put: moving the cursor would commit it where it
        // stands, and the pick's commit replaces it anyway.
        integration->SetSelectionInEditor(cursorPosition + reEditStart - 1, 0);
    }
}

void ZVStateMachine::OnSearchRefusedEvent(int /*value*/, void* /*pointer*/) {
    if (HelpTextStore* store = GetHelpTextStore()) {
        ShowHelpText(store->GetTextForCode(Str(kSearchRefusedHelpCode)));
    }
}

// Both times are milliseconds of the day, so a later time that is smaller means midnight has
// passed. From 86399000 to 1000 the remainder is -86398000, and adding a day gives 2000. The
// result lies between 0 and one day less a millisecond; whole days in between cannot be seen.
int zorvo::ElapsedSinceTimeOfDay(int earlier, int later) {
    constexpr int kDayMs = 24 * 60 * 60 * 1000;
    const int elapsed = (later - earlier) % kDayMs;
    return elapsed < 0 ? elapsed + kDayMs : elapsed;
}
