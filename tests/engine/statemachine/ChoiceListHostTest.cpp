/*
 * Checks when the choice list is handed to the host, what entries the host then receives, and how
 * an entry picked there is traced back to a choice. Start brings up an engine with a recording
 * handler and an attached list; Show fills the choice manager and notifies it. The outcome is read
 * from three places: the lists kept by FakeBridge's editor model, the index map of the controller,
 * and the handler's log, which shows whether the engine drew instead. The last test sends picks
 * through the whole state machine.
 */
#include "statemachine/ChoiceListControllerHWCL.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dbm/Dbm.h"
#include "runtime/ObjectFactory.h"
#include "runtime/qt/ApplicationIntegrationImpl.h"
#include "runtime/qt/host/EditorModel.h"
#include "statemachine/ChoiceListControllerBasic.h"
#include "statemachine/EngineEvents.h"
#include "statemachine/HelpTextStore.h"
#include "statemachine/StateMachine.h"
#include "support/GeneratedData.h"
#include "support/Utf8.h"
#include "support/engine/RecordingChoiceListHandler.h"
#include "support/engine/StateMachineAccess.h"
#include "support/engine/StateMachineFixture.h"
#include "support/engine/TestEngine.h"

namespace {

using zorvo::test::ChoiceListLog;
using zorvo::test::RecordingChoiceListHandler;
using Type = ChoiceManager::ChoiceType;
using Choice = std::pair<const wchar_t*, Type>;

constexpr Type kPlain = ChoiceManager::kChoiceCandidate;
constexpr Type kKindTwo = ChoiceManager::kChoiceCandidateKind;
constexpr Type kImage = ChoiceManager::kChoiceEmoticonImage;
constexpr Type kPrediction = ChoiceManager::kChoicePrediction;

// The prompts of the offers, as a help file has them.
constexpr const char kHelpFile[] =
    "<~GL>Add \"<^^>\"?</~GL>\n<~GM>Add these words?</~GM>\n<~HR>Delete \"<^^>\"?</~HR>\n";

// The same text is served for whatever language is asked for. The size minus 1 leaves out the
// terminating zero of the literal, which is not part of the file.
bool LoadHelpFile(const Str& /*language*/, std::vector<uint8_t>& image) {
    image.assign(kHelpFile, kHelpFile + sizeof kHelpFile - 1);
    return true;
}

// The test factory with the Qt integration (its host lists reach the editor's text model), a
// help-text store over the file above and handlers that record into the test's log.
class HostFactory : public TestFactory {
public:
    HostFactory() {
        makeIntegration = [] { return new ApplicationIntegrationImpl(); };
        // The language name selects nothing here, since LoadHelpFile ignores it.
        makeHelpTextStore = [] { return new HelpTextStore(LoadHelpFile, Str(L"English")); };
    }
    ZVChoiceListHandler* CreateChoiceListHandler() override {
        return new RecordingChoiceListHandler(*log);
    }
    // Points at the log of the fixture and is not owned. It has to be set before a handler is
    // created, because CreateChoiceListHandler dereferences it.
    ChoiceListLog* log = nullptr;
};

class ChoiceListHostTest : public EngineTest {
protected:
    // The list goes first, while the engine whose choice manager it was built on is still running.
    // One test calls this after each of its rows, so it runs again when that test ends; resetting
    // the empty list pointer then does nothing.
    void TearDown() override {
        list.reset();
        ResetKeyboardBounds();
        StopEngine();
    }

    // The configuration is written before the engine starts, so a test that needs other settings
    // has to start again. The assertion at the end leaves only this helper when it fails, not the
    // calling test.
    void Start(const std::vector<std::pair<int, ZVCSettingsManager::Entry>>& config = {}) {
        WriteConfig(config);
        auto* factory = new HostFactory();
        // Set before StartEngine, so that a handler created at any point from there on finds its
        // log.
        factory->log = &log;
        StartEngine(factory);
        SetKeyboardBounds(197, 317, 160, 240, 0, 0);
        FakeBridge::SetOrientation(0);
        FakeBridge::SetScreenSize(800, 480);
        FakeBridge::SetKeyboardAreaSize(800, 300);
        GetDbm()->SetScreenSize(800, 480);
        list = std::make_unique<ChoiceListControllerHWCL>(GetChoiceManager());
        ASSERT_TRUE(list->AttachHandler());
    }

