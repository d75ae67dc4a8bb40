/*
 * Keeps an off, on or locked state for each key in process-wide atomic bytes and turns changes
 * into editor key events and listener calls. Press, Release, Lock and Clear go through Change,
 * which decides whether the step is allowed; only then do they call Finish, so a call that changes
 * nothing sends and notifies nothing. Finish runs DeliverPosted at once on the UI thread or posts
 * the work there. Toggle and SetStates write the bytes without Change. The changed flag is shared
 * by all keys and stays set until ResetChanged.
 */
#include "statemachine/StickyKeys.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "runtime/KeyCodes.h"
#include "runtime/ObjectFactory.h"
#include "statemachine/ApplicationIntegration.h"
#include "statemachine/StateMachine.h"

namespace {

using Keys = ZVStickyKeys;

// Each byte is atomic by itself, but a read of several keys, as in GetStates, is not one snapshot
// when another thread changes them meanwhile.
std::atomic<uint8_t> states[Keys::kKeyCount] = {};
std::atomic<uint8_t> changed{0};

// Key-code table position of each key's editor code (position 0: no key).
constexpr int kCodePositions[Keys::kKeyCount] = {4, 5, 0, 23, 6, 0, 0, 0, 37, 8, 0, 0, 0};
// The caps latch goes to the editor as a press and release both ways.
constexpr bool kPressAndRelease[Keys::kKeyCount] = {false, false, false, false, false, false, false,
                                                    false, false, true,  false, false, false};

// Listeners are added, removed and notified on the UI thread; the lock keeps a stray call from
// another thread from tearing the list.
std::recursive_mutex listenerLock;
// Built on first use, so a listener can be added during static initialization whatever the order
// of the source files.
std::vector<Keys::KeyChangeListener*>& Listeners() {
    static std::vector<Keys::KeyChangeListener*> listeners;
    return listeners;
}

bool Valid(int i) {
    return i >= 0 && i < Keys::kKeyCount;
}

bool OnUiThread() {
    const ZVStateMachine* machine = ZVStateMachine::GetInstance();
    // Without a state machine there is no queue to post to, so any thread counts as the UI thread
    // and Finish does the work in place.
    return machine == nullptr || machine->IsUiThread();
}

void Send(int i, int kind) {
    if (kind == 0) {
        return;
    }
    if (ZVApplicationIntegration* integration = GetApplicationIntegration()) {
        integration->SendKey(Keys::GetKeyCode(i), kind);
    }
}

// The send (kind 0: none) and the notification after a change, on the UI thread.
void Finish(int i, int sendKind) {
    // The state has already changed by now. Posted work runs later, so a listener that reads the
    // states then sees the current ones, not necessarily those of the change it is told about.
    if (OnUiThread()) {
        Keys::DeliverPosted(i, sendKind);
    } else {
        ZVStateMachine::GetInstance()->PostToUiThread(ZVStateMachine::kUiWorkStickyKeyChanged, i,
                                                      sendKind);
    }
}

// State of key i from one of the given ones to the new one; whether it changed.
bool Change(int i, bool fromOff, bool fromOn, bool fromLocked, uint8_t to) {
    uint8_t current = states[i].load();
    for (;;) {
        const bool allowed = (current == Keys::kOff && fromOff) ||
                             (current == Keys::kOn && fromOn) ||
                             (current == Keys::kLocked && fromLocked);
        if (!allowed) {
            return false;
        }
        // A failed exchange reloads current, and the loop judges the new value afresh. If two
        // threads release the same key, one gets true and the other then finds kOff and returns
        // false, so a single release is sent.
        if (states[i].compare_exchange_weak(current, to)) {
            changed.store(1);
            return true;
        }
    }
}

}  // namespace

bool ZVStickyKeys::IsActive(int i) {
    return Valid(i) && states[i].load() != kOff;
}

bool ZVStickyKeys::IsShiftActive() {
    return IsActive(0) || IsActive(9);
}

bool ZVStickyKeys::IsAltActive() {
    return IsActive(2) || IsActive(10);
}

bool ZVStickyKeys::IsAnyOf145() {
    return IsActive(1) || IsActive(4) || IsActive(5);
}

int ZVStickyKeys::GetKeyCode(int i) {
    return Valid(i) ? GetSpecialKeyCode(kCodePositions[i]) : 0;
}

void ZVStickyKeys::Press(int i, bool send) {
    // Only an off key can be pressed: one that is on or locked stays as it is, with no second key
    // event.
    if (!Valid(i) || !Change(i, true, false, false, kOn)) {
        return;
    }
    const int kind = kPressAndRelease[i] ? ZVApplicationIntegration::kKeyPressAndRelease
                                         : ZVApplicationIntegration::kKeyPress;
    Finish(i, send ? kind : 0);
}

