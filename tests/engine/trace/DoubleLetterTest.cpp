#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/trace/AnalysisFixture.h"

namespace zorvo::test {
namespace {

class DoubleLetterTest : public AnalysisTest {
protected:
    // A trace from a through a loop on g (or high above it) to l: the loop's diameter in units.
    SyntheticTrace LoopOnG(double diameter, double turns = 1, bool above = false) {
        const ZVPoint g = CentreOf('g');
        const int top = (above ? kAboveY : g.y) - int(diameter / 2);
        return SyntheticTrace(CentreOf('a'), 0.3, 10)
            .LineTo(ZVPoint(g.x, top))
            .Loop(diameter / 2, turns)
            .LineTo(CentreOf('l'));
    }
    static constexpr int kAboveY = -35;
    static int Count(const std::vector<ZVCIPTableRow>& rows, int type) {
        return int(std::count_if(rows.begin(), rows.end(),
                                 [type](const ZVCIPTableRow& r) { return r.m_IPType == type; }));
    }
};

TEST_F(DoubleLetterTest, AKeySizedCircleMidTraceGivesOneDoubleLetterRowWithMembers) {
    const double diameter = GetKeyboardBounds().keyHeight8 * 0.8;
    Run(LoopOnG(diameter));
    ASSERT_EQ(search->searches, 1);
    const std::vector<ZVCIPTableRow> rows = search->beforePrepare;
    ASSERT_EQ(search->handedDoubles.size(), 1u) << Dump(rows);
    const ZVCIPTableRow& dbl = search->handedDoubles[0];
    EXPECT_EQ(dbl.m_IPType, DoubleLetter);
    EXPECT_LE(dbl.point.Distance(CentreOf('g')), diameter / 2) << Dump({dbl});
    // The row brackets the loop's points: they lie within the diameter of its centre.
    const std::vector<ZVFixedData>& points = search->points;
    ASSERT_LT(dbl.endIndex, int(points.size()));
    EXPECT_GE(dbl.endIndex - dbl.startIndex, 6);
    for (int i = dbl.startIndex; i <= dbl.endIndex; ++i) {
        EXPECT_LE(ZVPoint(points[i]).Distance(dbl.point), diameter) << i;
    }
    EXPECT_GT(ZVPoint(points[dbl.startIndex - 4]).Distance(dbl.point), diameter / 2);
    EXPECT_GT(ZVPoint(points[dbl.endIndex + 4]).Distance(dbl.point), diameter / 2);
    // {aspect, quality}: a round loop.
    EXPECT_GT(dbl.gestureValues[0], 0.7f);
    EXPECT_GT(dbl.gestureValues[1], 0.5f);
    EXPECT_LE(dbl.gestureValues[1], 1.0f);
    EXPECT_EQ(dbl.doubleVariant, 1);
    // Completed: at least two member rows of its group.
    int members = 0;
    for (const ZVCIPTableRow& row : rows) {
        members += std::abs(row.groupId) == dbl.groupId ? 1 : 0;
    }
    EXPECT_GE(members, 2) << Dump(rows);
    EXPECT_FALSE(search->doubleSeen);
}

TEST_F(DoubleLetterTest, ScrubbingAlongOneAxisMakesNoDoubleLetter) {
    const ZVPoint g = CentreOf('g');
    SyntheticTrace trace(CentreOf('a'), 0.3, 10);
    trace.LineTo(ZVPoint(g.x, g.y - 6));
    // Left and right over g, drifting down a unit a stroke so that both steps stay nonzero.
    for (int i = 0; i < 8; ++i) {
        trace.LineTo(ZVPoint(g.x + (i % 2 == 0 ? 8 : -8), g.y - 6 + i + 1));
    }
    trace.LineTo(CentreOf('l'));
    Run(trace);
    ASSERT_EQ(search->searches, 1);
    EXPECT_TRUE(search->handedDoubles.empty()) << Dump(search->handedDoubles);
    EXPECT_EQ(Count(search->beforePrepare, DoubleMember), 0);
}

TEST_F(DoubleLetterTest, ACircleAboveTheKeysSetsKeyState2AndDoubleSeenWithoutARow) {
    const double diameter = GetKeyboardBounds().keyHeight8 * 0.8;
    Run(LoopOnG(diameter, 1, true));
    ASSERT_EQ(search->searches, 1);
    EXPECT_TRUE(search->handedDoubles.empty()) << Dump(search->handedDoubles);
    EXPECT_TRUE(search->doubleSeen);
    bool two = false;
    for (const RecordingHost::Call& call : host->CallsTo("SetAutoCapsState")) {
        two = two || call.value == 2;
    }
    EXPECT_TRUE(two);
}

TEST_F(DoubleLetterTest, LongCirclingCompactsTheTurnsAndMarksTheFirstRow) {
    const double diameter = GetKeyboardBounds().keyHeight8 * 0.8;
    Run(LoopOnG(diameter, 1));
    ASSERT_EQ(search->searches, 1);
    EXPECT_EQ(search->beforePrepare.front().analyzerMark, 0) << "one loop: four turns";

    Run(LoopOnG(diameter, 3));
    ASSERT_EQ(search->searches, 2);
    ASSERT_EQ(search->beforePrepare.front().m_IPType, PenDown);
    EXPECT_EQ(search->beforePrepare.front().analyzerMark, 1) << Dump(search->beforePrepare);
    EXPECT_EQ(search->handedDoubles.size(), 1u);
}

TEST_F(DoubleLetterTest, AGroupThatCannotBeCompletedIsDroppedAndTheLaterOnesRenumbered) {
    // A scripted trace whose table is full, so that no member row can be added: of three
    // doubles the middle one has no members and goes, and the last one takes its number.
    analyzer->Stop();
    // Rows of points 6 apart, so that turns three points apart lie farther than the distance
    // at which the weaker of two turns goes.
    for (int i = 0; i < 3 * 72; ++i) {
        AnalyzerAccess::AddPoint(*analyzer, 10 + i % 30 * 6, 20 + i / 30 * 20, 1000 + 10 * i);
    }
    auto insert = [&](int type, int at) {
        ZVCIPTableRow* row =
            table->CreateRow(analyzer->CopyPoint(at), type, table->GetIPTableSize(), 1000 + 10 * at,
                             at, at, 1, type != PenDown);
        return table->InsertRow(row);
    };
    ASSERT_EQ(insert(PenDown, 0), 0);
    for (int row = 1; row <= ZVCIPTable::kMaxRows; ++row) {
        ASSERT_EQ(insert(Turn, 3 * row + 3), 0) << row;
    }
    // Doubles over points 10..20, 60..70 and 120..130; the first and last take the turns on
    // them as members.
    auto addDouble = [&](int start, int end, bool withMembers) {
        ZVCIPTableRow* dbl =
            table->CreateRow(analyzer->CopyPoint((start + end) / 2), DoubleLetter,
                             table->GetDoubleCount() + 1, 0, start, end, 17, false);
        ASSERT_EQ(table->AddDoubleRow(dbl), 0);
        if (!withMembers) {
            return;
        }
        Array<ZVCIPTableRow*>& rows = table->Lock();
        for (int i = 0; i < rows.GetCount(); ++i) {
            if (rows[i]->m_IPType == Turn && rows[i]->startIndex > start &&
                rows[i]->endIndex < end) {
                rows[i]->groupId = static_cast<int16_t>(-dbl->groupId);
                table->UpdateDoubleRange(dbl, rows[i]);
            }
        }
        table->Unlock();
    };
    addDouble(10, 20, true);
    addDouble(60, 70, false);
    addDouble(120, 130, true);
    ASSERT_EQ(table->GetDoubleCount(), 3);
    const int lastMembers = table->GetDoubleRow(2)->memberCount;
    ASSERT_GE(lastMembers, 2);

    AnalyzerAccess::CompleteDoubleGroups(*analyzer);
    ASSERT_EQ(table->GetDoubleCount(), 2);
    EXPECT_EQ(table->GetDoubleRow(0)->startIndex, 10);
    const ZVCIPTableRow* last = table->GetDoubleRow(1);
    EXPECT_EQ(last->startIndex, 120);
    EXPECT_EQ(last->groupId, 2);
    int renumbered = 0;
    Array<ZVCIPTableRow*>& rows = table->Lock();
    for (int i = 0; i < rows.GetCount(); ++i) {
        EXPECT_NE(std::abs(rows[i]->groupId), 3) << i;
        renumbered += rows[i]->groupId == 2 ? 1 : 0;
        EXPECT_NE(rows[i]->m_IPType, DoubleMember) << "the full table took no member row";
    }
    table->Unlock();
    EXPECT_EQ(renumbered, lastMembers);
}

}  // namespace
}  // namespace zorvo::test
