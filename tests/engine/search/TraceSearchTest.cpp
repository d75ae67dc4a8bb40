// The trace search's driver: the acceptance limit, the pass weights, the pass loop's stop
// rules, the no-result event and the statistics command word, with traces analysed on the
// analyzer thread and a scripted scorer.

#include <gtest/gtest.h>
#include <algorithm>

#include <atomic>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/search/TraceListFixture.h"
#include "runtime/MouseData.h"
#include "statemachine/EngineEvents.h"
#include "support/GeneratedData.h"
#include "support/SyntheticTrace.h"
#include "trace/IPAnalyzer.h"
#include "trace/IPTable.h"

namespace zorvo::test {
namespace {

constexpr int kNoResultEvent = 177;
// Per cent of the two hundred traced words that must come first (196 of 200 come first since a
// trace that ends on a key's centre keeps that key among its end keys).
constexpr int kTracedFirstFloor = 97;
// The same for traces drawn half a key off the centres (182 to 191 of 200 come first).
constexpr int kOffsetFirstFloor = 90;

// The machine's answers with the analyzer's running state and the keyboard layer as the test
// sets them.
class DriverHost final : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
    bool IsAnalyzerRunning() const override { return running.load(); }
    int GetKeyboardLayer() const override { return layer.load(); }
    std::atomic<bool> running{true};
    std::atomic<int> layer{0};
};

// The scripted word scorer, and a suffix scorer that takes every ending as a strong one.
class DrivenSearch final : public ScriptedSearch {
public:
    using ScriptedSearch::ScriptedSearch;
    int ScoreSuffix(ZVSuffix* suffix, int /*mode*/) override {
        suffix->score = 0;
        suffix->suffixClass = 2;
        return 1;
    }
    // What each scored word's pass ran on.
    struct PassSeen {
        int pass;
        int candidateStep;
        int derivedVariant;
    };
    int ScoreWord(ZVWord* word, int variantReading, int scoringVariant) override {
        seen.push_back({passIndex, candidateStep, GetParameters().derivedVariant});
        return ScriptedSearch::ScoreWord(word, variantReading, scoringVariant);
    }
    std::vector<PassSeen> seen;
};

class TraceSearchTest : public TraceListTest {
protected:
    void SetUp() override {
        TraceListTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        Use(L"EnglishUS", 500);
    }
    void TearDown() override {
        StopAnalyzer();
        FreeEvents();
        driverHost.reset();
        table.reset();
        links.table = nullptr;
        TraceListTest::TearDown();
    }

    void Use(const wchar_t* language, int value) {
        StopAnalyzer();
        // The table empties the search's match lists as it goes: before the search.
        table.reset();
        links.table = nullptr;
        if (!measured || dbm->GetLanguageName() != Str(language)) {
            if (dbm->GetLanguageName() == Str(language)) {
                // Through another language, so that the switch loads the new list.
                UseWords(Words(), L"German", value);
            }
            UseMeasuredWords(Words(), language, "EnglishUS", value);
            measured = true;
        }
        auto driven = std::make_unique<DrivenSearch>(&links);
        driven_ = driven.get();
        scripted_ = driven_;
        search = std::move(driven);
        links.searchDB = search.get();
        S().RefreshParameters();
        S().SetSpeedAccuracy(value);
        host.reset();
        driverHost = std::make_unique<DriverHost>(*ZVStateMachine::GetInstance());
        AddTable();
        analyzer = std::make_unique<ZVCIPAnalyzer>(&links);
        links.analyzer = analyzer.get();
        analyzer->Start(0);
    }
    void StopAnalyzer() {
        if (analyzer != nullptr) {
            analyzer->Stop();
            analyzer.reset();
            links.analyzer = nullptr;
        }
    }
    static void FreeEvents() {
        for (const FakeBridge::Event& event : FakeBridge::Events()) {
            FreeEngineEventPayload(event.id, event.pointer);
        }
        FakeBridge::ClearEvents();
    }
    static int EventCount(int id) {
        int n = 0;
        for (const FakeBridge::Event& event : FakeBridge::Events()) {
            n += event.id == id ? 1 : 0;
        }
        return n;
    }
    // The letters of the last candidate list posted.
    static std::vector<std::string> PostedCandidates() {
        std::vector<std::string> out;
        for (const FakeBridge::Event& event : FakeBridge::Events()) {
            if (event.id == 102 && event.pointer != nullptr) {
                out = LettersOf(*static_cast<const WordArray*>(event.pointer));
            }
        }
        return out;
    }
    void Trace(const std::string& word) {
        FreeEvents();
        PostTrace(*analyzer, SyntheticTrace::ForWord(*dbm, word).Samples());
        ASSERT_TRUE(WaitForAnalyzer(*analyzer));
    }
    // Rows in the table by hand, for a search called directly.
    void TableRows(int n) {
        Array<ZVCIPTableRow*>& rows = table->Lock();
        for (int i = 0; i < n; ++i) {
            ZVCIPTableRow* row = table->AcquireRow(ZVPoint(int16_t(10 * i), 10),
                                                   i == 0       ? PenDown
                                                   : i + 1 == n ? PenUp
                                                                : Turn,
                                                   0, 0, i, i, 0);
            row->m_IPIndex = int16_t(i);
            rows.Append(row);
        }
        table->Unlock();
    }
    DrivenSearch& Driven() { return *driven_; }

