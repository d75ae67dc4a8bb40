// zorvo-lab replay: records swiped traces through the state machine's test-sample events and
// plays each with the host services' replay timer in real time, in a Qt event loop, into the
// state machine's pen operations and from there into the trace analysis; then shows the
// candidates that the trace's search handed to the state machine.

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "LabServices.h"
#include "SwipeTraces.h"
#include "ToolCommand.h"
#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/Bridge.h"
#include "runtime/Charset.h"
#include "runtime/EngineServices.h"
#include "runtime/ObjectFactory.h"
#include "runtime/ScriptText.h"
#include "runtime/Word.h"
#include "runtime/qt/host/EngineFileHost.h"
#include "runtime/qt/host/HostBridge.h"
#include "runtime/qt/host/HostEngine.h"
#include "statemachine/EngineEvents.h"
#include "statemachine/InputWindowController.h"
#include "statemachine/StateMachine.h"
#include "trace/IPAnalyzer.h"

namespace zorvo {

namespace {

constexpr int kLandscape = 0;
// Time the event loop is given beyond a trace's own duration before the trace counts as stuck.
constexpr int kReplayGraceMs = 3000;
// After the pen-up: the machine's stroke-join wait (at most 250 ms), then the analysis and the
// search of the trace, until the search-done event reaches the machine.
constexpr int kSearchWaitMs = 3000;
constexpr int kSearchPollMs = 5;

int Fail(const std::string& message) {
    std::fprintf(stderr, "zorvo-lab replay: %s\n", message.c_str());
    return 1;
}

// A straight-line fit of the swipe keyboard's key centres onto the engine keyboard's, per axis.
struct AxisFit {
    double scale = 1;
    double offset = 0;
    double Apply(double value) const { return value * scale + offset; }
};

bool FitAxis(const std::vector<double>& from, const std::vector<double>& to, AxisFit& fit) {
    const double n = static_cast<double>(from.size());
    double sumFrom = 0, sumTo = 0, sumSquares = 0, sumProducts = 0;
    for (size_t i = 0; i < from.size(); ++i) {
        sumFrom += from[i];
        sumTo += to[i];
        sumSquares += from[i] * from[i];
        sumProducts += from[i] * to[i];
    }
    const double spread = n * sumSquares - sumFrom * sumFrom;
    if (from.size() < 2 || std::fabs(spread) < 1e-9) {
        return false;
    }
    fit.scale = (n * sumProducts - sumFrom * sumTo) / spread;
    fit.offset = (sumTo - fit.scale * sumFrom) / n;
    return true;
}

// The mapping from the swipe file's keyboard ("keyboard.json": its letter keys' centres) onto
// the design units of the engine's current main keyboard, through the letters both have.
bool FitKeyboard(const QString& path, const ZVDbm::Keyboard& keyboard, AxisFit& fitX, AxisFit& fitY,
                 std::string& why) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        why = "cannot read the swipe keyboard '" + path.toStdString() + "'";
        return false;
    }
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    std::vector<double> fromX, toX, fromY, toY;
    for (const QJsonValue& value : object.value("keys").toArray()) {
        const QJsonObject key = value.toObject();
        const QString label = key.value("label").toString();
        if (label.size() != 1 || label[0].unicode() > 0x7F) {
            continue;
        }
        const int index = keyboard.GetKeyForChar(static_cast<uint8_t>(label[0].toLatin1()));
        if (index >= keyboard.GetKeyCount()) {
            continue;
        }
        ZVPoint centre;
        keyboard.GetKeyCenter(index, centre, true);
        fromX.push_back(key.value("cx").toDouble());
        fromY.push_back(key.value("cy").toDouble());
        toX.push_back(centre.x);
        toY.push_back(centre.y);
    }
    if (!FitAxis(fromX, toX, fitX) || !FitAxis(fromY, toY, fitY)) {
        why = "the swipe keyboard '" + path.toStdString() +
              "' shares too few letter keys with the engine's keyboard";
        return false;
    }
    return true;
}

