/*
 * Does geometry on points with 16-bit coordinates, estimating Euclidean distances from the larger
 * and smaller coordinate difference instead of taking a square root. Directions are vectors scaled
 * to a common length, and the octant taken before scaling lets two of them be compared by turn.
 * ComputeCornerGeometry combines both to find where two segments, extended if need be, would meet.
 * The keyboard distances and the corner test read one shared set of bounds, so SetKeyboardBounds
 * has to run before their results fit a layout.
 */
#include "runtime/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

KeyboardBounds keyboardBounds;

constexpr uint32_t kSaturated = 0xFFFF;
constexpr uint16_t kNoDirection = 0xFFFF;
// Two segments whose summed turns stay at or below this (about a right angle) make no corner.
constexpr int kCornerTurnLimit = 162;
// Octant by (x >= 0) * 4 + (y >= 0) * 2 + (|x| >= |y|).
constexpr uint8_t kOctantTable[8] = {5, 4, 2, 3, 6, 7, 1, 0};

// A double truncated toward zero and wrapped into 16 bits like integer arithmetic; a product or
// quotient without a value (NaN, an infinity) gives 0.
int16_t WrapToInt16(double value) {
    double whole = std::trunc(value);
    if (!std::isfinite(whole)) {
        return 0;
    }
    // Casting a double beyond the int32 range is undefined, so such values are first reduced
    // modulo 65536, which keeps their low 16 bits. A value of 40000.7 is in range and becomes
    // 40000, then -25536.
    if (!(whole > -2147483648.0 && whole < 2147483648.0)) {
        whole = std::fmod(whole, 65536.0);
    }
    return static_cast<int16_t>(static_cast<int32_t>(whole));
}

// The 16-bit wrapped product of a coordinate and any integer factor, without signed overflow.
int16_t ScaleWrapped(int16_t coordinate, int factor) {
    // For example, 300 times 200 is 60000, which comes out as -5536.
    return static_cast<int16_t>(static_cast<uint32_t>(coordinate) * static_cast<uint32_t>(factor));
}

// |a - b| of the 16-bit difference.
uint32_t Delta(int16_t a, int16_t b) {
    // The difference itself wraps, so 30000 and -30000 count as 5536 apart. Widening before the
    // negation lets -32768 give 32768.
    int16_t difference = static_cast<int16_t>(a - b);
    return static_cast<uint32_t>(difference < 0 ? -int32_t{difference} : int32_t{difference});
}

// 2048 * (sqrt(M^2 + m^2) - M), approximately, for 0 < m <= M.
uint64_t Correction(uint64_t major, uint64_t minor) {
    // For 4 and 3 this is ((4332 - 693) * 9 + 8) / 16 = 2047, about one whole unit of 2048; adding
    // square / 2 rounds the division. Callers skip it when minor is 0, which also keeps the
    // divisor above 0. The cubic products need 64 bits.
    uint64_t square = major * major;
    return ((1083 * major - 231 * minor) * minor * minor + square / 2) / square;
}

uint32_t WholeDistance(uint32_t d1, uint32_t d2) {
    uint32_t major = std::max(d1, d2);
    uint32_t minor = std::min(d1, d2);
    if (minor == 0) {
        return major;
    }
    // Adding 1024 before the shift rounds to the nearest unit: deltas 4 and 3 give 4 + (3071 >>
    // 11) = 5.
    return major + static_cast<uint32_t>((Correction(major, minor) + 1024) >> 11);
}

// The 1/8 and 1/128 forms: scale * M + (T >> shift), 1 for no distance, saturated.
uint16_t ScaledDistance(uint32_t d1, uint32_t d2, uint64_t scale, int shift) {
    // The shift brings the correction from 1/2048 to the wanted scale and drops the remainder, so
    // deltas 4 and 3 at scale 8 with shift 8 give 32 + 7 = 39. At that scale a larger delta of
    // 8192 already saturates.
    uint64_t major = std::max(d1, d2);
    uint64_t minor = std::min(d1, d2);
    if (major == 0) {
        return 1;
    }
    uint64_t result = major * scale;
    if (minor != 0) {
        result += Correction(major, minor) >> shift;
    }
    return static_cast<uint16_t>(std::min<uint64_t>(result, kSaturated));
}

