#pragma once

class ZVObjectFactory;

// The engine's services for a tool until the state machine's subsystem runs them: a stand-in
// state machine that holds an object factory and starts its services as the engine does
// ("config.dat", then the settings store). One at a time; the services go with it.
class HostEngine {
public:
    // On the given factory (owned from now on), else on the Qt build's factory.
    explicit HostEngine(ZVObjectFactory* factory = nullptr);
    ~HostEngine();
    HostEngine(const HostEngine&) = delete;
    HostEngine& operator=(const HostEngine&) = delete;
};
