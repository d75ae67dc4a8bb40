/*
 * Tests MessageSink from the thread that creates it, which is its owner. A posted task waits for
 * the event loop, so the tests have to spin the loop before they expect it to run, while a sent
 * task is handled inside the call. After Shutdown a task is cancelled instead of run. Further
 * tests cover how long the sink lives, which events it treats as tasks, and ThreadDispatch, which
 * posts or sends a call through a sink.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include <string>
#include <vector>

#include "support/ui/EventLoop.h"
#include "support/ui/RecordingTask.h"
#include "ui/runtime/MessageSink.h"

namespace {

using zorvo::SpinPastPostedEvents;
using zorvo::SpinUntil;

TEST(MessageSinkTest, APostOnTheOwnerThreadRunsOnTheNextPass) {
    RefPtr<MessageSink> sink = new MessageSink();
    EXPECT_TRUE(sink->IsOwnerThread());
    RefPtr<RecordingTask> task = new RecordingTask();
    EXPECT_EQ(sink->Post(task), 0);
    EXPECT_EQ(task->runs, 0);
    ASSERT_TRUE(SpinUntil([&] { return task->runs == 1; }));
    EXPECT_EQ(task->cancels, 0);
}

TEST(MessageSinkTest, ATaskDeliveredAfterShutdownIsCancelled) {
    RefPtr<MessageSink> sink = new MessageSink();
    RefPtr<RecordingTask> before = new RecordingTask();
    RefPtr<RecordingTask> after = new RecordingTask();
    sink->Post(before);
    // One task is queued before this line and one after it, yet both are cancelled: what counts is
    // the sink's state at delivery, not at posting.
    sink->Shutdown();
    sink->Post(after);  // still queued
    ASSERT_TRUE(SpinPastPostedEvents());
    for (const RecordingTask* task : {before.Get(), after.Get()}) {
        EXPECT_EQ(task->runs, 0);
        EXPECT_EQ(task->cancels, 1);
    }
}

// A blocking queued signal to its own thread would wait for itself.
TEST(MessageSinkTest, SendOnTheOwnerThreadRunsAtOnce) {
    RefPtr<MessageSink> sink = new MessageSink();
    RefPtr<RecordingTask> task = new RecordingTask();
    EXPECT_EQ(sink->Send(task), 0);
    EXPECT_EQ(task->runs, 1);

    sink->Shutdown();
    RefPtr<RecordingTask> late = new RecordingTask();
    // Shutdown doesn't make Send wait for the loop. It still finishes at once, but with Cancel in
    // place of Run.
    sink->Send(late);
    EXPECT_EQ(late->runs, 0);
    EXPECT_EQ(late->cancels, 1);
}

TEST(MessageSinkTest, TheSinkOutlivesItsEventsInFlight) {
    std::vector<std::string> log;
    RefPtr<MessageSink> sink = new MessageSink();
    // The signal is emitted while the object is being destroyed, so the log shows where the
    // deletion falls among the tasks.
    QObject::connect(sink.Get(), &QObject::destroyed, [&log] { log.push_back("sink deleted"); });
    class Logged : public Task {
    public:
        explicit Logged(std::vector<std::string>* log) : log(log) {}
        void Run() override { log->push_back("run"); }
        void Cancel() override { log->push_back("cancel"); }
        std::vector<std::string>* log;
    };
    sink->Post(new Logged(&log));
    sink->Post(new Logged(&log));
    // The test's reference goes first, and the queued events keep the sink alive. It is deleted
    // after the second task has run, which makes three log entries.
    sink.Release();
    EXPECT_TRUE(log.empty());
    ASSERT_TRUE(SpinUntil([&] { return log.size() == 3; }));
    EXPECT_EQ(log, (std::vector<std::string>{"run", "run", "sink deleted"}));
}

TEST(MessageSinkTest, OnlyTaskEventsRunTasks) {
    RefPtr<MessageSink> sink = new MessageSink();
    QEvent other(QEvent::None);
    EXPECT_FALSE(QCoreApplication::sendEvent(sink.Get(), &other));  // QObject::event's answer
    bool queuedCallRan = false;                                     // arrives as a meta-call event
    // A queued call also reaches the sink as an event. If the sink didn't pass on events that
    // aren't its own, this lambda would never run.
    QMetaObject::invokeMethod(
        sink.Get(), [&queuedCallRan] { queuedCallRan = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(SpinUntil([&] { return queuedCallRan; }));

    RefPtr<RecordingTask> task = new RecordingTask();
    // sendEvent delivers before it returns and doesn't take ownership, so this event may live on
    // the stack. An event given to postEvent must be on the heap.
    ZvTaskEvent event(task, sink);
    EXPECT_TRUE(QCoreApplication::sendEvent(sink.Get(), &event));
    EXPECT_EQ(task->runs, 1);
}

int dispatchCalls = 0;
void CountDispatch() {
    ++dispatchCalls;
}

TEST(ThreadDispatchTest, AllowDirectRunsInsidePostOnTheOwnerThread) {
    RefPtr<MessageSink> sink = new MessageSink();
    const RefPtr<DispatchArg0<void>> call = new FuncDispatchArg0<void>(&CountDispatch);
    const struct {
        const char* name;
        bool allowDirect;
        int callsInsidePost;
    } rows[] = {{"direct allowed", true, 1}, {"always queued", false, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        dispatchCalls = 0;
        RefPtr<ThreadDispatch> dispatch = new ThreadDispatch(sink, call, row.allowDirect);
        EXPECT_TRUE(dispatch->IsOwnerThread());
        EXPECT_EQ(dispatch->Post(), 0);
        EXPECT_EQ(dispatchCalls, row.callsInsidePost);
        ASSERT_TRUE(SpinPastPostedEvents());
        // Both rows come to one call after the loop has turned, so a call made directly isn't
        // queued a second time.
        EXPECT_EQ(dispatchCalls, 1);
        dispatch->Send();  // on the owner thread: at once, either way
        EXPECT_EQ(dispatchCalls, 2);
    }
}

}  // namespace
