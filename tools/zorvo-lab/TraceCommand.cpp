// zorvo-lab trace: analyses swiped traces on the analyzer thread, as the state machine feeds
// it, and prints for each trace its resampled points, its speed and the rows of its
// inflection-point table; with --key-sets, the word search's key sets of the trace instead
// (start pairs and end keys with their costs and kinds) and how often they hold the target's;
// with --score, the target word's score fields after the pass preparation, or where it failed.

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "LabServices.h"
#include "SwipeTraces.h"
#include "ToolCommand.h"
#include "dbm/Dbm.h"
#include "runtime/EngineServices.h"
#include "runtime/qt/host/HostEngine.h"
#include "search/SearchDB.h"
#include "trace/IPAnalyzer.h"
#include "trace/IPTable.h"
#include "trace/SearchHandOff.h"

namespace zorvo {

namespace {

// Handed to LabFactory in RunTrace when the engine is built.
constexpr int kLandscape = 0;
// DumpingSearch passes one of these two values to TakeRowsOver: 3 when the dbm reports more than
// zero extra sections, otherwise 1, which is also the choice when there is no dbm.
constexpr int kProfileOneSection = 1;
constexpr int kProfileTwoSections = 3;

// Returns 1 so that a caller can write return Fail(...) and end the command with that exit code;
// wrong arguments end with 2 in RunTraceCommand instead.
int Fail(const std::string& message) {
    std::fprintf(stderr, "zorvo-lab trace: %s\n", message.c_str());
    return 1;
}

// The word search's part in the trace: it takes the finished point list and the rows over as
// the search does, keeps a dump of the rows as the analysis left them, and hands them back.
class DumpingSearch : public ZVSearchHandOff {
public:
    explicit DumpingSearch(ZVBackEndLinks* links) : links(links) {}

    // Leaves the key code and the candidates untouched and returns 0; the results are the public
    // fields, which RunTrace reads once WaitForAnalysis has returned. The row copies and their
    // text must be made before TakeRowsOver, which hands the live rows to the search.
    int16_t SearchTrace(int& /*keyCode*/, WordArray& /*candidates*/) override {
        ZVCIPTable& table = *links->table;
        ++searches;
        rows.clear();
        const ZVDbm* dbm = GetDbm();
        const int keys = dbm != nullptr ? dbm->GetLetterKeyCount() : 0;
        // Lock gives a reference to the live array, so it may be used only up to Unlock. The rows
        // are copied by value and stay readable afterwards.
        Array<ZVCIPTableRow*>& live = table.Lock();
        for (int i = 0; i < live.GetCount(); ++i) {
            rows.push_back(*live[i]);
        }
        table.Unlock();
        dump = Dump(rows, keys);
        // The swap has to come before GetPointCount, so that the count belongs to the list just
        // taken over.
        SwapPointList(links);
        points = GetPointCount();
        const int profile = dbm != nullptr && dbm->GetExtraSections() > 0 ? kProfileTwoSections
                                                                          : kProfileOneSection;
        TakeRowsOver(table, profile);
        // The double-letter rows are counted and dumped while this search still holds them, before
        // ReleaseRows. They follow the ordinary rows in the text and are not added to the copied
        // rows, so the row count that RunTrace prints leaves them out.
        doubles = doubleRows.GetCount();
        for (int i = 0; i < doubleRows.GetCount(); ++i) {
            dump += "  double " + ZVCIPTable::DumpRow(*doubleRows[i], keys) + "\n";
        }
        ReleaseRows(table);
        return 0;
    }

    // Static because RunTrace also uses it for rows that never reached a search, such as those of
    // a tap. An empty list gives an empty string.
    static std::string Dump(const std::vector<ZVCIPTableRow>& list, int keys) {
        std::string text;
        for (const ZVCIPTableRow& row : list) {
            text += "  " + ZVCIPTable::DumpRow(row, keys) + "\n";
        }
        return text;
    }