// The recorded-sample events take a design point packed as x in the low and y in the high half
// of the pointer.
void* PackDesignPoint(int x, int y) {
    const uintptr_t packed =
        static_cast<uint16_t>(x) | static_cast<uintptr_t>(static_cast<uint16_t>(y)) << 16;
    return reinterpret_cast<void*>(packed);
}

struct ReplayResult {
    int64_t delivered = 0;  // samples the replay handed to the pen operations
    int operations = 0;     // pen operations the machine ran, its own among them
    // The pen operations the machine ran inside a delivered one (as "PenDown within a PenMove"),
    // with their counts, in the order first seen.
    std::vector<std::pair<std::string, int>> ownOperations;
    int64_t maxLateness = 0;
    bool ended = false;
    bool searched = false;  // the search-done event came
    std::vector<std::string> candidates;
};

// A candidate as the choice list would show it: its text, else its letters.
std::string CandidateText(const ZVWord& word) {
    return Utf8(word.text.IsEmpty() ? ByteStringToWord(word.letters, false, CurrentCharset)
                                    : word.text);
}

// Until the search-done event (101), the words of the last candidate event (102) the state
// machine gets.
void WatchSearchEvents(ReplayResult& result) {
    SetHostEventObserver([&result](int eventId, int /*value*/, void* pointer) {
        if (result.searched) {
            return;
        }
        if (eventId == kEventCandidates) {
            result.candidates.clear();
            if (const auto* words = static_cast<const WordArray*>(pointer)) {
                for (int i = 0; i < words->GetCount(); ++i) {
                    if ((*words)[i] != nullptr) {
                        result.candidates.push_back(CandidateText(*(*words)[i]));
                    }
                }
            }
        } else if (eventId == kEventKeyCode) {
            result.searched = true;
        }
    });
}

void CountOwnOperation(ReplayResult& result, const std::string& what) {
    for (auto& [name, count] : result.ownOperations) {
        if (name == what) {
            ++count;
            return;
        }
    }
    result.ownOperations.emplace_back(what, 1);
}

// The pen operations beside the delivered samples: their count, and those the machine ran of
// its own accord set apart ("150 pen operations (+1 PenDown within a PenMove)").
std::string OperationList(const ReplayResult& result) {
    std::string text = std::to_string(result.operations) + " pen operations";
    std::string own;
    for (const auto& [name, count] : result.ownOperations) {
        own += (own.empty() ? "" : ", ") + std::string("+") + std::to_string(count) + " " + name;
    }
    return own.empty() ? text : text + " (" + own + ")";
}

// The candidate list as the replay prints it.
std::string CandidateList(const ReplayResult& result) {
    if (result.candidates.empty()) {
        return "(none)";
    }
    std::string list;
    for (const std::string& word : result.candidates) {
        list += (list.empty() ? "" : " ") + word;
    }
    return list;
}

