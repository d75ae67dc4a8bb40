#pragma once

#include "runtime/Array.h"
#include "runtime/Mutex.h"
#include "trace/FixedData.h"

class ZVCIPAnalyzer;

using PointList = Array<ZVFixedData*>;

// Recycles point lists and their points between the analyzer and the word search. The pool
// owns every list in its arrays and every point in them. Everything runs on the analyzer
// thread; the mutex guards the arrays, the draining list is the analyzer's alone.
class PointListPool {
public:
    explicit PointListPool(ZVCIPAnalyzer* analyzer);
    ~PointListPool();
    PointListPool(const PointListPool&) = delete;
    PointListPool& operator=(const PointListPool&) = delete;

    // An empty list: a recycled one (its leftover points deleted) or a new one.
    PointList* TakeList();
    // Takes a list back with its points, which TakePoint hands out again. Null is ignored.
    void GiveBack(PointList* list);
    // A point from the returned lists, or a new one when they are used up.
    ZVFixedData* TakePoint();
    // Deletes the analyzer's current list and every list and point of the pool.
    void Clear();

private:
    // Every unlock first folds a repetition in the engine trace log.
    class Lock {
    public:
        explicit Lock(ZVMutex& mutex);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        ZVMutex& mutex;
    };

    static void DeleteList(PointList* list);
    void DeleteLists();

    PointList* drainingList = nullptr;
    Array<PointList*> emptyLists{Array<PointList*>::kDefaultCapacity};
    Array<PointList*> returnedLists{Array<PointList*>::kDefaultCapacity};
    ZVMutex mutex;
    ZVCIPAnalyzer* analyzer;
};
