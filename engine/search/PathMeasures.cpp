// The geometric measures of the trace search: the rows' per-key tables, the trace points, walk
// order, key-pair directions, capital marks, the direction test, the turn comparison, the
// detour factor, the row-run centroid, the row window, the step cost and the segment factor.
//
// Units: the trace's points, the key centres and the key-pair vectors are keyboard coordinates
// (design units); the key-pair vectors come from the keyboard's design table so that key and
// trace distances share one unit. The key-size unit W of the direction test and the mark term is
// keyHeight8, a whole key in coordinate units (the keyboard header holds key sizes in eighths):
// the direction limits fall from the near pairs (36 units, about one key) to the far ones (144)
// with (L - W) / (6 W). The key unit K of the key sets' extra costs is keyHeight16, half a key.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/Bridge.h"
#include "runtime/EngineHost.h"
#include "search/SearchDB.h"
#include "trace/IPAnalyzer.h"

namespace {

constexpr uint16_t kNone16 = 0xFFFF;
// Both negatives can sit in the segment point tables. SegmentPointOf and TurnPointOf fold -1 into
// -2, so the code behind them tests for -2 alone.
constexpr int16_t kNoPoint = -2;
constexpr int16_t kPointNotComputed = -1;
constexpr float kNoSegmentFactor = 0.01f;
constexpr int kRightAngle = 163;
// The direction test's limits: near pairs, far pairs and the fraction of W between them.
constexpr int kNearPairLength = 36;
constexpr int kFarPairLength = 144;
constexpr float kNearLimit = 160.0f;
constexpr float kNearScale = 27.0f;
constexpr float kFarLimit = 60.0f;
constexpr float kFarScale = 18.0f;
constexpr float kBaseWeight = 0.166667f;
constexpr float kUnlistedTightening = 0.65f;
constexpr float kKeySetFactorCap = 1.145f;
// Stands in for a turn that has no point to measure. It lies far above the widest limit of 160, so
// taking the smaller of two turns never picks it over a measured one that would pass.
constexpr float kNoTurn = 10000.0f;
// A stretch shorter than this (1/8 units: 36 units) is never a detour.
constexpr uint32_t kDetourMinimum8 = 288;
constexpr float kDirectionDetourCap = 3.0f;
constexpr float kDetourMaxFactor = 7.0f;
constexpr float kStraightRatio = 1.03f;
constexpr float kMarkFactorCap = 1.67f;
constexpr int kTopBand = 40;  // y below this lies above the key area
constexpr float kDetourHCap = 2.0f;

// The count bounds the index into the rows' per-key tables, hence the cap at kIPKeyCount. Without
// a dictionary it is 0, so the range checks built on it turn down every key.
int LetterKeysOf(const ZVDbm* dbm) {
    return dbm != nullptr ? std::min(dbm->GetLetterKeyCount(), kIPKeyCount) : 0;
}

// A signed table's -1 reads as 0xFFFF.
uint16_t AsUnsigned(int16_t value) {
    return static_cast<uint16_t>(value);
}

// The share of its weight that a row the word passes without a letter costs.
float PassedRowShare(int type) {
    switch (type) {
        case PenUp:
            return zorvo::search::kPassedPenUpShare;
        case Turn:
        case WeakTurn:
            return zorvo::search::kPassedTurnShare;
        default:
            return 1.0f;
    }
}

// Held at 1 or more because the direction test and the mark term divide by it.
int KeySizeUnit() {
    return std::max(1, int(GetKeyboardBounds().keyHeight8));
}

}  // namespace

// --- the rows' per-key tables ---
//
// The names the search reads, and the table of the inflection-point row that holds each:
//   row reach              keyDistance (the key distance times the row's weight); 0 and -1 none
//   key distance           initialDistance (key centre to the row's point)
//   row distance           adjustedDistance (shortened by the neighbouring stretches)
//   segment reach          segmentScore; -1 none
//   segment distance       segmentDistance; -1 none
//   segment point          segmentPoint; -2 none (-1, not computed, reads as none)
//   second segment point   segmentTurnPoint; as the segment point
//   segment factor         segmentWeight; 0 (none) reads as 0.01
// Row fields: float weight and row factor = weight, row cost = weight2, second row value with
// its flag = gestureValues[1] with doubleVariant, second row factor = curvatureFactor, sample
// count = mergeCount, flag byte = matchBits, partner link and double-letter index = groupId with
// the partner span gestureIn..gestureOut and its centre doublePoint, exit identifier = m_IPIndex,
// link identifier = exitRowIndex, leading and trailing run lengths = forwardMultipleCount and
// m_BackwardMultipleCount.

int ZVCSearchDB::LetterKeyLimit() const {
    // A negative cached value means that no count is stored, and the dictionary is asked instead.
    // The relaxed load orders no other memory, so nothing else may be inferred from seeing a
    // cached count.
    const int cached = traceLetterKeys.load(std::memory_order_relaxed);
    return cached >= 0 ? cached : LetterKeysOf(dbm);
}

// Folds the two ways of saying none, 0 and -1, into 0, so callers need a single test.
// KeyRunCentroid relies on this to end a run at the first row that doesn't reach the key.
uint16_t ZVCSearchDB::GetRowKeyReach(const ZVCIPTableRow* row, int key) const {
    if (row == nullptr || key < 0 || key >= LetterKeyLimit()) {
        return 0;
    }
    const uint16_t reach = AsUnsigned(row->keyDistance[key]);
    return reach == kNone16 ? 0 : reach;
}

