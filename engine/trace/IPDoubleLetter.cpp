// Double-letter detection: a small loop drawn on a key while passing it. The raw samples'
// direction reversals that alternate between the axes around one centre make a gesture; a valid
// one becomes a DoubleLetter row covering the loop's trace points, and the rows on it join its
// group. At pen-up every group gets its member rows, or goes when it cannot be completed.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dbm/Dbm.h"
#include "runtime/EngineHost.h"
#include "runtime/EngineServices.h"
#include "runtime/MouseData.h"
#include "trace/IPAnalyzer.h"
#include "trace/IPTable.h"

namespace {

constexpr int kSourceDouble = 17;
constexpr int kSourceMemberAtStart = 8;
constexpr int kSourceMemberInside = 9;

// A centre this high (y at most -15) lies above the keyboard.
constexpr int kAboveKeyboard = -15;
// A turn must lie more than this above the first key row before a high centre can end the gesture
// early.
constexpr int kHighMargin = 4;
// Turns up to this far above the first key row still count as being on the keyboard.
constexpr int kInsideBand = 19;
// More resampled points than this without a new turn end the gesture.
constexpr int kLateSteps = 7;
constexpr int kClosedMinRadius = 12;
constexpr int kNearSecondTurn = 31;
constexpr int kNearFirstTurn = 60;
constexpr int kWideBox = 11;
constexpr uint16_t kMinRadiusLimit = 24;
constexpr float kRadiusFactorFew = 2.5f;
constexpr float kRadiusFactor = 2.25f;
constexpr int kCompactedEntries = 4;
// Resampled points are 5 units apart, so a loop needs about 30 units of path to get a row.
constexpr int kMinDoubleSpan = 6;
constexpr int kSameGestureGap = 4;
constexpr int kSameGestureDistance = 30;
constexpr int kJoinMinDistance = 32;
constexpr int kJoinPenDownDistance = 35;

// Turn codes are 1 or -1 for a reversal in x and 2 or -2 for one in y. The absolute value comes
// first because -1 % 2 is -1 in C++.
int Axis(int code) {
    return std::abs(code) % 2;  // 1: x, 0: y
}

int Sign(int value) {
    return (value > 0) - (value < 0);
}

}  // namespace

// The turn box and the first turn's point are left alone, since RecordTurn sets them at the first
// turn of each gesture.
void ZVCIPAnalyzer::ResetDoubleState() {
    turnCount = 0;
    cycles = 0;
    secondCodes = 0;
    pointSum = ZVPoint();
    centre = ZVPoint();
    gestureStart = 0;
    lastTurnIndex = 0;
    meanRadius = 0;
    radiusLimit = 30;
    lastDistance = 0;
    closed = false;
    wide = false;
}

