/*
 * Checks the integer geometry behind points, direction vectors, keyboard distances, corner
 * polygons and segment crossings against worked numbers. Plain point distances depend on their two
 * points alone, while keyboard distances and corner geometry also read key sizes and row limits
 * held in global bounds, so a test must set those first. Vectors carry a length and an octant
 * beside x and y; FromPoints fills them in, and the signed and directional distances are tested on
 * vectors built that way. Most tests walk a table of cases and name the failing row in the
 * message.
 */
#include "runtime/Geometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// Shared by the plain and the keyboard distance tests, so the unit of expected depends on the
// method called: whole units for Distance, eighths for KeyboardDistance.
struct DistanceCase {
    const char* name;
    ZVPoint a;
    ZVPoint b;
    unsigned expected;
};

// The keyboard bounds are global state that outlives a test. Resetting them on both sides keeps
// one test's key sizes out of the next, whatever order the tests run in.
class GeometryTest : public ::testing::Test {
protected:
    void SetUp() override { ResetKeyboardBounds(); }
    void TearDown() override { ResetKeyboardBounds(); }
};

// Results are rounded to whole units, not cut off: the diagonal of 100 measures about 141.56 and
// gives 142. In the wrapped case, -32768 - 32767 is -65535, which is 1 in 16 bits.
TEST(ZVPointDistance, WholeUnits) {
    const DistanceCase cases[] = {
        {"3-4-5", {0, 0}, {3, 4}, 5},
        {"axis", {0, 0}, {10, 0}, 10},
        {"diagonal 100", {0, 0}, {100, 100}, 142},
        {"diagonal 200", {0, 0}, {200, 200}, 283},
        {"same point", {7, -3}, {7, -3}, 0},
        {"negative coordinates", {-3, -4}, {0, 0}, 5},
        {"order does not matter", {3, 4}, {0, 0}, 5},
        // Deltas are formed from the 16-bit difference.
        {"wrapped difference", {-32768, 0}, {32767, 0}, 1},
    };
    for (const DistanceCase& c : cases) {
        EXPECT_EQ(c.a.Distance(c.b), c.expected) << c.name;
        EXPECT_EQ(c.a.DistanceShort(c.b), static_cast<int>(c.expected)) << c.name;
    }
}

// The same length in finer units. The root is approximated, so slanted lines can come out slightly
// short: 3-4-5 gives 39 eighths instead of 40, while lines along an axis are exact.
TEST(ZVPointDistance, FinerUnitsAndSaturation) {
    const ZVPoint origin;
    // Coinciding points give 1, not 0, in eighths and in 1/128; in 1/2048 and in the fast and
    // floating-point forms they give 0.
    EXPECT_EQ(origin.Distance8(origin), 1);
    EXPECT_EQ(origin.Distance8(ZVPoint(0, 5)), 40);
    EXPECT_EQ(origin.Distance8(ZVPoint(3, 4)), 39);
    // The last x along the axis that still fits 16 bits: 8191 * 8 = 65528. 9000 * 8 = 72000 would
    // not fit and is held at 0xFFFF instead of wrapping to a small distance.
    EXPECT_EQ(origin.Distance8(ZVPoint(8191, 0)), 65528);
    EXPECT_EQ(origin.Distance8(ZVPoint(9000, 0)), 0xFFFF);
    EXPECT_EQ(origin.Distance8(ZVPoint(9000, 9000)), 0xFFFF);

    EXPECT_EQ(origin.Distance128(origin), 1);
    EXPECT_EQ(origin.Distance128(ZVPoint(0, 5)), 640);
    EXPECT_EQ(origin.Distance128(ZVPoint(3, 4)), 639);
    // 600 * 128 = 76800 is past 65535, so this unit saturates at far shorter distances than
    // eighths do.
    EXPECT_EQ(origin.Distance128(ZVPoint(600, 0)), 0xFFFF);

    EXPECT_EQ(origin.Distance2048(origin), 0u);
    EXPECT_EQ(origin.Distance2048(ZVPoint(5, 0)), 10240u);
    EXPECT_EQ(origin.Distance2048(ZVPoint(3, 4)), 10239u);
    // No saturation in 1/2048.
    EXPECT_EQ(origin.Distance2048(ZVPoint(-32768, 0)), 32768u * 2048);

    // The true length is about 11.3; the fast form returns a whole number near it.
    EXPECT_EQ(origin.DistanceFast(ZVPoint(8, 8)), 11);
    EXPECT_EQ(origin.DistanceFast(origin), 0);
    EXPECT_EQ(origin.DistanceFast(ZVPoint(-10, 0)), 10);

    EXPECT_DOUBLE_EQ(origin.DistanceFloat(ZVPoint(0, 7)), 7.0);
    EXPECT_NEAR(origin.DistanceFloat(ZVPoint(3, 4)), 5.0, 0.01);
    // The approximation shows here: the exact root is about 141.421. The tight tolerance pins the
    // approximated value, so a switch to an exact square root would fail this line.
    EXPECT_NEAR(origin.DistanceFloat(ZVPoint(100, 100)), 141.562, 1e-9);
}

