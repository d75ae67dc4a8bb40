#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/Array.h"
#include "trace/BackEndEventQueue.h"
#include "trace/BackEndLinks.h"
#include "trace/FixedData.h"
#include "trace/PointListPool.h"
#include "trace/Thread.h"

class ZVCIPTable;
class ZVCIPTableRow;
class ZVCMouseData;
class ZVDbm;
class ZVOS;

namespace zorvo::test {
class AnalyzerAccess;
}

// The engine's one worker thread. The state machine posts every pen sample of a trace from the
// UI thread; the analyzer takes them in order, analyses each into resampled points, and at the
// end of a trace the word search runs on this thread and takes the finished point list over.
//
// Sample protocol: a posted sample's kind word is its time in ms (2 or more), except for two
// markers: kind 0 at (0, 0) before the first sample of a trace, kind 1 at (1, 1) before its last.
class ZVCIPAnalyzer : public ZVThread {
public:
    static constexpr int kNominalSpeed = 100;
    // Resampled points lie this far apart along the path (ZVPoint::Distance2048: 5 units).
    static constexpr uint32_t kResampleStep = 10240;
    // Turns are measured over this many resampled steps.
    static constexpr int kLookBack = 3;
    // Engine timer 8: the state machine's key hold, which the analysis only stops.
    static constexpr int kKeyHoldTimer = 8;

    explicit ZVCIPAnalyzer(ZVBackEndLinks* links);
    // Stop first.
    ~ZVCIPAnalyzer() override;

    // UI thread. Virtual, so that a test's analyzer can take the posts without a thread.
    virtual void Start(int priority);
    // Ends the run loop, frees what is still queued unanalysed, and waits for the thread.
    virtual void Stop();
    bool IsRunning() const { return running.load(); }
    // Takes the sample over; null is ignored.
    virtual void PostPoint(ZVCMouseData* sample);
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

    // --- trace state the table and the state machine read ---

    // The trace's speed class against the user's history, 50 to 175; the nominal 100 until a
    // trace has ended.
    int GetSpeedFactor() const { return speedFactor; }
    void SetSpeedFactor(int value) { speedFactor = value; }
    // The last trace's speed: its length in units x 100 per ms of active time (pauses left out).
    uint32_t GetSpeed() const { return speed; }
    // The trace's time left out of the speed as pauses, ms.
    int32_t GetPauseTime() const { return pauseTime; }
    // The time of the trace point at which a key under the trace was last reported, 0 before
    // the first report. Any thread.
    uint32_t GetKeyReportTime() const { return lastKeyTime.load(); }
    bool IsTraceAborted() const { return traceAborted; }
    void SetTraceAborted(bool on) { traceAborted = on; }
    bool IsInStartKey() const { return inStartKey; }
    bool GetHoldFlag() const { return holdFlag; }
    // The rub key of the last trace (255 none).
    int GetRubKey() const { return rubKey; }
    // The speed class of a speed, clamped to 5 .. 200; with record the speed joins the user's
    // speed history first. 0 without a dictionary manager.
    int RecordSpeed(uint32_t speed, bool record);
    // Sets the state machine's automatic-capitalisation state: with force whenever it differs,
    // else 0 only from 1, 1 only from 0, 2 from anything but 2.
    void SetKeyState(int state, bool force);
    // Once per trace: the touch is a trace, not a press of its key. Stops the key hold, clears
    // the tap flags, releases shift with sending and tells the state machine (event 104).
    void EndTapPhase();

    // The tap and trace thresholds that the state machine derives from the user's share of
    // tapped words, design units. Any thread.
    static constexpr int kTraceThresholdCount = 6;
    void SetTraceThreshold(int i, int16_t value) {
        if (i >= 0 && i < kTraceThresholdCount) {
            traceThresholds[i].store(value);
        }
    }
    int16_t GetTraceThreshold(int i) const {
        return i >= 0 && i < kTraceThresholdCount ? traceThresholds[i].load() : int16_t{0};
    }

    PointList* GetCurrentPointList() { return currentList; }
    PointListPool& GetPointListPool() { return pool; }
    BackEndEventQueue& GetEventQueue() { return queue; }
    ZVBackEndLinks* GetLinks() { return links; }

