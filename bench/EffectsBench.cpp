// The effects' per-frame and per-event costs: one clock advance over running toggle effects, and
// the idle effect's event filter on an event it counts and one it ignores.
#include <benchmark/benchmark.h>

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <memory>
#include <vector>

#include "BenchApplication.h"
#include "ui/effects/IdleEffect.h"
#include "ui/effects/ToggleEffect.h"

namespace {

using zorvo::bench::EnsureCoreApplication;

// Advances the animations by hand, 16 ms a frame.
class FrameClock : public QAnimationDriver {
public:
    FrameClock() { install(); }
    ~FrameClock() override { uninstall(); }
    qint64 elapsed() const override { return now - startedAt; }
    void Frame() {
        now += 16;
        if (isRunning() && elapsed() > 0) {
            advanceAnimation(elapsed());
        }
    }

protected:
    void start() override {
        startedAt = now;
        QAnimationDriver::start();
    }

private:
    qint64 now = 0;
    qint64 startedAt = 0;
};

void ToggleEffectFrame(benchmark::State& state) {
    auto application = EnsureCoreApplication();
    const int count = int(state.range(0));
    std::vector<std::unique_ptr<QObject>> targets;
    std::vector<RefPtr<ZvToggleEffect>> effects;
    FrameClock clock;
    for (int i = 0; i < count; ++i) {
        targets.push_back(std::make_unique<QObject>());
        targets.back()->setProperty("opacity", 0.0);
        RefPtr<ZvToggleEffect> effect = new ZvToggleEffect(targets.back().get(), "opacity");
        // Long runs: every frame moves every effect, none completes while measured.
        effect->SetDurations(1 << 30, 1 << 30);
        effect->SetFirst();
        effect->ToggleToSecond();
        effects.push_back(effect);
    }
    // The animations join the running set through two queued calls.
    for (int pass = 0; pass < 2; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
    for (auto _ : state) {
        clock.Frame();
    }
    state.counters["ns_per_effect"] = benchmark::Counter(
        double(state.iterations()) * count,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    effects.clear();
}
BENCHMARK(ToggleEffectFrame)->Arg(1)->Arg(16);

void IdleEventFilter(benchmark::State& state) {
    auto application = EnsureCoreApplication();
    QObject panel;
    panel.setProperty("opacity", 1.0);
    QObject surface;
    RefPtr<ZvIdleEffect> effect = new ZvIdleEffect(&panel, "opacity", 1.0, 0.2, 400);
    effect->WatchObject(&surface);
    const bool counted = state.range(0) != 0;
    QEvent event(counted ? QEvent::TouchUpdate : QEvent::GraphicsSceneMouseMove);
    for (auto _ : state) {
        benchmark::DoNotOptimize(effect->eventFilter(&surface, &event));
    }
    state.SetLabel(counted ? "touch update (activity)" : "move without grab (ignored)");
}
BENCHMARK(IdleEventFilter)->Arg(1)->Arg(0);

}  // namespace
