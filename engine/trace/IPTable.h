#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/Array.h"
#include "runtime/Geometry.h"
#include "runtime/Mutex.h"
#include "trace/BackEndLinks.h"
#include "trace/FixedData.h"

class ZVCIPAnalyzer;
class ZVSearchHandOff;
struct ZVCMatchData;

// Kinds of inflection point. The values are shared with the word search; 0, 5 and 14 are never
// produced.
enum ZVIPType : int32_t {
    PenDown = 1,
    PenUp = 2,
    Turn = 3,
    DoubleLetter = 4,
    MergedPenUp = 6,
    Pause = 7,
    WeakTurn = 8,
    Exit = 9,
    Entry = 10,
    DoubleMember = 11,
    Implied = 12,
    Tap = 13,
};

// The most letter keys a keyboard has.
constexpr int kIPKeyCount = 55;

// Which per-key values of a row are computed (calculation bits).
enum ZVIPCalcBits : uint8_t {
    INITIAL_DISTANCES = 1,
    ADJ_IP_DISTANCES1 = 2,
    KEY_DISTANCES = 4,
    ADJ_IP_DISTANCES2 = 8,
};

// Match bit that lets a neighbouring stretch shorten the key distances.
constexpr uint8_t kMatchNeighbourStretch = 0x10;

// One inflection point of the current trace or tap with its per-key distances.
class ZVCIPTableRow {
public:
    ZVCIPTableRow() = default;
    virtual ~ZVCIPTableRow() = default;
    ZVCIPTableRow(const ZVCIPTableRow&) = default;
    ZVCIPTableRow& operator=(const ZVCIPTableRow&) = default;

    // Every field but the ones AcquireRow sets back to its value of a new row.
    void ResetComputed();

    ZVPoint point;
    ZVPoint innerPoint;   // below the keyboard: where the trace crossed its bottom
    ZVPoint doublePoint;  // the double-letter gesture's centre
    int32_t m_IPType = 0;
    uint8_t matchBits = 0;
    uint8_t calcBits = 0;
    uint8_t mergeCount = 1;
    int16_t m_IPIndex = 0;
    int16_t forwardMultipleCount = 0;
    int16_t m_BackwardMultipleCount = 0;
    int16_t groupId = 0;
    uint32_t time = 0;
    uint32_t tapTiming[3] = {0, 0, 0};
    int16_t endX5 = 0;
    int16_t pathLength = 0;
    int16_t straightDistance = 0;
    int16_t exitRowIndex = -1;
    uint8_t belowFlag = 0;
    uint8_t doubleVariant = 0;
    uint8_t analyzerMark = 0;
    uint8_t key = 255;
    float weight = 0;
    float weight2 = 0;
    float pathRatio = 1;
    float curvatureFactor = 1;
    float gestureValues[2] = {1, 0};
    int16_t startIndex = 0;
    int16_t endIndex = 0;
    int16_t gestureIn = -1;
    int16_t gestureOut = -1;
    int16_t memberCount = 0;
    int16_t firstMember = -1;
    int16_t lastMember = -1;
    int16_t midIndex = 0;
    int16_t box[4] = {0, 0, 0, 0};  // smallest x, greatest x, smallest y, greatest y
    int16_t source = 0;
    int16_t keyDistance[kIPKeyCount];
    int16_t initialDistance[kIPKeyCount];
    int16_t adjustedDistance[kIPKeyCount];
    int16_t segmentScore[kIPKeyCount];
    int16_t segmentDistance[kIPKeyCount];
    int16_t segmentPoint[kIPKeyCount];
    int16_t segmentTurnPoint[kIPKeyCount];
    float segmentWeight[kIPKeyCount];
};

// True when a bit of mask is missing from the row's calculation bits; false for no row.
bool IPCalcNeeded(const ZVCIPTableRow* row, uint8_t mask);

// One distance threshold: base, speed-scaled current value and limit.
struct ZVIPThreshold {
    uint16_t base = 0;
    uint16_t current = 0;
    uint16_t limit = 0;
};

// A capital mark of the trace: first trace point, two x positions, last trace point.
struct ZVCapitalMark {
    int16_t firstPoint = 0;
    int16_t x1 = 0;
    int16_t x2 = 0;
    int16_t lastPoint = 0;
};

// The inflection-point table of the current trace: rows in trace order with their per-key
// distances, the double-letter rows, spare pools, exit gaps, row boundaries and thresholds. The
// analyzer writes it and the word search takes its rows over when the trace ends; both run on
// the analyzer thread. The recursive table lock is taken inside the dictionary mutex, never
// the other way round, and is never held while the search runs.
class ZVCIPTable {
public:
    static constexpr int kSpareRowLimit = 12;
    static constexpr int kSpareMatchLimit = 220;
    static constexpr int kMaxExitGaps = 32;
    static constexpr int kMaxCapitalMarks = 32;
    static constexpr int kThresholdCount = 23;
    static constexpr int kMaxRowBoundaries = 8;
    // More rows than this refuse every row but a trace end.
    static constexpr int kMaxRows = 67;
    // The factors of a table built before any search refreshed them.
    static constexpr float kDefaultNearFactor = 0.65f;
    static constexpr float kDefaultFarFactor = 0.8f;

