#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "dbm/DbmServices.h"
#include "runtime/Array.h"
#include "runtime/EngineHost.h"
#include "runtime/Geometry.h"
#include "runtime/Limits.h"
#include "runtime/MouseData.h"
#include "runtime/Str.h"
#include "statemachine/CSHManager.h"
#include "statemachine/EngineEvents.h"
#include "trace/BackEndLinks.h"

class ZVObjectFactory;
class ZVCIPAnalyzer;
class ZVCIPTable;
class ZVCSearchDB;
class ZVNavBarManager;
class ZVInputWindowController;
class ZVChoiceListController;
class ChoiceManager;
class WordPool;
class WordArray;
struct ZVWord;
struct ChoiceAction;

namespace zorvo::test {
class StateMachineAccess;
}

// The engine's central object: one per running engine, on the UI thread. It owns the object
// factory (and through it every engine service), the word and sample pools, the back end of the
// trace path, the key highlights, the listener lists and the input state, and it dispatches every
// engine event (HandleEvent, StateMachineEvents.cpp). It installs itself as the engine host for
// its lifetime. The analyzer thread calls only the posting operations, the analyzer-running
// tests and PostToUiThread.
class ZVStateMachine : public ZVEngineHost, public ZVCommandText {
public:
    // --- listeners: registered by pointer, never owned; told last registered first ---

    class LayerListener {
    public:
        virtual void OnLayerChanged(ZVStateMachine* machine) = 0;

    protected:
        virtual ~LayerListener() = default;
    };

    // One key highlight, owned by the highlight list. The rectangle is in screen units.
    struct _HiLight {
        int keyId = -1;  // -1: a highlight of no key
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        int mode = 0;  // 1 or 2
    };

    class HighlightListener {
    public:
        virtual void OnHighlightSet(ZVStateMachine* machine, const _HiLight& highlight) = 0;
        virtual void OnHighlightRemoved(ZVStateMachine* machine, const _HiLight& highlight) = 0;

    protected:
        virtual ~HighlightListener() = default;
    };

    class SettingsListener {
    public:
        virtual void OnSettingsApplied(ZVStateMachine* machine) = 0;

    protected:
        virtual ~SettingsListener() = default;
    };

    class MouseDataListener {
    public:
        virtual void OnNewSample(ZVStateMachine* machine, const Array<ZVCMouseData*>& trace) = 0;

    protected:
        virtual ~MouseDataListener() = default;
    };

    class AutoSpaceOnOffListener {
    public:
        virtual void OnModeFlagsChanged(ZVStateMachine* machine) = 0;

    protected:
        virtual ~AutoSpaceOnOffListener() = default;
    };

    // Keyboard layers.
    // How the word under re-edit was taken up (reEditKind).
    static constexpr int kReEditNone = 0;
    static constexpr int kReEditFromCursor = 1;  // a cursor change in the editor
    static constexpr int kReEditInPreedit = 2;   // the editor turned the word into preedit in place
    static constexpr int kReEditShown = 3;       // a traced word shown, its range remembered
    static constexpr int kReEditTyped = 4;       // the word before the cursor taken up by a key
    static constexpr int kReEditSecondTap = 5;   // a second tap on the same word

    static constexpr int kLetterLayer = 0;
    static constexpr int kNumberLayer = 1;
    static constexpr int kEditLayer = 2;
    // The recorded-sample events of a trace replay: pen down, move and up.
    static constexpr int kTestPenDownEvent = kEventRecordStart;
    static constexpr int kTestPenMoveEvent = kEventRecordSample;
    static constexpr int kTestPenUpEvent = kEventRecordEnd;

    static constexpr int kPointerSlots = 10;
    static constexpr int kDefaultGuardTimeMs = 600;
    static constexpr int kMinGuardTimeMs = 100;
    static constexpr int kMaxGuardTimeMs = 10000;

    // Mode flag bits.
    static constexpr int kModeCursorMoved = 0x01;
    static constexpr int kModeNoSpaceAfter = 0x02;
    static constexpr int kModeNoSpaceBefore = 0x04;
    static constexpr int kModeSelectionPending = 0x08;
    static constexpr int kModeJustDeleted = 0x20;
    static constexpr int kModeBetweenNumberParts = 0x40;
    static constexpr int kModeAutoSpaceOffOnce = 0x80;
    static constexpr int kModeRestrictedField = 0x100;
    static constexpr int kModePreeditReEdit = 0x200;

    // Kinds of PostToUiThread's work.
    enum UiWorkKind {
        kUiWorkReleaseStickyKey = 1,  // first: the key, second: nonzero to send it
        kUiWorkNotifyLayerListeners = 2,
        kUiWorkMarkShiftedTrace = 3,
        kUiWorkStickyKeyChanged = 4,  // first: the key, second: the kind to send (0 none)
        kUiWorkLanguageTip = 5,       // the help manager's count of a shifted trace
        // first: the word search's statistics request
        kUiWorkStatsRequest = ZVEngineHost::kUiWorkStatsRequest,
    };

    // What the constructor creates its object factory with (tests, tools); null restores the
    // default, the Qt build's factory.
    using FactoryMaker = std::function<ZVObjectFactory*()>;
    static void SetFactoryMaker(FactoryMaker maker);

    // Creates the factory, loads "config.dat" and the settings, reads the committed-word
    // counters and opens the user database; installs itself as the engine host.
    ZVStateMachine();
    // Stops first; saves the committed-word counters; the services go with the factory.
    virtual ~ZVStateMachine();
    ZVStateMachine(const ZVStateMachine&) = delete;
    ZVStateMachine& operator=(const ZVStateMachine&) = delete;

    // The one state machine; null before it is constructed and after it is destroyed.
    static ZVStateMachine* GetInstance();
    ZVStateMachine* Self() { return this; }

    // --- the engine host face ---

    ZVObjectFactory* GetObjectFactory() const override { return factory.get(); }
    int GetActiveDisplay() const override { return activeDisplay; }
    // 0..4 for key labels: 0 none, 1 shift, 2 caps lock, 3 alternate layer, 4 with shift.
    int GetShiftDisplayState() const override;
    // 0 off, 1 an automatic capital for the next letter is engaged, 2 capitals. Any thread.
    int GetAutoCapsState() const override { return autoCapsState.load(); }
    // A nonzero state only on a keyboard with letter case; a change tells the layer listeners
    // (posted to the UI thread from another one). Any thread.
    void SetAutoCapsState(int state) override;
    // The host services exist and the back end's analyzer runs. Any thread.
    bool IsAnalyzerRunning() const override;
    // Spent samples are pooled while input is enabled, deleted otherwise.
    bool IsRecyclingMouseData() const override { return inputEnabled.load() != 0; }
    MouseDataPool& GetMouseDataPool() override { return mouseDataPool; }
    // Event 134.
    void RecycleMouseData(Array<ZVCMouseData*>* samples) override;
    bool IsUiThread() const override { return std::this_thread::get_id() == uiThread; }

    // --- life ---

