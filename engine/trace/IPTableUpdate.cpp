// New rows of the table: implied bends, insertion with its merges and drops, the distances of
// finished rows, and the start of the search when the trace ends.

#include <algorithm>
#include <cstdlib>

#include "dbm/Dbm.h"
#include "runtime/EngineHost.h"
#include "runtime/EngineServices.h"
#include "runtime/KeyCodes.h"
#include "runtime/Limits.h"
#include "runtime/Word.h"
#include "trace/IPAnalyzer.h"
#include "trace/IPTable.h"
#include "trace/SearchHandOff.h"

namespace {

// A stretch of at most this many points between two rows gets no implied bends.
constexpr int kImpliedMinStretch = 18;
// This and the next value are added to the source of the row that ends the stretch, so an implied
// row shows how it was made: source 3 gives 103 for a corner and 203 for a curve.
constexpr int kImpliedCornerSource = 100;
constexpr int kImpliedCurveSource = 200;
// The path must be more than this many times the straight distance before a stretch without
// corners gets an implied row.
constexpr float kImpliedPathRatio = 2.0f;
constexpr int kImpliedCornerReach = 48;  // keyWidth16 units

// Closeness of neighbouring rows (whole units) and point gaps of the neighbour rules.
constexpr int kNearPenDown = 19;    // within 18
constexpr int kNearTurnPenUp = 19;  // within 18
// A turn too far from the pen-up to become the trace end itself, but less than this far away,
// loses weight instead.
constexpr int kWeakenTurnPenUp = 25;
constexpr int kNearPause = 16;
// Compared with "<", so two turns merge at a distance of 6 and stay apart at 7.
constexpr int kMergeTurns = 7;
constexpr int kDoubleMergeDistance = 32;
// y grows downwards and 0 is the top edge, so this is a height above the keyboard. Rows at -15 or
// less are dropped, with an exception for pen-ups in step 8.
constexpr int kAboveKeyboard = -15;
constexpr int kOvershootTop = -39;
constexpr int kOvershootBand = 39;
constexpr int kEntryTop = 11;
constexpr int kTurnsMidGap = 8;
// Of two neighbouring turns on one spot, the lighter is removed if at least one of them weighs
// less than this. Two stronger turns both stay.
constexpr float kStrongTurnWeight = 5.0f;
constexpr float kStraightExitRatio = 1.05f;
constexpr float kMaxCurvatureFactor = 2.5f;

// Search results of the edit keyboard and of traces.
constexpr int kEditLayer = 2;
constexpr int kResultLayer = 4;
// The edit keyboard's path in StartSearch sleeps this long between raising and clearing the
// deferred commit.
constexpr int kEditCommitPauseMs = 250;
constexpr int kDeferredCommitValue = 2;
constexpr int kCharacterKeyCode = 72;

bool IsTurn(int type) {
    return type == Turn || type == WeakTurn;
}

// These types finish a trace: CalcRowDistances does not wait for a next row after them and starts
// the search once their distances are done.
bool IsTraceEnd(int type) {
    return type == PenUp || type == MergedPenUp || type == Tap;
}

ZVEngineHost* Host() {
    return GetEngineHost();
}

bool AnalyzerRuns() {
    ZVEngineHost* host = Host();
    return host != nullptr && host->IsAnalyzerRunning();
}

// Gives -1, 0 or 1.
int Sign(int value) {
    return (value > 0) - (value < 0);
}

}  // namespace

// The weights are scaled just for a row that is still a Turn, so weakening the same row again does
// not shrink it further. With factor 0.67 a weight of 6 becomes 4.02, and weight2 ends at 0.2 at
// most.
void ZVCIPTable::WeakenTurn(ZVCIPTableRow* row, float factor) {
    if (row == nullptr) {
        return;
    }
    if (row->m_IPType == Turn) {
        row->weight *= factor;
        row->weight2 = std::min(row->weight2 * factor, 0.2f);
    }
    row->m_IPType = WeakTurn;
    row->matchBits = 0x26;
}

// Returns 1 if the tap phase was ended, and 0 if there is no analyzer, its hold flag is set or the
// trace is still in its start key.
int ZVCIPTable::EndTapPhase() {
    ZVCIPAnalyzer* analyzer = Analyzer();
    if (analyzer == nullptr || analyzer->GetHoldFlag() || analyzer->IsInStartKey()) {
        return 0;
    }
    analyzer->EndTapPhase();
    return 1;
}

// --- creating rows ---

ZVCIPTableRow* ZVCIPTable::CreateRow(const ZVPoint& point, int type, int index, uint32_t time,
                                     int start, int end, int source, bool split) {
    // The row is acquired here but not put into the table; that is the work of InsertRow. Without
    // split the caller gets it back with nothing else done.
    ZVCIPTableRow* row = AcquireRow(point, type, index, time, start, end, source);
    if (!split) {
        return row;
    }
    // The implied rows go in at the end of the table, so splitting expects the new row to belong
    // there too.
    if (index != GetIPTableSize()) {
        ReportAssertion(__FILE__, __LINE__, "wIPIndex == GetIPTableSize()");
    }
    if (GetIPTableSize() > 0) {
        int last = GetIPTableSize() - 1;
        ZVCIPTableRow* previous = GetRowClamped(last);
        ZVCIPTableRow* lastDouble = doubleCount > 0 ? GetDoubleRow(doubleCount - 1) : nullptr;
        // The stretch runs from the end of the last row to the start of the new one. With an end
        // at 40, a start at 58 is left alone and a start at 59 is examined. After an exit nothing
        // is implied.
        if (previous->m_IPType != Exit && start - previous->endIndex > kImpliedMinStretch) {
            // A stretch that belongs to the last double-letter gesture gets no implied bends. This
            // is just a test: the group is cleared again because InsertRow makes the real join
            // when the row goes in.
            if (lastDouble != nullptr && TryJoinDouble(lastDouble, row) != 0) {
                row->groupId = 0;
            } else {
                InsertImpliedRows(previous, start, source);
            }
        }
    }
    // InsertImpliedRows may have made the table longer, so the index is taken afresh to place the
    // row behind the implied ones.
    row->m_IPIndex = GetIPTableSize();
    return row;
}

// An implied row covers a single point, so its start and end index are the same. The cleared
// calcBits mark its distances as still to be calculated.
ZVCIPTableRow* ZVCIPTable::MakeImpliedRow(const ZVFixedData& at, int source) {
    ZVCIPTableRow* row = AcquireRow(ZVPoint(at.x, at.y), Implied, GetIPTableSize(), at.time,
                                    at.index, at.index, source);
    row->calcBits = 0;
    return row;
}

