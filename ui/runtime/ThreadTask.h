#pragma once

#include "ui/runtime/Dispatch.h"
#include "ui/runtime/RefCounted.h"

class MessageSink;

// Engine events on their way to the state machine, which handles every event on the UI thread.

class EventObject : public RefCounted {
public:
    virtual void Execute() = 0;
    // The event will never be executed: what it carries is freed.
    virtual void Drop() {}
};

// An engine event: id 101 to 179, a 32-bit value, and a pointer whose payload the event holds
// until the state machine's handler takes it over. An event dropped, executed without a state
// machine, or released unexecuted frees the payload (FreeEngineEventPayload).
class SMUIEventObject : public EventObject {
public:
    SMUIEventObject(int eventId, int value, void* pointer)
        : eventId(eventId), value(value), pointer(pointer) {}
    ~SMUIEventObject() override;
    // Hands the three values to ZVStateMachine::HandleEvent once; without a state machine the
    // event is dropped.
    void Execute() override;
    void Drop() override;

private:
    int eventId;
    int value;
    void* pointer;  // null once handed over or freed
};

// Made by no part of the system; executes nothing.
class TutorialEventObject : public EventObject {
public:
    void Execute() override {}
};

// The task that carries an engine event. Cancelled, it drops the event: the event is never
// handled and its payload is freed.
class ZvThreadTask : public Task {
public:
    ZvThreadTask(int eventId, int value, void* pointer);
    void Run() override;
    void Cancel() override;

private:
    RefPtr<EventObject> event;
};

// Delivers an engine event through the sink: on the sink's thread the state machine handles it
// before this returns (nested inside a handler that delivers); from any other thread it is posted
// and handled on a later pass of the event loop, in the order that thread delivered, or never
// once the sink is shut down. Without a sink the event is dropped (its payload freed). Callable
// from any thread.
void DeliverEngineEvent(const RefPtr<MessageSink>& sink, int eventId, int value, void* pointer);
