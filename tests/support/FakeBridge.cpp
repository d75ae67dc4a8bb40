/*
 * Stands in for the engine's clock, event delivery and log output in a test binary. Code under
 * test calls the global functions at the end, while the test steers the clock and reads back what
 * was recorded through the FakeBridge namespace. The recorded vectors are touched only under one
 * mutex; the clock and the echo switch are atomics.
 */
#include "support/FakeBridge.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "runtime/Bridge.h"
#include "runtime/Str.h"

namespace FakeBridge {
// Defined with the engine-service fakes.
void ResetEngineServices();
}  // namespace FakeBridge

namespace {

// The analyzer thread reads the clock while a test advances it.
std::atomic<int> timeOfDayMs{0};

// Events and log lines arrive from the analyzer thread too.
std::mutex recordMutex;
std::vector<FakeBridge::Event> events;
std::vector<std::string> logCalls;
std::atomic<bool> echoLog{false};

}  // namespace

namespace FakeBridge {

void SetTimeOfDayMs(int ms) {
    timeOfDayMs.store(ms);
}
void AdvanceTimeMs(int ms) {
    timeOfDayMs.fetch_add(ms);
}

std::vector<Event> Events() {
    // The copy is made before the lock is released, so a test can walk it while another thread
    // goes on recording.
    std::lock_guard<std::mutex> lock(recordMutex);
    return events;
}

void ClearEvents() {
    std::lock_guard<std::mutex> lock(recordMutex);
    events.clear();
}

std::vector<std::string> LogCalls() {
    std::lock_guard<std::mutex> lock(recordMutex);
    return logCalls;
}

std::string LogText() {
    std::string text;
    for (const std::string& call : LogCalls()) {
        text += call;
    }
    return text;
}

void SetEchoLog(bool echo) {
    echoLog.store(echo);
}

void Reset() {
    timeOfDayMs.store(0);
    echoLog.store(false);
    {
        std::lock_guard<std::mutex> lock(recordMutex);
        events.clear();
        logCalls.clear();
    }
    // Called after the lock is released: the mutex is not recursive, so a service reset that
    // logged or delivered an event would otherwise deadlock.
    ResetEngineServices();
}

}  // namespace FakeBridge

int GetEngineTimeOfDayMs() {
    return timeOfDayMs.load();
}

void DeliverSMUIEvent(int eventId, int value, void* pointer) {
    std::lock_guard<std::mutex> lock(recordMutex);
    events.push_back({eventId, value, pointer});
}

int WriteEngineLog(int level, const wchar_t* tag, const wchar_t* format, ...) {
    (void)tag;
    va_list args;
    va_start(args, format);
    Str text;
    text.FormatV(format, args);
    va_end(args);
    char* utf8 = text.ToUtf8(nullptr, -1);
    if (echoLog.load()) {
        std::fputs(utf8, stderr);
    }
    {
        std::lock_guard<std::mutex> lock(recordMutex);
        logCalls.emplace_back(utf8);
    }
    std::free(utf8);
    return level;
}
