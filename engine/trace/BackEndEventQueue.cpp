#include "trace/BackEndEventQueue.h"

#include "runtime/MouseData.h"
#include "trace/IPAnalyzer.h"

ZVConditionalEvent::ZVConditionalEvent() = default;
ZVConditionalEvent::~ZVConditionalEvent() = default;

void ZVConditionalEvent::Lock() {
    mutex.lock();
}

void ZVConditionalEvent::Unlock() {
    mutex.unlock();
}

void ZVConditionalEvent::Wait() {
    std::unique_lock<std::mutex> held(mutex, std::adopt_lock);
    condition.wait(held);
    held.release();
}

void ZVConditionalEvent::WakeAll() {
    condition.notify_all();
}

BackEndEventQueue::BackEndEventQueue(ZVCIPAnalyzer* analyzer) : analyzer(analyzer) {}

// The run loop frees whatever is queued when it stops; this covers samples posted to an analyzer
// that was never started or was stopped before they came.
BackEndEventQueue::~BackEndEventQueue() {
    for (int i = 0; i < items.GetCount(); ++i) {
        FreeEventPoint(items[i]);
    }
}

void BackEndEventQueue::PostWakeUp() {
    Push(BackEndEvent(BackEndEvent::kWakeUp, nullptr));
}

int BackEndEventQueue::Dispatch(BackEndEvent& event) {
    if (event.type != BackEndEvent::kSample) {
        return 0;
    }
    analyzer->AnalyzePoint(event.point);
    FreeMouseData(event.point);
    event.point = nullptr;
    return 1;
}

void BackEndEventQueue::FreeEventPoint(BackEndEvent& event) {
    if (event.type == BackEndEvent::kSample) {
        FreeMouseData(event.point);
        event.point = nullptr;
    }
}