// Collects the points where the stretch reverses in x or y, then looks for pairs of pieces between
// them whose lines meet in a corner, and inserts a row for each hit. If there is none, a stretch
// that winds enough gets one row near its sharpest bend.
void ZVCIPTable::InsertImpliedRows(ZVCIPTableRow* previous, int start, int source) {
    ZVCIPAnalyzer* analyzer = Analyzer();
    if (analyzer == nullptr) {
        return;
    }
    const int from = previous->endIndex;
    stretchPoints.clear();
    stretchPoints.push_back(static_cast<int16_t>(from));
    // The scan keeps three points away from both ends, since the bends right at the rows belong to
    // the rows themselves. In a very short stretch the start index is the limit.
    const int s = std::min(from + 3, start);
    int greatest = s;
    int32_t greatestCurvature = analyzer->GetPointCurvature(s);
    if (start - 3 >= s + 1) {
        // Resampled steps are whole units, often 0: a sign holds until a step has another.
        int bx = Sign(analyzer->GetPoint(s)->dx);
        int by = Sign(analyzer->GetPoint(s)->dy);
        for (int i = s + 1; i <= start - 3; ++i) {
            ZVFixedData* before = analyzer->GetPoint(i - 1);
            const ZVFixedData* here = analyzer->GetPoint(i);
            const int sx = Sign(here->dx);
            if (sx != 0 && bx != 0 && sx != bx) {
                stretchPoints.push_back(static_cast<int16_t>(i - 1));
                // Marks 1 and 2 stand for a reversal in x, 4 and 8 for one in y, with the larger
                // value for a move that was negative before. A y reversal at a point already
                // marked stores 0x10 plus its own value.
                before->mark = bx < 0 ? 2 : 1;
            }
            const int sy = Sign(here->dy);
            if (sy != 0 && by != 0 && sy != by) {
                // A point that reverses in x and y at once is entered twice.
                stretchPoints.push_back(static_cast<int16_t>(i - 1));
                before->mark =
                    static_cast<uint8_t>((before->mark != 0 ? 0x10 : 0) | (by < 0 ? 8 : 4));
            }
            bx = sx != 0 ? sx : bx;
            by = sy != 0 ? sy : by;
            // Remembers the sharpest point for the fallback at the end of the method.
            if (here->curvature > greatestCurvature) {
                greatestCurvature = here->curvature;
                greatest = i;
            }
        }
    }
    stretchPoints.push_back(static_cast<int16_t>(start));
    // f is the index of the last entry. The corner test needs four entries, both ends and at least
    // two reversals between them, so with f at 2 or less the method ends without trying the
    // fallback either.
    const int f = static_cast<int>(stretchPoints.size()) - 1;
    if (f <= 2) {
        return;
    }

    // Corners between the extremes.
    const int reach = kImpliedCornerReach * GetKeyboardBounds().keyWidth16;
    auto pointAt = [&](int entry) { return analyzer->CopyPoint(stretchPoints[entry]); };
    bool inserted = false;
    // i names the piece from entry i to i + 1 and g a later piece from g to g + 1. As g starts at
    // i + 2, the two pieces do not share an entry.
    for (int i = 0; i <= f - 3; ++i) {
        for (int g = i + 2; g < f;) {
            ZVPoint corner;
            const int code = ComputeCornerGeometry(corner, pointAt(i), pointAt(i + 1), pointAt(g),
                                                   pointAt(g + 1));
            bool make = code == kCornerOnBothSegments;
            // Here the corner lies near one end of one piece instead of on both. That end is
            // accepted if the other piece passes close enough to it.
            if (code >= kCornerNearP1 && code <= kCornerNearP4) {
                const int cornerEntry = code == kCornerNearP1   ? i
                                        : code == kCornerNearP2 ? i + 1
                                        : code == kCornerNearP3 ? g
                                                                : g + 1;
                const ZVPoint at = pointAt(cornerEntry);
                // P1 and P2 belong to the first piece, so their distance is measured to the points
                // of the second, and the other way round for P3 and P4.
                const bool otherIsSecond = code <= kCornerNearP2;
                const int low = stretchPoints[otherIsSecond ? g : i];
                const int high = stretchPoints[otherIsSecond ? g + 1 : i + 1];
                int nearest = low;
                unsigned best = ~0u;
                for (int j = low; j <= high; ++j) {
                    const unsigned d = analyzer->CopyPoint(j).Distance8(at);
                    if (d < best) {
                        best = d;
                        nearest = j;
                    }
                }
                // The nearest point must lie strictly inside the other piece. A nearest point at
                // its end means that the pieces do not really meet there.
                make = nearest > low && nearest < high && best <= unsigned(reach);
            }
            if (!make) {
                ++g;
                continue;
            }
            // The row is placed at the reversal that begins the second piece, not at the
            // calculated corner.
            ZVCIPTableRow* implied = MakeImpliedRow(*analyzer->GetPoint(stretchPoints[g]),
                                                    source + kImpliedCornerSource);
            InsertRow(implied);
            inserted = true;
            // The search goes on from the piece just used. After a hit with i = 0 and g = 2 the
            // next pair tried is 2 and 5.
            i = g;
            g += 3;
        }
    }
    if (inserted) {
        return;
    }
    const unsigned straight = analyzer->CopyPoint(from).Distance8(analyzer->CopyPoint(start));
    const unsigned path = analyzer->GetPathLength8(from, start);
    // Both lengths are in the same unit, so the ratio can be tested directly. A path of 500 over a
    // straight distance of 240 passes, one of 480 does not.
    if (path > kImpliedPathRatio * straight) {
        const int fifth = (start - from) / 5;
        int at = greatest;
        // A bend in the first or last fifth is too close to a real row, so the middle is taken
        // instead. From 100 to 150 a fifth is 10 points: bends at 111 to 139 are kept, others
        // become 125.
        if (at - from <= fifth || start - at <= fifth) {
            at = (from + start) / 2;
        }
        InsertRow(MakeImpliedRow(*analyzer->GetPoint(at), source + kImpliedCurveSource));
    }
}

// --- inserting ---

