/*
 * Moves point lists in a circle: GiveBack stores a filled list, TakePoint drains one returned list
 * after another from its end, and drained lists join the empty ones that TakeList serves from. A
 * new list or point is made only when its stock is used up. The mutex is held while the arrays
 * change, but points leave the draining list without it.
 */
#include "trace/PointListPool.h"

#include "runtime/Logger.h"
#include "trace/IPAnalyzer.h"

namespace {

// The number of trace-log entries whose repetition an unlock folds.
constexpr int kFoldedEntries = 3;

}  // namespace

PointListPool::Lock::Lock(ZVMutex& mutex) : mutex(mutex) {
    mutex.Lock();
}

PointListPool::Lock::~Lock() {
    ZVLogger::FoldRepeats(kFoldedEntries);
    mutex.Unlock();
}

PointListPool::PointListPool(ZVCIPAnalyzer* analyzer) : analyzer(analyzer) {}

PointListPool::~PointListPool() {
    DeleteLists();
}

PointList* PointListPool::TakeList() {
    Lock lock(mutex);
    int n = emptyLists.GetCount();
    if (n == 0) {
        return new PointList(PointList::kDefaultCapacity);
    }
    PointList* list = emptyLists.TakeAt(n - 1);
    list->DeleteAll();
    return list;
}

void PointListPool::GiveBack(PointList* list) {
    if (list == nullptr) {
        return;
    }
    Lock lock(mutex);
    returnedLists.Append(list);
}

ZVFixedData* PointListPool::TakePoint() {
    if (drainingList == nullptr || drainingList->GetCount() == 0) {
        Lock lock(mutex);
        // Lists that turn out empty are passed on in the next round. Say the returned lists hold 5
        // and 0 points: the 0 list is taken first, moves on to the empty lists, and the 5 list
        // then ends the loop.
        while (returnedLists.GetCount() > 0) {
            if (drainingList != nullptr && drainingList->GetCount() == 0) {
                emptyLists.Append(drainingList);
            }
            drainingList = returnedLists.TakeAt(returnedLists.GetCount() - 1);
            if (drainingList->GetCount() > 0) {
                break;
            }
        }
    }
    if (drainingList == nullptr || drainingList->GetCount() == 0) {
        return new ZVFixedData();
    }
    return drainingList->TakeAt(drainingList->GetCount() - 1);
}

void PointListPool::Clear() {
    Lock lock(mutex);
    DeleteList(analyzer->currentList);
    analyzer->currentList = nullptr;
    DeleteLists();
}

void PointListPool::DeleteList(PointList* list) {
    if (list != nullptr) {
        list->DeleteAll();
        delete list;
    }
}

// Takes no lock itself: Clear calls it with the mutex held, the destructor without.
void PointListPool::DeleteLists() {
    DeleteList(drainingList);
    drainingList = nullptr;
    for (Array<PointList*>* lists : {&emptyLists, &returnedLists}) {
        for (int i = 0; i < lists->GetCount(); ++i) {
            DeleteList((*lists)[i]);
        }
        lists->Clear();
    }
}
