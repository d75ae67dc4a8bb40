// The suffix scorer: a suffix entry's key positions walked over the reversed rows from the end of
// the trace, with the two far ends a continuing stem may join (A on a row, B on a segment), and
// the match condensed into the entry's cached totals, score and class.

#include <algorithm>

#include "dbm/Dbm.h"
#include "runtime/EngineServices.h"
#include "search/SearchDB.h"

namespace {

// matchKind and alternativeKind take these values after ClassifyStep. In ScoreSuffix 0 means that
// the row gave the key nothing, and a value with no case of its own in the switch goes to
// RecoverKeyPosition, so a new kind needs its own case there to avoid the recovery path.
constexpr int kKindRow = 1;
constexpr int kKindSegmentBefore = 2;
constexpr int kKindSegmentAfter = 3;
constexpr int kKindReject = 4;
constexpr int kKindRowPair = 5;
constexpr int kKindDoubleRow = 6;
constexpr int kKindDoubleSegment = 7;
constexpr int kKindRowSkip = 8;
constexpr int kKindSegmentExit = 9;
// These index the two-element arrays of end figures, and ChooseSuffixEnd returns them, which is
// why it uses -1 and not 0 for no end.
constexpr int kEndA = 0;
constexpr int kEndB = 1;
constexpr float kSingleKeyDetour = 1.25f;
// Used wherever no bend was measured: as the starting mean of both ends, for a position whose bend
// is not above 0, and for end B when its bend is below 1.
constexpr float kNoDetour = 1.75f;
constexpr float kMaxBend = 5.0f;
constexpr float kMaxStepCostWeight = 1.5f;
constexpr float kGapCostFactor = 6.25f;
constexpr float kScoreScale = 1.0e6f;
constexpr int kExitAssertLine = 8786;

// 0xFFFF becomes 0, so that such a reading adds nothing to the key value sums instead of 65535.
// Other values pass through unchanged.
uint32_t Unsigned(uint16_t v) {
    return v == 0xFFFF ? 0 : v;
}

}  // namespace

// Picks the end with the lower score and reports through endKind which ends were usable: 4 for
// both, 1 for A alone, 9 for B alone, 0 for neither. With A at 3.0 and B at 2.5 it returns B with
// kind 4, so the kind does not tell which of two usable ends won. Equal scores go to A, because B
// must be strictly lower. The return is -1 when neither is usable.
int ZVCSearchDB::ChooseSuffixEnd(bool aUsable, bool bUsable, float aScore, float bScore,
                                 int16_t* endKind) {
    int16_t kind = 0;
    int chosen = -1;
    if (aUsable && bUsable) {
        kind = 4;
        chosen = bScore < aScore ? kEndB : kEndA;
    } else if (aUsable) {
        kind = 1;
        chosen = kEndA;
    } else if (bUsable) {
        kind = 9;
        chosen = kEndB;
    }
    if (endKind != nullptr) {
        *endKind = kind;
    }
    return chosen;
}

