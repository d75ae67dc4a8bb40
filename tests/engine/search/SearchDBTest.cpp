// The word search object: its construction, the process-wide setters, the time meter and the
// hand-back of words and rows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/search/SearchFixture.h"
#include "runtime/Word.h"
#include "support/fakes/FakeBridge.h"

namespace zorvo::test {
namespace {

using SearchObjectTest = SearchTest;

// Pins the state a search has between its construction and its first refresh: empty lists, default
// limits, costs still at zero and the refresh pending.
TEST_F(SearchObjectTest, AFreshObjectHoldsNothingAndWaitsForItsFirstRefresh) {
    // The settings have to be in place before the search is made, because Start writes them and
    // then starts the engine.
    Start("TrackInputSpeed = 1\n");
    const ZVCSearchDB& s = MakeSearch();
    EXPECT_EQ(s.GetPointCount(), 0);
    EXPECT_EQ(const_cast<ZVCSearchDB&>(s).HeldPointList(), nullptr);
    // Counts cannot be negative, so a sum of zero shows that all three lists are empty.
    EXPECT_EQ(s.rows.GetCount() + s.exitRows.GetCount() + s.doubleRows.GetCount(), 0);
    for (const WordArray& list : s.candidateLists) {
        EXPECT_EQ(list.GetCount(), 0);
    }
    EXPECT_EQ(s.heldCandidate, nullptr);
    EXPECT_EQ(s.parameters.rowCostLimit, 16250.0f);
    EXPECT_EQ(s.parameters.pathCostLimit, 12000.0f);
    EXPECT_TRUE(s.refreshPending);
    EXPECT_FALSE(s.calibrated);
    EXPECT_EQ(s.sameKeyCost + s.nearKeyCost + s.farKeyCost, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.statsCommandWord.GetData()),
                          size_t(s.statsCommandWord.GetLength())),
              "ypcc4");
    EXPECT_EQ(ZVCSearchDB::statsTracking.load(), 1);
    EXPECT_FLOAT_EQ(ZVCSearchDB::ipThresholdFactorNear.load(), 0.65f);
    EXPECT_FLOAT_EQ(ZVCSearchDB::ipThresholdFactorFar.load(), 0.8f);
    EXPECT_EQ(s.dbm, GetDbm());
}

// The complement is 1000 minus the delay, held between 0 and 1000: 400 gives 600, 1200 gives 0 and
// -5 gives 1000. The delay itself is stored unchanged. INT32_MIN is included because the plain
// subtraction would not fit in 32 bits.
TEST(SearchProcessValuesTest, WordChoiceDelayKeepsItsComplementWithinRange) {
    const struct {
        const char* name;
        int32_t delay;
        int32_t complement;
    } rows[] = {
        {"the initial delay", 400, 600},
        {"above 1000", 1200, 0},
        {"negative", -5, 1000},
        {"the lowest value", INT32_MIN, 1000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ZVCSearchDB::SetWordChoiceDelay(row.delay);
        EXPECT_EQ(ZVCSearchDB::wordChoiceDelay.load(), row.delay);
        EXPECT_EQ(ZVCSearchDB::wordChoiceDelayComplement.load(), row.complement);
    }
    // These values are static and outlive the test, and no fixture puts them back.
    ZVCSearchDB::ResetProcessWideValues();
}

// The limits are cut down to whole numbers and belong to the upper class. For 333, eight tenths is
// 266.4, so class 3 starts at 266; four tenths is 133.2, so class 2 starts at 133.
TEST(SearchProcessValuesTest, SpeedAccuracyClassSplitsAtFourAndEightTenthsOfTheDefault) {
    const struct {
        int32_t value;
        int32_t expected;
    } rows[] = {{266, 3}, {265, 2}, {133, 2}, {132, 1}, {1000, 3}, {0, 1}};
    ZVCSearchDB::SetSpeedAccuracyDefault(333);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        ZVCSearchDB::speedAccuracyValue.store(row.value);
        EXPECT_EQ(ZVCSearchDB::SpeedAccuracyClass(), row.expected);
    }
    // A default that would overflow eight times over.
    ZVCSearchDB::SetSpeedAccuracyDefault(INT32_MAX);
    ZVCSearchDB::speedAccuracyValue.store(INT32_MAX);
    EXPECT_EQ(ZVCSearchDB::SpeedAccuracyClass(), 3);
    ZVCSearchDB::ResetProcessWideValues();
    EXPECT_EQ(ZVCSearchDB::speedAccuracyDefault.load(), 333);
    EXPECT_EQ(ZVCSearchDB::speedAccuracyValue.load(), 333);
}

