// The prediction manager on a dictionary manager with a language database of the test's: the
// language rows and model files, learning from the editor's paragraphs, rescoring and the
// next-word list.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cpe/CpeParameters.h"
#include "engine/cpe/CpManagerFixture.h"
#include "search/SearchServices.h"

namespace {

using CpManagerTest = zorvo::test::CpManagerFixture;

TEST_F(CpManagerTest, TheLanguageRowAndTheModelFilesDecideWhatIsOn) {
    WriteStaticModel("EnglishUS");
    WriteStaticModel("Klingon");
    const struct {
        const char* name;
        const char* language;
        bool withDynamicOnly;
        const char* row;
        bool on;
        bool tap;
    } rows[] = {
        {"its own row with tap rescoring", "EnglishUS", false, "EnglishUS", true, true},
        {"rows are case-sensitive", "englishus", false, "Default", false, false},
        {"no row, a static model: the default row", "Klingon", false, "Default", true, false},
        {"a row, only a learned model", "German", true, "German", true, false},
        {"a row and no model at all", "French", false, "French", true, false},
        {"no row and no static model", "Vulcan", false, "Default", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.withDynamicOnly) {
            // A learned file as an earlier session left it.
            Manager().Enable(Str(row.language));
            Type(L"the cat sat on");
            Manager().ContextChangeHandler();
            Type(L"");
            Manager().ContextChangeHandler();
            Manager().Enable(Str(L"Vulcan"));
            ASSERT_TRUE(DynamicFileExists(row.language));
        }
        Manager().Enable(Str(row.language));
        EXPECT_STREQ(Manager().GetLanguageRow().name, row.row);
        EXPECT_EQ(Manager().GetLanguageName() == Str(row.language), row.on);
        EXPECT_EQ(Manager().IsAvailable(kTrace), row.on);
        EXPECT_EQ(Manager().IsAvailable(kTap), row.tap);
        EXPECT_EQ(Manager().IsAvailable(kNextWord), row.on);
        EXPECT_EQ(Manager().IsAvailable(7), row.on);
    }
}

TEST_F(CpManagerTest, WhatIsLearnedSurvivesLanguageSwitchesAndRestarts) {
    WriteStaticModel("EnglishUS");
    Manager().Enable(Str(L"EnglishUS"));
    Type(L"the");
    EXPECT_EQ(Predict(), (std::vector<std::string>{"united", "cat"}));
    // A paragraph written and cleared is learned: after "the" the learned "mat" joins in.
    for (int i = 0; i < 3; ++i) {
        Type(L"the mat the mat the mat");
        Manager().ContextChangeHandler();
        Type(L"");
        Manager().ContextChangeHandler();
    }
    Type(L"the");
    const std::vector<std::string> learned = Predict();
    ASSERT_EQ(learned.size(), 3u);
    EXPECT_EQ(learned[0], "mat");

    Manager().Enable(Str(L"German"));  // saves English's learned model
    EXPECT_TRUE(DynamicFileExists("EnglishUS"));
    Manager().Enable(Str(L"Vulcan"));  // stops early: prediction off
    EXPECT_EQ(Manager().GetLanguageName(), Str());
    Manager().Enable(Str(L"EnglishUS"));
    Manager().Enable(Str(L"EnglishUS"));  // twice: saved and loaded again
    Type(L"the");
    EXPECT_EQ(Predict(), learned);

    Begin(true, true);  // a new engine reads the file back
    Manager().Enable(Str(L"EnglishUS"));
    Type(L"the");
    EXPECT_EQ(Predict(), learned);
}

TEST_F(CpManagerTest, NothingIsLearnedInAPasswordOrNoLearningField) {
    WriteStaticModel("EnglishUS");
    for (int attribute : {int(ZVApplicationIntegration::kFieldPassword), kFieldNoLearning}) {
        SCOPED_TRACE(attribute);
        Manager().ClearDynamicModels();
        Manager().Enable(Str(L"EnglishUS"));
        FakeBridge::Editor().SetFieldAttribute(attribute, 1);
        for (int i = 0; i < 3; ++i) {
            Type(L"the hat the hat the hat");
            Manager().ContextChangeHandler();
            Type(L"");
            Manager().ContextChangeHandler();
        }
        // Moving on to a field that learns teaches nothing of the other either.
        FakeBridge::Editor().SetFieldAttribute(attribute, 0);
        Type(L"");
        Manager().ContextChangeHandler();
        Type(L"the");
        EXPECT_EQ(Predict(), (std::vector<std::string>{"united", "cat"}));
    }
}

TEST_F(CpManagerTest, RescoringOrdersByTheContextAndThePathMatch) {
    WriteStaticModel("EnglishUS");
    Manager().Enable(Str(L"EnglishUS"));
    Type(L"the united");
    // Trace: the search's order and path matches; "states" follows "the united" most often.
    Candidates({{"kingdom", 1.0f}, {"states", 1.0f}, {"hat", 1.0f}});
    ASSERT_EQ(Manager().RescoreCandidates(list, kTrace, nullptr), 3);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"states", "kingdom", "hat"}));
    // ln P - power ln(match): a worse match of "states" by 2 costs the language's power x ln 2.
    // The power tuned for American English on the recorded traces.
    const double tracePower = 0.75;
    Candidates({{"states", 1.0f}});
    Manager().RescoreCandidates(list, kTrace, nullptr);
    const float best = list[0]->pathScore;
    Candidates({{"states", 2.0f}});
    Manager().RescoreCandidates(list, kTrace, nullptr);
    EXPECT_NEAR(list[0]->pathScore, best - double(float(tracePower)) * std::log(2.0), 1e-4);

    // Tap: the caller's path matches, power 65.
    Candidates({{"states", 1.0f}, {"kingdom", 1.0f}});
    const uint16_t matches[] = {2, 1};
    ASSERT_EQ(Manager().RescoreCandidates(list, kTap, matches), 2);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"kingdom", "states"}));
    // A score below the smallest double is floored, and sorts last.
    Candidates({{"states", 1.0f}, {"hat", 1.0f}});
    const uint16_t huge[] = {65535, 1};
    Manager().RescoreCandidates(list, kTap, huge);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"hat", "states"}));
    EXPECT_NEAR(list[1]->pathScore, kFloorLog, 1e-3);
    EXPECT_EQ(Manager().RescoreCandidates(list, kTap, nullptr), 0);  // no matches to read

    // The face the word search calls reaches the same manager.
    ZVCandidateRescoring* rescoring = GetCandidateRescoring();
    ASSERT_NE(rescoring, nullptr);
    EXPECT_TRUE(rescoring->IsAvailable(kTrace));
    Candidates({{"hat", 1.0f}, {"kingdom", 1.0f}, {"states", 1.0f}});
    EXPECT_EQ(rescoring->RescoreCandidates(list, kTrace, nullptr), 3);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"states", "kingdom", "hat"}));

    WordArray empty;
    EXPECT_EQ(Manager().RescoreCandidates(empty, kTrace, nullptr), 0);
    EXPECT_EQ(Manager().RescoreCandidates(list, 5, nullptr), 0);  // no such mode
}

