#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/qt/host/EditorModel.h"
#include "support/EngineEvent.h"
#include "support/FakeResets.h"

// Control of the link-time fake of the engine's bridge (runtime/Bridge.h). Every value has a
// reset, and FakeBridgeScope (support/FakeResets.h) restores the defaults of every fake linked
// into the binary around a test.
//
// The engine-file functions are those of the tools' host (runtime/qt/host) over two fresh temp
// folders: a data folder and a user folder (with the user's copy of the data folder inside).
namespace FakeBridge {

// --- clock ---

// The engine clock answers this value until it is changed again (default 0).
void SetTimeOfDayMs(int ms);
// Time passes (a negative ms counts as 0): both clocks advance by ms, the time of day wrapping
// at midnight, and the engine timers due on the way fire in due order through ZVOS::OnTimer on
// the calling thread, each with both clocks at its due time. A timer started with
// StartEngineTimer is due ms after the tick clock's value then; a start or kill from another
// thread than the state machine's waits until the next AdvanceTimeMs takes it over.
void AdvanceTimeMs(int ms);

// The monotonic tick clock (GetEngineTickMs, default 0), independent of the time of day. With a
// step, every read answers the value and then advances it by the step (default 0), so that code
// waiting for the clock moves on; TickReads counts the reads since the last reset.
void SetTickMs(int64_t ms);
void AdvanceTickMs(int64_t ms);
void SetTickStepMs(int64_t step);
int TickReads();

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
// Also hands each event to the state machine (default off): at once on the thread that built
// it, queued from other threads until PumpEvents runs them there, in order (the number run).
// Events still queued at a reset are dropped with their payloads.
void SetEventDelivery(bool on);
int PumpEvents();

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

// --- the other bridge calls ---

// One call of a bridge function that the fake records: every function of runtime/Bridge.h but
// the clocks, the files, DeliverSMUIEvent, WriteEngineLog and the editor functions, and the
// operations of the bridge object that CreateApplicationIntegrationBridge makes (named
// "ApplicationIntegrationBridge::").
struct BridgeCall {
    std::string function;
    // The integer arguments in order: a rectangle as left, top, right, bottom, a point as x and
    // y, a colour as its ARGB value, a value array as its count values.
    std::vector<long long> ints;
    // The text arguments, UTF-8.
    std::vector<std::string> texts;
    // Made on another thread than the one that last reset the fakes.
    bool offThread;
};
std::vector<BridgeCall> Calls();
// The calls of one function, oldest first.
std::vector<BridgeCall> CallsTo(const std::string& function);
void ClearCalls();

// Answers of the bridge functions that report something (defaults in brackets).
// GetKeyboardAreaSize (0 x 0).
void SetKeyboardAreaSize(int width, int height);
// The integer answer of any other function that has one: IsChoiceListVisible, IsChoiceBarShown,
// IsDialogOpen and ApplicationIntegrationBridge::IsTraceVisible (0), LoadEngineFont and
// UnloadEngineFont (1).
void SetAnswer(const std::string& function, int value);

// --- the editor ---

// The text field that the editor functions work on (runtime/qt/host/EditorModel.h): a test sets
// its text, selection and field facts and reads back what the engine wrote. Reset empties it (a
// plain-text field with sentence capitals, editor 1) and makes the resetting thread its UI thread.
zorvo::EditorModel& Editor();

// Restores every fake value of every linked fake to its default (with new empty folders).
void Reset();

}  // namespace FakeBridge
