#include "support/FakeBridge.h"

#include <atomic>

#include "runtime/Bridge.h"

namespace {

// The analyzer thread reads the clock while a test advances it.
std::atomic<int> timeOfDayMs{0};

}  // namespace

namespace FakeBridge {

void SetTimeOfDayMs(int ms) {
    timeOfDayMs.store(ms);
}
void AdvanceTimeMs(int ms) {
    timeOfDayMs.fetch_add(ms);
}
void Reset() {
    timeOfDayMs.store(0);
}

}  // namespace FakeBridge

int GetEngineTimeOfDayMs() {
    return timeOfDayMs.load();
}
