// zorvo-lab decode: draws recorded swipe traces through the state machine's pen strokes into the
// real analyzer thread, whose search hands its candidates to the machine; prints per trace the
// target, whether the lexicon holds it, the candidates and the decode time, then a summary line. In
// sequence (the default) one engine decodes every trace, as a user would trace one word after
// another; --cold gives each trace an engine and user folder of its own.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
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
#include "runtime/qt/host/EditorModel.h"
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
// Candidates past this rank are not stored by the observer, so a target further down the list
// counts as missed.
constexpr int kShownCandidates = 8;
constexpr int kTopFew = 4;
// The one result of FindWordTextExact that counts as "in the lexicon"; any other marks the word as
// unknown and keeps it out of the lexicon percentages.
constexpr int kLanguageDbFound = 3;
constexpr int64_t kDayMs = 86400000;
// Event 101's value: the edit keyboard's result, and the offset of a shifted key.
constexpr int kEditResult = 2989;
// A shifted key arrives as its key number plus this offset, so the remainder gives the key itself:
// 276 % 256 = 20, and an unshifted 20 stays 20.
constexpr int kShiftedKeyOffset = 256;

int Fail(const std::string& message) {
    std::fprintf(stderr, "zorvo-lab decode: %s\n", message.c_str());
    return 1;
}

// Folds byte by byte, so a letter that takes several UTF-8 bytes is not treated as one letter. The
// cast is needed because tolower is undefined for negative char values other than EOF.
std::string Lower(std::string text) {
    for (char& c : text) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Prefers the word's own text and converts its letters through the current character set only when
// that text is empty.
std::string CandidateText(const ZVWord& word) {
    return Utf8(word.text.IsEmpty() ? ByteStringToWord(word.letters, false, CurrentCharset)
                                    : word.text);
}

// Counts over the traces actually drawn; refused lines and traces without samples are not in it.
// The Lexicon counters are subsets of top1 and top4, limited to targets the lexicon holds. Both
// lists hold milliseconds, one entry per trace.
struct Tally {
    int traces = 0;
    int inLexicon = 0;
    int top1 = 0;
    int top4 = 0;
    int top1Lexicon = 0;
    int top4Lexicon = 0;
    std::vector<int64_t> times;
    std::vector<int64_t> editorTimes;
};

double Percent(int part, int whole) {
    return whole > 0 ? 100.0 * part / whole : 0.0;
}

// Takes its own copy because it sorts. It picks the nearest element and never averages: for 10
// values, 0.5 gives index int(4.5 + 0.5) = 5, the sixth smallest, and 0.95 gives int(8.55 + 0.5) =
// 9, the largest.
int64_t Quantile(std::vector<int64_t> values, double q) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(q * double(values.size() - 1) + 0.5));
    return values[at];
}

// One engine on the data folder and a user folder, as far as decoding needs it: started, with
// the search's tables and parameters refreshed as after a layout change.
class DecodeEngine {
public:
    // Sets the folders first, since the file host is one shared instance and the engine is to work
    // on them. The language and its keyboards are checked before the engine is started. A running
    // engine has to be stopped before the next call: the assignment would otherwise build the new
    // engine while the old one still exists.
    bool Start(const QString& data, const QString& user, std::string& problem) {
        EngineFileHost::Instance().SetFolders(data, user);
        engine = std::make_unique<HostEngine>(new LabFactory(kLandscape));
        dbm = GetDbm();
        if (dbm == nullptr || dbm->GetLanguageName().IsEmpty() || !dbm->LoadKeyboards()) {
            problem = "no language with its keyboards could be opened";
            return false;
        }
        engine->Start();
        if (ZVOS* os = GetOS()) {
            // Taps and one-letter words offer their key's letter.
            os->SetSingleKeyCandidateFlag(true);
        }
        machine = &engine->GetStateMachine();
        if (ZVCSearchDB* search = machine->GetSearchDB()) {
            search->RefreshParameters();
        }
        ZVCIPAnalyzer* analyzer = machine->GetAnalyzer();
        if (analyzer == nullptr) {
            problem = "the analyzer thread did not start";
            return false;
        }
        // Built last, as it needs the machine, the analyzer and the language database, all of
        // which have been checked or obtained by now.
        pen = std::make_unique<SwipeTracePen>(*machine, *analyzer, *dbm);
        return true;
    }

