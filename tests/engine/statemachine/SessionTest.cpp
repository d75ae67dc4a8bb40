// Settings into the machine and the host services, keyboard layers and the idle watchdog.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/statemachine/PenFixture.h"
#include "runtime/EngineServices.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsStore.h"
#include "search/SearchDB.h"
#include "statemachine/EngineEvents.h"
#include "statemachine/StickyKeys.h"

namespace zorvo::test {
namespace {

// Timer ids and sticky key indexes as the machine uses them. Starts and Kills look these ids up in
// the recorded bridge calls, so a changed id would make those tests look at the wrong timer.
constexpr int kLongTimer = 1;
constexpr int kRepeatTimer = 9;
constexpr int kStickyShift = 0;
constexpr int kStickyAltLayer = 2;
constexpr int kStickyCaps = 9;

// Counts the notices so that a test can tell one notice for a whole reload from one for each
// changed value.
class CountingSettingsListener : public ZVStateMachine::SettingsListener {
public:
    void OnSettingsApplied(ZVStateMachine* /*machine*/) override { ++told; }
    int told = 0;
};

class SessionTest : public PenTest {
protected:
    // Keeps the posting order and drops everything but the ids, so a test can compare a whole
    // event sequence with one vector.
    static std::vector<int> EventIds() {
        std::vector<int> ids;
        for (const FakeBridge::Event& event : FakeBridge::Events()) {
            ids.push_back(event.id);
        }
        return ids;
    }
};

TEST_F(SessionTest, AFullReloadTakesEverySettingAndRepairsAnAbsurdTraceDisplay) {
    SettingsStore* store = GetSettingsStore();
    ASSERT_NE(store, nullptr);
    {
        // The inner block ends the editor's life before ApplySetting is called, so the machine
        // reads the store with no edit still open.
        SettingsStore::Editor editor(store);
        editor.Set(kSettingDisplayTrace, 5000);
        editor.Set(kSettingDefaultWordTimeout, 7);
        editor.Set(kSettingEnableRubbing, 1);
        editor.Set(kSettingQuietMode, 1);
        editor.Set(kSettingAutoSpaceFlag, 0);
    }
    CountingSettingsListener listener;
    Machine().AddSettingsListener(&listener);
    // Type 99 takes all five stored values in one call, while the types in the next test each
    // carry their own value. However many settings change, the listener is told once.
    EXPECT_EQ(Machine().ApplySetting(99, 0), 1);
    EXPECT_EQ(Machine().GetTraceDisplay(), 200);
    // The repaired value also goes back to the store and into the settings file, so 5000 does not
    // survive in either of them.
    EXPECT_EQ(store->Get(kSettingDisplayTrace), 200);
    EXPECT_NE(ReadFile(FakeBridge::UserDir() + kSettingsFileName).find("DisplayTrace = 200"),
              std::string::npos);
    // The stored word timeout counts in seconds, so 7 becomes 7000 ms. Setting type 5 in the next
    // test takes milliseconds directly.
    EXPECT_EQ(Machine().GetWordChoiceTimeout(), 7000);
    EXPECT_TRUE(GetOS()->IsRubbing());
    EXPECT_TRUE(GetOS()->IsQuietMode());
    EXPECT_EQ(Machine().GetAutoSpaceSetting(), 0);
    EXPECT_EQ(listener.told, 1);
    Machine().RemoveSettingsListener(&listener);
}

TEST_F(SessionTest, EachSingleSettingTypeSetsItsOwnValue) {
    ZVOS* os = GetOS();
    // The rows share one machine and build on each other, so their order matters. "Rubbing alone"
    // expects the quiet mode that the row before it switched on, and the last row expects the 1000
    // set by the first.
    const struct {
        const char* name;
        int type;
        int value;
        bool (*check)(ZVOS* os);
    } rows[] = {
        {"trace display", 3, 1000, [](ZVOS*) { return Machine().GetTraceDisplay() == 1000; }},
        {"automatic space off", 4, 0, [](ZVOS*) { return Machine().GetAutoSpaceSetting() == 0; }},
        {"word timeout in ms", 5, 2500,
         [](ZVOS*) { return Machine().GetWordChoiceTimeout() == 2500; }},
        {"rubbing and key sound", 2, 1, [](ZVOS* o) { return o->IsRubbing() && o->IsQuietMode(); }},
        {"rubbing alone", 12, 0, [](ZVOS* o) { return !o->IsRubbing() && o->IsQuietMode(); }},
        {"tip indicator", 31, 0, [](ZVOS* o) { return !o->IsTipIndicator(); }},
        {"inflection flag", 6, 3, [](ZVOS*) { return Machine().GetInflectionFlag() == 3; }},
        {"type 1 changes nothing", 1, 77,
         [](ZVOS*) { return Machine().GetTraceDisplay() == 1000; }},
    };
    CountingSettingsListener listener;
    Machine().AddSettingsListener(&listener);
    int applied = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Machine().ApplySetting(row.type, row.value), 1);
        EXPECT_TRUE(row.check(os));
        // Exactly one notice follows each call, even for type 1, which leaves the trace display as
        // it was.
        EXPECT_EQ(listener.told, ++applied);
    }
    // The listener is a local object, so it is taken off the machine before it goes out of scope.
    Machine().RemoveSettingsListener(&listener);
}

