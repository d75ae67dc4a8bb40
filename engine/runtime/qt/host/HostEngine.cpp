#include "runtime/qt/host/HostEngine.h"

#include "runtime/qt/host/EngineEventQueue.h"
#include "runtime/qt/host/EngineTimerTable.h"
#include "statemachine/StateMachine.h"

namespace zorvo {

HostEngine::HostEngine(ZVObjectFactory* factory) {
    if (factory != nullptr) {
        ZVStateMachine::SetFactoryMaker([factory] { return factory; });
    }
    stateMachine = std::make_unique<ZVStateMachine>();
    ZVStateMachine::SetFactoryMaker(nullptr);
}

HostEngine::~HostEngine() {
    stateMachine.reset();
    // Events of other threads that no event loop took: their payloads are freed. The engine's
    // timers go with it.
    EngineEventQueue::Instance().Clear();
    EngineTimerTable::Instance().Clear();
}

void HostEngine::Start() {
    stateMachine->Start();
    // A tool has no keyboard window or choice list to bind, so the machine's start stops before
    // the back end: the tool starts it itself.
    stateMachine->RestartSearch(0);
}

}  // namespace zorvo
