#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/Array.h"
#include "trace/BackEndEventQueue.h"
#include "trace/BackEndLinks.h"
#include "trace/FixedData.h"
#include "trace/PointListPool.h"
#include "trace/Thread.h"

class ZVCMouseData;

// The engine's one worker thread. The state machine posts every pen sample of a trace from the
// UI thread; the analyzer takes them in order, analyses each into resampled points, and at the
// end of a trace the word search runs on this thread and takes the finished point list over.
//
// Sample protocol: a posted sample's kind word is its time in ms (2 or more), except for two
// markers: kind 0 at (0, 0) before the first sample of a trace, kind 1 at (1, 1) before its last.
class ZVCIPAnalyzer : public ZVThread {
public:
    static constexpr int kNominalSpeed = 100;

    explicit ZVCIPAnalyzer(ZVBackEndLinks* links);
    // Stop first.
    ~ZVCIPAnalyzer() override;

    // UI thread.
    void Start(int priority);
    // Ends the run loop, frees what is still queued unanalysed, and waits for the thread.
    void Stop();
    bool IsRunning() const { return running.load(); }
    // Takes the sample over; null is ignored.
    void PostPoint(ZVCMouseData* sample);
    void PostEvent(const BackEndEvent& event);

    // Analyzer thread. Called only by the queue's dispatch; nothing happens unless running.
    void AnalyzePoint(ZVCMouseData* sample);
    void RecycleSamples();
    // Starts a new point list for the next trace; an empty current list stays in use.
    void ResetTrace();
    // For the word search when a trace search starts: the list the search holds goes back to
    // the pool, it receives the finished trace's list, and the analyzer records into a fresh one,
    // which is returned. Without a search in the links nothing changes.
    PointList* SwapPointList();
    PointList* TakePooledPointList();

    // --- the current point list ---

    // Point i clamped into the list; an empty list first gets a point (0, 0) at the engine time.
    ZVFixedData* GetPoint(int i);
    int GetPointCount() const;
    // (0, 0) and 0 when there is no point.
    ZVPoint CopyPoint(int i);
    int32_t GetPointCurvature(int i);
    // From the earlier to the later point, the later one clamped to the list: 1/8 units rounded,
    // and whole units.
    uint16_t GetPathLength8(int a, int b) const;
    uint16_t GetPathLength(int a, int b) const;
    // The key that contains the point or, when nearest allows it, the nearest one; with fallback
    // the last point's key, then the nearest key centre to the table's first row. 255 without a
    // dictionary manager.
    int KeyAtPoint(const ZVPoint& point, bool fallback = true, bool check = false,
                   bool nearest = true);

    // --- trace state the table reads ---

    // The trace's speed against the user's history, 50 to 175; until the speed is recorded the
    // nominal 100.
    int GetSpeedFactor() const { return speedFactor; }
    void SetSpeedFactor(int value) { speedFactor = value; }
    bool IsTraceAborted() const { return traceAborted; }
    void SetTraceAborted(bool on) { traceAborted = on; }
    bool IsInStartKey() const { return inStartKey; }
    bool GetHoldFlag() const { return holdFlag; }
    // The key state and the tap phase come with the trace-point analysis: until then there is
    // no tap phase and the key state is left alone.
    virtual void SetKeyState(int state, bool force);
    virtual void EndTapPhase();

    PointList* GetCurrentPointList() { return currentList; }
    PointListPool& GetPointListPool() { return pool; }
    BackEndEventQueue& GetEventQueue() { return queue; }
    ZVBackEndLinks* GetLinks() { return links; }

    // Key flags of the tap phase, which the state machine reads and writes on the UI thread
    // while the analysis writes them on this thread.
    bool IsTapPending() const { return tapPending.load() != 0; }
    void SetTapPending(bool on) { tapPending.store(on ? 1 : 0); }
    bool GetTraceStateFlag() const { return keyCandidate.load() != 0; }
    void SetTraceStateFlag(bool on) { keyCandidate.store(on ? 1 : 0); }
    bool IsKeyPressed() const { return keyPressed.load() != 0; }
    void SetKeyPressed(bool on) { keyPressed.store(on ? 1 : 0); }
    bool IsKeyHeld() const { return keyHeld.load() != 0; }
    void SetKeyHeld(bool on) { keyHeld.store(on ? 1 : 0); }

protected:
    void Run() override;

    // The analysis of one sample while running. Until the trace-point analysis lands, this
    // follows the sample protocol and records one point per real sample of a trace; the sample
    // after the end marker closes the trace and starts its search.
    virtual void AnalyzeSample(ZVCMouseData* sample);
    // The hand-over of a finished trace to the word search. The search is not part of the
    // engine yet: nothing happens, and the next trace's ResetTrace recycles the list.
    virtual void StartTraceSearch();

    // Appends a pooled point for the sample to the current list.
    ZVFixedData* AppendPoint(const ZVCMouseData& sample);

private:
    friend class PointListPool;

    PointList* currentList = nullptr;
    BackEndEventQueue queue;
    Array<ZVCMouseData*> collectedSamples{Array<ZVCMouseData*>::kDefaultCapacity};

    // Tap-phase key flags.
    std::atomic<uint8_t> tapPending{0};
    std::atomic<uint8_t> keyCandidate{0};
    std::atomic<uint8_t> keyPressed{0};
    std::atomic<uint8_t> keyHeld{0};
    // Trace state of the sample protocol.
    bool newTracePending = false;
    bool endPending = false;
    bool traceActive = false;
    ZVFixedData* lastAppended = nullptr;
    int speedFactor = kNominalSpeed;
    bool traceAborted = false;
    bool inStartKey = false;
    bool holdFlag = false;

    PointListPool pool;
    ZVBackEndLinks* links;
    // Written under the queue's lock, read without it by both threads.
    std::atomic<uint8_t> running{0};
};
