#pragma once

#include <cstdint>

#include "runtime/Array.h"
#include "trace/FixedData.h"
#include "trace/IPTable.h"
#include "trace/PointListPool.h"

class WordArray;

// A match record of the trace search. The table keeps released ones for reuse; the search
// defines what they hold.
struct ZVCMatchData {
    virtual ~ZVCMatchData() = default;
    int16_t key = 255;
    int16_t row = -1;
    float score = 0;
};

// What the trace analysis shares with the word search: the point list the search holds, the
// rows it took over, its per-key match lists and the flags the table sets for it. The word
// search derives from it (search/SearchDB.h); the table and the analyzer reach it through
// ZVBackEndLinks. Everything here runs on the analyzer thread.
class ZVSearchHandOff {
public:
    static constexpr int kMatchBanks = 2;

    ZVSearchHandOff();
    // Hands back nothing: the rows still held and the point list are deleted.
    virtual ~ZVSearchHandOff();
    ZVSearchHandOff(const ZVSearchHandOff&) = delete;
    ZVSearchHandOff& operator=(const ZVSearchHandOff&) = delete;

    // The trace word search, started by the table when a trace ends. It fills candidates (the
    // caller owns the array), may replace the key code and returns the candidate count.
    virtual int16_t SearchTrace(int& keyCode, WordArray& candidates) = 0;

    // --- the held point list ---

    int16_t GetPointCount() const;
    // Point i of the list; (0, 0) when i is out of range.
    ZVFixedData CopyPoint(int i) const;
    // 0 when i is out of range.
    int32_t GetPointCurvature(int i) const;
    // Path length between two points in either order, clamped to the list, 1/2048 units.
    uint32_t PathLength(int i, int j) const;
    // 1/8 units, rounded.
    uint16_t PathLength8(int i, int j) const;
    // Whole units, rounded; 0 without a list.
    uint16_t ScaledDistance(int i, int j) const;
    PointList*& HeldPointList() { return heldPoints; }

    // --- the rows taken over ---

    // Kind 9: the Exit row of the exit list with that index; kind 10: the Entry row whose exit
    // row index is that; null otherwise.
    ZVCIPTableRow* FindIPEntry(int16_t id, int kind) const;
    // Under the table lock: moves every row of the table into the row lists (Entry rows only
    // into the exit list), the double-letter rows into the double list, and copies the exit
    // gaps and flags, and measures the trace; the table is left empty. Then, unlocked, the
    // table's search-time pass. Take the point list over first: the pass reads it.
    void TakeRowsOver(ZVCIPTable& table, int profile);
    // Hands every row held back to the table and empties the lists.
    void ReleaseRows(ZVCIPTable& table);

    Array<ZVCIPTableRow*> rows;
    Array<ZVCIPTableRow*> exitRows;
    Array<ZVCIPTableRow*> doubleRows;
    ZVCIPTable::ExitGaps exitGaps;
    uint8_t doubleSeen = 0;
    uint8_t straightExit = 0;

    // The per-key match lists; the table's Clear empties them into its pool.
    Array<ZVCMatchData*> matchLists[kMatchBanks][kIPKeyCount];

    // --- flags the table reads and writes ---

    uint8_t busy = 0;                 // during PrepareSearch
    uint8_t multipleRunsCounted = 0;  // once per search
    uint8_t wholeTraceRun = 0;        // one multiple-IP run covers the trace
    int16_t traceWidth = 0;           // of the PenUp row's box
    int16_t traceHeight = 0;
    int16_t rowCentreDistance = 0;      // vertical centre to the nearest key-row boundary
    uint8_t statisticsFlag = 0;         // cleared by the table before it posts a result
    uint8_t stickyRelease = 0;          // set when a tap phase released sticky key 0
    uint32_t letterMask = 0xFFFFFFFFu;  // engine-wide letter mask of the enumeration

protected:
    // For the first pass of a trace search: the analyzer's finished list becomes the held one.
    void SwapPointList(ZVBackEndLinks* links);
    // The trace's width, height and the distance of its vertical centre from the nearest key-row
    // boundary, from the trace end's box.
    void MeasureTrace(const ZVCIPTable& table);

    PointList* heldPoints = nullptr;
};
