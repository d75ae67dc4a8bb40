/*
 * Reaches the engine's services through the factory that the state machine owns. The free
 * accessors look up the host and its factory anew on each call and pass on the factory's answer,
 * or null when either is missing; no pointer is kept here. StartFactoryServices instead works on
 * the factory it is given: it loads the settings manager, obtains the store and reads the active
 * display.
 */
#include "runtime/ObjectFactory.h"

#include "runtime/EngineHost.h"
#include "runtime/EngineServices.h"
#include "runtime/FileManager.h"
#include "runtime/PropertiesController.h"
#include "runtime/SettingsManager.h"
#include "runtime/SettingsStore.h"
#include "runtime/Utility.h"

int StartFactoryServices(ZVObjectFactory& factory) {
    // The settings store takes its defaults from the configuration, so that is loaded first.
    ZVCSettingsManager* settingsManager = factory.GetSettingsManager();
    if (settingsManager != nullptr) {
        settingsManager->Load();
    }
    // Fetched before the checks below, so the store is requested even when the active display is
    // not applied and the answer is 0.
    SettingsStore* store = factory.GetSettingsStore();
    if (settingsManager == nullptr || store == nullptr ||
        !settingsManager->GetBool(kConfigApplyActiveDisplay, false)) {
        return 0;
    }
    return store->Get(kSettingCurrentActiveDisplay);
}

ZVObjectFactory* GetObjectFactory() {
    ZVEngineHost* machine = GetEngineHost();
    return machine == nullptr ? nullptr : machine->GetObjectFactory();
}

namespace {

// Applies a getter of the factory, or answers null without one.
template <typename Getter>
auto FromFactory(Getter get) -> decltype(get(*GetObjectFactory())) {
    // The dereference in the return type is never evaluated, so this lookup and its null test come
    // before any real use of the factory.
    ZVObjectFactory* factory = GetObjectFactory();
    return factory == nullptr ? nullptr : get(*factory);
}

}  // namespace

ICpManager* GetCpManager() {
    return FromFactory([](ZVObjectFactory& f) { return f.GetCpManager(); });
}

ZVCPropertiesController* GetPropertiesController() {
    return FromFactory([](ZVObjectFactory& f) { return f.GetPropertiesController(); });
}

SettingsStore* GetSettingsStore() {
    return FromFactory([](ZVObjectFactory& f) { return f.GetSettingsStore(); });
}

ZVCSettingsManager* GetSettingsManager() {
    return FromFactory([](ZVObjectFactory& f) { return f.GetSettingsManager(); });
}

ZVFileManager* NewFileManager() {
    return FromFactory([](ZVObjectFactory& f) { return f.NewFileManager(); });
}

ZVOS* GetOS() {
    return FromFactory([](ZVObjectFactory& f) { return f.GetOS(); });
}

ZVUtility* GetUtility() {
    return FromFactory([](ZVObjectFactory& f) { return f.GetUtility(); });
}

ZVDbm* GetDbm() {
    return FromFactory([](ZVObjectFactory& f) { return f.GetDbm(); });
}

// Checks the setting before asking for the reporter, so that with reports off, or without a
// settings manager, this call does not create one.
ZVStatsReporter* GetStatsReporter() {
    ZVObjectFactory* factory = GetObjectFactory();
    ZVCSettingsManager* settings = factory != nullptr ? factory->GetSettingsManager() : nullptr;
    if (settings == nullptr || !settings->GetBool(kConfigUsageReports, false)) {
        return nullptr;
    }
    return factory->GetStatsReporter();
}

ChoiceManager* GetChoiceManager() {
    return FromFactory([](ZVObjectFactory& f) { return f.GetChoiceManager(); });
}

ZVApplicationIntegration* GetApplicationIntegration() {
    return FromFactory([](ZVObjectFactory& f) { return f.GetApplicationIntegration(); });
}

HelpTextStore* GetHelpTextStore() {
    return FromFactory([](ZVObjectFactory& f) { return f.GetHelpTextStore(); });
}

ZVCHelpDlg* GetHelpDlg() {
    return FromFactory([](ZVObjectFactory& f) { return f.GetHelpDlg(); });
}

HelpPageNavigator* GetHelpPages() {
    return FromFactory([](ZVObjectFactory& f) { return f.GetHelpPages(); });
}

// Called for its side effect, the creation on first use. The result is 0 even without a factory,
// so it does not tell whether a manager exists.
int TouchDbm() {
    GetDbm();
    return 0;
}
