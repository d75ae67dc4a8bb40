/*
 * Takes an engine event to the state machine as a task, run at once on the sink's own thread or
 * posted from another. The payload has one holder at a time: the event nulls its pointer before
 * passing it on, so a later Drop or destructor has nothing left to free.
 */
#include "ui/runtime/ThreadTask.h"

#include "runtime/EngineServices.h"
#include "statemachine/EngineEvents.h"
#include "statemachine/StateMachine.h"
#include "ui/runtime/MessageSink.h"

SMUIEventObject::~SMUIEventObject() {
    Drop();
}

void SMUIEventObject::Execute() {
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    if (machine == nullptr) {
        Drop();
        return;
    }
    void* handedOver = pointer;
    // Cleared before the call, since from here on the payload belongs to the handler.
    pointer = nullptr;
    machine->HandleEvent(eventId, value, handedOver);
}

void SMUIEventObject::Drop() {
    void* payload = pointer;
    pointer = nullptr;
    FreeEngineEventPayload(eventId, payload);
}

ZvThreadTask::ZvThreadTask(int eventId, int value, void* pointer)
    : event(new SMUIEventObject(eventId, value, pointer)) {}

void ZvThreadTask::Run() {
    event->Execute();
}

void ZvThreadTask::Cancel() {
    event->Drop();
}

void DeliverEngineEvent(const RefPtr<MessageSink>& sink, int eventId, int value, void* pointer) {
    if (!sink) {
        FreeEngineEventPayload(eventId, pointer);
        return;
    }
    const RefPtr<Task> task = new ZvThreadTask(eventId, value, pointer);
    if (sink->IsOwnerThread()) {
        task->Run();
    } else {
        sink->Post(task);
    }
}