    // Binds the controllers, commits the databases, applies the settings and starts the back
    // end. Without the host services, the dictionaries or the integration it stays unstarted;
    // without an input-window or choice-list controller it stays started without input.
    void Start(int argument = 0);
    // Not started; the tentative word is committed, the back end stopped, the listeners
    // emptied, the controllers unbound and the dictionaries and prediction released.
    void Stop();
    bool IsStarted() const { return started.load() != 0; }
    bool IsInputEnabled() const { return inputEnabled.load() != 0; }
    // The keyboard was hidden: the highlights and the trace samples go, the integration hears of
    // it, the back end stops (committing the tentative word) and input waits for the next show.
    void Reset();

    // With 1 only posts engine event 135. With 0 and the host services on a started machine,
    // creates what is missing of the word search, the table and the analyzer in the links (an
    // object already there is kept) and starts the analyzer's thread.
    void RestartSearch(int onlyPost);
    // With 1 only posts engine event 136. With 0 commits the tentative word, stops a running
    // analyzer and deletes the table, the analyzer and the search.
    void StopTraceAnalysis(int onlyPost);
    ZVCIPAnalyzer* GetAnalyzer() const { return links.analyzer; }
    // The back end's objects while the analyzer runs, else null. Any thread.
    ZVCIPAnalyzer* GetIPAnalyzer() const;
    ZVCSearchDB* GetSearchDB() const;
    ZVNavBarManager* GetNavBarManager() const { return navBarManager.get(); }
    // The context-help tip counters. Their analysis-thread operations may be called from there.
    CSHManager& GetCSHManager() { return cshManager; }

    // --- events (StateMachineEvents.cpp) ---

    // The dispatcher, on the UI thread. Drops every event while not started or without an
    // application integration; a dropped event's payload is freed by its kind.
    void HandleEvent(int eventId, int value, void* pointer);
    // Whether the table has a handler for the id now (ids of later subsystems have none yet).
    static bool HasEventHandler(int eventId);
    // What the id's pointer carries.
    static EngineEventPayload PayloadOf(int eventId);
    // Hands the event to DeliverSMUIEvent: at once on the UI thread, queued from elsewhere.
    void PostEvent(int eventId, int value, void* pointer);
    // Thin posters; each does nothing before Start bound the input-window controller.
    void PostKeyUnderTrace(bool armed) override;
    void PostTraceFinished() override;
    void PostKeyPress(int key);
    void PostKeyMove(int key);
    // Work of another thread for the UI thread (event 175), in a heap record the handler frees.
    // Any thread.
    void PostToUiThread(int kind, int first, int second) override;

    // --- search results (analyzer thread posts, UI thread installs) ---

    // Posts 102 with the container (emptied first unless the result is a word: virtualKey 0),
    // 103 with a copy of the result record, and 101 with the key code. Any thread.
    void PostSearchResult(int keyCode, int virtualKey, int modifiers, bool shifted, bool special,
                          WordArray* container, const EngineSearchResult* result);
    // The table's form: the tap record is the result record's three values.
    void PostSearchResult(int key, int keyCode, int layer, bool flag, bool editFlag,
                          WordArray* candidates, const uint32_t* tapRecord) override;
    // Every word of the list back to the word pool; the list is emptied. Any thread.
    void RecycleWords(WordArray* words) override;
    WordPool* GetWordPool() const override { return wordPool.get(); }
    void SetInflectionFlag(int value) override { inflectionFlag.store(value); }
    int GetInflectionFlag() const override { return inflectionFlag.load(); }
    void SetSearchStartTime(uint32_t time) override { searchStartTime.store(time); }
    void SetSearchEndTime(uint32_t time) override { searchEndTime.store(time); }
    uint32_t GetSearchStartTime() const override { return searchStartTime.load(); }
    uint32_t GetSearchEndTime() const override { return searchEndTime.load(); }
    ZVCIPTable* GetIPTable() const { return links.table; }
    // The words of the last trace search, 0 without them.
    int GetCandidateCount() const;
    const WordArray* GetCandidateList() const { return candidateList; }
    const EngineSearchResult* GetLastSearchResult() const { return lastSearchResult; }
    // Set when a trace had too many points or rows. Any thread.
    void SetTraceOverflow(int value) override { traceOverflow.store(value); }
    int GetTraceOverflow() const { return traceOverflow.load(); }
    // Engine time of the last tap (Start sets it to a second before the start).
    uint32_t GetLastTapTime() const override { return lastTapTime.load(); }
    void SetLastTapTime(uint32_t time) override { lastTapTime.store(time); }

    // --- pen input (screen units, pointer index, engine time in ms: 0 reads the clock) ---

    // The strokes of one pointer (StateMachinePen.cpp). 0 without the services they need; a
    // pen-down outside the keyboard answers 1 and the next move starts the stroke. Replay set:
    // from a trace replay (no highlight, no pending guard time, no join wait).
    int PenDown(int pointer, const ZVPoint& point, int time, int replay);
    int PenMove(int pointer, const ZVPoint& point, int time);
    int PenUp(int pointer, const ZVPoint& point, int time, int replay);
    // Posts a copy of the sample to a running analyzer: a marker as it is, an ordinary sample
    // in keyboard design units, counting the stroke's path length; with withEndMarker the end
    // marker goes first.
    void FeedAnalyzer(const ZVCMouseData& sample, bool isMarker, bool withEndMarker,
                      bool firstOfStroke);

    // --- operations of the input handling; those of later issues report themselves only ---

    // Timer 0: commits accepting, a re-edit without accepting.
    void CommitOnTimeout();
    void OnLongTimer();
    // The expiries of timers 2, 6, 8 and 9 (StateMachineTimers.cpp): the database commit; event
    // 117 with the pen-up time during a join wait; event 118 with the key while the touch may
    // still press it; event 119 with the key the pen rests on (255 when it left it).
    void CommitDatabasesNow();
    void PostTapTimeout();
    void PostPendingTap();
    void OnLongPressTimer();
    // Settles the open entry: outputs the choice, learns and clears the entry. The type it
    // settled, 0 without an entry or the services it needs. The line is for tracing only.
    int CommitTentativeWord(int accept, int line, int releaseLatched, int learn,
                            int explicitPick) override;
    void RefreshInputWindow();
    void ShowHelpText(const Str& text);
    // Hides the controller's list (a visible one leaves choiceListKind 0) and stops timer 0.
    void CloseChoiceList();
    // Commits a tap word shown as the preedit in place, keeping the editor's selection with
    // keepSelection.
    void FinishComposition(int keepSelection);
    // The re-edit state and the offered words go; the list hides unless it shows a single key.
    void ClearTentativeState();
    // After the editor was re-read; and after every language switch.
    void OnEditorRefreshed();
    void OnLanguageChanged();

    // The argument of the last command key handed to the host services.
    void SetCommandText(const Str& text) override { commandText = text; }
    const Str& GetCommandText() const override { return commandText; }

