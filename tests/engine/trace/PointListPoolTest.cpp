/*
 * Checks how a trace point records its step and bend, how priority numbers become thread
 * priorities, and how point lists circulate. Points are filled into the analyzer's current list,
 * which a swap passes to the search. The list the search held before goes to the pool, where its
 * points and then the emptied list are taken again. A point or list taken from the pool belongs to
 * the taker, so the tests delete what they take.
 */
#include "trace/PointListPool.h"

#include <gtest/gtest.h>

#include <set>

#include "trace/FixedData.h"
#include "trace/IPAnalyzer.h"
#include "trace/SearchHandOff.h"

namespace {

// Building a point with a predecessor writes to both: the new point gets its step, the predecessor
// its bend. A point's ddx, ddy and curvature are therefore settled only once its successor exists.
TEST(ZVFixedData, SetRecordsTheStepAndTheBendOfThePreviousPoint) {
    ZVFixedData first(10, 20, 100, nullptr, 0);
    EXPECT_EQ(first.dx, 0);
    EXPECT_EQ(first.dy, 0);

    // The first point has no step, so its bend is the whole second step: 3 * 3 + 4 * 4 = 25.
    ZVFixedData second(13, 24, 110, &first, 1);
    EXPECT_EQ(second.dx, 3);
    EXPECT_EQ(second.dy, 4);
    EXPECT_EQ(first.ddx, 3);
    EXPECT_EQ(first.ddy, 4);
    EXPECT_EQ(first.curvature, 25);

    // The step is (1, 6) after (3, 4), so the bend is (-2, 2) and the curvature 4 + 4 = 8.
    ZVFixedData third(14, 30, 120, &second, 2);
    EXPECT_EQ(second.ddx, 1 - 3);
    EXPECT_EQ(second.ddy, 6 - 4);
    EXPECT_EQ(second.curvature, 8);
    EXPECT_EQ(third.ddx, 0);
    EXPECT_EQ(third.curvature, 0);
    EXPECT_EQ(third.time, 120u);
    EXPECT_EQ(third.index, 2);
}

TEST(ZVFixedData, ReuseClearsTheOldBendButKeepsThePathLength) {
    ZVFixedData point(5, 5, 1, nullptr, 0);
    point.ddx = 7;
    point.ddy = 7;
    point.curvature = 98;
    // Set leaves this value alone, so a reused point carries its old path length until someone
    // writes a new one.
    point.pathLength = 4096;
    point.Set(1, 2, 3, nullptr, 4);
    EXPECT_EQ(point.ddx, 0);
    EXPECT_EQ(point.ddy, 0);
    EXPECT_EQ(point.curvature, 0);
    EXPECT_EQ(point.pathLength, 4096);
}

TEST(ZVFixedData, ExtremeBendsWrapInsteadOfOverflowing) {
    // Steps of +32767 then -32767 wrap at 16 bits; the squares still fit unsigned.
    ZVFixedData a(0, 0, 0, nullptr, 0);
    ZVFixedData b(32767, 32767, 0, &a, 1);
    ZVFixedData c(-32768, -32768, 0, &b, 2);
    EXPECT_EQ(b.dx, 32767);
    EXPECT_EQ(c.dx, 1);  // -32768 - 32767 wraps to 1
    EXPECT_EQ(b.ddx, static_cast<int16_t>(1 - 32767));
    // The bend is 1 - 32767 = -32766 on both axes. The sum of the squares, 2147221512, stays just
    // below 2^31, so the int product here does not overflow either.
    EXPECT_EQ(b.curvature, 2 * 32766 * 32766);
}

// The range is -2 to 2; the cases -3 and 3 lie one step outside at either end and get the normal
// priority.
TEST(GetThreadPriority, MapsTheEngineRangeAndFallsBackToNormal) {
    struct Case {
        int priority;
        QThread::Priority expected;
    };
    const Case cases[] = {
        {-3, QThread::NormalPriority}, {-2, QThread::IdlePriority}, {-1, QThread::LowPriority},
        {0, QThread::NormalPriority},  {1, QThread::HighPriority},  {2, QThread::HighestPriority},
        {3, QThread::NormalPriority},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetThreadPriority(c.priority), c.expected) << c.priority;
    }
}

// A pool of an analyzer that is never started.
// A word search that only holds the point list it is handed.
class HoldingSearch : public ZVSearchHandOff {
public:
    int16_t SearchTrace(int& /*keyCode*/, WordArray& /*candidates*/) override { return 0; }
};

class PointListPoolTest : public ::testing::Test {
protected:
    // This runs after the analyzer is built, which is early enough because the analyzer looks up
    // searchDB through the links at the swap.
    PointListPoolTest() { links.searchDB = &search; }

    // The order of these members matters: the analyzer takes the address of links, and pool refers
    // into the analyzer. Destruction runs backwards, so the analyzer goes before the links and the
    // search.
    HoldingSearch search;
    ZVBackEndLinks links;
    ZVCIPAnalyzer analyzer{&links};
    PointListPool& pool = analyzer.GetPointListPool();
};

// The list stores the pointers as given, so GiveBack hands over both the list and its points.
PointList* ListOf(std::initializer_list<ZVFixedData*> points) {
    auto* list = new PointList();
    for (ZVFixedData* p : points) {
        list->Append(p);
    }
    return list;
}

