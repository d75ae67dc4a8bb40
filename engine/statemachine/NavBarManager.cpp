/*
 * Reduces several inputs to one boolean, whether the bar shows, and passes it on. The constructor
 * registers for both callbacks and reads the starting values; the layer callback and the settings
 * callback then lead into Update, which decides, and Send, which delivers. The destructor takes
 * back both registrations, since the lists hold plain pointers to this object.
 */
#include "statemachine/NavBarManager.h"

#include "dbm/Dbm.h"
#include "runtime/Bridge.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "statemachine/ApplicationIntegration.h"

ZVNavBarManager::ZVNavBarManager() {
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    if (machine != nullptr) {
        machine->AddLayerListener(this);
    }
    ZVCPropertiesController* properties = GetPropertiesController();
    if (properties != nullptr) {
        properties->AddSettingsChangeListener(this);
        EngineProperties current{};
        properties->GetProperties(current);
        showSetting = current.ShowNavigationBar;
    }
    ZVCSettingsManager* settings = GetSettingsManager();
    if (settings != nullptr) {
        rowLimit = settings->GetBool(kConfigNavBarRowLimit, false);
    }
    Update();
}

ZVNavBarManager::~ZVNavBarManager() {
    ZVStateMachine* machine = ZVStateMachine::GetInstance();
    if (machine != nullptr) {
        machine->RemoveLayerListener(this);
    }
    ZVCPropertiesController* properties = GetPropertiesController();
    if (properties != nullptr) {
        properties->RemoveSettingsChangeListener(this);
    }
}

void ZVNavBarManager::OnLayerChanged(ZVStateMachine* /*machine*/) {
    Update();
}

void ZVNavBarManager::OnSettingsChanged(const EngineProperties& properties) {
    showSetting = properties.ShowNavigationBar;
    Update();
}

// The layer and the row count can only turn the bar off, so neither is looked at while the setting
// is off. With the row limit on, 4 rows keep the bar and 5 hide it. The result is sent on each
// call, even when it equals lastSent.
void ZVNavBarManager::Update() {
    bool show = showSetting;
    if (show) {
        ZVStateMachine* machine = ZVStateMachine::GetInstance();
        if (machine != nullptr) {
            show = machine->GetKeyboardLayer() != ZVStateMachine::kEditLayer;
        }
        ZVDbm* dbm = GetDbm();
        if (rowLimit && dbm != nullptr && dbm->GetRowCount() > kMaxRowsWithBar) {
            show = false;
        }
    }
    Send(show);
}

void ZVNavBarManager::Send(bool show) {
    ZVApplicationIntegration* integration = GetApplicationIntegration();
    if (integration == nullptr) {
        return;
    }
    // Stored only once an integration is there to be asked, so without one the earlier value
    // stays.
    lastSent = show;
    integration->RequestUiAction(show ? kUiActionShowNavigationBar : kUiActionHideNavigationBar, 0);
}