    // Adding choices tells nobody; only NotifyListeners at the end makes the list rebuild. The
    // mode, the choices and the anchor therefore all have to be in place before that call.
    void Show(int mode, const std::vector<Choice>& choices) {
        ChoiceManager* manager = GetChoiceManager();
        manager->Clear();
        list->Configure(mode, 4, 1, 1, 255, 0, 0);
        for (const Choice& choice : choices) {
            manager->AddChoice(Str(choice.first), choice.second, false);
        }
        list->SetAnchor(ZVPoint(200, 300));
        manager->NotifyListeners();
    }

    // The host lists the editor's model received, each entry as "text kind flags".
    static std::vector<std::vector<std::string>> HostLists() {
        // The model keeps each list it was sent, oldest first, so comparing the size before and
        // after a step shows whether that step sent one. Emptying the host's list counts too: it
        // arrives as a list without entries.
        std::vector<std::vector<std::string>> lists;
        for (const auto& list : FakeBridge::Editor().CandidateLists()) {
            std::vector<std::string> entries;
            for (const zorvo::EditorModel::Candidate& entry : list) {
                entries.push_back(Utf8Of(Str(entry.text.c_str())) + " " +
                                  std::to_string(entry.attributes.value) + " " +
                                  std::to_string(entry.attributes.flags));
            }
            lists.push_back(entries);
        }
        return lists;
    }
    // The "(none)" entry tells "no list was ever sent" apart from "an empty list was sent last",
    // which some tests expect.
    static std::vector<std::string> LastHostList() {
        const auto lists = HostLists();
        return lists.empty() ? std::vector<std::string>{"(none)"} : lists.back();
    }