    // The exit gaps of the trace: where it left the keyboard and where it came back.
    struct ExitGaps {
        int16_t exitX[kMaxExitGaps] = {};
        int16_t entryX[kMaxExitGaps] = {};
        int16_t entryEnd[kMaxExitGaps] = {};
        int16_t exitStart[kMaxExitGaps] = {};
        int16_t count = 0;
    };

    explicit ZVCIPTable(ZVBackEndLinks* links);
    ~ZVCIPTable();
    ZVCIPTable(const ZVCIPTable&) = delete;
    ZVCIPTable& operator=(const ZVCIPTable&) = delete;

    // --- rows and pools (IPTable.cpp) ---

    // The row list with the lock held; Unlock folds log repeats and releases it.
    Array<ZVCIPTableRow*>& Lock();
    void Unlock();
    int16_t GetIPTableSize();
    Array<ZVCIPTableRow*>& GetRowContainer() { return doubleRows; }
    int16_t GetDoubleCountUnlock();
    ZVCIPTableRow* GetDoubleRow(int i);
    // The row at i clamped into the table (i written back); an empty table first gets a Tap.
    ZVCIPTableRow* GetRowClamped(int& i);
    ZVCIPTableRow* AcquireRow(const ZVPoint& point, int type, int index, uint32_t time, int start,
                              int end, int source);
    // -1 (the row stays the caller's) for a double inside an exit gap whose entry has come.
    int AddDoubleRow(ZVCIPTableRow* row);
    void RemoveDoubleRow(int i);
    void ReleaseRow(ZVCIPTableRow* row);
    void ReleaseMatchData(ZVCMatchData* record);
    // A spare match record, or a new one.
    ZVCMatchData* TakeMatchData();
    void RemoveRow(ZVCIPTableRow* row, bool fromTable, int reason);
    int TryJoinDouble(ZVCIPTableRow* doubleRow, ZVCIPTableRow* row);
    void JoinDoubleGroup(const ZVCIPTableRow* doubleRow, ZVCIPTableRow* row);
    void UpdateDoubleRange(ZVCIPTableRow* doubleRow, ZVCIPTableRow* row);
    int16_t FindExitGap(int start, int end, int16_t& exitX) const;
    int IsNearKeyRow(int16_t& y, int16_t y2, int slack, bool average) const;
    int FindNearestKey(const ZVPoint& point) const;
    int GetTracePointCount(int pass) const;
    ZVPoint GetTracePoint(int i, int pass) const;
    int32_t GetPointCurvature(int i, int pass) const;
    void Clear();

    // --- insertion and the search (IPTableUpdate.cpp) ---

    ZVCIPTableRow* CreateRow(const ZVPoint& point, int type, int index, uint32_t time, int start,
                             int end, int source, bool split);
    // 0 inserted; -1 merged, dropped or refused (the row is released).
    int InsertRow(ZVCIPTableRow* row);
    void CalcPendingRows();
    void CalcRowDistances(int i);
    int StartSearch(int go);
    int EndTapPhase();
    void WeakenTurn(ZVCIPTableRow* row, float factor);

    // --- thresholds and key distances (IPThresholds.cpp) ---

    // Also reads the current keyboard's key-row boundaries again.
    void InitThresholds(float nearFactor, float farFactor);
    void UpdateThresholds(int profile);
    void CalcInitialDistances(ZVCIPTableRow* row);
    void CalcSegmentKeyDistance(ZVCIPTableRow* previous, ZVCIPTableRow* row, int k, int pass);
    void CalcSegmentDistances(ZVCIPTableRow* previous, ZVCIPTableRow* row, int pass);
    void CalcKeyDistance(ZVCIPTableRow* row, ZVCIPTableRow* previous, ZVCIPTableRow* next, int k,
                         int pass);
    int CountMultipleRun(int a);
    void PrepareSearch(int profile);

    // --- the dump (IPTableDump.cpp) ---

    // One line per row: type, point, indexes, merge count, key and the nearest keys with their
    // key distances.
    static std::string DumpRow(const ZVCIPTableRow& row, int keyCount, int nearest = 4);
    std::string Dump(int nearest = 4);

    // --- accessors ---

