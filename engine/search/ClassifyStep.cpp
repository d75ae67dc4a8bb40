// The letter step and the match-kind classifier of the trace scorers: the reach window of the key
// position taken, the kind it is matched with, the skip test and the segment measure that places
// its trace point.

#include <algorithm>

#include "dbm/Dbm.h"
#include "search/SearchDB.h"

namespace {

// The kinds a step can end in. MeasureSegment can place kinds 1 to 3 and 5 to 8; it returns at
// once on 0, and on 4 or anything from 9 up it rejects the word, so 11, 12 and 14 must stay
// results of ClassifyStep and never be handed to the measure.
constexpr int kKindNone = 0;
constexpr int kKindRow = 1;
constexpr int kKindSegmentBefore = 2;
constexpr int kKindSegmentAfter = 3;
constexpr int kKindRowPair = 5;
constexpr int kKindDoubleRow = 6;
constexpr int kKindDoubleSegment = 7;
constexpr int kKindRowSkip = 8;
constexpr int kKindTapRow = 11;
constexpr int kKindReject = 12;
constexpr int kKindPassThrough = 14;
// Values of letterSkip with rules of their own: 3 also marks the key position after it as passed,
// and 5 does not count as a pass at all.
constexpr int kSkipSwap = 3;
constexpr int kSkipTested = 5;
constexpr float kShortWordRowFactor = 1.03f;
constexpr int kShortWordClass = 6;
// Compared with row->weight by ==, which works because 0.75 has an exact float value; a factor
// such as 0.7 would need a tolerance.
constexpr float kHalfRowFactor = 0.75f;
constexpr float kSwapKeyFraction = 1.75f * 0.125f;

bool IsPassCode(int s) {
    return s == 1 || s == 2;
}

// kKindSegmentAfter is left out on purpose of the callers: they use this test for a key on the
// segment before the row, and the segment after has its own branch in the measure.
bool IsSegmentKind(int kind) {
    return kind == kKindSegmentBefore || kind == kKindDoubleSegment;
}

}  // namespace

// --- the letter step ---

void ZVCSearchDB::TakeKeyPosition(int limit) {
    TakeKeyPositionSingle(workingKeyCount, workingKeyCount, limit, false);
}

