// Str growth and formatting: appending grows blocks in 32-character steps unless the caller
// reserves, and Format pre-sizes an empty target once.
#include <benchmark/benchmark.h>

#include "runtime/Str.h"

namespace {

void AppendCharByChar(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool reserved = state.range(1) != 0;
    for (auto _ : state) {
        Str s;
        if (reserved) {
            s.Reserve(count);
        }
        for (int i = 0; i < count; ++i) {
            s.AppendChar(L'a' + i % 26);
        }
        benchmark::DoNotOptimize(s.GetBufferPointer());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(AppendCharByChar)
    ->ArgNames({"chars", "reserved"})
    ->ArgsProduct({{32, 1024, 16384}, {0, 1}});

// A typical message: a name, a narrow file name, a count and a duration.
void FormatMessage(benchmark::State& state) {
    const Str language(L"English");
    for (auto _ : state) {
        Str s;
        s.Format(L"Loaded %! from %S: %d words in %.2f ms", &language, "en_US.qdb.le", 123456,
                 12.345);
        benchmark::DoNotOptimize(s.GetBufferPointer());
    }
}
BENCHMARK(FormatMessage);

}  // namespace
