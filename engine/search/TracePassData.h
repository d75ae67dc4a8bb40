#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/Array.h"
#include "runtime/Geometry.h"
#include "runtime/Limits.h"
#include "runtime/Word.h"
#include "trace/IPTable.h"

// The records and the per-pass state of the trace search's preparation: the rows it took over,
// the path measures, the length window, the key sets (start pairs, end pairs, end keys) and the
// suffix candidates with their pool. ZVCSearchDB (search/SearchDB.h) carries it as a base; the
// operations are the search's own. Analyzer thread only.

// A key pair of a key set (or of the tap search's first two keys).
struct ZVKeyPair {
    uint8_t firstKey = 255;
    uint8_t secondKey = 255;  // 255: a single key
    int32_t kind = 0;         // 0 made from the trace, else the alternative's class
    uint8_t newFlag = 0;      // made by AddAlternativePair (0: it took a plain record over)
    uint8_t pastLimit = 0;
    uint8_t endPairMark = 0;   // end pairs: the search's mark at insertion (tap: first letter)
    uint8_t secondLetter = 0;  // tap search only
    uint8_t baseFirstKey = 0;  // an alternative: the keys of the record it was made from
    uint8_t baseSecondKey = 0;
    float score = 0;
    float weightFactor = 0;
    uint8_t inserted = 0;
};

// A key that may end the traced word, with the cost of ending on it.
struct ZVSuffixKey {
    // What gave the cost.
    enum Kind : uint8_t {
        kLeadingRow = 1,
        kEndRowReach = 2,
        kAnchorRow = 3,
        kDoubleCompanion = 4,
        kEndRowDistance = 5,
    };
    uint8_t key = 255;
    uint8_t kind = 0;
    uint16_t pointIndex = 0;  // the trace point the evidence belongs to
    int16_t count = 1;
    uint16_t cost = 0;  // lower is better; the list's sort key
};

// A suffix entry of the language database with the suffix scorer's cached match of the trace's
// end. Its word part: keyPath (key codes), keyRepeats (key marks), letterCount (character
// count), pathLength (key count), wordId (dictionary id), apostrophePosition.
struct ZVSuffix : ZVWordBase {
    uint8_t singleKey = 0;
    int16_t droppedKeyCount = 0;
    int16_t dropCount = 0;
    int16_t coveredDropCount = 0;
    int16_t skippedKeyCount = 0;
    int16_t skippedListedCount = 0;
    int16_t gapKeyCount = 0;
    int16_t gapRowCount = 0;
    uint8_t dropEnds[4] = {};
    uint8_t dropLengths[4] = {};
    int16_t keyBox[4] = {};
    uint8_t endAValid = 0;
    uint8_t endBValid = 0;
    int16_t endARow = 0;
    int16_t endBRow = 0;
    int16_t endAPoint = 0;
    int16_t endBPoint = 0;
    int16_t endAPointLimit = 0;
    int16_t endBPointLimit = 0;
    float endBendSum[2] = {};
    int32_t keyValueTotal = 0;
    uint32_t weightTotal = 0;
    float costWeightedSum = 0;
    float rowFactorTotal = 0;
    float endDetourSum[2] = {};
    int16_t detourCount = 0;
    float endPenalty[2] = {};
    int16_t endExtraRows[2] = {};
    uint8_t endExtraRowFlag[2] = {};
    uint8_t steppedBack = 0;
    float endCost[2] = {};
    float penaltyTotal = 0;
    int16_t extraRowCount = 0;
    float shapeValue = 0;
    float pathScore = 0;
    float score = 0;  // smaller is better
    int16_t endKind = 0;
    uint8_t doublesSkipped = 0;
    // For the junction of a stem: positive when lastKey must be compared with the stem's
    // junction keys; the stem's key positions the entry's keys take over; the second-end flag.
    int16_t junctionTestValue = 0;
    uint8_t lastKey = 255;
    int16_t keyReduction = 0;
    uint8_t secondEnd = 0;
    // Kept by the candidate loops and the classification.
    int16_t suffixClass = 0;  // 2, 1 or 0 (shadows the word part's byte of the same name)
    uint32_t acceptedEffort = 0;
    int16_t acceptedEnumerated = 0;
    int16_t keyPairIndex = 0;
    int16_t listIndex = 0;
    int16_t gapSum = 0;
};

struct ZVTracePassData {
    static constexpr int kLeadingRowLimit = 3;
    static constexpr int kClassBounds = 8;
    static constexpr int kLetterPositions = DEFAULT_WORD_SIZE;

    // --- the rows of the trace (TakeOverTrace, MeasureRows) ---

    int16_t tableRowCount = 0;
    int16_t markCount = 0;
    uint8_t markAllCaps = 0;
    uint8_t markFirstLetter = 0;
    ZVCapitalMark marks[ZVCIPTable::kMaxCapitalMarks] = {};
    ZVCIPTableRow* firstPassRow = nullptr;
    ZVCIPTableRow* firstThreeRows[3] = {};
    int16_t firstThreeCount = 0;
    ZVCIPTableRow* firstNonExitRow = nullptr;
    ZVCIPTableRow* secondNonExitRow = nullptr;
    int16_t firstNonExitIndex = 0;
    // The trace's first and last rows and its end row (the last row of kind 2 or 6 after row 0;
    // null without one).
    ZVCIPTableRow* traceFirstRow = nullptr;
    ZVCIPTableRow* traceLastRow = nullptr;
    ZVCIPTableRow* traceEndRow = nullptr;
    int16_t traceBoxWidth = 0;
    int16_t traceBoxHeight = 0;
    int16_t traceBoxMidY = 0;
    int16_t traceRowGap = 0;
    float traceBoxArea = 0;
    uint8_t traceStartKey = 255;
    uint8_t traceEndKey = 255;
    float traceSpeed = 1;
    float rowFactor = 1;
    float windowLowFactor = 1;
    float windowHighFactor = 1;
    uint16_t pathLengthA = 0;
    uint16_t pathLengthB = 0;
    uint16_t pathLengthC = 0;
    int16_t turnWeight = 0;
    int16_t flagWeightA = 0;
    int16_t flagWeightB = 0;
    int16_t flaggedRowCount = 0;
    int16_t lastFlaggedPoint = 0;

