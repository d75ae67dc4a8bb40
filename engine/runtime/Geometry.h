#pragma once

#include <cstdint>

// Integer keyboard geometry: x to the right, y downwards, both signed 16-bit. All arithmetic
// wraps at 16 bits; products with a double are truncated toward zero.
//
// The distances are integer approximations of the Euclidean distance in several units. They
// run for every trace point against every key, so they use one division and no floating point.

class ZVVector;

class ZVPoint {
public:
    ZVPoint() = default;
    ZVPoint(int x, int y) : x(static_cast<int16_t>(x)), y(static_cast<int16_t>(y)) {}
    ZVPoint(const ZVPoint& other) = default;
    ZVPoint& operator=(const ZVPoint& other) = default;
    virtual ~ZVPoint() = default;

    virtual ZVPoint& operator*=(double factor);
    virtual ZVPoint& operator/=(int divisor);
    // The vector from other to this point (length and octant 0).
    virtual ZVVector operator-(const ZVPoint& other) const;
    virtual ZVPoint operator-(const ZVVector& vector) const;
    virtual ZVPoint& operator+=(const ZVVector& vector);
    virtual ZVPoint& operator-=(const ZVVector& vector);

    ZVPoint& operator+=(const ZVPoint& other);
    ZVPoint& operator-=(const ZVPoint& other);
    ZVPoint& operator*=(int factor);
    bool operator==(const ZVPoint& other) const { return x == other.x && y == other.y; }
    bool operator!=(const ZVPoint& other) const { return !(*this == other); }

    // Whole units, rounded.
    uint16_t Distance(const ZVPoint& other) const;
    int16_t DistanceShort(const ZVPoint& other) const;
    // Units of 1/2048.
    uint32_t Distance2048(const ZVPoint& other) const;
    // Units of 1/8 and 1/128, saturated at 0xFFFF; a point against itself gives 1, not 0.
    uint16_t Distance8(const ZVPoint& other) const;
    uint16_t Distance128(const ZVPoint& other) const;
    // Without a division: the larger delta plus 3/8 of the smaller.
    uint16_t DistanceFast(const ZVPoint& other) const;
    double DistanceFloat(const ZVPoint& other) const;
    // Distance8 with the horizontal delta halved.
    uint16_t Distance8HalfX(const ZVPoint& other) const;
    // Distance8 with the vertical delta weighed by the keyboard's row limits (KeyboardBounds).
    uint16_t KeyboardDistance(const ZVPoint& other) const;
    uint16_t KeyboardDistanceHalfX(const ZVPoint& other) const;
    // How far this point lies from the midpoint of a and b, in doubled units.
    uint16_t MidpointDeviation(const ZVPoint& a, const ZVPoint& b) const;
    bool IsWithin(const ZVPoint& other, unsigned limit) const { return Distance(other) < limit; }

    int16_t x = 0;
    int16_t y = 0;
};

// The Distance8 formula on two given magnitudes.
uint16_t Distance8FromDeltas(uint32_t d1, uint32_t d2);

// A direction: a point with the length it had before Normalize and its octant. With y down,
// octants run 0 east-south-east, 1 south-south-east, ... 7 east-north-east; n and n + 4 are
// opposite.
class ZVVector : public ZVPoint {
public:
    // Normalize scales a direction to this length in the Distance measure, so that the distance
    // between two normalised vectors measures their angle (163 a right angle, 230 opposite).
    static constexpr int kUnitLength = 115;

    ZVVector() = default;
    ZVVector(int x, int y) : ZVPoint(x, y) {}
    ZVVector(const ZVVector& other) = default;
    ZVVector& operator=(const ZVVector& other) = default;
    ~ZVVector() override = default;

    ZVVector& operator/=(double divisor);

    void ComputeOctant();
    // Stores the length and scales the vector to kUnitLength; a zero vector stays as it is.
    void Normalize();
    // This becomes the direction from p to q, with its octant, normalised.
    void FromPoints(const ZVPoint& p, const ZVPoint& q);
    // The distance to other, signed by which way other turns from this vector.
    int16_t SignedDistance(const ZVVector& other) const;
    // The distance to other when the octants are equal or neighbours, else 0xFFFF.
    uint16_t DirectionDistance(const ZVVector& other) const;
    uint16_t ReverseDirectionDistance(const ZVVector& p) const;
    // The distance to straight down (0, kUnitLength).
    int16_t DistanceFromDown() const;

