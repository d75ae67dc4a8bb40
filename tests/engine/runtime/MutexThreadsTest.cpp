/*
 * Checks that the thread holding the mutex can lock it again, that another thread gets in only
 * after as many unlocks as locks, and that the scoped locker gives its lock back on a normal exit
 * as well as on an early return. The probing is done from a second std::thread, since a further
 * lock by the owner would succeed anyway.
 */
#include "runtime/Mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// True when another thread can take the mutex now (it then releases it again).
bool FreeForAnotherThread(ZVMutex& mutex) {
    // A plain bool is enough here: join() orders the write before the read below.
    bool taken = false;
    std::thread other([&] {
        mutex.Lock();
        taken = true;
        mutex.Unlock();
    });
    other.join();
    return taken;
}

TEST(ZVMutexThreads, LockedTwiceIsFreeOnlyAfterTwoUnlocks) {
    ZVMutex mutex;
    mutex.Lock();
    mutex.Lock();
    std::atomic<bool> acquired{false};
    std::thread other([&] {
        mutex.Lock();
        acquired = true;
        mutex.Unlock();
    });
    // The yields only give the other thread a chance to run. Whether or not it is scheduled,
    // acquired must stay false, so timing cannot fail the test.
    for (int i = 0; i < 1000; ++i) {
        std::this_thread::yield();
    }
    mutex.Unlock();
    for (int i = 0; i < 1000; ++i) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(acquired.load());
    mutex.Unlock();
    other.join();
    EXPECT_TRUE(acquired.load());
}

int EarlyReturn(ZVMutex& mutex, bool early) {
    ZVMutexLocker outer(mutex);
    {
        ZVMutexLocker inner(mutex);
        if (early) {
            return 1;
        }
    }
    return 2;
}

TEST(ZVMutexThreads, LockerUnlocksOnEarlyReturn) {
    ZVMutex mutex;
    EXPECT_EQ(EarlyReturn(mutex, true), 1);
    EXPECT_TRUE(FreeForAnotherThread(mutex));
    EXPECT_EQ(EarlyReturn(mutex, false), 2);
    EXPECT_TRUE(FreeForAnotherThread(mutex));
}

TEST(ZVMutexThreads, ExcludesOtherThreads) {
    ZVMutex mutex;
    int counter = 0;
    auto work = [&] {
        for (int i = 0; i < 10000; ++i) {
            ZVMutexLocker lock(mutex);
            ZVMutexLocker again(mutex);
            // The counter is not atomic, so the nested locks alone keep the sum exact: three
            // workers times 10000 rounds.
            ++counter;
        }
    };
    std::thread a(work);
    std::thread b(work);
    work();
    a.join();
    b.join();
    EXPECT_EQ(counter, 30000);
}

}  // namespace
