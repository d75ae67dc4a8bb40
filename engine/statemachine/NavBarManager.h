#pragma once

#include "runtime/PropertiesController.h"
#include "statemachine/StateMachine.h"

// Whether the platform's navigation bar beside the keyboard is shown: it follows the setting
// ShowNavigationBar, the keyboard layer (hidden on the edit layer) and, with "config.dat"
// boolean 22, the current keyboard's rows (hidden above 4), and asks the editor integration to
// show (UI action 7) or hide (8) it at every change. The state machine makes one at engine start
// when "config.dat" boolean 21 asks for it; it registers with the state machine and the
// properties controller while it lives.
class ZVNavBarManager : public ZVStateMachine::LayerListener,
                        public ZVCPropertiesController::OnSettingsChangeListener {
public:
    // A keyboard with more rows hides the bar while the row limit is on.
    static constexpr int kMaxRowsWithBar = 4;

    ZVNavBarManager();
    ~ZVNavBarManager() override;
    ZVNavBarManager(const ZVNavBarManager&) = delete;
    ZVNavBarManager& operator=(const ZVNavBarManager&) = delete;

    void OnLayerChanged(ZVStateMachine* machine) override;
    void OnSettingsChanged(const EngineProperties& properties) override;

    // Computes the state and sends it.
    void Update();
    // Stores the state as last sent and asks the integration to show or hide the bar; nothing
    // without an integration.
    void Send(bool show);

    bool GetLastSent() const { return lastSent; }
    bool GetShowSetting() const { return showSetting; }
    bool GetRowLimit() const { return rowLimit; }

private:
    bool lastSent = false;
    bool showSetting = true;
    bool rowLimit = false;
};
