// zorvo-lab trace: analyses swiped traces on the analyzer thread, as the state machine feeds
// it, and prints for each trace its resampled points, its speed and the rows of its
// inflection-point table.

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "LabServices.h"
#include "SwipeTraces.h"
#include "ToolCommand.h"
#include "dbm/Dbm.h"
#include "runtime/EngineServices.h"
#include "runtime/qt/host/HostEngine.h"
#include "trace/IPAnalyzer.h"
#include "trace/IPTable.h"
#include "trace/SearchHandOff.h"

namespace zorvo {

namespace {

constexpr int kLandscape = 0;
constexpr int kProfileOneSection = 1;
constexpr int kProfileTwoSections = 3;

int Fail(const std::string& message) {
    std::fprintf(stderr, "zorvo-lab trace: %s\n", message.c_str());
    return 1;
}

// The word search's part in the trace: it takes the finished point list and the rows over as
// the search does, keeps a dump of the rows as the analysis left them, and hands them back.
class DumpingSearch : public ZVSearchHandOff {
public:
    explicit DumpingSearch(ZVBackEndLinks* links) : links(links) {}

    void SearchTrace(int& /*keyCode*/, WordArray& /*candidates*/) override {
        ZVCIPTable& table = *links->table;
        ++searches;
        rows.clear();
        const ZVDbm* dbm = GetDbm();
        const int keys = dbm != nullptr ? dbm->GetLetterKeyCount() : 0;
        Array<ZVCIPTableRow*>& live = table.Lock();
        for (int i = 0; i < live.GetCount(); ++i) {
            rows.push_back(*live[i]);
        }
        table.Unlock();
        dump = Dump(rows, keys);
        SwapPointList(links);
        points = GetPointCount();
        const int profile = dbm != nullptr && dbm->GetExtraSections() > 0 ? kProfileTwoSections
                                                                          : kProfileOneSection;
        TakeRowsOver(table, profile);
        doubles = doubleRows.GetCount();
        for (int i = 0; i < doubleRows.GetCount(); ++i) {
            dump += "  double " + ZVCIPTable::DumpRow(*doubleRows[i], keys) + "\n";
        }
        ReleaseRows(table);
    }

    static std::string Dump(const std::vector<ZVCIPTableRow>& list, int keys) {
        std::string text;
        for (const ZVCIPTableRow& row : list) {
            text += "  " + ZVCIPTable::DumpRow(row, keys) + "\n";
        }
        return text;
    }

