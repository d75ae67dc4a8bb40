#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "runtime/EngineServices.h"
#include "runtime/ObjectFactory.h"
#include "runtime/Word.h"
#include "statemachine/EngineEvents.h"
#include "statemachine/StickyKeys.h"
#include "support/engine/StateMachineFixture.h"

namespace {

using zorvo::test::MachineFactory;
using zorvo::test::StateMachineAccess;

// A started machine with every controller bound, the events it posts delivered.
class EngineEventsTest : public zorvo::test::MachineTest {
protected:
    MachineFactory& StartMachine(void (*prepare)(MachineFactory&) = nullptr) {
        MachineFactory& made = Build(prepare);
        Machine().Start();
        FakeBridge::SetEventDelivery(true);
        FakeBridge::ClearEvents();
        FakeBridge::ClearCalls();
        return made;
    }

    static std::vector<int> PostedIds() {
        std::vector<int> ids;
        for (const FakeBridge::Event& event : FakeBridge::Events()) {
            ids.push_back(event.id);
        }
        return ids;
    }

    // A fresh payload of the kind the id carries, so that every row hands over something to own.
    static void* PayloadFor(int id) {
        switch (EngineEventPayloadOf(id)) {
            case EngineEventPayload::kNone:
                return nullptr;
            case EngineEventPayload::kPenRecord:
                return new EnginePenRecord{100, 0};
            case EngineEventPayload::kText:
                return new Str(L"word");
            case EngineEventPayload::kTextArray: {
                auto* texts = new Array<Str*>(Array<Str*>::kDefaultCapacity);
                texts->Append(new Str(L"old"));
                texts->Append(new Str(L"new"));
                return texts;
            }
            case EngineEventPayload::kCandidates: {
                auto* words = new WordArray();
                words->Append(Machine().GetWordPool()->GetWord());
                return words;
            }
            case EngineEventPayload::kResultRecord:
                return new EngineSearchResult{{1, 2, 3}};
            case EngineEventPayload::kSamples: {
                auto* samples = new Array<ZVCMouseData*>(Array<ZVCMouseData*>::kDefaultCapacity);
                samples->Append(new ZVCMouseData(ZVPoint(3, 4), 50, MouseDataPool::kUiPool));
                return samples;
            }
            case EngineEventPayload::kTextPairArray:
                return new Str[2]{Str(L"en"), Str(L"US")};
            case EngineEventPayload::kUiWork:
                return new EngineUiWork{0, 0, 0};
        }
        return nullptr;
    }
};

// Every id of the table takes over what its pointer carries, handled or dropped: the leak and
// use-after-free checks of the sanitizer build see every payload freed exactly once.
TEST_F(EngineEventsTest, EveryRowOfTheTableOwnsItsPayloadHandledOrDropped) {
    const std::set<int> heapPayloads = {102, 103, 134, 141, 142, 143, 164,
                                        166, 167, 168, 169, 170, 175, 179};
    for (int id = 100; id <= 180; ++id) {
        EXPECT_EQ(EngineEventPayloadOf(id) != EngineEventPayload::kNone, heapPayloads.count(id) > 0)
            << id;
    }
    const std::set<int> unused = {107, 108, 109, 110, 111, 128, 129, 132, 133, 137, 140};
    for (int id : unused) {
        EXPECT_FALSE(ZVStateMachine::HasEventHandler(id)) << id;
    }

    StartMachine();
    for (int id = kFirstEngineEvent; id <= kLastEngineEvent; ++id) {
        SCOPED_TRACE(id);
        Machine().HandleEvent(id, 0, PayloadFor(id));
        FakeBridge::PumpEvents();
    }
    Machine().Stop();
    for (int id = kFirstEngineEvent; id <= kLastEngineEvent; ++id) {
        SCOPED_TRACE(id);
        Machine().HandleEvent(id, 0, PayloadFor(id));  // dropped after the stop
    }
    EXPECT_FALSE(Machine().IsStarted());
}

TEST_F(EngineEventsTest, NothingIsDispatchedBeforeStartOrWithoutIntegration) {
    const struct {
        const char* name;
        void (*prepare)(MachineFactory&);
        bool start;
    } rows[] = {
        {"before the start", nullptr, false},
        {"without an integration", [](MachineFactory& f) { f.makeIntegration = nullptr; }, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Build(row.prepare);
        const int position = Machine().GetKeyboardHPos();
        if (row.start) {
            Machine().Start();
        }
        Machine().HandleEvent(kEventGuardTime, 1000, nullptr);
        Machine().HandleEvent(kEventKeyboardHPos, position + 5, nullptr);
        Machine().HandleEvent(kEventSelectionPending, 1, nullptr);
        Machine().HandleEvent(kEventReturnKeyLabel, 0, new Str(L"Go"));
        EXPECT_EQ(Machine().GetPendingGuardTime(), 0);
        EXPECT_EQ(Machine().GetKeyboardHPos(), position);
        EXPECT_EQ(Machine().GetModeFlags(), ZVStateMachine::kModeCursorMoved);
        StopEngine();
    }
}

TEST_F(EngineEventsTest, IdsWithoutAnEntryHaveNoEffect) {
    StartMachine();
    for (int id : {100, 107, 140, 180, -1, 0x10000 + 165}) {
        SCOPED_TRACE(id);
        Machine().HandleEvent(id, 1000, nullptr);
    }
    EXPECT_EQ(Machine().GetPendingGuardTime(), 0);
    EXPECT_TRUE(FakeBridge::Calls().empty());
    EXPECT_TRUE(FakeBridge::Events().empty());
}

TEST_F(EngineEventsTest, APenEventFreesItsRecordAndUnpacksItsPoint) {
    StartMachine();
    std::vector<std::string> seen;
    Machine().SetOperationObserver([&seen](const char* name, const ZVPoint& point, int time) {
        seen.push_back(std::string(name) + " " + std::to_string(point.x) + "," +
                       std::to_string(point.y) + " @" + std::to_string(time));
    });
    Machine().HandleEvent(kEventPenDown, 0x00120034, nullptr);
    EXPECT_TRUE(seen.empty());

    const int packed = static_cast<int>(0xFFF6FFECu);  // x -10, y -20
    Machine().HandleEvent(kEventPenDown, packed, new EnginePenRecord{700, 0});
    Machine().HandleEvent(kEventPenMove, 0x00120034, new EnginePenRecord{710, 0});
    Machine().HandleEvent(kEventPenUp, 0x00200040, new EnginePenRecord{720, 0});
    EXPECT_EQ(seen, (std::vector<std::string>{"PenDown -10,-20 @700", "PenMove 18,52 @710",
                                              "PenUp 32,64 @720"}));
    Machine().SetOperationObserver(nullptr);
}

TEST_F(EngineEventsTest, AShowWithinTwoSecondsOfTheHideContinuesTheSession) {
    const int kDay = 24 * 3600 * 1000;
    const struct {
        const char* name;
        int hidden;
        int shown;
        bool newSession;
    } rows[] = {
        {"never hidden", 0, 5000, true},
        {"1.5 s later", 10000, 11500, false},
        {"exactly 2 s later", 10000, 12000, false},
        {"2.5 s later", 10000, 12500, true},
        {"across midnight", kDay - 1000, 500, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StartMachine();
        Machine().Reset();  // hidden: input off, back end stopped
        StateMachineAccess::SetKeyboardHiddenTime(row.hidden);
        FakeBridge::SetTimeOfDayMs(row.shown);
        Machine().MapPointerId(42);
        const int tipUpdates = Window().GetTipIndicatorUpdateCount();
        FakeBridge::ClearEvents();

        Machine().HandleEvent(kEventKeyboardShown, 0, nullptr);
        EXPECT_EQ(Machine().MapPointerId(43), 0);  // the slots were freed
        EXPECT_EQ(Window().GetTipIndicatorUpdateCount(), tipUpdates + 1);
        EXPECT_EQ(Machine().IsInputEnabled(), row.newSession);
        EXPECT_EQ(Machine().IsAnalyzerRunning(), row.newSession);
        EXPECT_EQ(Integration().CountOf("NotifyKeyboardHidden 0"), row.newSession ? 1 : 0);
        // The restart and the tip run nested, in posting order.
        EXPECT_EQ(PostedIds(), row.newSession ? (std::vector<int>{135, 172}) : std::vector<int>{});
        if (row.newSession) {
            EXPECT_EQ(Machine().GetSessionStartTime(), row.shown);
            EXPECT_EQ(Machine().GetKeyboardHiddenTime(), 0);
        }
        StopEngine();
    }
}

TEST_F(EngineEventsTest, TipSixtySixNeedsItsPendingBitAndTheField) {
    const struct {
        const char* name;
        bool pending;
        bool ruleConfigured;
        bool rule;
        int attribute5;
        int attribute6;
        bool shown;
    } rows[] = {
        {"not pending", false, false, false, 1, 0, false},
        {"a blocking field", true, false, false, 1, 1, false},
        {"the rule and no field attribute", true, false, false, 0, 0, false},
        {"the rule and the field attribute", true, false, false, 1, 0, true},
        {"without the rule", true, true, false, 0, 0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriteConfig(
            row.ruleConfigured
                ? std::vector<std::pair<int, ZVCSettingsManager::Entry>>{{30, Bool(row.rule)}}
                : std::vector<std::pair<int, ZVCSettingsManager::Entry>>{});
        StartMachine();
        GetDbm()->InitUserDatabase();
        GetDbm()->SetCshPending(2, row.pending);
        Integration().attributes = {{5, row.attribute5}, {6, row.attribute6}};
        Machine().HandleEvent(kEventPendingTip66, 0, nullptr);
        EXPECT_EQ(GetDbm()->IsCshPending(2), row.pending && !row.shown);
        StopEngine();
    }
}

TEST_F(EngineEventsTest, TheChoiceActionFollowsTheListModeUnlessLocked) {
    const struct {
        const char* name;
        bool locked;
        int mode;
        int16_t selected;  // the machine's selected index afterwards
        bool picked;       // the candidate pick ran
        int offeredLeft;   // offered words left
        int modeAfter;
    } rows[] = {
        {"locked", true, 2, 0, false, 2, 2},         {"popup list", false, 5, 13, false, 2, 5},
        {"add one word", false, 6, 0, false, 0, 0},  {"add words", false, 7, 0, false, 0, 0},
        {"delete a word", false, 8, 0, false, 0, 0}, {"help text", false, 9, 0, false, 2, 9},
        {"word choice", false, 2, 13, true, 2, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MachineFactory& made = StartMachine();
        made.choices.locked = row.locked;
        made.choices.mode = row.mode;
        made.choices.idOffset = 10;
        StateMachineAccess::OfferWord(Str(L"zorvo"));
        StateMachineAccess::OfferWord(Str(L"12"));
        StateMachineAccess::SetChoiceListKind(4);
        Machine().HandleEvent(kEventChoiceAction, 3, nullptr);
        EXPECT_EQ(StateMachineAccess::SelectedIndex(), row.selected);
        EXPECT_EQ(StateMachineAccess::ChoicePicked(), row.picked ? 1 : 0);
        EXPECT_EQ(made.choices.calls,
                  row.picked ? std::vector<std::string>{"Close"} : std::vector<std::string>{});
        EXPECT_EQ(StateMachineAccess::OfferedWordCount(), row.offeredLeft);
        EXPECT_EQ(made.choices.mode, row.modeAfter);
        EXPECT_EQ(Machine().GetChoiceListKind(), row.mode == 9 ? 0 : 4);
        StopEngine();
    }
}

TEST_F(EngineEventsTest, EditorFocusIsIgnoredWhenTheConfigurationSaysSo) {
    const struct {
        const char* name;
        bool ignore;
        int value;
        int resets;
    } rows[] = {
        {"focus gained", false, 1, 1},
        {"focus lost", false, 0, 0},
        {"ignored", true, 1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriteConfig({{10, Bool(row.ignore)}});
        StartMachine();
        Machine().HandleEvent(kEventEditorFocus, row.value, nullptr);
        EXPECT_EQ(Integration().CountOf("ResetFromEditor"), row.resets);
        StopEngine();
    }
}

TEST_F(EngineEventsTest, EditorRefreshLocksTheListOfAPasswordField) {
    const struct {
        const char* name;
        bool active;
        bool locked;
        int password;
        std::vector<std::string> calls;
    } rows[] = {
        {"a password field", true, false, 1, {"EnterLockedState"}},
        {"leaving it", true, true, 0, {"LeaveLockedState"}},
        {"no list", false, false, 1, {}},
        {"a plain field", true, false, 0, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MachineFactory& made = StartMachine();
        made.choices.active = row.active;
        made.choices.locked = row.locked;
        Integration().attributes = {{0, row.password}};
        StateMachineAccess::SetTextStr(Str(L"typed"));
        Machine().HandleEvent(kEventEditorRefresh, 0, nullptr);
        EXPECT_EQ(made.choices.calls, row.calls);
        EXPECT_EQ(Machine().GetFieldAttributeFlag(), row.password);
        EXPECT_TRUE(Machine().GetTextStr().IsEmpty());
        StopEngine();
    }
}

TEST_F(EngineEventsTest, AnEditorResetOfATapWordCanBeSkippedOnce) {
    StartMachine();
    Machine().HandleEvent(kEventResetTapEditor, 0, nullptr);  // no tap word: nothing
    EXPECT_EQ(Integration().CountOf("ResetFromEditor"), 0);

    StateMachineAccess::SetTentativeEntryType(2);
    StateMachineAccess::SetSkipEditorReset(true);
    Machine().HandleEvent(kEventResetTapEditor, 0, nullptr);
    EXPECT_EQ(Integration().CountOf("ResetFromEditor"), 0);
    EXPECT_EQ(StateMachineAccess::SkipEditorReset(), 0);
    Machine().HandleEvent(kEventResetTapEditor, 0, nullptr);
    EXPECT_EQ(Integration().CountOf("ResetFromEditor"), 1);
    EXPECT_EQ(Machine().GetTentativeEntryType(), 0);
}

TEST_F(EngineEventsTest, TheReturnKeyLabelIsTakenAndItsTextFreed) {
    StartMachine();
    Machine().HandleEvent(kEventReturnKeyLabel, 0, new Str(L"Send"));
    EXPECT_EQ(Integration().returnKeyLabel, Str(L"Send"));
    Machine().HandleEvent(kEventReturnKeyLabel, 0, nullptr);
    EXPECT_EQ(Integration().CountOf("SetReturnKeyLabel"), 1);
}

TEST_F(EngineEventsTest, ResultsReplaceTheCandidatesAndTheRecord) {
    StartMachine();
    WordPool& pool = *Machine().GetWordPool();
    auto* first = new WordArray();
    first->Append(pool.GetWord());
    first->Append(pool.GetWord());
    Machine().HandleEvent(kEventCandidates, 0, first);
    Machine().HandleEvent(kEventSearchResult, 0, new EngineSearchResult{{7, 8, 9}});
    EXPECT_EQ(Machine().GetCandidateCount(), 2);
    EXPECT_EQ(Machine().GetLastSearchResult()->values[2], 9);

    auto* second = new WordArray();
    second->Append(pool.GetWord());
    const int pooled = pool.GetPooledCount();
    Machine().HandleEvent(kEventCandidates, 0, second);
    Machine().HandleEvent(kEventSearchResult, 0, new EngineSearchResult{{4, 5, 6}});
    EXPECT_EQ(Machine().GetCandidateCount(), 1);
    EXPECT_EQ(pool.GetPooledCount(), pooled + 2);  // the first list's words went back
    EXPECT_EQ(Machine().GetLastSearchResult()->values[0], 4);
}

TEST_F(EngineEventsTest, ASearchResultPostsTheListTheRecordAndTheKeyCodeInOrder) {
    StartMachine();
    FakeBridge::SetEventDelivery(false);
    WordPool& pool = *Machine().GetWordPool();
    const struct {
        const char* name;
        int virtualKey;
        bool shifted;
        bool special;
        int words;  // posted with the list
        int value;  // of event 101
    } rows[] = {
        {"a word", 0, false, false, 1, 'a'},
        {"a shifted word", 0, true, false, 1, 'a' + 256},
        {"a virtual key empties the list", 13, false, false, 0, 'a'},
        {"a special key", 13, true, true, 0, 2989},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeBridge::ClearEvents();
        auto* words = new WordArray();
        words->Append(pool.GetWord());
        const EngineSearchResult result{{1, 2, 3}};
        Machine().PostSearchResult('a', row.virtualKey, 2, row.shifted, row.special, words,
                                   &result);
        const std::vector<FakeBridge::Event> events = FakeBridge::Events();
        ASSERT_EQ(PostedIds(), (std::vector<int>{102, 103, 101}));
        EXPECT_EQ(words->GetCount(), row.words);
        EXPECT_EQ(static_cast<EngineSearchResult*>(events[1].pointer)->values[1], 2);
        EXPECT_EQ(events[2].value, row.value);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(events[2].pointer),
                  static_cast<uintptr_t>(row.virtualKey | 2 << 8));
        FreeEngineEventPayload(102, events[0].pointer);
        FreeEngineEventPayload(103, events[1].pointer);
    }
}

TEST_F(EngineEventsTest, UiWorkRunsOnTheUiThreadAndIsFreed) {
    StartMachine();
    uint8_t states[ZVStickyKeys::kKeyCount] = {};
    states[0] = ZVStickyKeys::kOn;
    ZVStickyKeys::SetStates(states, ZVStickyKeys::kKeyCount);
    Machine().PostToUiThread(ZVStateMachine::kUiWorkReleaseStickyKey, 0, 1);
    EXPECT_FALSE(ZVStickyKeys::IsActive(0));
    Machine().PostToUiThread(ZVStateMachine::kUiWorkMarkShiftedTrace, 0, 0);
    EXPECT_EQ(StateMachineAccess::ShiftedTrace(), 1);
    Machine().PostToUiThread(99, 0, 0);  // an unknown kind: only freed
}

TEST_F(EngineEventsTest, SamplesHandedOverArePooledOnlyWhileInputIsEnabled) {
    for (bool input : {true, false}) {
        SCOPED_TRACE(input);
        StartMachine();
        StateMachineAccess::SetInputEnabled(input);
        MouseDataPool& pool = Machine().GetMouseDataPool();
        const int before = pool.GetFreeCount(MouseDataPool::kUiPool);
        auto* samples = new Array<ZVCMouseData*>(Array<ZVCMouseData*>::kDefaultCapacity);
        samples->Append(new ZVCMouseData(ZVPoint(1, 2), 50, MouseDataPool::kAnalyzerPool));
        samples->Append(new ZVCMouseData(ZVPoint(3, 4), 60, MouseDataPool::kAnalyzerPool));
        Machine().HandleEvent(kEventRecycleSamples, 0, samples);
        EXPECT_EQ(pool.GetFreeCount(MouseDataPool::kUiPool), before + (input ? 2 : 0));
        StopEngine();
    }
}

TEST_F(EngineEventsTest, TheLocaleEventDestroysBothTexts) {
    StartMachine();
    Machine().HandleEvent(kEventLocale, 0, new Str[2]{Str(L"de"), Str(L"AT")});
    FreeEngineEventPayload(kEventLocale, new Str[2]{Str(L"fr"), Str()});
    FreeEngineEventPayload(kEventLocale, nullptr);
}

}  // namespace
