#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/Bridge.h"
#include "runtime/EngineServices.h"
#include "runtime/Logger.h"
#include "runtime/ObjectFactory.h"
#include "runtime/qt/ApplicationIntegrationImpl.h"
#include "runtime/qt/OSImpl.h"
#include "statemachine/StateMachine.h"
#include "support/engine/StateMachineAccess.h"
#include "support/engine/TestEngine.h"
#include "trace/Thread.h"

namespace {

// The host services of the Qt build with the given integration; the state machine's
// operations are recorded with whether they ran on the UI thread.
class HostServicesThreadsTest : public EngineTest {
protected:
    // The machine's stop reports to the operations, which go with the fixture.
    void TearDown() override { StopEngine(); }
    template <typename Integration>
    void StartWith() {
        auto* factory = new TestFactory();
        factory->makeOS = [] { return new OSImplQt(); };
        factory->makeIntegration = [] { return new Integration(); };
        StartEngine(factory);
        ZVStateMachine& machine = *ZVStateMachine::GetInstance();
        zorvo::test::StateMachineAccess::SetStarted(true);
        machine.SetOperationObserver([this](const char* name, const ZVPoint&, int) {
            std::lock_guard<std::mutex> lock(mutex);
            operations.push_back({name, ZVStateMachine::GetInstance()->IsUiThread()});
        });
        // The engine start makes these before any other thread runs.
        GetOS();
        GetApplicationIntegration();
        FakeBridge::ClearCalls();
    }

    static void OnAnotherThread(void (*work)()) {
        std::thread other(work);
        other.join();
    }

    struct Operation {
        std::string name;
        bool onUiThread;
    };
    std::mutex mutex;
    std::vector<Operation> operations;
};

// A trace overflow asks for the deferred commit on the analyzer thread: the feedback request
// and the timer are bridge calls that move themselves to the UI thread, and the input window is
// redrawn by the timer's expiry on the UI thread instead of at once.
TEST_F(HostServicesThreadsTest, ADeferredCommitFromAnotherThreadRedrawsOnTheUiThread) {
    StartWith<ApplicationIntegrationImpl>();
    OnAnotherThread([] { GetOS()->RequestDeferredCommit(2); });
    EXPECT_EQ(GetOS()->GetCommitReason(), ZVOS::kCommitReasonDeferred);
    const std::vector<zorvo::EditorModel::UiAction> feedback = FakeBridge::Editor().UiActions();
    ASSERT_EQ(feedback.size(), 1u);
    EXPECT_EQ(feedback[0].action, 1);
    EXPECT_EQ(feedback[0].value, 2u);
    EXPECT_TRUE(feedback[0].offThread);
    const std::vector<FakeBridge::BridgeCall> timers = FakeBridge::CallsTo("StartEngineTimer");
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0].ints, (std::vector<long long>{5, 250}));
    EXPECT_TRUE(operations.empty());

    EXPECT_TRUE(GetOS()->OnTimer(ZVOS::kDeferredCommitTimer));
    ASSERT_EQ(operations.size(), 1u);
    EXPECT_EQ(operations[0].name, "RefreshInputWindow");
    EXPECT_TRUE(operations[0].onUiThread);
    EXPECT_EQ(GetOS()->GetCommitReason(), ZVOS::kCommitReasonNormal);

    // On the UI thread it redraws at once; quiet, or the quiet form, ask for no feedback.
    FakeBridge::ClearCalls();
    FakeBridge::Editor().ClearRecords();
    GetOS()->SetQuietMode(true);
    GetOS()->RequestDeferredCommit(2);
    GetOS()->SetQuietMode(false);
    GetOS()->RequestDeferredCommitQuiet(2);
    EXPECT_TRUE(FakeBridge::Editor().UiActions().empty());
    EXPECT_EQ(FakeBridge::CallsTo("StartEngineTimer").size(), 2u);
    EXPECT_EQ(operations.size(), 3u);
}

// The Qt integration shows the warning itself, on the UI thread: that ends the request.
TEST_F(HostServicesThreadsTest, TheQtWarningTakesTheDeferredCommitOver) {
    StartWith<ApplicationIntegrationImplQt>();
    OnAnotherThread([] { GetOS()->RequestDeferredCommit(2); });
    const std::vector<FakeBridge::BridgeCall> warnings =
        FakeBridge::CallsTo("ApplicationIntegrationBridge::ShowWarning");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].ints, std::vector<long long>{0});
    EXPECT_TRUE(FakeBridge::Editor().UiActions().empty());
    EXPECT_TRUE(FakeBridge::CallsTo("StartEngineTimer").empty());
    EXPECT_EQ(GetOS()->GetCommitReason(), ZVOS::kCommitReasonNormal);
}

// A thread of the engine's own, as the analyzer is.
class EngineThread : public ZVThread {
public:
    explicit EngineThread(void (*body)()) : body(body) {}

protected:
    void Run() override { body(); }

private:
    void (*body)();
};

std::atomic<int> seenIndex{-100};

// The UI thread and the analyzer thread each record into a trace-log ring of their own; any
// other thread shares the last one.
TEST_F(HostServicesThreadsTest, TheUiAndAnalyzerThreadsHaveRingsOfTheirOwn) {
    StartWith<ApplicationIntegrationImpl>();
    EXPECT_EQ(GetOS()->GetThreadIndex(), OSImpl::kUiThreadIndex);
    EngineThread analyzer([] { seenIndex.store(GetOS()->GetThreadIndex()); });
    analyzer.StartThread(0);
    analyzer.WaitThread();
    EXPECT_EQ(seenIndex.load(), OSImpl::kAnalyzerThreadIndex);
    OnAnotherThread([] { seenIndex.store(GetOS()->GetThreadIndex()); });
    EXPECT_EQ(seenIndex.load(), OSImpl::kNoThreadIndex);

    // The dump names the ring of each entry.
    ZVLogger::Reset();
    ZVLogger::Trace(6, 11, 0);
    EngineThread tracer([] { ZVLogger::Trace(6, 22, 0); });
    tracer.StartThread(0);
    tracer.WaitThread();
    OnAnotherThread([] { ZVLogger::Trace(6, 33, 0); });
    ZVLogger::Dump(1);
    const std::string dump = FakeBridge::LogText();
    EXPECT_NE(dump.find(":11:0 ("), std::string::npos) << dump;
    EXPECT_NE(dump.find(":22:1 ("), std::string::npos) << dump;
    EXPECT_NE(dump.find(":33:4 ("), std::string::npos) << dump;
    ZVLogger::Reset();
}

}  // namespace
