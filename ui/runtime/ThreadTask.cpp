#include "ui/runtime/ThreadTask.h"

#include "runtime/EngineServices.h"
#include "statemachine/StateMachine.h"
#include "ui/runtime/MessageSink.h"

void SMUIEventObject::Execute() {
    if (ZVStateMachine* machine = ZVStateMachine::GetInstance()) {
        machine->HandleEvent(eventId, value, pointer);
    }
}

ZvThreadTask::ZvThreadTask(int eventId, int value, void* pointer)
    : event(new SMUIEventObject(eventId, value, pointer)) {}

void ZvThreadTask::Run() {
    event->Execute();
}

void DeliverEngineEvent(const RefPtr<MessageSink>& sink, int eventId, int value, void* pointer) {
    if (!sink) {
        return;
    }
    const RefPtr<Task> task = new ZvThreadTask(eventId, value, pointer);
    if (sink->IsOwnerThread()) {
        task->Run();
    } else {
        sink->Post(task);
    }
}
