/*
 * Calls the engine's free bridge functions and checks what reaches the installed application
 * context: folders, message boxes, tips, fonts, redraws, timers and state-machine events. The
 * fixture installs a fresh TestBridgeContext and tears it down afterwards, so a call travels from
 * the global function through the one installed context to recorders such as Dialogs(), Tips() and
 * Surface(). The installed context is process-wide state, so a test that sets one has to clear it
 * again before the next test runs. The tests outside the fixture cover the reference counting of
 * that slot and the answers given while it is empty.
 */
#include <gtest/gtest.h>

#include <QRect>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/Bridge.h"
#include "support/FakeResets.h"
#include "support/TempDir.h"
#include "support/Utf8.h"
#include "support/fakes/FakeEngineServices.h"
#include "support/ui/EventLoop.h"
#include "support/ui/TestBridgeContext.h"
#include "ui/config/Config.h"
#include "ui/engine/BridgeContextRef.h"
#include "ui/runtime/MessageSink.h"

namespace {

using zorvo::test::RecordingDialogState;
using zorvo::test::TestBridgeContext;

// A context that reports its deletion.
class CountedContext : public TestBridgeContext {
public:
    // The counter is borrowed and written in the destructor, so it must outlive the last reference
    // to the context, the bridge's own included.
    explicit CountedContext(int* deaths) : deaths(deaths) {}
    ~CountedContext() override { ++*deaths; }

private:
    int* deaths;
};

class BridgeTest : public testing::Test {
protected:
    BridgeTest() : context(new TestBridgeContext()) { context->Install(); }
    ~BridgeTest() override { context->TearDown(); }

    std::vector<std::string> DialogFunctions() const {
        std::vector<std::string> names;
        for (const RecordingDialogState::Call& call : context->Dialogs().Calls()) {
            names.push_back(call.function);
        }
        return names;
    }