    // Each operation above and the pen operations report their name, and the pen operations
    // their point and time (others (0, 0) and 0), on the calling thread: the lab tool times a
    // replay by it.
    using OperationObserver =
        std::function<void(const char* operation, const ZVPoint& point, int time)>;
    void SetOperationObserver(OperationObserver observer) {
        operationObserver = std::move(observer);
    }

    // --- mode flags (each write tells the auto-space listeners) ---

    int GetModeFlags() const { return modeFlags; }
    void SetModeFlags(int value);
    // Keeps only the restricted-field bit, then sets the cursor-moved bit.
    void SetModeBit0();
    void SetSelectionPendingFlag(bool on);
    void SetModeBit7();
    void ToggleModeBit7();
    void SetRestrictedFieldFlag();
    void ClearRestrictedFieldFlag();
    bool IsRestrictedFieldFlagSet() const { return (modeFlags & kModeRestrictedField) != 0; }
    // Any thread.
    bool IsAutoCapsPending() const override {
        return (keyStateFlags.load() & kKeyStateAutoCaps) != 0;
    }
    // Marks the key state reset; an engaged automatic capital is released without sending.
    void ResetKeyState() override;

    // --- listener lists: each listener once ---

    void AddLayerListener(LayerListener* listener);
    void RemoveLayerListener(LayerListener* listener);
    void AddHighlightListener(HighlightListener* listener);
    void RemoveHighlightListener(HighlightListener* listener);
    void AddSettingsListener(SettingsListener* listener);
    void RemoveSettingsListener(SettingsListener* listener);
    void AddMouseDataListener(MouseDataListener* listener);
    void RemoveMouseDataListener(MouseDataListener* listener);
    void AddAutoSpaceOnOffListener(AutoSpaceOnOffListener* listener);
    void RemoveAutoSpaceOnOffListener(AutoSpaceOnOffListener* listener);
    void NotifyLayerListeners();
    void NotifySettingsListeners();
    void NotifyAutoSpaceListeners();
    void NotifyMouseDataListeners();
    void NotifyHighlightSet(const _HiLight& highlight);
    void NotifyHighlightRemoved(const _HiLight& highlight);

    // --- highlights ---

    // Mode 0 removes the key's highlight; keyId -1 replaces the -1 highlight; modes 1 and 2
    // create or update it. The host may draw it itself; else the listeners hear of it.
    void SetHighlight(int keyId, const ZVPoint* topLeft, const ZVPoint* bottomRight, int mode,
                      int key);
    void RemoveAllHighlights();
    // The key of the current keyboard under a screen point becomes the -1 highlight (mode 1),
    // with its rectangle as ZVDbm::GetKeyRect gives it; nothing without a key there.
    void HighlightKeyAtPoint(const ZVPoint& point);
    int GetHighlightCount() const { return highlights.GetCount(); }
    const _HiLight* GetHighlight(int index) const;

    // --- pointer ids, trace tracking ---

    // The slot of a pointer id, taking the first free slot for a new one; -1 when all ten slots
    // hold other ids. Slots are freed together at keyboard show.
    int16_t MapPointerId(int id);
    void ClearPointerIds();
    // Records a sample of the trace in progress; the markers at (0,0) and (1,1) are appended but
    // not tracked.
    void TrackTracePoint(ZVCMouseData* sample);
    const Array<ZVCMouseData*>& GetCurrentTrace() const { return currentTrace; }
    // The sample index at which the trace in progress began (a kept range holds earlier ones).
    int GetTraceStartIndex() const;
    // {min x, min y, max x, max y}; 0 = unset.
    const int16_t* GetTraceBounds() const { return traceBounds; }
    int16_t GetXReversals() const { return xReversals; }
    ZVPoint GetLastTracePoint() const { return lastTracePoint; }
    // Returns the trace's samples to the pool, unless a marked range is kept (for 60 s).
    void ClearTraceSamples();
    // The marked sample range of the current trace (sample indices): marked now on the tick
    // clock, so that ClearTraceSamples keeps the samples for a minute; cleared, they may go.
    void MarkSampleRange(int start, int end);
    void ClearSampleRangeMarker();
    bool IsSampleRangeMarked() const { return sampleRangeMarked; }
    int GetSampleRangeStart() const { return sampleRangeStart; }
    int GetSampleRangeEnd() const { return sampleRangeEnd; }
    // What the trace display reads: the pen, the field's restriction taken at pen-down, and the
    // trace-display setting (0 hides the trace, above 990 it has no length limit).
    bool IsPenDown() const { return penIsDown; }
    bool WasRestrictedAtPenDown() const { return restrictedAtPenDown != 0; }
    int GetTraceDisplay() const { return traceDisplay; }
    void SetTraceDisplay(int value) { traceDisplay = value; }

    // The key under the last pen-down (255 none) and its rectangle in window units.
    int GetPenDownKey() const { return penDownKey; }
    void GetPenDownKeyRect(ZVPoint& topLeft, ZVPoint& bottomRight) const;
    // Widens the pen-down key's rectangle outward by half a key unit on each side (the key
    // units of the current keyboard scaled to the screen); nothing without a dictionary manager.
    void WidenPenDownKeyRect();

    // --- small accessors ---

    int GetKeyboardLayer() const override { return keyboardLayer.load(); }

    // --- screen layout and the choice list's shared operations (StateMachineChoices.cpp) ---

    // The display's screen description, keyboards and scale ratios; then event 162. Without the
    // dictionaries or the host services only the display is kept.
    void ApplyScreenLayout(int display, int widthOverride);
    // The letters (code-page bytes) of a key as one-character choices of list mode 4, 2 to 10
    // per page; 1 when shown, 0 without the dictionaries or letters.
    int ShowKeyAlternatives(const ByteString& letters);
    // The choice list's anchor: the middle of the current keyboard's top edge, or of the key's
    // (255: the keyboard's), in the host window.
    void PlaceChoiceListAtKeyboard();
    void PlaceChoiceListAtKey(int key);
    // The host's UI action 3 of the key's class (1 backspace, 2 space, 0 other), unless the host
    // services suppress it; then action 2 when alsoSecond and the second-action flag are set.
    void RequestKeyUiAction(int key, bool alsoSecond);
    // A pen action of an engine-drawn choice list. Until the pick handling lands it reports
    // itself only.
    void OnChoiceSelected(const ChoiceAction& action);

    // Rules of the input handling.
    bool IsAutoSpaceKey(int key) const;
    bool HasKeyAlternatives(int key) const;
    // Kinds 3, 6, 8 and 9.
    static bool IsSpecialCandidateKind(const ZVWord& word);
    bool IsCandidateOfferable(const ZVWord& word, int count) const;
    static bool IsEditCommandKeyCode(int code);
    bool IsAfterWordCharacter() const;
    // Arabic-Indic digits typed as ASCII ones: the letter layer of an Arabic keyboard in a field
    // that asks for Latin digits.
    bool UsesLatinDigits() const;
    // With UsesLatinDigits, an Arabic-Indic digit byte becomes the ASCII digit.
    uint8_t MapDigit(uint8_t byte) const;
    // Counts an occasion of the tip up to 18 and shows the tip on the 6th, 12th and 18th.
    void ShowTipAfterCount(int tip, int& counter, int kind);
    // 'P' while context-help tip 1 is pending, else 'U'.
    int GetEditTipCode() const;
    int GetAlternateCount() const { return alternateCount; }
    int GetReEditKind() const { return reEditKind; }

