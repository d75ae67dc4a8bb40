#pragma once

#include <cstdint>
#include <functional>

namespace zorvo {

// The size that the tools' host reports as the UI's keyboard area (default 0 x 0: none).
void SetHostKeyboardAreaSize(int width, int height);

// Sees every engine event that reaches the state machine on the tool's event loop, just before
// the machine handles it, with the payload still whole (a tool that watches what the machine
// gets). Set and called on the event loop's thread; an empty one (default) sees nothing.
using HostEventObserver = std::function<void(int eventId, int value, void* pointer)>;
void SetHostEventObserver(HostEventObserver observer);

// A clock that only the tool moves: from the call on, the engine's tick clock starts at 0 and
// its time of day at timeOfDayMs (wrapping at midnight), and both stand still until
// AdvanceHostVirtualClock moves them. Timers are not fired by it; the tool fires the host's
// timer table itself. Any thread reads it.
void UseHostVirtualClock(int timeOfDayMs);
void AdvanceHostVirtualClock(int64_t ms);
// The virtual tick clock set to a later value (an earlier one leaves it).
void SetHostVirtualTickAtLeast(int64_t tick);

}  // namespace zorvo
