#include <gtest/gtest.h>

#include <vector>

#include "engine/trace/IPTableFixture.h"

namespace zorvo::test {
namespace {

using IPTableThresholdsTest = IPTableTest;
using IPTableDistancesTest = IPTableTest;

TEST_F(IPTableThresholdsTest, TriplesScaleWithKeyWidth16AndTheTwoFactors) {
    // The English keyboard's keys are 24 x 40, their size kept in eighths: keyWidth16 12 (half
    // a key), keyHeight8 40. The pen-down cut-off, 343 eighths, lies about 1.8 keys out.
    const struct {
        int t;
        uint16_t base;
        uint16_t limit;
    } english[] = {{1, 249, 343},  {2, 249, 374},  {13, 187, 374}, {9, 0, 0},     {12, 0, 0},
                   {15, 172, 230}, {16, 280, 374}, {19, 76, 134},  {22, 171, 202}};
    for (const auto& c : english) {
        SCOPED_TRACE(testing::Message() << "T" << c.t);
        EXPECT_EQ(table->GetThreshold(c.t).base, c.base);
        EXPECT_EQ(table->GetThreshold(c.t).limit, c.limit);
        EXPECT_EQ(table->GetThreshold(c.t).current, c.limit);
    }
    EXPECT_EQ(table->GetReservedValue(0), 160);
    EXPECT_EQ(table->GetReservedValue(1), 160);

    // Keys 56 wide: keyWidth16 3.
    SetKeyboardBounds(40, 56, 160, 240, 160, 120);
    const struct {
        const char* name;
        float a;
        float b;
        int t;
        uint16_t base;
        uint16_t limit;
    } wide[] = {
        {"pen-down cut-off", 0.65f, 0.8f, 1, 62, 85},
        {"stretch limit, far factor", 0.65f, 0.8f, 15, 43, 57},
        {"first-row stretch limit", 0.65f, 0.8f, 21, 19, 28},
        {"pen-down cut-off, other factors", 0.5f, 1.0f, 1, 48, 66},
        {"stretch limit, other factors", 0.5f, 1.0f, 15, 54, 72},
    };
    for (const auto& c : wide) {
        SCOPED_TRACE(c.name);
        table->InitThresholds(c.a, c.b);
        EXPECT_EQ(table->GetThreshold(c.t).base, c.base);
        EXPECT_EQ(table->GetThreshold(c.t).limit, c.limit);
        EXPECT_EQ(table->GetNearFactor(), c.a);
    }
}

TEST_F(IPTableThresholdsTest, TheSpeedMovesTheCurrentValuesBetweenBaseAndLimit) {
    SetKeyboardBounds(40, 56, 160, 240, 160, 120);
    table->InitThresholds(0.65f, 0.8f);
    const struct {
        const char* name;
        int speed;
        int profile;
        uint16_t t1;
        uint16_t t15;
    } cases[] = {
        {"fast: the limits", 175, 1, 85, 57},
        {"slow: base + 50/175 of the span", 50, 1, 62 + 50 * 23 / 175, 43 + 50 * 14 / 175},
        {"nominal", 100, 0, 62 + 100 * 23 / 175, 43 + 100 * 14 / 175},
        {"a profile without scaling keeps the values", 175, 3, 62 + 100 * 23 / 175,
         43 + 100 * 14 / 175},
        {"and so does one out of range", 175, 16, 62 + 100 * 23 / 175, 43 + 100 * 14 / 175},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        analyzer->SetSpeedFactor(c.speed);
        table->UpdateThresholds(c.profile);
        EXPECT_EQ(table->GetThreshold(1).current, c.t1);
        EXPECT_EQ(table->GetThreshold(15).current, c.t15);
        EXPECT_EQ(table->ThresholdValue(1, 2), 85);  // the pass on the analyzer reads limits
    }
}

// A pen-down 2 units right of q and a pen-up 2 units right of e, joined by a straight stroke
// of points 14, 18, 23, ..., 57, 62 on y = 20.
class IPTableStraightStrokeTest : public IPTableDistancesTest {
protected:
    void SetUp() override {
        IPTableDistancesTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        analyzer->AddPath({{14, 20}, {62, 20}});
        ASSERT_EQ(analyzer->GetPointCount(), 11);
        ASSERT_EQ(Insert(PenDown, 0), 0);
        ASSERT_EQ(Insert(PenUp, 10), 0);
        ASSERT_EQ(search->searches, 1);
        ASSERT_EQ(search->beforePrepare.size(), 2u);
    }
};

TEST_F(IPTableStraightStrokeTest, KeyDistancesMatchHandValues) {
    const ZVCIPTableRow& down = search->beforePrepare[0];
    const ZVCIPTableRow& up = search->beforePrepare[1];
    SCOPED_TRACE(search->dump);
    // On the analyzer: q is 2 units (16) off the pen-down, weight 7; w, 22 units (176) off,
    // lies inside the pen-down cut-off (343, about 1.8 keys), e, 46 units (368) off, outside.
    EXPECT_EQ(down.initialDistance[kQ], 16);
    EXPECT_EQ(down.keyDistance[kQ], 112);
    EXPECT_EQ(down.keyDistance[kW], 176 * 7);
    EXPECT_EQ(down.keyDistance[kE], -1);
    EXPECT_EQ(down.segmentDistance[kQ], -1);  // nothing leads into the first row
    EXPECT_EQ(down.segmentPoint[kQ], -2);
    // e is 16 off the pen-up. The stroke's last point, 3 units (24) before e, is its closest
    // approach, well inside the stretch limit (230): scored. Two keys long, the stroke is too
    // short for the sideways shortening (3.5 keys), so e keeps its distance, weight 5.
    EXPECT_EQ(up.segmentDistance[kE], 24);
    EXPECT_EQ(up.segmentPoint[kE], 9);
    EXPECT_GE(up.segmentScore[kE], 1);
    EXPECT_EQ(up.adjustedDistance[kE], 16);
    EXPECT_EQ(up.keyDistance[kE], 80);
    // w, 26 units (208) off the pen-up, was passed 2 units off on the way in: the neighbour
    // stretch pulls it to (16 + 2 x 208) / 3 = 144.
    EXPECT_EQ(up.segmentDistance[kW], 16);
    EXPECT_EQ(up.adjustedDistance[kW], 144);
    EXPECT_EQ(up.keyDistance[kW], 720);
    EXPECT_EQ(up.keyDistance[kR], 176 * 5);
    // t, 46 units (368) off, lies just inside the pen-up's limit (374)...
    EXPECT_EQ(up.keyDistance[kT], 368 * 5);

    // ... but not inside its speed-scaled value at the search (nominal speed: 320).
    const ZVCIPTableRow& upAtSearch = search->handed[1];
    EXPECT_EQ(upAtSearch.keyDistance[kT], -1);
    EXPECT_EQ(upAtSearch.keyDistance[kE], 80);
    EXPECT_EQ(search->handed[0].keyDistance[kQ], 112);
    EXPECT_EQ(upAtSearch.calcBits & (ADJ_IP_DISTANCES1 | ADJ_IP_DISTANCES2 | KEY_DISTANCES),
              ADJ_IP_DISTANCES1 | ADJ_IP_DISTANCES2 | KEY_DISTANCES);
}

TEST_F(IPTableStraightStrokeTest, TheRowDumpShowsTheNearestKeysWithTheirDistances) {
    EXPECT_EQ(ZVCIPTable::DumpRow(search->beforePrepare[1], dbm->GetLetterKeyCount(), 2),
              "#1 PenUp (62,20) points 10..10 mid 10 merge 1 key 255 group 0 exit -1 "
              "weight 5.00: k2=80/16 k3=880/176");
}

TEST_F(IPTableStraightStrokeTest, KeysOutsideTheEllipseAreSearchedAlongTheWholeStretch) {
    const ZVCIPTableRow& up = search->beforePrepare[1];
    // e lies inside the ellipse of the two IPs: the proportional search names a point even
    // when it is too far. a lies outside: the curved search finds no point near it at all.
    EXPECT_GT(up.segmentDistance[kE], 0);
    EXPECT_GE(up.segmentPoint[kE], 0);
    EXPECT_EQ(up.segmentDistance[kA], -1);
    EXPECT_EQ(up.segmentPoint[kA], -2);
    EXPECT_EQ(up.segmentTurnPoint[kA], -2);
}

TEST_F(IPTableDistancesTest, ACurvedStretchFindsTheKeyItPassesAndScoresIt) {
    // From q down over s and up to e: twice as long as the chord.
    const std::vector<int> at = analyzer->AddPath({{12, 20}, Centre(kS), {60, 20}});
    ASSERT_EQ(Insert(PenDown, 0), 0);
    ASSERT_EQ(Insert(PenUp, at[2], false), 0);
    ASSERT_EQ(search->beforePrepare.size(), 2u);
    const ZVCIPTableRow& up = search->beforePrepare[1];
    SCOPED_TRACE(search->dump);
    EXPECT_GT(up.pathRatio, 1.33f);
    EXPECT_EQ(up.segmentPoint[kS], at[1]);
    EXPECT_EQ(up.segmentDistance[kS], 1);
    EXPECT_GE(up.segmentScore[kS], 1);
    EXPECT_GE(up.segmentWeight[kS], 1.0f);
    EXPECT_LE(up.segmentWeight[kS], 4.0f);
    // d, 24 units from the corner, lies inside the circle of the stretch limit (230, about 29
    // units); f, at least 34 units from every point, outside it.
    EXPECT_GT(up.segmentDistance[kD], 0);
    EXPECT_LT(up.segmentDistance[kD], 230);
    EXPECT_EQ(up.segmentDistance[kF], -1);
    EXPECT_EQ(up.segmentPoint[kF], -2);
}

TEST_F(IPTableDistancesTest, ALoopOverAKeyMovesThePointToTheRunCentreAndDividesTheDistance) {
    analyzer->AddPath({{12, 20}, {44, 60}});
    // Six points within 1.5 units of s (48, 60).
    const int loop = analyzer->AddPoint(49, 60);
    for (const ZVPoint& p :
         {ZVPoint(48, 61), ZVPoint(47, 60), ZVPoint(48, 59), ZVPoint(49, 61), ZVPoint(47, 59)}) {
        analyzer->AddPoint(p.x, p.y);
    }
    const std::vector<int> end = analyzer->AddPath({{36, 20}});
    ASSERT_EQ(Insert(PenDown, 0), 0);
    ASSERT_EQ(Insert(PenUp, end[0], false), 0);
    ASSERT_EQ(search->beforePrepare.size(), 2u);
    const ZVCIPTableRow& up = search->beforePrepare[1];
    SCOPED_TRACE(search->dump);
    // The closest point (1 unit, 8) is the loop's first. Its run holds every point within the
    // circle of the stretch limit (about 29 units): the last stretch of the way in, the loop
    // and the first of the way out, about 16 points. Its centre is two after the closest
    // point, and the distance shrinks by the run's shape (about 0.9, above 0.75: divided by
    // about 2.8).
    EXPECT_EQ(up.segmentPoint[kS], loop + 2);
    EXPECT_EQ(up.segmentDistance[kS], 2);
}

TEST_F(IPTableDistancesTest, ImpliedRowsExcludeEveryKey) {
    ZVCIPTableRow* down = table->AcquireRow(Centre(kQ), PenDown, 0, 0, 0, 0, 1);
    ZVCIPTableRow* implied = table->AcquireRow(Centre(kW), Implied, 1, 0, 1, 1, 101);
    ZVCIPTableRow* up = table->AcquireRow(Centre(kE), PenUp, 2, 0, 2, 2, 6);
    analyzer->AddPath({Centre(kQ), Centre(kW), Centre(kE)}, 24);
    for (int k = 0; k < 27; ++k) {
        table->CalcKeyDistance(implied, down, up, k, 2);
        SCOPED_TRACE(k);
        EXPECT_EQ(implied->keyDistance[k], -1);
    }
    // Even the key under it.
    EXPECT_EQ(implied->initialDistance[kW], 1);
    for (ZVCIPTableRow* row : {down, implied, up}) {
        table->ReleaseRow(row);
    }
}

TEST_F(IPTableDistancesTest, BelowTheKeyboardLowerRowKeysAreMeasuredFromTheInnerPoint) {
    // Down from s, out through the bottom edge (y 160) below x.
    const std::vector<int> at = analyzer->AddPath({Centre(kS), {60, 150}, {60, 175}});
    ASSERT_EQ(Insert(PenDown, 0), 0);
    ASSERT_EQ(Insert(PenUp, at[2], false), 0);
    ASSERT_EQ(search->beforePrepare.size(), 2u);
    const ZVCIPTableRow& up = search->beforePrepare[1];
    SCOPED_TRACE(search->dump);
    ASSERT_EQ(up.belowFlag, 1);
    // The inner point is the first point of the run below the keyboard's height.
    EXPECT_GT(up.innerPoint.y, 160);
    EXPECT_LT(up.innerPoint.y, up.point.y);
    // x (centre y 100) lies above lowRowLimit (120): measured from the IP itself; the bottom
    // row's apostrophe (168, 140) from the inner point.
    const ZVPoint x = Centre(kX);
    EXPECT_EQ(up.initialDistance[kX], x.Distance8(up.point));
    const ZVPoint apostrophe = Centre(26);
    ASSERT_GE(apostrophe.y, 120);
    EXPECT_EQ(up.initialDistance[26], apostrophe.Distance8(up.innerPoint));
}

}  // namespace
}  // namespace zorvo::test

