// The word scorers of the trace search: the letter walk that lays a candidate's key positions on
// the rows of the trace (a stem walked up to the junction of its suffix entry, or the whole
// word), the checks after the walk and the final assembly into the word's score fields.

#include <algorithm>
#include <cmath>

#include "dbm/Dbm.h"
#include "search/SearchDB.h"

namespace {

// Both entries fill the same per-position arrays in ZVCSearchDB, choose between walking the whole
// word and walking a stem that must end on a point of its accepted suffix entry, and pass control
// to WalkLetters. Each turn of that loop takes a key position, places it by a preset or the
// classifier, writes the result through RecordStep and charges a step cost to penaltyTotal.
// FinishWalk then joins the suffix's totals to the stem's and adds the gap charges, and
// AssembleScore reduces the sums to the word's scores. The entries must set keysToMatch, rowLimit,
// pointLimit and the doubles before the walk starts. Success is carried by stillMatching, which
// EndScoring turns into 1 or -1; stopWalk alone only ends the loop.
constexpr int kKindNone = 0;
constexpr int kKindRow = 1;
constexpr int kKindSegmentBefore = 2;
constexpr int kKindSegmentAfter = 3;
constexpr int kKindRowPair = 5;
constexpr int kKindDoubleRow = 6;
constexpr int kKindDoubleSegment = 7;
constexpr int kKindRowSkip = 8;
constexpr int kKindDoubleSkip = 15;
// Marks a missing distance. Test it with Valid before doing arithmetic: RecordStep stores 0 in its
// place, because 65535 would swamp keyValueTotal.
constexpr uint16_t kNoDistance = 0xFFFF;
// Lower bound for the mean distances and the weight ratios. They are multiplied together in
// AssembleScore, so one value near 0 would otherwise wipe out what the other factors say about the
// word.
constexpr float kFloor = 7.5f;
constexpr float kNoDetourMean = 1.75f;
constexpr float kNoDetourPadded = 2.25f;
constexpr float kMaxBend = 5.0f;
constexpr float kSecondPairBend = 1.75f;
// Also the multiplier of the centroid distance in RecordStep's row-skip case (7u there). Keep the
// two equal, so that weight divided by row factor gives the centroid distance back.
constexpr float kRowSkipFactor = 7.0f;
constexpr float kMaxStepCostWeight = 1.5f;
constexpr float kGapCostFactor = 6.25f;
constexpr float kSurplusRowPenalty = 0.4f;
constexpr float kBoxFactorStart = 1.75f;

// These kinds go through RecoverKeyPosition, and RecordStep leaves walkEndPoint alone after them.
bool IsRecoveryKind(int kind) {
    return kind == 10 || kind == 11 || kind == 12 || kind == 14;
}

bool Valid(uint16_t v) {
    return v != kNoDistance;
}

}  // namespace

// --- the variant penalty ---

float ZVCSearchDB::VariantPenalty(const ZVWord& word) const {
    if (word.noPenalty != 0) {
        return 0;
    }
    // The length is raised to at least 1 because it is a divisor below. The base penalty falls as
    // words grow: L = 3 gives 6/6 = 1, L = 9 gives 12/18 = 0.67.
    const int L = std::max(1, int(word.pathLength));
    const uint32_t k = word.variantKind;
    float p = float(L + 3) / float(2 * L);
    if (k == 3 || k == 6) {
        p *= 2.0f;
    } else if (k == 2 || k == 4) {
        p *= 2.25f;
    } else if ((k == 1 || k == 5) && word.letters.GetLength() > 1 &&
               word.letters.GetAt(1) != '\'') {
        // Kinds 1 and 5 cost nothing when the second letter is an apostrophe. The length test has
        // to come first, since it guards GetAt(1).
        p *= 3.25f;
    } else {
        return 0;
    }
    const int n = word.letters.GetLength();
    if (n < 6) {
        // Short words pay more: L = 5, kind 3 and n = 5 give 0.8 * 2 * 10/5 = 3.2. The cap at one
        // below the budget keeps this penalty from reaching penaltyBudget by itself, which would
        // reject the word at its first step.
        p = std::min(p * 10.0f / float(std::max(n, 3)), penaltyBudget - 1.0f);
    }
    return p;
}

// --- the entries ---

