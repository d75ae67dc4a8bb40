// Array growth is one realloc per step and removal at the tail moves nothing; a list of trace
// events fills and drains like this.
#include <benchmark/benchmark.h>

#include "runtime/Array.h"

namespace {

void AppendThenDrainFromTheTail(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Array<void*> array;
        for (int i = 0; i < count; ++i) {
            array.Append(&array);
        }
        while (array.GetCount() > 0) {
            benchmark::DoNotOptimize(array.TakeAt(array.GetCount() - 1));
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(AppendThenDrainFromTheTail)->Arg(10)->Arg(200)->Arg(5000);

void InsertAtFront(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Array<int> array;
        for (int i = 0; i < count; ++i) {
            array.InsertAt(0, i);
        }
        benchmark::DoNotOptimize(array.GetData());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(InsertAtFront)->Arg(67)->Arg(1000);

}  // namespace
