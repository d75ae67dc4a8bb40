/*
 * Runs a worker body on a QThread; a release store after the body pairs with an acquire load after
 * the wait.
 */
#include "trace/Thread.h"

QThread::Priority GetThreadPriority(int priority) {
    switch (priority) {
        case -2:
            return QThread::IdlePriority;
        case -1:
            return QThread::LowPriority;
        case 1:
            return QThread::HighPriority;
        case 2:
            return QThread::HighestPriority;
        default:
            return QThread::NormalPriority;
    }
}

ZVThread::ZVThread() : QThread(nullptr) {}

ZVThread::~ZVThread() = default;

void ZVThread::StartThread(int priority) {
    // Reset before the start: afterwards it could overwrite the true of a body that has already
    // finished.
    bodyDone.store(false, std::memory_order_relaxed);
    start(GetThreadPriority(priority));
}

void ZVThread::WaitThread() {
    wait();
    bodyDone.load(std::memory_order_acquire);
}

void ZVThread::run() {
    Run();
    bodyDone.store(true, std::memory_order_release);
}