    DrivenSearch* driven_ = nullptr;
    bool measured = false;
    std::unique_ptr<DriverHost> driverHost;
    std::unique_ptr<ZVCIPAnalyzer> analyzer;
};

TEST_F(TraceSearchTest, AStoppedAnalyzerEndsTheSearchAtOnceWithOneNoResultEvent) {
    StopAnalyzer();
    TableRows(3);
    driverHost->running = false;
    FreeEvents();
    int key = 7;
    WordArray candidates;
    {
        ZVMutexLocker hold(dbm->GetMutex());
        EXPECT_EQ(S().SearchTrace(key, candidates), 0);
    }
    EXPECT_EQ(key, 0);
    // Three rows: the accept limit is twice the row cost limit the search derived.
    const float rowCostLimit = S().GetParameters().rowCostLimit;
    EXPECT_FLOAT_EQ(S().acceptLimit, 2.0f * rowCostLimit);
    EXPECT_FLOAT_EQ(S().bestCost, 2000.0f * rowCostLimit);
    EXPECT_EQ(EventCount(kNoResultEvent), 1);
    EXPECT_EQ(S().passesRun, 0);
}

TEST_F(TraceSearchTest, FinnishAndEstonianTraceWithTheirOwnPassWeights) {
    const struct {
        const wchar_t* language;
        int mode;
        float first;
        float last;
    } rows[] = {{L"EnglishUS", 0, 1.1f, 0.15f}, {L"Finnish", 1, 7.5f, 1.0f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        Use(row.language, 500);
        StopAnalyzer();
        TableRows(2);
        driverHost->running = false;
        int key = 0;
        WordArray candidates;
        ZVMutexLocker hold(dbm->GetMutex());
        S().SearchTrace(key, candidates);
        EXPECT_EQ(S().passWeightMode, row.mode);
        EXPECT_FLOAT_EQ(S().passWeight[0], row.first);
        EXPECT_FLOAT_EQ(S().passWeight[7], row.last);
    }
}

TEST_F(TraceSearchTest, APassOnTheEditLayerOrWithTheAnalyzerStoppedFindsNothing) {
    WordArray candidates;
    int key = 0;
    driverHost->layer = 2;
    EXPECT_EQ(S().RunPass(0, key, candidates, 1, 1, 1), 0);
    driverHost->layer = 0;
    driverHost->running = false;
    EXPECT_EQ(S().RunPass(0, key, candidates, 1, 1, 1), 0);
    EXPECT_EQ(candidates.GetCount(), 0);
}

TEST_F(TraceSearchTest, ATracedWordComesOutWithoutTheNoResultEvent) {
    Driven().script["hello"] = ScriptedSearch::Scores{1, 100};
    Trace("hello");
    const std::vector<std::string> posted = PostedCandidates();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted[0], "hello");
    EXPECT_EQ(EventCount(kNoResultEvent), 0);
}

TEST_F(TraceSearchTest, EveryPassRunsOnTheTablesOfTheTracesVariantAndTheyAreKept) {
    // The settings path derived for a two-section database; this one has one section.
    ZVCSearchDB::searchVariant.store(zorvo::search::kVariantTwoSections);
    S().SetSpeedAccuracy(500);
    ASSERT_EQ(S().parameters.derivedVariant, zorvo::search::kVariantTwoSections);
    zorvo::search::SearchParameters expected = S().parameters;
    zorvo::search::DerivePassTables(expected, zorvo::search::kVariantOneSection, false,
                                    ZVCSearchDB::speedAccuracyDefault.load());
    ASSERT_NE(expected.candidateLimit[0], S().parameters.candidateLimit[0]);

    Driven().script["hello"] = ScriptedSearch::Scores{1, 1e9f};
    for (int trace = 0; trace < 2; ++trace) {
        SCOPED_TRACE(trace);
        Driven().seen.clear();
        Trace("hello");
        ASSERT_FALSE(Driven().seen.empty());
        for (const DrivenSearch::PassSeen& seen : Driven().seen) {
            SCOPED_TRACE(seen.pass);
            EXPECT_EQ(seen.derivedVariant, zorvo::search::kVariantOneSection);
            EXPECT_EQ(seen.candidateStep, expected.candidateLimit[seen.pass] / 3);
        }
        // Handed back, so that the next trace starts on them.
        EXPECT_EQ(S().parameters.derivedVariant, zorvo::search::kVariantOneSection);
        EXPECT_EQ(S().parameters.candidateLimit[0], expected.candidateLimit[0]);
    }
}

TEST_F(TraceSearchTest, OneWholePassAtEveryValueAlsoWhenItFindsNothing) {
    for (const int value : {1000, 500}) {
        SCOPED_TRACE(value);
        Use(L"EnglishUS", value);
        ASSERT_EQ(S().GetParameters().passLimit, 1);
        Driven().script["hello"] = ScriptedSearch::Scores{1, 1e9f};
        Trace("hello");
        EXPECT_EQ(S().passesRun, 1);
        EXPECT_EQ(EventCount(kNoResultEvent), 0);

        Driven().script.clear();
        Trace("hello");  // nothing scripted: every word refused
        EXPECT_EQ(S().passesRun, 1);
        EXPECT_EQ(EventCount(kNoResultEvent), 1);
        EXPECT_TRUE(PostedCandidates().empty());
    }
}

// Hundreds of words along one trace's keys, over many start pairs: the pass scores past its
// candidate limit, then stops within a start pair of its word budget, with the traced word first.
TEST_F(TraceSearchTest, APassStopsWithinAStartPairOfItsWordBudget) {
    std::vector<ListWord> words;
    std::map<std::string, int> perPair;
    for (const char a : std::string("hgjybnu")) {
        for (const char b : std::string("ewrds")) {
            for (const char c : std::string("lk")) {
                for (const char d : std::string("lkop")) {
                    for (const char e : std::string("opikl")) {
                        words.push_back({std::string{a, b, c, d, e}});
                        ++perPair[std::string{a, b}];
                    }
                }
            }
        }
    }
    StopAnalyzer();
    table.reset();
    links.table = nullptr;
    // Through another language, so that the switch loads the new list.
    UseWords(Words(), L"German", 500);
    UseMeasuredWords(words, L"EnglishUS", "EnglishUS", 500);
    measured = false;
    auto driven = std::make_unique<DrivenSearch>(&links);
    driven_ = driven.get();
    scripted_ = driven_;
    search = std::move(driven);
    links.searchDB = search.get();
    S().RefreshParameters();
    S().SetSpeedAccuracy(500);
    AddTable();
    analyzer = std::make_unique<ZVCIPAnalyzer>(&links);
    links.analyzer = analyzer.get();
    analyzer->Start(0);

    for (const ListWord& word : words) {
        Driven().script[word.letters] = ScriptedSearch::Scores{1, 1e12f};
    }
    Driven().script["hello"] = ScriptedSearch::Scores{1, 1e11f};
    Driven().seen.clear();
    Trace("hello");
    const int limit = S().GetParameters().candidateLimit[0];
    const int scored = S().evaluatedWordCount;
    const int onePair = perPair.begin()->second;
    ASSERT_LT(zorvo::search::kPassWordBudget * float(limit) + float(onePair), float(words.size()));
    EXPECT_GT(scored, limit) << Driven().seen.size();
    EXPECT_LE(float(scored), zorvo::search::kPassWordBudget * float(limit) + float(onePair));
    const std::vector<std::string> posted = PostedCandidates();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted[0], "hello");
}

