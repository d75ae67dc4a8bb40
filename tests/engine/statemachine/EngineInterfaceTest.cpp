// The flat engine interface: its own engine, the posting rules, the settings record, key
// geometry and the touch routing.

#include "statemachine/EngineInterface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/EngineServices.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "runtime/SettingsStore.h"
#include "statemachine/EngineEvents.h"
#include "statemachine/HelpTextStore.h"
#include "support/GeneratedData.h"
#include "support/engine/StateMachineFixture.h"

namespace zorvo::test {
namespace {

// Starts each test without an engine, so a test can set up configuration and files before it calls
// Create. TearDown destroys whatever engine is left, also when an ASSERT ended the test early, and
// it runs after tests that have no engine too, so DestroyEngineInstance has to accept that case.
class EngineInterfaceTest : public EngineTest {
protected:
    void TearDown() override {
        DestroyEngineInstance();
        ZVStateMachine::SetFactoryMaker(nullptr);
    }
    // The interface's engine on a machine factory (fake host services, recording integration,
    // the input window on a recording handler, the fake choice list).
    int Create(const Str& displayName = Str()) {
        ZVStateMachine::SetFactoryMaker([this] {
            made = new MachineFactory();
            return made;
        });
        const int result = CreateEngineInstance(0, displayName);
        // The maker captures this fixture and is needed only while the engine is created, so it is
        // taken out at once.
        ZVStateMachine::SetFactoryMaker(nullptr);
        return result;
    }
    static std::vector<int> EventIds() {
        std::vector<int> ids;
        for (const FakeBridge::Event& event : FakeBridge::Events()) {
            ids.push_back(event.id);
        }
        return ids;
    }

