// The analysis on its own thread while the UI side works: markers, point reuse across traces,
// the tap flags that both sides write, and the calls into the input handling handed over to
// the UI thread.

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/trace/AnalysisFixture.h"
#include "statemachine/StickyKeys.h"

namespace zorvo::test {
namespace {

using ZVCIPAnalysisThreads = AnalysisTest;

TEST_F(ZVCIPAnalysisThreads, MarkersOpenAndCloseATraceAndARealSampleAtTheOriginIsAPoint) {
    const int y = CentreOf('a').y;
    analyzer->PostPoint(new ZVCMouseData(ZVPoint(60, y), 400, 0));  // outside a trace: ignored
    analyzer->PostPoint(new ZVCMouseData(ZVPoint(0, 0), ZVCMouseData::kPenDownMarker, 0));
    analyzer->PostPoint(new ZVCMouseData(ZVPoint(0, y), 500, 0));
    analyzer->PostPoint(new ZVCMouseData(ZVPoint(30, y), 530, 0));
    analyzer->PostPoint(new ZVCMouseData(ZVPoint(1, 1), ZVCMouseData::kPenUpMarker, 0));
    analyzer->PostPoint(new ZVCMouseData(ZVPoint(40, y), 540, 0));
    ASSERT_TRUE(WaitForAnalyzer(*analyzer));
    ASSERT_EQ(search->searches, 1);
    const std::vector<ZVFixedData>& points = search->points;
    // 0, 5, ... 40 resampled, the pen-up sample appended.
    ASSERT_EQ(points.size(), 10u);
    EXPECT_EQ(points[0].x, 0);
    EXPECT_EQ(points[0].time, 500u);
    EXPECT_EQ(points[0].pathLength, 0);
    EXPECT_EQ(points[1].x, 5);
    EXPECT_EQ(points[1].time, 505u) << "times interpolate between the samples";
    EXPECT_EQ(points[6].x, 30);
    EXPECT_EQ(points[6].time, 530u);
    EXPECT_EQ(points[8].x, 40);
    EXPECT_EQ(points[9].x, 40);
    EXPECT_EQ(points[9].time, 540u);
    EXPECT_EQ(points[8].pathLength, int32_t(8 * ZVCIPAnalyzer::kResampleStep));
    EXPECT_EQ(points[9].index, 9);
}

TEST_F(ZVCIPAnalysisThreads, PointsAreReusedFromTheThirdTraceOn) {
    std::vector<std::set<const ZVFixedData*>> traces;
    for (int trace = 0; trace < 4; ++trace) {
        Run(SyntheticTrace(CentreOf('a'), 0.5, 10, 1000 * (trace + 1)).LineTo(CentreOf('l')));
        ASSERT_EQ(search->searches, trace + 1);
        traces.emplace_back(search->pointAddresses.begin(), search->pointAddresses.end());
    }
    for (const ZVFixedData* p : traces[1]) {
        EXPECT_EQ(traces[0].count(p), 0u) << "the first list is still held by the search";
    }
    EXPECT_EQ(traces[2], traces[0]);
    EXPECT_EQ(traces[3], traces[1]);
}

TEST_F(ZVCIPAnalysisThreads, TracesAreAnalysedWhileTheUiSideFlipsTheTapFlags) {
    constexpr int kTraces = 12;
    std::atomic<bool> done{false};
    std::thread ui([&] {
        for (int i = 0; !done.load(); ++i) {
            analyzer->SetTapPending(i % 2 == 0);
            analyzer->SetTraceStateFlag(i % 3 == 0);
            analyzer->SetKeyPressed(i % 5 == 0);
            analyzer->SetKeyHeld(i % 7 == 0);
            (void)analyzer->IsTapPending();
            (void)analyzer->IsRunning();
            std::this_thread::yield();
        }
        analyzer->SetKeyHeld(false);
    });
    for (int trace = 0; trace < kTraces; ++trace) {
        PostTrace(*analyzer, SyntheticTrace(CentreOf('q'), 1.0, 10, 1000 + 2000 * trace)
                                 .LineTo(CentreOf('v'))
                                 .LineTo(CentreOf('p'))
                                 .Samples());
    }
    ASSERT_TRUE(WaitForAnalyzer(*analyzer));
    done.store(true);
    ui.join();
    // A trace leaves its start key, so however the flags stood it is searched, never a tap.
    EXPECT_EQ(search->searches, kTraces);
}

TEST_F(ZVCIPAnalysisThreads, TheAnalysisHandsItsUiWorkToTheUiThread) {
    struct LayerListener : ZVStateMachine::LayerListener {
        void OnLayerChanged(ZVStateMachine* machine) override {
            onUiThread.push_back(machine->IsUiThread());
        }
        std::vector<bool> onUiThread;
    } listener;
    ZVStateMachine& machine = *ZVStateMachine::GetInstance();
    ASSERT_TRUE(dbm->GetKeyboardCaseFlag());
    machine.AddLayerListener(&listener);
    std::vector<std::string> reported;
    machine.SetOperationObserver([&](const char* operation, const ZVPoint&, int) {
        if (machine.IsUiThread()) {
            reported.push_back(operation);
        }
    });
    StateMachineAccess::SetStarted(true);
    FakeBridge::SetEventDelivery(true);
    uint8_t states[ZVStickyKeys::kKeyCount] = {};
    states[0] = ZVStickyKeys::kOn;
    ZVStickyKeys::SetStates(states, ZVStickyKeys::kKeyCount);

    // Out over the top edge and back: the key state goes to 1 and back to 0.
    const ZVPoint q = CentreOf('q');
    Run(SyntheticTrace(q, 0.5, 10)
            .LineTo(ZVPoint(q.x + 30, -25))
            .LineTo(ZVPoint(q.x + 60, -25))
            .LineTo(CentreOf('p')));
    ASSERT_EQ(search->searches, 1);

    // Shift went off at the end of the tap phase, on the analyzer thread; what it sends and
    // notifies, the tip check and the layer notifications wait for the UI thread.
    EXPECT_FALSE(ZVStickyKeys::IsActive(0));
    EXPECT_EQ(search->stickyRelease, 1);
    for (const char* call : {"ReleaseStickyKey", "RunLanguageTipCheck", "PostTraceFinished",
                             "SetAutoCapsState", "ClearHelpTraceFlag"}) {
        const std::vector<RecordingHost::Call> calls = host->CallsTo(call);
        ASSERT_FALSE(calls.empty()) << call;
        EXPECT_TRUE(calls.front().offThread) << call;
    }
    int uiWork = 0;
    for (const FakeBridge::Event& event : EventsWithId(kEventUiWork)) {
        EXPECT_TRUE(event.offThread);
        ++uiWork;
    }
    EXPECT_GE(uiWork, 4);
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(listener.onUiThread.empty());

    FakeBridge::PumpEvents();
    EXPECT_NE(std::find(reported.begin(), reported.end(), std::string("RunLanguageTipCheck")),
              reported.end());
    ASSERT_GE(listener.onUiThread.size(), 2u);
    for (bool onUi : listener.onUiThread) {
        EXPECT_TRUE(onUi);
    }
    EXPECT_EQ(machine.GetAutoCapsState(), 0);

    // The machine took the delivered events' payloads over.
    FakeBridge::ClearEvents();
    machine.SetOperationObserver(nullptr);
    machine.RemoveLayerListener(&listener);
    StateMachineAccess::SetStarted(false);
    ZVStickyKeys::ClearAll();
}

}  // namespace
}  // namespace zorvo::test