    // Key flags of the tap phase, which the state machine reads and writes on the UI thread
    // while the analysis writes them on this thread. The pen and key-hold rules know them as
    //   tapPending  = tap pending    (the stroke may still be a tap),
    //   holdArmed   = key candidate  (set at every pen-down; a held key may be typed at pen-up),
    //   holdPressed = key held       (the hold decision pressed the key; the pen-up then reports
    //                                 the key under the trace),
    //   tapAllowed  = key pressed. A pen-down on a key sets tap pending and key candidate and
    // clears key held; the trace's start also clears key pressed; EndTapPhase clears all four.
    // A slide rather than a tap: the length (whole units) per reversal and one, or the length
    // itself, reaches three quarters of keyHeight8.
    static bool ExceedsKeyFraction(int length, int count);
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
    // For a test's analyzer that records its posts instead of running the thread.
    void SetRunningFlag(bool on) { running.store(on ? 1 : 0); }

    // The analysis of one sample while running (IPAnalysis.cpp): it holds the dictionary mutex,
    // follows the sample protocol, resamples the trace and writes its rows into the table; the
    // trace-ending row makes the table start the word search.
    virtual void AnalyzeSample(ZVCMouseData* sample);

    // Appends a pooled point for the sample to the current list, with its path length and
    // nothing else of the analysis.
    ZVFixedData* AppendPoint(const ZVCMouseData& sample);

private:
    friend class PointListPool;
    friend class zorvo::test::AnalyzerAccess;

    // One raw sample of the trace with the last nonzero steps that led to it.
    struct RawSample {
        ZVPoint point;
        uint32_t time = 0;
        int16_t xStep = 0;
        int16_t yStep = 0;
    };
    struct TurnEntry {
        ZVPoint point;
        int16_t code = 0;
    };
    // The turn ring holds 8 entries; a turn with two codes may add two before the compaction.
    static constexpr int kTurnRingSize = 8;
    static constexpr int kTurnRingRoom = kTurnRingSize + 2;
    static constexpr int kRawRingSize = 5;
    static constexpr int kTimeRingSize = 8;

    // --- the trace (IPAnalysis.cpp) ---
    void StartTrace(const ZVCMouseData& sample, ZVDbm& dbm, ZVOS& os);
    void ContinueTrace(const ZVCMouseData& sample);
    void Resample();
    ZVFixedData* AppendPoint(int x, int y, uint32_t time, ZVFixedData* previous, int index);
    void DetectTurn(int16_t curvature, int i);
    void DetectPause(uint32_t span, int i);
    void EndTrace(const ZVCMouseData& sample);
    void FinishTrace();
    // The point the pen-up moves back to when the trace ends in a short hook; -1 for none.
    int FindHook(const ZVPoint& sample);
    bool CheckRubbing(uint32_t time);
    // Inserts a row of the type at resampled point i (start and end there).
    void InsertPointRow(int type, int i, int source, bool split);
    // The span from point i - 1 to point i + 1 for the next i, keeping the 1-step span; then
    // the time joins the ring.
    uint32_t FeedTimeRing(uint32_t time);
    bool InRubZone(const ZVPoint& point) const;
    bool InStartKeyRect(const ZVPoint& point) const;

    // --- double letters (IPDoubleLetter.cpp) ---
    void ResetDoubleState();
    void GetReversalCodes(RawSample& newest, const RawSample& previous, int& first, int& second);
    void CheckDoubleGesture(int first, int second, bool end);
    void RecordTurn(const ZVPoint& at, uint32_t time, int first, int second);
    void EvaluateGesture(bool qualifies, bool end);
    void PlaceDouble(bool valid, int extent, const float* values, bool above, bool end);
    void JoinRowsToDouble(ZVCIPTableRow* doubleRow, int start, int end, bool valid,
                          const float* values);
    // At pen-up, before the PenUp row: DoubleMember rows for every group, and the groups that
    // still cannot be completed dropped.
    void CompleteDoubleGroups();
    void AddDoubleMember(ZVCIPTableRow* doubleRow, int at, int source);
    void DropDoubleGroup(int i);
    // The number of collected turn samples, their mean Distance8 from the centre and the root
    // mean square of their deviations from it (1/8 units).
    int FitCircle(int& mean, float& deviation) const;

    ZVCIPTable* Table() const;

