/*
 * Predicts and scores words with one n-gram model that holds both the static image and what was
 * learned. LoadModels builds it, the static part first; PredictWords and ScoreWord turn the words
 * before the cursor into two history ids and ask the model for probabilities; UpdateDynamicModel
 * trains it and counts what is unsaved. The learned list is written through SaveDynamicModel,
 * which obeys the name and the savable flag that loading, unloading and clearing set. Saving
 * therefore has to come before the names are cleared or the model is replaced.
 */
#include "cpe/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "runtime/Str.h"

namespace CPE {

namespace {

constexpr int kNgramListModel = 1;
constexpr int kImageModel = 2;
constexpr int kTapMode = 1;
constexpr int kHistoryWords = 2;
// Logged in place of a word id when the context is empty.
constexpr uint32_t kNoContextMark = 666;
// The learned file is rewritten whole: after this many trainings, or once learning has rested
// this long, never on every word.
constexpr int kTrainingsPerSave = 10;
constexpr int64_t kQuietSaveMs = 20000;

double SecondsSince(std::clock_t t0) {
    return double(std::clock() - t0) / double(CLOCKS_PER_SEC);
}

}  // namespace

Engine::Engine(const EngineServices& engineServices, IContextManager* manager)
    : services(engineServices), contextManager(manager), loader(engineServices) {}

Engine::~Engine() {
    SaveDynamicModel();
}

void Engine::CreateEmptyModel() {
    model = std::make_unique<LM>(services.dictLookup, kDefaultSlots);
}

// A context lists its words oldest first. With none, h1 is the sentence start and h2 is missing;
// with one, h1 is that word and h2 is still missing.
void Engine::Histories(const IContextManager::IContext* context, uint32_t* h2, uint32_t* h1) {
    const int count = context != nullptr ? context->GetCount() : 0;
    *h1 = count > 0 ? context->GetWordId(count - 1) : kSentenceStartId;
    *h2 = count >= 2 ? context->GetWordId(count - 2) : kMissingWordId;
}

// Does not save what the current model has learned, so UnloadModels has to come first if that is
// to be kept. Without a static name the current model stays, and the learned list is added to what
// it holds.
bool Engine::LoadModels(const wchar_t* newStaticName, const wchar_t* newDynamicName,
                        bool dynamicExists, const uint8_t* newIdentity, int newIdentityLength) {
    if (!model) {
        CreateEmptyModel();
    }
    hasIdentity = false;
    identity.clear();
    identityLength = 0;
    if (newIdentity != nullptr && newIdentityLength > 0) {
        identityLength = newIdentityLength;
        identity.assign(newIdentity, newIdentity + newIdentityLength);
        // The NUL is not counted: 16 identity bytes make a vector of 17 while identityLength stays
        // 16.
        identity.push_back(0);
        hasIdentity = true;
    }
    bool loaded = true;
    if (newStaticName == nullptr) {
        hasStaticName = false;
        staticName.clear();
    } else {
        hasStaticName = true;
        staticName = newStaticName;
        if (services.log != nullptr) {
            char* utf8 = Str(newStaticName).ToUtf8(nullptr, -1);
            services.log->Log(1, "Engine::LoadModels() - loading static model: %s...\n",
                              utf8 != nullptr ? utf8 : "");
            std::free(utf8);
            services.log->Log(1, "Loading static model...\n");
        }
        std::clock_t t0 = std::clock();
        // The old model goes before the new one is read, so the two are not in memory together.
        model.reset();
        if (services.log != nullptr) {
            services.log->Log(1, "\tdeleted old model. (%.2f sec)\n", SecondsSince(t0));
        }
        model.reset(loader.LoadImage(newStaticName, Identity(), size_t(identityLength)));
        // Recorded before the empty model steps in, so the caller learns of the failure while the
        // code below still has a model to fill.
        loaded = model != nullptr;
        if (!loaded) {
            CreateEmptyModel();
        }
        if (services.log != nullptr) {
            services.log->Log(1, "\tdone. (%.2f sec)\n", SecondsSince(t0));
        }
    }
    hasDynamicName = newDynamicName != nullptr;
    dynamicName = hasDynamicName ? newDynamicName : L"";
    // A name whose file does not exist yet is savable at once, so the first save can create it.
    dynamicSavable = hasDynamicName;
    if (hasDynamicName && dynamicExists) {
        if (services.log != nullptr) {
            services.log->Log(1, "Engine::LoadModels() - dynamic model loading...\n");
        }
        std::clock_t t0 = std::clock();
        bool stoppedEarly = false;
        if (loader.LoadNgramList(*model, newDynamicName, Identity(), size_t(identityLength), true,
                                 kDynamicLoadBudgetMs, &stoppedEarly)) {
            model->Notify(1);
            // What was not read would be lost by a save over the file.
            dynamicSavable = !stoppedEarly;
        } else {
            // What was learned is never destroyed: the file that did not load is kept aside and
            // the model starts empty; while it cannot be moved, no save replaces it.
            dynamicSavable =
                services.fileSystem != nullptr && services.fileSystem->KeepAside(newDynamicName);
        }
        if (services.log != nullptr) {
            services.log->Log(1, "\tdone. (%.2f sec)\n", SecondsSince(t0));
        }
    }
    return loaded;
}

void Engine::UnloadModels() {
    // Must run before the names are cleared, because SaveDynamicModel does nothing without a
    // learned name.
    SaveDynamicModel();
    if (model) {
        CreateEmptyModel();
    }
    // The emptied model belongs to no file: a later save must not replace what was learned.
    hasDynamicName = false;
    dynamicName.clear();
    hasStaticName = false;
    staticName.clear();
    hasIdentity = false;
    identity.clear();
    identityLength = 0;
    dynamicSavable = false;
}

void Engine::DeleteModelFile(const wchar_t* name) {
    if (services.fileSystem != nullptr && name != nullptr) {
        services.fileSystem->Delete(name);
    }
}

void Engine::SaveDynamicModel() {
    if (!model || !hasDynamicName || !dynamicSavable) {
        return;
    }
    FileLoader writer(services);
    if (writer.SaveNgramList(*model, dynamicName.c_str(), Identity(), size_t(identityLength))) {
        // Reset only after a successful write, so a failed save leaves the trainings counted and a
        // later call tries again.
        unsavedTrainings = 0;
    }
}

void Engine::SaveUnsaved(bool quietOnly) {
    if (unsavedTrainings == 0) {
        return;
    }
    if (quietOnly) {
        const int64_t now = services.fileSystem != nullptr ? services.fileSystem->GetTimeMs() : 0;
        // A clock that went back (midnight) counts as a rest.
        if (now >= lastTrainingMs && now - lastTrainingMs < kQuietSaveMs) {
            return;
        }
    }
    SaveDynamicModel();
}

void Engine::ClearDynamicData() {
    if (services.log != nullptr) {
        services.log->Log(2, "Engine::ClearDynamicData() running...\n");
    }
    // Learned counts are removed by discarding the whole model and reading the static image again;
    // if that fails or no image is named, an empty model takes its place.
    model.reset();
    if (hasStaticName) {
        model.reset(loader.LoadImage(staticName.c_str(), Identity(), size_t(identityLength)));
    }
    if (!model) {
        CreateEmptyModel();
    }
    // Nothing learned is left to lose: the next save may write the file afresh.
    dynamicSavable = hasDynamicName;
    if (services.log != nullptr) {
        services.log->Log(2, "\tdone.\n");
    }
}

int Engine::PredictWords(Prediction* predictions, unsigned maxCount) {
    if (!model || predictions == nullptr || maxCount == 0) {
        return 0;
    }
    uint32_t h1 = kSentenceStartId;
    uint32_t h2 = kMissingWordId;
    {
        std::unique_ptr<IContextManager::IContext> context =
            contextManager != nullptr ? contextManager->GetCurrentContext(kHistoryWords) : nullptr;
        Histories(context.get(), &h2, &h1);
    }
    if (services.log != nullptr) {
        services.log->Log(1, "Engine::PredictWords() context:\n");
        services.log->Log(1, "\thistory[-1]:  %u\n", h1);
        services.log->Log(1, "\thistory[-2]:  %u\n", h2);
    }
    std::vector<uint32_t> listed;
    listed.reserve(1);
    // The model takes the limit as 8 bits; without the cap, a maxCount of 300 would wrap to 44.
    const uint8_t max = uint8_t(std::min<unsigned>(maxCount, 255));
    // Candidates are gathered by the last word alone, with the older history marked missing; the
    // loop below then rates each one with both history words.
    model->GetSuccessors(kMissingWordId, h1, listed, max);
    unsigned k = 0;
    for (; k < maxCount && k < listed.size(); ++k) {
        predictions[k].wordId = listed[k];
        predictions[k].probability = double(model->GetProbability(h2, h1, listed[k]));
    }
    // Needed because the ratings with both words can order the list differently; equal
    // probabilities keep the model's order.
    std::stable_sort(predictions, predictions + k, [](const Prediction& a, const Prediction& b) {
        return a.probability > b.probability;
    });
    return int(k);
}

// A series must open with first set. Later calls keep the context taken then, so a cursor that
// moves in between does not change the scores within a series.
double Engine::ScoreWord(int mode, const WordScoreInput& input, bool first, float power) {
    if (first) {
        currentContext.reset();
        if (services.log != nullptr) {
            services.log->Log(1, "Engine::ScoreWord() - Computing Context\n");
        }
        if (contextManager != nullptr) {
            currentContext = contextManager->GetCurrentContext(kHistoryWords);
        }
        const int count = currentContext ? currentContext->GetCount() : 0;
        if (services.log != nullptr) {
            services.log->Log(1, "Engine::ScoreWord() - Done Computing Context, %d, %d\n", count,
                              int(count != 0 ? currentContext->GetWordId(0) : kNoContextMark));
        }
    }
    uint32_t h1 = kSentenceStartId;
    uint32_t h2 = kMissingWordId;
    Histories(currentContext.get(), &h2, &h1);
    // Only traces drop the sentence start from their history; taps keep it. When h1 is the
    // sentence start, h2 is cleared too, since nothing before it belongs to this sentence.
    if (mode != kTapMode && !kTraceReadsSentenceStart) {
        if (h1 == kSentenceStartId) {
            h1 = kMissingWordId;
            h2 = kMissingWordId;
        } else if (h2 == kSentenceStartId) {
            h2 = kMissingWordId;
        }
    }
    if (first && services.log != nullptr) {
        services.log->Log(1, "Engine::ScoreWord() context:\n");
        services.log->Log(1, "\thistory[-1]:  %u\n", h1);
        services.log->Log(1, "\thistory[-2]:  %u\n", h2);
        services.log->Log(1, "Engine::ScoreWord() probability computation:\n");
    }
    const float p = model ? model->GetProbability(h2, h1, input.wordId) : 0.0f;
    const double pathMatch = mode == kTapMode ? input.tapPathMatch : input.tracePathMatch;
    if (services.log != nullptr) {
        services.log->Log(1,
                          "\tP(%5u | %5u %5u): LanguageModel( %.2e ) * PathMatch( 1 / %.2e ^ "
                          "%.1f )\n",
                          input.wordId, h2, h1, double(p), pathMatch, double(power));
    }
    // A larger path match means a poorer fit: with p = 0.01, a path match of 10 and a power of 2,
    // the score is 0.01 * 0.1^2 = 0.0001.
    const double score = double(p) * std::pow(1.0 / pathMatch, double(power));
    // A word with probability 0 ends up here as well, so it still gets a positive score.
    if (score < kScoreFloor) {
        if (services.log != nullptr) {
            services.log->Log(1, "Engine::ScoreWord() score has zeroed out!\n");
        }
        return kScoreFloor;
    }
    return score;
}

void Engine::UpdateDynamicModel(const std::wstring& text) {
    if (!model || contextManager == nullptr) {
        return;
    }
    std::unique_ptr<IContextManager::IContext> context = contextManager->GetTextContext(text);
    const int count = context ? context->GetCount() : 0;
    if (count == 0) {
        if (services.log != nullptr) {
            // Level 0, so with CpMgrLog this message reaches the engine log.
            services.log->Log(0, "Engine::UpdateDynamicModel() - context size < 1");
        }
        return;
    }
    std::vector<uint32_t> oldestFirst;
    oldestFirst.reserve(size_t(count));
    for (int k = 0; k < count; ++k) {
        oldestFirst.push_back(context->GetWordId(k));
    }
    model->TrainOnContext(oldestFirst);
    ++unsavedTrainings;
    lastTrainingMs = services.fileSystem != nullptr ? services.fileSystem->GetTimeMs() : 0;
    // After a save that did not succeed the count stays at 10 or more, so each further training
    // tries again.
    if (unsavedTrainings >= kTrainingsPerSave) {
        SaveDynamicModel();
    }
}

void Engine::InvalidateWord(uint32_t wordId) {
    if (model) {
        model->InvalidateWord(wordId);
    }
}

// Makes an empty model when there is none, so n-grams can be added before any load.
int Engine::AddNgram(uint32_t w1, uint32_t w2, uint32_t w3, bool dynamic, uint16_t count) {
    if (!model) {
        CreateEmptyModel();
    }
    return model->AddNgram(w1, w2, w3, dynamic, count);
}

void Engine::SaveModel(const wchar_t* name, int type) {
    if (!model) {
        return;
    }
    if (type == kNgramListModel) {
        // The name is ignored here: the list goes to the learned model's own file, under
        // SaveDynamicModel's conditions. An image is written to the given name without them, and
        // other types do nothing.
        SaveDynamicModel();
    } else if (type == kImageModel && name != nullptr) {
        loader.SaveImage(*model, name, Identity(), size_t(identityLength));
    }
}

}  // namespace CPE
