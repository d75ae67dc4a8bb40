#include <gtest/gtest.h>

#include <vector>

#include "support/fakes/FakeBridge.h"
#include "support/fakes/FakeEngineServices.h"
#include "support/ui/EventLoop.h"
#include "ui/runtime/MessageSink.h"
#include "ui/runtime/ThreadTask.h"

namespace {

using zorvo::SpinPastPostedEvents;

std::vector<int> HandledIds() {
    std::vector<int> ids;
    for (const FakeBridge::Event& event : FakeBridge::HandledEvents()) {
        ids.push_back(event.id);
    }
    return ids;
}

class ThreadTaskTest : public testing::Test {
protected:
    ThreadTaskTest() { FakeBridge::StartStateMachine(); }
    FakeBridgeScope fakes;
    RefPtr<MessageSink> sink = new MessageSink();
};

TEST_F(ThreadTaskTest, TheValuesReachTheStateMachineInOrder) {
    int payload = 0;  // an argument that event 120 passes on, not a payload it owns
    DeliverEngineEvent(sink, 120, 0x00120034, &payload);
    const std::vector<FakeBridge::Event> handled = FakeBridge::HandledEvents();
    ASSERT_EQ(handled.size(), 1u);  // at once, on the sink's thread
    EXPECT_EQ(handled[0].id, 120);
    EXPECT_EQ(handled[0].value, 0x00120034);
    EXPECT_EQ(handled[0].pointer, &payload);
}

// A handler that delivers (the keyboard-shown handler posting 135 and 172) finishes the
// delivered events before it goes on.
TEST_F(ThreadTaskTest, AnEventDeliveredByAHandlerRunsNestedInIt) {
    std::vector<int> seenAfterDelivering;
    FakeBridge::SetEventHandler([&](const FakeBridge::Event& event) {
        if (event.id == 105) {
            DeliverEngineEvent(sink, 135, 0, nullptr);
            DeliverEngineEvent(sink, 172, 0, nullptr);
            seenAfterDelivering = HandledIds();
        }
    });
    DeliverEngineEvent(sink, 105, 1, nullptr);
    EXPECT_EQ(seenAfterDelivering, (std::vector<int>{105, 135, 172}));
}

TEST_F(ThreadTaskTest, ACancelledEventIsNeverHandled) {
    RefPtr<Task> task = new ZvThreadTask(120, 0, nullptr);
    task->Cancel();
    EXPECT_TRUE(FakeBridge::HandledEvents().empty());

    sink->Post(new ZvThreadTask(121, 0, nullptr));
    sink->Shutdown();
    ASSERT_TRUE(SpinPastPostedEvents());
    EXPECT_TRUE(FakeBridge::HandledEvents().empty());
}

TEST_F(ThreadTaskTest, WithoutStateMachineOrSinkTheEventIsDropped) {
    DeliverEngineEvent(nullptr, 101, 0, nullptr);
    FakeBridge::StopStateMachine();
    DeliverEngineEvent(sink, 102, 0, nullptr);
    EXPECT_TRUE(FakeBridge::HandledEvents().empty());
}

}  // namespace