TEST_F(TraceSearchTest, TheStatisticsCommandWordPausesActiveTracking) {
    const struct {
        const char* name;
        uint8_t active;
        const char* text;
    } rows[] = {{"tracking on", 1, " PAUSE Q7 TRIAL... "}, {"tracking off", 0, "ypcc4"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ZVWord* word = Word("ypcc4");
        word->text = Str(L"ypcc4");
        S().stats.trackingEnabled = 1;
        S().stats.trackingActive = row.active;
        S().CheckStatsCommand(word);
        EXPECT_EQ(TapSearchTest::Utf8(word->text), row.text);
        EXPECT_EQ(S().stats.trackingActive, 0);
        Pool().ReturnWord(word, false);
    }
}

// The two hundred words of tests/fixtures/language/trace200.txt, traced through their key centres
// on the English keyboard and decoded by the real scorers.
class TracedWordsTest : public TraceListTest {
protected:
    void SetUp() override {
        TraceListTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        std::ifstream in(zorvo::test::FixturesDir() + "/language/trace200.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') {
                continue;
            }
            std::istringstream fields(line);
            ListWord word;
            int freqClass = 0;
            fields >> word.letters >> freqClass;
            word.freqClass = uint8_t(freqClass);
            words.push_back(word);
        }
        ASSERT_EQ(words.size(), 200u);
        UseWords(Words(), L"German");
        UseMeasuredWords(words, L"EnglishUS", "EnglishUS", 500);
        AddTable();
        analyzer = std::make_unique<ZVCIPAnalyzer>(&links);
        links.analyzer = analyzer.get();
        analyzer->Start(0);
    }
    void TearDown() override {
        if (analyzer != nullptr) {
            analyzer->Stop();
        }
        FreeEvents();
        table.reset();
        links.table = nullptr;
        analyzer.reset();
        links.analyzer = nullptr;
        TraceListTest::TearDown();
    }
    static void FreeEvents() {
        for (const FakeBridge::Event& event : FakeBridge::Events()) {
            FreeEngineEventPayload(event.id, event.pointer);
        }
        FakeBridge::ClearEvents();
    }
    static int EventCount(int id) {
        int n = 0;
        for (const FakeBridge::Event& event : FakeBridge::Events()) {
            n += event.id == id ? 1 : 0;
        }
        return n;
    }
    static std::vector<std::string> Posted() {
        std::vector<std::string> out;
        for (const FakeBridge::Event& event : FakeBridge::Events()) {
            if (event.id == 102 && event.pointer != nullptr) {
                out = LettersOf(*static_cast<const WordArray*>(event.pointer));
            }
        }
        return out;
    }
    void Run(const std::vector<TraceSample>& samples) {
        FreeEvents();
        PostTrace(*analyzer, samples);
        ASSERT_TRUE(WaitForAnalyzer(*analyzer));
    }

    std::vector<ListWord> words;
    std::unique_ptr<ZVCIPAnalyzer> analyzer;
};

