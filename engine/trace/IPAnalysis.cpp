// The analysis of one trace: its raw samples resampled every 5 units, and the inflection points
// found on them (pen-down, turns, pauses, exits above the keyboard and entries, the pen-up,
// taps and rubbing on one key) written as rows of the table. Analyzer thread only, holding the
// dictionary mutex for every sample.

#include <algorithm>
#include <cstdlib>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/Bridge.h"
#include "runtime/EngineHost.h"
#include "runtime/EngineServices.h"
#include "runtime/Limits.h"
#include "runtime/MouseData.h"
#include "trace/IPAnalyzer.h"
#include "trace/IPTable.h"
#include "trace/SearchHandOff.h"

namespace {

// Row sources: which rule made a row.
constexpr int kSourceExit = 1;
constexpr int kSourceEntry = 2;
constexpr int kSourcePenDown = 3;
constexpr int kSourceOpenBendTurn = 5;
constexpr int kSourcePenUp = 6;
constexpr int kSourceHookPenUp = 7;
constexpr int kSourceFallingTurn = 10;
constexpr int kSourceEndedTurn = 11;
constexpr int kSourceFallingPause = 13;
constexpr int kSourceEndedPause = 14;
constexpr int kSourceTap = 41;
constexpr int kSourceRubTap = 43;

// A point above this y has left the keyboard upwards.
constexpr int kExitY = -14;
// While the box of the first points stays this small the touch may still be rubbing.
constexpr int kRubBoxWidth = 32;
constexpr int kRubBoxHeight = 40;
constexpr int kRubMinReversals = 2;  // more than this
constexpr uint32_t kRubMinMs = 250;
constexpr int kRubMinSavedPoints = 5;  // more than this
// The hook at a trace's end: angles between unit vectors of length 115 (60 about 30 degrees,
// 80 about 41 degrees), and how far back the walk goes.
constexpr int kHookOff = 60;
constexpr int kHookTurn = 80;
constexpr int kHookSteps = 4;
// The walk takes no further step back once it is within this many points of the last row's end, so
// it does not run into a bend that already has a row.
constexpr int kHookRowGap = 2;
// Speed classes and the speeds they are measured between.
constexpr uint32_t kSlowestSpeed = 5;
constexpr uint32_t kFastestSpeed = 200;
constexpr int kSlowClass = 50;
constexpr int kFastClass = 175;
// Maximum points of a trace: (keyboard width / 5) << 5.
constexpr int kPointsPerWidthShift = 5;
constexpr int kPointsWidthDivisor = 5;
constexpr int kDeferredCommitOverflow = 2;

// kindOrTime holds either a marker or a clock time, so that number alone could belong to a real
// sample; the fixed position, (0, 0) here and (1, 1) for the end, must match too.
bool IsStartMarker(const ZVCMouseData& sample) {
    return sample.kindOrTime == ZVCMouseData::kPenDownMarker && sample.x == 0 && sample.y == 0;
}

bool IsEndMarker(const ZVCMouseData& sample) {
    return sample.kindOrTime == ZVCMouseData::kPenUpMarker && sample.x == 1 && sample.y == 1;
}

// Without a host the layer reads as 0 at pen-down and later alike, so the comparison with
// penDownLayer in AnalyzeSample still holds and the trace goes on.
int KeyboardLayer() {
    const ZVEngineHost* host = GetEngineHost();
    return host != nullptr ? host->GetKeyboardLayer() : 0;
}

ZVVector Direction(const ZVPoint& from, const ZVPoint& to) {
    ZVVector direction;
    direction.FromPoints(from, to);
    return direction;
}

// x1 moved back toward x0 by the carried part of a step of length d (all 1/2048 units).
int64_t Interpolate(int64_t v1, int64_t v0, int64_t carried, int64_t d) {
    // For v0 = 0, v1 = 20, d = 40960 (20 units) and 30720 (15 units) carried, the division gives
    // 15 and the result is 5. d is a divisor, so the caller must keep it above 0.
    return v1 - (d / 2 + carried * (v1 - v0)) / d;
}

}  // namespace

// --- per sample ---

void ZVCIPAnalyzer::AnalyzeSample(ZVCMouseData* sample) {
    ZVOS* os = GetOS();
    ZVDbm* dbm = GetDbm();
    if (os == nullptr || dbm == nullptr || sample == nullptr) {
        return;
    }
    ZVMutexLocker hold(dbm->GetMutex());
    if (dbm->IsKeyboardUnloaded()) {
        return;
    }
    // A marker only sets a flag; the sample after it does the work. The one after an end marker is
    // still resampled like any other and then closes the trace in EndTrace.
    if (IsEndMarker(*sample)) {
        endPending = true;
        return;
    }
    if (IsStartMarker(*sample)) {
        newTracePending = true;
        return;
    }
    // A pending start is tested before the running trace, so a new trace begins even if the old
    // one never got its last sample. StartTrace clears an endPending left over from it.
    if (newTracePending) {
        // After an overflow has set traceAborted, samples are dropped, but the one after the end
        // marker still passes so that EndTrace can close the trace. A keyboard layer other than
        // the one at pen-down drops even that one.
        StartTrace(*sample, *dbm, *os);
    } else if (traceActive && KeyboardLayer() == penDownLayer && (!traceAborted || endPending)) {
        // Touch drivers and recordings stamp a sample now and then a little before the one
        // before it; every span and pause sum of the analysis takes time as never going back.
        ZVCMouseData timed = *sample;
        const uint32_t previous = rawSamples[newestRaw].time;
        // The signed difference stays right when the 32-bit clock wraps: 5 after 4294967294 gives
        // 7 and passes, while 1000 after 1004 gives -4 and becomes 1004.
        if (int32_t(uint32_t(timed.kindOrTime) - previous) < 0) {
            timed.kindOrTime = int32_t(previous);
        }
        ContinueTrace(timed);
    }
}

