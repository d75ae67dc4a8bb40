/*
 * Checks the queue that carries typed events to the trace analyzer: their order, which of them
 * Dispatch acts on, and who frees a sample at each stage. The queue belongs to an analyzer that is
 * never started, so nothing drains it in the background and the tests push, pop and dispatch on
 * their own thread. A posted sample belongs to the queue until it is popped; after that Dispatch
 * or FreeEventPoint has to release it.
 */
#include "trace/BackEndEventQueue.h"

#include <gtest/gtest.h>

#include "runtime/MouseData.h"
#include "statemachine/StateMachine.h"
#include "support/fakes/FakeBridge.h"
#include "support/fakes/FakeEngineServices.h"
#include "trace/IPAnalyzer.h"

namespace {

class BackEndEventQueueTest : public ::testing::Test {
protected:
    FakeBridgeScope bridge;
    ZVBackEndLinks links;
    ZVCIPAnalyzer analyzer{&links};
    // Declaration order matters: the analyzer keeps a pointer to the links and this reference
    // points into the analyzer, so both must come after what they use.
    BackEndEventQueue& queue = analyzer.GetEventQueue();
};

TEST_F(BackEndEventQueueTest, EventsLeaveInTheOrderTheyCame) {
    for (int type = 2; type < 30; ++type) {
        queue.Push(BackEndEvent(type, nullptr));
    }
    queue.PostWakeUp();
    // Types 2 to 29 make 28 events, and the wake-up is the 29th.
    EXPECT_EQ(queue.GetCount(), 29);
    for (int type = 2; type < 30; ++type) {
        EXPECT_EQ(queue.Pop().type, type);
    }
    BackEndEvent wakeUp = queue.Pop();
    EXPECT_EQ(wakeUp.type, BackEndEvent::kWakeUp);
    EXPECT_EQ(wakeUp.point, nullptr);
    // The 7 is a marker: a failed TryPop must leave the caller's event unchanged.
    BackEndEvent none(7, nullptr);
    EXPECT_FALSE(queue.TryPop(none));
    EXPECT_EQ(none.type, 7);
}

TEST_F(BackEndEventQueueTest, DispatchHandlesOnlySamples) {
    BackEndEvent wakeUp(BackEndEvent::kWakeUp, nullptr);
    BackEndEvent other(7, nullptr);
    EXPECT_EQ(queue.Dispatch(wakeUp), 0);
    EXPECT_EQ(queue.Dispatch(other), 0);

    // The analyzer does not run: the sample is not analysed but still freed into its pool.
    FakeBridge::StartStateMachine();
    BackEndEvent sample(BackEndEvent::kSample, new ZVCMouseData(ZVPoint(3, 4), 500, 1));
    // The result 1 means handled, and the cleared pointer shows that the event no longer refers to
    // the freed sample.
    EXPECT_EQ(queue.Dispatch(sample), 1);
    EXPECT_EQ(sample.point, nullptr);
    MouseDataPool& pool = ZVStateMachine::GetInstance()->GetMouseDataPool();
    EXPECT_EQ(pool.GetFreeCount(MouseDataPool::kAnalyzerPool), 1);
    EXPECT_EQ(pool.GetFreeCount(MouseDataPool::kUiPool), 0);
}

TEST_F(BackEndEventQueueTest, FreeEventPointFreesOnlySamples) {
    BackEndEvent sample(BackEndEvent::kSample, new ZVCMouseData(ZVPoint(3, 4), 500, 0));
    queue.FreeEventPoint(sample);
    EXPECT_EQ(sample.point, nullptr);
    EXPECT_EQ(sample.type, BackEndEvent::kSample);

    // The event carries a real sample under another type, so freeing must go by type and not by a
    // non-null pointer. The test still owns it and deletes it.
    auto* foreign = new ZVCMouseData(ZVPoint(1, 2), 600, 0);
    BackEndEvent other(7, foreign);
    queue.FreeEventPoint(other);
    EXPECT_EQ(other.point, foreign);
    delete foreign;
}

TEST_F(BackEndEventQueueTest, PostPointMarksTheSampleForTheAnalyzerPool) {
    auto* sample = new ZVCMouseData(ZVPoint(3, 4), 500, 0);
    // Starting from 0 proves that the 1 checked below was set by PostPoint.
    sample->poolId = 0;
    analyzer.PostPoint(sample);
    analyzer.PostPoint(nullptr);
    ASSERT_EQ(queue.GetCount(), 1);
    BackEndEvent event = queue.Pop();
    EXPECT_EQ(event.type, BackEndEvent::kSample);
    EXPECT_EQ(event.point, sample);
    EXPECT_EQ(sample->poolId, 1);
    // Once popped, the sample is no longer freed with the queue.
    queue.FreeEventPoint(event);
}

TEST_F(BackEndEventQueueTest, SamplesLeftInTheQueueAreFreedWithIt) {
    // An analyzer that never ran still owns what was posted; the leak checker watches.
    analyzer.PostPoint(new ZVCMouseData(ZVPoint(3, 4), 500, 0));
    analyzer.PostPoint(new ZVCMouseData(ZVPoint(5, 6), 510, 0));
    EXPECT_EQ(queue.GetCount(), 2);
}

}  // namespace
