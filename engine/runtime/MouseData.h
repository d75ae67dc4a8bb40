#pragma once
// TEMPORARY STUB - not committed
#include <cstdint>
#include "runtime/Array.h"
#include "runtime/Geometry.h"
class ZVCMouseData : public ZVPoint {
public:
    static constexpr int32_t kPenDownMarker = 0;
    static constexpr int32_t kPenUpMarker = 1;
    ZVCMouseData(int x, int y, int32_t kind) : ZVPoint(x, y), kind(kind) {}
    int32_t kind = 0;
    int32_t poolId = 0;
    uint8_t flags = 0;
};
void FreeMouseData(ZVCMouseData* sample);
void RecycleMouseDataArray(Array<ZVCMouseData*>& samples, int pool);