    // --- what the trace analysis asks on its thread (any thread) ---

    int GetKeyUnderTrace() const override { return currentKey.load(); }
    // keyDownFresh, keyHeld and keyDeferred: the press state of the key under the pen.
    void SetFirstPress(int value) override { keyDownFresh.store(value != 0 ? 1 : 0); }
    void SetKeyRepeat(int value) override { keyHeld.store(value != 0 ? 1 : 0); }
    void SetKeyAlternate(int value) override { keyDeferred.store(value != 0 ? 1 : 0); }
    bool GetFirstPress() const { return keyDownFresh.load() != 0; }
    bool GetKeyRepeat() const { return keyHeld.load() != 0; }
    bool GetKeyAlternate() const { return keyDeferred.load() != 0; }
    // Sticky keys change atomically; what a release sends runs on the UI thread.
    bool IsStickyKeyActive(int i) const override;
    void ReleaseStickyKey(int i, bool send) override;
    // The help manager's work, on the UI thread; until it lands they report themselves only.
    void RunLanguageTipCheck() override;
    void ClearHelpTraceFlag() override;
    // The layer switch: stores the layer and tells the layer listeners when it changes.
    void SetKeyboardLayer(int layer) override;
    int GetKeyboardHPos() const { return keyboardHPos; }
    bool IsChoiceListActive(int argument = 0) const override;
    // What the tap search asks besides (StateMachineTapHost.cpp).
    int GetChoiceListFirstPageCount(int entries) const override;
    bool IsRestrictedField() const override;
    bool IsWordContinuation() const override;
    int QueryFieldAttribute(int attribute) const override;
    // The list is active and shows words: predictions, word choice or a user-word offer.
    bool IsWordListShown() const;
    // The word under re-edit in editor positions: start and end around the cursor; false
    // without one or when the range is empty.
    bool GetComposingRange(int& start, int& end);
    uint8_t GetAutoSpaceSetting() const { return autoSpaceSetting; }
    void SetAutoSpaceSetting(bool on);
    void SetEditorOption(int option, int value);
    // Takes a value in 100 .. 10000 ms for the next pen-down; ignores others.
    void SetPendingGuardTime(int ms);
    int GetPendingGuardTime() const { return pendingGuardTime; }
    int GetGuardTime() const { return guardTime; }
    // Stamps the hide on the tick clock: a show within 2 s continues the session.
    void MarkKeyboardHidden();
    bool IsKeyboardHiddenTimeSet() const { return keyboardHiddenSet; }
    int64_t GetKeyboardHiddenTime() const { return keyboardHiddenTick; }
    int GetSessionStartTime() const { return sessionStartTime; }
    bool IsIdle() const;
    // Idle ticks back to 0; the idle timer stops unless a tap burst goes on.
    void ResetIdleTicks() override;
    int16_t GetIdleTicks() const { return idleTicks; }
    // The modifier bits of the input-window model.
    int GetModifierMask() const;
    uint16_t GetCommittedTapWords() const { return committedTapWords; }
    uint16_t GetCommittedTraceWords() const { return committedTraceWords; }
    int GetChoiceListKind() const { return choiceListKind; }
    // The editor's cursor as the integration last queried it; -1 before.
    int GetCursorPosition() const { return cursorPosition; }
    void SetCursorPosition(int position) { cursorPosition = position; }
    // Set by every field refresh of the integration.
    void MarkEditorRefresh() { editorRefresh = 1; }
    bool IsEditorRefreshMarked() const { return editorRefresh != 0; }
    // No key waits for its alternative any more.
    void ClearPendingKey() { pendingAlternateKey = kNoKey; }
    int GetTentativeEntryType() const { return tentativeEntryType; }
    const Str& GetTextStr() const { return textStr; }
    uint8_t GetFieldAttributeFlag() const { return fieldAttributeFlag; }

private:
    friend class zorvo::test::StateMachineAccess;

    static constexpr uint8_t kKeyStateReset = 0x01;
    static constexpr uint8_t kKeyStateAutoCaps = 0x02;

    using Handler = void (ZVStateMachine::*)(int value, void* pointer);
    struct EventEntry {
        int id;
        Handler handler;  // null: the id does nothing yet
        EngineEventPayload payload;
    };
    static const EventEntry* FindEvent(int eventId);

    void Report(const char* operation, const ZVPoint& point = ZVPoint(), int time = 0);
    void DropCandidates();
    template <typename T>
    static void AddListener(Array<T*>& list, T* listener);
    template <typename T>
    static void RemoveListener(Array<T*>& list, T* listener);
    template <typename T, typename Call>
    void Notify(const Array<T*>& list, Call call);

    // Handlers of the event table (StateMachineEvents.cpp).
    void SetPendingContainer(int value, void* pointer);
    void SetPendingBuffer(int value, void* pointer);
    void OnRecordedSample(int eventId, int value, void* pointer);
    void OnRecordStartEvent(int value, void* pointer);
    void OnRecordSampleEvent(int value, void* pointer);
    void OnRecordEndEvent(int value, void* pointer);
    void OnShowHelpEvent(int value, void* pointer);
    void OnSuggestionOptionsEvent(int value, void* pointer);
    void OnWindowCommandEvent(int value, void* pointer);
    void OnRefreshFromEditorEvent(int value, void* pointer);
    void OnResetEditorEvent(int value, void* pointer);
    void OnResetTapEditorEvent(int value, void* pointer);
    void OnFinishCompositionEvent(int value, void* pointer);
    void OnCommitAndClearEvent(int value, void* pointer);
    void OnAutoSpaceOnceEvent(int value, void* pointer);
    void OnEndOfInputEvent(int value, void* pointer);
    void OnTextCacheHookEvent(int value, void* pointer);
    void OnRecycleSamplesEvent(int value, void* pointer);
    void OnRestartSearchEvent(int value, void* pointer);
    void OnStopTraceAnalysisEvent(int value, void* pointer);
    void OnCommitDatabasesEvent(int value, void* pointer);
    void OnFireTimerEvent(int value, void* pointer);
    void OnPenEvent(int eventId, int value, void* pointer);
    void OnPenDownEvent(int value, void* pointer);
    void OnPenMoveEvent(int value, void* pointer);
    void OnPenUpEvent(int value, void* pointer);
    void OnChoicePenDownEvent(int value, void* pointer);
    void OnChoicePenMoveEvent(int value, void* pointer);
    void OnChoicePenUpEvent(int value, void* pointer);
    void OnKeyboardHiddenEvent(int value, void* pointer);
    void OnKeyboardShown(int value, void* pointer);
    void OnActiveDisplayEvent(int value, void* pointer);
    void OnKeyboardHPosEvent(int value, void* pointer);
    void OnEditorFocusEvent(int value, void* pointer);
    void OnEditorTextChangedEvent(int value, void* pointer);
    void OnSelectionPendingEvent(int value, void* pointer);
    void OnKeyboardLayerEvent(int value, void* pointer);
    void OnEditorRefreshEvent(int value, void* pointer);
    void OnUserWordsChangedEvent(int value, void* pointer);
    void OnFlushDirtyRectEvent(int value, void* pointer);
    void OnRedrawAllEvent(int value, void* pointer);
    void OnLayoutAppliedEvent(int value, void* pointer);
    void OnPaintChoiceListEvent(int value, void* pointer);
    void OnReturnKeyLabelEvent(int value, void* pointer);
    void OnGuardTimeEvent(int value, void* pointer);
    void ShowPendingTip66(int value, void* pointer);
    void OnUiWorkEvent(int value, void* pointer);
    // The languages' events (EngineLanguages.cpp): 173 switches to a row of the language table,
    // 179 takes the language of a locale {language, country}.
    void OnLanguageRowEvent(int value, void* pointer);
    void OnLocaleEvent(int value, void* pointer);
    // Event 157: the usage reporter's session summary.
    void OnReportSessionEvent(int value, void* pointer);
    void OnChoiceActionEvent(int value, void* pointer);
    void MakeRoomForHostPick();
    // List modes 6 and 7 add the offered words to the user database, mode 8 deletes the user
    // word whose index the second offered word holds.
    void ApplyOfferedWords(int mode);
    void OnSearchRefusedEvent(int value, void* pointer);

