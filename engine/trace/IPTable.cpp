/*
 * Keeps the inflection points found along a finger trace as an ordered list of row pointers,
 * together with a second list of double-letter rows that claim runs of those points as members.
 * Rows are obtained through AcquireRow and given back through ReleaseRow, which feeds a small
 * spare pool so that new traces can reuse them. Members refer to each other by list position, so
 * taking a row out means correcting the indexes stored in the others. Joining a double has two
 * steps: TryJoinDouble marks a row with the negated group number, then UpdateDoubleRange confirms
 * it and widens the member range. One recursive lock guards the lists and pools, so locked methods
 * may call each other. Clear readies the table for the next trace and also empties the search's
 * match lists.
 */
#include "trace/IPTable.h"

#include <algorithm>
#include <cstdlib>

#include "dbm/Dbm.h"
#include "runtime/Bridge.h"
#include "runtime/EngineHost.h"
#include "runtime/EngineServices.h"
#include "runtime/Limits.h"
#include "runtime/Logger.h"
#include "trace/IPAnalyzer.h"
#include "trace/SearchHandOff.h"

namespace {

// The last key row's boundary lies this far below the last row's lower edge.
constexpr int kLastBoundaryDrop = 24;
// How many repeated log entries an unlock folds.
constexpr int kFoldedLogEntries = 3;
// A row joins a double-letter gesture within these point indexes and distance.
constexpr int kJoinBeforeStart = 2;
constexpr int kJoinAfterEnd = 3;
constexpr int kJoinDistance = 32;
constexpr int kEmptyTableTapSource = 18;

// No engine host counts as not running, which makes the release methods delete instead of filling
// the pools.
bool IsAnalyzerRunning() {
    ZVEngineHost* host = GetEngineHost();
    return host != nullptr && host->IsAnalyzerRunning();
}

}  // namespace

// Two fields are derived from the trace range, so startIndex and endIndex must be set before this
// runs. With a range of 10 to 15, endX5 becomes 75 and midIndex becomes 12, as the integer
// division drops the half. Index fields go back to -1 because 0 is a valid position.
void ZVCIPTableRow::ResetComputed() {
    innerPoint = ZVPoint();
    doublePoint = ZVPoint();
    matchBits = 0;
    calcBits = 0;
    mergeCount = 1;
    forwardMultipleCount = 0;
    m_BackwardMultipleCount = 0;
    groupId = 0;
    std::fill(std::begin(tapTiming), std::end(tapTiming), 0u);
    endX5 = static_cast<int16_t>(endIndex * 5);
    pathLength = 0;
    straightDistance = 0;
    exitRowIndex = -1;
    belowFlag = 0;
    doubleVariant = 0;
    analyzerMark = 0;
    key = kNoKey;
    weight = 0;
    weight2 = 0;
    pathRatio = 1;
    curvatureFactor = 1;
    gestureValues[0] = 1;
    gestureValues[1] = 0;
    gestureIn = -1;
    gestureOut = -1;
    memberCount = 0;
    firstMember = -1;
    lastMember = -1;
    midIndex = static_cast<int16_t>((startIndex + endIndex) / 2);
    std::fill(std::begin(box), std::end(box), int16_t{0});
    std::fill(std::begin(keyDistance), std::end(keyDistance), int16_t{0});
    std::fill(std::begin(initialDistance), std::end(initialDistance), int16_t{0});
    std::fill(std::begin(adjustedDistance), std::end(adjustedDistance), int16_t{0});
    std::fill(std::begin(segmentScore), std::end(segmentScore), int16_t{0});
    std::fill(std::begin(segmentDistance), std::end(segmentDistance), int16_t{0});
    std::fill(std::begin(segmentPoint), std::end(segmentPoint), int16_t{-1});
    std::fill(std::begin(segmentTurnPoint), std::end(segmentTurnPoint), int16_t{-1});
    std::fill(std::begin(segmentWeight), std::end(segmentWeight), 0.0f);
}

