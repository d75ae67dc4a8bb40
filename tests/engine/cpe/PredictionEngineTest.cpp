// The prediction engine: the histories and the score of a candidate, the next-word list, the
// model files it loads and the learned file it must never spoil.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cpe/ContextManager.h"
#include "cpe/Engine.h"
#include "cpe/LM.h"
#include "engine/cpe/CpeFakes.h"

namespace {

constexpr uint32_t kNone = CPE::kMissingWordId;
constexpr uint32_t kStart = CPE::kSentenceStartId;
constexpr wchar_t kDynamic[] = L"lang.cpe.dynamic.bin";
constexpr wchar_t kStatic[] = L"lang.cpe.bin";
const uint8_t kIdentity[32] = {'z', 'o', 'r', 'v', 'o', 1, 2, 3};

// The real context manager, or a fixed context (ids nearest first) in place of the current one.
class FixedContextManager : public CPE::ContextManager {
public:
    using CPE::ContextManager::ContextManager;
    std::unique_ptr<IContext> GetCurrentContext(int maxWords) override {
        if (!fixed) {
            return CPE::ContextManager::GetCurrentContext(maxWords);
        }
        auto item = std::make_unique<CPE::ContextItem>();
        for (uint32_t id : *fixed) {
            item->Append(id);
        }
        return item;
    }
    std::optional<std::vector<uint32_t>> fixed;
};

class PredictionEngineTest : public ::testing::Test, public zorvo::test::CpeServicesFixture {
protected:
    PredictionEngineTest() {
        lookup.words = {{L"the", 20}, {L"cat", 30}, {L"sat", 40}};
        NewEngine();
    }
    void NewEngine() {
        engine.reset();
        engine = std::make_unique<CPE::Engine>(Services(), &context);
    }
    CPE::LM& Model() { return *engine->GetModel(); }
    double Score(int mode, double tap, double trace, uint32_t word, float power,
                 bool first = true) {
        CPE::WordScoreInput input;
        input.tapPathMatch = tap;
        input.tracePathMatch = trace;
        input.wordId = word;
        return engine->ScoreWord(mode, input, first, power);
    }
    // A model with counts after every history the tests use.
    void FillModel() {
        ASSERT_TRUE(engine->LoadModels(nullptr, kDynamic, false, kIdentity, 32));
        engine->AddNgram(kNone, kStart, 40, false, 3);
        engine->AddNgram(kNone, 30, 40, false, 7);
        engine->AddNgram(20, 30, 40, false, 5);
        engine->AddNgram(kNone, 20, 30, false, 4);
        engine->AddNgram(kNone, 30, 20, false, 2);
    }
    uint32_t LearnedCount(uint32_t h1, uint32_t w) { return Model().GetCount(kNone, h1, w, true); }

    FixedContextManager context{&lookup, &log};
    std::unique_ptr<CPE::Engine> engine;
};

TEST_F(PredictionEngineTest, TheScoreConditionsOnTheTwoWordsBeforeTheCursor) {
    FillModel();
    // A tapped word reads the sentence start as a history; a traced one reads the words alone.
    const struct {
        const char* name;
        std::vector<uint32_t> nearestFirst;
        uint32_t tapH2;
        uint32_t tapH1;
        uint32_t traceH2;
        uint32_t traceH1;
    } rows[] = {
        {"empty context", {}, kNone, kStart, kNone, kNone},
        {"the start alone", {kStart}, kNone, kStart, kNone, kNone},
        {"one word", {30}, kNone, 30, kNone, 30},
        {"two words", {30, 20}, 20, 30, 20, 30},
        {"a word at the start", {30, kStart}, kStart, 30, kNone, 30},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const int mode : {0, 1}) {
            SCOPED_TRACE(mode == 0 ? "trace" : "tap");
            context.fixed = row.nearestFirst;
            const double p = mode == 0
                                 ? double(Model().GetProbability(row.traceH2, row.traceH1, 40))
                                 : double(Model().GetProbability(row.tapH2, row.tapH1, 40));
            ASSERT_GT(p, 0.0);
            EXPECT_DOUBLE_EQ(Score(mode, 1.0, 1.0, 40, 0.0f), p);
            // Later calls of the series keep the context of the first.
            context.fixed = std::vector<uint32_t>{20};
            EXPECT_DOUBLE_EQ(Score(mode, 1.0, 1.0, 40, 0.0f, false), p);
        }
    }
    // The sentence start's row and the word alone differ here, so the rows above tell them apart.
    EXPECT_NE(Model().GetProbability(kNone, kStart, 40), Model().GetProbability(kNone, kNone, 40));
    // Without any stored text the context is that of an empty paragraph: its start.
    context.fixed.reset();
    EXPECT_DOUBLE_EQ(Score(1, 1.0, 1.0, 40, 0.0f),
                     double(Model().GetProbability(kNone, kStart, 40)));
    EXPECT_DOUBLE_EQ(Score(0, -1.0, 1.0, 40, 0.0f),
                     double(Model().GetProbability(kNone, kNone, 40)));
}