    // Construction order matters: the pool outlives the factory's services.
    MouseDataPool mouseDataPool;
    std::unique_ptr<ZVObjectFactory> factory;
    std::unique_ptr<WordPool> wordPool;
    std::thread::id uiThread;

    // Lifecycle.
    std::atomic<uint8_t> started{0};
    std::atomic<uint8_t> inputEnabled{0};
    // On the tick clock; set apart, so that a hide at tick 0 counts.
    int64_t keyboardHiddenTick = 0;
    bool keyboardHiddenSet = false;
    int sessionStartTime = 0;

    // Back end and owned objects. The links own the word search, the table and the analyzer.
    ZVBackEndLinks links;
    std::unique_ptr<ZVNavBarManager> navBarManager;
    CSHManager cshManager;
    WordArray* candidateList = nullptr;
    EngineSearchResult* lastSearchResult = nullptr;
    Array<_HiLight*> highlights;
    ZVInputWindowController* inputWindowController = nullptr;
    ZVChoiceListController* choiceListController = nullptr;
    ChoiceManager* choiceManager = nullptr;

    // Mode and state words.
    int modeFlags = kModeCursorMoved;
    // Read by the searches on the analyzer thread (IsAutoCapsPending).
    std::atomic<uint8_t> keyStateFlags{0};
    std::atomic<int> autoCapsState{0};
    int tentativeEntryType = 0;
    uint8_t tentativeEnforce = 1;
    int choiceListKind = 0;
    int alternateCount = 0;
    int reEditKind = 0;
    std::atomic<int> keyboardLayer{kLetterLayer};
    int shiftDisplayOverride = 0;
    uint8_t autoSpaceSetting = 1;
    uint8_t editorTracking = 0;
    uint8_t candidateReport = 0;
    uint8_t fieldAttributeFlag = 0;
    std::atomic<int> traceOverflow{0};
    std::atomic<uint8_t> shiftedTrace{0};

    // Input tracking.
    int pointerIds[kPointerSlots];
    // Read by the trace analysis on its thread.
    std::atomic<uint8_t> currentKey{kNoKey};
    std::atomic<uint8_t> keyDownFresh{0};
    std::atomic<uint8_t> keyHeld{0};
    std::atomic<uint8_t> keyDeferred{0};
    uint8_t pendingAlternateKey = kNoKey;
    uint8_t penDownKey = kNoKey;
    ZVPoint penDownKeyRect[2];  // top-left, bottom-right
    int cursorPosition = -1;
    uint8_t editorRefresh = 0;
    Array<ZVCMouseData*> currentTrace;
    ZVPoint lastTracePoint;
    int16_t traceBounds[4] = {0, 0, 0, 0};
    int16_t xReversals = 0;
    int16_t lastXStep = 0;
    std::atomic<uint32_t> lastTapTime{0};
    int previousPenDownTime = 0;
    int referenceTimes[2] = {0, 0};
    uint16_t pendingTapId = 0;
    int guardTime = kDefaultGuardTimeMs;
    int pendingGuardTime = 0;
    int16_t idleTicks = 0;
    uint16_t tapsInBurst = 0;
    // The marked sample range, marked at a tick-clock time.
    bool sampleRangeMarked = false;
    int64_t sampleRangeMarkTick = 0;
    int sampleRangeStart = 0;
    int sampleRangeEnd = 0;
    bool penIsDown = false;
    int traceDisplay = 200;

    // Candidates and learning.
    int16_t selectedIndex = 0;
    std::atomic<int> inflectionFlag{0};
    std::atomic<uint32_t> searchStartTime{0};
    std::atomic<uint32_t> searchEndTime{0};
    uint16_t committedTapWords = 0;
    uint16_t committedTraceWords = 0;

    // Composing state.
    Str textStr;
    // The word under re-edit relative to the cursor, start 1-based; any value is a position
    // (a word that starts two before the cursor has start -1), so whether they hold a range
    // is kept apart.
    int reEditStart = -1;
    int reEditEnd = -1;
    bool reEditRangeSet = false;
    // A focus is starting the re-edit; the word under re-edit was selected by the engine, not
    // by the user.
    bool focusReEdit = false;
    bool engineSelection = false;
    // The caps latch is on because the field asks for all capitals.
    bool fieldCapsLatch = false;
    // The word of a tap entry is the editor's preedit: a commit replaces it where it stands.
    bool wordIsPreedit = false;
    uint8_t skipEditorReset = 0;
    uint8_t choicePicked = 0;
    Array<Str*> offeredWords;

    // Screen.
    int activeDisplay = 0;
    int keyboardHPos = 0;

    Array<HighlightListener*> highlightListeners;
    Array<LayerListener*> layerListeners;
    Array<SettingsListener*> settingsListeners;
    Array<MouseDataListener*> mouseDataListeners;
    Array<AutoSpaceOnOffListener*> autoSpaceListeners;

    OperationObserver operationObserver;
    // Every event HandleEvent receives, before it is dispatched or dropped (tests).
    std::function<void(int eventId, int value, void* pointer)> eventObserver;
    Str commandText;