// Compares the step into the newest sample with the step before it and reports which axes changed
// direction. A code is positive when its axis turns to growing coordinates. Two codes result when
// both axes turn at the same sample. While rubbing, the reversals are also counted for each axis
// on their own.
void ZVCIPAnalyzer::GetReversalCodes(RawSample& n, const RawSample& p, int& first, int& second) {
    first = 0;
    second = 0;
    if (rubPhase) {
        if (n.point.x != p.point.x) {
            const int dx = n.point.x - p.point.x;
            if (lastXStep != 0 && Sign(dx) != Sign(lastXStep)) {
                ++xReversals;
            }
            lastXStep = static_cast<int16_t>(dx);
        }
        if (n.point.y != p.point.y) {
            const int dy = n.point.y - p.point.y;
            if (lastYStep != 0 && Sign(dy) != Sign(lastYStep)) {
                ++yReversals;
            }
            lastYStep = static_cast<int16_t>(dy);
        }
        maxReversals = std::max(xReversals, yReversals);
    }
    const int stepX = n.point.x - p.point.x;
    const int stepY = n.point.y - p.point.y;
    // An axis that stands still inherits its last nonzero step, so a halt is not taken for a
    // reversal and a later change of direction is still noticed.
    n.xStep = static_cast<int16_t>(stepX != 0 ? stepX : p.xStep);
    n.yStep = static_cast<int16_t>(stepY != 0 ? stepY : p.yStep);
    // Until both axes have moved before and after the sample, there is no direction to compare.
    if (n.xStep == 0 || n.yStep == 0 || p.xStep == 0 || p.yStep == 0) {
        return;
    }
    // Each flag is 1 for a turn to positive, -1 for a turn away from it and 0 for no change. The
    // factor 3 keeps the sums distinct: 1 or -1 is x alone, 3 or -3 is y alone, and 2 or 4 of
    // either sign means both.
    const int fx = int(p.xStep <= 0) - int(n.xStep <= 0);
    const int fy = int(p.yStep <= 0) - int(n.yStep <= 0);
    const int l = fx + 3 * fy;
    switch (l) {
        case 3:
        case -3:
            first = 2 * fy;
            break;
        case 2:
        case 4:
        case -2:
        case -4: {
            // When both axes turn, the one with the smaller step before the turn comes first.
            // Steps (2, -5) and then (-3, 1) give fx = -1 and fy = 1; y was the larger step, so
            // the codes are -1 and 2.
            const bool vertical = std::abs(p.yStep) >= std::abs(p.xStep);
            first = vertical ? fx : 2 * fy;
            second = vertical ? 2 * fy : fx;
            break;
        }
        default:
            first = l;
            break;
    }
}

// Decides for each raw sample whether the gesture goes on, ends or has yet to begin. A turn that
// fits is recorded; anything that breaks the pattern, and the pen-up, sends what has been
// collected to EvaluateGesture.
void ZVCIPAnalyzer::CheckDoubleGesture(int a, int b, bool end) {
    ZVDbm* dbm = GetDbm();
    if (sampleCount < 2 || dbm == nullptr) {
        return;
    }
    // A reversal shows only in the step after it, so the turn lies at the previous raw sample, not
    // at the newest.
    const RawSample& turnSample = rawSamples[previousRaw];
    const ZVPoint p = turnSample.point;
    const int k = GetPointCount() - 1;
    const int y0 = dbm->GetFirstRowY();

    if (turnCount > 0 && !closed) {
        const int d = firstTurnPoint.Distance(p);
        // The loop closes when the path is coming back towards its first turn and is near that
        // turn or the centre of the first two. lastDistance starts at 0, so the first check after
        // the first turn can only store a distance.
        if (d < lastDistance && std::min<int>(secondCentre.Distance(p), d) <=
                                    std::max<int>(meanRadius, kClosedMinRadius)) {
            closed = true;
            turnBox[0] = std::min(turnBox[0], p.x);
            turnBox[1] = std::max(turnBox[1], p.x);
            turnBox[2] = std::min(turnBox[2], p.y);
            turnBox[3] = std::max(turnBox[3], p.y);
        }
        lastDistance = static_cast<int16_t>(d);
    }

    if (turnCount == 0) {
        if (a != 0) {
            RecordTurn(p, turnSample.time, a, b);
        }
        return;
    }

    const bool high = centre.y <= kAboveKeyboard && p.y < y0 - kHighMargin;
    bool pathA = false;
    bool far = false;
    bool misplaced = false;
    bool late = false;
    if (end) {
        pathA = a != 0;
    } else if (a != 0) {
        const bool inBand = outside ? p.y < y0 : p.y >= y0 - kInsideBand;
        const int lastCode = turnRing[turnCount - 1].code;
        // A loop alternates between the axes and reverses each one in turn, as in 1, 2, -1, -2, 1.
        // The code two places back must therefore be the exact opposite of this one. A double turn
        // must also have its second code opposite to the last entry.
        const bool alternates =
            Axis(a) != Axis(lastCode) &&
            (turnCount < 2 || (turnRing[turnCount - 2].code == -a && (b == 0 || lastCode == -b)));
        if (inBand && alternates) {
            pathA = true;
            if (!outside) {
                if (turnCount > 2) {
                    far = centre.Distance(p) > radiusLimit;
                } else if (turnCount == 2) {
                    // The helper point lies two thirds of the way to the centre, so a limit of 31
                    // on the distance to it allows about 46 units to the centre itself.
                    const ZVPoint towards((p.x + 2 * centre.x) / 3, (p.y + 2 * centre.y) / 3);
                    far = p.Distance(towards) >= kNearSecondTurn;
                } else {
                    far = centre.Distance(p) >= kNearFirstTurn;
                }
            }
        } else {
            misplaced = true;
        }
    } else {
        // Without a turn the gesture ends after too many points or when the path leaves its zone:
        // upwards on the keyboard, downwards into it when outside.
        late = outside ? p.y >= y0 : (k - lastTurnIndex > kLateSteps || p.y < y0 - kInsideBand);
    }
    // Four codes make a loop. A turn that fits is not in the ring yet, so three recorded ones are
    // enough then. After a compaction the number has been reached already.
    const bool qualifies = pathA ? (turnCount > 2 || cycles > 0) : (turnCount > 3 || cycles > 0);
    const bool evaluate = end || far || misplaced || late || (qualifies && high);
    if (!evaluate) {
        if (pathA) {
            RecordTurn(p, turnSample.time, a, b);
        }
        return;
    }
    // The turn that ends the gesture still belongs to the loop, so the range is extended to it
    // although it never enters the ring. A misplaced turn does not belong to it.
    if (a != 0 && !misplaced) {
        lastTurnIndex = static_cast<int16_t>(k);
    }
    EvaluateGesture(qualifies, end);
    // A misplaced turn may begin the next loop. It must be recorded after the evaluation, because
    // a first turn overwrites the start, box and centre that the evaluation reads.
    if (misplaced) {
        RecordTurn(p, turnSample.time, a, b);
    }
}