// A distance answers 0xFFFF for a null row or a key out of range, the same value a stored -1 reads
// as. So none looks like the farthest distance here, while for a reach it is 0.
uint16_t ZVCSearchDB::GetRowKeyDistance(const ZVCIPTableRow* row, int key) const {
    if (row == nullptr || key < 0 || key >= LetterKeyLimit()) {
        return kNone16;
    }
    return AsUnsigned(row->adjustedDistance[key]);
}

uint16_t ZVCSearchDB::GetKeyDistance(const ZVCIPTableRow* row, int key) const {
    if (row == nullptr || key < 0 || key >= LetterKeyLimit()) {
        return kNone16;
    }
    return AsUnsigned(row->initialDistance[key]);
}

uint16_t ZVCSearchDB::GetSegmentKeyDistance(const ZVCIPTableRow* row, int key) const {
    if (row == nullptr || key < 0 || key >= LetterKeyLimit()) {
        return kNone16;
    }
    return AsUnsigned(row->segmentDistance[key]);
}

namespace {
int16_t SegmentPointOf(const ZVCIPTableRow& row, int key) {
    const int16_t point = row.segmentPoint[key];
    return point == kPointNotComputed ? kNoPoint : point;
}
int16_t TurnPointOf(const ZVCIPTableRow& row, int key) {
    const int16_t point = row.segmentTurnPoint[key];
    return point == kPointNotComputed ? kNoPoint : point;
}
}  // namespace

// A pointLimit of 0 means no limit. Otherwise a segment point with a higher index than the limit
// counts as no reach; the comparison is by plain index and ignores the walk direction. A missing
// point (-2) is never above a positive limit, so it doesn't hide the reach.
uint16_t ZVCSearchDB::GetSegmentKeyReach(const ZVCIPTableRow* row, int key, int pointLimit) const {
    if (row == nullptr || key < 0 || key >= LetterKeyLimit()) {
        return 0;
    }
    const uint16_t reach = AsUnsigned(row->segmentScore[key]);
    if (reach == kNone16) {
        return 0;
    }
    if (pointLimit != 0 && pointLimit < SegmentPointOf(*row, key)) {
        return 0;
    }
    return reach;
}

float ZVCSearchDB::GetSegmentKeyFactor(const ZVCIPTableRow* row, int key) const {
    if (row == nullptr || key < 0 || key >= LetterKeyLimit()) {
        return kNoSegmentFactor;
    }
    const float factor = row->segmentWeight[key];
    // A stored 0 or a negative value becomes 0.01, so the factor handed out is always positive.
    return factor > 0.0f ? factor : kNoSegmentFactor;
}

uint16_t ZVCSearchDB::GetSegmentKeyPoint(const ZVCIPTableRow* row, int key, int pointLimit,
                                         int16_t* point) const {
    const uint16_t reach = GetSegmentKeyReach(row, key, pointLimit);
    int16_t at = 0;
    if (reach != 0) {
        at = SegmentPointOf(*row, key);
        // In this answer 0 is reserved for no point, so a real point at index 0 is reported as 1.
        // The direction test likewise reads a 0 among its optional points as absent.
        at = at == kNoPoint ? 0 : (at == 0 ? 1 : at);
    }
    if (point != nullptr) {
        *point = at;
    }
    return reach;
}

// Unlike GetSegmentKeyPoint, this hands out the table's own indices: 0 is a real point and -2
// means none. The coordinates stay (0, 0) for a missing point, so callers must judge by the index
// and not by the coordinates.
int16_t ZVCSearchDB::GetSegmentKeyPoints(const ZVCIPTableRow* row, int key, ZVPoint& p1,
                                         ZVPoint& p2, int16_t* second) {
    p1 = ZVPoint(0, 0);
    p2 = ZVPoint(0, 0);
    if (row == nullptr || key < 0 || key >= LetterKeyLimit()) {
        if (second != nullptr) {
            *second = kNoPoint;
        }
        return kNoPoint;
    }
    const int16_t first = SegmentPointOf(*row, key);
    const int16_t turn = TurnPointOf(*row, key);
    if (first != kNoPoint) {
        CopyPoint(p1, first);
    }
    if (turn != kNoPoint) {
        CopyPoint(p2, turn);
    }
    if (second != nullptr) {
        *second = turn;
    }
    return first;
}

// --- trace points and walk order ---

ZVFixedData* ZVCSearchDB::GetTracePoint(int i) {
    // The list is taken from the analyzer's pool on first use and kept in heldPoints, so later
    // calls read the same list. This is why the point readers built on it are not const.
    if (heldPoints == nullptr) {
        ZVCIPAnalyzer* analyzer = links != nullptr ? links->analyzer : nullptr;
        if (analyzer == nullptr) {
            return nullptr;
        }
        heldPoints = analyzer->TakePooledPointList();
        if (heldPoints == nullptr) {
            return nullptr;
        }
    }
    const int n = heldPoints->GetCount();
    // An empty list is given one point at (0, 0) with the current time. The caller then gets a
    // usable pointer, and the clamp below never sees an upper bound of -1.
    if (n == 0) {
        auto* point =
            new ZVFixedData(0, 0, static_cast<uint32_t>(GetEngineTimeOfDayMs()), nullptr, 0);
        heldPoints->Append(point);
        return point;
    }
    // An index off either end gives the nearest end point and no error: with 10 points, -2 reads
    // point 0 and 15 reads point 9. Code that must tell a bad index apart has to ask
    // IsOutsideTrace first.
    return (*heldPoints)[std::clamp(i, 0, n - 1)];
}