// Takes the key position at currentKeyPos and rebuilds the whole window in step for it: the key
// and the three after it, and how the current row, its neighbours and the segments between them
// reach those keys. It moves currentKeyPos on by one, so it must run once per key position, before
// ClassifyStep reads the window.
void ZVCSearchDB::TakeKeyPositionSingle(int keyCount, int /*keyCount2*/, int limit, bool flag) {
    // flag: the single-section form, doubles from the double list.
    const bool single = flag || !secondSection;
    ZVStepWindow& w = step;
    // The first value that is no key. keyAt returns it for positions outside the word, so a test
    // of k1, k2 or k3 against it tells whether the word has such a key.
    const int none = LetterKeyLimit();
    const int n = std::clamp<int>(currentKeyPos, 0, kWalkPositions - 1);
    const int count = std::clamp(keyCount, 0, kWalkPositions);
    const ZVCIPTableRow* row = rowCurrent;
    // Starting from an empty window matters: reaches that are not measured below must read 0,
    // which the rules take as "not reached".
    w = ZVStepWindow();
    w.flagB = uint8_t(RowFlagB(row));
    w.flagA = uint8_t(RowFlagA(row));
    w.sampleCount = row != nullptr && row->mergeCount > 1 ? row->mergeCount : 0;
    letterRow[n] = currentRow;
    auto keyAt = [&](int i) { return i >= 0 && i < count ? int(letterKey[i]) : none; };
    // A doubled key position of a single-section word: its twin follows it and the double list
    // holds a double there; the value is the double's extra letters.
    auto doubleAt = [&](int i) {
        // Both conditions are needed: equal neighbours alone are not a double unless the list
        // names the first of them. For h-e-l-l-o with position 2 listed at value 1, position 2
        // gives 1 and position 3 gives 0, because o follows it.
        if (i < 0 || i + 1 >= count || letterKey[i] != letterKey[i + 1]) {
            return 0;
        }
        for (int d = 0; d < doubleList.count; ++d) {
            if (doubleList.positions[d] == i) {
                return int(doubleList.values[d]);
            }
        }
        return 0;
    };
    w.k0 = uint8_t(keyAt(n));
    int extra = 0;
    if (single) {
        extra = doubleAt(n);
        w.D0 = extra > 0 ? 1 : 0;
    } else {
        w.D0 = letterMark[n] != 0 ? 1 : 0;
    }
    // Counted for both forms of the word; the plain segment rule compares the count with
    // doubleList.count to see whether listed doubles are still to come.
    if (w.D0 != 0) {
        ++markedDoublesTaken;
    }
    // The flag MayTakeOnSegment raised in the step before is kept for one step, where
    // MeasureSegment reads it to place the key on the next segment too. It must be copied before
    // it is cleared.
    previousStepFlag = stepFlag;
    stepFlag = 0;
    advanceRow = 0;
    stepPlaced = 1;
    if (dbm != nullptr && w.k0 < none) {
        ZVPoint centre;
        dbm->GetKeyCenter(w.k0, centre);
        // Four zeros stand for an empty box. The first key centre then sets all the bounds;
        // without this the minimum would stay at 0 for keys with positive coordinates.
        if (keyBox[0] == 0 && keyBox[1] == 0 && keyBox[2] == 0 && keyBox[3] == 0) {
            keyBox[0] = keyBox[1] = centre.x;
            keyBox[2] = keyBox[3] = centre.y;
        }
        keyBox[0] = std::min<int16_t>(keyBox[0], centre.x);
        keyBox[1] = std::max<int16_t>(keyBox[1], centre.x);
        keyBox[2] = std::min<int16_t>(keyBox[2], centre.y);
        keyBox[3] = std::max<int16_t>(keyBox[3], centre.y);
    }
    auto skip = [&](int i) { return i >= 0 && i < kWalkPositions ? int(letterSkip[i]) : 0; };
    // PassC tells whether this key position is touched by a skip mark, PassP whether the one
    // before it was; both tests are the same, shifted by one. A mark of 1 at position 4 sets PassC
    // at 3 and 4; a mark of 3 there sets it at 4 and 5. A single-section word leaves both at 0.
    if (!single) {
        if (n + 1 < count && IsPassCode(skip(n + 1))) {
            w.PassC = 1;
        } else if (n >= 1 && skip(n - 1) == kSkipSwap) {
            w.PassC = 1;
        } else {
            w.PassC = skip(n) != 0 && skip(n) != kSkipTested ? 1 : 0;
        }
        if (n < 1) {
            w.PassP = 0;
        } else if (n < count && IsPassCode(skip(n))) {
            w.PassP = 1;
        } else if (skip(n - 1) != 0 && skip(n - 1) != kSkipTested) {
            w.PassP = 1;
        } else {
            w.PassP = n > 1 && skip(n - 2) == kSkipSwap ? 1 : 0;
        }
    }
    // From here on currentSlot is the index of the key being placed and currentKeyPos is one more.
    // The rules below therefore read currentKeyPos == 1 as "first key" and currentSlot - 1 as the
    // key before.
    currentSlot = int16_t(n);
    currentKeyPos = int16_t(n + 1);
    // The following key is looked up past the extra letters of a double. In h-e-l-l-o at position
    // 2, extra is 1 and next is 4, so k1 is o and not the second l.
    int next = n + 1 + extra;
    if (single && extra > 0) {
        next = n + extra + 1;
    }
    w.k1 = uint8_t(keyAt(single ? next : n + 1));
    if (single) {
        // The doubles further on are stepped over in the same way, so k1, k2 and k3 are different
        // key presses. In the two-section form below they are plain neighbours, and the double
        // flags come from letterMark.
        const int extra1 = doubleAt(next);
        w.D1 = extra1 > 0 ? 1 : 0;
        const int after = next + 1 + extra1;
        w.k2 = uint8_t(keyAt(after));
        w.D2 = doubleAt(after) > 0 ? 1 : 0;
        w.k3 = uint8_t(keyAt(after + 1 + doubleAt(after)));
        w.D3 = 0;
    } else {
        w.D1 = n + 1 < count && letterMark[n + 1] != 0 ? 1 : 0;
        w.k2 = uint8_t(keyAt(n + 2));
        w.D2 = n + 2 < count && letterMark[n + 2] != 0 ? 1 : 0;
        w.k3 = uint8_t(keyAt(n + 3));
        w.D3 = n + 3 < count && letterMark[n + 3] != 0 ? 1 : 0;
    }
    // A double at the end of the word is last although its twin still follows. With keysToMatch 4
    // in b-e-l-l, the first l gives currentKeyPos 3 and extra 1, and 4 - 1 is 3.
    w.Last =
        keysToMatch == currentKeyPos || (single && keysToMatch - extra == currentKeyPos) ? 1 : 0;
    // keysLeft includes the key being placed, while rowsLeft counts the rows after the current
    // one. For the first l of b-e-l-l it is 4 - 3 + 1 - 1 = 1. The test keysLeft < rowsLeft thus
    // asks whether the later rows alone would be more than enough.
    w.keysLeft = int16_t(count - currentKeyPos + 1 - (single ? extra : 0));
    w.rowsLeft = int16_t(WalkRowCount() - 1 - currentRow);
    keyPositionsLeft = w.keysLeft;
    wordKeyCount = int16_t(count);
    nextKey = w.k1;

    // S holds the reach and T the trace point of a key on a segment. The digit is the key (0 is
    // the current one) and the letters name the row whose segment is asked: P the previous, N the
    // next, NN the one after that. The R values below do the same for the rows themselves.
    w.S0P = GetSegmentKeyPoint(rowPrevious, w.k0, limit, &w.T0P);
    w.S0N = GetSegmentKeyPoint(rowNext, w.k0, limit, &w.T0N);
    w.S0NN = GetSegmentKeyPoint(rowAfterNext, w.k0, limit, &w.T0NN);
    w.S1P = GetSegmentKeyPoint(rowPrevious, w.k1, limit, &w.T1P);
    w.S1N = GetSegmentKeyPoint(rowNext, w.k1, limit, &w.T1N);
    w.S1NN = GetSegmentKeyPoint(rowAfterNext, w.k1, limit, &w.T1NN);
    w.S2P = GetSegmentKeyPoint(rowPrevious, w.k2, limit, &w.T2P);
    w.S2N = GetSegmentKeyPoint(rowNext, w.k2, limit, &w.T2N);
    w.S2NN = GetSegmentKeyPoint(rowAfterNext, w.k2, limit, &w.T2NN);
    // Copied out of the window because these four belong to the search object and not to the step.
    stepSegmentPointPrev = w.T1P;
    stepSegmentPointNext = w.T1N;
    stepSegmentReachPrev = w.S1P;
    stepSegmentReachNext = w.S1N;

    const int kind = row != nullptr ? row->m_IPType : 0;
    w.C11 = kind == DoubleMember ? 1 : 0;
    w.C12 = kind == Implied ? 1 : 0;
    w.C1112 = w.C11 | w.C12;
    // A row that may not take the key gets reach 0, so later rules need no test of the row's type.
    // An implied row never takes the current key, and a member of a double takes it only when the
    // key is doubled.
    w.R0C = w.C12 != 0 || (w.C11 != 0 && w.D0 == 0) ? 0 : GetRowKeyReach(row, w.k0);
    // The next key can share the first row only if the current key is doubled or the row merges
    // several samples; otherwise the first row belongs to the first key alone.
    w.R1C = (currentRow > 0 || w.D0 != 0 || w.sampleCount > 1) && (w.C11 == 0 || w.D1 != 0)
                ? GetRowKeyReach(row, w.k1)
                : 0;
    w.R2C = currentRow != 0 && (w.C11 == 0 || w.D2 != 0) ? GetRowKeyReach(row, w.k2) : 0;
    w.R3C = w.k3 < none && (w.C11 == 0 || w.D3 != 0) ? GetRowKeyReach(row, w.k3) : 0;
    // The rule for members of a double applies to the following rows as well. Both callers below
    // have checked the row for null, which this lambda relies on.
    auto reachOn = [&](const ZVCIPTableRow* r, int key, uint8_t doubled) {
        return r->m_IPType == DoubleMember && doubled == 0 ? uint16_t(0) : GetRowKeyReach(r, key);
    };
    w.next1 = WalkRow(currentRow + 1);
    w.next2 = WalkRow(currentRow + 2);
    if (w.next1 != nullptr) {
        w.R0N1 = reachOn(w.next1, w.k0, w.D0);
        w.R1N1 = reachOn(w.next1, w.k1, w.D1);
        w.R2N1 = reachOn(w.next1, w.k2, w.D2);
        w.R3N1 = reachOn(w.next1, w.k3, w.D3);
        w.N1K11 = w.next1->m_IPType == DoubleMember ? 1 : 0;
        w.N1K12 = w.next1->m_IPType == Implied ? 1 : 0;
        w.N1K1112 = w.N1K11 | w.N1K12;
        w.EndN1 = EndsWalk(w.next1) ? 1 : 0;
    } else {
        // With no such row the reaches stay 0 and the type flags are set, so the rules treat the
        // gap like a row that takes no ordinary key.
        w.N1K11 = w.N1K12 = w.N1K1112 = 1;
    }
    if (w.next2 != nullptr) {
        w.R0N2 = reachOn(w.next2, w.k0, w.D0);
        w.R1N2 = reachOn(w.next2, w.k1, w.D1);
        w.R2N2 = reachOn(w.next2, w.k2, w.D2);
        w.N2K11 = w.next2->m_IPType == DoubleMember ? 1 : 0;
        w.N2K12 = w.next2->m_IPType == Implied ? 1 : 0;
        w.N2K1112 = w.N2K11 | w.N2K12;
        w.EndN2 = EndsWalk(w.next2) ? 1 : 0;
    } else {
        w.N2K11 = w.N2K12 = w.N2K1112 = 1;
    }
    w.EndC = EndsWalk(row) ? 1 : 0;
    // Forward, a merged pen-up as the next row already counts as the end, one row before EndC
    // does. Backward the two flags are equal.
    w.EndC2 =
        w.EndC != 0 || (forwardWalk != 0 && w.next1 != nullptr && w.next1->m_IPType == MergedPenUp)
            ? 1
            : 0;
}

// --- the classifier ---

namespace {
// Where a rule leaves the classification.
enum class Next { kStop, kConfirmRow, kConfirmSegment, kSegmentRules, kFallBack, kCommit };
}  // namespace