// Adds a turn to the ring, the box and the collected samples, then updates the centre. In the
// first cycle it also derives the radius limits that CheckDoubleGesture applies to the next turn.
void ZVCIPAnalyzer::RecordTurn(const ZVPoint& at, uint32_t time, int a, int b) {
    const int k = GetPointCount() - 1;
    if (turnCount == 0) {
        gestureStart = static_cast<int16_t>(std::max(k, 0));
        pointSum = ZVPoint(0, 0);
        turnBox[0] = turnBox[1] = at.x;
        turnBox[2] = turnBox[3] = at.y;
        firstTurnPoint = at;
        meanRadius = 0;
        lastDistance = 0;
        closed = false;
        wide = false;
    } else {
        if (at.x < turnBox[0]) {
            turnBox[0] = at.x;
        } else if (at.x > turnBox[1]) {
            turnBox[1] = at.x;
        }
        if (at.y < turnBox[2]) {
            turnBox[2] = at.y;
        } else if (at.y > turnBox[3]) {
            turnBox[3] = at.y;
        }
    }
    lastTurnIndex = static_cast<int16_t>(k);
    turnRing[turnCount++] = TurnEntry{at, static_cast<int16_t>(a)};
    if (b != 0) {
        turnRing[turnCount++] = TurnEntry{at, static_cast<int16_t>(b)};
        ++secondCodes;
    }
    collectedSamples.Append(
        NewMouseData(static_cast<int32_t>(time), at, MouseDataPool::kAnalyzerPool, false));
    pointSum += at;

    // A turn with two codes fills two entries but adds its point once, so the centre is divided by
    // the number of points, not of codes.
    const int turns = turnCount - secondCodes;
    const int half = turnCount / 2;
    centre = ZVPoint((pointSum.x + half) / turns, (pointSum.y + half) / turns);
    if (turns == 2 && cycles == 0) {
        secondCentre = centre;
    }
    // The radius is fixed once the ring has been compacted; from then on only the centre moves.
    if (cycles == 0) {
        if (turnCount < 3) {
            meanRadius = 0;
        } else {
            int sum = 0;
            for (int i = 0; i < turnCount; ++i) {
                sum += centre.Distance8(turnRing[i].point);
            }
            // Distance8 counts eighths, hence the factor 8: three entries at 80 give (240 + 8) /
            // 24 = 10 units. The limit would be 22 and is raised to 24; a radius of 20 gives 45.
            meanRadius = static_cast<uint16_t>((sum + 8) / (8 * turnCount));
        }
        const float factor = turnCount < 3 ? kRadiusFactorFew : kRadiusFactor;
        radiusLimit = std::max(static_cast<uint16_t>(meanRadius * factor), kMinRadiusLimit);
        if (turnCount >= 3) {
            wide = turnBox[1] - turnBox[0] > kWideBox && turnBox[3] - turnBox[2] > kWideBox;
        }
    }
    // The ring may hold 9 or 10 entries here. The last four move to the front, so the alternation
    // test still finds its predecessors. The sum becomes four times the centre, which gives the
    // earlier turns the weight of four points in later means.
    if (turnCount > kTurnRingSize) {
        for (int i = 0; i < kCompactedEntries; ++i) {
            turnRing[i] = turnRing[turnCount - kCompactedEntries + i];
        }
        turnCount = kCompactedEntries;
        secondCodes = 0;
        ++cycles;
        pointSum = centre * kCompactedEntries;
    }
}

