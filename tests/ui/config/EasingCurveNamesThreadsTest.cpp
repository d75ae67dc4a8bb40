/*
 * Eight threads wait at a countdown and then fetch the easing curve table at the same moment. Each
 * writes to its own slot of two presized vectors, so the writes need no lock, and the main thread
 * reads the slots only after joining.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ui/config/ConfigValues.h"

namespace {

// Nothing else in this binary touches the table, so these threads make its first use together.
TEST(EasingCurveNamesThreadsTest, ThreadsRacingForTheFirstUseShareOneWholeTable) {
    constexpr int kThreads = 8;
    std::atomic<int> waiting{kThreads};
    std::vector<const ZvEasingCurveNames*> seen(kThreads, nullptr);
    std::vector<int> types(kThreads, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            waiting.fetch_sub(1);
            // Holds every thread until the last has counted itself down. Without it, the first
            // could finish with the table before the others had been created.
            while (waiting.load() > 0) {
                std::this_thread::yield();
            }
            seen[i] = &ZvEasingCurveNames::Instance();
            types[i] = LookupEasingCurve("OutQuint");
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(seen[i], seen[0]);
        EXPECT_EQ(types[i], QEasingCurve::OutQuint);
    }
    EXPECT_EQ(seen[0]->GetNames().size(), ZvEasingCurveNames::kCount);
}

}  // namespace
