/*
 * Keeps single-shot timers in a table indexed by id, on a clock whose value the caller passes in.
 * Start and Kill become requests that Apply writes to the table at once on the owner's thread, or
 * that wait in a queue until FireDue or TakeWaiting applies them. FireDue repeatedly picks the
 * earliest due timer and calls fire with the mutex released, so that fire can change the table.
 */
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

// Needs the mutex held, as does ApplyWaiting. A negative ms is a kill; a start overwrites whatever
// the timer had.
void EngineTimerTable::Apply(const Request& request, int64_t now) {
    Entry& entry = entries[request.id];
    if (request.ms < 0) {
        entry.running = false;
        return;
    }
    entry.running = true;
    entry.due = now + request.ms;
    entry.order = ++starts;
    // After a timer fired at 100, a start of 0 ms made at 100 is put off to the next FireDue,
    // while one of 5 ms is due at 105 and may still fire in this call.
    entry.deferred = firing && entry.due <= fireTime;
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
    // Negative times become 0 here because Apply reads them as a kill.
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

void EngineTimerTable::TakeWaiting(int64_t now) {
    std::lock_guard<std::mutex> lock(mutex);
    ApplyWaiting(now);
}

int EngineTimerTable::FireDue(int64_t from, int64_t to, const Fire& fire) {
    int fired = 0;
    int64_t now = from;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Timers put off by the previous call may fire in this one.
        for (Entry& entry : entries) {
            entry.deferred = false;
        }
        firing = false;  // until the first timer fires
    }
    for (;;) {
        int next = -1;
        {
            std::lock_guard<std::mutex> lock(mutex);
            fireTime = now;
            ApplyWaiting(now);
            for (int id = 0; id < kTimerCount; ++id) {
                const Entry& entry = entries[id];
                if (!entry.running || entry.deferred || entry.due > to) {
                    continue;
                }
                if (next < 0 || entry.due < entries[next].due ||
                    (entry.due == entries[next].due && entry.order < entries[next].order)) {
                    next = id;
                }
            }
            if (next < 0) {
                firing = false;
                return fired;
            }
            // Marked as stopped before fire runs, so that a restart from inside fire is not lost.
            entries[next].running = false;
            // A timer overdue before the clock moved fires at the start.
            now = entries[next].due > now ? entries[next].due : now;
            // Going from 100 to 130, timers due at 90 and 120 fire at 100 and 120, so the time
            // never runs backwards.
            fireTime = now;
            firing = true;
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

bool EngineTimerTable::NextDue(int64_t* due) const {
    std::lock_guard<std::mutex> lock(mutex);
    bool found = false;
    for (const Entry& entry : entries) {
        // found is tested first, so that the caller's value is not read before it has been
        // written.
        if (entry.running && (!found || entry.due < *due)) {
            *due = entry.due;
            found = true;
        }
    }
    return found;
}

void EngineTimerTable::Clear() {
    std::lock_guard<std::mutex> lock(mutex);
    for (Entry& entry : entries) {
        entry = Entry();
    }
    waiting.clear();
    starts = 0;
    firing = false;
    fireTime = 0;
}

}  // namespace zorvo
