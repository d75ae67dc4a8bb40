/*
 * Checks what passes between the search and the state machine: starting and stopping the analysis
 * objects, posting a result, and what a picked candidate leads to afterwards. The fixture marks
 * the machine as started and hands it candidate lists through the same event a search result uses.
 * Posted events are kept by the fake bridge, so a test reads them there and passes them to
 * HandleEvent itself when it wants them to take effect. Tests reach the analyzer, search and table
 * through the links they share with the machine, and ownership of these objects differs from test
 * to test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "dbm/EditHistory.h"
#include "dbm/LanguageFormat.h"
#include "engine/statemachine/PenFixture.h"
#include "runtime/Geometry.h"
#include "runtime/Word.h"
#include "statemachine/EngineEvents.h"
#include "support/WordListDatabase.h"

namespace zorvo::test {
namespace {

// A built machine marked started (without Start's work), with a user database that records
// edit history, and helpers that make candidate lists.
class SearchHandOffTest : public MachineTest {
protected:
    void SetUp() override {
        Build();
        StateMachineAccess::SetStarted(true);
        dbm = GetDbm();
        // A fatal failure here keeps the test body from running, but TearDown still runs; that is
        // why it checks dbm for null.
        ASSERT_NE(dbm, nullptr);
        ASSERT_NE(dbm->GetUdbImage(), nullptr);
        dbm->SetUdbLanguageIndex(uint8_t(dbm->InternUdbLanguage(Str(L"EnglishUS"))));
        // Events posted while the machine was built are dropped, so tests see only their own.
        FakeBridge::ClearEvents();
    }
    void TearDown() override {
        StateMachineAccess::SetStarted(false);
        ResetKeyboardBounds();
        // Only a test that bound its own language fills languageImage. The database is unbound and
        // then detached while the vector still holds the bytes.
        if (dbm != nullptr && !languageImage.empty()) {
            dbm->UnbindLanguageDatabase();
            dbm->AttachLanguageImage(nullptr, 0);
        }
    }

    struct Candidate {
        const char* letters;
        int matchKind;
        int kind;
    };
    // The words as the machine's candidate list (event 102).
    void InstallCandidates(const std::vector<Candidate>& candidates) {
        // The list and its pooled words are handed over with the event and not freed here. Word
        // ids run from 100 in list order, so each candidate has its own.
        auto* list = new WordArray();
        for (size_t i = 0; i < candidates.size(); ++i) {
            ZVWord* word = Machine().GetWordPool()->GetWord();
            word->letters = ByteString(candidates[i].letters);
            // Each char is widened by itself, which gives the right text for plain ASCII letters
            // only.
            word->text = Str(std::wstring(candidates[i].letters,
                                          candidates[i].letters + std::strlen(candidates[i].letters))
                                 .c_str());
            word->letterCount = word->letters.GetLength();
            word->wordId = static_cast<int32_t>(100 + i);
            word->matchClass = static_cast<int16_t>(candidates[i].matchKind);
            word->kind = candidates[i].kind;
            // A literal word also carries its letters as the keys typed, with their length in one
            // byte, so test letters must fit keyPath.
            if (word->kind == ZVWordBase::kKindLiteral) {
                std::memcpy(word->keyPath, word->letters.GetData(), word->letters.GetLength());
                word->literalLength = static_cast<uint8_t>(word->letters.GetLength());
            }
            list->Append(word);
        }
        Machine().HandleEvent(kEventCandidates, 0, list);
    }
    std::vector<std::string> CandidateLetters() const {
        std::vector<std::string> out;
        // Without a list the result is simply empty, the same as for a list without words.
        const WordArray* list = Machine().GetCandidateList();
        for (int i = 0; list != nullptr && i < list->GetCount(); ++i) {
            out.emplace_back(reinterpret_cast<const char*>((*list)[i]->letters.GetData()));
        }
        return out;
    }
    // The committed letters of the newest edit-history record; "-" when it kept none.
    std::string RecordedLetters() const {
        const uint16_t record = dbm->GetResolvedRecord();
        if (!dbm->IsRecordActive(record)) {
            return "-";
        }
        ByteString letters;
        dbm->GetRecordText(record, letters);
        return reinterpret_cast<const char*>(letters.GetData());
    }

    ZVDbm* dbm = nullptr;
    std::vector<uint8_t> languageImage;  // a language bound by the test
};

TEST_F(SearchHandOffTest, RestartSearchCreatesWhatIsMissingOnceAndStopDeletesIt) {
    std::vector<std::string> reported;
    Machine().SetOperationObserver(
        [&reported](const char* operation, const ZVPoint&, int) { reported.push_back(operation); });
    // The analyzer is linked before the first restart, so that call has only the search database
    // and the table left to create. The second restart must keep all three and not start the
    // analyzer again.
    auto* analyzer = new PostRecordingAnalyzer(&StateMachineAccess::Links());
    StateMachineAccess::Links().analyzer = analyzer;
    Machine().RestartSearch(0);
    ZVBackEndLinks first = StateMachineAccess::Links();
    EXPECT_EQ(first.analyzer, analyzer);
    EXPECT_NE(first.searchDB, nullptr);
    EXPECT_NE(first.table, nullptr);
    Machine().RestartSearch(0);
    EXPECT_EQ(StateMachineAccess::Links().searchDB, first.searchDB);
    EXPECT_EQ(StateMachineAccess::Links().table, first.table);
    EXPECT_EQ(analyzer->starts, 1);
    EXPECT_TRUE(Machine().IsAnalyzerRunning());

    // With 1 only the event.
    Machine().RestartSearch(1);
    Machine().StopTraceAnalysis(1);
    std::vector<int> posted;
    for (const FakeBridge::Event& event : FakeBridge::Events()) {
        posted.push_back(event.id);
    }
    // The events were cleared in SetUp, so this also shows that the two direct restarts posted
    // nothing.
    EXPECT_EQ(posted, (std::vector<int>{kEventRestartSearch, kEventStopTraceAnalysis}));

    // This deletes the linked analyzer too, so the local pointer must not be used from here on.
    Machine().StopTraceAnalysis(0);
    EXPECT_EQ(StateMachineAccess::Links().analyzer, nullptr);
    EXPECT_EQ(StateMachineAccess::Links().table, nullptr);
    EXPECT_EQ(StateMachineAccess::Links().searchDB, nullptr);
    EXPECT_EQ(std::count(reported.begin(), reported.end(), std::string("CommitTentativeWord")), 1);
    EXPECT_TRUE(FakeBridge::Assertions().empty());
    // The observer refers to the local vector and has to go before that vector does.
    Machine().SetOperationObserver(nullptr);
}

TEST_F(SearchHandOffTest, RestartSearchNeedsAStartedMachine) {
    StateMachineAccess::SetStarted(false);
    Machine().RestartSearch(0);
    EXPECT_EQ(StateMachineAccess::Links().analyzer, nullptr);
    EXPECT_EQ(StateMachineAccess::Links().searchDB, nullptr);
}

TEST_F(SearchHandOffTest, ASearchResultPostsTheListTheRecordAndTheKeyCodeInOrder) {
    const struct {
        const char* name;
        int virtualKey;
        bool shifted;
        bool special;
        int wordsPosted;
        // Shift adds 256 to the key code, so 97 becomes 353. The special row is shifted as well,
        // yet posts 2989 with nothing added.
        int value;
    } rows[] = {
        {"a word", 0, false, false, 2, 97},
        {"a key result empties the list", 13, false, false, 0, 97},
        {"shifted", 0, true, false, 2, 97 + 256},
        {"special", 0, true, true, 2, 2989},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeBridge::ClearEvents();
        auto* list = new WordArray();
        list->Append(Machine().GetWordPool()->GetWord());
        list->Append(Machine().GetWordPool()->GetWord());
        const EngineSearchResult result{{1, 2, 3}};
        Machine().PostSearchResult(97, row.virtualKey, 2, row.shifted, row.special, list, &result);
        const std::vector<FakeBridge::Event> events = FakeBridge::Events();
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[0].id, kEventCandidates);
        EXPECT_EQ(events[0].pointer, list);
        EXPECT_EQ(list->GetCount(), row.wordsPosted);
        EXPECT_EQ(events[1].id, kEventSearchResult);
        // The caller's result is a local, so the event has to carry a copy that stays valid until
        // it is handled.
        const auto* copy = static_cast<const EngineSearchResult*>(events[1].pointer);
        ASSERT_NE(copy, &result);
        EXPECT_EQ(copy->values[2], 3);
        EXPECT_EQ(events[2].id, kEventKeyCode);
        EXPECT_EQ(events[2].value, row.value);
        // The pointer field holds a number, not an address: the virtual key in the low byte and
        // the third argument above it. For key 13 that is 13 + 512 = 525, for key 0 it is 512.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(events[2].pointer),
                  static_cast<uintptr_t>(row.virtualKey | 2 << 8));
        // Installed on the UI thread, the list and the record belong to the machine.
        Machine().HandleEvent(events[0].id, events[0].value, events[0].pointer);
        Machine().HandleEvent(events[1].id, events[1].value, events[1].pointer);
        EXPECT_EQ(Machine().GetCandidateList(), list);
        EXPECT_EQ(Machine().GetLastSearchResult(), copy);
    }
}

TEST_F(SearchHandOffTest, ThresholdsFollowTheShareOfTappedWords) {
    SetKeyboardBounds(30, 48, 150, 240, 0, 0);  // key height 30, key width 48
    auto* analyzer = new PostRecordingAnalyzer(&StateMachineAccess::Links());
    StateMachineAccess::Links().analyzer = analyzer;
    const struct {
        const char* name;
        uint16_t taps;
        uint16_t traces;
        // The ratio is taps divided by all committed words, 3 / 4 = 0.75 in the first row. With no
        // words at all there is nothing to divide by, and 0.25 is used.
        float ratio;
        // Each threshold grows linearly with the ratio from its value in the row without taps, and
        // the fraction is cut. The first is 24 + 24 * ratio, giving 30 and 42; the third is 10 +
        // 10 * ratio, where 12.5 becomes 12 and 17.5 becomes 17.
        int16_t thresholds[6];
    } rows[] = {
        {"3 taps, 1 trace", 3, 1, 0.75f, {42, 18, 17, 54, 27, 26}},
        {"nothing committed", 0, 0, 0.25f, {30, 16, 12, 34, 22, 18}},
        {"no taps", 0, 5, 0.0f, {24, 15, 10, 24, 20, 15}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StateMachineAccess::SetCommittedWords(row.taps, row.traces);
        Machine().UpdateTraceThresholds();
        EXPECT_FLOAT_EQ(Machine().GetCounterRatio(), row.ratio);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(analyzer->GetTraceThreshold(i), row.thresholds[i]) << i;
            // The analyzer gets the plain values, while the machine keeps the same ones passed
            // through ScaleX.
            EXPECT_EQ(Machine().GetTraceThresholds()[i], dbm->ScaleX(row.thresholds[i])) << i;
        }
    }
    // A counter at 0x8000 halves both, after the ratio was taken.
    StateMachineAccess::SetCommittedWords(0x8000, 0x4000);
    Machine().UpdateTraceThresholds();
    // 0x8000 of 0xC000 words is 2/3. Halving both counters keeps that share and leaves them room
    // to grow in 16 bits.
    EXPECT_FLOAT_EQ(Machine().GetCounterRatio(), 2.0f / 3.0f);
    EXPECT_EQ(Machine().GetCommittedTapWords(), 0x4000);
    EXPECT_EQ(Machine().GetCommittedTraceWords(), 0x2000);
    // The link is cleared before the delete, so that tearing down the machine does not meet a
    // deleted analyzer.
    StateMachineAccess::Links().analyzer = nullptr;
    delete analyzer;
}

TEST_F(SearchHandOffTest, APickBeyondTheRecordedRangeIsRecordedAsItsLast) {
    std::vector<Candidate> twelve;
    static const char* const kWords[] = {"a0", "a1", "a2", "a3", "a4", "a5",
                                         "a6", "a7", "a8", "a9", "ax", "ay"};
    for (const char* word : kWords) {
        twelve.push_back({word, 0, ZVWordBase::kKindDictionary});
    }
    InstallCandidates(twelve);
    // Index 10 is "ax", beyond the last recordable index 7. It is moved to 7, "a7" to "a9" each
    // shift one place back, and "ay" at 11 stays where it was.
    Machine().SetSelectedIndex(10);
    Machine().RecordEditHistory(1);
    EXPECT_EQ(Machine().GetSelectedIndex(), 7);
    EXPECT_EQ(CandidateLetters(), (std::vector<std::string>{"a0", "a1", "a2", "a3", "a4", "a5",
                                                             "a6", "ax", "a7", "a8", "a9", "ay"}));
    EXPECT_NE(dbm->GetResolvedRecord(), 0xFFFF);
    EXPECT_TRUE(FakeBridge::Assertions().empty());
}

// The letters do not follow the selection: the first row selects "sad" at index 0 but records
// "as", the first candidate of match kind 2, in lower case. A lone tap candidate is the exception,
// recorded although its match kind is 0. If nothing qualifies, no letters are kept.
TEST_F(SearchHandOffTest, CommittedLettersComeFromTheFirstExactCandidate) {
    const struct {
        const char* name;
        int entryType;
        std::vector<Candidate> candidates;
        const char* recorded;
    } rows[] = {
        {"first of match kind 2",
         1,
         {{"sad", 1, 1}, {"As", 2, 1}, {"dad", 2, 1}},
         "as"},
        {"a lone punctuation mark is passed over",
         1,
         {{"'", 2, 1}, {"add", 2, 1}},
         "add"},
        {"none of match kind 2", 1, {{"sad", 1, 1}, {"dad", 3, 1}}, "-"},
        {"an only tap candidate gives its typed letters", 2, {{"Sa", 0, 8}}, "sa"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        InstallCandidates(row.candidates);
        Machine().SetSelectedIndex(0);
        Machine().RecordEditHistory(row.entryType);
        EXPECT_EQ(RecordedLetters(), row.recorded);
    }
    // In Korean a lone mark of match kind 2 is taken like any other candidate.
    languageImage = WordListDatabase::Build({{"add"}}, {"s"}).fixture.Build();
    // The language code is patched before the image is attached and bound, since binding is what
    // makes the database report "ko". The image is a fixture member so that TearDown can unbind it
    // while its bytes still exist.
    languageImage[qdb::kLanguageCodeOffset] = 'k';
    languageImage[qdb::kLanguageCodeOffset + 1] = 'o';
    dbm->AttachLanguageImage(languageImage.data(), uint32_t(languageImage.size()));
    ASSERT_EQ(dbm->BindLanguageDatabase(), 1) << dbm->GetBindFailure();
    ASSERT_EQ(std::wstring(dbm->GetQdbLanguageCode()), L"ko");
    InstallCandidates({{"'", 2, 1}, {"add", 2, 1}});
    Machine().SetSelectedIndex(0);
    Machine().RecordEditHistory(1);
    EXPECT_EQ(RecordedLetters(), "'");
    EXPECT_TRUE(FakeBridge::Assertions().empty());
}

TEST_F(SearchHandOffTest, APickTeachesTheSearchAndMarksTheFirstLearningTip) {
    // The analyzer is linked first so that RestartSearch keeps it and adds the search database,
    // which the learning below needs.
    StateMachineAccess::Links().analyzer = new PostRecordingAnalyzer(&StateMachineAccess::Links());
    Machine().RestartSearch(0);
    ASSERT_NE(Machine().GetSearchDB(), nullptr);
    InstallCandidates({{"sad", 2, 1}, {"dad", 2, 1}});
    dbm->SetCshPending(1, false);
    dbm->SetCshPending(66, true);
    // These start at values the call should change, 1 to 0 for learned and 0 to 3 for tipPending,
    // so an untouched variable cannot pass for a result.
    uint8_t learned = 1;
    uint8_t tipPending = 0;
    int tipCounter = 0;
    // A pick beyond the list teaches nothing.
    Machine().SetSelectedIndex(2);
    // Index 2 is one past the two candidates, so learned stays 1 and the tip flag stays clear.
    Machine().LearnPickedCandidate(learned, tipPending, tipCounter);
    EXPECT_EQ(learned, 1);
    EXPECT_FALSE(dbm->IsCshPending(1));

    Machine().SetSelectedIndex(1);
    Machine().LearnPickedCandidate(learned, tipPending, tipCounter);
    EXPECT_EQ(learned, 0);
    EXPECT_EQ(tipPending, 3);
    EXPECT_TRUE(dbm->IsCshPending(1));
    // Marking tip 1 also clears flag 66, which was set above for this check.
    EXPECT_FALSE(dbm->IsCshPending(66));
    // Once pending, the tip stays as it is.
    tipPending = 0;
    // Tip 1 is already pending now, so a second pick must leave tipPending at the 0 just written.
    Machine().LearnPickedCandidate(learned, tipPending, tipCounter);
    EXPECT_EQ(tipPending, 0);
    EXPECT_TRUE(FakeBridge::Assertions().empty());
}

TEST_F(SearchHandOffTest, TheCandidatesTakeTheCaseOfTheTypedLetters) {
    InstallCandidates({{"hello", 0, 1}, {"help", 0, 1}});
    // The case is taken from typed letter 1, the "E", and applied from that position to the end of
    // each candidate; letter 0 keeps its own case. With only "h" typed, position 1 lies past the
    // end and the texts stay as they are.
    Machine().ApplyTypedCase(ByteString("hE"), 1);
    const WordArray* list = Machine().GetCandidateList();
    EXPECT_EQ((*list)[0]->text, Str(L"hELLO"));
    EXPECT_EQ((*list)[1]->text, Str(L"hELP"));
    // From beyond the typed letters nothing changes.
    Machine().ApplyTypedCase(ByteString("h"), 1);
    EXPECT_EQ((*list)[1]->text, Str(L"hELP"));
}

TEST_F(SearchHandOffTest, SpentSamplesArePooledOnlyWhileInputIsEnabled) {
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "input enabled" : "input disabled");
        StateMachineAccess::SetInputEnabled(enabled);
        MouseDataPool& pool = Machine().GetMouseDataPool();
        // The free count is read anew in each pass, because the first pass has already added three
        // samples to the pool.
        const int before = pool.GetFreeCount(MouseDataPool::kUiPool);
        // The array and its samples are given up with the event. They are made for the UI pool,
        // the one whose count is compared.
        auto* samples = new Array<ZVCMouseData*>(Array<ZVCMouseData*>::kDefaultCapacity);
        for (int i = 0; i < 3; ++i) {
            samples->Append(new ZVCMouseData(ZVPoint(i, i), 10 + i, MouseDataPool::kUiPool));
        }
        Machine().HandleEvent(MouseDataPool::kRecycleMouseDataEvent, 0, samples);
        EXPECT_EQ(pool.GetFreeCount(MouseDataPool::kUiPool), before + (enabled ? 3 : 0));
    }
}

}  // namespace
}  // namespace zorvo::test
