#pragma once

#include <cstdint>

// Stand-in for the engine's model of the keyboard window until it lands: the object factory
// makes one on first use, and it answers the host services' calls with no effect, counting them.
// Its replay switch, which one of its commands sets, lets timer 3 play a recorded trace.
class ZVInputWindowController {
public:
    virtual ~ZVInputWindowController() = default;

    // The keyboard window follows a new screen size.
    void OnScreenResized() { ++screenResizes; }
    // Takes a setting; true when the window must be invalidated.
    bool ApplySetting(int /*a*/, int /*b*/) { return false; }
    void InvalidateRect() { ++invalidations; }
    // One step of the tip indicator's blink.
    void OnBlinkTimer() { ++blinkSteps; }

    uint8_t GetReplaySwitch() const { return replaySwitch; }
    void SetReplaySwitch(uint8_t on) { replaySwitch = on; }

    int GetScreenResizeCount() const { return screenResizes; }
    int GetInvalidateCount() const { return invalidations; }
    int GetBlinkStepCount() const { return blinkSteps; }

private:
    uint8_t replaySwitch = 0;
    int screenResizes = 0;
    int invalidations = 0;
    int blinkSteps = 0;
};
