#pragma once

#include <functional>

namespace zorvo {

// The size that the tools' host reports as the UI's keyboard area (default 0 x 0: none).
void SetHostKeyboardAreaSize(int width, int height);

// Sees every engine event that reaches the state machine on the tool's event loop, just before
// the machine handles it, with the payload still whole (a tool that watches what the machine
// gets). Set and called on the event loop's thread; an empty one (default) sees nothing.
using HostEventObserver = std::function<void(int eventId, int value, void* pointer)>;
void SetHostEventObserver(HostEventObserver observer);

}  // namespace zorvo
