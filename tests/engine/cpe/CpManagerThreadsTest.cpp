// The trace search rescores on the analyzer thread under the dictionary mutex while the UI
// thread switches languages, predicts and clears what was learned: the manager serialises them
// and both threads take the dictionary mutex before the manager's.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/cpe/CpManagerFixture.h"

namespace {

using CpManagerThreadsTest = zorvo::test::CpManagerFixture;

TEST_F(CpManagerThreadsTest, AnalyzerRescoringAgainstUiOperations) {
    WriteStaticModel("EnglishUS");
    CpManager& manager = Manager();
    manager.Enable(Str(L"EnglishUS"));
    Type(L"the united");
    manager.ContextChangeHandler();

    std::atomic<bool> done{false};
    std::atomic<int> rescorings{0};
    std::atomic<int> broken{0};
    std::thread analyzer([&] {
        const char* texts[] = {"kingdom", "states", "hat"};
        std::vector<std::unique_ptr<ZVWord>> owned;
        WordArray candidates;
        for (const char* text : texts) {
            owned.push_back(std::make_unique<ZVWord>());
            owned.back()->text = Str(text);
            owned.back()->wordId = int32_t(words.IdOf(text));
            owned.back()->plainScore = 1.0f;
        }
        for (int round = 0; round < 400 && (round < 20 || !done.load()); ++round) {
            candidates.Clear();
            for (auto& word : owned) {
                candidates.Append(word.get());
            }
            ZVMutexLocker lock(dbm->GetMutex());
            const int n = manager.RescoreCandidates(candidates, kTrace, nullptr);
            if (n != 0 && n != 3) {
                broken.fetch_add(1);
            }
            for (auto& word : owned) {
                if (std::find(candidates.GetData(), candidates.GetData() + 3, word.get()) ==
                    candidates.GetData() + 3) {
                    broken.fetch_add(1);
                }
            }
            rescorings.fetch_add(n == 3 ? 1 : 0);
        }
    });
    for (int round = 0; round < 40; ++round) {
        manager.Enable(Str(round % 4 == 3 ? L"German" : L"EnglishUS"));
        Type(round % 2 == 0 ? L"the united" : L"the cat sat on the mat");
        WordArray predicted;
        manager.PredictNextWords(predicted, round % 3 == 0, false);
        Pool().ReturnWords(predicted);
        if (round % 5 == 4) {
            manager.ClearDynamicModels();
        }
    }
    done.store(true);
    analyzer.join();
    EXPECT_EQ(broken.load(), 0);
    EXPECT_GT(rescorings.load(), 0);
}

}  // namespace