// A trace whose best path match is a word of one or two letters has little shape to go on:
// the language's trace power is cut for its whole list, and a worse match of a word costs less.
TEST_F(CpManagerTest, ATraceWhoseBestMatchIsAShortWordWeighsItsMatchesLess) {
    WriteStaticModel("EnglishUS");
    Manager().Enable(Str(L"EnglishUS"));
    Type(L"the cat sat");
    const double tracePower = 0.75;
    const double shortPower = tracePower * CPE::kShortTracePowerShare;
    ASSERT_LT(shortPower, tracePower);
    const struct {
        const char* name;
        const char* other;  // the list's other word, with the path match 1.5
        double power;
    } rows[] = {
        {"a short word is the best match", "the", shortPower},
        {"a longer word is the best match", "hat", tracePower},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Both matches of "a " lie below the other word's 1.5, or both above it.
        const bool shortBest = row.power < tracePower;
        const float better = shortBest ? 1.0f : 2.0f;
        const float worse = shortBest ? 1.25f : 2.5f;
        auto scoreOfA = [&](float match) {
            Candidates({{"a ", match}, {row.other, 1.5f}});
            Manager().RescoreCandidates(list, kTrace, nullptr);
            for (int i = 0; i < list.GetCount(); ++i) {
                if (Texts()[size_t(i)] == "a ") {
                    return double(list[i]->pathScore);
                }
            }
            ADD_FAILURE() << "no \"a \" in the list";
            return 0.0;
        };
        const double step = scoreOfA(better) - scoreOfA(worse);
        EXPECT_NEAR(step, double(float(row.power)) * std::log(double(worse) / double(better)),
                    1e-4);
    }
}