int32_t ZVCSearchDB::GetPointBend(int i) {
    const ZVFixedData* point = GetTracePoint(i);
    return point != nullptr ? point->curvature : 0;
}

void ZVCSearchDB::CopyPoint(ZVPoint& out, int i) {
    const ZVFixedData* point = GetTracePoint(i);
    out = point != nullptr ? ZVPoint(point->x, point->y) : ZVPoint(0, 0);
}

bool ZVCSearchDB::IsOutsideTrace(int i) const {
    return i < 0 || i >= GetPointCount();
}

// Walk order is rising indices forwards and falling ones backwards, and equal points pass. Going
// backwards, a = 5 and b = 3 is in order. IsBeforeInWalk is the strict form and fails on equal
// points.
bool ZVCSearchDB::IsNotAfterInWalk(int a, int b) const {
    return forwardWalk != 0 ? b >= a : a >= b;
}

bool ZVCSearchDB::IsBeforeInWalk(int a, int b) const {
    return forwardWalk != 0 ? a < b : a > b;
}

int ZVCSearchDB::RowFlagA(const ZVCIPTableRow* row) {
    // Bit 0x08 cancels bit 0x01: matchBits 0x01 gives 1, 0x09 gives 0.
    return row != nullptr && (row->matchBits & 0x01) != 0 && (row->matchBits & 0x08) == 0 ? 1 : 0;
}

int ZVCSearchDB::RowFlagB(const ZVCIPTableRow* row) {
    return row != nullptr && (row->matchBits & 0x02) != 0 ? 1 : 0;
}

bool ZVCSearchDB::IsListedKey(int key, int choice, int* index) const {
    const ZVDbm::Keyboard* keyboard = nullptr;
    if (dbm != nullptr) {
        keyboard =
            choice != 0 ? dbm->GetCurrentKeyboard() : &dbm->GetKeyboard(ZVDbm::kMainKeyboard);
    }
    // Without a keyboard the count is 0 and no key is listed. On a miss the index is set to the
    // count, one past the last valid entry, so it must not be used to read the list.
    const int count = keyboard != nullptr ? keyboard->GetListedKeyCount() : 0;
    const uint8_t* listed = keyboard != nullptr ? keyboard->GetListedKeys() : nullptr;
    for (int i = 0; listed != nullptr && i < count; ++i) {
        if (listed[i] == key) {
            if (index != nullptr) {
                *index = i;
            }
            return true;
        }
    }
    if (index != nullptr) {
        *index = count;
    }
    return false;
}

void ZVCSearchDB::GetKeyPairVector(int firstKey, int secondKey, ZVVector& vector) const {
    // The vector is cleared first, so a key out of range yields a zero vector whatever the caller
    // passed in.
    vector = ZVVector(0, 0);
    const int keys = LetterKeyLimit();
    if (firstKey < 0 || secondKey < 0 || firstKey >= keys || secondKey >= keys) {
        return;
    }
    dbm->GetKeyPairVector(firstKey, secondKey, vector, true);
}

// Answers the x at which the walk leaves the first mark whose firstPoint lies between a and b,
// ends included. value1 gets the x where it enters and value2 the point where it leaves; walking
// backwards swaps the sides. When there is no mark, value2 is left as it was, so callers set it
// beforehand.
int ZVCSearchDB::FindMarkBetween(int a, int b, int* value1, int* value2) const {
    for (int i = 0; i < markCount && i < ZVCIPTable::kMaxCapitalMarks; ++i) {
        const ZVCapitalMark& mark = marks[i];
        if (IsNotAfterInWalk(a, mark.firstPoint) && IsNotAfterInWalk(mark.firstPoint, b)) {
            if (forwardWalk != 0) {
                *value1 = mark.x1;
                *value2 = mark.lastPoint;
                return mark.x2;
            }
            *value1 = mark.x2;
            *value2 = mark.firstPoint;
            return mark.x1;
        }
    }
    *value1 = 0;
    return 0;
}

namespace {
// Whether a mark lies between a and b (FindMarkBetween answers 0 for none, and a mark's x may
// be 0 too).
bool HasMarkBetween(const ZVTracePassData& data, bool forward, int a, int b) {
    // The range test has to stay the same as the one in FindMarkBetween: callers ask here first
    // and then take that method's x without checking it again.
    for (int i = 0; i < data.markCount && i < ZVCIPTable::kMaxCapitalMarks; ++i) {
        const int m = data.marks[i].firstPoint;
        const bool inside = forward ? (m >= a && b >= m) : (a >= m && m >= b);
        if (inside) {
            return true;
        }
    }
    return false;
}
}  // namespace

// --- the direction test and the turn comparison ---