    int16_t length = 0;
    uint8_t octant = 0;
};

ZVPoint operator+(const ZVPoint& a, const ZVPoint& b);
ZVPoint operator*(const ZVPoint& p, int factor);
ZVPoint operator*(int factor, const ZVPoint& p);
ZVPoint operator*(const ZVPoint& p, double factor);
ZVPoint operator*(double factor, const ZVPoint& p);
ZVPoint operator/(const ZVPoint& p, int divisor);
ZVPoint operator/(const ZVPoint& p, double divisor);
ZVVector operator-(const ZVVector& v);
ZVVector operator*(const ZVVector& v, int factor);
ZVVector operator*(int factor, const ZVVector& v);
ZVVector operator*(const ZVVector& v, double factor);
ZVVector operator*(double factor, const ZVVector& v);
ZVVector operator/(const ZVVector& v, int divisor);
ZVVector operator/(const ZVVector& v, double divisor);

// The current keyboard's row limits and key sizes in keyboard coordinates, set when a keyboard
// is loaded and read by the trace analysis and the word search.
struct KeyboardBounds {
    int32_t lowRowLimit = 0;
    int32_t highRowLimit = 0;
    int32_t keyboardHeight = 0;
    int32_t keyHeight = 0;
    int32_t keyHeight8 = 0;   // (keyHeight + 3) / 8
    int32_t keyHeight16 = 0;  // (keyHeight + 7) / 16: the key unit of the trace key sets
    int32_t keyWidth = 0;
    int32_t keyWidth8 = 0;   // (keyWidth + 3) / 8
    int32_t keyWidth16 = 0;  // (keyWidth + 7) / 16
    int32_t keyboardWidth = 0;
};

const KeyboardBounds& GetKeyboardBounds();
void SetKeyboardBounds(int keyHeight, int keyWidth, int keyboardHeight, int keyboardWidth,
                       int highRowLimit, int lowRowLimit);
// Back to all zeros, as before any keyboard was loaded.
void ResetKeyboardBounds();

// A convex or concave key outline of 3 to 8 corners, or none.
class ZVQ7Polygon {
public:
    static constexpr int kMinCorners = 3;
    static constexpr int kMaxCorners = 8;

    ZVQ7Polygon() = default;
    // Any count outside 3 .. 8 gives an empty polygon.
    ZVQ7Polygon(const ZVPoint* corners, int count);
    ~ZVQ7Polygon() = default;

    // Even-odd crossing test; false for an empty polygon.
    bool Contains(const ZVPoint& point) const;
    void GetBounds(ZVPoint& min, ZVPoint& max) const;
    int GetCornerCount() const { return cornerCount; }
    // Corner i; the last corner for an i at or past the count, (0, 0) for an empty polygon.
    const ZVPoint& GetCorner(int i) const;

private:
    ZVPoint corners[kMaxCorners];
    int16_t cornerCount = 0;
};

// Codes of ComputeCornerGeometry: where the crossing of the lines p1-p2 and p3-p4 lies.
enum CornerCode {
    kCornerNone = 0,            // no sharp turn, parallel lines, or the crossing is near neither
    kCornerNearP1 = 1,          // on or near p3-p4 only, closer to p1 than to p2
    kCornerNearP2 = 2,          // on or near p3-p4 only, not closer to p1
    kCornerNearP3 = 3,          // on or near p1-p2 only, closer to p3 than to p4
    kCornerNearP4 = 4,          // on or near p1-p2 only, not closer to p3
    kCornerOnBothSegments = 5,  // on or near both
};

// For two segments p1-p2 and p3-p4 joined by p2-p3: when the path turns sharply, out receives
// the crossing of the two lines and the result tells where it lies (CornerCode); out is (0, 0)
// when the path does not turn enough.
int ComputeCornerGeometry(ZVPoint& out, const ZVPoint& p1, const ZVPoint& p2, const ZVPoint& p3,
                          const ZVPoint& p4);
