#pragma once

#include <cstdint>

#include "runtime/Str.h"

// The host services and the engine assertions, which the host defines (tests link fakes of
// tests/support, tools the host of runtime/qt/host). What the engine asks of the state machine is
// in runtime/EngineHost.h.

class ZVDbm;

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
