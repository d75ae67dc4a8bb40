#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "runtime/EngineHost.h"
#include "runtime/MouseData.h"

class ZVObjectFactory;

// Stand-in for the input state machine until its subsystem lands: it owns the object factory,
// starts the factory's services as the engine does ("config.dat", then the settings store) and
// answers the engine's questions with the values set here. One at a time; it installs itself as
// the engine host for its lifetime.
class ZVStateMachine : public ZVEngineHost {
public:
    // On the given factory (owned from now on), else on the Qt build's factory.
    explicit ZVStateMachine(ZVObjectFactory* factory = nullptr);
    // The services go while the state machine still answers for them.
    virtual ~ZVStateMachine();
    ZVStateMachine(const ZVStateMachine&) = delete;
    ZVStateMachine& operator=(const ZVStateMachine&) = delete;

    // The one state machine; null before it is constructed and after it is destroyed.
    static ZVStateMachine* GetInstance();
    ZVStateMachine* Self() { return this; }

    ZVObjectFactory* GetObjectFactory() const override { return factory.get(); }
    int GetActiveDisplay() const override { return activeDisplay; }
    int GetShiftDisplayState() const override { return shiftDisplayState.load(); }
    int GetAutoCapsState() const override { return autoCapsState.load(); }
    bool IsAnalyzerRunning() const override { return analyzerRunning.load(); }
    bool IsRecyclingMouseData() const override { return recyclingMouseData.load(); }
    MouseDataPool& GetMouseDataPool() override { return mouseDataPool; }
    void RecycleMouseData(Array<ZVCMouseData*>* samples) override;

    // The dispatcher of engine events (id 101 to 179, a 32-bit value, a pointer whose handler
    // takes it over), on the UI thread. The stand-in hands each event to its observer.
    void HandleEvent(int eventId, int value, void* pointer);
    using EventObserver = std::function<void(int eventId, int value, void* pointer)>;
    void SetEventObserver(EventObserver observer) { eventObserver = std::move(observer); }

    // The stand-in's answers, until the state machine's own state drives them.
    void SetShiftDisplayState(int state) { shiftDisplayState.store(state); }
    void SetAutoCapsState(int state) { autoCapsState.store(state); }
    void SetAnalyzerRunning(bool running) { analyzerRunning.store(running); }
    void SetRecyclingMouseData(bool recycling) { recyclingMouseData.store(recycling); }

private:
    MouseDataPool mouseDataPool;
    std::unique_ptr<ZVObjectFactory> factory;
    int activeDisplay = 0;
    std::atomic<int> shiftDisplayState{0};
    std::atomic<int> autoCapsState{0};
    std::atomic<bool> analyzerRunning{true};
    std::atomic<bool> recyclingMouseData{true};
    EventObserver eventObserver;
};