int ZVCSearchDB::ScoreWord(ZVWord* word, int variantReading, int scoringVariant) {
    // With a second section the doubles are held as marks, not as repeated keys, so the other
    // entry takes over. Note the changed meaning of the argument: here only variantReading 1 asks
    // for the whole word, there any nonzero value does.
    if (secondSection) {
        return ScoreLetterPath(word, variantReading, scoringVariant);
    }
    if (word == nullptr) {
        return -1;
    }
    ZVWord& w = *word;
    const zorvo::search::SearchParameters& p = GetParameters();
    recoveryFirst = recoverySecond = -1;
    recoveryEnd = 0;
    scoredWord = word;
    // An index outside the accepted list leaves walkSuffix null, which forces the whole-word walk
    // below.
    walkSuffix = w.suffixIndex >= 0 && w.suffixIndex < acceptedSuffixes.GetCount()
                     ? acceptedSuffixes[w.suffixIndex]
                     : nullptr;
    const int pass = std::clamp<int>(passIndex, 0, zorvo::search::kPassCount - 1);
    const int a = p.recoveryAllowanceByPass[pass];
    // Short words get one recovery less: an allowance of 4 becomes 3 up to a path length of 10. An
    // allowance of 1 is not lowered, so this step does not take it to 0.
    recoveryAllowance = int16_t(w.pathLength <= (5 * a) / 2 && a > 1 ? a - 1 : a);
    limitFlag = 0;
    ++scoredCounts[rescoringMode != 0 ? 1 : 0];

    const int n = std::clamp<int>(w.pathLength, 0, kWalkPositions);
    // The stem end is kept inside the clamped path, so keyPath[se] and keyPath[se + 1] can be read
    // under the tests below.
    const int se = std::clamp<int>(w.stemEnd, 0, std::max(0, n - 1));
    const ZVSuffix* suffix = walkSuffix;
    wholeWord = variantReading == 1 || suffix == nullptr ? 1 : uint8_t(suffix->singleKey);
    joinPos = int16_t(se);
    const int k2 = w.keyPath[se];
    const int k1 = w.keyPath[se > 0 ? se - 1 : 0];
    // The junction is useless when the last two stem keys cannot be told apart: equal, or both on
    // key list 1. A stem end of 0 lands here too, because k1 and k2 are then the same entry.
    if (k1 == k2 || (IsListedKey(k1, 1) && IsListedKey(k2, 1))) {
        wholeWord = 1;
    }
    // The suffix's joining key differs from the stem's last key but matches the one before it, so
    // the two parts do not meet at the expected position and the word is walked whole.
    if (suffix != nullptr && suffix->junctionTestValue > 0 && suffix->lastKey != k2 &&
        (suffix->lastKey == k1 || (IsListedKey(k1, 1) && IsListedKey(suffix->lastKey, 1)))) {
        wholeWord = 1;
    }
    // The key after the stem end repeats it, so a double lies across the junction. Walking the
    // whole word avoids splitting the pair.
    if (se < n - 1 && w.keyPath[se + 1] == k2) {
        wholeWord = 1;
        joinPos = int16_t(se + 2);
        junctionNoTest = 0;
    } else if (wholeWord == 0) {
        // Here only dictionary words may be walked as a stem; ScoreLetterPath accepts compounds as
        // well.
        if (w.kind != ZVWordBase::kKindDictionary) {
            wholeWord = 1;
        } else {
            junctionNoTest =
                suffix != nullptr && suffix->junctionTestValue == 0 && suffix->secondEnd == 0 ? 1
                                                                                              : 0;
        }
    }
    keysToMatch = int16_t(se + 1);
    for (int i = 0; i < kWalkPositions; ++i) {
        // Positions past the word hold the key limit, which the walk reads as "no key", for
        // instance in JunctionRule's test of step.k1.
        letterKey[i] = i < n ? w.keyPath[i] : uint8_t(LetterKeyLimit());
        letterMark[i] = 0;
        letterSkip[i] = 0;
        letterSkipped[i] = 0;
        letterRowCount[i] = 0;
        letterBend[i] = 0;
        letterCost[i] = 0;
        // -1 means not placed, since row 0 is a real row.
        letterRow[i] = -1;
        letterKind[i] = 0;
        letterOnSegment[i] = 0;
        letterKeyValue[i] = 0;
        letterWeight[i] = 0;
        letterRowFactor[i] = 0;
        letterReplaced[i] = 0;
        letterCompanion[i] = 0;
        w.letterPoints[i] = 0;
    }
    w.meanKeyDistance = 0;
    dropCount = droppedKeyCount = coveredDropCount = 0;
    skippedKeyCount = skippedListedCount = extraRowCount = 0;
    workingKeyCount = int16_t(n);
    for (int i = 0; i < 4; ++i) {
        keyBox[i] = suffix != nullptr && wholeWord == 0 ? suffix->keyBox[i] : 0;
    }
    penaltyTotal = 0;
    const int rowCount = WalkRowCount();
    const ZVCIPTableRow* last = WalkRow(rowCount - 1);
    // A trace that ends in a merged pen-up forces the whole-word walk. If that row has no positive
    // group and more than three rows exist, the row before it is used to test whether the trace
    // ends near the last key.
    if (last != nullptr && last->m_IPType == MergedPenUp) {
        wholeWord = 1;
        if (last->groupId <= 0 && rowCount > 3) {
            last = WalkRow(rowCount - 2);
        }
    }
    lastRowReachesKey = n > 0 && GetRowKeyReach(last, w.keyPath[n - 1]) != 0 ? 1 : 0;
    segmentAveraging = 0;
    if (wholeWord == 0 && suffix != nullptr) {
        if (suffix->junctionTestValue > 0) {
            // The entry's own keys stand for the word's last ones, its first key last.
            workingKeyCount = int16_t(std::clamp<int>(n - suffix->keyReduction, 0, n));
            const int keys = std::clamp<int>(suffix->pathLength, 0, kWalkPositions);
            // Written backwards from the end. With n = 8 and keyReduction = 1 the working count is
            // 7, so the entry's key 0 goes to slot 6 and its key 1 to slot 5. The second loop
            // condition stops a long entry from running below slot 0.
            for (int j = 0; j < keys && workingKeyCount - 1 - j >= 0; ++j) {
                letterKey[workingKeyCount - 1 - j] = suffix->keyPath[j];
            }
        }
        // The single-section walk carries the suffix's totals from the start. If WalkLetters later
        // gives up the junction, it has to call RemoveSuffixTotals to undo this.
        AddSuffixTotals();
        keysToMatch = int16_t(se + 1);
        // When the same key stands on both sides of the junction, the stem takes one more position
        // so that the pair stays together, unless the entry's last drop already ends at the
        // entry's own end.
        if (keysToMatch < workingKeyCount && letterKey[keysToMatch - 1] == letterKey[keysToMatch]) {
            const int drops = suffix->dropCount;
            const bool lastDropAtEntryEnd =
                drops > 0 && drops <= 4 &&
                suffix->dropEnds[drops - 1] == suffix->pathLength - 1 + suffix->keyReduction;
            if (!lastDropAtEntryEnd) {
                keysToMatch = int16_t(se + 2);
            }
        }
        lastRowRule = suffix->endKind == 9 ? 9 : 1;
        if (!suffix->endAValid) {
            // With no end A, end B is what the walk must meet. The mark goes into the accepted
            // entry through the pointer, not into a copy, so JunctionRule, PostJunctionRule and
            // FinishWalk all see it.
            walkSuffix->endBValid = 1;
            rowLimit = suffix->endBRow;
            pointLimit = uint16_t(suffix->endBPointLimit);
        } else if (!suffix->endBValid) {
            rowLimit = suffix->endARow;
            pointLimit = uint16_t(suffix->endAPointLimit);
        } else {
            // Either end may be met, so the limits are the larger of the two. Taking the smaller
            // would put the farther end out of reach.
            rowLimit = std::max(suffix->endARow, suffix->endBRow);
            pointLimit = uint16_t(std::max(suffix->endAPointLimit, suffix->endBPointLimit));
        }
    }
    // Comes after the suffix setup so that it overrides any stem limits: every key, every row and
    // the last point of the trace. joinPos moves past the last key, where no slot can equal it.
    if (wholeWord != 0) {
        lastRowRule = 0;
        keysToMatch = int16_t(n);
        rowLimit = int16_t(rowCount);
        joinPos = int16_t(keysToMatch + 1);
        pointLimit = uint16_t(std::max(0, GetPointCount() - 1));
    }
    // Reads the finished letterKey, so it must follow the rewriting of the tail above.
    BuildDoublesFromText(letterKey, workingKeyCount, true);
    w.hasDoubles =
        doubleList.count > 0 && (suffix == nullptr || suffix->doublesSkipped == 0) ? 1 : 0;
    stopWalk = 0;
    stillMatching = 1;
    junctionDecided = 0;
    nextKey = uint8_t(LetterKeyLimit());
    lastDropKeyPos = -1;
    penaltyTotal += VariantPenalty(w);
    // The returned code is not needed, as EndScoring reads the outcome from stillMatching.
    WalkLetters(word, true);
    return EndScoring(word);
}

// Scores words whose doubles are given as a repeat count per key position instead of as repeated
// keys. Those counts are copied to letterMark and drive the doubles, the junction tests and the
// letter positions of capital marks. The suffix's totals join in FinishWalk, not here, so giving
// up the junction during the walk has nothing to subtract.
int ZVCSearchDB::ScoreLetterPath(ZVWord* word, int wholeWordRequest, int /*scoringVariant*/) {
    if (word == nullptr) {
        return -1;
    }
    ZVWord& w = *word;
    const zorvo::search::SearchParameters& p = GetParameters();
    scoredWord = word;
    recoveryFirst = recoverySecond = -1;
    recoveryEnd = 0;
    walkSuffix = w.suffixIndex >= 0 && w.suffixIndex < acceptedSuffixes.GetCount()
                     ? acceptedSuffixes[w.suffixIndex]
                     : nullptr;
    const int pass = std::clamp<int>(passIndex, 0, zorvo::search::kPassCount - 1);
    const int a = p.recoveryAllowanceByPass[pass];
    recoveryAllowance = int16_t(w.pathLength <= (5 * a) / 2 && a > 1 ? a - 1 : a);
    // HandPruneLength runs once per word. It runs here at once, with limitFlag set so that
    // EndScoring leaves it out, or, for a word scored as given, in EndScoring, where the failing
    // key position is known.
    if (scoredAsGiven != 0) {
        limitFlag = 0;
    } else {
        limitFlag = 1;
        HandPruneLength(0, 0);
    }
    ++scoredCounts[rescoringMode != 0 ? 1 : 0];

    const int n = std::clamp<int>(w.pathLength, 0, kWalkPositions);
    const int se = std::clamp<int>(w.stemEnd, 0, std::max(0, n - 1));
    ZVSuffix* suffix = walkSuffix;
    // A missing suffix sets wholeWord to 1, and nothing below clears it. The stem branch further
    // down relies on this when it uses suffix without a null test.
    wholeWord =
        wholeWordRequest != 0 || suffix == nullptr || suffix->singleKey != 0 ? 1 : w.wholeWordFlag;
    joinPos = int16_t(se);
    junctionStart = int16_t(std::max(se - 1, 0));
    const int k1 = w.keyPath[junctionStart];
    const int k2 = w.keyPath[se];
    // As in ScoreWord, but a double shows up as a repeat count, so a count on the key before the
    // stem end also rules out the junction.
    if (k1 == k2 || (IsListedKey(k1, 1) && IsListedKey(k2, 1)) ||
        w.keyRepeats[junctionStart] != 0) {
        wholeWord = 1;
    }
    if (suffix != nullptr && suffix->junctionTestValue > 0 && suffix->lastKey != k2 &&
        (suffix->lastKey == k1 || (IsListedKey(k1, 1) && IsListedKey(suffix->lastKey, 1)))) {
        wholeWord = 1;
    }
    // The stem's own last key is doubled, so the junction would fall inside the pair.
    if (w.keyRepeats[se] != 0) {
        joinPos = int16_t(se + 2);
        wholeWord = 1;
    }
    if (wholeWord == 0 && w.kind != ZVWordBase::kKindDictionary &&
        w.kind != ZVWordBase::kKindCompound) {
        wholeWord = 1;
    }
    // Set when the stem is walked but the suffix has neither a positive junction test value nor a
    // second end.
    junctionNoTest = wholeWord == 0 && (suffix == nullptr ||
                                        (suffix->junctionTestValue <= 0 && suffix->secondEnd == 0))
                         ? 1
                         : 0;
    keysToMatch = workingKeyCount = int16_t(n);
    currentSlot = currentRow = currentKeyPos = 0;
    w.meanKeyDistance = 0;
    for (int i = 0; i < kWalkPositions; ++i) {
        letterKey[i] = i < n ? w.keyPath[i] : uint8_t(LetterKeyLimit());
        letterMark[i] = i < n ? w.keyRepeats[i] : 0;
        letterCost[i] = 0;
        letterBend[i] = 0;
        letterRowCount[i] = 0;
        letterSkip[i] = 0;
        letterSkipped[i] = 0;
        letterRow[i] = -1;
        letterKind[i] = 0;
        letterOnSegment[i] = 0;
        letterKeyValue[i] = 0;
        letterWeight[i] = 0;
        letterRowFactor[i] = 0;
        letterReplaced[i] = 0;
        letterCompanion[i] = 0;
        w.letterPoints[i] = 0;
    }
    skippedKeyCount = skippedListedCount = dropCount = droppedKeyCount = coveredDropCount = 0;
    extraRowCount = 0;
    for (int i = 0; i < 4; ++i) {
        keyBox[i] = suffix != nullptr ? suffix->keyBox[i] : 0;
    }
    const int rowCount = WalkRowCount();
    const ZVCIPTableRow* last = WalkRow(rowCount - 1);
    if (last != nullptr && last->m_IPType == MergedPenUp) {
        wholeWord = 1;
        if (last->groupId <= 0 && rowCount > 3) {
            last = WalkRow(rowCount - 2);
        }
    }
    lastRowReachesKey = n > 0 && GetRowKeyReach(last, w.keyPath[n - 1]) != 0 ? 1 : 0;
    penaltyTotal = 0;
    if (wholeWord != 0) {
        rowLimit = int16_t(rowCount);
        keysToMatch = int16_t(n);
        joinPos = int16_t(n + 1);
        pointLimit = uint16_t(std::max(0, GetPointCount() - 1));
    } else {
        // Here the stem up to and including its end must match. As in ScoreWord, the limits come
        // from whichever suffix ends are valid, and end B is marked valid if end A is not.
        keysToMatch = int16_t(std::min(se + 1, n));
        if (!suffix->endAValid) {
            suffix->endBValid = 1;
            rowLimit = suffix->endBRow;
            pointLimit = uint16_t(suffix->endBPointLimit);
        } else if (!suffix->endBValid) {
            rowLimit = suffix->endARow;
            pointLimit = uint16_t(suffix->endAPointLimit);
        } else {
            rowLimit = std::max(suffix->endARow, suffix->endBRow);
            pointLimit = uint16_t(std::max(suffix->endAPointLimit, suffix->endBPointLimit));
        }
    }
    BuildDoublesFromMarks(letterKey, letterMark, n);
    w.hasDoubles =
        doubleList.count > 0 && (suffix == nullptr || suffix->doublesSkipped == 0) ? 1 : 0;
    stillMatching = 1;
    stopWalk = 0;
    keyValueTotal = 0;
    weightTotal = 0;
    rowFactorTotal = bendWeightedSum = costWeightedSum = 0;
    maxKeyPos = 0;
    junctionDecided = 0;
    nextKey = uint8_t(LetterKeyLimit());
    lastDropKeyPos = -1;
    // Added to penaltyTotal before the walk, so the variant penalty counts against the budget from
    // the first step on.
    penaltyTotal += VariantPenalty(w);
    WalkLetters(word, false);
    return EndScoring(word);
}

