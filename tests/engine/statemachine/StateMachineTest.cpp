/*
 * Covers the state machine from its construction to its destruction: the services it needs, its
 * listeners, mode flags, highlights, trace samples, key states and re-edit range. Each test calls
 * Build, which can take a function that removes or replaces a service in the factory, and Start
 * only where the session itself matters. Many tests are tables whose rows either share one
 * machine, so that state carries over unless it is set again, or rebuild it after StopEngine.
 * Outcomes are read from getters, from a log that the listeners write and from the calls recorded
 * by the fake bridge and integration.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/EngineServices.h"
#include "runtime/Geometry.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsStore.h"
#include "statemachine/StickyKeys.h"
#include "support/GeneratedData.h"
#include "support/engine/StateMachineFixture.h"
#include "trace/IPAnalyzer.h"

namespace {

using zorvo::test::MachineFactory;
using zorvo::test::StateMachineAccess;

class StateMachineTest : public zorvo::test::MachineTest {};

// One listener of all five kinds that logs its name at every notification.
class LoggingListener : public ZVStateMachine::LayerListener,
                        public ZVStateMachine::HighlightListener,
                        public ZVStateMachine::SettingsListener,
                        public ZVStateMachine::MouseDataListener,
                        public ZVStateMachine::AutoSpaceOnOffListener {
public:
    // The log belongs to the test, and several listeners can share it, so the order in which they
    // are told becomes visible. The name tells their entries apart.
    LoggingListener(std::string name, std::vector<std::string>* log) : name(name), log(log) {}
    void OnLayerChanged(ZVStateMachine*) override { log->push_back(name + " layer"); }
    void OnHighlightSet(ZVStateMachine*, const ZVStateMachine::_HiLight& h) override {
        // The values are turned into text at once, so a highlight that is later changed or removed
        // does not alter what was logged.
        log->push_back(name + " set " + std::to_string(h.keyId) + " mode " +
                       std::to_string(h.mode));
    }
    void OnHighlightRemoved(ZVStateMachine*, const ZVStateMachine::_HiLight& h) override {
        log->push_back(name + " removed " + std::to_string(h.keyId));
    }
    void OnSettingsApplied(ZVStateMachine*) override { log->push_back(name + " settings"); }
    void OnNewSample(ZVStateMachine*, const Array<ZVCMouseData*>& trace) override {
        log->push_back(name + " samples " + std::to_string(trace.GetCount()));
    }
    void OnModeFlagsChanged(ZVStateMachine*) override { log->push_back(name + " modes"); }

private:
    std::string name;
    std::vector<std::string>* log;
};

TEST_F(StateMachineTest, WordCountsAreSplitAtConstructionAndSavedAtDestruction) {
    // The upper 16 bits of the stored value hold the tap count and the lower 16 the trace count:
    // 0x00030001 is 3 taps and 1 trace. The other two rows set the top bit, where a signed value
    // would turn negative and could damage the counts.
    const struct {
        const char* name;
        uint32_t stored;
        uint16_t taps;
        uint16_t traces;
    } rows[] = {
        {"both halves", 0x00030001u, 3, 1},
        {"a tap count from 0x8000 on", 0x80010005u, 0x8001, 5},
        {"all bits", 0xFFFFFFFFu, 0xFFFF, 0xFFFF},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Build();
        StateMachineAccess::SetCommittedWords(row.taps, row.traces);
        StopEngine();  // saves them
        // A second machine reads back what the first one saved, so each row checks both directions
        // of the split.
        Build();
        // The cast compares bit patterns, so a setting that reads as negative still equals
        // 0x80010005 or 0xFFFFFFFF.
        EXPECT_EQ(static_cast<uint32_t>(GetSettingsStore()->Get(kSettingWordCounts)), row.stored);
        EXPECT_EQ(Machine().GetCommittedTapWords(), row.taps);
        EXPECT_EQ(Machine().GetCommittedTraceWords(), row.traces);
        StopEngine();
    }
}

TEST_F(StateMachineTest, TheConstructorOpensTheUserDatabase) {
    Build();
    // There has been no Start yet, so the image can only come from building the machine.
    EXPECT_NE(GetDbm()->GetUdbImage(), nullptr);
    StopEngine();
    // The factory now supplies no dictionary manager, and building the machine has to cope with
    // that null pointer.
    Build([](MachineFactory& f) { f.makeDbm = [] { return static_cast<ZVDbm*>(nullptr); }; });
    EXPECT_EQ(GetDbm(), nullptr);  // and nothing to open
}

TEST_F(StateMachineTest, StartNeedsTheServicesAndBindsTheControllersBeforeTheBackEnd) {
    // Only a missing integration or missing host services keep the machine from starting. Without
    // an input window or a choice list that accepts its handler it does start, but without input.
    const struct {
        const char* name;
        void (*prepare)(MachineFactory&);
        bool started;
        bool inputEnabled;
    } rows[] = {
        {"everything", nullptr, true, true},
        {"no integration", [](MachineFactory& f) { f.makeIntegration = nullptr; }, false, false},
        {"no host services", [](MachineFactory& f) { f.withOS = false; }, false, false},
        {"no input window", [](MachineFactory& f) { f.withWindow = false; }, true, false},
        {"no choice list", [](MachineFactory& f) { f.withChoices = false; }, true, false},
        {"a refusing choice list", [](MachineFactory& f) { f.withChoiceHandler = false; }, true,
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Build(row.prepare);
        Machine().Start();
        EXPECT_EQ(Machine().IsStarted(), row.started);
        EXPECT_EQ(Machine().IsInputEnabled(), row.inputEnabled);
        // The analyzer runs exactly when input is enabled. A controller that could not be bound
        // therefore also keeps the back end from starting.
        EXPECT_EQ(Machine().IsAnalyzerRunning(), row.inputEnabled);
        // A started machine dispatches events even without input.
        Machine().HandleEvent(kEventGuardTime, 1000, nullptr);
        // The guard-time event serves as a probe: its value becomes pending only if the event was
        // dispatched.
        EXPECT_EQ(Machine().GetPendingGuardTime(), row.started ? 1000 : 0);
        StopEngine();
    }
}

TEST_F(StateMachineTest, StopEndsTheSessionAndLaterEventsAreDropped) {
    Build();
    std::vector<std::string> log;
    LoggingListener listener("a", &log);
    // Remembered so that the test can show later that the position event after Stop changed
    // nothing.
    const int position = Machine().GetKeyboardHPos();
    Machine().Start();
    ASSERT_TRUE(Machine().IsAnalyzerRunning());
    EXPECT_EQ(FakeBridge::CallsTo("NotifyEngineStarted").size(), 1u);
    Machine().AddLayerListener(&listener);
    // Drops the calls made while starting, because the list of kills below is compared in full,
    // with order and repeats.
    FakeBridge::ClearCalls();

    Machine().Stop();
    EXPECT_FALSE(Machine().IsStarted());
    EXPECT_FALSE(Machine().IsInputEnabled());
    EXPECT_EQ(Machine().GetAnalyzer(), nullptr);
    EXPECT_EQ(Window().GetHandler(), nullptr);
    EXPECT_EQ(factory->windowLog.releases, 1);
    std::vector<long long> killed;
    for (const FakeBridge::BridgeCall& call : FakeBridge::CallsTo("KillEngineTimer")) {
        killed.push_back(call.ints[0]);
    }
    // Input stops first: the watchdog timer (1), then every timer at the owner change (0 to
    // 11). Closing the choice list stops the commit timer (0); the last is the keyboard window's
    // blink timer.
    EXPECT_EQ(killed, (std::vector<long long>{1, 0,  1,  2, 3, 4, 5,  6, 7, 8,
                                              9, 10, 11, 2, 1, 4, 10, 9, 0, 7}));
    // The listener object still exists and was never removed by the test, so an empty log shows
    // that Stop itself cleared the list.
    Machine().NotifyLayerListeners();
    EXPECT_TRUE(log.empty());  // the lists were emptied

    Machine().HandleEvent(kEventGuardTime, 1000, nullptr);
    Machine().HandleEvent(kEventKeyboardHPos, 7, nullptr);
    // The label goes in as a heap object that the test does not delete: the machine has to take it
    // over even when it drops the event.
    Machine().HandleEvent(kEventReturnKeyLabel, 0, new Str(L"Go"));  // freed, not used
    EXPECT_EQ(Machine().GetPendingGuardTime(), 0);
    EXPECT_EQ(Machine().GetKeyboardHPos(), position);
    EXPECT_EQ(Integration().CountOf("SetReturnKeyLabel"), 0);
}

TEST_F(StateMachineTest, ListenersAreKeptOnceAndToldNewestFirst) {
    Build();
    std::vector<std::string> log;
    LoggingListener first("first", &log);
    LoggingListener second("second", &log);
    Machine().AddLayerListener(&first);
    Machine().AddLayerListener(&second);
    // A second registration neither adds an entry nor moves the old one. Had "first" become the
    // newest, it would be told before "second".
    Machine().AddLayerListener(&first);
    Machine().AddAutoSpaceOnOffListener(&first);
    Machine().AddAutoSpaceOnOffListener(&second);
    // Only "first" is left in this list, so the mode change below logs a single entry.
    Machine().RemoveAutoSpaceOnOffListener(&second);
    Machine().RemoveAutoSpaceOnOffListener(&second);  // not registered: no change
    Machine().AddSettingsListener(&second);
    Machine().AddMouseDataListener(&first);

    Machine().NotifyLayerListeners();
    Machine().SetModeBit7();
    Machine().NotifySettingsListeners();
    // No sample has been tracked yet, so the listener gets an empty trace and logs a count of 0.
    Machine().NotifyMouseDataListeners();
    EXPECT_EQ(log, (std::vector<std::string>{"second layer", "first layer", "first modes",
                                             "second settings", "first samples 0"}));
}

TEST_F(StateMachineTest, ModeFlagOperationsTellTheAutoSpaceListeners) {
    Build();
    std::vector<std::string> log;
    LoggingListener listener("l", &log);
    Machine().AddAutoSpaceOnOffListener(&listener);
    // Each row gives the flags before and after one operation. Setting bit 0 clears everything but
    // 0x100: 0x1FE becomes 0x101. The selection flag touches only 0x08, so 0x0C becomes 0x04, and
    // toggling 0x80 turns 0x81 into 0x01.
    const struct {
        const char* name;
        void (*operation)(ZVStateMachine&);
        int before;
        int after;
    } rows[] = {
        {"set", [](ZVStateMachine& m) { m.SetModeFlags(0x22); }, 1, 0x22},
        {"bit 0 keeps only the restricted field", [](ZVStateMachine& m) { m.SetModeBit0(); }, 0x1FE,
         0x101},
        {"selection pending on", [](ZVStateMachine& m) { m.SetSelectionPendingFlag(true); }, 0,
         0x08},
        {"selection pending off", [](ZVStateMachine& m) { m.SetSelectionPendingFlag(false); }, 0x0C,
         0x04},
        {"bit 7", [](ZVStateMachine& m) { m.SetModeBit7(); }, 0x80, 0x80},
        {"toggle bit 7", [](ZVStateMachine& m) { m.ToggleModeBit7(); }, 0x81, 0x01},
        {"restricted field", [](ZVStateMachine& m) { m.SetRestrictedFieldFlag(); }, 0, 0x100},
        {"restricted field off", [](ZVStateMachine& m) { m.ClearRestrictedFieldFlag(); }, 0x101,
         0x01},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Machine().SetModeFlags(row.before);
        // Setting the starting flags notifies the listener too, so the log is emptied before the
        // operation under test.
        log.clear();
        row.operation(Machine());
        EXPECT_EQ(Machine().GetModeFlags(), row.after);
        // The notice follows the call and not a change: the "bit 7" row goes from 0x80 to 0x80 and
        // is still reported once.
        EXPECT_EQ(log, std::vector<std::string>{"l modes"});
    }
    EXPECT_FALSE(Machine().IsRestrictedFieldFlagSet());
}

TEST_F(StateMachineTest, HighlightsAreRemovedReplacedOrLeftToTheHost) {
    Build();
    std::vector<std::string> log;
    LoggingListener listener("l", &log);
    Machine().AddHighlightListener(&listener);
    const ZVPoint topLeft(10, 20);
    const ZVPoint bottomRight(30, 40);

    Machine().SetHighlight(5, &topLeft, &bottomRight, 1, 5);
    // The record is updated in place, so the count stays at 1 and the listener hears of a second
    // setting but of no removal.
    Machine().SetHighlight(5, &topLeft, &bottomRight, 2, 5);  // same key: updated
    ASSERT_EQ(Machine().GetHighlightCount(), 1);
    EXPECT_EQ(Machine().GetHighlight(0)->mode, 2);
    EXPECT_EQ(Machine().GetHighlight(0)->right, 30);
    EXPECT_EQ(log, (std::vector<std::string>{"l set 5 mode 1", "l set 5 mode 2"}));

    log.clear();
    // Mode 0 removes the highlight of the key and needs no corner points.
    Machine().SetHighlight(5, nullptr, nullptr, 0, 5);
    EXPECT_EQ(Machine().GetHighlightCount(), 0);
    EXPECT_EQ(log, std::vector<std::string>{"l removed 5"});

    // A -1 highlight is replaced by a new record each time.
    log.clear();
    Machine().SetHighlight(-1, &topLeft, &bottomRight, 1, 0);
    // The listener hears of the removal before the new setting, unlike the update of key 5 above,
    // which reported no removal.
    Machine().SetHighlight(-1, nullptr, nullptr, 2, 0);
    ASSERT_EQ(Machine().GetHighlightCount(), 1);
    EXPECT_EQ(Machine().GetHighlight(0)->left, 0);  // points missing: an empty rectangle
    EXPECT_EQ(log,
              (std::vector<std::string>{"l set -1 mode 1", "l removed -1", "l set -1 mode 2"}));

    // One the host draws is kept without telling anyone.
    log.clear();
    Integration().drawsHighlights = 1;
    Machine().SetHighlight(7, &topLeft, &bottomRight, 1, 7);
    EXPECT_EQ(Machine().GetHighlightCount(), 2);
    EXPECT_TRUE(log.empty());
    // Three of the calls so far passed mode 1, for keys 5, -1 and 7. The first two came before the
    // host drew anything itself, so it is asked about those highlights as well.
    EXPECT_EQ(Integration().CountOf("HandleKeyHighlight 1"), 3);

    // Removal is reported for key 7 too, although its setting was silent. The records go in the
    // order in which they were added.
    Machine().RemoveAllHighlights();
    EXPECT_EQ(Machine().GetHighlightCount(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"l removed -1", "l removed 7"}));
}

TEST_F(StateMachineTest, PointerIdsKeepTheirSlotAndTheEleventhGetsNone) {
    Build();
    // New ids take the slots in rising order, so id 100 gets slot 0 and id 103 gets slot 3.
    for (int i = 0; i < ZVStateMachine::kPointerSlots; ++i) {
        EXPECT_EQ(Machine().MapPointerId(100 + i), i);
    }
    // With every slot taken a new id gets -1, and asking again neither frees a slot nor pushes out
    // another id.
    EXPECT_EQ(Machine().MapPointerId(200), -1);
    EXPECT_EQ(Machine().MapPointerId(200), -1);
    // A known id finds its slot even when the table is full. Only clearing the table lets id 200
    // in, and it then starts at slot 0.
    EXPECT_EQ(Machine().MapPointerId(103), 3);
    Machine().ClearPointerIds();
    EXPECT_EQ(Machine().MapPointerId(200), 0);
}

TEST_F(StateMachineTest, MarkerSamplesAreAppendedButNotTracked) {
    Build();
    std::vector<std::string> log;
    LoggingListener listener("l", &log);
    Machine().AddMouseDataListener(&listener);
    // All six samples carry the same time, so only the coordinates (0, 0) and (1, 1) single out
    // the markers.
    const struct {
        int x;
        int y;
    } samples[] = {{0, 0}, {50, 60}, {70, 40}, {1, 1}, {60, 80}, {65, 30}};
    for (const auto& s : samples) {
        Machine().TrackTracePoint(NewMouseData(ZVCMouseData::kFirstTime, ZVPoint(s.x, s.y),
                                               MouseDataPool::kUiPool, false));
    }
    // The markers still belong to the stored trace and to the count the listeners get; they are
    // left out only of the derived values below.
    EXPECT_EQ(Machine().GetCurrentTrace().GetCount(), 6);
    EXPECT_EQ(log.back(), "l samples 6");
    // The order is left, top, right, bottom. Over the four real points x runs from 50 to 70 and y
    // from 30 to 80. A tracked marker would have pulled the left and top edges down to 0.
    const int16_t* bounds = Machine().GetTraceBounds();
    EXPECT_EQ((std::vector<int>{bounds[0], bounds[1], bounds[2], bounds[3]}),
              (std::vector<int>{50, 30, 70, 80}));
    // Steps +50, +20, -10, +5: the markers' points count for neither.
    EXPECT_EQ(Machine().GetXReversals(), 2);
    EXPECT_EQ(Machine().GetLastTracePoint(), ZVPoint(65, 30));
}

// On the tick clock: a mark at tick 0 counts, and a day later the samples go.
TEST_F(StateMachineTest, MarkedSamplesAreKeptForAMinute) {
    Build();
    const int64_t kDay = 24 * 3600 * 1000;
    // The samples stay while the mark is younger than 60000 ms: 59999 keeps them and 60000 does
    // not. Tick 0 must count as a real mark and not as "none". The last row is 86401000 ms old,
    // which would look like one second if the age wrapped each day.
    const struct {
        const char* name;
        bool marked;
        int64_t markedAt;
        int64_t clearedAt;
        bool kept;
    } rows[] = {
        {"no marker", false, 0, 5000, false},
        {"marked at tick 0", true, 0, 100, true},
        {"just marked", true, 1000, 1000 + 59999, true},
        {"a minute old", true, 1000, 1000 + 60000, false},
        {"a day and a second old", true, 1000, 1000 + kDay + 1000, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Machine().TrackTracePoint(
            NewMouseData(ZVCMouseData::kFirstTime, ZVPoint(9, 9), MouseDataPool::kUiPool, false));
        FakeBridge::SetTickMs(row.markedAt);
        if (row.marked) {
            Machine().MarkSampleRange(0, 1);
        }
        FakeBridge::SetTickMs(row.clearedAt);
        Machine().ClearTraceSamples();
        EXPECT_EQ(Machine().GetCurrentTrace().GetCount() > 0, row.kept);
        // The marker shares the fate of the samples: when they go, it goes as well.
        EXPECT_EQ(Machine().IsSampleRangeMarked(), row.kept);
        // With the marker gone the next clearing always empties the trace, so a row that kept its
        // samples leaves nothing to the following one.
        Machine().ClearSampleRangeMarker();
        Machine().ClearTraceSamples();
        EXPECT_EQ(Machine().GetCurrentTrace().GetCount(), 0);
    }
}

// The next pen-down takes it over (PenStrokeTest); a value out of range leaves the pending one.
TEST_F(StateMachineTest, OnlyAGuardTimeInRangeBecomesPending) {
    // The rows share one machine, so the pending value carries over. Both 100 and 10000 are
    // accepted, while 10001 and -1 are refused and leave the 10000 of the row before.
    const struct {
        int ms;
        int pending;
    } rows[] = {{50, 0}, {99, 0}, {100, 100}, {10000, 10000}, {10001, 10000}, {-1, 10000}};
    Build();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ms);
        Machine().SetPendingGuardTime(row.ms);
        EXPECT_EQ(Machine().GetPendingGuardTime(), row.pending);
        // The guard time in force stays at 600 throughout, because setting a pending value does
        // not apply it.
        EXPECT_EQ(Machine().GetGuardTime(), 600);
    }
}

TEST_F(StateMachineTest, TheModifierMaskFollowsTheStickyKeysAndTheModeFlags) {
    // Each sticky key adds its own bit, except the layer keys 2 and 10. Mode flag 0x80 gives bit
    // 0x0100 in any case. Mode flag 0x100 gives the same bit only while the rule holds, which it
    // does unless the configuration turns it off.
    const struct {
        const char* name;
        std::vector<int> sticky;
        int modeFlags;
        bool ruleConfigured;
        bool rule;
        int mask;
    } rows[] = {
        {"nothing", {}, 0, false, false, 0},
        {"shift", {0}, 0, false, false, 0x0004},
        {"caps and control", {9, 1}, 0, false, false, 0x0008 | 0x0010},
        {"keys 3, 4, 5, 8", {3, 4, 5, 8}, 0, false, false, 0x0080 | 0x0400 | 0x0200 | 0x0800},
        {"selection and word mode", {11, 12}, 0, false, false, 0x1000 | 0x2000},
        {"layers give no bit", {2, 10}, 0, false, false, 0},
        {"automatic space off once", {}, 0x80, false, false, 0x0100},
        {"a restricted field by the default rule", {}, 0x100, false, false, 0x0100},
        {"a restricted field without the rule", {}, 0x100, true, false, 0},
        {"bit 7 without the rule", {}, 0x80, true, false, 0x0100},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The configuration is written before Build so that the new machine sees it. A row without
        // it tests the default rule.
        if (row.ruleConfigured) {
            WriteConfig({{27, Bool(row.rule)}});
        }
        Build();
        // The initializer sets every key to zero, so only the keys named in the row are on.
        uint8_t states[ZVStickyKeys::kKeyCount] = {};
        for (int key : row.sticky) {
            states[key] = ZVStickyKeys::kOn;
        }
        ZVStickyKeys::SetStates(states, ZVStickyKeys::kKeyCount);
        Machine().SetModeFlags(row.modeFlags);
        EXPECT_EQ(Machine().GetModifierMask(), row.mask);
        // Sticky keys and configuration are not part of the machine and could carry into the next
        // row, so both are put back along with the engine.
        ZVStickyKeys::ClearAll();
        StopEngine();
        WriteConfig({});
    }
}

TEST_F(StateMachineTest, ThePendingTipBitNeedsTheTipFlag) {
    Build();  // the tip bits live in the user database, which the machine opened
    GetDbm()->SetCshPending(66, true);
    ASSERT_TRUE(GetDbm()->HasPendingCsh());
    // A pending tip alone adds no bit. Once the host services carry the tip flag, the same pending
    // tip gives 0x8000.
    EXPECT_EQ(Machine().GetModifierMask(), 0);
    GetOS()->SetTipFlag(true);
    EXPECT_EQ(Machine().GetModifierMask(), 0x8000);
}

TEST_F(StateMachineTest, TheShiftDisplayStateOfKeyLabels) {
    // The states are 0 for nothing, 1 for shift, 2 for caps, 3 for an alternate layer and 4 for an
    // alternate layer together with shift or an override. An override of 1 acts like shift and 2
    // like caps. On the number layer the state is 0 even with both shift and an override set.
    const struct {
        const char* name;
        int layer;
        std::vector<int> sticky;
        int shiftOverride;
        int state;
    } rows[] = {
        {"nothing", 0, {}, 0, 0},
        {"shift", 0, {0}, 0, 1},
        {"shift override", 0, {}, 1, 1},
        {"caps lock", 0, {9}, 0, 2},
        {"caps override", 0, {}, 2, 2},
        {"alternate layer", 0, {2}, 0, 3},
        {"second alternate layer", 0, {10}, 0, 3},
        {"alternate layer with shift", 0, {2, 0}, 0, 4},
        {"alternate layer with an override", 0, {10}, 2, 4},
        {"number layer", 1, {0}, 1, 0},
    };
    // Without a dictionary manager caps lock counts as allowed.
    Build([](MachineFactory& f) { f.makeDbm = [] { return static_cast<ZVDbm*>(nullptr); }; });
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        uint8_t states[ZVStickyKeys::kKeyCount] = {};
        for (int key : row.sticky) {
            states[key] = ZVStickyKeys::kOn;
        }
        ZVStickyKeys::SetStates(states, ZVStickyKeys::kKeyCount);
        // The override, the sticky keys and the layer are set in every row, because the machine is
        // built only once for the whole table.
        StateMachineAccess::SetShiftDisplayOverride(row.shiftOverride);
        Machine().SetKeyboardLayer(row.layer);
        EXPECT_EQ(Machine().GetShiftDisplayState(), row.state);
    }
    ZVStickyKeys::ClearAll();
}

TEST_F(StateMachineTest, ResettingTheKeyStateReleasesAnAutomaticCapital) {
    Build();
    uint8_t states[ZVStickyKeys::kKeyCount] = {};
    states[9] = ZVStickyKeys::kOn;
    ZVStickyKeys::SetStates(states, ZVStickyKeys::kKeyCount);
    // The flag marks the capital as engaged by the machine and not by the user. The reset has to
    // drop both this flag and sticky key 9, or the capital would stay on.
    StateMachineAccess::SetAutoCapsEngaged(true);
    EXPECT_EQ(Machine().GetAutoCapsState(), 1);
    Machine().ResetKeyState();
    EXPECT_FALSE(ZVStickyKeys::IsActive(9));
    // The reset does not clear the whole flag word: 0x01 is what remains in it.
    EXPECT_EQ(StateMachineAccess::KeyStateFlags(), 0x01);
    EXPECT_EQ(Machine().GetAutoCapsState(), 0);
}

TEST_F(StateMachineTest, TheKeyUnderAScreenPointIsHighlighted) {
    ZORVO_SKIP_WITHOUT_GENERATED_DATA();
    Build();
    std::ifstream in(zorvo::test::GeneratedDataDir() + "/EnglishUS-LS-Latin1.qkb.le",
                     std::ios::binary);
    const std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    ZVDbm& dbm = *GetDbm();
    // The keyboard is loaded from memory and made current before the lookups, which work on the
    // current keyboard.
    ASSERT_TRUE(dbm.GetKeyboard(ZVDbm::kMainKeyboard).LoadImage(image.data(), image.size()));
    dbm.SetCurrentKeyboard(ZVDbm::kMainKeyboard);
    std::vector<std::string> log;
    LoggingListener listener("l", &log);
    Machine().AddHighlightListener(&listener);

    const int key = dbm.GetKeyboard(ZVDbm::kMainKeyboard).GetKeyForChar(uint8_t('g'));
    // A result of 255 means that no key carries the character. Going on with it would ask for the
    // centre of a key that does not exist.
    ASSERT_NE(key, 255);
    ZVPoint center;
    dbm.GetKeyCenter(key, center);
    // The key centre comes in design units, while HighlightKeyAtPoint expects screen units, so
    // both coordinates are scaled first.
    const ZVPoint screen(GetOS()->ScaleX(center.x, false), GetOS()->ScaleY(center.y, false));
    Machine().HighlightKeyAtPoint(screen);
    ASSERT_EQ(Machine().GetHighlightCount(), 1);
    ZVPoint topLeft;
    ZVPoint bottomRight;
    dbm.GetKeyRect(key, topLeft, bottomRight, false);
    const ZVStateMachine::_HiLight& highlight = *Machine().GetHighlight(0);
    // The highlight is filed under -1 and not under the key number, so it falls under the rule
    // that a new -1 highlight replaces the old one.
    EXPECT_EQ(highlight.keyId, -1);
    EXPECT_EQ(highlight.mode, 1);
    EXPECT_EQ((std::vector<int>{highlight.left, highlight.top, highlight.right, highlight.bottom}),
              (std::vector<int>{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}));
    EXPECT_EQ(log, std::vector<std::string>{"l set -1 mode 1"});

    // Off the keys nothing changes.
    log.clear();
    // A point without a key does not clear the highlight either: the one from the first call is
    // still counted.
    Machine().HighlightKeyAtPoint(ZVPoint(-500, -500));
    EXPECT_EQ(Machine().GetHighlightCount(), 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(StateMachineTest, ThePenDownKeyRectGrowsByHalfAKeyUnitOnEachSide) {
    // A unit is (size + 3) / 8 in whole numbers, and each side moves out by half of it. For width
    // 45 the unit is 6, so left goes from 100 to 97 and right from 140 to 143. For height 61 it is
    // 8, so top goes from 50 to 46 and bottom from 90 to 94. Size 0 gives (0 + 3) / 8 = 0 and no
    // growth.
    const struct {
        const char* name;
        bool withDbm;
        int keyWidth;
        int keyHeight;
        std::vector<int> rect;  // left, top, right, bottom afterwards
    } rows[] = {
        // Units (45 + 3) / 8 = 6 and (61 + 3) / 8 = 8: half of each.
        {"units 6 and 8", true, 45, 61, {97, 46, 143, 94}},
        // (36 + 3) / 8 = 4 and (20 + 3) / 8 = 2.
        {"units 4 and 2", true, 36, 20, {98, 49, 142, 91}},
        {"no keyboard: units 0", true, 0, 0, {100, 50, 140, 90}},
        {"no dictionary manager", false, 45, 61, {100, 50, 140, 90}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.withDbm) {
            Build();
        } else {
            Build(
                [](MachineFactory& f) { f.makeDbm = [] { return static_cast<ZVDbm*>(nullptr); }; });
        }
        // The height comes before the width in this call, the reverse of their order in the table.
        SetKeyboardBounds(row.keyHeight, row.keyWidth, 200, 400, 0, 0);
        StateMachineAccess::SetPenDownKey(7, ZVPoint(100, 50), ZVPoint(140, 90));
        Machine().WidenPenDownKeyRect();
        ZVPoint topLeft;
        ZVPoint bottomRight;
        Machine().GetPenDownKeyRect(topLeft, bottomRight);
        EXPECT_EQ((std::vector<int>{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}), row.rect);
        // Widening changes only the rectangle; the key that the pen went down on stays the same.
        EXPECT_EQ(Machine().GetPenDownKey(), 7);
        // The bounds are set apart from the machine, so they are reset here as well as stopping
        // the engine.
        ResetKeyboardBounds();
        StopEngine();
    }
}

TEST_F(StateMachineTest, AWordListIsShownInTheListModesOfWords) {
    MachineFactory& made = Build();
    Machine().Start();
    for (bool active : {true, false}) {
        for (int mode = 0; mode <= 9; ++mode) {
            SCOPED_TRACE(std::to_string(mode) + (active ? " active" : " inactive"));
            // Both values are written in each of the twenty passes, so that no pass depends on the
            // one before it.
            made.choices.active = active;
            made.choices.SetListMode(mode);
            // Modes 1, 2, 6, 7 and 8 hold words. Others, such as 4 for key alternatives and 9 for
            // a help text, do not count even while the list is active.
            const bool words = mode == 1 || mode == 2 || mode == 6 || mode == 7 || mode == 8;
            EXPECT_EQ(Machine().IsWordListShown(), active && words);
        }
    }
}

TEST_F(StateMachineTest, TheComposingRangeLiesAroundTheCursor) {
    // Both ends are relative to the cursor, with start = cursor + reEditStart - 1 and end = cursor
    // + reEditEnd. For -4 and 0 at cursor 10 that gives 5 to 10. For 1 and 0 both come to 10, so
    // the range is empty and is not reported.
    const struct {
        const char* name;
        int reEditStart;  // with reEditEnd -2: no word under re-edit
        int reEditEnd;
        int cursor;  // -1: no editor
        bool found;
        int start;
        int end;
    } rows[] = {
        {"no word under re-edit", -2, -2, 10, false, 0, 0},
        // -1 is a start like any other: the word starts two characters before the cursor.
        {"a word the cursor is two characters into", -1, 3, 10, true, 8, 13},
        {"the word before the cursor", -4, 0, 10, true, 5, 10},
        {"a word around the cursor", -2, 3, 10, true, 7, 13},
        {"an empty range", 1, 0, 10, false, 0, 0},
        {"no cursor", -4, 0, -1, false, 0, 0},
    };
    MachineFactory& made = Build();
    Machine().Start();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        made.integration->editorText = Str(L"some text in the field");
        made.integration->cursor = row.cursor;
        // The text and cursor are changed behind the integration's back, so its cached copy has to
        // go, or the machine could work with those of the row before.
        made.integration->InvalidateTextCache();
        // The pair -2, -2 is only a sign in this table for "no re-edit". A start of -2 with
        // another end is a real range, as the row ending at 3 shows.
        if (row.reEditStart == -2 && row.reEditEnd == -2) {
            StateMachineAccess::ClearReEditRange();
        } else {
            StateMachineAccess::SetReEditRange(row.reEditStart, row.reEditEnd);
        }
        int start = 0;
        int end = 0;
        ASSERT_EQ(Machine().GetComposingRange(start, end), row.found);
        if (row.found) {
            EXPECT_EQ(start, row.start);
            EXPECT_EQ(end, row.end);
        }
    }
}

TEST_F(StateMachineTest, ResettingTheIdleTicksStopsTheIdleTimerOutsideATapBurst) {
    // The tick count goes to 0 in both rows. Only the timer differs: during a tap burst it must
    // keep running, so no kill is expected.
    const struct {
        const char* name;
        uint16_t tapsInBurst;
        bool stopped;
    } rows[] = {{"no tap burst", 0, true}, {"a tap burst", 2, false}};
    Build();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StateMachineAccess::SetTapsInBurst(row.tapsInBurst);
        StateMachineAccess::SetIdleTicks(5);
        FakeBridge::ClearCalls();
        Machine().ResetIdleTicks();
        EXPECT_EQ(Machine().GetIdleTicks(), 0);
        const auto killed = FakeBridge::CallsTo("KillEngineTimer");
        EXPECT_EQ(killed.size(), row.stopped ? 1u : 0u);
        // The burst row leaves the list empty, so its first element may be read only when there is
        // one.
        if (!killed.empty()) {
            EXPECT_EQ(killed[0].ints, std::vector<long long>{1});
        }
    }
}

}  // namespace

namespace {

TEST_F(StateMachineTest, AnAutomaticCapitalNeedsAKeyboardWithLetterCaseAndAChangeTellsTheLayers) {
    Build();
    // A local listener that only counts is enough here, because the test asks how often it is told
    // and not in what order.
    struct Counter : ZVStateMachine::LayerListener {
        void OnLayerChanged(ZVStateMachine*) override { ++told; }
        int told = 0;
    } listener;
    Machine().AddLayerListener(&listener);
    // No keyboard is loaded: a capital is refused and the state stays 0, telling no one.
    Machine().SetAutoCapsState(1);
    EXPECT_EQ(Machine().GetAutoCapsState(), 0);
    EXPECT_EQ(listener.told, 0);
    // Back to 0 from an engaged capital is always taken, on this thread at once.
    StateMachineAccess::SetAutoCapsEngaged(true);
    Machine().SetAutoCapsState(0);
    EXPECT_EQ(Machine().GetAutoCapsState(), 0);
    EXPECT_EQ(listener.told, 1);
    // Asking for the state that already holds is no change, so the count stays at 1. The mode flag
    // operations differ in this: they notify on every call.
    Machine().SetAutoCapsState(0);
    EXPECT_EQ(listener.told, 1) << "no change, no notice";
    Machine().RemoveLayerListener(&listener);
}

}  // namespace
