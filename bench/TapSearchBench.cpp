// The tap search on the generated American English data folder, with the engine's back end
// running as the tap search needs it: words typed key by key (exactly and with slips), at the
// three speed/accuracy classes. Counters give the keys typed and the time per key.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "runtime/EngineHost.h"
#include "runtime/EngineServices.h"
#include "runtime/Word.h"
#include "runtime/qt/host/EngineFileHost.h"
#include "runtime/qt/host/HostEngine.h"
#include "search/SearchDB.h"
#include "trace/BackEndLinks.h"

namespace {

std::string DataDir() {
    const char* dir = std::getenv("ZORVO_DATA_DIR");
    return dir != nullptr ? dir : ZORVO_BENCH_DATA_DIR;
}

// The engine on the data folder with a user folder of its own, a kept calibration and the
// search object of the tap search.
struct TapEngine {
    int argc = 1;
    char name[16] = "zorvo-bench";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    QTemporaryDir user;
    std::unique_ptr<zorvo::HostEngine> engine;
    ZVBackEndLinks links;
    std::unique_ptr<ZVCSearchDB> search;
    WordArray list;
    ZVDbm* dbm = nullptr;
    bool ready = false;

    TapEngine() {
        const QString data = QString::fromStdString(DataDir());
        if (!user.isValid() || !QDir(data).exists("languages.lst")) {
            return;
        }
        std::ofstream(QDir(user.path()).filePath("settings.ini").toStdString())
            << "CPUSpeedTestTime = 6\nQ7OperationDefault = 500\nQ7Operation = 500\n";
        zorvo::EngineFileHost::Instance().SetFolders(data, user.path());
        engine = std::make_unique<zorvo::HostEngine>();
        dbm = GetDbm();
        if (dbm == nullptr) {
            return;
        }
        dbm->InitUserDatabase();
        if (dbm->GetLanguageName().IsEmpty() || !dbm->LoadKeyboards()) {
            return;
        }
        dbm->SetCurrentKeyboard(ZVDbm::kMainKeyboard);
        engine->Start();
        search = std::make_unique<ZVCSearchDB>(&links);
        links.searchDB = search.get();
        search->RefreshParameters();
        ready = true;
    }
    ~TapEngine() {
        Recycle();
        search.reset();
        engine.reset();
    }
    void Recycle() {
        if (ZVEngineHost* host = GetEngineHost()) {
            host->RecycleWords(&list);
        }
    }
    // The word typed key by key from an empty word; the keys typed.
    int Type(const std::string& word) {
        search->ResetTapSearch();
        Recycle();
        int keys = 0;
        for (char c : word) {
            const int key = dbm->GetKeyKind(uint8_t(c));
            if (key != ZVCSearchDB::kNoKey) {
                search->SearchTap(list, key, uint8_t(c), 0, 0, 0);
                ++keys;
            }
        }
        return keys;
    }
};

TapEngine& Engine() {
    static TapEngine engine;
    return engine;
}

// Typed as meant, and with the slips of the tap tests: a neighbouring key, two letters swapped,
// a letter left out, a key too many.
const std::vector<std::string> kExact = {"the",      "and",         "keyboard", "hello",
                                         "computer", "information", "because",  "people"};
const std::vector<std::string> kSlips = {"hrllo",       "comupter", "keyboad", "keybboard",
                                         "informatoin", "becuase",  "peple",   "thw"};

void TypeWords(benchmark::State& state, const std::vector<std::string>& words) {
    TapEngine& e = Engine();
    if (!e.ready) {
        state.SkipWithError("no generated EnglishUS data folder: build the data folder first");
        return;
    }
    e.search->SetSpeedAccuracy(int(state.range(0)));
    int64_t keys = 0;
    for (auto _ : state) {
        for (const std::string& word : words) {
            keys += e.Type(word);
        }
    }
    e.search->ResetTapSearch();
    e.Recycle();
    state.counters["keys"] = double(keys) / double(state.iterations());
    state.counters["time_per_key"] =
        benchmark::Counter(double(keys), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void TapExactWords(benchmark::State& state) {
    TypeWords(state, kExact);
}
BENCHMARK(TapExactWords)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void TapWordsWithSlips(benchmark::State& state) {
    TypeWords(state, kSlips);
}
BENCHMARK(TapWordsWithSlips)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
