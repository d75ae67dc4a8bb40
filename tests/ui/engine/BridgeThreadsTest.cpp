/*
 * Calls bridge functions from a worker thread and checks how they cross to the UI thread. Events,
 * tips and redraws are queued and run when the test turns the event loop, while a message makes
 * the worker wait until it has been shown. The test's own thread plays the UI thread, so it must
 * turn the loop before joining a worker that waits on it. Once the message sink is shut down,
 * nothing is delivered and nobody waits.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "runtime/Bridge.h"
#include "support/FakeResets.h"
#include "support/fakes/FakeEngineServices.h"
#include "support/ui/EventLoop.h"
#include "support/ui/TestBridgeContext.h"
#include "ui/engine/BridgeContextRef.h"
#include "ui/runtime/MessageSink.h"

namespace {

using zorvo::SpinPastPostedEvents;
using zorvo::SpinUntil;
using zorvo::test::TestBridgeContext;

class BridgeThreadsTest : public testing::Test {
protected:
    BridgeThreadsTest() : context(new TestBridgeContext()) {
        context->Install();
        FakeBridge::StartStateMachine();
    }
    ~BridgeThreadsTest() override {
        // A handler may capture locals of the test body by reference, and those are gone by now,
        // so it is cleared before anything else.
        FakeBridge::SetEventHandler(nullptr);
        FakeBridge::StopStateMachine();
        context->TearDown();
    }

    FakeBridgeScope fakes;
    RefPtr<TestBridgeContext> context;
};

constexpr int kEvents = 2000;

TEST_F(BridgeThreadsTest, EventsOfAWorkerArriveInOrderOnTheUiThread) {
    const std::thread::id ui = std::this_thread::get_id();
    std::atomic<int> handled{0};
    std::atomic<int> offThread{0};
    std::atomic<int> outOfOrder{0};
    FakeBridge::SetEventHandler([&](const FakeBridge::Event& event) {
        if (std::this_thread::get_id() != ui) {
            ++offThread;
        }
        // handled counts the events seen so far, which is also the value due next: the first event
        // must carry 0 and the last 1999.
        if (event.value != handled.load()) {
            ++outOfOrder;
        }
        ++handled;
    });
    std::thread analyzer([] {
        for (int i = 0; i < kEvents; ++i) {
            DeliverSMUIEvent(131, i, nullptr);
        }
    });
    // The result is kept and asserted only after the join, because leaving the test with a
    // joinable std::thread would terminate the process.
    const bool all = SpinUntil([&] { return handled.load() == kEvents; });
    analyzer.join();
    ASSERT_TRUE(all);
    EXPECT_EQ(offThread.load(), 0);
    EXPECT_EQ(outOfOrder.load(), 0);
}

TEST_F(BridgeThreadsTest, AMessageFromAWorkerReturnsOnlyOnceShown) {
    std::atomic<bool> returned{false};
    std::atomic<size_t> shownWhenReturned{0};
    std::thread analyzer([&] {
        ShowEngineMessage(Str(L"from the analyzer"));
        // Read on the worker right after the call returns, so a count of 1 shows that the box was
        // recorded before the return and not merely queued.
        shownWhenReturned = context->Dialogs().Calls().size();
        returned = true;
    });
    // Joining first would deadlock: the worker waits for the UI thread to show the message, and
    // the UI thread would be waiting for the worker.
    const bool done = SpinUntil([&] { return returned.load(); });
    analyzer.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(shownWhenReturned.load(), 1u);
}

TEST_F(BridgeThreadsTest, TipsAndRedrawsOfAWorkerRunOnTheUiThread) {
    std::thread analyzer([] {
        ShowEngineTip(Str(L"posted"), 1);
        RefreshControl(0);
    });
    // Can be joined without turning the loop, since tips and redraws are only queued and do not
    // hold the worker.
    analyzer.join();
    EXPECT_TRUE(context->Tips().empty()) << "nothing before the event loop turns";
    ASSERT_TRUE(SpinPastPostedEvents());
    ASSERT_EQ(context->Tips().size(), 1u);
    EXPECT_EQ(context->Tips()[0].text, "posted");
    EXPECT_EQ(context->Tips()[0].kind, 2);
    EXPECT_EQ(context->Surface(0).invalidations, 1);
}

// After the sink's shut-down nothing a worker posts runs, and its records are freed (the leak
// check of the address-sanitizer build sees a lost one).
TEST_F(BridgeThreadsTest, AfterShutdownNothingRunsAndNothingLeaks) {
    context->GetMessageSink()->Shutdown();
    std::thread analyzer([] {
        for (int i = 0; i < 10; ++i) {
            ShowEngineTip(Str(L"late"), 0);
            DeliverSMUIEvent(131, i, nullptr);
            RefreshControl(1);
        }
        ShowEngineMessage(Str(L"late"));  // returns: the sink no longer delivers
    });
    // The loop is not turned before this join, so the test would hang here if ShowEngineMessage
    // still waited for the UI thread after the shut-down.
    analyzer.join();
    ASSERT_TRUE(SpinPastPostedEvents());
    EXPECT_TRUE(context->Tips().empty());
    EXPECT_TRUE(FakeBridge::HandledEvents().empty());
    EXPECT_EQ(context->Surface(1).invalidations, 0);
    EXPECT_TRUE(context->Dialogs().Calls().empty());
}

}  // namespace