int ZVCSearchDB::EndScoring(const ZVWord* word) {
    // Does the pruning that the entry put off. Only a word scored as given that failed before its
    // stem end passes the key position it reached; the other cases pass 0.
    if (limitFlag == 0) {
        const bool prune = scoredAsGiven != 0 && stillMatching == 0 && word != nullptr &&
                           currentKeyPos < word->stemEnd;
        HandPruneLength(prune ? currentKeyPos : 0, 0);
        limitFlag = 1;
    }
    return stillMatching != 0 ? 1 : -1;
}

// --- the walk ---

bool ZVCSearchDB::JunctionRule() {
    // Places the key position at the junction by looking ahead over the rows up to rowLimit, not
    // just at the current one. It finds the best segment and the best row for the key, uses the
    // suffix's ends to choose between them, and leaves the choice in the preset fields. False
    // means that the ordinary classifier should handle the step.
    const ZVSuffix* suffix = walkSuffix;
    const int key = step.k0;
    const bool marked = step.D0 != 0;
    const int last = std::min<int>(rowLimit, WalkRowCount() - 1);
    int segRow = -1;
    uint16_t segBest = 0xFFFF;
    int16_t segPoint = 0;
    int rowRow = -1;
    int runnerUp = -1;
    uint16_t rowBest = 0xFFFF;
    uint16_t runnerBest = 0xFFFF;
    bool exitMet = false;
    for (int r = currentRow; r <= last; ++r) {
        const ZVCIPTableRow* row = WalkRow(r);
        if (row == nullptr) {
            continue;
        }
        int16_t point = 0;
        // Row 0 has no segment before it, so null is passed instead of a row. A reach of 0 means
        // out of reach; among the others the smaller one wins.
        const uint16_t reach = GetSegmentKeyPoint(r > 0 ? row : nullptr, key, pointLimit, &point);
        // Once a segment is found, an Exit row makes the search start afresh: the next non-Exit
        // row in reach replaces the earlier choice even if its reach is larger. With reaches 30,
        // then an Exit row out of reach, then 45, the segment with 45 is kept.
        if (row->m_IPType == Exit && segRow >= 0) {
            exitMet = true;
        }
        if (reach != 0 && point < int(pointLimit) &&
            (reach < segBest || (exitMet && row->m_IPType != Exit))) {
            segRow = r;
            segBest = reach;
            segPoint = point;
            exitMet = false;
        }
        const uint16_t rowReach = GetRowKeyReach(row, key);
        // Rows that belong to a double are open only to a doubled key, and the row's point must
        // lie before the limit.
        if (rowReach != 0 && rowReach < rowBest && row->midIndex < int(pointLimit) &&
            (row->m_IPType != DoubleMember || marked)) {
            // The runner-up is the best row that was displaced, not the second smallest reach. For
            // reaches 40, 25, 30 the best is 25 and the runner-up 40; the later 30 is not kept.
            if (rowRow >= 0 && rowBest < runnerBest) {
                runnerUp = rowRow;
                runnerBest = rowBest;
            }
            rowRow = r;
            rowBest = rowReach;
        }
    }
    const ZVCIPTableRow* rowMatch = WalkRow(rowRow);
    const ZVCIPTableRow* runnerMatch = WalkRow(runnerUp);
    // Does the trace from one point to the other run the way the current key leads to the next?
    auto heads = [&](int from, int to) {
        ZVPoint p1;
        ZVPoint p2;
        CopyPoint(p1, from);
        CopyPoint(p2, to);
        float f = 1;
        return TestKeyDirection(step.k0, step.k1, step.k2, false, false, p1, p2, from, to, &f,
                                nullptr, 0, 0, 0, 0, false);
    };
    int chosen = -1;
    bool onSegment = false;
    if (rowMatch != nullptr && segRow >= 0) {
        const bool aValid = suffix != nullptr && suffix->endAValid != 0;
        const bool bValid = suffix != nullptr && suffix->endBValid != 0;
        const int aPoint = aValid ? suffix->endAPoint : 0;
        // The best row is the suffix's end A itself. A displaced runner-up is then preferred, and
        // without one the directions of the trace have to decide.
        if (aValid && rowMatch->midIndex == aPoint) {
            if (runnerMatch != nullptr) {
                chosen = runnerUp;
            } else if (bValid) {
                const bool t1 = heads(segPoint, aPoint);
                const bool t2 = heads(rowMatch->midIndex, suffix->endBPoint);
                const bool t3 = heads(segPoint, suffix->endBPoint);
                // t1 runs from the segment to end A, t2 from the row to end B, t3 from the segment
                // to end B. Here the directions do not settle the choice, so closeness does;
                // below, t1 alone picks the segment and t2 alone the row. If none holds, chosen
                // stays -1 and the key is treated as having no place.
                if ((t1 && t2) || t3) {
                    junctionDecided = 1;
                    bool rowWins;
                    if (rowRow == currentRow) {
                        // On the current row, the row wins only if the key is in reach of both
                        // this row and the next and closer to this one.
                        rowWins = step.R0C != 0 && step.R0N1 != 0 && step.R0C < step.R0N1;
                    } else {
                        // On a later row, this key must be closer than the following key. If the
                        // following key is out of reach its value is 0, the comparison fails and
                        // the segment is taken.
                        rowWins = rowBest < GetRowKeyReach(rowMatch, step.k1);
                    }
                    chosen = rowWins ? rowRow : segRow;
                    onSegment = !rowWins;
                } else if (t1) {
                    chosen = segRow;
                    onSegment = true;
                } else if (t2) {
                    chosen = rowRow;
                }
            } else {
                chosen = segRow;
                onSegment = true;
            }
        } else if (step.k1 >= LetterKeyLimit() || (aValid && heads(rowMatch->midIndex, aPoint))) {
            chosen = rowRow;
        } else if (runnerMatch != nullptr && aValid && heads(runnerMatch->midIndex, aPoint)) {
            chosen = runnerUp;
        } else {
            chosen = segRow;
            onSegment = true;
        }
    } else if (rowMatch != nullptr) {
        chosen = rowRow;
    } else if (segRow >= 0) {
        chosen = segRow;
        onSegment = true;
    }
    if (chosen < 0) {
        // No place was found, but the key is still in reach of one of the next two rows, so the
        // classifier gets its turn. If it reaches neither, the preset asks for a dropped key at
        // the current row.
        if (step.R0N1 != 0 || step.R0N2 != 0) {
            return false;
        }
        presetKind = kKindDoubleSkip;
        presetRow = currentRow;
        return true;
    }
    const ZVCIPTableRow* at = WalkRow(chosen);
    if (onSegment) {
        presetReach = segBest;
        presetDistance = GetSegmentKeyDistance(at, key);
        presetPoint = segPoint;
    } else {
        presetReach = GetRowKeyReach(at, key);
        presetDistance = GetRowKeyDistance(at, key);
        presetPoint = at != nullptr ? at->midIndex : 0;
    }
    // The double kinds are chosen for a marked key; RecordStep rejects the word if no double is
    // pending when it meets one.
    presetKind = int16_t(onSegment ? (marked ? kKindDoubleSegment : kKindSegmentBefore)
                                   : (marked ? kKindDoubleRow : kKindRow));
    // This may lie ahead of the current row. WalkLetters passes the rows between one by one and
    // keeps the preset until it gets there.
    presetRow = int16_t(chosen);
    return true;
}