    // Grows by one with each search and is never reset; RunTrace compares it before and after a
    // trace to learn whether the analysis handed the trace to the search. The fields below hold
    // the last search only.
    int searches = 0;
    int points = 0;
    int doubles = 0;
    std::vector<ZVCIPTableRow> rows;
    std::string dump;

private:
    // Not owned: the links are a local of RunTrace, declared before the search and therefore
    // destroyed after it.
    ZVBackEndLinks* links;
};

// The word search's first pass preparation on each trace: the rows, the path measures, the end
// keys, the suffix candidates and the start pairs, kept for printing; then the rows go back.
class KeySetSearch : public ZVCSearchDB {
public:
    // Limits the entries printed from each list and is also the rank up to which a target counts
    // in startTop and endTop.
    static constexpr int kShown = 8;

    explicit KeySetSearch(ZVBackEndLinks* links) : ZVCSearchDB(links) {}

    int16_t SearchTrace(int& /*keyCode*/, WordArray& /*candidates*/) override {
        ++searches;
        // Lives until the method returns, so the preparation, the scoring and the clearing of the
        // row lists all run inside the scope.
        TraceSearchScope scope(*this);
        // The driver's pass weights of a language other than Finnish or Estonian.
        const float weights[8] = {1.1f, 1.1f, 0, 0, 0, 0, 0, 0.15f};
        // Copies all eight floats, so passWeight must have room for at least eight. The weights
        // have to be in place before PrepareFirstPass runs.
        std::copy(std::begin(weights), std::end(weights), passWeight);
        passWeightMode = 0;
        PrepareFirstPass(SearchProfile());
        rowCount = rows.GetCount();
        points = GetPointCount();
        // The pairs and end keys are copied by value because RunTrace prints them after this
        // method has returned and cleared its row lists.
        start.clear();
        for (int i = 0; i < startPairs.GetCount(); ++i) {
            start.push_back(*startPairs[i]);
        }
        end.clear();
        for (int i = 0; i < endKeys.GetCount(); ++i) {
            end.push_back(*endKeys[i]);
        }
        endPairTotal = endPairs.GetCount();
        // Scoring works on the state PrepareFirstPass has just built, so it must stay between that
        // call and ClearRowLists.
        if (scoring && !target.empty()) {
            ScoreTarget();
        }
        ClearRowLists(true, true);
        return 0;
    }

    // The target's letters one key position each, scored as a whole word.
    void ScoreTarget() {
        const ZVDbm* dbm = GetDbm();
        // Stays false on each early return below, that is without a dbm, for a letter without a
        // key or for too long a word. PrintScore tests it before it touches the word.
        scored = false;
        if (dbm == nullptr) {
            return;
        }
        // A new word for each target keeps score fields of the previous trace out of this one. It
        // is a member because PrintScore reads its fields after the search has ended.
        word = std::make_unique<ZVWord>();
        int n = 0;
        for (char c : target) {
            // The cast keeps bytes above 127 from becoming negative where plain char is signed.
            const int key = dbm->GetKeyKind(uint8_t(c));
            // The length test comes before the write, so the highest position written is
            // kWalkPositions - 1.
            if (key == kNoKey || n >= kWalkPositions) {
                return;
            }
            // A repeated letter takes a position of its own here, unlike in WordKeys: "hello"
            // fills five positions, while WordKeys gives four keys when h, e, l and o lie on
            // different keys.
            word->keyPath[n++] = uint8_t(key);
        }
        word->pathLength = n;
        word->letters = ByteString(target.c_str());
        word->letterCount = word->letters.GetLength();
        word->kind = ZVWordBase::kKindDictionary;
        // The stem ends at the last position and there is no suffix, so the word is scored whole:
        // with five letters stemEnd is 4.
        word->stemEnd = n - 1;
        word->suffixIndex = -1;
        // The driver's budgets, as a search sets them.
        budgetBase = zorvo::search::kWordPenaltyBudget;
        budgetPerDouble = zorvo::search::kPenaltyBudgetPerDouble;
        unmatchedLimit = zorvo::search::kUnmatchedLimit;
        scoredAsGiven = 1;
        scorerCallCount = 0;
        result = ScoreWord(word.get(), 1, SearchProfile());
        // Copied right after ScoreWord, so that PrintScore can tell where a rejected word stopped.
        stoppedAt = currentKeyPos;
        stoppedKind = matchKind;
        stoppedRow = currentRow;
        scored = true;
    }

