// The walk operations of the trace scorers: the double list, the back-track, the recovery of a
// key position that cannot be placed, the skip tests, a suffix entry's totals, the classifier's
// row tests and the doubled key's row-skip look-ahead.

#include <algorithm>

#include "dbm/Dbm.h"
#include "search/SearchDB.h"

namespace {

// These are values of matchKind, which RecoverKeyPosition both reads and updates. With
// highLevelMode at 0, kKindReject and kKindSkipFound lead straight to a drop; from 1 up,
// kKindReject first tries a pass or a swap. The kinds 10 and 11 appear as bare numbers further
// down.
constexpr int kKindReject = 12;
constexpr int kKindSkipFound = 14;
constexpr int kKindSwapped = 13;
// Results of RecoverKeyPosition. When kRecoveryNone comes back, BackTrack has not run and outSum
// and outCount have not been written, so a caller must not read them in that case.
constexpr int kRecoveryNone = 0;
constexpr int kRecoveryPassed = 2;
constexpr int kRecoverySwapped = 3;
constexpr int kRecoveryDropped = 4;
// Codes kept in letterSkip. A pass code at position i pairs i with i - 1, while the swap code at i
// pairs i with i + 1; FindSkippedDouble, SkippedLettersAt and undoSkip all depend on that
// difference in direction.
constexpr int kSkipPass = 2;
constexpr int kSkipSwap = 3;
constexpr int kSkipTested = 5;
// Distance is measured from the current row, not from the end of the span: a span of 4 leaves rows
// 5 to 10 to look at, and a span of 10 or more leaves none.
constexpr int kLookAheadRows = 10;
// Bounds the span in LookAheadRowSkip. The classes array there is indexed from 1, so it holds
// kSpanCap + 1 entries and must grow with this value.
constexpr int kSpanCap = 11;
// The inflection-point table's threshold that bounds segment distances.
constexpr int kSegmentThreshold = 21;

// Codes 1 and 2 count alike for pairing. They differ in RecoverKeyPosition, where a 1 on the
// current key triggers an immediate exchange with the key before it, and where a new pass is
// recorded as 2.
bool IsPassCode(int s) {
    return s == 1 || s == kSkipPass;
}

}  // namespace

// The count depends on the walk's direction, so the same row can give zero one way and a positive
// value the other. A null row gives 0, which lets callers pass a neighbour row without testing it
// first.
int ZVCSearchDB::DirectionalValue(const ZVCIPTableRow* row) const {
    if (row == nullptr) {
        return 0;
    }
    return forwardWalk != 0 ? row->forwardMultipleCount : row->m_BackwardMultipleCount;
}

// Group 0 means no group here, and the upper bound keeps the index inside groupMarks, so a row
// whose group number is too large reads as unmarked.
bool ZVCSearchDB::IsRowGroupMarked(const ZVCIPTableRow* row) const {
    return row != nullptr && row->groupId > 0 && row->groupId < kWalkPositions &&
           groupMarks[row->groupId] != 0;
}

// The test mirrors the direction: a forward walk ends at a pen-up row, merged or not, and a
// backward walk ends at the pen-down row. A null row does not end the walk.
bool ZVCSearchDB::EndsWalk(const ZVCIPTableRow* row) const {
    if (row == nullptr) {
        return false;
    }
    if (forwardWalk != 0) {
        return row->m_IPType == PenUp || row->m_IPType == MergedPenUp;
    }
    return row->m_IPType == PenDown;
}

// --- the double list ---

void ZVCSearchDB::SeekDouble(int p) {
    // Puts the cursor on the first double at or after p, or on count when there is none. The scan
    // stops at the first position that is not below p, so the list has to stay in ascending order.
    ZVDoubleList& d = doubleList;
    int i = 0;
    while (i < d.count && d.positions[i] < p) {
        ++i;
    }
    d.cursor = int16_t(i);
}

namespace {
// The budget grows from the third double on: with 2 doubles it is budgetBase, with 4 it is
// budgetBase plus twice budgetPerDouble. The end marker is written at index count, which can equal
// kCapacity, so positions needs one slot more than the capacity.
void SetBudget(ZVCSearchDB& s) {
    const int count = s.doubleList.count;
    s.penaltyBudget =
        count > 2 ? s.budgetBase + float(count - 2) * s.budgetPerDouble : s.budgetBase;
    s.doubleList.positions[count] = ZVCSearchDB::kNoDoublePosition;
}
}  // namespace

// Adjusts the list after c keys were removed around position a, then seeks the cursor to p. With a
// = -1 and c = 0 nothing moves and just the cursor is set, which is how BackTrack calls it when no
// key was dropped.
void ZVCSearchDB::ShiftDoubles(int a, int p, int c) {
    ZVDoubleList& d = doubleList;
    if (a >= 0 && d.count > 0 && c > 0) {
        // A single removed key leaves the entry at a in place; a larger removal takes the double
        // itself away. For positions {2, 5}, a = 2 and c = 2, the entry 2 goes and 5 becomes 3.
        if (c != 1) {
            for (int i = 0; i < d.count; ++i) {
                if (d.positions[i] == a) {
                    std::copy(d.positions + i + 1, d.positions + d.count, d.positions + i);
                    std::copy(d.values + i + 1, d.values + d.count, d.values + i);
                    --d.count;
                    d.positions[d.count] = kNoDoublePosition;
                    break;
                }
            }
        }
        // In the second section the later entries move by one position whatever c is; BackTrack
        // shifts its per-letter arrays by the same rule, and the two must agree.
        const int back = secondSection ? 1 : c;
        for (int i = 0; i < d.count; ++i) {
            if (d.positions[i] > a) {
                d.positions[i] = int16_t(d.positions[i] - back);
            }
        }
    }
    SeekDouble(p);
}

// Here each key has one position and its mark holds the double's value, so the entries are copied
// out in index order, which gives the ascending order SeekDouble needs. Marks beyond the list's
// capacity are left out.
void ZVCSearchDB::BuildDoublesFromMarks(const uint8_t* /*keys*/, const uint8_t* marks, int n) {
    ZVDoubleList& d = doubleList;
    d.count = d.extraLetters = d.cursor = 0;
    for (int i = 0; i < std::min(n, kWalkPositions); ++i) {
        if (marks[i] != 0 && d.count < ZVDoubleList::kCapacity) {
            d.positions[d.count] = int16_t(i);
            d.values[d.count] = marks[i];
            ++d.count;
        }
    }
    SetBudget(*this);
}