    MachineFactory* made = nullptr;
};

TEST_F(EngineInterfaceTest, WithoutAnEngineEveryFunctionAnswersItsDefault) {
    ASSERT_FALSE(HasEngineInstance());
    FakeBridge::ClearEvents();
    EXPECT_EQ(AddUserWord(Str(L"word"), 1, 1), 0);
    EXPECT_EQ(PostWordPair(Str(L"a"), Str(L"b")), 0);
    EXPECT_EQ(SetReturnKeyLabel(Str(L"Go")), 0);
    EXPECT_EQ(FireEngineTimer(1), 0);
    EXPECT_EQ(NotifyUserWordsChanged(0, 1), 0);
    EXPECT_TRUE(EventIds().empty()) << "nothing posted before a start";
    // Non-zero starting values show that the call clears its outputs even when it fails. The OR
    // below is zero only if all four are.
    int16_t l = 5, t = 5, w = 5, h = 5;
    EXPECT_EQ(GetKeyRect(3, l, t, w, h), 0);
    EXPECT_EQ(l | t | w | h, 0);
    EXPECT_EQ(GetKeyAtPoint(10, 10), kNoKey);
    EXPECT_EQ(FindKeyForCharacter(L'a'), kNoKey);
    EXPECT_EQ(GetActiveDisplay(), 0);
    EXPECT_EQ(GetKeyboardHPos(), -1);
    EXPECT_EQ(SelectChoice(0), 0);
    int record[kEnginePropertiesCount] = {};
    int size = kEnginePropertiesCount;
    EXPECT_EQ(GetEngineProperties(record, size), 0);
    EXPECT_FALSE(HasPendingHelpTip());
    EXPECT_TRUE(PopPendingHelpTip().IsEmpty());
    EXPECT_TRUE(GetUdbLanguageName().IsEmpty());
    ShowPendingHelpTip();
    EXPECT_TRUE(FakeBridge::CallsTo("ShowHelpTip").empty());
}

TEST_F(EngineInterfaceTest, ASmallRecordIsToldTheSizeItNeeds) {
    ASSERT_EQ(Create(), 1);
    int record[kEnginePropertiesCount] = {};
    // One entry short of the 23 needed: the call fails but writes 23 back to size, so a caller can
    // make room and ask again.
    int size = 22;
    EXPECT_EQ(GetEngineProperties(record, size), 0);
    EXPECT_EQ(size, 23);
    size = 23;
    EXPECT_EQ(GetEngineProperties(record, size), 1);
}

// Entry 7 of the record is a flag while the store holds a number. Writing 1 stores 1000, and
// reading gives 1 for exactly 1000, so the neighbours 999 and 1001 read 0 like the default does.
TEST_F(EngineInterfaceTest, TheFullTraceDisplayIsOneThousandAndEveryOtherValueReadsZero) {
    ASSERT_EQ(Create(), 1);
    SettingsStore* store = GetSettingsStore();
    int record[kEnginePropertiesCount] = {};
    int size = kEnginePropertiesCount;
    ASSERT_EQ(GetEngineProperties(record, size), 1);
    record[6] = 55;  // ignored when written
    record[7] = 1;
    ApplyEngineProperties(record, kEnginePropertiesKind);
    EXPECT_EQ(store->Get(kSettingDisplayTrace), 1000);
    ASSERT_EQ(GetEngineProperties(record, size), 1);
    EXPECT_EQ(record[7], 1);
    EXPECT_EQ(record[6], 0);

    record[7] = 0;
    ApplyEngineProperties(record, kEnginePropertiesKind);
    EXPECT_EQ(store->Get(kSettingDisplayTrace), 200) << "config.dat 49's default";
    for (int stored : {999, 1001, 200}) {
        SCOPED_TRACE(stored);
        {
            // The inner block ends the editor's life before the record is read again.
            SettingsStore::Editor editor(store);
            editor.Set(kSettingDisplayTrace, stored);
        }
        ASSERT_EQ(GetEngineProperties(record, size), 1);
        EXPECT_EQ(record[7], 0);
    }
    // The loop left 200 in the store. With the flag set, an accepted record would change that to
    // 1000, so an unchanged 200 shows that kind 22 was refused.
    record[7] = 1;
    ApplyEngineProperties(record, 22);
    EXPECT_EQ(store->Get(kSettingDisplayTrace), 200) << "only a record of kind 23 is taken";
}

// The result is the name's position in the comma-separated list, counted from 0, so "large" in
// "small,medium,large" gives 2. A name that is not found gives 0, the same answer as the first
// name.
TEST_F(EngineInterfaceTest, TheDisplayIsChosenByNameFromTheConfiguredList) {
    const struct {
        const char* name;
        bool specific;
        bool fixed;
        const wchar_t* names;
        const wchar_t* display;
        int expected;
    } rows[] = {
        {"the third of three names", true, false, L"small,medium,large", L"large", 2},
        {"a name not in the list", true, false, L"small,medium,large", L"huge", 0},
        {"a trailing comma belongs to the last name", true, false, L"small,medium,large,",
         L"large,", 2},
        {"so the bare last name is not in it", true, false, L"small,medium,large,", L"large", 0},
        {"no display-specific keyboards", false, false, L"small,medium,large", L"large", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriteConfig({{kConfigDisplayPrefix, Bool(row.specific)},
                     {kConfigApplyActiveDisplay, Bool(row.fixed)},
                     {56, Text(row.names)}});
        ASSERT_EQ(Create(Str(row.display)), 1);
        EXPECT_EQ(GetActiveDisplay(), row.expected);
        // Each row writes its configuration before creating its engine, so the old engine has to
        // go before the next row starts.
        DestroyEngineInstance();
    }
}

TEST_F(EngineInterfaceTest, AFixedDisplayComesFromTheSettings) {
    WriteConfig({{kConfigDisplayPrefix, Bool(true)},
                 {kConfigApplyActiveDisplay, Bool(true)},
                 {56, Text(L"small,medium,large")}});
    WriteUserFile("settings.ini", "CurrentActiveDisplay = 1\n");
    // By name, "large" would give 2. The expected 1 can come only from the settings file, so the
    // name passed here has no effect.
    ASSERT_EQ(Create(Str(L"large")), 1);
    EXPECT_EQ(GetActiveDisplay(), 1);
}

TEST_F(EngineInterfaceTest, PostingNeedsAStartedEngineAndTimersStopAtEleven) {
    ASSERT_EQ(Create(), 1);
    ASSERT_TRUE(ZVStateMachine::GetInstance()->IsStarted());
    FakeBridge::ClearEvents();
    // Timer 12 is refused and posts nothing, while 11 is the highest accepted. The last argument
    // of AddUserWord picks the event: 1 posts the quiet one, 0 the plain one. That leaves three
    // events in the list.
    EXPECT_EQ(FireEngineTimer(12), 0);
    EXPECT_EQ(FireEngineTimer(11), 1);
    EXPECT_EQ(AddUserWord(Str(L"zorvo"), 3, 1), 1);
    EXPECT_EQ(AddUserWord(Str(L"zorvo"), 3, 0), 1);
    EXPECT_EQ(EventIds(), (std::vector<int>{kEventFireTimer, kEventAddWordQuiet, kEventAddWords}));
    // No handler takes these events, so the test frees their payloads itself, passing each event's
    // id along with its pointer.
    for (const FakeBridge::Event& event : FakeBridge::Events()) {
        FreeEngineEventPayload(event.id, event.pointer);
    }
}

TEST_F(EngineInterfaceTest, TouchesWaitForTheKeyboardAndTimeZeroReadsTheClock) {
    ASSERT_EQ(Create(), 1);
    ZVStateMachine& machine = *ZVStateMachine::GetInstance();
    std::vector<int> times;
    machine.SetOperationObserver([&times](const char* operation, const ZVPoint&, int time) {
        if (std::string(operation) == "PenDown") {
            times.push_back(time);
        }
    });
    // The clock gets a value unlike any time passed in. The touch with time 0 must then report
    // 43210, while the one with 500 keeps its own time.
    FakeBridge::SetTimeOfDayMs(43210);
    StateMachineAccess::SetInputEnabled(false);
    TouchInput(0, 0, 20, 20, 0, 7);
    EXPECT_TRUE(times.empty()) << "hidden: nothing";
    StateMachineAccess::SetInputEnabled(true);
    TouchInput(0, 0, 20, 20, 0, 7);
    TouchInput(0, 0, 20, 20, 500, 7);
    EXPECT_EQ(times, (std::vector<int>{43210, 500}));
    // The observer writes to a local vector, so it is removed before that vector goes out of
    // scope.
    machine.SetOperationObserver(nullptr);
}

TEST_F(EngineInterfaceTest, KeyGeometryOfTheGeneratedKeyboard) {
    ZORVO_SKIP_WITHOUT_GENERATED_DATA();
    // The generated folder's screen description names its edit and number keyboards.
    std::filesystem::copy(GeneratedDataDir(), FakeBridge::DataDir(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    // The engine is created after the copy, so the generated files are already in its data folder.
    ASSERT_EQ(Create(), 1);
    ZVDbm* dbm = GetDbm();
    dbm->SetMainKeyboardNames(L"EnglishUS-PT", L"EnglishUS-LS");
    ASSERT_TRUE(dbm->LoadKeyboards());
    dbm->SetCurrentKeyboard(ZVDbm::kMainKeyboard);
    int16_t l = 1, t = 1, w = 1, h = 1;
    EXPECT_EQ(GetKeyRect(kNoKey, l, t, w, h), 0);
    EXPECT_EQ(l | t | w | h, 0);
    // A round trip for each letter: character to key, key to rectangle, and the rectangle's centre
    // back to the same key. The ASSERTs stop the test if a step fails, as the next one would use a
    // meaningless key or rectangle.
    for (wchar_t letter : {L'h', L'q', L'm'}) {
        SCOPED_TRACE(static_cast<char>(letter));
        const int key = FindKeyForCharacter(letter);
        ASSERT_NE(key, kNoKey);
        ASSERT_EQ(GetKeyRect(key, l, t, w, h), 1);
        EXPECT_GT(w, 0);
        EXPECT_GT(h, 0);
        EXPECT_EQ(GetKeyAtPoint(l + w / 2, t + h / 2), key) << "the centre is on the key";
    }
    EXPECT_EQ(FindKeyForCharacter(L'\x263A'), kNoKey);
}

TEST_F(EngineInterfaceTest, APendingTipIsShownOnceAndTheUserDatabaseNamesItsFirstLanguage) {
    // Create is not used here because the factory needs its help text maker set before the engine
    // is built from it.
    ZVStateMachine::SetFactoryMaker([this] {
        made = new MachineFactory();
        made->makeHelpTextStore = [] {
            return new HelpTextStore(
                [](const Str&, std::vector<uint8_t>& image) {
                    const std::string page = "<~A>Help</~A><~B>tip B</~B><~C>tip C</~C>";
                    image.assign(page.begin(), page.end());
                    return true;
                },
                Str(L"EnglishUS"));
        };
        return made;
    });
    ASSERT_EQ(CreateEngineInstance(0, Str()), 1);
    ZVStateMachine::SetFactoryMaker(nullptr);
    ZVDbm* dbm = GetDbm();
    ASSERT_NE(dbm, nullptr);

    EXPECT_TRUE(GetUdbLanguageName().IsEmpty());
    dbm->InternUdbLanguage(Str(L"EnglishUS"));
    // A second language is added to show that the name stays that of the first.
    dbm->InternUdbLanguage(Str(L"German"));
    EXPECT_EQ(GetUdbLanguageName(), Str(L"EnglishUS"));

    FakeBridge::ClearCalls();
    ShowPendingHelpTip();
    EXPECT_TRUE(FakeBridge::CallsTo("ShowHelpTip").empty()) << "nothing pending, nothing shown";
    dbm->SetCshPending(ZVCshFlags::kMasterSwitchId, true);  // tips on
    // C is marked before B, so the result "tip B", "tip C" follows the letters and not the order
    // of marking. Three calls for two tips show that the last one finds nothing left.
    dbm->SetCshPending('C', true);
    dbm->SetCshPending('B', true);
    ShowPendingHelpTip();
    ShowPendingHelpTip();
    ShowPendingHelpTip();
    std::vector<std::string> tips;
    for (const FakeBridge::BridgeCall& call : FakeBridge::CallsTo("ShowHelpTip")) {
        tips.push_back(call.texts.at(0));
    }
    EXPECT_EQ(tips, (std::vector<std::string>{"tip B", "tip C"})) << "lowest first, each once";
    EXPECT_FALSE(dbm->HasPendingCsh());
}

TEST_F(EngineInterfaceTest, DestroyHidesStopsAndForgetsTheEngine) {
    ASSERT_EQ(Create(), 1);
    DestroyEngineInstance();
    EXPECT_FALSE(HasEngineInstance());
    EXPECT_EQ(ZVStateMachine::GetInstance(), nullptr);
    // With the engine gone, the call falls back to the default it gives when none was ever
    // created.
    EXPECT_EQ(GetActiveDisplay(), 0);
}

}  // namespace
}  // namespace zorvo::test