TEST_F(SessionTest, ALayerSwitchReleasesTheModifiersAndSwallowsTheNextRepeatTick) {
    ZVStickyKeys::Press(kStickyShift, false);
    ZVStickyKeys::Lock(kStickyCaps);
    ZVStickyKeys::Press(kStickyAltLayer, false);
    // Without these checks the three EXPECT_FALSE lines after the switch could pass on keys that
    // were never active.
    ASSERT_TRUE(ZVStickyKeys::IsActive(kStickyShift));
    ASSERT_TRUE(ZVStickyKeys::IsActive(kStickyCaps));
    ASSERT_TRUE(ZVStickyKeys::IsActive(kStickyAltLayer));
    EXPECT_EQ(Machine().SwitchKeyboardLayer(ZVStateMachine::kNumberLayer), 1);
    EXPECT_EQ(Machine().GetKeyboardLayer(), ZVStateMachine::kNumberLayer);
    EXPECT_EQ(dbm->GetCurrentKeyboardIndex(), ZVStateMachine::kNumberLayer);
    EXPECT_FALSE(ZVStickyKeys::IsActive(kStickyShift));
    EXPECT_FALSE(ZVStickyKeys::IsActive(kStickyCaps));
    EXPECT_FALSE(ZVStickyKeys::IsActive(kStickyAltLayer));

    // Empties the call log so that kills made by the switch itself are not counted. A kill of the
    // repeat timer then shows that a long-press tick was handled.
    FakeBridge::ClearCalls();
    const int key = 0;
    Machine().OnLongPress(key);
    EXPECT_EQ(Kills(kRepeatTimer), 0) << "the first tick after the switch does nothing";
    Machine().OnLongPress(key);
    EXPECT_EQ(Kills(kRepeatTimer), 1) << "the next one is handled again";
}

TEST_F(SessionTest, LayersOutsideTheThreeAreRefusedAndTheCycleWraps) {
    EXPECT_EQ(Machine().SwitchKeyboardLayer(3), 0);
    EXPECT_EQ(Machine().SwitchKeyboardLayer(-1), 0);
    EXPECT_EQ(Machine().GetKeyboardLayer(), ZVStateMachine::kLetterLayer);
    // Starting from layer 0, four steps give 1, 2, 0 and 1, so the third step shows the wrap. The
    // refused calls above must not have moved the start.
    const int expected[] = {1, 2, 0, 1};
    for (int layer : expected) {
        EXPECT_EQ(Machine().CycleKeyboardLayer(), 1);
        EXPECT_EQ(Machine().GetKeyboardLayer(), layer);
    }
}

TEST_F(SessionTest, TheLayerEventSwitchesTheKeyboard) {
    Machine().HandleEvent(kEventKeyboardLayer, ZVStateMachine::kEditLayer, nullptr);
    EXPECT_EQ(Machine().GetKeyboardLayer(), ZVStateMachine::kEditLayer);
    EXPECT_EQ(dbm->GetCurrentKeyboardIndex(), ZVStateMachine::kEditLayer);
}

TEST_F(SessionTest, TheWatchdogRebuildsTheBackEndAfterTenIdleTicksOnly) {
    ZVCSearchDB::ResetProcessWideValues();  // the initial limit of 10 ticks
    FakeBridge::ClearEvents();
    // Nine ticks stay one below the limit: each restarts the timer for 1000 ms and none posts an
    // event.
    for (int tick = 1; tick < 10; ++tick) {
        Machine().OnLongTimer();
    }
    EXPECT_EQ(Starts(kLongTimer), std::vector<long long>(9, 1000));
    EXPECT_TRUE(EventIds().empty());
    Machine().OnLongTimer();
    // The tenth tick stops the trace analysis before it restarts the search, and the comparison
    // holds that order. The count then goes back to 0, so idle time is measured afresh.
    EXPECT_EQ(EventIds(), (std::vector<int>{kEventStopTraceAnalysis, kEventRestartSearch}));
    EXPECT_EQ(Machine().GetIdleTicks(), 0);
}

TEST_F(SessionTest, TheWatchdogNeverRebuildsWhileAPenIsDown) {
    ZVCSearchDB::ResetProcessWideValues();
    StateMachineAccess::RestPenOn(0);
    FakeBridge::ClearEvents();
    // Thirty ticks are three times the limit. The timer keeps being restarted, but the idle count
    // stays at 0, so no rebuild is waiting for the moment the pen lifts.
    for (int tick = 0; tick < 30; ++tick) {
        Machine().OnLongTimer();
    }
    EXPECT_EQ(Starts(kLongTimer).size(), 30u);
    EXPECT_TRUE(EventIds().empty());
    EXPECT_EQ(Machine().GetIdleTicks(), 0);
}

TEST_F(SessionTest, TheWatchdogRebuildsAStoppedAnalyzerAtOnce) {
    analyzer->Stop();
    FakeBridge::ClearEvents();
    // One tick is enough here: a stopped analyzer does not wait for the idle limit.
    Machine().OnLongTimer();
    EXPECT_EQ(EventIds(), (std::vector<int>{kEventStopTraceAnalysis, kEventRestartSearch}));
}

TEST_F(SessionTest, StopInputEndsEveryTimerAndTheEntry) {
    FakeBridge::ClearCalls();
    Machine().StopInput();
    std::vector<long long> killed;
    for (const FakeBridge::BridgeCall& call : FakeBridge::CallsTo("KillEngineTimer")) {
        killed.push_back(call.ints.at(0));
    }
    // Only presence is checked, so the order of the kills, repeated kills and kills of further
    // timers do not matter.
    for (int id = 0; id <= 10; ++id) {
        EXPECT_NE(std::find(killed.begin(), killed.end(), id), killed.end()) << id;
    }
    EXPECT_EQ(Machine().GetPendingAlternateKey(), kNoKey);
}

}  // namespace
}  // namespace zorvo::test