    // Pen strokes, search hand-off and timers
public:
    // Event 117: the join wait of the pen-up stamped id ran out; a stale id only ends the wait.
    void OnTapTimeout(int id);
    // Ends the stroke for the analyzer: the end marker, then the saved pen-up sample.
    void EndStroke();
    // 0 no join wait, 1 short wait, 2 wait inside the keyboard, 3 wait near a side edge.
    int GetJoinKind() const { return joinKind; }
    int GetActivePointer() const { return activePointer; }
    bool IsPointerSwitched() const { return pointerSwitched; }
    bool IsPenOnKey() const { return penOnKey; }
    bool IsPenDownOutside() const { return penDownOutside; }
    bool IsStrokeEnded() const { return strokeEnded; }
    int GetCurrentKey() const { return currentKey.load(); }
    // The stroke's length in keyboard design units, and the samples handed to the analyzer.
    int GetPathLength() const { return pathLength; }
    int GetPointsFed() const { return pointsFed; }
    int GetPenUpTime() const { return penUpTime; }
    // Pen-downs that came while a pen was still down; the total is read by the analysis. Any
    // thread.
    uint16_t GetOverlapCount() const { return overlapCount; }
    uint16_t GetOverlapTotal() const { return overlapTotal.load(); }

    // The tap and trace thresholds from the share of tapped words; nothing without the
    // dictionaries.
    void UpdateTraceThresholds();
    const int16_t* GetTraceThresholds() const { return traceThresholds; }
    float GetCounterRatio() const { return counterRatio; }
    // The word-choice delay, the speed/accuracy value and the tracking setting into the search.
    void ApplySearchSettings();
    // The committed word's candidates (the first 8, the pick moved into them) into the edit
    // history.
    void RecordEditHistory(int entryType);
    // Teaches the search the pick at selectedIndex; learnedFlag := 0, tipPending := 3 when
    // context-help tip 1 becomes pending.
    void LearnPickedCandidate(uint8_t& learnedFlag, uint8_t& tipPending, int& tipCounter);
    // The candidates' letters from position from on take the case of the typed letters.
    void ApplyTypedCase(const ByteString& typedLetters, int from);
    int GetSelectedIndex() const { return selectedIndex; }
    void SetSelectedIndex(int index) { selectedIndex = static_cast<int16_t>(index); }

private:
    // The current keyboard's key under a window point, with its rectangle in window units.
    int HitTestKey(const ZVPoint& window, ZVPoint& topLeft, ZVPoint& bottomRight) const;
    ZVPoint ToWindow(const ZVPoint& screen) const;
    bool IsOutsideKeyboard(const ZVPoint& screen, const ZVPoint& window) const;
    bool IsInPenDownKeyRect(const ZVPoint& window) const;
    // A new sample of the trace at the point, recorded in the sample list.
    ZVCMouseData* RecordSample(const ZVPoint& point, int32_t kindOrTime, bool marker);
    int SecondPointerDown(int pointer, const ZVPoint& point, int time);
    bool ContinueStroke(int now);
    void StartStroke(int pointer, const ZVPoint& point, const ZVPoint& window, int now, int replay);
    void RemoveKeyHighlight();
    void ReleaseBackEnd();
    void OnTapTimeoutEvent(int value, void* pointer);

    int16_t activePointer = 0;
    bool pointerSwitched = false;
    bool penDownOutside = false;
    bool strokeEnded = true;
    bool penOnKey = false;
    bool keyHandled = false;
    bool spaceHeld = false;
    ZVPoint currentPoint;
    ZVPoint penDownScreen;
    ZVPoint penDownWindow;
    ZVPoint penUpScreen;
    ZVPoint penUpWindow;
    ZVPoint strokeStart;
    ZVPoint lastFedPoint;
    int penDownTime = 0;
    int penUpTime = 0;
    int gap = 0;
    int previousGap = 0;
    int pressDuration = 0;
    int previousPressDuration = 0;
    int lastSampleTime = 0;
    // Samples of the sample list, which owns them.
    ZVCMouseData* currentSample = nullptr;
    ZVCMouseData* previousSample = nullptr;
    ZVCMouseData* firstSample = nullptr;
    ZVCMouseData* penUpSample = nullptr;
    int pointsFed = 0;
    int savedPointsFed = 0;
    uint8_t joinKind = 0;
    int pathLength = 0;
    int64_t lengthAccumulator = 0;  // 1/2048 units
    uint16_t overlapCount = 0;
    std::atomic<uint16_t> overlapTotal{0};
    int restrictedAtPenDown = 0;
    uint16_t commitsSinceThresholds = 0;
    float counterRatio = 0.25f;
    int16_t traceThresholds[6] = {0, 0, 0, 0, 0, 0};

    // Tentative entry, text output and the word choice window
public:
    // Entry types of tentativeEntryType; 6, 7, 8 and 12 are reserved but keep their table rows.
    enum EntryType {
        ET_NONE = 0,
        ET_TRACE = 1,
        ET_TAP = 2,
        ET_TEXT = 3,
        ET_KEY = 4,
        ET_REEDIT = 5,
        ET_SMILEY = 9,
        ET_WEB = 10,
        ET_CASE = 11,
        ET_PREDICT = 13,
    };
    static constexpr int kEntryTypeCount = 14;
    // What a change of entry type does to the open entry: 0 nothing, 1 commit without
    // accepting, 2 commit accepting. Row: the new type, column: the current one.
    static const uint8_t EntryTypeTransition[kEntryTypeCount][kEntryTypeCount];
    static constexpr int WCW_MAX_WORDS = 20;

    // (StateMachineEntry.cpp)
    void SetEntryType(int type);
    void SetChoiceListMode(bool enabled);
    // The words of the text for the user dictionary: collected (emptied first, owning) receives
    // a copy of each word that AddUserWord took (with add) or would take; their number.
    int AddWordsFromText(const Str& text, Array<Str*>& collected, bool add, bool commit, int kind,
                         bool flag);
    // The candidates of the open entry; the machine owns the list and recycles its words at the
    // commit.
    void SetCandidates(WordArray* candidates);
    int GetLastCommittedType() const { return lastCommittedType; }
    uint8_t GetKeyStateFlags() const { return keyStateFlags; }
    const Str& GetLastOutputText() const { return lastOutputText; }
    void SetTapAutoSpace(bool on) { tapAutoSpace = on ? 1 : 0; }
    void SetAutoCapsSetting(bool on) { autoCapsSetting = on ? 1 : 0; }
    // The add-word tip's counter and its limit (both process-wide).
    static int GetAddWordCount() { return addWordCount; }
    static int GetAddWordLimit() { return addWordLimit; }
    static void ResetAddWordCounter();

