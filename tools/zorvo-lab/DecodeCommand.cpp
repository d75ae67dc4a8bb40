// zorvo-lab decode: feeds recorded swipe traces through the trace feeder into the real analyzer
// thread, whose search hands its candidates to the state machine; prints per trace the target,
// whether the lexicon holds it, the candidates and the decode time, then a summary line.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "LabServices.h"
#include "SwipeTraces.h"
#include "ToolCommand.h"
#include "dbm/Dbm.h"
#include "runtime/Bridge.h"
#include "runtime/Charset.h"
#include "runtime/EngineServices.h"
#include "runtime/ObjectFactory.h"
#include "runtime/ScriptText.h"
#include "runtime/Word.h"
#include "runtime/qt/host/EngineFileHost.h"
#include "runtime/qt/host/HostBridge.h"
#include "runtime/qt/host/HostEngine.h"
#include "search/SearchDB.h"
#include "statemachine/EngineEvents.h"
#include "statemachine/StateMachine.h"
#include "trace/IPAnalyzer.h"

namespace zorvo {

namespace {

constexpr int kLandscape = 0;
constexpr int kShownCandidates = 8;
constexpr int kTopFew = 4;
constexpr int kLanguageDbFound = 3;
constexpr int64_t kDayMs = 86400000;
// Event 101's value: the edit keyboard's result, and the offset of a shifted key.
constexpr int kEditResult = 2989;
constexpr int kShiftedKeyOffset = 256;

int Fail(const std::string& message) {
    std::fprintf(stderr, "zorvo-lab decode: %s\n", message.c_str());
    return 1;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string CandidateText(const ZVWord& word) {
    return Utf8(word.text.IsEmpty() ? ByteStringToWord(word.letters, false, CurrentCharset)
                                    : word.text);
}

struct Tally {
    int traces = 0;
    int inLexicon = 0;
    int top1 = 0;
    int top4 = 0;
    int top1Lexicon = 0;
    int top4Lexicon = 0;
    std::vector<int64_t> times;
};

double Percent(int part, int whole) {
    return whole > 0 ? 100.0 * part / whole : 0.0;
}

int64_t Quantile(std::vector<int64_t> values, double q) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(q * double(values.size() - 1) + 0.5));
    return values[at];
}

int RunDecode(const char* dataFolder, const char* userFolder, const char* swipeFile, long first) {
    if (dataFolder == nullptr || userFolder == nullptr || swipeFile == nullptr) {
        return Fail("usage: decode --data DIR --user DIR [--first N] FILE.jsonl");
    }
    const QString data = QString::fromLocal8Bit(dataFolder);
    const QString user = QString::fromLocal8Bit(userFolder);
    if (!QFileInfo(QDir(data).filePath("languages.lst")).isFile()) {
        return Fail("the data folder '" + std::string(dataFolder) + "' has no \"languages.lst\"");
    }
    if (!QDir().mkpath(user) || !QFileInfo(user).isWritable()) {
        return Fail("the user folder '" + std::string(userFolder) + "' cannot be written");
    }
    SwipeTraceReader swipes;
    if (!swipes.Open(QString::fromLocal8Bit(swipeFile))) {
        return Fail("cannot read '" + std::string(swipeFile) + "'");
    }

    int argc = 1;
    char name[] = "zorvo-lab";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    EngineFileHost::Instance().SetFolders(data, user);
    HostEngine engine(new LabFactory(kLandscape));
    ZVDbm* dbm = GetDbm();
    if (dbm->GetLanguageName().IsEmpty() || !dbm->LoadKeyboards()) {
        return Fail("no language with its keyboards could be opened");
    }
    engine.Start();
    if (ZVOS* os = GetOS()) {
        // Taps and one-letter words offer their key's letter.
        os->SetSingleKeyCandidateFlag(true);
    }
    ZVStateMachine& machine = engine.GetStateMachine();
    // What the machine does after a language or layout change: the search's key tables, its
    // calibration and the speed/accuracy parameters of the settings.
    if (ZVCSearchDB* search = machine.GetSearchDB()) {
        search->RefreshParameters();
    }
    ZVCIPAnalyzer* analyzer = machine.GetAnalyzer();
    if (analyzer == nullptr) {
        return Fail("the analyzer thread did not start");
    }
    SwipeTraceFeeder feeder(*analyzer, *dbm);

    std::vector<std::string> candidates;
    bool delivered = false;
    int tapKey = -1;
    SetHostEventObserver([&](int eventId, int value, void* pointer) {
        if (eventId == kEventKeyCode && !delivered && tapKey < 0 && value != kEditResult) {
            // A tap: no list, the key goes to the machine, which types its letter.
            tapKey = value % kShiftedKeyOffset;
            return;
        }
        if (eventId != kEventCandidates || delivered) {
            return;
        }
        delivered = true;
        candidates.clear();
        if (const auto* words = static_cast<const WordArray*>(pointer)) {
            for (int i = 0; i < words->GetCount() && i < kShownCandidates; ++i) {
                if ((*words)[i] != nullptr) {
                    candidates.push_back(CandidateText(*(*words)[i]));
                }
            }
        }
    });

    uint32_t words = 0;
    int16_t continuations = 0;
    int16_t groups = 0;
    dbm->GetQdbVersionInfo(&words, &continuations, &groups);
    Tally tally;
    long index = 0;
    SwipeTrace trace;
    std::string problem;
    SwipeTraceReader::Result read = SwipeTraceReader::kEnd;
    while ((first < 0 || index < first) &&
           (read = swipes.Next(trace, problem)) != SwipeTraceReader::kEnd) {
        if (read == SwipeTraceReader::kBadLine) {
            std::printf("trace %ld: not a trace line (line %d: %s)\n", index++,
                        swipes.GetLineNumber(), problem.c_str());
            continue;
        }
        if (trace.points.empty()) {
            std::printf("trace %ld word %s: skipped, no samples\n", index++, trace.word.c_str());
            continue;
        }
        const std::string target = Lower(trace.word);
        int32_t id = 0;
        Str text;
        text.SetUtf8(trace.word.c_str());
        const bool known = dbm->FindWordTextExact(text, &id, nullptr, false) == kLanguageDbFound;
        candidates.clear();
        delivered = false;
        tapKey = -1;
        const uint32_t searchedBefore = machine.GetSearchEndTime();
        const int64_t posted = GetEngineTimeOfDayMs();
        feeder.Post(trace);
        feeder.WaitForAnalysis();
        // A trace the analysis took for a tap runs no trace search.
        const uint32_t searched = machine.GetSearchEndTime();
        const int64_t end = searched != searchedBefore ? int64_t(searched) : GetEngineTimeOfDayMs();
        int64_t elapsed = end - posted;
        if (elapsed < -kDayMs / 2) {
            elapsed += kDayMs;  // past midnight
        }
        elapsed = std::max<int64_t>(elapsed, 0);
        // The machine takes what the search posted; the observer sees the candidates.
        QCoreApplication::processEvents();
        if (!delivered && tapKey >= 0) {
            ByteString chars;
            dbm->GetKeyChars(tapKey, &chars, false, false, true);
            if (chars.GetLength() > 0) {
                chars.SetLength(1);
                candidates.push_back(Utf8(ByteStringToWord(chars, false, CurrentCharset)));
            }
        }
        int rank = -1;
        std::string list;
        for (size_t i = 0; i < candidates.size(); ++i) {
            list += (i == 0 ? "" : " ") + candidates[i];
            if (rank < 0 && Lower(candidates[i]) == target) {
                rank = int(i);
            }
        }
        ++tally.traces;
        tally.inLexicon += known ? 1 : 0;
        tally.top1 += rank == 0 ? 1 : 0;
        tally.top4 += rank >= 0 && rank < kTopFew ? 1 : 0;
        tally.top1Lexicon += known && rank == 0 ? 1 : 0;
        tally.top4Lexicon += known && rank >= 0 && rank < kTopFew ? 1 : 0;
        tally.times.push_back(elapsed);
        std::printf("trace %ld word %s%s: %s [%lld ms]\n", index++, trace.word.c_str(),
                    known ? "" : " (not in lexicon)", list.empty() ? "(none)" : list.c_str(),
                    static_cast<long long>(elapsed));
        std::fflush(stdout);
    }
    SetHostEventObserver(nullptr);
    std::printf(
        "summary: words %u traces %d in-lexicon %d top1 %.1f top4 %.1f top1-all %.1f top4-all "
        "%.1f median-ms %lld p95-ms %lld\n",
        words, tally.traces, tally.inLexicon, Percent(tally.top1Lexicon, tally.inLexicon),
        Percent(tally.top4Lexicon, tally.inLexicon), Percent(tally.top1, tally.traces),
        Percent(tally.top4, tally.traces), static_cast<long long>(Quantile(tally.times, 0.5)),
        static_cast<long long>(Quantile(tally.times, 0.95)));
    if (tally.traces == 0) {
        return Fail(index == 0 ? "'" + std::string(swipeFile) + "' holds no trace"
                               : "every line of '" + std::string(swipeFile) + "' was refused (" +
                                     std::to_string(index) + " lines)");
    }
    return 0;
}

int RunDecodeCommand(const std::vector<std::string>& args) {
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
                std::fprintf(stderr, "zorvo-lab decode: --first takes a count\n");
                return 2;
            }
        } else if (!args[i].empty() && args[i][0] != '-' && file == nullptr) {
            file = args[i].c_str();
        } else {
            std::fprintf(stderr, "zorvo-lab decode: unknown argument '%s'\n", args[i].c_str());
            return 2;
        }
    }
    return RunDecode(data, user, file, first);
}

}  // namespace

ZORVO_TOOL_COMMAND("decode", "--data DIR --user DIR [--first N] FILE.jsonl",
                   "decode swiped traces through the analyzer thread and the trace search: per "
                   "trace the candidates and the decode time, then a summary",
                   RunDecodeCommand);

}  // namespace zorvo
