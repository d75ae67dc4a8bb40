/*
 * Feeds numbered engine events to a started state machine and checks what each one does and who
 * frees its payload. The fixture builds the machine on fakes (bridge, choice list, input window,
 * editor integration) whose logs are cleared after the setup, so that a test sees just the calls
 * its own event caused. Table-driven tests build a new machine for each row and stop it at the
 * end, because events leave modes, timers and text behind. Configuration has to be written before
 * the machine is built, whereas choice list and editor state are set on the running machine. Tests
 * that touch user words also bind a small language database first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/EngineServices.h"
#include "runtime/Mutex.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsStore.h"
#include "runtime/Word.h"
#include "statemachine/EngineEvents.h"
#include "statemachine/StickyKeys.h"
#include "support/GeneratedData.h"
#include "support/Utf8.h"
#include "support/WordListDatabase.h"
#include "support/engine/StateMachineFixture.h"

namespace {

using zorvo::test::MachineFactory;
using zorvo::test::StateMachineAccess;

// A started machine with every controller bound, the events it posts delivered.
class EngineEventsTest : public zorvo::test::MachineTest {
protected:
    // The prepare hook reaches the factory before the machine exists, which is the moment to
    // change what gets built. Logs are cleared last, so that events and bridge calls of the start
    // itself do not show up in a test's expectations.
    MachineFactory& StartMachine(void (*prepare)(MachineFactory&) = nullptr) {
        MachineFactory& made = Build(prepare);
        Machine().Start();
        FakeBridge::SetEventDelivery(true);
        FakeBridge::ClearEvents();
        FakeBridge::ClearCalls();
        return made;
    }

    // The machine's dictionary manager on the generated main keyboard with a small language
    // database, so that user words can be added; the user database is the one the machine
    // opened. Call ZORVO_SKIP_WITHOUT_GENERATED_DATA first.
    void BindLanguage() {
        std::ifstream in(zorvo::test::GeneratedDataDir() + "/EnglishUS-LS-Latin1.qkb.le",
                         std::ios::binary);
        // The image is read into a fixture member instead of a local, so its bytes outlast this
        // function.
        keyboardImage.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ZVDbm& dbm = *GetDbm();
        ZVDbm::Keyboard& main = dbm.GetKeyboard(ZVDbm::kMainKeyboard);
        // A failed ASSERT returns from this helper only, not from the test that called it; a
        // caller that must not go on without the language checks HasFatalFailure() afterwards.
        ASSERT_TRUE(main.LoadImage(keyboardImage.data(), keyboardImage.size()));
        dbm.SetCurrentKeyboard(ZVDbm::kMainKeyboard);
        // Two words are enough: "the" also serves as the word that cannot become a user word
        // because the language already has it.
        language = WordListDatabase::Build({{"the", 7, 0}, {"an", 7, 0}}, {});
        languageImage = language.fixture.Build();
        dbm.AttachLanguageImage(languageImage.data(), uint32_t(languageImage.size()));
        // On a failed bind the message carries the manager's own reason, since the return value
        // alone does not tell which step refused.
        ASSERT_EQ(dbm.BindLanguageDatabase(), 1) << dbm.GetBindFailure();
        ASSERT_NE(dbm.GetUdbImage(), nullptr);
        dbm.SetUdbLanguageIndex(uint8_t(dbm.InternUdbLanguage(Str(L"EnglishUS"))));
    }
    // The visible user words, sorted, UTF-8.
    static std::vector<std::string> UserWords() {
        // The listing fills the array with Str pointers that the caller has to delete. Each text
        // is therefore converted to a std::string first, and the result is sorted so that
        // comparisons do not depend on the order in which the database lists its words.
        Array<Str*> texts(Array<Str*>::kDefaultCapacity);
        GetDbm()->ListUserWords(Str(), texts);
        std::vector<std::string> words;
        for (int i = 0; i < texts.GetCount(); ++i) {
            words.push_back(Utf8Of(*texts[i]));
        }
        texts.DeleteAll();
        std::sort(words.begin(), words.end());
        return words;
    }
    // Holds the dictionary manager's mutex until the add is done. The word has to be new: any
    // result other than kUserWordAdded fails the test.
    static void AddUserWord(const wchar_t* text) {
        ZVMutexLocker lock(GetDbm()->GetMutex());
        Str word(text);
        ASSERT_EQ(GetDbm()->AddUserWord(word, false, 3, false, true), ZVDbm::kUserWordAdded);
    }

    // Ids in the order the fake bridge logged them, so a comparison checks the sequence as well as
    // the set.
    static std::vector<int> PostedIds() {
        std::vector<int> ids;
        for (const FakeBridge::Event& event : FakeBridge::Events()) {
            ids.push_back(event.id);
        }
        return ids;
    }

    // A fresh payload of the kind the id carries, so that every row hands over something to own.
    static void* PayloadFor(int id) {
        // The switch follows the payload kind and not the id, so an id whose kind changes gets the
        // right object without an edit here. Whoever calls this must pass the result on to
        // something that frees it.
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
                // The word comes from the machine's own pool and not from new, because the words
                // of a freed candidate list go back to that pool.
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
                // Allocated with new[], so it has to be released as an array; a plain delete would
                // not match and would leave the second text undestroyed.
                return new Str[2]{Str(L"en"), Str(L"US")};
            case EngineEventPayload::kUiWork:
                return new EngineUiWork{0, 0, 0};
        }
        return nullptr;
    }

    // Backing storage for BindLanguage(): the bytes of both images and the builder of the language
    // database live as long as the test does.
    std::vector<uint8_t> keyboardImage;
    WordListDatabase language;
    std::vector<uint8_t> languageImage;
};

// Every id of the table takes over what its pointer carries, handled or dropped: the leak and
// use-after-free checks of the sanitizer build see every payload freed exactly once.
TEST_F(EngineEventsTest, EveryRowOfTheTableOwnsItsPayloadHandledOrDropped) {
    // Written out by hand instead of derived from the engine's table, so that a changed payload
    // kind shows up as a mismatch. An id missing here must report kNone, which also means its
    // pointer argument is never freed.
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
    // First pass: the machine runs, so ids with a handler act on their payload. Events posted by a
    // handler are pumped before the next id, so that they are delivered while the machine is still
    // started.
    for (int id = kFirstEngineEvent; id <= kLastEngineEvent; ++id) {
        SCOPED_TRACE(id);
        Machine().HandleEvent(id, 0, PayloadFor(id));
        FakeBridge::PumpEvents();
    }
    Machine().Stop();
    // Second pass: the machine is stopped and handles nothing, yet it must still free each
    // payload. An early return that skipped the release would show up here as a leak.
    for (int id = kFirstEngineEvent; id <= kLastEngineEvent; ++id) {
        SCOPED_TRACE(id);
        Machine().HandleEvent(id, 0, PayloadFor(id));  // dropped after the stop
    }
    EXPECT_FALSE(Machine().IsStarted());
}

// What a handled row did, from every side it can reach, in this order: the machine's own
// operations, the keyboard window, the choice list, the editor integration, the engine timers
// (started, killed, fired) and the events it posted.
// How often the blink timer of the tip indicator was stopped.
size_t BlinkTimerKills() {
    size_t kills = 0;
    for (const FakeBridge::BridgeCall& call : FakeBridge::CallsTo("KillEngineTimer")) {
        // The first logged integer is the timer id. The empty check has to come first, since
        // indexing an empty list is undefined; the resulting bool then adds 0 or 1.
        kills += !call.ints.empty() && call.ints[0] == ZVInputWindowController::kBlinkTimer;
    }
    return kills;
}

// Flattens the separate logs into one list of strings, so that a row needs a single comparison and
// a failure prints everything that happened. Entries are grouped by source, so order is meaningful
// within a source but not between sources: "window" entries come before "KillEngineTimer" entries
// even if the timer was killed first.
std::vector<std::string> EffectsOf(const std::vector<std::string>& operations,
                                   const zorvo::test::InputWindowLog& window,
                                   const zorvo::test::FakeChoiceList& choices,
                                   const zorvo::test::RecordingIntegration& integration,
                                   const std::vector<FakeBridge::Event>& posted,
                                   size_t expiriesBefore) {
    std::vector<std::string> effects;
    for (const std::string& operation : operations) {
        effects.push_back("op " + operation);
    }
    for (const std::string& call : window.Names()) {
        effects.push_back("window " + call);
    }
    for (const std::string& call : choices.calls) {
        effects.push_back("choices " + call);
    }
    for (const std::string& call : integration.calls) {
        effects.push_back("editor " + call);
    }
    for (const FakeBridge::BridgeCall& call : FakeBridge::Calls()) {
        // Other bridge calls are left out on purpose of the comparison: just the two timer
        // functions are listed, with their integers appended, as in "StartEngineTimer 2 30000".
        if (call.function == "StartEngineTimer" || call.function == "KillEngineTimer") {
            std::string text = call.function;
            for (long long value : call.ints) {
                text += " " + std::to_string(value);
            }
            effects.push_back(text);
        }
    }
    // The expiry log is not cleared between rows. The caller notes its length before the event,
    // and entries up to that length are skipped.
    const std::vector<int> expiries = FakeBridge::TimerExpiries();
    for (size_t i = expiriesBefore; i < expiries.size(); ++i) {
        effects.push_back("OnTimer " + std::to_string(expiries[i]));
    }
    for (const FakeBridge::Event& event : posted) {
        effects.push_back("post " + std::to_string(event.id));
    }
    return effects;
}

// Each handled row's effect on the machine and on what it drives, against a started machine.
TEST_F(EngineEventsTest, EachHandledRowActsOnWhatItDrives) {
    using Strings = std::vector<std::string>;
    using SM = ZVStateMachine;
    // Packs a point as the pen events expect it: x in the high 16 bits, y in the low 16. The mask
    // matters for a negative y, whose sign bits would otherwise overwrite x: packed(5, -6) is
    // 0x0005FFFA.
    const auto packed = [](int x, int y) { return x << 16 | (y & 0xFFFF); };
    const struct {
        const char* name;
        int id;
        int value;
        // A plain second number in these rows, not an address: for the list pen events it is the
        // time, such as 70. That works because none of the ids used here carries a heap payload,
        // so nothing tries to free it.
        intptr_t pointer;
        // Runs after the common setup and before the logs are cleared. It can therefore override
        // the common state, such as the tentative entry type, without its own calls being counted
        // as effects.
        void (*arrange)(MachineFactory&);
        Strings effects;
        bool (*holds)(SM&);  // the state afterwards; null: nothing to check
    } rows[] = {
        {"115 help",
         115,
         3,
         0,
         nullptr,
         {"op FinishComposition", "op CloseChoiceList", "window HandleHelpRequest",
          "KillEngineTimer 0"},
         nullptr},
        // The setting redraws the window, which is empty here: the flush finds nothing.
        // The input window passes the setting on to the machine's ApplySetting.
        {"116 suggestion options", 116, 1, 2, nullptr, {"KillEngineTimer 7", "post 160"}, nullptr},
        {"120 window command", 120, 99, 2, nullptr, {}, nullptr},
        {"121 refresh from the editor", 121, 0, 0, nullptr, {"editor RefreshFromEditor"}, nullptr},
        {"122 editor reset",
         122,
         0,
         0,
         nullptr,
         {"editor ResetFromEditor"},
         // The entry goes with the editor's refresh, which commits it.
         [](SM& m) { return m.GetTextStr().IsEmpty(); }},
        {"124 finish the composition", 124, 0, 0, nullptr, {"op FinishComposition"}, nullptr},
        {"125 commit and clear",
         125,
         0,
         0,
         nullptr,
         {"op CommitTentativeWord", "op CloseChoiceList", "choices Close", "KillEngineTimer 0"},
         [](SM& m) { return m.GetTextStr().IsEmpty() && m.GetTentativeEntryType() == 0; }},
        {"126 no automatic space once",
         126,
         0,
         0,
         nullptr,
         {},
         [](SM& m) { return (m.GetModeFlags() & SM::kModeAutoSpaceOffOnce) != 0; }},
        {"127 end of input",
         127,
         0,
         0,
         nullptr,
         {"op CloseChoiceList", "op CommitTentativeWord", "op CloseChoiceList", "op PenUp 0,0 @0",
          "choices Close", "KillEngineTimer 0", "KillEngineTimer 0"},
         nullptr},
        {"130 text cache",
         130,
         5,
         0,
         nullptr,
         {},
         [](SM&) { return !GetApplicationIntegration()->IsTextCacheValid(); }},
        {"135 restart the search",
         135,
         0,
         0,
         [](MachineFactory&) { StateMachineAccess::StopBackEnd(); },
         {},
         [](SM& m) { return m.IsAnalyzerRunning(); }},
        {"136 stop the analysis",
         136,
         0,
         0,
         nullptr,
         {"op CommitTentativeWord", "op CloseChoiceList", "choices Close", "KillEngineTimer 0"},
         [](SM& m) { return !m.IsAnalyzerRunning() && m.GetAnalyzer() == nullptr; }},
        {"139 a timer fires", 139, 4, 0, nullptr, {"OnTimer 4"}, nullptr},
        {"144 list pen down",
         144,
         packed(5, -6),
         70,
         nullptr,
         {"choices OnPenDown 5,-6 @70"},
         nullptr},
        {"145 list pen move",
         145,
         packed(7, 8),
         80,
         nullptr,
         {"choices OnPenMove 7,8 @80"},
         nullptr},
        {"146 list pen up", 146, packed(9, 10), 90, nullptr, {"choices OnPenUp 9,10 @90"}, nullptr},
        {"147 keyboard hidden",
         147,
         0,
         0,
         nullptr,
         // The entry ends with the session: committed as shown, then as the field shows it.
         {"op CommitTentativeWord", "op CloseChoiceList", "op CommitTentativeWord", "choices Close",
          "editor NotifyKeyboardHidden 1", "KillEngineTimer 9", "KillEngineTimer 0",
          "KillEngineTimer 7"},
         [](SM& m) {
             // Hiding switches off input and analysis and notes when it happened; the next show
             // uses that time to decide whether the session goes on.
             return !m.IsInputEnabled() && !m.IsAnalyzerRunning() && m.IsKeyboardHiddenTimeSet();
         }},
        {"150 active display",
         150,
         2,
         -1,
         nullptr,
         {},
         [](SM&) { return GetSettingsStore()->Get(kSettingCurrentActiveDisplay) == 2; }},
        {"151 keyboard position",
         151,
         9,
         0,
         nullptr,
         {},
         [](SM& m) {
             // Checked in both places, because the position has to take effect in the running
             // machine and also be stored as a setting.
             return m.GetKeyboardHPos() == 9 &&
                    GetSettingsStore()->Get(kSettingCurrentKeyboardHPos) == 9;
         }},
        {"153 editor text changed",
         153,
         0,
         0,
         nullptr,
         {"editor ResetFromEditor", "KillEngineTimer 9"},
         [](SM& m) { return m.GetTextStr().IsEmpty(); }},
        {"153 with the list active",
         153,
         0,
         0,
         [](MachineFactory& f) { f.choices.active = true; },
         // Without an editor there is no word to take up again.
         {"op FinishComposition", "op ResyncWithEditor", "op OnEditorRefreshed",
          "editor ResetFromEditor"},
         [](SM& m) { return m.GetTextStr().IsEmpty(); }},
        {"155 selection pending",
         155,
         1,
         0,
         nullptr,
         {},
         [](SM& m) { return (m.GetModeFlags() & SM::kModeSelectionPending) != 0; }},
        // The layer switch builds the window's elements again: a flush for each area it marks.
        {"156 keyboard layer",
         156,
         1,
         0,
         nullptr,
         {"post 160", "post 160", "post 160", "post 160", "post 160", "post 160"},
         [](SM& m) { return m.GetKeyboardLayer() == 1; }},
        // Nothing was asked about: the answer asks for a new focus pass, which takes up the
        // word at the cursor through the edit-word key.
        {"159 user words changed",
         159,
         1,
         0,
         nullptr,
         {"op OnDictionaryUserWordsChanged", "op RestartInputSession", "op CommitTentativeWord",
          "op CloseChoiceList", "op SelectWordAtCursor", "choices Close", "editor ResetFromEditor",
          "KillEngineTimer 2", "StartEngineTimer 2 30000", "KillEngineTimer 0", "post 152"},
         nullptr},
        {"159 other values", 159, 2, 0, nullptr, {"op OnDictionaryUserWordsChanged"}, nullptr},
        {"160 flush", 160, 0, 0, nullptr, {}, nullptr},
        // Painted at once: a redraw posts no flush, which would ask for another paint.
        {"161 redraw", 161, 0, 0, nullptr, {}, nullptr},
        {"162 layout applied", 162, 0, 0, nullptr, {"window OnLayoutApplied"}, nullptr},
        {"163 nothing to paint",
         163,
         0,
         0,
         [](MachineFactory&) { StateMachineAccess::SetTentativeEntryType(0); },
         {},
         nullptr},
        {"163 key alternatives",
         163,
         0,
         0,
         [](MachineFactory&) {
             // No tentative entry here, so list kind 2 alone has to cause the paint. The row
             // before has neither and paints nothing; the row after paints because of entry type
             // 1.
             StateMachineAccess::SetTentativeEntryType(0);
             StateMachineAccess::SetChoiceListKind(2);
         },
         {"choices Paint"},
         nullptr},
        {"163 a tentative entry",
         163,
         0,
         0,
         [](MachineFactory&) { StateMachineAccess::SetTentativeEntryType(1); },
         {"choices Paint"},
         nullptr},
        {"177 search refused", 177, 0, 0, nullptr, {"op ShowHelpText"}, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MachineFactory& made = StartMachine();
        // Gives each row something to lose: text and a pending entry of type 4. Rows that commit
        // or clear could not show it on an empty machine.
        StateMachineAccess::SetTextStr(Str(L"typed"));
        StateMachineAccess::SetTentativeEntryType(4);
        // Event 130 expects an invalid cache afterwards, which proves something only if the cache
        // was valid before.
        GetApplicationIntegration()->GetCursorPosition();  // fills the text cache
        if (row.arrange != nullptr) {
            row.arrange(made);
        }
        Strings operations;
        Machine().SetOperationObserver(
            [&operations](const char* name, const ZVPoint& point, int time) {
                std::string text = name;
                // rfind with position 0 is a prefix test. Just the pen operations get their point
                // and time appended, as in "PenUp 0,0 @0"; for the others these arguments are left
                // out of the text.
                if (std::string(name).rfind("Pen", 0) == 0) {
                    text += " " + std::to_string(point.x) + "," + std::to_string(point.y) + " @" +
                            std::to_string(time);
                }
                operations.push_back(text);
            });
        // Clearing comes after the arrangement and right before the event, so that the lists
        // compared below hold nothing but the effects of this one event.
        made.windowLog.calls.clear();
        made.choices.calls.clear();
        Integration().calls.clear();
        FakeBridge::ClearCalls();
        FakeBridge::ClearEvents();
        const size_t expiries = FakeBridge::TimerExpiries().size();

        Machine().HandleEvent(row.id, row.value, reinterpret_cast<void*>(row.pointer));
        // The observer holds a reference to the local list of this iteration, so it has to be gone
        // before the list is. Removing it here also keeps the operations of StopEngine() out of
        // the comparison.
        Machine().SetOperationObserver(nullptr);
        EXPECT_EQ(EffectsOf(operations, made.windowLog, made.choices, Integration(),
                            FakeBridge::Events(), expiries),
                  row.effects);
        if (row.holds != nullptr) {
            EXPECT_TRUE(row.holds(Machine()));
        }
        StopEngine();
    }
}

// Two conditions must each block dispatch: a machine that was not started, and one that was
// started but has no editor integration. The events chosen would each change something that can be
// read back, except the label, whose text must still be taken over although nothing uses it.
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
        // Reading the position first and sending position + 5 makes sure that the event would
        // change the value if it were dispatched.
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
        // Compared as a whole, so that the selection-pending bit, or any other mode bit set by
        // accident, fails the test.
        EXPECT_EQ(Machine().GetModeFlags(), ZVStateMachine::kModeCursorMoved);
        StopEngine();
    }
}

TEST_F(EngineEventsTest, IdsWithoutAnEntryHaveNoEffect) {
    StartMachine();
    // Covers both ends of the range, unused ids inside it, a negative id, and one above 16 bits:
    // 0x10000 + 165 must not be cut down to 165 and handled as that event.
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
    // The time of a pen event comes in its record, so an event without one is dropped and not
    // treated as time 0.
    Machine().HandleEvent(kEventPenDown, 0x00120034, nullptr);
    EXPECT_TRUE(seen.empty());

    // Both halves are signed 16-bit numbers: 0xFFF6 is -10 and 0xFFEC is -20. The cast is needed
    // because the constant does not fit into an int. In the positive points below, 0x00120034 is
    // 18,52 and 0x00200040 is 32,64.
    const int packed = static_cast<int>(0xFFF6FFECu);  // x -10, y -20
    Machine().HandleEvent(kEventPenDown, packed, new EnginePenRecord{700, 0});
    Machine().HandleEvent(kEventPenMove, 0x00120034, new EnginePenRecord{710, 0});
    Machine().HandleEvent(kEventPenUp, 0x00200040, new EnginePenRecord{720, 0});
    // The pen-down fell outside the keyboard: the move starts the stroke.
    EXPECT_EQ(seen, (std::vector<std::string>{"PenDown -10,-20 @700", "PenMove 18,52 @710",
                                              "PenDown 18,52 @710", "PenUp 32,64 @720"}));
    Machine().SetOperationObserver(nullptr);
}

// Hide and show are measured on the tick clock: the time of day (midnight here) plays no part.
TEST_F(EngineEventsTest, AShowWithinTwoSecondsOfTheHideContinuesTheSession) {
    // Used by the last row, where the gap is a day plus one second. Measured on a clock that wraps
    // at midnight it would look like one second and wrongly continue the session.
    const int64_t kDay = 24 * 3600 * 1000;
    const struct {
        const char* name;
        // Being hidden is a state of its own and not a nonzero time: the row hidden at tick 0 must
        // count as hidden, unlike the row that was never hidden.
        bool hidden;
        int64_t hiddenAt;
        int64_t shownAt;
        // The limit is inclusive: a gap of exactly 2000 ms continues the session, 2500 ms starts a
        // new one.
        bool newSession;
    } rows[] = {
        {"never hidden", false, 0, 5000, true},
        {"hidden at tick 0, shown 1 s later", true, 0, 1000, false},
        {"1.5 s later", true, 10000, 11500, false},
        {"exactly 2 s later", true, 10000, 12000, false},
        {"2.5 s later", true, 10000, 12500, true},
        {"a day and a second later", true, 10000, 10000 + kDay + 1000, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StartMachine();
        // The clock has to be set before the Reset(), which records the current tick as the time
        // of the hide.
        FakeBridge::SetTickMs(row.hiddenAt);
        Machine().Reset();  // hidden: input off, back end stopped
        if (!row.hidden) {
            StateMachineAccess::ForgetKeyboardHidden();
        }
        FakeBridge::SetTickMs(row.shownAt);
        // Occupies slot 0 with pointer 42. Pointer 43 can then get slot 0 after the show only if
        // the show released the slots.
        Machine().MapPointerId(42);
        // Counted before the event and compared as a difference, because starting and resetting
        // the machine may have stopped the same timer already.
        const size_t blinkKills = BlinkTimerKills();
        FakeBridge::ClearEvents();

        Machine().HandleEvent(kEventKeyboardShown, 0, nullptr);
        EXPECT_EQ(Machine().MapPointerId(43), 0);      // the slots were freed
        EXPECT_EQ(BlinkTimerKills(), blinkKills + 1);  // the tip indicator was updated
        // A quick show skips only the session's bookkeeping: the hide stopped input and the
        // back end, and the keyboard would stay dead without them.
        EXPECT_TRUE(Machine().IsInputEnabled());
        EXPECT_TRUE(Machine().IsAnalyzerRunning());
        EXPECT_EQ(Integration().CountOf("NotifyKeyboardHidden 0"), row.newSession ? 1 : 0);
        // The restart and the tip run nested, in posting order.
        EXPECT_EQ(PostedIds(),
                  row.newSession ? (std::vector<int>{135, 172}) : std::vector<int>{135});
        // A new session forgets the time of the hide. A quick show leaves it in place, so the flag
        // is the opposite of newSession in each row.
        EXPECT_EQ(Machine().IsKeyboardHiddenTimeSet(), !row.newSession);
        StopEngine();
    }
}

// Nothing was hidden before, so the show opens a new session. Its start is stamped with the time
// of day, unlike the gap between hide and show, which is measured in ticks.
TEST_F(EngineEventsTest, ANewSessionStartsAtTheTimeOfDay) {
    StartMachine();
    FakeBridge::SetTimeOfDayMs(12345);
    Machine().HandleEvent(kEventKeyboardShown, 0, nullptr);
    EXPECT_EQ(Machine().GetSessionStartTime(), 12345);
}

TEST_F(EngineEventsTest, TipSixtySixNeedsItsPendingBitAndTheField) {
    // The tip needs its pending bit, and field attribute 6 blocks it. While the rule is on,
    // attribute 5 is required too; with the rule off, a field with both attributes at 0 is enough.
    const struct {
        const char* name;
        bool pending;
        // When false, the configuration is written without entry 30, so the default applies. The
        // rows show that the default is the rule being on: attribute 5 at 0 then keeps the tip
        // away.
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
        GetDbm()->SetCshPending(2, row.pending);
        Integration().attributes = {{5, row.attribute5}, {6, row.attribute6}};
        Machine().HandleEvent(kEventPendingTip66, 0, nullptr);
        // Showing the tip uses up the pending bit, while a refusal leaves it for a later attempt.
        // The bit is thus the visible sign of whether the tip was shown.
        EXPECT_EQ(GetDbm()->IsCshPending(2), row.pending && !row.shown);
        StopEngine();
    }
}

TEST_F(EngineEventsTest, TheChoiceActionFollowsTheListModeUnlessLocked) {
    // A locked list ignores the action altogether. Modes 2 and 5 record the selection, and just
    // mode 2 goes on to pick the candidate and close the list. Modes 6 to 9 use up the offered
    // words and return the list to mode 0.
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
        {"delete a word", false, 8, 0, false, 0, 0}, {"help text", false, 9, 0, false, 0, 0},
        {"word choice", false, 2, 13, true, 2, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MachineFactory& made = StartMachine();
        made.choices.locked = row.locked;
        made.choices.SetListMode(row.mode);
        // The event carries the position in the list, and the offset turns it into the selected
        // index: 3 + 10 gives the 13 expected by the popup and word choice rows.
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
        EXPECT_EQ(made.choices.GetMode(), row.modeAfter);
        // The kind set above must survive in each row; the action may change the list's mode but
        // not the machine's list kind.
        EXPECT_EQ(Machine().GetChoiceListKind(), 4);
        StopEngine();
    }
}

// List modes 6 and 7 take the offered words into the user database; mode 8 deletes the user
// word whose index the second offered word holds, and only for a plain decimal index.
TEST_F(EngineEventsTest, AnOfferAddsOrDeletesUserWords) {
    ZORVO_SKIP_WITHOUT_GENERATED_DATA();
    // Twelve words, so that the index has two digits. Indexes count from 1 in this order: "12"
    // stands for the last word, zam, and "0" for none.
    const wchar_t* kPresent[] = {L"zab", L"zac", L"zad", L"zae", L"zaf", L"zag",
                                 L"zah", L"zai", L"zaj", L"zak", L"zal", L"zam"};
    const std::vector<std::string> all = {"zab", "zac", "zad", "zae", "zaf", "zag",
                                          "zah", "zai", "zaj", "zak", "zal", "zam"};
    std::vector<std::string> withoutTwelfth = all;
    withoutTwelfth.pop_back();
    const struct {
        const char* name;
        int mode;
        // In mode 8 the index is read from the second word, so a lone "12" deletes nothing.
        // 4294967308 is 2^32 + 12: if it were cut to 32 bits it would become 12 and delete zam.
        std::vector<const wchar_t*> offered;
        bool present;  // the twelve words are user words before
        std::vector<std::string> words;
    } rows[] = {
        {"add the first word", 6, {L"zorvo", L"quix"}, false, {"zorvo"}},
        {"add every word", 7, {L"zorvo", L"quix"}, false, {"quix", "zorvo"}},
        {"add a word of the language", 6, {L"the"}, false, {}},
        {"add from an empty offer", 6, {}, false, {}},
        {"delete user word 12", 8, {L"zam", L"12"}, true, withoutTwelfth},
        {"an index that is not decimal", 8, {L"zam", L"1x2"}, true, all},
        {"index 0", 8, {L"zam", L"0"}, true, all},
        {"an index past the last word", 8, {L"zam", L"500"}, true, all},
        {"an index beyond 32 bits", 8, {L"zam", L"4294967308"}, true, all},
        {"no second word", 8, {L"12"}, true, all},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeBridge::Reset();  // a new user folder: a new user database
        MachineFactory& made = StartMachine();
        BindLanguage();
        // Without the language the rows would fail for the wrong reason, and a fatal failure
        // inside BindLanguage() does not end this test by itself.
        if (HasFatalFailure()) {
            return;
        }
        if (row.present) {
            for (const wchar_t* word : kPresent) {
                AddUserWord(word);
            }
            // Confirms the starting point, so that a row expecting all twelve words afterwards
            // cannot pass or fail because of a bad setup.
            ASSERT_EQ(UserWords(), all);
        }
        made.choices.SetListMode(row.mode);
        for (const wchar_t* word : row.offered) {
            StateMachineAccess::OfferWord(Str(word));
        }
        Machine().HandleEvent(kEventChoiceAction, 0, nullptr);
        EXPECT_EQ(UserWords(), row.words);
        // The offer is used up and the list returns to mode 0 even when no word was added or
        // deleted, as with an invalid index.
        EXPECT_EQ(StateMachineAccess::OfferedWordCount(), 0);
        EXPECT_EQ(made.choices.GetMode(), 0);
        StopEngine();
    }
}

// A change of the user database reaches its file at the commit of event 138.
TEST_F(EngineEventsTest, TheCommitEventWritesTheDatabases) {
    ZORVO_SKIP_WITHOUT_GENERATED_DATA();
    StartMachine();
    BindLanguage();
    const std::string file = FakeBridge::UserDir() + "UserData.udb";
    const std::string before = ReadFile(file);
    // Inverts the bit instead of setting it, so the database changes whatever the bit was before.
    // The file must still hold the old bytes at this point, which shows that the write comes from
    // the event and not from the change.
    GetDbm()->SetCshPending(40, !GetDbm()->IsCshPending(40));
    ASSERT_EQ(ReadFile(file), before);
    Machine().HandleEvent(kEventCommitDatabases, 0, nullptr);
    EXPECT_NE(ReadFile(file), before);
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
        // Entry 10 switches off the reaction to focus. It has to be written before StartMachine(),
        // which builds the machine that uses it. With the entry off, value 1 resets the editor
        // once and value 0 does not.
        WriteConfig({{10, Bool(row.ignore)}});
        StartMachine();
        Machine().HandleEvent(kEventEditorFocus, row.value, nullptr);
        EXPECT_EQ(Integration().CountOf("ResetFromEditor"), row.resets);
        StopEngine();
    }
}

TEST_F(EngineEventsTest, EditorRefreshLocksTheListOfAPasswordField) {
    // The lock changes only when the list is active and its state disagrees with the field: a
    // password field locks an unlocked list, and a plain field unlocks a locked one. In the other
    // rows no call reaches the list.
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
        // Attribute 0 is the one that marks a password field; the machine keeps its value, which
        // is read back below through GetFieldAttributeFlag().
        Integration().attributes = {{0, row.password}};
        StateMachineAccess::SetTextStr(Str(L"typed"));
        Machine().HandleEvent(kEventEditorRefresh, 0, nullptr);
        EXPECT_EQ(made.choices.calls, row.calls);
        EXPECT_EQ(Machine().GetFieldAttributeFlag(), row.password);
        // The refresh drops the typed text in each row, with or without a list or a password
        // field.
        EXPECT_TRUE(Machine().GetTextStr().IsEmpty());
        StopEngine();
    }
}

TEST_F(EngineEventsTest, AnEditorResetOfATapWordCanBeSkippedOnce) {
    StartMachine();
    Machine().HandleEvent(kEventResetTapEditor, 0, nullptr);  // no tap word: nothing
    EXPECT_EQ(Integration().CountOf("ResetFromEditor"), 0);

    // Entry type 2 is what makes the event act. With the skip flag also set, the first event
    // clears the flag and resets nothing, and the next one performs the reset.
    StateMachineAccess::SetTentativeEntryType(2);
    StateMachineAccess::SetSkipEditorReset(true);
    Machine().HandleEvent(kEventResetTapEditor, 0, nullptr);
    EXPECT_EQ(Integration().CountOf("ResetFromEditor"), 0);
    EXPECT_EQ(StateMachineAccess::SkipEditorReset(), 0);
    Machine().HandleEvent(kEventResetTapEditor, 0, nullptr);
    EXPECT_EQ(Integration().CountOf("ResetFromEditor"), 1);
}

TEST_F(EngineEventsTest, TheReturnKeyLabelIsTakenAndItsTextFreed) {
    StartMachine();
    Machine().HandleEvent(kEventReturnKeyLabel, 0, new Str(L"Send"));
    EXPECT_EQ(Integration().returnKeyLabel, Str(L"Send"));
    // A null label is ignored and does not clear the label: the count stays at the one call made
    // for "Send".
    Machine().HandleEvent(kEventReturnKeyLabel, 0, nullptr);
    EXPECT_EQ(Integration().CountOf("SetReturnKeyLabel"), 1);
}

TEST_F(EngineEventsTest, ResultsReplaceTheCandidatesAndTheRecord) {
    StartMachine();
    WordPool& pool = *Machine().GetWordPool();
    auto* first = new WordArray();
    first->Append(pool.GetWord());
    first->Append(pool.GetWord());
    // From here on the machine owns the list. The next candidates event replaces it, so the
    // pointer must not be used after that.
    Machine().HandleEvent(kEventCandidates, 0, first);
    Machine().HandleEvent(kEventSearchResult, 0, new EngineSearchResult{{7, 8, 9}});
    EXPECT_EQ(Machine().GetCandidateCount(), 2);
    EXPECT_EQ(Machine().GetLastSearchResult()->values[2], 9);

    auto* second = new WordArray();
    second->Append(pool.GetWord());
    // Taken after the second list has drawn its word, so that the difference below shows nothing
    // but the return of the first list's two words.
    const int pooled = pool.GetPooledCount();
    Machine().HandleEvent(kEventCandidates, 0, second);
    Machine().HandleEvent(kEventSearchResult, 0, new EngineSearchResult{{4, 5, 6}});
    EXPECT_EQ(Machine().GetCandidateCount(), 1);
    EXPECT_EQ(pool.GetPooledCount(), pooled + 2);  // the first list's words went back
    EXPECT_EQ(Machine().GetLastSearchResult()->values[0], 4);
}

TEST_F(EngineEventsTest, ASearchResultPostsTheListTheRecordAndTheKeyCodeInOrder) {
    StartMachine();
    // With delivery off the posted events stay in the log unhandled. The test can then look into
    // the payloads, but it also becomes responsible for freeing them.
    FakeBridge::SetEventDelivery(false);
    WordPool& pool = *Machine().GetWordPool();
    const struct {
        const char* name;
        int virtualKey;
        bool shifted;
        bool special;
        int words;  // posted with the list
        // The code of 'a' is 97, and shift adds 256, giving 353. For a special key a fixed code
        // replaces the character, and the shift flag adds nothing to it.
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
        // A local that is posted by address: the event must carry a heap copy of it, because the
        // payload is released below by FreeEngineEventPayload().
        const EngineSearchResult result{{1, 2, 3}};
        Machine().PostSearchResult('a', row.virtualKey, 2, row.shifted, row.special, words,
                                   &result);
        const std::vector<FakeBridge::Event> events = FakeBridge::Events();
        ASSERT_EQ(PostedIds(), (std::vector<int>{102, 103, 101}));
        // The list can still be read here because nothing has handled or freed it. A nonzero
        // virtual key must have emptied it before posting.
        EXPECT_EQ(words->GetCount(), row.words);
        EXPECT_EQ(static_cast<EngineSearchResult*>(events[1].pointer)->values[1], 2);
        EXPECT_EQ(events[2].value, row.value);
        // The pointer of event 101 is a packed number: the virtual key in the low byte and the
        // third argument above it. Key 13 with 2 gives 13 | 512, that is 525. There is nothing to
        // free for it.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(events[2].pointer),
                  static_cast<uintptr_t>(row.virtualKey | 2 << 8));
        // Releases the list and the record, the two heap payloads among the three events, before
        // the next row clears the log.
        FreeEngineEventPayload(102, events[0].pointer);
        FreeEngineEventPayload(103, events[1].pointer);
    }
}

TEST_F(EngineEventsTest, UiWorkRunsOnTheUiThreadAndIsFreed) {
    StartMachine();
    // Sticky key 0 is on and the others are zero. The release work names key 0, so it must be
    // inactive right after the post, because StartMachine() has switched event delivery on.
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
        // Both samples are marked for the analyzer's pool, yet the count below is taken on the UI
        // pool: the event recycles them there whatever their mark says. With input disabled they
        // do not reach that pool.
        samples->Append(new ZVCMouseData(ZVPoint(1, 2), 50, MouseDataPool::kAnalyzerPool));
        samples->Append(new ZVCMouseData(ZVPoint(3, 4), 60, MouseDataPool::kAnalyzerPool));
        Machine().HandleEvent(kEventRecycleSamples, 0, samples);
        EXPECT_EQ(pool.GetFreeCount(MouseDataPool::kUiPool), before + (input ? 2 : 0));
        StopEngine();
    }
}

// Nothing is asserted here: the test relies on a sanitizer run to report a text that leaks or is
// freed twice. Both ways out are covered, the handled event and the direct release.
TEST_F(EngineEventsTest, TheLocaleEventDestroysBothTexts) {
    StartMachine();
    Machine().HandleEvent(kEventLocale, 0, new Str[2]{Str(L"de"), Str(L"AT")});
    // The release must cope with a default-constructed second text and, in the next call, with a
    // null pointer.
    FreeEngineEventPayload(kEventLocale, new Str[2]{Str(L"fr"), Str()});
    FreeEngineEventPayload(kEventLocale, nullptr);
}

}  // namespace
