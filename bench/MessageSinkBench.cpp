// Counted objects and the message sink: what a copy and release of a counted pointer costs, and how
// long a task posted from a worker thread takes until it has run on the sink's thread (one at a
// time, and in batches).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>

#include "ui/runtime/Dispatch.h"
#include "ui/runtime/MessageSink.h"
#include "ui/runtime/RefCounted.h"

namespace {

class Plain : public RefCounted {};

void RefPtrCopyRelease(benchmark::State& state) {
    const RefPtr<Plain> held = new Plain();
    for (auto _ : state) {
        RefPtr<Plain> copy = held;
        benchmark::DoNotOptimize(copy.Get());
    }
}
BENCHMARK(RefPtrCopyRelease);

QCoreApplication& Application() {
    static int argc = 1;
    static char name[] = "zorvo-bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return application;
}

// A UI thread of its own: a QThread turning its event loop, with the sink made on it. The
// benchmark's thread plays the engine thread.
class SinkThread {
public:
    SinkThread() {
        Application();
        thread.start();
        context.moveToThread(&thread);
        OnThread([this] { sink = new MessageSink(); });
    }
    ~SinkThread() {
        OnThread([this] {
            sink.Release();
            context.moveToThread(QCoreApplication::instance()->thread());
        });
        thread.quit();
        thread.wait();
    }
    MessageSink& Sink() { return *sink; }

private:
    template <class F>
    void OnThread(F work) {
        QMetaObject::invokeMethod(&context, work, Qt::BlockingQueuedConnection);
    }

    QThread thread;
    QObject context;
    RefPtr<MessageSink> sink;
};

class RunCount {
public:
    void Ran() { runs.fetch_add(1, std::memory_order_release); }
    std::atomic<int64_t> runs{0};
};

// A poster's whole path: the bound call, the task, the post; then the wait until it has run.
void PostToRun(benchmark::State& state) {
    const int batch = static_cast<int>(state.range(0));
    SinkThread ui;
    RunCount count;
    int64_t posted = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) {
            ui.Sink().Post(
                new DispatchTask(new MemDispatchArg0<RunCount, void>(&count, &RunCount::Ran)));
        }
        posted += batch;
        while (count.runs.load(std::memory_order_acquire) < posted) {
        }
    }
    state.SetItemsProcessed(posted);
}
BENCHMARK(PostToRun)->ArgName("batch")->Arg(1)->Arg(1000)->UseRealTime();

}  // namespace