// Finds runs of equal neighbouring keys and also builds the reduced text, one entry per run. For
// the keys a b b b c the list gets position 1 with value 2, reducedKeys becomes a b c,
// repeatCounts 0 2 0 and extraLetters 2. Positions index the full text, not the reduced one.
void ZVCSearchDB::BuildDoublesFromText(const uint8_t* keys, int n, bool dropAware) {
    ZVDoubleList& d = doubleList;
    n = std::min(n, kWalkPositions);
    d.count = d.extraLetters = d.cursor = d.reducedCount = 0;
    // With dropAware set, a drop that ends between two equal keys splits them: they became
    // neighbours through the drop and are not counted as a double.
    auto dropEndsAt = [&](int position) {
        for (int i = 0; dropAware && i < std::min<int>(dropCount, kDropListSize); ++i) {
            if (dropEnds[i] == position) {
                return true;
            }
        }
        return false;
    };
    auto continues = [&](int k) {
        return k < n - 1 && keys[k] == keys[k + 1] && !dropEndsAt(k + 1);
    };
    int j = 0;
    while (j < n) {
        const bool starts = d.reducedCount + d.extraLetters < n;
        if (starts) {
            d.reducedKeys[d.reducedCount] = keys[j];
            d.repeatCounts[d.reducedCount] = 0;
            ++d.reducedCount;
        }
        if (!continues(j)) {
            ++j;
            continue;
        }
        // Once the list is full, further runs are no longer listed, but they still have to be
        // consumed here so that the reduced keys, repeat counts and extraLetters stay complete.
        const int slot = d.count < ZVDoubleList::kCapacity ? d.count : -1;
        if (slot >= 0) {
            d.positions[slot] = int16_t(j);
            d.values[slot] = 1;
            ++d.count;
        }
        ++d.extraLetters;
        int16_t* repeats = starts ? &d.repeatCounts[d.reducedCount - 1] : nullptr;
        if (repeats != nullptr) {
            *repeats = 1;
        }
        int k = j + 1;
        while (continues(k)) {
            ++d.extraLetters;
            if (repeats != nullptr) {
                ++*repeats;
            }
            if (slot >= 0) {
                ++d.values[slot];
            }
            ++k;
        }
        // k is the last key of the run, so the next run starts right after it. Each key of the
        // text is thus counted once, either in reducedCount or in extraLetters.
        j = k + 1;
    }
    SetBudget(*this);
}

// --- the back-track ---

int ZVCSearchDB::BackTrack(int a, int16_t* points, float* outSum, int16_t* outCount) {
    // Rewinds the walk to currentKeyPos or earlier, rebuilds the state for the keys still placed
    // and clears the rest. a is the number of keys just dropped, 0 for a pass or swap.
    // currentKeyPos, recoverySecond and workingKeyCount must be set beforehand, since the result
    // rests on them.
    int p = std::clamp<int>(currentKeyPos, 0, kWalkPositions);
    auto unsound = [&](int i) {
        if (IsOutsideTrace(points[i]) || IsOutsideTrace(letterCompanion[i])) {
            return true;
        }
        // In the first section a double takes two neighbouring positions. If the last kept key
        // equals the one after it, the cut would fall inside the double, so the walk goes back one
        // more and both halves are placed again.
        return !secondSection && i + 1 < kWalkPositions && letterKey[i + 1] == letterKey[i];
    };
    while (p > 0 && unsound(p - 1)) {
        --p;
    }
    const int n = std::clamp<int>(workingKeyCount, 0, kWalkPositions);
    const int r = recoverySecond;
    // Closes the gap in letterSkip and letterRow that the dropped keys left. With r = 3 and a = 2,
    // entry 3 takes the value of entry 5. Entries from beyond the arrays become no skip and no
    // row.
    if (a > 0 && r >= 0) {
        const int shift = secondSection ? 1 : a;
        for (int i = r; i < n; ++i) {
            const int from = i + shift;
            letterSkip[i] = from < kWalkPositions ? letterSkip[from] : 0;
            letterRow[i] = from < kWalkPositions ? letterRow[from] : -1;
        }
    }
    // The second section rebuilds its doubles from the marks; the first section shifts the
    // existing list instead. Both ways end with the cursor sought to p, the position where placing
    // goes on.
    if (secondSection) {
        BuildDoublesFromMarks(letterKey, letterMark, n);
        SeekDouble(p);
    } else if (a > 0) {
        ShiftDoubles(r, p, a);
    } else {
        ShiftDoubles(-1, p, 0);
    }
    // With no key left before p, LetterKeyLimit() stands for no key, since real keys lie below it.
    savedKey = p < 1 ? uint8_t(LetterKeyLimit()) : letterKey[p - 1];
    // The committed placement is remade from the last kept key, so the next key is measured
    // against that one and not against a placement that was just undone. When p is 0 the old value
    // stays.
    if (p >= 1) {
        committed = ZVPlacement();
        committed.index = points[p - 1];
        committed.companion[0] = committed.companion[1] = letterCompanion[p - 1];
        CopyPoint(committed.point, committed.index);
        CopyPoint(committed.companionPoint, committed.companion[1]);
    }
    float sum = 0;
    int16_t count = 0;
    // The totals are summed afresh over the kept keys instead of subtracting the undone ones, so
    // letterCost and letterRowCount below p must still hold the values from when those keys were
    // placed.
    for (int i = 0; i < p; ++i) {
        sum += letterCost[i];
        count = int16_t(count + letterRowCount[i]);
    }
    *outSum = sum;
    *outCount = count;
    for (int i = p; i < n; ++i) {
        letterRowCount[i] = 0;
        letterSkipped[i] = 0;
        letterRow[i] = -1;
        letterCost[i] = 0;
    }
    currentKeyPos = int16_t(p);
    if (p <= 0) {
        currentRow = 0;
    } else {
        // Resumes on the row after the latest key that has a row, passing over keys stored with
        // -1. With p = 3 and rows {0, 4, -1} the walk goes on at row 5. Position 0 is not
        // consulted; if nothing is found, row 1 is used.
        int row = 1;
        for (int i = p - 1; i >= 1; --i) {
            if (letterRow[i] >= 0) {
                row = letterRow[i] + 1;
                break;
            }
        }
        currentRow = int16_t(std::max(0, std::min(row, WalkRowCount() - 1)));
    }
    // The window must be set after currentRow has its final value.
    SetRowWindow();
    advanceRow = 0;
    return 0;
}

// --- the skip tests ---

