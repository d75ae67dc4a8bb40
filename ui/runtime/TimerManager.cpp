/*
 * Keeps one Callback per timer id and touches the list for a start or kill only on the sink's
 * thread. A request from another thread posts the same method with the same arguments, so it runs
 * again there and takes the direct path. Expiries come back through OnTimer, which passes the id
 * to the engine if there is one.
 */
#include "ui/runtime/TimerManager.h"

#include "runtime/EngineServices.h"

TimerManager::TimerManager(const RefPtr<MessageSink>& sink) : sink(sink) {
    using Expiry = MemDispatchArg1<TimerManager, void, int>;
    // One dispatch object is shared by the callbacks; the id bound to each tells OnTimer which
    // timer ran out.
    const RefPtr<Expiry> expiry = new Expiry(this, &TimerManager::OnTimer);
    for (int id = 0; id < kTimerCount; ++id) {
        timers.append(new Callback(new BoundDispatchV<Expiry>(expiry, id)));
    }
}

TimerManager::~TimerManager() {
    StopAll();
}

bool TimerManager::IsTimerId(int id) const {
    if (id >= 0 && id < kTimerCount) {
        return true;
    }
    ReportAssertionMessage(__FILE__, __LINE__, "id >= 0 && id < kTimerCount",
                           "no engine timer has this id");
    return false;
}

void TimerManager::StartTimer(int id, int32_t ms) {
    if (!IsTimerId(id)) {
        return;
    }
    if (!sink->IsOwnerThread()) {
        using Request = MemDispatchArg2<TimerManager, void, int, int32_t>;
        const RefPtr<Request> request = new Request(this, &TimerManager::StartTimer);
        sink->Post(new DispatchTask(new BoundDispatchVV<Request>(request, id, ms)));
        return;
    }
    const RefPtr<Callback> timer = timers.at(id);
    if (timer) {
        timer->Start(ms);
    }
}

void TimerManager::KillTimer(int id) {
    if (!IsTimerId(id)) {
        return;
    }
    if (!sink->IsOwnerThread()) {
        using Request = MemDispatchArg1<TimerManager, void, int>;
        const RefPtr<Request> request = new Request(this, &TimerManager::KillTimer);
        sink->Post(new DispatchTask(new BoundDispatchV<Request>(request, id)));
        return;
    }
    const RefPtr<Callback> timer = timers.at(id);
    if (timer) {
        timer->Stop();
    }
}

void TimerManager::OnTimer(int id) {
    if (ZVOS* os = GetOS()) {
        os->OnTimer(id);
    }
}

void TimerManager::StopAll() {
    // Entries are emptied in place, not removed, so at(id) stays in range and later requests meet
    // a null timer.
    for (RefPtr<Callback>& timer : timers) {
        timer.Release();
    }
}