// Covers the variants built on eighths, the doubled midpoint distance and the strict comparison of
// IsWithin.
TEST(ZVPointDistance, HalfXMidpointAndWithin) {
    const ZVPoint origin;
    EXPECT_EQ(origin.Distance8HalfX(ZVPoint(10, 0)), 40);
    // x is halved in whole numbers before scaling: 11 / 2 = 5 and 5 * 8 = 40, the same as for 10.
    EXPECT_EQ(origin.Distance8HalfX(ZVPoint(11, 0)), 40);
    EXPECT_EQ(Distance8FromDeltas(4, 3), 39);
    EXPECT_EQ(Distance8FromDeltas(0, 0), 1);

    EXPECT_EQ(ZVPoint(5, 5).MidpointDeviation(ZVPoint(0, 0), ZVPoint(10, 10)), 0);
    // The result is twice the distance to the midpoint: the midpoint is (0, 0), the point lies 5
    // away, and 10 comes back. Callers must compare it with doubled limits.
    EXPECT_EQ(ZVPoint(0, 5).MidpointDeviation(ZVPoint(0, 0), ZVPoint(0, 0)), 10);
    EXPECT_EQ(ZVPoint(3, 4).MidpointDeviation(ZVPoint(0, 0), ZVPoint(0, 0)), 10);

    // The limit itself is excluded: a distance of 5 is not within 5, but it is within 6.
    EXPECT_FALSE(origin.IsWithin(ZVPoint(3, 4), 5));
    EXPECT_TRUE(origin.IsWithin(ZVPoint(3, 4), 6));
}

// SetKeyboardBounds stores its arguments and derives the key sizes in eighths and sixteenths. All
// six arguments are plain numbers, with the high row limit before the low one, so swapped values
// would still compile.
TEST_F(GeometryTest, KeyboardBoundsDerivedUnits) {
    SetKeyboardBounds(/*keyHeight*/ 45, /*keyWidth*/ 25, /*keyboardHeight*/ 160,
                      /*keyboardWidth*/ 240, /*highRowLimit*/ 120, /*lowRowLimit*/ 40);
    const KeyboardBounds& b = GetKeyboardBounds();
    EXPECT_EQ(b.lowRowLimit, 40);
    EXPECT_EQ(b.highRowLimit, 120);
    EXPECT_EQ(b.keyboardHeight, 160);
    EXPECT_EQ(b.keyboardWidth, 240);
    EXPECT_EQ(b.keyHeight, 45);
    // 45 / 8 is 5.6 and gives 6, while 25 / 8 is 3.1 and gives 3, so the eighths are rounded
    // rather than truncated.
    EXPECT_EQ(b.keyHeight8, 6);
    EXPECT_EQ(b.keyHeight16, 3);  // (45 + 7) / 16
    EXPECT_EQ(b.keyWidth, 25);
    EXPECT_EQ(b.keyWidth8, 3);
    // (25 + 7) / 16 is exactly 2; a key width of 24 would give 1.
    EXPECT_EQ(b.keyWidth16, 2);
    ResetKeyboardBounds();
    EXPECT_EQ(GetKeyboardBounds().keyWidth8, 0);
}