    // Set by RunTrace, the target before each trace is posted, because the search reads both on
    // the analyzer thread.
    bool scoring = false;
    std::string target;
    bool scored = false;
    int result = 0;
    int stoppedAt = 0;
    int stoppedKind = 0;
    int stoppedRow = 0;
    // Null until the first target is scored; use it only when scored is true.
    std::unique_ptr<ZVWord> word;

    int searches = 0;
    int rowCount = 0;
    int points = 0;
    int endPairTotal = 0;
    std::vector<ZVKeyPair> start;
    std::vector<ZVSuffixKey> end;
};

// Gives "-" for no key, otherwise the first character of the key, or its number when it has no
// characters: key 12 becomes "#12".
std::string KeyName(const ZVDbm& dbm, int key) {
    if (key == ZVCSearchDB::kNoKey) {
        return "-";
    }
    ByteString chars;
    dbm.GetKeyChars(key, &chars, false, false, false);
    return chars.GetLength() > 0 ? std::string(1, char(chars.GetAt(0))) : "#" + std::to_string(key);
}

// The keys of a word's letters; repeated letters on one key share a position.
std::vector<int> WordKeys(const ZVDbm& dbm, const std::string& word) {
    std::vector<int> keys;
    for (char c : word) {
        const int key = dbm.GetKeyKind(uint8_t(c));
        if (key == ZVCSearchDB::kNoKey) {
            // One letter without a key empties the whole result, which PrintKeySets then treats
            // like a word outside the lexicon.
            return {};
        }
        // Compares with the last key only, so just neighbouring repeats merge: the two l of
        // "hello" become one position, while both e of "level" stay.
        if (keys.empty() || keys.back() != key) {
            keys.push_back(key);
        }
    }
    return keys;
}

// 1-based rank of the first entry that matches, 0 for none.
template <typename T, typename Match>
int RankOf(const std::vector<T>& list, Match match) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (match(list[i])) {
            // Ranks start at 1 so that 0 is free to mean not found: a match at index 0 gives 1.
            return int(i + 1);
        }
    }
    return 0;
}

struct KeySetTally {
    long targets = 0;  // traced words of the lexicon
    long startFound = 0;
    long endFound = 0;
    long startTop = 0;  // within the first kShown
    long endTop = 0;
};

