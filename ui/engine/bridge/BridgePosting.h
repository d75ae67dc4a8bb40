#pragma once

#include "ui/runtime/Dispatch.h"
#include "ui/runtime/MessageSink.h"
#include "ui/runtime/RefCounted.h"

// The bridge's way onto the UI thread for calls that the engine makes from any thread: the
// caller on the sink's thread does the work at once; any other posts a task that repeats the
// call there and returns.
namespace zorvo {

// A heap record of two arguments that travels with a posted call.
template <class First, class Second>
struct ArgPair {
    First first;
    Second second;
};

template <class Record>
void DeleteRecord(Record* record) {
    delete record;
}

// Posts run(record) to the sink's thread; run frees the record. A task that the sink cancels
// (after its shut-down) frees it unrun.
template <class Record>
void PostRecord(const RefPtr<MessageSink>& sink, Record* record, void (*run)(Record*)) {
    using Call = FuncDispatchArg1<void, Record*>;
    const RefPtr<Call> main = new Call(run);
    const RefPtr<Call> drop = new Call(&DeleteRecord<Record>);
    const RefPtr<DispatchArg0<void>> mainCall = new BoundDispatchV<Call>(main, record);
    const RefPtr<DispatchArg0<void>> dropCall = new BoundDispatchV<Call>(drop, record);
    sink->Post(new DispatchTask(mainCall, dropCall));
}

// Posts function(value) to the sink's thread; the value is stored by the bound call.
template <class A>
void PostValue(const RefPtr<MessageSink>& sink, void (*function)(A), const BoundStorage<A>& value,
               bool wait = false) {
    using Call = FuncDispatchArg1<void, A>;
    const RefPtr<Call> inner = new Call(function);
    const RefPtr<DispatchArg0<void>> call = new BoundDispatchV<Call>(inner, value);
    const RefPtr<Task> task = new DispatchTask(call);
    if (wait) {
        sink->Send(task);
    } else {
        sink->Post(task);
    }
}

}  // namespace zorvo