// Half-open: the left and top edges count as inside, the right and bottom edges as outside.
// InStartKeyRect follows the same rule.
bool ZVCIPAnalyzer::InRubZone(const ZVPoint& point) const {
    return rubZone[0].x <= point.x && point.x < rubZone[1].x && rubZone[0].y <= point.y &&
           point.y < rubZone[1].y;
}

bool ZVCIPAnalyzer::InStartKeyRect(const ZVPoint& point) const {
    return startKeyRect[0].x <= point.x && point.x < startKeyRect[1].x &&
           startKeyRect[0].y <= point.y && point.y < startKeyRect[1].y;
}

// Resets the state of the trace, then appends the first point and writes the PenDown row. The
// rectangles, the box and lastAppended must be set before AppendPoint, which reads them at once; a
// leftover lastAppended would carry the old path length into this trace. If the table is missing
// or refuses the row, the trace is left inactive and its later samples are ignored.
void ZVCIPAnalyzer::StartTrace(const ZVCMouseData& sample, ZVDbm& dbm, ZVOS& os) {
    ZVEngineHost* host = GetEngineHost();
    ZVCIPTable* table = Table();
    const KeyboardBounds& bounds = GetKeyboardBounds();
    const uint32_t time = static_cast<uint32_t>(sample.kindOrTime);

    traceActive = true;
    tapPending.store(1);
    keyCandidate.store(1);
    newTracePending = false;
    endPending = false;
    traceAborted = false;
    keyHeld.store(0);
    keyPressed.store(0);
    rubSeen = false;
    inside = true;
    outside = false;
    // The division comes first and drops the remainder: a keyboard 483 wide allows 96 << 5 = 3072
    // points. AppendPoint treats more than that as an overflow.
    maxPoints =
        static_cast<uint32_t>((bounds.keyboardWidth / kPointsWidthDivisor) << kPointsPerWidthShift);
    if (host != nullptr) {
        host->SetFirstPress(1);
        host->SetKeyRepeat(0);
        host->SetKeyAlternate(0);
    }
    SetKeyState(0, true);
    xReversals = yReversals = maxReversals = 0;
    lastXStep = lastYStep = 0;
    oneStepSpan = 0;
    pauseTime = 0;

    if (table != nullptr) {
        table->StartSearch(0);
    }
    ResetTrace();
    if (table != nullptr) {
        table->Clear();
    }

    newestRaw = previousRaw = 0;
    rawSamples[0] = RawSample{ZVPoint(sample), time, 0, 0};
    sampleCount = 1;
    penDownPoint = ZVPoint(sample);
    penDownTime = time;

    // The start key, grown by half a key unit each way; a touch off every key keeps its point.
    const ZVDbm::Keyboard* keyboard = dbm.GetCurrentKeyboard();
    penDownKey = static_cast<uint8_t>(
        keyboard != nullptr ? keyboard->FindNearestKey(penDownPoint, true, true) : kNoKey);
    ZVPoint keyTopLeft = penDownPoint;
    ZVPoint keyBottomRight = penDownPoint;
    if (penDownKey != kNoKey) {
        dbm.GetKeyRect(penDownKey, keyTopLeft, keyBottomRight, false);
    }
    const int hw = bounds.keyWidth8 / 2;
    const int hh = bounds.keyHeight8 / 2;
    startKeyRect[0] = ZVPoint(keyTopLeft.x - hw, keyTopLeft.y - hh);
    startKeyRect[1] = ZVPoint(keyBottomRight.x + hw, keyBottomRight.y + hh);
    inStartKey = true;
    tapPhaseEnded = false;

    const bool rubbing = os.IsRubbing();
    holdFlag = rubPhase = inRubZone = rubbing;
    // When rubbing is reported the zone surrounds the key: for a key unit of 40 by 60 it reaches
    // 40 past each side and 30 + 20 = 50 past top and bottom. Otherwise it reaches 20 and 30 each
    // way from the touch point itself.
    if (rubbing) {
        const int grow = hh + bounds.keyHeight8 / 3;
        rubZone[0] = ZVPoint(keyTopLeft.x - 2 * hw, keyTopLeft.y - grow);
        rubZone[1] = ZVPoint(keyBottomRight.x + 2 * hw, keyBottomRight.y + grow);
    } else {
        rubZone[0] = ZVPoint(penDownPoint.x - hw, penDownPoint.y - hh);
        rubZone[1] = ZVPoint(penDownPoint.x + hw, penDownPoint.y + hh);
    }
    minX = maxX = penDownPoint.x;
    minY = maxY = penDownPoint.y;
    boxWidth = boxHeight = 0;
    rubKey = kNoKey;

    lastResampled = ZVPoint(0, 0);
    lastResampledTime = 0;
    carried = 0;
    lastAppended = nullptr;
    // The ring restarts with the pen-down time; its reads start with the point three later.
    std::fill(pointTimes, pointTimes + kTimeRingSize, time);
    // Slot 0 already holds the pen-down time, so writing goes on at 1. Reading starts kLookBack
    // behind slot 0, which is why FeedTimeRing has to accept negative positions.
    timeWrite = 1;
    timeRead = -kLookBack;

    threeBack = AppendPoint(penDownPoint.x, penDownPoint.y, time, nullptr, 0);

    if (table == nullptr) {
        traceActive = false;
        return;
    }
    ZVCIPTableRow* row = table->CreateRow(penDownPoint, PenDown, table->GetIPTableSize(),
                                          penDownTime, 0, 0, kSourcePenDown, false);
    if (table->InsertRow(row) == -1) {
        traceActive = false;
        return;
    }
    row->analyzerMark = 0;
    row->key = rubKey;
    // lastProcessed starts below every index, so the first point offered to DetectTurn is taken.
    // lastTurn 0 names the pen-down point, which has its own row and gets no Turn row on top.
    lastProcessed = -1;
    lastTurn = 0;
    inBend = false;
    slow = false;
    ResetDoubleState();
    penDownLayer = KeyboardLayer();
    RecycleSamples();
}

