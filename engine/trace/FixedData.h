#pragma once

#include <cstdint>

#include "runtime/Geometry.h"

// One resampled trace point. Lists of them pass from the analyzer to the word search at the
// end of a trace; the point-list pool recycles them.
class ZVFixedData : public ZVPoint {
public:
    ZVFixedData();
    ZVFixedData(int x, int y, uint32_t time, ZVFixedData* previous, int index);

    // Stores position, time and index, the step from previous (0 without one) and, into
    // previous, its change of step and curvature. The new point's own change of step and
    // curvature are cleared; its path length is the appender's.
    void Set(int x, int y, uint32_t time, ZVFixedData* previous, int index);

    uint32_t time = 0;       // engine clock, ms
    int32_t pathLength = 0;  // from the first point of the trace, 1/2048 units
    int16_t dx = 0;          // this point minus the one given as its previous
    int16_t dy = 0;
    int16_t ddx = 0;  // the later point's step minus this one's
    int16_t ddy = 0;
    int32_t curvature = 0;  // ddx * ddx + ddy * ddy
    int16_t index = 0;      // position in the list when appended
    // Direction extremes found by the table between two IPs: 1/2 x step sign change (2 from
    // negative), 4/8 y (8 from negative), 0x10 both.
    uint8_t mark = 0;
};