void ZVCIPTable::TakeIntoDouble(int from, ZVCIPTableRow* u, bool walkBack) {
    // Walks from one row outwards, back or forward, and stops at the first row that neither
    // carries the group of u nor can join it. The rows taken are therefore a run without holes.
    const int count = m_aIPTable.GetCount();
    for (int i = from; walkBack ? i >= 0 : i < count; i += walkBack ? -1 : 1) {
        ZVCIPTableRow* check = m_aIPTable[i];
        if (check->m_IPIndex != i) {
            ReportAssertion(__FILE__, __LINE__, "ipCheck == pIPTable->getat(checkIndex)");
        }
        const bool carries = check->groupId == u->groupId || check->groupId == -u->groupId;
        if (!carries && TryJoinDouble(u, check) == 0) {
            break;
        }
        // The gesture itself has the positive group number and its members the negative one, so a
        // member can be told from its gesture.
        check->groupId = static_cast<int16_t>(-u->groupId);
        UpdateDoubleRange(u, check);
    }
}

// Turns pen-up v into the end of double-letter gesture u when the two lie together. doubleMergeId
// keeps the group between calls: once set, a later pen-up with the same u merges without a new
// distance test, and another u or none clears it.
bool ZVCIPTable::TryDoubleMerge(ZVCIPTableRow* v, ZVCIPTableRow* u, ZVCIPTableRow* previous,
                                int within) {
    if (u == nullptr) {
        doubleMergeId = 0;
        return false;
    }
    // A merge starts when the row before belongs to the gesture and the pen-up is near it in
    // place, key row and time. With the gesture ending at point 80, v may start at 83 at the
    // latest.
    if (doubleMergeId == 0 && previous != nullptr && std::abs(previous->groupId) == u->groupId &&
        v->point.Distance(u->point) < within) {
        int16_t y = v->point.y;
        if (IsNearKeyRow(y, u->point.y, 0, false) != 0 &&
            std::max(u->endIndex, u->gestureOut) + 3 >= v->startIndex) {
            doubleMergeId = u->groupId;
        }
    }
    if (doubleMergeId != 0 && doubleMergeId == u->groupId) {
        // From here on v has a type other than PenUp, so the rules in InsertRow that ask for a
        // PenUp no longer apply to it.
        v->m_IPType = MergedPenUp;
        v->doublePoint = u->point;
        v->gestureIn = u->startIndex;
        v->gestureOut = u->endIndex;
        v->groupId = static_cast<int16_t>(-doubleMergeId);
        if (u->doubleVariant != 0) {
            v->matchBits = 0;
            v->weight = 3.0f;
            v->weight2 = 0.5f;
        } else {
            // Scales the settings v already has, so SetTypeSettings must have run before. A pen-up
            // goes from 5.0 to 3.35 and from 1.6 to about 1.07.
            v->weight *= 0.67f;
            v->weight2 *= 0.67f;
        }
        return true;
    }
    doubleMergeId = 0;
    return false;
}

// Gives a row the starting bits and weights of its type. The later rules of InsertRow scale or
// replace them, so this has to come first.
void ZVCIPTable::SetTypeSettings(ZVCIPTableRow* v, ZVCIPTableRow* /*u*/,
                                 ZVCIPTableRow* /*previous*/) {
    auto turnWeight = [this, v]() {
        // Maps curvature linearly to weight: 225 gives 4, 450 gives 5 and 900 gives 7. The result
        // is not clamped here.
        const double c = GetPointCurvature(v->startIndex, 2);
        return static_cast<float>(4 + (c - 225) / 675 * 3);
    };
    switch (v->m_IPType) {
        case PenDown:
            v->matchBits = 0x23;
            v->weight = 7.0f;
            v->weight2 = 3.0f;
            // A pen-down begins a new trace, so the mark of a straight way out from the one before
            // is cleared.
            straightExit = 0;
            break;
        case PenUp:
            v->matchBits = 0x33;
            v->weight = 5.0f;
            v->weight2 = 1.6f;
            break;
        case Turn:
            v->matchBits = 0x33;
            v->weight = turnWeight();
            // Runs from 0.35 at weight 4 to 1.0 at weight 7.
            v->weight2 = 0.35f + (v->weight - 4) / 3 * 0.65f;
            break;
        case WeakTurn:
            v->matchBits = 0x26;
            v->weight = turnWeight() * 0.67f;
            // The same line for the reduced weights: 4 and 7 times 0.67 are 2.68 and 4.69, which
            // lie 2.01 apart, and weight2 runs from 0.35 to 0.7855.
            v->weight2 = 0.35f + (v->weight - 2.68f) / 2.01f * 0.4355f;
            break;
        case DoubleLetter:
            v->matchBits = 0x03;
            v->weight = 9.0f;
            v->weight2 = 1.4f;
            break;
        case Pause:
            v->matchBits = 0x24;
            v->weight = 3.0f;
            v->weight2 = 0.25f;
            break;
        case Exit:
            v->matchBits = 0x80;
            v->weight = v->weight2 = 0;
            break;
        case Entry:
        case DoubleMember:
            v->matchBits = v->m_IPType == Entry ? 0x00 : 0x24;
            v->weight = v->weight2 = 0;
            break;
        case Implied:
            v->matchBits = 0;
            v->weight = v->weight2 = 0;
            break;
        default:  // Tap keeps its bits
            // MergedPenUp also ends up here when a row arrives with that type, and likewise keeps
            // its bits.
            v->weight = v->weight2 = 0;
            break;
    }
}

// Measures the way from the end of the previous row to the start of v. Without an analyzer or a
// previous row, the fields of v stay as they are.
void ZVCIPTable::StretchMeasures(ZVCIPTableRow* v, const ZVCIPTableRow* previous) {
    ZVCIPAnalyzer* analyzer = Analyzer();
    if (analyzer == nullptr || previous == nullptr) {
        return;
    }
    const ZVPoint from = analyzer->CopyPoint(previous->endIndex);
    const ZVPoint to = analyzer->CopyPoint(v->startIndex);
    const unsigned straight = from.Distance8(to);
    const unsigned path = analyzer->GetPathLength8(previous->endIndex, v->startIndex);
    // The fields hold 16 bits, so longer distances are capped at 0x7FFF instead of wrapping to
    // negative values. The ratio below uses the uncapped numbers.
    v->straightDistance = static_cast<int16_t>(std::min(straight, 0x7FFFu));
    v->pathLength = static_cast<int16_t>(std::min(path, 0x7FFFu));
    // Both factors stay at 1 for a straight stretch, and also when both ends coincide, which
    // avoids a division by zero.
    v->pathRatio = 1;
    v->curvatureFactor = 1;
    if (straight > 0 && straight < path) {
        v->pathRatio = static_cast<float>(path) / static_cast<float>(straight);
        // The scale makes a detour count more on a long stretch. With keyWidth8 at 10, a straight
        // distance of 480 gives 480 / 240 = 2, so a path ratio of 1.5 becomes a factor of 1 + 0.5
        // * 2 = 2.
        float s =
            static_cast<float>(straight) / float(24 * std::max(GetKeyboardBounds().keyWidth8, 1));
        if (s > 3) {
            s = 3;
        } else if (s < 1) {
            // Softens the reduction for short stretches: 0.5 becomes 0.83, and even near 0 the
            // scale stays above 0.66.
            s = (s + 2) / 3;
        }
        v->curvatureFactor = std::min(kMaxCurvatureFactor, 1 + (v->pathRatio - 1) * s);
    }
}