int ZVCSearchDB::FindSkippedDouble(int* swapOut, int* passOut, int n) {
    // Looks around currentKeyPos for a recorded pass or swap and reports its two positions through
    // recoveryFirst and recoverySecond. When it returns 0 both members keep the caller's values,
    // which RecoverKeyPosition relies on.
    n = std::min(n, int(kWalkPositions));
    *swapOut = 0;
    *passOut = 0;
    if (skippedKeyCount == 0) {
        return 0;
    }
    const int p = currentKeyPos;
    // Reads outside the array count as no skip, so the tests below can look at neighbours of the
    // first and last positions.
    auto s = [&](int i) { return i >= 0 && i < kWalkPositions ? int(letterSkip[i]) : 0; };
    int first = -1;
    int second = -1;
    bool swap = false;
    // The order decides which skip is reported when several are near: swaps reaching back furthest
    // come first, then passes before p, then those touching p. With p = 5, a swap code at 3 gives
    // the pair 3 and 4, and a pass code at 3 gives 3 and 2.
    if (p >= 3 && s(p - 3) == kSkipSwap) {
        first = p - 3, second = p - 2, swap = true;
    } else if (p >= 2 && s(p - 2) == kSkipSwap) {
        first = p - 2, second = p - 1, swap = true;
    } else if (p >= 4 && IsPassCode(s(p - 2))) {
        first = p - 2, second = p - 3;
    } else if (p >= 3 && IsPassCode(s(p - 1))) {
        first = p - 1, second = p - 2;
    } else if (p >= 3 && s(p - 1) == kSkipSwap) {
        first = p - 1, second = p, swap = true;
    } else if (p < 3 && p > 0 && s(p - 1) == kSkipSwap) {
        first = p - 1, second = p, swap = true;
    } else if (p < n && IsPassCode(s(p))) {
        first = p, second = p - 1;
    } else if (p + 1 < n && s(p) == kSkipSwap) {
        first = p, second = p + 1, swap = true;
    } else {
        return 0;
    }
    recoveryFirst = int16_t(first);
    recoverySecond = int16_t(second);
    *swapOut = swap ? 1 : 0;
    *passOut = swap ? 0 : 1;
    return 1;
}

// Returns a signed count for a letter that belongs to a recorded pair: one plus the mark of the
// pair's first letter, negative when p is the second. With a swap code at 4 and a mark of 1 there,
// position 4 gives 2 and position 5 gives -2. Letters outside a pair give 0.
int ZVCSearchDB::SkippedLettersAt(int p, int n) {
    n = std::min(n, int(kWalkPositions));
    if (skippedKeyCount == 0 || p < 0 || p >= kWalkPositions) {
        return 0;
    }
    if (p > 0 && (letterSkip[p - 1] == kSkipSwap || IsPassCode(letterSkip[p]))) {
        return -int(letterMark[p - 1]) - 1;
    }
    if (p < n - 1 && (letterSkip[p] == kSkipSwap || IsPassCode(letterSkip[p + 1]))) {
        return int(letterMark[p]) + 1;
    }
    return 0;
}

// Decides whether key p may change places with the key before it (passOut) or the one after it
// (followOut), returning 1 if either holds. Mode 1 also demands that both keys are listed; higher
// modes do not.
int ZVCSearchDB::IsPassThrough(int p, int n, int* passOut, int* followOut, int* changeOut) {
    *passOut = *followOut = *changeOut = 0;
    n = std::min(n, int(kWalkPositions));
    const int mode = GetParameters().highLevelMode;
    if (p <= 0 || mode == 0 || p >= kWalkPositions) {
        return 0;
    }
    // LetterKeyLimit() marks a position without a key. isKey rejects it, so a neighbour beyond
    // either end cannot take part in an exchange.
    const int none = LetterKeyLimit();
    auto key = [&](int i) { return i >= 0 && i < n ? int(letterKey[i]) : none; };
    auto mark = [&](int i) { return i >= 0 && i < n ? int(letterMark[i]) : 0; };
    auto isKey = [&](int k) { return k >= 0 && k < none; };
    auto listed = [&](int k) { return IsListedKey(k, 1); };
    // b, c, d, e and f are the keys from p - 2 to p + 2, with d the key in question.
    const int b = p >= 2 ? key(p - 2) : none;
    const int c = key(p - 1);
    const int d = key(p);
    const int e = p + 1 >= n ? none : key(p + 1);
    if (!secondSection) {
        const int f = p + 2 >= n ? none + 1 : key(p + 2);
        *changeOut = c != d ? 1 : 0;
        const bool l = mode == 1 ? listed(d) && listed(c) : true;
        const bool m = mode == 1 ? listed(d) && listed(e) : true;
        const bool o = isKey(b) && b != c && b != d;
        // d must differ from both neighbours and they from each other. For the keys 1 2 3 4 5 in
        // mode 2, p = 2 sets both flags; p = 1 sets just followOut, because there is no key two
        // places before it.
        const bool g = c != d && e != d && e != c;
        if (!o && !g) {
            return 0;
        }
        if (o && !g) {
            return 0;
        }
        if (o && g) {
            *passOut = l ? 1 : 0;
        }
        if (f != e && f != d && isKey(e) && m) {
            *followOut = 1;
            return 1;
        }
        return *passOut;
    }
    const int f = p + 2 >= n ? none : key(p + 2);
    *changeOut = 1;
    bool m = false;
    bool t = false;
    // Here a doubled key is a single position with a mark, so both keys of an exchange must be
    // unmarked as well.
    if (mode >= 2) {
        m = mark(p) == 0 && mark(p - 1) == 0;
        t = mark(p) == 0 && mark(p + 1) == 0;
    } else {
        m = listed(d) && mark(p) == 0 && listed(c) && mark(p - 1) == 0;
        t = listed(d) && mark(p) == 0 && listed(e) && mark(p + 1) == 0;
    }
    // These tests keep an exchange from bringing equal keys side by side. Exchanging c and d would
    // make d follow b, and exchanging d and e would make f follow d; the c == e case further down
    // covers the remaining neighbour of each exchange.
    const bool o = isKey(b) && b != d;
    const bool r = d != f && isKey(e);
    if (!o) {
        *passOut = 0;
        if (c != e && r && t) {
            *followOut = 1;
            return 1;
        }
        return 0;
    }
    if (c == e) {
        *passOut = 0;
        return 0;
    }
    *passOut = m ? 1 : 0;
    if (r && t) {
        *followOut = 1;
        return 1;
    }
    return *passOut;
}

// --- the recovery ---

