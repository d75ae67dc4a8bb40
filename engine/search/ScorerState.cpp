// The scorer-state operations of the trace scorers: a candidate ends through RejectWord or
// StopScoring, and loses key positions through DropKeys (DropKeyGroup for databases with a
// second section). Each call is also logged for the tools and tests.

#include <algorithm>

#include "dbm/Dbm.h"
#include "search/SearchDB.h"

namespace {
// Past kScorerCallRoom (16) calls the entry is not stored but the count still rises, so
// scorerCallCount can exceed the number of usable entries in scorerCalls.
void Record(ZVCSearchDB& s, uint8_t operation, int first, int second) {
    if (s.scorerCallCount < ZVCSearchDB::kScorerCallRoom) {
        s.scorerCalls[s.scorerCallCount] = {operation, int16_t(first), int16_t(second)};
    }
    ++s.scorerCallCount;
}

// Prune lengths reach the dictionary only under the search variants whose switch is 1.
constexpr uint8_t kPruneSwitch[4] = {0, 0, 1, 1};

// The variant is loaded once, so the range test and the table index see the same value even if
// another thread stores a new one in between. The initial variant 3 gives true; a value outside
// 0..3 gives false.
bool PruneSwitchOn() {
    const int v = ZVCSearchDB::searchVariant.load();
    return v >= 0 && v < 4 && kPruneSwitch[v] == 1;
}
}  // namespace

// Only sets 0 and 1 have a slot in the local log. The hand-off is counted even without a
// dictionary.
void ZVCSearchDB::HandPruneLength(int length, int set) {
    if (set >= 0 && set < 2) {
        pruneLengths[set] = int16_t(length);
    }
    ++pruneHandOffs;
    if (dbm != nullptr) {
        dbm->SetSvsLimit(int16_t(length), set);
    }
}

// Both flags are needed to end the candidate: stillMatching falls and stopWalk rises. The set
// picks the dictionary's search variables that receive the prune length.
void ZVCSearchDB::RejectWord(int set) {
    Record(*this, ZVScorerCall::kRejectWord, set, 0);
    stillMatching = 0;
    stopWalk = 1;
    if (set == 0 && junctionStart >= maxKeyPos) {
        extendEnumeration = 1;
    }
    // A length of 0 is handed over too, replacing what an earlier candidate left in the set. With
    // the switch on, scoredAsGiven set, maxKeyPos 5 and junctionStart 3, set 1 gets 5 but set 0
    // gets 0.
    const bool prune =
        PruneSwitchOn() && scoredAsGiven != 0 && (junctionStart >= maxKeyPos || set == 1);
    HandPruneLength(prune ? maxKeyPos : 0, set);
    limitFlag = 1;
}

// Milder than RejectWord: it hands over no prune length but 0, to set 0, and leaves
// extendEnumeration alone. With the switch off or scoredAsGiven 0, limitFlag and the earlier prune
// length stay as they were.
void ZVCSearchDB::StopScoring() {
    Record(*this, ZVScorerCall::kStopScoring, 0, 0);
    stillMatching = 0;
    stopWalk = 1;
    if (PruneSwitchOn() && scoredAsGiven != 0) {
        HandPruneLength(0, 0);
        limitFlag = 1;
    }
}

// The refusals shared by both drops: -1 when the drop may go on (index in *at), else the result.
int ZVCSearchDB::CheckDrop(int pos, int first, int* at) {
    const int n = dropCount;
    auto reject = [&] {
        if (forwardWalk != 0) {
            StopScoring();
        } else {
            RejectWord(1);
        }
    };
    // An allowance of 1 permits two drops: dropCount 0 and 1 pass, and 2 is refused.
    if (n >= recoveryAllowance + 1) {
        reject();
        return 0;
    }
    int d = n;
    if (forwardWalk != 0 && wholeWord == 0) {
        // A stem walk: the suffix entry's own drops come first.
        const int e = walkSuffix != nullptr ? walkSuffix->dropCount : 0;
        if (n <= e) {
            d = 0;
        } else {
            // With three drops held and one of them the suffix's, d is 2, so the new drop is
            // checked against entry 1 and goes in at index 2, ahead of the suffix's entry.
            d = n - e;
            if (pos < dropEnds[d - 1] || first < dropTotals[d - 1]) {
                StopScoring();
                return 0;
            }
        }
    } else if (n > 0 && (pos < dropEnds[n - 1] || first < dropTotals[n - 1])) {
        reject();
        return 0;
    }
    // The drop lists have four entries (0..3). Unlike the refusals above, -2 makes the callers
    // still step the counters through FinishDrop and answer 1, although the candidate has ended.
    if (n > 3 || d > 3 || workingKeyCount > 31) {
        reject();
        return -2;
    }
    *at = d;
    return -1;
}

