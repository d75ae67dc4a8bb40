/*
 * Exercises the trace table's row store and the search hand-off's lookups, on a table, analyzer
 * and search built anew for each test. Two tests append acquired rows straight to the locked array
 * instead of calling InsertRow, so indexes and runs hold exactly the values set and nothing
 * merges. Rows come from AcquireRow and go back through ReleaseRow, which fills a bounded pool
 * while the analyzer runs and deletes them once it is stopped. The other tests cover double rows,
 * key-row boundaries, nearest keys and distances along the trace.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/trace/IPTableFixture.h"

namespace zorvo::test {
namespace {

using IPTableRowsTest = IPTableTest;

// Thirteen rows and 221 match records are one more than each pool holds, so the last release of
// each series must delete instead of store. The allocated count includes rows waiting in the pool,
// so only that deletion lowers it.
TEST_F(IPTableRowsTest, TheSparePoolKeepsTwelveRowsAndTwoHundredTwentyMatchRecords) {
    std::vector<ZVCIPTableRow*> rows;
    for (int i = 0; i < 13; ++i) {
        rows.push_back(table->AcquireRow(ZVPoint(i, i), Turn, i, 0, i, i, 1));
    }
    EXPECT_EQ(table->GetAllocatedRows(), 13);
    for (ZVCIPTableRow* row : rows) {
        table->ReleaseRow(row);
    }
    EXPECT_EQ(table->GetSpareRowCount(), ZVCIPTable::kSpareRowLimit);
    EXPECT_EQ(table->GetAllocatedRows(), 12);  // the 13th was deleted

    // A pooled row comes back reset.
    rows[0]->key = 7;
    rows[0]->keyDistance[3] = 99;
    // rows[0] was among the twelve kept, so its old pointer is still valid for the writes above.
    // In the new row, indexes 4 and 9 give midIndex 13 / 2 = 6, and end index 9 gives endX5 = 45.
    ZVCIPTableRow* again = table->AcquireRow(ZVPoint(5, 6), PenUp, 2, 77, 4, 9, 6);
    EXPECT_EQ(table->GetAllocatedRows(), 12);
    EXPECT_EQ(again->key, 255);
    EXPECT_EQ(again->keyDistance[3], 0);
    EXPECT_EQ(again->segmentPoint[3], -1);
    EXPECT_EQ(again->midIndex, 6);
    EXPECT_EQ(again->endX5, 45);
    EXPECT_EQ(again->mergeCount, 1);
    EXPECT_EQ(again->exitRowIndex, -1);
    table->ReleaseRow(again);

    std::vector<ZVCMatchData*> records;
    for (int i = 0; i < 221; ++i) {
        records.push_back(new ZVCMatchData());
    }
    for (ZVCMatchData* record : records) {
        table->ReleaseMatchData(record);
    }
    EXPECT_EQ(table->GetSpareMatchCount(), ZVCIPTable::kSpareMatchLimit);

    // While the analyzer is stopped every released row and record is deleted.
    FakeBridge::SetAnalyzerRunning(false);
    // The pool is full again here. AcquireRow takes a row out without allocating and the release
    // deletes it, so both counts end at 11. The new record never enters the pool, and the taken
    // one leaves it for good: 220 - 1 = 219.
    table->ReleaseRow(table->AcquireRow(ZVPoint(), Turn, 0, 0, 0, 0, 1));
    EXPECT_EQ(table->GetSpareRowCount(), ZVCIPTable::kSpareRowLimit - 1);
    EXPECT_EQ(table->GetAllocatedRows(), 11);
    table->ReleaseMatchData(new ZVCMatchData());
    table->ReleaseMatchData(table->TakeMatchData());
    EXPECT_EQ(table->GetSpareMatchCount(), ZVCIPTable::kSpareMatchLimit - 1);
}

TEST_F(IPTableRowsTest, ClearEmptiesTheSearchMatchListsIntoThePool) {
    search->matchLists[0][3].Append(new ZVCMatchData());
    search->matchLists[1][54].Append(new ZVCMatchData());
    search->matchLists[1][54].Append(new ZVCMatchData());
    table->Clear();
    EXPECT_EQ(search->matchLists[0][3].GetCount(), 0);
    EXPECT_EQ(search->matchLists[1][54].GetCount(), 0);
    EXPECT_EQ(table->GetSpareMatchCount(), 3);
}

TEST_F(IPTableRowsTest, GetRowClampedOnAnEmptyTableInsertsATap) {
    // The index is passed by reference and comes back as the one really used: 5 becomes 0 for the
    // tap just inserted, and with two rows 9 becomes 1 and -3 becomes 0.
    int i = 5;
    ZVCIPTableRow* row = table->GetRowClamped(i);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(row->m_IPType, Tap);
    EXPECT_EQ(row->point, ZVPoint(0, 0));
    EXPECT_EQ(row->source, 18);
    EXPECT_EQ(table->GetIPTableSize(), 1);

    table->Lock().Append(table->AcquireRow(ZVPoint(1, 1), Turn, 1, 0, 1, 1, 1));
    table->Unlock();
    i = 9;
    EXPECT_EQ(table->GetRowClamped(i)->m_IPType, Turn);
    EXPECT_EQ(i, 1);
    i = -3;
    EXPECT_EQ(table->GetRowClamped(i), row);
    EXPECT_EQ(i, 0);
}

// Rows 0..5 put straight into the table; row 3 goes.
TEST_F(IPTableRowsTest, RemoveRowRenumbersIndexesRunsExitIndexesAndMemberRanges) {
    // The reference stays bound to the table's own array after Unlock, so rows[i] shows the
    // current order after each removal.
    Array<ZVCIPTableRow*>& rows = table->Lock();
    for (int i = 0; i < 6; ++i) {
        rows.Append(table->AcquireRow(ZVPoint(10 * i, 20), i == 0 ? PenDown : Turn, i, 0, 4 * i,
                                      4 * i + 1, 1));
    }
    table->Unlock();
    rows[1]->forwardMultipleCount = 2;     // covers rows 2 and 3
    rows[0]->forwardMultipleCount = 1;     // ends before row 3
    rows[4]->m_BackwardMultipleCount = 1;  // its run starts at row 3
    rows[5]->m_BackwardMultipleCount = 3;  // covers row 3
    rows[4]->exitRowIndex = 2;
    rows[5]->exitRowIndex = 4;

    // Double 1 has rows 2..4, double 2 has row 5.
    ZVCIPTableRow* first = table->AcquireRow(ZVPoint(20, 20), DoubleLetter, 1, 0, 8, 17, 3);
    ZVCIPTableRow* second = table->AcquireRow(ZVPoint(50, 20), DoubleLetter, 2, 0, 20, 21, 3);
    ASSERT_EQ(table->AddDoubleRow(first), 0);
    ASSERT_EQ(table->AddDoubleRow(second), 0);
    for (int i = 2; i <= 4; ++i) {
        rows[i]->groupId = 1;
    }
    first->firstMember = 2;
    first->lastMember = 4;
    first->memberCount = 3;
    rows[5]->groupId = 2;
    second->firstMember = second->lastMember = 5;
    second->memberCount = 1;

    ZVCIPTableRow* removed = rows[3];
    table->RemoveRow(removed, true, 0);
    ASSERT_EQ(table->GetIPTableSize(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rows[i]->m_IPIndex, i);
    }
    // Only a run that reaches over index 3 shrinks: row 1 covered rows 2 and 3, while row 0
    // covered just row 1.
    EXPECT_EQ(rows[1]->forwardMultipleCount, 1);
    EXPECT_EQ(rows[0]->forwardMultipleCount, 1);
    EXPECT_EQ(rows[3]->m_BackwardMultipleCount, 0);  // the former row 4
    EXPECT_EQ(rows[4]->m_BackwardMultipleCount, 2);
    EXPECT_EQ(rows[3]->exitRowIndex, 2);  // below the removed index: kept
    EXPECT_EQ(rows[4]->exitRowIndex, 3);
    // Double 1 loses a middle member, so only its end moves. Double 2 loses none, but its one
    // member slid from 5 to 4 and both ends must follow.
    EXPECT_EQ(first->firstMember, 2);
    EXPECT_EQ(first->lastMember, 3);
    EXPECT_EQ(first->memberCount, 2);
    EXPECT_EQ(second->firstMember, 4);
    EXPECT_EQ(second->lastMember, 4);
    EXPECT_EQ(table->GetSpareRowCount(), 1);  // the removed row went to the pool

    // The only member of a double goes: its range resets.
    table->RemoveRow(rows[4], true, 0);
    EXPECT_EQ(second->memberCount, 0);
    EXPECT_EQ(second->firstMember, -1);
    EXPECT_EQ(second->lastMember, -1);
    EXPECT_EQ(second->gestureIn, -1);
    EXPECT_EQ(second->gestureOut, -1);
    EXPECT_TRUE(FakeBridge::Assertions().empty());

    // A row that is not where its index says is reported, then removed where it is.
    rows[1]->m_IPIndex = 3;
    // Index 3 is in range but holds another row, so going by the index alone would remove the
    // wrong one.
    table->RemoveRow(rows[1], true, 0);
    ASSERT_EQ(FakeBridge::Assertions().size(), 1u);
    EXPECT_EQ(FakeBridge::Assertions()[0].expression, "ipData == pIPTable->getat(delIndex)");
    EXPECT_EQ(table->GetIPTableSize(), 3);
}

TEST_F(IPTableRowsTest, AddDoubleRowIsRefusedInAnExitGapWhoseEntryHasCome) {
    // The corners fall on points 0, 10, 12 and 24. The exit is point 10 at y = -20, and the entry
    // is point 23, back inside at y = 25.
    const std::vector<int> at = analyzer->AddPath({{60, 30}, {60, -20}, {62, -30}, {64, 30}}, 5);
    ASSERT_EQ(Insert(PenDown, 0), 0);
    ASSERT_EQ(Insert(Exit, at[1]), 0);
    // While the trace is still outside, a double over the exit is accepted.
    ZVCIPTableRow* outside =
        table->AcquireRow(ZVPoint(60, 0), DoubleLetter, 0, 0, at[1] - 1, at[1] + 1, 3);
    EXPECT_EQ(table->AddDoubleRow(outside), 0);
    EXPECT_EQ(outside->m_IPIndex, 1);
    EXPECT_EQ(outside->groupId, 1);
    ASSERT_EQ(Insert(Entry, at[3] - 1), 0);
    EXPECT_EQ(table->GetExitGaps().count, 1);
    EXPECT_GE(table->GetExitGaps().entryX[0], 1);

    // Points 8 to 12 lie around the same exit as the accepted double; the difference is that the
    // entry has now come. A refused row stays with the caller, so the test releases it itself, and
    // it uses up no group number.
    ZVCIPTableRow* inside =
        table->AcquireRow(ZVPoint(60, 0), DoubleLetter, 0, 0, at[1] - 2, at[1] + 2, 3);
    EXPECT_EQ(table->AddDoubleRow(inside), -1);
    EXPECT_EQ(table->GetDoubleCount(), 1);
    // A double before the exit is not in the gap.
    ZVCIPTableRow* before = table->AcquireRow(ZVPoint(60, 30), DoubleLetter, 0, 0, 0, 2, 3);
    EXPECT_EQ(table->AddDoubleRow(before), 0);
    EXPECT_EQ(before->groupId, 2);
    table->ReleaseRow(inside);
}

TEST_F(IPTableRowsTest, IsNearKeyRowNeedsTheSlackAcrossARowBoundary) {
    // Boundaries of the English keyboard: 40, 80, 120 and 160 + 24.
    ASSERT_EQ(table->GetRowBoundaryCount(), 4);
    EXPECT_EQ(table->GetRowBoundary(0), 40);
    EXPECT_EQ(table->GetRowBoundary(3), 184);
    // The slack is measured from the boundary between the values, not from one value to the other.
    // With boundary 40 and slack 10, 31 is 9 away and 50 is exactly 10 away, so both are near; 29
    // and 51 are 11 away.
    const struct {
        const char* name;
        int y;
        int y2;
        int slack;
        int near;
    } cases[] = {
        {"same row", 10, 35, 0, 1},
        {"rows 1 and 2, far from the boundary", 20, 60, 10, 0},
        {"upper value within the slack", 31, 60, 10, 1},
        {"upper value just outside", 29, 60, 10, 0},
        {"lower value within the slack", 20, 50, 10, 1},
        {"lower value just outside", 20, 51, 10, 0},
        {"either order", 50, 20, 10, 1},
        {"two rows apart", 39, 81, 10, 0},
        {"upper value within the slack of the moved last boundary", 175, 190, 10, 1},
        {"a value below every boundary is never within the slack", 170, 185, 10, 0},
        {"below against the row above the last", 119, 190, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int16_t y = int16_t(c.y);
        EXPECT_EQ(table->IsNearKeyRow(y, int16_t(c.y2), c.slack, false), c.near);
        EXPECT_EQ(y, c.y);
    }
    int16_t y = 31;
    // With the last argument true, the first value is moved across the boundary it is near, from
    // 31 past 40 to 45.
    ASSERT_EQ(table->IsNearKeyRow(y, 60, 10, true), 1);
    EXPECT_EQ(y, 45);
}

TEST_F(IPTableRowsTest, FindNearestKeyIsTheClosestCentre) {
    EXPECT_EQ(table->FindNearestKey(Centre(kS)), kS);
    EXPECT_EQ(table->FindNearestKey(ZVPoint(1, 1)), kQ);
    EXPECT_EQ(table->FindNearestKey(ZVPoint(59, 27)), kE);
}

TEST_F(IPTableRowsTest, TheSearchHandOffMeasuresItsPointList) {
    // 0, 10, 20 ... along x: the cumulative lengths are whole multiples of 2048.
    for (int x = 0; x <= 90; x += 10) {
        analyzer->AddPoint(x, 50);
    }
    analyzer->SwapPointList();
    ASSERT_EQ(search->GetPointCount(), 10);
    const struct {
        int i;
        int j;
        uint16_t scaled;
    } cases[] = {{0, 0, 0}, {2, 9, 70}, {9, 2, 70}, {0, 40, 90}, {-5, 1, 10}};
    // The order of the indexes does not matter, and they are clamped to the list: 40 is taken as
    // 9, giving 90, and -5 as 0, giving 10.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.i << ".." << c.j);
        EXPECT_EQ(search->ScaledDistance(c.i, c.j), c.scaled);
    }
    EXPECT_EQ(search->PathLength8(0, 1), 80);
    EXPECT_EQ(search->CopyPoint(3).x, 30);
    // Reads of a single point are not clamped: one past the end gives a default point, and -1
    // gives curvature 0.
    EXPECT_EQ(search->CopyPoint(10), ZVFixedData());
    EXPECT_EQ(search->GetPointCurvature(-1), 0);

    // The rounding of whole units: 1023/2048 is 0, 1024/2048 is 1.
    PointList*& held = search->HeldPointList();
    (*held)[1]->pathLength = 1023;
    EXPECT_EQ(search->ScaledDistance(0, 1), 0);
    (*held)[1]->pathLength = 1024;
    EXPECT_EQ(search->ScaledDistance(1, 0), 1);
}

TEST_F(IPTableRowsTest, FindIPEntryLooksOnlyAtExitAndEntryRows) {
    ZVCIPTableRow* exitRow = table->AcquireRow(ZVPoint(), Exit, 4, 0, 0, 0, 1);
    ZVCIPTableRow* entryRow = table->AcquireRow(ZVPoint(), Entry, 5, 0, 0, 0, 1);
    ZVCIPTableRow* doubleRow = table->AcquireRow(ZVPoint(), DoubleLetter, 4, 0, 0, 0, 1);
    // An exit is found by its own index, but an entry by the index of its exit. So 4 finds either,
    // depending on the type asked for, and the entry's own index 5 finds nothing.
    entryRow->exitRowIndex = 4;
    search->exitRows.Append(exitRow);
    search->exitRows.Append(entryRow);
    search->exitRows.Append(doubleRow);
    EXPECT_EQ(search->FindIPEntry(4, Exit), exitRow);
    EXPECT_EQ(search->FindIPEntry(4, Entry), entryRow);
    EXPECT_EQ(search->FindIPEntry(5, Entry), nullptr);
    EXPECT_EQ(search->FindIPEntry(4, DoubleLetter), nullptr);
    // Emptied before the rows are released, so the list keeps no pointer to a row that is back in
    // the pool.
    search->exitRows.Clear();
    EXPECT_EQ(search->FindIPEntry(4, Exit), nullptr);
    for (ZVCIPTableRow* row : {exitRow, entryRow, doubleRow}) {
        table->ReleaseRow(row);
    }
}

}  // namespace
}  // namespace zorvo::test
