#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "runtime/Geometry.h"

// Stand-in for the engine's model of the keyboard window until it lands: the object factory
// makes one on first use, and it answers the host services' and the state machine's calls with
// no effect, counting some of them and listing the state machine's requests. Its replay switch,
// which one of its commands sets, lets timer 3 play a recorded trace.
class ZVInputWindowController {
public:
    virtual ~ZVInputWindowController() = default;

    // Bound by the state machine's start and unbound by its stop.
    bool Start(int /*argument*/) {
        ++starts;
        return true;
    }
    void Stop() { ++stops; }
    void CallHostHookB() {}
    void ExecuteCommand(int command, int index, int value) {
        Log("ExecuteCommand " + std::to_string(command) + " " + std::to_string(index) + " " +
            std::to_string(value));
    }
    void ShowHelp(int command, void* /*argument*/) { Log("ShowHelp " + std::to_string(command)); }
    void Refresh() { Log("Refresh"); }
    void UpdateTipIndicator() { ++tipIndicatorUpdates; }
    void FlushDirtyRect() { Log("FlushDirtyRect"); }
    void RedrawAll() { Log("RedrawAll"); }
    void OnLayoutApplied() { Log("OnLayoutApplied"); }

    // Where the keyboard lies in the host window: nothing offsets it yet.
    ZVPoint GetKeyboardOrigin() const { return ZVPoint(); }
    // The keyboard window follows a new screen size.
    void OnScreenResized() { ++screenResizes; }
    // Takes a setting; true when the window must be invalidated.
    bool ApplySetting(int a, int b) {
        Log("ApplySetting " + std::to_string(a) + " " + std::to_string(b));
        return false;
    }
    void InvalidateRect() { ++invalidations; }
    // One step of the tip indicator's blink.
    void OnBlinkTimer() { ++blinkSteps; }

    uint8_t GetReplaySwitch() const { return replaySwitch; }
    void SetReplaySwitch(uint8_t on) { replaySwitch = on; }

    int GetScreenResizeCount() const { return screenResizes; }
    int GetInvalidateCount() const { return invalidations; }
    int GetBlinkStepCount() const { return blinkSteps; }
    int GetStartCount() const { return starts; }
    int GetStopCount() const { return stops; }
    int GetTipIndicatorUpdateCount() const { return tipIndicatorUpdates; }
    // The commands, help requests, refreshes and redraws asked for, oldest first.
    const std::vector<std::string>& GetRequests() const { return requests; }
    void ClearRequests() { requests.clear(); }

private:
    uint8_t replaySwitch = 0;
    int screenResizes = 0;
    int invalidations = 0;
    int blinkSteps = 0;
    int starts = 0;
    int stops = 0;
    int tipIndicatorUpdates = 0;
    std::vector<std::string> requests;

    void Log(std::string request) { requests.push_back(std::move(request)); }
};
