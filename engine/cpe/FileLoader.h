#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cpe/EngineServices.h"
#include "cpe/LM.h"

namespace CPE {

// Reads and writes the model files: static images (type 2) and learned n-gram lists (type 1),
// each tied to the language database by its identity.
class FileLoader {
public:
    explicit FileLoader(const EngineServices& engineServices) : services(engineServices) {}

    const EngineServices& GetServices() const { return services; }

    // The whole file when its header is sound, of a type and version in range (a negative
    // minimum skips that check) and tied to the identity; empty with a logged reason otherwise.
    bool startLoad(const wchar_t* path, const uint8_t* identity, size_t identityLength, int typeMin,
                   int typeMax, int* type, int versionMin, int versionMax, int* version,
                   std::vector<uint8_t>& bytes);

    // A model from a checked image, or null.
    LM* LoadImage(const wchar_t* path, const uint8_t* identity, size_t identityLength);
    // Adds the list's n-grams in the kind. A budget (ms, 0 = none) that runs out stops the load,
    // keeps what was added and sets stoppedEarly (when given), so that the caller never saves
    // the partial model over the file.
    bool LoadNgramList(ILanguageModel& model, const wchar_t* path, const uint8_t* identity,
                       size_t identityLength, bool dynamic, uint32_t budgetMs,
                       bool* stoppedEarly = nullptr);
    // Writes the model's dynamic counts as a list; false when the file could not be replaced.
    bool SaveNgramList(ILanguageModel& model, const wchar_t* path, const uint8_t* identity,
                       size_t identityLength);
    // Writes an image of the model's static bigram counts.
    bool SaveImage(LM& model, const wchar_t* path, const uint8_t* identity, size_t identityLength);

private:
    EngineServices services;
};

// Collects the records of one kind for an n-gram list.
class SaveNgramHandler : public INgramHandler {
public:
    explicit SaveNgramHandler(bool dynamic) : kind(dynamic) {}
    virtual ~SaveNgramHandler() = default;
    void HandleNgram(uint32_t w1, uint32_t w2, uint32_t w3, int count, bool dynamic) override;
    std::vector<uint8_t>& Bytes() { return bytes; }

private:
    bool kind;
    std::vector<uint8_t> bytes;
};

// Adds the n-grams of a text file ("word [word [word]] count" per line, '#' comments) to the
// model; 1 after reading, 0 when it cannot be opened.
int LoadTextModel(FileLoader& loader, ILanguageModel& model, const wchar_t* path, bool dynamic,
                  size_t cacheSize = 0);

}  // namespace CPE