int ZVCSearchDB::RecoverKeyPosition(int16_t* points, int limit, float* outSum, int16_t* outCount) {
    // Chooses between passing, swapping and dropping when a key cannot be placed, edits the key
    // arrays to match and lets BackTrack rewind the walk. An earlier skip nearby that did not help
    // is undone and replaced by a drop. currentKeyPos, matchKind and the step window must describe
    // the failing position on entry.
    const int p = currentKeyPos;
    const int n = std::clamp<int>(workingKeyCount, 0, kWalkPositions);
    // Drops and skips share one allowance. With recoveryAllowance at 1 the limit is 2, so a
    // recovery may start with none or one behind it, and the walk stops at the second.
    const int recoveryLimit = recoveryAllowance + 1;
    const int mode = GetParameters().highLevelMode;
    const ZVStepWindow& w = step;
    // Running out of recoveries stops scoring in a forward walk, whereas a backward walk rejects
    // the word outright. rejectReversed rejects in both directions and differs just in the
    // argument.
    auto stop = [&] {
        if (forwardWalk != 0) {
            StopScoring();
        } else {
            RejectWord(1);
        }
    };
    auto rejectReversed = [&] { RejectWord(forwardWalk != 0 ? 0 : 1); };
    auto listed = [&](int i) { return i >= 0 && i < n && IsListedKey(letterKey[i], 1); };
    if (p < 1 || p > kWalkPositions) {
        rejectReversed();
        return kRecoveryNone;
    }
    if (dropCount + skippedKeyCount >= recoveryLimit) {
        stop();
        return kRecoveryNone;
    }
    // The last placed key is the default place for a recovery. FindSkippedDouble overwrites both
    // members when it finds a pair.
    recoverySecond = int16_t(p - 1);
    recoveryFirst = -1;
    int found = 0;
    int swapFound = 0;
    int passFound = 0;
    bool nextPass = false;
    // Undoes the skip found at the first recovery position; false when none was recorded.
    auto undoSkip = [&] {
        const int f = recoveryFirst;
        if (skippedKeyCount < 1 || f < 0 || f >= n || letterSkip[f] == 0) {
            stop();
            return false;
        }
        // Reverses the bookkeeping made when the skip was recorded. The partner is after f for a
        // swap and before it for a pass, and the listed count falls only when both keys are
        // listed, the condition under which it rose.
        --skippedKeyCount;
        letterSkip[f] = 0;
        const int neighbour = swapFound != 0 ? f + 1 : f - 1;
        if (skippedListedCount > 0 && listed(f) && listed(neighbour)) {
            --skippedListedCount;
        }
        return true;
    };
    bool toDrop = false;
    if (mode >= 1) {
        // A skip found nearby overrides the incoming kind. The opposite case, a kind that claims a
        // skip when none is recorded, leaves nothing to undo and ends the recovery.
        found = FindSkippedDouble(&swapFound, &passFound, n);
        if (found != 0) {
            matchKind = kKindSkipFound;
        } else if (matchKind == kKindSkipFound) {
            return kRecoveryNone;
        }
        // Remembers that the current or next key already belongs to a skip, so that a swap is not
        // laid over it further down.
        nextPass = (p + 1 < n && IsPassCode(letterSkip[p + 1])) ||
                   (p < n && letterSkip[p] != 0 && letterSkip[p] != kSkipTested);
        if (found == 0 && (matchKind == 10 || matchKind == 11) && forwardWalk != 0 &&
            w.keysLeft > 1) {
            if ((w.EndC != 0 &&
                 ((w.keysLeft == 2 && w.R1C != 0) || (w.keysLeft == 3 && w.R2C != 0))) ||
                (w.EndN1 != 0 && w.keysLeft == 3 && w.R1C != 0 && w.S1N == 0 && w.S0N == 0 &&
                 w.R2N1 != 0)) {
                matchKind = kKindReject;
            }
            if (p >= stemEnd && walkSuffix != nullptr) {
                // Turns p into a position counted from the word's end, as the suffix entry stores
                // its points. With stemEnd 4, pathLength 3 and p = 5 it is 2; each drop that ended
                // within the stem lowers it by one.
                int e = stemEnd + walkSuffix->pathLength - p;
                for (int i = 0; i < std::min<int>(dropCount, kDropListSize); ++i) {
                    if (dropEnds[i] <= stemEnd) {
                        --e;
                    }
                }
                bool suffixDrop = false;
                for (int i = 0; i < std::min<int>(walkSuffix->dropCount, 4); ++i) {
                    suffixDrop = suffixDrop || walkSuffix->dropEnds[i] == e;
                }
                if (suffixDrop) {
                    matchKind = kKindReject;
                } else if (e >= 1 && e < kWalkPositions && p >= 2) {
                    const int x = walkSuffix->letterPoints[e];
                    // The suffix's own point for this key lies after the key before last and
                    // before the suffix's next key, so the order along the walk already fits and
                    // no recovery is made.
                    if (IsBeforeInWalk(points[p - 2], x) &&
                        IsBeforeInWalk(x, walkSuffix->letterPoints[e - 1])) {
                        return kRecoveryNone;
                    }
                }
            }
        }
        if (matchKind == kKindSkipFound) {
            if (!undoSkip()) {
                return kRecoveryNone;
            }
            toDrop = true;
        } else if (matchKind == kKindReject) {
            // Both ends are set to the last placed key, so that a drop takes just that position as
            // its range.
            recoveryFirst = recoverySecond = int16_t(p - 1);
            if (p < 2) {
                return kRecoveryNone;
            }
        }
    } else {
        if (matchKind == kKindReject) {
            recoveryFirst = recoverySecond = int16_t(p - 1);
        }
        if ((matchKind != kKindReject && matchKind != kKindSkipFound) || p < 2) {
            return kRecoveryNone;
        }
        toDrop = true;
    }
    int result = kRecoveryNone;
    bool swapBack = false;
    if (!toDrop && mode >= 1 && matchKind != kKindSkipFound) {
        if (p < 2) {
            return kRecoveryNone;
        }
        int passFlag = 0;
        int follow = 0;
        int change = 0;
        // The key was marked with code 1 beforehand, so it changes places with its predecessor at
        // once. recoveryEnd is p + 1 here, which makes the later exchange address the same
        // position twice and leave the keys alone.
        if (p < n && letterSkip[p] == 1 && p < n - 1) {
            std::swap(letterKey[p - 1], letterKey[p]);
            std::swap(letterMark[p - 1], letterMark[p]);
            letterSkip[p] = kSkipSwap;
            currentSlot = int16_t(p);
            recoveryEnd = int16_t(p + 1);
            matchKind = kKindSwapped;
            result = kRecoverySwapped;
        } else if (found == 0 && dropCount + skippedKeyCount < recoveryLimit &&
                   IsPassThrough(p - 1, n, &passFlag, &follow, &change) != 0) {
            recoveryFirst = recoverySecond = int16_t(p - 1);
            const int k = letterKey[p - 1];
            bool placed = false;
            bool onRow = false;
            int reach = 0;
            int at = 0;
            int placeRow = -1;
            // Searches the trace between the points of keys p - 3 and p - 2 for the key at p - 1.
            // A hit means the trace reaches that key before its predecessor, which is what a pass
            // records. Rows are tried before segments at each step, and the first hit ends the
            // search.
            if (passFlag != 0 && p >= 3) {
                const int a = points[p - 3];
                const int b = points[p - 2];
                const int start = std::max(0, letterRow[p - 3] + (forwardWalk != 0 ? 1 : 0));
                for (int i = start; i < WalkRowCount() && !placed; ++i) {
                    const ZVCIPTableRow* row = WalkRow(i);
                    // Rows run in walk order, so once one lies after the upper point no later row
                    // can qualify.
                    if (!IsNotAfterInWalk(row->midIndex, b)) {
                        break;
                    }
                    const int r = GetRowKeyReach(row, k);
                    if (r != 0 && !IsBeforeInWalk(row->midIndex, a) &&
                        !IsBeforeInWalk(b, row->midIndex)) {
                        placed = onRow = true;
                        reach = r;
                        at = row->midIndex;
                        placeRow = i;
                        break;
                    }
                    const ZVCIPTableRow* following = WalkRow(i + 1);
                    const int sr = GetSegmentKeyReach(following, k, limit);
                    ZVPoint q1;
                    ZVPoint q2;
                    int16_t second = 0;
                    const int sp = following != nullptr
                                       ? GetSegmentKeyPoints(following, k, q1, q2, &second)
                                       : kNoDoublePosition;
                    if (sr != 0 && sp >= 0 && IsNotAfterInWalk(a, sp) && IsNotAfterInWalk(sp, b)) {
                        placed = true;
                        reach = sr;
                        at = sp;
                    }
                }
            }
            bool pass = false;
            if (placed && follow == 0) {
                pass = true;
            } else if (placed) {
                // Both a pass and a swap are possible from here on. If an earlier key already
                // holds the same point with a weight no larger than this reach, the point belongs
                // to that key, and the swap is taken.
                bool earlier = false;
                for (int j = 0; j < p - 1; ++j) {
                    if (points[j] == at && int(letterWeight[j]) <= reach) {
                        earlier = true;
                    }
                    if (onRow && letterRow[j] == placeRow) {
                        // The hit then counts as an off-row one in the comparisons below, which
                        // use different factors.
                        onRow = false;  // a row matched before
                    }
                }
                if (earlier) {
                    swapBack = true;
                } else {
                    // value is the reach that competes with the hit; a smaller one favours the
                    // swap. testA and testB pick how strict the comparison is, and pass set here
                    // skips it altogether.
                    bool testA = false;
                    bool testB = false;
                    int value = 0;
                    if (matchKind == 10 && w.R1C != 0) {
                        value = w.R1C;
                        if (w.R0N1 == 0 && w.S0N == 0) {
                            pass = true;
                        }
                        testA = true;
                        testB = w.R0N1 != 0 && w.R2N1 == 0;
                    } else {
                        value = w.S1P;
                        if (w.S1P == 0 || matchKind != 11) {
                            pass = true;
                        }
                        testA = true;
                        if ((w.S0P == 0 || IsBeforeInWalk(w.T1P, w.T0P)) && w.R0C == 0) {
                            if (w.R0N1 == 0 && w.S0N == 0) {
                                pass = true;
                            } else {
                                testA = false;
                            }
                        }
                    }
                    if (!pass) {
                        if (!onRow && (testA || testB)) {
                            // Off a row with testB set, a reach of 10 leads to a swap for a value
                            // of 25, as 25 < 30, and to a pass for 30. Without testB the value has
                            // to be below 10 itself.
                            swapBack = testB ? value < 3 * reach : value < reach;
                        } else if (value < reach) {
                            // A hit on a row gets more credit: with testA the value must be below
                            // half the reach, so 12 against 25 swaps and 13 passes.
                            swapBack = (onRow && !testA && 3 * value < reach) ||
                                       (!onRow && 3 * value < 2 * reach) ||
                                       (onRow && testA && 2 * value < reach);
                        }
                        pass = !swapBack;
                    }
                }
            } else if (follow != 0) {
                swapBack = true;
            } else if (change != 0) {
                // Neither exchange is possible but the key differs from its predecessor, so
                // dropping it is the way left.
                toDrop = true;
            } else {
                rejectReversed();
                return kRecoveryNone;
            }
            if (pass) {
                // The pass code goes on p - 1, whose partner is p - 2. currentKeyPos steps back by
                // one so that BackTrack keeps the keys before p - 1 and that key is placed again.
                ++skippedKeyCount;
                if (IsListedKey(k, 1) && listed(p - 2)) {
                    ++skippedListedCount;
                }
                letterSkip[p - 1] = int8_t(kSkipPass);
                currentKeyPos = int16_t(p - 1);
                recoveryEnd = int16_t(p - 1);
                result = kRecoveryPassed;
            }
        } else {
            if (found != 0 && !undoSkip()) {
                return kRecoveryNone;
            }
            toDrop = true;
        }
        if (swapBack) {
            if (nextPass) {
                return kRecoveryNone;
            }
            ++skippedKeyCount;
            if (listed(p - 1) && listed(p)) {
                ++skippedListedCount;
            }
            // The swap code sits on the first key of the pair, p - 1. The keys themselves are
            // exchanged further down, once the result is known to be a swap.
            letterSkip[p - 1] = int8_t(kSkipSwap);
            recoveryEnd = int16_t(p);
            result = kRecoverySwapped;
        }
    }
    int dropped = 0;
    if (toDrop) {
        if (recoverySecond < 1) {
            rejectReversed();
            return kRecoveryNone;
        }
        // DropKeys tells how many keys went, and BackTrack needs that number to shift its arrays;
        // below 1 nothing was dropped and the recovery has failed.
        dropped = DropKeys(recoverySecond, recoveryFirst);
        if (dropped < 1) {
            return kRecoveryNone;
        }
        matchKind = kKindReject;
        result = kRecoveryDropped;
    }
    if (result == kRecoverySwapped) {
        // For a swap begun at p = 5, recoveryEnd is 5, so keys 4 and 5 change places and the walk
        // goes back to position 3. The marks must travel with their keys.
        const int a = recoveryEnd - 1;
        const int b = currentKeyPos;
        if (a >= 0 && b >= 0 && a < kWalkPositions && b < kWalkPositions) {
            std::swap(letterKey[a], letterKey[b]);
            std::swap(letterMark[a], letterMark[b]);
        }
        matchKind = kKindSwapped;
        currentKeyPos = int16_t(std::max(0, recoveryEnd - 2));
        currentSlot = int16_t(std::max(0, recoveryEnd - 3));
    }
    // Checked before BackTrack, so a recovery over the limit rejects the word without rewinding
    // the placements.
    if (dropCount + skippedKeyCount > recoveryLimit) {
        rejectReversed();
        return kRecoveryNone;
    }
    BackTrack(dropped, points, outSum, outCount);
    // A committed segment belongs to the placement that was just undone, so it and the alternative
    // chosen with it are cleared together.
    if (segmentCommitted != 0) {
        segmentCommitted = 0;
        alternativeKind = 0;
    }
    return result;
}