namespace zorvo::test {
namespace {

using IPTableRunsTest = IPTableTest;

TEST_F(IPTableRunsTest, RowsThatStayOnTheSpotFormAMultipleRun) {
    struct Placed {
        int type;
        int index;
    };
    const struct {
        const char* name;
        int y;
        int points;
        int width;  // the points spread evenly over this many units from x = 14
        std::vector<Placed> rows;
        std::vector<int> forward;
        std::vector<int> backward;
        bool wholeTrace;
    } cases[] = {
        {"a small trace on a row boundary runs from its start",
         40,
         9,
         2,
         {{PenDown, 0}, {Turn, 4}, {PenUp, 8}},
         {2, 1, 0},
         {0, 1, 2},
         false},
        {"rows 24 apart: each run ends more than 30 from its reference",
         60,
         49,
         48,
         {{PenDown, 0}, {Turn, 24}, {PenUp, 48}},
         {1, 1, 0},
         {0, 1, 1},
         false},
        {"six rows on the spot cover the whole trace",
         40,
         22,
         6,
         {{PenDown, 0}, {Pause, 4}, {Pause, 8}, {Pause, 12}, {Pause, 16}, {PenUp, 21}},
         {5, 4, 3, 2, 1, 0},
         {0, 1, 2, 3, 4, 5},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        table->StartSearch(0);
        table->Clear();
        analyzer->ResetTrace();
        for (int i = 0; i < c.points; ++i) {
            analyzer->AddPoint(14 + i * c.width / (c.points - 1), c.y);
        }
        for (const Placed& row : c.rows) {
            ASSERT_EQ(Insert(row.type, row.index), 0) << table->Dump();
        }
        ASSERT_EQ(search->handed.size(), c.forward.size()) << search->dump;
        for (size_t r = 0; r < c.forward.size(); ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(search->handed[r].forwardMultipleCount, c.forward[r]);
            EXPECT_EQ(search->handed[r].m_BackwardMultipleCount, c.backward[r]);
        }
        EXPECT_EQ(search->wholeTraceRun != 0, c.wholeTrace);
    }
    EXPECT_TRUE(FakeBridge::Assertions().empty());
}

}  // namespace
}  // namespace zorvo::test
