/*
 * Posts events and UI work to the state machine from worker threads, then pumps the fake bridge on
 * the test's own thread and checks what arrives, where it runs and in which order. The fixture
 * starts an engine and turns event delivery on before each test. Each test joins its workers
 * before it pumps or resets, so the queue is complete by then and the expected counts are exact.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "statemachine/EngineEvents.h"
#include "statemachine/StickyKeys.h"
#include "support/engine/StateMachineFixture.h"

namespace {

using zorvo::test::StateMachineAccess;

constexpr int kPerThread = 500;

// Events delivered from other threads wait until the UI thread pumps, then run there in the
// order each thread posted them.
class EngineEventsThreadsTest : public zorvo::test::MachineTest {
protected:
    void SetUp() override {
        Build();
        Machine().Start();
        FakeBridge::SetEventDelivery(true);
    }
    void TearDown() override { StopEngine(); }
};

TEST_F(EngineEventsThreadsTest, PostsFromOtherThreadsRunInOrderWhenPumped) {
    const std::thread::id uiThread = std::this_thread::get_id();
    std::vector<int> values[2];
    int offThread = 0;
    FakeBridge::SetEventHandler([&](const FakeBridge::Event& event) {
        if (event.id != kEventKeyboardHPos) {
            return;
        }
        offThread += std::this_thread::get_id() != uiThread ? 1 : 0;
        // The value carries both the worker and its sequence number: 742 gives 742 / 500 = 1 and
        // 742 % 500 = 242, so it is event 242 of worker 1. The order between the two workers is
        // left open.
        values[event.value / kPerThread].push_back(event.value % kPerThread);
    });
    auto post = [](int worker) {
        for (int i = 0; i < kPerThread; ++i) {
            ZVStateMachine::GetInstance()->PostEvent(kEventKeyboardHPos, worker * kPerThread + i,
                                                     nullptr);
        }
    };
    std::thread first(post, 0);
    std::thread second(post, 1);
    first.join();
    second.join();
    EXPECT_TRUE(values[0].empty() && values[1].empty());  // nothing ran before the pump

    EXPECT_EQ(FakeBridge::PumpEvents(), 2 * kPerThread);
    // The handler refers to this test's locals, so it is removed before a failing ASSERT below can
    // end the test.
    FakeBridge::SetEventHandler(nullptr);
    EXPECT_EQ(offThread, 0);
    for (const std::vector<int>& worker : values) {
        ASSERT_EQ(worker.size(), static_cast<size_t>(kPerThread));
        for (int i = 0; i < kPerThread; ++i) {
            EXPECT_EQ(worker[static_cast<size_t>(i)], i);
        }
    }
}

TEST_F(EngineEventsThreadsTest, WorkPostedFromTheAnalyzerThreadRunsOnTheUiThread) {
    uint8_t states[ZVStickyKeys::kKeyCount] = {};
    states[0] = ZVStickyKeys::kOn;
    ZVStickyKeys::SetStates(states, ZVStickyKeys::kKeyCount);
    std::thread analyzer([] {
        ZVStateMachine::GetInstance()->PostToUiThread(ZVStateMachine::kUiWorkReleaseStickyKey, 0,
                                                      1);
        ZVStateMachine::GetInstance()->PostToUiThread(ZVStateMachine::kUiWorkMarkShiftedTrace, 0,
                                                      0);
    });
    analyzer.join();
    // The key is still on after the join, which shows that the work was queued and did not run on
    // the analyzer thread.
    EXPECT_TRUE(ZVStickyKeys::IsActive(0));
    EXPECT_EQ(FakeBridge::PumpEvents(), 2);
    EXPECT_FALSE(ZVStickyKeys::IsActive(0));
    EXPECT_EQ(StateMachineAccess::ShiftedTrace(), 1);
}

// A queued payload that is never pumped is freed at the reset (the leak check sees it).
TEST_F(EngineEventsThreadsTest, QueuedPayloadsLeftAtTheResetAreFreed) {
    std::thread analyzer([] {
        // The test keeps no pointer to the payload; ownership goes with the post.
        ZVStateMachine::GetInstance()->PostEvent(kEventSearchResult, 0,
                                                 new EngineSearchResult{{1, 2, 3}});
        ZVStateMachine::GetInstance()->PostToUiThread(ZVStateMachine::kUiWorkNotifyLayerListeners,
                                                      0, 0);
    });
    analyzer.join();
    FakeBridge::Reset();
    EXPECT_EQ(FakeBridge::PumpEvents(), 0);
}

}  // namespace
