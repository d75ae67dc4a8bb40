#pragma once

// Stand-in for the engine's model of the keyboard window until it lands: only the destructor
// through which the object factory deletes it. The factory creates none yet.
class ZVInputWindowController {
public:
    virtual ~ZVInputWindowController() = default;
};