void ZVCIPAnalyzer::ContinueTrace(const ZVCMouseData& sample) {
    newestRaw = (newestRaw + 1) % kRawRingSize;
    previousRaw = (newestRaw + kRawRingSize - 1) % kRawRingSize;
    rawSamples[newestRaw] =
        RawSample{ZVPoint(sample), static_cast<uint32_t>(sample.kindOrTime), 0, 0};
    ++sampleCount;
    // Read before Resample, so whether EndTrace runs depends on the flag as it stood when this
    // sample came in.
    const bool ending = endPending;
    Resample();
    if (ending) {
        EndTrace(sample);
    }
}

// --- resampling ---

uint32_t ZVCIPAnalyzer::FeedTimeRing(uint32_t time) {
    auto at = [this](int i) {
        return pointTimes[((i % kTimeRingSize) + kTimeRingSize) % kTimeRingSize];
    };
    const uint32_t before = at(timeRead);
    const uint32_t middle = at(timeRead + 1);
    const uint32_t after = at(timeRead + 2);
    oneStepSpan = middle - before;
    ++timeRead;
    pointTimes[timeWrite % kTimeRingSize] = time;
    ++timeWrite;
    return after - before;
}

// Turns the newest raw segment into evenly spaced points and hands the point kLookBack behind to
// DetectTurn and DetectPause. Distance left over stays in carried: with 5-unit steps, a segment of
// 12 units and an empty carry gives points at 5 and 10 and carries 2 on. A sample without movement
// adds no point, so a resting finger shows only as a longer time between points.
void ZVCIPAnalyzer::Resample() {
    const RawSample& newest = rawSamples[newestRaw];
    const RawSample& previous = rawSamples[previousRaw];
    lastResampled = newest.point;
    lastResampledTime = newest.time;
    const int64_t d = previous.point.Distance2048(newest.point);
    carried += static_cast<int32_t>(d);
    if (d > 0) {
        while (carried >= static_cast<int32_t>(kResampleStep)) {
            carried -= kResampleStep;
            const int64_t c = carried;
            // The time is shared out over the segment by distance, as the position is. The
            // difference is unsigned, so newest.time must not lie before previous.time;
            // AnalyzeSample sees to that.
            const uint32_t t = static_cast<uint32_t>(
                newest.time -
                (uint64_t(d / 2) + uint64_t(c) * (newest.time - previous.time)) / uint64_t(d));
            const int x = static_cast<int>(Interpolate(newest.point.x, previous.point.x, c, d));
            const int y = static_cast<int>(Interpolate(newest.point.y, previous.point.y, c, d));
            const int n = GetPointCount();
            if (n > kLookBack) {
                ZVFixedData* q = (*currentList)[n - kLookBack];
                // Set measures the new point from q and thereby completes q's change of step and
                // curvature. Only now can q be judged, which is why detection trails the newest
                // point by kLookBack.
                AppendPoint(x, y, t, q, n);
                threeBack = q;
                DetectTurn(static_cast<int16_t>(q->curvature), n - kLookBack);
                DetectPause(FeedTimeRing(t), n - kLookBack);
            } else {
                FeedTimeRing(t);
                ZVFixedData* added = AppendPoint(x, y, t, nullptr, n);
                // The first points have no partner kLookBack behind them. Once there are enough,
                // they all get the step from the first point to the latest, which spans as many
                // points as the later steps do. Left at 0, even a straight start would show as
                // curvature when the next points are measured from them.
                if (n == kLookBack && added != nullptr) {
                    const ZVFixedData* first = (*currentList)[0];
                    const int16_t dx = static_cast<int16_t>(added->x - first->x);
                    const int16_t dy = static_cast<int16_t>(added->y - first->y);
                    for (int i = 0; i <= kLookBack; ++i) {
                        (*currentList)[i]->dx = dx;
                        (*currentList)[i]->dy = dy;
                    }
                    (*currentList)[0]->ddx = 0;
                    (*currentList)[0]->ddy = 0;
                }
            }
        }
    }
    const int count = GetPointCount();
    if (endPending && count > kLookBack) {
        const ZVFixedData* last = (*currentList)[count - 1];
        // These two points have no partner kLookBack ahead, so the way left to the last point is
        // stretched to three steps: 10 units over k = 2 count as 15, which against a dx of 15
        // gives no bend.
        for (int i = count - 3; i <= count - 2; ++i) {
            ZVFixedData* p = (*currentList)[i];
            const int k = count - 1 - i;
            p->ddx = static_cast<int16_t>(3 * (last->x - p->x) / k - p->dx);
            p->ddy = static_cast<int16_t>(3 * (last->y - p->y) / k - p->dy);
            p->curvature = int32_t(p->ddx) * p->ddx + int32_t(p->ddy) * p->ddy;
            DetectTurn(static_cast<int16_t>(p->curvature), i);
        }
    }
    int first = 0;
    int second = 0;
    GetReversalCodes(rawSamples[newestRaw], rawSamples[previousRaw], first, second);
    CheckDoubleGesture(first, second, endPending);
    previousRaw = newestRaw;
}

