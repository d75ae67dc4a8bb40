#pragma once

#include <memory>

class ZVObjectFactory;

// Stand-in for the input state machine: only the engine start and end that the runtime's
// services rely on (the one instance, its object factory, "config.dat" loaded before any
// setting is read, the settings store, the active display). The state machine's subsystem
// replaces this class with the full one under the same names.
class ZVStateMachine {
public:
    // Runs on the Qt build's factory (ObjectFactoryImplQt).
    ZVStateMachine();
    // Runs on the given factory, which it owns from now on (tests and tools).
    explicit ZVStateMachine(ZVObjectFactory* factory);
    // Deletes the factory with every service, then there is no instance any more.
    ~ZVStateMachine();
    ZVStateMachine(const ZVStateMachine&) = delete;
    ZVStateMachine& operator=(const ZVStateMachine&) = delete;

    // The one state machine; null before it exists and after its destructor.
    static ZVStateMachine* GetInstance();
    ZVStateMachine* Self() { return this; }

    ZVObjectFactory* GetObjectFactory() const { return factory.get(); }
    // The display the engine draws for (the setting CurrentActiveDisplay, taken over when the
    // configuration asks for it).
    int GetActiveDisplay() const { return activeDisplay; }

private:
    void Start();

    std::unique_ptr<ZVObjectFactory> factory;
    int activeDisplay = 0;
};
