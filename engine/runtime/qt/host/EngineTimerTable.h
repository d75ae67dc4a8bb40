#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace zorvo {

// The engine's eleven single-shot timers for a host without the UI's timer manager, on a clock
// that the owner moves (milliseconds). A start or kill on the state machine's thread (any thread
// while there is none) changes the table at once; one from another thread waits, in order,
// until that thread next fires the due timers, as a request re-posted to the UI thread would.
class EngineTimerTable {
public:
    static EngineTimerTable& Instance();

    // Any thread. A start replaces a running timer of the id and is due now + ms (a negative
    // ms counts as 0); ids outside 0 .. 10 are ignored.
    void Start(int id, int ms, int64_t now);
    void Kill(int id);

    // On the state machine's thread, as the clock moves from from to to: the waiting requests
    // are taken over at from; then every timer due by to fires in due order (the earlier start
    // first among equals), each removed before fire runs, and requests made meanwhile are taken
    // over at its due time. fire may start and kill timers; one it starts that is due at once
    // fires at the next call, so that a timer restarting itself with 0 ms cannot hold the
    // caller. The number fired.
    using Fire = std::function<void(int id, int64_t due)>;
    int FireDue(int64_t from, int64_t to, const Fire& fire);
    // On the state machine's thread: the waiting requests taken over at now, nothing fired.
    void TakeWaiting(int64_t now);

    // Whether timer id runs (waiting requests not counted), and its due time then.
    bool IsRunning(int id, int64_t* due = nullptr) const;
    // The earliest due time of the running timers; false when none runs.
    bool NextDue(int64_t* due) const;
    // Forgets every timer and every waiting request.
    void Clear();

private:
    static constexpr int kTimerCount = 12;
    struct Entry {
        bool running = false;
        int64_t due = 0;
        uint64_t order = 0;     // when it was started, to break ties
        bool deferred = false;  // started due at once by a timer of this FireDue
    };
    struct Request {
        int id;
        int ms;  // -1: a kill
    };
    static bool OnOwnerThread();
    void Apply(const Request& request, int64_t now);
    void ApplyWaiting(int64_t now);

    mutable std::mutex mutex;
    Entry entries[kTimerCount];
    std::deque<Request> waiting;
    uint64_t starts = 0;
    bool firing = false;
    int64_t fireTime = 0;
};

}  // namespace zorvo
