#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "runtime/Array.h"

class ZVCIPAnalyzer;
class ZVCMouseData;

// One item of the analyzer's queue: a pen sample to analyse (type 0), the wake-up that ends
// the run loop (type 1), or any other type, which is taken and ignored.
struct BackEndEvent {
    static constexpr int32_t kSample = 0;
    static constexpr int32_t kWakeUp = 1;

    BackEndEvent() = default;
    BackEndEvent(int32_t type, ZVCMouseData* point) : point(point), type(type) {}

    ZVCMouseData* point = nullptr;
    int32_t type = kWakeUp;
};

// One non-recursive mutex and one wait condition.
class ZVConditionalEvent {
public:
    ZVConditionalEvent();
    virtual ~ZVConditionalEvent();
    ZVConditionalEvent(const ZVConditionalEvent&) = delete;
    ZVConditionalEvent& operator=(const ZVConditionalEvent&) = delete;

    virtual void Lock();
    virtual void Unlock();
    // Called with the mutex held; releases it while waiting, holds it again on return.
    // No time-out: spurious wake-ups return too, so callers wait in a loop.
    virtual void Wait();
    virtual void WakeAll();

private:
    std::mutex mutex;
    std::condition_variable condition;
};

// A first-in first-out queue between threads under one ZVConditionalEvent. Push wakes the
// consumer only when it waits, so that a busy consumer costs the producer one lock per item.
template <typename T>
class SynchronizedQueue {
public:
    SynchronizedQueue() = default;
    virtual ~SynchronizedQueue() = default;
    SynchronizedQueue(const SynchronizedQueue&) = delete;
    SynchronizedQueue& operator=(const SynchronizedQueue&) = delete;

    virtual void PostWakeUp() = 0;

    void Push(const T& item) {
        event.Lock();
        items.Append(item);
        if (waiters > 0) {
            event.WakeAll();
        }
        event.Unlock();
    }

    // Waits while the queue is empty.
    T Pop() {
        event.Lock();
        while (items.GetCount() == 0) {
            ++waiters;
            event.Wait();
            --waiters;
        }
        T item = items.TakeAt(0);
        event.Unlock();
        return item;
    }

    // Takes the first item without waiting; false when the queue is empty.
    bool TryPop(T& item) {
        event.Lock();
        bool taken = items.GetCount() > 0;
        if (taken) {
            item = items.TakeAt(0);
        }
        event.Unlock();
        return taken;
    }

    int GetCount() {
        event.Lock();
        int n = items.GetCount();
        event.Unlock();
        return n;
    }

    // Empty, with the consumer waiting for the next item: whatever was pushed before has been
    // taken and dealt with.
    bool IsIdle() {
        event.Lock();
        const bool idle = items.GetCount() == 0 && waiters > 0;
        event.Unlock();
        return idle;
    }

    // For writers of state that the queue's lock guards besides the items.
    void Lock() { event.Lock(); }
    void Unlock() { event.Unlock(); }

protected:
    ZVConditionalEvent event;
    Array<T> items{Array<T>::kDefaultCapacity};
    int waiters = 0;
};

// The analyzer's queue: carries pen samples from the UI thread to the analyzer thread. The
// queue owns the samples of its type-0 events until they are dispatched or freed.
class BackEndEventQueue : public SynchronizedQueue<BackEndEvent> {
public:
    explicit BackEndEventQueue(ZVCIPAnalyzer* analyzer);
    ~BackEndEventQueue() override;

    // Pushes the wake-up event {null, 1}.
    void PostWakeUp() override;

    // On the analyzer thread: a type-0 event is analysed and its sample freed (1); any other
    // type does nothing (0).
    int Dispatch(BackEndEvent& event);
    // Frees the sample of a type-0 event and clears its pointer.
    void FreeEventPoint(BackEndEvent& event);

private:
    ZVCIPAnalyzer* analyzer;
};
