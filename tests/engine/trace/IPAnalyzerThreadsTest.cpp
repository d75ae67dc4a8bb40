/*
 * Checks the analyzer's thread and queue apart from the analysis itself. Samples posted by a test
 * pass through the queue to the analyzer thread, where an override writes them to a mutex-guarded
 * list that the test waits on and reads. The tests cover stopping with an empty and a filled
 * queue, restarting, unknown events and the order kept under two posters.
 */
#include "trace/IPAnalyzer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "runtime/MouseData.h"
#include "statemachine/StateMachine.h"
#include "support/fakes/FakeBridge.h"
#include "support/fakes/FakeEngineServices.h"

namespace {

struct Seen {
    int x;
    int y;
    int kind;
};

// An analyzer that records every sample it analyses, instead of analysing it, and lets the
// test wait for a count.
class RecordingAnalyzer : public ZVCIPAnalyzer {
public:
    RecordingAnalyzer() : ZVCIPAnalyzer(nullptr) {}

    // Blocks the analysis of the first sample until the analyzer is told to stop.
    void HoldFirstSampleUntilStop() { holdFirst = true; }

    // Waits without a time limit, so n must not exceed the number of samples that will be
    // analysed.
    void WaitForAnalysed(size_t n) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return seen.size() >= n; });
    }
    std::vector<Seen> Analysed() {
        std::lock_guard<std::mutex> lock(mutex);
        return seen;
    }

protected:
    // The lock is released before the hold begins; otherwise a test waiting for this sample could
    // never read the list and go on to stop the analyzer. holdFirst has no lock of its own, so it
    // must be set before Start; after that only the analyzer thread touches it.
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
    }

private:
    bool holdFirst = false;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Seen> seen;
};

ZVCMouseData* Sample(int x, int y, int kind) {
    return new ZVCMouseData(ZVPoint(x, y), kind, 0);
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
    // Stop ends IsRunning, which lets the held first sample finish; the 100 samples behind it must
    // then be discarded without analysis.
    analyzer.Stop();
    std::vector<Seen> seen = analyzer.Analysed();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, 1000);
    EXPECT_EQ(analyzer.GetEventQueue().GetCount(), 0);
    // The analysed sample and the 100 discarded ones all end up in the pool: 1 + 100 = 101.
    EXPECT_EQ(samplePool.GetFreeCount(MouseDataPool::kAnalyzerPool), 101);
}

TEST(ZVCIPAnalyzerThreads, UnknownEventTypesAreTakenAndIgnored) {
    RecordingAnalyzer analyzer;
    analyzer.Start(0);
    analyzer.PostEvent(BackEndEvent(7, nullptr));
    analyzer.PostEvent(BackEndEvent(-1, nullptr));
    // This sample is queued last, so once it has been analysed both unknown events must have been
    // taken before it.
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
    // x holds the poster and the kinds count up from 2, so each poster has its own next expected
    // value. The two sequences may interleave freely, but a lost, repeated or swapped sample
    // breaks the match.
    int next[2] = {2, 2};
    for (const Seen& s : seen) {
        ASSERT_EQ(s.kind, next[s.x]) << "poster " << s.x;
        ++next[s.x];
    }
}

}  // namespace