// Called when v is put in front of an existing row. The stretch to the follower now begins at v,
// so what was calculated from the old neighbour is out of date.
void ZVCIPTable::RecomputeFollower(ZVCIPTableRow* follower, const ZVCIPTableRow* v) {
    follower->calcBits = 0;
    StretchMeasures(follower, v);
    // The follower lies after v in time, so it is past the same exit as v (a -1 here would forget
    // an exit that v and the follower both follow).
    follower->exitRowIndex = v->exitRowIndex;
}

void ZVCIPTable::MergeIntoPenDown(ZVCIPTableRow* penDown, const ZVCIPTableRow* v) {
    const int n = penDown->mergeCount;
    // A running average that rounds up for positive values: with n = 1, old 10 and new 13 the
    // result is (10 + 13 + 1) / 2 = 12.
    auto average = [n](int old, int value) { return (n * old + value + n) / (n + 1); };
    penDown->point =
        ZVPoint(average(penDown->point.x, v->point.x), average(penDown->point.y, v->point.y));
    // Calculated in 64 bits, because a 32-bit time multiplied by n could overflow.
    penDown->time =
        static_cast<uint32_t>((uint64_t{penDown->time} * n + v->time + n) / uint64_t(n + 1));
    penDown->mergeCount = static_cast<uint8_t>(std::min(n + 1, 255));
    // The start index stays, so the pen-down now covers the points up to the end of the merged
    // turn.
    penDown->endIndex = v->endIndex;
    penDown->midIndex = v->midIndex;
    penDown->calcBits = 0;
}

// Makes an exit the end of the trace when the pen is lifted outside. The pen-up only lends its
// box; it is not inserted, and the caller releases it.
void ZVCIPTable::EndTraceAtExit(ZVCIPTableRow* exitRow, const ZVCIPTableRow* penUp) {
    ZVCIPAnalyzer* analyzer = Analyzer();
    if (analyzer != nullptr && (analyzer->IsTapPending() || analyzer->GetTraceStateFlag())) {
        EndTapPhase();
    }
    // Removes rows from the back until the exit is the last one, so the indexes of the rows that
    // stay do not change.
    while (m_aIPTable.GetCount() > exitRow->m_IPIndex + 1) {
        RemoveRow(m_aIPTable[m_aIPTable.GetCount() - 1], true, 0);
    }
    exitRow->m_IPType = MergedPenUp;
    exitRow->matchBits = 0;
    exitRow->weight = 0.75f;
    exitRow->weight2 = 0;
    exitRow->endIndex = exitRow->startIndex;
    // Keeps the distances that do not depend on the row's role as the end, and clears the key
    // distances so that CalcRowDistances works them out again and starts the search.
    exitRow->calcBits &= INITIAL_DISTANCES | ADJ_IP_DISTANCES1;
    std::copy(std::begin(penUp->box), std::end(penUp->box), exitRow->box);
    exitRow->box[2] = 0;
    // The row no longer counts as an exit, so the one before takes its place. One step back is all
    // that is remembered.
    if (lastExitRow == exitRow) {
        lastExitRow = previousExitRow;
        previousExitRow = nullptr;
    }
}