// Uses the collected samples rather than the ring, so turns dropped by a compaction still count.
// Without samples it returns 0 before any division.
int ZVCIPAnalyzer::FitCircle(int& mean, float& deviation) const {
    const int n = collectedSamples.GetCount();
    mean = 0;
    deviation = 0;
    if (n == 0) {
        return 0;
    }
    int sum = 0;
    for (int i = 0; i < n; ++i) {
        sum += collectedSamples[i]->Distance8(centre);
    }
    mean = (sum + n / 2) / n;
    double squares = 0;
    for (int i = 0; i < n; ++i) {
        const double d = double(collectedSamples[i]->Distance8(centre)) - mean;
        squares += d * d;
    }
    deviation = static_cast<float>(std::sqrt(squares / n));
    return n;
}

// Judges the collected gesture, clears it for the next one and, if it is a loop, lets PlaceDouble
// make a row of it. Centre, box, start and last turn keep their values, since PlaceDouble and
// JoinRowsToDouble read some of them afterwards.
void ZVCIPAnalyzer::EvaluateGesture(bool qualifies, bool end) {
    ZVCIPTable* table = Table();
    ZVDbm* dbm = GetDbm();
    if (table == nullptr || dbm == nullptr) {
        turnCount = cycles = secondCodes = 0;
        RecycleSamples();
        return;
    }
    // A gesture long enough to have compacted the ring marks the table's first row, whether or not
    // it turns out valid.
    if (cycles > 1 || (cycles == 1 && turnCount > 1)) {
        int first = 0;
        table->GetRowClamped(first)->analyzerMark = 1;
    }
    const int y0 = dbm->GetFirstRowY();
    const bool above =
        centre.y <= kAboveKeyboard || (centre.y < y0 && CopyPoint(gestureStart).y < y0);
    // On the keyboard the loop must have closed and be wide in both directions; above it, enough
    // turns will do.
    bool valid = qualifies && ((closed && wide) || above);
    turnCount = cycles = secondCodes = 0;

    // At least 1, so that a flat box cannot cause a division by zero.
    const int h = std::max(turnBox[3] - turnBox[2], 1);
    const int w = std::max(turnBox[1] - turnBox[0], 1);
    const int extent = std::max(h, w);
    const float aspect = std::min(float(h) / float(w), float(w) / float(h));
    float values[2] = {aspect, 0};
    if (valid) {
        values[1] = aspect / 4;
        if (collectedSamples.GetCount() > 2) {
            int r = 0;
            float s = 0;
            FitCircle(r, s);
            // A mean radius as large as the whole box does not fit a loop around the centre, and 0
            // could not be divided by.
            if (r > 0 && r < 8 * extent) {
                const float roundness = std::max(1 - 2 * s / float(r), 0.15f);
                // A circle's radius is half its extent, or 4 * extent in eighths. With extent 40,
                // mean 160 and deviation 16, size is 1 and roundness 0.8; a square box then gives
                // 1.4, capped at 1, and an aspect of 0.5 gives 0.7.
                const float size = std::max(1 - std::fabs(1 - 4 * float(extent) / float(r)), 0.5f);
                values[1] = std::min(aspect * roundness * size * 1.75f, 1.0f);
            } else {
                valid = false;
            }
        }
    }
    RecycleSamples();
    if (valid) {
        PlaceDouble(valid, extent, values, above, end);
    }
}