// Distances are in eighths. The vertical part counts double only when the two points lie beyond
// opposite row limits: from 30 to 130 crosses both 40 and 120, so 100 * 2 * 8 = 1600, while from
// 30 to 100 gives 70 * 8 = 560. A y past the keyboard height is first pulled back to 160, so 150
// to 200 measures 10 * 8 = 80.
TEST_F(GeometryTest, KeyboardDistanceWeighsRows) {
    SetKeyboardBounds(40, 24, /*keyboardHeight*/ 160, 240, /*highRowLimit*/ 120,
                      /*lowRowLimit*/ 40);
    const DistanceCase cases[] = {
        {"spanning both limits doubles dy", {0, 30}, {0, 130}, 1600},
        {"above the low limit keeps dy", {0, 30}, {0, 100}, 560},
        {"between the limits keeps dy", {0, 50}, {0, 100}, 400},
        {"below the keyboard counts as its edge", {0, 150}, {0, 200}, 80},
        {"both below the keyboard: no vertical part", {0, 170}, {6, 200}, 48},
        {"both below, same x", {0, 170}, {0, 200}, 1},
    };
    for (const DistanceCase& c : cases) {
        EXPECT_EQ(c.a.KeyboardDistance(c.b), c.expected) << c.name;
    }
    EXPECT_EQ(ZVPoint(0, 30).KeyboardDistanceHalfX(ZVPoint(20, 30)), 80);
    // Both points are pulled to y 160, which leaves half of 12, and 6 * 8 = 48.
    EXPECT_EQ(ZVPoint(0, 170).KeyboardDistanceHalfX(ZVPoint(12, 200)), 48);
}

// Octants count from 0 at the positive x axis towards positive y. On a diagonal, where |x| equals
// |y|, the octant next to the x axis wins: (5, 5) is 0 and (-5, 5) is 3. The zero vector falls
// into octant 0.
TEST(ZVVector, OctantTable) {
    struct Case {
        int x;
        int y;
        int octant;
    };
    const Case cases[] = {
        {10, 0, 0},  {0, 10, 1},  {-10, 0, 3},  {0, -10, 6},  {10, 3, 0},  {3, 10, 1},
        {-3, 10, 2}, {-10, 3, 3}, {-10, -3, 4}, {-3, -10, 5}, {3, -10, 6}, {10, -3, 7},
        {5, 5, 0},   {-5, 5, 3},  {-5, -5, 4},  {5, -5, 7},   {0, 0, 0},
    };
    for (const Case& c : cases) {
        ZVVector v(c.x, c.y);
        v.ComputeOctant();
        EXPECT_EQ(v.octant, c.octant) << c.x << "," << c.y;
    }
}

// Normalize scales the vector to length 115 and keeps the former length in the length field: 30 *
// 115 / 50 = 69 and 40 * 115 / 50 = 92, with 50 stored.
TEST(ZVVector, NormalizeScalesTo115) {
    ZVVector v(30, 40);
    v.Normalize();
    EXPECT_EQ(v.length, 50);
    EXPECT_EQ(v.x, 69);
    EXPECT_EQ(v.y, 92);

    // A zero vector has no length to divide by and stays zero.
    ZVVector zero;
    zero.Normalize();
    EXPECT_EQ(zero.length, 0);
    EXPECT_EQ(zero, ZVPoint(0, 0));

    ZVVector negative(-30, -40);
    negative.Normalize();
    EXPECT_EQ(negative.x, -69);
    EXPECT_EQ(negative.y, -92);

    // Normalised directions measure angles.
    EXPECT_EQ(ZVVector(115, 0).Distance(ZVVector(0, 115)), 163);
    EXPECT_EQ(ZVVector(115, 0).Distance(ZVVector(-115, 0)), 230);
}