    int searches = 0;
    int points = 0;
    int doubles = 0;
    std::vector<ZVCIPTableRow> rows;
    std::string dump;

private:
    ZVBackEndLinks* links;
};

struct Tally {
    long traces = 0;
    long slides = 0;
    long wellFormed = 0;  // slides from a PenDown to a PenUp or MergedPenUp row
    long taps = 0;
    long other = 0;
    long doubles = 0;  // traces with a double-letter row
};

int RunTrace(const char* dataFolder, const char* userFolder, const char* swipeFile, long first) {
    if (dataFolder == nullptr || userFolder == nullptr || swipeFile == nullptr) {
        return Fail("usage: trace --data DIR --user DIR [--first N] FILE.jsonl");
    }
    const std::string folders = SetLabFolders(dataFolder, userFolder);
    if (!folders.empty()) {
        return Fail(folders);
    }
    SwipeTraceReader swipes;
    if (!swipes.Open(QString::fromLocal8Bit(swipeFile))) {
        return Fail("cannot read '" + std::string(swipeFile) + "'");
    }
    int argc = 1;
    char name[] = "zorvo-lab";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    HostEngine engine(new LabFactory(kLandscape));
    ZVDbm* dbm = GetDbm();  // the engine opened the user database
    if (dbm->GetLanguageName().IsEmpty() || !dbm->LoadKeyboards()) {
        return Fail("no language with its keyboards could be opened");
    }
    // The machine's back end must run for the table to work; the traces go to one of the
    // tool's own, whose search keeps the rows.
    engine.Start();
    ZVBackEndLinks links;
    DumpingSearch search(&links);
    ZVCIPTable table(&links);
    ZVCIPAnalyzer analyzer(&links);
    links.searchDB = &search;
    links.table = &table;
    links.analyzer = &analyzer;
    analyzer.Start(0);
    SwipeTraceFeeder feeder(analyzer, *dbm);

    Tally tally;
    int failed = 0;
    long index = 0;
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
        const int searchesBefore = search.searches;
        if (feeder.Post(trace) == 0) {
            std::printf("trace %ld word %s: no samples\n", index++, trace.word.c_str());
            continue;
        }
        if (!feeder.WaitForAnalysis()) {
            std::printf("trace %ld word %s: the analysis did not finish\n", index++,
                        trace.word.c_str());
            ++failed;
            break;
        }
        // The results and the UI work the analysis posted reach the machine here.
        QCoreApplication::processEvents();
        ++tally.traces;
        std::vector<ZVCIPTableRow> rows;
        std::string dump;
        int points = 0;
        if (search.searches > searchesBefore) {
            rows = search.rows;
            dump = search.dump;
            points = search.points;
            tally.doubles += search.doubles > 0 ? 1 : 0;
        } else {
            // A tap (or a trace the table refused): its rows stay in the table.
            Array<ZVCIPTableRow*>& live = table.Lock();
            for (int i = 0; i < live.GetCount(); ++i) {
                rows.push_back(*live[i]);
            }
            table.Unlock();
            dump = DumpingSearch::Dump(rows, dbm->GetLetterKeyCount());
            points = analyzer.GetPointCount();
        }
        const bool tap = rows.size() == 1 && rows[0].m_IPType == Tap;
        if (tap) {
            ++tally.taps;
        } else if (!rows.empty() && rows.front().m_IPType == PenDown) {
            ++tally.slides;
            const int last = rows.back().m_IPType;
            tally.wellFormed += last == PenUp || last == MergedPenUp ? 1 : 0;
        } else {
            ++tally.other;
        }
        std::printf("trace %ld word %s: %d points, %zu rows, speed %u\n", index++,
                    trace.word.c_str(), points, rows.size(), tap ? 0u : analyzer.GetSpeed());
        std::fputs(dump.c_str(), stdout);
        std::fflush(stdout);
    }
    analyzer.Stop();
    QCoreApplication::processEvents();
    std::printf(
        "%ld traces: %ld slides (%ld from PenDown to PenUp or MergedPenUp, %ld with a double "
        "letter), %ld taps, %ld other\n",
        tally.traces, tally.slides, tally.wellFormed, tally.doubles, tally.taps, tally.other);
    dbm->CommitDatabases();
    return failed == 0 ? 0 : 1;
}

int RunTraceCommand(const std::vector<std::string>& args) {
    const char* data = nullptr;
    const char* user = nullptr;
    const char* file = nullptr;
    long first = -1;
    for (size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--data" && hasValue) {
            data = args[++i].c_str();
        } else if (args[i] == "--user" && hasValue) {
            user = args[++i].c_str();
        } else if (args[i] == "--first" && hasValue) {
            char* end = nullptr;
            first = std::strtol(args[++i].c_str(), &end, 10);
            if (end == nullptr || *end != '\0' || first < 0) {
                std::fprintf(stderr, "zorvo-lab trace: --first takes a count\n");
                return 2;
            }
        } else if (!args[i].empty() && args[i][0] != '-' && file == nullptr) {
            file = args[i].c_str();
        } else {
            std::fprintf(stderr, "zorvo-lab trace: unknown argument '%s'\n", args[i].c_str());
            return 2;
        }
    }
    return RunTrace(data, user, file, first);
}

}  // namespace

ZORVO_TOOL_COMMAND("trace", "--data DIR --user DIR [--first N] FILE.jsonl",
                   "analyse swiped traces on the analyzer thread and print each one's points, "
                   "speed and inflection-point rows",
                   RunTraceCommand);

}  // namespace zorvo
