/*
 * Stands between the engine and a real state machine: calls go through to the machine, and
 * selected ones are first noted in a list that tests read back. Noting comes before forwarding, so
 * a call appears ahead of any recorded calls the machine makes in answer to it. The list is shared
 * between threads and guarded by one mutex.
 */
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/EngineHost.h"
#include "statemachine/StateMachine.h"

namespace zorvo::test {

// The engine host as the running state machine answers it, recording every call that the trace
// analysis makes into the input handling with its argument and whether it came from another
// thread than the one that installed the recorder. Installed for its lifetime in place of the
// machine, which must outlive it.
class RecordingHost : public ZVEngineHost {
public:
    // value holds a single argument of the call, or 0 for calls that take none; PostKeyUnderTrace
    // stores a key instead.
    struct Call {
        std::string name;
        int value;
        bool offThread;
    };

    // The constructing thread becomes the owner that later calls are compared with. The recorder
    // is installed in the body, when all members exist, so a call arriving at once from another
    // thread finds it complete.
    explicit RecordingHost(ZVStateMachine& machine)
        : machine(machine), owner(std::this_thread::get_id()) {
        SetEngineHost(this);
    }
    // Hands the engine back to the machine, whichever host was set before. It does not wait for
    // calls still running here on other threads, so those must have ended first.
    ~RecordingHost() { SetEngineHost(&machine); }
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    // Returns a copy made under the lock, so a test can walk it while new calls come in.
    std::vector<Call> Calls() const {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
    // Filters the copy from Calls and takes no lock itself; holding the mutex here as well would
    // deadlock, as std::mutex is not recursive.
    std::vector<Call> CallsTo(const std::string& name) const {
        std::vector<Call> found;
        for (const Call& call : Calls()) {
            if (call.name == name) {
                found.push_back(call);
            }
        }
        return found;
    }
    // Forgets the calls so far, so that a test can look at one stage by itself; the machine's own
    // state is untouched.
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex);
        calls.clear();
    }

    // Queries are answered by the machine and leave no record.
    ZVObjectFactory* GetObjectFactory() const override { return machine.GetObjectFactory(); }
    int GetActiveDisplay() const override { return machine.GetActiveDisplay(); }
    int GetShiftDisplayState() const override { return machine.GetShiftDisplayState(); }
    int GetAutoCapsState() const override { return machine.GetAutoCapsState(); }
    bool IsAutoCapsPending() const override { return machine.IsAutoCapsPending(); }
    bool IsAnalyzerRunning() const override { return machine.IsAnalyzerRunning(); }
    bool IsUiThread() const override { return machine.IsUiThread(); }
    void PostToUiThread(int kind, int first, int second) override {
        // Only the kind is kept; first and second reach the machine but cannot be checked from the
        // list.
        Record("PostToUiThread", kind);
        machine.PostToUiThread(kind, first, second);
    }
    void ResetIdleTicks() override { machine.ResetIdleTicks(); }
    bool IsRecyclingMouseData() const override { return machine.IsRecyclingMouseData(); }
    MouseDataPool& GetMouseDataPool() override { return machine.GetMouseDataPool(); }
    void RecycleMouseData(Array<ZVCMouseData*>* samples) override {
        machine.RecycleMouseData(samples);
    }
    WordPool* GetWordPool() const override { return machine.GetWordPool(); }
    void SetInflectionFlag(int value) override { machine.SetInflectionFlag(value); }
    int GetInflectionFlag() const override { return machine.GetInflectionFlag(); }
    // Setters like this one change the machine without a record, so CallsTo finds nothing for
    // them.
    void SetSearchStartTime(uint32_t time) override { machine.SetSearchStartTime(time); }
    void SetSearchEndTime(uint32_t time) override { machine.SetSearchEndTime(time); }
    uint32_t GetSearchStartTime() const override { return machine.GetSearchStartTime(); }
    uint32_t GetSearchEndTime() const override { return machine.GetSearchEndTime(); }
    int GetKeyboardLayer() const override { return machine.GetKeyboardLayer(); }
    void PostSearchResult(int key, int keyCode, int layer, bool flag, bool editFlag,
                          WordArray* candidates, const uint32_t* tapRecord) override {
        // Of all the arguments only the key is noted. The candidates go on to the machine as the
        // same pointer and are not copied, so the list says nothing about them.
        Record("PostSearchResult", key);
        machine.PostSearchResult(key, keyCode, layer, flag, editFlag, candidates, tapRecord);
    }
    void RecycleWords(WordArray* words) override { machine.RecycleWords(words); }
    void SetTraceOverflow(int value) override {
        Record("SetTraceOverflow", value);
        machine.SetTraceOverflow(value);
    }
    void SetLastTapTime(uint32_t time) override { machine.SetLastTapTime(time); }
    uint32_t GetLastTapTime() const override { return machine.GetLastTapTime(); }