// All bits of the mask must be set for the answer to be false. With mask 5 and calcBits 4, the
// masked value is 4 and not 5, so calculation is still needed.
bool IPCalcNeeded(const ZVCIPTableRow* row, uint8_t mask) {
    return row != nullptr && (row->calcBits & mask) != mask;
}

// --- life ---

ZVCIPTable::ZVCIPTable(ZVBackEndLinks* links)
    : m_aIPTable(Array<ZVCIPTableRow*>::kDefaultCapacity),
      doubleRows(Array<ZVCIPTableRow*>::kDefaultCapacity),
      spareRows(Array<ZVCIPTableRow*>::kDefaultCapacity),
      spareMatches(Array<ZVCMatchData*>::kDefaultCapacity),
      links(links) {
    stretchPoints.reserve(Array<ZVFixedData*>::kDefaultCapacity);
    doubleCount = 0;
    displayingTable = 0;
    // Without a dictionary manager the thresholds keep their zero defaults until InitThresholds is
    // called later.
    if (GetDbm() != nullptr) {
        InitThresholds(kDefaultNearFactor, kDefaultFarFactor);
    }
}

ZVCIPTable::~ZVCIPTable() {
    // Clear may move rows and match records into the spare pools, so the pools can only be emptied
    // after it. It also reaches the search through links, so a linked search must still be alive
    // here.
    Clear();
    ZVMutexLocker hold(lock);
    for (int i = 0; i < spareRows.GetCount(); ++i) {
        delete spareRows[i];
        // allocatedRows counts the rows created and not yet deleted, spare ones included, so it
        // drops on deletion and not when a row enters the pool.
        --allocatedRows;
    }
    spareRows.Clear();
    spareMatches.DeleteAll();
}

void ZVCIPTable::LoadRowBoundaries() {
    ZVDbm* dbm = GetDbm();
    // Zeroed before the early return, so a missing keyboard leaves no old boundaries in use and
    // IsNearKeyRow answers 0.
    rowBoundaryCount = 0;
    if (dbm == nullptr) {
        return;
    }
    const int count = std::min(dbm->GetRowCount(), int{kMaxRowBoundaries});
    // Row positions are numbered from 1 in the dictionary manager and stored from 0 here.
    for (int i = 1; i <= count; ++i) {
        rowBoundaries[i - 1] = dbm->GetRowPosition(i);
    }
    // Only the bottom row gets the extra drop, so a point slightly under the keyboard still counts
    // as in that row. Positions 50, 100 and 150 are stored as 50, 100 and 174.
    if (count > 0) {
        rowBoundaries[count - 1] =
            static_cast<int16_t>(rowBoundaries[count - 1] + kLastBoundaryDrop);
    }
    rowBoundaryCount = count;
}

ZVSearchHandOff* ZVCIPTable::Search() const {
    return links != nullptr ? links->searchDB : nullptr;
}

ZVCIPAnalyzer* ZVCIPTable::Analyzer() const {
    return links != nullptr ? links->analyzer : nullptr;
}

// --- locking ---

Array<ZVCIPTableRow*>& ZVCIPTable::Lock() {
    lock.Lock();
    return m_aIPTable;
}

void ZVCIPTable::Unlock() {
    ZVLogger::FoldRepeats(kFoldedLogEntries);
    lock.Unlock();
}

int16_t ZVCIPTable::GetIPTableSize() {
    ZVMutexLocker hold(lock);
    return static_cast<int16_t>(m_aIPTable.GetCount());
}

// Ends a section opened with Lock: the caller must already hold the lock. The count is copied
// first because it may change as soon as the lock is released.
int16_t ZVCIPTable::GetDoubleCountUnlock() {
    const int16_t count = doubleCount;
    Unlock();
    return count;
}