void ZVStickyKeys::Release(int i, bool send) {
    if (!Valid(i) || !Change(i, false, true, true, kOff)) {
        return;
    }
    const int kind = kPressAndRelease[i] ? ZVApplicationIntegration::kKeyPressAndRelease
                                         : ZVApplicationIntegration::kKeyRelease;
    Finish(i, send ? kind : 0);
}

bool ZVStickyKeys::Toggle(int i) {
    if (!Valid(i)) {
        return false;
    }
    changed.store(1);
    uint8_t current = states[i].load();
    // After a failure current holds the newer state and the target is worked out again from it.
    // After success it still holds the replaced state, so an old kOff means the key is now on.
    while (!states[i].compare_exchange_weak(current, current == kOff ? kOn : kOff)) {
    }
    Finish(i, 0);
    return current == kOff;
}

bool ZVStickyKeys::Switch(int i) {
    if (!Valid(i)) {
        return false;
    }
    if (states[i].load() == kOff) {
        Press(i, true);
    } else {
        Release(i, true);
    }
    // Kind 0, so this repeats the notification but not the key event; it comes even if Press or
    // Release found nothing to change.
    Finish(i, 0);
    return IsActive(i);
}

void ZVStickyKeys::Lock(int i) {
    if (Valid(i) && Change(i, true, true, false, kLocked)) {
        Finish(i, 0);
    }
}

void ZVStickyKeys::Clear(int i) {
    if (Valid(i) && Change(i, false, true, true, kOff)) {
        Finish(i, 0);
    }
}

void ZVStickyKeys::ClearAll() {
    // Each key that was not off notifies separately: with keys 9 and 0 on, listeners are told
    // first while key 0 is still on, then again.
    for (int i = kKeyCount - 1; i >= 0; --i) {
        Clear(i);
    }
}

void ZVStickyKeys::ReleaseLatched() {
    for (int i = 6; i >= 0; --i) {
        // Locked keys go off too, but with send false. The state has to be read before Release
        // changes it. Keys 7 and up, the caps latch among them, keep their state.
        Release(i, states[i].load() == kOn);
    }
}

void ZVStickyKeys::GetStates(uint8_t* out, int n) {
    const int count = std::clamp(n, 0, kKeyCount);
    for (int i = 0; i < count; ++i) {
        out[i] = states[i].load();
    }
}

void ZVStickyKeys::SetStates(const uint8_t* in, int n) {
    const int count = std::clamp(n, 0, kKeyCount);
    for (int i = 0; i < count; ++i) {
        // Stored unchecked, so the bytes must be State values: Change knows no others, and a key
        // holding 3 would count as active yet ignore Press, Release, Lock and Clear.
        states[i].store(in[i]);
    }
}

void ZVStickyKeys::ResetChanged() {
    changed.store(0);
}

bool ZVStickyKeys::IsChanged() {
    return changed.load() != 0;
}

void ZVStickyKeys::AddListener(KeyChangeListener* listener) {
    std::lock_guard<std::recursive_mutex> guard(listenerLock);
    std::vector<KeyChangeListener*>& listeners = Listeners();
    if (listener != nullptr &&
        std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) {
        listeners.push_back(listener);
    }
}

void ZVStickyKeys::RemoveListener(KeyChangeListener* listener) {
    std::lock_guard<std::recursive_mutex> guard(listenerLock);
    std::vector<KeyChangeListener*>& listeners = Listeners();
    const auto found = std::find(listeners.begin(), listeners.end(), listener);
    if (found != listeners.end()) {
        // Erasing keeps the order of the rest, on which the newest-first notification depends.
        listeners.erase(found);
    }
}

void ZVStickyKeys::ClearListeners() {
    std::lock_guard<std::recursive_mutex> guard(listenerLock);
    Listeners().clear();
}

void ZVStickyKeys::NotifyListeners() {
    // Held during the callbacks, so the mutex must be recursive for a listener to add or remove
    // one from within. Because the round runs over the copy, a listener removed by another during
    // it can still be called and must stay alive until it ends; one added meanwhile is first told
    // next time.
    std::lock_guard<std::recursive_mutex> guard(listenerLock);
    // A copy: a listener may remove itself while it is told.
    const std::vector<KeyChangeListener*> listeners = Listeners();
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
        (*it)->OnKeyStateChanged();
    }
}

void ZVStickyKeys::DeliverPosted(int i, int sendKind) {
    Send(i, sendKind);
    NotifyListeners();
}
