#pragma once

#include <atomic>
#include <mutex>
#include <thread>

// The engine's mutex. Recursive: an operation that holds it may call another operation of the
// same object that takes it again; it is free after as many unlocks as locks.
class ZVMutex {
public:
    ZVMutex();
    virtual ~ZVMutex();
    ZVMutex(const ZVMutex&) = delete;
    ZVMutex& operator=(const ZVMutex&) = delete;

    void Lock() {
        mutex.lock();
        if (depth++ == 0) {
            owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
        }
    }
    void Unlock() {
        if (--depth == 0) {
            owner.store(std::thread::id(), std::memory_order_relaxed);
        }
        mutex.unlock();
    }
    // Whether the calling thread holds it: for operations that rely on their caller's lock.
    bool IsHeldByCurrentThread() const {
        return owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }

private:
    std::recursive_mutex mutex;
    std::atomic<std::thread::id> owner{};
    int depth = 0;  // only the owner touches it
};

// Holds a ZVMutex for the length of a scope.
class ZVMutexLocker {
public:
    explicit ZVMutexLocker(ZVMutex& mutex) : mutex(&mutex) { mutex.Lock(); }
    ~ZVMutexLocker() { mutex->Unlock(); }
    ZVMutexLocker(const ZVMutexLocker&) = delete;
    ZVMutexLocker& operator=(const ZVMutexLocker&) = delete;

private:
    ZVMutex* mutex;
};
