/*
 * Calls the bridge from a worker thread and checks which work is done at once and which waits for
 * the UI thread's event loop. Getters answer a worker with defaults, while keys, UI actions and
 * warnings are posted and run when the test turns the loop. The tests join the worker first, so
 * its calls are finished but still queued when the test checks that nothing has run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "runtime/Bridge.h"
#include "support/FakeResets.h"
#include "support/ui/EventLoop.h"
#include "support/ui/RecordingIme.h"
#include "support/ui/StringEditor.h"
#include "support/ui/TestBridgeContext.h"
#include "ui/runtime/MessageSink.h"

namespace {

using zorvo::SpinPastPostedEvents;
using zorvo::SpinUntil;
using zorvo::test::RecordingFeedback;
using zorvo::test::StringEditor;
using zorvo::test::TestBridgeContext;
using Log = std::vector<std::string>;

// The engine's worker threads call the editor functions too: the ones that may run there stay
// off the editor, the rest move onto the UI thread.
class BridgeEditorThreadsTest : public testing::Test {
protected:
    BridgeEditorThreadsTest() : context(new TestBridgeContext()) {
        context->Install();
        editor = new StringEditor();
        editor->log = &log;
        // This id and the hidden text below differ from the defaults 1 and 0, so an answer shows
        // whether the editor was asked.
        editor->editorId = 7;
        editor->textHidden = true;
        feedback = new RecordingFeedback();
        context->editor = editor.Get();
        context->feedback = feedback.Get();
    }
    ~BridgeEditorThreadsTest() override { context->TearDown(); }

    FakeBridgeScope fakes;
    RefPtr<TestBridgeContext> context;
    Log log;
    RefPtr<StringEditor> editor;
    RefPtr<RecordingFeedback> feedback;
};

TEST_F(BridgeEditorThreadsTest, AWarningFromAWorkerAnswersBeforeTheEffectRuns) {
    ApplicationIntegrationBridgeIface* bridge = CreateApplicationIntegrationBridge();
    // -1 is not a possible result of the check below, so a missing answer would show.
    std::atomic<int> answer{-1};
    std::thread analyzer([&] { answer = bridge->ShowWarning(0); });
    analyzer.join();
    EXPECT_EQ(answer.load(), 1);
    EXPECT_EQ(context->Calls(), Log{}) << "nothing before the event loop turns";
    ASSERT_TRUE(SpinUntil([&] { return !context->Calls().empty(); }));
    EXPECT_EQ(context->Calls(), Log{"ShowWarnEffect"});
    delete bridge;
}

TEST_F(BridgeEditorThreadsTest, AWorkerGetsTheDefaultsWithoutTouchingTheEditor) {
    // The start values differ from the expected defaults 1 and 0, so both calls must really have
    // answered.
    std::atomic<int> id{0};
    std::atomic<int> hidden{-1};
    std::thread analyzer([&] {
        id = GetEditorId();
        hidden = GetEditorFieldInfo(0);
    });
    analyzer.join();
    EXPECT_EQ(id.load(), 1);
    EXPECT_EQ(hidden.load(), 0);
    EXPECT_EQ(GetEditorId(), 7) << "the UI thread asks the editor";
    EXPECT_EQ(GetEditorFieldInfo(0), 1);
}

TEST_F(BridgeEditorThreadsTest, KeysAndUiActionsOfAWorkerRunOnTheUiThread) {
    std::thread analyzer([] {
        SendVirtualKey('A', 0, 0, 0, 0, 3);
        // A space goes in as committed text and not as a key event, which is why only the press
        // and release of A are counted below.
        SendVirtualKey(32, 0, 0, 0, 0, 0);
        PerformUiAction(3, 0);
        PerformUiAction(1, 0);
    });
    analyzer.join();
    EXPECT_TRUE(editor->keys.empty()) << "nothing before the event loop turns";
    ASSERT_TRUE(SpinPastPostedEvents());
    ASSERT_EQ(editor->keys.size(), 2u);
    EXPECT_EQ(editor->keys[0].text, "A");
    EXPECT_EQ(editor->text.toStdString(), " ");
    // The worker asked for action 3 before action 1, and the posted work keeps that order.
    EXPECT_EQ(feedback->calls, (Log{"feedback 0", "slide false"})) << "in order";
}

// After the sink's shut-down the posted records are freed unrun (the address-sanitizer build's
// leak check sees a lost one).
TEST_F(BridgeEditorThreadsTest, AfterShutdownNothingRunsAndNothingLeaks) {
    // Shut down before the worker starts, so all thirty of its calls meet a closed sink.
    context->GetMessageSink()->Shutdown();
    ApplicationIntegrationBridgeIface* bridge = CreateApplicationIntegrationBridge();
    std::thread analyzer([bridge] {
        for (int i = 0; i < 10; ++i) {
            SendVirtualKey('A', 0, 0, 0, 0, 3);
            PerformUiAction(3, i);
            bridge->ShowWarning(0);
        }
    });
    analyzer.join();
    delete bridge;
    // Turning the loop gives any record that was still queued its chance to run. Without this the
    // empty results below would prove nothing.
    ASSERT_TRUE(SpinPastPostedEvents());
    EXPECT_TRUE(editor->keys.empty());
    EXPECT_TRUE(feedback->calls.empty());
    EXPECT_EQ(context->Calls(), Log{});
}

}  // namespace