// --- a suffix entry's totals ---

float ZVCSearchDB::AddSuffixTotals() {
    // Merges a suffix entry's stored drops, skips and penalty into the running totals. The penalty
    // is both added to penaltyTotal and returned, so a caller that adds the result to a total of
    // its own must not use penaltyTotal for the same sum.
    const ZVSuffix* suffix = walkSuffix;
    if (suffix == nullptr) {
        return 0;
    }
    // The entry's drops are counted from the word's end and taken last to first. In the first
    // section the working length is shortened before the position is converted: a length of 9 with
    // a drop of length 1 ending at 2 becomes 8, and dropEnds gets 6.
    for (int e = std::min<int>(suffix->dropCount, 4) - 1; e >= 0; --e) {
        if (dropCount >= kDropListSize) {
            break;
        }
        const int end = suffix->dropEnds[e];
        const int length = suffix->dropLengths[e];
        if (!secondSection) {
            workingKeyCount = int16_t(workingKeyCount - length);
        }
        dropEnds[dropCount] = int16_t(workingKeyCount - end);
        dropLengths[dropCount] = int16_t(length);
        // droppedKeyCount is still the total before this drop, because its own length is added
        // afterwards; the order of these statements matters.
        dropTotals[dropCount] = int16_t(secondSection ? end : droppedKeyCount + end);
        ++dropCount;
        droppedKeyCount = int16_t(droppedKeyCount + length);
    }
    penaltyTotal += suffix->penaltyTotal;
    coveredDropCount = int16_t(coveredDropCount + suffix->coveredDropCount);
    skippedKeyCount = int16_t(skippedKeyCount + suffix->skippedKeyCount);
    skippedListedCount = int16_t(skippedListedCount + suffix->skippedListedCount);
    extraRowCount = int16_t(extraRowCount + suffix->extraRowCount);
    return suffix->penaltyTotal;
}

