/*
 * Tests when the engine asks the UI to show or hide the navigation bar. StartWith writes the
 * configuration and starts the engine, and the machine's own Start then creates the manager if
 * boolean 21 is set. Setting changes, layer changes and keyboard loads each lead to a new request,
 * which the fake editor records. Requests reads those records and empties them, so the expected
 * lists hold only what happened since the last call.
 */
#include "statemachine/NavBarManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/Bridge.h"
#include "runtime/ObjectFactory.h"
#include "runtime/PropertiesController.h"
#include "runtime/SettingsStore.h"
#include "runtime/qt/ApplicationIntegrationImpl.h"
#include "statemachine/StateMachine.h"
#include "support/GeneratedData.h"
#include "support/TempDir.h"
#include "support/engine/TestEngine.h"

namespace {

// The navigation bar requests reach the UI as PerformUiAction 7 (show) and 8 (hide).
class NavBarManagerTest : public EngineTest {
protected:
    // The configuration is written before the engine starts. The machine itself is not started
    // here, so a test can still put a keyboard in place before the first request is decided. The
    // real integration class is used because the requests travel through it to the fake editor.
    void StartWith(std::vector<std::pair<int, ZVCSettingsManager::Entry>> config) {
        WriteConfig(config);
        auto* factory = new TestFactory();
        factory->makeIntegration = [] { return new ApplicationIntegrationImpl(); };
        factory->withChoiceList = true;
        StartEngine(factory);
    }

    static ZVStateMachine& Machine() { return *ZVStateMachine::GetInstance(); }

    // Returns the actions in the order sent and clears the record, so a call whose result is
    // dropped serves to forget earlier requests.
    static std::vector<long long> Requests() {
        std::vector<long long> actions;
        for (const zorvo::EditorModel::UiAction& action : FakeBridge::Editor().UiActions()) {
            EXPECT_EQ(action.value, 0u);
            actions.push_back(action.action);
        }
        FakeBridge::Editor().ClearRecords();
        return actions;
    }

    // Reads the whole record first and changes one field, so that writing it back leaves the other
    // properties as they were.
    static void SetShowSetting(bool show) {
        ZVCPropertiesController& properties = *GetPropertiesController();
        EngineProperties record{};
        properties.GetProperties(record);
        record.ShowNavigationBar = show;
        properties.SetProperties(record);
    }

