// The trace search end to end: recorded swipe traces (the file ZORVO_SWIPES names, one JSON
// trace a line) drawn through the state machine's pen strokes into the analyzer thread of an
// engine on the swipe data folder with 10,000 or 50,000 words or its whole lexicon (113,000),
// each decoded until its candidates are posted. The time is the pen-down's work, the analysis
// and the search of each trace, from its first sample to the analyzer's idle queue; the state
// machine's handling of the posted list afterwards is not counted.
// Counters give the traces, the mean time per trace and its median and 95th percentile in ms,
// and the same quantiles of the process's processor time per trace (the pen sleeps while it
// waits, so that is the analyzer's work), which a loaded machine stretches far less.
// Skipped without ZORVO_SWIPES, so that no run needs the shared data.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "SwipeTraces.h"
#include "dbm/Dbm.h"
#include "runtime/EngineHost.h"
#include "runtime/EngineServices.h"
#include "runtime/qt/host/EngineFileHost.h"
#include "runtime/qt/host/HostEngine.h"
#include "search/SearchDB.h"
#include "statemachine/StateMachine.h"
#include "trace/IPAnalyzer.h"

namespace {

// 10,000 and 50,000 words, or the whole lexicon of the swipe folder (113,000 words).
std::string SwipeDataDir(int words) {
    return words > 50000    ? ZORVO_BENCH_SWIPE_FULL_DIR
           : words >= 50000 ? ZORVO_BENCH_SWIPE_50K_DIR
                            : ZORVO_BENCH_SWIPE_10K_DIR;
}

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

double Quantile(const std::vector<double>& sorted, double q) {
    return sorted.empty()
               ? 0.0
               : sorted[std::min(sorted.size() - 1, size_t(q * double(sorted.size() - 1) + 0.5))];
}

std::vector<zorvo::SwipeTrace> ReadTraces(const char* path) {
    std::vector<zorvo::SwipeTrace> traces;
    zorvo::SwipeTraceReader reader;
    if (!reader.Open(QString::fromLocal8Bit(path))) {
        return traces;
    }
    zorvo::SwipeTrace trace;
    std::string why;
    for (auto read = reader.Next(trace, why); read != zorvo::SwipeTraceReader::kEnd;
         read = reader.Next(trace, why)) {
        if (read == zorvo::SwipeTraceReader::kTrace && trace.points.size() >= 2) {
            traces.push_back(trace);
        }
    }
    return traces;
}

void TraceDecode(benchmark::State& state) {
    const char* swipes = std::getenv("ZORVO_SWIPES");
    if (swipes == nullptr) {
        state.SkipWithError("set ZORVO_SWIPES to a swipe file (one JSON trace a line) to decode");
        return;
    }
    if (GetEngineHost() != nullptr) {
        state.SkipWithError("another benchmark's engine is up: run --benchmark_filter=TraceDecode");
        return;
    }
    const std::vector<zorvo::SwipeTrace> traces = ReadTraces(swipes);
    if (traces.empty()) {
        state.SkipWithError("no traces in ZORVO_SWIPES");
        return;
    }
    int argc = 1;
    char name[] = "zorvo-bench";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> application;
    if (QCoreApplication::instance() == nullptr) {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    const QString data = QString::fromStdString(SwipeDataDir(int(state.range(0))));
    QTemporaryDir user;
    if (!user.isValid() || !QDir(data).exists("languages.lst")) {
        state.SkipWithError("no generated swipe data folder: build zorvo-data-folder first");
        return;
    }
    zorvo::EngineFileHost::Instance().SetFolders(data, user.path());
    {
        zorvo::HostEngine engine;
        ZVDbm* dbm = GetDbm();
        if (dbm == nullptr || dbm->GetLanguageName().IsEmpty() || !dbm->LoadKeyboards()) {
            state.SkipWithError("the swipe data folder's language did not open");
            return;
        }
        engine.Start();
        GetOS()->SetSingleKeyCandidateFlag(true);
        // As the machine does after a layout change: the search's tables and parameters.
        if (ZVCSearchDB* search = engine.GetStateMachine().GetSearchDB()) {
            search->RefreshParameters();
        }
        ZVCIPAnalyzer* analyzer = engine.GetStateMachine().GetAnalyzer();
        if (analyzer == nullptr) {
            state.SkipWithError("the analyzer thread did not start");
            return;
        }
        // Through the machine's pen strokes, as a user traces: each word goes into the editor
        // with its space, and the next trace's context is that text.
        zorvo::SwipeTracePen pen(engine.GetStateMachine(), *analyzer, *dbm);
        int64_t decoded = 0;
        std::vector<double> times;
        std::vector<double> cpuTimes;
        for (auto _ : state) {
            double seconds = 0;
            for (const zorvo::SwipeTrace& trace : traces) {
                const auto start = std::chrono::steady_clock::now();
                const double cpuStart = ProcessCpuMs();
                pen.Draw(trace);
                pen.WaitForAnalysis();
                const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
                seconds += took.count();
                times.push_back(took.count() * 1000.0);
                cpuTimes.push_back(ProcessCpuMs() - cpuStart);
                // The machine takes the candidates and recycles their words, off the clock.
                QCoreApplication::processEvents();
                ++decoded;
            }
            state.SetIterationTime(seconds);
        }
        std::sort(times.begin(), times.end());
        std::sort(cpuTimes.begin(), cpuTimes.end());
        double total = 0;
        for (double t : times) {
            total += t;
        }
        state.counters["traces"] = double(decoded) / double(state.iterations());
        state.counters["ms_per_trace"] = times.empty() ? 0.0 : total / double(times.size());
        state.counters["median_ms"] = Quantile(times, 0.5);
        state.counters["p95_ms"] = Quantile(times, 0.95);
        state.counters["cpu_median_ms"] = Quantile(cpuTimes, 0.5);
        state.counters["cpu_p95_ms"] = Quantile(cpuTimes, 0.95);
    }
}
BENCHMARK(TraceDecode)
    ->ArgName("words")
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(113000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