ZVCIPTableRow* ZVCIPTable::GetDoubleRow(int i) {
    ZVMutexLocker hold(lock);
    // Both limits are tested because SetDoubleCount can change doubleCount without touching the
    // list.
    return i >= 0 && i < doubleCount && i < doubleRows.GetCount() ? doubleRows[i] : nullptr;
}

// With four rows, an i of 9 becomes 3 and an i of -2 becomes 0. On an empty table the Tap is
// appended and owned by the table like other rows, so this call can change the table's size.
ZVCIPTableRow* ZVCIPTable::GetRowClamped(int& i) {
    ZVMutexLocker hold(lock);
    if (m_aIPTable.GetCount() == 0) {
        ZVCIPTableRow* tap =
            AcquireRow(ZVPoint(0, 0), Tap, 0, static_cast<uint32_t>(GetEngineTimeOfDayMs()), 0, 0,
                       kEmptyTableTapSource);
        m_aIPTable.Append(tap);
        i = 0;
        return tap;
    }
    i = std::clamp(i, 0, m_aIPTable.GetCount() - 1);
    return m_aIPTable[i];
}

// --- rows and pools ---

ZVCIPTableRow* ZVCIPTable::AcquireRow(const ZVPoint& point, int type, int index, uint32_t time,
                                      int start, int end, int source) {
    ZVCIPTableRow* row = nullptr;
    {
        ZVMutexLocker hold(lock);
        if (spareRows.GetCount() > 0) {
            row = spareRows.TakeAt(0);
        } else {
            row = new ZVCIPTableRow();
            ++allocatedRows;
        }
        row->point = point;
        row->m_IPType = type;
        row->m_IPIndex = static_cast<int16_t>(index);
        row->time = time;
        row->startIndex = static_cast<int16_t>(start);
        row->endIndex = static_cast<int16_t>(end);
        row->source = static_cast<int16_t>(source);
    }
    // Runs after the assignments above because it derives values from startIndex and endIndex. It
    // also wipes what a reused spare row still holds from its earlier use.
    row->ResetComputed();
    return row;
}

int ZVCIPTable::AddDoubleRow(ZVCIPTableRow* row) {
    int16_t exitX = 0;
    // FindExitGap gives 0 both when no gap starts in the row's range and when the gap found has an
    // entryX of 0, and the row is accepted in both cases.
    if (row == nullptr || FindExitGap(row->startIndex, row->endIndex, exitX) != 0) {
        return -1;
    }
    ZVMutexLocker hold(lock);
    doubleRows.Append(row);
    // The count is raised before it is used as the row's number, so doubles are numbered from 1:
    // the first has list position 0 but group number 1. That leaves 0 free to mean no group and
    // negative numbers to mean a join not yet confirmed.
    ++doubleCount;
    row->m_IPIndex = doubleCount;
    row->groupId = doubleCount;
    return 0;
}

void ZVCIPTable::RemoveDoubleRow(int i) {
    ZVCIPTableRow* row = nullptr;
    {
        ZVMutexLocker hold(lock);
        if (i < 0 || i >= doubleCount || i >= doubleRows.GetCount()) {
            return;
        }
        row = doubleRows.TakeAt(i);
        --doubleCount;
    }
    // The row has already left the list here, so nothing in doubleRows points to it when it is
    // deleted or pooled.
    ReleaseRow(row);
}

// Ownership passes to the table, and the caller must not use the pointer afterwards, as the row
// may be deleted at once. This does not take the row out of a list; RemoveRow and RemoveDoubleRow
// do that, and Clear empties the lists itself.
void ZVCIPTable::ReleaseRow(ZVCIPTableRow* row) {
    if (row == nullptr) {
        return;
    }
    ZVMutexLocker hold(lock);
    if (spareRows.GetCount() < kSpareRowLimit && IsAnalyzerRunning()) {
        spareRows.Append(row);
    } else {
        delete row;
        --allocatedRows;
    }
}