// Prints at most kShown entries of each list, but looks for the target in the full lists, so a
// printed rank can lie beyond the entries shown.
void PrintKeySets(const KeySetSearch& search, const ZVDbm& dbm, const std::string& word,
                  KeySetTally& tally) {
    std::string line = "  start pairs (" + std::to_string(search.start.size()) + "):";
    for (size_t i = 0; i < search.start.size() && i < size_t(KeySetSearch::kShown); ++i) {
        const ZVKeyPair& pair = search.start[i];
        // Room for a leading blank and the cost with one decimal; snprintf cuts a longer text
        // instead of running past the end.
        char cost[32];
        std::snprintf(cost, sizeof cost, " %.1f", double(pair.score));
        line += " " + KeyName(dbm, pair.firstKey) + KeyName(dbm, pair.secondKey) + cost + " k" +
                std::to_string(pair.kind);
    }
    std::printf("%s\n", line.c_str());
    line = "  end keys (" + std::to_string(search.end.size()) + ", " +
           std::to_string(search.endPairTotal) + " end pairs):";
    for (size_t i = 0; i < search.end.size() && i < size_t(KeySetSearch::kShown); ++i) {
        const ZVSuffixKey& key = search.end[i];
        line += " " + KeyName(dbm, key.key) + " " + std::to_string(key.cost) + " k" +
                std::to_string(key.kind);
    }
    std::printf("%s\n", line.c_str());
    int32_t id = 0;
    // The const is dropped only for the call of FindWordTextExact.
    ZVDbm& lookup = const_cast<ZVDbm&>(dbm);
    const std::vector<int> keys = WordKeys(dbm, word);
    // A word that fails here enters no tally, so the shares printed at the end are over lexicon
    // words only.
    if (keys.empty() || lookup.FindWordTextExact(Str(word.c_str()), &id, nullptr, false) !=
                            ZVDbm::kWordInLanguageDb) {
        std::printf("  target %s: not in the lexicon\n", word.c_str());
        return;
    }
    ++tally.targets;
    const int first = keys[0];
    // A word whose letters all lie on one key has no second key; it matches only a pair whose
    // second key is kNoKey, and is printed with "-" in that place.
    const int second = keys.size() > 1 ? keys[1] : ZVCSearchDB::kNoKey;
    const int startRank = RankOf(search.start, [&](const ZVKeyPair& pair) {
        return pair.firstKey == first && pair.secondKey == second;
    });
    const int last = keys.back();
    const int endRank = RankOf(search.end, [&](const ZVSuffixKey& key) { return key.key == last; });
    tally.startFound += startRank > 0 ? 1 : 0;
    tally.endFound += endRank > 0 ? 1 : 0;
    // A rank of 8 counts both here and in startFound, a rank of 9 in startFound only, since kShown
    // is 8. The end keys follow the same rule.
    tally.startTop += startRank > 0 && startRank <= KeySetSearch::kShown ? 1 : 0;
    tally.endTop += endRank > 0 && endRank <= KeySetSearch::kShown ? 1 : 0;
    std::printf("  target %s: start pair %s%s at %d, end key %s at %d\n", word.c_str(),
                KeyName(dbm, first).c_str(), KeyName(dbm, second).c_str(), startRank,
                KeyName(dbm, last).c_str(), endRank);
}

struct ScoreTally {
    long targets = 0;
    long accepted = 0;
};

// Only a result of exactly 1 counts as accepted; for any other the place where scoring stopped is
// printed. Targets rises before that test, so accepted can never exceed it.
void PrintScore(const KeySetSearch& search, const ZVDbm& dbm, const std::string& word,
                ScoreTally& tally) {
    int32_t id = 0;
    ZVDbm& lookup = const_cast<ZVDbm&>(dbm);
    // The scored test stands first, so an unscored target causes no lookup and the word pointer
    // below is not followed while it may still be null.
    if (!search.scored || lookup.FindWordTextExact(Str(word.c_str()), &id, nullptr, false) !=
                              ZVDbm::kWordInLanguageDb) {
        std::printf("  target %s: not in the lexicon\n", word.c_str());
        return;
    }
    ++tally.targets;
    const ZVWord& w = *search.word;
    if (search.result != 1) {
        std::printf("  target %s: rejected at key position %d (kind %d, row %d)\n", word.c_str(),
                    search.stoppedAt, search.stoppedKind, search.stoppedRow);
        return;
    }
    ++tally.accepted;
    std::printf(
        "  target %s: score %.2f path %.2f distance %.2f penalty %.3f penaltyTotal %.2f "
        "meanKeyDistance %.1f missed %d drops %d extraRows %d gaps %d\n",
        word.c_str(), double(w.score), double(w.pathScore), double(w.distanceScore),
        double(w.penaltyScore), double(w.penaltyTotal), double(w.meanKeyDistance), w.missedKeyCount,
        w.dropCount, w.extraRowCount, w.gapCount);
}

// Every analysed trace raises traces and exactly one of slides, taps and other, so these three add
// up to traces.
struct Tally {
    long traces = 0;
    long slides = 0;
    long wellFormed = 0;  // slides from a PenDown to a PenUp or MergedPenUp row
    long taps = 0;
    long other = 0;
    long doubles = 0;  // traces with a double-letter row
};

