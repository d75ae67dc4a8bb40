#pragma once

#include <string>
#include <vector>

#include "support/EngineEvent.h"

// Control of the link-time fake of the engine's bridge (runtime/Bridge.h). Every value has a
// reset, and FakeBridgeScope restores the defaults of every fake linked into the binary around a
// test (support/FakeResets.h).
//
// The engine-file functions are those of the tools' host (runtime/qt/host) over two fresh temp
// folders: a data folder and a user folder (with the user's copy of the data folder inside).
namespace FakeBridge {

// --- clock ---

// The engine clock answers this value until it is changed again (default 0).
void SetTimeOfDayMs(int ms);
void AdvanceTimeMs(int ms);

// --- folders ---

// The folders the engine sees, absolute and ending in "/".
std::string DataDir();
std::string UserDir();
// The user's copy of the data folder, where writable copies of data files go.
std::string UserDataDir();

// --- events ---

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
// Whether some call's text contains the text.
bool LogContains(const std::string& text);
void ClearLog();
// Also writes each call's text to standard error (default off), to read a dump while debugging.
void SetEchoLog(bool echo);

// Restores every fake value of every linked fake to its default (with new empty folders).
void Reset();

}  // namespace FakeBridge

class FakeBridgeScope {
public:
    FakeBridgeScope() { FakeBridge::Reset(); }
    ~FakeBridgeScope() { FakeBridge::Reset(); }
    FakeBridgeScope(const FakeBridgeScope&) = delete;
    FakeBridgeScope& operator=(const FakeBridgeScope&) = delete;
};