TEST_F(TracedWordsTest, TracedWordsComeFirstAboveTheFloorAndEveryListIsWhole) {
    int first = 0;
    int traced = 0;
    std::string misses;
    for (const ListWord& word : words) {
        if (word.letters.size() < 2) {
            continue;
        }
        Run(SyntheticTrace::ForWord(*dbm, word.letters).Samples());
        const std::vector<std::string> posted = Posted();
        ++traced;
        ASSERT_LE(posted.size(), size_t(ZVCSearchDB::kFinalListLimit));
        if (!posted.empty()) {
            EXPECT_EQ(EventCount(kNoResultEvent), 0) << word.letters;
        }
        if (!posted.empty() && posted[0] == word.letters) {
            ++first;
        } else {
            misses += " " + word.letters + "(" + (posted.empty() ? "-" : posted[0]) + ")";
        }
    }
    // A regression floor, not the goal: traces through the key centres of the word's own list.
    EXPECT_GE(first * 100, kTracedFirstFloor * traced)
        << first << " of " << traced << ":" << misses;
}

// The final list copies the analyzer's speed factor and the trace's point count into every word.
TEST_F(TracedWordsTest, EveryPostedWordCarriesTheTracesSpeedAndPointCount) {
    Run(SyntheticTrace::ForWord(*dbm, "people").Samples());
    const WordArray* posted = nullptr;
    for (const FakeBridge::Event& event : FakeBridge::Events()) {
        if (event.id == 102 && event.pointer != nullptr) {
            posted = static_cast<const WordArray*>(event.pointer);
        }
    }
    ASSERT_NE(posted, nullptr);
    ASSERT_GT(posted->GetCount(), 0);
    ASSERT_GT(S().GetPointCount(), 1);
    for (int i = 0; i < posted->GetCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ((*posted)[i]->analyzerSpeed, analyzer->GetSpeedFactor());
        EXPECT_EQ((*posted)[i]->analyzerPoints, S().GetPointCount());
    }
}