    // --- the length-class window (SetLengthWindow) ---

    uint8_t pathLengthClass = 0;
    uint8_t windowFirstClass = 0;
    uint8_t windowLastClass = 0;
    uint8_t sectionClass = 0;  // 255: the path is longer than every class
    uint8_t lengthClassLimit = 255;
    uint8_t apostropheKey = 255;
    uint16_t sectionBands[32] = {};

    // --- the accepted suffixes' classes (ClassifySuffixes) ---

    int16_t classifiedCount = 0;
    int16_t strongSuffixCount = 0;
    int16_t strongOrWeakCount = 0;
    int16_t suffixGroupEnd[kClassBounds] = {};

    // --- the key-pair lists ---

    int16_t passIndex = 0;
    Array<ZVKeyPair*> startPairs;
    Array<ZVKeyPair*> endPairs;
    // Per list (0 end pairs, 1 start pairs): its record count and its pairs of weight factor at
    // most 1.01.
    int16_t pairRecordCount[2] = {};
    int16_t pairExactCount[2] = {};
    int16_t keyPairMarkCount = 0;
    uint8_t endPairMark = 0;
    // The end-pair grouping.
    int16_t endPairsWithinWide = 0;  // within 1.5 x pairGroupLimitHigh
    int16_t endPairsWithinHigh = 0;  // the near count
    int16_t endPairsWithinLow = 0;   // the tight count
    int16_t endExactCount = 0;
    float meanExactCost = 0;
    int16_t pairGroupEnd[kClassBounds] = {};
    int16_t groupedPairCount = 0;
    // The start-pair statistics against the pass's four thresholds.
    float pairScoreLimit[4] = {};
    int16_t keyPairCounts[4] = {};
    int16_t startExactCount = 0;
    float meanExactScore = 0;
    int16_t leadingPairCount = 0;
    int16_t leadingTightCount = 0;

    // --- the end keys and the row roles of the key sets ---

    Array<ZVSuffixKey*> endKeys;
    ZVCIPTableRow* leadingRows[kLeadingRowLimit] = {};
    int16_t leadingRowCount = 0;
    ZVCIPTableRow* anchorRow = nullptr;
    int16_t anchorIndex = 0;
    ZVCIPTableRow* followRow = nullptr;
    ZVCIPTableRow* thirdRow = nullptr;
    uint8_t rescoringMode = 0;
    uint8_t startPairMeasuring = 0;
    // The widening's position in the list it widens (an insertion ahead of it moves it on).
    int widenPosition = 0;

    // --- the walk state that the measures read (the scorers set it) ---

    int16_t currentRow = 0;
    int16_t currentKeyPos = 0;
    int16_t matchKind = 0;
    uint8_t advanceRow = 0;
    ZVCIPTableRow* rowCurrent = nullptr;
    ZVCIPTableRow* rowPrevious = nullptr;
    ZVCIPTableRow* rowNext = nullptr;
    ZVCIPTableRow* rowAfterNext = nullptr;
    int16_t rowSkipCount = 0;
    uint16_t stepCounter = 0;
    int16_t markedRowIndex = 0;
    int16_t lastDropKeyPos = -1;
    int16_t coveredDropCount = 0;
    int16_t keyPositionsLeft = 0;
    int16_t wordKeyCount = 0;
    uint8_t junctionDecided = 0;
    uint8_t nextKey = 255;
    // The step's segment points and reaches of the next key (the kind classifier's).
    int16_t stepSegmentPointPrev = 0;   // T1P
    int16_t stepSegmentPointNext = 0;   // T1N
    uint16_t stepSegmentReachPrev = 0;  // S1P
    uint16_t stepSegmentReachNext = 0;  // S1N
    float budgetBase = 0;
    float suffixBudget = 0;
    // The byte before the letter table, then the key of each key position.
    uint8_t letterKeyLead = 0;
    uint8_t letterKey[kLetterPositions] = {};
    // KeyRunCentroid's results.
    int16_t runStart = 0;
    int16_t runEnd = 0;
    int16_t runMiddle = 0;
    ZVPoint runStartPoint;
    ZVPoint runCentroid;
    uint16_t centroidDistance = 0;
    uint16_t centroidKeyboardDistance = 0;
    int16_t skipWeight = 0;

    // --- the suffix candidates ---

    Array<ZVSuffix*> suffixFreeList;
    Array<ZVSuffix*> suffixRegister;
    ZVSuffix* currentSuffix = nullptr;
    ZVSuffix* variantSuffix = nullptr;
    ZVSuffix* scoredSuffix = nullptr;
    float scoredValue = 0;
    Array<ZVSuffix*> acceptedSuffixes;
    int16_t acceptedCount = 0;
    int16_t acceptedClass2Count = 0;
    int16_t acceptedClass1Count = 0;
    uint16_t enumeratedCount = 0;
    int16_t keyPairsVisited = 0;
    float averageAcceptedScore = 0;
    // The register's count after every change, process-wide.
    static std::atomic<int32_t> suffixObjectCount;
};

// b when a is 0 (none); else the smaller of the two that is not 0.
inline uint32_t SmallerNonZero(uint32_t a, uint32_t b) {
    if (a == 0) {
        return b;
    }
    return b != 0 && b < a ? b : a;
}
