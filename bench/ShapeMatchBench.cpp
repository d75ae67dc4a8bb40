// The whole-path match: a trace's resampling once per trace, then per word its key centres
// resampled and compared by shape and location. A lexicon-wide pass does the second part for
// every word it weighs, so that is the figure to watch.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "search/ShapeMatch.h"

namespace {

namespace zs = zorvo::search;

// A trace of 5-unit steps along a wave across the keyboard, as the analyzer keeps it.
std::vector<zs::ShapePoint> Trace(int points) {
    std::vector<zs::ShapePoint> trace;
    for (int i = 0; i < points; ++i) {
        const float x = 10.0f + 5.0f * float(i) * 0.9f;
        trace.push_back(zs::ShapePoint{x, 60.0f + 40.0f * std::sin(x / 40.0f)});
    }
    return trace;
}

void ResampleTrace(benchmark::State& state) {
    const int n = int(state.range(0));
    const std::vector<zs::ShapePoint> trace = Trace(300);
    zs::ShapePoint out[zs::kShapeMaxPoints];
    for (auto _ : state) {
        benchmark::DoNotOptimize(zs::ResamplePath(trace.data(), int(trace.size()), out, n));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ResampleTrace)->Arg(16)->Arg(32)->Arg(64);

// One word against a prepared trace: its six key centres resampled, the location distance, and
// the shape distance against the trace's normalised copy.
void MatchOneWord(benchmark::State& state) {
    const int n = int(state.range(0));
    const std::vector<zs::ShapePoint> trace = Trace(300);
    zs::ShapePoint resampled[zs::kShapeMaxPoints];
    zs::ResamplePath(trace.data(), int(trace.size()), resampled, n);
    zs::ShapePoint shape[zs::kShapeMaxPoints];
    std::copy(resampled, resampled + n, shape);
    zs::NormaliseShape(shape, n, 100);
    const zs::ShapePoint keys[] = {{12, 20}, {84, 60}, {156, 100}, {204, 60}, {252, 20}, {300, 60}};
    for (auto _ : state) {
        zs::ShapePoint path[zs::kShapeMaxPoints];
        zs::ResamplePath(keys, 6, path, n);
        const float location = zs::LocationDistance(resampled, path, n, 2);
        zs::NormaliseShape(path, n, 100);
        benchmark::DoNotOptimize(location + zs::MeanPointDistance(shape, path, n));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MatchOneWord)->Arg(16)->Arg(32)->Arg(64);

}  // namespace