// The vertical delta of the keyboard distance: doubled between the row limits, and measured
// against the keyboard's lower edge for points below the rows.
uint32_t KeyboardDeltaY(int16_t y1, int16_t y2) {
    // Doubling applies only when the pair reaches past both limits. With limits 100 and 200 and
    // height 250, y values 50 and 220 give 340, 50 and 150 give 100, and 150 and 300 give 100
    // because 300 is cut to 250.
    const KeyboardBounds& bounds = keyboardBounds;
    bool eitherAbove = y1 < bounds.lowRowLimit || y2 < bounds.lowRowLimit;
    bool eitherBelow = y1 > bounds.highRowLimit || y2 > bounds.highRowLimit;
    if (eitherAbove && eitherBelow) {
        return 2 * Delta(y1, y2);
    }
    if (eitherAbove) {
        return Delta(y1, y2);
    }
    int32_t edge1 = std::min<int32_t>(y1, bounds.keyboardHeight);
    int32_t edge2 = std::min<int32_t>(y2, bounds.keyboardHeight);
    return static_cast<uint32_t>(std::abs(edge1 - edge2));
}

// Borders count as inside, and a and b may be opposite corners in either order.
bool InBox(const ZVPoint& p, const ZVPoint& a, const ZVPoint& b) {
    return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
           p.y <= std::max(a.y, b.y);
}

}  // namespace

// --- ZVPoint ---

ZVPoint& ZVPoint::operator*=(double factor) {
    x = WrapToInt16(x * factor);
    y = WrapToInt16(y * factor);
    return *this;
}

ZVPoint& ZVPoint::operator/=(int divisor) {
    // Truncates toward zero, so -7 / 2 gives -3. The divisor must not be 0.
    x = static_cast<int16_t>(x / divisor);
    y = static_cast<int16_t>(y / divisor);
    return *this;
}

ZVVector ZVPoint::operator-(const ZVPoint& other) const {
    return ZVVector(x - other.x, y - other.y);
}

ZVPoint ZVPoint::operator-(const ZVVector& vector) const {
    return ZVPoint(x - vector.x, y - vector.y);
}

ZVPoint& ZVPoint::operator+=(const ZVVector& vector) {
    // The cast selects the ZVPoint overload; without it this function would call itself without
    // end.
    return *this += static_cast<const ZVPoint&>(vector);
}

ZVPoint& ZVPoint::operator-=(const ZVVector& vector) {
    return *this -= static_cast<const ZVPoint&>(vector);
}

ZVPoint& ZVPoint::operator+=(const ZVPoint& other) {
    x = static_cast<int16_t>(x + other.x);
    y = static_cast<int16_t>(y + other.y);
    return *this;
}

ZVPoint& ZVPoint::operator-=(const ZVPoint& other) {
    x = static_cast<int16_t>(x - other.x);
    y = static_cast<int16_t>(y - other.y);
    return *this;
}

ZVPoint& ZVPoint::operator*=(int factor) {
    x = ScaleWrapped(x, factor);
    y = ScaleWrapped(y, factor);
    return *this;
}

uint16_t ZVPoint::Distance(const ZVPoint& other) const {
    return static_cast<uint16_t>(WholeDistance(Delta(x, other.x), Delta(y, other.y)));
}

int16_t ZVPoint::DistanceShort(const ZVPoint& other) const {
    // Distances above 32767 turn negative in this form.
    return static_cast<int16_t>(Distance(other));
}

uint32_t ZVPoint::Distance2048(const ZVPoint& other) const {
    uint64_t dx = Delta(x, other.x);
    uint64_t dy = Delta(y, other.y);
    uint64_t major = std::max(dx, dy);
    uint64_t minor = std::min(dx, dy);
    // No saturation is needed, as deltas up to 32768 keep the result below 2^27.
    uint64_t result = major * 2048;
    if (minor != 0) {
        result += Correction(major, minor);
    }
    return static_cast<uint32_t>(result);
}

uint16_t ZVPoint::Distance8(const ZVPoint& other) const {
    return Distance8FromDeltas(Delta(x, other.x), Delta(y, other.y));
}

uint16_t ZVPoint::Distance128(const ZVPoint& other) const {
    return ScaledDistance(Delta(x, other.x), Delta(y, other.y), 128, 4);
}

uint16_t ZVPoint::DistanceFast(const ZVPoint& other) const {
    uint32_t dx = Delta(x, other.x);
    uint32_t dy = Delta(y, other.y);
    // Adds three eighths of the smaller delta, truncated: 100 and 100 give 137, where the true
    // distance is about 141.
    return static_cast<uint16_t>(std::max(dx, dy) + 3 * std::min(dx, dy) / 8);
}

