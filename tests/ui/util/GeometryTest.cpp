/*
 * Checks the helpers of ui/util/Geometry.h: fitting a size to bounds, the distance of two points,
 * sorting out pointer events and looking up touch points. The fitting cases run from a table and
 * compare whole ZVRect values, which needs the equality and print functions below. Edge values
 * such as INT_MIN and INT_MAX are included because the sums and products behind these results do
 * not fit into an int.
 */
#include <gtest/gtest.h>

#include <QEvent>
#include <QMouseEvent>
#include <QPoint>
#include <QTouchEvent>

#include <climits>

#include "ui/util/Geometry.h"

// Where the test's comparisons find them, beside the type.
static bool operator==(const ZVRect& a, const ZVRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// GoogleTest finds this function by the argument's type and then prints the four edges when a
// comparison fails, instead of raw bytes.
static void PrintTo(const ZVRect& r, std::ostream* out) {
    *out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

TEST(GeometryTest, FitSizeToAspect) {
    const ZVRect bounds{10, 20, 210, 120};  // 200 x 100
    // Mode 1 fits inside the bounds, 2 covers them, 3 copies them and other values change nothing.
    // A fitted result starts at 0, 0. For 3 x 7 in 200 x 100 the height limits: 100 * 3 / 7 is
    // 42.86, cut to 42. Covering with 1 x 2 would need twice INT_MAX in height, so it is capped. A
    // zero side leaves the rectangle as it was when covering.
    const struct {
        const char* name;
        int mode;
        ZVRect bounds;
        ZVRect size;
        ZVRect result;
    } rows[] = {
        {"inside, square", 1, bounds, {5, 5, 55, 55}, {0, 0, 100, 100}},
        {"cover, square", 2, bounds, {5, 5, 55, 55}, {0, 0, 200, 200}},
        {"bounds", 3, bounds, {5, 5, 55, 55}, bounds},
        {"other mode", 0, bounds, {5, 5, 55, 55}, {5, 5, 55, 55}},
        {"negative mode", -1, bounds, {5, 5, 55, 55}, {5, 5, 55, 55}},
        {"inside, wide", 1, bounds, {0, 0, 400, 100}, {0, 0, 200, 50}},
        {"cover, wide", 2, bounds, {0, 0, 400, 100}, {0, 0, 400, 100}},
        {"inside, truncated", 1, bounds, {0, 0, 3, 7}, {0, 0, 42, 100}},
        {"inside, zero width", 1, bounds, {0, 0, 0, 50}, {0, 0, 0, 100}},
        {"inside, zero height", 1, bounds, {0, 0, 50, 0}, {0, 0, 200, 0}},
        {"inside, no size", 1, bounds, {3, 4, 3, 4}, {3, 4, 3, 4}},
        {"cover, zero width", 2, bounds, {7, 7, 7, 57}, {7, 7, 7, 57}},
        {"cover, zero height", 2, bounds, {0, 0, 50, 0}, {0, 0, 50, 0}},
        // Past sides of 46341 a 32-bit product overflows.
        {"inside, large", 1, {0, 0, 100000, 50000}, {0, 0, 60000, 60000}, {0, 0, 50000, 50000}},
        {"cover, large", 2, {0, 0, 100000, 50000}, {0, 0, 60000, 60000}, {0, 0, 100000, 100000}},
        {"cover past int", 2, {0, 0, INT_MAX, INT_MAX}, {0, 0, 1, 2}, {0, 0, INT_MAX, INT_MAX}},
        {"widest edges",
         1,
         {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
         {0, 0, 2, 1},
         {0, 0, INT_MAX, INT_MAX}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The call changes its argument in place, and the row is const, so it works on a copy.
        ZVRect size = row.size;
        FitSizeToAspect(row.mode, row.bounds, size);
        EXPECT_EQ(size, row.result);
    }
}

TEST(GeometryTest, GetPointDistanceTruncates) {
    EXPECT_EQ(GetPointDistance(QPoint(0, 0), QPoint(3, 4)), 5);
    // The true distance is about 1.41, so the fraction is dropped.
    EXPECT_EQ(GetPointDistance(QPoint(1, 1), QPoint(2, 2)), 1);
    EXPECT_EQ(GetPointDistance(QPoint(-5, 0), QPoint(5, 0)), 10);
    // Each difference alone exceeds an int, and the result is held at INT_MAX instead of wrapping.
    EXPECT_EQ(GetPointDistance(QPoint(INT_MIN, INT_MIN), QPoint(INT_MAX, INT_MAX)), INT_MAX);
}

TEST(GeometryTest, IsPointerEvent) {
    // The sweep also covers the numbers next to each range, so a range that is one too wide or too
    // narrow fails.
    for (int type = 0; type < 1000; ++type) {
        const bool pointer = (type >= 2 && type <= 5) || type == 13 ||
                             (type >= 155 && type <= 158) || (type >= 194 && type <= 196);
        QEvent event(static_cast<QEvent::Type>(type));
        EXPECT_EQ(IsPointerEvent(&event), pointer) << "type " << type;
    }
    EXPECT_FALSE(IsPointerEvent(nullptr));
}

QTouchEvent::TouchPoint Point(int id, Qt::TouchPointState state) {
    QTouchEvent::TouchPoint point(id);
    point.setState(state);
    return point;
}

TEST(GeometryTest, TouchPointLookups) {
    // Ids and positions differ on purpose, so mixing them up shows: id 9 is at index 2. The
    // released point comes first and has to be skipped, which makes 3 the first active id.
    const QList<QTouchEvent::TouchPoint> points{Point(7, Qt::TouchPointReleased),
                                                Point(3, Qt::TouchPointMoved),
                                                Point(9, Qt::TouchPointPressed)};
    const QTouchEvent event(QEvent::TouchUpdate, nullptr, Qt::NoModifier,
                            Qt::TouchPointReleased | Qt::TouchPointMoved | Qt::TouchPointPressed,
                            points);
    EXPECT_EQ(GetFirstActiveTouchPointId(&event), 3);
    EXPECT_EQ(FindTouchPointIndex(&event, 9), 2);
    EXPECT_EQ(FindTouchPointIndex(&event, 4), -1);
    EXPECT_EQ(GetTouchPointById(&event, 9).state(), Qt::TouchPointPressed);
    // An unknown id gives a default TouchPoint, whose id is -1, so callers can test for that.
    EXPECT_EQ(GetTouchPointById(&event, 4).id(), -1);

    const QTouchEvent released(QEvent::TouchEnd, nullptr, Qt::NoModifier, Qt::TouchPointReleased,
                               {Point(1, Qt::TouchPointReleased)});
    EXPECT_EQ(GetFirstActiveTouchPointId(&released), -1);
    // An event without points gives the same -1 as one whose points are all released.
    const QTouchEvent empty(QEvent::TouchCancel);
    EXPECT_EQ(GetFirstActiveTouchPointId(&empty), -1);
}

}  // namespace