// Besides storing a point this tests it: the point may end the rub phase, leave the start key, or
// write an Exit or Entry row. Callers must expect the tap flags and the table to have changed on
// return. The result is null when there is no OS object, and then nothing is appended.
ZVFixedData* ZVCIPAnalyzer::AppendPoint(int x, int y, uint32_t time, ZVFixedData* previous,
                                        int index) {
    ZVOS* os = GetOS();
    if (os == nullptr) {
        return nullptr;
    }
    if (currentList == nullptr) {
        currentList = pool.TakeList();
    }
    ZVFixedData* point = pool.TakePoint();
    point->Set(x, y, time, previous, index);
    currentList->Append(point);
    const int count = currentList->GetCount();
    if (static_cast<uint32_t>(count) > maxPoints) {
        // The commit is requested for the first point over the limit only, as traceAborted is set
        // for those after it. The point itself is still kept.
        if (!traceAborted) {
            os->RequestDeferredCommit(kDeferredCommitOverflow);
        }
        traceAborted = true;
        if (ZVEngineHost* host = GetEngineHost()) {
            host->SetTraceOverflow(1);
        }
    }
    point->pathLength =
        lastAppended == nullptr
            ? 0
            : lastAppended->pathLength + static_cast<int32_t>(lastAppended->Distance2048(*point));

    const bool rubbing = os->IsRubbing();
    if (rubPhase && rubbing) {
        // The sums are saved before this point is added, so the mean in CheckRubbing leaves out
        // the newest one, which at the end is the pen-up point: with 8 points the saved count is
        // 7. The minimum of 1 keeps savedCount usable as a divisor.
        savedSumX = sumX;
        savedSumY = sumY;
        savedCount = std::max(count - 1, 1);
    }
    sumX += point->x;
    sumY += point->y;
    if (point->x < minX) {
        minX = point->x;
        boxWidth = static_cast<int16_t>(maxX - point->x);
    } else if (point->x > maxX) {
        maxX = point->x;
        boxWidth = static_cast<int16_t>(point->x - minX);
    }
    if (point->y < minY) {
        minY = point->y;
        boxHeight = static_cast<int16_t>(maxY - point->y);
    } else if (point->y > maxY) {
        maxY = point->y;
        boxHeight = static_cast<int16_t>(point->y - minY);
    }

    if (rubPhase) {
        const bool inZone = InRubZone(*point);
        inRubZone = inRubZone && inZone;
        const bool small = boxWidth <= kRubBoxWidth && boxHeight <= kRubBoxHeight;
        // The phase goes on while at least two of three things hold: the point is in the zone,
        // rubbing is reported, the box is small. A finger may thus stray from the zone as long as
        // the other two are true.
        if ((inZone && rubbing) || (small && (inZone || rubbing))) {
            if (!rubSeen && rubbing) {
                rubSeen = maxReversals > kRubMinReversals;
            } else if (!tapPhaseEnded &&
                       ExceedsKeyFraction(GetPathLength(0, count - 1), xReversals)) {
                // The trace's own length so far: the table holds the last trace's until pen-up.
                EndTapPhase();
            }
        } else {
            // The box starts over from this point, so the one written into the PenUp row leaves
            // out what was drawn during the rub phase.
            rubPhase = false;
            holdFlag = false;
            rubSeen = false;
            minX = maxX = point->x;
            minY = maxY = point->y;
            boxWidth = boxHeight = 0;
            EndTapPhase();
        }
    }

    // Leaving the start key is final for this trace: coming back to it does not set inStartKey or
    // tapPending again, so EndTrace can no longer call it a tap.
    if (inStartKey && !InStartKeyRect(*point)) {
        tapPending.store(0);
        inStartKey = false;
        keyCandidate.store(0);
        KillEngineTimer(kKeyHoldTimer);
        EndTapPhase();
    }

    ZVCIPTable* table = Table();
    // Leaving needs a y below -14 but coming back needs 0 or more, so a finger wavering in between
    // changes nothing. For y values 3, -4, -9, -15 the Exit row goes to the point at 3, the last
    // one still on the keyboard.
    if (inside && point->y < kExitY) {
        inside = false;
        keyCandidate.store(0);
        outside = true;
        KillEngineTimer(kKeyHoldTimer);
        SetKeyState(1, false);
        int j = count - 2;
        while (j >= 0 && (*currentList)[j]->y < 0) {
            --j;
        }
        if (table != nullptr) {
            InsertPointRow(Exit, std::max(j, 0), kSourceExit, true);
        }
    } else if (outside && point->y >= 0) {
        outside = false;
        inside = true;
        SetKeyState(0, false);
        if (table != nullptr) {
            // An Entry row is written only when the last row is an Exit, whose range is first
            // stretched to this point. afterExit carries that finding past Unlock, so the new row
            // is created and inserted with the table unlocked.
            bool afterExit = false;
            Array<ZVCIPTableRow*>& rows = table->Lock();
            if (rows.GetCount() > 0 && rows[rows.GetCount() - 1]->m_IPType == Exit) {
                rows[rows.GetCount() - 1]->endIndex = static_cast<int16_t>(count - 1);
                afterExit = true;
            }
            table->Unlock();
            if (afterExit) {
                ZVCIPTableRow* row = table->CreateRow(*point, Entry, table->GetIPTableSize(), time,
                                                      count - 1, count - 1, kSourceEntry, false);
                table->InsertRow(row);
                if (ZVEngineHost* host = GetEngineHost()) {
                    host->ClearHelpTraceFlag();
                }
            }
        }
    }
    lastAppended = point;
    return point;
}

