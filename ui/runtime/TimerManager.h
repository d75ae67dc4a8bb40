#pragma once

#include <QList>

#include <cstdint>

#include "ui/runtime/Callback.h"
#include "ui/runtime/MessageSink.h"
#include "ui/runtime/RefCounted.h"

// The engine's eleven single-shot timers, ids 0 to 10, on the sink's thread. Start and kill
// requests come from any thread: off the sink's thread they are posted to it, keep their order,
// and take effect when the sink's thread reaches them (after any request that thread makes in the
// meantime). An expiry calls the engine's timer entry, ZVOS::OnTimer, with the id.
//
// A posted request holds the manager through a plain pointer: the owner stops the timers and
// shuts the sink down in one step, so that requests still in flight are cancelled.
class TimerManager : public RefCounted {
public:
    static constexpr int kTimerCount = 12;

    explicit TimerManager(const RefPtr<MessageSink>& sink);
    ~TimerManager() override;

    // An id outside 0 to 10 is reported as an assertion and does nothing; after StopAll a request
    // does nothing.
    void StartTimer(int id, int32_t ms);
    void KillTimer(int id);
    // The expiry of timer id.
    void OnTimer(int id);
    // Deletes every timer; the list keeps its eleven entries, now null.
    void StopAll();

private:
    bool IsTimerId(int id) const;

    QList<RefPtr<Callback>> timers;
    RefPtr<MessageSink> sink;
};
