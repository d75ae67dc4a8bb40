// The user settings ("settings.ini" in the user folder): read by the settings store as the engine
// builds it, saved, and read again.
//
// Besides the sanitizers: the save leaves no temporary beside the file, and a store built over
// the saved file holds the values the first one read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "runtime/SettingsStore.h"

using namespace zorvo::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ForgetRecords();
    ClearUserFolder();
    WriteFile(UserPath(kSettingsFileName), data, size);
    std::vector<int> values;
    {
        SettingsStore store;
        for (int i = 0; i < kSettingCount; ++i) {
            values.push_back(store.Get(i));
        }
        store.Save();
    }
    const std::vector<std::string> files = FilesIn(UserPath(""));
    FUZZ_CHECK(files == std::vector<std::string>{kSettingsFileName},
               "the save left " + std::to_string(files.size()) + " files in the user folder");
    const SettingsStore again;
    for (int i = 0; i < kSettingCount; ++i) {
        FUZZ_CHECK(again.Get(i) == values[size_t(i)],
                   std::string("the saved file reads back another ") +
                       std::to_string(again.Get(i)) + " for key " + std::to_string(i));
    }
    return 0;
}
