/*
 * Measures how a trace bends: a point keeps its step from an earlier one and in turn completes
 * that earlier point's curvature.
 */
#include "trace/FixedData.h"

ZVFixedData::ZVFixedData() = default;

ZVFixedData::ZVFixedData(int x, int y, uint32_t time, ZVFixedData* previous, int index) {
    Set(x, y, time, previous, index);
}

void ZVFixedData::Set(int x, int y, uint32_t time, ZVFixedData* previous, int index) {
    this->x = static_cast<int16_t>(x);
    this->y = static_cast<int16_t>(y);
    this->time = time;
    this->index = static_cast<int16_t>(index);
    if (previous != nullptr) {
        dx = static_cast<int16_t>(this->x - previous->x);
        dy = static_cast<int16_t>(this->y - previous->y);
        // With an earlier step of (15, 0) and a new one of (0, 15), previous gets the change (-15,
        // 15) and curvature 450; equal steps give 0.
        previous->ddx = static_cast<int16_t>(dx - previous->dx);
        previous->ddy = static_cast<int16_t>(dy - previous->dy);
        // Two squares of -32768 do not fit a signed 32-bit sum: add them unsigned.
        uint32_t squares =
            uint32_t(previous->ddx * previous->ddx) + uint32_t(previous->ddy * previous->ddy);
        previous->curvature = static_cast<int32_t>(squares);
    } else {
        dx = 0;
        dy = 0;
    }
    ddx = 0;
    ddy = 0;
    curvature = 0;
    mark = 0;
}
