#include "statemachine/StickyKeys.h"

#include <algorithm>
#include <cstring>

namespace {
uint8_t states[ZVStickyKeys::kKeyCount] = {};
}  // namespace

bool ZVStickyKeys::IsActive(int i) {
    return i >= 0 && i < kKeyCount && states[i] != kOff;
}

bool ZVStickyKeys::IsShiftActive() {
    return IsActive(0) || IsActive(9);
}

bool ZVStickyKeys::IsAltActive() {
    return IsActive(2) || IsActive(10);
}

bool ZVStickyKeys::IsAnyOf145() {
    return IsActive(1) || IsActive(4) || IsActive(5);
}

void ZVStickyKeys::GetStates(uint8_t* out, int n) {
    std::memcpy(out, states, static_cast<size_t>(std::clamp(n, 0, kKeyCount)));
}

void ZVStickyKeys::SetStates(const uint8_t* in, int n) {
    std::memcpy(states, in, static_cast<size_t>(std::clamp(n, 0, kKeyCount)));
}

void ZVStickyKeys::ClearAll() {
    std::memset(states, 0, sizeof states);
}

void ZVStickyKeys::Release(int i, bool /*send*/) {
    if (i >= 0 && i < kKeyCount) {
        states[i] = kOff;
    }
}
