/*
 * Follows the context from Init to Shutdown: which services a start makes with the UI on or off,
 * what a failed start leaves, and in which order the tear-down takes things apart. Context and
 * scripted engine write to one log, from which the tests read that order. Deferred calls run on a
 * later event-loop pass or, if still waiting, within the tear-down. An initialised context is also
 * held by a global pointer that Shutdown clears, so it can outlive the fixture's own reference.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/FakeResets.h"
#include "support/GeneratedData.h"
#include "support/TempDir.h"
#include "support/ui/EventLoop.h"
#include "support/ui/TestAppContext.h"
#include "ui/config/Config.h"
#include "ui/engine/BridgeContextRef.h"
#include "ui/effects/IdleEffect.h"
#include "ui/effects/WarnEffect.h"
#include "ui/files/FileWatcher.h"
#include "ui/files/PathResolver.h"
#include "ui/graphics/FontLoader.h"
#include "ui/panel/GestureRecognizers.h"
#include "ui/runtime/Dispatch.h"
#include "ui/runtime/MessageSink.h"
#include "ui/runtime/TimerManager.h"
#include "ui/tracers/PathTracerManager.h"

namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::ElementsAreArray;
using zorvo::test::ScriptedEngine;
using zorvo::test::TestAppContext;

// A deferred call that runs a function.
RefPtr<DispatchArg0<void>> Call(std::function<void()> run) {
    struct Run : DispatchArg0<void> {
        explicit Run(std::function<void()> run) : run(std::move(run)) {}
        void Invoke() override { run(); }
        // The copy shares whatever the function captured by reference, so a test's locals have to
        // live until the call has run or been dropped.
        RefPtr<DispatchArg0<void>> Clone() const override { return new Run(run); }
        std::function<void()> run;
    };
    return new Run(std::move(run));
}

// Everything initialisation makes is gone.
void ExpectTornDown(TestAppContext& context) {
    // The configuration and the file watcher are not checked here, because both stay with the
    // context after a shut-down.
    EXPECT_FALSE(context.GetEngine());
    EXPECT_FALSE(context.GetMessageSink());
    EXPECT_FALSE(context.GetTimerManager());
    EXPECT_FALSE(context.GetDialogState());
    EXPECT_FALSE(context.GetAppFeedback());
    EXPECT_FALSE(context.GetFontLoader());
    EXPECT_FALSE(context.GetLayoutContext());
    EXPECT_FALSE(context.GetPathTracerManager());
    EXPECT_FALSE(context.GetPathResolver());
    EXPECT_FALSE(ZvAppContext::HasAppContext());
    EXPECT_EQ(context.GetDeferredCount(), 0);
    EXPECT_FALSE(context.HasDeferredTimer());
}

// A context on temporary folders with a factory copy and a scripted engine.
class AppContextLifecycleTest : public testing::Test {
protected:
    void SetUp() override {
        context = new TestAppContext();
        context->WriteFactoryCopy();
        // startResult is read when the factory runs, not when it is set up, so a test can still
        // change it before Init.
        context->engineFactory = [this] {
            return ZvFaceRef<IZvEngine>(new ScriptedEngine(startResult, &context->log));
        };
    }
    void TearDown() override {
        if (context) {
            context->Shutdown();
        }
    }

    int startResult = IZvEngine::kStarted;
    RefPtr<TestAppContext> context;
};

TEST_F(AppContextLifecycleTest, WithTheUiOffTheServicesAreMadeWithoutSurfaces) {
    // The gesture types are shared beyond one context and an earlier test may have registered
    // them, so the test compares with the value before Init instead of with zero.
    const ZvGestureTypes gesturesBefore = GetGestureTypes();
    ASSERT_EQ(context->Init(false), 0);
    EXPECT_FALSE(context->IsUiOn());
    EXPECT_TRUE(context->GetEngine());
    EXPECT_TRUE(context->GetMessageSink());
    EXPECT_TRUE(context->GetTimerManager());
    EXPECT_TRUE(context->GetFontLoader());
    EXPECT_TRUE(context->GetPathResolver());
    EXPECT_FALSE(context->GetDialogState()) << "the dialogs are the platform's";
    ASSERT_TRUE(context->GetPathTracerManager());
    EXPECT_EQ(context->GetPathTracerManager()->GetTracerNames(),
              QStringList({"line", "pline", "stars", "circles", "squares"}));
    EXPECT_EQ(context->traceSurfacesMade, 0);
    EXPECT_EQ(context->GetKeyboardPanelItem(), nullptr);
    EXPECT_FALSE(FindEngineSurface(*context, 0));
    EXPECT_FALSE(context->GetKeyboardSurface(true)) << "the controls come with the keyboard panel";
    EXPECT_FALSE(context->GetChoiceListControl());
    EXPECT_EQ(GetGestureTypes().pan, gesturesBefore.pan) << "no recognizer registered";
    EXPECT_TRUE(ZvAppContext::HasAppContext());
    EXPECT_EQ(GetAppContext().Get(), static_cast<IZvBridgeContext*>(context.Get()));
    EXPECT_EQ(context->GetImageFolder(), QString::fromStdString(context->DataFolder() + "images"));
    EXPECT_EQ(context->GetEngine()->GetKeyboard().Get() != nullptr, true);
    EXPECT_EQ(static_cast<ZvEngine*>(context->GetEngine().Get())->GetKeyboardObserverCount(), 1);
}

TEST_F(AppContextLifecycleTest, WithTheUiOnTheTraceSurfaceIsAskedFor) {
    ASSERT_EQ(context->Init(true), 0);
    EXPECT_TRUE(context->IsUiOn());
    EXPECT_EQ(context->traceSurfacesMade, 1);
    EXPECT_NE(GetGestureTypes().swipe, Qt::GestureType(0));
}

TEST_F(AppContextLifecycleTest, ANullLayoutContextGetsTheDesktopOne) {
    ASSERT_EQ(context->Init(false), 0);
    // The cast gives null both for a missing layout context and for one of another class, so this
    // one check covers both.
    EXPECT_NE(dynamic_cast<ZvLayoutContextDesktop*>(context->GetLayoutContext().Get()), nullptr);
}

TEST_F(AppContextLifecycleTest, AFailingEngineLeavesNothing) {
    startResult = IZvEngine::kNoEngine;
    EXPECT_EQ(context->Init(false), IZvEngine::kNoEngine);
    ExpectTornDown(*context);
    EXPECT_TRUE(context->GetConfig()) << "the configuration stays loaded";
    // Only the first entry is compared, since the steps that undo the failed start may write more
    // after it.
    EXPECT_EQ(context->log.front(), "engine start 1");
}

TEST_F(AppContextLifecycleTest, AFailedLoadMakesNothing) {
    // Removes the factory copy that SetUp wrote. Init then stops at the load, before an engine is
    // asked for, and returns the load's own error code.
    fs::remove(context->DataFolder() + "ZorvoConfig.ini");
    EXPECT_EQ(context->Init(false), ZvConfig::kNoFile);
    ExpectTornDown(*context);
    EXPECT_TRUE(context->log.empty()) << "no engine, no tear-down";
}

TEST_F(AppContextLifecycleTest, TheTearDownStopsTheEngineBeforeItsChannels) {
    ASSERT_EQ(context->Init(false), 0);
    context->log.clear();
    bool ranWithEngine = false;
    // The event loop is never run here, so the call is still waiting when Shutdown begins and the
    // tear-down has to run it itself, while the engine and an open message sink are still there.
    context->PostDeferred(Call([&] {
        ranWithEngine = context->GetEngine() && context->GetMessageSink() &&
                        !context->GetMessageSink()->IsShutDown();
        context->log.push_back("deferred call");
    }));
    context->Shutdown();
    EXPECT_TRUE(ranWithEngine);
    // The numbered entries are the steps of the tear-down; the other two come from the posted call
    // and the engine. The call runs before step 7 is logged and the engine stops after it, so a
    // waiting call can still use the engine. Timers, message sink and global pointer go last.
    EXPECT_THAT(context->log,
                ElementsAreArray({"1 tear-down hook", "2 file watcher", "3 bubbles",
                                  "4 path tracers", "5 trace surface", "6 dialog state",
                                  "deferred call", "7 deferred calls", "engine stop", "8 engine",
                                  "9 choice list", "10 warn effect", "11 keyboard panel",
                                  "12 services", "13 timers", "14 message sink",
                                  "15 global context"}));
    ExpectTornDown(*context);
    EXPECT_TRUE(context->GetFileWatcher()) << "the watcher itself stays";
    EXPECT_FALSE(context->GetFileWatcher()->IsWatching(context->GetConfig()->GetConfigFilePath()));
}

TEST_F(AppContextLifecycleTest, ShutdownTwiceRunsTheTearDownOnEmptyMembers) {
    ASSERT_EQ(context->Init(false), 0);
    context->Shutdown();
    context->log.clear();
    context->Shutdown();
    // All fifteen numbered steps are logged even with nothing left to undo. No engine stop is
    // among them, because the first shut-down has already let the engine go.
    EXPECT_EQ(context->log.size(), 15u);
    EXPECT_EQ(std::count(context->log.begin(), context->log.end(), "engine stop"), 0);
    ExpectTornDown(*context);
}

TEST_F(AppContextLifecycleTest, AShutdownInsideTheTearDownDoesNothing) {
    ASSERT_EQ(context->Init(false), 0);
    bool postedRan = false;
    // This call runs in the middle of the outer tear-down. The inner Shutdown returns without
    // effect, and the flag stays set until the outer one has finished.
    context->PostDeferred(Call([&] {
        context->Shutdown();
        EXPECT_TRUE(context->IsShuttingDown());
        context->PostDeferred(Call([&] { postedRan = true; }));
    }));
    context->Shutdown();
    EXPECT_FALSE(context->IsShuttingDown());
    // Gives a timer left behind the chance to fire; without this, a call that is merely late would
    // look like one that was dropped.
    zorvo::SpinPastDueTimers();
    EXPECT_FALSE(postedRan) << "calls posted during the tear-down are dropped";
    // The last step is logged once, so the inner call did not start a tear-down of its own.
    EXPECT_EQ(std::count(context->log.begin(), context->log.end(), "15 global context"), 1);
    ExpectTornDown(*context);
}

TEST_F(AppContextLifecycleTest, AShutdownWithOnlyTheGlobalReferenceEndsTheContext) {
    bool destroyed = false;
    context->destroyed = &destroyed;
    ASSERT_EQ(context->Init(false), 0);
    TestAppContext* raw = context.Get();
    // Leaves the fixture's pointer empty, so TearDown skips the context. The raw pointer stays
    // usable only as long as the global one holds the object.
    context.Release();
    ASSERT_FALSE(destroyed) << "the global context pointer holds it";
    raw->Shutdown();
    // Shutdown gave up the last reference, so the object is gone once it returns and raw must not
    // be used again.
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(ZvAppContext::HasAppContext());
}

TEST_F(AppContextLifecycleTest, DeferredCallsRunInPostingOrderOnALaterPass) {
    ASSERT_EQ(context->Init(false), 0);
    std::vector<std::string> ran;
    context->PostDeferred(Call([&] {
        ran.push_back("first");
        // Posted while the first call runs and so before the second has had its turn, yet it comes
        // last: a pass runs only the calls that were waiting when it began.
        context->PostDeferred(Call([&] { ran.push_back("posted by the pass"); }));
    }));
    context->PostDeferred(Call([&] { ran.push_back("second"); }));
    EXPECT_TRUE(ran.empty()) << "never inside the post";
    EXPECT_EQ(context->GetDeferredCount(), 2);
    EXPECT_TRUE(context->HasDeferredTimer()) << "one timer for both";
    ASSERT_TRUE(zorvo::SpinUntil([&] { return ran.size() >= 2; }));
    EXPECT_EQ(ran[0], "first");
    EXPECT_EQ(ran[1], "second");
    ASSERT_TRUE(zorvo::SpinUntil([&] { return ran.size() >= 3; }))
        << "a call posted by a pass runs in the next one";
    EXPECT_EQ(ran.back(), "posted by the pass");
    EXPECT_FALSE(context->HasDeferredTimer());
}

TEST_F(AppContextLifecycleTest, ADeferredPassKeepsTheContextAlive) {
    bool destroyed = false;
    context->destroyed = &destroyed;
    ASSERT_EQ(context->Init(false), 0);
    bool ran = false;
    context->PostDeferred(Call([&] { ran = true; }));
    TestAppContext* raw = context.Get();
    context.Release();
    ASSERT_TRUE(zorvo::SpinUntil([&] { return ran; }));
    // The test holds no reference any more, but the context is still there after the pass. Only
    // the shut-down, which clears the global pointer, ends it.
    EXPECT_FALSE(destroyed);
    raw->Shutdown();
    EXPECT_TRUE(destroyed);
}

TEST_F(AppContextLifecycleTest, ASecondInitialisationSkipsTheLoad) {
    ASSERT_EQ(context->Init(false), 0);
    const RefPtr<ZvConfig> config = context->GetConfig();
    context->Shutdown();
    // Deleting the file is the probe: a load would put it back from the factory copy, so its
    // absence after the second Init shows that the store in memory was used.
    fs::remove(config->GetConfigFilePath().toStdString());
    ASSERT_EQ(context->Init(true), 0);
    EXPECT_EQ(context->GetConfig(), config) << "the same store";
    EXPECT_FALSE(fs::exists(config->GetConfigFilePath().toStdString())) << "nothing loaded again";
    EXPECT_TRUE(context->GetEngine());
    EXPECT_TRUE(context->GetPathResolver());
}

TEST_F(AppContextLifecycleTest, AfterTheShutdownTheConfigurationTellsNobody) {
    ASSERT_EQ(context->Init(false), 0);
    const RefPtr<ZvConfig> config = context->GetConfig();
    // The context's own copy of the limit shows whether it was told: 7 arrives while it observes,
    // and the 9 set after the shut-down must leave that 7 in place.
    config->SetValue("choice.max.items", "7");
    config->NotifyObservers(true);
    EXPECT_EQ(context->GetMaxChoiceItems(), 7) << "an observer while initialised";
    context->Shutdown();
    config->SetValue("choice.max.items", "9");
    config->NotifyObservers(true);
    EXPECT_EQ(context->GetMaxChoiceItems(), 7);
}

// The real engine on the generated data, with the UI off, as the settings page starts it.
TEST(AppContextEngineTest, StartsTheEngineOnTheGeneratedDataWithoutUi) {
    ZORVO_SKIP_WITHOUT_GENERATED_DATA();
    FakeBridgeScope fakes;
    TempDir temp;
    // Declared after the fakes and the temporary folder, so it is destroyed before them. The user
    // folder lies in the temporary one, which keeps the file written at the start out of the
    // generated data.
    RefPtr<TestAppContext> context = new TestAppContext(zorvo::test::GeneratedDataDir(),
                                                        temp.File("user"));
    ASSERT_EQ(context->Init(false), 0);
    ASSERT_TRUE(context->GetEngine());
    EXPECT_TRUE(context->GetEngine()->IsStarted());
    // How many languages there are depends on the generated data, so the test asks only for one or
    // more.
    EXPECT_GE(context->GetEngine()->GetLanguages()->GetCount(), 1);
    EXPECT_TRUE(fs::exists(temp.File("user/ZorvoConfig.ini")));
    context->Shutdown();
    ExpectTornDown(*context);
}

}  // namespace
