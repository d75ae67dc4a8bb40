#include "trace/IPAnalyzer.h"

#include "runtime/MouseData.h"

namespace {

bool IsStartMarker(const ZVCMouseData& sample) {
    return sample.kindOrTime == ZVCMouseData::kPenDownMarker && sample.x == 0 && sample.y == 0;
}

bool IsEndMarker(const ZVCMouseData& sample) {
    return sample.kindOrTime == ZVCMouseData::kPenUpMarker && sample.x == 1 && sample.y == 1;
}

}  // namespace

ZVCIPAnalyzer::ZVCIPAnalyzer(ZVBackEndLinks* links) : queue(this), pool(this), links(links) {
    RecycleSamples();
}

ZVCIPAnalyzer::~ZVCIPAnalyzer() {
    RecycleSamples();
    ResetTrace();
    pool.Clear();
}

void ZVCIPAnalyzer::Start(int priority) {
    queue.Lock();
    running.store(1);
    StartThread(priority);
    queue.Unlock();
}

void ZVCIPAnalyzer::Stop() {
    queue.Lock();
    running.store(0);
    queue.Unlock();
    queue.PostWakeUp();
    WaitThread();
}

void ZVCIPAnalyzer::PostPoint(ZVCMouseData* sample) {
    if (sample == nullptr) {
        return;
    }
    sample->poolId = MouseDataPool::kAnalyzerPool;
    queue.Push(BackEndEvent(BackEndEvent::kSample, sample));
}

void ZVCIPAnalyzer::PostEvent(const BackEndEvent& event) {
    queue.Push(event);
}

void ZVCIPAnalyzer::Run() {
    while (IsRunning()) {
        BackEndEvent event(BackEndEvent::kWakeUp, nullptr);
        event = queue.Pop();
        queue.Dispatch(event);
    }
    // Whatever is still queued was posted too late: free it unanalysed.
    BackEndEvent event;
    while (queue.TryPop(event)) {
        queue.FreeEventPoint(event);
    }
    RecycleSamples();
    ResetTrace();
}

void ZVCIPAnalyzer::AnalyzePoint(ZVCMouseData* sample) {
    if (!IsRunning() || sample == nullptr) {
        return;
    }
    AnalyzeSample(sample);
}

void ZVCIPAnalyzer::AnalyzeSample(ZVCMouseData* sample) {
    if (IsStartMarker(*sample)) {
        newTracePending = true;
        return;
    }
    if (IsEndMarker(*sample)) {
        endPending = true;
        return;
    }
    if (newTracePending) {
        newTracePending = false;
        endPending = false;
        traceActive = true;
        ResetTrace();
    } else if (!traceActive) {
        return;
    }
    AppendPoint(*sample);
    if (endPending) {
        endPending = false;
        traceActive = false;
        StartTraceSearch();
    }
}

void ZVCIPAnalyzer::StartTraceSearch() {}

ZVFixedData* ZVCIPAnalyzer::AppendPoint(const ZVCMouseData& sample) {
    if (currentList == nullptr) {
        currentList = pool.TakeList();
    }
    ZVFixedData* point = pool.TakePoint();
    point->Set(sample.x, sample.y, static_cast<uint32_t>(sample.kindOrTime), lastAppended,
               currentList->GetCount());
    point->pathLength =
        lastAppended == nullptr
            ? 0
            : lastAppended->pathLength + static_cast<int32_t>(lastAppended->Distance2048(*point));
    currentList->Append(point);
    lastAppended = point;
    return point;
}

void ZVCIPAnalyzer::RecycleSamples() {
    RecycleMouseDataArray(collectedSamples, MouseDataPool::kAnalyzerPool);
}

void ZVCIPAnalyzer::ResetTrace() {
    if (currentList == nullptr) {
        currentList = pool.TakeList();
    } else if (currentList->GetCount() > 0) {
        pool.GiveBack(currentList);
        currentList = pool.TakeList();
    }
    lastAppended = nullptr;
}

PointList* ZVCIPAnalyzer::SwapPointList(PointList*& heldList) {
    pool.GiveBack(heldList);
    heldList = currentList;
    currentList = pool.TakeList();
    return currentList;
}

PointList* ZVCIPAnalyzer::TakePooledPointList() {
    return pool.TakeList();
}