// Finds the trace points the loop covers, then widens the last double or creates a new row. The
// range starts as the first to the last turn and grows over neighbouring points close to the
// centre.
void ZVCIPAnalyzer::PlaceDouble(bool valid, int extent, const float* values, bool above, bool end) {
    ZVCIPTable* table = Table();
    const int s0 = gestureStart;
    const int s1 = lastTurnIndex;
    const int e = GetPointCount() - 1;
    const int third = extent * 2 / 3;

    int lo = s0 < 2 ? 0 : s0 - 2;
    const int16_t doubles = table->GetDoubleCount();
    ZVCIPTableRow* lastDouble = doubles > 0 ? table->GetDoubleRow(doubles - 1) : nullptr;
    // Keeps the range off the previous double. With its end at 20 and this start at 24, the bound
    // is their middle, 22. If the start lies before that end, the bound is the start itself and
    // nothing is added in front.
    if (lastDouble != nullptr && lo < lastDouble->endIndex + 3) {
        if (s0 < lastDouble->endIndex) {
            ReportAssertion("IPAnalyzer", __LINE__, "checkD2Sum2AvDoubleGesture");
            lo = s0;
        } else {
            lo = (s0 + lastDouble->endIndex) / 2;
        }
    }
    int start = s0;
    // The bound is at most two points back and is itself excluded, so the start can move by one
    // point at most.
    if (lo < s0 && CopyPoint(s0).Distance(centre) < extent) {
        for (int j = s0 - 1; j > lo; --j) {
            const int d = CopyPoint(j).Distance(centre);
            if (d >= extent) {
                break;
            }
            if (d <= third) {
                start = j;
            }
        }
    }
    int stop = s1;
    if (s1 < e && CopyPoint(s1).Distance(centre) < extent) {
        // Points nearer than the extent are walked over, but only those within two thirds of it
        // move the end. With extent 30 and distances 25, 18, 28 and 31, the walk stops at the
        // fourth and the range ends at the second.
        for (int j = s1 + 1; j < e; ++j) {
            const int d = CopyPoint(j).Distance(centre);
            if (d >= extent) {
                break;
            }
            if (d <= third) {
                stop = j;
            }
        }
    }
    // A loop above the keyboard doubles no letter: it gets no row and instead forces the
    // automatic-capitalisation state to 2.
    if (above) {
        table->SetDoubleSeen(true);
        SetKeyState(2, true);
        return;
    }
    if (stop < start + kMinDoubleSpan) {
        return;
    }
    bool same = false;
    if (lastDouble != nullptr) {
        int16_t doubleY = lastDouble->doublePoint.y;
        // The same loop drawn on: the ranges touch within four points, the centres are close and
        // both lie on the same key row. It then extends the last double instead of adding another,
        // and no further rows are joined.
        same = lastDouble->endIndex + kSameGestureGap >= start &&
               stop + kSameGestureGap >= lastDouble->startIndex &&
               lastDouble->doublePoint.Distance(centre) < kSameGestureDistance &&
               table->IsNearKeyRow(doubleY, centre.y, 0, false) == 1;
    }
    ZVCIPTableRow* row = nullptr;
    if (same) {
        lastDouble->endIndex = static_cast<int16_t>(stop);
        lastDouble->midIndex = static_cast<int16_t>((lastDouble->startIndex + stop) / 2);
        lastDouble->doublePoint = ZVPoint((lastDouble->doublePoint.x + centre.x) / 2,
                                          (lastDouble->doublePoint.y + centre.y) / 2);
    } else {
        row = table->CreateRow(centre, DoubleLetter, doubles + 1, GetPoint(start)->time, start,
                               stop, kSourceDouble, false);
        row->doublePoint = centre;
        row->gestureValues[0] = values[0];
        row->gestureValues[1] = values[1];
        row->doubleVariant = valid ? 1 : 0;
        std::copy(turnBox, turnBox + 4, row->box);
        // A refused row has not passed to the table's doubles, so it must be released here.
        if (table->AddDoubleRow(row) == -1) {
            table->ReleaseRow(row);
            return;
        }
    }
    // At pen-up, a loop reaching the last two points of the trace is noted in the table as the
    // merge id.
    if (end && stop >= e - 1) {
        table->SetDoubleMergeId(table->GetDoubleCount());
    }
    if (row != nullptr) {
        JoinRowsToDouble(row, start, stop, valid, values);
    }
}