// Once per walk, the key position after the junction goes to the suffix's own end.
bool ZVCSearchDB::PostJunctionRule() {
    const ZVSuffix* suffix = walkSuffix;
    // Set before any test can return, so the rule is tried once even if it finds no usable end.
    postJunctionDone = 1;
    if (suffix == nullptr) {
        return false;
    }
    // End A is tried before end B. An end behind the current row is refused, because the walk does
    // not go back over rows.
    if (suffix->endAValid != 0 && suffix->endARow >= currentRow) {
        presetKind = kKindRow;
        presetRow = suffix->endARow;
        presetPoint = suffix->endAPoint;
    } else if (suffix->endBValid != 0 && suffix->endBRow >= currentRow) {
        presetKind = kKindSegmentBefore;
        presetRow = suffix->endBRow;
        presetPoint = suffix->endBPoint;
    } else {
        return false;
    }
    const ZVCIPTableRow* at = WalkRow(presetRow);
    presetReach =
        presetKind == kKindRow ? GetRowKeyReach(at, step.k0) : GetSegmentKeyReach(at, step.k0, 0);
    presetDistance = presetKind == kKindRow ? GetRowKeyDistance(at, step.k0)
                                            : GetSegmentKeyDistance(at, step.k0);
    return true;
}

// The classifier turned a preset down: when the preset's place is much weaker than the key
// position two back, the previous key position may belong there instead.
void ZVCSearchDB::StepBackFromPreset(int16_t* points) {
    const int e = currentSlot;
    // Looks two positions back, so it needs at least three taken key positions and a slot from 2
    // up within the arrays.
    if (currentKeyPos < 3 || e < 2 || e >= kWalkPositions) {
        return;
    }
    // Goes on when the preset's reach or its distance is under half of what was recorded two
    // positions back: against 100, a value of 49 passes and 50 does not. A recorded 0 does not
    // pass.
    if (!(2u * presetReach < letterWeight[e - 2] ||
          (Valid(presetDistance) && 2 * int(presetDistance) < letterKeyValue[e - 2]))) {
        return;
    }
    const int from = points[e - 1];
    const int to = presetPoint;
    ZVPoint p1;
    ZVPoint p2;
    CopyPoint(p1, from);
    CopyPoint(p2, to);
    float factor = 1;
    // The trace from the previous position's point to the preset's point must also run the way the
    // previous key leads to this one.
    if (!SegmentFactor(letterKey[e - 1], step.k0, step.k1, false, false, false, p1, p2, from, to,
                       p1, p2, from, to, &factor, 0, 0, 0, 0, false)) {
        return;
    }
    // Gives the current position back and moves the previous one to the preset's point. With the
    // kind changed to a double skip, RecordStep goes on to drop keys instead of recording a
    // placement.
    --currentKeyPos;
    currentSlot = int16_t(e - 1);
    matchKind = kKindDoubleSkip;
    points[e - 1] = int16_t(to);
    walkEndPoint = int16_t(to);
}

