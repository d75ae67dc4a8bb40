#pragma once

// The host calls of the engine. The UI's engine bridge defines them in the plugin; tests link a
// fake (tests/support/FakeBridge.cpp) and tools link a small host of their own.

// Milliseconds since local midnight: the engine clock of the trace analysis and the trace log.
int GetEngineTimeOfDayMs();

// --- events and debug output ---

// Hands engine event eventId (101 to 179) with its value and pointer to the state machine:
// at once on the UI thread, posted to it from any other thread. Callable from any thread.
void DeliverSMUIEvent(int eventId, int value, void* pointer);

// The engine's debug output, one formatted line per call (the engine's printf conventions:
// in this wide format "%s" takes a wide text). The host writes it where a developer can read
// it (Qt's message output, or standard error: see PrintEngineLogV in runtime/Logger.h).
// Returns the level.
int WriteEngineLog(int level, const wchar_t* tag, const wchar_t* format, ...);
