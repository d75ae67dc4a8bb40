#pragma once

#include <cstdint>

#include "runtime/Array.h"

class MouseDataPool;
class WordArray;
class WordPool;
class ZVCMouseData;
class ZVObjectFactory;

// All that the runtime, the dictionaries and the analysis ask of the input state machine. The
// state machine implements it and installs itself for its lifetime; tests and tools install
// theirs the same way.
class ZVEngineHost {
public:
    // The object factory it holds; engine code reaches it through GetObjectFactory.
    virtual ZVObjectFactory* GetObjectFactory() const = 0;
    // The display the engine draws for: the setting CurrentActiveDisplay, taken over at engine
    // start when the configuration asks for it (StartFactoryServices), else 0.
    virtual int GetActiveDisplay() const = 0;

    // The shift display state of key labels: 0 none, 1 shift, 2 caps lock, 3 alternate layer,
    // 4 alternate layer with shift. The keyboard picks alternative key rectangles by it.
    virtual int GetShiftDisplayState() const = 0;
    // The automatic-capitalisation state: 0 off, 1 the next letter, 2 capitals.
    virtual int GetAutoCapsState() const = 0;

    // True while the analyzer thread runs.
    virtual bool IsAnalyzerRunning() const = 0;
    // True on the thread that runs the state machine (the UI thread).
    virtual bool IsUiThread() const = 0;
    // Work of another thread for the UI thread, run there in the order posted (engine event 175).
    // The word search's statistics requests are of this kind, first the request. Any thread.
    static constexpr int kUiWorkStatsRequest = 6;
    virtual void PostToUiThread(int kind, int first, int second) = 0;
    // The state machine's idle count starts again (after a statistics period closed).
    virtual void ResetIdleTicks() = 0;
    // Set at engine start: freed touch samples are kept for reuse instead of deleted.
    virtual bool IsRecyclingMouseData() const = 0;
    // The touch-sample pools.
    virtual MouseDataPool& GetMouseDataPool() = 0;

    // Engine event 134: a whole list of analyzer samples handed to the UI thread. Its samples
    // join pool 0 (or are deleted when recycling is off); the array is deleted.
    virtual void RecycleMouseData(Array<ZVCMouseData*>* samples) = 0;

    // --- what the word search asks (any thread) ---

    // The word pool from which the searches take their words and to which they hand them back;
    // null while there is none.
    virtual WordPool* GetWordPool() const = 0;
    // Sticky key 9 is held by the automatic capital, not by the user's caps lock: only the next
    // letter is a capital.
    virtual bool IsAutoCapsPending() const = 0;
    // The state machine's copy of setting 2 (InflectionFlag).
    virtual void SetInflectionFlag(int value) = 0;
    virtual int GetInflectionFlag() const = 0;
    // The start and end of the last trace search, engine clock ms.
    virtual void SetSearchStartTime(uint32_t time) = 0;
    virtual void SetSearchEndTime(uint32_t time) = 0;
    virtual uint32_t GetSearchStartTime() const = 0;
    virtual uint32_t GetSearchEndTime() const = 0;

    // --- what the trace analysis asks, on the analyzer thread ---

    // The keyboard layer: 0 letters, 1 numbers, 2 edit.
    virtual int GetKeyboardLayer() const = 0;
    // A search result: event 102 with the candidates (taken over; their words go back to the
    // word pool first when keyCode is not the default key code), event 103 with a copy of the
    // three tap-timing values, then event 101 with 2989 for the edit flag, else key + 256 with
    // flag, else key, and the pointer keyCode | layer << 8. Null candidates or tap record post
    // no event of their own.
    virtual void PostSearchResult(int key, int keyCode, int layer, bool flag, bool editFlag,
                                  WordArray* candidates, const uint32_t* tapRecord) = 0;
    // Hands every word of the list back to the word pool; null is ignored.
    virtual void RecycleWords(WordArray* words) = 0;
    // Set when a trace had too many points or rows.
    virtual void SetTraceOverflow(int value) = 0;
    // The time of the last tap on a character key (engine ms, never 0 once set).
    virtual void SetLastTapTime(uint32_t time) = 0;
    virtual uint32_t GetLastTapTime() const = 0;

    // The input handling's part of a trace, asked on the analyzer thread. The state machine
    // does on the UI thread whatever touches UI-thread state: at once there, posted there from
    // any other thread.
    //
    // The automatic-capitalisation state (0, 1, 2; GetAutoCapsState); a nonzero state needs a
    // keyboard with letter case. A change tells the layer listeners on the UI thread.
    virtual void SetAutoCapsState(int state) = 0;
    // Engine event 131 with the key under the trace (armed: the held key may be typed at
    // pen-up), and event 104: the tap phase is over.
    virtual void PostKeyUnderTrace(bool armed) = 0;
    virtual void PostTraceFinished() = 0;
    // The key under the trace that the key-hold handling found; 255 none.
    virtual int GetKeyUnderTrace() const = 0;
    // The held-key flags of the key-hold handling, set anew at every trace start.
    virtual void SetFirstPress(int value) = 0;
    virtual void SetKeyRepeat(int value) = 0;
    virtual void SetKeyAlternate(int value) = 0;
    // Sticky key i (0 shift) is on or locked; its release, with send a key event to the editor.
    virtual bool IsStickyKeyActive(int i) const = 0;
    virtual void ReleaseStickyKey(int i, bool send) = 0;
    // The help manager's language tip count after a shifted trace, and its per-trace tip flag.
    virtual void RunLanguageTipCheck() = 0;
    virtual void ClearHelpTraceFlag() = 0;

    // --- what the tap search asks, on the UI thread ---

    // The keyboard layer (0 letters) when the search re-types a word on the letter keyboard.
    virtual void SetKeyboardLayer(int layer) = 0;
    // After a letter typed with sticky shift: the key state's reset (the automatic capital goes).
    virtual void ResetKeyState() = 0;
    // Commits the tentative word into the editor: (accept, a source line or tag, release the
    // latched keys, learn, an explicit pick); the search gives (1, its tag, 1, the pass-on flag,
    // 0). The entry type settled, 0 for none.
    virtual int CommitTentativeWord(int accept, int line, int releaseLatched, int learn,
                                    int explicitPick) = 0;
    // Whether the choice-list controller's list is active.
    virtual bool IsChoiceListActive(int argument) const = 0;
    // How many entries the choice list's first page shows for that many entries (4 or 5).
    virtual int GetChoiceListFirstPageCount(int entries) const = 0;
    // The editor field is restricted (a password, URL or e-mail field with the list active).
    virtual bool IsRestrictedField() const = 0;
    // The word being typed continues the text before the cursor.
    virtual bool IsWordContinuation() const = 0;
    // The editor field's attribute (0: a password field); 0 without an editor integration.
    virtual int QueryFieldAttribute(int attribute) const = 0;

protected:
    ~ZVEngineHost() = default;
};

// The installed host; null before the state machine is constructed and after it is destroyed.
// Readable from any thread.
ZVEngineHost* GetEngineHost();
// Installs the host (null removes it). The owner installs itself before anything can ask and
// removes itself before it goes.
void SetEngineHost(ZVEngineHost* host);
