/*
 * Tests MessageSink with other threads sending and posting while the test thread owns the sink and
 * turns the loop. A Send to a running sink blocks its thread until the owner has run the task, so
 * the test spins before it joins; joining first would leave both waiting. After Shutdown a sent
 * task is cancelled and an engine event is dropped. The last test lets two threads mix tasks and
 * engine events and checks thread, order and count.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/FakeResets.h"
#include "support/fakes/FakeEngineServices.h"
#include "support/ui/EventLoop.h"
#include "support/ui/RecordingTask.h"
#include "ui/runtime/MessageSink.h"
#include "ui/runtime/ThreadTask.h"

namespace {

using zorvo::SpinPastPostedEvents;
using zorvo::SpinUntil;

TEST(MessageSinkThreadsTest, SendReturnsAfterTheTaskRanOnTheOwnerThread) {
    RefPtr<MessageSink> sink = new MessageSink();
    RefPtr<RecordingTask> task = new RecordingTask();
    std::atomic<bool> returned{false};
    // Starts at -1, which no run count can be. It needs no atomic, because the test reads it only
    // after the join.
    int runsSeenBySender = -1;
    std::thread sender([&] {
        EXPECT_FALSE(sink->IsOwnerThread());
        sink->Send(task);
        runsSeenBySender = task->runs;
        returned = true;
    });
    ASSERT_TRUE(SpinUntil([&] { return returned.load(); }));
    sender.join();
    EXPECT_EQ(runsSeenBySender, 1);
    EXPECT_EQ(task->runThread, std::this_thread::get_id());
    EXPECT_EQ(task->cancels, 0);
}

// Once the owner's loop has ended nothing would deliver a sent task: the sender cancels it.
TEST(MessageSinkThreadsTest, SendAfterShutdownCancelsOnTheCallerWithoutALoop) {
    RefPtr<MessageSink> sink = new MessageSink();
    sink->Shutdown();
    RefPtr<RecordingTask> task = new RecordingTask();
    std::thread::id senderId;
    std::thread sender([&] {
        senderId = std::this_thread::get_id();
        sink->Send(task);
    });
    // The join returns only because Send doesn't wait once the sink is shut down. A Send that
    // blocked would hang the test here.
    sender.join();  // no event loop turns here
    EXPECT_EQ(task->runs, 0);
    EXPECT_EQ(task->cancels, 1);
    EXPECT_EQ(task->cancelThread, senderId);
}

TEST(MessageSinkThreadsTest, AnEventPostedAfterShutdownIsDroppedWithItsPointer) {
    FakeBridgeScope fakes;
    FakeBridge::StartStateMachine();
    RefPtr<MessageSink> sink = new MessageSink();
    sink->Shutdown();
    int payload = 7;
    std::thread analyzer([&] { DeliverEngineEvent(sink, 131, 0, &payload); });
    analyzer.join();
    // The loop has to turn before the check: with the event still in the queue, an empty list of
    // handled events would prove nothing.
    ASSERT_TRUE(SpinPastPostedEvents());
    EXPECT_TRUE(FakeBridge::HandledEvents().empty());
    EXPECT_EQ(payload, 7);
}

// --- two engine threads post while the UI thread runs ---

constexpr int kPerThread = 10000;
// Worker 0 delivers events with id 101 and worker 1 with 102, so subtracting this gives the
// worker's index.
constexpr int kFirstEventId = 101;

// Shared by every task: it must be deleted once, by whichever thread lets go of it last.
class OrderProbe : public RefCounted {
public:
    OrderProbe(std::thread::id owner, std::atomic<int>* deaths) : owner(owner), deaths(deaths) {}
    ~OrderProbe() override { deaths->fetch_add(1); }

    // A task of worker value / kPerThread with sequence value % kPerThread ran.
    void Take(int value) { Record(value / kPerThread, value % kPerThread, false); }
    // Tasks arrive here through Take and engine events through the handler. The counters are plain
    // integers and rely on both kinds running on the owner thread, which is the first thing
    // checked.
    void Record(int worker, int sequence, bool event) {
        if (std::this_thread::get_id() != owner) {
            ++offThread;
        }
        // Per worker, each task is followed by the event of the same sequence.
        Expected& next = expected[worker];
        if (sequence != next.sequence || event != next.event) {
            ++outOfOrder;
        }
        // The next expectation follows from what came, not from what was due, so one slip isn't
        // counted again for everything after it. Task 5 is followed by event 5, and event 5 by
        // task 6.
        next = event ? Expected{sequence + 1, false} : Expected{sequence, true};
        ++handled;
    }

    struct Expected {
        int sequence = 0;
        bool event = false;
    };
    Expected expected[2];
    int handled = 0;
    int offThread = 0;
    int outOfOrder = 0;

private:
    std::thread::id owner;
    std::atomic<int>* deaths;
};

TEST(MessageSinkThreadsTest, TwoThreadsPostTasksAndEventsInOrder) {
    FakeBridgeScope fakes;
    FakeBridge::StartStateMachine();
    std::atomic<int> deaths{0};
    RefPtr<MessageSink> sink = new MessageSink();
    RefPtr<OrderProbe> probe = new OrderProbe(std::this_thread::get_id(), &deaths);
    OrderProbe* plainProbe = probe.Get();
    FakeBridge::SetEventHandler([plainProbe](const FakeBridge::Event& event) {
        plainProbe->Record(event.id - kFirstEventId, event.value, true);
    });

    using Take = RefPtrDispatchArg1<RefPtr<OrderProbe>, void, int>;
    auto work = [&](int worker) {
        for (int i = 0; i < kPerThread; ++i) {
            const RefPtr<Take> take = new Take(probe, &OrderProbe::Take);
            // Worker and sequence travel in one integer: worker 1 at step 5 sends 10005, which
            // Take splits into 1 and 5.
            sink->Post(new DispatchTask(new BoundDispatchV<Take>(take, worker * kPerThread + i)));
            DeliverEngineEvent(sink, kFirstEventId + worker, i, nullptr);
        }
    };
    std::thread first(work, 0);
    std::thread second(work, 1);
    // Two workers with 10000 tasks and 10000 events each make 40000. The result is asserted only
    // after the joins, because a failed ASSERT returns from the test and destroying a std::thread
    // that can still be joined ends the program.
    const bool allHandled = SpinUntil([&] { return plainProbe->handled == 4 * kPerThread; });
    first.join();
    second.join();
    ASSERT_TRUE(allHandled);

    EXPECT_EQ(plainProbe->offThread, 0);
    EXPECT_EQ(plainProbe->outOfOrder, 0);
    EXPECT_EQ(FakeBridge::HandledEvents().size(), 2u * kPerThread);
    EXPECT_EQ(deaths, 0);  // the test still holds it
    // The handler captured a bare pointer to the probe, so it is removed before the probe can be
    // deleted.
    FakeBridge::SetEventHandler(nullptr);
    // All 20000 tasks held references to this probe, taken and released on different threads. One
    // deletion exactly here shows that the count came out even.
    probe.Release();
    EXPECT_EQ(deaths, 1);
}

}  // namespace