// Takes ownership of the record. It must no longer be in a match list that stays in use, since the
// record may be deleted or handed out again by TakeMatchData.
void ZVCIPTable::ReleaseMatchData(ZVCMatchData* record) {
    if (record == nullptr) {
        return;
    }
    if (GetEngineHost() == nullptr) {
        delete record;
        return;
    }
    ZVMutexLocker hold(lock);
    if (spareMatches.GetCount() < kSpareMatchLimit && IsAnalyzerRunning()) {
        spareMatches.Append(record);
    } else {
        delete record;
    }
}

ZVCMatchData* ZVCIPTable::TakeMatchData() {
    ZVMutexLocker hold(lock);
    if (spareMatches.GetCount() > 0) {
        // A record is reset when it is taken and not when it is released, so spare records still
        // hold old values. The newest spare is used first.
        ZVCMatchData* record = spareMatches.TakeAt(spareMatches.GetCount() - 1);
        *record = ZVCMatchData();
        return record;
    }
    return new ZVCMatchData();
}

// With fromTable false the row is only released, which suits a row that was never inserted. With
// it true, the positions and counts stored in the remaining rows are corrected before the row
// leaves the list.
void ZVCIPTable::RemoveRow(ZVCIPTableRow* row, bool fromTable, int /*reason*/) {
    if (row == nullptr) {
        return;
    }
    if (fromTable) {
        ZVMutexLocker hold(lock);
        const int d = row->m_IPIndex;
        const int count = m_aIPTable.GetCount();
        // The corrections below rely on m_IPIndex being the row's real position. When it is not,
        // the row is looked up by pointer and only taken out of the list.
        if (d < 0 || d >= count || m_aIPTable[d] != row) {
            ReportAssertion(__FILE__, __LINE__, "ipData == pIPTable->getat(delIndex)");
            const int found = m_aIPTable.Find(row);
            if (found >= 0) {
                m_aIPTable.RemoveAt(found);
            }
        } else {
            // An earlier row loses one from its forward count if its run reaches the removed row.
            // Row 3 with a count of 2 reaches row 5, so removing row 5 leaves it a count of 1.
            for (int i = 0; i < d; ++i) {
                ZVCIPTableRow* r = m_aIPTable[i];
                if (r->forwardMultipleCount > 0 && i + r->forwardMultipleCount >= d) {
                    --r->forwardMultipleCount;
                }
            }
            // The same for later rows looking back: row 6 with a count of 2 reaches back to row 4,
            // so removing row 4 leaves it a count of 1.
            for (int j = d + 1; j < count; ++j) {
                ZVCIPTableRow* r = m_aIPTable[j];
                if (r->m_BackwardMultipleCount > 0 && d >= j - r->m_BackwardMultipleCount) {
                    --r->m_BackwardMultipleCount;
                }
            }
            // Rows behind the gap move up one place, so their own index and any exit index
            // pointing past the gap drop by one.
            for (int j = 0; j < count; ++j) {
                ZVCIPTableRow* r = m_aIPTable[j];
                if (j > d) {
                    --r->m_IPIndex;
                }
                if (r->exitRowIndex > d) {
                    --r->exitRowIndex;
                }
            }
            const int g = row->groupId;
            for (int i = 0; i < doubleRows.GetCount(); ++i) {
                ZVCIPTableRow* dbl = doubleRows[i];
                const bool own = g > 0 && g <= doubleCount && dbl->groupId == g;
                // Only the double that the row has joined for good loses a member. A row still
                // waiting with a negative groupId fails the g > 0 test, and the ranges are then
                // merely shifted.
                const bool member = own && dbl->firstMember <= d && d <= dbl->lastMember;
                if (!member) {
                    if (dbl->firstMember > d) {
                        --dbl->firstMember;
                    }
                    if (dbl->lastMember > d) {
                        --dbl->lastMember;
                    }
                    continue;
                }
                if (dbl->firstMember == d && d == dbl->lastMember) {
                    dbl->memberCount = 0;
                } else {
                    // The row is still in the list, so its neighbours are at d + 1 and d - 1.
                    // Removing row 4 from members 4 to 6 takes gestureIn from row 5, and the range
                    // becomes 4 to 5 because the old row 5 will move to position 4.
                    if (dbl->firstMember == d && d + 1 < count) {
                        dbl->gestureIn = m_aIPTable[d + 1]->startIndex;
                    } else if (dbl->lastMember == d && d > 0) {
                        dbl->gestureOut = m_aIPTable[d - 1]->midIndex;
                    }
                    --dbl->lastMember;
                    --dbl->memberCount;
                }
                // An emptied double stays in the list, and its zero memberCount lets
                // UpdateDoubleRange start a new range with the next row that joins.
                if (dbl->memberCount <= 0) {
                    dbl->memberCount = 0;
                    dbl->gestureIn = -1;
                    dbl->gestureOut = -1;
                    dbl->firstMember = -1;
                    dbl->lastMember = -1;
                }
            }
            // Must come after the corrections above, which use positions from before the removal.
            m_aIPTable.RemoveAt(d);
        }
    }
    ReleaseRow(row);
}

