/*
 * Reduces alignment values to the three the drawing calls know and turns colour ids into ARGB
 * values through the host services. The two methods with a colour id look the colour up and pass
 * it to the pure BeginTrace and DrawLine of the concrete handler.
 */
#include "runtime/UiHandlers.h"

#include "runtime/EngineServices.h"

namespace {

constexpr int kFarAlignment = 2;

int MapAlignment(int alignment) {
    return alignment == 0 || alignment == 1 ? alignment : kFarAlignment;
}

bool IsColorId(int colorId) {
    // Both ends count: 0 and 24 pass, -1 and 25 do not.
    return colorId >= 0 && colorId <= ZVInputWindowHandler::kLastColorId;
}

}  // namespace

int MapImageHAlign(int alignment) {
    return MapAlignment(alignment);
}

int MapImageVAlign(int alignment) {
    return MapAlignment(alignment);
}

int MapTextHAlign(int alignment) {
    return MapAlignment(alignment);
}

int MapTextVAlign(int alignment) {
    return MapAlignment(alignment);
}

uint32_t ColorOf(int colorId) {
    ZVOS* os = GetOS();
    // The id is not range-checked before the lookup.
    return os != nullptr ? os->GetColor(colorId) : static_cast<uint32_t>(colorId);
}

void ZVInputWindowHandler::BeginTraceWithColorId(int colorId, const ZVPoint& point, int value) {
    ZVOS* os = GetOS();
    if (IsColorId(colorId) && os != nullptr) {
        BeginTrace(point, os->GetColor(colorId), value);
    }
}

void ZVInputWindowHandler::DrawLineWithColorId(const ZVPoint& from, const ZVPoint& to, int colorId,
                                               int width) {
    ZVOS* os = GetOS();
    if (IsColorId(colorId) && os != nullptr) {
        DrawLine(from, to, os->GetColor(colorId), width);
    }
}
