#pragma once

#include <cstdint>

// Stand-in for the sticky keys of the state machine: the thirteen latched key states and the
// queries the keyboard makes of them. The state machine's subsystem replaces it with the full
// class (presses, releases, listeners) under the same names.
class ZVStickyKeys {
public:
    static constexpr int kKeyCount = 13;
    enum State : uint8_t { kOff = 0, kOn = 1, kLocked = 2 };

    // Key i is on or locked; false for an index outside 0 .. 12.
    static bool IsActive(int i);
    // Key 0 (shift) or key 9 (caps latch).
    static bool IsShiftActive();
    // Key 2 or key 10 (the alternate layers).
    static bool IsAltActive();
    // Key 1, 4 or 5.
    static bool IsAnyOf145();
    static void GetStates(uint8_t* out, int n);
    static void SetStates(const uint8_t* in, int n);
    // Turns key i off (nothing when it is off or i is outside 0 .. 12). Sending the key's code
    // to the editor and telling the listeners come with the state machine.
    static void Release(int i, bool send);
    // Every key off.
    static void ClearAll();
    // Forgets the listeners (the stand-in has none).
    static void ClearListeners() {}
};