// Works in four stages: reset the walk state and the entry's cached results, place the key
// positions on the rows, sum bends and costs up to the last position, then score the usable ends
// and file the better one. A null entry or a rejected match returns 0. A rejected entry is left
// with its old results cleared and some walk figures in it, so its score and class mean nothing
// unless the call accepts it.
int ZVCSearchDB::ScoreSuffix(ZVSuffix* suffix, int mode) {
    if (suffix == nullptr) {
        return 0;
    }
    ZVSuffix& x = *suffix;
    const zorvo::search::SearchParameters& p = GetParameters();
    // The pass number indexes the limit tables below and the path length bounds the per-position
    // arrays, so both are clamped before first use.
    const int pass = std::clamp<int>(passIndex, 0, zorvo::search::kPassCount - 1);
    const int n = std::clamp<int>(x.pathLength, 0, kWalkPositions);
    const int none = LetterKeyLimit();
    keysToMatch = workingKeyCount = int16_t(n);
    // The whole array is reset, not just the first n positions, because the arrays are members and
    // still hold the previous entry's figures. Positions past the path get the key limit as their
    // key value.
    for (int i = 0; i < kWalkPositions; ++i) {
        letterKey[i] = i < n ? x.keyPath[i] : uint8_t(none);
        letterMark[i] = secondSection && i < n ? x.keyRepeats[i] : 0;
        letterSkip[i] = 0;
        letterSkipped[i] = 0;
        letterKind[i] = 0;
        letterRowFactor[i] = 0;
        letterCost[i] = 0;
        letterBend[i] = 0;
        letterRow[i] = -1;
        letterRowCount[i] = 0;
        letterOnSegment[i] = 0;
        letterKeyValue[i] = 0;
        letterWeight[i] = 0;
        letterReplaced[i] = 0;
        letterCompanion[i] = 0;
        x.letterPoints[i] = 0;
    }
    const KeyboardBounds& bounds = GetKeyboardBounds();
    keyBox[0] = int16_t(bounds.keyboardWidth);
    keyBox[2] = int16_t(bounds.keyboardHeight);
    keyBox[1] = keyBox[3] = 0;
    scoredSuffix = suffix;
    walkSuffix = suffix;
    scoredWord = nullptr;
    limitFlag = 0;
    stopWalk = 0;
    lastDropKeyPos = -1;
    stillMatching = 1;
    recoveryFirst = recoverySecond = -1;
    recoveryEnd = 0;
    const int a = p.recoveryAllowanceByPass[pass];
    recoveryAllowance = int16_t(a);
    wholeWord = 1;
    joinPos = int16_t(n + 1);
    junctionStart = 0;
    // Must follow the loop that fills letterKey and letterMark, since the list of doubles is built
    // from them. The second section reads doubles from the stored marks, the first from the key
    // sequence itself.
    if (secondSection) {
        BuildDoublesFromMarks(letterKey, letterMark, n);
    } else {
        BuildDoublesFromText(letterKey, n, false);
    }
    x.singleKey = 0;
    x.droppedKeyCount = x.dropCount = x.coveredDropCount = 0;
    x.skippedKeyCount = x.skippedListedCount = x.gapKeyCount = x.gapRowCount = 0;
    for (int i = 0; i < 4; ++i) {
        x.dropEnds[i] = x.dropLengths[i] = 0;
        dropEnds[i] = dropLengths[i] = dropTotals[i] = 0;
    }
    x.endAValid = x.endBValid = 0;
    x.endARow = x.endBRow = x.endAPoint = x.endBPoint = 0;
    x.endAPointLimit = x.endBPointLimit = 0;
    x.keyValueTotal = 0;
    x.weightTotal = 0;
    x.costWeightedSum = x.rowFactorTotal = 0;
    x.detourCount = 0;
    x.steppedBack = 0;
    x.penaltyTotal = 0;
    x.extraRowCount = 0;
    x.shapeValue = x.pathScore = x.score = 0;
    x.endKind = 0;
    x.doublesSkipped = 0;
    x.suffixClass = 0;
    for (int e = 0; e < 2; ++e) {
        x.endBendSum[e] = x.endDetourSum[e] = x.endPenalty[e] = x.endCost[e] = 0;
        x.endExtraRows[e] = 0;
        x.endExtraRowFlag[e] = 0;
        endKeyDistance[e] = 0;
        endWeight[e] = 0;
        endRowFactor[e] = 0;
        endBend[e] = 0;
    }
    endDoubleValue = 0;
    skippedKeyCount = skippedListedCount = dropCount = droppedKeyCount = 0;
    coveredDropCount = extraRowCount = 0;
    penaltyTotal = 0;
    currentKeyPos = currentSlot = currentRow = maxKeyPos = 0;
    savedKey = uint8_t(none);
    committed = ZVPlacement();
    rowSkipCount = 0;
    stepCounter = 0;
    SetRowWindow();
    alternativeKind = 0;
    segmentCommitted = 0;

    const int rowCount = WalkRowCount();
    int16_t* points = x.letterPoints;
    // Each turn takes one key position, classifies it against the current row, charges its cost,
    // and then settles two independent questions: whether the key stays placed (stepPlaced) and
    // whether the row is used up (advanceRow). A key that was not placed is handed back and tried
    // again.
    while (currentKeyPos < keysToMatch) {
        // Running out of rows while keys remain rejects the entry. A stop request with
        // stillMatching still set leaves the loop instead, and the entry goes on to be scored.
        if (currentRow >= rowCount || stopWalk != 0) {
            if (stopWalk != 0 && stillMatching != 0) {
                break;
            }
            RejectWord(1);
            return 0;
        }
        if (secondSection) {
            TakeKeyPosition(0);
        } else {
            TakeKeyPositionSingle(n, n, 0, currentRow >= 1);
        }
        maxKeyPos = std::max(maxKeyPos, currentSlot);
        SeekDouble(currentKeyPos);
        // Remembered because a row pair or a recovery may move currentSlot on. The cost step below
        // compares the two to see whether this turn ended on the slot it took.
        const int slotTaken = currentSlot;
        ClassifyStep(points, 0, true);
        if (stopWalk != 0) {
            RejectWord(1);
            return 0;
        }
        const ZVStepWindow& w = step;
        const int k0 = w.k0;
        // End B comes from the alternative reading of the step while matchKind carries on with its
        // own, so one walk can leave both ends usable. The endBValid test keeps the first B found
        // and stops later steps from overwriting it.
        if ((alternativeKind == kKindSegmentBefore || alternativeKind == kKindDoubleSegment) &&
            w.Last != 0 && x.endBValid == 0) {
            endKeyDistance[kEndB] = int32_t(Unsigned(GetSegmentKeyDistance(rowPrevious, k0)));
            endWeight[kEndB] = w.S0P;
            endBend[kEndB] = stepBend >= 1.0f ? stepBend : kNoDetour;
            endRowFactor[kEndB] = GetSegmentKeyFactor(rowPrevious, k0);
            if (alternativeKind == kKindDoubleSegment) {
                // The value shrinks as the trace grows, with the row count held between 1 and 8: 3
                // rows give about 1.33, and 8 or more give 0.5.
                endDoubleValue = passWeightMode != 0
                                     ? 4.0f / float(std::max(1, std::min(rowCount, 8)))
                                     : passWeight[2];
            }
            // The walk counts rows from the end of the trace, so the number is turned round here.
            // The segment belongs to the previously walked row: with 10 rows and currentRow 3 the
            // result is 7. At currentRow 0 the same formula would give 10, one past the last row,
            // so 9 is used.
            x.endBRow = int16_t(currentRow == 0 ? rowCount - 1 : rowCount - currentRow);
            x.endBValid = 1;
            x.endBPointLimit = IsBeforeInWalk(alternative.index, alternative.companion[0])
                                   ? alternative.companion[0]
                                   : alternative.index;
            x.endBPoint = alternative.index;
        }
        const int e = std::clamp<int>(currentSlot, 0, kWalkPositions - 1);
        letterKind[e] = matchKind;
        // Overwrites end A at every placement, so the last placed key's figures are the ones left
        // when the walk ends. Setting them does not make A usable; that takes endAValid.
        auto setA = [&](int32_t distance, uint32_t weight, float factor, int row, int limit) {
            endKeyDistance[kEndA] = distance;
            endWeight[kEndA] = weight;
            endRowFactor[kEndA] = factor;
            endBend[kEndA] = stepBend;
            x.endARow = int16_t(row);
            x.endAPointLimit = int16_t(limit);
            x.endAPoint = points[e];
        };
        switch (matchKind) {
            case kKindRow:
            case kKindRowPair:
            case kKindDoubleRow:
            case kKindRowSkip: {
                if (matchKind == kKindRow && rowCurrent != nullptr &&
                    rowCurrent->m_IPType == Exit) {
                    ReportAssertion("SearchDB", kExitAssertLine, "ipData->m_IPType != Exit");
                }
                if (matchKind == kKindDoubleRow && doubleList.cursor <= 0 && secondSection) {
                    RejectWord(1);
                    return 0;
                }
                const uint16_t d = GetRowKeyDistance(rowCurrent, k0);
                letterKeyValue[e] = int32_t(Unsigned(d));
                letterWeight[e] = w.R0C;
                letterRowFactor[e] = rowCurrent != nullptr ? rowCurrent->weight : 0;
                letterBend[e] = stepBend;
                letterRow[e] = currentRow;
                setA(letterKeyValue[e], letterWeight[e], letterRowFactor[e],
                     rowCount - 1 - currentRow, letterCompanion[e]);
                if (matchKind == kKindRowSkip) {
                    x.doublesSkipped = 1;
                }
                // One row serves two key positions. With e at 2, position 3 gets the second key's
                // figures and a fixed bend, and the walk resumes at position 4. Moving currentSlot
                // past slotTaken also sends this turn's cost to the shared penalty rather than to
                // the ends.
                if (matchKind == kKindRowPair) {
                    const int f = std::min(e + 1, kWalkPositions - 1);
                    letterKeyValue[f] = int32_t(Unsigned(GetRowKeyDistance(rowCurrent, w.k1)));
                    letterWeight[f] = w.R1C;
                    letterRowFactor[f] = letterRowFactor[e];
                    letterBend[f] = 1.75f;
                    letterRow[f] = currentRow;
                    currentSlot = int16_t(f);
                    currentKeyPos = int16_t(f + 1);
                }
                // In the first section the equal keys that follow a double sit on the same row.
                // With equal keys at positions 1 and 2, position 2 copies the point of position 1
                // and the walk resumes at 3. The loop leaves their weight untouched, and the
                // detour sums below pass over positions whose weight is 0.
                if (!secondSection && w.D0 != 0) {
                    int i = e + 1;
                    while (i < n && letterKey[i] == letterKey[e]) {
                        letterRow[i] = currentRow;
                        letterRowFactor[i] = 1;
                        letterBend[i] = 1;
                        points[i] = points[e];
                        ++i;
                    }
                    currentKeyPos = int16_t(std::max<int>(currentKeyPos, i));
                }
                // A becomes usable here only once the last key has landed on a row.
                if (currentKeyPos >= keysToMatch) {
                    x.endAValid = 1;
                }
                advanceRow = 1;
                break;
            }
            case kKindSegmentBefore:
            case kKindSegmentExit:
            case kKindDoubleSegment:
            case kKindSegmentAfter: {
                if (matchKind == kKindDoubleSegment && doubleList.cursor <= 0 && secondSection) {
                    RejectWord(1);
                    return 0;
                }
                const bool after = matchKind == kKindSegmentAfter;
                const ZVCIPTableRow* on = after ? rowNext : rowPrevious;
                letterKeyValue[e] = int32_t(Unsigned(GetSegmentKeyDistance(on, k0)));
                letterWeight[e] = after ? w.S0N : w.S0P;
                letterBend[e] = stepBend;
                letterRowFactor[e] = GetSegmentKeyFactor(on, k0);
                letterOnSegment[e] = 1;
                if (!after && currentRow > 0) {
                    letterRow[e] = int16_t(currentRow - 1);
                }
                const int row = after ? rowCount - currentRow - 1
                                      : (currentRow == 0 ? rowCount - 1 : rowCount - currentRow);
                const int limit = std::max<int>(letterCompanion[e], points[e]);
                setA(letterKeyValue[e], letterWeight[e], letterRowFactor[e], row, limit);
                // A segment before the current row leaves that row free for the next key, so the
                // row is kept. A segment after it can be reached only by giving the row up.
                advanceRow = after ? 1 : 0;
                break;
            }
            case kKindReject:
                RejectWord(1);
                return 0;
            // The row offers nothing for this key: move on to the next row and let the code below
            // hand the key back.
            case 0:
                advanceRow = 1;
                stepPlaced = 0;
                if (RowFlagA(rowCurrent) != 0) {
                    ++letterRowCount[e];
                }
                break;
            default: {
                float sum = 0;
                int16_t count = 0;
                // A zero code means the key found no place, so it is retried on the next row just
                // as in case 0. With any other code the key counts as placed, and advanceRow keeps
                // the value it already had.
                const int code = RecoverKeyPosition(points, 0, &sum, &count);
                if (stopWalk != 0) {
                    RejectWord(1);
                    return 0;
                }
                if (code == 0) {
                    advanceRow = 1;
                    stepPlaced = 0;
                } else {
                    stepPlaced = 1;
                }
                break;
            }
        }
        if (stopWalk != 0) {
            RejectWord(1);
            return 0;
        }
        // StepCost adds to extraRowCount through the pointer. The earlier value is kept so that
        // rows counted for the last key can be moved to the ends.
        const int16_t before = extraRowCount;
        float out = 0;
        const float c = StepCost(rowCurrent, matchKind, advanceRow, &extraRowCount, &out, true);
        letterCost[e] += c;
        x.steppedBack |= letterReplaced[e];
        // The cost of the last key belongs to the ends, not to the shared penalty, because the two
        // ends may stop at different rows. A goes on collecting until the walk finishes, while B
        // stops collecting once it is valid, including in the very turn that found it. Restoring
        // extraRowCount keeps these rows from being counted twice when each end adds its own share
        // to the shared count.
        if (w.Last != 0 && currentSlot <= slotTaken) {
            const int counted = extraRowCount - before;
            x.endPenalty[kEndA] += c;
            x.endExtraRows[kEndA] = int16_t(x.endExtraRows[kEndA] + counted);
            x.endExtraRowFlag[kEndA] |= letterReplaced[e];
            if (x.endBValid == 0) {
                x.endPenalty[kEndB] += c;
                x.endExtraRows[kEndB] = int16_t(x.endExtraRows[kEndB] + counted);
                x.endExtraRowFlag[kEndB] |= letterReplaced[e];
            }
            extraRowCount = before;
        } else {
            penaltyTotal += c;
        }
        // Over budget, an entry that already has end B stops walking and is scored with what it
        // has. Without B it is rejected.
        if (penaltyTotal >= suffixBudget) {
            if (x.endBValid != 0) {
                stopWalk = 1;
                break;
            }
            RejectWord(1);
            return 0;
        }
        // Hands the key position back for the next turn. The cursor into the doubles steps back
        // with it, otherwise the retry would see the following double.
        if (stepPlaced == 0) {
            currentKeyPos = int16_t(std::max(0, currentKeyPos - 1));
            if (w.D0 != 0 && doubleList.cursor > 0) {
                --doubleList.cursor;
            }
        }
        if (stillMatching != 0 && advanceRow != 0) {
            ++currentRow;
            SetRowWindow();
        }
    }
    if (stillMatching == 0) {
        RejectWord(1);
        return 0;
    }
    for (int i = 0; i < 4; ++i) {
        x.keyBox[i] = keyBox[i];
    }

    // The detour sums.
    int m = keysToMatch - 1;
    // A double that closes the word counts as one position in the sums. With 5 keys and a last
    // double at position 3 with value 1, 3 + 1 + 1 equals 5, so m drops from 4 to 3.
    if (!secondSection && m >= 1 && letterKey[m - 1] == letterKey[m] && doubleList.count > 0) {
        const int d = doubleList.count - 1;
        if (doubleList.positions[d] + doubleList.values[d] + 1 == keysToMatch) {
            m = doubleList.positions[d];
        }
    }
    m = std::max(m, 0);
    float mean[2] = {kNoDetour, kNoDetour};
    const bool usable[2] = {x.endAValid != 0, x.endBValid != 0};
    // A single position has no step to measure. Without drops it takes the lower mean of 1.25 and
    // the singleKey flag, which later gives class 2 whatever the score; with drops the mean stays
    // at 1.75.
    if (m == 0) {
        if (dropCount == 0) {
            x.singleKey = 1;
            mean[0] = mean[1] = kSingleKeyDetour;
        } else {
            x.detourCount = 1;
        }
    } else {
        float sum = 0;
        int count = 0;
        for (int h = 0; h < m; ++h) {
            int o = h + 1;
            if (!secondSection) {
                // Positions without weight are left out of the chain. If position 2 has none, the
                // step from 1 goes to 3, provided that 3 does not lie beyond m.
                if (letterWeight[h] == 0) {
                    continue;
                }
                if (letterWeight[o] == 0) {
                    if (h + 2 > m) {
                        continue;
                    }
                    o = h + 2;
                }
            }
            float bend = kNoDetour;
            if (o < m) {
                if (letterBend[o] > 0) {
                    bend = letterBend[o];
                    if (letterOnSegment[h] != 0 && h > 0) {
                        bend = DetourFactor(points, h, o, bend);
                        letterBend[o] = bend;
                    }
                    bend = std::min(bend, kMaxBend);
                }
            } else if (usable[0] && usable[1]) {
                x.endDetourSum[0] = sum + endBend[0];
                x.endDetourSum[1] = sum + endBend[1];
                bend = std::min((endBend[0] + endBend[1]) / 2.0f, kMaxBend);
            } else if (usable[1]) {
                x.endDetourSum[0] = 0;
                x.endDetourSum[1] = sum + std::min(endBend[1], kMaxBend);
            } else if (usable[0]) {
                x.endDetourSum[1] = 0;
                x.endDetourSum[0] = sum + std::min(endBend[0], kMaxBend);
            }
            sum += bend;
            ++count;
        }
        x.detourCount = int16_t(count);
        for (int e = 0; e < 2; ++e) {
            // With a bend of 1.2 at position 1 and 1.6 at end A, m being 2, the mean for A is 2.8
            // / 2 = 1.4.
            mean[e] = count > 0 ? x.endDetourSum[e] / float(count) : kNoDetour;
        }
    }

    // The sums over the placed key positions.
    float running = 0;
    for (int r = 0; r < std::min(m + 1, kWalkPositions); ++r) {
        const uint32_t weight = letterWeight[r];
        x.keyValueTotal += letterKeyValue[r];
        x.rowFactorTotal += letterRowFactor[r];
        if (weight != 0) {
            x.weightTotal += weight;
            if (letterCost[r] > 0) {
                x.costWeightedSum += std::min(letterCost[r], kMaxStepCostWeight) * float(weight);
            }
        }
        running += letterCost[r];
        // Unlike penaltyTotal, this sum includes what the last key cost, so an entry that stayed
        // within the budget during the walk can still be rejected here.
        if (running >= suffixBudget) {
            RejectWord(1);
            return 0;
        }
        if (r == m) {
            for (int e = 0; e < 2; ++e) {
                if (usable[e]) {
                    x.endBendSum[e] += float(weight) * endBend[e];
                }
            }
        }
    }
    x.penaltyTotal = penaltyTotal;
    x.extraRowCount = extraRowCount;

    // Weighs the gaps by kind. Two skipped keys, one of them listed, and one uncovered drop give
    // 0.5 + 1.25 + 1.5 = 3.25.
    const float u =
        0.5f * float(skippedListedCount) + 1.25f * float(skippedKeyCount - skippedListedCount) +
        1.5f * float(droppedKeyCount - coveredDropCount) + 1.25f * float(coveredDropCount);
    float L = float(workingKeyCount);
    if (!secondSection) {
        // Only letters that the trace had to supply count: 6 keys with one dropped and one extra
        // letter from a double leave 4. The floor of 1 keeps the divisions below defined.
        L = float(n - droppedKeyCount - doubleList.extraLetters);
        if (L <= 0) {
            L = 1.0f;
        }
    }
    L = std::max(L, 1.0f);
    const int K = zorvo::search::GapKeyUnit(bounds.keyHeight8);
    const int T = 64 * K / 3;
    const int D = std::max(0, droppedKeyCount - coveredDropCount);
    const int R = coveredDropCount;
    const int S = skippedKeyCount - skippedListedCount;
    float score[2] = {};
    float path[2] = {};
    int16_t extra[2] = {};
    const bool classWeight = secondSection && (mode == 2 || mode == 3);
    for (int e = 0; e < 2; ++e) {
        if (!usable[e]) {
            continue;
        }
        const float Ke = float(x.keyValueTotal + endKeyDistance[e]);
        const float Fe = std::max(x.rowFactorTotal + endRowFactor[e], 0.01f);
        const float Be = x.endBendSum[e] + float(endWeight[e]) * endBend[e];
        x.endCost[e] = penaltyTotal + x.endPenalty[e];
        const float Pe = x.endCost[e];
        extra[e] = int16_t(x.extraRowCount + x.endExtraRows[e]);
        // Rows already explained by covered drops are taken out, since R charges for those drops
        // separately.
        const int E = std::max(0, extra[e] - coveredDropCount);
        const float G = float(38 * K * E + T * S + 44 * K * (D + R));
        const float V = 5.0f * float(D + E + R + S);
        const float C = x.costWeightedSum +
                        kGapCostFactor * float(38 * K * E + 44 * K * D + 44 * K * R + T * S);
        // The weights of the gaps enter both sides of the ratio, the cost above and the count V
        // below. Without any cost it is just the average bend Be / Fe, and Fe has a floor of 0.01
        // so that it can divide.
        const float ratio = C > 0 ? (C + Be) / (V + Fe) : Be / Fe;
        const float M = Ke / L;
        const float Nr = (G + Ke) / L;
        const float distance = (Be / Fe) * (M + 40.0f) * mean[e];
        path[e] = ratio * mean[e] * (Pe + 1.0f + u) * (Nr + 40.0f);
        if (classWeight) {
            path[e] *= p.stepWeights[std::min(int(x.currentClass) + 7, 14)];
        }
        score[e] = distance * path[e] / kScoreScale;
    }
    const int chosen = ChooseSuffixEnd(usable[0], usable[1], score[0], score[1], &x.endKind);
    if (chosen < 0) {
        RejectWord(1);
        return 0;
    }
    x.gapKeyCount = int16_t(skippedKeyCount + droppedKeyCount);
    x.gapRowCount = extra[chosen];
    const int gaps = x.gapKeyCount + x.gapRowCount;
    // An entry whose letterCount is 0 passes whatever its score and gaps. The others fail on a
    // score above the limit or on too many gaps, before the final score and class are written.
    if (x.letterCount >= 1 && (score[chosen] > p.pathCostLimit || gaps > p.rowSpanMode)) {
        stillMatching = 0;
        return 0;
    }
    x.droppedKeyCount = droppedKeyCount;
    x.dropCount = dropCount;
    for (int i = 0; i < 4; ++i) {
        x.dropEnds[i] = uint8_t(dropTotals[i]);
        x.dropLengths[i] = uint8_t(dropLengths[i]);
    }
    // The walked keys and their count replace the entry's own path, so scoring the same entry
    // again starts from this result and not from the path it first had.
    for (int i = 0; i < keysToMatch && i < kWalkPositions; ++i) {
        x.keyPath[i] = letterKey[i];
        if (secondSection) {
            x.keyRepeats[i] = letterMark[i];
        }
    }
    x.pathLength = keysToMatch;
    x.coveredDropCount = coveredDropCount;
    x.skippedKeyCount = skippedKeyCount;
    x.skippedListedCount = skippedListedCount;
    x.shapeValue = u + x.endCost[chosen];
    x.pathScore = path[chosen];
    x.score = score[chosen];
    // Class 2 goes to a single key or a score below the low limit. Otherwise the gaps and the
    // shape must be within their limits, and the high limit then decides between 2 and 1; failing
    // that, the class is 0.
    if (x.singleKey != 0 || x.score < p.suffixScoreLimitLow[pass]) {
        x.suffixClass = 2;
    } else if (gaps <= p.suffixLengthLimit[pass] && x.shapeValue < p.suffixShapeLimit[pass]) {
        x.suffixClass = x.score < p.suffixScoreLimitHigh[pass] ? 2 : 1;
    } else {
        x.suffixClass = 0;
    }
    if (scoredAsGiven == 0) {
        return 1;
    }
    // The pruning may clear stillMatching, so that flag is the answer here. Setting limitFlag
    // records that the pruning has been done for this entry.
    if (limitFlag == 0) {
        HandPruneLength(0, 1);
        limitFlag = 1;
        return stillMatching;
    }
    return 1;
}