// Finds the place of v in time, applies the merge and drop rules and inserts it. Returns 0 if v
// went in and -1 if not. A row that a rule drops goes to ReleaseRow, so the caller must not use v
// after the call. A -1 can also mean that v was absorbed by another row or ended the trace.
int ZVCIPTable::InsertRow(ZVCIPTableRow* v) {
    if (v == nullptr) {
        return -1;
    }
    ZVOS* os = GetOS();
    ZVDbm* dbm = GetDbm();
    if (os == nullptr || dbm == nullptr) {
        return -1;
    }
    ZVCIPAnalyzer* analyzer = Analyzer();
    const KeyboardBounds& bounds = GetKeyboardBounds();
    lock.Lock();
    // The way out for dropped rows: it gives up the lock before it releases the row, and its -1 is
    // returned directly by the rules below.
    auto dropV = [&]() {
        lock.Unlock();
        ReleaseRow(v);
        return -1;
    };
    int size = m_aIPTable.GetCount();
    // The type on arrival. TryDoubleMerge can change v to MergedPenUp, so the later rules read
    // v->m_IPType again.
    const int type = v->m_IPType;

    // 1: too many rows.
    if (type != PenDown && type != Tap && type != PenUp && type != MergedPenUp && size > kMaxRows) {
        // Pen-downs, taps and pen-ups are let in even above the limit, so a full table can still
        // see its trace end. The abort and the commit are requested once, while the host is told
        // for each dropped row.
        if (overflowReported == 0) {
            overflowReported = 1;
            if (analyzer != nullptr) {
                analyzer->SetTraceAborted(true);
            }
            os->RequestDeferredCommit(kDeferredCommitValue);
        }
        if (ZVEngineHost* host = Host()) {
            host->SetTraceOverflow(1);
        }
        return dropV();
    }

    // 2, 3: the last double-letter gesture and the rows that join it.
    if (v->m_IPIndex > size) {
        ReportAssertion(__FILE__, __LINE__, "ipData->m_IPIndex <= (SBYTE2)m_aIPTable.size()");
        v->m_IPIndex = static_cast<int16_t>(size);
    }
    if (v->m_IPIndex < 0) {
        v->m_IPIndex = 0;
    }
    ZVCIPTableRow* u = doubleCount > 0 && doubleCount <= doubleRows.GetCount()
                           ? doubleRows[doubleCount - 1]
                           : nullptr;
    bool joined = false;
    // This range test and the "<= WeakTurn" tests further down depend on the order of the types in
    // their enum.
    if (u != nullptr && type >= PenUp && type <= WeakTurn) {
        joined = TryJoinDouble(u, v) != 0;
        if (type != PenDown && v->m_IPIndex > 0) {
            // The rows before v are offered to the gesture whether or not v itself joined.
            TakeIntoDouble(v->m_IPIndex - 1, u, true);
        }
    }

    int pos = v->m_IPIndex;
    ZVCIPTableRow* previous = nullptr;
    ZVCIPTableRow* beforePrevious = nullptr;
    ZVCIPTableRow* follower = nullptr;
    // Counts the rows that remain behind v. At 0, v is the newest row, which decides below which
    // exit it follows.
    int followers = 0;
    if (type == PenDown) {
        // 4: a pen-down has nothing before it.
        SetTypeSettings(v, u, nullptr);
    } else {
        // 5: the place in time.
        if (type <= WeakTurn || type == DoubleMember || type == Implied) {
            int i = pos - 1;
            // Rows can arrive late, so v moves forward past rows that start at the same point or
            // after it. With starts 10, 40 and 60 and v at 50, the last row is passed and v gets
            // position 2.
            while (i >= 0 && m_aIPTable[i]->startIndex >= v->startIndex) {
                ZVCIPTableRow* w = m_aIPTable[i];
                if (w->startIndex == v->startIndex && w->time == v->time && w->m_IPType != Exit) {
                    // Two rows with the same start and time describe one event. A pause or weak
                    // turn gives way to a stronger row already there; otherwise the new row
                    // replaces the old one.
                    const bool vSoft = type == Pause || type == WeakTurn;
                    const bool wSoft = w->m_IPType == Pause || w->m_IPType == WeakTurn;
                    if (vSoft && !wSoft) {
                        return dropV();
                    }
                    if (m_aIPTable[w->m_IPIndex] != w) {
                        ReportAssertion(__FILE__, __LINE__, "ipPrev == pIPTable->getat(prevIndex)");
                    }
                    RemoveRow(w, true, 1);
                } else {
                    ++followers;
                }
                --i;
            }
            pos = i + 1;
            // Duplicates may have been removed, so the old count is no longer valid.
            size = m_aIPTable.GetCount();
        }
        if (type != Tap) {
            previous = pos > 0 && pos <= size ? m_aIPTable[pos - 1] : nullptr;
        }
        beforePrevious = pos > 1 && pos <= size ? m_aIPTable[pos - 2] : nullptr;
        follower = pos < size ? m_aIPTable[pos] : nullptr;
        if (previous != nullptr && previous->m_IPType == Entry) {
            // The last exit is right for the newest row. A late row may lie before that exit, so
            // it takes over the exit of its predecessor.
            v->exitRowIndex = followers == 0 && lastExitRow != nullptr ? lastExitRow->m_IPIndex
                                                                       : previous->exitRowIndex;
        }
        if (follower != nullptr && u != nullptr) {
            if (follower->m_IPIndex != pos) {
                ReportAssertion(__FILE__, __LINE__,
                                "followIndex == pIPTable->getat(followIndex)->m_IPIndex");
            }
            TakeIntoDouble(pos, u, false);
        }

        // 6: the type's settings.
        if (type == DoubleLetter) {
            ReportAssertion(__FILE__, __LINE__, "ipData->m_IPType != DoubleLetter");
        }
        SetTypeSettings(v, u, previous);
        bool skipFirstRowRatio = false;
        if (type == PenUp) {
            if (TryDoubleMerge(v, u, previous, kDoubleMergeDistance)) {
                joined = true;
                // Reading u is fine here, since TryDoubleMerge returns false when u is null.
                skipFirstRowRatio = u->doubleVariant == 0;
            }
        } else if (type == DoubleLetter && v->point.y < dbm->GetFirstRowY()) {
            doubleSeen = 1;
            if (analyzer != nullptr) {
                analyzer->SetKeyState(2, true);
            }
        } else if (type == Exit) {
            previousExitRow = lastExitRow;
            lastExitRow = v;
            if (exitGaps.count < kMaxExitGaps) {
                const int g = exitGaps.count++;
                exitGaps.exitX[g] = std::max<int16_t>(1, v->point.x);
                // Zero marks the gap as open until the entry row fills it in.
                exitGaps.entryX[g] = 0;
                exitGaps.entryEnd[g] = 0;
                exitGaps.exitStart[g] = v->startIndex;
            }
            if (previous != nullptr && previous->m_IPType == Entry && previousExitRow != nullptr) {
                // lastExitRow is v itself by now, so the exit that v follows is the one before.
                v->exitRowIndex = previousExitRow->m_IPIndex;
            }
        } else if (type == Entry) {
            if (exitGaps.count >= 1 && exitGaps.count <= kMaxExitGaps) {
                const int g = exitGaps.count - 1;
                // Kept at 1 or more, so a recorded entry differs from the 0 that the exit has set.
                exitGaps.entryX[g] = std::max<int16_t>(1, v->point.x);
                exitGaps.entryEnd[g] = v->endIndex;
            }
            if (lastExitRow != nullptr) {
                v->exitRowIndex = lastExitRow->m_IPIndex;
            }
        }

        // 7: the first row's path ratio once the pen is up.
        if (v->m_IPType == PenUp && !skipFirstRowRatio && size > 0 && analyzer != nullptr) {
            // The first row has no stretch before it, so its ratio describes the whole trace: a
            // path of 900 over a straight distance of 600 gives 1.5.
            ZVCIPTableRow* first = m_aIPTable[0];
            const unsigned straight =
                analyzer->CopyPoint(0).Distance8(analyzer->CopyPoint(v->startIndex));
            const unsigned path = analyzer->GetPathLength8(0, v->startIndex);
            first->pathRatio =
                straight > 0 && straight < path ? float(path) / float(straight) : 1.0f;
        }

        // 8: drops at the keyboard's edges.
        if (previous != nullptr) {
            const bool high = v->point.y <= kAboveKeyboard && v->m_IPType <= WeakTurn;
            // Points between an exit and the next entry lie outside the keyboard and make no rows.
            const bool afterExit =
                previous->m_IPType == Exit && (v->m_IPType <= WeakTurn || v->m_IPType == Implied);
            if (high || afterExit) {
                if (v->m_IPType == PenUp && previous->m_IPType == Exit && size >= 2) {
                    EndTraceAtExit(previous, v);
                    // Read while the lock is still held, because the row may move or go once it is
                    // released.
                    const int exitIndex = previous->m_IPIndex;
                    lock.Unlock();
                    ReleaseRow(v);
                    // The exit is a trace end now, so calculating its distances also starts the
                    // search.
                    CalcRowDistances(exitIndex);
                    return -1;
                }
                // A pen-up high above the keyboard stays if it does not follow an exit, because
                // the trace still needs its end.
                if (!(v->m_IPType == PenUp && previous->m_IPType != Exit)) {
                    if (v->m_IPType == DoubleLetter) {
                        doubleSeen = 1;
                    }
                    return dropV();
                }
            }
        }

        // 9: the neighbour rules.
        if (analyzer != nullptr && (analyzer->IsTapPending() || analyzer->GetTraceStateFlag()) &&
            v->m_IPType != PenUp && v->m_IPType != Pause && v->m_IPType != Exit) {
            // A row of another type than pen-up, pause or exit shows that the pen is tracing, so a
            // pending tap is over.
            EndTapPhase();
        }
        if (previous != nullptr) {
            const int vt = v->m_IPType;
            // Overshoot above the top between two rows on the keyboard.
            if (previous->m_IPType == Turn && previous->point.y >= kOvershootTop &&
                previous->point.y < 0 && beforePrevious != nullptr &&
                beforePrevious->point.y >= 0 && beforePrevious->point.y <= kOvershootBand &&
                v->point.y >= 0 && v->point.y <= kOvershootBand) {
                // The turn lies up to 39 units above the top edge while both neighbours are within
                // 39 below it, so it is just a swing over the edge. Each removal before v also
                // moves its position down by one.
                RemoveRow(previous, true, 2);
                --pos;
                previous = beforePrevious;
                beforePrevious = pos > 1 ? m_aIPTable[pos - 2] : nullptr;
            }
            const int gap = v->startIndex - previous->endIndex;
            const int distance = v->point.Distance(previous->point);
            const bool vFree = v->groupId == 0;
            const bool pFree = previous->groupId == 0;
            // So soon and so close after the pen-down, a pause tells nothing new and is dropped,
            // while a turn moves the pen-down a little towards itself.
            if (vFree && previous->m_IPType == PenDown && gap < 4 && distance < kNearPenDown) {
                if (vt == Pause) {
                    return dropV();
                }
                if (vt == Turn) {
                    MergeIntoPenDown(previous, v);
                    return dropV();
                }
            }
            if (previous->m_IPType == Turn && vt == PenUp && vFree && pFree) {
                if (distance < kNearTurnPenUp && gap < 4) {
                    // The existing turn becomes the pen-up and v is released, so the table does
                    // not get two rows for one spot.
                    previous->m_IPType = PenUp;
                    previous->matchBits = 0x33;
                    previous->weight = 5.0f;
                    previous->weight2 = 1.6f;
                    std::copy(std::begin(v->box), std::end(v->box), previous->box);
                    previous->calcBits = 0;
                    // The merge test needs the row in front of the pen-up. The former turn has
                    // that role now, so its own predecessor is looked up.
                    ZVCIPTableRow* beforeIt =
                        previous->m_IPIndex > 0 ? m_aIPTable[previous->m_IPIndex - 1] : nullptr;
                    TryDoubleMerge(previous, u, beforeIt, kDoubleMergeDistance);
                    lock.Unlock();
                    ReleaseRow(v);
                    // The turn is the trace end now: its distances start the search.
                    CalcPendingRows();
                    return -1;
                }
                if (distance < kWeakenTurnPenUp && gap < 5) {
                    // A turn of weight 6 drops to 1.98 here, so it counts for little beside the
                    // pen-up.
                    WeakenTurn(previous, 0.33f);
                }
            }
            if (previous->m_IPType == Pause && pFree && vt == PenUp && distance < kNearPenDown &&
                gap <= 3) {
                if (previous->m_IPIndex <= 0) {
                    ReportAssertion(__FILE__, __LINE__, "prevIndex > 0");
                } else {
                    // The pen usually rests just before it is lifted, so a pause this close to the
                    // pen-up says nothing about a letter of its own.
                    RemoveRow(previous, true, 3);
                    --pos;
                    previous = pos > 0 ? m_aIPTable[pos - 1] : nullptr;
                    beforePrevious = pos > 1 ? m_aIPTable[pos - 2] : nullptr;
                }
            }
        }
        if (previous != nullptr) {
            // The rules above may have removed rows, so types, groups and distance are read again
            // for the current neighbour.
            const int vt = v->m_IPType;
            const int pt = previous->m_IPType;
            const bool vFree = v->groupId == 0;
            const bool pFree = previous->groupId == 0;
            const int distance = v->point.Distance(previous->point);
            // A pause and a turn on the same spot become one weakened turn, whichever came first.
            if (vFree && pFree && distance < kNearPause &&
                ((vt == Pause && IsTurn(pt)) || (pt == Pause && IsTurn(vt)))) {
                if (vt == Pause) {
                    WeakenTurn(previous, 0.67f);
                    return dropV();
                }
                RemoveRow(previous, true, 4);
                --pos;
                WeakenTurn(v, 0.67f);
                previous = pos > 0 ? m_aIPTable[pos - 1] : nullptr;
            }
        }
        if (previous != nullptr) {
            const int vt = v->m_IPType;
            const bool vFree = v->groupId == 0;
            if (previous->m_IPType == Entry && vFree &&
                (vt == Turn || vt == Pause || vt == WeakTurn) && v->point.y <= kEntryTop) {
                return dropV();
            }
            if (vFree && previous->groupId == 0 && IsTurn(vt) && IsTurn(previous->m_IPType) &&
                std::abs(v->point.x - previous->point.x) <= 2 * bounds.keyWidth8 / 3 &&
                std::abs(v->point.y - previous->point.y) <= 3 * bounds.keyHeight8 / 4 &&
                std::abs(v->midIndex - previous->midIndex) <= kTurnsMidGap &&
                std::min(v->weight, previous->weight) < kStrongTurnWeight) {
                // The heavier turn stays. With equal weights the new one replaces the old.
                if (previous->weight > v->weight) {
                    return dropV();
                }
                RemoveRow(previous, true, 5);
                --pos;
                previous = pos > 0 ? m_aIPTable[pos - 1] : nullptr;
            }
        }
        // Removals have changed pos, so the row behind v is looked up again.
        follower = pos < m_aIPTable.GetCount() ? m_aIPTable[pos] : nullptr;
        if (follower != nullptr && v->groupId == 0 && follower->groupId == 0) {
            const int vt = v->m_IPType;
            const int ft = follower->m_IPType;
            const int distance = v->point.Distance(follower->point);
            if (m_aIPTable[follower->m_IPIndex] != follower) {
                ReportAssertion(__FILE__, __LINE__, "ipFollow == pIPTable->getat(followIndex)");
            }
            if (IsTurn(vt) && IsTurn(ft) && follower->startIndex <= v->endIndex + 1 &&
                distance < kMergeTurns) {
                const int cv = v->mergeCount;
                const int cf = follower->mergeCount;
                // Averages by the number of points already merged, rounded to nearest for positive
                // values. With counts 1 and 3, the values 10 and 14 give (10 + 42 + 1) / 4 = 13.
                auto mix = [cv, cf](int a, int b) { return (cv * a + cf * b + 1) / (cv + cf); };
                follower->point =
                    ZVPoint(mix(v->point.x, follower->point.x), mix(v->point.y, follower->point.y));
                follower->midIndex = static_cast<int16_t>(mix(v->midIndex, follower->midIndex));
                // Uses 64 bits for the same reason as in MergeIntoPenDown.
                follower->time = static_cast<uint32_t>(
                    (uint64_t{v->time} * cv + uint64_t{follower->time} * cf) / uint64_t(cv + cf));
                follower->mergeCount = static_cast<uint8_t>(std::min(cv + cf, 255));
                follower->endIndex = v->endIndex;
                follower->weight = 7.0f;
                follower->weight2 = 0;
                follower->calcBits = 0;
                return dropV();
            }
            if (distance < kNearPause &&
                ((vt == Pause && IsTurn(ft)) || (ft == Pause && IsTurn(vt)))) {
                if (vt == Pause) {
                    WeakenTurn(follower, 0.67f);
                    return dropV();
                }
                // The follower lies behind v, so pos stays as it is here.
                RemoveRow(follower, true, 6);
                WeakenTurn(v, 0.67f);
                follower = pos < m_aIPTable.GetCount() ? m_aIPTable[pos] : nullptr;
            }
        }

        // 10: the stretch from the row before.
        if (previous != nullptr) {
            // An exit counts from the point where it leaves, so its start serves as the middle.
            // Other rows use the halfway index: 40 to 47 gives 43.
            v->midIndex = static_cast<int16_t>(
                v->m_IPType == Exit ? v->startIndex : (v->startIndex + v->endIndex) / 2);
            const int height = dbm->GetKeyboardHeight();
            if (v->point.y > height && analyzer != nullptr) {
                v->belowFlag = 1;
                int j = v->startIndex;
                // Walks back along the trace to the last point that is not below the keyboard. If
                // points 50 to 53 are below and v starts at 53, j stops at 49 and innerPoint is
                // point 50. If the walk reaches point 0, innerPoint is left unchanged.
                while (j >= 1 && analyzer->CopyPoint(j).y > height) {
                    --j;
                }
                if (j > 0) {
                    v->innerPoint = analyzer->CopyPoint(j == v->startIndex ? j : j + 1);
                }
            } else {
                v->belowFlag = 0;
            }
            StretchMeasures(v, previous);
        }

        // 11: a straight way out, the exit a row follows, and the follower's stretch.
        if (exitGaps.count == 1 && v->m_IPType == Exit && previous != nullptr &&
            previous->m_IPType == PenDown && v->pathRatio < kStraightExitRatio) {
            // Marks a trace that leaves directly from its pen-down. The ratio comes from
            // StretchMeasures, so this test has to follow step 10.
            straightExit = 1;
        }
        if (previous != nullptr && v->m_IPType != Exit &&
            (previous->m_IPType == Entry || previous->exitRowIndex >= 0)) {
            // Passes the exit on from row to row, so rows further behind an entry also know which
            // exit they follow.
            v->exitRowIndex = followers == 0 && lastExitRow != nullptr ? lastExitRow->m_IPIndex
                                                                       : previous->exitRowIndex;
        }
        if (follower != nullptr) {
            RecomputeFollower(follower, v);
        }
    }

    // 12: into the table.
    size = m_aIPTable.GetCount();
    // The removals above and the index on arrival must not lead to a place outside the table.
    pos = std::clamp(pos, 0, size);
    if (pos < size) {
        if (v->m_IPType == Exit) {
            ReportAssertion(__FILE__, __LINE__, "ipData->m_IPType != Exit");
        }
        for (int i = 0; i < size; ++i) {
            ZVCIPTableRow* r = m_aIPTable[i];
            // Rows refer to each other by index, so before v goes in, the rows from pos on and the
            // exit references to them move up by one.
            if (i >= pos) {
                ++r->m_IPIndex;
            }
            if (r->exitRowIndex >= pos) {
                ++r->exitRowIndex;
            }
        }
        for (int i = 0; i < doubleRows.GetCount(); ++i) {
            ZVCIPTableRow* d = doubleRows[i];
            // The gesture that v joins is not shifted here; UpdateDoubleRange sees to its range
            // once v has its index.
            if (joined && d == u) {
                continue;
            }
            if (d->firstMember >= pos) {
                ++d->firstMember;
            }
            if (d->lastMember >= pos) {
                ++d->lastMember;
            }
        }
        m_aIPTable.InsertAt(pos, v);
    } else {
        m_aIPTable.Append(v);
    }
    v->m_IPIndex = static_cast<int16_t>(pos);
    if (joined && u != nullptr) {
        // Done after the index is set, because the gesture's range is updated from v.
        v->groupId = static_cast<int16_t>(-u->groupId);
        UpdateDoubleRange(u, v);
    }
    // CalcPendingRows takes the lock itself and may start the search, so the lock is released
    // first.
    lock.Unlock();
    CalcPendingRows();
    return 0;
}

