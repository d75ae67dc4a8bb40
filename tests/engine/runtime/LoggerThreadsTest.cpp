#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "runtime/Logger.h"
#include "support/fakes/FakeBridge.h"
#include "support/fakes/FakeEngineServices.h"

namespace {

// The UI thread records while the analyzer thread folds its own repeats; both go through the
// one block.
TEST(ZVLoggerThreads, RecordingAndFoldingFromTwoThreads) {
    FakeBridgeScope fakes;
    FakeBridge::StartStateMachine();
    FakeBridge::SetOSPresent(true);
    ZVLogger::Reset();

    constexpr int kEntries = 2000;
    std::thread analyzer([] {
        FakeBridge::SetThreadIndex(1);
        for (int i = 0; i < kEntries; ++i) {
            ZVLogger::Trace(7, 1, 0);
            ZVLogger::Trace(7, 2, 0);
            ZVLogger::FoldRepeats(2);
        }
    });
    FakeBridge::SetThreadIndex(0);
    for (int i = 0; i < kEntries; ++i) {
        ZVLogger::Trace(6, static_cast<unsigned>(i % 1000), 0);
        ZVLogger::FoldRepeats(3);
    }
    analyzer.join();

    ZVLogger::Dump(1);
    std::string dump = FakeBridge::LogText();
    // The UI ring holds its last 300 entries; how much of the analyzer's folds depends on how the
    // threads interleaved.
    size_t uiEntries = 0;
    for (size_t at = dump.find(":0 ()"); at != std::string::npos; at = dump.find(":0 ()", at + 1)) {
        ++uiEntries;
    }
    EXPECT_EQ(uiEntries, 300u);
    EXPECT_NE(dump.find(":2:1 ()"), std::string::npos);
    EXPECT_NE(dump.find(" LAST TRACE at "), std::string::npos);
    ZVLogger::Reset();
}

}  // namespace
