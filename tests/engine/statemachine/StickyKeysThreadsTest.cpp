#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "statemachine/StickyKeys.h"
#include "support/engine/StateMachineFixture.h"

namespace {

using zorvo::test::MachineTest;

class CountingListener : public ZVStickyKeys::KeyChangeListener {
public:
    void OnKeyStateChanged() override {
        ++count;
        offThread += std::this_thread::get_id() != uiThread ? 1 : 0;
    }
    std::thread::id uiThread = std::this_thread::get_id();
    int count = 0;
    int offThread = 0;
};

class StickyKeysThreadsTest : public MachineTest {
protected:
    void SetUp() override {
        Build();
        Machine().Start();
        FakeBridge::SetEventDelivery(true);
        ZVStickyKeys::ClearAll();
        ZVStickyKeys::AddListener(&listener);
    }
    void TearDown() override {
        ZVStickyKeys::ClearListeners();
        ZVStickyKeys::ClearAll();
        StopEngine();
    }
    CountingListener listener;
};

// The trace analysis releases shift at a trace's end: the state goes off at once, and the key
// event and the notification follow on the UI thread.
TEST_F(StickyKeysThreadsTest, AReleaseOnAnotherThreadIsSentOnTheUiThread) {
    ZVStickyKeys::Press(0, false);
    listener.count = 0;
    Integration().calls.clear();
    std::thread analyzer([] { ZVStickyKeys::Release(0, true); });
    analyzer.join();
    EXPECT_FALSE(ZVStickyKeys::IsActive(0));
    EXPECT_EQ(Integration().CountOf("SendKeyEvent 16 2"), 0);
    EXPECT_EQ(listener.count, 0);

    FakeBridge::PumpEvents();
    EXPECT_EQ(Integration().CountOf("SendKeyEvent 16 2"), 1);
    EXPECT_EQ(listener.count, 1);
    EXPECT_EQ(listener.offThread, 0);
}

// Presses on the UI thread race releases on another on the same key (the thread build checks
// the states); the notifications all arrive on the UI thread.
TEST_F(StickyKeysThreadsTest, ConcurrentPressesAndReleasesKeepTheStatesWhole) {
    constexpr int kRounds = 2000;
    std::thread analyzer([] {
        for (int i = 0; i < kRounds; ++i) {
            ZVStickyKeys::Release(5, false);
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        ZVStickyKeys::Press(5, false);
    }
    analyzer.join();
    FakeBridge::PumpEvents();
    EXPECT_GE(listener.count, 1);
    EXPECT_EQ(listener.offThread, 0);
}

}  // namespace
