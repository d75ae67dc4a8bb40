// The settings path changes the speed/accuracy value on one thread while trace searches derive
// their own copies of the parameters on another.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "search/SearchDB.h"
#include "support/fakes/FakeBridge.h"

namespace {

using zorvo::search::SearchParameters;

// Checks that a trace search never works with parameters mixed from two settings. One thread
// cycles the value through four figures while the main thread opens trace scopes, derives, and
// compares the copy with the result worked out beforehand for the value it carries. Any torn copy
// counts as a mismatch.
TEST(SearchParametersThreadsTest, ATraceSearchDerivesFromAWholeSnapshot) {
    FakeBridgeScope bridge;
    ZVBackEndLinks links;
    ZVCSearchDB search(&links);
    links.searchDB = &search;
    const int32_t values[] = {0, 333, 700, 1000};
    // What each value gives, worked out before the threads start.
    std::map<int32_t, SearchParameters> expected;
    for (int32_t value : values) {
        search.SetSpeedAccuracy(value);
        expected[value] = search.parameters;
    }

    std::atomic<bool> done{false};
    std::thread settings([&] {
        for (int round = 0; round < 300; ++round) {
            search.SetSpeedAccuracy(values[round % 4]);
        }
        done.store(true);
    });
    int searches = 0;
    int mismatches = 0;
    // At least 50 searches run even if the settings thread finishes first.
    while (!done.load() || searches < 50) {
        ZVCSearchDB::TraceSearchScope scope(search);
        search.DerivePassParameters();
        const SearchParameters& p = search.GetParameters();
        const auto found = expected.find(p.speedAccuracy);
        if (found == expected.end()) {
            ++mismatches;
        } else {
            const SearchParameters& want = found->second;
            // The fields span levels, limits and derived tables. Mismatches are counted, not
            // asserted, because a fatal assertion would return before the join and destroy a
            // running thread.
            mismatches += p.passLevel[1] != want.passLevel[1] ||
                          p.wordEffortLimit[0] != want.wordEffortLimit[0] ||
                          p.candidateLimit[1] != want.candidateLimit[1] ||
                          p.lastPassLevel != want.lastPassLevel ||
                          p.rowCostLimit != want.rowCostLimit;
        }
        ZVCSearchDB::SpeedAccuracyClass();
        ++searches;
    }
    settings.join();
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