// A step adds the time since the mark, but no more than its cap: 40 ms with a cap of 5 adds 5,
// then 3 ms adds 3 and makes 8, and 19 ms under a cap of 20 brings the total to 27.
TEST_F(SearchObjectTest, TheMeterChargesEachStepAtMostItsCap) {
    Start();
    ZVCSearchDB& s = MakeSearch();
    // The clock is set before the meter starts, so the first step measures from a known time.
    FakeBridge::SetTickMs(5000);
    s.StartPassMeter();
    EXPECT_EQ(s.passEffort, 0u);
    const struct {
        const char* name;
        int64_t advance;
        uint32_t cap;
        uint32_t effort;
    } steps[] = {
        {"40 ms with a cap of 5", 40, 5, 5},
        {"3 ms within the cap", 3, 5, 8},
        {"no time passed", 0, 20, 8},
        {"19 ms with a cap of 20", 19, 20, 27},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        FakeBridge::AdvanceTickMs(step.advance);
        s.MeterStep(step.cap, 0);
        EXPECT_EQ(s.passEffort, step.effort);
        // The mark moves to the current time even when the cap cut the charge. The 35 ms left over
        // from the first step are dropped; otherwise they would be charged to the next one.
        EXPECT_EQ(s.meterMark, s.meterNow);
    }
    // A clock that reads earlier than the mark charges nothing.
    FakeBridge::SetTickMs(100);
    s.MeterStep(20, 0);
    EXPECT_EQ(s.passEffort, 27u);
    // The mark follows the clock back, so later steps are measured from 100 and not from a time
    // still ahead.
    EXPECT_EQ(s.meterMark, 100);
}

// Words of the pool in the candidate lists, the held candidate and the hand-back codes.
TEST_F(SearchObjectTest, ClearedListsHandTheirWordsBackToThePool) {
    Start();
    ZVCSearchDB& s = MakeSearch();
    WordPool& pool = Pool();
    // Two words in each list, so the pool's counts show how many lists were emptied.
    for (int list = 0; list < ZVCSearchDB::kCandidateListCount; ++list) {
        s.candidateLists[list].Append(pool.GetWord());
        s.candidateLists[list].Append(pool.GetWord());
    }
    // A value other than zero, to tell a cleared cache from one left alone.
    for (float& cache : s.thresholdCaches) {
        cache = 5.0f;
    }
    const int pooled = pool.GetPooledCount();
    // With true the penalty list and its cache, index 3, are spared. The four lists before it hand
    // back two words each, which gives the 8 expected below.
    s.ClearCandidateLists(true, 0);
    for (int list = 0; list < ZVCSearchDB::kPenaltyList; ++list) {
        EXPECT_EQ(s.candidateLists[list].GetCount(), 0) << list;
    }
    EXPECT_EQ(s.candidateLists[ZVCSearchDB::kPenaltyList].GetCount(), 2);
    EXPECT_EQ(pool.GetPooledCount(), pooled + 8);
    EXPECT_EQ(s.thresholdCaches[0] + s.thresholdCaches[1] + s.thresholdCaches[2], 0.0f);
    EXPECT_EQ(s.thresholdCaches[3], 5.0f);

    // With the delete flag the pool frees them.
    const int deleted = pool.GetDeletedCount();
    // With false the penalty list goes too. The other lists are already empty, so just its two
    // words are counted as deleted.
    s.ClearCandidateLists(false, 1);
    EXPECT_EQ(s.candidateLists[ZVCSearchDB::kPenaltyList].GetCount(), 0);
    EXPECT_EQ(s.thresholdCaches[3], 0.0f);
    EXPECT_EQ(pool.GetDeletedCount(), deleted + 2);
}