// --- double-letter groups ---

int ZVCIPTable::TryJoinDouble(ZVCIPTableRow* doubleRow, ZVCIPTableRow* row) {
    if (doubleRow == nullptr || row == nullptr || doubleRow->groupId <= 0 || row->groupId != 0) {
        return 0;
    }
    switch (row->m_IPType) {
        case PenDown:
        case PenUp:
        case Turn:
        case Pause:
        case WeakTurn:
        case DoubleMember:
        case Implied:
            break;
        default:
            return 0;
    }
    // The row's range may miss the double's by a few points. For a double from 20 to 30, a row
    // ending at 18 or starting at 33 still passes, while one ending at 17 or starting at 34 does
    // not. The distance must be below 32, so exactly 32 is refused.
    if (row->endIndex < doubleRow->startIndex - kJoinBeforeStart ||
        doubleRow->endIndex + kJoinAfterEnd < row->startIndex ||
        row->point.Distance(doubleRow->point) >= kJoinDistance) {
        return 0;
    }
    row->groupId = static_cast<int16_t>(-doubleRow->groupId);
    return 1;
}

// Writing the positive group number confirms the membership. In a member row, gestureIn and
// gestureOut hold the double's trace range, whereas UpdateDoubleRange fills the double's own pair
// with midIndex values of its members.
void ZVCIPTable::JoinDoubleGroup(const ZVCIPTableRow* doubleRow, ZVCIPTableRow* row) {
    row->groupId = doubleRow->groupId;
    row->doublePoint = doubleRow->point;
    row->doubleVariant = doubleRow->doubleVariant;
    row->gestureIn = doubleRow->startIndex;
    row->gestureOut = doubleRow->endIndex;
    row->gestureValues[0] = doubleRow->gestureValues[0];
    row->gestureValues[1] = doubleRow->gestureValues[1];
}