bool ZVCSearchDB::TestKeyDirection(int keyA, int keyB, int keyC, bool listed, bool turnVariant,
                                   const ZVPoint& p1, const ZVPoint& p2, int i1, int i2,
                                   float* factor, float* weight, int j, int e, int f, int g,
                                   bool detour) {
    *factor = 1.0f;
    // The factor is 1 from the outset, so a rejected direction leaves it at 1 and the return value
    // alone tells the two apart. The weight is written only on acceptance.
    ZVVector pairVector;
    GetKeyPairVector(keyA, keyB, pairVector);
    const int length = pairVector.length;
    ZVVector trace;
    trace.FromPoints(p1, p2);
    float t = float(pairVector.DistanceShort(trace));
    // Once the junction is decided, an unlisted word may also be measured with e as the start and
    // f or g as the end, up to five further chords. The closest one wins, and its vector is kept
    // along with t because the turn comparison below measures against it.
    if (!listed && junctionDecided != 0) {
        auto consider = [&](const ZVPoint& from, const ZVPoint& to) {
            ZVVector alternative;
            alternative.FromPoints(from, to);
            const float d = float(pairVector.DistanceShort(alternative));
            if (d < t) {
                t = d;
                trace = alternative;
            }
        };
        ZVPoint pe;
        ZVPoint pf;
        ZVPoint pg;
        if (e != 0) {
            CopyPoint(pe, e);
            consider(pe, p2);
        }
        if (f != 0) {
            CopyPoint(pf, f);
            consider(p1, pf);
            if (e != 0) {
                consider(pe, pf);
            }
        }
        if (g != 0) {
            CopyPoint(pg, g);
            consider(p1, pg);
            if (e != 0) {
                consider(pe, pg);
            }
        }
    }
    const float w = float(KeySizeUnit());
    float q = kBaseWeight;
    float limit = kNearLimit;
    float scale = kNearScale;
    const bool capped = length <= kNearPairLength && secondSection && startPairMeasuring != 0;
    // With W = 36 and a pair length of 108, a = 72 / 216 + 0.1667 = 0.5, which gives limit 160 -
    // 50 = 110 and scale 27 - 4.5 = 22.5. The longer the key pair, the smaller the deviation
    // allowed and the dearer each unit of it.
    if (length > kNearPairLength && length < kFarPairLength) {
        const float a = (float(length) - w) / (6.0f * w) + kBaseWeight;
        q = a;
        limit = kNearLimit - 100.0f * a;
        scale = kNearScale - 9.0f * a;
    } else if (length >= kFarPairLength) {
        q = 1.0f;
        limit = kFarLimit;
        scale = kFarScale;
    }
    // A listed word gets tighter limits when keyB is not on the current keyboard's list, or when
    // neither of its neighbours keyA and keyC is. A near pair then has limit 104 and scale 17.55.
    if (listed && (!IsListedKey(keyB, 1) || (!IsListedKey(keyA, 1) && !IsListedKey(keyC, 1)))) {
        limit *= kUnlistedTightening;
        scale *= kUnlistedTightening;
    }
    if (t > limit) {
        return false;
    }
    // The third key adds a turn to compare. With turnVariant keyC comes before keyA, and the
    // stretch j to i1 is used; otherwise it follows keyB, and the stretch is i2 to j. A j of 0
    // means no point, and a j equal to i2 leaves no stretch to measure.
    if (j != 0 && keyC >= 0 && keyC < LetterKeyLimit() && j != i2) {
        int16_t secondLength = 0;
        float d = turnVariant
                      ? AngleDifference(keyC, keyA, j, i1, pairVector, trace, &secondLength)
                      : AngleDifference(keyB, keyC, i2, j, pairVector, trace, &secondLength);
        if (d > t) {
            float a = q;
            // The shorter of the two pairs sets the tolerance, as short pairs give a less certain
            // direction. With W = 36 and a second length of 72, a = 36 / 180 = 0.2, limit 140 and
            // scale 25.2. These values replace the earlier ones, including a tightening for
            // unlisted keys.
            if (secondLength < length) {
                if (secondLength <= w) {
                    limit = kNearLimit;
                    scale = kNearScale;
                    a = 0.0f;
                } else if (secondLength < 6 * w) {
                    a = (float(secondLength) - w) / (5.0f * w);
                    limit = kNearLimit - 100.0f * a;
                    scale = kNearScale - 9.0f * a;
                } else {
                    limit = kFarLimit;
                    scale = kFarScale;
                    a = 1.0f;
                }
            }
            // A turn within the limit changes neither t nor the weight; only the scale chosen
            // above carries over into the factor. Beyond the limit, other points of the current
            // row get a second chance, but only if keyC is the next key and follows keyB.
            if (d > limit) {
                if (keyC != nextKey || turnVariant) {
                    return false;
                }
                const int middle = rowCurrent != nullptr ? rowCurrent->midIndex : -1;
                const int n1 = stepSegmentPointPrev;
                const int n2 = stepSegmentPointNext;
                int16_t unused = 0;
                auto turnTo = [&](int point) {
                    return AngleDifference(keyB, keyC, i2, point, pairVector, trace, &unused);
                };
                float d1 = 0.0f;
                float d2 = 0.0f;
                // If j is the row's middle, the segment points on either side are tried. If j is
                // one of those segment points, the middle and the opposite one are tried. Any
                // other j has no alternative and is rejected.
                if (j == middle && (stepSegmentReachPrev != 0 || stepSegmentReachNext != 0)) {
                    d1 = n1 != 0 ? turnTo(n1) : kNoTurn;
                    d2 = n2 != 0 ? turnTo(n2) : kNoTurn;
                } else if (j != 0 && (j == n1 || j == n2)) {
                    d1 = turnTo(middle);
                    const int other = j == n1 ? n2 : n1;
                    d2 = other != 0 ? turnTo(other) : kNoTurn;
                } else {
                    return false;
                }
                d = std::min(d1, d2);
                if (d > limit) {
                    return false;
                }
                // The retried turn replaces t, so the factor below is worked out from the turn
                // that passed. The weight can only rise here.
                q = std::max(q, a);
                t = d;
            }
        }
    }
    *factor = (t / scale + 4.0f) * 0.25f;
    // The factor is 1 + t / (4 * scale): with t = 54 and scale 27 it is 1.5. The cap applies to
    // near pairs in the second section while the start pair is measured; at scale 27 it takes hold
    // once t passes about 15.7.
    if (capped && *factor > kKeySetFactorCap) {
        *factor = kKeySetFactorCap;
    }
    if (detour) {
        int x1 = 0;
        int markEnd = 0;
        uint32_t chord = 0;
        uint32_t path = 0;
        // With a capital mark in the stretch, both lengths start where the walk leaves the mark,
        // taken at y = 0. Otherwise the drawing of the mark itself would count as a detour.
        if (HasMarkBetween(*this, forwardWalk != 0, i1, i2)) {
            const int x = FindMarkBetween(i1, i2, &x1, &markEnd);
            chord = p2.Distance8(ZVPoint(x, 0));
            path = PathLength8(markEnd, i2);
        } else {
            chord = p1.Distance8(p2);
            path = PathLength8(i1, i2);
        }
        if (chord > kDetourMinimum8 && chord < path) {
            float r = float(path) / float(chord);
            // The excess is raised by half its own size: a path 1.5 times the chord gives 1.5 *
            // 1.25 = 1.875, and one of 2 times gives 3, where the cap begins.
            r = r * (1.0f + (r - 1.0f) * 0.5f);
            *factor *= std::min(r, kDirectionDetourCap);
        }
    }
    if (weight != nullptr) {
        *weight = q;
    }
    return true;
}

