// Loading and binding the generated American English language database ("EnglishUS"): the read
// of the whole file into an image, and the binding, which checks every table and walks every word
// entry once. The resident memory of the bound database is reported as counters.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dbm/Dbm.h"

namespace {

std::string EnglishPath() {
    const char* dir = std::getenv("ZORVO_DATA_DIR");
    return std::string(dir != nullptr ? dir : ZORVO_BENCH_DATA_DIR) + "/EnglishUS.qdb.le";
}

std::vector<uint8_t> ReadImage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

// Resident set size of the process in kilobytes.
long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

void LoadEnglishDatabase(benchmark::State& state) {
    const std::string path = EnglishPath();
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<uint8_t> image = ReadImage(path);
        bytes = image.size();
        benchmark::DoNotOptimize(image.data());
    }
    if (bytes == 0) {
        state.SkipWithError("no EnglishUS.qdb.le: build the data folder first");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(LoadEnglishDatabase)->Unit(benchmark::kMillisecond);

void BindEnglishDatabase(benchmark::State& state) {
    std::vector<uint8_t> image = ReadImage(EnglishPath());
    if (image.empty()) {
        state.SkipWithError("no EnglishUS.qdb.le: build the data folder first");
        return;
    }
    ZVDbm dbm;
    dbm.AttachLanguageImage(image.data(), uint32_t(image.size()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(dbm.BindLanguageDatabase());
    }
    if (!dbm.IsLanguageDatabaseBound()) {
        state.SkipWithError(dbm.GetBindFailure());
    }
    state.counters["words"] = double(dbm.GetQdbImage().GetSection(0).wordCount);
    state.counters["image_kb"] = double(image.size()) / 1024.0;
}
BENCHMARK(BindEnglishDatabase)->Unit(benchmark::kMillisecond);

// Memory: the resident growth from loading and binding one database in a fresh manager.
void ResidentMemoryOfEnglishDatabase(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const long before = ResidentKb();
        state.ResumeTiming();
        auto dbm = std::make_unique<ZVDbm>();
        std::vector<uint8_t> image = ReadImage(EnglishPath());
        dbm->AttachLanguageImage(image.data(), uint32_t(image.size()));
        benchmark::DoNotOptimize(dbm->BindLanguageDatabase());
        state.PauseTiming();
        state.counters["resident_kb"] = double(ResidentKb() - before);
        state.counters["manager_kb"] = double(sizeof(ZVDbm)) / 1024.0;
        state.ResumeTiming();
    }
}
BENCHMARK(ResidentMemoryOfEnglishDatabase)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