// --- distances of finished rows ---

void ZVCIPTable::CalcPendingRows() {
    lock.Lock();
    // Goes from front to back, so earlier rows are done before a trace end starts the search. The
    // lock is open during each calculation and the count is read anew each round, as the table may
    // change meanwhile.
    for (int i = 0; i < m_aIPTable.GetCount(); ++i) {
        if (IPCalcNeeded(m_aIPTable[i], KEY_DISTANCES)) {
            lock.Unlock();
            CalcRowDistances(i);
            lock.Lock();
        }
    }
    lock.Unlock();
}

// Calculates a row once its neighbours are known. Key distances use the rows on both sides, so the
// newest row has to wait for its successor unless it ends the trace.
void ZVCIPTable::CalcRowDistances(int i) {
    ZVDbm* dbm = GetDbm();
    if (dbm == nullptr || !AnalyzerRuns()) {
        return;
    }
    lock.Lock();
    const int count = m_aIPTable.GetCount();
    if (i < 0 || i >= count) {
        lock.Unlock();
        return;
    }
    ZVCIPTableRow* r = m_aIPTable[i];
    if (IPCalcNeeded(r, INITIAL_DISTANCES)) {
        CalcInitialDistances(r);
    }
    ZVCIPTableRow* next = i + 1 < count ? m_aIPTable[i + 1] : nullptr;
    // Returning without KEY_DISTANCES set leaves the row pending, and CalcPendingRows tries again
    // after the next insertion.
    if (next == nullptr && !IsTraceEnd(r->m_IPType)) {
        lock.Unlock();
        return;
    }
    if (IPCalcNeeded(next, INITIAL_DISTANCES)) {
        CalcInitialDistances(next);
    }
    ZVCIPTableRow* previous = i > 0 ? m_aIPTable[i - 1] : nullptr;
    const int keys = std::clamp(dbm->GetLetterKeyCount(), 0, kIPKeyCount);
    if (previous != nullptr) {
        CalcSegmentDistances(previous, r, 2);
    } else {
        if (r->m_IPType != PenDown && r->m_IPType != Tap) {
            ReportAssertion(__FILE__, __LINE__,
                            "(ipData1->m_IPType == PenDown) || (ipData1->m_IPType == Tap)");
        }
        // The first row has no segment leading to it. Negative values mark that, and the bit is
        // set so the missing segment counts as done.
        for (int k = 0; k < keys; ++k) {
            r->segmentDistance[k] = -1;
            r->segmentScore[k] = -1;
            r->segmentPoint[k] = -2;
            r->segmentTurnPoint[k] = -2;
        }
        r->calcBits |= ADJ_IP_DISTANCES1;
    }
    // Implied rows get no key distances, yet they are marked as done below, or CalcPendingRows
    // would pick them again each time.
    if (r->m_IPType != Implied) {
        for (int k = 0; k < keys; ++k) {
            CalcKeyDistance(r, previous, next, k, 2);
        }
    }
    r->calcBits |= KEY_DISTANCES;
    if (IPCalcNeeded(r, INITIAL_DISTANCES | ADJ_IP_DISTANCES1 | KEY_DISTANCES)) {
        ReportAssertion(__FILE__, __LINE__,
                        "!IPCalcNeeded(ipData1, (INITIAL_DISTANCES | ADJ_IP_DISTANCES1))");
    }
    // Read under the lock, because r may be gone after it is released.
    const bool ends = IsTraceEnd(r->m_IPType);
    lock.Unlock();
    if (ends) {
        StartSearch(1);
    }
}

