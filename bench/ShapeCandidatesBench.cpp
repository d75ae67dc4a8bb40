// The whole-lexicon candidates of a trace: the index of the lexicon by its words' end keys, built
// once per database and keyboard (its time is load time), and one trace's ranking against it.
// The swipe data folders with 10,000 and 50,000 words and the whole lexicon (113,000). Counters
// give the words indexed and the index's size; the ranking runs traces drawn through the key
// centres of every 97th word, offset by a third of a key.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "search/SearchParameters.h"
#include "search/ShapeCandidates.h"

namespace {

namespace zs = zorvo::search;

std::string SwipeDataDir(int words) {
    return words > 50000    ? ZORVO_BENCH_SWIPE_FULL_DIR
           : words >= 50000 ? ZORVO_BENCH_SWIPE_50K_DIR
                            : ZORVO_BENCH_SWIPE_10K_DIR;
}

std::vector<uint8_t> ReadImage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

// A dictionary manager on a swipe data folder's database and landscape keyboard.
struct Swipe {
    std::vector<uint8_t> database;
    std::vector<uint8_t> keyboard;
    std::unique_ptr<ZVDbm> dbm = std::make_unique<ZVDbm>();
    bool ready = false;

    explicit Swipe(int words)
        : database(ReadImage(SwipeDataDir(words) + "/EnglishUS.qdb.le")),
          keyboard(ReadImage(SwipeDataDir(words) + "/EnglishUS-LS-Latin1.qkb.le")) {
        ZVDbm::Keyboard& main = dbm->GetKeyboard(ZVDbm::kMainKeyboard);
        if (database.empty() || !main.LoadImage(keyboard.data(), keyboard.size())) {
            return;
        }
        main.SetRepeatDistance(zorvo::KeyPathRepeatDistance(main));
        dbm->SetCurrentKeyboard(ZVDbm::kMainKeyboard);
        dbm->AttachLanguageImage(database.data(), uint32_t(database.size()));
        ready = dbm->BindLanguageDatabase() == 1;
    }
};

Swipe& Data(int words) {
    static Swipe small(10000);
    static Swipe medium(50000);
    static Swipe full(113000);
    return words > 50000 ? full : words >= 50000 ? medium : small;
}

void ShapeLexiconBuild(benchmark::State& state) {
    Swipe& swipe = Data(int(state.range(0)));
    if (!swipe.ready) {
        state.SkipWithError("no swipe data folder: build the data folders first");
        return;
    }
    zs::ShapeLexicon lexicon;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lexicon.Build(*swipe.dbm));
    }
    state.counters["indexed"] = double(lexicon.WordCount());
    state.counters["kbytes"] = double(lexicon.MemoryBytes()) / 1024.0;
}
BENCHMARK(ShapeLexiconBuild)
    ->ArgName("words")
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(113000)
    ->Unit(benchmark::kMillisecond);

void ShapeLexiconRank(benchmark::State& state) {
    Swipe& swipe = Data(int(state.range(0)));
    zs::ShapeLexicon lexicon;
    if (!swipe.ready || !lexicon.Build(*swipe.dbm)) {
        state.SkipWithError("no swipe data folder: build the data folders first");
        return;
    }
    // Traces through the key centres of words spread over the lexicon, a third of a key off.
    std::vector<std::vector<zs::ShapePoint>> traces;
    const float shift = lexicon.KeyUnit() / 3.0f;
    for (int first = 0; first < lexicon.KeyCount(); ++first) {
        for (int last = 0; last < lexicon.KeyCount(); ++last) {
            for (const auto* e = lexicon.Begin(first, last); e != lexicon.End(first, last); ++e) {
                if (e->id % 97 != 0) {
                    continue;
                }
                std::vector<zs::ShapePoint> trace;
                const uint8_t* path = lexicon.Path(*e);
                for (int k = 0; k < e->keys; ++k) {
                    const zs::ShapePoint& c = lexicon.Centre(path[k]);
                    trace.push_back(zs::ShapePoint{c.x + shift, c.y - shift});
                }
                traces.push_back(trace);
            }
        }
    }
    zs::ShapeRanked ranked[zs::kShapeRankLimit];
    size_t next = 0;
    for (auto _ : state) {
        const std::vector<zs::ShapePoint>& trace = traces[next];
        next = (next + 1) % traces.size();
        const zs::ShapeTrace shape(lexicon, trace.data(), int(trace.size()));
        benchmark::DoNotOptimize(shape.RankLexicon(ranked, zs::kShapeRankLimit));
    }
    state.counters["traces"] = double(traces.size());
}
BENCHMARK(ShapeLexiconRank)
    ->ArgName("words")
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(113000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