    PointList* currentList = nullptr;
    BackEndEventQueue queue;
    Array<ZVCMouseData*> collectedSamples{Array<ZVCMouseData*>::kDefaultCapacity};

    std::atomic<int16_t> traceThresholds[kTraceThresholdCount] = {};

    // Tap-phase key flags.
    std::atomic<uint8_t> tapPending{0};
    std::atomic<uint8_t> keyCandidate{0};
    std::atomic<uint8_t> keyPressed{0};
    std::atomic<uint8_t> keyHeld{0};

    // Trace and timing.
    int32_t sampleCount = 0;
    uint32_t penDownTime = 0;
    uint32_t lastStartTime = 0;
    uint32_t previousStartTime = 0;
    uint32_t lastEndTime = 0;
    uint32_t previousEndTime = 0;
    uint32_t activeDuration = 0;
    int32_t pauseTime = 0;
    uint32_t lastTapTime = 0;
    // The trace point time of the last key reported under a trace; the recorder reads it.
    std::atomic<uint32_t> lastKeyTime{0};
    uint32_t speed = 0;
    int speedFactor = kNominalSpeed;
    uint16_t speedStats[4] = {0, 0, 0, 0};
    uint16_t upperSpeed = 0;
    uint16_t lowerSpeed = 0;

    // Geometry of the trace.
    ZVPoint penDownPoint;
    ZVPoint rubZone[2];
    ZVPoint startKeyRect[2];
    int16_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    int16_t boxWidth = 0, boxHeight = 0;
    int32_t sumX = 0, sumY = 0;
    int32_t savedSumX = 0, savedSumY = 0, savedCount = 0;
    ZVPoint rubCentre;
    uint8_t rubKey = 255;
    uint8_t penDownKey = 255;

    // Flags.
    bool rubPhase = false;
    bool inStartKey = false;
    bool inRubZone = false;
    bool holdFlag = false;
    bool tapPhaseEnded = false;
    bool rubSeen = false;
    bool inside = true;
    bool outside = false;
    bool traceAborted = false;
    bool traceActive = false;
    bool newTracePending = false;
    bool endPending = false;

    // Raw samples and resampling.
    RawSample rawSamples[kRawRingSize];
    int newestRaw = 0;
    int previousRaw = 0;
    ZVPoint lastResampled;
    uint32_t lastResampledTime = 0;
    int32_t carried = 0;
    ZVFixedData* lastAppended = nullptr;
    ZVFixedData* threeBack = nullptr;
    uint32_t pointTimes[kTimeRingSize] = {};
    int timeWrite = 0;
    int timeRead = 0;
    uint32_t oneStepSpan = 0;
    uint16_t xReversals = 0, yReversals = 0, maxReversals = 0;
    int16_t lastXStep = 0, lastYStep = 0;

    // Turns.
    int16_t bendStart = 225;
    int16_t bendEnd = 60;
    int16_t greatestIndex = 0;
    int16_t lastProcessed = -1;
    int16_t lastTurn = 0;
    int16_t greatestCurvature = 0;
    int16_t halfCurvature = 0;
    bool inBend = false;

    // Pauses.
    uint32_t slowThreshold = 250;
    int16_t slowestIndex = 0;
    int16_t lastPause = 0;
    uint32_t greatestSpan = 0;
    uint32_t halfSpan = 0;
    bool slow = false;

    uint32_t maxPoints = 0;
    int32_t penDownLayer = 0;

    // Double-letter detection.
    int16_t turnCount = 0;
    int16_t cycles = 0;
    int16_t secondCodes = 0;
    TurnEntry turnRing[kTurnRingRoom];
    ZVPoint pointSum;
    ZVPoint centre;
    int16_t gestureStart = 0;
    int16_t lastTurnIndex = 0;
    ZVPoint firstTurnPoint;
    ZVPoint secondCentre;
    int16_t turnBox[4] = {0, 0, 0, 0};  // smallest x, greatest x, smallest y, greatest y
    uint16_t meanRadius = 0;
    uint16_t radiusLimit = 30;
    int16_t lastDistance = 0;
    bool closed = false;
    bool wide = false;

    PointListPool pool;
    ZVBackEndLinks* links;
    // Written under the queue's lock, read without it by both threads.
    std::atomic<uint8_t> running{0};
};