    void SetAutoCapsState(int state) override {
        Record("SetAutoCapsState", state);
        machine.SetAutoCapsState(state);
    }
    void PostKeyUnderTrace(bool armed) override {
        // Notes the machine's key under the trace rather than the armed argument, and reads it
        // before passing the call on, so the entry shows the key as it was before the machine
        // reacted.
        Record("PostKeyUnderTrace", machine.GetKeyUnderTrace());
        machine.PostKeyUnderTrace(armed);
    }
    void PostTraceFinished() override {
        Record("PostTraceFinished", 0);
        machine.PostTraceFinished();
    }
    int GetKeyUnderTrace() const override { return machine.GetKeyUnderTrace(); }
    void SetFirstPress(int value) override {
        Record("SetFirstPress", value);
        machine.SetFirstPress(value);
    }
    void SetKeyRepeat(int value) override {
        Record("SetKeyRepeat", value);
        machine.SetKeyRepeat(value);
    }
    void SetKeyAlternate(int value) override {
        Record("SetKeyAlternate", value);
        machine.SetKeyAlternate(value);
    }
    bool IsStickyKeyActive(int i) const override { return machine.IsStickyKeyActive(i); }
    void ReleaseStickyKey(int i, bool send) override {
        // The value is the sticky key's index; whether it is to be sent is not noted.
        Record("ReleaseStickyKey", i);
        machine.ReleaseStickyKey(i, send);
    }
    void RunLanguageTipCheck() override {
        Record("RunLanguageTipCheck", 0);
        machine.RunLanguageTipCheck();
    }
    void ClearHelpTraceFlag() override {
        Record("ClearHelpTraceFlag", 0);
        machine.ClearHelpTraceFlag();
    }
    void SetKeyboardLayer(int layer) override {
        Record("SetKeyboardLayer", layer);
        machine.SetKeyboardLayer(layer);
    }
    void ResetKeyState() override {
        Record("ResetKeyState", 0);
        machine.ResetKeyState();
    }
    // Recorded with the pass-on flag.
    int CommitTentativeWord(int reason, int a, int b, int c, int d) override {
        // Noted before the machine acts, so the entry is there whatever the commit returns; the
        // result goes back to the caller unrecorded.
        Record("CommitTentativeWord", c);
        return machine.CommitTentativeWord(reason, a, b, c, d);
    }
    bool IsChoiceListActive(int argument) const override {
        return machine.IsChoiceListActive(argument);
    }
    int GetChoiceListFirstPageCount(int entries) const override {
        return machine.GetChoiceListFirstPageCount(entries);
    }
    bool IsRestrictedField() const override { return machine.IsRestrictedField(); }
    bool IsWordContinuation() const override { return machine.IsWordContinuation(); }
    int QueryFieldAttribute(int attribute) const override {
        return machine.QueryFieldAttribute(attribute);
    }

private:
    // The lock covers only the append and is released before the caller forwards to the machine.
    // Holding it longer would deadlock when the machine calls back into a recorded method on the
    // same thread.
    void Record(const char* name, int value) {
        std::lock_guard<std::mutex> lock(mutex);
        // False for a call from the thread that built the recorder, true for one from an
        // analyzer's own thread.
        calls.push_back({name, value, std::this_thread::get_id() != owner});
    }

    // Borrowed, not owned: the destructor still uses it to put the machine back as host.
    ZVStateMachine& machine;
    std::thread::id owner;
    // Mutable so that the const readers can lock it.
    mutable std::mutex mutex;
    std::vector<Call> calls;
};

}  // namespace zorvo::test
