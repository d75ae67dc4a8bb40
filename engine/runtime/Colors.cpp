#include "runtime/Colors.h"

#include <atomic>

#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"

namespace {

// The integer entry of "config.dat" that holds the configured colour.
constexpr int kConfigConfiguredColor = 52;

// clang-format off
constexpr unsigned int kColorTable[kEngineColorCount] = {
    0xFFFFFFFF, 0xFFFFFF00, 0xFF00FF00, 0xFF0000FF, 0xFFFF00FF,               // 0 to 4
    0xFF00FFFF, 0xFF646464, 0xFF000000, 0xFFFF4040, 0xFFFFC8C8,               // 5 to 9
    0xFFFFFFC8, 0xFFC8FFC8, 0xFFC8C8FF, 0xFF686868, kConfiguredColorDefault,  // 10 to 14
    0xFF000000, 0xFFE8E8E8, 0xFF06699B, 0xFF151515, 0xFF006800,               // 15 to 19
    0x00000000, 0xFF3399FF, 0xFF57524E, 0xFF333333, 0xFFFFA200,               // 20 to 24
};
// clang-format on

// The analyzer thread asks for colours too. Two threads that both miss read the same
// configuration and store the same value.
std::atomic<bool> configuredColorKept{false};
std::atomic<unsigned int> configuredColor{kConfiguredColorDefault};

unsigned int ConfiguredColor() {
    if (configuredColorKept.load(std::memory_order_acquire)) {
        return configuredColor.load(std::memory_order_relaxed);
    }
    // Without the loaded configuration every getter answers 0, whatever the default: keeping
    // that would make the colour transparent for the rest of the process.
    const ZVCSettingsManager* settings = GetSettingsManager();
    if (settings == nullptr || !settings->HasEntries()) {
        return kConfiguredColorDefault;
    }
    const auto color = static_cast<unsigned int>(
        settings->GetInt(kConfigConfiguredColor, static_cast<int>(kConfiguredColorDefault)));
    configuredColor.store(color, std::memory_order_relaxed);
    configuredColorKept.store(true, std::memory_order_release);
    return color;
}

}  // namespace

unsigned int EngineColorToArgb(unsigned int value) {
    if (value >= static_cast<unsigned int>(kEngineColorCount)) {
        return value;
    }
    return value == kConfiguredColorId ? ConfiguredColor() : kColorTable[value];
}

void ResetEngineColors() {
    configuredColorKept.store(false, std::memory_order_release);
    configuredColor.store(kConfiguredColorDefault, std::memory_order_relaxed);
}