    // Drops the pen before the engine whose parts it was built on, and clears the borrowed
    // pointers so that none outlives the engine. Calling it again does nothing, and Start can
    // follow it.
    void Stop() {
        pen.reset();
        machine = nullptr;
        engine.reset();
        dbm = nullptr;
    }

    ZVDbm* dbm = nullptr;
    ZVStateMachine* machine = nullptr;
    std::unique_ptr<SwipeTracePen> pen;

private:
    std::unique_ptr<HostEngine> engine;
};

// Copies a folder's files (one level: the user folder holds no folders the engine needs).
bool CopyFolder(const QString& from, const QString& to) {
    QDir source(from);
    if (!QDir().mkpath(to)) {
        return false;
    }
    for (const QFileInfo& file : source.entryInfoList(QDir::Files | QDir::Hidden)) {
        const QString target = QDir(to).filePath(file.fileName());
        // QFile::copy does not overwrite, so a file left at the target would make the copy fail.
        QFile::remove(target);
        if (!QFile::copy(file.filePath(), target)) {
            return false;
        }
    }
    return true;
}

int RunDecode(const char* dataFolder, const char* userFolder, const char* swipeFile, long first,
              bool cold, bool detail) {
    if (dataFolder == nullptr || userFolder == nullptr || swipeFile == nullptr) {
        return Fail(
            "usage: decode --data DIR --user DIR [--first N] [--cold] [--detail] FILE.jsonl");
    }
    const QString data = QString::fromLocal8Bit(dataFolder);
    const QString user = QString::fromLocal8Bit(userFolder);
    // Checked before an engine is built, so that a wrong --data path gives a message naming the
    // folder.
    if (!QFileInfo(QDir(data).filePath("languages.lst")).isFile()) {
        return Fail("the data folder '" + std::string(dataFolder) + "' has no \"languages.lst\"");
    }
    // The user folder is created when it does not exist; it must be writable because the engine
    // keeps its files there.
    if (!QDir().mkpath(user) || !QFileInfo(user).isWritable()) {
        return Fail("the user folder '" + std::string(userFolder) + "' cannot be written");
    }
    SwipeTraceReader swipes;
    if (!swipes.Open(QString::fromLocal8Bit(swipeFile))) {
        return Fail("cannot read '" + std::string(swipeFile) + "'");
    }

    // QCoreApplication keeps references to argc and argv, so these must be variables that outlive
    // it.
    int argc = 1;
    char name[] = "zorvo-lab";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    DecodeEngine session;
    std::string problem;
    if (!session.Start(data, user, problem)) {
        return Fail(problem);
    }
    // Cold: every trace on an engine of its own, on a copy of the user folder as the first
    // start left it (its settings and measured device speed, nothing learned from a trace).
    QTemporaryDir coldRoot;
    QString snapshot;
    if (cold) {
        // The engine is shut down before its folder is copied, so the snapshot is not taken while
        // an engine is using the files. Each cold trace then starts from this same state.
        session.Stop();
        snapshot = coldRoot.filePath("start");
        if (!coldRoot.isValid() || !CopyFolder(user, snapshot)) {
            return Fail("cannot copy the user folder for --cold");
        }
    }
    std::printf("decode: %s\n", cold ? "cold (a fresh engine and user folder per trace)"
                                     : "sequence (one engine; what a trace teaches stays)");

    std::vector<std::string> candidates;
    float firstScore = 0;
    bool delivered = false;
    int tapKey = -1;
    // The observer captures locals by reference and stays installed across the engines of a cold
    // run, so it must be removed before this function returns. It keeps only the first tap key and
    // the first candidate list of a trace; the loop resets those variables before each drawing.
    SetHostEventObserver([&](int eventId, int value, void* pointer) {
        if (eventId == kEventKeyCode && !delivered && tapKey < 0 && value != kEditResult) {
            // A tap: no list, the key goes to the machine, which types its letter.
            tapKey = value % kShiftedKeyOffset;
            return;
        }
        if (eventId != kEventCandidates || delivered) {
            return;
        }
        // Set even when the list is null or empty, so a later list cannot replace the first
        // answer, and a tap letter is not substituted for it.
        delivered = true;
        candidates.clear();
        if (const auto* words = static_cast<const WordArray*>(pointer)) {
            firstScore = words->GetCount() > 0 && (*words)[0] != nullptr ? (*words)[0]->score : 0;
            for (int i = 0; i < words->GetCount() && i < kShownCandidates; ++i) {
                if ((*words)[i] != nullptr) {
                    candidates.push_back(CandidateText(*(*words)[i]));
                }
            }
        }
    });

    uint32_t words = 0;
    Tally tally;
    long index = 0;
    SwipeTrace trace;
    SwipeTraceReader::Result read = SwipeTraceReader::kEnd;
    int coldRun = 0;
    // The limit is tested before reading, so no line beyond it is consumed. A negative value means
    // no limit. Refused lines and traces without samples advance index as well, so --first 5
    // covers five entries of the file, not five decoded traces.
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
        if (cold) {
            const QString fresh = coldRoot.filePath(QString("trace-%1").arg(coldRun++));
            if (!CopyFolder(snapshot, fresh) || !session.Start(data, fresh, problem)) {
                SetHostEventObserver(nullptr);
                return Fail(problem.empty() ? "cannot copy the user folder for --cold" : problem);
            }
        }
        // Fetched anew for each trace, because a cold run replaces the engine and with it these
        // objects.
        ZVDbm* dbm = session.dbm;
        ZVStateMachine& machine = *session.machine;
        // The word count is for the summary and is read once, as all engines of a run share the
        // data folder.
        if (words == 0) {
            int16_t continuations = 0;
            int16_t groups = 0;
            dbm->GetQdbVersionInfo(&words, &continuations, &groups);
        }
        const std::string target = Lower(trace.word);
        int32_t id = 0;
        Str text;
        text.SetUtf8(trace.word.c_str());
        // Looks the word up in the trace's own spelling, whereas the ranking below compares in
        // lower case.
        const bool known = dbm->FindWordTextExact(text, &id, nullptr, false) == kLanguageDbFound;
        // Has to happen before drawing; a value left from the previous trace would make the
        // observer ignore this one's events.
        candidates.clear();
        firstScore = 0;
        delivered = false;
        tapKey = -1;
        // Remembered so that a changed search end time shows that this trace ran a search. If it
        // is unchanged, the time at which the wait ended is used instead.
        const uint32_t searchedBefore = machine.GetSearchEndTime();
        const int64_t posted = GetEngineTimeOfDayMs();
        session.pen->Draw(trace);
        session.pen->WaitForAnalysis();
        // A trace the analysis took for a tap runs no trace search.
        const uint32_t searched = machine.GetSearchEndTime();
        const int64_t end = searched != searchedBefore ? int64_t(searched) : GetEngineTimeOfDayMs();
        int64_t elapsed = end - posted;
        // Both times count from midnight. A trace posted at 86399900 and finished at 50 gives
        // -86399850, which is below minus half a day, so adding a day yields 150 ms. Smaller
        // negative differences are not a day change and are clamped to 0 below.
        if (elapsed < -kDayMs / 2) {
            elapsed += kDayMs;  // past midnight
        }
        elapsed = std::max<int64_t>(elapsed, 0);
        int searchPasses = 0;
        float searchBest = 0;
        float searchAccept = 0;
        uint32_t searchEffort = 0;
        int searchEvaluated = 0;
        if (const ZVCSearchDB* search = machine.GetSearchDB(); search != nullptr && detail) {
            // The analyzer is idle: the search's last figures stand still.
            searchPasses = search->passesRun;
            searchBest = search->bestCost;
            searchAccept = search->acceptLimit;
            searchEffort = search->totalEffort;
            searchEvaluated = search->evaluatedWordCount;
        }
        // The machine takes what the search posted; the observer sees the candidates.
        QCoreApplication::processEvents();
        // From the pen-up (the trace is posted at once) to the word in the editor, the machine's
        // editor work included.
        int64_t toEditor = GetEngineTimeOfDayMs() - posted;
        if (toEditor < -kDayMs / 2) {
            toEditor += kDayMs;
        }
        tally.editorTimes.push_back(std::max<int64_t>(toEditor, 0));
        // Used only when no list came: the tapped key's first character then stands as the sole
        // candidate. A key without characters leaves the list empty, which is printed as "(none)".
        if (!delivered && tapKey >= 0) {
            ByteString chars;
            dbm->GetKeyChars(tapKey, &chars, false, false, true);
            if (chars.GetLength() > 0) {
                chars.SetLength(1);
                candidates.push_back(Utf8(ByteStringToWord(chars, false, CurrentCharset)));
            }
        }
        // Must follow the last use of dbm and machine, which Stop invalidates. The engine is
        // stopped before its folder is deleted, and coldRun was already advanced, hence the minus
        // one.
        if (cold) {
            session.Stop();
            QDir(coldRoot.filePath(QString("trace-%1").arg(coldRun - 1))).removeRecursively();
        }
        // The zero-based place of the first candidate that equals the target regardless of case,
        // or -1. Rank 0 counts for top1 and top4, rank 3 for top4 only, and rank 4 for neither.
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
        if (detail) {
            std::printf(
                "  passes %d best %.3g accept %.3g effort %u first-score %.3g evaluated %d\n",
                searchPasses, searchBest, searchAccept, searchEffort, firstScore, searchEvaluated);
        }
        // Makes each trace's result visible at once when the output goes to a file or pipe, where
        // it would otherwise wait in the buffer during a long run.
        std::fflush(stdout);
    }
    SetHostEventObserver(nullptr);
    if (!cold) {
        // What the traces wrote, as the next trace's context saw it.
        const EditorModel& editor = EditorModel::Instance();
        std::printf("text: \"%s%s\"\n", Utf8(editor.GetText()).c_str(),
                    Utf8(editor.GetPreEditText()).c_str());
    }
    // Plain top1 and top4 are shares of the in-lexicon traces, the "-all" figures shares of every
    // drawn trace. With 10 traces, 8 of them in the lexicon and 6 of those ranked first, top1 is
    // 75.0; if no other trace hit, top1-all is 60.0.
    std::printf(
        "summary: %s words %u traces %d in-lexicon %d top1 %.1f top4 %.1f top1-all %.1f "
        "top4-all %.1f median-ms %lld p95-ms %lld to-editor-median-ms %lld to-editor-p95-ms "
        "%lld\n",
        cold ? "cold" : "sequence", words, tally.traces, tally.inLexicon,
        Percent(tally.top1Lexicon, tally.inLexicon), Percent(tally.top4Lexicon, tally.inLexicon),
        Percent(tally.top1, tally.traces), Percent(tally.top4, tally.traces),
        static_cast<long long>(Quantile(tally.times, 0.5)),
        static_cast<long long>(Quantile(tally.times, 0.95)),
        static_cast<long long>(Quantile(tally.editorTimes, 0.5)),
        static_cast<long long>(Quantile(tally.editorTimes, 0.95)));
    // The summary line is already out at this point; a run that drew no trace still ends with exit
    // code 1.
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
    bool cold = false;
    bool detail = false;
    for (size_t i = 0; i < args.size(); ++i) {
        // An option without a following argument matches no value branch and ends up as an unknown
        // argument. The stored pointers refer to the strings in args, which stay alive throughout
        // RunDecode.
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--data" && hasValue) {
            data = args[++i].c_str();
        } else if (args[i] == "--user" && hasValue) {
            user = args[++i].c_str();
        } else if (args[i] == "--first" && hasValue) {
            char* end = nullptr;
            first = std::strtol(args[++i].c_str(), &end, 10);
            // Trailing characters, as in "12x", are refused, and so is a negative number, because
            // -1 internally stands for "no limit".
            if (end == nullptr || *end != '\0' || first < 0) {
                std::fprintf(stderr, "zorvo-lab decode: --first takes a count\n");
                return 2;
            }
        } else if (args[i] == "--cold") {
            cold = true;
        } else if (args[i] == "--detail") {
            // Only the first argument without a leading dash is taken as the trace file; a second
            // one is rejected below.
            detail = true;
        } else if (!args[i].empty() && args[i][0] != '-' && file == nullptr) {
            file = args[i].c_str();
        } else {
            std::fprintf(stderr, "zorvo-lab decode: unknown argument '%s'\n", args[i].c_str());
            return 2;
        }
    }
    return RunDecode(data, user, file, first, cold, detail);
}

}  // namespace

ZORVO_TOOL_COMMAND(
    "decode", "--data DIR --user DIR [--first N] [--cold] [--detail] FILE.jsonl",
    "decode swiped traces through the analyzer thread and the trace search: per "
    "trace the candidates and the decode time, then a summary; --cold gives "
    "every trace a fresh engine on a copy of the user folder as it started; --detail "
    "adds the search's passes, best cost, accept limit, metered effort and the first "
    "candidate's score",
    RunDecodeCommand);

}  // namespace zorvo
