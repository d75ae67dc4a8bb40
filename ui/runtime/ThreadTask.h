#pragma once

#include "ui/runtime/Dispatch.h"
#include "ui/runtime/RefCounted.h"

class MessageSink;

// Engine events on their way to the state machine, which handles every event on the UI thread.

class EventObject : public RefCounted {
public:
    virtual void Execute() = 0;
};

// An engine event: id 101 to 179, a 32-bit value, a pointer that neither the event nor its task
// frees (the state machine's handler takes it over).
class SMUIEventObject : public EventObject {
public:
    SMUIEventObject(int eventId, int value, void* pointer)
        : eventId(eventId), value(value), pointer(pointer) {}
    // Hands the three values to ZVStateMachine::HandleEvent; without a state machine the event
    // is dropped.
    void Execute() override;

private:
    int eventId;
    int value;
    void* pointer;
};

// Made by no part of the system; executes nothing.
class TutorialEventObject : public EventObject {
public:
    void Execute() override {}
};

// The task that carries an engine event. Cancelled, it drops the event: the event is never
// handled and its pointer is not freed.
class ZvThreadTask : public Task {
public:
    ZvThreadTask(int eventId, int value, void* pointer);
    void Run() override;
    void Cancel() override {}

private:
    RefPtr<EventObject> event;
};

// Delivers an engine event through the sink: on the sink's thread the state machine handles it
// before this returns (nested inside a handler that delivers); from any other thread it is posted
// and handled on a later pass of the event loop, in the order that thread delivered, or never
// once the sink is shut down. Without a sink the event is dropped. Callable from any thread.
void DeliverEngineEvent(const RefPtr<MessageSink>& sink, int eventId, int value, void* pointer);
