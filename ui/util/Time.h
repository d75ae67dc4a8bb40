#pragma once

// Milliseconds since local midnight.
int GetTimeOfDayMs();
// Blocks the calling thread for ms milliseconds (not at all for ms <= 0).
void SleepMs(int ms);