    // Declared before the list so that it is destroyed after it: the handlers hold a reference to
    // this log.
    ChoiceListLog log;
    std::unique_ptr<ChoiceListControllerHWCL> list;
};

// A missing boolean 11 counts as on, so only an explicit false gives the other controller.
TEST_F(ChoiceListHostTest, TheFactoryBuildsTheHostListUnlessConfigDatElevenIsOff) {
    const struct {
        const char* name;
        std::vector<std::pair<int, ZVCSettingsManager::Entry>> config;
        bool host;
    } rows[] = {
        {"boolean 11 missing", {}, true},
        {"boolean 11 on", {{11, Bool(true)}}, true},
        {"boolean 11 off", {{11, Bool(false)}}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriteConfig(row.config);
        StartEngine();
        std::unique_ptr<ZVChoiceListController> made(
            CreateChoiceListController(GetChoiceManager()));
        EXPECT_EQ(dynamic_cast<ChoiceListControllerHWCL*>(made.get()) != nullptr, row.host);
        // Holds for both outcomes: the host controller can be used as a ChoiceListControllerBasic
        // too, so this cast alone would not tell them apart.
        EXPECT_NE(dynamic_cast<ChoiceListControllerBasic*>(made.get()), nullptr);
        // Released before StopEngine, as it was made on the choice manager of the running engine.
        made.reset();
        StopEngine();
    }
}

// The product's own configuration asks for the host list, with the word lists engine-drawn.
TEST_F(ChoiceListHostTest, OurConfigDatGivesTheHostListWithFramedWordLists) {
    ZORVO_SKIP_WITHOUT_GENERATED_DATA();
    WriteDataFile("config.dat", ReadFile(zorvo::test::GeneratedDataDir() + "/config.dat"));
    StartEngine();
    ASSERT_NE(GetSettingsManager(), nullptr);
    std::unique_ptr<ZVChoiceListController> made(CreateChoiceListController(GetChoiceManager()));
    ASSERT_NE(dynamic_cast<ChoiceListControllerHWCL*>(made.get()), nullptr);
    // Mode 2, the word choice, is not active for the host under this configuration, while mode 6,
    // the prompt to add a word, is.
    made->Configure(2, 4, 1, 0, 255, 0, 0);
    EXPECT_FALSE(made->IsActive(0));
    made->Configure(6, 1, 0, 0, 255, 0, 0);
    EXPECT_TRUE(made->IsActive(0));
}

// With config.dat boolean 41 on, the word lists go to the host.
TEST_F(ChoiceListHostTest, AHostListPutsTheFirstKindTwoFirstAndDropsRepeatsAndImages) {
    // The number after an entry's text is 2 for a kind 2 choice put in front, 1 for the
    // preselected entry, 6 for a prediction and 0 for the rest. A lone or merged front entry that
    // is itself preselected shows 1, not 2.
    const struct {
        const char* name;
        int mode;
        std::vector<Choice> choices;
        std::vector<std::string> entries;
        // The choice index behind each host entry. Repeats and images have no entry, so the
        // indices can skip numbers: A, image, B gives {0, 2}.
        std::vector<int> map;
        // An entry number of the host list, not a choice index.
        int preselected;
    } rows[] = {
        {"kind 2 first, a repeat dropped",
         2,
         {{L"A", kPlain}, {L"B", kKindTwo}, {L"A", kPlain}},
         {"B 2 0", "A 1 0"},
         {1, 0},
         1},
        {"no kind 2", 2, {{L"A", kPlain}, {L"C", kPlain}}, {"A 1 0", "C 0 0"}, {0, 1}, 0},
        {"predictions are marked, nothing preselected",
         1,
         {{L"x", kPrediction}, {L"y", kPrediction}, {L"x", kPrediction}},
         {"x 6 0", "y 6 0"},
         {0, 1},
         0},
        {"an image left out",
         5,
         {{L"A", kPlain}, {L"emo_im_happy", kImage}, {L"B", kPlain}},
         {"A 1 0", "B 0 0"},
         {0, 2},
         0},
        // The first of kind 2 repeats choice 0: one entry, and it is the one preselected.
        {"the first of kind 2 repeats choice 0",
         2,
         {{L"A", kPlain}, {L"A", kKindTwo}, {L"B", kPlain}},
         {"A 1 0", "B 0 0"},
         {1, 2},
         0},
        {"the first of kind 2 repeats a later choice",
         2,
         {{L"C", kPlain}, {L"A", kKindTwo}, {L"A", kPlain}, {L"B", kPlain}},
         {"A 2 0", "C 1 0", "B 0 0"},
         {1, 0, 3},
         1},
        // Nothing is left behind the first of kind 2 to preselect: it is preselected itself.
        {"only the first of kind 2 left",
         2,
         {{L"emo_im_happy", kImage}, {L"B", kKindTwo}},
         {"B 1 0"},
         {1},
         0},
    };
    // One engine serves all rows, so each row replaces the list the row before it left.
    Start({{41, Bool(true)}});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        log.calls.clear();
        Show(row.mode, row.choices);
        EXPECT_TRUE(list->IsActive(0));
        EXPECT_FALSE(list->UsesEngineDrawing());
        EXPECT_EQ(LastHostList(), row.entries);
        // Traced for C, A of kind 2, A, B: choice 1 moves to the front, choice 0 follows, choice 2
        // repeats the text A and is dropped, and choice 3 stays. The map is {1, 0, 3}, and entry
        // 1, the C, is preselected.
        EXPECT_EQ(list->GetHostIndexMap(), row.map);
        EXPECT_EQ(list->GetDefaultHostIndex(), row.preselected);
        // The engine's window is only closed, never laid out.
        EXPECT_EQ(log.Names(), std::vector<std::string>{"Close"});
        for (size_t entry = 0; entry < row.map.size(); ++entry) {
            EXPECT_EQ(list->GetChoiceId(static_cast<int>(entry)), row.map[entry]);
        }
        // -1 stands for the preselected entry. In the first row that is entry 1, which maps to
        // choice 0.
        EXPECT_EQ(list->GetChoiceId(-1), row.map[static_cast<size_t>(row.preselected)]);
        // An entry the last list did not have picks nothing.
        const int outside[] = {static_cast<int>(row.map.size()), 99, -2};
        // The size of the map is the first number past the end, and -2 shows that -1 is the only
        // negative number tried here with a meaning of its own.
        for (int entry : outside) {
            EXPECT_EQ(list->GetChoiceId(entry), -1) << entry;
        }
    }
}

// By default (boolean 41 off) the word lists are the framed list's; the key alternatives always
// are.
TEST_F(ChoiceListHostTest, WordListsAreEngineDrawnUnlessConfigDatFortyOneIsOn) {
    const struct {
        const char* name;
        bool hostWordLists;
        int mode;
        std::vector<Choice> choices;
    } rows[] = {
        {"predictions", false, 1, {{L"x", kPrediction}, {L"y", kPrediction}}},
        {"word choice", false, 2, {{L"A", kPlain}, {L"B", kKindTwo}}},
        {"key alternatives with 41 on", true, 4, {{L"a", kPlain}, {L"b", kPlain}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row has its own configuration, which is why the engine is started and torn down
        // inside the loop.
        Start({{41, Bool(row.hostWordLists)}});
        EXPECT_EQ(list->GetChoiceId(-1), 0);  // before any host list
        const size_t before = HostLists().size();
        log.calls.clear();
        Show(row.mode, row.choices);
        EXPECT_TRUE(list->UsesEngineDrawing());
        // Being active and being drawn by the engine do not exclude each other: with boolean 41
        // on, the key alternatives are active and still engine-drawn.
        EXPECT_EQ(list->IsActive(0), row.hostWordLists);
        EXPECT_EQ(HostLists().size(), before);
        ASSERT_FALSE(log.calls.empty());
        // A background set first, together with polygons to draw, shows that the engine laid out
        // its own window.
        EXPECT_EQ(log.calls.front().name, "SetBackground");
        EXPECT_GT(list->GetPolygonCount(), 0);
        TearDown();
    }
}

TEST_F(ChoiceListHostTest, ListModeFourStaysEngineDrawnAndItsDefaultChoiceIsZero) {
    Start({{41, Bool(true)}});
    // D, preselected behind E, is choice 1: the image in front is left out.
    Show(2, {{L"emo_im_happy", kImage}, {L"D", kPlain}, {L"E", kKindTwo}});
    // The choices are image 0, D 1 and E 2. E goes to the front and the image gets no entry, so
    // the map is {2, 1} and preselected entry 1 leads to choice 1.
    EXPECT_EQ(LastHostList(), (std::vector<std::string>{"E 2 0", "D 1 0"}));
    ASSERT_EQ(list->GetChoiceId(-1), 1);
    const size_t before = HostLists().size();
    Show(4, {{L"%", kPlain}, {L"&", kPlain}});
    EXPECT_TRUE(list->UsesEngineDrawing());
    EXPECT_EQ(HostLists().size(), before);
    EXPECT_GT(list->GetPolygonCount(), 0);
    // The last host list's map is kept for a late pick; the preselected entry means choice 0.
    EXPECT_EQ(list->GetChoiceId(-1), 0);
    // Answered from the kept map {2, 1}, although the choices now shown are only 0 and 1.
    EXPECT_EQ(list->GetChoiceId(0), 2);
}

TEST_F(ChoiceListHostTest, PromptsAndHelpTextsAlwaysGoToTheHost) {
    const struct {
        const char* name;
        int mode;
        std::vector<std::string> entries;
    } rows[] = {
        {"add a word", 6, {"Add \"zorvo\"? 1 10"}},
        {"add words", 7, {"Add these words? 1 10"}},
        {"delete a word", 8, {"Delete \"zorvo\"? 1 10"}},
        {"a help text", 9, {"zorvo 0 20"}},
    };
    // Boolean 41 is not set, so these modes reach the host without it.
    Start();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Two choices are offered, but only the first is used: it fills the <^^> of the prompt or
        // is the help text itself. The host gets a single entry, so entry 1 picks nothing.
        Show(row.mode,
             {{L"zorvo", ChoiceManager::kChoiceOffer}, {L"quix", ChoiceManager::kChoiceOffer}});
        EXPECT_TRUE(list->IsActive(0));
        EXPECT_EQ(LastHostList(), row.entries);
        EXPECT_EQ(list->GetChoiceId(0), 0);
        EXPECT_EQ(list->GetChoiceId(-1), 0);
        EXPECT_EQ(list->GetChoiceId(1), -1);
    }
}

TEST_F(ChoiceListHostTest, TheLockedStateSurvivesRedrawAndHideListUntilClose) {
    Start({{41, Bool(true)}});
    Show(2, {{L"A", kPlain}, {L"B", kPlain}});
    list->EnterLockedState();
    ASSERT_TRUE(list->IsLocked());
    // Locking replaces the words by these two fixed entries, whatever choices were shown before.
    const std::vector<std::string> locked = {"lock 0 7", "? 1 0"};
    EXPECT_EQ(LastHostList(), locked);
    const size_t lists = HostLists().size();
    Show(2, {{L"C", kPlain}});
    list->Redraw();
    list->HideList();
    // Neither new choices, a redraw nor hiding may send anything while locked, or the lock entries
    // would disappear from the host.
    EXPECT_EQ(HostLists().size(), lists);
    EXPECT_TRUE(list->IsLocked());
    list->Close();
    // Close does get through: it sends exactly one list, an empty one. Leaving the locked state
    // then sends one more.
    EXPECT_EQ(HostLists().size(), lists + 1);
    EXPECT_TRUE(LastHostList().empty());
    list->LeaveLockedState();
    EXPECT_FALSE(list->IsLocked());
    EXPECT_EQ(HostLists().size(), lists + 2);
    // Unlocked, hiding the host list empties it.
    Show(2, {{L"A", kPlain}});
    list->HideList();
    EXPECT_TRUE(LastHostList().empty());
}

// Without boolean 41 the word list is the engine's and not active for the host, so entering the
// locked state has no effect and leaving it sends nothing.
TEST_F(ChoiceListHostTest, OnlyAnActiveListLocks) {
    Start();
    Show(2, {{L"A", kPlain}, {L"B", kPlain}});
    const size_t lists = HostLists().size();
    list->EnterLockedState();
    EXPECT_FALSE(list->IsLocked());
    list->LeaveLockedState();
    EXPECT_EQ(HostLists().size(), lists);
}

TEST_F(ChoiceListHostTest, VisibleMeansChoicesShownByTheHostOrTheEngine) {
    Start();
    // The word list is engine-drawn here, so visibility needs both a choice in the manager and
    // this flag. Each is taken away once while the other is present.
    log.visible = true;
    EXPECT_FALSE(list->IsVisible());  // nothing to show
    Show(2, {{L"A", kPlain}});
    EXPECT_TRUE(list->IsVisible());
    log.visible = false;
    EXPECT_FALSE(list->IsVisible());
}

// A machine whose choice list is the host controller.
class HostMachineFactory : public zorvo::test::MachineFactory {
public:
    // Built on the first request and kept, so every caller gets the same controller. The factory
    // owns it and callers only borrow the pointer.
    ZVChoiceListController* GetChoiceListController() override {
        if (!host) {
            host = std::make_unique<ChoiceListControllerHWCL>(GetChoiceManager());
        }
        return host.get();
    }
    std::unique_ptr<ChoiceListControllerHWCL> host;
};

class ChoiceListHostMachineTest : public EngineTest {};

TEST_F(ChoiceListHostMachineTest, AHostPickOutsideTheLastListIsIgnored) {
    using zorvo::test::StateMachineAccess;
    WriteConfig({{41, Bool(true)}});
    auto* factory = new HostMachineFactory();
    StartEngine(factory);
    GetApplicationIntegration();
    ZVStateMachine& machine = *ZVStateMachine::GetInstance();
    machine.Start();
    // Relies on the engine having asked for its controller by now; until then the factory's
    // pointer is empty.
    ChoiceListControllerHWCL& host = *factory->host;
    ChoiceManager* manager = GetChoiceManager();
    manager->Clear();
    host.Configure(2, 4, 1, 0, 255, 0, 0);
    manager->AddChoice(Str(L"A"), kPlain, false);
    manager->AddChoice(Str(L"B"), kKindTwo, false);
    manager->NotifyListeners();
    ASSERT_EQ(host.GetHostIndexMap(), (std::vector<int>{1, 0}));

    // The list has entries 0 and 1. Numbers beyond it on either side must neither register a pick
    // nor close the list, which the unchanged mode 2 shows.
    for (int entry : {2, 40, -5}) {
        SCOPED_TRACE(entry);
        machine.HandleEvent(kEventChoiceAction, entry, nullptr);
        EXPECT_EQ(StateMachineAccess::ChoicePicked(), 0);
        EXPECT_EQ(host.GetMode(), 2);
    }
    // Entry 1 of the host list is choice 0.
    machine.HandleEvent(kEventChoiceAction, 1, nullptr);
    EXPECT_EQ(StateMachineAccess::ChoicePicked(), 1);
    EXPECT_EQ(StateMachineAccess::SelectedIndex(), 0);
    StopEngine();
}

}  // namespace
