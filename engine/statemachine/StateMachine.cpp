#include "statemachine/StateMachine.h"

#include "runtime/ObjectFactory.h"

namespace {
std::atomic<ZVStateMachine*> instance{nullptr};
}  // namespace

ZVStateMachine::ZVStateMachine(ZVObjectFactory* factory)
    : factory(factory != nullptr ? factory : new ObjectFactoryImplQt()) {
    instance.store(this);
    SetEngineHost(this);
    activeDisplay = StartFactoryServices(*this->factory);
}

ZVStateMachine::~ZVStateMachine() {
    // The services reach the factory from their destructors, so it stays reachable while it goes.
    delete factory.get();
    factory.release();
    SetEngineHost(nullptr);
    instance.store(nullptr);
}

ZVStateMachine* ZVStateMachine::GetInstance() {
    return instance.load();
}

void ZVStateMachine::RecycleMouseData(Array<ZVCMouseData*>* samples) {
    mouseDataPool.TakeHandOff(samples, IsRecyclingMouseData());
}

void ZVStateMachine::HandleEvent(int eventId, int value, void* pointer) {
    if (eventObserver) {
        eventObserver(eventId, value, pointer);
    }
}
