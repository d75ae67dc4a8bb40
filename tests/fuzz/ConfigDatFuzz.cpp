// "config.dat", the read-only product configuration: checked on a block of its exact size, then
// loaded by the settings manager from the data folder as the engine loads it at start, and read
// through every getter and by the settings store that takes its defaults from it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "runtime/ConfigDatFormat.h"
#include "runtime/SettingsManager.h"
#include "runtime/SettingsStore.h"

using namespace zorvo::fuzz;

namespace {

// The reads of a sound image, as the settings manager makes them, on the exact block.
void ReadEntries(zorvo::ByteView image) {
    const uint32_t count = image.U32(zorvo::cfg::kCountAt);
    const uint32_t table = image.U32(zorvo::cfg::kTableOffsetAt);
    const uint32_t poolOffset = image.U32(zorvo::cfg::kPoolOffsetAt);
    const zorvo::ByteView pool = image.Slice(poolOffset, image.Size() - poolOffset);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = table + i * zorvo::cfg::kEntryBytes;
        if (image.U32(record) < count &&
            image.U32(record + zorvo::cfg::kEntryTypeAt) == zorvo::cfg::kTypeText) {
            Str text;
            ZVCSettingsManager::ReadPoolString(pool.Data(), uint32_t(pool.Size()),
                                               image.U32(record + zorvo::cfg::kEntryValueAt) / 2,
                                               text);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ForgetRecords();
    const Bytes file = WithLanes(data, size);

    const ExactCopy exact(file.data(), file.size());
    const zorvo::ByteView view(exact.Data(), exact.Size());
    const bool sound = !zorvo::cfg::CheckImage(view);
    if (sound) {
        ReadEntries(view);
    }

    WriteFile(DataPath(zorvo::cfg::kFileName), file);
    ZVCSettingsManager settings;
    settings.LoadFile(Str(zorvo::cfg::kFileName));
    const bool loaded = settings.IsLoadedFromFile();
    FUZZ_CHECK(loaded == sound, "the settings manager and the format check disagree");
    // The file's entries or the unset ones: never a table half built.
    FUZZ_CHECK(settings.HasEntries(), "no entries after a load");
    if (!loaded) {
        FUZZ_CHECK(settings.GetEntryCount() == zorvo::cfg::kEntryCount,
                   "a refused file left " + std::to_string(settings.GetEntryCount()) + " entries");
    }
    for (int i = -1; i <= settings.GetEntryCount(); ++i) {
        settings.GetBool(i, true);
        settings.GetInt(i, -1);
        int value = 0;
        settings.GetValue(i, value);
        Str text;
        settings.GetString(i, text);
    }
    Str identifier;
    settings.GetIdentifier(identifier);
    const SettingsStore store(&settings, nullptr);
    return 0;
}
