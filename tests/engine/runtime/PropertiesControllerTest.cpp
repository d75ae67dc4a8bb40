/*
 * Checks the controller that translates between the stored settings and an EngineProperties
 * record. GetProperties fills the record from the store and shows Q7Operation as a slider position
 * from 0 to 1000; SetProperties converts the position back, writes the fields that were changed,
 * tells the listeners and saves the settings file. Tests prepare the store through an editor in a
 * block of its own, so that the editor is finished before a snapshot is taken.
 */
#include "runtime/PropertiesController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/SettingsStore.h"
#include "support/engine/TestEngine.h"

namespace {

class PropertiesControllerTest : public EngineTest {
protected:
    void SetUp() override { StartEngine(); }

    // Fetched anew at each call, so it stays right after a test has restarted the engine.
    static ZVCPropertiesController& Controller() { return *GetPropertiesController(); }
    static SettingsStore& Store() { return *GetSettingsStore(); }

    static EngineProperties Snapshot() {
        EngineProperties properties{};
        Controller().GetProperties(properties);
        return properties;
    }
};

TEST_F(PropertiesControllerTest, SliderMapsAroundTheDefault) {
    struct Case {
        int speed;
        int q7Operation;
    };
    // The default 333 sits at the middle of the slider, and positions 476 to 524 snap to it.
    // Below, the rows fit speed * 333 / 500 cut to an integer: 250 gives 166. Above, the remaining
    // 667 is spread over the other half: 525 gives 333 + 25 * 667 / 500 = 366.
    for (const Case& c :
         {Case{0, 0}, Case{250, 166}, Case{475, 316}, Case{476, 333}, Case{500, 333},
          Case{524, 333}, Case{525, 366}, Case{750, 666}, Case{1000, 1000}}) {
        SCOPED_TRACE(c.speed);
        EXPECT_EQ(ZVCPropertiesController::Q7OperationFromSpeed(c.speed, 333), c.q7Operation);
    }
    // The rows keep the field order, so the second number is the input here and the first the
    // expected position. They fit 100 * 500 / 332 = 150 below the default and 500 + 333 * 500 /
    // 666 = 750 above it.
    for (const Case& c : {Case{150, 100}, Case{500, 332}, Case{750, 666}, Case{1000, 999},
                          Case{500, 333}, Case{0, 0}}) {
        SCOPED_TRACE(c.q7Operation);
        EXPECT_EQ(ZVCPropertiesController::SpeedFromQ7Operation(c.q7Operation, 333), c.speed);
    }
}

TEST_F(PropertiesControllerTest, DefaultsAtEitherEndOfTheRangeDoNotBreakTheSlider) {
    struct Case {
        int q7Operation;
        int q7OperationDefault;
        int speed;
    };
    // With a default of 1 or 999 one side of the slider has no width, so a division by that side's
    // span (default - 1 or 999 - default) would be one by zero. Values outside the range are
    // clamped: 5000 gives 1000 and -100 gives 0.
    for (const Case& c : {Case{0, 1, 0}, Case{-5, 1, 0}, Case{1000, 999, 1000}, Case{998, 999, 500},
                          Case{5000, 333, 1000}, Case{-100, 333, 0}}) {
        SCOPED_TRACE(c.q7Operation);
        SCOPED_TRACE(c.q7OperationDefault);
        EXPECT_EQ(
            ZVCPropertiesController::SpeedFromQ7Operation(c.q7Operation, c.q7OperationDefault),
            c.speed);
    }
}

TEST_F(PropertiesControllerTest, SnapshotFieldsComeFromTheStore) {
    {
        SettingsStore::Editor editor(&Store());
        editor.Set(kSettingQ7Operation, 666);
        editor.Set(kSettingShowBlueChars, 0);
        editor.Set(kSettingDefaultWordTimeout, 25);
        editor.Set(kSettingEnableRubbing, 3);
    }
    EngineProperties properties = Snapshot();
    EXPECT_EQ(properties.speed, 750);
    EXPECT_TRUE(properties.ShowBlueChars);
    EXPECT_EQ(properties.DefaultWordTimeout, 25);
    // The store holds 3; any value other than zero reads as true.
    EXPECT_TRUE(properties.EnableRubbing);
    // This field and the two below were not set by the test, so they show what the engine starts
    // with.
    EXPECT_TRUE(properties.AutoSpaceFlag);
    EXPECT_EQ(properties.DisplayTrace, 200);
    EXPECT_EQ(properties.Q7OperationDefault, 333);
}

TEST_F(PropertiesControllerTest, SnapshotWrittenBackChangesNoSetting) {
    {
        SettingsStore::Editor editor(&Store());
        editor.Set(kSettingQ7Operation, 100);  // the slider shows 150, which maps to 99
        editor.Set(kSettingShowBlueChars, 2);
        // Stored values other than 0 and 1 must survive. The record only holds a bool for this
        // setting, so writing 1 back for an unchanged field would lose the 5.
        editor.Set(kSettingQuietMode, 5);
        editor.Set(kSettingLegalDataFlags, 77);
    }
    std::vector<int> before;
    for (int i = 0; i < kSettingCount; ++i) {
        before.push_back(Store().Get(i));
    }
    EngineProperties properties = Snapshot();
    Controller().SetProperties(properties);
    // Position 150 maps to 99, yet 100 stays, because an untouched position is no change.
    // SetProperties also replaces the position in the record with the Q7Operation value, hence 100
    // and not 150.
    EXPECT_EQ(properties.speed, 100);
    for (int i = 0; i < kSettingCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Store().Get(i), before[static_cast<size_t>(i)]);
    }
}