// Turns matchKind into the letter arrays and into the flags the loop acts on next: advanceRow
// (leave the current row), stepPlaced (the key position is used up) and endReached (the last key
// to match is placed). It may reject the word, so the caller has to test stopWalk afterwards.
void ZVCSearchDB::RecordStep(ZVWord* word, bool single) {
    const int e = std::clamp<int>(currentSlot, 0, kWalkPositions - 1);
    const int key = step.k0;
    const ZVCIPTableRow* row = rowCurrent;
    letterKind[e] = matchKind;
    letterOnSegment[e] = 0;
    auto asRow = [&](bool averaging) {
        uint16_t d = GetRowKeyDistance(row, key);
        const uint16_t v = GetSegmentKeyDistance(rowPrevious, key);
        if (averaging && Valid(v) && Valid(d)) {
            // The segment counts twice as much as the row: a row distance of 30 and a segment
            // distance of 15 give (30 + 30) / 3 = 20. Both must be valid, or the sentinel would
            // enter the mean.
            d = uint16_t((d + 2 * v) / 3);
        }
        letterKeyValue[e] = Valid(d) ? d : 0;
        letterWeight[e] = GetRowKeyReach(row, key);
        letterBend[e] = stepBend;
        letterRowFactor[e] = row != nullptr ? row->weight : 0;
    };
    auto asSegment = [&](const ZVCIPTableRow* on) {
        const uint16_t d = GetSegmentKeyDistance(on, key);
        letterKeyValue[e] = Valid(d) ? d : 0;
        letterWeight[e] = GetSegmentKeyReach(on, key, 0);
        letterBend[e] = stepBend;
        letterRowFactor[e] = GetSegmentKeyFactor(on, key);
        letterOnSegment[e] = 1;
    };
    auto passRow = [&] {
        if (RowFlagA(row) != 0) {
            ++letterRowCount[e];
        }
        // DoubleMember and Implied rows do not mark the position. A marked position's step cost
        // goes into skippedRowCost, which FinishWalk charges again for words of up to four keys.
        if (row != nullptr && row->m_IPType != DoubleMember && row->m_IPType != Implied) {
            letterSkipped[e] = 1;
        }
    };
    // A single-section doubled key: its twins take the same place.
    auto fillTwins = [&] {
        if (!single || step.D0 == 0) {
            return;
        }
        // For keys A B B C placed at slot 1, slot 2 is filled and currentKeyPos becomes at least
        // 3, so the twin is not looked for on the trace. Its weight of 0 keeps it out of the
        // weight and bend sums, while its row factor of 1 still counts.
        int i = e + 1;
        while (i < workingKeyCount && i < kWalkPositions && letterKey[i] == letterKey[e]) {
            letterRow[i] = letterRow[e];
            letterRowFactor[i] = 1;
            letterBend[i] = 1;
            letterWeight[i] = 0;
            letterKeyValue[i] = 0;
            ++i;
        }
        currentKeyPos = int16_t(std::max<int>(currentKeyPos, i));
    };
    const bool pending = doubleList.cursor > 0 || (single && step.D0 != 0);
    switch (matchKind) {
        case kKindNone:
            // The row is left but the key position is not used up; WalkLetters hands it back so
            // that the same key is tried on the next row.
            advanceRow = 1;
            passRow();
            stepPlaced = 0;
            endReached = 0;
            break;
        case kKindRow:
            asRow(segmentAveraging != 0);
            advanceRow = 1;
            endReached = step.Last;
            break;
        case kKindSegmentBefore:
            asSegment(rowPrevious);
            if (currentRow > 0) {
                letterRow[e] = int16_t(currentRow - 1);
            }
            // The key lies on the segment leading to the current row, so the row stays available
            // for the next key.
            advanceRow = 0;
            endReached = step.Last;
            break;
        case kKindSegmentAfter:
            asSegment(rowNext);
            advanceRow = 1;
            // Going on to the next row's segment leaves the current row without a key, so it is
            // counted as passed.
            passRow();
            endReached = step.Last;
            break;
        case kKindRowPair: {
            asRow(false);
            letterRow[e] = currentRow;
            // Two neighbouring keys share this row. The second takes the next slot, and
            // currentSlot and currentKeyPos move on so that the walk continues behind both.
            const int f = std::min(e + 1, kWalkPositions - 1);
            const uint16_t d = GetRowKeyDistance(row, step.k1);
            letterKeyValue[f] = Valid(d) ? d : 0;
            letterWeight[f] = GetRowKeyReach(row, step.k1);
            letterRowFactor[f] = row != nullptr ? row->weight : 0;
            letterBend[f] = kSecondPairBend;
            letterRow[f] = currentRow;
            letterKind[f] = matchKind;
            // Worked out from the second key: with keysToMatch = 5 and e = 3, f is 4 and the end
            // is reached.
            endReached = f + 1 == keysToMatch ? 1 : 0;
            currentSlot = int16_t(f);
            currentKeyPos = int16_t(f + 1);
            advanceRow = 1;
            break;
        }
        case kKindDoubleRow:
        case kKindDoubleSegment:
        case kKindRowSkip:
            // A double kind needs a double up to this position or, in a single-section word, a
            // doubled current key. Otherwise the placement has no basis and the word is rejected.
            if (!pending) {
                RejectWord(0);
                return;
            }
            if (matchKind == kKindDoubleRow) {
                asRow(false);
                advanceRow = 1;
            } else if (matchKind == kKindDoubleSegment) {
                asSegment(rowPrevious);
                letterRow[e] = int16_t(currentRow > 0 ? currentRow - 1 : 0);
                advanceRow = 0;
            } else {
                currentRow = int16_t(currentRow + rowSkipCount);
                // The row window must follow the new currentRow before the centroid and the flags
                // are worked out.
                SetRowWindow();
                if (e + 1 < kWalkPositions) {
                    letterRow[e + 1] = currentRow;
                }
                word->hasDoubles = 0;
                KeyRunCentroid(key, currentRow, rowSkipCount, false);
                // The weight is seven times the centroid's keyboard distance because the row
                // factor recorded here is 7; their quotient stays on the same scale as for other
                // placements.
                letterWeight[e] = 7u * centroidKeyboardDistance;
                letterKeyValue[e] = centroidDistance;
                letterRowFactor[e] = kRowSkipFactor;
                letterBend[e] = stepBend;
                advanceRow = 1;
            }
            fillTwins();
            // Must follow fillTwins, which can move currentKeyPos to the end by itself.
            endReached = currentKeyPos >= keysToMatch ? 1 : 0;
            break;
        case kKindDoubleSkip: {
            int swap = 0;
            int pass = 0;
            const int found = FindSkippedDouble(&swap, &pass, workingKeyCount);
            // The skipped double is at this position or next to it, so an earlier skip may be what
            // has to be dropped now. That skip is taken back first, together with its listed
            // count; otherwise the same key would be charged both as skipped and as dropped.
            if (found != 0 && (recoveryFirst == e || (swap != 0 && recoveryFirst == e - 1) ||
                               (pass != 0 && recoveryFirst == e + 1))) {
                const int f = recoveryFirst;
                if (skippedKeyCount < 1 || f < 0 || letterSkip[f] == 0) {
                    RejectWord(0);
                    return;
                }
                --skippedKeyCount;
                letterSkip[f] = 0;
                if (skippedListedCount > 0 && IsListedKey(letterKey[f], 1)) {
                    --skippedListedCount;
                }
            } else {
                recoveryFirst = int16_t(e);
            }
            recoverySecond = int16_t(e);
            const int dropped = DropKeys(e, recoveryFirst);
            if (stopWalk != 0 || dropped < 1) {
                return;
            }
            float sum = 0;
            int16_t count = 0;
            // Dropping keys changes what the earlier placements stand for, so the walk backtracks
            // by the number dropped before it goes on.
            BackTrack(dropped, word->letterPoints, &sum, &count);
            stepPlaced = 1;
            break;
        }
        default:
            if (IsRecoveryKind(matchKind)) {
                float sum = 0;
                int16_t count = 0;
                const int code = RecoverKeyPosition(word->letterPoints, pointLimit, &sum, &count);
                if (stopWalk != 0) {
                    return;
                }
                // Nothing was recovered: the step becomes an ordinary passed row and the key is
                // tried again on the next one.
                if (code == 0) {
                    matchKind = kKindNone;
                    advanceRow = 1;
                    passRow();
                    stepPlaced = 0;
                    endReached = 0;
                } else {
                    stepPlaced = 1;
                    // The recovery ran up to or past the stem's end, so the junction can no longer
                    // be tested. The rest is walked as a whole word with the limits opened to the
                    // full trace.
                    if (wholeWord == 0 && recoveryEnd >= keysToMatch) {
                        wholeWord = 1;
                        keysToMatch = workingKeyCount;
                        joinPos = int16_t(workingKeyCount + 1);
                        rowLimit = int16_t(WalkRowCount());
                        pointLimit = uint16_t(std::max(0, GetPointCount() - 1));
                    }
                }
            }
            break;
    }
    // Only ordinary placements move walkEndPoint. AssembleScore compares it with the last flagged
    // point to raise the score of a walk that ends early.
    if (stepPlaced != 0 && matchKind != kKindNone && !IsRecoveryKind(matchKind) &&
        matchKind != kKindDoubleSkip) {
        walkEndPoint = word->letterPoints[currentSlot];
    }
}

