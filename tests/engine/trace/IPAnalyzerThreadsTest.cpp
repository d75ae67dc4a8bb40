#include "trace/IPAnalyzer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "runtime/MouseData.h"
#include "statemachine/StateMachine.h"
#include "support/fakes/FakeBridge.h"
#include "support/fakes/FakeEngineServices.h"
#include "trace/SearchHandOff.h"

namespace {

struct Seen {
    int x;
    int y;
    int kind;
};

// An analyzer that records every sample it analyses and lets the test wait for a count.
// The word search stand-in takes each finished trace over the way the search's first pass
// does, and keeps the point pointers of every trace.
class RecordingAnalyzer : public ZVCIPAnalyzer {
public:
    RecordingAnalyzer() : ZVCIPAnalyzer(&links) {
        links.analyzer = this;
        links.searchDB = &search;
    }

    // Blocks the analysis of the first sample until the analyzer is told to stop.
    void HoldFirstSampleUntilStop() { holdFirst = true; }
    // Runs the default analysis after recording.
    void AnalyseTraces() { analyse = true; }

    void WaitForAnalysed(size_t n) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return seen.size() >= n; });
    }
    void WaitForTraces(size_t n) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return traces.size() >= n; });
    }
    std::vector<Seen> Analysed() {
        std::lock_guard<std::mutex> lock(mutex);
        return seen;
    }
    std::vector<std::vector<ZVFixedData*>> Traces() {
        std::lock_guard<std::mutex> lock(mutex);
        return traces;
    }
    // Copies of the points of the last finished trace, read while the analyzer waits.
    std::vector<ZVFixedData> LastTracePoints() {
        std::lock_guard<std::mutex> lock(mutex);
        return lastPoints;
    }

protected:
    void AnalyzeSample(ZVCMouseData* sample) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            seen.push_back({sample->x, sample->y, sample->kindOrTime});
        }
        changed.notify_all();
        if (holdFirst) {
            holdFirst = false;
            while (IsRunning()) {
                std::this_thread::yield();
            }
        }
        if (analyse) {
            ZVCIPAnalyzer::AnalyzeSample(sample);
        }
    }

    void StartTraceSearch() override {
        SwapPointList();
        PointList* held = search.HeldPointList();
        std::vector<ZVFixedData*> points;
        std::vector<ZVFixedData> copies;
        for (int i = 0; i < held->GetCount(); ++i) {
            points.push_back((*held)[i]);
            copies.push_back(*(*held)[i]);
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            traces.push_back(points);
            lastPoints = copies;
        }
        changed.notify_all();
    }

private:
    // A word search that only holds the point list; only the analyzer thread touches it.
    class HoldingSearch : public ZVSearchHandOff {
    public:
        void SearchTrace(int& /*keyCode*/, WordArray& /*candidates*/) override {}
    };

    HoldingSearch search;
    ZVBackEndLinks links;
    bool holdFirst = false;
    bool analyse = false;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Seen> seen;
    std::vector<std::vector<ZVFixedData*>> traces;
    std::vector<ZVFixedData> lastPoints;
};

ZVCMouseData* Sample(int x, int y, int kind) {
    return new ZVCMouseData(ZVPoint(x, y), kind, 0);
}

void PostTrace(ZVCIPAnalyzer& analyzer, int points, int startTime) {
    analyzer.PostPoint(Sample(0, 0, ZVCMouseData::kPenDownMarker));
    for (int i = 0; i < points; ++i) {
        if (i == points - 1) {
            analyzer.PostPoint(Sample(1, 1, ZVCMouseData::kPenUpMarker));
        }
        analyzer.PostPoint(Sample(10 + 5 * i, 20, startTime + 10 * i));
    }
}

TEST(ZVCIPAnalyzerThreads, StopWhileWaitingOnAnEmptyQueueReturnsAfterTheThreadEnded) {
    RecordingAnalyzer analyzer;
    EXPECT_FALSE(analyzer.IsRunning());
    analyzer.Start(0);
    EXPECT_TRUE(analyzer.IsRunning());
    analyzer.Stop();
    EXPECT_FALSE(analyzer.IsRunning());
    EXPECT_TRUE(analyzer.isFinished());
    EXPECT_TRUE(analyzer.Analysed().empty());
    EXPECT_EQ(analyzer.GetEventQueue().GetCount(), 0);
}

TEST(ZVCIPAnalyzerThreads, StopWithQueuedSamplesFreesThemUnanalysed) {
    FakeBridgeScope bridge;
    FakeBridge::StartStateMachine();
    MouseDataPool& samplePool = ZVStateMachine::GetInstance()->GetMouseDataPool();
    RecordingAnalyzer analyzer;
    analyzer.HoldFirstSampleUntilStop();
    analyzer.Start(0);
    analyzer.PostPoint(Sample(7, 7, 1000));
    analyzer.WaitForAnalysed(1);  // the analysis of the first sample has begun
    for (int i = 0; i < 100; ++i) {
        analyzer.PostPoint(Sample(i, i, 2000 + i));
    }
    analyzer.Stop();
    std::vector<Seen> seen = analyzer.Analysed();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, 1000);
    EXPECT_EQ(analyzer.GetEventQueue().GetCount(), 0);
    EXPECT_EQ(samplePool.GetFreeCount(MouseDataPool::kAnalyzerPool), 101);
}

