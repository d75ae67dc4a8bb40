#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>
#include <vector>

class ZVCIPAnalyzer;
class ZVDbm;
class ZVStateMachine;

namespace zorvo {

// One sample of a recorded swipe: a position in pixels of the keyboard frame and the time in ms
// from the first touch.
struct SwipePoint {
    double x;
    double y;
    int time;
};

// One line of a swipe file: {"word": "can", "points": [[x, y, t], ...]}.
struct SwipeTrace {
    std::string word;
    std::vector<SwipePoint> points;
};

// Coordinates and times a line may carry: beyond them a sample cannot reach the engine's 16-bit
// points and 32-bit times unharmed.
constexpr double kMaxSwipeCoordinate = 30000;
constexpr double kMaxSwipeTime = 1e9;

// Parses one line into the trace (cleared first). False, with why set, for a line that is not a
// JSON object with a word and a list of [x, y, t] numbers (coordinates within
// kMaxSwipeCoordinate, times 0 to kMaxSwipeTime). A trace without points is a trace.
bool ParseSwipeTrace(const QByteArray& line, SwipeTrace& trace, std::string& why);

// Reads a swipe file line by line; blank lines are skipped.
class SwipeTraceReader {
public:
    enum Result { kTrace, kBadLine, kEnd };

    // False when the file cannot be read.
    bool Open(const QString& path);
    // The next trace; kBadLine (why set, the reader goes on after it) for a line that is not one.
    Result Next(SwipeTrace& trace, std::string& why);
    // The number of the line Next read last (1 the first).
    int GetLineNumber() const { return lineNumber; }

private:
    QFile file;
    int lineNumber = 0;
};

// Posts recorded traces to the analyzer thread as the state machine feeds it at pen-down,
// pen-move and pen-up: the start marker, then every sample in keyboard design units
// (ZVDbm::ScaleKeyboardX and ScaleKeyboardY of the frame pixels, which are screen pixels on the
// swipe keyboard) with its own time, and before the last sample the end marker. A trace of one
// sample is a tap: that sample goes down and up. On the UI thread.
class SwipeTraceFeeder {
public:
    SwipeTraceFeeder(ZVCIPAnalyzer& analyzer, const ZVDbm& dbm);

    // The number of samples posted (markers not counted): 0 for a trace without points or an
    // analyzer that does not run. Times below the first sample time an engine sample may carry
    // are moved up by one offset for the whole trace, so that no time reads as a marker and the
    // spacing stays as recorded.
    int Post(const SwipeTrace& trace);
    // Waits until the analyzer has taken everything posted before this call, the trace's search
    // included (it runs on the analyzer thread at the trace's end). False when the analyzer
    // stops first or waitMs pass.
    bool WaitForAnalysis(int waitMs = kDefaultWaitMs);

    static constexpr int kDefaultWaitMs = 10000;

private:
    ZVCIPAnalyzer& analyzer;
    const ZVDbm& dbm;
};

// Draws recorded traces through the state machine as a finger does: pen-down on the first
// sample, pen-moves, pen-up on the last (a trace of one sample is a tap), the frame pixels as
// screen pixels. The machine then does what it does for a user: the pen-down settles the word
// before, the samples reach the analyzer in design units, and the next word's automatic space
// goes before it, so that the edit history (the context of the next trace) is text with spaces.
// The strokes carry the replay flag: the stroke ends at the pen-up, with no join wait. Sample
// times run on the engine clock from the pen-down, spaced as recorded. On the UI thread.
class SwipeTracePen {
public:
    SwipeTracePen(ZVStateMachine& machine, ZVCIPAnalyzer& analyzer, const ZVDbm& dbm);

    // The number of samples given to the machine: 0 for a trace without points or when the
    // machine refuses the pen-down (no analyzer running, no host services).
    int Draw(const SwipeTrace& trace);
    // As SwipeTraceFeeder::WaitForAnalysis.
    bool WaitForAnalysis(int waitMs = SwipeTraceFeeder::kDefaultWaitMs);

private:
    ZVStateMachine& machine;
    SwipeTraceFeeder analysis;
};

}  // namespace zorvo
