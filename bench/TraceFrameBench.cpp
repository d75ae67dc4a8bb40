// One frame of each finger-trace style: the animation tick where the style animates, then the
// paint of the whole path into an 854 x 480 overlay image. The trace is the first recorded
// "participate" of the swipe file ZORVO_SWIPES names (at twice its size), else a drawn zigzag of
// the same extent, held at the path's 500 px maximum. A frame must fit in 60 Hz's 16 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "BenchApplication.h"
#include "SwipeTraces.h"
#include "ui/tracers/PathTracerImage.h"
#include "ui/tracers/PathTracerLine.h"
#include "ui/tracers/PathTracerManager.h"

namespace {

constexpr int kWidth = 854;
constexpr int kHeight = 480;
constexpr double kScale = 2;

// Falls back to the drawn zigzag when the variable is unset, the file does not open or it holds no
// such word, and reports none of these, so compare two runs only when both had the same source.
std::vector<zorvo::SwipePoint> LoadTrace() {
    std::vector<zorvo::SwipePoint> points;
    if (const char* file = std::getenv("ZORVO_SWIPES")) {
        zorvo::SwipeTraceReader reader;
        zorvo::SwipeTrace trace;
        std::string why;
        if (reader.Open(QString::fromLocal8Bit(file))) {
            for (auto result = reader.Next(trace, why); result != zorvo::SwipeTraceReader::kEnd;
                 result = reader.Next(trace, why)) {
                if (result == zorvo::SwipeTraceReader::kTrace && trace.word == "participate") {
                    return trace.points;
                }
            }
        }
    }
    // Four rows of 20 points, 16 ms apart, the odd ones 15 lower. Point 19 is (333, 55) and point
    // 20 is (10, 80), so the path sweeps back across at each new row. Scaled by 2, the furthest
    // reach is x 666 and y 350, inside the overlay.
    for (int i = 0; i < 80; ++i) {
        const double x = 10 + (i % 20) * 17.0;
        const double y = 40 + (i / 20) * 40 + (i % 2) * 15;
        points.push_back({x, y, i * 16});
    }
    return points;
}

void TraceFrame(benchmark::State& state, ZvPathTracer* tracer, int size, bool cycling) {
    zorvo::bench::EnsureWidgetApplication();
    RefPtr<ZvPathTracerManager> manager(
        new ZvPathTracerManager(ZvPanelContextRef(), ZvOverlayRef()));
    // The temporary reference ends with this statement, so from here the manager's hold is what
    // keeps the raw tracer pointer, and the path taken from it, valid.
    manager->RegisterTracer(ZvPathTracerRef(tracer));
    ZvTracePath* path = tracer->GetPath();
    int now = 0;
    std::minstd_rand chance(7);
    // Both lambdas refer to locals of this function. The clock stops at the last point's time, so
    // every timed frame sees the same moment, and the fixed seed gives each run the same series of
    // numbers.
    path->SetClock([&now] { return now; });
    path->SetChance([&chance] { return static_cast<int>(chance() & 0x7fffffff); });
    tracer->SetColorCycling(cycling);
    tracer->SetMaxLength(500);
    // The size argument serves as line thickness or as image side, depending on which kind of
    // tracer answers.
    if (const auto line = tracer->QueryLineTracer()) {
        line->SetThickness(size);
    }
    if (const auto image = tracer->QueryImageTracer()) {
        image->SetImageSize(QSize(size, size));
    }
    tracer->Reset();
    int sequence = 0;
    for (const zorvo::SwipePoint& point : LoadTrace()) {
        ZvTouchInfo touch;
        touch.x = static_cast<int>(point.x * kScale);
        touch.y = static_cast<int>(point.y * kScale);
        touch.time = point.time;
        touch.sequence = sequence++;
        // Moved on before AddPoint, so that a path asking the clock gets this point's own time.
        now = point.time;
        tracer->AddPoint(touch);
    }
    tracer->GetAnimationTimer().stop();  // the benchmark ticks instead
    QImage overlay(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        if (cycling) {
            tracer->OnAnimTick();
        }
        // Cleared for every frame, or translucent strokes would pile up over the earlier ones; the
        // fill is part of the time measured.
        overlay.fill(Qt::transparent);
        QPainter painter(&overlay);
        tracer->Paint(&painter);
        // Painting has to be finished before the overlay's pixels are read.
        painter.end();
        benchmark::DoNotOptimize(overlay.constBits());
    }
    state.counters["points"] = tracer->GetPointCount();
    state.counters["length"] = path->GetLength();
    manager->Shutdown();
}

void TraceFrameLine(benchmark::State& state) {
    TraceFrame(state, new ZvPathTracerLine("line"), 6, false);
}
// The same class and thickness as the plain line, but cycling, so the animation tick is timed too.
void TraceFramePline(benchmark::State& state) {
    TraceFrame(state, new ZvPathTracerLine("pline"), 6, true);
}
void TraceFrameStars(benchmark::State& state) {
    TraceFrame(state, new ZvPathTracerImage("stars", ZvPathTracerImage::kStars), 8, true);
}
void TraceFrameCircles(benchmark::State& state) {
    TraceFrame(state, new ZvPathTracerImage("circles", ZvPathTracerImage::kCircles), 8, true);
}
void TraceFrameSquares(benchmark::State& state) {
    TraceFrame(state, new ZvPathTracerImage("squares", ZvPathTracerImage::kSquares), 8, true);
}

}  // namespace

BENCHMARK(TraceFrameLine)->Unit(benchmark::kMillisecond);
BENCHMARK(TraceFramePline)->Unit(benchmark::kMillisecond);
BENCHMARK(TraceFrameStars)->Unit(benchmark::kMillisecond);
BENCHMARK(TraceFrameCircles)->Unit(benchmark::kMillisecond);
BENCHMARK(TraceFrameSquares)->Unit(benchmark::kMillisecond);
