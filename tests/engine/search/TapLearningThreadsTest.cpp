// The learning moves the tolerance on the UI thread while trace searches read it on the analyzer
// thread: each search reads the value of its own snapshot, whole and within the bounds.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "search/SearchDB.h"
#include "support/fakes/FakeBridge.h"

namespace {

TEST(TapLearningThreadsTest, ATraceSearchReadsTheToleranceOfItsSnapshot) {
    FakeBridgeScope bridge;
    ZVBackEndLinks links;
    ZVCSearchDB search(&links);
    links.searchDB = &search;

    std::atomic<bool> done{false};
    std::thread learning([&] {
        for (int round = 0; round < 400; ++round) {
            search.MoveTraceTolerance(round % 40 < 20);
        }
        done.store(true);
    });
    int searches = 0;
    int faults = 0;
    while (!done.load() || searches < 50) {
        ZVCSearchDB::TraceSearchScope scope(search);
        const float first = search.GetParameters().traceTolerance;
        const uint16_t saved = search.GetParameters().freqRangeRatio;
        std::this_thread::yield();
        // The snapshot does not move under a search, and its thousandths belong to it.
        faults += search.GetParameters().traceTolerance != first;
        faults += first < 7.0f || first > 15.0f;
        faults += saved != 11000 && saved != uint16_t(first * 1000.0f);
        ++searches;
    }
    learning.join();
    EXPECT_EQ(faults, 0);
    EXPECT_GE(search.GetTraceTolerance(), 7.0f);
}

}  // namespace
