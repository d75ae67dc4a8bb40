/*
 * Lets four threads ask for the configured colour over and over to check that none of them gets a
 * default or half-read value while another is reading the configuration. Each thread writes to its
 * own slot of a vector sized beforehand, and the slots are compared after the joins.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "runtime/Colors.h"
#include "support/engine/TestEngine.h"

namespace {

constexpr int kThreads = 4;
constexpr int kRounds = 1000;

class ColorsThreadsTest : public EngineTest {
protected:
    ~ColorsThreadsTest() override {
        StopEngine();
        ResetEngineColors();
    }
};

// The analyzer thread asks for colours as the UI thread does; the first request of both reads
// the configuration.
TEST_F(ColorsThreadsTest, ThreadsRacingForTheConfiguredColorAllGetIt) {
    constexpr unsigned int kConfigured = 0xC0A0B0D0u;
    WriteConfig({{52, Int(static_cast<int>(kConfigured))}});
    StartEngine();
    // Cleared after the start, so that the threads begin with no colour kept.
    ResetEngineColors();
    std::vector<unsigned int> seen(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&seen, t] {
            for (int i = 0; i < kRounds; ++i) {
                const unsigned int color = EngineColorToArgb(kConfiguredColorId);
                if (color != kConfigured) {
                    // Keeps the first wrong colour for the failure message.
                    seen[t] = color;
                    return;
                }
            }
            seen[t] = kConfigured;
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(seen[t], kConfigured) << "thread " << t;
    }
}

}  // namespace
