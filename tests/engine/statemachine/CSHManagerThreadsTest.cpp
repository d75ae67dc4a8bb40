#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/dbm/DbmLanguageFixture.h"
#include "runtime/qt/ApplicationIntegrationImpl.h"
#include "statemachine/CSHManager.h"
#include "statemachine/StateMachine.h"

namespace {

class TipCountersThreadsTest : public DbmLanguageFixture {
protected:
    void SetUp() override {
        DbmLanguageFixture::SetUp();
        WriteLanguage("English");
        ZVDbm& dbm = Start("English", {}, [](TestFactory& factory) {
            factory.makeIntegration = [] { return new ApplicationIntegrationImplQt(); };
        });
        ASSERT_EQ(dbm.SetLanguage(Str(L"English"), false), ZVDbm::kLanguageSwitched);
        GetApplicationIntegration();
        ZVStateMachine::GetInstance()->Start();
        ASSERT_TRUE(ZVStateMachine::GetInstance()->IsStarted());
        FakeBridge::SetEventDelivery(true);
        Tips().SetTipObserver([this](int /*kind*/, int code) {
            asked.push_back(code);
            offThread += std::this_thread::get_id() != uiThread ? 1 : 0;
        });
    }
    static CSHManager& Tips() { return ZVStateMachine::GetInstance()->GetCSHManager(); }

    std::thread::id uiThread = std::this_thread::get_id();
    std::vector<int> asked;
    int offThread = 0;
};

// The end of a shifted trace counts the capital tip from the analysis's thread: the count and
// the tip follow on the UI thread.
TEST_F(TipCountersThreadsTest, ALanguageTipFromAnotherThreadIsCountedOnTheUiThread) {
    std::thread analyzer([] {
        for (int n = 0; n < 6; ++n) {
            Tips().OnLanguageTip();
        }
    });
    analyzer.join();
    EXPECT_EQ(Tips().GetLanguageTipCount(), 0);
    FakeBridge::PumpEvents();
    EXPECT_EQ(Tips().GetLanguageTipCount(), 6);
    EXPECT_EQ(asked, std::vector<int>{'E'});
    EXPECT_EQ(offThread, 0);
}

// The capitalising gesture resets the count on the analysis's thread while the UI thread
// counts (the thread build checks the count); a reset is never undone by a count.
TEST_F(TipCountersThreadsTest, ResetsFromTheAnalysisRaceTheCountsSafely) {
    constexpr int kRounds = 2000;
    std::atomic<bool> go{false};
    std::thread analyzer([&go] {
        while (!go.load()) {
        }
        for (int n = 0; n < kRounds; ++n) {
            Tips().ResetLanguageTipCount();
            Tips().ClearFlag7();
        }
    });
    go.store(true);
    for (int n = 0; n < kRounds; ++n) {
        Tips().OnLanguageTip();
    }
    analyzer.join();
    EXPECT_LE(Tips().GetLanguageTipCount(), CSHManager::kTipCountLimit + 1);
    Tips().ResetLanguageTipCount();
    Tips().OnLanguageTip();
    EXPECT_EQ(Tips().GetLanguageTipCount(), 1);
    EXPECT_EQ(offThread, 0);
}

}  // namespace
