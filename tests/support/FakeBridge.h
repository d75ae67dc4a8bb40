#pragma once

#include <string>
#include <vector>

#include "runtime/EngineServices.h"

// Control of the link-time fakes of the engine's bridge and of the engine services that are not
// built yet (state machine, object factory accessors, host services). Every value has a reset,
// and FakeBridgeScope restores the defaults around a test.
namespace FakeBridge {

// --- clock ---

// The engine clock answers this value until it is changed again (default 0).
void SetTimeOfDayMs(int ms);
void AdvanceTimeMs(int ms);

// --- events ---

struct Event {
    int id;
    int value;
    void* pointer;
};
// The events delivered through DeliverSMUIEvent since the last reset, oldest first. They are
// only recorded: a test that receives an event carrying an object disposes of it.
std::vector<Event> Events();
void ClearEvents();

// --- debug output ---

struct LogCall {
    int level;
    std::string tag;   // UTF-8
    std::string text;  // the formatted output, UTF-8
};
// Every WriteEngineLog call since the last reset, oldest first.
std::vector<LogCall> LogCalls();
// The text of all of them joined.
std::string LogText();
void ClearLog();
// Also writes each call's text to standard error (default off), to read a dump while debugging.
void SetEchoLog(bool echo);

// --- assertions ---

struct Assertion {
    std::string file;
    int line;
    std::string expression;
    std::string message;
};
std::vector<Assertion> Assertions();

// --- state machine ---

// Creates the state machine with empty sample pools, recycling on and the analyzer running.
// Without a call (default) there is no state machine.
void StartStateMachine();
// Destroys it with its pools.
void StopStateMachine();
void SetRecyclingMouseData(bool recycling);
void SetAnalyzerRunning(bool running);

// --- object factory and host services ---

// Whether GetDbm answers a dictionary manager (default no).
void SetDbmPresent(bool present);
// Whether GetOS answers the host-services object (default no).
void SetOSPresent(bool present);
// The calling thread's answer of ZVOS::GetThreadIndex (default -2, the shared ring). A thread
// keeps its value until it ends; Reset restores it on the calling thread only.
void SetThreadIndex(int index);
// ZVOS::GetLocalTime's answer (default 2026-01-02 03:04:05.006).
void SetLocalTime(const ZVTimeRecord& time);
// ZVOS::GetBuildText's answer (default "Jan  1 2026 00:00:00").
void SetBuildText(const wchar_t* text);

// Restores every fake value to its default.
void Reset();

}  // namespace FakeBridge

class FakeBridgeScope {
public:
    FakeBridgeScope() { FakeBridge::Reset(); }
    ~FakeBridgeScope() { FakeBridge::Reset(); }
    FakeBridgeScope(const FakeBridgeScope&) = delete;
    FakeBridgeScope& operator=(const FakeBridgeScope&) = delete;
};
