/*
 * Uses the word pool and the mouse-sample pool from two threads at once and takes stock
 * afterwards: no object may be lost or handed out twice. Samples freed on the analyzer thread come
 * back by a detour, as lists carried by bridge events, which the main thread must deliver before
 * it counts.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "runtime/MouseData.h"
#include "runtime/Word.h"
#include "statemachine/StateMachine.h"
#include "support/fakes/FakeBridge.h"
#include "support/fakes/FakeEngineServices.h"

namespace {

constexpr int kRounds = 5000;

TEST(WordPoolThreads, TwoThreadsShareThePool) {
    WordPool pool;
    auto work = [&pool] {
        WordArray held;
        for (int i = 0; i < kRounds; ++i) {
            held.Append(pool.GetWord());
            // The array is filled again after each return, so ReturnWords has to leave it empty.
            // 5000 rounds make 714 returns of 7 words and a last one of 2.
            if (held.GetCount() == 7) {
                pool.ReturnWords(held);
            }
        }
        pool.ReturnWords(held);
    };
    std::thread analyzer(work);
    work();
    analyzer.join();

    // The live count includes the pooled words, so equality means that none is still out.
    EXPECT_EQ(pool.GetLiveCount(), pool.GetPooledCount());
    std::set<int> ids;
    WordArray all;
    while (pool.GetPooledCount() > 0) {
        ZVWord* word = pool.GetWord();
        EXPECT_TRUE(ids.insert(word->poolId).second) << word->poolId;
        all.Append(word);
    }
    pool.ReturnWords(all);
}

// The analyzer thread frees samples of both pools while the UI thread takes and frees pool-0
// samples; every sample ends up in exactly one list.
TEST(MouseDataPoolThreads, SamplesFreedOnTheAnalyzerThreadDoNotRaceTheUiThread) {
    FakeBridgeScope fakes;
    FakeBridge::StartStateMachine();
    MouseDataPool& pool = ZVStateMachine::GetInstance()->GetMouseDataPool();

    std::vector<ZVCMouseData*> uiSamples;
    for (int i = 0; i < kRounds; ++i) {
        // Filled before the thread starts, so the vector itself is only read while both threads
        // run.
        uiSamples.push_back(NewMouseData(3000 + i, ZVPoint(i, i), 0, false));
    }
    std::thread analyzer([&] {
        for (int i = 0; i < kRounds; ++i) {
            FreeMouseData(uiSamples[i]);
            ZVCMouseData* point = NewMouseData(3000 + i, ZVPoint(i, 0), 1, false);
            FreeMouseData(point);
            FreeMouseData(NewMouseData(3000 + i, ZVPoint(0, i), 1, false));
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        ZVCMouseData* sample = NewMouseData(3000 + i, ZVPoint(i, 1), 0, false);
        FreeMouseData(sample);
    }
    analyzer.join();

    // The UI thread receives the handed-over lists.
    for (const FakeBridge::Event& event : FakeBridge::Events()) {
        ASSERT_EQ(event.id, MouseDataPool::kRecycleMouseDataEvent);
        ZVStateMachine::GetInstance()->RecycleMouseData(
            static_cast<MouseDataArray*>(event.pointer));
    }
    std::set<ZVCMouseData*> distinct;
    int total = 0;
    for (int poolNumber : {0, 1}) {
        while (ZVCMouseData* sample = pool.TakeFree(poolNumber)) {
            EXPECT_TRUE(distinct.insert(sample).second);
            ++total;
        }
    }
    // All 5000 samples above were out at the same time, so at least that many must exist; how many
    // more depends on reuse.
    EXPECT_GE(total, kRounds);
    for (ZVCMouseData* sample : distinct) {
        // TakeFree has removed the samples from the pool, so they must be deleted here.
        delete sample;
    }
}

}  // namespace
