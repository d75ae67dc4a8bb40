// The static prediction model (".cpe.bin"): an image checked on a block of its exact size, then
// loaded through the engine's file adapter as the prediction engine loads it, queried, saved
// again and read back. The header's magic and identity are set from the input's first bytes on,
// so that mutations reach the slot table and the successor lists.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "cpe/CpMgrFileSystem.h"
#include "cpe/FileLoader.h"
#include "cpe/LM.h"
#include "cpe/ModelFormat.h"
#include "runtime/Str.h"

using namespace zorvo::fuzz;

namespace {

const uint8_t kIdentity[33] = "fuzz-model-identity-0123456789ab";

class QuietLog : public CPE::ILog {
public:
    void Log(int, const char*, ...) override {}
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ForgetRecords();
    Bytes file(data, data + size);
    if (file.size() >= zorvo::cpe::kHeaderSize) {
        zorvo::cpe::WriteHeader(file.data(), zorvo::cpe::kImageType, zorvo::cpe::kImageVersion,
                                kIdentity, 32);
    }
    const ExactCopy exact(file.data(), file.size());
    const bool sound = file.size() >= zorvo::cpe::kHeaderSize &&
                       !zorvo::cpe::CheckImage(zorvo::ByteView(exact.Data(), exact.Size()));

    const std::string path = UserPath("Fuzz.cpe.bin");
    WriteFile(path, file);
    QuietLog log;
    CpMgrFileSystem files;
    CPE::FileLoader loader({&log, &files, nullptr});
    const Str name(path.c_str());
    std::unique_ptr<CPE::LM> model(loader.LoadImage(name.GetBufferPointer(), kIdentity, 32));
    FUZZ_CHECK((model != nullptr) == sound, sound ? "a sound image refused" : "a bad image loaded");
    if (model == nullptr) {
        return 0;
    }
    // Every query and a training on whatever the image holds.
    std::vector<uint32_t> successors;
    for (uint16_t slot = 0; slot < 64 && slot < model->GetSlotCount(); ++slot) {
        uint32_t id = 0;
        model->GetSlotWord(slot, &id);
        model->GetProbability(CPE::kMissingWordId, id, id + 1);
        model->GetSuccessors(CPE::kMissingWordId, id, successors, 8);
        model->TrainOnContext({CPE::kSentenceStartId, id, 4, id});
    }
    // A save of the loaded model is itself a sound image of the same table.
    FUZZ_CHECK(loader.SaveImage(*model, name.GetBufferPointer(), kIdentity, 32), "save failed");
    const Bytes saved = ReadFile(path);
    zorvo::Refusal refusal = zorvo::cpe::CheckImage(zorvo::ByteView(saved.data(), saved.size()));
    FUZZ_CHECK(!refusal, refusal.what);
    std::unique_ptr<CPE::LM> again(loader.LoadImage(name.GetBufferPointer(), kIdentity, 32));
    FUZZ_CHECK(again != nullptr && again->GetSlotCount() == model->GetSlotCount(),
               "the saved image did not load back");
    RemoveFile(path);
    return 0;
}
