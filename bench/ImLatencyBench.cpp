// From the pen's release to the keyboard view's first paint after the host got the traced
// word: the stand-in server's core in this process with the keyboard plugin, on the offscreen
// platform, a word traced with the mouse over the drawn keyboard per iteration (manual time).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "BenchApplication.h"
#include "platform/sdk/server/ImServer.h"
#include "platform/sdk/server/ServerScript.h"
#include "platform/sdk/touch/MComponentData.h"
#include "platform/sdk/touch/MGConfItem.h"

namespace {

// One server for a run of the benchmark: its keyboard on the prepared data folder. It goes before
// the program's exit: the plugin's own statics go with the library.
struct LatencyServer {
    LatencyServer() {
        zorvo::bench::EnsureWidgetApplication();
        qputenv("HOME", home.path().toLocal8Bit());
        static int argc = 1;
        static char name[] = "zorvo-bench";
        static char* argv[] = {name, nullptr};
        componentData.reset(MComponentData::createInstance(argc, argv));
        MGConfItem::reloadStore();
        MGConfItem(QStringLiteral("/zorvo/appdata"))
            .set(QDir(QStringLiteral(ZORVO_BENCH_IM_RUN_DIR)).filePath(QStringLiteral("data")));
        server = std::make_unique<zorvo::ImServer>(QSize(854, 480), nullptr);
        ready = server->LoadPlugin(QStringLiteral(ZORVO_BENCH_KEYBOARD_PLUGIN), &why);
        if (ready) {
            server->Show();
            ready = server->CreateInputMethod(&why);
        }
    }
    ~LatencyServer() {
        server.reset();
        componentData.reset();
    }

    QTemporaryDir home;
    std::unique_ptr<MComponentData> componentData;
    std::unique_ptr<zorvo::ImServer> server;
    bool ready = false;
    QString why;
};

// The steps of one iteration: a fresh field, the keyboard's points, one traced word.
QString WriteScript(const QTemporaryDir& folder) {
    const QString path = folder.filePath(QStringLiteral("latency.script"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return QString();
    }
    const QString keys = QDir(QStringLiteral(ZORVO_BENCH_IM_RUN_DIR)).filePath("keys-ls.txt");
    file.write(QStringLiteral("focus line\n"
                              "field \"\"\n"
                              "wait 600\n"
                              "anchor ZvQGraphicsWidgetAdapter\n"
                              "points %1\n"
                              "trace h e l l o\n"
                              "wait 100\n")
                   .arg(keys)
                   .toUtf8());
    return path;
}

void BM_PenUpToChoiceBarPaint(benchmark::State& state) {
    LatencyServer latency;
    if (!latency.ready) {
        state.SkipWithError(qPrintable(QStringLiteral("no keyboard: ") + latency.why));
        return;
    }
    QTemporaryDir folder;
    const QString path = WriteScript(folder);
    zorvo::ServerScript script;
    QString why;
    if (path.isEmpty() || script.Load(path, folder.path(), &why) != zorvo::ServerScript::Passed) {
        state.SkipWithError(qPrintable(QStringLiteral("no script: ") + why));
        return;
    }
    script.SetPrintLatencies(false);
    std::vector<qint64> times;
    for (auto _ : state) {
        if (script.Run(*latency.server, nullptr, &why) != zorvo::ServerScript::Passed ||
            script.Latencies().size() != 1) {
            state.SkipWithError(qPrintable(QStringLiteral("the word did not show: ") + why));
            return;
        }
        times.push_back(script.Latencies().first());
        state.SetIterationTime(static_cast<double>(times.back()) / 1000.0);
    }
    // The median beside the mean: one slow paint should not hide the usual figure.
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        state.counters["median_ms"] = static_cast<double>(times[times.size() / 2]);
    }
}
BENCHMARK(BM_PenUpToChoiceBarPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
