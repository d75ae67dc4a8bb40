#include "runtime/EngineHost.h"

#include <atomic>

namespace {
// Read by the analyzer thread while the UI thread installs the host.
std::atomic<ZVEngineHost*> installedHost{nullptr};
}  // namespace

ZVEngineHost* GetEngineHost() {
    return installedHost.load(std::memory_order_acquire);
}

void SetEngineHost(ZVEngineHost* host) {
    installedHost.store(host, std::memory_order_release);
}
