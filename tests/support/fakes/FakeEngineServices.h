#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/EngineServices.h"
#include "support/EngineEvent.h"

class ZVObjectFactory;

// Control of the link-time fakes of the engine services that the host defines (host services,
// assertions) and of the state machine the tests start. Reset with the bridge's fake
// (FakeBridge::Reset, FakeBridgeScope).
namespace FakeBridge {

// --- assertions ---

struct Assertion {
    std::string file;
    int line;
    std::string expression;
    std::string message;
};
std::vector<Assertion> Assertions();

// --- state machine ---

// Creates the state machine, unstarted, on the given object factory (which it owns), or on a
// factory whose host services and dictionary manager are those below; the factory starts its
// services as the engine does ("config.dat", then the settings store). Its sample pools are
// empty and recycle (input enabled); no back end runs. Without a call (default) there is no
// state machine.
void StartStateMachine(ZVObjectFactory* factory = nullptr);
// Destroys the state machine: its factory with every service, then its pools.
void StopStateMachine();
// Whether spent samples are pooled: the machine's input-enabled flag.
void SetRecyclingMouseData(bool recycling);
// Starts the machine's back end (its analyzer thread; it needs the host services) or stops it.
void SetAnalyzerRunning(bool running);
// Makes GetShiftDisplayState answer the state through the sticky keys and the shift override:
// 1 shift, 2 caps lock, 3 an alternate layer, 4 with shift; 0 and any other value none.
void SetShiftDisplayState(int state);
// Engages (nonzero) or releases the automatic capital that GetAutoCapsState reports.
void SetAutoCapsState(int state);

// The events ZVStateMachine::HandleEvent received since the last reset, oldest first.
std::vector<Event> HandledEvents();
// Called by HandleEvent with each event after recording it, on HandleEvent's thread (default
// none). Set it while no other thread delivers.
void SetEventHandler(std::function<void(const Event&)> handler);

// --- object factory and host services ---

// With the default factory: whether GetDbm answers a dictionary manager (default no).
void SetDbmPresent(bool present);
// With the default factory: whether GetOS answers the host-services object (default no).
void SetOSPresent(bool present);
// A new host-services object like the default factory's, for factories of tests.
ZVOS* NewFakeOS();
// Every fake host-services object's orientation (default 0, landscape; 1 portrait) and screen
// size (default 0 x 0).
void SetOrientation(int orientation);
void SetScreenSize(int width, int height);
// The calling thread's answer of ZVOS::GetThreadIndex (default -2, the shared ring). A thread
// keeps its value until it ends; Reset restores it on the calling thread only.
void SetThreadIndex(int index);
// ZVOS::GetLocalTime's answer (default 2026-01-02 03:04:05.006).
void SetLocalTime(const ZVTimeRecord& time);
// ZVOS::GetBuildText's answer (default "Jan  1 2026 00:00:00").
void SetBuildText(const wchar_t* text);

// The ids that ZVOS::OnTimer received on every fake host-services object since the last reset,
// oldest first. OnTimer answers true.
std::vector<int> TimerExpiries();

// --- flat engine interface ---

// GetHelpText's section text of a code (one or two characters) while a state machine is
// started; without a state machine, and for codes without a text, it answers an empty text
// (default: no texts).
void SetHelpText(const wchar_t* code, const wchar_t* text);

// The texts of ZVOS::ShowMessage on every fake host-services object since the last reset,
// oldest first, UTF-8.
std::vector<std::string> Messages();
void ClearMessages();

}  // namespace FakeBridge