TEST(ZVCIPAnalyzerThreads, UnknownEventTypesAreTakenAndIgnored) {
    RecordingAnalyzer analyzer;
    analyzer.Start(0);
    analyzer.PostEvent(BackEndEvent(7, nullptr));
    analyzer.PostEvent(BackEndEvent(-1, nullptr));
    analyzer.PostPoint(Sample(3, 4, 500));
    analyzer.WaitForAnalysed(1);
    analyzer.Stop();
    std::vector<Seen> seen = analyzer.Analysed();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, 500);
}

TEST(ZVCIPAnalyzerThreads, AStoppedAnalyzerStartsAgain) {
    RecordingAnalyzer analyzer;
    analyzer.Start(0);
    analyzer.Stop();
    analyzer.Start(-1);
    analyzer.PostPoint(Sample(3, 4, 500));
    analyzer.WaitForAnalysed(1);
    analyzer.Stop();
    EXPECT_EQ(analyzer.Analysed().size(), 1u);
}

TEST(ZVCIPAnalyzerThreads, EachPosterKeepsItsOrderWhenTwoThreadsPost) {
    constexpr int kPerThread = 4000;
    RecordingAnalyzer analyzer;
    analyzer.Start(0);
    auto post = [&](int poster) {
        for (int i = 0; i < kPerThread; ++i) {
            analyzer.PostPoint(Sample(poster, 0, 2 + i));
        }
    };
    std::thread a(post, 0);
    std::thread b(post, 1);
    a.join();
    b.join();
    analyzer.WaitForAnalysed(2 * kPerThread);
    analyzer.Stop();

    std::vector<Seen> seen = analyzer.Analysed();
    ASSERT_EQ(seen.size(), size_t{2 * kPerThread});
    int next[2] = {2, 2};
    for (const Seen& s : seen) {
        ASSERT_EQ(s.kind, next[s.x]) << "poster " << s.x;
        ++next[s.x];
    }
}

TEST(ZVCIPAnalyzerThreads, MarkersOpenAndCloseATraceOfPoints) {
    RecordingAnalyzer analyzer;
    analyzer.AnalyseTraces();
    analyzer.Start(0);
    // A real sample at (0, 0) is a point; only kind 0 there is the start marker.
    analyzer.PostPoint(Sample(9, 9, 400));  // outside a trace: ignored
    analyzer.PostPoint(Sample(0, 0, ZVCMouseData::kPenDownMarker));
    analyzer.PostPoint(Sample(0, 0, 500));
    analyzer.PostPoint(Sample(30, 40, 510));
    analyzer.PostPoint(Sample(1, 1, ZVCMouseData::kPenUpMarker));
    analyzer.PostPoint(Sample(30, 44, 520));
    analyzer.WaitForTraces(1);
    analyzer.Stop();

    std::vector<ZVFixedData> points = analyzer.LastTracePoints();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].x, 0);
    EXPECT_EQ(points[0].y, 0);
    EXPECT_EQ(points[0].time, 500u);
    EXPECT_EQ(points[0].pathLength, 0);
    EXPECT_EQ(points[1].time, 510u);
    EXPECT_EQ(points[1].dx, 30);
    const uint32_t firstStep = ZVPoint(0, 0).Distance2048(ZVPoint(30, 40));
    EXPECT_EQ(points[1].pathLength, static_cast<int32_t>(firstStep));
    EXPECT_EQ(points[2].index, 2);
    EXPECT_EQ(points[2].pathLength,
              static_cast<int32_t>(firstStep + ZVPoint(30, 40).Distance2048(ZVPoint(30, 44))));
    EXPECT_EQ(analyzer.Traces().size(), 1u);
}

TEST(ZVCIPAnalyzerThreads, PointsAreReusedFromTheThirdTraceOn) {
    RecordingAnalyzer analyzer;
    analyzer.AnalyseTraces();
    analyzer.Start(0);
    for (int trace = 0; trace < 4; ++trace) {
        PostTrace(analyzer, 12, 1000 * (trace + 1));
    }
    analyzer.WaitForTraces(4);
    analyzer.Stop();

    std::vector<std::vector<ZVFixedData*>> traces = analyzer.Traces();
    auto asSet = [](const std::vector<ZVFixedData*>& v) {
        return std::set<ZVFixedData*>(v.begin(), v.end());
    };
    for (const auto& points : traces) {
        ASSERT_EQ(points.size(), 12u);
    }
    std::set<ZVFixedData*> first = asSet(traces[0]);
    std::set<ZVFixedData*> second = asSet(traces[1]);
    for (ZVFixedData* p : second) {
        EXPECT_EQ(first.count(p), 0u) << "the first list is still held by the search";
    }
    EXPECT_EQ(asSet(traces[2]), first);
    EXPECT_EQ(asSet(traces[3]), second);
}

}  // namespace
