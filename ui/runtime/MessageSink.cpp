#include "ui/runtime/MessageSink.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <mutex>

#include "runtime/EngineServices.h"
#include "ui/runtime/TsanHandOff.h"

namespace {

const QEvent::Type taskEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

// A sender waits on the standard library rather than on a blocking queued signal: Qt's signal
// hands the sender's stack to the owner thread under a futex that the thread sanitizer cannot see.
class ZvTaskEvent::Completion {
public:
    void Finish() {
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
        done.notify_one();
    }
    void Wait() {
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [this] { return finished; });
    }

private:
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
};

// --- ZvTaskEvent ---

QEvent::Type ZvTaskEvent::TaskEventType() {
    return taskEventType;
}

ZvTaskEvent::ZvTaskEvent(const RefPtr<Task>& task, const RefPtr<MessageSink>& sink,
                         Completion* completion)
    : QEvent(taskEventType), task(task), sink(sink), completion(completion) {}

ZvTaskEvent::~ZvTaskEvent() {
    if (completion != nullptr) {
        // Discarded undelivered: the sender must not wait for ever.
        if (task) {
            task->Cancel();
        }
        Finish();
    }
}

void ZvTaskEvent::Finish() {
    Completion* waiting = completion;
    completion = nullptr;
    if (waiting != nullptr) {
        waiting->Finish();  // the last touch: the sender's wait may end at once
    }
}

// --- MessageSink ---

MessageSink::MessageSink() : ownerThread(QThread::currentThreadId()) {}

MessageSink::~MessageSink() {
    if (!IsOwnerThread()) {
        ReportAssertionMessage(__FILE__, __LINE__, "IsOwnerThread()",
                               "the message sink died off its owner thread");
    }
}

bool MessageSink::IsOwnerThread() const {
    return QThread::currentThreadId() == ownerThread;
}

int MessageSink::Post(const RefPtr<Task>& task) {
    auto* event = new ZvTaskEvent(task, this);
    zorvo::MarkHandedOver(event);
    QCoreApplication::postEvent(this, event);
    return 0;
}

int MessageSink::Send(const RefPtr<Task>& task) {
    if (!task) {
        return 0;
    }
    // Waiting on the own thread would never end.
    if (IsOwnerThread()) {
        if (enabled.load()) {
            task->Run();
        } else {
            task->Cancel();
        }
        return 0;
    }
    // After Shutdown the owner's loop may have ended, and nothing would deliver the task.
    if (!enabled.load()) {
        task->Cancel();
        return 0;
    }
    ZvTaskEvent::Completion completion;
    auto* event = new ZvTaskEvent(task, this, &completion);
    zorvo::MarkHandedOver(event);
    QCoreApplication::postEvent(this, event);
    completion.Wait();
    return 0;
}

void MessageSink::Shutdown() {
    enabled.store(false);
}

bool MessageSink::event(QEvent* event) {
    if (event->type() == taskEventType) {
        RunTask(static_cast<ZvTaskEvent*>(event));
        return true;
    }
    return QObject::event(event);
}

void MessageSink::RunTask(ZvTaskEvent* event) {
    if (event == nullptr) {
        return;
    }
    zorvo::MarkTakenOver(event);
    RefPtr<Task> task = event->GetTask();
    if (task) {
        if (enabled.load()) {
            task->Run();
        } else {
            task->Cancel();
        }
    }
    event->Finish();
}

// --- ThreadDispatch ---

ThreadDispatch::ThreadDispatch(const RefPtr<MessageSink>& sink,
                               const RefPtr<DispatchArg0<void>>& call, bool allowDirect)
    : sink(sink), call(call), allowDirect(allowDirect) {}

bool ThreadDispatch::IsOwnerThread() const {
    return sink->IsOwnerThread();
}

int ThreadDispatch::Post() {
    if (allowDirect && sink->IsOwnerThread()) {
        call->Invoke();
        return 0;
    }
    return sink->Post(new DispatchTask(call));
}

int ThreadDispatch::Send() {
    if (allowDirect && sink->IsOwnerThread()) {
        call->Invoke();
        return 0;
    }
    return sink->Send(new DispatchTask(call));
}