double ZVPoint::DistanceFloat(const ZVPoint& other) const {
    double dx = Delta(x, other.x);
    double dy = Delta(y, other.y);
    double major = std::max(dx, dy);
    double minor = std::min(dx, dy);
    // Returning here also avoids 0 / 0 for two equal points.
    if (minor == 0) {
        return major;
    }
    double ratio = minor / major;
    return major + ratio * (0.52865 - 0.11303 * ratio) * minor;
}

uint16_t ZVPoint::Distance8HalfX(const ZVPoint& other) const {
    return Distance8FromDeltas(Delta(x, other.x) >> 1, Delta(y, other.y));
}

uint16_t ZVPoint::KeyboardDistance(const ZVPoint& other) const {
    return Distance8FromDeltas(Delta(x, other.x), KeyboardDeltaY(y, other.y));
}

uint16_t ZVPoint::KeyboardDistanceHalfX(const ZVPoint& other) const {
    return Distance8FromDeltas(Delta(x, other.x) >> 1, KeyboardDeltaY(y, other.y));
}

uint16_t ZVPoint::MidpointDeviation(const ZVPoint& a, const ZVPoint& b) const {
    // Comparing doubled coordinates avoids halving a + b, so the result is twice the distance to
    // the midpoint. Point (5, 3) between (0, 0) and (10, 0) gives 6. Working in 32 bits keeps the
    // differences from wrapping as they do in Delta.
    uint32_t dx = static_cast<uint32_t>(std::abs(2 * int32_t{x} - a.x - b.x));
    uint32_t dy = static_cast<uint32_t>(std::abs(2 * int32_t{y} - a.y - b.y));
    return static_cast<uint16_t>(WholeDistance(dx, dy));
}

uint16_t Distance8FromDeltas(uint32_t d1, uint32_t d2) {
    return ScaledDistance(d1, d2, 8, 8);
}

// --- ZVVector ---

ZVVector& ZVVector::operator/=(double divisor) {
    // A divisor of 0 produces an infinity or NaN, which WrapToInt16 turns into 0.
    x = WrapToInt16(x / divisor);
    y = WrapToInt16(y / divisor);
    return *this;
}

void ZVVector::ComputeOctant() {
    // Octants count up while turning from +x toward +y. Vector (3, 5) has index 4 + 2 + 0 = 6 and
    // octant 1; (-5, 3) has index 3 and octant 3.
    int index = (x >= 0 ? 4 : 0) + (y >= 0 ? 2 : 0) + (std::abs(x) >= std::abs(y) ? 1 : 0);
    octant = kOctantTable[index];
}

void ZVVector::Normalize() {
    int distance = Distance(ZVPoint());
    // length keeps the size from before scaling. A zero vector returns unscaled, since the
    // divisions below would divide by 0.
    length = static_cast<int16_t>(distance);
    if (distance == 0) {
        return;
    }
    x = static_cast<int16_t>(x * kUnitLength / distance);
    y = static_cast<int16_t>(y * kUnitLength / distance);
}

void ZVVector::FromPoints(const ZVPoint& p, const ZVPoint& q) {
    *this = q - p;
    // The octant has to be taken from the raw difference: scaling truncates, which can make the
    // components tie or a small negative one become 0, and so shift the octant.
    ComputeOctant();
    Normalize();
}

int16_t ZVVector::SignedDistance(const ZVVector& other) const {
    // The size is the distance between the two vector tips; the sign tells the side. It is
    // negative when the other vector lies within the half turn toward higher octants and positive
    // toward lower ones. Both octants must be current.
    int distance = Distance(other);
    int a = octant;
    int b = other.octant;
    int opposite = (a + 4) % 8;
    bool positive;
    if (a == b) {
        // Within one octant x decides: for octants 0 to 3, where y is not negative, a larger x
        // lies toward the lower octants. The opposite octant is judged the same way against the
        // reversed vector, hence -x.
        positive = a <= 3 ? other.x > x : other.x < x;
    } else if (b == opposite) {
        positive = a <= 3 ? other.x > -x : other.x < -x;
    } else {
        // From octant 4 on, the following half turn runs past 7 back to 0, so the test needs "or".
        // From octant 6, octants 7, 0 and 1 come after and give a negative result.
        bool turnsAfter = a <= 3 ? (a < b && b < opposite) : (b > a || b < opposite);
        positive = !turnsAfter;
    }
    return static_cast<int16_t>(positive ? distance : -distance);
}

