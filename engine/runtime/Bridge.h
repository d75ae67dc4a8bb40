#pragma once

// The host calls of the engine. The UI's engine bridge defines them in the plugin; tests link a
// fake (tests/support/FakeBridge.cpp) and tools link a small host of their own.

// Milliseconds since local midnight: the engine clock of the trace analysis and the trace log.
int GetEngineTimeOfDayMs();
