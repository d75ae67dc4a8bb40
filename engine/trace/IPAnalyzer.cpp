/*
 * Passes posted pen samples to the worker thread and keeps the list of trace points made from
 * them. Events go through the queue; Run pops and dispatches them, and a sample reaches
 * AnalyzeSample by way of AnalyzePoint. AppendPoint fills currentList, and its points carry a
 * running path length, so the length between two of them is a subtraction. SwapPointList hands the
 * finished list to the word search, while ResetTrace gives a used one back to the pool; both clear
 * lastAppended and threeBack, which belong to the old list.
 */
#include "trace/IPAnalyzer.h"

#include <algorithm>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/Bridge.h"
#include "runtime/EngineServices.h"
#include "runtime/MouseData.h"
#include "trace/IPTable.h"
#include "trace/SearchHandOff.h"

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
    // The flag must be up before the thread starts, because Run tests it first and would otherwise
    // end at once.
    running.store(1);
    StartThread(priority);
    queue.Unlock();
}

void ZVCIPAnalyzer::Stop() {
    queue.Lock();
    running.store(0);
    queue.Unlock();
    // A worker waiting in Pop needs an event to return. It then finds the flag already down and
    // leaves its loop, so that WaitThread can finish.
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

ZVFixedData* ZVCIPAnalyzer::AppendPoint(const ZVCMouseData& sample) {
    if (currentList == nullptr) {
        currentList = pool.TakeList();
    }
    ZVFixedData* point = pool.TakePoint();
    point->Set(sample.x, sample.y, static_cast<uint32_t>(sample.kindOrTime), lastAppended,
               currentList->GetCount());
    // Path lengths are running sums in 1/2048 units: a point 5 units after the last one adds 10240
    // to its length.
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
    sumX = 0;
    sumY = 0;
    savedCount = 0;
    lastAppended = nullptr;
    threeBack = nullptr;
}

PointList* ZVCIPAnalyzer::SwapPointList() {
    if (links == nullptr || links->searchDB == nullptr) {
        return currentList;
    }
    // A reference to the search's own pointer, so the assignment below hands the list over. The
    // old list must go back first, or its pointer would be lost.
    PointList*& heldList = links->searchDB->HeldPointList();
    pool.GiveBack(heldList);
    heldList = currentList;
    currentList = pool.TakeList();
    lastAppended = nullptr;
    threeBack = nullptr;
    return currentList;
}

// --- the current point list ---

ZVFixedData* ZVCIPAnalyzer::GetPoint(int i) {
    if (currentList == nullptr) {
        currentList = pool.TakeList();
    }
    const int count = currentList->GetCount();
    if (count == 0) {
        ZVFixedData* point = pool.TakePoint();
        point->Set(0, 0, static_cast<uint32_t>(GetEngineTimeOfDayMs()), nullptr, 0);
        point->pathLength = 0;
        currentList->Append(point);
        lastAppended = point;
        return point;
    }
    // An index below 0 gives the first point and one past the end the last, so callers may look
    // beyond either end.
    return (*currentList)[std::clamp(i, 0, count - 1)];
}

int ZVCIPAnalyzer::GetPointCount() const {
    return currentList != nullptr ? currentList->GetCount() : 0;
}

ZVPoint ZVCIPAnalyzer::CopyPoint(int i) {
    const ZVFixedData* point = GetPoint(i);
    return point != nullptr ? ZVPoint(point->x, point->y) : ZVPoint();
}

int32_t ZVCIPAnalyzer::GetPointCurvature(int i) {
    const ZVFixedData* point = GetPoint(i);
    return point != nullptr ? point->curvature : 0;
}

uint16_t ZVCIPAnalyzer::GetPathLength8(int a, int b) const {
    const int count = GetPointCount();
    if (a == b || count == 0) {
        return 0;
    }
    int earlier = std::min(a, b);
    int later = std::max(a, b);
    // When both indices lie past the last point there is no path between them, hence 0.
    if (later > count - 1) {
        later = count - 1;
        if (earlier >= later) {
            return 0;
        }
    }
    earlier = std::max(earlier, 0);
    const uint32_t length =
        uint32_t((*currentList)[later]->pathLength) - uint32_t((*currentList)[earlier]->pathLength);
    // From 1/2048 to 1/8 units: 10240 gives (10240 + 128) >> 8 = 40, which GetPathLength turns
    // into 5 whole units.
    return static_cast<uint16_t>((length + 128) >> 8);
}

uint16_t ZVCIPAnalyzer::GetPathLength(int a, int b) const {
    return static_cast<uint16_t>((uint32_t(GetPathLength8(a, b)) + 4) >> 3);
}

int ZVCIPAnalyzer::KeyAtPoint(const ZVPoint& point, bool fallback, bool /*check*/, bool nearest) {
    ZVDbm* dbm = GetDbm();
    if (dbm == nullptr) {
        return kNoKey;
    }
    const ZVDbm::Keyboard* keyboard = dbm->GetCurrentKeyboard();
    auto lookUp = [&](const ZVPoint& at) {
        return keyboard != nullptr ? keyboard->FindNearestKey(at, nearest, true) : kNoKey;
    };
    int key = lookUp(point);
    if (key != kNoKey || !fallback) {
        return key;
    }
    if (GetPointCount() > 0) {
        key = lookUp(CopyPoint(GetPointCount() - 1));
        if (key != kNoKey) {
            return key;
        }
    }
    ZVPoint at = point;
    ZVCIPTable* table = links != nullptr ? links->table : nullptr;
    if (table == nullptr) {
        return kNoKey;
    }
    // The first row's point replaces the one asked for; only an empty table leaves the caller's
    // point in use.
    if (table->GetIPTableSize() > 0) {
        int first = 0;
        at = table->GetRowClamped(first)->point;
    }
    return table->FindNearestKey(at);
}

PointList* ZVCIPAnalyzer::TakePooledPointList() {
    return pool.TakeList();
}

bool ZVCIPAnalyzer::ExceedsKeyFraction(int length, int count) {
    constexpr int kFourteenBits = 0x3FFF;
    // With keyHeight8 = 40 the limit is 30. A length of 31 exceeds it whatever the count, while 30
    // does so only without reversals: one reversal gives 30 / 2 = 15.
    const int c = ((3 * GetKeyboardBounds().keyHeight8) >> 2) & kFourteenBits;
    const int per = count + 1 != 0 ? length / (count + 1) : length;
    return static_cast<uint16_t>(per) >= c || static_cast<unsigned>(length) > unsigned(c);
}

ZVCIPTable* ZVCIPAnalyzer::Table() const {
    return links != nullptr ? links->table : nullptr;
}