// Gives the rows already on the loop the double's values and a negative group id, then passes each
// to UpdateDoubleRange. The table stays locked during the walk over its rows.
void ZVCIPAnalyzer::JoinRowsToDouble(ZVCIPTableRow* doubleRow, int start, int end, bool valid,
                                     const float* values) {
    ZVCIPTable* table = Table();
    const int reach = std::max<int>(radiusLimit, kJoinMinDistance);
    const int16_t group = static_cast<int16_t>(-table->GetDoubleCount());
    Array<ZVCIPTableRow*>& rows = table->Lock();
    for (int i = 0; i < rows.GetCount(); ++i) {
        ZVCIPTableRow* row = rows[i];
        if (row->groupId != 0) {
            continue;
        }
        const int type = row->m_IPType;
        const int distance = row->point.Distance(doubleRow->doublePoint);
        // The range has some slack: for a loop from 10 to 18, rows from 8 to 21 qualify if they
        // are within reach of the centre. The pen-down row needs only a start after 7, and has its
        // own distance limit.
        const bool onLoop =
            (type == Turn || type == WeakTurn || type == Pause || type == DoubleMember) &&
            row->startIndex >= start - 2 && row->endIndex <= end + 3 && distance <= reach;
        const bool atStart =
            type == PenDown && row->startIndex > start - 3 && distance <= kJoinPenDownDistance;
        if (!onLoop && !atStart) {
            continue;
        }
        row->doublePoint = centre;
        row->gestureValues[0] = values[0];
        row->gestureValues[1] = values[1];
        row->gestureIn = static_cast<int16_t>(start);
        row->gestureOut = static_cast<int16_t>(end);
        row->doubleVariant = valid ? 1 : 0;
        row->groupId = group;
        table->UpdateDoubleRange(doubleRow, row);
    }
    table->Unlock();
}

// --- completing the groups at pen-up ---

void ZVCIPAnalyzer::AddDoubleMember(ZVCIPTableRow* doubleRow, int at, int source) {
    ZVCIPTable* table = Table();
    const ZVFixedData* point = GetPoint(at);
    ZVCIPTableRow* row =
        table->CreateRow(ZVPoint(point->x, point->y), DoubleMember, table->GetIPTableSize(),
                         point->time, at, at, source, false);
    row->doublePoint = doubleRow->point;
    row->gestureIn = doubleRow->startIndex;
    row->gestureOut = doubleRow->endIndex;
    // A refused row is released by the table.
    if (table->InsertRow(row) == 0 && row->groupId != doubleRow->groupId) {
        row->groupId = static_cast<int16_t>(-doubleRow->groupId);
        table->UpdateDoubleRange(doubleRow, row);
    }
}