// Compares two turns: from r1 to the vector between the keys, and from r2 to the trace between
// points p and q. Turns of 40 and -25 differ by 65. The result is an absolute difference that is
// not wrapped round the circle.
float ZVCSearchDB::AngleDifference(int keyA, int keyB, int p, int q, const ZVVector& r1,
                                   const ZVVector& r2, int16_t* pairLength) {
    ZVVector pairVector;
    GetKeyPairVector(keyA, keyB, pairVector);
    if (pairLength != nullptr) {
        *pairLength = pairVector.length;
    }
    ZVPoint from;
    ZVPoint to;
    CopyPoint(from, p);
    CopyPoint(to, q);
    ZVVector trace;
    trace.FromPoints(from, to);
    int c = r1.SignedDistance(pairVector);
    // When the key turn is this wide, the key pair and the trace stretch are both reversed. They
    // must be flipped together, or the two turns would no longer describe the same sense of
    // travel.
    if (std::abs(c) >= kRightAngle) {
        GetKeyPairVector(keyB, keyA, pairVector);
        c = r1.SignedDistance(pairVector);
        trace.FromPoints(to, from);
    }
    const int d = r2.SignedDistance(trace);
    return float(std::abs(d - c));
}

// Raises x when the keys make a detour through letter k that the trace from point k - 1 to point j
// doesn't show. Positions out of range or out of walk order get the full penalty: x = 1.2 becomes
// 1 + 0.2 * 7 = 2.4, and an x of 1 or less becomes 7.
float ZVCSearchDB::DetourFactor(const int16_t* points, int k, int j, float x) {
    const float wrongOrder = x > 1.0f ? 1.0f + (x - 1.0f) * kDetourMaxFactor : kDetourMaxFactor;
    if (k < 1 || k >= kLetterPositions || j < 0 || j >= kLetterPositions) {
        return wrongOrder;
    }
    const int p1 = points[k - 1];
    const int p2 = points[j];
    if (IsOutsideTrace(p1) || IsOutsideTrace(p2) || !IsNotAfterInWalk(p1, p2)) {
        return wrongOrder;
    }
    const float a = float(PathLength(p1, p2));
    ZVPoint t1;
    ZVPoint t2;
    CopyPoint(t1, p1);
    CopyPoint(t2, p2);
    const float c = float(t1.Distance2048(t2));
    // A zero chord has no ratio, so x is handed back unchanged; the same holds below when the two
    // outer keys share a centre.
    if (c == 0.0f) {
        return x;
    }
    const float b = a / c;
    // A path more than 3 percent longer than its chord does bend, so the trace may well have
    // visited the key between and x stands.
    if (b > kStraightRatio) {
        return x;
    }
    ZVPoint k1;
    ZVPoint k2;
    ZVPoint k3;
    if (dbm != nullptr) {
        dbm->GetKeyCenter(letterKey[k - 1], k1);
        dbm->GetKeyCenter(letterKey[k], k2);
        dbm->GetKeyCenter(letterKey[j], k3);
    }
    const float d1 = float(k1.Distance2048(k2));
    const float d2 = float(k2.Distance2048(k3));
    const float d3 = float(k1.Distance2048(k3));
    if (d3 == 0.0f) {
        return x;
    }
    float e = (d1 + d2) / d3;
    if (e <= b) {
        return x;
    }
    // Compares the excess over a straight line when both ratios have one: keys at 1.10 against a
    // trace at 1.02 give 0.10 / 0.02 = 5, so x = 1.2 becomes 2.0. An x of 1 or less is returned as
    // it is.
    if (e > 1.0f && b > 1.0f) {
        e = (e - 1.0f) / (b - 1.0f);
    } else if (b > 0.0f) {
        e = e / b;
    }
    return x > 1.0f ? 1.0f + (x - 1.0f) * std::min(e, kDetourMaxFactor) : x;
}