// Runs until the keys or the rows are used up or stopWalk is set. A turn takes one key position,
// asks the junction rules for a preset, otherwise classifies, records, charges the cost and then
// moves the row or gives the key back. The order matters: RecordStep sets the flags that the cost,
// give-back and junction parts read.
int ZVCSearchDB::WalkLetters(ZVWord* word, bool single) {
    const int rowCount = WalkRowCount();
    int16_t* points = word->letterPoints;
    currentSlot = currentRow = currentKeyPos = 0;
    maxKeyPos = 0;
    SetRowWindow();
    // -1 means that no preset is waiting; kind 0 is a real kind and cannot serve for that.
    presetKind = -1;
    postJunctionDone = 0;
    endReached = 0;
    walkEndPoint = 0;
    savedKey = uint8_t(LetterKeyLimit());
    committed = ZVPlacement();
    alternativeKind = 0;
    segmentCommitted = 0;
    rowSkipCount = 0;
    stepCounter = 0;
    markedRowIndex = 0;
    // These sums are built in FinishWalk and start from 0. penaltyTotal is left out on purpose: it
    // already holds the variant penalty and, for a stem, what the entry added.
    keyValueTotal = 0;
    weightTotal = 0;
    rowFactorTotal = bendWeightedSum = costWeightedSum = 0;
    gapDistance = 0;
    gapWeight = 0;
    while (currentKeyPos < keysToMatch && currentRow < rowCount && stopWalk == 0) {
        if (single) {
            TakeKeyPositionSingle(workingKeyCount, workingKeyCount, 0, true);
        } else {
            TakeKeyPosition(0);
        }
        maxKeyPos = std::max(maxKeyPos, currentKeyPos);
        SeekDouble(currentKeyPos);  // the doubles up to the key position taken
        bool classify = presetKind < 0;
        if (presetKind < 0 && wholeWord == 0 && joinPos >= 1 && joinPos < workingKeyCount &&
            currentSlot == joinPos && rowLimit >= currentRow) {
            classify = !JunctionRule();
        } else if (presetKind < 0 && postJunctionDone == 0 && wholeWord == 0 &&
                   currentKeyPos == joinPos + 1) {
            classify = !PostJunctionRule();
        }
        bool passedByPreset = false;
        if (!classify) {
            // The preset lies on another row, so this one is passed and the preset kept. With the
            // preset on row 6 and the walk on row 4, rows 4 and 5 are charged as passed and the
            // preset is applied at 6.
            if (presetRow != currentRow) {
                matchKind = kKindNone;
                passedByPreset = true;
                followedPreset = 1;
            } else {
                matchKind = presetKind;
                presetKind = -1;
                if (matchKind != kKindDoubleSkip) {
                    const int kept = matchKind;
                    markedRowIndex = 0;
                    // The classifier checks the preset and may change matchKind. Any change other
                    // than to kind 14 leads to the attempt to step back.
                    ClassifyStep(points, pointLimit, false);
                    if (matchKind != kept && matchKind != 14) {
                        StepBackFromPreset(points);
                    }
                    // The key right after a drop was placed as the preset said, so the drop counts
                    // as covered and costs 1.25 instead of 1.5 in FinishWalk. Clearing
                    // lastDropKeyPos keeps one drop from being covered twice.
                    if (matchKind == kept && (followedPreset != 0 || markedRowIndex != 0) &&
                        lastDropKeyPos >= 0 && currentSlot == lastDropKeyPos + 1 &&
                        coveredDropCount < dropCount) {
                        ++coveredDropCount;
                        lastDropKeyPos = -1;
                    }
                }
                followedPreset = 0;
            }
        } else {
            ClassifyStep(points, 0, true);
        }
        if (stopWalk != 0) {
            break;
        }
        // A used or refused preset is cleared; one that is waiting for a later row must survive
        // this turn.
        if (!passedByPreset) {
            presetKind = -1;
        }
        RecordStep(word, single);
        if (stopWalk != 0) {
            break;
        }
        float out = 0;
        const float cost = StepCost(rowCurrent, matchKind, advanceRow, &extraRowCount, &out, false);
        letterCost[currentSlot] += cost;
        penaltyTotal += cost;
        // Reaching the budget is enough to reject, so a hopeless word ends early without walking
        // the remaining rows.
        if (penaltyBudget <= penaltyTotal) {
            RejectWord(0);
            break;
        }
        // The key was not placed, so the take at the top of the loop is undone, along with the
        // double it had counted.
        if (stepPlaced == 0) {
            --currentKeyPos;
            if (letterMark[currentSlot] != 0 && doubleList.cursor > 0) {
                --doubleList.cursor;
            }
        }
        if (endReached != 0 && wholeWord == 0) {
            const ZVSuffix* suffix = walkSuffix;
            const int at = points[currentSlot];
            // The stem's last point must be exactly one of the suffix's valid ends. stopWalk then
            // ends the loop as a success, as stillMatching is untouched.
            if (suffix != nullptr && ((suffix->endAValid != 0 && at == suffix->endAPoint) ||
                                      (suffix->endBValid != 0 && at == suffix->endBPoint))) {
                stopWalk = 1;
                // Moves past the used row first, since FinishWalk charges the rows from currentRow
                // on as passed.
                if (advanceRow != 0) {
                    ++currentRow;
                }
                break;
            }
            // The stem does not meet its suffix: the whole word is walked.
            wholeWord = 1;
            if (single) {
                RemoveSuffixTotals();
            }
            // A skip accepted while reading the stem cannot be carried over to the whole-word
            // reading.
            if (skippedKeyCount != 0) {
                RejectWord(0);
                break;
            }
            const int n = std::clamp<int>(word->pathLength, 0, kWalkPositions);
            const int count = std::clamp<int>(n - (single ? droppedKeyCount : dropCount), 0, n);
            // Restores the word's own keys from the end down to the first position not yet walked.
            // With eight keys and one dropped, count is 7, so slot 6 gets key 7 and slot 5 key 6.
            // Positions already walked keep their keys.
            for (int j = 0; count - 1 - j >= currentKeyPos; ++j) {
                letterKey[count - 1 - j] = word->keyPath[n - 1 - j];
                letterMark[count - 1 - j] = single ? 0 : word->keyRepeats[n - 1 - j];
            }
            keysToMatch = workingKeyCount = int16_t(count);
            joinPos = int16_t(count + 1);
            if (single) {
                // The tail has changed, so the doubles are rebuilt and the cursor set again before
                // the next key is taken.
                BuildDoublesFromText(letterKey, count, true);
            } else {
                BuildDoublesFromMarks(letterKey, letterMark, count);
            }
            SeekDouble(currentKeyPos);
            rowLimit = int16_t(rowCount);
            pointLimit = uint16_t(std::max(0, GetPointCount() - 1));
            // The end reached was the stem's, not the word's; left at 1, it would let FinishWalk
            // accept an incomplete walk.
            endReached = 0;
        }
        if (advanceRow != 0) {
            ++currentRow;
            SetRowWindow();
        }
    }
    if (stillMatching == 0) {
        return -1;
    }
    return FinishWalk(word, single);
}

// --- after the walk ---

