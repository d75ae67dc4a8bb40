#pragma once

#include <cstdint>

#include "runtime/Array.h"
#include "runtime/Geometry.h"
#include "runtime/Mutex.h"

// Touch samples and their recycling pools.

// One touch sample: a position and either a marker or the sample's time.
class ZVCMouseData : public ZVPoint {
public:
    static constexpr int32_t kPenDownMarker = 0;
    static constexpr int32_t kPenUpMarker = 1;
    // Kinds from this value on are sample times in milliseconds.
    static constexpr int32_t kFirstTime = 2;

    ZVCMouseData() = default;
    ZVCMouseData(const ZVPoint& point, int32_t kindOrTime, int32_t poolId)
        : ZVPoint(point), kindOrTime(kindOrTime), poolId(poolId) {}
    ~ZVCMouseData() override = default;

    // A sample from pool 0 with this sample's position, kind and flag byte (NewMouseData).
    ZVCMouseData* Clone(bool keepMarker) const;

    int32_t kindOrTime = 0;
    int32_t poolId = 0;  // the pool the sample returns to: 0 UI thread, 1 analyzer thread
    uint8_t flag = 0;
};

using MouseDataArray = Array<ZVCMouseData*>;

// The state machine's two free lists of samples: pool 0 serves the UI thread, pool 1 the
// analyzer thread. Samples are returned to the pool of their pool id on whichever thread frees
// them, so one lock guards both lists. Pool 1 is capped by handing more than 200 samples to the
// UI thread in one engine event (134) instead of one by one.
class MouseDataPool {
public:
    static constexpr int kUiPool = 0;
    static constexpr int kAnalyzerPool = 1;
    // Pool 1 is handed over once it holds more than this many samples.
    static constexpr int kAnalyzerPoolLimit = 200;
    // The engine event that carries a handed-over pool-1 list.
    static constexpr int kRecycleMouseDataEvent = 134;

    MouseDataPool();
    // Deletes every sample of both lists.
    ~MouseDataPool();
    MouseDataPool(const MouseDataPool&) = delete;
    MouseDataPool& operator=(const MouseDataPool&) = delete;

    // The last free sample of the pool (any nonzero number means pool 1), its pool id set to
    // that pool; null when the list is empty or absent.
    ZVCMouseData* TakeFree(int pool);
    // Returns a sample to the list of its pool id; a sample of another id is left alone.
    void Recycle(ZVCMouseData* sample);
    // Moves every sample of the array into the pool's list; the array is left empty.
    void RecycleAll(MouseDataArray& samples, int pool);
    // Deletes every pooled sample.
    void Clear();
    // The receiving end of event 134: the samples join pool 0 when recycle is set, else they are
    // deleted; the array is deleted either way.
    void TakeHandOff(MouseDataArray* samples, bool recycle);

    int GetFreeCount(int pool) const;

private:
    MouseDataArray& ListOf(int pool) { return pool == kUiPool ? uiPool : *analyzerPool; }

    MouseDataArray uiPool;
    MouseDataArray* analyzerPool;
    mutable ZVMutex mutex;
};

// A sample at the source point from the state machine's pool (a new one without a free sample
// or a state machine). Its kind becomes kindOrTime when that is a time or keepMarker is set;
// a marker without keepMarker becomes kFirstTime. A pooled sample keeps its old flag byte.
ZVCMouseData* NewMouseData(int32_t kindOrTime, const ZVPoint& source, int pool, bool keepMarker);
// Into the state machine's pool, or deleted when there is no state machine. Null is ignored.
void FreeMouseData(ZVCMouseData* sample);
// Every sample of the array into the chosen pool (pool 1 for any nonzero number), or deleted
// without a state machine; the array is left empty.
void RecycleMouseDataArray(MouseDataArray& samples, int pool);
