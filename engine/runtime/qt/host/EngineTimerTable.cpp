#include "runtime/qt/host/EngineTimerTable.h"

#include "runtime/EngineHost.h"

namespace zorvo {

EngineTimerTable& EngineTimerTable::Instance() {
    static EngineTimerTable table;
    return table;
}

bool EngineTimerTable::OnOwnerThread() {
    const ZVEngineHost* host = GetEngineHost();
    return host == nullptr || host->IsUiThread();
}

void EngineTimerTable::Apply(const Request& request, int64_t now) {
    Entry& entry = entries[request.id];
    if (request.ms < 0) {
        entry.running = false;
        return;
    }
    entry.running = true;
    entry.due = now + request.ms;
    entry.order = ++starts;
}

void EngineTimerTable::ApplyWaiting(int64_t now) {
    while (!waiting.empty()) {
        Apply(waiting.front(), now);
        waiting.pop_front();
    }
}

void EngineTimerTable::Start(int id, int ms, int64_t now) {
    if (id < 0 || id >= kTimerCount) {
        return;
    }
    const Request request{id, ms < 0 ? 0 : ms};
    std::lock_guard<std::mutex> lock(mutex);
    if (OnOwnerThread()) {
        Apply(request, now);
    } else {
        waiting.push_back(request);
    }
}

void EngineTimerTable::Kill(int id) {
    if (id < 0 || id >= kTimerCount) {
        return;
    }
    const Request request{id, -1};
    std::lock_guard<std::mutex> lock(mutex);
    if (OnOwnerThread()) {
        Apply(request, 0);
    } else {
        waiting.push_back(request);
    }
}

int EngineTimerTable::FireDue(int64_t from, int64_t to, const Fire& fire) {
    int fired = 0;
    int64_t now = from;
    for (;;) {
        int next = -1;
        {
            std::lock_guard<std::mutex> lock(mutex);
            ApplyWaiting(now);
            for (int id = 0; id < kTimerCount; ++id) {
                const Entry& entry = entries[id];
                if (!entry.running || entry.due > to) {
                    continue;
                }
                if (next < 0 || entry.due < entries[next].due ||
                    (entry.due == entries[next].due && entry.order < entries[next].order)) {
                    next = id;
                }
            }
            if (next < 0) {
                return fired;
            }
            entries[next].running = false;
            // A timer overdue before the clock moved fires at the start.
            now = entries[next].due > now ? entries[next].due : now;
        }
        // Without the lock: the timer's work may start and kill timers.
        if (fire) {
            fire(next, now);
        }
        ++fired;
    }
}

bool EngineTimerTable::IsRunning(int id, int64_t* due) const {
    if (id < 0 || id >= kTimerCount) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (due != nullptr && entries[id].running) {
        *due = entries[id].due;
    }
    return entries[id].running;
}

void EngineTimerTable::Clear() {
    std::lock_guard<std::mutex> lock(mutex);
    for (Entry& entry : entries) {
        entry = Entry();
    }
    waiting.clear();
    starts = 0;
}

}  // namespace zorvo