int ZVCSearchDB::FinishWalk(ZVWord* word, bool single) {
    ZVWord& w = *word;
    const int rowCount = WalkRowCount();
    auto stop = [&] {
        if (single) {
            RejectWord(0);
        } else {
            StopScoring();
        }
        return -1;
    };
    // Also covers a walk that ran out of rows before its last key was placed.
    if (endReached == 0 || stillMatching == 0) {
        RejectWord(0);
        return -1;
    }
    ZVSuffix* suffix = wholeWord == 0 ? walkSuffix : nullptr;
    int endUsed = 0;
    int lastRow = rowCount;
    if (suffix != nullptr) {
        // The single-section entry added these totals before its walk; adding them here as well
        // would count them twice.
        if (!single) {
            AddSuffixTotals();
        }
        // Finds out which suffix end the stem landed on. endUsed then selects that end's penalty,
        // bends and extra rows further down.
        const int at = w.letterPoints[std::max(0, keysToMatch - 1)];
        if (suffix->endAValid != 0 && at == suffix->endAPoint) {
            endUsed = 0;
            lastRow = suffix->endARow;
        } else if (suffix->endBValid != 0 && at == suffix->endBPoint) {
            endUsed = 1;
            lastRow = suffix->endBRow;
        } else {
            return stop();
        }
        walkEndPoint = int16_t(endUsed == 0 ? suffix->endAPoint : suffix->endBPoint);
    }
    float tail = 0;
    int16_t counted = 0;
    // Rows between the last placed key and the suffix's row, or the end of the trace, are charged
    // as passed rows. The budget is tested with the running tail, so a long rest stops early.
    for (int r = currentRow; r < std::min(lastRow, rowCount); ++r) {
        float out = 0;
        tail += StepCost(WalkRow(r), kKindNone, 1, &counted, &out, false);
        if (penaltyBudget <= penaltyTotal + tail) {
            return stop();
        }
    }
    penaltyTotal += tail;
    extraRowCount = int16_t(extraRowCount + counted);

    // Keeps the count of unlisted skips in the next line from going negative.
    skippedListedCount = std::min(skippedListedCount, skippedKeyCount);
    // A listed skip costs 0.5, another skip 1.25, a dropped key 1.5 and a covered drop 1.25. Two
    // skips with one listed, plus one uncovered drop, give 0.5 + 1.25 + 1.5 = 3.25.
    const float u =
        0.5f * float(skippedListedCount) + 1.25f * float(skippedKeyCount - skippedListedCount) +
        1.5f * float(droppedKeyCount - coveredDropCount) + 1.25f * float(coveredDropCount);
    unmatchedCount = u;
    if (u > unmatchedLimit) {
        return stop();
    }

    const int n = std::clamp<int>(w.pathLength, 0, kWalkPositions);
    const int m = std::clamp<int>(keysToMatch, 0, kWalkPositions);
    // Neutral values: outside rescoring no bends are measured, and both stay 1 as factors of the
    // score.
    meanDetour = paddedDetour = 1.0f;
    if (rescoringMode != 0) {
        // Each stretch between matched points should run the way its keys lead; its factor is
        // the key position's bend. A stretch that leaves its keys' way costs a fixed bend: the
        // first scoring placed every key, so the word stays, at a price.
        const int none = LetterKeyLimit();
        for (int k = 1; k < m; ++k) {
            const int from = w.letterPoints[k - 1];
            const int to = w.letterPoints[k];
            int next = 0;
            int keyC = none;
            // The direction test also wants the point and key that follow. At the stem's end these
            // come from the suffix, while at the word's end there is no next point or key.
            if (k + 1 < m) {
                next = w.letterPoints[k + 1];
                keyC = letterKey[k + 1];
            } else if (suffix != nullptr) {
                next = walkEndPoint;
                keyC = k + 1 < workingKeyCount ? letterKey[k + 1] : none;
            }
            ZVPoint p1;
            ZVPoint p2;
            CopyPoint(p1, from);
            CopyPoint(p2, to);
            float factor = 1;
            const bool held =
                SegmentFactor(letterKey[k - 1], letterKey[k], keyC, false, true, false, p1, p2,
                              from, to, p1, p2, from, to, &factor, next, 0, 0, 0, true);
            // A stretch that runs backwards is no reading of the word at all.
            if (!held && !IsNotAfterInWalk(from, to)) {
                stillMatching = 0;
                return -1;
            }
            letterBend[k] = held ? factor : zorvo::search::kUnheldSegmentBend;
        }
        float sum = 0;
        int count = 0;
        for (int k = 1; k < m; ++k) {
            // Twins and other positions without weight have no stretch of their own and would
            // distort the mean.
            if (letterWeight[k] == 0 || letterBend[k] <= 0) {
                continue;
            }
            float bend = letterBend[k];
            // A key on a segment has its bend measured again with the following point, looking
            // past one position without weight, such as a twin.
            if (letterOnSegment[k] != 0 && k + 1 < m) {
                int next = k + 1;
                if (letterWeight[next] == 0 && next + 1 < m) {
                    ++next;
                }
                bend = DetourFactor(w.letterPoints, k, next, bend);
            }
            bend = std::min(bend, kMaxBend);
            letterBend[k] = bend;
            sum += bend;
            ++count;
        }
        if (suffix != nullptr) {
            sum += suffix->endDetourSum[endUsed];
            count += suffix->detourCount;
        }
        // No usable bend was found. The fallback means are taken only with at least two flagged
        // rows; otherwise both stay 1.
        if (count == 0 || sum < 1.0f) {
            if (flaggedRowCount >= 2) {
                meanDetour = kNoDetourMean;
                paddedDetour = kNoDetourPadded;
            }
        } else {
            meanDetour = sum / float(count);
            // Stretches without a bend count as 1.75 each. With n = 5, count = 2 and sum = 3 the
            // mean is 1.5, and the padded mean is (3 + 2 * 1.75) / 4 = 1.625.
            paddedDetour = count < n - 1
                               ? (sum + kNoDetourMean * float(n - count - 1)) / float(n - 1)
                               : sum / float(count);
        }
    }

    skippedRowCost = 0;
    for (int i = 0; i < m; ++i) {
        if (letterSkipped[i] != 0) {
            skippedRowCost += letterCost[i];
        }
        keyValueTotal += letterKeyValue[i];
        rowFactorTotal += letterRowFactor[i];
        const uint32_t weight = letterWeight[i];
        if (weight != 0) {
            weightTotal += weight;
            if (rescoringMode != 0) {
                // A weighted position without a bend takes the mean, so its weight still counts.
                bendWeightedSum += float(weight) * (letterBend[i] > 0 ? letterBend[i] : meanDetour);
            }
            if (letterCost[i] > 0) {
                // The cap keeps a position that gathered the cost of many passed rows from
                // dominating the sum.
                costWeightedSum += std::min(letterCost[i], kMaxStepCostWeight) * float(weight);
            }
        }
    }
    if (suffix == nullptr) {
        penaltyTotal += u;
    } else {
        // The loop above covered only the positions up to the stem's end; the suffix's stored sums
        // complete the word.
        keyValueTotal += suffix->keyValueTotal;
        costWeightedSum += suffix->costWeightedSum;
        if (rescoringMode != 0) {
            bendWeightedSum += suffix->endBendSum[endUsed];
        }
        weightTotal += suffix->weightTotal;
        rowFactorTotal += suffix->rowFactorTotal;
        penaltyTotal += u + suffix->endPenalty[endUsed];
        if (suffix->endExtraRowFlag[endUsed] != 0) {
            extraRowCount = int16_t(extraRowCount + suffix->endExtraRows[endUsed]);
        }
    }

    const int K = zorvo::search::GapKeyUnit(GetKeyboardBounds().keyHeight8);
    // Each covered drop takes one extra row out of the charge, as it is charged itself through C.
    const int E = std::max(0, extraRowCount - coveredDropCount);
    const int D = std::max(0, droppedKeyCount - coveredDropCount);
    const int C = coveredDropCount;
    const int S = skippedKeyCount - skippedListedCount;
    // Multiplied before the division, so K = 1 gives 21. For K = 3, T is 64, and one extra row
    // with one unlisted skip gives a gap distance of 114 + 64 = 178 and a gap weight of 10.
    const int T = 64 * K / 3;
    gapDistance = 38 * K * E + T * S + 44 * K * (C + D);
    gapWeight = 5.0f * float(D + E + C + S);
    costWeightedSum += kGapCostFactor * float(44 * K * D + 38 * K * E + 44 * K * C + T * S);

    // Must run before AssembleScore, because it adds to penaltyTotal.
    ApplyCapitalMarks(word, single);

    if (n <= 4) {
        // In longer words listed skips add no gap distance. Here they add 32K/3, half of what an
        // unlisted skip costs.
        if (skippedListedCount != 0) {
            gapDistance += skippedListedCount * (32 * K / 3);
            gapWeight += 5.0f * float(skippedListedCount);
            costWeightedSum += float(skippedListedCount) * float(T) * kGapCostFactor;
        }
        penaltyTotal += 0.5f * skippedRowCost + 0.5f * u;
        // Words of up to four keys have little evidence, so their gaps weigh more. The gap
        // distance grows by the factor as well: 178 with f = 1.5 becomes 178 + 89 = 267.
        const float f = n == 4 ? 1.5f : 1.75f;
        gapWeight *= f;
        costWeightedSum *= f;
        gapDistance += int32_t(float(gapDistance) * (f - 1.0f));
    }
    return AssembleScore(word, single);
}

// Charges for capital marks that fall inside the word. Each mark is matched by trace point to the
// key position whose stretch holds it, and that position is then converted to a letter index.
// Marks on the first letter alone cost nothing; the penalty depends on how many others there are
// and where the last one lies.
void ZVCSearchDB::ApplyCapitalMarks(ZVWord* word, bool single) {
    ZVWord& w = *word;
    w.capitalMarks = 0;
    const int letters = w.letters.GetLength();
    if (markAllCaps != 0) {
        return;
    }
    if ((markCount == 0 && markFirstLetter == 0) || letters == 0) {
        return;
    }
    const int n = std::clamp<int>(w.pathLength, 0, kWalkPositions);
    // A stem walk leaves the points behind the stem unset, so the suffix's points are copied
    // there. Without them, marks over the ending could not be assigned.
    if (wholeWord == 0 && walkSuffix != nullptr) {
        const int s = std::clamp<int>(walkSuffix->pathLength, 0, n);
        for (int i = 0; i < s && keysToMatch + i < n; ++i) {
            w.letterPoints[keysToMatch + i] = walkSuffix->letterPoints[i];
        }
    }
    if (n < kWalkPositions) {
        w.letterPoints[n] = 0;
    }
    bool first = markFirstLetter != 0;
    int c = 0;
    int lastLetter = -1;
    int apostrophes = 0;
    const int extraApostrophes = letters - n;
    bool apostropheHere = false;
    for (int k = 0; k < n; ++k) {
        apostropheHere = false;
        // In "don't" five letters stand against four keys, so one apostrophe is expected. At k = 3
        // the letter is the apostrophe, the shift becomes 1 and the key stands for letter 4, the
        // t.
        if (single && apostrophes < extraApostrophes && k + apostrophes < letters &&
            w.letters.GetAt(k + apostrophes) == '\'') {
            ++apostrophes;
            apostropheHere = true;
        }
        const int from = w.letterPoints[k];
        const int to = k + 1 < n ? w.letterPoints[k + 1] : 0;
        for (int i = 0; i < std::min<int>(markCount, ZVCIPTable::kMaxCapitalMarks); ++i) {
            const int point = marks[i].firstPoint;
            // A position owns the points from its own up to, but not including, the next one's. A
            // next point of 0 means there is no upper bound.
            if (point < from || (to != 0 && point >= to)) {
                continue;
            }
            // The letters a key position stands for: its doubled letters (two sections) or the
            // apostrophes met so far (one section).
            int letter = k + apostrophes;
            if (!single) {
                // Repeats on earlier keys push the letter index on: for h, e, l, o with one repeat
                // on l, position 3 stands for letter 4.
                for (int j = 0; j < k; ++j) {
                    letter += letterMark[j];
                }
            }
            letter = std::min(letter, letters - 1);
            // A word that starts with a doubled key may have its mark land on the twin; it still
            // counts as a first-letter mark.
            if (single && letter == 1 && n > 1 && w.keyPath[0] == w.keyPath[1]) {
                letter = 0;
            }
            if (letter == 0) {
                first = true;
            } else if (single ? !apostropheHere
                              : !(lastDropKeyPos >= 0 && k == lastDropKeyPos + 1)) {
                ++c;
                lastLetter = letter;
            }
        }
    }
    if (c == 0) {
        return;
    }
    float penalty = 0;
    w.capitalMarks = 1;
    if (first) {
        // With a capital first letter, one more mark or marks on nearly all letters cost little,
        // and what lies between costs 1. In a six-letter word one or five further marks cost 0.2,
        // three cost 1.
        penalty = c == 1 || c >= letters - 1 ? 0.2f : 1.0f;
    } else if (c == 1) {
        // A single mark inside the word is cheapest on the last letter; elsewhere strictMarks
        // raises it from 0.75 to 5.
        penalty = lastLetter >= letters - 1 ? 0.5f : (strictMarks != 0 ? 5.0f : 0.75f);
    } else {
        penalty = c == letters - 1 ? 0.75f : 1.35f;
    }
    penaltyTotal += penalty;
}