TEST_F(PointListPoolTest, PointsComeFromTheLastReturnedListLastFirst) {
    auto* a = new ZVFixedData();
    auto* b = new ZVFixedData();
    auto* c = new ZVFixedData();
    pool.GiveBack(ListOf({a}));
    pool.GiveBack(ListOf({b, c}));
    EXPECT_EQ(pool.TakePoint(), c);
    EXPECT_EQ(pool.TakePoint(), b);
    EXPECT_EQ(pool.TakePoint(), a);
    ZVFixedData* fresh = pool.TakePoint();
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->x, 0);
    EXPECT_EQ(fresh->time, 0u);
    for (ZVFixedData* p : {a, b, c, fresh}) {
        delete p;
    }
}

// The empty list is returned after the one with a point, so TakePoint has to pass over it to reach
// a.
TEST_F(PointListPoolTest, EmptyReturnedListsAreSkippedAndNullIsIgnored) {
    auto* a = new ZVFixedData();
    pool.GiveBack(ListOf({a}));
    pool.GiveBack(ListOf({}));
    pool.GiveBack(nullptr);
    EXPECT_EQ(pool.TakePoint(), a);
    delete a;
}

TEST_F(PointListPoolTest, DrainedListsAreTakenAgainEmpty) {
    auto* a = new ZVFixedData();
    auto* b = new ZVFixedData();
    PointList* first = ListOf({a});
    pool.GiveBack(first);
    pool.GiveBack(ListOf({b}));
    EXPECT_EQ(pool.TakePoint(), b);  // drains the second list
    EXPECT_EQ(pool.TakePoint(), a);  // the drained second list goes to the empty lists
    PointList* again = pool.TakeList();
    // The first list has given its last point, but no later TakePoint has moved it to the empty
    // lists. It stays with the pool, so the test must not delete it.
    EXPECT_NE(again, first);
    EXPECT_EQ(again->GetCount(), 0);
    // Only one list was empty and it is already taken, so this one is newly made with the default
    // capacity.
    PointList* fresh = pool.TakeList();
    EXPECT_NE(fresh, again);
    EXPECT_EQ(fresh->GetCapacity(), PointList::kDefaultCapacity);
    delete again;
    delete fresh;
    delete a;
    delete b;
}

// Points sit in three places here: the analyzer's current list, a full returned list and a list
// being drained. Clear has to reach them all, and it leaves the current list null, not empty.
TEST_F(PointListPoolTest, ClearDeletesEveryListAndPointAndTheCurrentList) {
    analyzer.ResetTrace();
    ASSERT_NE(analyzer.GetCurrentPointList(), nullptr);
    analyzer.GetCurrentPointList()->Append(new ZVFixedData());
    pool.GiveBack(ListOf({new ZVFixedData(), new ZVFixedData()}));
    pool.GiveBack(ListOf({new ZVFixedData()}));
    delete pool.TakePoint();  // leaves a draining list
    pool.Clear();
    EXPECT_EQ(analyzer.GetCurrentPointList(), nullptr);
    // Nothing is left to hand out; the leak checker sees that nothing was lost.
    ZVFixedData* fresh = pool.TakePoint();
    delete fresh;
}

// An empty current list is kept, so repeated resets do not send lists through the pool. One with
// points is replaced, because its points must become available again.
TEST_F(PointListPoolTest, ResetTraceKeepsAnEmptyListAndRecyclesAFullOne) {
    analyzer.ResetTrace();
    PointList* first = analyzer.GetCurrentPointList();
    analyzer.ResetTrace();
    EXPECT_EQ(analyzer.GetCurrentPointList(), first);

    auto* p = new ZVFixedData();
    first->Append(p);
    analyzer.ResetTrace();
    EXPECT_NE(analyzer.GetCurrentPointList(), first);
    EXPECT_EQ(analyzer.GetCurrentPointList()->GetCount(), 0);
    EXPECT_EQ(pool.TakePoint(), p);  // the full list went back to the pool
    delete p;
}

TEST_F(PointListPoolTest, SwapHandsTheTraceToTheSearchAndTakesItsOldListBack) {
    analyzer.ResetTrace();
    PointList* trace = analyzer.GetCurrentPointList();
    auto* p = new ZVFixedData();
    trace->Append(p);

    // This is a reference to the search's own pointer, so it shows each swap without being read
    // again.
    PointList*& held = search.HeldPointList();
    PointList* next = analyzer.SwapPointList();
    EXPECT_EQ(held, trace);
    EXPECT_EQ(next, analyzer.GetCurrentPointList());
    EXPECT_NE(next, trace);
    EXPECT_EQ(search.GetPointCount(), 1);

    // At the next search the finished list goes back with its point.
    analyzer.SwapPointList();
    // The search now holds the empty second list, and the first has travelled from the analyzer
    // through the search to the pool.
    EXPECT_EQ(held, next);
    EXPECT_EQ(pool.TakePoint(), p);
    delete p;
}

// With nobody to take the list, the swap returns the current one unchanged and no points are lost.
TEST_F(PointListPoolTest, WithoutASearchTheSwapKeepsTheTrace) {
    analyzer.ResetTrace();
    PointList* trace = analyzer.GetCurrentPointList();
    links.searchDB = nullptr;
    EXPECT_EQ(analyzer.SwapPointList(), trace);
    EXPECT_EQ(analyzer.GetCurrentPointList(), trace);
}

}  // namespace