// Records the trace through events 112 to 114 and runs the event loop until the replay has
// lifted the pen, or the trace's time and a grace period have passed; then lets the analysis
// finish the trace, its search included, and hands what it posted to the state machine.
ReplayResult ReplayTrace(ZVStateMachine& machine, ZVDbm& dbm, const SwipeTrace& trace,
                         const AxisFit& fitX, const AxisFit& fitY) {
    ReplayResult result;
    WatchSearchEvents(result);
    QEventLoop loop;
    const ZVOS& os = *GetOS();
    const int64_t deliveredBefore = os.GetReplayedSampleCount();
    // The replay counts a sample before it calls the machine, so an operation reported while the
    // count stands where the last report left it runs inside the delivered one.
    int64_t deliveredAtLastReport = deliveredBefore;
    std::string deliveredOperation;
    machine.SetOperationObserver([&](const char* operation, const ZVPoint&, int time) {
        const std::string name = operation;
        if (name != "PenDown" && name != "PenMove" && name != "PenUp") {
            return;
        }
        ++result.operations;
        result.maxLateness = std::max(result.maxLateness, GetEngineTickMs() - time);
        const int64_t delivered = os.GetReplayedSampleCount();
        result.delivered = delivered - deliveredBefore;
        if (delivered == deliveredAtLastReport) {
            CountOwnOperation(result, name + " within a " + deliveredOperation);
            return;
        }
        deliveredAtLastReport = delivered;
        deliveredOperation = name;
        if (name == "PenUp") {
            result.ended = true;
            loop.quit();
        }
    });
    const size_t last = trace.points.size() - 1;
    for (size_t i = 0; i <= last; ++i) {
        const SwipePoint& point = trace.points[i];
        const int x = static_cast<int>(std::lround(fitX.Apply(point.x)));
        const int y = static_cast<int>(std::lround(fitY.Apply(point.y)));
        const int event = i == 0      ? ZVStateMachine::kTestPenDownEvent
                          : i == last ? ZVStateMachine::kTestPenUpEvent
                                      : ZVStateMachine::kTestPenMoveEvent;
        DeliverSMUIEvent(event, point.time, PackDesignPoint(x, y));
    }
    const int duration = trace.points.back().time - trace.points.front().time;
    QTimer::singleShot(std::max(duration, 0) + ZVOS::kReplayStartMs + kReplayGraceMs, &loop,
                       &QEventLoop::quit);
    if (!result.ended) {
        loop.exec();
    }
    machine.SetOperationObserver(nullptr);
    // The machine hands the stroke's end to the analysis only when its join wait has passed, so
    // the search's events come later still: wait for them, or the next trace would show them.
    if (result.ended) {
        QEventLoop wait;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &wait, [&]() {
            if (result.searched) {
                wait.quit();
            }
        });
        poll.start(kSearchPollMs);
        QTimer::singleShot(kSearchWaitMs, &wait, &QEventLoop::quit);
        wait.exec();
    }
    if (ZVCIPAnalyzer* analyzer = machine.GetAnalyzer()) {
        SwipeTraceFeeder(*analyzer, dbm).WaitForAnalysis();
    }
    // What the analysis posted up to now is on its way to the state machine.
    QCoreApplication::processEvents();
    SetHostEventObserver(nullptr);
    return result;
}

