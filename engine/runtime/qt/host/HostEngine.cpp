#include "runtime/qt/host/HostEngine.h"

#include <memory>

#include "runtime/EngineServices.h"
#include "runtime/ObjectFactory.h"

namespace {

class HostStateMachine : public ZVStateMachine {
public:
    std::unique_ptr<ZVObjectFactory> factory;
    int activeDisplay = 0;
};

HostStateMachine* instance = nullptr;

const HostStateMachine& Host(const ZVStateMachine& machine) {
    return static_cast<const HostStateMachine&>(machine);
}

}  // namespace

ZVStateMachine* ZVStateMachine::GetInstance() {
    return instance;
}

ZVObjectFactory* ZVStateMachine::GetObjectFactory() const {
    return Host(*this).factory.get();
}

int ZVStateMachine::GetActiveDisplay() const {
    return Host(*this).activeDisplay;
}

HostEngine::HostEngine(ZVObjectFactory* factory) {
    instance = new HostStateMachine();
    instance->factory.reset(factory != nullptr ? factory : new ObjectFactoryImplQt());
    instance->activeDisplay = StartFactoryServices(*instance->factory);
}

HostEngine::~HostEngine() {
    // The services go while the state machine still answers for them.
    instance->factory.reset();
    delete instance;
    instance = nullptr;
}