// --- the search ---

int ZVCIPTable::StartSearch(int go) {
    // Chooses one of three ways by the first row and the keyboard layer: a tap gives a key, the
    // edit keyboard commits, and a trace is searched for words. The result goes to the host
    // without the lock held.
    lock.Lock();
    if (go == 0 || m_aIPTable.GetCount() == 0 || !AnalyzerRuns()) {
        // Without a go, without rows or with the analyzer stopped, the started mark is cleared and
        // go is returned unchanged.
        searchStarted = 0;
        lock.Unlock();
        return go;
    }
    int keyCode = GetSpecialKeyCode(0);
    ZVOS* os = GetOS();
    ZVDbm* dbm = GetDbm();
    ZVEngineHost* host = Host();
    if (os == nullptr || dbm == nullptr || host == nullptr) {
        lock.Unlock();
        return 0;
    }
    ZVCIPAnalyzer* analyzer = Analyzer();
    int key = kNoKey;
    int layer = kResultLayer;
    bool flag = false;
    bool editFlag = false;
    WordArray* candidates = nullptr;
    const uint32_t* record = nullptr;
    ZVCIPTableRow* first = m_aIPTable[0];
    if (first->m_IPType == Tap) {
        // Without an analyzer the key nearest to the point is taken.
        key =
            analyzer != nullptr ? analyzer->KeyAtPoint(first->point) : FindNearestKey(first->point);
        layer = host->GetKeyboardLayer();
        flag = first->key != kNoKey && os->IsRubbing();
        if (dbm->IsKeyChar(key, GetSpecialKeyCode(kCharacterKeyCode))) {
            // A tap at time 0 is passed on as 1, so the host does not get a 0 from here.
            host->SetLastTapTime(first->time != 0 ? first->time : 1);
        }
        searchStarted = 1;
        record = first->tapTiming;
        lock.Unlock();
    } else if (host->GetKeyboardLayer() == kEditLayer) {
        searchStarted = 1;
        // The lock is released before the pause, so other threads can use the table while this one
        // sleeps.
        lock.Unlock();
        os->RequestDeferredCommit(kDeferredCommitValue);
        os->Sleep(kEditCommitPauseMs);
        os->RequestDeferredCommit(0);
        // No words are searched on this path; the host gets the flag and a null candidate list.
        editFlag = true;
    } else {
        searchStarted = 1;
        lock.Unlock();
        // Implied rows inside a double-letter gesture only blur it.
        for (int d = doubleCount - 1; d >= 0; --d) {
            // Taken anew for each gesture, so the lock is free between them. That is why the index
            // is checked against the current count afterwards.
            ZVMutexLocker hold(lock);
            if (d >= doubleRows.GetCount()) {
                continue;
            }
            ZVCIPTableRow* dbl = doubleRows[d];
            // Runs backwards, so removing a row does not shift the members still to be visited.
            for (int m = dbl->lastMember; m >= dbl->firstMember && m >= 0; --m) {
                if (m < m_aIPTable.GetCount() && m_aIPTable[m]->m_IPType == Implied) {
                    RemoveRow(m_aIPTable[m], true, 7);
                }
            }
            if (dbl->firstMember >= 0) {
                // The count comes from the range left after the removals: members 3 to 6 make 4. A
                // gesture with a negative firstMember keeps its old count.
                dbl->memberCount = static_cast<int16_t>(dbl->lastMember - dbl->firstMember + 1);
            }
        }
        candidates = new WordArray();
        if (ZVSearchHandOff* search = Search()) {
            // Without a search object the list stays empty and is still posted.
            search->SearchTrace(keyCode, *candidates);
        }
    }
    // Asked again because the engine may have stopped during the search or the pause.
    if (AnalyzerRuns()) {
        if (ZVSearchHandOff* search = Search()) {
            search->statisticsFlag = 0;
        }
        host->PostSearchResult(key, keyCode, layer, flag, editFlag, candidates, record);
    } else if (candidates != nullptr) {
        // With no host call to take the list, its words are recycled and the list itself is
        // deleted here.
        host->RecycleWords(candidates);
        delete candidates;
    }
    return go;
}
