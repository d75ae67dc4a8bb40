#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "runtime/Word.h"
#include "statemachine/StateMachine.h"
#include "support/FakeResets.h"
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

// Candidate words of event 102 go back to the state machine's word pool when the event is never
// handled, whichever way it is dropped.
TEST_F(ThreadTaskTest, ADroppedEventFreesItsPayload) {
    WordPool& pool = *ZVStateMachine::GetInstance()->GetWordPool();
    const struct {
        const char* name;
        std::function<void(WordArray* words)> drop;
    } rows[] = {
        {"cancelled",
         [](WordArray* words) {
             RefPtr<Task> task = new ZvThreadTask(102, 0, words);
             task->Cancel();
         }},
        {"posted to a sink shut down",
         [this](WordArray* words) {
             sink->Shutdown();
             sink->Post(new ZvThreadTask(102, 0, words));
             ASSERT_TRUE(SpinPastPostedEvents());
         }},
        {"released unrun",
         [](WordArray* words) { RefPtr<Task> task = new ZvThreadTask(102, 0, words); }},
        {"without a sink", [](WordArray* words) { DeliverEngineEvent(nullptr, 102, 0, words); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto* words = new WordArray();
        for (int i = 0; i < 3; ++i) {
            words->Append(pool.GetWord());
        }
        const int pooled = pool.GetPooledCount();
        row.drop(words);
        EXPECT_EQ(pool.GetPooledCount(), pooled + 3);
    }
    EXPECT_TRUE(FakeBridge::HandledEvents().empty());
}

// Without a state machine the payload is deleted (the leak check of the address sanitizer build
// sees one that is not).
TEST_F(ThreadTaskTest, WithoutStateMachineOrSinkTheEventIsDropped) {
    DeliverEngineEvent(nullptr, 101, 0, nullptr);
    FakeBridge::StopStateMachine();
    auto* words = new WordArray();
    words->Append(new ZVWord());
    DeliverEngineEvent(sink, 102, 0, words);
    DeliverEngineEvent(sink, 164, 0, new Str(L"Go"));
    EXPECT_TRUE(FakeBridge::HandledEvents().empty());
}

}  // namespace