// A stroke far below the keys reaches none of them: the search finds nothing and says so once.
TEST_F(TracedWordsTest, ATraceOffTheKeyboardEndsWithOneNoResultEvent) {
    const KeyboardBounds& bounds = GetKeyboardBounds();
    ASSERT_GT(bounds.keyboardHeight, 0);
    const int y = 4 * bounds.keyboardHeight;
    Run(SyntheticTrace(ZVPoint(bounds.keyboardWidth / 8, y))
            .LineTo(ZVPoint(bounds.keyboardWidth / 2, y))
            .LineTo(ZVPoint(bounds.keyboardWidth / 2, y + bounds.keyboardHeight))
            .Samples());
    EXPECT_EQ(EventCount(kNoResultEvent), 1);
    EXPECT_TRUE(Posted().empty()) << ::testing::PrintToString(Posted());
}

// A trace that misses one key of its word: the walk must skip or drop that key position and
// still keep the word, within the unmatched limit the driver sets.
TEST_F(TracedWordsTest, AWordTracedWithOneKeyLeftOutStaysACandidate) {
    const struct {
        const char* traced;
        const char* word;
    } rows[] = {
        {"busness", "business"},
        {"compny", "company"},
        {"questin", "question"},
    };
    for (const auto& row : rows) {
        Run(SyntheticTrace::ForWord(*dbm, row.traced).Samples());
        const std::vector<std::string> posted = Posted();
        EXPECT_NE(std::find(posted.begin(), posted.end(), row.word), posted.end())
            << row.traced << ": " << ::testing::PrintToString(posted);
    }
}

