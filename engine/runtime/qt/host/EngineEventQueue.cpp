/*
 * Hands engine events to the state machine on its own thread and keeps those from other threads in
 * a mutex-guarded queue. Deliver picks the path by thread, Pump drains the queue through Handle,
 * and Clear frees payloads without handling them. With no state machine, Deliver queues whatever
 * the thread.
 */
#include "runtime/qt/host/EngineEventQueue.h"

#include "statemachine/EngineEvents.h"
#include "statemachine/StateMachine.h"

namespace zorvo {

EngineEventQueue& EngineEventQueue::Instance() {
    static EngineEventQueue queue;
    return queue;
}

void EngineEventQueue::Handle(const Event& event) {
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    if (machine != nullptr) {
        machine->HandleEvent(event.id, event.value, event.pointer);
    } else {
        FreeEngineEventPayload(event.id, event.pointer);
    }
}

void EngineEventQueue::Deliver(int eventId, int value, void* pointer) {
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    if (machine != nullptr && machine->IsUiThread()) {
        Handle({eventId, value, pointer});
        return;
    }
    std::lock_guard<std::mutex> lock(mutex);
    waiting.push_back({eventId, value, pointer});
}

int EngineEventQueue::Pump() {
    int handled = 0;
    for (;;) {
        Event next{};
        {
            // The lock covers only the removal: a handler may itself reach Pump or
            // GetWaitingCount, and locking this mutex twice on one thread is undefined.
            std::lock_guard<std::mutex> lock(mutex);
            if (waiting.empty()) {
                return handled;
            }
            next = waiting.front();
            waiting.pop_front();
        }
        Handle(next);
        ++handled;
    }
}

void EngineEventQueue::Clear() {
    std::deque<Event> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex);
        dropped.swap(waiting);
    }
    for (const Event& event : dropped) {
        FreeEngineEventPayload(event.id, event.pointer);
    }
}

int EngineEventQueue::GetWaitingCount() const {
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(waiting.size());
}

}  // namespace zorvo
