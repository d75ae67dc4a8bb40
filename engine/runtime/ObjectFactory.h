#pragma once

#include <memory>

// The engine's service locator. Every engine service is reached through one of its operations:
// most are created on first use and cached until the factory is destroyed, a few are fresh for
// every call, and the host-specific ones come from creator operations that the platform
// factories fill in. The one state machine owns the one factory; engine code reaches it through
// GetObjectFactory.

class ZVInputWindowHandler;
class ZVChoiceListHandler;
class ZVCPropertiesDialogHandler;
class ZVCHelpDlgHandler;
class ZVInputWindowController;
class ZVChoiceListController;
class ChoiceManager;
class ZVCPropertiesController;
class ZVCSettingsManager;
class ZVCHelpDlg;
class HelpPageNavigator;
class ZVOS;
class ZVApplicationIntegration;
class ZVUtility;
class ZVDbm;
class ICpManager;
class HelpTextStore;
class ZVStatsReporter;
class SettingsStore;
class ZVFileManager;

// The factory's extension object; no platform has one.
class ZVExtension {
public:
    virtual ~ZVExtension() = default;
};

// The factory's creators, getters and destructor are defined by the engine's composition root
// (engine/EngineFactory.cpp), which sees every service's type.
class ZVObjectFactory {
public:
    ZVObjectFactory();
    // Deletes the cached services in a fixed order (see ObjectFactory.cpp).
    virtual ~ZVObjectFactory();
    ZVObjectFactory(const ZVObjectFactory&) = delete;
    ZVObjectFactory& operator=(const ZVObjectFactory&) = delete;

    // UI handlers, owned by the caller, which ends them with their release operation. The
    // keyboard window's handler takes the argument of the state machine's start.
    virtual ZVInputWindowHandler* CreateInputWindowHandler(int argument) = 0;
    virtual ZVChoiceListHandler* CreateChoiceListHandler() = 0;
    virtual ZVCPropertiesDialogHandler* CreatePropertiesDialogHandler() = 0;
    virtual ZVCHelpDlgHandler* CreateHelpDlgHandler() = 0;

    // Cached services, created here on first use.
    virtual ZVInputWindowController* GetInputWindowController();
    virtual ZVChoiceListController* GetChoiceListController();
    virtual ZVCPropertiesController* GetPropertiesController();
    // Not loaded yet: the state machine loads "config.dat" into it at engine start.
    virtual ZVCSettingsManager* GetSettingsManager();
    virtual ZVCHelpDlg* GetHelpDlg();
    virtual HelpPageNavigator* GetHelpPages();
    virtual ChoiceManager* GetChoiceManager();

    // Cached services made by a creator operation. A creator that answers null leaves the service
    // missing, and the next call asks the creator again.
    virtual ZVOS* GetOS();
    virtual ZVApplicationIntegration* GetApplicationIntegration();
    virtual ZVUtility* GetUtility();
    virtual ZVExtension* GetExtension();
    virtual ZVDbm* GetDbm();
    virtual ICpManager* GetCpManager();
    virtual HelpTextStore* GetHelpTextStore();
    virtual ZVStatsReporter* GetStatsReporter();

    // Created here on first use; reads "settings.ini" while it is built.
    virtual SettingsStore* GetSettingsStore();

    // Delete the cached service (when there is one) and forget it; a later getter call makes a
    // new one. Both return 0.
    virtual int ReleaseDbm();
    virtual int ReleaseCpManager();

    // A new file manager for every call; the caller owns it.
    virtual ZVFileManager* NewFileManager();

    virtual HelpTextStore* CreateHelpTextStore();
    virtual ZVDbm* CreateDbm();
    // Enabled by "config.dat" boolean 6 (false without it).
    virtual ICpManager* CreateCpManager();
    virtual ZVStatsReporter* CreateStatsReporter();
    virtual ZVOS* CreateOS() = 0;
    virtual ZVApplicationIntegration* CreateApplicationIntegration() = 0;
    virtual ZVUtility* CreateUtility() = 0;
    virtual ZVExtension* CreateExtension() = 0;

private:
    // Set while the destructor runs: the getters then answer what they hold and create nothing.
    bool destroying = false;
    std::unique_ptr<ZVInputWindowController> inputWindowController;
    std::unique_ptr<ZVChoiceListController> choiceListController;
    std::unique_ptr<ChoiceManager> choiceManager;
    std::unique_ptr<ZVCPropertiesController> propertiesController;
    std::unique_ptr<ZVCSettingsManager> settingsManager;
    std::unique_ptr<ZVCHelpDlg> helpDlg;
    std::unique_ptr<HelpPageNavigator> helpPages;
    std::unique_ptr<ZVOS> os;
    std::unique_ptr<ZVApplicationIntegration> applicationIntegration;
    std::unique_ptr<ZVUtility> utility;
    std::unique_ptr<ZVExtension> extension;
    std::unique_ptr<ZVDbm> dbm;
    std::unique_ptr<ICpManager> cpManager;
    std::unique_ptr<HelpTextStore> helpTextStore;
    std::unique_ptr<ZVStatsReporter> statsReporter;
    std::unique_ptr<SettingsStore> settingsStore;
};

// The device factory: the host services, the editor integration, the utility and the UI
// handlers on the C library and the engine facade's bridge (runtime/qt); no extension.
class ObjectFactoryImpl : public ZVObjectFactory {
public:
    ZVInputWindowHandler* CreateInputWindowHandler(int argument) override;
    ZVChoiceListHandler* CreateChoiceListHandler() override;
    ZVCPropertiesDialogHandler* CreatePropertiesDialogHandler() override;
    ZVCHelpDlgHandler* CreateHelpDlgHandler() override;
    ZVOS* CreateOS() override;
    ZVApplicationIntegration* CreateApplicationIntegration() override;
    ZVUtility* CreateUtility() override;
    ZVExtension* CreateExtension() override;
};

// The factory of the Qt build, which the state machine creates: the Qt host services,
// integration and utility in place of the device ones.
class ObjectFactoryImplQt : public ObjectFactoryImpl {
public:
    ZVOS* CreateOS() override;
    ZVApplicationIntegration* CreateApplicationIntegration() override;
    ZVUtility* CreateUtility() override;
};

// What the state machine's constructor does with its new factory before anything reads a
// setting: loads "config.dat" into the settings manager, then builds the settings store over it.
// Returns the active display for the state machine to keep.
int StartFactoryServices(ZVObjectFactory& factory);

// Free accessors: each answers null while there is no factory (before the state machine exists
// and after it is gone).
ZVObjectFactory* GetObjectFactory();
ICpManager* GetCpManager();
ZVCPropertiesController* GetPropertiesController();
SettingsStore* GetSettingsStore();
ZVCSettingsManager* GetSettingsManager();
// A new file manager owned by the caller.
ZVFileManager* NewFileManager();
ZVOS* GetOS();
ZVUtility* GetUtility();
ZVDbm* GetDbm();
ChoiceManager* GetChoiceManager();
// Null until their services exist (the help-text store, dialog and pages come with the state
// machine's subsystem).
ZVApplicationIntegration* GetApplicationIntegration();
HelpTextStore* GetHelpTextStore();
ZVCHelpDlg* GetHelpDlg();
HelpPageNavigator* GetHelpPages();
// The statistics reporter when "config.dat" boolean 19 asks for usage reports; else null.
ZVStatsReporter* GetStatsReporter();
// Makes sure the dictionary manager exists; returns 0.
int TouchDbm();
