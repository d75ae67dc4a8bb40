// The trace search's measures: the rows' per-key tables and their none values, trace points,
// the direction test, the turn comparison, the detour factor, the step cost and the segment
// factor.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/search/TracePassFixture.h"
#include "trace/IPAnalyzer.h"

namespace zorvo::test {
namespace {

using PathMeasuresTest = TracePassTest;

#define ZORVO_NEED_KEYBOARD()                                        \
    if (!MakeKeyboardSearch()) {                                     \
        GTEST_SKIP() << "this build generated no keyboard fixtures"; \
    }

TEST_F(PathMeasuresTest, RowTablesAnswerTheirNoneValues) {
    ZORVO_NEED_KEYBOARD();
    ZVCSearchDB& s = *search;
    ZVCIPTableRow* row = Row(Turn);
    const int q = Key('q');
    const int past = dbm->GetLetterKeyCount();
    row->keyDistance[q] = 96;
    row->segmentScore[q] = 40;
    row->segmentPoint[q] = 0;
    row->segmentWeight[q] = 0.0f;
    const int w = Key('w');
    row->segmentScore[w] = 50;
    row->segmentPoint[w] = -2;
    row->segmentWeight[w] = 1.5f;
    int16_t point = -9;
    // Reaches: -1 and a missing row or key read as 0; distances as 0xFFFF.
    EXPECT_EQ(s.GetRowKeyReach(row, q), 96);
    EXPECT_EQ(s.GetRowKeyReach(row, w), 0);
    EXPECT_EQ(s.GetRowKeyReach(nullptr, q), 0);
    EXPECT_EQ(s.GetRowKeyReach(row, past), 0);
    EXPECT_EQ(s.GetRowKeyDistance(nullptr, q), 0xFFFF);
    EXPECT_EQ(s.GetSegmentKeyDistance(row, w), 0xFFFF);
    EXPECT_EQ(s.GetSegmentKeyReach(row, Key('e'), 0), 0);
    // A segment point of 0 reads as 1, one of -2 as 0; no reach gives 0.
    EXPECT_EQ(s.GetSegmentKeyPoint(row, q, 0, &point), 40);
    EXPECT_EQ(point, 1);
    EXPECT_EQ(s.GetSegmentKeyPoint(row, w, 0, &point), 50);
    EXPECT_EQ(point, 0);
    EXPECT_EQ(s.GetSegmentKeyPoint(row, Key('e'), 0, &point), 0);
    EXPECT_EQ(point, 0);
    // A point limit below the segment point hides the reach.
    row->segmentPoint[q] = 7;
    EXPECT_EQ(s.GetSegmentKeyReach(row, q, 6), 0);
    EXPECT_EQ(s.GetSegmentKeyReach(row, q, 7), 40);
    // Factors: 0.01 for none.
    EXPECT_FLOAT_EQ(s.GetSegmentKeyFactor(nullptr, q), 0.01f);
    EXPECT_FLOAT_EQ(s.GetSegmentKeyFactor(row, q), 0.01f);
    EXPECT_FLOAT_EQ(s.GetSegmentKeyFactor(row, w), 1.5f);
    ZVPoint p1(5, 5);
    ZVPoint p2(5, 5);
    int16_t second = 0;
    EXPECT_EQ(s.GetSegmentKeyPoints(nullptr, q, p1, p2, &second), -2);
    EXPECT_EQ(second, -2);
    EXPECT_EQ(p1, ZVPoint(0, 0));
}

TEST_F(PathMeasuresTest, TracePointsAreClampedAndAnEmptyListGetsOnePoint) {
    ZORVO_NEED_KEYBOARD();
    ZVCSearchDB& s = *search;
    // Without a list and without an analyzer there is no point.
    EXPECT_EQ(s.GetTracePoint(0), nullptr);
    ZVPoint out(3, 3);
    s.CopyPoint(out, 0);
    EXPECT_EQ(out, ZVPoint(0, 0));
    EXPECT_EQ(s.GetPointBend(0), 0);

    SetPoints({{10, 10}, {20, 10}, {30, 10}});
    EXPECT_EQ(s.GetTracePoint(-1)->x, 10);
    EXPECT_EQ(s.GetTracePoint(3)->x, 30);
    EXPECT_TRUE(s.IsOutsideTrace(-1));
    EXPECT_TRUE(s.IsOutsideTrace(3));
    EXPECT_FALSE(s.IsOutsideTrace(2));

    // An empty list from the analyzer's pool gets a point (0, 0).
    s.HeldPointList()->DeleteAll();
    delete s.HeldPointList();
    s.HeldPointList() = nullptr;
    ZVCIPAnalyzer analyzer(&links);
    links.analyzer = &analyzer;
    const ZVFixedData* first = s.GetTracePoint(5);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->x, 0);
    EXPECT_EQ(first->y, 0);
    EXPECT_EQ(s.GetPointCount(), 1);
    s.HeldPointList()->DeleteAll();
    delete s.HeldPointList();
    s.HeldPointList() = nullptr;
    links.analyzer = nullptr;
}

TEST_F(PathMeasuresTest, PathLengthsAreSymmetricClampedAndRounded) {
    ZORVO_NEED_KEYBOARD();
    ZVCSearchDB& s = *search;
    SetPoints({{0, 0}, {0, 0}, {0, 0}, {0, 0}}, {0, 1023, 1024, 5000});
    EXPECT_EQ(s.PathLength(2, 2), 0u);
    EXPECT_EQ(s.PathLength(3, 1), s.PathLength(1, 3));
    EXPECT_EQ(s.PathLength(0, 9), 5000u);
    EXPECT_EQ(s.PathLength(-4, 2), 1024u);
    EXPECT_EQ(s.ScaledDistance(0, 1), 0);
    EXPECT_EQ(s.ScaledDistance(0, 2), 1);
    EXPECT_EQ(s.PathLength8(0, 3), (5000 + 128) >> 8);
}

TEST_F(PathMeasuresTest, FindIPEntryAnswersExitAndEntryRowsOnly) {
    ZORVO_NEED_KEYBOARD();
    ZVCSearchDB& s = *search;
    ZVCIPTableRow* exit = Row(Exit);
    exit->m_IPIndex = 4;
    ZVCIPTableRow* entry = Row(Entry);
    entry->exitRowIndex = 4;
    ZVCIPTableRow* doubled = Row(DoubleLetter);
    doubled->m_IPIndex = 4;
    s.exitRows.Append(exit);
    s.exitRows.Append(entry);
    s.exitRows.Append(doubled);
    EXPECT_EQ(s.FindIPEntry(4, Exit), exit);
    EXPECT_EQ(s.FindIPEntry(4, Entry), entry);
    EXPECT_EQ(s.FindIPEntry(4, DoubleLetter), nullptr);
    EXPECT_EQ(s.FindIPEntry(5, Exit), nullptr);
}

TEST(SmallerNonZeroTest, ZeroMeansNone) {
    EXPECT_EQ(SmallerNonZero(0, 7), 7u);
    EXPECT_EQ(SmallerNonZero(7, 0), 7u);
    EXPECT_EQ(SmallerNonZero(7, 3), 3u);
    EXPECT_EQ(SmallerNonZero(3, 7), 3u);
    EXPECT_EQ(SmallerNonZero(0, 0), 0u);
}

TEST_F(PathMeasuresTest, SkipCostOfATwoRowTraceAndItsBudgetCap) {
    ZORVO_NEED_KEYBOARD();
    ZVCSearchDB& s = *search;
    ZVCIPTableRow* down = Row(PenDown);
    ZVCIPTableRow* up = Row(PenUp);
    s.rows.Append(down);
    s.rows.Append(up);
    s.traceFirstRow = down;
    s.traceLastRow = up;
    s.forwardWalk = 1;
    s.currentRow = 1;  // the last row
    s.rowSkipCount = 0;
    const struct {
        const char* name;
        bool extra;
        float budget;
        float expected;
    } rows[] = {
        {"at the last row, without the extra cost", false, 10.0f, 0.35f},
        {"a budget base of 0.4 caps it", false, 0.4f, 0.28f},
        {"with the extra cost", true, 10.0f, 1.3f},
        {"the extra cost capped", true, 0.4f, 0.28f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        s.stepCounter = 0;
        s.budgetBase = row.budget;
        float out = 1.0f;
        EXPECT_NEAR(s.StepCost(up, 8, 1, nullptr, &out, row.extra), row.expected, 1e-5);
        EXPECT_EQ(out, 0.0f);
        EXPECT_EQ(s.stepCounter, 1);
    }
    // A later step of the walk costs nothing before the row terms.
    s.stepCounter = 3;
    s.currentRow = 0;
    s.rowSkipCount = 2;
    s.budgetBase = 10.0f;
    float out = 0.0f;
    EXPECT_NEAR(s.StepCost(up, 8, 1, nullptr, &out, false), 0.0f, 1e-6);
}

// A row the walk passes without a letter costs its share of its weight: a turn or a pen-up
// the word does not use is often a hook or an overshoot, a pen-down never is. The full weight
// is reported, and a flagged row is counted.
TEST_F(PathMeasuresTest, StepCostOfATakenRowCountsFlaggedRows) {
    ZORVO_NEED_KEYBOARD();
    ZVCSearchDB& s = *search;
    struct Case {
        int type;
        float share;
    };
    const Case cases[] = {
        {Turn, zorvo::search::kPassedTurnShare},
        {WeakTurn, zorvo::search::kPassedTurnShare},
        {PenUp, zorvo::search::kPassedPenUpShare},
        {PenDown, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ZVCIPTableRow* row = Row(c.type, ZVPoint(0, 0), 4, 8);
        row->weight2 = 0.6f;
        row->matchBits = 0x33;
        s.rows.Append(row);
        int16_t counter = 0;
        float out = 0.0f;
        EXPECT_FLOAT_EQ(s.StepCost(row, 0, 1, &counter, &out, false), 0.6f * c.share);
        EXPECT_FLOAT_EQ(out, 0.6f);
        EXPECT_EQ(counter, 1);
        EXPECT_EQ(s.markedRowIndex, 6);
    }
    EXPECT_LT(zorvo::search::kPassedPenUpShare, zorvo::search::kPassedTurnShare);
    EXPECT_LT(zorvo::search::kPassedTurnShare, 1.0f);
    // Without advancing the row the step is free; an Exit row costs nothing.
    ZVCIPTableRow* turn = s.rows[0];
    int16_t counter = 0;
    float out = 0.0f;
    EXPECT_FLOAT_EQ(s.StepCost(turn, 0, 0, &counter, &out, false), 0.0f);
    EXPECT_FLOAT_EQ(s.StepCost(Row(Exit), 3, 1, &counter, &out, false), 0.0f);
    EXPECT_FLOAT_EQ(s.StepCost(nullptr, 3, 1, &counter, &out, false), 0.0f);
}

// A straight stretch from q to u (144 units, a far pair) over three points; the path length
// of the whole stretch is given in 1/2048 units.
class SegmentTest : public PathMeasuresTest {
protected:
    bool Lay(double pathPerChord) {
        if (!MakeKeyboardSearch()) {
            return false;
        }
        const ZVPoint q = Centre('q');
        const ZVPoint u = Centre('u');
        const int32_t chord = int32_t(q.Distance2048(u));
        SetPoints({q, ZVPoint((q.x + u.x) / 2, 100), u},
                  {0, chord, int32_t(std::lround(chord * pathPerChord))});
        search->forwardWalk = 1;
        search->rowPrevious = nullptr;
        return true;
    }
    bool Factor(float* factor, bool detour = true, int j1 = 0, int j2 = 2, int i1 = 0, int i2 = 2,
                bool reject = false) {
        const ZVPoint q = Centre('q');
        const ZVPoint u = Centre('u');
        return search->SegmentFactor(Key('q'), Key('u'), dbm->GetLetterKeyCount(), reject, true,
                                     false, q, u, i1, i2, q, u, j1, j2, factor, 0, 0, 0, 0, detour);
    }
};

TEST_F(SegmentTest, AStraightStretchKeepsTheFactorAndADoubleDetourQuadruplesIt) {
    if (!Lay(1.0)) {
        GTEST_SKIP() << "no keyboard fixtures";
    }
    float factor = 0.0f;
    ASSERT_TRUE(Factor(&factor));
    EXPECT_NEAR(factor, 1.0f, 1e-5);

    ASSERT_TRUE(Lay(2.0));
    ASSERT_TRUE(Factor(&factor));
    EXPECT_NEAR(factor, 4.0f, 1e-3);
    // Without the detour check the detour is not charged.
    ASSERT_TRUE(Factor(&factor, false));
    EXPECT_NEAR(factor, 1.0f, 1e-5);
}

TEST_F(SegmentTest, CollapsedOrBackwardSegmentsAreRefused) {
    if (!Lay(1.0)) {
        GTEST_SKIP() << "no keyboard fixtures";
    }
    float factor = 0.0f;
    EXPECT_FALSE(Factor(&factor, true, 1, 1, 1, 1, /*reject*/ true));
    EXPECT_TRUE(Factor(&factor, true, 1, 1, 1, 1, /*reject*/ false));
    EXPECT_FALSE(Factor(&factor, true, 2, 0, 2, 0));
    // A key that is no letter key needs no test.
    const ZVPoint q = Centre('q');
    EXPECT_TRUE(search->SegmentFactor(dbm->GetLetterKeyCount(), Key('u'), 0, false, true, false, q,
                                      q, 2, 0, q, q, 2, 0, &factor, 0, 0, 0, 0, true));
    EXPECT_EQ(factor, 1.0f);
}

// The direction test between two key centres, the trace running from p1 to p2.
class DirectionTest : public PathMeasuresTest {
protected:
    bool Test(char a, char b, const ZVPoint& p1, const ZVPoint& p2, float* factor,
              float* weight = nullptr, bool detour = false) {
        float unused = 0.0f;
        return search->TestKeyDirection(Key(a), Key(b), dbm->GetLetterKeyCount(), false, false, p1,
                                        p2, 0, 2, factor, weight != nullptr ? weight : &unused, 0,
                                        0, 0, 0, detour);
    }
    // The point at a turn of the direction from a to b such that the direction difference to
    // the pair is the largest one not above limit (or the smallest above it).
    ZVPoint Turned(char a, char b, int limit, bool above, int* difference) {
        const ZVPoint from = Centre(a);
        const ZVPoint to = Centre(b);
        ZVVector pair;
        search->GetKeyPairVector(Key(a), Key(b), pair);
        ZVPoint best = to;
        int bestDifference = above ? 10000 : -1;
        for (int step = 0; step <= 1800; ++step) {
            const double angle = step * 3.14159265358979 / 1800.0;
            const ZVPoint p(int(std::lround(from.x + 200 * std::cos(angle))),
                            int(std::lround(from.y + 200 * std::sin(angle))));
            ZVVector trace;
            trace.FromPoints(from, p);
            const int d = pair.DistanceShort(trace);
            if (above ? (d > limit && d < bestDifference) : (d <= limit && d > bestDifference)) {
                bestDifference = d;
                best = p;
            }
        }
        *difference = bestDifference;
        return best;
    }
};

TEST_F(DirectionTest, LimitsFollowTheKeyDistance) {
    ZORVO_NEED_KEYBOARD();
    ZVVector pair;
    search->GetKeyPairVector(Key('q'), Key('w'), pair);
    ASSERT_EQ(pair.length, 24);
    search->GetKeyPairVector(Key('q'), Key('u'), pair);
    ASSERT_EQ(pair.length, 144);
    const struct {
        const char* name;
        char a;
        char b;
        float limit;
        float weight;
    } rows[] = {
        {"a near pair", 'q', 'w', 160.0f, 0.166667f},
        {"a far pair", 'q', 'u', 60.0f, 1.0f},
        // 72 units: a = (72 - 40) / (6 x 40) + 1/6 with W the key height.
        {"between them", 'q', 'r', 160.0f - 100.0f * (32.0f / 240.0f + 0.166667f),
         32.0f / 240.0f + 0.166667f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        float factor = 0.0f;
        float weight = 0.0f;
        EXPECT_TRUE(Test(row.a, row.b, Centre(row.a), Centre(row.b), &factor, &weight));
        EXPECT_FLOAT_EQ(factor, 1.0f);  // F(0) = 1
        EXPECT_NEAR(weight, row.weight, 1e-4);
        int inside = 0;
        int outside = 0;
        const ZVPoint in = Turned(row.a, row.b, int(row.limit), false, &inside);
        const ZVPoint out = Turned(row.a, row.b, int(row.limit), true, &outside);
        ASSERT_GT(inside, 0);
        EXPECT_TRUE(Test(row.a, row.b, Centre(row.a), in, &factor)) << inside;
        EXPECT_FALSE(Test(row.a, row.b, Centre(row.a), out, &factor)) << outside;
    }
}

TEST_F(DirectionTest, TheFactorAtTheLimitAndItsCapInTheKeySets) {
    ZORVO_NEED_KEYBOARD();
    int difference = 0;
    const ZVPoint p = Turned('q', 'w', 160, false, &difference);
    ASSERT_GE(difference, 158);
    float factor = 0.0f;
    ASSERT_TRUE(Test('q', 'w', Centre('q'), p, &factor));
    EXPECT_NEAR(factor, (difference / 27.0f + 4.0f) * 0.25f, 1e-4);
    EXPECT_NEAR(factor, 2.48f, 0.02f);
    // Measured for the key sets of a database with a second section: at most 1.145.
    search->secondSection = true;
    search->startPairMeasuring = 1;
    ASSERT_TRUE(Test('q', 'w', Centre('q'), p, &factor));
    EXPECT_FLOAT_EQ(factor, 1.145f);
    search->secondSection = false;
    search->startPairMeasuring = 0;
}

TEST_F(DirectionTest, APathThreeTimesItsChordTriplesTheFactor) {
    ZORVO_NEED_KEYBOARD();
    const ZVPoint q = Centre('q');
    const ZVPoint u = Centre('u');
    const int32_t chord = int32_t(q.Distance2048(u));
    SetPoints({q, ZVPoint(84, 90), u}, {0, chord, 3 * chord});
    search->forwardWalk = 1;
    float factor = 0.0f;
    ASSERT_TRUE(Test('q', 'u', q, u, &factor, nullptr, /*detour*/ true));
    EXPECT_NEAR(factor, 3.0f, 1e-3);
    // A stretch of at most 36 units is no detour.
    const ZVPoint w = Centre('w');
    SetPoints({q, ZVPoint(24, 60), w}, {0, chord, 3 * chord});
    ASSERT_TRUE(Test('q', 'w', q, w, &factor, nullptr, true));
    EXPECT_NEAR(factor, 1.0f, 1e-5);
}

TEST_F(PathMeasuresTest, TurnsPastARightAngleAreComparedReversed) {
    ZORVO_NEED_KEYBOARD();
    ZVCSearchDB& s = *search;
    SetPoints({Centre('q'), Centre('w')});
    const ZVVector east(ZVVector::kUnitLength, 0);
    const ZVVector west(-ZVVector::kUnitLength, 0);
    int16_t length = 0;
    // The key path turns against R1 as the trace against R2: no mismatch.
    EXPECT_FLOAT_EQ(s.AngleDifference(Key('q'), Key('w'), 0, 1, east, east, &length), 0.0f);
    EXPECT_EQ(length, 24);
    // R1 opposite to the pair: both the pair and the trace are taken reversed.
    EXPECT_FLOAT_EQ(s.AngleDifference(Key('q'), Key('w'), 0, 1, west, west, &length), 0.0f);
    EXPECT_GT(s.AngleDifference(Key('q'), Key('w'), 0, 1, east, west, &length), 200.0f);
}

TEST_F(PathMeasuresTest, DetourFactorInTheWrongWalkOrder) {
    ZORVO_NEED_KEYBOARD();
    ZVCSearchDB& s = *search;
    SetPoints({Centre('q'), Centre('w'), Centre('e')});
    s.forwardWalk = 1;
    const int16_t backwards[3] = {2, 0, 0};
    EXPECT_FLOAT_EQ(s.DetourFactor(backwards, 1, 1, 1.5f), 4.5f);
    EXPECT_FLOAT_EQ(s.DetourFactor(backwards, 1, 1, 1.0f), 7.0f);
    const int16_t outside[3] = {0, 9, 9};
    EXPECT_FLOAT_EQ(s.DetourFactor(outside, 1, 1, 1.5f), 4.5f);
    // A straight trace past keys in a line: no detour, x stays.
    s.letterKey[0] = uint8_t(Key('q'));
    s.letterKey[1] = uint8_t(Key('w'));
    s.letterKey[2] = uint8_t(Key('e'));
    const int16_t straight[3] = {0, 1, 2};
    EXPECT_FLOAT_EQ(s.DetourFactor(straight, 1, 2, 1.5f), 1.5f);
    // Keys off the straight trace: x grows.
    s.letterKey[1] = uint8_t(Key('s'));
    EXPECT_GT(s.DetourFactor(straight, 1, 2, 1.5f), 1.5f);
}

}  // namespace
}  // namespace zorvo::test
