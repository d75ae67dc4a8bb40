#include "SwipeTraces.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "dbm/Dbm.h"
#include "runtime/Bridge.h"
#include "runtime/MouseData.h"
#include "statemachine/StateMachine.h"
#include "trace/BackEndEventQueue.h"
#include "trace/IPAnalyzer.h"

namespace zorvo {

namespace {

// A queue event the analyzer takes and ignores: once it has been taken, every sample posted
// before it has been analysed.
constexpr int32_t kAnalysedMark = 2;
constexpr auto kPollInterval = std::chrono::milliseconds(1);

bool ReadNumber(const QJsonValue& value, double limit, double& out) {
    if (!value.isDouble()) {
        return false;
    }
    out = value.toDouble();
    return std::isfinite(out) && std::fabs(out) <= limit;
}

}  // namespace

bool ParseSwipeTrace(const QByteArray& line, SwipeTrace& trace, std::string& why) {
    trace.word.clear();
    trace.points.clear();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        why = "not a JSON object";
        return false;
    }
    const QJsonObject object = document.object();
    const QJsonValue word = object.value("word");
    if (!word.isString() || word.toString().isEmpty()) {
        why = "no word";
        return false;
    }
    const QJsonValue points = object.value("points");
    if (!points.isArray()) {
        why = "no list of points";
        return false;
    }
    trace.word = word.toString().toStdString();
    const QJsonArray list = points.toArray();
    trace.points.reserve(static_cast<size_t>(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        const QJsonArray point = list[i].toArray();
        double x = 0;
        double y = 0;
        double time = 0;
        if (point.size() != 3 || !ReadNumber(point[0], kMaxSwipeCoordinate, x) ||
            !ReadNumber(point[1], kMaxSwipeCoordinate, y) ||
            !ReadNumber(point[2], kMaxSwipeTime, time) || time < 0) {
            why = "point " + std::to_string(i) + " is not [x, y, t] within range";
            trace.word.clear();
            trace.points.clear();
            return false;
        }
        trace.points.push_back({x, y, static_cast<int>(std::lround(time))});
    }
    return true;
}

bool SwipeTraceReader::Open(const QString& path) {
    file.close();
    file.setFileName(path);
    lineNumber = 0;
    return file.open(QIODevice::ReadOnly);
}

SwipeTraceReader::Result SwipeTraceReader::Next(SwipeTrace& trace, std::string& why) {
    while (file.isOpen() && !file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        ++lineNumber;
        if (line.isEmpty()) {
            continue;
        }
        return ParseSwipeTrace(line, trace, why) ? kTrace : kBadLine;
    }
    return kEnd;
}

SwipeTraceFeeder::SwipeTraceFeeder(ZVCIPAnalyzer& analyzer, const ZVDbm& dbm)
    : analyzer(analyzer), dbm(dbm) {}

int SwipeTraceFeeder::Post(const SwipeTrace& trace) {
    if (trace.points.empty() || !analyzer.IsRunning()) {
        return 0;
    }
    int earliest = trace.points.front().time;
    for (const SwipePoint& point : trace.points) {
        earliest = std::min(earliest, point.time);
    }
    const int offset = std::max(0, ZVCMouseData::kFirstTime - earliest);
    auto post = [&](const SwipePoint& point) {
        const ZVPoint design(dbm.ScaleKeyboardX(static_cast<int>(std::lround(point.x))),
                             dbm.ScaleKeyboardY(static_cast<int>(std::lround(point.y))));
        analyzer.PostPoint(
            NewMouseData(point.time + offset, design, MouseDataPool::kUiPool, false));
    };
    auto marker = [&](int32_t kind, int at) {
        analyzer.PostPoint(NewMouseData(kind, ZVPoint(at, at), MouseDataPool::kUiPool, true));
    };

    marker(ZVCMouseData::kPenDownMarker, 0);
    post(trace.points.front());
    const size_t last = trace.points.size() - 1;
    for (size_t i = 1; i < last; ++i) {
        post(trace.points[i]);
    }
    marker(ZVCMouseData::kPenUpMarker, 1);
    post(trace.points[last]);
    return static_cast<int>(trace.points.size()) + (last == 0 ? 1 : 0);
}

bool SwipeTraceFeeder::WaitForAnalysis(int waitMs) {
    if (!analyzer.IsRunning()) {
        return false;
    }
    analyzer.PostEvent(BackEndEvent(kAnalysedMark, nullptr));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (analyzer.GetEventQueue().GetCount() > 0) {
        if (!analyzer.IsRunning() || std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    // A stopping analyzer drains its queue unanalysed.
    return analyzer.IsRunning();
}

SwipeTracePen::SwipeTracePen(ZVStateMachine& machine, ZVCIPAnalyzer& analyzer, const ZVDbm& dbm)
    : machine(machine), analysis(analyzer, dbm) {}

int SwipeTracePen::Draw(const SwipeTrace& trace) {
    if (trace.points.empty()) {
        return 0;
    }
    int earliest = trace.points.front().time;
    for (const SwipePoint& point : trace.points) {
        earliest = std::min(earliest, point.time);
    }
    // Time 0 would make the machine read the clock, and a time below the first sample time
    // would read as a marker.
    const int start = std::max(ZVCMouseData::kFirstTime, GetEngineTimeOfDayMs());
    auto screen = [](const SwipePoint& point) {
        return ZVPoint(static_cast<int>(std::lround(point.x)),
                       static_cast<int>(std::lround(point.y)));
    };
    auto time = [&](const SwipePoint& point) { return start + (point.time - earliest); };
    constexpr int kPointer = 0;
    constexpr int kReplay = 1;
    const SwipePoint& first = trace.points.front();
    if (machine.PenDown(kPointer, screen(first), time(first), kReplay) == 0) {
        return 0;
    }
    const size_t last = trace.points.size() - 1;
    for (size_t i = 1; i < last; ++i) {
        machine.PenMove(kPointer, screen(trace.points[i]), time(trace.points[i]));
    }
    const SwipePoint& end = trace.points[last];
    machine.PenUp(kPointer, screen(end), time(end), kReplay);
    return static_cast<int>(trace.points.size());
}

bool SwipeTracePen::WaitForAnalysis(int waitMs) {
    return analysis.WaitForAnalysis(waitMs);
}

}  // namespace zorvo