void ZVCIPAnalyzer::InsertPointRow(int type, int i, int source, bool split) {
    ZVCIPTable* table = Table();
    if (table == nullptr) {
        return;
    }
    // Place and time come from the stored point, not from the moment of the call, because a turn
    // or pause is recognised some points after it happened.
    const ZVFixedData* at = GetPoint(i);
    ZVCIPTableRow* row = table->CreateRow(ZVPoint(at->x, at->y), type, table->GetIPTableSize(),
                                          at->time, i, i, source, split);
    table->InsertRow(row);
}

// --- turns and pauses ---

void ZVCIPAnalyzer::DetectTurn(int16_t curvature, int i) {
    if (i <= lastProcessed) {
        return;
    }
    lastProcessed = static_cast<int16_t>(i);
    if (!inBend) {
        if (curvature >= bendStart) {
            inBend = true;
            greatestCurvature = curvature;
            greatestIndex = static_cast<int16_t>(i);
            halfCurvature = static_cast<int16_t>(curvature >> 1);
        }
        return;
    }
    if (curvature > greatestCurvature) {
        greatestCurvature = curvature;
        greatestIndex = static_cast<int16_t>(i);
        halfCurvature = static_cast<int16_t>(curvature >> 1);
    } else if (curvature < bendEnd) {
        inBend = false;
        if (greatestIndex != lastTurn) {
            InsertPointRow(Turn, greatestIndex, kSourceEndedTurn, true);
            lastTurn = greatestIndex;
            halfCurvature = 0;
        }
    } else if (curvature < halfCurvature) {
        if (greatestIndex != lastTurn) {
            InsertPointRow(Turn, greatestIndex, kSourceFallingTurn, true);
            lastTurn = greatestIndex;
            // Only a new peak above the start threshold makes another turn in this bend.
            greatestCurvature = bendStart;
        }
    }
}

// Does for time spans what DetectTurn does for curvature. With slowThreshold 100, the spans 120,
// 300, 140 write a Pause at the 300 and add 300 to pauseTime. greatestSpan then drops to 150, so a
// later 200 in the same slow stretch becomes a second pause.
void ZVCIPAnalyzer::DetectPause(uint32_t span, int i) {
    if (!slow) {
        if (span >= slowThreshold) {
            slow = true;
            slowestIndex = static_cast<int16_t>(i);
            greatestSpan = span;
            halfSpan = span / 2;
            lastPause = 0;
            oneStepSpan = 0;
        }
        return;
    }
    if (span > greatestSpan) {
        // The greatest span, added when the stretch is taken, already holds this step: adding
        // it here too counted the pause twice whenever the finger left slower than it came.
        slowestIndex = static_cast<int16_t>(i);
        greatestSpan = span;
        halfSpan = span / 2;
    } else if (span < slowThreshold) {
        slow = false;
        // A pause already written by the falling branch has its index in lastPause, so the end of
        // the stretch neither writes it nor adds its time again.
        if (lastPause != slowestIndex) {
            InsertPointRow(Pause, slowestIndex, kSourceEndedPause, true);
            halfSpan = 0;
            pauseTime += static_cast<int32_t>(greatestSpan);
        }
    } else if (span < halfSpan) {
        if (lastPause != slowestIndex) {
            InsertPointRow(Pause, slowestIndex, kSourceFallingPause, true);
            lastPause = slowestIndex;
            pauseTime += static_cast<int32_t>(greatestSpan);
            greatestSpan = halfSpan;
        }
    }
}

// --- the end of a trace ---

