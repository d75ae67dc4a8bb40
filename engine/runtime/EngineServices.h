#pragma once

#include <cstdint>

#include "runtime/Array.h"
#include "runtime/Str.h"

// What the runtime calls of engine parts that are built later: the input state machine and the
// host-services object (with the factory's accessors to it). The declarations carry the names
// the engine keeps; their owners replace these declarations when they land (the callers stay).
// Until then tests link the fakes of tests/support, and tools the stand-ins of runtime/qt/host.

class MouseDataPool;
class ZVCMouseData;
class ZVDbm;
class ZVObjectFactory;

// --- input state machine ---

class ZVStateMachine {
public:
    // The one state machine; null before it is constructed and after it is destroyed.
    static ZVStateMachine* GetInstance();
    ZVStateMachine* Self() { return this; }

    // The object factory it holds; engine code reaches it through GetObjectFactory.
    ZVObjectFactory* GetObjectFactory() const;
    // The display the engine draws for: the setting CurrentActiveDisplay, taken over at engine
    // start when the configuration asks for it (StartFactoryServices), else 0.
    int GetActiveDisplay() const;

    // The shift display state of key labels: 0 none, 1 shift, 2 caps lock, 3 alternate layer,
    // 4 alternate layer with shift. The keyboard picks alternative key rectangles by it.
    int GetShiftDisplayState() const;
    // The automatic-capitalisation state: 0 off, 1 the next letter, 2 capitals.
    int GetAutoCapsState() const;

    // True while the analyzer thread runs.
    bool IsAnalyzerRunning() const;
    // Set at engine start: freed touch samples are kept for reuse instead of deleted.
    bool IsRecyclingMouseData() const;
    // The touch-sample pools.
    MouseDataPool& GetMouseDataPool();

    // Engine event 134: a whole list of analyzer samples handed to the UI thread. Its samples
    // join pool 0 (or are deleted when recycling is off); the array is deleted.
    void RecycleMouseData(Array<ZVCMouseData*>* samples);

    // The dispatcher of engine events (id 101 to 179, a 32-bit value, a pointer whose handler
    // takes it over), on the UI thread.
    void HandleEvent(int eventId, int value, void* pointer);

protected:
    ZVStateMachine() = default;
    ~ZVStateMachine() = default;
    ZVStateMachine(const ZVStateMachine&) = delete;
    ZVStateMachine& operator=(const ZVStateMachine&) = delete;
};

// Engine assertions: they report and return 0, and execution always continues.
int ReportAssertion(const char* file, int line, const char* expression);
int ReportAssertionMessage(const char* file, int line, const char* expression, const char* message);

// --- object factory (runtime/ObjectFactory.h) ---

// The dictionary manager; null without a factory.
ZVDbm* GetDbm();

// --- host services ---

// Local date and time as ZVOS::GetLocalTime gives it.
struct ZVTimeRecord {
    uint16_t year;
    uint16_t month;  // 1-12
    uint16_t day;
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t milliseconds;
};

// The part of the host-services object that the runtime reads so far.
class ZVOS {
public:
    virtual ~ZVOS() = default;
    // The trace-log ring of the calling thread, 0 to 4; any other value selects the shared ring.
    virtual int GetThreadIndex() = 0;
    virtual void GetLocalTime(ZVTimeRecord& time) = 0;
    // The engine's build date and time, "Mmm dd yyyy hh:mm:ss".
    virtual const Str& GetBuildText() const = 0;
    // 1 in portrait, any other value in landscape.
    virtual int GetOrientation() { return 0; }
    // The screen size in pixels.
    virtual int GetScreenWidth() { return 0; }
    virtual int GetScreenHeight() { return 0; }
    // A message for the user (e.g. a language that failed to open).
    virtual void ShowMessage(const Str& /*text*/) {}
    // The engine's timer entry: engine timer id (0 to 10) expired; on the UI thread. True when
    // the engine acted on it.
    virtual bool OnTimer(int /*id*/) { return false; }
};

// The host-services object; null without a factory (runtime/ObjectFactory.h).
ZVOS* GetOS();
