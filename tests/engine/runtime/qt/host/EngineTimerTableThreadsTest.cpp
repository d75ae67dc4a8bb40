#include "runtime/qt/host/EngineTimerTable.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "runtime/Bridge.h"
#include "support/engine/TestEngine.h"
#include "support/fakes/FakeBridge.h"

namespace {

// Requests from another thread than the state machine's wait for it, as a request re-posted to
// the UI thread does, and the timers fire on the state machine's thread.
class EngineTimerTableThreadsTest : public EngineTest {
protected:
    void SetUp() override { StartEngine(); }
};

TEST_F(EngineTimerTableThreadsTest, ARequestFromAnotherThreadWaitsForTheUiThread) {
    zorvo::EngineTimerTable& table = zorvo::EngineTimerTable::Instance();
    FakeBridge::SetTickMs(1000);
    std::thread analyzer([] {
        StartEngineTimer(4, 50);
        StartEngineTimer(5, 10);
        KillEngineTimer(5);
    });
    analyzer.join();
    EXPECT_FALSE(table.IsRunning(4));

    FakeBridge::SetTickMs(3000);  // the UI thread gets to it later: counted from then
    FakeBridge::AdvanceTimeMs(49);
    EXPECT_TRUE(FakeBridge::TimerExpiries().empty());
    int64_t due = 0;
    ASSERT_TRUE(table.IsRunning(4, &due));
    EXPECT_EQ(due, 3050);
    EXPECT_FALSE(table.IsRunning(5));

    const std::thread::id uiThread = std::this_thread::get_id();
    std::vector<std::thread::id> firedOn;
    std::thread other([&table] { table.Start(6, 0, 0); });
    other.join();
    table.FireDue(3049, 3050, [&firedOn](int /*id*/, int64_t /*due*/) {
        firedOn.push_back(std::this_thread::get_id());
    });
    EXPECT_EQ(firedOn, (std::vector<std::thread::id>{uiThread, uiThread}));
}

}  // namespace
