#pragma once

#include <cstdint>

// The latched states of the thirteen modifier and mode keys, one set per process. A tap on such
// a key sets its state; the engine applies it to the next characters and releases it after one.
// Presses and releases can also be sent to the editor through the application integration.
// The states are atomic bytes: the trace analysis releases keys from its own thread, and what a
// change sends or notifies then runs on the UI thread.
class ZVStickyKeys {
public:
    static constexpr int kKeyCount = 13;
    enum State : uint8_t { kOff = 0, kOn = 1, kLocked = 2 };

    class KeyChangeListener {
    public:
        virtual ~KeyChangeListener() = default;
        virtual void OnKeyStateChanged() = 0;
    };

    // Key i is on or locked; false for an index outside 0 .. 12.
    static bool IsActive(int i);
    // Key 0 (shift) or key 9 (caps latch).
    static bool IsShiftActive();
    // Key 2 or key 10 (the alternate layers).
    static bool IsAltActive();
    // Key 1, 4 or 5.
    static bool IsAnyOf145();

    // Off to on; with send, the key goes to the editor (press, or press and release for the
    // caps latch).
    static void Press(int i, bool send);
    // On or locked to off; with send, a release (press and release for the caps latch).
    static void Release(int i, bool send);
    // Off to on, on or locked to off; sends nothing. Whether the key is now active.
    static bool Toggle(int i);
    // Press or Release with sending, then one more notification. Whether the key is now active.
    static bool Switch(int i);
    static void Lock(int i);
    // To off without sending.
    static void Clear(int i);
    // Every key off, 12 down to 0.
    static void ClearAll();
    // After a character: keys 6 down to 0 go off; a release is sent for those that were on, not
    // for locked ones.
    static void ReleaseLatched();

    // The first min(n, 13) states; SetStates neither marks a change nor notifies.
    static void GetStates(uint8_t* out, int n);
    static void SetStates(const uint8_t* in, int n);
    static void ResetChanged();
    static bool IsChanged();

    // Not owned; a listener is held once. Notified newest first, on the UI thread.
    static void AddListener(KeyChangeListener* listener);
    static void RemoveListener(KeyChangeListener* listener);
    static void ClearListeners();
    static void NotifyListeners();

    // The editor key code of key i (0 for keys without one and outside 0 .. 12).
    static int GetKeyCode(int i);
    // Runs on the UI thread what a change made on another thread asked for: the key event of
    // the send kind (0 none) for key i, then the notification.
    static void DeliverPosted(int i, int sendKind);
};
