#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cpe/CpManager.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "runtime/Utility.h"
#include "runtime/qt/host/HostUtility.h"
#include "statemachine/ApplicationIntegration.h"
#include "statemachine/ChoiceListController.h"
#include "statemachine/HelpTextStore.h"
#include "statemachine/StatsReporter.h"
#include "support/fakes/FakeBridge.h"
#include "support/fakes/FakeEngineServices.h"

// A utility whose platform operations list through the bridge and do nothing else.
using TestUtility = zorvo::HostUtility;

// A factory for tests: host services (the fake's) and a utility unless switched off, no
// integration and no properties dialog handler unless a test gives one, and any creator
// replaceable by a function.
class TestFactory : public ObjectFactoryImpl {
public:
    bool withOS = true;
    bool withUtility = true;
    std::function<ZVDbm*()> makeDbm;
    std::function<ICpManager*()> makeCpManager;
    std::function<ZVStatsReporter*()> makeStatsReporter;
    std::function<ZVOS*()> makeOS;
    std::function<ZVApplicationIntegration*()> makeIntegration;
    std::function<ZVUtility*()> makeUtility;
    std::function<ZVExtension*()> makeExtension;
    std::function<ZVCPropertiesDialogHandler*()> makePropertiesDialogHandler;
    std::function<HelpTextStore*()> makeHelpTextStore;
    int extensionRequests = 0;
    // Hands out a choice-list controller that shows nothing (the factory's own makes none).
    bool withChoiceList = false;
    // Whether the state machine's constructor gets a dictionary manager (it then opens the user
    // database and switches to its language). Off by default: the tests below the state
    // machine get a fresh dictionary manager at their first GetDbm.
    bool dbmAtConstruction = false;
    // Set by EngineTest::StartEngine while the state machine is being built.
    bool constructing = false;
    std::unique_ptr<ZVChoiceListController> choiceList;

    ZVDbm* CreateDbm() override;
    ICpManager* CreateCpManager() override;
    ZVStatsReporter* CreateStatsReporter() override;
    ZVOS* CreateOS() override;
    ZVApplicationIntegration* CreateApplicationIntegration() override;
    ZVUtility* CreateUtility() override;
    ZVExtension* CreateExtension() override;
    ZVCPropertiesDialogHandler* CreatePropertiesDialogHandler() override;
    HelpTextStore* CreateHelpTextStore() override;
    ZVChoiceListController* GetChoiceListController() override;
};

// The fake bridge's folders with helpers to fill them, and the state machine built on a
// TestFactory.
class EngineTest : public ::testing::Test {
protected:
    // Starts the state machine on the factory (a new TestFactory by default), which starts its
    // services: "config.dat" and the settings store.
    static void StartEngine(ZVObjectFactory* factory = nullptr);
    static void StopEngine();

    // Writes a file into the data or the user folder (name relative to it).
    std::string WriteDataFile(const std::string& name, const std::string& bytes) const;
    std::string WriteUserFile(const std::string& name, const std::string& bytes) const;
    static std::string ReadFile(const std::string& path);

    // A "config.dat" of 109 entries: those given, the others unset.
    void WriteConfig(const std::vector<std::pair<int, ZVCSettingsManager::Entry>>& set) const;
    static ZVCSettingsManager::Entry Bool(bool value);
    static ZVCSettingsManager::Entry Int(int value);
    static ZVCSettingsManager::Entry Text(const wchar_t* text);

    FakeBridgeScope bridge;
};

// The permission bits of a file.
unsigned FileMode(const std::string& path);