void ZVCSearchDB::RemoveSuffixTotals() {
    const ZVSuffix* suffix = walkSuffix;
    if (suffix == nullptr) {
        return;
    }
    // Counters stop at zero, so removing more than was added cannot turn them negative.
    auto less = [](int16_t& counter, int value) {
        counter = int16_t(std::max(0, counter - value));
    };
    // The drop count has to shrink first: droppedKeyCount is then summed again from the lengths
    // that remain. This takes the suffix's drops to be the last ones in the list, where
    // AddSuffixTotals appended them.
    less(dropCount, suffix->dropCount);
    int sum = 0;
    for (int i = 0; i < std::min<int>(dropCount, kDropListSize); ++i) {
        sum += dropLengths[i];
    }
    droppedKeyCount = int16_t(sum);
    less(coveredDropCount, suffix->coveredDropCount);
    less(skippedKeyCount, suffix->skippedKeyCount);
    less(skippedListedCount, suffix->skippedListedCount);
    less(extraRowCount, suffix->extraRowCount);
    penaltyTotal =
        penaltyTotal - suffix->penaltyTotal < 0 ? 0 : penaltyTotal - suffix->penaltyTotal;
}

// --- the classifier's row tests ---

bool ZVCSearchDB::CanSkipToExit() {
    // Applies only to a forward walk standing on an Exit row that has a value for the next key, in
    // R0N1 or S0N. The tests then look for evidence that the current key may give this row up.
    const ZVStepWindow& w = step;
    if (forwardWalk == 0 || rowCurrent == nullptr || rowCurrent->m_IPType != Exit ||
        (w.R0N1 == 0 && w.S0N == 0)) {
        return false;
    }
    if (w.S0N != 0) {
        if (w.R1N1 != 0 && (w.EndN1 == 0 || w.keysLeft == 2)) {
            return true;
        }
        // Without strictMarks, S0N must be under two thirds of S0P: for an S0N of 10, an S0P of 16
        // is enough and 15 is not, as 30 < 30 fails.
        if (w.S1N != 0 && w.T0N <= w.T1N && (strictMarks != 0 || 3 * w.S0N < 2 * w.S0P)) {
            return true;
        }
    }
    if ((w.S1P == 0 || w.T0P > w.T1P) && w.R1N1 == 0 && w.S1N == 0) {
        return true;
    }
    if (w.R0N1 == 0) {
        return false;
    }
    if (w.R1N2 != 0 || w.S1NN != 0) {
        return true;
    }
    if (w.D0 == 0) {
        return false;
    }
    return DirectionalValue(w.next1) > 0;
}

// C1112 gates the whole test. The N2 values count only when both N1 values are zero and N1K1112 is
// set.
bool ZVCSearchDB::HasNextReach() {
    const ZVStepWindow& w = step;
    if (w.C1112 == 0) {
        return false;
    }
    if (w.R0N1 != 0 || w.S0N != 0) {
        return true;
    }
    if (w.N1K1112 != 0) {
        return w.R0N2 != 0 || w.S0NN != 0;
    }
    return false;
}

