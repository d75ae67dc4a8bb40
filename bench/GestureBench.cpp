// The gesture recognizers' cost per mouse move (a hold that drags, a swipe under way) and the
// velocity tracker's per sample. One iteration is one step.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QTimerEvent>

#include <memory>

#include "BenchApplication.h"
#include "ui/panel/GestureRecognizers.h"
#include "ui/panel/Gestures.h"

namespace {

// Drives the recognizers directly, with no event loop: made-up mouse events go straight to
// recognize(), and the clock is a local number that advances by one per step. The press, and for
// the hold its timer event, come before the timed loop, so only moves are measured. The counters
// at the end tell whether the gesture was still in the intended state.
constexpr float kPixelsPerMm = 10;

using zorvo::bench::EnsureCoreApplication;

std::unique_ptr<QGraphicsSceneMouseEvent> Mouse(QEvent::Type type, qreal x, qreal y) {
    auto event = std::make_unique<QGraphicsSceneMouseEvent>(type);
    // A move is not caused by a button, so button() is empty while buttons() still shows the left
    // one held.
    const bool move = type == QEvent::GraphicsSceneMouseMove;
    event->setButton(move ? Qt::NoButton : Qt::LeftButton);
    event->setButtons(Qt::LeftButton);
    event->setPos(QPointF(x, y));
    event->setScreenPos(QPoint(int(x), int(y)));
    return event;
}

// Moves back and forth over 200 px, so that the trackers see reversals as a finger makes them.
qreal StepX(int64_t step) {
    // A triangle wave between 100 and 300 that repeats every 400 steps: step 150 gives 250, and
    // step 300, on the way back, gives 200.
    const int64_t phase = step % 400;
    return 100 + qreal(phase < 200 ? phase : 400 - phase);
}

void HoldRecognizerMove(benchmark::State& state) {
    const auto application = EnsureCoreApplication();
    ZvHoldGestureRecognizer recognizer;
    recognizer.SetPixelsPerMm(kPixelsPerMm);
    int64_t now = 0;
    // The lambda captures now by reference, so each later assignment is what the recognizer reads
    // as the time.
    recognizer.SetClock([&now] { return now; });
    std::unique_ptr<QGesture> gesture(recognizer.create(nullptr));
    auto* hold = static_cast<ZvHoldGesture*>(gesture.get());
    recognizer.recognize(hold, nullptr, Mouse(QEvent::GraphicsSceneMousePress, 100, 100).get());
    // Stands in for the hold timer running out. The id is read from the gesture after the press,
    // and the event is passed by hand instead of waiting.
    QTimerEvent fired(hold->TimerId());
    recognizer.recognize(hold, hold, &fired);
    auto move = Mouse(QEvent::GraphicsSceneMouseMove, 100, 100);
    int64_t step = 0;
    for (auto _ : state) {
        ++step;
        now = step;
        // One event is reused and only its screen position changes, which keeps allocation out of
        // the measured time.
        move->setScreenPos(QPoint(int(StepX(step)), 100 + int(step % 7)));
        benchmark::DoNotOptimize(recognizer.recognize(hold, nullptr, move.get()));
    }
    state.SetItemsProcessed(state.iterations());
    // Reads 1 if the hold was still dragging after the last move; 0 means the timing does not
    // describe a drag.
    state.counters["dragging"] = hold->state == ZvHoldGesture::kDragging ? 1 : 0;
}
BENCHMARK(HoldRecognizerMove);

void SwipeRecognizerMove(benchmark::State& state) {
    const auto application = EnsureCoreApplication();
    ZvSwipeGestureRecognizer recognizer;
    recognizer.SetPixelsPerMm(kPixelsPerMm);
    int64_t now = 0;
    recognizer.SetClock([&now] { return now; });
    std::unique_ptr<QGesture> gesture(recognizer.create(nullptr));
    auto* swipe = static_cast<ZvSwipeGesture*>(gesture.get());
    recognizer.recognize(swipe, nullptr, Mouse(QEvent::GraphicsSceneMousePress, 5, 100).get());
    auto move = Mouse(QEvent::GraphicsSceneMouseMove, 5, 100);
    int64_t step = 0;
    for (auto _ : state) {
        ++step;
        now = step;
        // The first move goes from the press at 5 to 101, a jump of 96 px or 9.6 mm at this scale.
        move->setScreenPos(QPoint(int(StepX(step)), 100));
        benchmark::DoNotOptimize(recognizer.recognize(swipe, nullptr, move.get()));
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["swiping"] = swipe->state == ZvSwipeGesture::kSwiping ? 1 : 0;
}
BENCHMARK(SwipeRecognizerMove);

void VelocityTrackerAddSample(benchmark::State& state) {
    ZvVelocityTracker tracker;
    tracker.SetMinimumStep(kPixelsPerMm);
    int64_t step = 0;
    for (auto _ : state) {
        ++step;
        // Samples are 8 time units and 4 position units apart, a speed of 0.5 whose sign flips
        // every 200 steps.
        tracker.AddSample(step * 8, float(StepX(step) * 4));
        benchmark::DoNotOptimize(tracker.Velocity());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(VelocityTrackerAddSample);

}  // namespace
