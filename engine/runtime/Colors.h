#pragma once

#include <cstdint>

// Engine colour values: 0 to 24 are ids of the engine's colour table, every other value is a
// packed 0xAARRGGBB colour itself.

constexpr int kEngineColorCount = 25;
// The one id whose colour comes from the read-only configuration (integer entry 52).
constexpr unsigned int kConfiguredColorId = 14;
constexpr unsigned int kConfiguredColorDefault = 0xB2FFA200u;

// The ARGB of an engine colour value: ids through the table, anything else unchanged. The
// configured id is read once, the first time it is asked for with "config.dat" loaded, and kept
// for the rest of the process; before that it answers the default. Safe from any thread.
unsigned int EngineColorToArgb(unsigned int value);

// Forgets the kept configured colour, so that the next request reads the configuration again
// (tests).
void ResetEngineColors();
