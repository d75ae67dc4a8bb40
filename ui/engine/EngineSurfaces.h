#pragma once

#include "ui/runtime/RefCounted.h"

// A surface that the engine draws itself (runtime/Bridge.h's TouchWindow: 0 the keyboard
// control, 1 the choice-list control), as the bridge reaches it. UI thread.
class IZvEngineSurface : public IRefCounted {
public:
    // Repaints the whole surface on a later pass of the event loop.
    virtual void Invalidate() = 0;
};

using ZvEngineSurfaceRef = RefPtr<IZvEngineSurface, PointeeTraits<IRefCounted>>;