// Tries to settle the kind from the step window alone. The kind starts as matchKind, so a false
// result leaves the caller with the old one.
bool ZVCSearchDB::ClassifyDoubleRow(int16_t* outKind) {
    const ZVStepWindow& w = step;
    *outKind = matchKind;
    if (w.R1C == 0) {
        return false;
    }
    // True when D0 or D1 is set and the current row has a directional count; it blocks both the
    // first rule and the kind 10 rule.
    const bool dir = (w.D0 != 0 || w.D1 != 0) && DirectionalValue(rowCurrent) > 0;
    // The factor lets R1N2 be up to about two thirds larger than R1C: with R1C at 30, 49 passes as
    // 147 < 150, and 50 does not.
    if (w.S0P == 0 && w.R0N1 != 0 && !dir && w.R1N2 != 0 && 3 * w.R1N2 < 5 * w.R1C &&
        (w.R2N2 == 0 || (w.R1N2 < w.R2N2 && w.keysLeft > 3))) {
        *outKind = 0;
        return true;
    }
    if (w.EndC != 0) {
        *outKind = w.S0P == 0 ? int16_t(kKindReject) : int16_t(w.D0 != 0 ? 7 : 2);
        return true;
    }
    if (w.R0N1 != 0 && (forwardWalk != 0 || w.S0P == 0)) {
        const bool both = IsListedKey(w.k0, 1) && IsListedKey(w.k1, 1);
        const int level = GetParameters().currentPassLevel;
        // A pass level of 1000 or more opens this rule for all keys, while from 200 to 999 both
        // keys have to be listed.
        if ((level > 999 || (both && level > 199)) && w.EndN1 == 0 && !dir &&
            ((w.keysLeft > 2 && w.R2N1 == 0 && (w.R2C == 0 || w.S1P == 0)) ||
             (forwardWalk == 0 && w.keysLeft == 2))) {
            const ZVCIPTable* table = links != nullptr ? links->table : nullptr;
            // Divides the distance by the threshold of the row's own type, so that rows of
            // different types can be compared. Without a table or threshold it gives 0, which
            // keeps h below 0.8 and skips the comparison.
            auto ratio = [&](const ZVCIPTableRow* row) {
                if (table == nullptr || row == nullptr || row->m_IPType < 0 ||
                    row->m_IPType >= ZVCIPTable::kThresholdCount) {
                    return 0.0f;
                }
                const int t = table->GetThreshold(row->m_IPType).current;
                return t > 0 ? float(GetKeyDistance(row, w.k1)) / float(t) : 0.0f;
            };
            auto segmentRatio = [&](const ZVCIPTableRow* row) {
                // The fallback of 2.0 is deliberately large, unlike the 0 of ratio: a segment
                // without a threshold must not win the minimum taken below.
                const int t = table != nullptr ? table->GetThreshold(kSegmentThreshold).current : 0;
                return t > 0 ? float(GetSegmentKeyDistance(row, w.k1)) / float(t) : 2.0f;
            };
            const float h = ratio(rowCurrent);
            // Looks for a later place that suits k1 much better when the current row is a poor
            // fit. With h = 1.0, a best later ratio of 0.5 returns false, while 0.7 keeps kind 10.
            if (h > 0.8f) {
                float l = w.R1N1 == 0 ? 2.0f : ratio(w.next1);
                if (w.S1N != 0) {
                    l = std::min(l, segmentRatio(rowNext));
                }
                if (w.R1N2 != 0) {
                    l = std::min(l, ratio(w.next2));
                }
                if (w.S1NN != 0) {
                    l = std::min(l, segmentRatio(rowAfterNext));
                }
                if (l / h < 0.6f) {
                    return false;
                }
            }
            *outKind = 10;
            return true;
        }
    }
    return false;
}

// --- the row-skip look-ahead of a doubled key ---