TEST_F(PropertiesControllerTest, ChangedFieldsAreWrittenAndSaved) {
    EngineProperties properties = Snapshot();
    properties.speed = 525;
    properties.ShowBlueChars = false;
    properties.QuietMode = true;
    properties.ShowWCW = 900;
    Controller().SetProperties(properties);
    // The record now holds 366 as a Q7Operation value. Passed in again it would be taken for a
    // slider position, so the next change starts from a new snapshot.
    EXPECT_EQ(properties.speed, 366);
    EXPECT_EQ(Store().Get(kSettingQ7Operation), 366);
    EXPECT_EQ(Store().Get(kSettingShowBlueChars), 0);
    EXPECT_EQ(Store().Get(kSettingQuietMode), 1);
    EXPECT_EQ(Store().Get(kSettingShowWCW), 900);
    // Read right after the call, so SetProperties must have saved the file before it returned.
    std::string saved = ReadFile(FakeBridge::UserDir() + kSettingsFileName);
    EXPECT_NE(saved.find("\nQ7Operation = 366\n"), std::string::npos);
    EXPECT_NE(saved.find("\nShowWCW = 900\n"), std::string::npos);

    // 476 snaps back to the default exactly.
    properties = Snapshot();
    properties.speed = 476;
    Controller().SetProperties(properties);
    EXPECT_EQ(Store().Get(kSettingQ7Operation), 333);
}

TEST_F(PropertiesControllerTest, ShowBlueCharsIsComparedWithTheStoredValue) {
    const struct {
        const char* name;
        int stored;
        bool written;
        int expected;
    } rows[] = {
        {"switched on again after off", 0, true, 1},
        {"stays off", 0, false, 0},
        {"switched off from the default", 2, false, 0},
        {"the default kept when shown on", 2, true, 2},
        {"stays on", 1, true, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        {
            SettingsStore::Editor editor(&Store());
            editor.Set(kSettingShowBlueChars, row.stored);
        }
        EngineProperties properties = Snapshot();
        // The field is set after the snapshot, so the result depends on the stored and the written
        // value alone. A stored 2 counts as on: writing true keeps the 2 instead of making it 1.
        properties.ShowBlueChars = row.written;
        Controller().SetProperties(properties);
        EXPECT_EQ(Store().Get(kSettingShowBlueChars), row.expected);
    }
}

class RecordingListener : public ZVCPropertiesController::OnSettingsChangeListener {
public:
    RecordingListener(std::vector<std::string>& told, const char* name) : told(told), name(name) {}
    void OnSettingsChanged(const EngineProperties& properties) override {
        told.push_back(name);
        speed = properties.speed;
    }
    // Stays -1 until the listener has been told.
    int speed = -1;

private:
    std::vector<std::string>& told;
    const char* name;
};

TEST_F(PropertiesControllerTest, ListenersAreToldLastAddedFirstBeforeTheSave) {
    std::vector<std::string> told;
    RecordingListener a(told, "A");
    RecordingListener b(told, "B");
    RecordingListener c(told, "C");
    Controller().AddSettingsChangeListener(&a);
    Controller().AddSettingsChangeListener(&b);
    Controller().AddSettingsChangeListener(&a);  // once only
    Controller().AddSettingsChangeListener(&c);
    Controller().RemoveSettingsChangeListener(&c);
    Controller().RemoveSettingsChangeListener(&c);  // absent: nothing

    EngineProperties properties = Snapshot();
    properties.speed = 750;
    Controller().SetProperties(properties);
    // C was removed again. Adding A a second time neither doubles it nor moves it behind B,
    // otherwise A would be told first.
    EXPECT_EQ(told, (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(a.speed, 666);  // the record carries the Q7Operation value by then
    // The listeners live on the stack while the controller keeps pointers to them, so they have to
    // be removed before the test returns.
    Controller().RemoveSettingsChangeListener(&a);
    Controller().RemoveSettingsChangeListener(&b);
}

class CountingDialogHandler : public ZVCPropertiesDialogHandler {
public:
    // The count is held by reference because it must still be readable after the handler has
    // deleted itself.
    explicit CountingDialogHandler(int& released) : released(released) {}
    void Show() override { ++shown; }
    int ShowPage() override { return 0; }
    int Release() override {
        ++released;
        delete this;
        return 1;
    }
    int shown = 0;

private:
    int& released;
};

TEST_F(PropertiesControllerTest, DialogHandlerLivesUntilTheNextDialog) {
    EXPECT_EQ(Controller().ShowPropertiesDialog(), -1);  // the factory gives no handler

    int released = 0;
    auto* factory = new TestFactory();
    factory->makePropertiesDialogHandler = [&] { return new CountingDialogHandler(released); };
    // Replaces the engine started in SetUp with one whose factory does supply a handler.
    StartEngine(factory);
    EXPECT_EQ(Controller().ShowPropertiesDialog(), 0);
    // The handler stays alive after the call has returned; the next dialog ends it.
    EXPECT_EQ(released, 0);
    Controller().ShowPropertiesDialog(ZVCPropertiesController::OpenDialog{});
    EXPECT_EQ(released, 1);
    Controller().ReleaseDialogHandler();
    EXPECT_EQ(released, 2);
    // With no handler held the call does nothing, so the count stays at 2.
    Controller().ReleaseDialogHandler();
    EXPECT_EQ(released, 2);
}

}  // namespace
