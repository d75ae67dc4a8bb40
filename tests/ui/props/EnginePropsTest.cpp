/*
 * Runs the property registry against the real engine and checks when settings travel between the
 * two and when they reach the disk. Load reads the engine into the registry; a change starts a
 * timer, and the save it triggers writes the engine's settings and the configuration file. The
 * fixture starts and stops the engine, counts the events that tell it to apply settings, and reads
 * or edits settings.ini directly. Several tests build a registry of their own beside the one the
 * engine hands out, to count its saves or to make it while the engine is down.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QtGlobal>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "statemachine/EngineEvents.h"
#include "statemachine/EngineInterface.h"
#include "statemachine/StateMachine.h"
#include "support/GeneratedData.h"
#include "support/engine/StateMachineAccess.h"
#include "support/ui/BridgedEngineTest.h"
#include "support/ui/EventLoop.h"
#include "support/ui/LoggingPropWatcher.h"
#include "ui/config/Config.h"
#include "ui/engine/Engine.h"
#include "ui/props/Props.h"

namespace {

using zorvo::test::BridgedEngineTest;
using zorvo::test::LoggingWatcher;
using zorvo::test::StateMachineAccess;
using Log = std::vector<std::string>;

// A registry that counts its saves.
class CountingProps : public ZvProps {
public:
    using ZvProps::ZvProps;
    // Counts attempts, whatever their result, and includes the saves the timer starts.
    bool Save() override {
        ++saves;
        return ZvProps::Save();
    }
    int saves = 0;
};

// Keeps the messages the code under test logs.
class LogCapture {
public:
    // Qt has one message handler for the whole process, so the old one is kept and put back by the
    // destructor. Messages are not passed on meanwhile. The lines outlive the capture until the
    // next one clears them.
    LogCapture() : previous(qInstallMessageHandler(&LogCapture::Handle)) { Lines().clear(); }
    ~LogCapture() { qInstallMessageHandler(previous); }
    // The lines that tell of a failed settings save.
    static int SaveFailures() {
        int count = 0;
        for (const std::string& line : Lines()) {
            count += line.find("settings cannot be saved") != std::string::npos ? 1 : 0;
        }
        return count;
    }
    // Static because Qt takes a plain function as handler, which has no object to store the lines
    // in.
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }

private:
    static void Handle(QtMsgType, const QMessageLogContext&, const QString& text) {
        Lines().push_back(text.toStdString());
    }
    QtMessageHandler previous;
};

// The registry over the real engine on the generated data, through the UI's bridge.
class EnginePropsTest : public BridgedEngineTest {
protected:
    // The skip comes first, so without the data neither the bridge nor the engine is made.
    // TearDown still runs after a skip, hence its test for a null engine.
    void SetUp() override {
        ZORVO_SKIP_WITHOUT_GENERATED_DATA();
        InstallBridge();
        engine = new ZvEngine();
        Start();
    }
    void TearDown() override {
        if (engine) {
            Stop();
        }
        TearDownBridge();
    }

    // The observer is set after the engine has started, so events sent during the start are not
    // counted. It has to be set again after each Stop, which removes it.
    void Start() {
        ASSERT_EQ(engine->Start(context.Get()), IZvEngine::kStarted);
        StateMachineAccess::SetEventObserver([this](int id, int, void*) {
            if (id == kEventSuggestionOptions) {
                ++settingsEvents;
            }
        });
    }
    void Stop() {
        // Tests may stop the engine themselves and TearDown then does so again, so the state
        // machine may already be gone. The observer holds a pointer to the fixture and must not
        // outlive it.
        if (ZVStateMachine::GetInstance() != nullptr) {
            StateMachineAccess::SetEventObserver(nullptr);
        }
        engine->Stop();
    }
    // Gives the registry of the current run. The first call after a start makes and loads it, and
    // after a restart the reference from before no longer names the engine's registry.
    ZvProps& Registry() { return static_cast<ZvProps&>(*engine->GetProps()); }

    // A file that does not exist gives an empty text, not a failure.
    std::string UserFile(const char* name) const {
        std::ifstream in(bridge->UserFolder() + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string SettingsText() const { return UserFile("settings.ini"); }
    // The engine's stored setting; -1 when the file does not name it.
    int Setting(const std::string& key) const {
        std::istringstream lines(SettingsText());
        std::string line;
        while (std::getline(lines, line)) {
            // Matching the key together with " = " at the start of the line keeps a longer key
            // with the same beginning out. For "ShowWCW = 250" the number starts at 7 + 3 = 10.
            if (line.rfind(key + " = ", 0) == 0) {
                return std::stoi(line.substr(key.size() + 3));
            }
        }
        return -1;
    }
    // Replaces (or adds) the setting's line of the engine's file.
    void WriteSetting(const std::string& key, int value) const {
        // The whole file is read before it is opened for writing, which empties it. Other lines
        // are kept as they were. The registry learns of the edit at its next Load.
        std::istringstream lines(SettingsText());
        std::string text;
        std::string line;
        bool written = false;
        while (std::getline(lines, line)) {
            if (line.rfind(key + " = ", 0) == 0) {
                line = key + " = " + std::to_string(value);
                written = true;
            }
            text += line + "\n";
        }
        if (!written) {
            text += key + " = " + std::to_string(value) + "\n";
        }
        std::ofstream(bridge->UserFolder() + "settings.ini") << text;
    }
    bool ConfigFileHas(const std::string& line) const {
        // The line end is part of the search, so "props.test=1" does not match "props.test=10".
        return UserFile("ZorvoConfig.ini").find(line + "\n") != std::string::npos;
    }
    // Runs the event loop until the timer has fired. That says the save is no longer pending, not
    // that anything was written.
    static bool SpinUntilSaved(const ZvProps& props) {
        return zorvo::SpinUntil([&props] { return !props.IsSavePending(); });
    }

    RefPtr<ZvEngine> engine;
    int settingsEvents = 0;
};

TEST_F(EnginePropsTest, TheFacadesRegistryReadsTheEngineAndTellsItToApplyTheSettings) {
    int record[kEnginePropertiesCount] = {};
    int size = kEnginePropertiesCount;
    ASSERT_EQ(GetEngineProperties(record, size), 1);
    const ZvFaceRef<IZvProps> props = engine->GetProps();
    EXPECT_EQ(engine->GetProps().Get(), props.Get()) << "made once";
    EXPECT_EQ(settingsEvents, 1) << "the first load read the engine";
    EXPECT_TRUE(Registry().HasReadEngineSettings());
    int back[kEnginePropertiesCount] = {};
    // Converts the registry's settings back into the engine's record form. Comparing each field
    // shows that nothing is lost or shifted on the way through; field 22 is passed in beside the
    // settings.
    zorvo::EngineSettingsToRecord(props->GetEngineSettings(), record[22], back);
    for (int i = 0; i < kEnginePropertiesCount; ++i) {
        EXPECT_EQ(back[i], record[i]) << "field " << i;
    }
    EXPECT_EQ(props->GetInt("wcw"), record[9]);

    engine->Show();
    EXPECT_EQ(settingsEvents, 2) << "every keyboard show loads again";
    EXPECT_FALSE(Registry().IsSavePending());

    // A stop clears the registry; the next start makes a fresh one.
    Stop();
    EXPECT_FALSE(props->FindProp("wcw"));
    Start();
    // The old registry is still held here, so its address cannot be reused and the comparison is
    // meaningful.
    EXPECT_NE(engine->GetProps().Get(), props.Get());
    EXPECT_TRUE(engine->GetProps()->FindProp("wcw"));
}

TEST_F(EnginePropsTest, AMirrorNeverReadFromTheEngineWritesNoEngineSettings) {
    // Stores 250 first, a value that differs from the 600 an unread registry reports. If the
    // defaults were written later, the file would show it.
    engine->GetProps()->SetInt("wcw", 250);
    ASSERT_TRUE(engine->GetProps()->Save());
    ASSERT_EQ(Setting("ShowWCW"), 250);

    // A registry made while the engine is down cannot read it; the engine comes back later.
    Stop();
    RefPtr<ZvProps> props = new ZvProps(engine);
    props->Load();
    EXPECT_FALSE(props->HasReadEngineSettings());
    EXPECT_EQ(props->GetInt("wcw"), 600) << "the value before any read";
    Start();
    // Taken after the restart, so that any difference found below comes from the save of this
    // registry and not from the engine starting.
    const std::string before = SettingsText();
    props->SetBool("autocaps", false);
    bridge->GetConfig()->SetValue("props.test", "1");
    EXPECT_TRUE(props->Save());
    EXPECT_EQ(SettingsText(), before) << "the defaults do not replace the user's settings";
    EXPECT_EQ(Setting("ShowWCW"), 250);
    EXPECT_TRUE(ConfigFileHas("props.test=1")) << "the configuration is still saved";
    // This registry was made by the test, so the engine's stop does not clear it.
    props->ClearModels();
}

TEST_F(EnginePropsTest, ABurstOfChangesIsOneSaveWhenTheTimerFires) {
    RefPtr<CountingProps> props = new CountingProps(engine);
    props->Load();
    // Drops the event of the Load above, leaving the count to the save alone.
    settingsEvents = 0;
    bridge->GetConfig()->SetValue("props.burst", "1");
    props->SetInt("wcw", 900);
    props->SetBool("autocaps", false);
    props->SetInt("operation", 400);
    EXPECT_TRUE(props->IsSavePending());
    // No event loop has run since the changes, so the timer cannot have fired yet.
    EXPECT_NE(Setting("ShowWCW"), 900) << "nothing is written before the timer";
    EXPECT_FALSE(ConfigFileHas("props.burst=1"));

    ASSERT_TRUE(SpinUntilSaved(*props));
    EXPECT_EQ(props->saves, 1);
    EXPECT_EQ(settingsEvents, 1) << "one write into the engine";
    EXPECT_EQ(Setting("ShowWCW"), 900);
    EXPECT_EQ(Setting("EnableAutoCaps"), 0);
    EXPECT_TRUE(ConfigFileHas("props.burst=1"));
    int record[kEnginePropertiesCount] = {};
    int size = kEnginePropertiesCount;
    ASSERT_EQ(GetEngineProperties(record, size), 1);
    EXPECT_EQ(record[10], 400) << "the slider value comes back as set";
    props->ClearModels();
}

// Both steps have to write a pending change before they go on: the show reloads from the engine
// and would otherwise bring back the old value, and the stop discards the registry. The stop is
// the last row because it leaves the engine down.
TEST_F(EnginePropsTest, AKeyboardShowAndAStopKeepAChangeYoungerThanTheSave) {
    const struct {
        const char* name;
        std::function<void()> step;
    } rows[] = {
        {"a keyboard show", [this] { engine->Show(); }},
        {"the stop", [this] { Stop(); }},
    };
    int value = 900;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new number for each row, 901 and then 902, so a value left by the row before cannot
        // pass for a fresh save.
        ++value;
        const ZvFaceRef<IZvProps> props = engine->GetProps();
        props->SetInt("wcw", value);
        bridge->GetConfig()->SetValue("props.pending", row.name);
        ASSERT_TRUE(Registry().IsSavePending());
        row.step();
        EXPECT_EQ(Setting("ShowWCW"), value);
        EXPECT_TRUE(ConfigFileHas(std::string("props.pending=") + row.name));
        EXPECT_EQ(bridge->GetConfig()->GetValue("props.pending").toStdString(), row.name);
        // After the stop the registry is cleared, so its value can be checked for the show alone.
        if (engine->IsStarted()) {
            EXPECT_EQ(props->GetInt("wcw"), value) << "the reload read the saved value";
            EXPECT_FALSE(Registry().IsSavePending());
        }
    }
}

// The registry is loaded before the file is edited, so the next Load sees a real change. 1500 is
// clamped to 1000, which then differs from the file, and the pending save brings the file into
// line.
TEST_F(EnginePropsTest, AReloadedValueOutsideTheRangeIsClampedAnnouncedAndSaved) {
    ZvProps& props = Registry();
    Log log;
    RefPtr<LoggingWatcher> watcher = new LoggingWatcher("w", &log);
    props.AddWatcher(watcher.Get());
    WriteSetting("ShowWCW", 1500);
    props.Load();
    EXPECT_EQ(props.GetInt("wcw"), 1000);
    EXPECT_EQ(log, Log{"w:wcw"});
    ASSERT_TRUE(props.IsSavePending());
    ASSERT_TRUE(SpinUntilSaved(props));
    EXPECT_EQ(Setting("ShowWCW"), 1000);
}

TEST_F(EnginePropsTest, TheNavigationBarIsSentBackAsItWasRead) {
    for (int navigationBar : {0, 1}) {
        SCOPED_TRACE(navigationBar);
        WriteSetting("ShowNavigationBar", navigationBar);
        ZvProps& props = Registry();
        props.Load();
        // Switches between 10 and 20 so that there is a change to save whatever was stored. Trying
        // both 0 and 1 for the bar rules out a fixed value being sent back.
        props.SetInt("wcw", props.GetInt("wcw") == 10 ? 20 : 10);
        ASSERT_TRUE(props.Save());
        EXPECT_EQ(Setting("ShowNavigationBar"), navigationBar);
    }
}

TEST_F(EnginePropsTest, AFailedConfigurationSaveIsLoggedAndKeptForTheNextSave) {
    ZvProps& props = Registry();
    const RefPtr<ZvConfig> config = bridge->GetConfig();
    const QString good = config->GetConfigFilePath();
    // The folder "missing" does not exist, so the configuration file cannot be written there.
    const QString bad = QString::fromStdString(bridge->UserFolder() + "missing/ZorvoConfig.ini");
    config->SetFilePath(bad);
    {
        LogCapture capture;
        props.SetInt("wcw", 111);
        // The two targets are independent: the failed configuration save makes the result false,
        // yet the engine's settings still reach their file.
        EXPECT_FALSE(props.Save());
        ASSERT_EQ(LogCapture::SaveFailures(), 1);
        bool named = false;
        for (const std::string& line : LogCapture::Lines()) {
            named = named || line.find(bad.toStdString()) != std::string::npos;
        }
        EXPECT_TRUE(named) << "the message names the file";
        EXPECT_TRUE(config->IsDirty());
        EXPECT_EQ(Setting("ShowWCW"), 111) << "the engine's own settings are written";

        // A show while the save cannot be written keeps the unsaved change in memory.
        config->SetValue("props.unsaved", "1");
        props.SetInt("wcw", 112);
        // Load first tries to save the pending change, which is the second failure logged. Reading
        // the configuration again at this point would lose the unsaved value, so the one in memory
        // has to stay.
        props.Load();
        EXPECT_EQ(config->GetValue("props.unsaved"), "1");
        EXPECT_EQ(LogCapture::SaveFailures(), 2);
    }
    // With a writable path the value kept since the failure is written, without being set again.
    config->SetFilePath(good);
    EXPECT_TRUE(props.Save());
    EXPECT_TRUE(ConfigFileHas("props.unsaved=1"));
}

// A caller may hold a model beyond the stop. Setting it is allowed and starts the timer, but the
// save then writes neither file.
TEST_F(EnginePropsTest, AfterTheStopAHeldModelsChangeSavesNothing) {
    const ZvFaceRef<IZvProps> props = engine->GetProps();
    const ZvPropRef<IZvPropModelInt> wcw = props->FindIntModel("wcw");
    Stop();
    // Both files are read after the stop, because the stop itself saves what is pending.
    const std::string before = SettingsText();
    const std::string configBefore = UserFile("ZorvoConfig.ini");
    wcw->SetValue(123);
    const ZvProps& registry = static_cast<const ZvProps&>(*props);
    EXPECT_TRUE(registry.IsSavePending()) << "the change still restarts the timer";
    // Waiting for the timer is what gives the comparisons below their worth: before it fires, the
    // files would be unchanged in any case.
    ASSERT_TRUE(SpinUntilSaved(registry));
    EXPECT_EQ(SettingsText(), before);
    EXPECT_EQ(UserFile("ZorvoConfig.ini"), configBefore);
}

}  // namespace