// Moves the walk's bounds down by the removed positions and sets the place where the walk resumes.
// It reads recoveryFirst and recoverySecond, so they must still hold the positions of this step.
void ZVCSearchDB::FinishDrop(int removed, bool group) {
    const int s = recoverySecond;
    keysToMatch = int16_t(keysToMatch - removed);
    // The join moves only when a recovery position lies before it: with joinPos 6, recoverySecond
    // 3 and two positions removed it becomes 4.
    if ((s >= 0 && s < joinPos) || (recoveryFirst >= 0 && recoveryFirst < joinPos)) {
        joinPos = int16_t(joinPos - removed);
    }
    if (group && ((s >= 0 && junctionStart >= s) ||
                  (recoveryFirst >= 0 && junctionStart >= recoveryFirst))) {
        --junctionStart;
    }
    workingKeyCount = int16_t(workingKeyCount - removed);
    recoveryEnd = int16_t(s);
    // The walk steps back to just before the recovery: recoverySecond 5 gives key position 4 and
    // slot 3, while 1 or less restarts both at 0.
    currentKeyPos = int16_t(s > 1 ? s - 1 : 0);
    currentSlot = int16_t(s > 1 ? s - 2 : 0);
    endReached = 0;
}

// Opens a gap at index d by moving later entries up from the top, so that none is overwritten
// before it is copied. Their end positions fall by shift because the letters before them have
// gone.
void ZVCSearchDB::InsertDrop(int d, int pos, int length, int first, int shift) {
    const int n = std::min<int>(dropCount, kDropListSize - 1);
    for (int i = n; i > d; --i) {
        dropEnds[i] = int16_t(dropEnds[i - 1] - shift);
        dropLengths[i] = dropLengths[i - 1];
        dropTotals[i] = dropTotals[i - 1];
    }
    dropEnds[d] = int16_t(pos);
    dropLengths[d] = int16_t(length);
    dropTotals[d] = int16_t(d + first);
    lastDropKeyPos = int16_t(first);
    ++dropCount;
}

int ZVCSearchDB::DropKeys(int pos, int first) {
    if (secondSection) {
        return DropKeyGroup(pos, first);
    }
    Record(*this, ZVScorerCall::kDropKeys, pos, first);
    int d = 0;
    const int refused = CheckDrop(pos, first, &d);
    if (refused == -2) {
        FinishDrop(1, false);
        return 1;
    }
    if (refused >= 0) {
        return refused;
    }
    const int count = std::clamp<int>(workingKeyCount, 0, kWalkPositions);
    // Two equal neighbouring keys go as one double: keys 4, 7, 7, 9 with pos 1 give r = 2 and
    // leave 4, 9.
    const int r = pos < count - 1 && pos >= 0 && letterKey[pos] == letterKey[pos + 1] ? 2 : 1;
    InsertDrop(d, pos, r, first, r);
    droppedKeyCount = int16_t(droppedKeyCount + r);
    const int at = std::max(pos, 0);
    // Moves the letters down in place; reading ahead of the write keeps this correct. The vacated
    // tail gets the letter key limit, which the row accessors answer with their none value. The
    // count is the one from before the drop, so FinishDrop has to follow.
    for (int i = at; i < kWalkPositions; ++i) {
        const bool inside = i + r < count;
        letterKey[i] = inside ? letterKey[i + r] : uint8_t(LetterKeyLimit());
        letterMark[i] = inside ? letterMark[i + r] : 0;
    }
    FinishDrop(r, false);
    return r;
}

// Here one position stands for a key with its repeats, so the table shrinks by one position while
// droppedKeyCount grows by the letters. Dropping a position with mark 1 removes one position and
// returns 2.
int ZVCSearchDB::DropKeyGroup(int pos, int first) {
    Record(*this, ZVScorerCall::kDropKeyGroup, pos, first);
    int d = 0;
    const int refused = CheckDrop(pos, first, &d);
    if (refused == -2) {
        FinishDrop(1, true);
        return 1;
    }
    if (refused >= 0) {
        return refused;
    }
    const int count = std::clamp<int>(workingKeyCount, 0, kWalkPositions);
    const int at = std::clamp(pos, 0, kWalkPositions - 1);
    const int length =
        pos >= 0 && pos < count - 1 && letterMark[pos] != 0 ? letterMark[pos] + 1 : 1;
    InsertDrop(d, pos, length, first, 1);
    // Taken before the loop below, which overwrites the mark at this position.
    const int letters = letterMark[at] + 1;
    droppedKeyCount = int16_t(droppedKeyCount + letters);
    for (int i = at; i < kWalkPositions; ++i) {
        const bool inside = i + 1 < count;
        letterKey[i] = inside ? letterKey[i + 1] : uint8_t(LetterKeyLimit());
        letterMark[i] = inside ? letterMark[i + 1] : 0;
    }
    FinishDrop(1, true);
    return letters;
}