    // Declared before context, so it is constructed first and destroyed last; the fakes are in
    // place while the constructor installs the context and the destructor tears it down.
    FakeBridgeScope fakes;
    RefPtr<TestBridgeContext> context;
};

TEST(BridgeContextTest, TheContextIsHeldOnceAndDeletedByTheLastRelease) {
    int deaths = 0;
    {
        RefPtr<TestBridgeContext> context = new CountedContext(&deaths);
        SetAppContext(context);
        SetAppContext(context);  // already set: still one reference of the bridge
        EXPECT_TRUE(IsAppContextSet());
        EXPECT_EQ(GetAppContext().Get(), context.Get());
        // Drops the bridge's single reference. Had the second SetAppContext counted again, one
        // reference would be left over and deaths would still be 0 after the block.
        ReleaseAppContext();
        EXPECT_FALSE(IsAppContextSet());
        EXPECT_EQ(deaths, 0) << "the test still holds it";
    }
    EXPECT_EQ(deaths, 1);

    RefPtr<TestBridgeContext> first = new CountedContext(&deaths);
    SetAppContext(first);
    // Gives up the test's reference, so only the bridge's remains and deaths stays at the 1 left
    // by the block above.
    first.Release();
    EXPECT_EQ(deaths, 1) << "the bridge holds the first";
    RefPtr<TestBridgeContext> second = new TestBridgeContext();
    // The slot held the last reference to the first context, so storing another takes deaths from
    // 1 to 2. The second is a plain TestBridgeContext and leaves the counter alone.
    SetAppContext(second);
    EXPECT_EQ(deaths, 2) << "replacing it dropped the last reference";
    ReleaseAppContext();
    ReleaseAppContext();  // none set: only clears
    EXPECT_FALSE(IsAppContextSet());
    EXPECT_FALSE(GetAppContext());
}

TEST_F(BridgeTest, FoldersEndInASlashAndFollowAReloadOfTheConfiguration) {
    EXPECT_EQ(Utf8Of(GetUserDirectory()), context->UserFolder());
    EXPECT_EQ(Utf8Of(GetDataDirPrefix()), context->DataFolder());
    EXPECT_EQ(context->UserFolder().back(), '/');

    // The file moves the user folder; the watcher's report reloads it and tells the bridge.
    TempDir elsewhere;
    const RefPtr<ZvConfig> config = context->GetConfig();
    // The checks below run without turning the event loop, so the reload has to finish inside
    // OnFileChanged.
    config->SetFileWaitInterval(0);
    // Both folders are written without a trailing slash, and the getters must add it:
    // "<elsewhere>/share" comes back as "<elsewhere>/share/".
    TempDir::WriteAt(
        config->GetConfigFilePath().toStdString(),
        "dir.user=" + elsewhere.Path() + "\ndatadir.prefix=" + elsewhere.Path() + "/share\n");
    config->OnFileChanged(config->GetConfigFilePath());
    EXPECT_EQ(Utf8Of(GetUserDirectory()), elsewhere.Path() + "/");
    EXPECT_EQ(Utf8Of(GetDataDirPrefix()), elsewhere.Path() + "/share/");
    // The reload has to reach the engine-file settings as well as the folder getters, so a file is
    // opened in the new folder and the settings' data folder is compared afterwards.
    EngineFile* file = OpenEngineFile(Str((elsewhere.Path() + "/settings.ini").c_str()),
                                      kEngineFileReadWrite, true, false);
    ASSERT_NE(file, nullptr);
    CloseEngineFile(file);
    EXPECT_EQ(zorvo::GetEngineFileSettings().folders.UserDataFolder(),
              QString::fromStdString(elsewhere.Path() + "/data/"));
}

TEST_F(BridgeTest, MessagesDialogsAndTipsReachTheContext) {
    ShowEngineMessage(Str(L"Saved."));
    ShowEngineDialog(Str(L"Words"), Str(L"Delete it?"), 4);
    ShowSettingsDialog();
    ShowHelpTip(Str(L"Trace a word"));  // HTML tips are off by default
    context->GetConfig()->SetValue("tip.html.enable", "true");
    ShowHelpTip(Str(L"Trace a word"));
    // Five calls leave four records, because the first help tip came while tip.html.enable was
    // still off. The changed setting takes effect for the next tip without reinstalling the
    // context.
    const std::vector<RecordingDialogState::Call> calls = context->Dialogs().Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].function, "ShowOkBox");
    // ShowEngineMessage takes only a text, so the title is supplied on the way to the box.
    // ShowEngineDialog passes its own title, and its last argument, 4, selects the yes/no box.
    EXPECT_EQ(calls[0].texts, (std::vector<std::string>{"Zorvo", "Saved."}));
    EXPECT_EQ(calls[0].deferred, 0);
    EXPECT_EQ(calls[1].function, "ShowYesNoBox");
    EXPECT_EQ(calls[1].texts, (std::vector<std::string>{"Words", "Delete it?"}));
    EXPECT_EQ(calls[2].function, "ShowSettingsDialog");
    EXPECT_EQ(calls[2].deferred, 0);
    EXPECT_EQ(calls[3].function, "ShowTip");
    EXPECT_EQ(calls[3].deferred, 1);

    EXPECT_FALSE(IsDialogOpen());
    context->Dialogs().SetDialogShown(true);
    EXPECT_TRUE(IsDialogOpen());

    // A banner tip hides after the short delay.
    ShowEngineTip(Str(L"banner"), 1);
    ShowEngineTip(Str(L"plain"), 0);
    // The second argument is not recorded as it was passed: 1 arrives as kind 2 and 0 as kind 1.
    const std::vector<TestBridgeContext::Tip> tips = context->Tips();
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_EQ(tips[0].text, "banner");
    EXPECT_EQ(tips[0].kind, 2);
    EXPECT_EQ(tips[1].kind, 1);
}

