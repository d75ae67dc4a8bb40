/*
 * Hands out touch samples from two free lists and takes them back. NewMouseData asks the state
 * machine's pool first and allocates when nothing is free; FreeMouseData returns a sample to the
 * list its pool id names. A pool-1 list that has grown too long leaves as a whole in an engine
 * event, and TakeHandOff moves it into pool 0 or deletes it. One mutex guards both lists; without
 * a state machine, samples are simply allocated and deleted.
 */
#include "runtime/MouseData.h"

#include "runtime/Bridge.h"
#include "runtime/EngineHost.h"
#include "runtime/EngineServices.h"

namespace {

int PoolIdOf(int pool) {
    return pool == MouseDataPool::kUiPool ? MouseDataPool::kUiPool : MouseDataPool::kAnalyzerPool;
}

}  // namespace

ZVCMouseData* ZVCMouseData::Clone(bool keepMarker) const {
    ZVCMouseData* copy = NewMouseData(kindOrTime, *this, MouseDataPool::kUiPool, keepMarker);
    // NewMouseData leaves the flag of a reused sample as it was, so it must be copied here.
    copy->flag = flag;
    return copy;
}

MouseDataPool::MouseDataPool() : analyzerPool(new MouseDataArray) {}

MouseDataPool::~MouseDataPool() {
    Clear();
    delete analyzerPool;
}

ZVCMouseData* MouseDataPool::TakeFree(int pool) {
    ZVMutexLocker lock(mutex);
    MouseDataArray& list = ListOf(pool);
    if (list.GetCount() == 0) {
        return nullptr;
    }
    ZVCMouseData* sample = list.TakeAt(list.GetCount() - 1);
    // A sample handed over from pool 1 still carries id 1 while it waits in pool 0, so the id is
    // set on each take; otherwise Recycle would later put it into the other list.
    sample->poolId = PoolIdOf(pool);
    return sample;
}

void MouseDataPool::Recycle(ZVCMouseData* sample) {
    if (sample == nullptr || (sample->poolId != kUiPool && sample->poolId != kAnalyzerPool)) {
        return;
    }
    MouseDataArray* handOff = nullptr;
    {
        ZVMutexLocker lock(mutex);
        ListOf(sample->poolId).Append(sample);
        // The 201st sample is the first to exceed the limit. When the host is not recycling, the
        // list stays in place and the next return tests again.
        if (sample->poolId == kAnalyzerPool && analyzerPool->GetCount() > kAnalyzerPoolLimit) {
            ZVEngineHost* stateMachine = GetEngineHost();
            if (stateMachine != nullptr && stateMachine->IsRecyclingMouseData()) {
                handOff = analyzerPool;
                analyzerPool = new MouseDataArray;
            }
        }
    }
    // Outside the lock: on the UI thread the event runs at once and takes it again.
    if (handOff != nullptr) {
        DeliverSMUIEvent(kRecycleMouseDataEvent, 0, handOff);
    }
}

void MouseDataPool::RecycleAll(MouseDataArray& samples, int pool) {
    ZVMutexLocker lock(mutex);
    // The limit is not tested here; a pool-1 list that passes 200 this way waits for a later
    // Recycle.
    ListOf(pool).AppendAll(samples);
}

void MouseDataPool::Clear() {
    ZVMutexLocker lock(mutex);
    uiPool.DeleteAll();
    analyzerPool->DeleteAll();
}

void MouseDataPool::TakeHandOff(MouseDataArray* samples, bool recycle) {
    if (samples == nullptr) {
        return;
    }
    if (recycle) {
        ZVMutexLocker lock(mutex);
        uiPool.AppendAll(*samples);
    } else {
        samples->DeleteAll();
    }
    delete samples;
}

int MouseDataPool::GetFreeCount(int pool) const {
    ZVMutexLocker lock(mutex);
    return pool == kUiPool ? uiPool.GetCount() : analyzerPool->GetCount();
}

ZVCMouseData* NewMouseData(int32_t kindOrTime, const ZVPoint& source, int pool, bool keepMarker) {
    ZVCMouseData* sample = nullptr;
    if (ZVEngineHost* stateMachine = GetEngineHost()) {
        sample = stateMachine->GetMouseDataPool().TakeFree(pool);
    }
    if (sample == nullptr) {
        sample = new ZVCMouseData(ZVPoint(), 0, PoolIdOf(pool));
    }
    sample->x = source.x;
    sample->y = source.y;
    // Without keepMarker, marker 1 becomes 2 while time 350 stays 350; with it, marker 1 stays 1.
    bool keepKind = kindOrTime >= ZVCMouseData::kFirstTime || keepMarker;
    sample->kindOrTime = keepKind ? kindOrTime : ZVCMouseData::kFirstTime;
    return sample;
}

void FreeMouseData(ZVCMouseData* sample) {
    if (sample == nullptr) {
        return;
    }
    if (ZVEngineHost* stateMachine = GetEngineHost()) {
        stateMachine->GetMouseDataPool().Recycle(sample);
    } else {
        delete sample;
    }
}

void RecycleMouseDataArray(MouseDataArray& samples, int pool) {
    if (ZVEngineHost* stateMachine = GetEngineHost()) {
        stateMachine->GetMouseDataPool().RecycleAll(samples, PoolIdOf(pool));
    } else {
        samples.DeleteAll();
    }
}