    // (StateMachineOutput.cpp)
    // The one way text reaches the editor: composed, with an automatic space and capital when
    // the context asks for them, only the changed tail when the text entry writes again. Code:
    // the special key that produced the text, 0 for words and characters. Nothing without the
    // integration, the dictionaries, the host services or a running analyzer; a refused
    // replacement clears the tentative state and takes the automatic space back.
    void OutputText(const Str& text, int code, int spacingFlags, bool releaseLatched);
    // Whether an automatic space may go before the word here (re-reading the editor after the
    // cursor moved).
    bool IsAutoSpaceContext(const Str& word);
    // The word's spacing flags against the last output: 1 for a space before, else 0.
    int SpaceBeforeRule(const Str& word, int flags) const;
    bool NeedsSpaceBefore(const Str& word, int flags);
    // The text with the spaces a change of spacing flags asks for; start and end of the range
    // to replace (editor offsets of the word) widen over spaces that must go.
    Str AdjustReplacementSpacing(const Str& text, int newFlags, int& start, int& end);
    bool IsNumberToken(const Str& text, int position, bool aroundPosition) const;
    bool ShouldCapitalize(const Str& before, const Str& selection);
    void ApplyAutoCaps(const Str& before, const Str& selection);
    void UpdateAutoCaps();
    void ReassertCapsLatch();
    void SetKeyStateFlags(uint8_t flags);
    void SuppressAutoCaps(bool on);

    // (StateMachineWordChoice.cpp)
    // Lists the open entry's candidates or list (at most WCW_MAX_WORDS) and writes, commits or
    // waits for a pick by the first candidate's distance. Nothing without the services.
    void FillWordChoiceWindow();
    void OnChoicePicked(const ChoiceAction& action);
    void PickKeyAlternative(const ChoiceAction& action);
    // Next-word predictions as an ET_PREDICT entry; 1 when shown.
    int ShowPredictions();

    // The commit's lesson of a traced pick, with the machine's own learned mark and tip state.
    void LearnPickedCandidate();

private:
    // A text the integration answers around the cursor: the text before it and the selection.
    bool ReadContext(Str& before, Str& selection, Str* after, int* cursorOut);
    void OfferTypedWord(const Str& text);
    // The form of a typed word that the user dictionary learns: without the capital that the
    // automatic capitalisation alone gave its first letter.
    Str LearnedForm(const Str& typed) const;
    // Whether the letter that starts a word takes its capital from the automatic capitalisation.
    uint8_t StartsWithAutoCapital(wchar_t character) const;
    void SettleTypedText(bool learn);
    void CommitSelectedCandidate(int type, bool releaseLatched, bool learn, bool explicitPick,
                                 bool& research, ByteString& completion);
    void CommitCaseChange();
    void CommitReEdit();
    void SendOutputChar(wchar_t c, int code);
    bool IsKnownWord(const Str& text) const;
    void ShowWarningFlash(int kind);
    void ShowTip(int mode, int code);

    Str lastOutputText;
    wchar_t lastOutputChar = 0;
    uint8_t numberMark = 0;
    uint8_t previousNumberMark = 0;
    uint8_t typedOutput = 0;
    uint8_t tapAutoSpace = 0;
    uint8_t autoCapsSetting = 1;
    uint8_t noResume = 0;
    uint8_t autoCapitalWord = 0;  // the entry's first letter took the automatic capital
    uint8_t restrictedMark = 0;
    uint8_t choiceListEnabled = 1;
    uint8_t returnMark = 0;
    uint8_t preeditReEdit = 0;
    int reEditAnchor = -1;
    Str reEditText;
    Str reEditLanguage;
    int lastCommittedType = 0;
    uint8_t pickLearnedFlag = 1;
    uint8_t pickTipPending = 0;
    int pickTipCounter = 0;
    int lastFirstChoiceTime = 0;
    uint8_t firstChoiceTimeSet = 0;
    static int addWordCount;
    static int addWordLimit;
    static int recordWordTipCount;

    // Key holds, key reports and key and character input
public:
    // The hold guard, the auto-repeat and the second hold decision, in ms.
    static constexpr int kHoldRetryMs = 187;
    static constexpr int kFirstRepeatMs = 750;
    static constexpr int kRepeatStartMs = 600;
    static constexpr int kRepeatStepMs = 75;
    static constexpr int kRepeatFloorMs = 150;
    // A search result this close to its start makes send and next language wait.
    static constexpr int kShortResultMs = 500;

    // (StateMachineKeys.cpp)
    void OnPendingTap();
    void ResolveKeyHold(int key, int again);
    void PressKeyCommitting(int key);
    void OnKeyMove(int key);
    void PressKey(int key);
    // 1 when a special key was typed.
    int ShowKeyChars(int key, int index, int secondary);
    void ShowSingleKeyChoice(int key, const ByteString& chars, int index, int code);
    // 1 when a menu key committed or the alternatives are shown.
    int PressKeyLabel(int key);
    void CommitAndRequestUiAction();
    void OnLongPress(int key);
    void OnTraceKeyChanged(int key, bool armed);
    void CollapseEngineSelection();
    void ReleaseFieldCapsLatch();
    bool IsWordInPreedit() const { return wordIsPreedit; }
    // Commits, as shown, a tap or traced word that only the list or the preedit shows.
    void CommitShownEntry();
    bool IsLoneIProtected();
    void OnTraceEnded();
    // Some key of the current keyboard carries backspace.
    bool IsBackspaceKey(int key) const;
    int GetRepeatInterval() const { return repeatInterval; }
    int GetPendingAlternateKey() const { return pendingAlternateKey; }
    bool IsKeyHandled() const { return keyHandled; }

    // (StateMachineInput.cpp)
    void HandleKeyCode(int code, int value);
    int HandleKey(int key, int code, int keyboard, int fromKey, int keyPress, int special,
                  int secondary);
    // The key's effective code, 0 for characters.
    int HandleCharacter(int key, int index, int code, int fromKeyChars);
    int HandleSpecialKey(int& code, int onLetterLayer, int& isCode, int tapCandidates);
    int ShowTapCandidates();
    wchar_t GetBaseLetter(int key) const;
    bool CheckMarkComposition(wchar_t mark);
    void SetLayerSwitchMark() { layerSwitchMark = 1; }

private:
    void OnKeyCodeEvent(int value, void* pointer);
    void OnTraceFinishedEvent(int value, void* pointer);
    void OnKeyPressEvent(int value, void* pointer);
    void OnKeyMoveEvent(int value, void* pointer);
    void OnPendingTapEvent(int value, void* pointer);
    void OnLongPressEvent(int value, void* pointer);
    void OnKeyUnderTraceEvent(int value, void* pointer);
    void OnCharacterEvent(int value, void* pointer);
    void TellKeyPressed(int key, int kind);
    void HideChoiceList();
    void DropLastResult();
    bool IsLastResultShort() const;
    void CountDownOverlap();
    // The action of a code's own special key in HandleCharacter; false when it falls through
    // to the typed key.
    bool RunKeyAction(int special, int key, int code, wchar_t character, bool searchTook,
                      int& result);
    void SendNavigation(int special, int& result);
    void TypeKeyText(int special, int key, int code, wchar_t character, bool searchTook);
    int EndTapWord();
    // The language a language-toggle key goes to; empty when there is none.
    Str LanguageToggleTarget() const;
    // The keys' calls into the language switch and the re-editing of words. Until those
    // operations are here each does nothing (and answers 0): its caller has already committed and
    // goes no further. Wiring one is its body's one line.
    int SwitchLanguageForKey(const Str& englishName);
    void SelectWordForKey(int kind);
    void TakeUpWordBeforeCursor(int key);

