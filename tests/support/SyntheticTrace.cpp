/*
 * Turns a described finger path into timed samples and feeds them to a running analyzer. The
 * drawing calls append steps to one list, each starting where the previous one ended, so their
 * order shapes the path. Samples then walks that list at constant speed without changing it, so
 * sampling the same trace twice gives the same result. ForWord draws such a path over key centres,
 * PostTrace sends the samples between pen markers, and WaitForAnalyzer blocks until the analyzer's
 * queue is empty.
 */
#include "support/SyntheticTrace.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/MouseData.h"
#include "trace/BackEndEventQueue.h"
#include "trace/IPAnalyzer.h"

namespace zorvo::test {

namespace {

// Paths are kept as points this far apart (units), fine enough for any sampling.
constexpr double kDenseStep = 0.25;
// Each span between two knots gets at least this many points, however short it is.
constexpr int kCurveSubsteps = 64;
constexpr double kPi = 3.14159265358979323846;
// A queue event the analyzer takes and ignores.
constexpr int32_t kAnalysedMark = 2;
constexpr int kWaitMs = 10000;

}  // namespace

// An interval of at least 1 keeps the sampling loops in Samples moving forward. The speed must be
// above 0, because Samples divides by it.
SyntheticTrace::SyntheticTrace(ZVPoint start, double speed, int intervalMs, int startTime)
    : speed(speed), intervalMs(std::max(intervalMs, 1)), startTime(std::max(startTime, 2)) {
    // The list is never empty from here on, so the drawing calls can read steps.back() without a
    // check.
    steps.push_back({double(start.x), double(start.y), 0});
}

// Rounds for the caller only; the drawing calls go on from the unrounded last step.
ZVPoint SyntheticTrace::Current() const {
    return ZVPoint(int(std::lround(steps.back().x)), int(std::lround(steps.back().y)));
}

void SyntheticTrace::AddPoint(double x, double y) {
    steps.push_back({x, y, 0});
}

SyntheticTrace& SyntheticTrace::LineTo(ZVPoint to) {
    const Step from = steps.back();
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    // A length of 1 gives 4 points; a length of 0 still gives one point, which adds no time to the
    // trace.
    const int n = std::max(1, int(std::ceil(length / kDenseStep)));
    for (int i = 1; i <= n; ++i) {
        AddPoint(from.x + (to.x - from.x) * i / n, from.y + (to.y - from.y) * i / n);
    }
    return *this;
}

SyntheticTrace& SyntheticTrace::CurveThrough(const std::vector<ZVPoint>& points) {
    // The current position becomes the first knot, so the curve joins the path drawn so far. With
    // no points given there is no span and nothing is added.
    std::vector<std::pair<double, double>> knots{{steps.back().x, steps.back().y}};
    for (const ZVPoint& p : points) {
        knots.emplace_back(p.x, p.y);
    }
    const size_t n = knots.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        // The first and last spans lack an outer neighbour, so the end knot stands in for it. With
        // only two knots this makes the span a straight line.
        const auto p0 = knots[i == 0 ? 0 : i - 1];
        const auto p1 = knots[i];
        const auto p2 = knots[i + 1];
        const auto p3 = knots[i + 2 < n ? i + 2 : n - 1];
        for (int s = 1; s <= kCurveSubsteps; ++s) {
            const double t = double(s) / kCurveSubsteps;
            const double t2 = t * t;
            const double t3 = t2 * t;
            auto at = [&](double a, double b, double c, double d) {
                // Gives b at t = 0 and c at t = 1, so the curve passes through every knot; a and d
                // only bend it in between.
                return 0.5 * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 +
                              (-a + 3 * b - 3 * c + d) * t3);
            };
            const double x = at(p0.first, p1.first, p2.first, p3.first);
            const double y = at(p0.second, p1.second, p2.second, p3.second);
            // Dense straight pieces between the curve's sub-steps.
            const Step from = steps.back();
            const double length = std::hypot(x - from.x, y - from.y);
            const int pieces = std::max(1, int(std::ceil(length / kDenseStep)));
            for (int k = 1; k <= pieces; ++k) {
                AddPoint(from.x + (x - from.x) * k / pieces, from.y + (y - from.y) * k / pieces);
            }
        }
    }
    return *this;
}