// Measures a run of rows that all reach the key and returns how many were taken. A return of 0
// leaves runStart, runEnd, the centroid and its distances from an earlier call in place, so read
// them only after a non-zero answer.
int ZVCSearchDB::KeyRunCentroid(int key, int index, int runLength, bool minimum) {
    if (index < 0 || index >= rows.GetCount()) {
        return 0;
    }
    const ZVCIPTableRow* r = rows[index];
    int taken = 0;
    int start = 0;
    int end = 0;
    ZVPoint centroid;
    if (r->groupId <= 0) {
        if (runLength < 1) {
            return 0;
        }
        // A backward walk enters a row at its endIndex and leaves at its startIndex, so start and
        // end of the run swap roles with the direction.
        start = forwardWalk != 0 ? r->startIndex : r->endIndex;
        int16_t sumX = 0;
        int16_t sumY = 0;
        int16_t sumW = 0;
        const ZVCIPTableRow* last = r;
        // At most runLength + 1 rows are taken. For runLength 2 the run needs three rows in a row
        // that reach the key, or two if minimum is set.
        for (int i = index; i < rows.GetCount() && taken < runLength + 1; ++i) {
            const ZVCIPTableRow* row = rows[i];
            if (GetRowKeyReach(row, key) == 0) {
                break;
            }
            const int w = row->mergeCount;
            // Each row counts by its number of merged samples, so a row built from three samples
            // pulls the centroid three times as hard as a single one.
            sumX = int16_t(sumX + row->point.x * w);
            sumY = int16_t(sumY + row->point.y * w);
            sumW = int16_t(sumW + w);
            last = row;
            ++taken;
        }
        const int needed = minimum ? runLength : runLength + 1;
        if (taken < needed) {
            return 0;
        }
        end = forwardWalk != 0 ? last->endIndex : last->startIndex;
        if (sumW > 0) {
            centroid = ZVPoint((sumX + rowSkipCount) / sumW, (sumY + rowSkipCount) / sumW);
        }
    } else {
        // A row with a partner already holds the whole span and its centre. It is taken as a full
        // run without testing the key's reach, and it answers runLength + 1 whatever minimum says.
        start = forwardWalk != 0 ? r->gestureIn : r->gestureOut;
        end = forwardWalk != 0 ? r->gestureOut : r->gestureIn;
        centroid = r->doublePoint;
        taken = runLength + 1;
    }
    runStart = int16_t(start);
    runEnd = int16_t(end);
    runMiddle = int16_t((start + end) / 2);
    CopyPoint(runStartPoint, start);
    runCentroid = centroid;
    ZVPoint keyCentre;
    if (dbm != nullptr) {
        dbm->GetKeyCenter(key, keyCentre);
    }
    centroidDistance = keyCentre.Distance8(centroid);
    centroidKeyboardDistance = keyCentre.KeyboardDistance(centroid);
    skipWeight = centroidKeyboardDistance == 0 ? 0 : int16_t(7 * centroidKeyboardDistance);
    return taken;
}

// --- the row window, the step cost and the segment factor ---

void ZVCSearchDB::SetRowWindow() {
    const int a = currentRow;
    const int n = rows.GetCount();
    auto row = [&](int i) { return i >= 0 && i < n ? rows[i] : nullptr; };
    // Must run again after currentRow changes, because the direction test and the segment factor
    // read these pointers. A null pointer means that the window runs past the end of the rows.
    rowCurrent = row(a);
    // With five rows and currentRow 2, the forward window is previous 2, next 3, after next 4,
    // while the backward one is previous 1, next 2, after next 3. The current row thus doubles as
    // the previous one forwards and as the next one backwards.
    if (forwardWalk != 0) {
        rowPrevious = a > 0 ? row(a) : nullptr;
        if (a + 1 >= n) {
            rowNext = rowAfterNext = nullptr;
        } else {
            rowNext = row(a + 1);
            rowAfterNext = a + 2 < n ? row(a + 2) : nullptr;
        }
    } else {
        rowPrevious = a > 0 ? row(a - 1) : nullptr;
        if (a >= n - 1) {
            rowNext = rowAfterNext = nullptr;
        } else {
            rowNext = row(a);
            rowAfterNext = a + 1 < n - 1 ? row(a + 1) : nullptr;
        }
    }
}