// --- the final assembly ---

int ZVCSearchDB::AssembleScore(ZVWord* word, bool single) {
    ZVWord& w = *word;
    const zorvo::search::SearchParameters& p = GetParameters();
    const int N = workingKeyCount;
    // In a single-section word the doubles appear as extra keys whose twins add no distance, so
    // they are taken out of the divisors.
    const int R = single ? doubleList.extraLetters : 0;
    float T = penaltyTotal;
    const int n = std::max(1, int(w.pathLength));
    const int rows = WalkRowCount();
    auto end = [&] {
        if (single) {
            RejectWord(0);
        } else {
            StopScoring();
        }
        return -1;
    };
    // N - R is a divisor just below and must be positive.
    if (N <= R) {
        return end();
    }
    w.meanKeyDistance = std::max(kFloor, float(uint32_t(keyValueTotal)) / float(N - R));
    totalDistanceRatio =
        std::max(kFloor, float(gapDistance + keyValueTotal) / float(dropCount + N - R));
    w.missedKeyCount = int16_t(skippedKeyCount + dropCount);
    const float B = rescoringMode != 0 ? bendWeightedSum : float(weightTotal);
    // With kFloor as the first argument, std::max also turns 0/0 into 7.5. A positive sum over 0
    // stays infinite and is caught by the finite test near the end.
    weightRatio = std::max(kFloor, B / rowFactorTotal);
    // The number of rows a word may have at no extra cost. Six keys without doubles allow 1 + 7 =
    // 8 rows, so 11 rows add 3 * 0.4 = 1.2.
    const int16_t m = int16_t(3 * doubleList.count + 1 + ((5 * n) >> 2));
    if (m < rows) {
        T += kSurplusRowPenalty * float(rows - m);
    }
    keyBoxWidth = int16_t(keyBox[1] - keyBox[0] + 1);
    keyBoxHeight = int16_t(keyBox[3] - keyBox[2] + 1);
    // The sizes include both edges, so a box with equal edges measures 1 by 1 and is not compared
    // with the trace.
    if (keyBoxWidth > 1 || keyBoxHeight > 1) {
        const int unit = GetKeyboardBounds().keyHeight8;
        float f = 0;
        // A straight trace has a box of width or area 0: divide by at least 1.
        if (keyBoxHeight == 1 && traceBoxHeight <= unit && traceRowGap <= unit / 3 &&
            std::abs(keyBox[2] - traceBoxMidY) <= unit / 3) {
            // Keys in a single line over a flat trace at about the same height are compared by
            // width alone, as an area would say little there.
            f = float(keyBoxWidth) / float(std::max<int>(1, traceBoxWidth));
        } else {
            f = float(keyBoxWidth) * float(keyBoxHeight) / std::max(1.0f, traceBoxArea);
        }
        // Only a key box at least as large as the trace's box costs something. It multiplies an
        // existing penalty; without one, a factor above 1.75 starts a new penalty, for example 2
        // gives 0.8.
        if (f >= 1.0f) {
            if (T != 0) {
                T *= f;
            } else if (f > kBoxFactorStart) {
                T = 0.4f * f;
            }
        }
    }
    w.penaltyTotal = T;
    w.droppedKeyCount = droppedKeyCount;
    w.dropCount = dropCount;
    for (int i = 0; i < 4; ++i) {
        w.dropEnds[i] = uint8_t(dropTotals[i]);
        w.dropLengths[i] = uint8_t(dropLengths[i]);
    }
    w.meanSegmentFactor = meanDetour;
    w.gapCount = int16_t(dropCount + extraRowCount - coveredDropCount);
    w.extraRowCount = extraRowCount;
    costRatio = costWeightedSum == 0
                    ? weightRatio
                    : std::max(kFloor, (costWeightedSum + B) / (rowFactorTotal + gapWeight));
    // An intermediate value; it is scaled further down by the distances, gaps and penalty before
    // it is used.
    w.distanceScore = (w.meanKeyDistance + 40.0f) * meanDetour * weightRatio;
    const int cls = std::clamp<int>(w.currentClass, 0, 7);
    const float c = paddedDetour * costRatio;
    // The class weights enter g and so pathScore. plainPathScore uses c alone and stays free of
    // them.
    float g = c * (single ? p.classWeights[cls] : p.stepWeights[cls]);
    if (w.entryFlag != 0) {
        g *= single ? p.flaggedClassWeights[cls] : p.pathWeightsB[cls];
    } else if ((single ? w.currentClass : w.storedClass) == 7) {
        g *= single ? p.class7Weight : p.class7Weight3;
    }
    w.pathScore = (totalDistanceRatio + 40.0f) * g * (1.0f + T);
    w.plainPathScore = (totalDistanceRatio + 40.0f) * c * (1.0f + T);
    const int e = walkEndPoint;
    const int E = lastFlaggedPoint;
    float q = 1;
    // The walk ended before the last flagged point, so part of the trace is unexplained. Ending at
    // 50 of 60 gives 1.2 cubed, or 1.728, on both path scores.
    if (e != 0 && e < E) {
        const float r = float(E) / float(e);
        q = r * r * r;
    }
    w.pathScore *= q;
    w.plainPathScore *= q;
    if (T == 0) {
        // A word without penalty is favoured by length: with a mean detour of 1, r is 2.2 / n, so
        // four keys give 0.55. pathScore can only be lowered by it, while plainPathScore also
        // takes an r above 1.
        const float r = float((double(meanDetour) - 1.0) * 2.0 + 1.0) * 0.55f * 4.0f / float(n);
        if (r < 1.0f) {
            w.pathScore *= r;
        }
        w.plainPathScore *= r;
    }
    const int A = single ? std::max(1, n - R) : n;
    const int Bk = single ? std::max(1, N - R) : N;
    const int Cr = std::max(1, rows - extraRowCount);
    const int D = std::max(1, n - dropCount);
    const int X = std::max(0, extraRowCount - coveredDropCount);
    // The quotient rises with lost keys and extra rows. For a two-section word with n = 6, N = 5,
    // eight rows and one uncovered extra row it is 6 * 9 / (5 * 7) = 1.54. The divisors were
    // raised to at least 1 above.
    w.distanceScore = w.distanceScore * w.meanKeyDistance * float(A * (X + rows)) / float(Bk * Cr) *
                      q * (w.meanKeyDistance + 40.0f) * w.meanSegmentFactor * (1.0f + T) * 5e-5f;
    float G = 1.0f + T;
    // More rows than remaining keys raise the penalty factor, which then enters penaltyScore
    // squared.
    if (D < rows) {
        G *= float(rows) / float(D);
    }
    w.penaltyScore = w.distanceScore * 0.005f * G * G;
    // Lower is better. plainScore has the same form with the unweighted path score, so the two
    // must be changed together.
    w.score = w.penaltyScore * w.pathScore * (w.penaltyScore + 25.0f) *
              (w.pathScore + w.distanceScore) * 0.0004f;
    w.plainScore = w.penaltyScore * w.plainPathScore * (w.penaltyScore + 25.0f) *
                   (w.plainPathScore + w.distanceScore) * 0.0004f;
    // A score the lists cannot order is no match.
    if (!std::isfinite(w.score) || !std::isfinite(w.plainScore)) {
        return end();
    }
    if (rescoringMode != 0) {
        // Dropped keys or extra rows put the word in class 0 whatever its score. The others get
        // class 1, or 2 within the limit, and only class 2 words may lower bestCost.
        if (dropCount > 0 || extraRowCount > 0) {
            w.matchClass = 0;
        } else {
            w.matchClass = 1;
            const float limit = single ? p.rowCostLimit : acceptLimit;
            if (w.score <= limit) {
                w.matchClass = 2;
                bestCost = std::min(bestCost, w.score);
            }
        }
    }
    return 1;
}