// FromPoints takes the start first: (40, 50) - (10, 10) = (30, 40), which normalizes to (69, 92)
// with length 50. Assignment carries length and octant along.
TEST(ZVVector, FromPointsAndCopies) {
    ZVVector v;
    v.FromPoints(ZVPoint(10, 10), ZVPoint(40, 50));
    EXPECT_EQ(v, ZVPoint(69, 92));
    EXPECT_EQ(v.length, 50);
    EXPECT_EQ(v.octant, 1);

    ZVVector copy;
    copy = v;
    EXPECT_EQ(copy.length, 50);
    EXPECT_EQ(copy.octant, 1);
    // Arithmetic makes plain vectors.
    ZVVector scaled = v * 2;
    EXPECT_EQ(scaled, ZVPoint(138, 184));
    // The scaled vector no longer matches the stored length and octant, so arithmetic leaves both
    // at 0; they have to be computed again before use.
    EXPECT_EQ(scaled.length, 0);
    EXPECT_EQ(scaled.octant, 0);
    ZVVector reversed = -v;
    EXPECT_EQ(reversed, ZVPoint(-69, -92));
    EXPECT_EQ(reversed.length, 0);
}

// Builds a direction from the origin through FromPoints, so the result is normalized and has its
// octant set, which a vector made from x and y alone does not.
ZVVector Direction(int x, int y) {
    ZVVector v;
    v.FromPoints(ZVPoint(), ZVPoint(x, y));
    return v;
}

// The magnitude is the ordinary distance; the sign tells which way the other direction lies. It is
// positive when the shorter turn runs towards lower octants and negative towards higher ones,
// counted around the circle: from octant 5 to octant 0 is three steps forward past 7, so -1.
TEST(ZVVector, SignedDistanceFollowsTheTurn) {
    struct Case {
        const char* name;
        ZVVector a;
        ZVVector b;
        int sign;
    };
    const Case cases[] = {
        {"same octant, other further right (low octant)", Direction(100, 10), Direction(100, 5),
         +1},
        {"same octant, other further left (low octant)", Direction(100, 5), Direction(100, 10), -1},
        {"same octant, other further left (high octant)", Direction(-10, -100),
         Direction(-20, -100), +1},
        {"same octant, other further right (high octant)", Direction(-20, -100),
         Direction(-10, -100), -1},
        {"one octant after", Direction(100, 10), Direction(10, 100), -1},
        {"one octant before", Direction(100, 10), Direction(100, -10), +1},
        {"three after, wrapping past 7", Direction(-10, -100), Direction(100, 10), -1},
        {"one before in the high octants", Direction(-10, -100), Direction(-100, -10), +1},
        {"opposite, straight back", Direction(100, 0), Direction(-100, 0), -1},
        {"opposite, passing the reversed direction", Direction(100, 0), Direction(-100, -20), +1},
    };
    for (const Case& c : cases) {
        int d = c.a.SignedDistance(c.b);
        EXPECT_EQ(d, c.sign * c.a.Distance(c.b)) << c.name;
        // If both sides were 0, the comparison above would hold for either sign.
        EXPECT_NE(d, 0) << c.name;
    }
}

// DirectionDistance measures only within the same or a neighbouring octant, with 7 and 0 counted
// as neighbours. Directions further apart give 0xFFFF, a value no real distance between vectors of
// length 115 reaches.
TEST(ZVVector, DirectionDistances) {
    ZVVector east = Direction(100, 10);        // octant 0
    ZVVector south = Direction(10, 100);       // 1
    ZVVector southWest = Direction(-10, 100);  // 2
    ZVVector northEast = Direction(100, -10);  // 7
    EXPECT_EQ(east.DirectionDistance(east), 0);
    EXPECT_EQ(east.DirectionDistance(south), east.Distance(south));
    EXPECT_EQ(east.DirectionDistance(northEast), east.Distance(northEast));
    EXPECT_EQ(east.DirectionDistance(southWest), 0xFFFF);

    ZVVector west = Direction(-100, 0);
    // (-100, 0) lies in octant 3 and (100, 0) in octant 0, three apart rather than four, yet exact
    // opposites must still measure 0.
    EXPECT_EQ(west.ReverseDirectionDistance(Direction(100, 0)), 0);
    EXPECT_EQ(east.ReverseDirectionDistance(east), 0xFFFF);

    EXPECT_EQ(Direction(0, 5).DistanceFromDown(), 0);
    EXPECT_EQ(Direction(5, 0).DistanceFromDown(), 163);
}