// Prices one step of the search past a row. The tests are ordered: the row type can make the step
// free before the kinds are looked at, and the kinds not handled by name end in the switch on the
// type. out is non-zero only if that switch charges the row.
float ZVCSearchDB::StepCost(const ZVCIPTableRow* row, int kind, uint8_t advance, int16_t* counter,
                            float* out, bool extraCost) {
    *out = 0.0f;
    if (row == nullptr) {
        return 0.0f;
    }
    const int r = row->m_IPType;
    const bool merged = row->mergeCount > 1;
    const int n = rows.GetCount();
    // Spreads the cost over the trace's length: 2 for two rows, 1 for four, and 0.5 from eight
    // rows on.
    const float d = 4.0f / float(std::max(1, std::min(n, 8)));
    const float* w = passWeight;
    if ((r == Exit || r == DoubleMember || r == Implied) && kind != 7 && kind != 2) {
        return 0.0f;
    }
    // Returns half the row's second value if the row has a partner and the value is at least 0.1,
    // so 0.6 costs 0.3. A DoubleLetter row passes by this test and ends at 0 in the switch.
    if (kind == 1 && r != DoubleLetter) {
        const float value = row->gestureValues[1];
        return r != DoubleMember && row->groupId > 0 && row->doubleVariant != 0 && value >= 0.1f
                   ? 0.5f * value
                   : 0.0f;
    }
    if (kind == 6) {
        const float x = n == 2 ? w[4] : (n == 3 ? w[5] : 0.0f);
        if (passWeightMode != 0) {
            return merged ? w[6] * d : (x + 0.7f) * d;
        }
        return merged ? w[6] : x + w[3];
    }
    if (kind == 7) {
        return passWeightMode != 0 ? w[2] * d : w[2];
    }
    if (kind == 5) {
        return 0.8f;
    }
    if (kind == 8) {
        const int a = currentRow;
        const int c = row->groupId;
        const int s = rowSkipCount;
        const int k = stepCounter;
        // Staying within the same partner group is free, and stepCounter is not advanced either,
        // so the base charge is still due at the next paid step.
        if (c > 0 && a <= n - 1 && a >= 0 && rows[a]->groupId == c) {
            return 0.0f;
        }
        float g = 0.0f;
        if (extraCost) {
            // The base charge depends on the row count and falls only while stepCounter is 0. With
            // two rows, a and s both 1 and extraCost set, the sum is 1.3 + 0.15 + 0.1 = 1.55.
            g = k > 0 ? 0.0f : (n == 2 ? 1.3f : (n == 3 ? 0.1f : 0.05f));
            g += a == s ? 0.15f : 0.0f;
            g += s == 1 ? 0.1f : 0.0f;
        } else {
            g = k > 0 ? 0.0f : (n == 2 ? 0.3f : (n == 3 ? 0.1f : 0.05f));
            if (a == n - 1) {
                g += 0.05f;
                if (c > 0 && traceLastRow != nullptr && c != traceLastRow->groupId &&
                    traceLastRow->m_IPType == PenUp) {
                    g += 1.25f;
                }
            }
            if (a == s) {
                g += 0.25f;
                if (traceFirstRow != nullptr && traceFirstRow->groupId < 1 && n > 1 &&
                    rows[1]->groupId > 0 && traceFirstRow->m_IPType == PenDown) {
                    g += 1.25f;
                }
            }
            g += s == 1 ? 0.1f : (s > 3 ? 0.05f : 0.0f);
        }
        stepCounter = uint16_t(k + s + 1);
        // The budget belongs to the walk direction. The charge is held to 70 percent of it: with a
        // budget of 2, a charge of 1.55 drops to 1.4.
        const float budget = forwardWalk != 0 ? budgetBase : suffixBudget;
        return std::min(g, 0.7f * budget);
    }
    if (kind > 9 || advance == 0) {
        return 0.0f;
    }
    switch (r) {
        case PenDown:
        case PenUp:
        case Turn:
        case WeakTurn:
            *out = row->weight2;
            // out gets the full weight, while the return value is only the share that the row type
            // costs. The counter is optional and counts rows with flag A.
            if (RowFlagA(row) != 0 && counter != nullptr) {
                ++*counter;
            }
            // Leaves the row's middle point for SegmentFactor, which drops its factor to 0 when a
            // stretch runs across it. Pause and MergedPenUp rows don't set it.
            markedRowIndex = row->midIndex;
            return row->weight2 * PassedRowShare(r);
        case MergedPenUp:
            if (row->groupId != 0) {
                *out = 0.5f;
                return 0.5f;
            }
            *out = row->weight2;
            return row->weight2;
        case Pause:
            *out = row->weight2;
            return row->weight2;
        default:
            return 0.0f;
    }
}