    int repeatInterval = kRepeatStartMs;
    uint8_t layerSwitchMark = 0;
    uint8_t tapCandidatesMark = 0;
    uint8_t separatorMark = 0;
    uint8_t offerEnded = 0;

    // Settings, keyboard layers, screen changes and the session (StateMachineSettings.cpp)
public:
    // Type 1 does nothing, 2 to 13 and 31 set one value, any other type reloads every setting
    // from the store; the settings listeners hear of each. 0 without the dictionaries or the
    // host services.
    int ApplySetting(int type, int value);
    // Layers 0 to 2: the dictionaries' keyboard, the modifiers of the old layer released, the
    // next auto-repeat tick swallowed; 1 when switched.
    int SwitchKeyboardLayer(int layer);
    // The next layer that switches, 2 wrapping to 0; 1.
    int CycleKeyboardLayer();
    // Events 149 and 174; 1 when done.
    int OnOrientationChanged(int orientation, int screen);
    int SetOrientationAndKeyboard(int size, int screen);
    // At the engine stop: timers, the list and the tentative word.
    void StopInput();
    // The word-choice timeout in ms.
    int GetWordChoiceTimeout() const { return wordChoiceTimeout; }

private:
    void ReloadSettings();
    void OnOrientationEvent(int value, void* pointer);
    void OnScreenSizeEvent(int value, void* pointer);

    int wordChoiceTimeout = 10000;
    uint8_t settingsOnly = 0;

    // Re-editing words and user-word edits (StateMachineReEdit.cpp)
public:
    // Edit records: none.
    static constexpr uint16_t kNoEditRecord = 0xFFFF;
    // Two cursor changes on the same word at most this far apart make a second tap.
    static constexpr int kSecondTapMs = 666;
    // The word around a position of the text: its first and last character (inclusive); -1 and
    // -1 for an empty text. A position outside the text is its end; at the end or on white
    // space the word before is taken (over the white space and one symbol directly before it).
    // An inner '.' between word characters belongs to the word.
    static void FindWordBounds(const Str& text, int& position, int& start, int& end);
    // The word at the editor's cursor (the middle of a selection) and its edit record
    // (kNoEditRecord none): the word's text, whether there is a selection, the cursor, and the
    // word's first and last character relative to the cursor (first: 1-based, so that the
    // cursor plus start minus 1 is its editor offset).
    uint16_t FindEditedWordRecord(Str& word, bool& selection, int& cursor, int& start, int& end);
    // Events 152 and 153 while the choice list is active: the word under a moved cursor is
    // taken up again, a second tap on it within kSecondTapMs makes it return the cursor after
    // the pick.
    void ResyncWithEditor(int clearTypedMark, int cursor);
    // Types the edit-word key for the word at the cursor as the machine's own re-edit.
    void RestartInputSession(int returnAfterPick);
    void OnReEditTimer();
    void StartReEdit(int start, int end, int cursor, const Str& text);
    // The edit-word key (kind 5, the alternatives) and the case-forms key (11).
    void SelectWordAtCursor(int kind);
    void ReEditWord(const Str& word, uint16_t record, bool userSelection, int length, int kind,
                    int capitalization);
    // The first field of the record, trimmed of white space and trailing symbols with trim, is
    // deleted when it is a user word: 1, after committing the user database when asked.
    int RemoveUserWord(const Str& record, int commit, int trim);
    // Event 159: the answer to the question whether the selected user word goes.
    void OnDictionaryUserWordsChanged(int answer, bool confirmed);
    // After the pick of a re-edited word with the return mark: with moveCursor the cursor goes
    // back where the re-edit began (shifted by the new word's length against the replaced
    // range's when the word lay before it, or at it with addWhenAfter), and the language before
    // the re-edit returns.
    void ReturnAfterReEdit(bool moveCursor, int outputLength, int replacedLength,
                           bool addWhenAfter);
    // The user word whose deletion awaits the user's answer.
    bool IsUserWordDeletionPending() const { return pendingDeletion.flag != 0; }
    const Str& GetPendingDeletionText() const { return pendingDeletion.text; }
    uint16_t GetEditRecord() const { return editRecord; }
    bool IsReturnMarkSet() const { return returnMark != 0; }
    const Str& GetReEditText() const { return reEditText; }
    int GetReEditStart() const { return reEditStart; }
    int GetReEditEnd() const { return reEditEnd; }

private:
    // The editor range [start, end) that a re-edit's pick replaces: with an active list and a
    // re-edit under way (unless wordOnly) the re-edit range around the cursor, else the word
    // found in the text; false without one.
    bool GetReEditRange(int& start, int& end, bool wordOnly) const;
    // Selects the editor range of the word under re-edit.
    void SelectReEditRange(int start, int length);
    // The user word of the pending deletion when it is still the word asked about: its index
    // now, 0 when the text names no user word any more.
    unsigned FindPendingUserWord() const;
    bool IsTapSearchAllowed() const;
    // The editor's text around the cursor into textStr, textOffset, wordStart and wordEnd (the
    // selection within it); whether there is a selection.
    bool ReadWordContext(int& cursor);
    void OfferCollectedWords();
    void OnAddUserWordEvent(int value, void* pointer);
    void OnAddUserWordCollectingEvent(int value, void* pointer);
    void OnRemoveUserWordEvent(int value, void* pointer);
    void OnDictionaryQueryEvent(int value, void* pointer);
    void OnWordPairEvent(int value, void* pointer);

    struct PendingDeletion {
        uint8_t flag = 0;
        unsigned index = 0;
        uint16_t record = kNoEditRecord;
        int length = 0;
        // The word asked about: the index alone may name another word by the answer.
        Str text;
    };

    // Tick-clock time of the last cursor change handled.
    int64_t reEditTime = 0;
    // The editor offset of the word the last re-edit took up (-1 none).
    int reEditOrigin = -1;
    // The language when that re-edit began.
    Str reEditOriginLanguage;
    uint8_t reEditSetup = 0;
    uint8_t reEditStartedMark = 0;
    uint16_t editRecord = kNoEditRecord;
    PendingDeletion pendingDeletion;
    int textOffset = -1;
    int wordStart = -1;
    int wordEnd = -1;
};

// The number of bits of a positive value; 0 for 0 and below.
int BitLength(int value);
// An event's pointer argument that carries the value 0.
void* MakeEventPayload();

// Scope around a multi-step editor change; it makes no editor calls of its own.
class BatchEdit {
public:
    BatchEdit() = default;
    ~BatchEdit() = default;
    BatchEdit(const BatchEdit&) = delete;
    BatchEdit& operator=(const BatchEdit&) = delete;
};

namespace zorvo {
// Milliseconds from one time-of-day reading to a later one, across midnight.
int ElapsedSinceTimeOfDay(int earlier, int later);
}  // namespace zorvo