void ZVCIPAnalyzer::EndTrace(const ZVCMouseData& sample) {
    ZVEngineHost* host = GetEngineHost();
    ZVCIPTable* table = Table();
    const ZVPoint at(sample);
    const uint32_t time = static_cast<uint32_t>(sample.kindOrTime);
    const int before = GetPointCount();
    // Appended before any test, because AppendPoint may clear keyHeld, tapPending or inStartKey
    // for this very point. It is measured from its direct neighbour and need not lie a full
    // resampling step away.
    AppendPoint(at.x, at.y, time, before > 0 ? (*currentList)[before - 1] : nullptr, before);
    const int count = GetPointCount();
    const int last = count - 1;
    const uint16_t traceLength = GetPathLength(0, last);
    if (table != nullptr) {
        table->SetTraceLength(traceLength);
    }
    // The short way out for key presses. Unlike FinishTrace it leaves the auto caps state alone,
    // and its callers return before the speed is recorded, so these touches do not enter the speed
    // history.
    auto endAsKey = [&] {
        keyCandidate.store(0);
        endPending = false;
        traceActive = false;
        tapPending.store(0);
        KillEngineTimer(kKeyHoldTimer);
        lastKeyTime = time;
    };

    const bool keyUnderTrace = host != nullptr && host->GetKeyUnderTrace() != kNoKey;
    if (keyHeld.load() != 0 && keyUnderTrace) {
        host->PostKeyUnderTrace(keyCandidate.load() != 0);
        endAsKey();
        return;
    }
    if (table == nullptr) {
        endPending = false;
        traceActive = false;
        return;
    }
    if (tapPending.load() != 0 && inStartKey && !ExceedsKeyFraction(traceLength, xReversals)) {
        table->Clear();
        // The tap is placed halfway between touch and lift: (100, 40) and (104, 43) give (102,
        // 41).
        penDownPoint = ZVPoint((penDownPoint.x + at.x) >> 1, (penDownPoint.y + at.y) >> 1);
        ZVCIPTableRow* row = table->CreateRow(penDownPoint, Tap, table->GetIPTableSize(), time, 0,
                                              0, kSourceTap, false);
        row->matchBits = 0;
        // Holds the time of the tap before this one, so it must be filled before lastTapTime moves
        // on.
        row->tapTiming[0] = lastTapTime;
        row->tapTiming[1] = GetPoint(last - 1)->time;
        row->tapTiming[2] = time;
        lastTapTime = row->time;
        table->InsertRow(row);
        endAsKey();
        return;
    }

    previousStartTime = lastStartTime;
    lastStartTime = penDownTime;
    previousEndTime = lastEndTime;
    lastEndTime = time;
    // Pauses are measured on point times, which may overlap the ends of the trace a little.
    const int64_t active = int64_t(time - penDownTime) - pauseTime;
    activeDuration = active > 0 ? static_cast<uint32_t>(active) : 0;
    if (activeDuration == 0) {
        speed = 0;
        speedFactor = kNominalSpeed;
    } else {
        // Units per 100 ms of movement: 600 units in 800 ms with 200 ms of pauses give 600 * 100 /
        // 600 = 100. A trace without active time skips this, which avoids dividing by 0 and keeps
        // it out of the history.
        speed = uint32_t(traceLength) * 100 / activeDuration;
        speedFactor = RecordSpeed(speed, true);
    }

    if (inBend) {
        inBend = false;
        // The peak has no row yet, since curvature never fell far enough before the trace ended.
        // From the peak on, the sharpest corner between direct neighbours is taken instead: (0,
        // 0), (5, 0), (5, 5) scores 50 and a straight run 0. On a tie the later point wins.
        if (greatestIndex != lastTurn) {
            int winner = -1;
            int32_t sharpest = -1;
            for (int j = greatestIndex; j <= count - 2; ++j) {
                const ZVPoint a = CopyPoint(j - 1);
                const ZVPoint b = CopyPoint(j);
                const ZVPoint c = CopyPoint(j + 1);
                const int32_t sx = (a.x - b.x) - (b.x - c.x);
                const int32_t sy = (a.y - b.y) - (b.y - c.y);
                const int32_t sum = sx * sx + sy * sy;
                if (sum >= sharpest) {
                    sharpest = sum;
                    winner = j;
                }
            }
            const int turnAt = winner <= 0 ? greatestIndex : winner;
            InsertPointRow(Turn, turnAt, kSourceOpenBendTurn, true);
            lastTurn = static_cast<int16_t>(turnAt);
        }
    }

    // Must follow the open bend's row, because FindHook measures from the last row in the table.
    const int hook = FindHook(at);
    // Detection trails the newest point, so the last three points get their pause test here, with
    // the end time fed to the ring for each. When a hook was found its tail is left out.
    if (hook < 0 && count > kLookBack) {
        for (int k = count - 3; k <= count - 1; ++k) {
            DetectPause(FeedTimeRing(time), k);
            ZVFixedData* p = (*currentList)[k];
            p->ddx = static_cast<int16_t>(3 * (at.x - p->x) / (count - k) - p->dx);
            p->ddy = static_cast<int16_t>(3 * (at.y - p->y) / (count - k) - p->dy);
            p->curvature = int32_t(p->ddx) * p->ddx + int32_t(p->ddy) * p->ddy;
        }
    }

    holdFlag = CheckRubbing(time);
    if (!holdFlag) {
        rubKey = kNoKey;
    }
    if (holdFlag) {
        table->Clear();
        ZVCIPTableRow* row = table->CreateRow(rubCentre, Tap, table->GetIPTableSize(), time, 0, 0,
                                              kSourceRubTap, false);
        row->key = rubKey;
        row->matchBits = 0;
        table->InsertRow(row);
        FinishTrace();
        return;
    }
    // keyHeld is loaded anew, so a hold set since the first test still ends the trace as a key.
    // keyUnderTrace is true only with a host, so host needs no test here.
    if (keyHeld.load() != 0 && keyUnderTrace) {
        table->Clear();
        host->PostKeyUnderTrace(keyCandidate.load() != 0);
        FinishTrace();
        return;
    }
    if (!tapPhaseEnded) {
        rubPhase = false;
        EndTapPhase();
    }
    ZVCIPTableRow* row = nullptr;
    // With a hook the trace is taken to end at its corner: the PenUp row gets that point's place
    // and time, and the trace length is cut there. The points behind the corner stay in the list.
    if (hook >= 0) {
        const ZVFixedData* hookPoint = GetPoint(hook);
        row = table->CreateRow(ZVPoint(hookPoint->x, hookPoint->y), PenUp, table->GetIPTableSize(),
                               hookPoint->time, hook, hook, kSourceHookPenUp, true);
        table->SetTraceLength(GetPathLength(0, hook));
    } else {
        row = table->CreateRow(at, PenUp, table->GetIPTableSize(), time, last, last, kSourcePenUp,
                               true);
    }
    row->box[0] = minX;
    row->box[1] = maxX;
    row->box[2] = minY;
    row->box[3] = maxY;
    CompleteDoubleGroups();
    // CreateRow was given the table size before CompleteDoubleGroups ran, so the index is taken
    // again in case that call changed the number of rows.
    row->m_IPIndex = table->GetIPTableSize();
    table->InsertRow(row);
    FinishTrace();
}

