// Stand-in for the word scorer's scorer-state operations until the word scorer lands: each call
// is recorded with its arguments, and the candidate ends where the scorer would end it. The
// walk's callers stay as they are when the scorer replaces these bodies.

#include <algorithm>

#include "search/SearchDB.h"

namespace {
void Record(ZVCSearchDB& s, uint8_t operation, int first, int second) {
    if (s.scorerCallCount < ZVCSearchDB::kScorerCallRoom) {
        s.scorerCalls[s.scorerCallCount] = {operation, int16_t(first), int16_t(second)};
    }
    ++s.scorerCallCount;
}
}  // namespace

void ZVCSearchDB::RejectWord(int set) {
    Record(*this, ZVScorerCall::kRejectWord, set, 0);
    stillMatching = 0;
    stopWalk = 1;
    limitFlag = 1;
}

void ZVCSearchDB::StopScoring() {
    Record(*this, ZVScorerCall::kStopScoring, 0, 0);
    stillMatching = 0;
    stopWalk = 1;
}

int ZVCSearchDB::DropKeys(int pos, int first) {
    if (secondSection) {
        return DropKeyGroup(pos, first);
    }
    Record(*this, ZVScorerCall::kDropKeys, pos, first);
    const int removed = dropKeysAnswer;
    if (removed <= 0) {
        stillMatching = 0;
        stopWalk = 1;
        return 0;
    }
    // The key positions leave the working sequence, as the scorer's drop does.
    const int at = std::clamp(pos, 0, kWalkPositions - 1);
    const int n = std::clamp<int>(workingKeyCount, 0, kWalkPositions);
    for (int i = at; i + removed < n; ++i) {
        letterKey[i] = letterKey[i + removed];
        letterMark[i] = letterMark[i + removed];
    }
    workingKeyCount = int16_t(std::max(0, n - removed));
    keysToMatch = int16_t(std::max(0, keysToMatch - removed));
    if (dropCount < kDropListSize) {
        dropEnds[dropCount] = int16_t(at);
        dropLengths[dropCount] = int16_t(removed);
        dropTotals[dropCount] = int16_t(droppedKeyCount + removed);
    }
    ++dropCount;
    droppedKeyCount = int16_t(droppedKeyCount + removed);
    return removed;
}

int ZVCSearchDB::DropKeyGroup(int pos, int first) {
    Record(*this, ZVScorerCall::kDropKeyGroup, pos, first);
    if (dropKeysAnswer <= 0) {
        stillMatching = 0;
        stopWalk = 1;
        return 0;
    }
    const int at = std::clamp(pos, 0, kWalkPositions - 1);
    const int letters = letterMark[at] + 1;
    const int n = std::clamp<int>(workingKeyCount, 0, kWalkPositions);
    for (int i = at; i + 1 < n; ++i) {
        letterKey[i] = letterKey[i + 1];
        letterMark[i] = letterMark[i + 1];
    }
    workingKeyCount = int16_t(std::max(0, n - 1));
    keysToMatch = int16_t(std::max(0, keysToMatch - 1));
    if (dropCount < kDropListSize) {
        dropEnds[dropCount] = int16_t(at);
        dropLengths[dropCount] = int16_t(letters);
        dropTotals[dropCount] = int16_t(droppedKeyCount + letters);
    }
    ++dropCount;
    droppedKeyCount = int16_t(droppedKeyCount + letters);
    return letters;
}
