// Distance thresholds of the table and the per-key distances of its rows.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dbm/Dbm.h"
#include "runtime/EngineServices.h"
#include "trace/IPAnalyzer.h"
#include "trace/IPTable.h"
#include "trace/SearchHandOff.h"

namespace {

// Thresholds: multiples of keyWidth16 for base and limit, scaled by the near (a) or far (b)
// factor. Triple t belongs to IP type t; 15 to 22 are limits of the stretch measures.
struct ThresholdSpec {
    uint16_t base;
    // At speed 0 a threshold's working value equals base, and at speed 175 it equals limit. The
    // limit therefore must not be smaller than the base.
    uint16_t limit;
    bool far;
};
// CalcKeyDistance picks the row by m_IPType, so the order of the rows is part of the data. With
// keyWidth16 of 10 and a factor of 1, PenDown gets base 320 and limit 440.
constexpr ThresholdSpec kThresholdSpecs[ZVCIPTable::kThresholdCount] = {
    {0, 0, false},    // 0: never used
    {32, 44, false},  // PenDown
    {32, 48, false},  // PenUp
    {32, 44, false},  // Turn
    {22, 36, false},  // DoubleLetter
    {28, 36, false},  // (no type)
    {28, 36, false},  // MergedPenUp
    {20, 32, false},  // Pause
    {26, 32, false},  // WeakTurn
    {0, 0, false},    // Exit
    {0, 0, false},    // Entry
    {26, 32, false},  // DoubleMember
    {0, 0, false},    // Implied
    {24, 48, false},  // Tap
    {12, 32, false},  // (no type)
    {18, 24, true},   // 15: closest-approach limit of a stretch
    {36, 48, false},  // 16: initial-distance limit of the neighbour-stretch shortening
    {12, 18, true},   // 17: neighbour-stretch distance limit
    {20, 28, false},  // 18: initial-distance limit of the sideways shortening
    {8, 14, true},    // 19: sideways distance limit
    {24, 40, false},  // 20: first-row initial-distance limit
    {8, 12, true},    // 21: first-row stretch distance limit
    {22, 26, false},  // 22: slack of the ellipse test
};
constexpr int T15 = 15, T16 = 16, T17 = 17, T18 = 18, T19 = 19, T20 = 20, T21 = 21, T22 = 22;
// Speed values run 50 to 175; the limits hold at 175.
constexpr uint32_t kFullSpeed = 175;
// Profiles whose search-time pass scales the thresholds with the trace speed.
constexpr bool kSpeedScaledProfile[16] = {true,  true,  false, false, false, false, true, true,
                                          false, false, true,  true,  false, false, true, true};

// A stretch longer than its chord by this ratio is searched along its whole length.
constexpr float kCurvedPathRatio = 1.33f;
// Curved search: a new run of close points starts this many indexes after the last one.
constexpr int kRunGap = 3;
// A further run does not overflow the array: the curved search then keeps the closest run and
// drops the others.
constexpr int kRunSlots = 4;
constexpr double kLoopShapeMin = 0.4;
// Sideways shortening: straight stretches of at least this many keyWidth8 and this ratio.
constexpr int kSidewaysMinLength = 28;
constexpr float kSidewaysMaxRatio = 1.045f;
constexpr int kMultipleRunSlack = 10;
// Tested on x and y separately, so the allowed area around the reference is a square, not a
// circle.
constexpr int kMultipleRunOffset = 30;
constexpr int kMultipleRunGroupDistance = 11;
// The run needs more members than this, so at least five rows after its starting row.
constexpr int kWholeTraceRunMembers = 4;

// A plain cast would wrap 40000 to a negative number, which readers could take for a marker such
// as -1. Here it becomes 32767.
int16_t Saturate(int value) {
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

// The stored form of a distance: 0xFFFF would read as "excluded".
int16_t StoredDistance(unsigned distance) {
    // The cap also keeps the stored value positive in int16_t. Signed values that may be negative
    // have to be raised to 0 before the call, since as unsigned they would become the largest
    // distance.
    return static_cast<int16_t>(std::min(distance, 0x7FFFu));
}

// Zero and negative inputs count as "no distance": (30, 40) gives 30, (0, 40) gives 40 and (-1, 0)
// gives 0.
unsigned SmallerNonZero(int a, int b) {
    const unsigned ua = a > 0 ? unsigned(a) : 0;
    const unsigned ub = b > 0 ? unsigned(b) : 0;
    if (ua == 0) {
        return ub;
    }
    return ub != 0 && ub < ua ? ub : ua;
}

ZVPoint KeyCentre(const ZVDbm& dbm, int k) {
    ZVPoint centre;
    dbm.GetKeyCenter(k, centre);
    return centre;
}

// The inner point serves keys of the lower rows of a row below the keyboard.
bool UsesInnerPoint(const ZVCIPTableRow& row, const ZVPoint& centre) {
    return row.belowFlag != 0 && centre.y >= GetKeyboardBounds().lowRowLimit;
}

// The per-key loops run from 0 to this count and index the row arrays with it, so it is held to
// kIPKeyCount. A negative count becomes 0 and the loops do nothing.
int LetterKeys(const ZVDbm& dbm) {
    return std::clamp(dbm.GetLetterKeyCount(), 0, kIPKeyCount);
}

}  // namespace

// --- thresholds ---

void ZVCIPTable::InitThresholds(float nearFactor, float farFactor) {
    // The keyboard may have changed since the table was built: its rows with it.
    LoadRowBoundaries();
    const KeyboardBounds& bounds = GetKeyboardBounds();
    const int c = bounds.keyWidth16;
    // The fraction is cut off, not rounded. The product must fit in 16 bits: 10 * 26 with a factor
    // of 1.5 gives 390.
    auto scaled = [c](uint16_t multiple, float factor) {
        return static_cast<uint16_t>(static_cast<float>(c * multiple) * factor);
    };
    for (int t = 1; t < kThresholdCount; ++t) {
        const ThresholdSpec& spec = kThresholdSpecs[t];
        const float factor = spec.far ? farFactor : nearFactor;
        ZVIPThreshold& triple = thresholds[t];
        triple.base = scaled(spec.base, factor);
        triple.limit = scaled(spec.limit, factor);
        // UpdateThresholds subtracts base from limit as unsigned numbers, so a limit below its
        // base would wrap to a huge span.
        if (t >= T16 && t <= T21 && triple.limit < triple.base) {
            triple.limit = triple.base;
        }
        // The limit is in force until UpdateThresholds runs with a profile that scales by speed.
        triple.current = triple.limit;
    }
    reservedPair[0] = reservedPair[1] = static_cast<uint16_t>(4 * bounds.keyHeight8);
    nearFactorValue = nearFactor;
    farFactorValue = farFactor;
}

// Moves the working value of each threshold between base and limit according to the trace speed.
// InitThresholds has to run first, as it supplies both ends. For a profile that does not scale,
// the working values stay as they are, including those left by an earlier scaled call.
void ZVCIPTable::UpdateThresholds(int profile) {
    // The range tests come first because the profile is then used as an array index.
    if (profile < 0 || profile >= 16 || !kSpeedScaledProfile[profile]) {
        return;
    }
    ZVCIPAnalyzer* analyzer = Analyzer();
    const uint32_t speed =
        analyzer != nullptr ? uint32_t(analyzer->GetSpeedFactor()) : ZVCIPAnalyzer::kNominalSpeed;
    for (int t = 1; t < kThresholdCount; ++t) {
        ZVIPThreshold& triple = thresholds[t];
        const uint32_t span = uint32_t(triple.limit) - uint32_t(triple.base);
        // Multiplying before dividing keeps the precision of the integer arithmetic. Base 320,
        // limit 440 and speed 105 give 320 + 105 * 120 / 175 = 392.
        triple.current = static_cast<uint16_t>(triple.base + speed * span / kFullSpeed);
    }
}

// --- per-key distances ---

void ZVCIPTable::CalcInitialDistances(ZVCIPTableRow* r) {
    ZVDbm* dbm = GetDbm();
    if (dbm == nullptr || r == nullptr) {
        return;
    }
    const int keys = LetterKeys(*dbm);
    for (int k = 0; k < keys; ++k) {
        const ZVPoint centre = KeyCentre(*dbm, k);
        const ZVPoint& reference = UsesInnerPoint(*r, centre) ? r->innerPoint : r->point;
        // Both arrays start equal. CalcKeyDistance later lowers only the adjusted one, so calling
        // this method again discards those reductions.
        r->initialDistance[k] = r->adjustedDistance[k] =
            StoredDistance(centre.Distance8(reference));
    }
    r->calcBits |= INITIAL_DISTANCES;
}

// Records that no usable approach to key k was found. The index -2 fails the ">= 0" test in
// CalcKeyDistance, and the score -1 means rejected. Callers pass -1 as the distance because 0
// would read as "not measured yet" and make PrepareSearch measure again.
void ZVCIPTable::ResetSegment(ZVCIPTableRow* row, int k, int16_t distance) {
    row->segmentPoint[k] = -2;
    row->segmentTurnPoint[k] = -2;
    row->segmentDistance[k] = distance;
    row->segmentWeight[k] = 0;
    row->segmentScore[k] = -1;
}

// Measures how close the trace between p and n comes to key k and stores the result in n, so a row
// holds the stretch that leads into it. A positive score marks an accepted approach and -1 a
// rejected one. The search range is set first, then a curved or straight search finds the closest
// point, which is finally rejected or scored.
void ZVCIPTable::CalcSegmentKeyDistance(ZVCIPTableRow* p, ZVCIPTableRow* n, int k, int pass) {
    ZVDbm* dbm = GetDbm();
    if (dbm == nullptr || p == nullptr || n == nullptr || k < 0 || k >= kIPKeyCount) {
        return;
    }
    const KeyboardBounds& bounds = GetKeyboardBounds();
    const int t15 = ThresholdValue(T15, pass);
    const int t22 = ThresholdValue(T22, pass);
    const ZVPoint centre = KeyCentre(*dbm, k);

    // 1, 2: a stretch already measured inside the ellipse keeps its values.
    const bool merged = p->mergeCount > 1 || n->mergeCount > 1;
    // A path of a given length can only reach keys whose distances to its two ends add up to no
    // more than that length, plus some slack. With length 400 and slack 220, distances 300 and 280
    // pass (580 < 620), while 300 and 350 do not. A distance of 0 means unmeasured and fails the
    // test.
    const bool inEllipse = p->initialDistance[k] != 0 && n->initialDistance[k] != 0 &&
                           p->initialDistance[k] + n->initialDistance[k] < n->pathLength + t22;
    const int known = n->segmentDistance[k];
    if (known != 0 && inEllipse && n->pathRatio < kCurvedPathRatio && !merged) {
        const int score = n->segmentScore[k];
        // Accepted before and still under the limit, which may have moved since: nothing changes.
        if (score > 0 && known < t15) {
            return;
        }
        if (score == -1 && known >= t15) {
            return;
        }
        // Accepted before, but the limit has dropped to or below the known distance, so only the
        // score has to change. A rejected key whose distance is now under the limit falls through
        // to a new search.
        if (score > 0) {
            n->segmentScore[k] = -1;
            return;
        }
    }

    // 3: the range of trace points searched and accepted.
    int e = p->endIndex;
    int firstSearch = e + 1;
    int firstAccept = e + 1;
    int referenceA = -1;
    int referenceB = -1;
    if (p->m_IPType == Implied) {
        // The search starts up to five points early, but firstAccept stays at e + 1. A closest
        // point found before that is rejected in step 8.
        firstSearch = std::max(1, e - 4);
        referenceA = e + 1;
    } else if (p->m_IPType == Entry) {
        firstSearch = firstAccept = e;
    }
    // The upper bound matches the 16-bit fields that store trace indexes. After reporting, the
    // work goes on with a range that starts at index 1.
    if (firstSearch < 1 || firstAccept < 1 || firstSearch > 32766 || firstAccept > 32766) {
        ReportAssertion(__FILE__, __LINE__, "(fixedSearchLimit0 >= 1) && (fixedMatchLimit0 >= 1)");
        firstSearch = firstAccept = 1;
        e = 0;
    }
    const int pointCount = GetTracePointCount(pass);
    int last = n->startIndex - 1;
    if (n->m_IPType == Implied) {
        // Looks up to four points past the start of an Implied row without running off the end of
        // the trace. Before other rows, except Exit, the stretch ends one point short of n.
        last = std::min(n->startIndex + 4, pointCount - 1);
        referenceB = n->startIndex;
    } else if (n->m_IPType == Exit) {
        last = n->startIndex;
    }
    last = std::max(last, 0);

    // 4: nothing leads into an Entry.
    if (n->m_IPType == Entry) {
        ResetSegment(n, k, -1);
        return;
    }

    // 5: distances of the two ends from their points.
    auto endDistance = [&](ZVCIPTableRow* row) {
        int d = row->initialDistance[k];
        // For a row below the keyboard the stored distance may come from innerPoint, so it is
        // measured again from the point itself and not written back. Other rows store a distance
        // that was still missing.
        if (d == 0 || row->belowFlag != 0) {
            d = centre.Distance8(row->point);
            if (row->belowFlag == 0) {
                row->initialDistance[k] = StoredDistance(unsigned(d));
            }
        }
        return d;
    };
    const int dP = endDistance(p);
    const int dN = endDistance(n);

    int f = -1;
    int g = 0;
    // On a bent or merged stretch the distance to the key can fall and rise several times, so
    // every point in the range is examined. The straight search below settles in the first minimum
    // it reaches.
    if (n->pathRatio > kCurvedPathRatio || merged || !inEllipse) {
        // 6: curved search, runs of points inside the circle of T15 around the key.
        struct Run {
            double sum = 0;
            int length = 0;
            int centre = 0;
        };
        Run runs[kRunSlots];
        int used = 0;
        int lastInside = -1000;
        int closest = -1;
        int closestRun = -1;
        long bestQ = 0;
        // Distance8 works in eighths, hence the division by 64 to compare with plain squared
        // coordinates. A limit of 240 gives 57600 / 64 = 900, a radius of 30.
        const long circle = long(t15) * t15 / 64;
        for (int i = firstSearch; i <= last; ++i) {
            const ZVPoint at = GetTracePoint(i, pass);
            const long dx = at.x - centre.x;
            const long dy = at.y - centre.y;
            const long q = dx * dx + dy * dy;
            if (q >= circle) {
                continue;
            }
            // One point outside the circle does not split a run. After index 10, index 12 still
            // continues it, while 13 starts a new one.
            if (used == 0 || i >= lastInside + kRunGap) {
                if (used == kRunSlots) {
                    // With all slots in use, the run holding the closest point moves to slot 0 and
                    // the rest are cleared. The new run then takes slot 1, and closestRun must
                    // follow the move.
                    runs[0] = runs[closestRun];
                    for (int s = 1; s < kRunSlots; ++s) {
                        runs[s] = Run();
                    }
                    closestRun = 0;
                    used = 1;
                }
                ++used;
            }
            Run& run = runs[used - 1];
            run.sum += double(q);
            ++run.length;
            run.centre = i - run.length / 2;
            lastInside = i;
            if (closest < 0 || q < bestQ) {
                closest = i;
                bestQ = q;
                closestRun = used - 1;
            }
        }
        if (closest < 0) {
            ResetSegment(n, k, -1);
            return;
        }
        f = closest;
        g = centre.Distance8(GetTracePoint(closest, pass));
        const Run& run = runs[closestRun];
        const int near = bounds.keyHeight8 / 5;
        // Near the boundary of an Implied row the real closest point is kept and the loop
        // correction is skipped.
        const bool nearReference = (referenceA >= 0 && std::abs(f - referenceA) <= near) ||
                                   (referenceB >= 0 && std::abs(f - referenceB) <= near);
        if (run.length > 0 && !nearReference) {
            const double mean = run.sum / run.length;
            // Compares the extent of the run with the circumference of a circle at its
            // root-mean-square distance from the key, so a high value means the trace bends around
            // the key. Eleven points with a mean square of 100 give 50 / 62.8, about 0.8. A mean
            // of 0 would divide by zero and counts as no loop.
            const double shape =
                mean > 0 ? (5.0 * run.length - 5) / (2 * M_PI * std::sqrt(mean)) : 0;
            if (shape > kLoopShapeMin) {
                // A loop is represented by the middle of its run and by a reduced distance. With
                // shape 0.8 the divisor is 2.4, so 80 becomes 33. As shape exceeds 0.4 here, the
                // full divisor is above 1 and the distance cannot grow.
                f = run.centre;
                const double divisor = shape > 0.75 ? 3.0 : shape > 0.55 ? 2.75 : 2.5;
                g = static_cast<int>(g / (shape * divisor));
            }
        }
    } else {
        // 7: straight search from the point that divides the stretch like the two distances.
        const int ns = n->startIndex;
        // With e = 10, n starting at 50 and distances 100 and 300, the search starts at 10 + 4200
        // / 400 = 20, a quarter of the way along. The lower bound of 1 on the divisor covers a key
        // that lies on both ends.
        int i = e + (dP * (ns - e) + (dP + dN) / 2) / std::max(dP + dN, 1);
        // The nested maximum keeps the upper bound from falling below the lower one, which
        // std::clamp requires.
        i = std::clamp(i, std::max(e, 0), std::max(last, std::max(e, 0)));
        int distance = centre.Distance8(GetTracePoint(i, pass));
        bool movedForward = false;
        while (i < last) {
            const int next = centre.Distance8(GetTracePoint(i + 1, pass));
            // Equal distances do not stop the walk, so it crosses flat parts and ends on their far
            // side.
            if (next > distance) {
                break;
            }
            ++i;
            distance = next;
            movedForward = true;
        }
        // Walks back only if no forward step was possible, since a forward step already showed
        // which way the distance falls. The walk may reach e itself, which step 8 then judges.
        if (!movedForward && firstSearch < i) {
            while (i > std::max(e, 0)) {
                const int previous = centre.Distance8(GetTracePoint(i - 1, pass));
                if (previous > distance) {
                    break;
                }
                --i;
                distance = previous;
            }
        }
        f = i;
        g = distance;
    }

    // 8: the closest approach must lie on the stretch and near enough.
    if (f < firstAccept || f > last || g >= t15) {
        // The distance and index are stored even for a rejected approach. A later call can compare
        // the distance with a changed limit, and CalcKeyDistance reads both without looking at the
        // score.
        n->segmentScore[k] = -1;
        n->segmentTurnPoint[k] = -2;
        n->segmentWeight[k] = 0;
        n->segmentDistance[k] = StoredDistance(unsigned(std::max(g, 0)));
        n->segmentPoint[k] = Saturate(f);
        return;
    }

    // 9: the strongest turn near the closest approach weighs the stretch.
    int u = f;
    // The window reaches three points to either side but stays two points clear of the ends of the
    // stretch. If the closest point itself lies outside it, that point is used as the turn.
    const int low = std::max(firstAccept + 2, f - 3);
    const int high = std::min(f + 3, last - 2);
    if (f >= low && f <= high) {
        int32_t best = GetPointCurvature(f, pass);
        for (int i = low; i <= high; ++i) {
            const int32_t c = GetPointCurvature(i, pass);
            if (c > best) {
                best = c;
                u = i;
            }
        }
    }
    // Keeps the turn strictly between the two rows. The inner maximum keeps the bounds valid when
    // n starts directly after p.
    u = std::clamp(u, e + 1, std::max(n->startIndex - 1, e + 1));
    const double curvature = GetPointCurvature(u, pass);
    const double c = n->curvatureFactor;
    const double x = c + curvature / 225.0 * c;
    // The weight grows with curvature and stops at 4. With a curvatureFactor of 1 and curvature
    // 45, x is 1.2 and w is 1.75.
    const double w = std::min(4.0, 1 + (x - 1) * 1.25 * 3);
    const int kw16 = bounds.keyWidth16;
    // Below 8 * kw16 the distance is compressed, so very small distances differ little. With kw16
    // = 20, 0 maps to about 107, 100 to 140 and 160 to 160, which joins the unchanged range
    // without a jump.
    const double y = g < 8 * kw16 ? (g + 16.0 * kw16) / 3 : double(g);
    // The minimum of 1 is needed because only a positive score marks an accepted approach. With y
    // = 140, x = 1.2, c = 1 and w = 1.75 the score is 510.
    const int score = std::max(1, static_cast<int>(y * 2.5 / x / c * w));
    n->segmentScore[k] = Saturate(score);
    // At least 1, as a stored 0 would mean that the stretch was never measured.
    n->segmentDistance[k] = StoredDistance(unsigned(std::max(g, 1)));
    n->segmentPoint[k] = Saturate(f);
    n->segmentTurnPoint[k] = Saturate(u);
    n->segmentWeight[k] = static_cast<float>(w);
}

// Measures the stretch from p to n for all letter keys, once per kind of pass. Without p or n it
// does nothing and sets no bit.
void ZVCIPTable::CalcSegmentDistances(ZVCIPTableRow* p, ZVCIPTableRow* n, int pass) {
    ZVDbm* dbm = GetDbm();
    if (dbm == nullptr || p == nullptr || n == nullptr) {
        return;
    }
    const uint8_t bit = pass == 2 ? ADJ_IP_DISTANCES1 : ADJ_IP_DISTANCES2;
    if ((n->calcBits & bit) != 0) {
        return;
    }
    // The ellipse test reads the initial distances of both ends. Missing ones would count as 0 and
    // send every key through the curved search.
    if (IPCalcNeeded(p, INITIAL_DISTANCES)) {
        CalcInitialDistances(p);
    }
    if (IPCalcNeeded(n, INITIAL_DISTANCES)) {
        CalcInitialDistances(n);
    }
    const int keys = LetterKeys(*dbm);
    for (int k = 0; k < keys; ++k) {
        CalcSegmentKeyDistance(p, n, k, pass);
    }
    // Results of any pass other than 2 also count for pass 2, but not the other way round.
    n->calcBits |= pass == 2 ? ADJ_IP_DISTANCES1 : (ADJ_IP_DISTANCES2 | ADJ_IP_DISTANCES1);
}

// Stores the final distance of key k in row r: -1 excludes the key, 0 is given for Exit and Entry,
// and other rows get at least 1. The neighbours p and n may be null; then the stretch on that side
// contributes nothing new.
void ZVCIPTable::CalcKeyDistance(ZVCIPTableRow* r, ZVCIPTableRow* p, ZVCIPTableRow* n, int k,
                                 int pass) {
    ZVDbm* dbm = GetDbm();
    if (dbm == nullptr || r == nullptr || k < 0 || k >= kIPKeyCount) {
        return;
    }
    const KeyboardBounds& bounds = GetKeyboardBounds();
    if (IPCalcNeeded(r, INITIAL_DISTANCES)) {
        CalcInitialDistances(r);
    }
    if (IPCalcNeeded(n, INITIAL_DISTANCES)) {
        CalcInitialDistances(n);
    }
    CalcSegmentDistances(p, r, pass);
    CalcSegmentDistances(r, n, pass);

    const ZVPoint centre = KeyCentre(*dbm, k);
    const bool inner = UsesInnerPoint(*r, centre);
    const ZVPoint& reference = inner ? r->innerPoint : r->point;
    if (r->m_IPType == Exit || r->m_IPType == Entry) {
        r->keyDistance[k] = 0;
        return;
    }
    // Two distances are kept side by side: d becomes the stored result, while a is compared with
    // the threshold that decides exclusion. A close neighbouring stretch can lower either of them.
    int d = centre.KeyboardDistance(reference);
    int a = r->initialDistance[k];

    if ((r->matchBits & kMatchNeighbourStretch) != 0) {
        const int g =
            int(SmallerNonZero(r->segmentDistance[k], n != nullptr ? n->segmentDistance[k] : 0));
        // The approach must lie on the incoming side, before the middle of r, although the
        // distance may come from the stretch on either side.
        if (g > 0 && g < ThresholdValue(T17, pass) && g < d && r->segmentPoint[k] >= 0 &&
            r->segmentPoint[k] < r->midIndex) {
            if (a <= ThresholdValue(T16, pass)) {
                // The stretch counts for one third: d = 90 and g = 30 give 70. The minimum ensures
                // that the blend never raises d.
                d = std::min(d, (g + 2 * d) / 3);
                if (g < a) {
                    a = (g + 2 * a) / 3;
                    r->adjustedDistance[k] = StoredDistance(unsigned(a));
                }
            }
        } else if ((a < r->segmentDistance[k] || r->segmentDistance[k] == 0) &&
                   a < ThresholdValue(T18, pass) && !inner) {
            // Sideways: how far the key lies off the straight line that leads into or out of r.
            const int kw8 = bounds.keyWidth8;
            int s = -1;
            // Takes the difference between the directions from the trace point to the reference
            // and to the key, scaled by the distance to the key. A key nearly in line with the
            // reference gives a small value.
            auto sideways = [&](int index) {
                const ZVPoint q = GetTracePoint(index, pass);
                ZVVector toReference;
                ZVVector toKey;
                toReference.FromPoints(q, reference);
                toKey.FromPoints(q, centre);
                return int(toReference.DistanceShort(toKey)) * int(q.Distance8(centre)) /
                       ZVVector::kUnitLength;
            };
            // The sample lies on the incoming stretch, two fifths of keyWidth8 before r in trace
            // indexes: 16 for a width of 40. The test of p->endIndex makes sure it does not reach
            // into the previous row.
            const int h = r->startIndex - (2 * kw8) / 5;
            if (p != nullptr && r->pathLength >= kSidewaysMinLength * kw8 &&
                r->pathRatio <= kSidewaysMaxRatio && p->endIndex < h) {
                s = sideways(h);
            }
            const int o = r->endIndex + (2 * kw8) / 5;
            if (n != nullptr && n->pathLength >= kSidewaysMinLength * kw8 &&
                n->pathRatio <= kSidewaysMaxRatio && n->startIndex > o) {
                const int after = sideways(o);
                // If both sides are straight enough, the smaller sideways distance counts. The -1
                // from the start means that no side was measured.
                s = s < 0 ? after : std::min(s, after);
            }
            if (s >= 0 && s < ThresholdValue(T19, pass)) {
                d = std::min(d, (s + 2 * d) / 3);
                if (s < a) {
                    a = (s + 2 * a) / 3;
                    r->adjustedDistance[k] = StoredDistance(unsigned(a));
                }
            }
        }
    }

    const int type = std::clamp(int(r->m_IPType), 0, kThresholdCount - 1);
    // Exclusion depends on the reduced a, so a near stretch can bring back a key that its initial
    // distance alone would exclude. Implied rows exclude every key.
    if (ThresholdValue(type, pass) < a || r->m_IPType == Implied) {
        r->keyDistance[k] = -1;
    } else {
        r->keyDistance[k] = Saturate(std::max(1, static_cast<int>(d * r->weight)));
    }
}

// --- multiple-IP runs ---

int ZVCIPTable::CountMultipleRun(int a) {
    // Counts the rows after row a that stay around the same spot. The count goes to the start as
    // its forward count and to each member as its position in the run. Calls must go through the
    // rows in ascending order for the backward counts to hold.
    ZVSearchHandOff* search = Search();
    if (search == nullptr || GetDbm() == nullptr) {
        return 0;
    }
    Array<ZVCIPTableRow*>& rows = search->rows;
    const int n = rows.GetCount();
    if (n < 3 || a < 0 || a >= n - 1) {
        return 0;
    }
    const KeyboardBounds& bounds = GetKeyboardBounds();
    const int kw8 = bounds.keyWidth8;
    const int kh8 = bounds.keyHeight8;
    // When the whole trace is this small, the position and detour tests are skipped, and the run
    // ends only at an exit or the end of the list. The multiplications by 3 avoid integer
    // fractions.
    const bool compact = a == 0 && search->traceWidth <= 2 * kw8 &&
                         search->traceHeight * 3 <= 5 * kh8 && search->rowCentreDistance * 3 <= kh8;
    ZVCIPTableRow* start = rows[a];
    ZVCIPTableRow* first = rows[a + 1];
    const bool sameGroup = start->groupId != 0 && start->groupId == first->groupId;
    const ZVPoint reference = sameGroup ? first->doublePoint
                                        : ZVPoint((start->point.x + first->point.x) / 2,
                                                  (start->point.y + first->point.y) / 2);
    int16_t runY = start->point.y;
    int runGroup = start->groupId;
    const ZVCIPTableRow* previous = start;
    int members = 0;
    for (int j = a + 1; j < n; ++j) {
        ZVCIPTableRow* row = rows[j];
        if (row->exitRowIndex != -1 || row->m_IPType == Exit) {
            break;
        }
        bool continues = compact;
        if (!continues && IsNearKeyRow(runY, row->point.y, kMultipleRunSlack, true) != 0) {
            const int distance = row->point.Distance(previous->point);
            const int path = search->ScaledDistance(previous->midIndex, row->midIndex);
            const bool far = distance >= 2 * kw8 / 3 || path * 2 >= 3 * kw8;
            // Short moves tolerate more detour than long ones. With kw8 = 40, a distance of 32
            // allows a path below 48, while a distance of 64 allows one below 68.
            const int allowance = distance < kw8 ? distance / 2 : distance / 16;
            const bool detour = far && path >= distance + allowance;
            const bool off = std::abs(row->point.x - reference.x) > kMultipleRunOffset ||
                             std::abs(row->point.y - reference.y) > kMultipleRunOffset;
            continues = !(detour || off);
        }
        // Group membership can save a row that failed the position tests. A row of the next group
        // must also have its double point close to the reference, and the run then carries on with
        // that group.
        if (!continues && row->groupId != 0) {
            if (row->groupId == runGroup) {
                continues = true;
            } else if (runGroup > 0 && row->groupId == runGroup + 1) {
                int16_t y = row->doublePoint.y;
                if (IsNearKeyRow(y, reference.y, kMultipleRunSlack, false) != 0 &&
                    row->doublePoint.Distance(reference) <= kMultipleRunGroupDistance) {
                    continues = true;
                    runGroup = row->groupId;
                }
            }
        }
        if (!continues) {
            break;
        }
        ++members;
        start->forwardMultipleCount = static_cast<int16_t>(members);
        // The first value stays, which is the largest if starts are visited in ascending order. In
        // a run over rows 0 to 3, row 3 gets 3 from row 0 and keeps it when row 1 would give 2. A
        // larger later count shows that this order was broken.
        if (row->m_BackwardMultipleCount == 0) {
            row->m_BackwardMultipleCount = static_cast<int16_t>(members);
        } else if (row->m_BackwardMultipleCount < members) {
            ReportAssertion(__FILE__, __LINE__,
                            "ipNext->m_BackwardMultipleCount >= multipleIPCount");
        }
        previous = row;
    }
    // The run must reach the last row, so that only the starting row stands before its members.
    if (a + members == n - 1 && members > kWholeTraceRunMembers && start->m_IPType == PenDown) {
        search->wholeTraceRun = 1;
    }
    return members;
}

// --- the search-time pass ---

void ZVCIPTable::PrepareSearch(int profile) {
    ZVSearchHandOff* search = Search();
    ZVDbm* dbm = GetDbm();
    if (search == nullptr || dbm == nullptr) {
        return;
    }
    // Has to come first: everything below judges stored distances against the new working values.
    UpdateThresholds(profile);
    // The earlier value is restored at the end, so a caller that had already set the flag finds it
    // still set.
    const uint8_t wasBusy = search->busy;
    search->busy = 1;
    Array<ZVCIPTableRow*>& rows = search->rows;
    // Runs once per hand-off, since CountMultipleRun keeps backward counts that are already set.
    // The ascending loop supplies the order it depends on.
    if (search->multipleRunsCounted == 0) {
        search->multipleRunsCounted = 1;
        for (int i = 0; i < rows.GetCount(); ++i) {
            CountMultipleRun(i);
        }
    }
    const int keys = LetterKeys(*dbm);
    const int t15 = ThresholdValue(T15, 1);
    // Brings the stored distances into line with the new thresholds and recalculates only what
    // they can change. Without neighbours, p and n are null and no stretch is measured.
    auto passOver = [&](Array<ZVCIPTableRow*>& list, bool withNeighbours) {
        for (int i = 0; i < list.GetCount(); ++i) {
            ZVCIPTableRow* r = list[i];
            if (r->m_IPType == Entry) {
                continue;
            }
            ZVCIPTableRow* p = withNeighbours && i > 0 ? list[i - 1] : nullptr;
            ZVCIPTableRow* n = withNeighbours && i + 1 < list.GetCount() ? list[i + 1] : nullptr;
            // An Exit does not lead into r by itself, so the stretch is measured from the Entry
            // with the same m_IPIndex. If there is none, p becomes null and the stretch is
            // skipped.
            if (p != nullptr && p->m_IPType == Exit) {
                p = search->FindIPEntry(p->m_IPIndex, Entry);
                if (p != nullptr && IPCalcNeeded(p, INITIAL_DISTANCES)) {
                    CalcInitialDistances(p);
                }
            }
            const bool hadKeyDistances = (r->calcBits & KEY_DISTANCES) != 0;
            const int type = std::clamp(int(r->m_IPType), 0, kThresholdCount - 1);
            for (int k = 0; k < keys; ++k) {
                bool ran = false;
                if (r->initialDistance[k] == 0 || !hadKeyDistances) {
                    CalcKeyDistance(r, p, n, k, 1);
                    ran = true;
                }
                if (p != nullptr) {
                    if (r->segmentDistance[k] == 0 || !hadKeyDistances) {
                        CalcSegmentKeyDistance(p, r, k, 1);
                    } else if (r->segmentDistance[k] > t15) {
                        // The known distance already exceeds the new limit, so rejecting it needs
                        // no search. In the next branch a rejected stretch within the limit is
                        // tried again.
                        r->segmentScore[k] = -1;
                    } else if (r->segmentScore[k] == -1) {
                        CalcSegmentKeyDistance(p, r, k, 1);
                    }
                }
                if (r->m_IPType == Exit || ran) {
                    continue;
                }
                // Without the neighbour flag the initial distance alone decides exclusion. A key
                // that stays included keeps its value, which does not depend on the threshold, and
                // only a formerly excluded one is calculated again. With the flag, the stretch
                // limits matter too, so the key is always recalculated.
                if ((r->matchBits & kMatchNeighbourStretch) == 0) {
                    if (r->initialDistance[k] > thresholds[type].current) {
                        r->keyDistance[k] = -1;
                        continue;
                    }
                    if (r->keyDistance[k] != -1) {
                        continue;
                    }
                }
                CalcKeyDistance(r, p, n, k, 1);
            }
        }
    };
    passOver(rows, true);
    passOver(search->doubleRows, false);

    // The first row: a stretch that passes a key closer than the pen-down refines its distance.
    if (rows.GetCount() >= 2) {
        ZVCIPTableRow* first = rows[0];
        const ZVCIPTableRow* second = rows[1];
        // Keys whose initial distance is at or below this are left alone, and the blend cannot
        // push a larger key distance below it.
        const int floor = 8 * GetKeyboardBounds().keyWidth16;
        for (int k = 0; k < keys; ++k) {
            int w = first->initialDistance[k];
            const int s = second->segmentDistance[k];
            if (w <= floor || s <= 0 || s >= w || s >= thresholds[T21].current) {
                continue;
            }
            const ZVPoint centre = KeyCentre(*dbm, k);
            const int keyDistance = centre.KeyboardDistance(first->point);
            int d = keyDistance;
            if (w <= thresholds[T20].current) {
                // With a floor of 80, s = 60 and a key distance of 150 give 120, while s = 20 and
                // 100 give 73, raised to 80. The outer minimum keeps the result from exceeding the
                // original distance.
                d = std::min(std::max((s + 2 * keyDistance) / 3, floor), keyDistance);
                w = (s + 2 * w) / 3;
                first->adjustedDistance[k] = StoredDistance(unsigned(w));
            }
            // The blended w is tested here, so a key beyond the pen-down threshold can be included
            // again when the stretch passes close to it.
            first->keyDistance[k] = thresholds[PenDown].current < w
                                        ? int16_t{-1}
                                        : Saturate(static_cast<int>(d * first->weight));
        }
    }
    search->busy = wasBusy;
}