TEST_F(CpManagerTest, PredictionsCapitalisedAndGatedBySettings) {
    WriteStaticModel("EnglishUS");
    Manager().Enable(Str(L"EnglishUS"));
    Type(L"the united");
    EXPECT_EQ(Predict(), (std::vector<std::string>{"states", "kingdom"}));
    EXPECT_EQ(Predict(true, false), (std::vector<std::string>{"States", "Kingdom"}));
    EXPECT_EQ(Predict(false, true), (std::vector<std::string>{"STATES", "KINGDOM"}));

    // A one-letter word comes without the space it is filed with.
    Type(L"the cat sat");
    EXPECT_EQ(Predict(true, false), (std::vector<std::string>{"A"}));
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list[0]->letters.GetLength(), 1);

    GetSettingsStore()->Set(kSettingNextWordPrediction, 0);
    EXPECT_FALSE(Manager().IsAvailable(kNextWord));
    EXPECT_EQ(Predict(), std::vector<std::string>{});
    GetSettingsStore()->Set(kSettingNextWordPrediction, 1);

    Begin(true, false);  // "config.dat" boolean 17 off
    WriteStaticModel("EnglishUS");
    Manager().Enable(Str(L"EnglishUS"));
    EXPECT_FALSE(Manager().IsAvailable(kNextWord));
    EXPECT_TRUE(Manager().IsAvailable(kTrace));
}

TEST_F(CpManagerTest, APredictedIdWithoutADictionaryWordIsSkipped) {
    // The most frequent successor of "united" is a user-database id with no word behind it.
    WriteStaticModel("EnglishUS", Id("hat") + 40);
    Manager().Enable(Str(L"EnglishUS"));
    Type(L"the united");
    EXPECT_EQ(Predict(), (std::vector<std::string>{"states", "kingdom"}));
}

TEST_F(CpManagerTest, ClearingWithPredictionOffStillDeletesEveryLearnedFile) {
    const char* languages[] = {"EnglishUS", "EnglishUK", "French",    "FrenchCA", "FrenchCH",
                               "German",    "Italian",   "ItalianCH", "Spanish"};
    for (const char* language : languages) {
        WriteUserFile(std::string(language) + ".cpe.dynamic.bin", "learned");
        ASSERT_TRUE(DynamicFileExists(language)) << language;
    }
    Manager().Enable(Str(L"Vulcan"));
    ASSERT_EQ(Manager().GetLanguageName(), Str());
    Manager().ClearDynamicModels();
    for (const char* language : languages) {
        EXPECT_FALSE(DynamicFileExists(language)) << language;
    }
}

TEST_F(CpManagerTest, TheFactoryMakesAManagerOnlyWhenConfigurationEnablesIt) {
    EXPECT_NE(dynamic_cast<CpManager*>(GetCpManager()), nullptr);
    Begin(false, true);
    EXPECT_EQ(GetCpManager(), nullptr);
    // A manager made disabled does nothing at all.
    CpManager disabled(false);
    WriteStaticModel("EnglishUS");
    disabled.Enable(Str(L"EnglishUS"));
    EXPECT_FALSE(disabled.IsAvailable(kTrace));
    EXPECT_EQ(disabled.RescoreCandidates(list, kTrace, nullptr), 0);
}

}  // namespace