int RunTrace(const char* dataFolder, const char* userFolder, const char* swipeFile, long first,
             bool keySets, bool score) {
    if (dataFolder == nullptr || userFolder == nullptr || swipeFile == nullptr) {
        return Fail(
            "usage: trace --data DIR --user DIR [--first N] [--key-sets | --score] FILE.jsonl");
    }
    // An empty string means the folders were set; anything else is the message to print.
    const std::string folders = SetLabFolders(dataFolder, userFolder);
    if (!folders.empty()) {
        return Fail(folders);
    }
    SwipeTraceReader swipes;
    if (!swipes.Open(QString::fromLocal8Bit(swipeFile))) {
        return Fail("cannot read '" + std::string(swipeFile) + "'");
    }
    // QCoreApplication keeps references to argc and argv, so they are locals declared before it
    // and outlive it.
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
    // Declared before the searches, the table and the analyzer, which all keep a pointer to it, so
    // it is destroyed after them.
    ZVBackEndLinks links;
    DumpingSearch search(&links);
    KeySetSearch keySetSearch(&links);
    ZVCIPTable table(&links);
    ZVCIPAnalyzer analyzer(&links);
    // Only one of the two searches is linked, so the other one's counter stays 0 for the whole
    // run. The cast gives both branches a common pointer type. All three links are set before the
    // analyzer starts.
    links.searchDB = keySets ? static_cast<ZVSearchHandOff*>(&keySetSearch) : &search;
    links.table = &table;
    links.analyzer = &analyzer;
    if (keySets) {
        keySetSearch.RefreshParameters();
    }
    analyzer.Start(0);
    KeySetTally keyTally;
    ScoreTally scoreTally;
    keySetSearch.scoring = score;
    SwipeTraceFeeder feeder(analyzer, *dbm);

    Tally tally;
    // Counts unreadable lines and analyses that did not finish; one of either makes the exit code
    // 1.
    int failed = 0;
    long index = 0;
    SwipeTrace trace;
    std::string problem;
    SwipeTraceReader::Result read = SwipeTraceReader::kEnd;
    // A negative first means no limit. The index also counts bad lines and traces without samples,
    // so --first 5 with one bad line among them analyses at most four traces. The limit is tested
    // before Next, so nothing is read beyond it.
    while ((first < 0 || index < first) &&
           (read = swipes.Next(trace, problem)) != SwipeTraceReader::kEnd) {
        if (read == SwipeTraceReader::kBadLine) {
            std::printf("trace %ld: not a trace line (line %d: %s)\n", index++,
                        swipes.GetLineNumber(), problem.c_str());
            ++failed;
            continue;
        }
        // The sum serves both modes, because the counter of the search that is not linked remains
        // 0.
        const int searchesBefore = search.searches + keySetSearch.searches;
        keySetSearch.target = trace.word;
        // A trace without samples uses up an index but is neither a failure nor part of the tally.
        if (feeder.Post(trace) == 0) {
            std::printf("trace %ld word %s: no samples\n", index++, trace.word.c_str());
            continue;
        }
        if (!feeder.WaitForAnalysis()) {
            std::printf("trace %ld word %s: the analysis did not finish\n", index++,
                        trace.word.c_str());
            ++failed;
            // An unfinished analysis ends the loop, where a bad line is only skipped; the totals
            // so far are still printed.
            break;
        }
        // The results and the UI work the analysis posted reach the machine here.
        QCoreApplication::processEvents();
        ++tally.traces;
        std::vector<ZVCIPTableRow> rows;
        std::string dump;
        int points = 0;
        if (keySets && keySetSearch.searches + search.searches > searchesBefore) {
            ++tally.slides;
            std::printf("trace %ld word %s: %d points, %d rows, speed %u\n", index++,
                        trace.word.c_str(), keySetSearch.points, keySetSearch.rowCount,
                        analyzer.GetSpeed());
            if (score) {
                PrintScore(keySetSearch, *dbm, trace.word, scoreTally);
            } else {
                PrintKeySets(keySetSearch, *dbm, trace.word, keyTally);
            }
            // Shows each trace as soon as it is done, even when the output goes to a pipe or a
            // file and is buffered.
            std::fflush(stdout);
            continue;
        }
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
        // A tap is exactly one row of type Tap; a trace that left no rows at all ends up under
        // other.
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
        // The speed is asked of the analyzer only when the trace is no tap; a tap prints 0.
        std::printf("trace %ld word %s: %d points, %zu rows, speed %u\n", index++,
                    trace.word.c_str(), points, rows.size(), tap ? 0u : analyzer.GetSpeed());
        std::fputs(dump.c_str(), stdout);
        std::fflush(stdout);
    }
    // The analyzer is stopped while the links, the table and the searches still exist; events it
    // posted before that are then delivered.
    analyzer.Stop();
    QCoreApplication::processEvents();
    // Must be tested before keySets, because RunTraceCommand sets keySets along with score.
    if (score) {
        std::printf("%ld traces searched\ntarget accepted: %ld of %ld\n", tally.traces,
                    scoreTally.accepted, scoreTally.targets);
        dbm->CommitDatabases();
        return failed == 0 ? 0 : 1;
    }
    if (keySets) {
        std::printf(
            "%ld traces searched, %ld targets in the lexicon (first %d of each list shown)\n",
            tally.traces, keyTally.targets, KeySetSearch::kShown);
        std::printf(
            "start key of the target among the start pairs: %ld of %ld; end key among the "
            "end keys: %ld of %ld\n",
            keyTally.startFound, keyTally.targets, keyTally.endFound, keyTally.targets);
        std::printf("among the first %d: start pairs %ld of %ld; end keys %ld of %ld\n",
                    KeySetSearch::kShown, keyTally.startTop, keyTally.targets, keyTally.endTop,
                    keyTally.targets);
        dbm->CommitDatabases();
        return failed == 0 ? 0 : 1;
    }
    std::printf(
        "%ld traces: %ld slides (%ld from PenDown to PenUp or MergedPenUp, %ld with a double "
        "letter), %ld taps, %ld other\n",
        tally.traces, tally.slides, tally.wellFormed, tally.doubles, tally.taps, tally.other);
    dbm->CommitDatabases();
    return failed == 0 ? 0 : 1;
}