uint16_t ZVVector::DirectionDistance(const ZVVector& other) const {
    // Accepts the same octant or a direct neighbor, with the modulo joining 7 and 0. Distance
    // reaches 46400 at most, so kNoDirection cannot be mistaken for a real result.
    int difference = (octant - other.octant + 8) % 8;
    if (difference == 0 || difference == 1 || difference == 7) {
        return Distance(other);
    }
    return kNoDirection;
}

uint16_t ZVVector::ReverseDirectionDistance(const ZVVector& p) const {
    ZVVector reverse(-p.x, -p.y);
    // The reversed vector needs its own octant, because DirectionDistance compares octants before
    // measuring.
    reverse.ComputeOctant();
    return DirectionDistance(reverse);
}

int16_t ZVVector::DistanceFromDown() const {
    // Measures against the unit vector along +y, so the result is meaningful only for a normalized
    // vector.
    return DistanceShort(ZVPoint(0, kUnitLength));
}

// --- arithmetic ---

ZVPoint operator+(const ZVPoint& a, const ZVPoint& b) {
    return ZVPoint(a.x + b.x, a.y + b.y);
}
ZVPoint operator*(const ZVPoint& p, int factor) {
    return ZVPoint(ScaleWrapped(p.x, factor), ScaleWrapped(p.y, factor));
}
ZVPoint operator*(int factor, const ZVPoint& p) {
    return p * factor;
}
ZVPoint operator*(const ZVPoint& p, double factor) {
    ZVPoint result(p);
    return result *= factor;
}
ZVPoint operator*(double factor, const ZVPoint& p) {
    return p * factor;
}
ZVPoint operator/(const ZVPoint& p, int divisor) {
    return ZVPoint(p.x / divisor, p.y / divisor);
}
ZVPoint operator/(const ZVPoint& p, double divisor) {
    return ZVPoint(WrapToInt16(p.x / divisor), WrapToInt16(p.y / divisor));
}

ZVVector operator-(const ZVVector& v) {
    return ZVVector(-v.x, -v.y);
}
ZVVector operator*(const ZVVector& v, int factor) {
    return ZVVector(ScaleWrapped(v.x, factor), ScaleWrapped(v.y, factor));
}
ZVVector operator*(int factor, const ZVVector& v) {
    return v * factor;
}
ZVVector operator*(const ZVVector& v, double factor) {
    return ZVVector(WrapToInt16(v.x * factor), WrapToInt16(v.y * factor));
}
ZVVector operator*(double factor, const ZVVector& v) {
    return v * factor;
}
ZVVector operator/(const ZVVector& v, int divisor) {
    return ZVVector(v.x / divisor, v.y / divisor);
}
ZVVector operator/(const ZVVector& v, double divisor) {
    return ZVVector(WrapToInt16(v.x / divisor), WrapToInt16(v.y / divisor));
}

// --- keyboard bounds ---

const KeyboardBounds& GetKeyboardBounds() {
    return keyboardBounds;
}

void SetKeyboardBounds(int keyHeight, int keyWidth, int keyboardHeight, int keyboardWidth,
                       int highRowLimit, int lowRowLimit) {
    // The high row limit comes before the low one in the parameter list, and swapping them would
    // compile unnoticed.
    keyboardBounds.lowRowLimit = lowRowLimit;
    keyboardBounds.highRowLimit = highRowLimit;
    keyboardBounds.keyboardHeight = keyboardHeight;
    keyboardBounds.keyHeight = keyHeight;
    // Adding 3 before dividing by 8 rounds to nearest with halves going down, so a height of 20
    // gives 2 and 21 gives 3. The sixteenths work alike with 7.
    keyboardBounds.keyHeight8 = (keyHeight + 3) / 8;
    keyboardBounds.keyHeight16 = (keyHeight + 7) / 16;
    keyboardBounds.keyWidth = keyWidth;
    keyboardBounds.keyWidth8 = (keyWidth + 3) / 8;
    keyboardBounds.keyWidth16 = (keyWidth + 7) / 16;
    keyboardBounds.keyboardWidth = keyboardWidth;
}

void ResetKeyboardBounds() {
    keyboardBounds = KeyboardBounds();
}

// --- polygons ---

ZVQ7Polygon::ZVQ7Polygon(const ZVPoint* corners, int count) {
    // A count outside the limits copies nothing and leaves the members at their initial values.
    if (count < kMinCorners || count > kMaxCorners) {
        return;
    }
    std::copy(corners, corners + count, this->corners);
    cornerCount = static_cast<int16_t>(count);
}

