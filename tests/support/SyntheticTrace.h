#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/Geometry.h"

class ZVCIPAnalyzer;
class ZVDbm;

namespace zorvo::test {

// One sample of a synthetic trace in keyboard coordinates, with its time in ms.
struct TraceSample {
    int x;
    int y;
    int time;
};

// Builds a finger trace as the touch screen would sample it: a path of straight strokes,
// smooth curves, loops and pauses, walked at a chosen speed and sampled every interval, with
// optional noise. Times start at the given time and stay 2 or more, so that no sample reads as
// a marker.
class SyntheticTrace {
public:
    // speed: units per ms; interval: ms between samples.
    SyntheticTrace(ZVPoint start, double speed = 0.5, int intervalMs = 10, int startTime = 1000);

    // A straight stroke to the point.
    SyntheticTrace& LineTo(ZVPoint to);
    // A smooth path through the points (a Catmull-Rom curve from the current point).
    SyntheticTrace& CurveThrough(const std::vector<ZVPoint>& points);
    // Turns times round a circle of the radius whose top lies at the current point (y down:
    // clockwise seen on screen), coming back to the current point.
    SyntheticTrace& Loop(double radius, double turns = 1);
    // Back and forth along x around the current point: count strokes of the width.
    SyntheticTrace& Scrub(double width, int strokes);
    // The finger rests for ms; samples keep coming at the same point.
    SyntheticTrace& Pause(int ms);
    // A deterministic jitter of up to amplitude units on every sample but the first and last.
    SyntheticTrace& Noise(double amplitude, uint32_t seed = 1);

    // The samples: the start, one every interval along the path, and the end point.
    std::vector<TraceSample> Samples() const;
    ZVPoint Current() const;

    // A word's key centres on the dictionary manager's current keyboard, joined by a smooth
    // path; a doubled letter is drawn as a small loop (a third of the key height) on its key.
    static SyntheticTrace ForWord(const ZVDbm& dbm, const std::string& word, double speed = 0.5,
                                  int intervalMs = 10, int startTime = 1000);

private:
    struct Step {
        double x;
        double y;
        int pauseMs;  // > 0: the finger rests here that long
    };
    void AddPoint(double x, double y);

    std::vector<Step> steps;
    double speed;
    int intervalMs;
    int startTime;
    double noise = 0;
    uint32_t seed = 1;
};

// Posts a trace to the analyzer as the state machine feeds it: the start marker, the samples,
// the end marker before the last one. A single sample is a tap: it goes down and up.
void PostTrace(ZVCIPAnalyzer& analyzer, const std::vector<TraceSample>& samples);
// Waits until the analyzer has taken everything posted so far (the trace's search included);
// false when it stops first or 10 s pass.
bool WaitForAnalyzer(ZVCIPAnalyzer& analyzer);

}  // namespace zorvo::test