// Returns false if the stretch can't belong to the key pair, and otherwise true with its cost in
// factor. Keys outside the letter range are accepted at 1. The points i1 to i2 serve the detour
// measure, j1 to j2 the order and direction tests.
bool ZVCSearchDB::SegmentFactor(int keyA, int keyB, int keyC, bool rejectBothEqual, bool rescoring,
                                bool listed, const ZVPoint& p1, const ZVPoint& p2, int i1, int i2,
                                ZVPoint p3, ZVPoint p4, int j1, int j2, float* factor, int v1,
                                int v2, int v3, int v4, bool detour) {
    *factor = 1.0f;
    const int keys = LetterKeyLimit();
    if (keyA < 0 || keyB < 0 || keyA >= keys || keyB >= keys) {
        return true;
    }
    const bool w1 = IsNotAfterInWalk(j1, j2);
    const bool w2 = IsNotAfterInWalk(i1, i2);
    const bool e1 = j1 == j2;
    const bool e2 = i1 == i2;
    // One span may run against the walk only if the other has real length in walk order. A span of
    // zero length next to a reversed one is rejected, as are two reversed ones.
    if ((!w1 && !w2) || ((e1 || e2) && (!w1 || !w2)) || (rejectBothEqual && e1 && e2)) {
        return false;
    }
    // When both spans have length, the costly measuring below is left to rescoring; the first pass
    // accepts the stretch at factor 1.
    if (!e1 && !e2 && rescoringMode == 0 && !rescoring) {
        return true;
    }
    // Equal points have no direction, so another stretch is put in: the trace points j1 and j2 if
    // i1 equals i2, else p1 and p2. p3 and p4 are copies, so the caller's points don't change.
    if (p3 == p4) {
        if (e1 && e2) {
            return true;
        }
        if (e2) {
            CopyPoint(p3, j1);
            CopyPoint(p4, j2);
        } else {
            p3 = p1;
            p4 = p2;
        }
    }
    float direction = 1.0f;
    float g = 0.0f;
    // The detour flag is false because this method weighs the detour itself further down, over i1
    // to i2; passing true would charge it twice.
    if (!TestKeyDirection(keyA, keyB, keyC, listed, false, p3, p4, j1, j2, &direction, &g, v1, v2,
                          v3, v4, false)) {
        return false;
    }
    *factor = direction;
    if (HasMarkBetween(*this, forwardWalk != 0, j1, j2)) {
        int x2 = 0;
        int unused = 0;
        const int x1 = FindMarkBetween(j1, j2, &x2, &unused);
        // Adds the sideways way from p1 to where the walk enters the mark and from where it leaves
        // to p2. With W = 36 the unit is 72, so a span of 108 multiplies the factor by 1.5.
        const float span = float(std::abs(p2.x - x1) + std::abs(p1.x - x2));
        const float unit = 2.0f * float(KeySizeUnit());
        if (span > unit) {
            *factor *= std::min(span / unit, kMarkFactorCap);
        }
        return true;
    }
    if (markedRowIndex != 0 && IsBeforeInWalk(j1, markedRowIndex) &&
        IsBeforeInWalk(markedRowIndex, j2)) {
        *factor = 0.0f;
        // Setting lastDropKeyPos to -1 after use makes sure that one dropped key is counted as
        // covered only once.
        if (lastDropKeyPos > 0 && currentKeyPos == lastDropKeyPos + 1) {
            lastDropKeyPos = -1;
            ++coveredDropCount;
        }
        return true;
    }
    if (!detour) {
        return true;
    }
    const float path = float(PathLength8(i1, i2));
    const float chord = float(p1.Distance8(p2));
    if (chord <= float(kDetourMinimum8) || path <= chord) {
        return true;
    }
    float weight = g;
    // Above the key area a detour weighs less: a weight of 1 becomes 0.5 and one of 0.4 becomes
    // 0.16. Both ends and the point halfway by index must lie there.
    if (p1.y < kTopBand && p2.y < kTopBand) {
        ZVPoint halfway;
        CopyPoint(halfway, (i1 + i2) / 2);
        if (halfway.y < kTopBand) {
            weight = std::min(g, 0.5f) * g;
        }
    }
    // The excess is weighted, capped and then squared: a path 1.5 times the chord with weight 0.8
    // gives h = 1.4 and a factor of 1.96. As h stops at 2, the square never exceeds 4.
    const float h = std::min(1.0f + (path / chord - 1.0f) * weight, kDetourHCap);
    float i = h * h;
    // The curvature terms below need a previous row. At the first row there is none, and the
    // square applies without the lower cap.
    if (rowPrevious == nullptr) {
        *factor *= i;
        return true;
    }
    const float l = rowPrevious->curvatureFactor;
    float cap = 3.0f;
    if (forwardWalk != 0 && flaggedRowCount == 2 && keyPositionsLeft == 1 && wordKeyCount == 2 &&
        (path - chord >= 25.0f || l >= 1.05f)) {
        *factor *= 1.2f * l;
        cap = 3.75f;
    }
    // After a strongly curved row the square is held to 3, or to 3.75 in the two-key case above,
    // which has already multiplied the factor by 1.2 * l.
    if (l >= 1.33f) {
        i = std::min(i, cap);
    }
    *factor *= i;
    return true;
}

// --- the host and dictionary facts the pass reads ---

bool ZVCSearchDB::AnalyzerRunning() const {
    // Without an engine host the analyzer counts as not running; KeyboardLayer answers layer 0 in
    // the same case.
    const ZVEngineHost* host = GetEngineHost();
    return host != nullptr && host->IsAnalyzerRunning();
}

int ZVCSearchDB::KeyboardLayer() const {
    const ZVEngineHost* host = GetEngineHost();
    return host != nullptr ? host->GetKeyboardLayer() : 0;
}