TEST_F(BridgeTest, KeyboardAreaFontsAndSurfaces) {
    struct Case {
        const char* name;
        QRect rect;
        int width;
        int height;
    };
    const Case cases[] = {
        {"a keyboard area", QRect(0, 480, 480, 320), 480, 320},
        {"empty", QRect(), 0, 0},
        {"no height", QRect(0, 0, 480, 0), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context->SetScreenRect(c.rect);
        // The start values of -1 show that both outputs are written even for an empty area. In the
        // last case the width is 480 but the height is 0, and both must come back as 0.
        int width = -1;
        int height = -1;
        GetKeyboardAreaSize(width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }

    // DroidSans-Bold and droidsans are both accepted, so neither the style suffix nor the letter
    // case decides the match.
    EXPECT_TRUE(LoadEngineFont(Str(L"DroidSans-Bold"))) << "the default family loads nothing";
    EXPECT_TRUE(UnloadEngineFont(Str(L"droidsans")));
    EXPECT_FALSE(LoadEngineFont(Str(L"NoSuchFont")));
    EXPECT_FALSE(UnloadEngineFont(Str(L"NoSuchFont")));

    RefreshControl(0);  // on the UI thread: at once
    UpdateControl(1);
    RefreshControl(7);  // names no surface
    EXPECT_EQ(context->Surface(0).invalidations, 1);
    EXPECT_EQ(context->Surface(1).invalidations, 1);
    EXPECT_FALSE(IsChoiceListVisible()) << "no choice-list control";
}

TEST_F(BridgeTest, EngineTimersRunOnTheContextsTimerManager) {
    FakeBridge::SetOSPresent(true);
    FakeBridge::StartStateMachine();
    StartEngineTimer(2, 0);
    StartEngineTimer(6, 0);
    // Killed before the event loop has turned, so timer 6 must not expire although its delay is 0.
    KillEngineTimer(6);
    ASSERT_TRUE(zorvo::SpinUntil([] { return !FakeBridge::TimerExpiries().empty(); }));
    // The first expiry alone does not prove that timer 6 is gone, so the loop also runs past the
    // timers already due before the list is compared.
    ASSERT_TRUE(zorvo::SpinPastDueTimers());
    EXPECT_EQ(FakeBridge::TimerExpiries(), std::vector<int>{2});
    FakeBridge::StopStateMachine();
}

TEST_F(BridgeTest, EventsOnTheUiThreadAreHandledAtOnceAndDroppedAfterShutdown) {
    FakeBridge::StartStateMachine();
    DeliverSMUIEvent(131, 5, nullptr);
    ASSERT_EQ(FakeBridge::HandledEvents().size(), 1u);
    EXPECT_EQ(FakeBridge::HandledEvents()[0].value, 5);
    context->GetMessageSink()->Shutdown();
    DeliverSMUIEvent(131, 6, nullptr);
    // Turns the loop before counting, so an event that was posted instead of dropped would show up
    // as a second one.
    ASSERT_TRUE(zorvo::SpinPastPostedEvents());
    EXPECT_EQ(FakeBridge::HandledEvents().size(), 1u);
    FakeBridge::StopStateMachine();
}

TEST(BridgeWithoutContextTest, EveryCallIsHarmless) {
    FakeBridgeScope fakes;
    // A context left in the process-wide slot would answer the calls below, so its absence is
    // asserted first.
    ASSERT_FALSE(IsAppContextSet());
    EXPECT_EQ(GetUserDirectory().GetLength(), 0);
    EXPECT_EQ(GetDataDirPrefix().GetLength(), 0);
    TempDir temp;
    const Str name(temp.File("made.bin").c_str());
    EXPECT_EQ(OpenEngineFile(name, kEngineFileReadWrite, true, false), nullptr);
    EXPECT_FALSE(std::filesystem::exists(temp.File("made.bin"))) << "nothing written";
    TempDir::WriteAt(temp.File("kept.bin"), "k");
    // The file is on disk, yet the move fails and the existence query answers false: without a
    // context these functions report failure whatever the disk holds.
    EXPECT_FALSE(MoveEngineFileAside(Str(temp.File("kept.bin").c_str()),
                                     Str(temp.File("aside.bin").c_str())));
    EXPECT_FALSE(EngineFileExists(Str(temp.File("kept.bin").c_str())));
    DeliverSMUIEvent(131, 0, nullptr);
    StartEngineTimer(1, 10);
    KillEngineTimer(1);
    ShowEngineMessage(Str(L"lost"));
    ShowEngineDialog(Str(L"t"), Str(L"x"), 1);
    ShowEngineTip(Str(L"tip"), 1);
    ShowHelpTip(Str(L"tip"));
    ShowSettingsDialog();
    RefreshControl(0);
    EXPECT_FALSE(IsDialogOpen());
    EXPECT_FALSE(LoadEngineFont(Str(L"Other")));
    int width = -1;
    int height = -1;
    GetKeyboardAreaSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(WriteEngineLog(3, L"tag", L"%d", 1), 3);
}

}  // namespace
