#pragma once

#include <cstdint>

#include "ui/runtime/RefCounted.h"

// One touch sample of an engine-drawn control, as the control hands it to its observers and to
// the engine: the point in the control's coordinates, the touch id, whether it is the primary
// touch, the time in milliseconds since local midnight, and the sample's number within the
// primary touch (0 at the touch down, -1 for a sample that is not primary).
class ZvTouchInfo : public RefCounted {
public:
    int32_t x = 0;
    int32_t y = 0;
    int32_t id = 0;
    bool primary = true;
    int32_t time = 0;
    int32_t sequence = 0;
};