int RunReplay(const char* dataFolder, const char* userFolder, const char* swipeFile,
              const char* keyboardFile, long first) {
    if (dataFolder == nullptr || userFolder == nullptr || swipeFile == nullptr) {
        return Fail(
            "usage: replay --data DIR --user DIR [--first N] [--keyboard FILE] "
            "FILE.jsonl");
    }
    const QString data = QString::fromLocal8Bit(dataFolder);
    const QString user = QString::fromLocal8Bit(userFolder);
    if (!QFileInfo(QDir(data).filePath("languages.lst")).isFile()) {
        return Fail("the data folder '" + std::string(dataFolder) + "' has no \"languages.lst\"");
    }
    if (!QDir().mkpath(user) || !QFileInfo(user).isWritable()) {
        return Fail("the user folder '" + std::string(userFolder) + "' cannot be written");
    }
    const QString swipePath = QString::fromLocal8Bit(swipeFile);
    SwipeTraceReader swipes;
    if (!swipes.Open(swipePath)) {
        return Fail("cannot read '" + std::string(swipeFile) + "'");
    }
    const QString keyboardPath = keyboardFile != nullptr
                                     ? QString::fromLocal8Bit(keyboardFile)
                                     : QFileInfo(swipePath).dir().filePath("keyboard.json");

    int argc = 1;
    char name[] = "zorvo-lab";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    EngineFileHost::Instance().SetFolders(data, user);
    HostEngine engine(new LabFactory(kLandscape));
    ZVDbm* dbm = GetDbm();  // the engine opened the user database
    if (dbm->GetLanguageName().IsEmpty() || !dbm->LoadKeyboards()) {
        return Fail("no language with its keyboards could be opened");
    }
    AxisFit fitX;
    AxisFit fitY;
    std::string why;
    if (!FitKeyboard(keyboardPath, dbm->GetKeyboard(ZVDbm::kMainKeyboard), fitX, fitY, why)) {
        return Fail(why);
    }
    engine.Start();
    GetObjectFactory()->GetInputWindowController()->SetReplayFlag(1);
    ZVStateMachine& machine = engine.GetStateMachine();

    std::printf("swipe keyboard onto design units: x' = %.3f x %+.1f, y' = %.3f y %+.1f\n",
                fitX.scale, fitX.offset, fitY.scale, fitY.offset);
    long index = 0;
    int failed = 0;
    int64_t worstLateness = 0;
    SwipeTrace trace;
    std::string problem;
    SwipeTraceReader::Result read = SwipeTraceReader::kEnd;
    while ((first < 0 || index < first) &&
           (read = swipes.Next(trace, problem)) != SwipeTraceReader::kEnd) {
        if (read == SwipeTraceReader::kBadLine) {
            std::printf("trace %ld: not a trace line (line %d: %s)\n", index++,
                        swipes.GetLineNumber(), problem.c_str());
            ++failed;
            continue;
        }
        if (trace.points.size() < 2) {
            std::printf("trace %ld word %s: skipped, fewer than 2 samples\n", index++,
                        trace.word.c_str());
            continue;
        }
        const ReplayResult result = ReplayTrace(machine, *dbm, trace, fitX, fitY);
        worstLateness = std::max(worstLateness, result.maxLateness);
        failed += result.ended ? 0 : 1;
        std::printf(
            "trace %ld word %s: played %lld of %zu samples, %s, max lateness %lld ms, "
            "candidates: %s%s\n",
            index++, trace.word.c_str(), static_cast<long long>(result.delivered),
            trace.points.size(), OperationList(result).c_str(),
            static_cast<long long>(result.maxLateness), CandidateList(result).c_str(),
            result.ended ? "" : " [did not end]");
        std::fflush(stdout);
    }
    std::printf("%ld traces replayed, max lateness %lld ms\n", index,
                static_cast<long long>(worstLateness));
    // The last trace's analysis and search may still run; their results reach the machine.
    if (ZVCIPAnalyzer* analyzer = machine.GetAnalyzer()) {
        SwipeTraceFeeder(*analyzer, *dbm).WaitForAnalysis();
    }
    QCoreApplication::processEvents();
    dbm->CommitDatabases();
    return failed == 0 ? 0 : 1;
}

int RunReplayCommand(const std::vector<std::string>& args) {
    const char* data = nullptr;
    const char* user = nullptr;
    const char* keyboard = nullptr;
    const char* file = nullptr;
    long first = -1;
    for (size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--data" && hasValue) {
            data = args[++i].c_str();
        } else if (args[i] == "--user" && hasValue) {
            user = args[++i].c_str();
        } else if (args[i] == "--keyboard" && hasValue) {
            keyboard = args[++i].c_str();
        } else if (args[i] == "--first" && hasValue) {
            char* end = nullptr;
            first = std::strtol(args[++i].c_str(), &end, 10);
            if (end == nullptr || *end != '\0' || first < 0) {
                std::fprintf(stderr, "zorvo-lab replay: --first takes a count\n");
                return 2;
            }
        } else if (!args[i].empty() && args[i][0] != '-' && file == nullptr) {
            file = args[i].c_str();
        } else {
            std::fprintf(stderr, "zorvo-lab replay: unknown argument '%s'\n", args[i].c_str());
            return 2;
        }
    }
    return RunReplay(data, user, file, keyboard, first);
}

}  // namespace

ZORVO_TOOL_COMMAND("replay", "--data DIR --user DIR [--first N] [--keyboard FILE] FILE.jsonl",
                   "record swiped traces through the test-sample events and replay each in real "
                   "time into the pen operations and the trace analysis",
                   RunReplayCommand);

}  // namespace zorvo
