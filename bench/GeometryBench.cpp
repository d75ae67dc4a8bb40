// The integer distances run for every trace point against every key: one trace point against a
// keyboard's worth of key centres, in each unit, and the float form beside them.
#include <benchmark/benchmark.h>

#include <vector>

#include "runtime/Geometry.h"

namespace {

// Times one distance measure per benchmark through the shared AgainstKeys loop, which sums the
// distances from one moving point to 33 key centres and reports each distance as an item.
constexpr int kKeys = 33;

// Three rows of eleven keys, 24 apart across and 40 down: key 12 lies at (36, 60).
std::vector<ZVPoint> KeyCentres() {
    std::vector<ZVPoint> keys;
    for (int i = 0; i < kKeys; ++i) {
        keys.emplace_back(12 + (i % 11) * 24, 20 + (i / 11) * 40);
    }
    return keys;
}

// The measure is a template parameter, so the compiler can inline the lambda into the loop.
template <typename Measure>
void AgainstKeys(benchmark::State& state, Measure measure) {
    const std::vector<ZVPoint> keys = KeyCentres();
    ZVPoint point(117, 53);
    for (auto _ : state) {
        unsigned sum = 0;
        for (const ZVPoint& key : keys) {
            sum += measure(point, key);
        }
        benchmark::DoNotOptimize(sum);
        // Varies the input between iterations. x stays within 0 to 259 and so fits int16_t: 257 is
        // followed by 4.
        point.x = static_cast<int16_t>((point.x + 7) % 260);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

void Distance(benchmark::State& state) {
    AgainstKeys(state, [](const ZVPoint& a, const ZVPoint& b) { return a.Distance(b); });
}
BENCHMARK(Distance);

void Distance8(benchmark::State& state) {
    AgainstKeys(state, [](const ZVPoint& a, const ZVPoint& b) { return a.Distance8(b); });
}
BENCHMARK(Distance8);

void KeyboardDistance(benchmark::State& state) {
    // The bounds are state outside this function, so they are set before the loop and reset after
    // it.
    SetKeyboardBounds(40, 24, 160, 264, 120, 40);
    AgainstKeys(state, [](const ZVPoint& a, const ZVPoint& b) { return a.KeyboardDistance(b); });
    ResetKeyboardBounds();
}
BENCHMARK(KeyboardDistance);

void DistanceFast(benchmark::State& state) {
    AgainstKeys(state, [](const ZVPoint& a, const ZVPoint& b) { return a.DistanceFast(b); });
}
BENCHMARK(DistanceFast);

void DistanceFloat(benchmark::State& state) {
    AgainstKeys(state, [](const ZVPoint& a, const ZVPoint& b) {
        // The cast truncates to fit the unsigned sum, and its cost is measured too.
        return static_cast<unsigned>(a.DistanceFloat(b));
    });
}
BENCHMARK(DistanceFloat);

}  // namespace