SyntheticTrace& SyntheticTrace::Loop(double radius, double turns) {
    const Step top = steps.back();
    const double cx = top.x;
    const double cy = top.y + radius;
    const double sweep = 2 * kPi * turns;
    // One point per dense step of arc: radius 10 and one turn give an arc of about 62.8 and 252
    // points.
    const int n = std::max(8, int(std::ceil(sweep * radius / kDenseStep)));
    for (int i = 1; i <= n; ++i) {
        // The angle starts at -90 degrees, where the sine is -1, so the circle begins at the
        // current point. Half a turn would end at the bottom of the circle.
        const double angle = -kPi / 2 + sweep * i / n;
        AddPoint(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
    }
    return *this;
}

SyntheticTrace& SyntheticTrace::Scrub(double width, int strokes) {
    const Step middle = steps.back();
    for (int i = 0; i < strokes; ++i) {
        // Targets are measured from the fixed middle, so strokes do not drift. Around x = 100 with
        // width 20, three strokes go to 110, 90 and 110, and the closing line returns to 100.
        const double x = middle.x + (i % 2 == 0 ? width / 2 : -width / 2);
        LineTo(ZVPoint(int(std::lround(x)), int(std::lround(middle.y))));
    }
    return LineTo(ZVPoint(int(std::lround(middle.x)), int(std::lround(middle.y))));
}

SyntheticTrace& SyntheticTrace::Pause(int ms) {
    const Step here = steps.back();
    // A pause is a step at the same place; one of 0 ms becomes a step without length, which
    // Samples passes over.
    steps.push_back({here.x, here.y, std::max(ms, 0)});
    return *this;
}

SyntheticTrace& SyntheticTrace::Noise(double amplitude, uint32_t value) {
    // Only stored here, so it applies to the whole path wherever it stands in the chain, and the
    // last call wins.
    noise = amplitude;
    seed = value;
    return *this;
}

std::vector<TraceSample> SyntheticTrace::Samples() const {
    std::vector<TraceSample> out;
    uint32_t random = seed;
    auto jitter = [&]() {
        // Unsigned arithmetic wraps, and working on a copy of the seed makes the sequence repeat
        // on every call.
        random = random * 1664525u + 1013904223u;
        // The upper 24 bits become a fraction from 0 up to but not including 1, which is then
        // stretched to -1..1 and scaled.
        return noise * ((double(random >> 8) / double(1u << 24)) * 2 - 1);
    };
    auto addSample = [&](double x, double y, double t, bool exact) {
        const double nx = exact ? 0 : jitter();
        const double ny = exact ? 0 : jitter();
        out.push_back(
            {int(std::lround(x + nx)), int(std::lround(y + ny)), startTime + int(std::lround(t))});
    };
    addSample(steps[0].x, steps[0].y, 0, true);
    double t = 0;
    // Both t, the time at which the current step begins, and next, the time of the next sample,
    // count from the trace's start. next carries over between steps, so the interval stays even
    // across them.
    double next = intervalMs;
    for (size_t i = 1; i < steps.size(); ++i) {
        const Step& from = steps[i - 1];
        const Step& to = steps[i];
        if (to.pauseMs > 0) {
            const double end = t + to.pauseMs;
            for (; next <= end; next += intervalMs) {
                addSample(to.x, to.y, next, false);
            }
            t = end;
            continue;
        }
        const double length = std::hypot(to.x - from.x, to.y - from.y);
        const double dt = length / speed;
        // Many short steps pass without a sample: at speed 0.5 a step of 0.25 lasts 0.5 ms. The dt
        // check keeps steps without length from dividing by zero.
        for (; next <= t + dt && dt > 0; next += intervalMs) {
            const double f = (next - t) / dt;
            addSample(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f, next, false);
        }
        t += dt;
    }
    addSample(steps.back().x, steps.back().y, t, true);
    // The end can fall on the same millisecond as the last regular sample: 5 units at speed 0.5
    // with interval 10 give 10 ms for both. Moving the end 1 ms later keeps the times strictly
    // rising.
    if (out.size() > 1 && out.back().time <= out[out.size() - 2].time) {
        out.back().time = out[out.size() - 2].time + 1;
    }
    return out;
}

SyntheticTrace SyntheticTrace::ForWord(const ZVDbm& dbm, const std::string& word, double speed,
                                       int intervalMs, int startTime) {
    std::vector<ZVPoint> centres;
    for (char c : word) {
        const int key =
            dbm.GetKeyboard(ZVDbm::kMainKeyboard).GetKeyForChar(static_cast<uint8_t>(c));
        ZVPoint centre;
        dbm.GetKeyCenter(key, centre);
        centres.push_back(centre);
    }
    SyntheticTrace trace(centres.empty() ? ZVPoint() : centres[0], speed, intervalMs, startTime);
    const double loopRadius = GetKeyboardBounds().keyHeight8 / 3.0;
    std::vector<ZVPoint> pending;
    for (size_t i = 1; i < centres.size(); ++i) {
        // Compares centres and not letters, so two different letters on one key are drawn as a
        // loop too. The pending curve goes first, so that the loop starts on its key.
        if (centres[i] == centres[i - 1]) {
            if (!pending.empty()) {
                trace.CurveThrough(pending);
                pending.clear();
            }
            // Halving makes the loop's diameter, not its radius, a third of keyHeight8.
            trace.Loop(loopRadius / 2);
            continue;
        }
        pending.push_back(centres[i]);
    }
    if (!pending.empty()) {
        trace.CurveThrough(pending);
    }
    return trace;
}

void PostTrace(ZVCIPAnalyzer& analyzer, const std::vector<TraceSample>& samples) {
    if (samples.empty()) {
        return;
    }
    auto post = [&](const TraceSample& s) {
        analyzer.PostPoint(NewMouseData(s.time, ZVPoint(s.x, s.y), MouseDataPool::kUiPool, false));
    };
    auto marker = [&](int32_t kind, int at) {
        // A marker passes its kind where a sample passes its time, which is why sample times must
        // stay clear of the marker values.
        analyzer.PostPoint(NewMouseData(kind, ZVPoint(at, at), MouseDataPool::kUiPool, true));
    };
    marker(ZVCMouseData::kPenDownMarker, 0);
    post(samples.front());
    for (size_t i = 1; i + 1 < samples.size(); ++i) {
        post(samples[i]);
    }
    marker(ZVCMouseData::kPenUpMarker, 1);
    // With a single sample, front and back are the same one, so it is posted once after each
    // marker.
    post(samples.back());
}

bool WaitForAnalyzer(ZVCIPAnalyzer& analyzer) {
    if (!analyzer.IsRunning()) {
        return false;
    }
    analyzer.PostEvent(BackEndEvent(kAnalysedMark, nullptr));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (analyzer.GetEventQueue().GetCount() > 0) {
        // Once the analyzer has stopped, waiting longer for the queue is pointless.
        if (!analyzer.IsRunning() || std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // It may have stopped just as the queue ran empty, so this is checked once more.
    return analyzer.IsRunning();
}

}  // namespace zorvo::test
