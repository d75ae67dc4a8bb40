#pragma once

#include <deque>
#include <mutex>

namespace zorvo {

// Engine events for a host without the UI's message sink: an event delivered on the state
// machine's thread is handled at once (nested in the caller); one from another thread waits,
// in delivery order, until the owner pumps. Without a state machine an event's payload is freed.
class EngineEventQueue {
public:
    static EngineEventQueue& Instance();

    // Any thread.
    void Deliver(int eventId, int value, void* pointer);
    // On the state machine's thread: handles the waiting events in order, also those delivered
    // while it pumps; the number handled.
    int Pump();
    // Frees the payloads of the waiting events and forgets them.
    void Clear();
    int GetWaitingCount() const;

private:
    struct Event {
        int id;
        int value;
        void* pointer;
    };
    static void Handle(const Event& event);

    mutable std::mutex mutex;
    std::deque<Event> waiting;
};

}  // namespace zorvo
