#pragma once

#include "ui/runtime/RefCounted.h"

// A bubble as the panel's widgets hold it: the key tap bubble that glows under a pressed button.
// The bubble widgets implement it. UI thread only.
class IZvBubble : public IRefCounted {
public:
    // Shows it, arms its automatic hide after its dwell time and animates it in.
    virtual void Show() = 0;
    // Animates it out.
    virtual void Hide() = 0;
    // Hides it after its dwell time (10 ms without one).
    virtual void ScheduleHide() = 0;
    // Jumps to hidden without animation.
    virtual void SetHidden() = 0;
    // Whether its manager takes it back when a hide completes; on while hidden: at once.
    virtual void SetAutoRelease(bool on) = 0;
};

using ZvBubbleRef = RefPtr<IZvBubble, PointeeTraits<IRefCounted>>;