// The word moves out of the list into heldCandidate, and whatever was held before goes back to the
// pool. Of the two words here, the one of kind 3 has its word id replaced on being held, while the
// one of kind 6 keeps its 40.
TEST_F(SearchObjectTest, HoldFirstCandidateTakesTheListsFirstWordAndReleasesTheOldOne) {
    Start();
    ZVCSearchDB& s = MakeSearch();
    WordPool& pool = Pool();
    WordArray list;
    ZVWord* literal = pool.GetWord();
    literal->kind = 3;
    literal->wordId = 12;
    ZVWord* second = pool.GetWord();
    second->kind = 6;
    second->wordId = 40;
    list.Append(literal);
    list.Append(second);

    EXPECT_EQ(s.HoldFirstCandidate(&list), literal);
    EXPECT_EQ(s.heldCandidate, literal);
    EXPECT_EQ(literal->wordId, ZVWordBase::kWordIdKnownTyped);
    ASSERT_EQ(list.GetCount(), 1);

    const int pooled = pool.GetPooledCount();
    EXPECT_EQ(s.HoldFirstCandidate(&list), second);
    EXPECT_EQ(second->wordId, 40);
    EXPECT_EQ(pool.GetPooledCount(), pooled + 1);  // the literal went back
    EXPECT_EQ(list.GetCount(), 0);

    // An empty list still releases the held word. The null list after it finds nothing held, so
    // the pool has gained two words in all, not three.
    EXPECT_EQ(s.HoldFirstCandidate(&list), nullptr);
    EXPECT_EQ(s.HoldFirstCandidate(nullptr), nullptr);
    EXPECT_EQ(s.heldCandidate, nullptr);
    EXPECT_EQ(pool.GetPooledCount(), pooled + 2);
}

// Start is not called, so there is no engine to provide a pool. Three ways of letting go are
// covered: the destructor with a word in a list, the destructor with a held word, and a direct
// release.
TEST_F(SearchObjectTest, WithoutAWordPoolAReleasedWordIsDeleted) {
    ZVCSearchDB s(&links);
    // The sanitizer's leak check holds the test: nobody else frees these.
    s.candidateLists[ZVCSearchDB::kRankedList].Append(new ZVWord());
    s.heldCandidate = new ZVWord();
    s.ReleaseWord(new ZVWord(), 0, 5);
}

// The allocated count tells the two ways apart. Rows given back to the table bring it to 0, while
// rows the search destroys itself leave it at 4, as the table does not see them go.
TEST_F(SearchObjectTest, ClearRowListsReleasesRowsToTheTableOrDestroysThem) {
    Start();
    const struct {
        const char* name;
        bool lock;
        int16_t allocatedAfter;  // the table counts what it frees itself
    } rows[] = {
        {"under the table's lock, to the table", true, 0},
        {"without it, destroyed by the search", false, 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ZVCSearchDB& s = MakeSearch();
        AddTable();
        auto acquire = [&](int type) {
            return table->AcquireRow(ZVPoint(10, 10), type, 0, 1000, 0, 0, 1);
        };
        ZVCIPTableRow* exitRow = acquire(Exit);
        s.rows.Append(acquire(PenDown));
        // The exit row is put into both rows and exitRows. The three lists hold five entries but
        // four distinct rows, and the shared one must be released once.
        s.rows.Append(exitRow);
        s.exitRows.Append(exitRow);
        s.exitRows.Append(acquire(Entry));
        s.doubleRows.Append(acquire(DoubleLetter));
        ASSERT_EQ(table->GetAllocatedRows(), 4);
        s.ClearRowLists(true, row.lock);
        EXPECT_EQ(s.rows.GetCount() + s.exitRows.GetCount() + s.doubleRows.GetCount(), 0);
        EXPECT_EQ(table->GetAllocatedRows(), row.allocatedAfter);
        // The table goes before the search, as in the fixture's teardown, and the next row builds
        // a new pair.
        table.reset();
        search.reset();
    }
}

}  // namespace
}  // namespace zorvo::test
