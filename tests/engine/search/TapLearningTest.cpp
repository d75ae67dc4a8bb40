// Learning from the user's choice on a word list of the test's: the tolerance step and its saved
// thousandths, the frequency classes that move, the marks, what only reaches the statistics,
// and the statistics step's periods and recording toggle.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/search/TapSearchFixture.h"
#include "runtime/SettingsStore.h"

namespace zorvo::test {
namespace {

// Builds the words a user could pick from, hands them to LearnFromChoice and reads the outcome
// back from the dictionary, the parameters, the settings and the statistics. A word's record is a
// snapshot taken when it is fetched, so the tests look up classes and marks anew through its id.
// Tests that check the counters call Record first, because its times match those that Word gives
// to the record.
class TapLearningTest : public TapSearchTest {
protected:
    // The word of the language database as the tap search hands it out.
    std::unique_ptr<ZVWord> Word(const char* text) {
        auto word = std::make_unique<ZVWord>();
        int32_t id = 0;
        ZVWordBase found;
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value.
        EXPECT_EQ(dbm->FindWordTextExact(Str(text), &id, &found, false), 3) << text;
        EXPECT_NE(dbm->GetWordById(uint32_t(id), 0, false, *word), 0) << text;
        // The kind matters: a typed literal would reach the statistics but teach nothing.
        word->kind = ZVCSearchDB::kKindTapWord;
        word->wordId = id;
        word->learnable = 1;
        // A trace of 500 ms, 500 ms after the last accounted word (Record).
        word->traceStartTime = 1500;
        word->traceEndTime = 2000;
        return word;
    }
    // Fetches the word again, because the record passed in keeps the class it had when it was
    // made.
    int ClassOf(const ZVWord& word) {
        ZVWordBase fetched;
        EXPECT_NE(dbm->GetWordById(uint32_t(word.wordId), 0, false, fetched), 0);
        return fetched.storedClass;
    }
    bool Marked(const ZVWord& word) const {
        return dbm->IsWordMarked(uint32_t(word.wordId), false) != 0;
    }
    // Sets both forms of the tolerance, the float and its thousandths (11.0 is 11000), so that
    // they agree before the step under test.
    void SetTolerance(float t) {
        S().parameters.traceTolerance = t;
        S().parameters.freqRangeRatio = uint16_t(t * 1000.0f);
    }
    // Passes the true length of the list as the count. The test of a wrong count has to call
    // LearnFromChoice directly.
    int Learn(ZVWord* picked, std::vector<ZVWord*> above, uint8_t noLearning = 0,
              uint8_t noReport = 0) {
        Array<ZVWord*> compared(8);
        for (ZVWord* word : above) {
            compared.Append(word);
        }
        return S().LearnFromChoice(compared, picked, int32_t(above.size()), 0, noLearning,
                                   noReport);
    }
    // The file as it stands on disk, which shows that a value was written out and not just changed
    // in memory.
    static std::string SettingsFile() {
        return ReadFile(FakeBridge::UserDir() + "/" + kSettingsFileName);
    }
    // Recording, the last word accounted at 1000, the clock at 3000.
    void Record() {
        // Both flags are needed for words to be recorded, and a leftover toggle request would be
        // carried out by the next statistics call.
        S().stats.trackingEnabled = 1;
        S().stats.trackingActive = 1;
        S().stats.toggleRequest = 0;
        S().stats.restartPending = 0;
        S().stats.lastEventTime = 1000;
        S().stats.countedWords = 0;
        S().stats.unchangedCount = 0;
        FakeBridge::SetTimeOfDayMs(3000);
    }
    uint32_t Counted() { return S().stats.countedWords; }
};

TEST_F(TapLearningTest, APickMovesTheToleranceAndOneClass) {
    const struct {
        const char* name;
        float t;
        int picked, compared;
        float newT;
        int saved;  // -1: the tolerance stays
        int newPicked, newCompared;
    } rows[] = {
        {"a lower class above: down, the pick promoted", 11.0f, 2, 5, 10.6f, 10600, 3, 5},
        {"a higher class above: up, the other demoted", 14.9f, 5, 2, 14.91f, 14910, 5, 1},
        {"near the lower bound", 7.05f, 2, 5, 7.045f, 7045, 3, 5},
        {"below the lower bound: clamped", 6.5f, 2, 5, 7.0f, 7000, 3, 5},
        {"above the upper bound: clamped", 15.5f, 5, 2, 15.0f, 15000, 5, 1},
        {"equal classes: the tolerance stays, the pick promoted", 11.0f, 3, 3, 11.0f, -1, 4, 3},
        {"picked class 6 is not promoted", 11.0f, 6, 3, 11.4f, 11400, 6, 2},
        {"picked class 6 leaves class 0 alone", 11.0f, 6, 0, 11.4f, 11400, 6, 0},
        {"class 0 above lets the pick rise", 11.0f, 2, 0, 11.4f, 11400, 3, 0},
        {"class 7 above lets the pick rise", 11.0f, 2, 7, 10.6f, 10600, 3, 7},
        {"a class 7 pick stays, the other demoted", 11.0f, 7, 4, 11.4f, 11400, 7, 3},
    };
    bool other = false;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A language of its own each time: the switch reads the new database.
        other = !other;
        UseWords({{"pick", uint8_t(row.picked)}, {"other", uint8_t(row.compared)}},
                 other ? L"EnglishUK" : L"EnglishUS");
        ASSERT_FALSE(HasFatalFailure());
        SetTolerance(row.t);
        auto picked = Word("pick");
        auto compared = Word("other");
        EXPECT_EQ(Learn(picked.get(), {compared.get()}), 1);
        EXPECT_FLOAT_EQ(S().GetTraceTolerance(), row.newT);
        // With equal classes there is no step, so no saved value is checked.
        if (row.saved >= 0) {
            EXPECT_EQ(S().GetFreqRangeRatio(), row.saved);
            EXPECT_EQ(Setting(kSettingFreqRangeRatio), row.saved);
            EXPECT_NE(SettingsFile().find("FreqRangeRatio = " + std::to_string(row.saved)),
                      std::string::npos)
                << SettingsFile();
        }
        EXPECT_EQ(ClassOf(*picked), row.newPicked);
        EXPECT_EQ(ClassOf(*compared), row.newCompared);
        // The mark does not depend on a change of class: picks of class 6 and 7 that stay where
        // they are get it too.
        EXPECT_TRUE(Marked(*picked));
    }
}

TEST_F(TapLearningTest, RepeatedStepsApproachTheLowerBoundAndNeverPassIt) {
    UseWords({{"pick", 2}, {"other", 5}});
    ASSERT_FALSE(HasFatalFailure());
    SetTolerance(7.05f);
    auto picked = Word("pick");
    auto other = Word("other");
    float before = S().GetTraceTolerance();
    for (int i = 0; i < 40; ++i) {
        // Reread: the pick was promoted in the dictionary, the record keeps the class it had.
        Learn(picked.get(), {other.get()});
        const float t = S().GetTraceTolerance();
        EXPECT_GE(t, 7.0f);
        EXPECT_LE(t, before);
        // The thousandths are checked as well, since rounding could push them below the bound
        // while the float is still above it.
        EXPECT_GE(S().GetFreqRangeRatio(), 7000);
        before = t;
    }
    EXPECT_LT(before, 7.001f);
}

// The words above are handled in order. "five" uses up the promotion, taking the pick from 2 to 3.
// "four" outranks the pick as well, but with no promotion left it is demoted to 3 itself. "one"
// has the lower class and drops to 0.
TEST_F(TapLearningTest, OnlyOnePromotionPerPick) {
    UseWords({{"pick", 2}, {"five", 5}, {"four", 4}, {"one", 1}});
    ASSERT_FALSE(HasFatalFailure());
    SetTolerance(11.0f);
    auto picked = Word("pick");
    auto five = Word("five");
    auto four = Word("four");
    auto one = Word("one");
    EXPECT_EQ(Learn(picked.get(), {five.get(), four.get(), one.get()}), 1);
    EXPECT_EQ(ClassOf(*picked), 3);
    EXPECT_EQ(ClassOf(*five), 5);
    EXPECT_EQ(ClassOf(*four), 3);
    EXPECT_EQ(ClassOf(*one), 0);
    // The tolerance steps are counted for each compared word, so one pick can both lower it
    // (against "five" and "four") and raise it.
    const auto& counters = S().stats.learningCounters;
    EXPECT_EQ(counters[0], 1u);  // promoted
    EXPECT_EQ(counters[1], 2u);  // demoted
    EXPECT_EQ(counters[2], 1u);  // raised (against "one")
    EXPECT_EQ(counters[3], 2u);  // lowered
}

TEST_F(TapLearningTest, TheLosersLoseTheirMarkAndThePickGainsIt) {
    UseWords({{"pick", 3}, {"other", 3}, {"third", 3}});
    ASSERT_FALSE(HasFatalFailure());
    auto picked = Word("pick");
    auto other = Word("other");
    auto third = Word("third");
    // Marked beforehand, or a missing mark afterwards would prove nothing.
    dbm->SetWordMarkBit(uint32_t(other->wordId), false);
    dbm->SetWordMarkBit(uint32_t(third->wordId), false);
    // Count 0: the pick is only marked.
    EXPECT_EQ(Learn(picked.get(), {}), 1);
    EXPECT_TRUE(Marked(*picked));
    // With an empty list nobody has lost, so the other word keeps its mark.
    EXPECT_TRUE(Marked(*other));
    EXPECT_EQ(ClassOf(*picked), 3);
    EXPECT_FLOAT_EQ(S().GetTraceTolerance(), 11.0f);
    EXPECT_EQ(Learn(picked.get(), {other.get()}), 1);
    EXPECT_FALSE(Marked(*other));
    // The third word was not in the compared list, and a mark is taken only from words that were.
    EXPECT_TRUE(Marked(*third));
}

// In these cases the call still answers 1 and the word is still counted, but tolerance, setting,
// class and mark have to stay as they were.
TEST_F(TapLearningTest, WhatChangesOnlyTheStatistics) {
    UseWords({{"pick", 2}, {"other", 5}});
    ASSERT_FALSE(HasFatalFailure());
    auto missingRecord = [this](ZVWord*) {
        // The current edit record was typed in a language that cannot be opened.
        ASSERT_NE(dbm->GetUdbImage(), nullptr);
        const int slot = dbm->InternUdbLanguage(Str(L"Missing"));
        dbm->SetUdbLanguageIndex(uint8_t(slot));
        const uint32_t ids[zorvo::eh::kSlots] = {1};
        const uint16_t seconds[zorvo::eh::kSlots] = {};
        // The history entry is added with the database mutex held, until the end of the lambda.
        ZVMutexLocker lock(dbm->GetMutex());
        dbm->AddEditHistoryEntry(1, ids, seconds, 0, 0, 0, 0, ByteString("ab"), ByteString("ab"), 0,
                                 2);
    };
    const struct {
        const char* name;
        // A plain function pointer, so the lambdas in the rows cannot capture anything.
        void (*prepare)(ZVWord*);
        bool nullPick;
        uint8_t noLearning;
        bool failedSwitch;
    } rows[] = {
        {"a typed literal", [](ZVWord* w) { w->kind = ZVCSearchDB::kKindTypedLiteral; }, false, 0,
         false},
        {"no picked word", [](ZVWord*) {}, true, 0, false},
        {"no learning", [](ZVWord*) {}, false, 1, false},
        {"a failed language switch", [](ZVWord*) {}, false, 0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto picked = Word("pick");
        auto other = Word("other");
        row.prepare(picked.get());
        // Only the last row opens the user database and adds the record, so the rows before it run
        // without that record.
        if (row.failedSwitch) {
            dbm->OpenUserDatabase();
            missingRecord(picked.get());
            // A fatal assertion inside the lambda leaves only the lambda, so the test has to check
            // for it here.
            ASSERT_FALSE(HasFatalFailure());
        }
        Record();
        SetTolerance(11.0f);
        EXPECT_EQ(Learn(row.nullPick ? nullptr : picked.get(), {other.get()}, row.noLearning), 1);
        // Without learning the word is the statistics' unchanged word.
        EXPECT_EQ(Counted() + S().stats.unchangedCount, row.nullPick ? 0u : 1u);
        EXPECT_FLOAT_EQ(S().GetTraceTolerance(), 11.0f);
        EXPECT_EQ(Setting(kSettingFreqRangeRatio), 11000);
        // The failed switch must not leave another language open.
        EXPECT_EQ(dbm->GetLanguageName(), Str(L"EnglishUS"));
        auto reread = Word("pick");
        EXPECT_EQ(ClassOf(*reread), 2);
        EXPECT_FALSE(Marked(*reread));
    }
}

// The last argument skips the statistics step only. The word is not counted, yet the pick still
// rises from 2 to 3.
TEST_F(TapLearningTest, NoReportAnswersOneWithoutTheStatistics) {
    UseWords({{"pick", 2}, {"other", 5}});
    ASSERT_FALSE(HasFatalFailure());
    auto picked = Word("pick");
    auto other = Word("other");
    Record();
    EXPECT_EQ(Learn(picked.get(), {other.get()}, 0, 1), 1);
    EXPECT_EQ(Counted(), 0u);
    EXPECT_EQ(ClassOf(*picked), 3);  // the learning itself still runs
}

// In both rows the first word is valid and the missing one comes after it, so the call is already
// under way when it has to give up. It answers 0 and neither marks the pick nor counts it.
TEST_F(TapLearningTest, AMissingWordEndsTheCallWithTheMutexFree) {
    UseWords({{"pick", 2}, {"other", 5}});
    ASSERT_FALSE(HasFatalFailure());
    auto picked = Word("pick");
    auto other = Word("other");
    Record();
    const struct {
        const char* name;
        std::vector<ZVWord*> above;
        int32_t count;
    } rows[] = {
        {"a null word in the list", {other.get(), nullptr}, 2},
        {"a count beyond the list", {other.get()}, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Array<ZVWord*> compared(8);
        for (ZVWord* word : row.above) {
            compared.Append(word);
        }
        EXPECT_EQ(S().LearnFromChoice(compared, picked.get(), row.count, 0, 0, 0), 0);
        // An early return that kept the mutex would block the next thread that needs the database.
        EXPECT_FALSE(dbm->GetMutex().IsHeldByCurrentThread());
        EXPECT_FALSE(Marked(*picked));
        EXPECT_EQ(Counted(), 0u);
    }
}

// Both entry points answer 0 at once, even though the words and the list are valid.
TEST_F(TapLearningTest, NothingIsDoneWithoutTheAnalyzer) {
    UseWords({{"pick", 2}, {"other", 5}});
    ASSERT_FALSE(HasFatalFailure());
    auto picked = Word("pick");
    auto other = Word("other");
    FakeBridge::SetAnalyzerRunning(false);
    EXPECT_EQ(Learn(picked.get(), {other.get()}), 0);
    EXPECT_EQ(S().UpdateStatisticsTracking(picked.get(), 1, 0, 0, 1), 0);
    FakeBridge::SetAnalyzerRunning(true);
    EXPECT_EQ(ClassOf(*picked), 2);
}

// A period closes as soon as the length is reached, not only when it is passed: level 0 is still
// open at 14,999 ms and closes at 15,000, level 7 is open at 1,799,999 and closes at 1,800,000.
TEST_F(TapLearningTest, APeriodClosesWhenItsTypingTimeReachesTheLengthOfItsLevel) {
    UseWords({{"pick", 2}});
    ASSERT_FALSE(HasFatalFailure());
    auto picked = Word("pick");
    const struct {
        int16_t level;
        uint32_t typingMs;  // after the word's 1000 ms
        bool closes;
    } rows[] = {
        {0, 14999, false},  {0, 15000, true},    {1, 30000, true},  {2, 59999, false},
        {3, 120000, true},  {4, 300000, true},   {5, 600000, true}, {6, 1199999, false},
        {7, 1800000, true}, {7, 1799999, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "level " << row.level << " at " << row.typingMs);
        Record();
        S().stats.periodNumber = 0;
        S().stats.periodLevel = row.level;
        // The word adds 1000 ms, from the last accounted time of 1000 to its trace end at 2000.
        // For 15,000 the time is therefore preset to 14,000.
        S().stats.typingTime = row.typingMs - 1000;
        EXPECT_EQ(S().UpdateStatisticsTracking(picked.get(), 0, 0, 0, 0), 1);
        EXPECT_EQ(Counted(), row.closes ? 0u : 1u);  // a close starts the counters again
        EXPECT_EQ(S().stats.periodNumber, row.closes ? 1u : 0u);
    }
}

TEST_F(TapLearningTest, TheToggleSwitchesRecordingAndKeepsThePause) {
    UseWords({{"pick", 2}});
    ASSERT_FALSE(HasFatalFailure());
    auto picked = Word("pick");
    // Never enabled: a toggle starts the statistics afresh, and the engine's flag and the
    // setting follow so that the next settings apply does not pause it again.
    S().stats.trackingEnabled = 0;
    // A leftover count, to show that the fresh start clears it.
    S().stats.countedWords = 5;
    S().stats.toggleRequest = 1;
    // The request is carried out by the next statistics call, even one without a word, which
    // answers 0.
    EXPECT_EQ(S().UpdateStatisticsTracking(nullptr, 0, 0, 0, 0), 0);
    EXPECT_EQ(S().stats.trackingEnabled, 1);
    EXPECT_EQ(S().stats.trackingActive, 1);
    EXPECT_EQ(S().stats.restartPending, 1);
    EXPECT_EQ(S().stats.countedWords, 0u);
    // The request is used up, or the next call would switch recording back again.
    EXPECT_EQ(S().stats.toggleRequest, 0);
    // The engine's flag is static and so does not belong to this one search object. It has to be
    // kept in step separately from the counters and the setting.
    EXPECT_EQ(ZVCSearchDB::statsTracking.load(), 1);
    EXPECT_EQ(Setting(kSettingTrackInputSpeed), 1);

    // Off: the pause starts now, marked with the period end.
    FakeBridge::SetTimeOfDayMs(50000);
    S().stats.periodEnd = 40000;
    S().stats.toggleRequest = 1;
    EXPECT_EQ(S().UpdateStatisticsTracking(nullptr, 0, 0, 0, 0), 0);
    EXPECT_EQ(S().stats.trackingActive, 0);
    // The pause keeps two times: the clock when it began (50,000) and the end of the period before
    // it (40,000). The second one is the marker by which the next toggle recognises a pause.
    EXPECT_EQ(S().stats.pauseTime, 50000u);
    EXPECT_EQ(S().stats.pauseWordTime, 40000u);
    EXPECT_EQ(ZVCSearchDB::statsTracking.load(), 0);
    EXPECT_EQ(Setting(kSettingTrackInputSpeed), 0);
    EXPECT_NE(SettingsFile().find("TrackInputSpeed = 0"), std::string::npos) << SettingsFile();

    // Words during the pause are counted, not recorded.
    EXPECT_EQ(S().UpdateStatisticsTracking(picked.get(), 0, 0, 0, 0), 1);
    // A word is still accepted with 1 during the pause.
    EXPECT_EQ(S().UpdateStatisticsTracking(picked.get(), 0, 0, 0, 0), 1);
    EXPECT_EQ(S().stats.pausedWords, 2u);
    EXPECT_EQ(Counted(), 0u);

    // On again: the pause's words join the total.
    S().stats.pausedWordsTotal = 3;
    S().stats.toggleRequest = 1;
    EXPECT_EQ(S().UpdateStatisticsTracking(nullptr, 0, 0, 0, 0), 0);
    EXPECT_EQ(S().stats.trackingActive, 1);
    // The total of 3 from before plus the 2 words of this pause.
    EXPECT_EQ(S().stats.pausedWordsTotal, 5u);
    EXPECT_EQ(S().stats.pausedWords, 0u);
    // The marker and the pause time are cleared, so a later toggle cannot take this pause for its
    // own.
    EXPECT_EQ(S().stats.pauseWordTime, 0u);
    EXPECT_EQ(S().stats.pauseTime, 0u);
    EXPECT_EQ(S().stats.restartPending, 1);  // from the reset, untouched since
    EXPECT_EQ(Setting(kSettingTrackInputSpeed), 1);
    EXPECT_EQ(ZVCSearchDB::statsTracking.load(), 1);

    // On without a pause marker: the statistics restart.
    S().stats.trackingActive = 0;
    // Cleared so that the 1 expected at the end can only come from this toggle. The pause times
    // are still 0 from the step before, which leaves nothing to resume.
    S().stats.restartPending = 0;
    S().stats.toggleRequest = 1;
    EXPECT_EQ(S().UpdateStatisticsTracking(nullptr, 0, 0, 0, 0), 0);
    EXPECT_EQ(S().stats.restartPending, 1);
}

}  // namespace
}  // namespace zorvo::test
