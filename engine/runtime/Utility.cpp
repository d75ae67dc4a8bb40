/*
 * Builds the display prefix of keyboard file names from a setting and the engine host's active
 * display; a missing settings manager counts as switched off.
 */
#include "runtime/Utility.h"

#include "runtime/EngineHost.h"
#include "runtime/EngineServices.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"

namespace {

bool DisplayPrefixEnabled() {
    ZVCSettingsManager* settings = GetSettingsManager();
    return settings != nullptr && settings->GetBool(kConfigDisplayPrefix, false);
}

}  // namespace

Str ZVUtility::GetDisplayPrefix() {
    ZVEngineHost* machine = GetEngineHost();
    if (!DisplayPrefixEnabled() || machine == nullptr) {
        return Str();
    }
    // Display 2 gives "display2_".
    Str prefix(L"display");
    prefix.AppendInt(machine->GetActiveDisplay());
    prefix += L"_";
    return prefix;
}

void ZVUtility::AddDisplayPrefix(const Str& name, Str& out) {
    // Switched on without an engine host, the prefix is empty.
    out = DisplayPrefixEnabled() ? GetDisplayPrefix() + name : name;
}
