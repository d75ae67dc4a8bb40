#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cpe/ContextManager.h"
#include "cpe/EngineServices.h"
#include "cpe/FileLoader.h"
#include "cpe/LM.h"

namespace CPE {

struct Prediction {
    uint32_t wordId = 0;
    double probability = 0.0;
};

// A candidate to score; the engine reads the two path matches and the word id.
struct WordScoreInput {
    double tapPathMatch = -1.0;
    double tracePathMatch = 0.0;
    int frequencyClass = 0;
    double reserved = 0.0;
    uint32_t wordId = 0;
};

// The smallest normal positive double: no score falls below it.
constexpr double kScoreFloor = 2.2250738585072014e-308;

class IContextPredictionEngine {
public:
    virtual ~IContextPredictionEngine() = default;
    // True when the static model loaded or none was named; the learned model's outcome does
    // not change the answer (a damaged one is deleted).
    virtual bool LoadModels(const wchar_t* staticName, const wchar_t* dynamicName,
                            bool dynamicExists, const uint8_t* identity, int identityLength) = 0;
    // Saves what was learned, then holds an empty model and no names.
    virtual void UnloadModels() = 0;
    virtual void DeleteModelFile(const wchar_t* name) = 0;
    virtual void SaveDynamicModel() = 0;
    // Saves what was learned since the last save: at once, or with quietOnly only once learning
    // has rested a while.
    virtual void SaveUnsaved(bool /*quietOnly*/) {}
    // Back to the static model alone (an empty one without it); the files stay.
    virtual void ClearDynamicData() = 0;
    // Fills at most maxCount predictions after the words before the cursor, most probable
    // first; the count.
    virtual int PredictWords(Prediction* predictions, unsigned maxCount) = 0;
    // The model's probability of the word after the two words before the cursor times
    // (1 / path match) ^ power, never below kScoreFloor. The first call of a series (first set)
    // takes the context that the later ones reuse.
    virtual double ScoreWord(int mode, const WordScoreInput& input, bool first, float power) = 0;
    virtual void UpdateDynamicModel(const std::wstring& text) = 0;
    virtual void InvalidateWord(uint32_t wordId) = 0;
    virtual int AddNgram(uint32_t w1, uint32_t w2, uint32_t w3, bool dynamic, uint16_t count) = 0;
    // Type 1: the learned n-gram list to the learned model's name; type 2: an image to name.
    virtual void SaveModel(const wchar_t* name, int type) = 0;
};

class Engine : public IContextPredictionEngine {
public:
    Engine(const EngineServices& services, IContextManager* contextManager);
    // Saves the learned model first.
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    bool LoadModels(const wchar_t* staticName, const wchar_t* dynamicName, bool dynamicExists,
                    const uint8_t* identity, int identityLength) override;
    void UnloadModels() override;
    void DeleteModelFile(const wchar_t* name) override;
    // Only over the file the model was loaded from, and never after a load that stopped early.
    void SaveDynamicModel() override;
    void SaveUnsaved(bool quietOnly) override;
    void ClearDynamicData() override;
    int PredictWords(Prediction* predictions, unsigned maxCount) override;
    double ScoreWord(int mode, const WordScoreInput& input, bool first, float power) override;
    void UpdateDynamicModel(const std::wstring& text) override;
    void InvalidateWord(uint32_t wordId) override;
    int AddNgram(uint32_t w1, uint32_t w2, uint32_t w3, bool dynamic, uint16_t count) override;
    void SaveModel(const wchar_t* name, int type) override;

    // For tests and tools; null before the first load.
    LM* GetModel() { return model.get(); }

private:
    void CreateEmptyModel();
    const uint8_t* Identity() const { return hasIdentity ? identity.data() : nullptr; }
    // The histories of a context: h1 the word just before the cursor, h2 the one before it.
    static void Histories(const IContextManager::IContext* context, uint32_t* h2, uint32_t* h1);

    EngineServices services;
    IContextManager* contextManager;
    std::unique_ptr<IContextManager::IContext> currentContext;
    FileLoader loader;
    bool hasDynamicName = false;
    std::wstring dynamicName;
    bool hasStaticName = false;
    std::wstring staticName;
    bool hasIdentity = false;
    std::vector<uint8_t> identity;  // with a terminating NUL
    int identityLength = 0;
    // Whether saving may replace the learned file: the model holds all of it (or it is gone).
    bool dynamicSavable = false;
    // What a kill would lose: trainings since the learned file was last written, and when the
    // last one was.
    int unsavedTrainings = 0;
    int64_t lastTrainingMs = 0;
    std::unique_ptr<LM> model;
};

}  // namespace CPE