TEST_F(PredictionEngineTest, PathMatchPowerAndFloor) {
    FillModel();
    context.fixed = std::vector<uint32_t>{30};
    const double p = double(Model().GetProbability(kNone, 30, 40));
    const double floor = std::numeric_limits<double>::min();
    const struct {
        const char* name;
        int mode;
        double tap;
        double trace;
        uint32_t word;
        float power;
        double expected;
    } rows[] = {
        {"tap match 1 gives p", 1, 1.0, 7.0, 40, 65.0f, p},
        {"tap mode reads the tap match", 1, 2.0, 1.0, 40, 2.0f, p / 4.0},
        {"trace mode reads the trace match", 0, 1.0, 2.0, 40, 2.0f, p / 4.0},
        {"power 0 ignores the path", 0, -1.0, 5.0, 40, 0.0f, p},
        {"power as the manager hands it", 0, -1.0, 2.0, 40, 2.2f, p * std::pow(0.5, double(2.2f))},
        {"probability 0 is floored", 0, -1.0, 1.0, CPE::kNoWordId, 2.2f, floor},
        {"a huge path match is floored", 1, 1e300, 1.0, 40, 65.0f, floor},
        {"a path match of 0 is infinite", 0, -1.0, 0.0, 40, 2.2f,
         std::numeric_limits<double>::infinity()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_DOUBLE_EQ(Score(row.mode, row.tap, row.trace, row.word, row.power), row.expected);
    }
    EXPECT_TRUE(log.Has("Engine::ScoreWord() score has zeroed out!\n", 1));
}

TEST_F(PredictionEngineTest, PredictionsAreTheSuccessorsMostProbableFirst) {
    ASSERT_TRUE(engine->LoadModels(nullptr, kDynamic, false, kIdentity, 32));
    engine->AddNgram(kNone, kStart, 20, false, 3);
    engine->AddNgram(kNone, kStart, 30, false, 9);
    engine->AddNgram(kNone, kStart, 40, false, 5);
    CPE::Prediction records[8];
    ASSERT_EQ(engine->PredictWords(records, 8), 3);  // an empty paragraph: after its start
    EXPECT_EQ(records[0].wordId, 30u);
    EXPECT_EQ(records[1].wordId, 40u);
    EXPECT_EQ(records[2].wordId, 20u);
    EXPECT_GT(records[0].probability, records[1].probability);
    EXPECT_GT(records[1].probability, records[2].probability);
    EXPECT_EQ(engine->PredictWords(records, 2), 2);
    context.fixed = std::vector<uint32_t>{40};
    EXPECT_EQ(engine->PredictWords(records, 8), 0);  // nothing follows "sat"
}

TEST_F(PredictionEngineTest, ADamagedLearnedFileIsKeptAsideAndTheLoadStillSucceeds) {
    const std::vector<uint8_t> damaged = {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd', 'e', 'l'};
    files.files[kDynamic] = damaged;
    EXPECT_TRUE(engine->LoadModels(nullptr, kDynamic, true, kIdentity, 32));
    EXPECT_EQ(files.files.count(kDynamic), 0u);
    EXPECT_EQ(files.files[std::wstring(kDynamic) + L".bad-1"], damaged);
    EXPECT_EQ(Model().GetUsedCount(), 0);
    // The new model is saved under the name again.
    engine->UpdateDynamicModel(L"the cat sat");
    engine->UnloadModels();
    EXPECT_EQ(files.files.count(kDynamic), 1u);
    EXPECT_EQ(files.files[std::wstring(kDynamic) + L".bad-1"], damaged);
    // A missing static model fails the load and leaves an empty model.
    EXPECT_FALSE(engine->LoadModels(kStatic, kDynamic, false, kIdentity, 32));
    EXPECT_EQ(Model().GetUsedCount(), 0);
}

TEST_F(PredictionEngineTest, LearnedCountsSurviveAnUnloadAndComeBack) {
    ASSERT_TRUE(engine->LoadModels(nullptr, kDynamic, false, kIdentity, 32));
    engine->UpdateDynamicModel(L"the cat sat");
    EXPECT_EQ(LearnedCount(20, 30), 1u);
    EXPECT_EQ(LearnedCount(kStart, 20), 1u);
    engine->UnloadModels();
    EXPECT_EQ(Model().GetUsedCount(), 0);
    ASSERT_EQ(files.files.count(kDynamic), 1u);

    NewEngine();
    ASSERT_TRUE(engine->LoadModels(nullptr, kDynamic, true, kIdentity, 32));
    EXPECT_EQ(LearnedCount(20, 30), 1u);
    EXPECT_EQ(LearnedCount(30, 40), 1u);
    // The same file under another database's identity is refused and kept aside.
    NewEngine();
    const std::vector<uint8_t> learned = files.files[kDynamic];
    const uint8_t other[32] = {'o', 't', 'h', 'e', 'r'};
    ASSERT_TRUE(engine->LoadModels(nullptr, kDynamic, true, other, 32));
    EXPECT_EQ(LearnedCount(20, 30), 0u);
    EXPECT_EQ(files.files.count(kDynamic), 0u);
    EXPECT_EQ(files.files[std::wstring(kDynamic) + L".bad-1"], learned);
}

TEST_F(PredictionEngineTest, ALearnedFileThatCannotBeKeptAsideIsNeverSavedOver) {
    const std::vector<uint8_t> damaged = {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd', 'e', 'l'};
    files.files[kDynamic] = damaged;
    files.failAside = true;
    EXPECT_TRUE(engine->LoadModels(nullptr, kDynamic, true, kIdentity, 32));
    EXPECT_EQ(Model().GetUsedCount(), 0);
    engine->UpdateDynamicModel(L"the cat sat");
    engine->UnloadModels();
    NewEngine();
    EXPECT_EQ(files.files[kDynamic], damaged);
}

TEST_F(PredictionEngineTest, ClearingWithoutAStaticModelLeavesAnEmptyOne) {
    ASSERT_TRUE(engine->LoadModels(nullptr, kDynamic, false, kIdentity, 32));
    engine->UpdateDynamicModel(L"the cat sat");
    ASSERT_GT(Model().GetUsedCount(), 0);
    engine->ClearDynamicData();
    EXPECT_EQ(Model().GetUsedCount(), 0);
    EXPECT_EQ(LearnedCount(20, 30), 0u);
}

TEST_F(PredictionEngineTest, AfterAnUnloadNoSaveReplacesTheLearnedFile) {
    ASSERT_TRUE(engine->LoadModels(nullptr, kDynamic, false, kIdentity, 32));
    engine->UpdateDynamicModel(L"the cat sat");
    engine->UnloadModels();
    const std::vector<uint8_t> saved = files.files[kDynamic];
    ASSERT_FALSE(saved.empty());
    // What reaches the emptied model before the next load, and the engine's end, save nothing.
    engine->AddNgram(kNone, 20, 40, true, 1);
    engine->SaveDynamicModel();
    engine->UnloadModels();
    engine.reset();
    EXPECT_EQ(files.files[kDynamic], saved);
}

TEST_F(PredictionEngineTest, ALearnedLoadThatStoppedEarlyIsNeverSavedOverTheFile) {
    ASSERT_TRUE(engine->LoadModels(nullptr, kDynamic, false, kIdentity, 32));
    for (uint32_t i = 0; i < 1300; ++i) {
        engine->AddNgram(kNone, 20, 100 + i, true, 1);
    }
    engine->UnloadModels();
    const std::vector<uint8_t> full = files.files[kDynamic];

    NewEngine();
    files.tickPerCall = 1200;  // the budget of 3000 ms runs out within the records
    ASSERT_TRUE(engine->LoadModels(nullptr, kDynamic, true, kIdentity, 32));
    files.tickPerCall = 0;
    EXPECT_LT(Model().CountSuccessors(20), 1300);
    engine->UpdateDynamicModel(L"the cat sat");
    engine->UnloadModels();
    engine.reset();
    EXPECT_EQ(files.files[kDynamic], full);
}

TEST_F(PredictionEngineTest, WhatWasLearnedSurvivesAKillOnceTrainingsOrARestSavedIt) {
    const struct {
        const char* name;
        int trainings;
        int64_t restMs;     // before the save check of the next edit; -1 for no check
        bool hideSave;      // the keyboard was hidden before the kill
        uint32_t survives;  // learned count of "cat sat" after the kill
    } rows[] = {
        {"nine trainings are not yet written", 9, -1, false, 0},
        {"the tenth writes them all", 10, -1, false, 10},
        {"a short pause writes nothing", 9, 5000, false, 0},
        {"a rest writes what was learned before it", 9, 20000, false, 9},
        {"hiding the keyboard writes it", 3, -1, true, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        engine.reset();  // the last row's engine saves at its end
        files.files.clear();
        NewEngine();
        ASSERT_TRUE(engine->LoadModels(nullptr, kDynamic, false, kIdentity, 32));
        for (int i = 0; i < row.trainings; ++i) {
            engine->UpdateDynamicModel(L"the cat sat");
        }
        if (row.restMs >= 0) {
            files.clock += row.restMs;
            engine->SaveUnsaved(true);
        }
        if (row.hideSave) {
            engine->SaveUnsaved(false);
        }
        // Killed: what is on disk now is all there is; the engine's own end never runs.
        const auto disk = files.files;
        engine.reset();
        files.files = disk;
        NewEngine();
        ASSERT_TRUE(
            engine->LoadModels(nullptr, kDynamic, disk.count(kDynamic) != 0, kIdentity, 32));
        EXPECT_EQ(LearnedCount(30, 40), row.survives);
    }
}

}  // namespace