void ZVCIPAnalyzer::FinishTrace() {
    endPending = false;
    traceActive = false;
    inside = true;
    outside = false;
    // Forced, so the state goes back to 0 from 2 as well, which an unforced call would leave
    // alone.
    SetKeyState(0, true);
}

// Looks for a sharp bend just before the lift and returns its index, or -1. It compares
// neighbouring pieces going backwards, and accepts a bend only if the piece the walk ends on runs
// within about 30 degrees of the line from the last row to the sample. That tells a flick at the
// end from a real change of course.
int ZVCIPAnalyzer::FindHook(const ZVPoint& sample) {
    ZVCIPTable* table = Table();
    if (table == nullptr || table->GetIPTableSize() == 0) {
        return -1;
    }
    int lastRowIndex = table->GetIPTableSize() - 1;
    const ZVCIPTableRow* lastRow = table->GetRowClamped(lastRowIndex);
    const ZVPoint lastRowPoint = lastRow->point;
    const int lastRowEnd = lastRow->endIndex;
    const ZVVector toSample = Direction(lastRowPoint, sample);
    const int count = GetPointCount();
    int i = count - 1;
    // EndTrace has already appended the sample, so the list can end with that same position, and a
    // point has no direction to itself.
    if (CopyPoint(i) == sample) {
        --i;
    }
    if (count <= 2 || i < 1) {
        return -1;
    }
    ZVVector a = Direction(CopyPoint(i), sample);
    ZVVector b = Direction(CopyPoint(i - 1), CopyPoint(i));
    bool off = a.Distance(toSample) > kHookOff;
    bool found = false;
    int hook = -1;
    if (a.Distance(b) > kHookTurn) {
        hook = i;
        found = true;
    }
    for (int step = 0;
         step < kHookSteps && (off || found) && i > lastRowEnd + kHookRowGap && i >= 2; ++step) {
        --i;
        a = b;
        b = Direction(CopyPoint(i - 1), CopyPoint(i));
        if (off) {
            off = a.Distance(toSample) > kHookOff;
        }
        found = false;
        if (a.Distance(b) > kHookTurn) {
            hook = i;
            found = true;
            // A bend found on the walk asks for agreement anew: at least one piece before it must
            // run along the main line, or the hook is rejected.
            off = true;
        }
    }
    return hook >= 1 && !off ? hook : -1;
}

