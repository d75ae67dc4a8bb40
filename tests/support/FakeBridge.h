#pragma once

// Control of the link-time fake of the engine's bridge. Every value has a reset, and
// FakeBridgeScope restores the defaults around a test.
namespace FakeBridge {

// The engine clock answers this value until it is changed again (default 0).
void SetTimeOfDayMs(int ms);
void AdvanceTimeMs(int ms);

// Restores every fake value to its default.
void Reset();

}  // namespace FakeBridge

class FakeBridgeScope {
public:
    FakeBridgeScope() { FakeBridge::Reset(); }
    ~FakeBridgeScope() { FakeBridge::Reset(); }
    FakeBridgeScope(const FakeBridgeScope&) = delete;
    FakeBridgeScope& operator=(const FakeBridgeScope&) = delete;
};
