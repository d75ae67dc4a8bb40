/*
 * Drives the engine's host services through the interface that GetOS returns and checks what comes
 * out: bridge calls, posted events, and the operations the state machine reports to an observer.
 * Start builds an engine from a factory that a test may adjust, hooks the observer up and empties
 * the record, so what a test reads afterwards stems from its own calls. Several tests call Start
 * again to get an engine with another configuration or without a dictionary manager.
 * CommandKeyTest reuses the same fixture with a help text held in memory and toast tips switched
 * on.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "runtime/Bridge.h"
#include "runtime/Colors.h"
#include "runtime/EngineServices.h"
#include "runtime/MouseData.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "runtime/SettingsStore.h"
#include "runtime/qt/ApplicationIntegrationImpl.h"
#include "runtime/qt/OSImpl.h"
#include "statemachine/HelpTextStore.h"
#include "statemachine/InputWindowController.h"
#include "statemachine/StateMachine.h"
#include "support/engine/StateMachineAccess.h"
#include "support/engine/TestEngine.h"

namespace {

// One report from the observer. The name arrives as a char pointer and the point by reference, so
// both are copied here and stay readable after the callback has returned.
struct Operation {
    std::string name;
    int x;
    int y;
    int time;
};

// The host services of the Qt build on the fake bridge, with the state machine's
// operations recorded.
class OSTest : public EngineTest {
protected:
    void SetUp() override {
        Start([](TestFactory&) {});
    }
    // The machine's stop reports to the operations, which go with the fixture.
    void TearDown() override { StopEngine(); }

    // Replaces the running engine by a new one. The callback gets the factory after the Qt host
    // services are set and before the engine starts, so it can override any maker, and its changes
    // are in place when the engine asks for its objects.
    template <typename Prepare>
    void Start(Prepare prepare) {
        // SetUp has already started an engine when a test calls Start itself, so that one must
        // stop before the next is built.
        StopEngine();
        auto* factory = new TestFactory();
        factory->makeOS = [] { return new OSImplQt(); };
        prepare(*factory);
        StartEngine(factory);
        Machine().SetOperationObserver([this](const char* name, const ZVPoint& point, int time) {
            operations.push_back({name, point.x, point.y, time});
        });
        // Stopping the previous engine may have added reports to the record. They are dropped
        // here, so a test that expects an empty record after a restart sees only the new engine.
        operations.clear();
    }

    static ZVOS& OS() { return *GetOS(); }
    // Valid only while an engine runs: after StopEngine the instance is null and this would
    // dereference it.
    static ZVStateMachine& Machine() { return *ZVStateMachine::GetInstance(); }
    static ZVInputWindowController& Controller() {
        return *GetObjectFactory()->GetInputWindowController();
    }

    // Keeps the order of the reports and drops point and time, for tests that care only about
    // which operations ran.
    std::vector<std::string> OperationNames() const {
        std::vector<std::string> names;
        for (const Operation& operation : operations) {
            names.push_back(operation.name);
        }
        return names;
    }

    std::vector<Operation> operations;
};

// Each axis has its own ratio of screen to design size. With 360 against 240 the ratio is 1.5, so
// 7 becomes 10.5 and is rounded to 11, and 15 goes back to 10. A size of zero or less, or one
// beyond the limit, leaves that axis unscaled: at 9000 by 320 the x value stays 7 while y still
// doubles to 14.
TEST_F(OSTest, ScalingFollowsTheScreenAgainstTheDesignSize) {
    const struct {
        const char* name;
        int screenWidth, screenHeight, designWidth, designHeight;
        int scaleX7, unscaleX15, scaleY7;
    } rows[] = {
        {"whole multiple", 480, 800, 240, 400, 14, 8, 14},
        {"plain ratio", 360, 240, 240, 160, 11, 10, 11},
        {"equal sizes", 240, 160, 240, 160, 7, 15, 7},
        {"no keyboard", 480, 800, 0, 0, 7, 15, 7},
        {"no screen", 0, -5, 240, 160, 7, 15, 7},
        {"screen beyond the limit", 9000, 320, 240, 160, 7, 15, 14},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        OS().SetScreenRatios(row.screenWidth, row.screenHeight, row.designWidth, row.designHeight);
        EXPECT_EQ(OS().ScaleX(7, false), row.scaleX7);
        EXPECT_EQ(OS().UnscaleX(15), row.unscaleX15);
        EXPECT_EQ(OS().ScaleY(7, false), row.scaleY7);
    }
    // A length of 1 stays 1 only when asked; ScaleLength takes the smaller axis.
    OS().SetScreenRatios(480, 240, 240, 160);
    // The x ratio is 2 here and the y ratio 1.5. The flag keeps a line one unit wide from growing
    // to 2, and ScaleLength(10) gives 15 from the y axis, not 20 from the x axis.
    EXPECT_EQ(OS().ScaleX(1, true), 1);
    EXPECT_EQ(OS().ScaleX(1, false), 2);
    EXPECT_EQ(OS().UnscaleX(1), 1);
    EXPECT_EQ(OS().ScaleLength(10), 15);
    // The divisions truncate toward zero.
    EXPECT_EQ(OS().ScaleX(-7, false), -14);
    // The exact result is -10. The expected -9 fits a half added before the division: -9.5 cut
    // toward zero is -9, so negative lengths do not mirror positive ones.
    EXPECT_EQ(OS().UnscaleY(-15), -9);
}

// Nine tenths in landscape on a small screen; the compact scaling keeps a length of 1.
TEST_F(OSTest, CompactScalingShrinksOnlyInLandscapeOnASmallScreen) {
    // The fixture's engine begins in landscape with a small screen, so the nine tenths apply
    // before any size or orientation has been set.
    EXPECT_EQ(OS().ScaleYCompact(10), 9);
    EXPECT_EQ(OS().ScaleYCompact(-10), -9);

    OS().OnScreenSizeChanged(480, 800);  // the dictionary manager takes no keyboard ratios
    EXPECT_TRUE(OS().IsLargeScreen());
    EXPECT_EQ(OS().ScaleYCompact(10), 10);
    // The width stays 480, so the height alone takes the screen out of the large class.
    OS().OnScreenSizeChanged(480, 399);
    EXPECT_FALSE(OS().IsLargeScreen());
    // The screen is still small at this point, so the full 10 below comes from the orientation
    // alone.
    OS().SetOrientation(ZVOS::kPortrait);
    EXPECT_EQ(OS().GetOrientation(), ZVOS::kPortrait);
    EXPECT_EQ(OS().ScaleYCompact(10), 10);
}

// A size change first affects the word being entered, which is committed, and then the input
// window: its rectangles must end at the size the dictionary manager reports. The restart in the
// second half also empties the record, so a commit made without the manager would show.
TEST_F(OSTest, ScreenSizeChangeCommitsAndTakesTheRatiosOfTheCurrentKeyboard) {
    OS().OnScreenSizeChanged(480, 320);
    EXPECT_EQ(OperationNames(), std::vector<std::string>{"CommitTentativeWord"});
    EXPECT_EQ(Controller().GetWindowRect().right, GetDbm()->GetScreenWidth());
    EXPECT_EQ(Controller().GetPendingRect().bottom, GetDbm()->GetScreenHeight());
    EXPECT_EQ(OS().ScaleX(7, false), 7);  // no keyboard: no design size, no scaling

    // Without the dictionary manager nothing happens.
    Start([](TestFactory& factory) { factory.makeDbm = [] { return nullptr; }; });
    OS().OnScreenSizeChanged(480, 800);
    EXPECT_TRUE(operations.empty());
    EXPECT_FALSE(OS().IsLargeScreen());
}

// An id inside the table picks an entry, and an id outside it is taken as the colour itself: 25
// gives 25, and the negative int made from 0x80FF0000 gives that same bit pattern. Colour 14 is
// the exception that the configuration can replace, through entry 52.
TEST_F(OSTest, ColoursComeFromTheTableAndTheConfiguration) {
    // The colours outlive an engine, so a value kept by an earlier test would otherwise decide the
    // result here.
    ResetEngineColors();
    const struct {
        int id;
        uint32_t color;
    } rows[] = {{0, 0xFFFFFFFF},  {7, 0xFF000000}, {20, 0x00000000},
                {24, 0xFFFFA200}, {25, 25},        {static_cast<int>(0x80FF0000u), 0x80FF0000}};
    for (const auto& row : rows) {
        EXPECT_EQ(OS().GetColor(row.id), row.color) << row.id;
    }
    // Colour 14 without an entry: the built-in one.
    EXPECT_EQ(OS().GetColor(14), 0xB2FFA200u);

    // The lookup above has settled colour 14 on its built-in value. Without this reset the new
    // entry would be ignored, just as the second one is further down.
    ResetEngineColors();
    WriteConfig({{52, Int(0x7F123456)}});
    Start([](TestFactory&) {});
    EXPECT_EQ(OS().GetColor(14), 0x7F123456u);
    // Kept for the rest of the process, whatever the configuration says later.
    WriteConfig({{52, Int(0x10101010)}});
    Start([](TestFactory&) {});
    EXPECT_EQ(OS().GetColor(14), 0x7F123456u);
    // Leaves no configured colour behind for tests that run later in the same process.
    ResetEngineColors();
}

// The codes 8, 9, 13, 27 and 32 come back unchanged and 127 becomes 46. A character without a key
// code, such as a letter or 10, gives 0.
TEST_F(OSTest, ControlCharactersMapToKeyCodes) {
    const struct {
        int character;
        int code;
    } rows[] = {{8, 8}, {9, 9}, {13, 13}, {27, 27}, {32, 32}, {127, 46}, {'a', 0}, {10, 0}};
    for (const auto& row : rows) {
        EXPECT_EQ(OS().MapControlChar(row.character), row.code) << row.character;
    }
}

// OnTimer returns false for each timer id until the state machine is marked as started, and no
// operation may run by then.
TEST_F(OSTest, TimersDoNothingBeforeTheStateMachineStarts) {
    for (int id = 0; id < ZVOS::kTimerCount; ++id) {
        EXPECT_FALSE(OS().OnTimer(id)) << id;
    }
    EXPECT_TRUE(operations.empty());
    // TearDown stops the engine once more, so StopEngine has to accept a call when nothing is
    // running.
    StopEngine();
    EXPECT_EQ(ZVStateMachine::GetInstance(), nullptr);
}

TEST_F(OSTest, EachTimerReachesItsOperation) {
    // Both switches are needed: the first makes OnTimer act at all, the second starts the
    // analyzer, without which timer 1 reports no operation.
    zorvo::test::StateMachineAccess::SetStarted(true);
    zorvo::test::StateMachineAccess::StartBackEnd();
    const struct {
        int id;
        const char* operation;  // null: none of the state machine's
    } rows[] = {
        {0, "CommitOnTimeout"},
        {1, "OnLongTimer"},
        {2, "CommitDatabasesNow"},
        {3, nullptr},
        {4, nullptr},
        {5, "RefreshInputWindow"},
        {6, "PostTapTimeout"},
        {7, nullptr},
        {8, "PostPendingTap"},
        {9, "OnLongPressTimer"},
        {10, nullptr},
        {11, nullptr},
        {-1, nullptr},
    };
    // The result of OnTimer says that the state machine has started, not that the id was
    // recognised: 10, 11 and -1 also return true, with no operation reported.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        operations.clear();
        EXPECT_TRUE(OS().OnTimer(row.id));
        std::vector<std::string> names = OperationNames();
        // The commit timeout goes on to the commit.
        if (row.id == 0 && names.size() == 2 && names[1] == "CommitTentativeWord") {
            // Only this exact pair is shortened. A different follow-up, or a third operation,
            // stays in the list and fails the comparison.
            names.pop_back();
        }
        EXPECT_EQ(names, row.operation != nullptr ? std::vector<std::string>{row.operation}
                                                  : std::vector<std::string>{});
    }
    // The blink step re-armed its timer.
    size_t blinkStarts = 0;
    for (const FakeBridge::BridgeCall& call : FakeBridge::CallsTo("StartEngineTimer")) {
        // Adds 1 for a start of the blink timer and 0 for another timer's. The loop above fired
        // each id once, so a second start would mean that some other timer arms it too.
        blinkStarts += call.ints.at(0) == ZVInputWindowController::kBlinkTimer;
    }
    EXPECT_EQ(blinkStarts, 1u);

    // Timer 1 only while the analyzer runs; timer 5 ends a deferred commit.
    zorvo::test::StateMachineAccess::StopBackEnd();
    // Stopping the analyzer may itself report operations. With the record emptied, what remains
    // can only come from the timer call.
    operations.clear();
    EXPECT_TRUE(OS().OnTimer(1));
    EXPECT_TRUE(operations.empty());
    OS().SetCommitReason(ZVOS::kCommitReasonDeferred);
    EXPECT_TRUE(OS().OnTimer(5));
    EXPECT_EQ(OS().GetCommitReason(), ZVOS::kCommitReasonNormal);
}

// A null owner leaves the timers alone. A real one kills the ids from 0 to kTimerCount - 1 in
// rising order, one bridge call each, and is then remembered by its address; the int's value plays
// no part.
TEST_F(OSTest, ATimerOwnerStopsEveryEngineTimer) {
    OS().SetTimerOwner(nullptr);
    EXPECT_TRUE(FakeBridge::CallsTo("KillEngineTimer").empty());
    int owner = 0;
    OS().SetTimerOwner(&owner);
    const std::vector<FakeBridge::BridgeCall> kills = FakeBridge::CallsTo("KillEngineTimer");
    ASSERT_EQ(kills.size(), size_t(ZVOS::kTimerCount));
    for (int id = 0; id < ZVOS::kTimerCount; ++id) {
        EXPECT_EQ(kills[static_cast<size_t>(id)].ints, std::vector<long long>{id});
    }
    EXPECT_EQ(OS().GetTimerOwner(), &owner);
}

TEST_F(OSTest, ThePlatformOperationsCallTheBridge) {
    // These calls belong to the implementation class, not to the interface GetOS returns. The cast
    // to a reference throws if the factory made some other kind of object.
    OSImpl& os = dynamic_cast<OSImpl&>(OS());
    // The bridge takes the title before the text, the reverse of the order here, and its answer is
    // passed back as the result.
    EXPECT_EQ(os.ShowDialog(Str(L"text"), Str(L"title"), 7), 2);
    const std::vector<FakeBridge::BridgeCall> dialogs = FakeBridge::CallsTo("ShowEngineDialog");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].texts, (std::vector<std::string>{"title", "text"}));
    EXPECT_EQ(dialogs[0].ints, std::vector<long long>{7});

    os.HandleUiRequest(Str(L"tip"), 1);
    os.ShowMessage(Str(L"note"));
    EXPECT_TRUE(os.LoadFont(Str(L"Sans")));
    // The bridge's answer decides the result: 0 turns into false, while the load above succeeds
    // without a prepared answer.
    FakeBridge::SetAnswer("UnloadEngineFont", 0);
    EXPECT_FALSE(os.UnloadFont(Str(L"Sans")));
    ASSERT_EQ(FakeBridge::CallsTo("ShowEngineTip").size(), 1u);
    EXPECT_EQ(FakeBridge::CallsTo("ShowEngineTip")[0].ints, std::vector<long long>{1});
    ASSERT_EQ(FakeBridge::CallsTo("ShowEngineMessage").size(), 1u);
    EXPECT_EQ(FakeBridge::CallsTo("ShowEngineMessage")[0].texts, std::vector<std::string>{"note"});

    EXPECT_FALSE(os.FileExists(Str((FakeBridge::DataDir() + "missing").c_str())));
    WriteDataFile("present", "x");
    EXPECT_TRUE(os.FileExists(Str((FakeBridge::DataDir() + "present").c_str())));

    // The flag is read through the class, not through an object, so it is shared by the instances.
    // It is cleared again at the end and does not reach other tests.
    os.SetActiveFlag();
    EXPECT_TRUE(OSImpl::IsActiveFlagSet());
    os.ClearActiveFlag();
    EXPECT_FALSE(OSImpl::IsActiveFlagSet());

    // The device variant shows no tips.
    OSImpl device;
    // One tip is already recorded from the Qt variant above, so a count that stays at 1 shows that
    // this call added none.
    device.HandleUiRequest(Str(L"tip"), 1);
    EXPECT_EQ(FakeBridge::CallsTo("ShowEngineTip").size(), 1u);
}

// Uses an object of its own, whose size has not been asked for yet. An empty area is not cached,
// so the first 0 does not stick; 480 by 200 is, and the later 100 by 100 goes unnoticed.
TEST_F(OSTest, TheKeyboardAreaIsAskedAgainWhileItIsEmpty) {
    OSImpl os;
    EXPECT_EQ(os.GetScreenWidth(), 0);
    FakeBridge::SetKeyboardAreaSize(480, 200);
    EXPECT_EQ(os.GetScreenWidth(), 480);
    EXPECT_EQ(os.GetScreenHeight(), 200);
    FakeBridge::SetKeyboardAreaSize(100, 100);
    EXPECT_EQ(os.GetScreenWidth(), 480);  // cached once known
}

TEST_F(OSTest, DateAndTimeTextsHaveNoLeadingZeros) {
    OSImpl os;
    ZVDateRecord before{};
    // 9 is no day of the week, so finding it afterwards proves that the field was not written.
    before.dayOfWeek = 9;
    os.GetLocalDateTime(before);
    EXPECT_EQ(before.dayOfWeek, 9);  // left as it was
    EXPECT_EQ(before.milliseconds, 0);
    Str text(L"old");
    os.GetDateTimeText(text);
    ZVTimeRecord time{};
    os.GetLocalTime(time);
    EXPECT_EQ(time.year, before.year);
    EXPECT_GE(time.month, 1);
    EXPECT_LE(time.month, 12);
    EXPECT_LT(time.milliseconds, 1000);
    // The text was read between the two records. If their minutes agree it belongs to that minute
    // too; if not, it could belong to either, and there is nothing certain to compare.
    if (time.minute != before.minute) {
        return;  // the minute turned between the readings
    }
    // Five past nine must read "9:5:", as %d pads nothing. The comparison ends at the last colon
    // because the seconds may have moved on since the first reading.
    Str expected;
    expected.Format(L"%d/%d/%d %d:%d:", before.month, before.day, before.year, before.hour,
                    before.minute);
    EXPECT_EQ(text.Left(expected.GetLength()), expected);
}

// --- context help ---

class CommandKeyTest : public OSTest {
protected:
    // Takes the place of the base SetUp instead of calling it, so the engine starts once, with the
    // plain integration and the in-memory help. The database and the settings store are reached
    // through the running engine and are therefore prepared after Start.
    void SetUp() override {
        Start([](TestFactory& factory) {
            factory.makeIntegration = [] { return new ApplicationIntegrationImpl(); };
            factory.makeHelpTextStore = [] {
                return new HelpTextStore(
                    [](const Str&, std::vector<uint8_t>& image) {
                        // Each help text sits between an opening and a closing tag. The blanks
                        // around the C text are there for the trimming to remove.
                        const std::string file =
                            "<~C>  the C key  </~C><~N>the N key</~N><~JP>choice help</~JP>";
                        image.assign(file.begin(), file.end());
                        return true;
                    },
                    Str(L"English"));
            };
        });
        GetDbm()->OpenUserDatabase();  // a new one: tips 2 and 5 are pending
        GetSettingsStore()->Set(kSettingShowToastTips, 1);
    }

    // Filters the full event record, which these tests do not clear, so the counts add up over a
    // test: a count that stays the same means that the last key posted nothing.
    static std::vector<FakeBridge::Event> HelpEvents() {
        std::vector<FakeBridge::Event> found;
        for (const FakeBridge::Event& event : FakeBridge::Events()) {
            if (event.id == 115) {
                found.push_back(event);
            }
        }
        return found;
    }
};

TEST_F(CommandKeyTest, BannerTipsPostTheHelpEventOnce) {
    ZVDbm& dbm = *GetDbm();
    ASSERT_TRUE(dbm.IsCshPending(2));
    OS().HandleCommandKey(1, 'B', Str());
    std::vector<FakeBridge::Event> events = HelpEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].value, 'B');
    EXPECT_EQ(events[0].pointer, nullptr);
    EXPECT_FALSE(dbm.IsCshPending(2));
    OS().HandleCommandKey(1, 'B', Str());  // tip 2 is no longer pending
    EXPECT_EQ(HelpEvents().size(), 1u);

    // '$' needs the toast tips; an argument travels as the event's pointer.
    GetSettingsStore()->Set(kSettingShowToastTips, 0);
    OS().HandleCommandKey(1, '$', Str());
    EXPECT_EQ(HelpEvents().size(), 1u);
    GetSettingsStore()->Set(kSettingShowToastTips, 1);
    const Str argument(L"word");
    // The event carries the address of this very string, not a copy, so the string has to outlive
    // the check on the pointer.
    OS().HandleCommandKey(0, '$', argument);
    events = HelpEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].value, '$');
    EXPECT_EQ(events[1].pointer, &argument);

    // 'A' in mode 0 on a plain field shows nothing.
    OS().HandleCommandKey(0, 'A', Str());
    EXPECT_EQ(HelpEvents().size(), 2u);
    // In a password field 'A' still shows in mode 1, and an argument is not posted.
    FakeBridge::Editor().SetFieldAttribute(0, 1);
    OS().HandleCommandKey(1, 'A', argument);
    events = HelpEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].pointer, nullptr);
}

TEST_F(CommandKeyTest, KeyTipsShowTheTrimmedHelpText) {
    OS().HandleCommandKey(0, 'C', Str());
    std::vector<FakeBridge::BridgeCall> tips = FakeBridge::CallsTo("ShowEngineTip");
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0].texts, std::vector<std::string>{"the C key"});
    EXPECT_EQ(tips[0].ints, std::vector<long long>{1});

    // 'N' needs the key-help tip pending, and clears it.
    ZVDbm& dbm = *GetDbm();
    // The tip must be pending beforehand, or the missing second tip below would prove nothing. The
    // two tips counted there are the one for C and the first one for N.
    ASSERT_TRUE(dbm.IsCshPending(5));
    OS().HandleCommandKey(0, 'N', Str());
    EXPECT_FALSE(dbm.IsCshPending(5));
    OS().HandleCommandKey(0, 'N', Str());
    tips = FakeBridge::CallsTo("ShowEngineTip");
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_EQ(tips[1].texts, std::vector<std::string>{"the N key"});

    // A field that wants no key tips, or no toast tips, shows none.
    FakeBridge::Editor().SetFieldAttribute(11, 1);
    OS().HandleCommandKey(0, 'C', Str());
    // Put back so that the toast setting alone holds back the next tip.
    FakeBridge::Editor().SetFieldAttribute(11, 0);
    GetSettingsStore()->Set(kSettingShowToastTips, 0);
    OS().HandleCommandKey(0, 'C', Str());
    EXPECT_EQ(FakeBridge::CallsTo("ShowEngineTip").size(), 2u);
}

// P and U hand their help to the state machine, which reports ShowHelpText. The other ids must
// leave no trace on any of the three routes: operation, event or bridge tip.
TEST_F(CommandKeyTest, ChoiceListHelpAndUnknownIds) {
    OS().HandleCommandKey(1, 'P', Str());
    OS().HandleCommandKey(1, 'U', Str());
    EXPECT_EQ(OperationNames(), (std::vector<std::string>{"ShowHelpText", "ShowHelpText"}));
    operations.clear();
    // The braces turn the letters into ints, because a list in a range loop needs a single element
    // type and the 0 is already an int.
    for (int id : {int{'W'}, int{'V'}, int{'s'}, int{'R'}, 0}) {
        OS().HandleCommandKey(1, id, Str(L"x"));
    }
    EXPECT_TRUE(operations.empty());
    EXPECT_TRUE(HelpEvents().empty());
    EXPECT_TRUE(FakeBridge::CallsTo("ShowEngineTip").empty());
}

// --- suggestion options ---

TEST_F(OSTest, SuggestionOptionsFollowTheSettingsAndTheLanguage) {
    SettingsStore& store = *GetSettingsStore();
    ZVCSettingsManager& settings = *GetSettingsManager();
    store.Set(kSettingEnableWordSuggestion, 1);
    store.Set(kSettingAutoCorrection, 0);
    store.Set(kSettingShowSuggestedWordNonMGD, 1);
    store.Set(kSettingWordCompletion, 0);
    store.Set(kSettingShowSuggestedWordMGD, 0);
    EXPECT_EQ(OS().UpdateSuggestionOptions(0, 0), 0);
    const SuggestionOptions options = settings.GetFlags();
    EXPECT_EQ(options.suggestion, 1);
    EXPECT_EQ(options.correction, 0);
    EXPECT_EQ(options.display, 1);
    EXPECT_EQ(options.dictionaryFlag, 0);  // no language database

    SuggestionOptions cleared = options;
    ClearSuggestionOptions(cleared);
    EXPECT_EQ(cleared.suggestion + cleared.correction + cleared.display + cleared.dictionaryFlag,
              0);

    // Without the dictionary manager the record is left as it was.
    Start([](TestFactory& factory) { factory.makeDbm = [] { return nullptr; }; });
    SuggestionOptions kept;
    // A mark that differs from the default: it would be lost if the record were cleared or
    // recomputed.
    kept.correction = 1;
    ComputeSuggestionOptions(kept);
    EXPECT_EQ(kept.correction, 1);
    EXPECT_EQ(kept.suggestion, 0);
}

// The event carries neither a value nor a pointer, and starting the engine posts none of its own,
// so exactly one is expected.
TEST_F(OSTest, RedrawPostsTheEventWhileThereIsAStateMachine) {
    OS().PostRedraw();
    const std::vector<FakeBridge::Event> events = FakeBridge::Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, 116);
    EXPECT_EQ(events[0].value, 0);
    EXPECT_EQ(events[0].pointer, nullptr);
}

}  // namespace
