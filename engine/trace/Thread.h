#pragma once

#include <QThread>

#include <atomic>

// QThread's priorities for the engine's -2 .. 2; any other value is normal priority.
QThread::Priority GetThreadPriority(int priority);

// The thread base of the engine's worker. No meta-object of its own: run only calls the
// worker body.
class ZVThread : public QThread {
public:
    ZVThread();
    ~ZVThread() override;

    // Starts the thread with an engine priority (GetThreadPriority).
    void StartThread(int priority);
    // Waits without time-out until the worker body has returned.
    void WaitThread();

protected:
    void run() override;
    virtual void Run() = 0;

private:
    // Set as the worker body's last act and read after the wait, so that whatever the body
    // wrote is seen by the waiter without relying on the thread library's own ordering.
    std::atomic<bool> bodyDone{false};
};