int ZVCSearchDB::LookAheadRowSkip(int limit) {
    // Works out how many following rows still belong to the key k0 and can be skipped with it. On
    // 1 the number is in rowSkipCount; on 0 that member may hold an old or provisional value and
    // must not be used.
    const ZVStepWindow& w = step;
    if (w.R0N1 == 0) {
        return 0;
    }
    const int none = LetterKeyLimit();
    // In a forward walk a key past joinPos does not count, so it cannot claim rows and is left out
    // of the decisions below.
    auto counts = [&](int key, int position) {
        return key < none && (forwardWalk == 0 || position <= joinPos);
    };
    const bool k1Counts = counts(w.k1, currentKeyPos);
    const bool k2Counts = counts(w.k2, currentKeyPos + 1);
    const int rowCount = WalkRowCount();
    int lastUsable = rowCount - 1;
    if (forwardWalk != 0 && rowLimit >= 0 && rowLimit < rowCount) {
        lastUsable = rowLimit;
    }
    rowSkipCount = 0;
    int n = DirectionalValue(rowCurrent);
    if (n <= 0) {
        return 0;
    }
    n = std::min(n, kSpanCap);
    bool clipped = false;
    // With currentRow 7, n = 5 and lastUsable 10, the span is cut to 3. clipped matters later,
    // since a cut span says less about what lies beyond it.
    if (currentRow + n > lastUsable) {
        n = lastUsable - currentRow;
        clipped = true;
    }
    // The span: rows 1..n after the current one, up to the first without a directional value.
    int classes[kSpanCap + 1] = {};
    int span = 0;
    bool k1InSpan = false;
    bool k2InSpan = false;
    bool k1SegmentInSpan = false;
    bool k2SegmentInSpan = false;
    int k1Run = 0;
    int k2Run = 0;
    int lastK1 = 0;
    int lastK2 = 0;
    int partnerRun = 0;
    bool partnerGoesOn = rowCurrent != nullptr && rowCurrent->groupId > 0;
    for (int l = 1; l <= n; ++l) {
        const ZVCIPTableRow* row = WalkRow(currentRow + l);
        if (row == nullptr || DirectionalValue(row) == 0) {
            break;
        }
        span = l;
        // Counts the rows directly after the current one that share its group; the first row of
        // another group ends the run for good.
        if (partnerGoesOn && row->groupId == rowCurrent->groupId) {
            ++partnerRun;
        } else {
            partnerGoesOn = false;
        }
        if (GetSegmentKeyReach(row, w.k1, limit) != 0 && k1Counts) {
            k1SegmentInSpan = true;
            lastK1 = std::max(lastK1, l);
        }
        if (GetSegmentKeyReach(row, w.k2, limit) != 0 && k2Counts) {
            k2SegmentInSpan = true;
            lastK2 = std::max(lastK2, l);
        }
        // Implied rows count for the segment tests above but get no class, so they stay 0 and do
        // not disturb the class order checked later.
        if (row->m_IPType == Implied) {
            continue;
        }
        const int a = GetRowKeyReach(row, w.k0);
        const int b = k1Counts ? GetRowKeyReach(row, w.k1) : 0;
        const int c = k2Counts ? GetRowKeyReach(row, w.k2) : 0;
        int cls = 0;
        int classReach = 0;
        // Class 1, 2 or 3 stands for k0, k1 or k2, whichever has the smallest reach; ties go to
        // the earlier key. With reaches 12, 12 and 11 the row is first given to k0 and then to k2.
        if (a != 0 && (b == 0 || a <= b)) {
            cls = 1, classReach = a;
        } else if (b != 0) {
            cls = 2, classReach = b;
        }
        if (c != 0 && (cls == 0 || c < classReach)) {
            cls = 3;
        }
        classes[l] = cls;
        if (b != 0) {
            k1InSpan = true;
            ++k1Run;
            lastK1 = std::max(lastK1, l);
        }
        if (c != 0) {
            k2InSpan = true;
            ++k2Run;
            lastK2 = std::max(lastK2, l);
        }
    }
    // The group run is the strongest evidence: if k0 has a centroid over it, those rows are
    // skipped without looking further.
    if (partnerRun > 0 && currentRow + partnerRun < lastUsable &&
        KeyRunCentroid(w.k0, currentRow, partnerRun, false) != 0) {
        rowSkipCount = int16_t(partnerRun);
        return 1;
    }
    // Beyond the span, up to the look-ahead distance.
    bool k1Beyond = false;
    bool k1SegmentBeyond = false;
    bool k2Beyond = false;
    int k1BeyondRun = 0;
    int k2BeyondRun = 0;
    int firstK1Beyond = 0;
    int lastK2Beyond = 0;
    for (int l = span + 1; l <= kLookAheadRows; ++l) {
        const ZVCIPTableRow* row = WalkRow(currentRow + l);
        if (row == nullptr) {
            break;
        }
        // A next key only on a segment out there does not make a row of its own beyond.
        const bool b = k1Counts && GetRowKeyReach(row, w.k1) != 0;
        k1SegmentBeyond =
            k1SegmentBeyond || (k1Counts && GetSegmentKeyReach(row, w.k1, limit) != 0);
        const bool c = k2Counts && (GetRowKeyReach(row, w.k2) != 0 ||
                                    GetSegmentKeyReach(row, w.k2, limit) != 0);
        if (b) {
            if (!k1Beyond) {
                firstK1Beyond = l;
            }
            k1Beyond = true;
            // Only rows with a directional count enter the run, so k1Beyond can be true while its
            // run is still 0.
            k1BeyondRun += DirectionalValue(row) != 0 ? 1 : 0;
        }
        if (c) {
            k2Beyond = true;
            lastK2Beyond = l;
            k2BeyondRun += DirectionalValue(row) != 0 ? 1 : 0;
        }
    }
    const bool k1Found = k1InSpan || k1SegmentInSpan;
    const bool k2Found = k2InSpan || k2SegmentInSpan;
    bool toK1 = false;
    bool toK2 = false;
    // Lets k2 claim span rows when it cannot be found beyond the span. If it appears in several
    // counted rows out there, it does not need the span; otherwise a span longer than bound must
    // hold it more than once. In the remaining case toK2 keeps its value.
    auto k2Rule = [&](int bound) {
        if (!k2Beyond) {
            toK2 = true;
        } else if (k2BeyondRun > 1) {
            toK2 = false;
        } else if (span > bound) {
            toK2 = k2Run > 1;
        }
    };
    if (k1Counts) {
        // With a cut span the rows beyond are not weighed, so each key needs its flag, D1 or D2,
        // and a row inside the span.
        if (clipped) {
            toK1 = w.D1 != 0 && k1InSpan;
            toK2 = k2Counts && w.D2 != 0 && k2InSpan;
        } else if (w.D1 != 0) {
            if (k1InSpan) {
                if (!k1Beyond || k1BeyondRun >= 2) {
                    toK1 = !k1Beyond;
                } else if (span > 2) {
                    toK1 = k1Run > 1;
                } else if (k2Counts) {
                    if (firstK1Beyond < lastK2Beyond) {
                        toK1 = false;
                    }
                    if (!k2Beyond) {
                        toK1 = toK2 = k2Found;
                    }
                }
            }
            if (k2Counts && w.D2 != 0 && toK1 && k2InSpan) {
                k2Rule(4);
            }
        } else if (w.D2 != 0 && k2Counts) {
            if (k2InSpan) {
                k2Rule(2);
            }
            if (toK2 && k1Found) {
                toK1 = true;
            }
        } else {
            toK1 = k1Found && !k1Beyond && !k1SegmentBeyond;
            toK2 = toK1 && k2Counts && !k2Beyond && k2Found;
            // Ends the span one row before a next key's last place. With lastK1 = 5 and lastK2 = 3
            // it becomes 2 rows, leaving row 3 for k2.
            if (toK2 && lastK1 > 1 && lastK2 > 1) {
                rowSkipCount = int16_t(std::min(lastK1, lastK2) - 1);
                toK2 = false;
            } else if (toK1 && lastK1 > 1) {
                rowSkipCount = int16_t(lastK1 - 1);
                toK1 = false;
            }
            if (rowSkipCount > 0) {
                span = rowSkipCount;
            }
        }
    }
    // Neither next key needs a row here, so k0 may take the span. The run grows row by row and
    // stops at the first length without a centroid, so the longest unbroken one is kept.
    if (!toK1 && !toK2) {
        rowSkipCount = 0;
        for (int g = 1; g <= span; ++g) {
            if (KeyRunCentroid(w.k0, currentRow, g, false) == 0) {
                break;
            }
            rowSkipCount = int16_t(g);
        }
        return rowSkipCount > 0 ? 1 : 0;
    }
    int previous = 0;
    int firstOne = 0;
    for (int l = 1; l <= span; ++l) {
        const ZVCIPTableRow* row = WalkRow(currentRow + l);
        int cls = classes[l];
        const int a = GetRowKeyReach(row, w.k0);
        // A key that may not claim rows gives them to the nearer of the other two, or to the one
        // that reaches them at all. At least one of toK1 and toK2 is true by now, so at most one
        // of these two reassignments runs for a row.
        if (!toK1 && cls == 2) {
            const int c = GetRowKeyReach(row, w.k2);
            cls = a == 0 ? 3 : (c != 0 && c < a ? 3 : 1);
        }
        if (!toK2 && cls == 3) {
            const int b = GetRowKeyReach(row, w.k1);
            cls = a == 0 ? 2 : (b != 0 && b < a ? 2 : 1);
        }
        // Keys must appear in typing order along the span. Classes 1 1 0 2 3 are accepted, since 0
        // is ignored, but 1 2 1 would return to k0 after k1 and ends the look-ahead.
        if (cls != 0 && cls < previous) {
            return 0;
        }
        previous = std::max(previous, cls);
        if (cls == 1 && firstOne == 0) {
            firstOne = l;
        }
        classes[l] = cls;
    }
    if (firstOne == 0) {
        return 0;
    }
    // Takes the first unbroken run of k0 rows. Classes 0 1 1 2 give last = 3, so three rows are
    // skipped, including the unclassed one in front, provided k0 has a centroid over that length.
    int last = firstOne;
    while (last + 1 <= span && classes[last + 1] == 1) {
        ++last;
    }
    if (KeyRunCentroid(w.k0, currentRow, last, false) != 0) {
        rowSkipCount = int16_t(last);
        return 1;
    }
    return 0;
}