// Expects the row to be in the table already, with m_IPIndex set, because the range is kept as
// table positions. The row must carry the mark from TryJoinDouble; otherwise nothing happens.
void ZVCIPTable::UpdateDoubleRange(ZVCIPTableRow* d, ZVCIPTableRow* row) {
    if (d == nullptr || row == nullptr || row->groupId != -d->groupId) {
        return;
    }
    ZVMutexLocker hold(lock);
    const int count = m_aIPTable.GetCount();
    if (row->m_IPIndex >= count) {
        return;
    }
    JoinDoubleGroup(d, row);
    const int16_t mid = row->midIndex;
    auto midOf = [this](int index) { return m_aIPTable[index]->midIndex; };
    if (d->memberCount == 0 || d->gestureIn < 0) {
        d->memberCount = 1;
        d->firstMember = d->lastMember = row->m_IPIndex;
        d->gestureIn = d->gestureOut = mid;
    } else {
        // A midIndex equal to either end adds nothing to the range, so the row joins the group but
        // the range and count stay as they are.
        if (mid == d->gestureIn || mid == d->gestureOut) {
            return;
        }
        if (mid < d->gestureIn) {
            d->gestureIn = mid;
            // If the new row took the old first member's position, the older members have moved
            // one place down the list. With members 5 to 6 and a new row at 5, the range becomes 5
            // to 7.
            if (d->firstMember == row->m_IPIndex) {
                ++d->lastMember;
            }
            d->firstMember = row->m_IPIndex;
            if (d->lastMember >= 0 && d->lastMember < count) {
                d->gestureOut = midOf(d->lastMember);
            }
        } else if (mid > d->gestureOut) {
            d->gestureOut = mid;
            d->lastMember = row->m_IPIndex;
        } else {
            // A row inserted between the two ends pushes the last member one place further.
            ++d->lastMember;
        }
        ++d->memberCount;
    }
    if (d->lastMember > count - 1) {
        d->lastMember = static_cast<int16_t>(count - 1);
        d->gestureOut = midOf(d->lastMember);
    }
    // Fewer members than positions means rows in between have not joined. With positions 4 to 7
    // and a count of 2, rows 4 to 7 are walked and those without a group are taken in. The walk
    // stops at a row belonging to another double.
    if (d->memberCount < d->lastMember - d->firstMember + 1 && d->firstMember >= 0) {
        for (int i = d->firstMember; i <= d->lastMember && i < count; ++i) {
            ZVCIPTableRow* r = m_aIPTable[i];
            if (r->groupId == 0) {
                JoinDoubleGroup(d, r);
            } else if (r->groupId != d->groupId && r->groupId != -d->groupId) {
                break;
            }
        }
    }
    // The count is finally taken from the range, so members 4 to 7 give 4. If the ends are
    // reversed, the range shrinks to the first member alone.
    d->memberCount = static_cast<int16_t>(d->lastMember - d->firstMember + 1);
    if (d->memberCount <= 0) {
        d->lastMember = d->firstMember;
        d->memberCount = d->firstMember >= 0 ? 1 : 0;
        if (d->firstMember >= 0 && d->firstMember < count) {
            d->gestureOut = midOf(d->firstMember);
        }
    }
}

// Answers with the entryX of the first gap whose exitStart lies within start to end, both
// included, and puts that gap's exit position in exitX. Both are 0 when no gap matches.
int16_t ZVCIPTable::FindExitGap(int start, int end, int16_t& exitX) const {
    for (int i = 0; i < exitGaps.count && i < kMaxExitGaps; ++i) {
        if (exitGaps.exitStart[i] >= start && exitGaps.exitStart[i] <= end) {
            exitX = exitGaps.exitX[i];
            return exitGaps.entryX[i];
        }
    }
    exitX = 0;
    return 0;
}

// --- keys and rows of the keyboard ---

int ZVCIPTable::IsNearKeyRow(int16_t& y, int16_t y2, int slack, bool average) const {
    if (GetDbm() == nullptr || rowBoundaryCount == 0) {
        return 0;
    }
    auto rowOf = [this](int value) {
        for (int r = 0; r < rowBoundaryCount; ++r) {
            if (value <= rowBoundaries[r]) {
                return r;
            }
        }
        // One past the last row stands for a height below the keyboard. It is no valid index into
        // rowBoundaries, but the smaller of two adjacent row numbers still is.
        return rowBoundaryCount;
    };
    const int a = rowOf(y);
    const int b = rowOf(y2);
    bool near = a == b;
    if (!near && std::abs(a - b) == 1) {
        const int k = std::min(a, b);
        const int upper = a < b ? y : y2;
        const int lower = a < b ? y2 : y;
        // A value below every boundary is never within the slack.
        const bool lowerInside = std::max(a, b) < rowBoundaryCount;
        near =
            upper >= rowBoundaries[k] - slack || (lowerInside && lower <= rowBoundaries[k] + slack);
    }
    if (near && average) {
        y = static_cast<int16_t>((y + y2) / 2);
    }
    return near ? 1 : 0;
}