// Sums wrap at 16 bits, and fractions are cut towards zero: -7 * 1.5 = -10.5 becomes -10 and -7 /
// 2 becomes -3, whether the divisor is an integer or a double.
TEST(ZVPointArithmetic, WrapsAndTruncates) {
    EXPECT_EQ(ZVPoint(32767, 0) + ZVPoint(1, 0), ZVPoint(-32768, 0));
    EXPECT_EQ(ZVPoint(10, -7) * 1.5, ZVPoint(15, -10));
    EXPECT_EQ(1.5 * ZVPoint(10, -7), ZVPoint(15, -10));
    EXPECT_EQ(ZVPoint(10, -7) / 2, ZVPoint(5, -3));
    EXPECT_EQ(ZVPoint(10, -7) / 2.0, ZVPoint(5, -3));
    EXPECT_EQ(3 * ZVPoint(2, -1), ZVPoint(6, -3));

    ZVPoint p(7, 7);
    p *= 2;
    EXPECT_EQ(p, ZVPoint(14, 14));
    p *= 0.5;
    EXPECT_EQ(p, ZVPoint(7, 7));
    p /= 2;
    EXPECT_EQ(p, ZVPoint(3, 3));
    p += ZVVector(1, 2);
    EXPECT_EQ(p, ZVPoint(4, 5));
    p -= ZVVector(4, 5);
    EXPECT_EQ(p, ZVPoint(0, 0));

    ZVVector v = ZVPoint(5, 9) - ZVPoint(2, 3);
    EXPECT_EQ(v, ZVPoint(3, 6));
    EXPECT_EQ(v.length, 0);
    EXPECT_EQ(v.octant, 0);
    EXPECT_EQ(ZVPoint(5, 9) - ZVVector(2, 3), ZVPoint(3, 6));

    ZVVector w(9, -9);
    w /= 2.0;
    EXPECT_EQ(w, ZVPoint(4, -4));
    EXPECT_EQ(ZVVector(9, -9) / 2, ZVPoint(4, -4));
    EXPECT_EQ(ZVVector(9, -9) * 0.5, ZVPoint(4, -4));
}

// Integer products keep their low 16 bits: 300 * 200 = 60000 becomes 60000 - 65536 = -5536. With
// 0x40000001 the product with 2 no longer fits a signed 32-bit int, whose overflow is undefined in
// C++, yet the low bits must still come out as 2. Both operand orders, the compound form and the
// vector form must agree.
TEST(ZVPointArithmetic, IntegerFactorsWrapAt16Bits) {
    struct Case {
        const char* name;
        ZVPoint point;
        int factor;
        ZVPoint expected;
    };
    const Case cases[] = {
        {"small factor", {300, -300}, 3, {900, -900}},
        {"product past 16 bits", {300, 2}, 200, {-5536, 400}},
        {"product past 32 bits", {2, -3}, 0x40000001, {2, -3}},
        {"most negative factor", {1, -1}, INT32_MIN, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.point * c.factor, c.expected);
        EXPECT_EQ(c.factor * c.point, c.expected);
        ZVPoint scaled = c.point;
        scaled *= c.factor;
        EXPECT_EQ(scaled, c.expected);
        EXPECT_EQ(ZVVector(c.point.x, c.point.y) * c.factor, c.expected);
    }
}