// Decides how the key in the window is matched. Row rules, segment rules and fall-back rules run
// in that order; a candidate kind is confirmed by MeasureSegment, and a failed measure passes on
// to the next group. Success is committed to points and to the state the next step starts from;
// otherwise the outcome is matchKind alone. skipFirst leaves out the trial of the kind already in
// matchKind.
void ZVCSearchDB::ClassifyStep(int16_t* points, int lastPoint, bool skipFirst) {
    ZVStepWindow& w = step;
    const ZVCIPTableRow* row = rowCurrent;
    const int none = LetterKeyLimit();
    float factor = 1;
    float alternativeFactor = 1;
    // More than a test: it fills placement and secondary, may change matchKind, and may move the
    // previous key's point. The rules therefore set matchKind before each call and do not count on
    // its value after a failure.
    auto measure = [&] { return MeasureSegment(points, &factor, &alternativeFactor) != 0; };
    // Prepares the key's position on the segment before as a second choice. The measure tries it
    // for the last key of a backward walk and may use it in place of the row.
    auto segmentAlternative = [&] {
        ZVPoint p1;
        ZVPoint p2;
        int16_t second = 0;
        alternative = ZVPlacement();
        alternative.index = GetSegmentKeyPoints(rowPrevious, w.k0, p1, p2, &second);
        alternative.point = p1;
        alternative.companion[0] = alternative.companion[1] = second;
        alternative.companionPoint = p2;
    };
    Next next = Next::kSegmentRules;
    // A kind that came in with the call is tried first, and the rules are skipped when it holds.
    // With kind 0 the measure returns 0 and the rules start as usual.
    if (!skipFirst && measure()) {
        next = Next::kCommit;
    }
    // The measure can end the walk. The test is repeated after the measures below so that nothing
    // is committed for a stopped walk.
    if (stopWalk != 0) {
        return;
    }
    // Row rules.
    if (next != Next::kCommit) {
        matchKind = kKindNone;
        next = Next::kSegmentRules;
        if (w.R0C != 0) {
            next = Next::kConfirmRow;
            // Backward, the first key need not sit on a merged pen-up. The row is left with kind 0
            // if the next row has the smaller reach and can be spared for it, either because the
            // next key has no place there or because the row after it reaches that key.
            if (forwardWalk == 0 && currentRow == 0 && currentKeyPos == 1 && row != nullptr &&
                row->m_IPType == MergedPenUp && w.D0 == 0 && w.R0N1 != 0 && w.R0N1 < w.R0C &&
                ((w.R1N1 == 0 && w.S1N == 0) || w.R1N2 != 0)) {
                next = Next::kStop;
            }
            bool direct = false;  // confirmed by the rules for a reached next key
            if (next != Next::kStop) {
                matchKind = kKindRow;
            }
            // This row reaches the next key too, so the question is which of the two keys gets it.
            if (next != Next::kStop && w.R1C != 0) {
                direct = true;
                bool segmentTest = false;
                if (w.D0 != 0) {
                    if (LookAheadRowSkip(lastPoint) != 0) {
                        matchKind = kKindRowSkip;
                    } else if (passWeightMode != 0 && w.R0N1 != 0 &&
                               DirectionalValue(w.next1) != 0) {
                        matchKind = kKindNone;
                        next = Next::kStop;
                    } else {
                        // The doubled key goes on the segment before when the row suits the next
                        // key better than its later places do. With S0P 20, R1C 10, R1N1 15 and
                        // S1N 0 the next key keeps the row, since 10 < 15, and the double moves to
                        // the segment.
                        matchKind = w.S0P != 0 && (w.R1N1 == 0 || w.R1C < w.R1N1) &&
                                            (w.S1N == 0 || w.R1C < w.S1N || w.R1C < w.R0C)
                                        ? kKindDoubleSegment
                                        : kKindDoubleRow;
                    }
                } else if (w.sampleCount > 1) {
                    // A row merged from several samples can hold two keys at once (kKindRowPair).
                    // With no row after it the next key has to be taken here, so the current key
                    // moves to the segment if one reaches it, else both share the row.
                    if (w.next1 == nullptr) {
                        matchKind = w.S0P != 0 ? kKindSegmentBefore : kKindRowPair;
                    } else if (w.D1 == 0 && (w.R1N1 == 0 || w.R1C < w.R1N1)) {
                        if (w.S1N == 0 || w.R1C < w.S1N) {
                            matchKind = kKindRowPair;
                        } else {
                            ZVPoint q1;
                            ZVPoint q2;
                            int16_t t2 = 0;
                            const int t1 = GetSegmentKeyPoints(rowNext, w.k1, q1, q2, &t2);
                            const int u = forwardWalk != 0 ? row->endIndex : row->startIndex;
                            // The point where the trace goes on after the next key: the middle of
                            // the next row if that reaches the key after it, else the point on the
                            // next segment, else 0 for none.
                            const int passedOn = w.R2N1 != 0  ? w.next1->midIndex
                                                 : w.S2N != 0 ? w.T2N
                                                              : 0;
                            // The next segment offers the next key a smaller reach, so the pair
                            // gives way only if the trace really runs from this row to that point.
                            // A stretch of no length, with all indexes equal to u, proves nothing
                            // and keeps the pair without asking SegmentFactor.
                            float f = 1;
                            if ((q1 == row->point && t1 == u && t2 == u) ||
                                !SegmentFactor(w.k0, w.k1, w.k2, true, w.PassC != 0, false,
                                               row->point, q2, u, t2, row->point, q1, u, t1, &f,
                                               passedOn, 0, 0, 0, true)) {
                                matchKind = kKindRowPair;
                            } else {
                                segmentTest = true;
                            }
                        }
                    } else {
                        segmentTest = true;
                    }
                } else {
                    segmentTest = true;
                }
                if (segmentTest) {
                    int16_t kind = kKindSegmentBefore;
                    // The segment before is considered from the second key on. The test can also
                    // answer kKindReject, which ends the step here because the measure would
                    // reject the whole word for that kind.
                    if (w.S0P != 0 && currentKeyPos >= 2 && MayTakeOnSegment(&kind) != 0) {
                        matchKind = kind;
                        next = kind == kKindReject ? Next::kStop : Next::kConfirmRow;
                    } else if (w.EndC != 0 || (w.EndC2 != 0 && w.R1N1 == 0) ||
                               (w.R1C < w.R0C && w.S0P == 0 && w.R0N1 == 0 && w.S0N == 0 &&
                                w.S1P == 0 && w.R1N1 == 0 && w.S1N == 0 && w.R1N2 == 0)) {
                        matchKind = kKindReject;
                        next = Next::kStop;
                    } else {
                        matchKind = kKindRow;
                    }
                }
            } else if (next != Next::kStop) {
                if (w.D0 != 0) {
                    if (LookAheadRowSkip(lastPoint) != 0) {
                        matchKind = kKindRowSkip;
                    } else if (passWeightMode != 0 && w.R0N1 != 0 &&
                               DirectionalValue(w.next1) != 0) {
                        matchKind = kKindNone;
                        next = Next::kStop;
                    } else {
                        matchKind = kKindDoubleRow;
                    }
                } else {
                    int16_t kind = kKindSegmentBefore;
                    // The next key does not need this row, so the segment must first beat the
                    // row's own reach before the skip test is asked at all.
                    if (currentKeyPos > 1 && w.S0P != 0 && w.S0P < w.R0C &&
                        MayTakeOnSegment(&kind) != 0) {
                        matchKind = kind;
                        if (kind == kKindReject) {
                            next = Next::kStop;
                        }
                    } else {
                        // Forward, the row may be left untaken in favour of the next one. This
                        // needs rows to spare, for example keysLeft 2 and rowsLeft 3, and the keys
                        // after this one must not depend on the next row.
                        if (w.R0N1 != 0 && forwardWalk != 0 && currentKeyPos > 1 &&
                            w.keysLeft < w.rowsLeft && w.EndC2 == 0 &&
                            (w.R0N1 < w.R0C || w.flagA == 0) &&
                            (w.R1N1 == 0 || w.R1N2 == 0 || w.D1 == 0) &&
                            (w.R2N1 == 0 || w.R2N2 == 0 || w.D2 == 0) &&
                            ((w.R1N1 == 0 && w.S1N == 0) ||
                             (w.flagA == 0 && ((w.R1N2 != 0 && (w.R1N2 < w.R1N1 || w.R2N2 == 0)) ||
                                               (w.S1NN != 0 && w.R2N2 != 0))))) {
                            matchKind = kKindNone;
                            next = Next::kStop;
                        } else if (w.EndC != 0 && w.keysLeft > 1) {
                            if (w.S0P == 0) {
                                matchKind = kKindReject;
                                next = Next::kStop;
                            } else {
                                matchKind = kKindSegmentBefore;
                            }
                        } else if (walkExitFlag != 0 && w.keysLeft == 1 && w.EndC2 == 0) {
                            matchKind = kKindNone;
                            next = Next::kStop;
                        }
                    }
                }
            }
            // Checks for a key that has the row to itself; steps where the row also reaches the
            // next key were settled above and skip them.
            if (next != Next::kStop && !direct) {
                if (forwardWalk != 0) {
                    const int keys = workingKeyCount;
                    const int wordClass = scoredWord != nullptr ? scoredWord->storedClass : 0;
                    // The end row of a very short word gets its reach reduced. A reach of 100
                    // becomes 50 for one or two keys, 60 for three keys ending in a double and 75
                    // for other three-key words; shortWord records that R0C is no longer the
                    // measured value.
                    if (w.EndC != 0 && currentRow == 1 && w.keysLeft == 1 && keys <= 3 &&
                        wordClass >= kShortWordClass &&
                        row->curvatureFactor <= kShortWordRowFactor) {
                        if (keys <= 2) {
                            w.R0C = uint16_t(w.R0C / 2);
                        } else if (w.D0 != 0) {
                            w.R0C = uint16_t(w.R0C * 3 / 5);
                        } else {
                            w.R0C = uint16_t(w.R0C * 3 / 4);
                        }
                        w.shortWord = 1;
                    }
                } else if (w.R0N1 != 0 && w.D0 == 0 && w.flagA == 0 && currentKeyPos >= 2 &&
                           w.keysLeft < w.rowsLeft && w.EndC2 == 0 &&
                           ((w.R1N1 == 0 && w.S1N == 0) || w.R1N2 != 0)) {
                    matchKind = kKindNone;
                    next = Next::kStop;
                } else if (w.Last != 0 && w.S0P != 0 && segmentCommitted == 0) {
                    alternativeKind = int16_t(w.D0 != 0 ? kKindDoubleSegment : kKindSegmentBefore);
                    segmentAlternative();
                }
                // Kinds that place nothing must not reach the measure: there 0 would lead on to
                // the segment rules and 12 would reject the word.
                if (next != Next::kStop && (matchKind == kKindNone || matchKind == kKindReject)) {
                    next = Next::kStop;
                }
            }
        }
        if (next == Next::kConfirmRow) {
            next = measure() ? Next::kCommit : Next::kSegmentRules;
        }
        if (stopWalk != 0) {
            return;
        }
    }
    // Segment rules.
    if (next == Next::kSegmentRules) {
        next = Next::kFallBack;
        // Backward, the first key on a merged pen-up in the first row has no use for the segment
        // before, unless the row carries the 0.75 weight.
        if (w.S0P != 0 && (forwardWalk != 0 || currentKeyPos > 1 || currentRow > 0 ||
                           (row != nullptr && row->m_IPType != MergedPenUp) ||
                           (row != nullptr && row->weight == kHalfRowFactor))) {
            // The rules run in the order listed, and each either stops the step, jumps to kConfirm
            // or falls into the next. next is kFallBack throughout, so a failed confirmation ends
            // in the fall-back rules without more code.
            enum { kDoubleRowRule, kExitRule, kPlainRule, kConfirm } rule = kDoubleRowRule;
            if (w.EndC != 0 && w.keysLeft > 1) {
                // A stretch that fails clears matchKind, so a segment kind still standing here
                // means the measure returned before that test. Trying the same segment again would
                // gain nothing, and the end row leaves no other place.
                if (matchKind == kKindSegmentBefore) {
                    matchKind = kKindReject;
                    next = Next::kStop;
                } else {
                    matchKind = int16_t(w.D0 != 0 ? kKindDoubleSegment : kKindSegmentBefore);
                    rule = kConfirm;
                }
            } else if (forwardWalk == 0 && w.R0N1 != 0) {
                rule = kDoubleRowRule;
            } else if (w.R0N1 == 0) {
                // The next row does not reach the key, so waiting for it is pointless and the
                // double-row question is passed over.
                rule = kExitRule;
            } else if (w.R1N1 == 0 && w.R2N1 == 0 && (w.R3N1 == 0 || (w.S2P == 0 && w.S2N == 0)) &&
                       (w.S1P == 0 || w.T1P < w.T0P)) {
                // Forward, with a next row that also reaches the key: these conditions decide
                // whether the key can wait for it. The row after next must reach the next key with
                // less than 5/3 of this row's reach; for R1C 30, an R1N2 of 49 still lets the key
                // wait (147 < 150), while 50 does not.
                if ((w.S1N != 0 && ((row != nullptr && row->m_IPType == Exit) || w.C1112 != 0)) ||
                    (w.R2C != 0 && !(w.S1N != 0 && w.R2N2 != 0)) ||
                    (w.R1C != 0 && (w.R1N2 == 0 || 3 * w.R1N2 >= 5 * w.R1C || w.R2N2 != 0))) {
                    rule = kDoubleRowRule;
                } else {
                    matchKind = kKindNone;
                    next = Next::kStop;
                }
            }
            if (next != Next::kStop && rule == kDoubleRowRule) {
                rule = kExitRule;
                int16_t kind = 0;
                // A segment kind still has to pass the measure. Other kinds are final here and go
                // out in matchKind with nothing placed.
                if (w.R1C != 0 && ClassifyDoubleRow(&kind)) {
                    matchKind = kind;
                    if (IsSegmentKind(kind)) {
                        rule = kConfirm;
                    } else {
                        next = Next::kStop;
                    }
                }
            }
            if (next != Next::kStop && rule == kExitRule) {
                rule = kPlainRule;
                if (CanSkipToExit()) {
                    matchKind = kKindNone;
                    next = Next::kStop;
                } else if (forwardWalk != 0 && w.R1C == 0 && w.S0N != 0 && w.S0N < w.S0P) {
                    // The previous segment is kept although the next one has the smaller reach,
                    // because it passes the current key and then the next one in order, and the
                    // next segment does not.
                    if (w.S1P != 0 && IsBeforeInWalk(w.T0P, w.T1P) &&
                        !(w.S1N != 0 && IsNotAfterInWalk(w.T0N, w.T1N))) {
                        rule = kPlainRule;
                    } else {
                        bool ended = false;
                        if ((w.S1P == 0 || w.T1P < w.T0P) && (w.S1N == 0 || w.T1N >= w.T0N)) {
                            // A trial only: if the segment after the row holds, the step stops
                            // with kind 0 and this key's point is not written, so the key stays
                            // free for a later row. If it fails, matchKind has been changed and is
                            // set anew below.
                            matchKind = kKindSegmentAfter;
                            if (measure()) {
                                matchKind = kKindNone;
                                next = Next::kStop;
                                ended = true;
                            }
                            if (stopWalk != 0) {
                                return;
                            }
                        }
                        if (!ended) {
                            rule = kConfirm;
                            // The next row reaches the key as well, and the next key has no
                            // competing place here, so waiting costs nothing and the key is not
                            // forced onto the segment before.
                            if (w.D0 != 0) {
                                if (w.R0N1 != 0 && w.R1C == 0 && w.R1N1 == 0 &&
                                    (w.S1N == 0 || w.R2N1 == 0) &&
                                    (w.S1P == 0 || w.R2C == 0 || !IsBeforeInWalk(w.T0P, w.T1P))) {
                                    matchKind = kKindNone;
                                    next = Next::kStop;
                                } else {
                                    matchKind = kKindDoubleSegment;
                                }
                            } else {
                                matchKind = kKindSegmentBefore;
                                if (w.R0N1 != 0 && (w.S1P == 0 || IsBeforeInWalk(w.T1P, w.T0P)) &&
                                    w.R1C == 0 && w.R1N1 == 0 && w.S1N == 0) {
                                    matchKind = kKindNone;
                                    next = Next::kStop;
                                }
                            }
                        }
                    }
                }
            }
            if (next != Next::kStop && rule == kPlainRule) {
                rule = kConfirm;
                if (w.D0 != 0) {
                    // The same waiting rule for a double, but with one more condition: doubles
                    // still to come in the list keep it from waiting.
                    if (w.R0N1 != 0 && w.R1C == 0 && w.R1N1 == 0 && (w.S1N == 0 || w.R2N1 == 0) &&
                        (w.S1P == 0 || w.R2C == 0 || !IsBeforeInWalk(w.T0P, w.T1P)) &&
                        markedDoublesTaken >= doubleList.count) {
                        matchKind = kKindNone;
                        next = Next::kStop;
                    } else {
                        matchKind = kKindDoubleSegment;
                    }
                } else {
                    matchKind = kKindSegmentBefore;
                }
            }
            if (next != Next::kStop && rule == kConfirm) {
                // For the last key of a backward walk the same segment is also entered as the
                // alternative. The measure then records its success in segmentCommitted, and later
                // rows do not try it again.
                if (w.Last != 0 && forwardWalk == 0 && segmentCommitted == 0 &&
                    IsSegmentKind(matchKind)) {
                    alternativeKind = matchKind;
                    segmentAlternative();
                    if (measure()) {
                        next = Next::kCommit;
                    } else {
                        matchKind = kKindNone;
                        alternativeKind = 0;
                    }
                } else {
                    next = measure() ? Next::kCommit : Next::kFallBack;
                }
                if (stopWalk != 0) {
                    return;
                }
            }
        }
    }
    // Fall-back rules.
    if (next == Next::kFallBack) {
        // Nothing fitted, so the rest mostly chooses which empty result to report. An accepted
        // alternative must survive this, hence the test of segmentCommitted before alternativeKind
        // is cleared.
        matchKind = kKindNone;
        if (segmentCommitted == 0) {
            alternativeKind = 0;
        }
        // The key is within reach but it or its neighbour is marked as skipped, so it is reported
        // as passed through instead of failed.
        if ((w.R0C != 0 || w.S0P != 0) && (w.PassC != 0 || w.PassP != 0)) {
            matchKind = kKindPassThrough;
        } else if (currentKeyPos < 2) {
            // kind 0
        } else if (w.R1C != 0) {
            int16_t kind = 0;
            // The one fall-back that can still place the key: a segment kind from the double-row
            // test. After a failed measure kind 0 is reported, unless the walk was stopped.
            if (w.D0 == 0 && w.D1 == 0 && ClassifyDoubleRow(&kind)) {
                matchKind = kind;
                if (IsSegmentKind(kind)) {
                    if (measure()) {
                        next = Next::kCommit;
                    } else if (stopWalk == 0) {
                        matchKind = kKindNone;
                        alternativeKind = 0;
                    }
                }
            } else if (w.R2N1 == 0 && w.S2N == 0 &&
                       (w.D1 == 0 || w.R1N1 == 0 ||
                        (w.R1N2 == 0 && w.R2N2 == 0 && w.next2 != nullptr))) {
                matchKind = kKindNone;
            } else {
                // This row serves the next key while the key after it, or a doubled next key,
                // already claims the following row. The current key cannot be fitted in later.
                matchKind = kKindReject;
            }
        } else if (w.S0N != 0 && w.R1N1 != 0 && (w.R2N2 != 0 || w.k2 >= none)) {
            matchKind = kKindNone;
        } else if (w.S1P == 0) {
            matchKind = kKindNone;
        } else if (w.R1N1 != 0 && (w.S0N == 0 || !IsBeforeInWalk(w.T0N, w.T1N))) {
            // When the inner test fails, matchKind keeps the 0 set at the top of the fall-back
            // rules. The tap kind needs both a walk that cannot skip to its exit and no further
            // reach.
            if (!(w.R0N1 == 0 || w.EndN1 != 0 || w.R1N2 != 0)) {
                matchKind = !CanSkipToExit() && !HasNextReach() ? kKindTapRow : kKindNone;
            }
        } else if (!(w.R0N1 != 0 && w.R1N2 != 0)) {
            matchKind = !CanSkipToExit() && !HasNextReach() ? kKindTapRow : kKindNone;
        }
    }
    // Steps that stop without a placement leave here, with points, savedKey and committed as the
    // last successful step left them. The next stretch is therefore still measured from that key.
    if (next != Next::kCommit || stopWalk != 0) {
        return;
    }
    // Commit.
    stepBend = factor;
    const int count = GetPointCount();
    // points holds an index inside the trace, or 0 for an empty one. committed below keeps the
    // unclamped value, as the next stretch is measured from that.
    const int16_t index = int16_t(std::clamp<int>(placement.index, 0, std::max(0, count - 1)));
    const int slot = currentSlot;
    points[slot] = index;
    letterCompanion[slot] = placement.companion[1];
    const bool single = !secondSection;
    // In a single-section word the twin letter has its own slot and gets the same point; otherwise
    // the slot would keep a stale index.
    if (single && w.D0 != 0 && slot + 1 < kWalkPositions) {
        points[slot + 1] = index;
        letterCompanion[slot + 1] = placement.companion[1];
    }
    savedKey = w.k0;
    committed.index = placement.index;
    committed.point = placement.point;
    // Both companions take the end where the walk leaves the placement. The next step reads
    // companion[0] as its starting index, so a forward row from 10 to 14 is left at 14 and not at
    // its entry, 10.
    committed.companion[0] = committed.companion[1] = placement.companion[1];
    committed.companionPoint = placement.companionPoint;
    // The second choice is kept together with its description, since the next step may find that
    // only it connects and then rewrites this slot from these values.
    committedSecondary.index = secondary.index;
    committedSecondary.point = secondary.point;
    committedSecondary.companion[0] = committedSecondary.companion[1] = secondary.companion[1];
    committedSecondary.companionPoint = secondary.companionPoint;
    committedDescription = secondaryDescription;
    // A row pair places two keys. The next slot gets the same point, and savedKey moves on to the
    // second key, so the following stretch starts from that one.
    if (matchKind == kKindRowPair && stopWalk == 0 && w.k1 < none && slot + 1 < kWalkPositions) {
        savedKey = w.k1;
        points[slot + 1] = index;
        letterCompanion[slot + 1] = placement.companion[1];
    }
}