// The folder and file pointers point into the strings of args, which stay unchanged until RunTrace
// returns.
int RunTraceCommand(const std::vector<std::string>& args) {
    const char* data = nullptr;
    const char* user = nullptr;
    const char* file = nullptr;
    long first = -1;
    bool keySets = false;
    bool score = false;
    for (size_t i = 0; i < args.size(); ++i) {
        // An option that needs a value but stands last fails this test and is reported as an
        // unknown argument.
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--data" && hasValue) {
            data = args[++i].c_str();
        } else if (args[i] == "--user" && hasValue) {
            user = args[++i].c_str();
        } else if (args[i] == "--first" && hasValue) {
            char* end = nullptr;
            first = std::strtol(args[++i].c_str(), &end, 10);
            // The whole value must be a number: "12x" stops at the x and is refused. Negative
            // counts are refused too, which keeps -1 for no limit.
            if (end == nullptr || *end != '\0' || first < 0) {
                std::fprintf(stderr, "zorvo-lab trace: --first takes a count\n");
                return 2;
            }
        } else if (args[i] == "--key-sets") {
            keySets = true;
        } else if (args[i] == "--score") {
            score = true;
        } else if (!args[i].empty() && args[i][0] != '-' && file == nullptr) {
            // Only the first plain argument becomes the file; a second one is reported as unknown.
            file = args[i].c_str();
        } else {
            std::fprintf(stderr, "zorvo-lab trace: unknown argument '%s'\n", args[i].c_str());
            return 2;
        }
    }
    return RunTrace(data, user, file, first, keySets || score, score);
}

}  // namespace

// The argument list is repeated in the usage message of RunTrace, so a new option has to be added
// in both places.
ZORVO_TOOL_COMMAND("trace", "--data DIR --user DIR [--first N] [--key-sets | --score] FILE.jsonl",
                   "analyse swiped traces on the analyzer thread and print each one's points, "
                   "speed and inflection-point rows, with --key-sets its key sets, or with "
                   "--score its target word's score fields",
                   RunTraceCommand);

}  // namespace zorvo