// Converting an infinite or NaN double to an integer is undefined in C++, so these products have
// to be caught before the conversion. Division by 0.0 runs into the same case, since 3 / 0.0 is
// infinite.
TEST(ZVPointArithmetic, ProductsWithoutAValueGiveZero) {
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double factor;
    };
    const Case cases[] = {
        {"infinite factor", infinity},
        {"negative infinite factor", -infinity},
        {"not a number", std::numeric_limits<double>::quiet_NaN()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZVPoint(3, -4) * c.factor, ZVPoint(0, 0));
        EXPECT_EQ(ZVVector(3, -4) * c.factor, ZVPoint(0, 0));
        ZVPoint p(3, -4);
        p *= c.factor;
        EXPECT_EQ(p, ZVPoint(0, 0));
    }
    EXPECT_EQ(ZVPoint(3, -4) / 0.0, ZVPoint(0, 0));
    ZVVector v(3, -4);
    v /= 0.0;
    EXPECT_EQ(v, ZVPoint(0, 0));
}

// A count outside 3 to 8 is refused as a whole, not cut down to the limit. The polygon then
// contains no point, not even its would-be corner (0, 0), and each corner asked for reads as (0,
// 0).
TEST(ZVQ7Polygon, CornerCountsOutside3To8GiveAnEmptyPolygon) {
    // Nine entries, so that the count of 9 still describes memory that exists.
    const ZVPoint square[9] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0},
                               {0, 0}, {0, 0},  {0, 0},   {0, 0}};
    for (int count : {0, 2, 9, -1}) {
        ZVQ7Polygon polygon(square, count);
        EXPECT_EQ(polygon.GetCornerCount(), 0) << count;
        EXPECT_FALSE(polygon.Contains(ZVPoint(5, 5))) << count;
        EXPECT_FALSE(polygon.Contains(ZVPoint(0, 0))) << count;
        EXPECT_EQ(polygon.GetCorner(0), ZVPoint(0, 0)) << count;
        EXPECT_EQ(polygon.GetCorner(3), ZVPoint(0, 0)) << count;
    }
    EXPECT_EQ(ZVQ7Polygon(square, 3).GetCornerCount(), 3);
    EXPECT_EQ(ZVQ7Polygon(square, 8).GetCornerCount(), 8);
    EXPECT_FALSE(ZVQ7Polygon().Contains(ZVPoint(0, 0)));
}