// --- the skip test ---

int ZVCSearchDB::MayTakeOnSegment(int16_t* kind) {
    // Tells whether the current key may be taken on the segment before, which leaves the row to
    // the next key. Both callers have checked that S0P is not 0. A result of 1 goes with *kind,
    // which can also be kKindReject; 0 leaves the key on the row or rejected by the caller.
    const ZVStepWindow& w = step;
    const ZVCIPTableRow* row = rowCurrent;
    const int none = LetterKeyLimit();
    *kind = kKindSegmentBefore;
    if (row == nullptr) {
        return 0;
    }
    // With no key to follow, the row is given up only for a merged pen-up of weight 0.75 on a
    // forward walk, and then only for a smaller reach on the segment.
    if (w.k1 >= none) {
        return forwardWalk != 0 && row->m_IPType == MergedPenUp && row->weight == kHalfRowFactor &&
                       w.S0P < w.R0C
                   ? 1
                   : 0;
    }
    auto direction = [&](int from, const ZVPoint& fromPoint, int to, const ZVPoint& toPoint) {
        float f = 1;
        return TestKeyDirection(w.k0, w.k1, w.k2, false, false, fromPoint, toPoint, from, to, &f,
                                nullptr, 0, 0, 0, 0, false);
    };
    ZVPoint t0p;
    CopyPoint(t0p, w.T0P);
    const int e = DirectionalValue(row);
    if (w.R1C != 0) {
        // The next key is doubled and could use this row together with the next one. Unless the
        // next row can start such a group itself, the current key makes room.
        if (w.R1N1 != 0 && w.D1 != 0 && e > 0) {
            if (DirectionalValue(w.next1) <= 0 || w.R1N2 == 0 || IsRowGroupMarked(row)) {
                return 1;
            }
            if (w.S0P < w.R0C && w.R1C < w.R0C) {
                return direction(w.T0P, t0p, row->midIndex, row->point) ? 1 : 0;
            }
            return 0;
        }
        // Two assignments are compared by the sum of their reaches: this key on the segment and
        // the next on the row, or this key on the row and the next at its best later place. With
        // S0P 20, R1C 30, R0C 25 and l 40, 50 < 65 favours the segment. If l is 0 there is no
        // later place, and the direction decides.
        const int l = int(SmallerNonZero(w.R1N1, w.S1N));
        const bool c = direction(w.T0P, t0p, row->midIndex, row->point);
        const bool r = c && (l == 0 || w.S0P + w.R1C < w.R0C + l);
        // t says that the next key has no strong claim to the next row: it is not reached there,
        // or one of the two keys after it is reached better. R1N1 40 with R2N1 15 gives true.
        bool t = false;
        if (w.R1N1 == 0 || (w.R2N1 != 0 && w.R2N1 < w.R1N1)) {
            t = true;
        } else {
            t = w.R3N1 != 0 && w.R3N1 < w.R1N1;
        }
        if (r && t) {
            return 1;
        }
        if (l == 0 && (w.S1NN == 0 || w.S0P + w.R1C < w.S1NN + w.R0C)) {
            return 1;
        }
        if (w.S1N != 0 && t &&
            (w.S1P == 0 || w.R2C == 0 || !IsBeforeInWalk(w.T0P, w.T1P) ||
             (w.R0C < w.R2C && w.R1C < w.R2C))) {
            // Raised as soon as the next segment is a real rival for the next key, whatever the
            // answer below. The next step sees it as previousStepFlag.
            stepFlag = 1;
            ZVPoint t1n;
            CopyPoint(t1n, w.T1N);
            const bool cc = direction(row->midIndex, row->point, w.T1N, t1n);
            // cc is the direction from this row to the next segment, c the one from the segment
            // before to this row. If just the first fits, the key stays on the row; if both fit,
            // the reaches decide; if the first does not, the key goes to the segment.
            if (cc && !c) {
                return 0;
            }
            if (cc && c) {
                if (w.R1N1 != 0 && (w.R2N1 == 0 || w.R2N2 != 0 || w.S2N != 0)) {
                    return w.R1C < w.R0C ? 1 : 0;
                }
                return r ? 1 : 0;
            }
            return 1;
        }
        // Two keys and at most one more row before the end: the current key takes the segment if
        // the next cannot use the next row or if that assignment has the smaller sum.
        if (w.EndC2 != 0 && w.keysLeft == 2 && (w.R1N1 == 0 || w.R1C + w.S0P < w.R1N1 + w.R0C)) {
            return 1;
        }
        if (forwardWalk == 0 && (w.keysLeft == 1 || r)) {
            return 1;
        }
    }
    if (w.S1P != 0) {
        // The segment before passes this key and then the next one, so both could lie on it.
        // Backward there is little more to ask; forward the row must also be useful to the key
        // after them, or that key must follow on the same segment.
        if (IsBeforeInWalk(w.T0P, w.T1P)) {
            int l = 0;
            const bool k2After = w.S2P != 0 && IsBeforeInWalk(w.T1P, w.T2P);
            if (forwardWalk != 0) {
                l = w.R2C;
            } else if (w.keysLeft == 2 || w.R1C == 0 || w.R2C != 0 || k2After) {
                return 1;
            }
            if (w.R1N1 == 0 && (w.R2N1 == 0 || w.S1N == 0)) {
                if (l != 0 || k2After) {
                    return 1;
                }
            } else if (l != 0 && w.R2N1 != 0 && w.D2 != 0 && e != 0) {
                if (w.S0P < w.R0C) {
                    return 1;
                }
            } else if (w.R3C != 0 && k2After) {
                return 1;
            }
        } else if (w.S1P < w.S0P && w.R1C == 0 && w.R1N1 == 0 && w.S1N == 0 && w.R1N2 == 0) {
            *kind = kKindReject;
            // The 1 here carries kKindReject: the segment does not pass this key before the next
            // one, and the next key has no other place in the window.
            return 1;
        }
    }
    if (w.EndC != 0 || (w.EndN1 != 0 && w.R1C != 0 && w.S1N == 0 && w.R2N1 != 0)) {
        return 1;
    }
    // The row suits the key after next at less than half the current reach, for example R2C 20
    // against R0C 50. The current key gives it up provided the next key still has a place on the
    // next row or segment.
    if (w.R2C != 0 && 2 * w.R2C < w.R0C && w.R2N1 == 0 && (w.R2N2 == 0 || 2 * w.R2C < w.R2N2)) {
        return w.R1N1 != 0 || w.S1N != 0 ? 1 : 0;
    }
    return 0;
}

