#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/FakeResets.h"
#include "support/fakes/FakeEngineServices.h"
#include "support/ui/EventLoop.h"
#include "ui/runtime/TimerManager.h"

namespace {

using zorvo::SpinPastDueTimers;
using zorvo::SpinPastPostedEvents;
using zorvo::SpinUntil;

class TimerManagerThreadsTest : public testing::Test {
protected:
    TimerManagerThreadsTest() {
        FakeBridge::SetOSPresent(true);
        FakeBridge::StartStateMachine();
    }
    FakeBridgeScope fakes;
    RefPtr<MessageSink> sink = new MessageSink();
    RefPtr<TimerManager> timers = new TimerManager(sink);
};

// A request from another thread takes effect when the UI thread reaches it: a kill that the UI
// thread makes first does not stop the start that comes after it.
TEST_F(TimerManagerThreadsTest, AnEngineThreadStartOvertakenByAUiKillStillRuns) {
    std::thread engine([this] {
        RefPtr<TimerManager> held = timers;  // as the bridge takes it
        held->StartTimer(3, 0);
    });
    engine.join();
    timers->KillTimer(3);
    ASSERT_TRUE(SpinUntil([] { return FakeBridge::TimerExpiries() == std::vector<int>{3}; }));
}

TEST_F(TimerManagerThreadsTest, RequestsOfOneThreadKeepTheirOrder) {
    std::thread engine([this] {
        timers->StartTimer(4, 0);
        timers->KillTimer(4);
        timers->StartTimer(8, 0);
    });
    engine.join();
    ASSERT_TRUE(SpinPastPostedEvents());
    ASSERT_TRUE(SpinPastDueTimers());
    EXPECT_EQ(FakeBridge::TimerExpiries(), std::vector<int>{8});
}

}  // namespace
