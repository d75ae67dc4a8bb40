#pragma once

#include <functional>

namespace zorvo {

// Turns the calling thread's event loop until done answers true. The guard only ends a test that
// would otherwise hang; it measures nothing. Returns done's last answer.
bool SpinUntil(const std::function<bool()>& done, int guardMs = 30000);

// Turns the event loop until a 0 ms timer started now has fired, so that every timer that was due
// before it has fired too. False when the guard ended the wait.
bool SpinPastDueTimers();

// Turns the event loop until an event posted now has been delivered, so that every event posted
// to this thread before it (from any thread) has been delivered too.
bool SpinPastPostedEvents();

// One pass of the calling thread's event loop: the events posted so far are delivered.
void SpinOnce();

}  // namespace zorvo