// Left and top edges belong to the polygon, right and bottom edges do not. Two squares that share
// an edge therefore never both claim a point on it.
TEST(ZVQ7Polygon, ContainsIsHalfOpen) {
    const ZVPoint square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    ZVQ7Polygon polygon(square, 4);
    struct Case {
        const char* name;
        ZVPoint point;
        bool inside;
    };
    const Case cases[] = {
        {"centre", {5, 5}, true},    {"right of it", {15, 5}, false},
        {"left edge", {0, 5}, true}, {"right edge", {10, 5}, false},
        {"top edge", {5, 0}, true},  {"bottom edge", {5, 10}, false},
        {"above", {5, -1}, false},   {"corner 0", {0, 0}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(polygon.Contains(c.point), c.inside) << c.name;
    }
}

TEST(ZVQ7Polygon, ConcaveOutlineAndBounds) {
    // An L: the notch at the top right is outside.
    const ZVPoint corners[] = {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {0, 20}};
    ZVQ7Polygon polygon(corners, 6);
    EXPECT_TRUE(polygon.Contains(ZVPoint(5, 5)));
    EXPECT_TRUE(polygon.Contains(ZVPoint(15, 15)));
    EXPECT_FALSE(polygon.Contains(ZVPoint(15, 5)));

    ZVPoint min;
    ZVPoint max;
    polygon.GetBounds(min, max);
    EXPECT_EQ(min, ZVPoint(0, 0));
    EXPECT_EQ(max, ZVPoint(20, 20));

    const ZVPoint triangle[] = {{5, 8}, {-3, 2}, {9, -4}};
    // min and max still hold the L's bounds here. The maximum falling from (20, 20) to (9, 8)
    // shows that GetBounds starts afresh instead of widening what it is given.
    ZVQ7Polygon(triangle, 3).GetBounds(min, max);
    EXPECT_EQ(min, ZVPoint(-3, -4));
    EXPECT_EQ(max, ZVPoint(9, 8));

    EXPECT_EQ(polygon.GetCorner(5), ZVPoint(0, 20));
    // An index past the end gives the last corner.
    EXPECT_EQ(polygon.GetCorner(6), ZVPoint(0, 20));
    EXPECT_EQ(polygon.GetCorner(100), ZVPoint(0, 20));
}

// p1 to p2 and p3 to p4 are two segments whose lines are extended until they cross. The code tells
// which segment holds the crossing and which end of the other one is closer to it: the line from
// (20, 20) to (20, 10) meets the x axis at (20, 0), 10 from p4 and 20 from p3, so kCornerNearP4.
// Parallel lines and gentle bends yield no corner.
TEST_F(GeometryTest, CornerGeometry) {
    SetKeyboardBounds(40, /*keyWidth*/ 24, 160, 240, 120, 40);
    struct Case {
        const char* name;
        ZVPoint p1, p2, p3, p4;
        int code;
        ZVPoint out;
    };
    const Case cases[] = {
        {"straight line", {0, 0}, {10, 0}, {20, 0}, {30, 0}, kCornerNone, {0, 0}},
        {"gentle bend", {0, 0}, {20, 0}, {40, 5}, {60, 10}, kCornerNone, {0, 0}},
        {"right angle at a shared point",
         {0, 0},
         {20, 0},
         {20, 0},
         {20, 20},
         kCornerOnBothSegments,
         {20, 0}},
        {"parallel lines of a U-turn", {0, 0}, {20, 0}, {20, 10}, {0, 10}, kCornerNone, {0, 0}},
        {"crossing on the first segment, nearer p4",
         {0, 0},
         {40, 0},
         {20, 20},
         {20, 10},
         kCornerNearP4,
         {20, 0}},
        {"crossing on the first segment, nearer p3",
         {0, 0},
         {40, 0},
         {20, 10},
         {20, 20},
         kCornerNearP3,
         {20, 0}},
        {"crossing on the second segment, nearer p2",
         {20, 20},
         {20, 10},
         {0, 0},
         {40, 0},
         kCornerNearP2,
         {20, 0}},
        {"crossing on the second segment, nearer p1",
         {20, 10},
         {20, 20},
         {0, 0},
         {40, 0},
         kCornerNearP1,
         {20, 0}},
    };
    for (const Case& c : cases) {
        // Starts away from the origin, so the kCornerNone rows show that out is written as (0, 0)
        // rather than left alone.
        ZVPoint out(99, 99);
        EXPECT_EQ(ComputeCornerGeometry(out, c.p1, c.p2, c.p3, c.p4), c.code) << c.name;
        EXPECT_EQ(out, c.out) << c.name;
    }
}

// The widths 159 and 160 sit on either side of the switch. At 160 the limit equals the distance of
// 20 * 8 and already counts as near, so the crossing is then taken to lie on both segments.
TEST_F(GeometryTest, CornerNearASegmentCountsWithinAKeyWidth) {
    const ZVPoint p1(0, 0), p2(40, 0), p3(20, 20), p4(20, 10);
    ZVPoint out;
    SetKeyboardBounds(40, /*keyWidth*/ 159, 160, 240, 120, 40);
    EXPECT_EQ(ComputeCornerGeometry(out, p1, p2, p3, p4), kCornerNearP4);
    // The far end of the second segment lies 160/8 units from the crossing.
    SetKeyboardBounds(40, /*keyWidth*/ 160, 160, 240, 120, 40);
    EXPECT_EQ(ComputeCornerGeometry(out, p1, p2, p3, p4), kCornerOnBothSegments);
}

}  // namespace
