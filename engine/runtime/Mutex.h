#pragma once

#include <mutex>

// The engine's mutex. Recursive: an operation that holds it may call another operation of the
// same object that takes it again; it is free after as many unlocks as locks.
class ZVMutex {
public:
    ZVMutex();
    virtual ~ZVMutex();
    ZVMutex(const ZVMutex&) = delete;
    ZVMutex& operator=(const ZVMutex&) = delete;

    void Lock() { mutex.lock(); }
    void Unlock() { mutex.unlock(); }

private:
    std::recursive_mutex mutex;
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
