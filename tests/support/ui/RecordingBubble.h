#pragma once

#include <string>
#include <vector>

#include "engine/runtime/Rect.h"
#include "ui/panel/Bubble.h"

namespace zorvo::test {

// A bubble that writes down the calls made on it: "show", "hide", "schedule-hide", "set-hidden",
// "auto-release on", "auto-release off".
class RecordingBubble : public IZvBubble, public RefCounted {
public:
    explicit RecordingBubble(const ZVRect& rect) : rect(rect) {}
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    void Show() override { calls.push_back("show"); }
    void Hide() override { calls.push_back("hide"); }
    void ScheduleHide() override { calls.push_back("schedule-hide"); }
    void SetHidden() override { calls.push_back("set-hidden"); }
    void SetAutoRelease(bool on) override {
        calls.push_back(on ? "auto-release on" : "auto-release off");
    }

    ZVRect rect;
    std::vector<std::string> calls;
};

}  // namespace zorvo::test