// A trace whose last point overshoots the word's last key by a third of a key, on from the
// direction the trace came: a near end key costs, it does not drop the word.
TEST_F(TracedWordsTest, ATraceEndingBesideTheLastKeyStillListsTheWord) {
    const KeyboardBounds& bounds = GetKeyboardBounds();
    const double past = 0.5 * bounds.keyWidth8 + bounds.keyWidth8 / 3.0;
    for (const char* word : {"company", "question", "people", "right"}) {
        SCOPED_TRACE(word);
        const std::string text = word;
        const auto& keyboard = dbm->GetKeyboard(ZVDbm::kMainKeyboard);
        ZVPoint last;
        ZVPoint before;
        const int lastKey = keyboard.GetKeyForChar(uint8_t(text.back()));
        size_t i = text.size() - 1;
        while (i > 0 && keyboard.GetKeyForChar(uint8_t(text[i])) == lastKey) {
            --i;
        }
        dbm->GetKeyCenter(lastKey, last);
        dbm->GetKeyCenter(keyboard.GetKeyForChar(uint8_t(text[i])), before);
        const double dx = last.x - before.x;
        const double dy = last.y - before.y;
        const double length = std::hypot(dx, dy);
        ASSERT_GT(length, 0);
        const ZVPoint end(int(std::lround(last.x + past * dx / length)),
                          int(std::lround(last.y + past * dy / length)));
        Run(SyntheticTrace::ForWord(*dbm, text).LineTo(end).Samples());
        const std::vector<std::string> posted = Posted();
        EXPECT_NE(std::find(posted.begin(), posted.end(), text), posted.end())
            << ::testing::PrintToString(posted);
    }
}

// Whole traces drawn off their words' keys, as a hand off the screen's mapping draws them: the
// shape and place of the whole path still name the word, so it is listed, whether or not the
// search's own passes enumerate it.
TEST_F(TracedWordsTest, ATraceDrawnOffItsWordsKeysStillListsTheWord) {
    const KeyboardBounds& bounds = GetKeyboardBounds();
    const double key = bounds.keyWidth8;
    ASSERT_GT(key, 0);
    const struct {
        double dx;  // keys
        double dy;
    } offsets[] = {{0.5, 0}, {-0.55, 0}, {0.35, -0.45}, {0, 0.5}, {-0.4, 0.4}};
    int listed = 0;
    int traced = 0;
    std::string missing;
    for (const char* word : {"people", "question", "company", "because", "little", "number"}) {
        for (const auto& offset : offsets) {
            const std::vector<TraceSample> drawn = SyntheticTrace::ForWord(*dbm, word).Samples();
            std::vector<TraceSample> moved = drawn;
            for (TraceSample& sample : moved) {
                sample.x = int(std::lround(sample.x + offset.dx * key));
                sample.y = int(std::lround(sample.y + offset.dy * key));
            }
            Run(moved);
            const std::vector<std::string> posted = Posted();
            ++traced;
            if (std::find(posted.begin(), posted.end(), word) != posted.end()) {
                ++listed;
            } else {
                missing += std::string(" ") + word + "(" + std::to_string(offset.dx) + "," +
                           std::to_string(offset.dy) + ")";
            }
        }
    }
    EXPECT_EQ(listed, traced) << missing;
}

// Real traces lie off the key centres, often by half a key all along. The two hundred words
// traced half a key to the side of their keys, or a third of a key above them: the word still comes
// first on nearly every trace.
TEST_F(TracedWordsTest, TracesHalfAKeyOffTheirKeysStillListTheirWordFirst) {
    const KeyboardBounds& bounds = GetKeyboardBounds();
    const struct {
        const char* name;
        int dx, dy;
    } rows[] = {
        {"half a key right", bounds.keyWidth8 / 2, 0},
        {"half a key left", -bounds.keyWidth8 / 2, 0},
        {"a third of a key up", 0, -bounds.keyHeight8 / 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        int first = 0;
        int traced = 0;
        std::string misses;
        for (const ListWord& word : words) {
            if (word.letters.size() < 2) {
                continue;
            }
            std::vector<TraceSample> samples =
                SyntheticTrace::ForWord(*dbm, word.letters).Samples();
            for (TraceSample& sample : samples) {
                sample.x += row.dx;
                sample.y += row.dy;
            }
            Run(samples);
            const std::vector<std::string> posted = Posted();
            ++traced;
            if (!posted.empty() && posted[0] == word.letters) {
                ++first;
            } else {
                misses += " " + word.letters + "(" + (posted.empty() ? "-" : posted[0]) + ")";
            }
        }
        EXPECT_GE(first * 100, kOffsetFirstFloor * traced)
            << first << " of " << traced << ":" << misses;
    }
}

}  // namespace
}  // namespace zorvo::test