// Tells whether the touch was a key rubbed back and forth, and leaves the key in rubKey and the
// mean point in rubCentre for EndTrace. rubKey may be set even when the answer is false; EndTrace
// then resets it.
bool ZVCIPAnalyzer::CheckRubbing(uint32_t time) {
    ZVOS* os = GetOS();
    ZVDbm* dbm = GetDbm();
    if (os == nullptr || dbm == nullptr || !os->IsRubbing() || maxReversals <= kRubMinReversals ||
        time - penDownTime < kRubMinMs || !rubPhase) {
        return false;
    }
    if (savedCount <= kRubMinSavedPoints) {
        rubKey = kNoKey;
        return false;
    }
    bool hold = true;
    rubCentre = ZVPoint(savedSumX / savedCount, savedSumY / savedCount);
    rubKey = static_cast<uint8_t>(KeyAtPoint(rubCentre, false, false, true));
    if (rubKey != penDownKey) {
        const KeyboardBounds& bounds = GetKeyboardBounds();
        ZVPoint topLeft;
        ZVPoint bottomRight;
        dbm->GetKeyRect(penDownKey, topLeft, bottomRight, false);
        ZVPoint downCentre;
        ZVPoint rubKeyCentre;
        dbm->GetKeyCenter(penDownKey, downCentre);
        dbm->GetKeyCenter(rubKey, rubKeyCentre);
        const int xSlack = bounds.keyWidth8 / 4;
        const int ySlack = bounds.keyHeight8 / 4;
        const bool left = rubKeyCentre.x < downCentre.x;
        const bool right = rubKeyCentre.x > downCentre.x;
        // A rubbed key other than the touched one counts only if the touch began near the side
        // facing it. For a key from x 100 to 140 and a key unit of 40, a key to the left needs a
        // start at 110 or less, one to the right 130 or more.
        if ((left && penDownPoint.x > topLeft.x + xSlack) ||
            (right && penDownPoint.x < bottomRight.x - xSlack)) {
            hold = false;
        } else if (ZVCIPTable* table = Table()) {
            int16_t downY = downCentre.y;
            // Only when this returns 0 are the rows compared, by the same rule applied to the top
            // and bottom edges.
            if (table->IsNearKeyRow(downY, rubKeyCentre.y, 0, false) == 0) {
                const bool above = rubKeyCentre.y < downCentre.y;
                const bool below = rubKeyCentre.y > downCentre.y;
                if ((above && penDownPoint.y > topLeft.y + ySlack) ||
                    (below && penDownPoint.y < bottomRight.y - ySlack)) {
                    hold = false;
                }
            }
        }
    }
    return hold;
}

// --- the tap phase, the key state and the speed ---

void ZVCIPAnalyzer::EndTapPhase() {
    if (GetOS() == nullptr || tapPhaseEnded) {
        return;
    }
    KillEngineTimer(kKeyHoldTimer);
    keyPressed.store(0);
    holdFlag = false;
    rubSeen = false;
    keyHeld.store(0);
    keyCandidate.store(0);
    tapPending.store(0);
    rubKey = kNoKey;
    ZVEngineHost* host = GetEngineHost();
    if (host != nullptr && host->IsStickyKeyActive(0)) {
        host->ReleaseStickyKey(0, true);
        if (links != nullptr && links->searchDB != nullptr) {
            links->searchDB->stickyRelease = 1;
        }
        host->RunLanguageTipCheck();
    }
    if (host != nullptr) {
        host->PostTraceFinished();
    }
    tapPhaseEnded = true;
}

// Unforced calls switch only between 0 and 1, or to 2: leaving the keyboard asks for 1 and
// returning asks for 0, and both leave a state of 2 as it is. A forced call sets any state that
// differs.
void ZVCIPAnalyzer::SetKeyState(int state, bool force) {
    ZVEngineHost* host = GetEngineHost();
    if (host == nullptr) {
        return;
    }
    const int current = host->GetAutoCapsState();
    bool set = false;
    if (force) {
        set = state != current;
    } else {
        set = (state == 0 && current == 1) || (state == 1 && current == 0) ||
              (state == 2 && current != 2);
    }
    if (set) {
        host->SetAutoCapsState(state);
    }
}

// Rates a speed against the writer's own history and returns a factor from kSlowClass to
// kFastClass. Without record the stored figures and limits stay untouched. The value is first held
// between 5 and 200, so one extreme trace cannot distort the history.
int ZVCIPAnalyzer::RecordSpeed(uint32_t value, bool record) {
    ZVDbm* dbm = GetDbm();
    if (dbm == nullptr) {
        return 0;
    }
    const int b = static_cast<int>(std::clamp(value, kSlowestSpeed, kFastestSpeed));
    if (record) {
        dbm->UpdateSpeedHistory(static_cast<uint8_t>(b), speedStats[0], speedStats[1],
                                speedStats[2], speedStats[3]);
        const int m = speedStats[0];
        const int s = speedStats[1];
        upperSpeed = static_cast<uint16_t>(std::min(m + 2 * s, int(kFastestSpeed)));
        // Compared before subtracting, because the result is stored unsigned: m = 30 and s = 20
        // would give -10, so the limit becomes 5.
        lowerSpeed =
            static_cast<uint16_t>(2 * s + int(kSlowestSpeed) < m ? m - 2 * s : int(kSlowestSpeed));
    }
    const int m = speedStats[0];
    const int upper = upperSpeed;
    const int lower = lowerSpeed;
    if (b >= upper) {
        return kFastClass;
    }
    if (b <= lower) {
        return kSlowClass;
    }
    if (b < m) {
        // With m = 100 and s = 20 the limits are 60 and 140: a speed of 80 gives 50 + 20 * 50 / 40
        // = 75, and 120 gives kNominalSpeed + 37. The tests of m against the limits keep both
        // divisors above 0.
        return m <= lower ? kSlowClass : kSlowClass + (b - lower) * 50 / (m - lower);
    }
    return m >= upper ? kNominalSpeed
                      : std::min(kNominalSpeed + (b - m) * 75 / (upper - m), kFastClass);
}
