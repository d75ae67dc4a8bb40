/*
 * Drives the facade ZvEngine over the real state machine on generated data: start and stop, the
 * choice of locale, observers, key geometry, touches, the language list and the events its faces
 * post. The fixtures install the bridge, create a recording facade and, on the way out, stop the
 * engine before the bridge goes. An event observer set through StateMachineAccess writes what the
 * state machine receives into a log shared with the keyboard observers or the host editor, so one
 * list shows the order across them. Start creates the engine instance and Stop removes it, so the
 * event observer is set after the one and cleared before the other.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "statemachine/EngineEvents.h"
#include "statemachine/EngineInterface.h"
#include "statemachine/StateMachine.h"
#include "support/GeneratedData.h"
#include "support/engine/StateMachineAccess.h"
#include "support/ui/BridgedEngineTest.h"
#include "support/ui/EventLoop.h"
#include "support/ui/StringEditor.h"
#include "ui/config/Config.h"
#include "ui/context/Resource.h"
#include "ui/engine/Engine.h"
#include "ui/engine/TouchInfo.h"

namespace {

using zorvo::test::BridgedEngineTest;
using zorvo::test::StateMachineAccess;

using Log = std::vector<std::string>;

// A facade that records the locales it switches to and reports its deletion.
class RecordingEngine : public ZvEngine {
public:
    // A null counter leaves the deletion unreported; any other must outlive the last reference to
    // the facade.
    explicit RecordingEngine(int* deaths = nullptr) : deaths(deaths) {}
    ~RecordingEngine() override {
        if (deaths != nullptr) {
            ++*deaths;
        }
    }
    void SetLocale(const QString& language, const QString& country) override {
        // Recorded before the real switch runs, so an entry shows that a switch was requested, not
        // that it took effect.
        locales.emplace_back(language.toStdString(), country.toStdString());
        ZvEngine::SetLocale(language, country);
    }
    std::vector<std::pair<std::string, std::string>> locales;

private:
    int* deaths;
};

// An observer that writes its calls into a log; it may remove another observer when it hears of
// the visibility.
class LoggingObserver : public IZvKeyboardObserver {
public:
    LoggingObserver(std::string name, Log* log) : name(std::move(name)), log(log) {}
    void OnKeyboardChanged() override { log->push_back(name + " keyboard"); }
    void OnOrientationChanged() override { log->push_back(name + " orientation"); }
    void OnVisibilityChanged(bool visible) override {
        log->push_back(name + (visible ? " shown" : " hidden"));
        // The removal happens while the facade is still handing out the visibility, so it changes
        // the observer list in the middle of a round. It is repeated on later calls, when the
        // other observer is already gone.
        if (removeOnVisibility != nullptr) {
            keyboard->RemoveKeyboardObserver(removeOnVisibility);
        }
    }
    void OnKeyboardEvent(intptr_t) override { log->push_back(name + " event"); }

    // Both pointers are borrowed. keyboard must be set whenever removeOnVisibility is, because the
    // removal goes through it.
    IZvKeyboardObserver* removeOnVisibility = nullptr;
    IZvKeyboard* keyboard = nullptr;

private:
    std::string name;
    Log* log;
};

// A counted owner that reports its deletion.
class Owner : public RefCounted {
public:
    explicit Owner(int* deaths) : deaths(deaths) {}
    ~Owner() override { ++*deaths; }

private:
    int* deaths;
};

TEST(EngineFacesTest, EveryFaceCountsTheOneEngine) {
    int deaths = 0;
    RefPtr<RecordingEngine> engine = new RecordingEngine(&deaths);
    ZvFaceRef<IZvKeyboard> keyboard = engine->GetKeyboard();
    ZvFaceRef<IZvTouchContext> touch = engine->GetTouchContext();
    ZvFaceRef<IZvUserDatabase> database = engine->GetUserDatabase();
    ZvFaceRef<IZvChoiceContext> choice = engine->GetChoiceContext();
    ZvFaceRef<IZvEditorContext> editor = engine->GetEditorContext();
    ZvFaceRef<IZvEngine> face = engine.Get();
    // Dropping this reference and five of the faces leaves exactly one, held by face. If a face
    // kept a count of its own, the engine would be deleted too early or not at all.
    engine.Release();
    keyboard.Release();
    touch.Release();
    database.Release();
    choice.Release();
    editor.Release();
    EXPECT_EQ(deaths, 0) << "one face still holds it";
    // The two temporary references end with this statement, so the Release below is again the last
    // one.
    EXPECT_EQ(face->GetKeyboard().Get(), face->GetKeyboard2().Get());
    face.Release();
    EXPECT_EQ(deaths, 1);
}

// The facade over the real engine on the generated data, through the UI's bridge.
class EngineTest : public BridgedEngineTest {
protected:
    void SetUp() override {
        // A skip here returns before the facade is made, which is why TearDown tests engine before
        // using it.
        ZORVO_SKIP_WITHOUT_GENERATED_DATA();
        InstallBridge();
        engine = new RecordingEngine();
    }
    void TearDown() override {
        if (engine) {
            // The observer may write to a log that was local to the test body and no longer
            // exists, so it is cleared before Stop can cause further events.
            StopObserving();
            engine->Stop();
        }
        TearDownBridge();
    }

    void Store(const QString& language, const QString& country) {
        bridge->GetConfig()->SetValue("zorvo.locale.lang", language);
        bridge->GetConfig()->SetValue("zorvo.locale.country", country);
    }
    std::pair<std::string, std::string> Stored() const {
        return {bridge->GetConfig()->GetValue("zorvo.locale.lang").toStdString(),
                bridge->GetConfig()->GetValue("zorvo.locale.country").toStdString()};
    }

    // Writes the keyboard events 147, 148 and 149 that reach the state machine into the log.
    void ObserveEvents(Log* log) {
        // The log is captured by pointer and must stay alive until StopObserving or until the
        // engine is stopped.
        StateMachineAccess::SetEventObserver([log](int id, int, void*) {
            if (id == kEventKeyboardHidden || id == kEventKeyboardShown ||
                id == kEventOrientation) {
                log->push_back("event " + std::to_string(id));
            }
        });
    }
    void StopObserving() {
        // A test may have stopped the engine itself, and then there is no state machine left to
        // clear the observer on.
        if (ZVStateMachine::GetInstance() != nullptr) {
            StateMachineAccess::SetEventObserver(nullptr);
        }
    }

    RefPtr<RecordingEngine> engine;
};

TEST_F(EngineTest, TheLocaleStepOfTheStart) {
    using Pair = std::pair<std::string, std::string>;
    struct Case {
        const char* name;
        Pair stored;
        QStringList input;
        QStringList system;
        // The SetLocale calls this start must make, in order; empty when the stored locale stays
        // in force.
        std::vector<Pair> switched;
        Pair storedAfter;
        // How often this start asks the context for layouts: 1 when no locale was stored
        // beforehand, otherwise 0.
        int layoutRequests;
    };
    // The input locale wins over the system's, which counts only when the input list is empty:
    // {"en", "US"} beats {"de", "DE"} in the first case. The comparison ignores case, so {"EN",
    // "us"} matches the stored en/US and its spelling is kept. A lone {"de"} has an empty country,
    // differs from en/US and is both switched to and stored. With both lists empty there is
    // nothing to switch to, but the empty store still leads to one layout request.
    const Case cases[] = {
        {"the stored locale", {"en", "US"}, {"en", "US"}, {"de", "DE"}, {}, {"en", "US"}, 0},
        {"the stored locale in other case", {"en", "US"}, {"EN", "us"}, {}, {}, {"en", "US"}, 0},
        {"a language without country", {"en", "US"}, {"de"}, {}, {{"de", ""}}, {"de", ""}, 0},
        {"three parts skip the step", {"en", "US"}, {"a", "b", "c"}, {}, {}, {"en", "US"}, 0},
        {"the first start stores and asks for layouts",
         {"", ""},
         {"en", "US"},
         {},
         {{"en", "US"}},
         {"en", "US"},
         1},
        {"the system locale without an input locale",
         {"en", "US"},
         {},
         {"en", "GB"},
         {{"en", "GB"}},
         {"en", "GB"},
         0},
        {"both lists empty", {"", ""}, {}, {}, {}, {"", ""}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One facade and one configuration serve all cases, and a start may store a new locale, so
        // the store, the context's lists and both records are set afresh each time.
        Store(QString::fromStdString(c.stored.first), QString::fromStdString(c.stored.second));
        context->localeNames = c.input;
        context->systemLocaleNames = c.system;
        context->layoutRequests = 0;
        engine->locales.clear();
        ASSERT_EQ(engine->Start(context.Get()), IZvEngine::kStarted);
        EXPECT_TRUE(engine->IsStarted());
        EXPECT_EQ(engine->locales, c.switched);
        EXPECT_EQ(Stored(), c.storedAfter);
        EXPECT_EQ(context->layoutRequests, c.layoutRequests);
        if (!c.switched.empty()) {
            EXPECT_TRUE(QFileInfo(bridge->GetConfig()->GetConfigFilePath()).isFile())
                << "the configuration is saved";
        }
        if (c.input.isEmpty() && c.system.isEmpty()) {
            EXPECT_EQ(engine->GetDefaultLanguageName().toStdString(), "EnglishUS")
                << "without any locale the engine's default";
        }
        engine->Stop();
    }
}

TEST_F(EngineTest, LocaleNamesSplitAtDashOrUnderscore) {
    using Pair = std::pair<std::string, std::string>;
    // One separator gives language and country, so "pt-BR" becomes pt and BR. "a-b-c" has three
    // parts, of which only the first is used, with an empty country. An empty name still leads to
    // one call, with two empty strings.
    const std::pair<const char*, Pair> cases[] = {
        {"pt-BR", {"pt", "BR"}}, {"pt_BR", {"pt", "BR"}}, {"pt", {"pt", ""}},
        {"a-b-c", {"a", ""}},    {"", {"", ""}},          {"-BR", {"", "BR"}},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        engine->locales.clear();
        // The facade has not been started here; the recording override notes the pair before the
        // base class handles it.
        engine->SetLocaleName(name);
        ASSERT_EQ(engine->locales.size(), 1u);
        EXPECT_EQ(engine->locales[0], expected);
    }
}

TEST_F(EngineTest, StartWithoutAContextAndAgainAfterAStop) {
    EXPECT_EQ(engine->Start(nullptr), IZvEngine::kNoContext);
    ASSERT_EQ(engine->Start(context.Get()), IZvEngine::kStarted);
    // The engine is running at this point, so a refused start must also take back the started flag
    // set by the earlier one.
    EXPECT_EQ(engine->Start(nullptr), IZvEngine::kNoContext);
    EXPECT_FALSE(engine->IsStarted()) << "the flag is cleared first";
    // IsStarted already answers false, yet the engine from the first start still exists; Stop must
    // remove it and let go of the context regardless of the flag.
    engine->Stop();
    EXPECT_FALSE(HasEngineInstance());
    EXPECT_FALSE(engine->GetContext());
    ASSERT_EQ(engine->Start(context.Get()), IZvEngine::kStarted);
    EXPECT_TRUE(HasEngineInstance()) << "a new engine";
    EXPECT_EQ(engine->GetContext().Get(), context.Get());
}

TEST_F(EngineTest, VisibilityReachesTheEngineBeforeTheObservers) {
    ASSERT_EQ(engine->Start(context.Get()), IZvEngine::kStarted);
    Log log;
    // Engine events and observer calls go into the same log, so event 148 in first place proves
    // that the engine heard of the change before any observer.
    ObserveEvents(&log);
    LoggingObserver a("a", &log);
    LoggingObserver b("b", &log);
    LoggingObserver c("c", &log);
    a.removeOnVisibility = &b;
    a.keyboard = engine.Get();
    engine->AddKeyboardObserver(&a);
    engine->AddKeyboardObserver(&b);
    engine->AddKeyboardObserver(&c);
    engine->AddKeyboardObserver(&a);  // moves to the end
    // Adding a again turned the order a, b, c into b, c, a. So b is told first and is removed only
    // when a, the last, hears of the change; all three appear in this round.
    engine->SetVisible(true);
    EXPECT_EQ(log, (Log{"event 148", "b shown", "c shown", "a shown"}));
    log.clear();
    // In this round a asks to remove b a second time. That must change nothing: c and a are still
    // told, and the count stays at 2.
    engine->SetVisible(false);
    EXPECT_EQ(log, (Log{"event 147", "c hidden", "a hidden"})) << "b was removed";
    EXPECT_EQ(engine->GetKeyboardObserverCount(), 2);
}

TEST_F(EngineTest, AnOrientationChangeReachesTheEngineBeforeTheObservers) {
    // Set before the start, so the facade begins with orientation 0. SetOrientation(0) is then no
    // change and reaches neither the engine nor the observer.
    context->orientation = 0;
    ASSERT_EQ(engine->Start(context.Get()), IZvEngine::kStarted);
    Log log;
    ObserveEvents(&log);
    LoggingObserver observer("o", &log);
    engine->AddKeyboardObserver(&observer);
    engine->SetOrientation(0);
    EXPECT_TRUE(log.empty()) << "the stored orientation";
    engine->SetOrientation(1);
    EXPECT_EQ(log, (Log{"event 149", "o orientation"}));
    EXPECT_EQ(engine->GetOrientation(), 1);
}

TEST_F(EngineTest, KeyRectanglesAndKeyObjects) {
    ASSERT_EQ(engine->Start(context.Get()), IZvEngine::kStarted);
    const ZVRect none = engine->GetKeyRect(IZvKeyboard::kNoKey);
    EXPECT_TRUE(none.left == 0 && none.top == 0 && none.right == 0 && none.bottom == 0);
    const int key = FindKeyForCharacter(L'h');
    ASSERT_NE(key, IZvKeyboard::kNoKey);
    const ZVRect rect = engine->GetKeyRect(key);
    ASSERT_FALSE(rect.IsEmpty());
    // The middle of the key's rectangle must lead back to the same key, so GetKeyRect and KeyAt
    // have to use the same coordinates.
    EXPECT_EQ(engine->KeyAt(QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2)),
              key);
    EXPECT_GT(engine->GetKeyUnitSize().width(), 0);
    EXPECT_GT(engine->GetKeySizeHint().height(), 0);

    // Counts the owners given up along the way: 1 when a second object replaces the first under
    // index 3, 2 when that index is removed, and 3 when Stop releases the one under index 5.
    int deaths = 0;
    engine->AddKeyObject(new ZvKey(3, new Owner(&deaths), nullptr));
    engine->AddKeyObject(new ZvKey(3, new Owner(&deaths), nullptr));
    EXPECT_EQ(deaths, 1) << "the first object under index 3 is released";
    EXPECT_TRUE(engine->FindKeyObject(3));
    EXPECT_FALSE(engine->FindKeyObject(4));
    engine->RemoveKeyObject(3);
    EXPECT_EQ(deaths, 2);
    engine->AddKeyObject(new ZvKey(5, new Owner(&deaths), nullptr));
    // Taken as a baseline, since the surface may already have been redrawn by the start; only the
    // one further redraw is checked.
    const int invalidations = bridge->Surface(0).invalidations;
    engine->SetGridLines(1);
    EXPECT_EQ(bridge->Surface(0).invalidations, invalidations + 1)
        << "the grid redraws the keyboard";
    engine->Stop();
    EXPECT_EQ(deaths, 3) << "the stop releases the key objects";
    EXPECT_EQ(engine->GetGridLines(), 1) << "the grid lines survive a stop";
}

TEST_F(EngineTest, OnlyKeyboardTouchesOfTheThreeTypesReachThePenHandlers) {
    ASSERT_EQ(engine->Start(context.Get()), IZvEngine::kStarted);
    const ZVRect rect = engine->GetKeyRect(FindKeyForCharacter(L'g'));
    ZvTouchInfo sample;
    // The centre of a letter key, so a touch that gets through is sure to land on a key and put
    // the pen down.
    sample.x = (rect.left + rect.right) / 2;
    sample.y = (rect.top + rect.bottom) / 2;
    sample.time = 1000;
    // Refers to the instance made by Start, so it must not be used after a Stop.
    const ZVStateMachine& machine = *ZVStateMachine::GetInstance();
    // The two touches to be ignored come first, while the pen is up, so IsPenDown staying false
    // shows that they were dropped. The same sample with source 0 and type 0 then puts the pen
    // down, and type 2 lifts it.
    engine->Touch(1, 0, sample);
    EXPECT_FALSE(machine.IsPenDown()) << "the choice list's touch";
    engine->Touch(0, 3, sample);
    EXPECT_FALSE(machine.IsPenDown()) << "an unknown type";
    engine->Touch(0, 0, sample);
    EXPECT_TRUE(machine.IsPenDown());
    sample.time = 1050;
    engine->Touch(0, 2, sample);
    EXPECT_FALSE(machine.IsPenDown());
    // Lets whatever the touch has queued run while the engine still exists, before TearDown stops
    // it.
    zorvo::SpinPastPostedEvents();
}

TEST_F(EngineTest, SettingsOfTheRunningEngine) {
    ASSERT_EQ(engine->Start(context.Get()), IZvEngine::kStarted);
    EXPECT_EQ(engine->GetSetting(3), 0);
    EXPECT_EQ(engine->GetSetting(1), 1) << "boolean 43, true unless the configuration says no";
    EXPECT_EQ(engine->GetLanguageCapabilities() & 4, 4) << "English is space-delimited";
    EXPECT_EQ(engine->GetLanguageName().GetLength() > 0, true);
    EXPECT_TRUE(engine->GetResource());
    EXPECT_EQ(engine->GetResource().Get(), engine->GetResource().Get()) << "made once";
}

// While the UI is torn down the controls still ask: a stopped facade answers empty and posts
// nothing.
TEST_F(EngineTest, AStoppedFacadeAnswersEmpty) {
    ASSERT_EQ(engine->Start(context.Get()), IZvEngine::kStarted);
    engine->Stop();
    // Show must not bring an engine back, so the instance is checked right away, before any of the
    // queries.
    engine->Show();
    EXPECT_FALSE(HasEngineInstance());
    // Kind 1 answers 1 on a running engine, so the 0 expected here comes from the stop and not
    // from the setting itself.
    for (int kind : {0, 1, 2}) {
        EXPECT_EQ(engine->GetSetting(kind), 0) << kind;
    }
    EXPECT_EQ(engine->GetLanguageCapabilities(), 0);
    EXPECT_EQ(engine->ScaleX(10), 0);
    EXPECT_EQ(engine->ScaleY(10), 0);
    EXPECT_EQ(engine->GetShiftState(), 0);
    EXPECT_EQ(engine->GetKeyboardType(), 0);
    EXPECT_EQ(engine->GetKeyUnitSize(), QSize(0, 0));
    EXPECT_EQ(engine->GetKeySizeHint(), QSize(0, 0));
    EXPECT_EQ(engine->KeyAt(QPoint(10, 10)), IZvKeyboard::kNoKey);
    EXPECT_TRUE(engine->GetKeyRect(0).IsEmpty());
    // These calls have no engine to go to. The final check shows that none of them made a new one
    // on the way.
    engine->Touch(0, 0, ZvTouchInfo());
    engine->SetVisible(true);
    engine->Reset();
    EXPECT_FALSE(HasEngineInstance());
}

// The language list holds its engine: a stopped facade answers an empty one and keeps none, so
// releasing the facade still deletes it.
TEST_F(EngineTest, AStoppedFacadeKeepsNoLanguageList) {
    int deaths = 0;
    RefPtr<RecordingEngine> stopped = new RecordingEngine(&deaths);
    ASSERT_EQ(stopped->Start(context.Get()), IZvEngine::kStarted);
    // Asking while the engine runs makes the facade hold a real list of one language, so Stop has
    // something to let go of.
    EXPECT_EQ(stopped->GetLanguages()->GetCount(), 1);
    stopped->Stop();
    // Asked twice, so a list kept from the first answer would be there in the second round. Each
    // reference ends with its round and leaves nothing holding the engine.
    for (int round = 0; round < 2; ++round) {
        const ZvFaceRef<IZvLang> list = stopped->GetLanguages();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->GetCount(), 0);
        EXPECT_EQ(list->GetCurrentIndex(), 0);
    }
    // A locale change on a stopped facade must not make it keep a list either. The list holds the
    // engine, so a list kept by the facade would close a circle and Release would leave deaths at
    // 0.
    stopped->SetLocale("zh", "HK");
    stopped.Release();
    EXPECT_EQ(deaths, 1);
}

// The editor, choice and user-database faces over the real engine: the events they post, in
// order, as the state machine receives them.
const std::set<int> kFaceEvents = {
    kEventResetEditor,       kEventCommitAndClear, kEventAutoSpaceOnce, kEventEditorFocus,
    kEventEditorTextChanged, kEventKeyboardLayer,  kEventReportSession, kEventEditorRefresh,
    kEventAddWordQuiet,      kEventChoiceAction,
};

// Starts the engine before each test and logs the events the faces post together with the host
// editor's own calls, so exact sequences can be compared.
class EngineFacesOverTheEngineTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip in the base SetUp returns only from that function. Without this check Start would
        // be called on a facade that was never made.
        if (IsSkipped()) {
            return;
        }
        ASSERT_EQ(engine->Start(context.Get()), IZvEngine::kStarted);
        editor = new zorvo::test::StringEditor();
        // The editor writes its own calls, such as GetContentType, into the same log, which shows
        // where they fall between the posted events.
        editor->log = &log;
        // Attached after Start, which creates the state machine. Events outside kFaceEvents are
        // left out, so unrelated ones do not disturb the exact comparisons.
        StateMachineAccess::SetEventObserver([this](int id, int value, void*) {
            if (kFaceEvents.count(id) != 0) {
                log.push_back("event " + std::to_string(id) + " " + std::to_string(value));
            }
        });
    }

    // Declared before editor, which keeps a pointer to it, so the log is still there when the
    // fixture drops its reference to the editor.
    Log log;
    RefPtr<zorvo::test::StringEditor> editor;
};

TEST_F(EngineFacesOverTheEngineTest, EditorCallsPostTheirEvents) {
    context->editor = editor.Get();
    // Each row holds a call and the complete log it must leave, written as event id and value.
    // RefreshInput posts 157 and 158 first, then asks the editor for its content type and posts
    // 156 with the matching keyboard, 0 here.
    const struct {
        const char* name;
        std::function<void(IZvEditorContext&)> call;
        Log events;
    } rows[] = {
        {"RefreshInput reports, refreshes, then follows the field",
         [](IZvEditorContext& e) { e.RefreshInput(); },
         {"event 157 0", "event 158 0", "GetContentType", "event 156 0"}},
        {"ResetInput", [](IZvEditorContext& e) { e.ResetInput(); }, {"event 122 0"}},
        {"CommitInput", [](IZvEditorContext& e) { e.CommitInput(); }, {"event 125 0"}},
        {"SetEditorFlag", [](IZvEditorContext& e) { e.SetEditorFlag(); }, {"event 126 0"}},
        {"OnEditorUpdate", [](IZvEditorContext& e) { e.OnEditorUpdate(); }, {"event 153 0"}},
        {"OnEditorActivate", [](IZvEditorContext& e) { e.OnEditorActivate(); }, {"event 152 1"}},
    };
    const ZvFaceRef<IZvEditorContext> face = engine->GetEditorContext();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        log.clear();
        row.call(*face);
        EXPECT_EQ(log, row.events);
    }
}

TEST_F(EngineFacesOverTheEngineTest, TheKeyboardFollowsTheFieldKind) {
    // Kinds 3 and 4 lead to keyboard 1 and the other listed kinds to 0, so the step from 4 to 5
    // also covers the way back.
    const struct {
        int kind;
        int keyboard;
    } rows[] = {{0, 0}, {1, 0}, {3, 1}, {4, 1}, {5, 0}, {6, 0}};
    context->editor = editor.Get();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        editor->contentType = row.kind;
        log.clear();
        engine->SyncKeyboardTypeWithEditor();
        // The first entry is the editor's GetContentType, the second the posted event. Kinds 0 and
        // 1 both give keyboard 0, and the event must still come both times.
        ASSERT_EQ(log.size(), 2U);
        EXPECT_EQ(log[1], "event 156 " + std::to_string(row.keyboard)) << "set on every call";
    }
    context->editor = nullptr;
    log.clear();
    engine->SyncKeyboardTypeWithEditor();
    EXPECT_EQ(log, Log{}) << "without a host editor nothing is posted";
}

TEST_F(EngineFacesOverTheEngineTest, NoComposingWordGivesNoSelection) {
    context->editor = editor.Get();
    // Starts with values other than the expected ones, so the comparison shows that GetSelection
    // overwrites the whole range when there is no composing word.
    ZvTextRange range{0, 7, 7};
    engine->GetEditorContext()->GetSelection(range);
    EXPECT_EQ(range, (ZvTextRange{-1, 0, 0}));
}

TEST_F(EngineFacesOverTheEngineTest, AnInactiveChoiceListTakesNoChoice) {
    // Nothing has been typed, so there is no choice to take. Low ids, a higher one and a negative
    // one must all be ignored without posting any of the face events.
    for (int id : {0, 1, 5, -1}) {
        SCOPED_TRACE(id);
        log.clear();
        engine->GetChoiceContext()->SelectChoiceItem(id);
        engine->GetChoiceContext()->LongPressChoiceItem(id);
        engine->GetChoiceContext()->SelectPreEditWord(id);
        engine->GetChoiceContext()->ReservedChoice(id);
        EXPECT_EQ(log, Log{});
    }
}

TEST_F(EngineFacesOverTheEngineTest, AddWordAnswersWhetherItPosted) {
    EXPECT_EQ(engine->GetUserDatabase()->AddWord(Str(L"zorvoish")), 1);
    EXPECT_EQ(log, Log{"event 166 2"});
    // The observer is removed while the state machine still exists. After the stop AddWord has
    // nowhere to post and must answer 0 instead of 1.
    StopObserving();
    engine->Stop();
    EXPECT_EQ(engine->GetUserDatabase()->AddWord(Str(L"zorvoish")), 0) << "nothing was posted";
}

TEST_F(EngineFacesOverTheEngineTest, TheUserDatabaseLivesInTheUserFolder) {
    const QString path = engine->GetUserDatabasePath();
    EXPECT_EQ(QFileInfo(path).fileName(), "UserData.udb");
    EXPECT_EQ(QFileInfo(path).absolutePath(),
              QFileInfo(QString::fromStdString(temp.File("user"))).absoluteFilePath());
    // Reopening makes the file again when it went away.
    ASSERT_TRUE(!QFileInfo::exists(path) || QFile::remove(path));
    // The file is certainly absent at this point, whether or not the start had made it, so finding
    // it afterwards is the work of ReloadUserDatabase.
    engine->GetUserDatabase()->ReloadUserDatabase();
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(EngineFacesOverTheEngineTest, TheGeneratedEnglishIsSpaceDelimitedAndNotCjk) {
    // 12 is 8 + 4, where 4 is the space-delimited bit that SettingsOfTheRunningEngine tests on its
    // own; comparing the whole value also rules out any further bit.
    EXPECT_EQ(engine->GetLanguageCapabilities(), 12);
}

}  // namespace
