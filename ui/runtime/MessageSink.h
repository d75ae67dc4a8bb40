#pragma once

#include <QEvent>
#include <QObject>

#include <atomic>

#include "ui/runtime/Dispatch.h"
#include "ui/runtime/RefCounted.h"

class MessageSink;

// A task on its way to the sink's thread. It keeps the task and the sink alive until Qt deletes
// it after delivery. A sent task's event also releases the waiting sender: after the task ran or
// was cancelled, or, should Qt discard the event undelivered, by cancelling the task itself.
class ZvTaskEvent : public QEvent {
public:
    // A sender's wait (MessageSink.cpp).
    class Completion;

    // The one event type of task events, registered when the library is loaded.
    static QEvent::Type TaskEventType();

    ZvTaskEvent(const RefPtr<Task>& task, const RefPtr<MessageSink>& sink,
                Completion* completion = nullptr);
    ~ZvTaskEvent() override;
    ZvTaskEvent(const ZvTaskEvent&) = delete;
    ZvTaskEvent& operator=(const ZvTaskEvent&) = delete;

    const RefPtr<Task>& GetTask() const { return task; }
    // The task ran or was cancelled: releases a waiting sender.
    void Finish();

private:
    // Released in reverse order: the sink, then the task.
    RefPtr<Task> task;
    RefPtr<MessageSink> sink;
    Completion* completion;
};

// The one gate through which work reaches the UI thread: the sink runs tasks on the thread that
// created it (the owner thread). Callers on the owner thread do their work directly; others post
// (and go on) or send (and wait). After Shutdown a task that arrives is cancelled instead of run.
//
// A thread that the owner thread may be waiting for (the trace analyzer while the engine stops)
// must never Send: the two would wait for each other. Post is safe from any thread.
//
// The sink is deleted through its count and must die on the owner thread (an assertion reports
// otherwise); a task event holds a reference, so the sink outlives every event in flight.
class MessageSink : public QObject, public RefCounted {
    Q_OBJECT

public:
    MessageSink();
    ~MessageSink() override;

    bool IsOwnerThread() const;

    // Queues the task for the owner thread and returns at once, on the owner thread too (the task
    // runs on a later pass of the event loop). Always 0.
    int Post(const RefPtr<Task>& task);

    // Queues the task like Post and returns after it ran on the owner thread, or was cancelled.
    // On the owner thread the task runs at once, as a delivered one would. After Shutdown a
    // caller on another thread cancels the task itself and returns, since the owner's event loop
    // may be gone; a Shutdown that comes after that check and ends the loop before delivery still
    // leaves the caller waiting, so the owner stops the threads that send before it shuts the
    // sink down. Always 0.
    int Send(const RefPtr<Task>& task);

    // For good: later deliveries cancel their tasks. On the owner thread.
    void Shutdown();
    // After Shutdown. Any thread.
    bool IsShutDown() const { return !enabled.load(); }

    bool event(QEvent* event) override;

private:
    // Runs the event's task, or cancels it once the sink is shut down.
    void RunTask(ZvTaskEvent* event);

    const Qt::HANDLE ownerThread;
    // Written on the owner thread; read by senders on other threads.
    std::atomic<bool> enabled{true};
};

// A sink and one bound call, packaged as a reusable handle that runs the call on the owner thread.
class ThreadDispatch : public RefCounted {
public:
    // With allowDirect, Post and Send on the owner thread invoke the call at once.
    ThreadDispatch(const RefPtr<MessageSink>& sink, const RefPtr<DispatchArg0<void>>& call,
                   bool allowDirect);

    bool IsOwnerThread() const;
    // 0, or the sink's answer.
    int Post();
    int Send();

private:
    // Released in reverse order: the call, then the sink.
    RefPtr<MessageSink> sink;
    RefPtr<DispatchArg0<void>> call;  // shared with the maker, never cloned
    bool allowDirect;
};
