/*
 * Feeds prepared candidates or a tentative entry type to FillWordChoiceWindow and checks what is
 * written to the text at once, what the list offers, and what a later pick or timeout commits. A
 * case sets the text with Edit, supplies candidates through Open or names an entry type, fills the
 * window, and may then call Pick with an index into the list. Candidate distance decides between
 * writing and waiting, so the shared fixture pins the threshold the cases are built around. A
 * second fixture puts a real list controller over the same choice manager to check that what it
 * shows closes properly between traces.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/statemachine/EntryFixture.h"
#include "runtime/SettingsStore.h"
#include "statemachine/ChoiceListControllerHWCL.h"
#include "support/fakes/FakeEngineServices.h"

namespace zorvo::test {
namespace {

using M = ZVStateMachine;

class WordChoiceTest : public EntryTest {
protected:
    static void Pick(int index) {
        // The pick takes the machine's own selection entry point. The index is narrowed to eight
        // bits, so a value above 255 would wrap to another choice.
        ChoiceAction action;
        action.action = ChoiceAction::kPick;
        action.index = static_cast<uint8_t>(index);
        Machine().OnChoiceSelected(action);
    }
    // The list threshold of the word search: 300.
    static constexpr int kThreshold = 300;
    void SetUp() override {
        EntryTest::SetUp();
        // A skip in the base SetUp returns from that function only, so it has to be tested again
        // here before the engine is touched.
        if (!IsSkipped()) {
            // The setting runs opposite to the threshold: 1000 - 300 passes a delay of 700, and
            // the cases expect the list to wait from distance 300 upwards.
            ZVCSearchDB::SetWordChoiceDelay(1000 - kThreshold);
        }
    }
};

TEST_F(WordChoiceTest, ATraceWithTooManyCandidatesShowsTwenty) {
    Edit(L"");
    // More candidates than the window takes, each exactly at the threshold, so the list stays open
    // and its count can be checked instead of the first word being written.
    std::vector<Candidate> many(25, Candidate{L"hello"});
    for (Candidate& c : many) {
        c.distance = kThreshold;
    }
    Open(M::ET_TRACE, many);
    Machine().FillWordChoiceWindow();
    // The overflow is expected to raise an engine assertion, which the fake bridge records. It is
    // found by its exact expression text, so even a change of spacing in that assertion fails this
    // test.
    bool reported = false;
    for (const FakeBridge::Assertion& assertion : FakeBridge::Assertions()) {
        reported = reported || assertion.expression == "count<= WCW_MAX_WORDS";
    }
    EXPECT_TRUE(reported);
    EXPECT_EQ(manager->GetCount(), ZVStateMachine::WCW_MAX_WORDS);
    EXPECT_EQ(Machine().GetChoiceListKind(), 1);
}

// Below the threshold the best candidate is written at once; at or above it the list waits for
// a pick or for the word-choice timeout.
TEST_F(WordChoiceTest, AFarCandidateWaitsForAPickOrTheTimeout) {
    // The two rows sit on either side of the limit: 299 writes the word immediately, 300 leaves
    // the text empty and the list open.
    const struct {
        const char* name;
        int distance;
        const char* at_once;
    } cases[] = {{"below", kThreshold - 1, "Hello"}, {"at", kThreshold, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Edit(L"");
        manager->Clear();
        Open(M::ET_TRACE, {{L"hello", ZVWordBase::kKindDictionary, 0, 0, c.distance},
                           {L"help", ZVWordBase::kKindDictionary, 0, 0, c.distance}});
        Machine().FillWordChoiceWindow();
        EXPECT_EQ(Text(), c.at_once);
        if (std::string(c.at_once).empty()) {
            EXPECT_EQ(Choices(), (std::vector<std::string>{"Hello", "Help"}));
            const int seconds = GetSettingsStore()->Get(kSettingDefaultWordTimeout);
            // Both sides of the deadline are checked: with a setting of 3 seconds, nothing may
            // have expired after 2999 ms, and one more millisecond must fire timer 0 exactly once.
            FakeBridge::AdvanceTimeMs(seconds * 1000 - 1);
            EXPECT_TRUE(FakeBridge::TimerExpiries().empty());
            FakeBridge::AdvanceTimeMs(1);
            EXPECT_EQ(FakeBridge::TimerExpiries(), std::vector<int>{0});
            // What the host services do with timer 0's expiry.
            Machine().CommitOnTimeout();
            EXPECT_EQ(Text(), "Hello") << "timer 0 commits the best candidate";
        } else {
            EXPECT_EQ(Machine().GetTentativeEntryType(), M::ET_NONE);
        }
    }
}

TEST_F(WordChoiceTest, APickWritesThePickedCandidate) {
    Edit(L"");
    Open(M::ET_TRACE, {{L"hello", ZVWordBase::kKindDictionary, 0, 0, kThreshold},
                       {L"help", ZVWordBase::kKindDictionary, 0, 0, kThreshold}});
    Machine().FillWordChoiceWindow();
    // Indexes count from zero, so this takes the second candidate, which a commit of the best one
    // could not produce.
    Pick(1);
    EXPECT_EQ(Text(), "Help");
    EXPECT_EQ(Machine().GetTentativeEntryType(), M::ET_NONE);
}

// The engine's own controller over the host's bar: a refused search leaves its help text there,
// a committed word its offer for the user dictionary, and their modes must not outlive the
// pen-down that closes them.
class HostListWordChoiceTest : public WordChoiceTest {
protected:
    void SetUp() override {
        WordChoiceTest::SetUp();
        if (!IsSkipped()) {
            host = std::make_unique<ChoiceListControllerHWCL>(manager.get());
            // The binding takes raw pointers while the fixture keeps ownership, which is why
            // TearDown unbinds before it frees the controller.
            StateMachineAccess::BindChoiceList(manager.get(), host.get());
        }
    }
    void TearDown() override {
        // The controller listens to the choice manager: it goes first.
        StateMachineAccess::BindChoiceList(nullptr, nullptr);
        // TearDown also runs after a skipped SetUp; the pointer is then null and the reset does
        // nothing.
        host.reset();
        WordChoiceTest::TearDown();
    }
    // A trace as the pen leaves it: its pen-down closes the list, the entry before is
    // committed, and the new one fills the list.
    void TraceWord(const wchar_t* text) {
        Machine().CloseChoiceList();
        Machine().SetEntryType(M::ET_TRACE);
        // No distance is given, and the callers expect the word to be written without a pick.
        Machine().SetCandidates(Candidates({{text}}));
        Machine().SetSelectedIndex(0);
        Machine().FillWordChoiceWindow();
    }
    std::unique_ptr<ChoiceListControllerHWCL> host;
};

// What the host's bar shows when the next trace begins; the trace's pen-down closes it.
TEST_F(HostListWordChoiceTest, TracesAfterAPromptOrHelpTextAreWrittenOnceEachWithASpace) {
    const struct {
        const char* name;
        int mode;
        std::vector<const wchar_t*> offered;  // none: a refused search's help text
    } rows[] = {
        {"help text", ZVChoiceListController::kModeHelpText, {}},
        {"one word offered", ZVChoiceListController::kModeAddWord, {L"zorvo"}},
        {"words offered", ZVChoiceListController::kModeAddWords, {L"zorvo", L"quix"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Edit(L"");
        TraceWord(L"hello");
        ASSERT_EQ(Text(), "Hello");
        if (row.offered.empty()) {
            Machine().ShowHelpText(Str(L"Trace a word"));
        } else {
            // The words are collected first and shown together, so their number selects the mode:
            // one gives kModeAddWord, two give kModeAddWords.
            for (const wchar_t* word : row.offered) {
                StateMachineAccess::OfferWord(Str(word));
            }
            StateMachineAccess::ShowOfferedWords();
        }
        ASSERT_EQ(host->GetMode(), row.mode);
        EXPECT_TRUE(host->IsActive(0)) << "it stands in the host's bar";
        // The expected texts accumulate over the steps. A word committed twice would show as
        // "Hello help help", and a lost space as "Hellohelp".
        const struct {
            const wchar_t* word;
            const char* text;
        } steps[] = {{L"help", "Hello help"}, {L"world", "Hello help world"}};
        for (const auto& step : steps) {
            SCOPED_TRACE(step.text);
            TraceWord(step.word);
            EXPECT_FALSE(host->IsActive(0));
            EXPECT_EQ(Text(), step.text);
            EXPECT_EQ(Machine().GetTentativeEntryType(), M::ET_NONE) << "committed at once";
        }
        // The next pen-down finds nothing open to write again.
        Machine().CloseChoiceList();
        // These are the opening steps of another trace without its word, so any entry still
        // pending would be written here and change the text.
        Machine().SetEntryType(M::ET_TRACE);
        EXPECT_EQ(Text(), "Hello help world");
        // SetEntryType left a trace pending that never got candidates; it is dropped so that the
        // next row starts with no entry.
        StateMachineAccess::SetTentativeEntryType(M::ET_NONE);
    }
}

// In a password field only a good first candidate is written; any other is refused.
TEST_F(WordChoiceTest, ARestrictedFieldTakesOnlyAGoodFirstCandidate) {
    // The first row is the only one that passes both conditions. The second fails on distance
    // alone, 350 against 349, and the third on the candidate's sixth value alone, 0 against 1.
    const struct {
        int distance;
        int second;
        bool written;
    } cases[] = {{349, 1, true}, {350, 1, false}, {349, 0, false}};
    Model().SetFieldAttribute(0, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.distance) + "/" + std::to_string(c.second));
        Edit(L"");
        Open(M::ET_TRACE,
             {{L"hello", ZVWordBase::kKindDictionary, 0, 0, c.distance, c.second}, {L"help"}});
        Machine().FillWordChoiceWindow();
        EXPECT_EQ(Text(), c.written ? "hello" : "");
        EXPECT_EQ(Machine().GetTentativeEntryType(), M::ET_NONE);
        // A refusal is signalled by the warning frame colour, while the entry is closed in both
        // outcomes.
        EXPECT_EQ(GetOS()->GetFrameColorId(),
                  c.written ? ZVOS::kNoFrameColorId : ZVOS::kWarningFrameColorId);
        FakeBridge::AdvanceTimeMs(300);
    }
}

TEST_F(WordChoiceTest, TheFirstEmoticonImageTypesItsText) {
    Begin({{11, Bool(true)}, {40, Bool(true)}});
    Edit(L"ok");
    StateMachineAccess::SetTentativeEntryType(M::ET_SMILEY);
    Machine().FillWordChoiceWindow();
    ASSERT_EQ(manager->GetCount(), 15);
    EXPECT_EQ(Narrow(*manager->GetChoice(0)), "emo_im_happy");
    EXPECT_EQ(manager->GetChoiceType(0), ChoiceManager::kChoiceEmoticonImage);
    // The choice holds an image name, yet the pick must write the emoticon's text, with a space
    // put after "ok".
    Pick(0);
    EXPECT_EQ(Text(), "ok :-)");
}

TEST_F(WordChoiceTest, TheEmoticonTextsWithoutImages) {
    Edit(L"");
    StateMachineAccess::SetTentativeEntryType(M::ET_SMILEY);
    Machine().FillWordChoiceWindow();
    ASSERT_EQ(manager->GetCount(), 16);
    // Without the settings of the image case the list has 16 entries instead of 15, so 15 is the
    // last valid index here.
    EXPECT_EQ(Narrow(*manager->GetChoice(12)), ":-\\");
    EXPECT_EQ(manager->GetChoiceType(15), ChoiceManager::kChoiceAlternative);
}

TEST_F(WordChoiceTest, AWebSuffixFollowsCapsLock) {
    for (bool capsLock : {false, true}) {
        SCOPED_TRACE(capsLock ? "caps lock" : "lower case");
        Edit(L"www.zorvo");
        StateMachineAccess::SetTentativeEntryType(M::ET_WEB);
        Machine().FillWordChoiceWindow();
        EXPECT_EQ(Choices(), (std::vector<std::string>{".org", ".net", ".edu", ".info"}));
        // The sticky key changes only after the list was filled and checked in lower case, so the
        // capitals in ".INFO" must come from the pick itself.
        ZVStickyKeys::ClearAll();
        if (capsLock) {
            ZVStickyKeys::Press(9, false);
        }
        Pick(3);
        EXPECT_EQ(Text(), capsLock ? "www.zorvo.INFO" : "www.zorvo.info");
    }
}

TEST_F(WordChoiceTest, NoPredictionsInFieldsThatTakeNone) {
    cp->words = {L"next", L"word"};
    // The value -1 stands for a field with no attribute set and is the one row where predictions
    // must appear.
    for (int attribute : {-1, 0, 1, 3, 4, 14}) {
        SCOPED_TRACE(attribute);
        // The first row leaves a prediction entry and its choices behind; without this reset the
        // later rows would find ET_PREDICT although nothing was shown.
        StateMachineAccess::SetTentativeEntryType(M::ET_NONE);
        manager->Clear();
        if (attribute >= 0) {
            Model().SetFieldAttribute(attribute, 1);
        }
        Edit(L"one ");
        const bool shown = Machine().ShowPredictions() != 0;
        EXPECT_EQ(shown, attribute < 0);
        if (shown) {
            EXPECT_EQ(Machine().GetTentativeEntryType(), M::ET_PREDICT);
            EXPECT_EQ(Choices(), (std::vector<std::string>{"next", "word"}));
            EXPECT_EQ(manager->GetChoiceType(0), ChoiceManager::kChoicePrediction);
        } else {
            EXPECT_NE(Machine().GetTentativeEntryType(), M::ET_PREDICT);
            // Each attribute is cleared again so that the next one is tested alone.
            Model().SetFieldAttribute(attribute, 0);
        }
    }
}

TEST_F(WordChoiceTest, APickShowsPredictionsAndAPredictionIsWritten) {
    cp->words = {L"world"};
    Edit(L"");
    Open(M::ET_TRACE, {{L"hello", ZVWordBase::kKindDictionary, 0, 0, kThreshold}, {L"help"}});
    Machine().FillWordChoiceWindow();
    // This pick writes the traced word and refills the list with predictions, so the same index
    // means a different choice in the second pick.
    Pick(0);
    EXPECT_EQ(Text(), "Hello");
    ASSERT_EQ(Machine().GetTentativeEntryType(), M::ET_PREDICT);
    EXPECT_EQ(Choices(), std::vector<std::string>{"world"});
    Pick(0);
    EXPECT_EQ(Text(), "Hello world");
}

TEST_F(WordChoiceTest, TwoFirstChoicePicksWithin15SecondsAskForTipGOnce) {
    std::vector<int> tips;
    Machine().GetCSHManager().SetTipObserver([&tips](int, int code) {
        if (code == 'G') {
            tips.push_back(code);
        }
    });
    FakeBridge::SetTimeOfDayMs(100000);
    const struct {
        int waitMs;
        size_t tips;
    } picks[] = {{0, 0}, {14999, 1}, {1000, 1}, {15000, 1}, {14999, 2}};
    // The counts are running totals. The second pick, 14999 ms after the first, asks once; the
    // third follows after 1000 ms but adds nothing, so a pick that has asked does not start
    // another pair. The fourth comes exactly 15000 ms later, which is too late, and the fifth,
    // 14999 ms after it, raises the total to 2.
    for (const auto& pick : picks) {
        FakeBridge::AdvanceTimeMs(pick.waitMs);
        Edit(L"");
        Open(M::ET_TRACE, {{L"hello", ZVWordBase::kKindDictionary, 0, 0, kThreshold}, {L"help"}});
        Machine().FillWordChoiceWindow();
        Pick(0);
        EXPECT_EQ(tips.size(), pick.tips) << "after " << pick.waitMs << " ms";
    }
    // The observer refers to the local vector, so it is removed before that vector goes out of
    // scope.
    Machine().GetCSHManager().SetTipObserver(nullptr);
}

TEST_F(WordChoiceTest, APickInAnAddWordOfferAddsTheWord) {
    Machine().SetAutoCapsSetting(false);
    Edit(L"x ");
    Type(L"zorvo");
    Machine().CommitTentativeWord(1, 0, 1, 1, 0);
    ASSERT_EQ(Machine().GetChoiceListKind(), 4);
    Pick(0);
    // A learned word is stored hidden until it is used again: the lookup names it by its id.
    int32_t id = 0;
    // The id starts at zero, so a positive value can only come from the lookup.
    const int found = dbm->FindWordText(Str(L"zorvo"), &id);
    EXPECT_TRUE(found == ZVDbm::kWordInUserDb || id > 0) << found;
    EXPECT_EQ(Machine().GetChoiceListKind(), 0);
    // A prediction is made available first, so the zero below cannot be explained by an empty
    // supply.
    cp->words = {L"next"};
    EXPECT_EQ(Machine().ShowPredictions(), 0) << "no predictions after a pick in the offer";
}

}  // namespace
}  // namespace zorvo::test
