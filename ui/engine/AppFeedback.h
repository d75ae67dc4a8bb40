#pragma once

#include "ui/runtime/RefCounted.h"

// The touch feedback of the application context (sound or vibration). UI thread.
class IZvAppFeedback : public IRefCounted {
public:
    // The feedback of a key press of the kind (0 the usual key).
    virtual void PlayFeedback(int kind) = 0;
    // The feedback of a slide; other: the second slide sound.
    virtual void PlaySlide(bool other) = 0;
};

using ZvAppFeedbackRef = RefPtr<IZvAppFeedback, PointeeTraits<IRefCounted>>;