// --- the segment measure ---

int ZVCSearchDB::MeasureSegment(int16_t* points, float* factor, float* alternativeFactor) {
    // Places the current key by matchKind and tests the trace between it and the last committed
    // key. It returns 1 with the position in placement and the stretch's factor, or 0 when nothing
    // holds. The previous key may be moved to its second choice on the way, so a call can change
    // slots already written.
    const ZVStepWindow& w = step;
    const ZVCIPTableRow* row = rowCurrent;
    const int none = LetterKeyLimit();
    *factor = 1;
    *alternativeFactor = 1;
    int keyC = w.k1;
    int turn = 0;
    int turnSecondary = 0;
    int nextSegment = 0;
    bool swapBack = true;
    bool onSegment = false;
    const int keys = workingKeyCount;
    // The second choice is sought from the second key on, but not for the last key of a forward
    // walk.
    const bool previousCounts = currentKeyPos >= 2 && !(forwardWalk != 0 && currentKeyPos >= keys);
    // Reversed, after a segment placement: the turn is measured against the key before it (the
    // segment factor has no turn-variant switch of its own).
    if (forwardWalk == 0 && currentKeyPos > 2 && currentSlot >= 2 &&
        IsSegmentKind(letterKind[currentSlot - 1])) {
        keyC = letterKey[currentSlot - 2];
        turn = turnSecondary = points[currentSlot - 2];
    }
    // Gives up the word and not just this kind, unlike a plain return of 0, after which the caller
    // tries other rules.
    auto reject = [&] {
        RejectWord(forwardWalk != 0 ? 0 : 1);
        return 0;
    };
    auto segmentPlacement = [&](const ZVCIPTableRow* on, ZVPlacement& out) {
        ZVPoint p1;
        ZVPoint p2;
        int16_t second = 0;
        out.index = GetSegmentKeyPoints(on, w.k0, p1, p2, &second);
        out.point = p1;
        out.companion[0] = out.companion[1] = second;
        out.companionPoint = p2;
        return out.index;
    };
    // companion[0] is the end of the row where the walk enters and companion[1] where it leaves. A
    // row from 10 to 14 gives 10 and 14 forward, 14 and 10 backward.
    auto rowPlacement = [&](ZVPlacement& out) {
        out.point = row->point;
        out.index = row->midIndex;
        out.companion[0] = forwardWalk != 0 ? row->startIndex : row->endIndex;
        out.companion[1] = forwardWalk != 0 ? row->endIndex : row->startIndex;
        CopyPoint(out.companionPoint, out.companion[0]);
    };
    const int kind = matchKind;
    if (kind == kKindNone) {
        return 0;
    }
    // Index 0 means "no second choice" further down, so what the previous measure left must be
    // cleared first.
    secondary.index = 0;
    secondary.companion[0] = 0;
    if (kind == 4 || kind >= 9) {
        return reject();
    }
    if (row == nullptr) {
        return reject();
    }
    if (IsSegmentKind(kind)) {
        if (rowPrevious == nullptr) {
            return reject();
        }
        if (segmentPlacement(rowPrevious, placement) == kNoDoublePosition) {
            return 0;
        }
        onSegment = true;
        // The turn after this key is expected on the row when the next key lies there. It is left
        // open if the segment before suits the next key at least as well and the row suits the key
        // after it at least as well.
        if (forwardWalk != 0 && w.R1C != 0 &&
            !(w.R2C != 0 && w.S1P != 0 && w.R2N1 == 0 && w.R1C >= w.S1P && w.R1C >= w.R2C)) {
            turn = row->midIndex;
        }
    } else if (kind == kKindSegmentAfter) {
        if (rowNext == nullptr) {
            return reject();
        }
        if (segmentPlacement(rowNext, placement) == kNoDoublePosition) {
            return 0;
        }
        onSegment = true;
    } else if (kind == kKindRowSkip) {
        if (w.S0P == 0) {
            // The skip starts at this row: a placement left by another key position's measure
            // would place the key where it never was.
            rowPlacement(placement);
            secondary.index = placement.companion[0];
            secondary.companion[0] = secondary.companion[1] = placement.companion[0];
            secondary.point = placement.companionPoint;
            secondary.companionPoint = placement.companionPoint;
            secondaryDescription = {kKindDoubleRow, w.R0C, GetRowKeyDistance(row, w.k0),
                                    row->weight, 0};
        }
        onSegment = false;
    } else {
        rowPlacement(placement);
        onSegment = false;
        if (kind != kKindRowPair && previousCounts) {
            bool swapped = false;
            // The row is the first choice, and the key's point on the segment before is kept as
            // the second in case the stretch to the row fails.
            if (w.S0P != 0) {
                segmentPlacement(rowPrevious, secondary);
                secondaryDescription = {
                    int16_t(kind == kKindDoubleRow ? kKindDoubleSegment : kKindRow), w.S0P,
                    GetSegmentKeyDistance(rowPrevious, w.k0),
                    GetSegmentKeyFactor(rowPrevious, w.k0), 1};
                if (w.R1C != 0 || w.S1P != 0 || w.R2C != 0) {
                    int value1 = 0;
                    int value2 = -1;
                    FindMarkBetween(committed.index, placement.index, &value1, &value2);
                    // Distances are taken from the mark found between the two points, or from the
                    // committed key if value2 stays -1.
                    const int u = value2 != -1 ? value2 : committed.index;
                    const int t = int(float(GetKeyboardBounds().keyHeight8) * kSwapKeyFraction);
                    // The segment becomes the first choice when the row is clearly farther along
                    // the trace. With keyHeight8 at 800, t is 175, so a row at distance 600 loses
                    // to a segment point at 400, since 600 > 575. The description of the second
                    // choice is rewritten before the swap to match.
                    if (IsBeforeInWalk(u, secondary.index) && IsBeforeInWalk(u, placement.index) &&
                        ScaledDistance(u, placement.index) >
                            ScaledDistance(u, secondary.index) + t) {
                        secondaryDescription = {int16_t(kind), w.R0C, GetRowKeyDistance(row, w.k0),
                                                row->weight, 0};
                        matchKind = int16_t(kind == kKindDoubleRow ? kKindDoubleSegment
                                                                   : kKindSegmentBefore);
                        std::swap(placement, secondary);
                        onSegment = true;
                        swapped = true;
                        if (forwardWalk != 0) {
                            const int v = DirectionalValue(row);
                            if (w.D1 != 0 && v > 0) {
                                const ZVCIPTableRow* a = WalkRow(v / 2);
                                const ZVCIPTableRow* b = WalkRow(v / 2 + 1);
                                if (a != nullptr && b != nullptr) {
                                    // A doubled next key spans a group of rows, so the turn is set
                                    // midway between its two middle rows: for v = 5, rows 2 and 3
                                    // with middles 40 and 50 give 45.
                                    turn = (a->midIndex + b->midIndex) / 2;
                                }
                            } else if (w.R1C != 0) {
                                turn = w.R2C != 0 && w.S1P != 0 && w.R2N1 == 0 && w.R1C >= w.S1P &&
                                               w.R1C >= w.R2C
                                           ? w.T1P
                                           : row->midIndex;
                            } else if (w.S1P != 0) {
                                turn = w.T1P;
                            }
                        }
                    }
                }
                if (!swapped && forwardWalk != 0) {
                    if (w.R1C != 0) {
                        turnSecondary = placement.index;
                    } else if (w.S1P != 0) {
                        // The next key's point on the segment serves as the turn only if it comes
                        // after the current one; with 0, secondaryTurn falls back to turn.
                        turnSecondary = secondary.index < w.T1P ? w.T1P : 0;
                    }
                }
            }
            if (w.S0N != 0 && (w.S0P == 0 || previousStepFlag != 0)) {
                ZVPlacement after;
                nextSegment = segmentPlacement(rowNext, after);
                if (w.S0P == 0) {
                    secondary = after;
                    secondaryDescription = {
                        int16_t(kind == kKindDoubleRow ? kKindDoubleSegment : kKindRow), w.S0N,
                        GetSegmentKeyDistance(rowNext, w.k0), GetSegmentKeyFactor(rowNext, w.k0),
                        1};
                    // A second choice on the segment after the row may prove the stretch, but it
                    // must not replace the row as the key's place, so the later swap is switched
                    // off.
                    swapBack = false;
                }
            }
        } else if (kind == kKindRowPair || !previousCounts) {
            // nothing more to place
        }
    }
    if (IsOutsideTrace(placement.index)) {
        return reject();
    }
    // No key has been placed yet, so there is no stretch to test and the placement stands.
    if (savedKey >= none) {
        return 1;
    }
    const bool rescoring = w.PassC != 0 || w.PassP != 0;
    auto tryStretch = [&](const ZVPlacement& from, const ZVPlacement& to, bool toOnSegment,
                          int turnPoint, int otherCommitted, int otherCurrent, float* out) {
        return SegmentFactor(savedKey, w.k0, keyC, toOnSegment, rescoring, false,
                             from.companionPoint, to.companionPoint, from.companion[0],
                             to.companion[0], from.point, to.point, from.index, to.index, out,
                             turnPoint, otherCommitted, otherCurrent, nextSegment, true);
    };
    const bool haveSecondary = secondary.index != 0;
    const bool haveCommittedSecondary = committedSecondary.index != 0;
    const int secondaryTurn = turnSecondary != 0 ? turnSecondary : turn;
    // The first pair that holds wins: 1 joins both first choices, 2 uses the current second
    // choice, 3 the previous key's second choice, and 4 both. A skip mark on the current key bars
    // its second choice, and one on the previous key bars that key's.
    int held = 0;
    if (tryStretch(committed, placement, onSegment, turn, committedSecondary.index, secondary.index,
                   factor)) {
        held = 1;
    } else if (haveSecondary && w.PassC == 0 &&
               tryStretch(committed, secondary, secondaryDescription.onSegment != 0, secondaryTurn,
                          committedSecondary.index, placement.index, factor)) {
        held = 2;
    } else if (haveCommittedSecondary && w.PassP == 0 &&
               tryStretch(committedSecondary, placement, onSegment, turn, committed.index,
                          secondary.index, factor)) {
        held = 3;
    } else if (haveSecondary && haveCommittedSecondary && w.PassC == 0 && w.PassP == 0 &&
               tryStretch(committedSecondary, secondary, secondaryDescription.onSegment != 0,
                          secondaryTurn, committed.index, placement.index, factor)) {
        held = 4;
    }
    // The segment alternative is tested even if a pair already holds, because segmentCommitted
    // must be known for later rows. It replaces the placement only when no pair held.
    if (w.Last != 0 && forwardWalk == 0 && alternativeKind != 0 && segmentCommitted == 0) {
        bool ok = SegmentFactor(savedKey, w.k0, keyC, true, rescoring, false,
                                committed.companionPoint, alternative.companionPoint,
                                committed.companion[0], alternative.companion[0], committed.point,
                                alternative.point, committed.index, alternative.index,
                                alternativeFactor, 0, committedSecondary.index, 0, 0, true);
        if (!ok && haveCommittedSecondary && w.PassP == 0) {
            ok =
                SegmentFactor(savedKey, w.k0, keyC, true, rescoring, false,
                              committedSecondary.companionPoint, alternative.companionPoint,
                              committedSecondary.companion[0], alternative.companion[0],
                              committedSecondary.point, alternative.point, committedSecondary.index,
                              alternative.index, alternativeFactor, 0, committed.index, 0, 0, true);
        }
        segmentCommitted = ok ? 1 : 0;
        if (ok && held == 0) {
            matchKind = alternativeKind;
            placement.index = alternative.index;
            placement.point = alternative.point;
            placement.companion[0] = placement.companion[1] = alternative.companion[0];
            placement.companionPoint = alternative.companionPoint;
            *factor = *alternativeFactor;
            return 1;
        }
        if (!ok) {
            alternativeKind = 0;
        }
    }
    if (held == 0) {
        // Clearing the kind keeps a refused kind from being reported as the step's result by a
        // rule that sets no other.
        matchKind = kKindNone;
        if (segmentCommitted == 0 && forwardWalk == 0) {
            alternativeKind = 0;
        }
        return 0;
    }
    // The second choice held, so it becomes the placement. The old first choice is described
    // before the swap, as it is the second choice from then on.
    if ((held == 2 || held == 4) && swapBack) {
        if (onSegment) {
            secondaryDescription = {matchKind, w.S0P, GetSegmentKeyDistance(rowPrevious, w.k0),
                                    GetSegmentKeyFactor(rowPrevious, w.k0), 1};
        } else {
            secondaryDescription = {matchKind, w.R0C, GetRowKeyDistance(row, w.k0), row->weight, 0};
        }
        std::swap(placement, secondary);
    }
    // The stretch works only from the previous key's second choice, so that key's slot is
    // rewritten from the stored description. At slot 4 this changes slot 3.
    if (held == 3 || held == 4) {
        if (currentKeyPos <= 1) {
            return reject();
        }
        const int e = currentSlot - 1;
        if (e < 0) {
            return reject();
        }
        // Read before the slot is overwritten, since the charge below depends on the kind the key
        // had before.
        const int oldKind = letterKind[e];
        const ZVPlacementDescription& d = committedDescription;
        letterKind[e] = d.kind;
        points[e] = committedSecondary.index;
        letterCompanion[e] = committedSecondary.index;
        letterOnSegment[e] = d.onSegment;
        letterWeight[e] = d.weight;
        letterKeyValue[e] = d.keyDistance;
        letterRowFactor[e] = d.factor;
        letterBend[e] = *factor;
        if ((oldKind == kKindRow || oldKind == kKindDoubleRow) &&
            !IsBeforeInWalk(committedSecondary.index, committed.index)) {
            // The row is charged again: the previous key position no longer takes it.
            letterReplaced[e] = 1;
            const ZVCIPTableRow* charged = WalkRow(letterRow[e]);
            if (RowFlagA(charged) != 0) {
                ++letterRowCount[e];
            }
            // StepCost is to charge the previous key position, so the counter is stepped back for
            // the call and must be restored right after it.
            --currentKeyPos;
            float out = 0;
            const float cost =
                StepCost(charged, kKindNone, 1, &extraRowCount, &out, forwardWalk == 0);
            ++currentKeyPos;
            // The cost goes into the total and the key's own entry alike, so the two stay in
            // agreement.
            penaltyTotal += cost;
            letterCost[e] += cost;
            if (forwardWalk == 0 && walkSuffix != nullptr) {
                walkSuffix->steppedBack = 1;
            }
        }
    }
    return 1;
}
