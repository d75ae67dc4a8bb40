#include "runtime/qt/host/HostEngine.h"

#include "statemachine/StateMachine.h"

namespace zorvo {

HostEngine::HostEngine(ZVObjectFactory* factory)
    : stateMachine(std::make_unique<ZVStateMachine>(factory)) {}

HostEngine::~HostEngine() = default;

void HostEngine::Start() {
    stateMachine->Start();
}

}  // namespace zorvo
