// A statistics command word found by a trace search on the analyzer thread: the candidate's text
// changes there, while the toggle or reset, which writes the tracking flag and the setting, waits
// for the UI thread.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "engine/search/SearchFixture.h"
#include "runtime/Mutex.h"
#include "runtime/SettingsStore.h"
#include "statemachine/EngineEvents.h"

namespace zorvo::test {
namespace {

// The command words need no keyboard or language: a running engine and its word search.
class SearchStatsThreadsTest : public SearchTest {
protected:
    void SetUp() override {
        Start();
        dbm = GetDbm();
        ASSERT_NE(dbm, nullptr);
        FakeBridge::SetAnalyzerRunning(true);
        MakeSearch();
        FakeBridge::ClearEvents();
    }
    void TearDown() override {
        FakeBridge::ClearEvents();
        SearchTest::TearDown();
        ZVCSearchDB::ResetProcessWideValues();
    }
    ZVCSearchDB& S() { return *search; }
    static std::string Utf8(const Str& text) {
        std::string out;
        for (int i = 0; i < text.GetLength(); ++i) {
            out += char(text.GetAt(i));
        }
        return out;
    }
};

TEST_F(SearchStatsThreadsTest, ACommandWordOfTheAnalyzerThreadIsServedOnTheUiThread) {
    const struct {
        const char* letters;
        const char* text;
        uint8_t activeAfter;
    } rows[] = {
        {"STaTisTicS", " STATISTICS TRACKING STARTED ", 1},
        {"STaTisTicS", " PAUSE TRACKING ", 0},
        {"ReseT", " RESET STATS ", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        FakeBridge::ClearEvents();
        const uint8_t enabled = S().stats.trackingEnabled;
        const uint8_t active = S().stats.trackingActive;
        const int setting = Setting(kSettingTrackInputSpeed);
        auto word = std::make_unique<ZVWord>();
        word->letters.Assign(row.letters);
        std::thread analyzer([&] {
            // As the trace search holds it.
            ZVMutexLocker hold(dbm->GetMutex());
            S().HandleStatsCommand(word.get());
        });
        analyzer.join();
        EXPECT_EQ(Utf8(word->text), row.text);
        // Nothing of the recorder changed on the analyzer thread.
        EXPECT_EQ(S().stats.trackingEnabled, enabled);
        EXPECT_EQ(S().stats.trackingActive, active);
        EXPECT_EQ(Setting(kSettingTrackInputSpeed), setting);
        const std::vector<FakeBridge::Event> events = FakeBridge::Events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].id, 175);
        EXPECT_EQ(events[0].value, ZVEngineHost::kUiWorkStatsRequest);
        EXPECT_TRUE(events[0].offThread);
        const auto* work = static_cast<const EngineUiWork*>(events[0].pointer);
        ASSERT_NE(work, nullptr);
        // What the state machine's handler of event 175 runs on the UI thread.
        S().RunStatsRequest(work->first);
        delete work;
        EXPECT_EQ(S().stats.trackingActive, row.activeAfter);
        EXPECT_EQ(Setting(kSettingTrackInputSpeed), row.activeAfter);
        EXPECT_EQ(ZVCSearchDB::statsTracking.load(), row.activeAfter);
    }
}

// The searches of the analyzer thread read the tracking flags while the UI thread toggles them:
// each read sees a whole state, and the UI thread's toggles all land.
TEST_F(SearchStatsThreadsTest, SearchesReadTheFlagsWhileTheUiThreadTogglesThem) {
    constexpr int kToggles = 40;
    std::atomic<bool> done{false};
    int reads = 0;
    int running = 0;
    std::thread analyzer([&] {
        while (!done.load() || reads < 50) {
            ZVMutexLocker hold(dbm->GetMutex());
            running += S().IsTrackingRunning() ? 1 : 0;
            ++reads;
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < kToggles; ++i) {
        S().RunStatsRequest(ZVCSearchDB::kStatsToggle);
    }
    done.store(true);
    analyzer.join();
    EXPECT_LE(running, reads);
    // Start, then pause and resume in turn: an even count of toggles after the start pauses.
    EXPECT_EQ(S().stats.trackingEnabled, 1);
    EXPECT_EQ(S().stats.trackingActive, 0);
    EXPECT_EQ(Setting(kSettingTrackInputSpeed), 0);
}

// The settings path toggles the recorder under the parameters' lock; a period close, on another
// thread, reads the trace tolerance under the recorder's lock. Both take the two locks in one
// order (the thread sanitizer reports the inversion, without a deadlock having to happen).
TEST_F(SearchStatsThreadsTest, TheSettingsPathAndAPeriodCloseTakeTheLocksInOneOrder) {
    std::thread settings([&] {
        // The engine's flag says tracking, the recorder does not: the apply toggles it.
        ZVCSearchDB::statsTracking.store(1);
        S().SetSpeedAccuracy(500);
    });
    settings.join();
    ASSERT_EQ(S().stats.trackingActive, 1);
    std::thread closing([&] {
        S().stats.typingTime = S().stats.PeriodLength(S().stats.periodLevel);
        ZVWord word;
        word.letterCount = 4;
        word.traceStartTime = 1000;
        word.traceEndTime = 1600;
        EXPECT_EQ(S().UpdateStatisticsTracking(&word, 0, 0, 0, 0), 1);
    });
    closing.join();
    EXPECT_EQ(S().stats.periodNumber, 1u);
}

}  // namespace
}  // namespace zorvo::test