    // Makes a keyboard of the file the current one.
    static void UseKeyboard(const std::string& folder, const std::string& file, int slot) {
        // Only the "-LS" file is copied into the data folder, although Open below is given both
        // names.
        std::ifstream in(folder + "/" + file + "-LS-Latin1.qkb.le", std::ios::binary);
        TempDir::WriteAt(
            FakeBridge::DataDir() + file + "-LS-Latin1.qkb.le",
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        ZVDbm& dbm = *GetDbm();
        // A failed ASSERT in a helper ends only the helper, not the test that called it. The row
        // count checks in the caller show whether the keyboard is really in use.
        ASSERT_TRUE(
            dbm.GetKeyboard(slot).Open(Str(file.c_str()) + L"-PT", Str(file.c_str()) + L"-LS"));
        dbm.SetCurrentKeyboard(slot);
    }
};

TEST_F(NavBarManagerTest, TheSettingShowsAndHidesTheBar) {
    StartWith({{21, Bool(true)}});
    Machine().Start();
    ASSERT_NE(Machine().GetNavBarManager(), nullptr);
    EXPECT_EQ(Requests(), std::vector<long long>{7});  // shown at start
    SetShowSetting(false);
    EXPECT_EQ(Requests(), std::vector<long long>{8});
    SetShowSetting(true);
    EXPECT_EQ(Requests(), std::vector<long long>{7});
    EXPECT_TRUE(Machine().GetNavBarManager()->GetLastSent());
}

TEST_F(NavBarManagerTest, TheEditLayerHidesTheBar) {
    StartWith({{21, Bool(true)}});
    Machine().Start();
    // Drops the show request from the start, so the next check sees only what the layer change
    // sent.
    Requests();
    Machine().SetKeyboardLayer(ZVStateMachine::kEditLayer);
    EXPECT_EQ(Requests(), std::vector<long long>{8});
    Machine().SetKeyboardLayer(ZVStateMachine::kNumberLayer);
    EXPECT_EQ(Requests(), std::vector<long long>{7});
    // The bar is already shown at this point, yet the request is sent again. Requests follow each
    // layer change and are not held back when they repeat the last one.
    Machine().SetKeyboardLayer(ZVStateMachine::kLetterLayer);
    EXPECT_EQ(Requests(), std::vector<long long>{7});

    // With the setting off the layer does not bring it back.
    SetShowSetting(false);
    Requests();
    Machine().SetKeyboardLayer(ZVStateMachine::kNumberLayer);
    // The number layer would allow the bar, but the setting is off, so the answer is hide once
    // more.
    EXPECT_EQ(Requests(), std::vector<long long>{8});

    // It goes with the engine's stop and hears nothing more.
    Machine().Stop();
    EXPECT_EQ(Machine().GetNavBarManager(), nullptr);
    // The edit layer and the setting both caused requests earlier in this test. With the manager
    // gone, neither does.
    Machine().SetKeyboardLayer(ZVStateMachine::kEditLayer);
    SetShowSetting(true);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(NavBarManagerTest, WithTheRowLimitAKeyboardOfFiveRowsHidesTheBar) {
    ZORVO_SKIP_WITHOUT_GENERATED_KEYBOARDS();
    StartWith({{21, Bool(true)}, {22, Bool(true)}});
    // Put in place before the machine starts, so the first decision already sees four rows.
    UseKeyboard(zorvo::test::GeneratedDataDir(), "Number", ZVDbm::kNumberKeyboard);
    ASSERT_EQ(GetDbm()->GetRowCount(), 4);
    Machine().Start();
    EXPECT_EQ(Requests(), std::vector<long long>{7});
    // Opens another file in the same slot. The bar is not looked at again until the listeners are
    // told below.
    UseKeyboard(zorvo::test::GeneratedKeyboardsDir(), "FiveRows", ZVDbm::kNumberKeyboard);
    ASSERT_EQ(GetDbm()->GetRowCount(), 5);
    Machine().NotifyLayerListeners();  // as after a keyboard load
    EXPECT_EQ(Requests(), std::vector<long long>{8});

    // Without the limit five rows keep it.
    Machine().Stop();
    // A fresh engine with boolean 21 but without 22, so the same five rows no longer count against
    // the bar.
    StartWith({{21, Bool(true)}});
    UseKeyboard(zorvo::test::GeneratedKeyboardsDir(), "FiveRows", ZVDbm::kNumberKeyboard);
    // Forgets whatever was recorded up to here, which leaves the request of the start alone.
    Requests();
    Machine().Start();
    EXPECT_EQ(Requests(), std::vector<long long>{7});
}

TEST_F(NavBarManagerTest, WithoutBoolean21ThereIsNoManagerAndNoRequest) {
    StartWith({});
    Machine().Start();
    EXPECT_EQ(Machine().GetNavBarManager(), nullptr);
    // These are the same steps that cause requests in the tests above, so the empty record comes
    // from the missing manager.
    SetShowSetting(false);
    Machine().SetKeyboardLayer(ZVStateMachine::kEditLayer);
    Machine().SetKeyboardLayer(ZVStateMachine::kLetterLayer);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(NavBarManagerTest, WithoutAnIntegrationNothingIsSent) {
    WriteConfig({});
    StartEngine();
    // Made by hand, because this configuration lacks boolean 21 and the machine is never started.
    ZVNavBarManager manager;
    manager.Send(true);
    // The last sent state stays false after Send(true), so it tells what really went out and not
    // what was asked for.
    EXPECT_FALSE(manager.GetLastSent());
    EXPECT_TRUE(FakeBridge::Editor().UiActions().empty());
}

}  // namespace