int ZVCIPTable::FindNearestKey(const ZVPoint& point) const {
    ZVDbm* dbm = GetDbm();
    if (dbm == nullptr) {
        return kNoKey;
    }
    int best = kNoKey;
    unsigned bestDistance = ~0u;
    const int keys = dbm->GetCurrentKeyCount();
    for (int k = 0; k < keys; ++k) {
        ZVPoint centre;
        dbm->GetKeyCenter(k, centre);
        const unsigned distance = centre.Distance8(point);
        // The strict comparison lets the lowest key number win when two centres are equally far.
        // With no keys, the result stays kNoKey.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = k;
        }
    }
    return best;
}

// --- trace points of a pass ---

bool ZVCIPTable::ReadsSearchPoints(int i, int pass) const {
    ZVCIPAnalyzer* analyzer = Analyzer();
    return Search() != nullptr &&
           (pass == 1 || analyzer == nullptr || i >= analyzer->GetPointCount());
}

// For passes other than 1 this is the analyzer's count alone, although GetTracePoint can answer
// for later points from the search's list.
int ZVCIPTable::GetTracePointCount(int pass) const {
    ZVCIPAnalyzer* analyzer = Analyzer();
    if (pass != 1 && analyzer != nullptr) {
        return analyzer->GetPointCount();
    }
    return Search() != nullptr ? Search()->GetPointCount() : 0;
}

ZVPoint ZVCIPTable::GetTracePoint(int i, int pass) const {
    if (ReadsSearchPoints(i, pass)) {
        return Search()->CopyPoint(i);
    }
    ZVCIPAnalyzer* analyzer = Analyzer();
    if (analyzer == nullptr || i < 0) {
        return ZVPoint();
    }
    return analyzer->CopyPoint(i);
}

int32_t ZVCIPTable::GetPointCurvature(int i, int pass) const {
    if (ReadsSearchPoints(i, pass)) {
        return Search()->GetPointCurvature(i);
    }
    ZVCIPAnalyzer* analyzer = Analyzer();
    if (analyzer == nullptr || i < 0) {
        return 0;
    }
    return analyzer->GetPointCurvature(i);
}

// --- a new trace ---

void ZVCIPTable::Clear() {
    ZVMutexLocker hold(lock);
    if (displayingTable != 0) {
        ReportAssertion(__FILE__, __LINE__, "!DisplayingTable");
    }
    for (int i = 0; i < m_aIPTable.GetCount(); ++i) {
        ReleaseRow(m_aIPTable[i]);
    }
    // The released rows may already be deleted, so the list is emptied under the same lock, before
    // another thread can lock the table and read them.
    m_aIPTable.Clear();
    for (int i = 0; i < doubleRows.GetCount(); ++i) {
        ReleaseRow(doubleRows[i]);
    }
    doubleRows.Clear();
    doubleMergeId = 0;
    doubleCount = 0;
    exitGaps.count = 0;
    doubleSeen = 0;
    straightExit = 0;
    overflowReported = 0;
    // Both pointers refer to rows without owning them, and would dangle now that the rows are
    // released.
    lastExitRow = nullptr;
    previousExitRow = nullptr;
    capitalMarkCount = 0;
    if (ZVSearchHandOff* search = Search()) {
        for (auto& bank : search->matchLists) {
            for (auto& list : bank) {
                for (int i = 0; i < list.GetCount(); ++i) {
                    // Match records go to this table's pool, up to its limit, and the list is then
                    // cleared so that the search keeps no pointer to them.
                    ReleaseMatchData(list[i]);
                }
                list.Clear();
            }
        }
    }
}