    const ZVIPThreshold& GetThreshold(int t) const { return thresholds[t]; }
    // The value a pass reads: the current one for pass 1, the limit otherwise.
    uint16_t ThresholdValue(int t, int pass) const {
        return pass == 1 ? thresholds[t].current : thresholds[t].limit;
    }
    uint16_t GetReservedValue(int i) const { return reservedPair[i]; }
    // The factors of the last InitThresholds, which the word search reads.
    float GetNearFactor() const { return nearFactorValue; }
    float GetFarFactor() const { return farFactorValue; }
    int16_t GetRowBoundary(int row) const { return rowBoundaries[row]; }
    int GetRowBoundaryCount() const { return rowBoundaryCount; }
    // Reads the current keyboard's key-row boundaries again.
    void LoadRowBoundaries();
    int GetSpareRowCount() const { return spareRows.GetCount(); }
    int GetSpareMatchCount() const { return spareMatches.GetCount(); }
    int16_t GetAllocatedRows() const { return allocatedRows; }
    bool IsSearchStarted() const { return searchStarted != 0; }
    int16_t GetDoubleCount() const { return doubleCount; }
    void SetDoubleCount(int16_t count) { doubleCount = count; }
    bool GetDoubleSeen() const { return doubleSeen != 0; }
    void SetDoubleSeen(bool on) { doubleSeen = on ? 1 : 0; }
    bool GetStraightExit() const { return straightExit != 0; }
    int16_t GetDoubleMergeId() const { return doubleMergeId; }
    void SetDoubleMergeId(int16_t id) { doubleMergeId = id; }
    uint16_t GetTraceLength() const { return traceLength; }
    void SetTraceLength(uint16_t length) { traceLength = length; }
    bool IsDisplayingTable() const { return displayingTable != 0; }
    void SetDisplayingTable(bool on) { displayingTable = on ? 1 : 0; }
    const ExitGaps& GetExitGaps() const { return exitGaps; }
    ZVCIPTableRow* GetLastExitRow() const { return lastExitRow; }
    ZVBackEndLinks* GetLinks() const { return links; }

    // The capital marks of the trace and their flags; nothing fills them yet.
    int16_t GetCapitalMarkCount() const { return capitalMarkCount; }
    const ZVCapitalMark* GetCapitalMarks() const { return capitalMarks; }
    bool allCapsFlag = false;
    bool firstLetterCapsFlag = false;
    bool strictCapsFlag = false;

private:
    ZVSearchHandOff* Search() const;
    ZVCIPAnalyzer* Analyzer() const;
    // Whether the search's point list answers for point i in this pass.
    bool ReadsSearchPoints(int i, int pass) const;
    void SetTypeSettings(ZVCIPTableRow* v, ZVCIPTableRow* u, ZVCIPTableRow* previous);
    // A PenUp that may join the last double: true when the merge id became the double's number.
    bool TryDoubleMerge(ZVCIPTableRow* v, ZVCIPTableRow* u, ZVCIPTableRow* previous, int within);
    void StretchMeasures(ZVCIPTableRow* v, const ZVCIPTableRow* previous);
    void RecomputeFollower(ZVCIPTableRow* follower, const ZVCIPTableRow* v);
    // The Implied rows of the bends between the last row and the new one's start.
    void InsertImpliedRows(ZVCIPTableRow* previous, int start, int source);
    ZVCIPTableRow* MakeImpliedRow(const ZVFixedData& at, int source);
    void TakeIntoDouble(int from, ZVCIPTableRow* u, bool walkBack);
    // Rows after an Exit go and the Exit becomes the trace end.
    void EndTraceAtExit(ZVCIPTableRow* exitRow, const ZVCIPTableRow* penUp);
    void MergeIntoPenDown(ZVCIPTableRow* penDown, const ZVCIPTableRow* v);
    void ResetSegment(ZVCIPTableRow* row, int k, int16_t distance);

    uint8_t searchStarted = 0;
    uint8_t displayingTable = 0;
    uint16_t reservedPair[2] = {0, 0};
    float nearFactorValue = kDefaultNearFactor;
    float farFactorValue = kDefaultFarFactor;
    ZVIPThreshold thresholds[kThresholdCount];
    ZVCIPTableRow* lastExitRow = nullptr;
    ZVCIPTableRow* previousExitRow = nullptr;
    uint16_t traceLength = 0;
    ExitGaps exitGaps;
    uint8_t doubleSeen = 0;
    uint8_t straightExit = 0;
    uint8_t overflowReported = 0;
    int16_t doubleMergeId = 0;
    int16_t doubleCount = 0;
    int16_t rowBoundaries[kMaxRowBoundaries] = {};
    int rowBoundaryCount = 0;
    int16_t capitalMarkCount = 0;
    ZVCapitalMark capitalMarks[kMaxCapitalMarks];
    Array<ZVCIPTableRow*> m_aIPTable;
    Array<ZVCIPTableRow*> doubleRows;
    Array<ZVCIPTableRow*> spareRows;
    Array<ZVCMatchData*> spareMatches;
    std::vector<int16_t> stretchPoints;  // trace point indexes
    int16_t allocatedRows = 0;
    ZVMutex lock;
    ZVBackEndLinks* links;
};
