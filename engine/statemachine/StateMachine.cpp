#include "statemachine/StateMachine.h"

#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "runtime/SettingsStore.h"

namespace {

ZVStateMachine* instance = nullptr;

}  // namespace

ZVStateMachine::ZVStateMachine() : ZVStateMachine(new ObjectFactoryImplQt()) {}

ZVStateMachine::ZVStateMachine(ZVObjectFactory* objectFactory) : factory(objectFactory) {
    instance = this;
    Start();
}

ZVStateMachine::~ZVStateMachine() {
    factory.reset();
    instance = nullptr;
}

ZVStateMachine* ZVStateMachine::GetInstance() { return instance; }

void ZVStateMachine::Start() {
    // The settings store takes its defaults from the configuration, so that comes first.
    ZVCSettingsManager* settingsManager = factory->GetSettingsManager();
    if (settingsManager != nullptr) {
        settingsManager->Load();
    }
    SettingsStore* store = factory->GetSettingsStore();
    if (settingsManager != nullptr && store != nullptr &&
        settingsManager->GetBool(kConfigApplyActiveDisplay, false)) {
        activeDisplay = store->Get(kSettingCurrentActiveDisplay);
    }
}