bool ZVQ7Polygon::Contains(const ZVPoint& point) const {
    bool inside = false;
    const float px = point.x;
    const float py = point.y;
    // Counts the edges crossed by a ray from the point toward +x; an odd number means inside.
    // Starting j at the last corner closes the outline.
    for (int i = 0, j = cornerCount - 1; i < cornerCount; j = i++) {
        const float xi = corners[i].x;
        const float yi = corners[i].y;
        const float xj = corners[j].x;
        const float yj = corners[j].y;
        // Each edge includes its lower y and excludes its higher one, so a corner shared by a
        // rising and a further rising edge counts once. Horizontal edges match neither test, which
        // keeps yj - yi from being 0 in the division.
        if ((yi <= py && py < yj) || (yj <= py && py < yi)) {
            float crossing = xi + (xj - xi) * (py - yi) / (yj - yi);
            if (px < crossing) {
                inside = !inside;
            }
        }
    }
    return inside;
}

void ZVQ7Polygon::GetBounds(ZVPoint& min, ZVPoint& max) const {
    min = corners[0];
    max = corners[0];
    for (int i = 1; i < cornerCount; ++i) {
        if (corners[i].x < min.x) {
            min.x = corners[i].x;
        } else if (corners[i].x > max.x) {
            max.x = corners[i].x;
        }
        if (corners[i].y < min.y) {
            min.y = corners[i].y;
        } else if (corners[i].y > max.y) {
            max.y = corners[i].y;
        }
    }
}

const ZVPoint& ZVQ7Polygon::GetCorner(int i) const {
    // Clamps the index: with 4 corners, 9 returns corner 3 and -2 returns corner 0. With no
    // corners, the first array element is returned.
    if (i >= cornerCount) {
        i = cornerCount - 1;
    }
    return corners[i < 0 ? 0 : i];
}

// --- corners ---

int ComputeCornerGeometry(ZVPoint& out, const ZVPoint& p1, const ZVPoint& p2, const ZVPoint& p3,
                          const ZVPoint& p4) {
    ZVVector e1;
    ZVVector e2;
    ZVVector e3;
    e1.FromPoints(p1, p2);
    e2.FromPoints(p2, p3);
    e3.FromPoints(p3, p4);
    // Cleared before the early exits, so a straight or parallel case returns the default point.
    // The last return, however, leaves the computed meeting point in out.
    out = ZVPoint();
    if (static_cast<int16_t>(e1.Distance(e2) + e2.Distance(e3)) <= kCornerTurnLimit) {
        return kCornerNone;
    }
    // Cross product of the two segments, 0 when they are parallel or one has no extent. It is
    // computed in 64 bits because the products can exceed 32.
    int64_t den = int64_t{p2.x - p1.x} * (p4.y - p3.y) - int64_t{p4.x - p3.x} * (p2.y - p1.y);
    if (den == 0) {
        return kCornerNone;
    }
    int64_t num = int64_t{p4.x - p3.x} * (p1.y - p3.y) + int64_t{p4.y - p3.y} * (p3.x - p1.x);
    // t is the position along p1 to p2, with 0 at p1 and 1 at p2; it may fall outside that range.
    // Segments (0, 0)-(10, 0) and (12, 2)-(12, 12) give 120 / 100 = 1.2, so out becomes (12, 0)
    // after 0.5 is added and the fraction cut.
    double t = static_cast<double>(num) / static_cast<double>(den);
    out.x = WrapToInt16(p1.x + (p2.x - p1.x) * t + 0.5);
    out.y = WrapToInt16(p1.y + (p2.y - p1.y) * t + 0.5);

    // The point lies on both extended lines up to rounding, so a box test is enough to tell
    // whether it falls within a segment.
    bool onFirst = InBox(out, p1, p2);
    bool onSecond = InBox(out, p3, p4);
    uint16_t q1 = out.Distance8(p1);
    uint16_t q2 = out.Distance8(p2);
    uint16_t q3 = out.Distance8(p3);
    uint16_t q4 = out.Distance8(p4);
    const int keyWidth = keyboardBounds.keyWidth;
    if (!onFirst) {
        onFirst = std::min(q1, q2) <= keyWidth;
    }
    if (!onSecond) {
        onSecond = std::max(q3, q4) <= keyWidth;
    }
    if (onFirst && onSecond) {
        return kCornerOnBothSegments;
    }
    // With one segment reached, the result names the nearer end of the other one; a tie goes to
    // p4, or to p2 below.
    if (onFirst) {
        return q3 < q4 ? kCornerNearP3 : kCornerNearP4;
    }
    if (onSecond) {
        return q1 < q2 ? kCornerNearP1 : kCornerNearP2;
    }
    return kCornerNone;
}
