#pragma once

#include <memory>

class ZVObjectFactory;
class ZVStateMachine;

namespace zorvo {

// The engine's services for a tool: a state machine that holds an object factory and starts its
// services as the engine does ("config.dat", then the settings store). One at a time; the
// services go with it.
class HostEngine {
public:
    // On the given factory (owned from now on, through the machine's factory maker), else on
    // the Qt build's factory.
    explicit HostEngine(ZVObjectFactory* factory = nullptr);
    ~HostEngine();
    HostEngine(const HostEngine&) = delete;
    HostEngine& operator=(const HostEngine&) = delete;

    // The engine's start (ZVStateMachine::Start), then the back end, which a tool's start does
    // not reach without controllers: the trace analyzer's thread runs and timers act.
    void Start();
    ZVStateMachine& GetStateMachine() { return *stateMachine; }

private:
    std::unique_ptr<ZVStateMachine> stateMachine;
};

}  // namespace zorvo