// A group needs two members, or three when its first member lies at point 0. Up to two rows are
// added to reach that number; a group still short of it is dropped.
void ZVCIPAnalyzer::CompleteDoubleGroups() {
    ZVCIPTable* table = Table();
    if (table == nullptr) {
        return;
    }
    int i = 0;
    while (ZVCIPTableRow* s = table->GetDoubleRow(i)) {
        const int m = s->memberCount;
        int gi = s->gestureIn;
        int x = 0;
        int implied = 0;
        if (m < 1 || s->firstMember < 0) {
            x = 2 - m;
        } else {
            Array<ZVCIPTableRow*>& rows = table->Lock();
            for (int r = s->firstMember; r <= s->lastMember && r < rows.GetCount(); ++r) {
                implied += rows[r]->m_IPType == Implied ? 1 : 0;
            }
            table->Unlock();
            // The number of members missing, with Implied rows not counted. Two members, one of
            // them Implied, and a gestureIn of 5 give 0 - 2 + 2 + 1 = 1.
            x = (gi == 0 ? 1 : 0) - m + 2 + implied;
        }
        if (x > 1) {
            if (implied == 0 && !(gi == s->gestureOut && gi <= 0)) {
                ReportAssertion("IPAnalyzer", __LINE__,
                                "((ipDouble->gestureIn == ipDouble->gestureOut) && "
                                "(ipDouble->gestureIn <= 0)) || (pathDivIPCount > 0)");
            }
            AddDoubleMember(s, s->startIndex + 1, kSourceMemberAtStart);
        }
        if (x >= 1) {
            // Read again, because the member added above has been through UpdateDoubleRange with
            // this row.
            gi = s->gestureIn;
            const int go = s->gestureOut;
            const int first = s->startIndex;
            const int last = s->endIndex;
            // The new member goes where there is most room. For a loop from 10 to 20 with members
            // from 11 to 13, the gap at the end is larger, so it lands on 19. With two members at
            // 12 and 18, the space between them wins and it lands on 15.
            const bool nearStart = (gi - first) < (last - go);
            const int margin = (nearStart ? last - go : gi - first) - 1;
            const int middle = (gi + go) / 2;
            const int at = s->memberCount == 2 && go - gi >= 2 * margin && middle >= 0
                               ? middle
                               : (nearStart ? last - 1 : first + 1);
            AddDoubleMember(s, at, kSourceMemberInside);
        }
        if (s->memberCount < 2 + (s->gestureIn == 0 ? 1 : 0)) {
            DropDoubleGroup(i);
            // The index stays, since the next group has moved into the dropped one's place.
            continue;
        }
        ++i;
    }
}

// Removes a group and closes the gap in the numbering. When group 2 of 3 goes, its rows become
// free, and rows with 3 or -3 change to 2 or -2 along with the double row itself.
void ZVCIPAnalyzer::DropDoubleGroup(int i) {
    ZVCIPTable* table = Table();
    ZVCIPTableRow* s = table->GetDoubleRow(i);
    if (s == nullptr) {
        return;
    }
    // Taken before the removal, after which the row is no longer used.
    const int16_t id = s->groupId;
    table->RemoveDoubleRow(i);
    Array<ZVCIPTableRow*>& rows = table->Lock();
    for (int d = 0; d < table->GetDoubleCount(); ++d) {
        ZVCIPTableRow* other = table->GetDoubleRow(d);
        if (other != nullptr && other->groupId >= id) {
            --other->groupId;
            --other->m_IPIndex;
        }
    }
    for (int r = 0; r < rows.GetCount(); ++r) {
        ZVCIPTableRow* row = rows[r];
        // Members hold the group's id, rows still waiting to join its negative.
        if (row->groupId == id || row->groupId == -id) {
            row->groupId = 0;
            row->memberCount = 0;
            row->gestureIn = -1;
            row->gestureOut = -1;
            row->firstMember = -1;
            row->lastMember = -1;
        } else if (row->groupId > id) {
            --row->groupId;
        } else if (row->groupId < -id) {
            ++row->groupId;
        }
    }
    table->Unlock();
}
