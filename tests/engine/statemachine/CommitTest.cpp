/*
 * Tests how an open text entry ends: which word is written to the editor, what becomes of the
 * entry, and what is offered or counted afterwards. Most tests set the text with Edit, begin an
 * entry with Type or Open, end it through CommitTentativeWord or something that triggers a commit,
 * then compare the text and the machine's state. Auto-capitals are switched off where the expected
 * text depends on lower case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/statemachine/EntryFixture.h"

namespace zorvo::test {
namespace {

using M = ZVStateMachine;

class CommitTest : public EntryTest {
protected:
    // A typed word committed as its text entry, learning.
    void CommitTyped(const wchar_t* text) {
        // The last argument, 0, makes this an ordinary commit; tests for a word picked by the user
        // pass 1 there.
        Type(text);
        Machine().CommitTentativeWord(1, 0, 1, 1, 0);
    }
};

// What beginning an entry does to the open one, by (new type, open type): 0 nothing, 1 a commit
// without accepting, 2 a commit accepting.
TEST_F(CommitTest, EveryTypeChangeFollowsTheTransitionTable) {
    // Rows are the new type, columns the open one. Row 0 and column 0 hold only zeros: changing to
    // type 0 commits nothing, and with type 0 open there is nothing to commit.
    const uint8_t expected[14][14] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 2, 2, 2, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1},
        {0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0}, {0, 2, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1},
        {0, 2, 2, 2, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1}, {0, 0, 2, 2, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0},
        {0, 2, 2, 2, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1}, {0, 2, 2, 2, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1},
        {0, 2, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1}, {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 1, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0},
    };
    int commits = 0;
    Machine().SetOperationObserver([&commits](const char* operation, const ZVPoint&, int) {
        commits += std::string(operation) == "CommitTentativeWord" ? 1 : 0;
    });
    for (int next = 0; next < 14; ++next) {
        for (int open = 0; open < 14; ++open) {
            SCOPED_TRACE("from " + std::to_string(open) + " to " + std::to_string(next));
            StateMachineAccess::SetTentativeEntryType(open);
            // Cleared for each pair, since only an accepting commit is expected to record the open
            // type here.
            StateMachineAccess::SetLastCommittedType(0);
            commits = 0;
            Machine().SetEntryType(next);
            // One commit that leaves the last committed type at 0 reads as 1, one that records the
            // open type as 2. For new type 1 over open type 5 a commit is seen but 5 is not
            // recorded, which gives 1, as in the table.
            const int seen = commits == 0 ? 0 : Machine().GetLastCommittedType() == open ? 2 : 1;
            EXPECT_EQ(seen, expected[next][open]);
            EXPECT_EQ(Machine().GetTentativeEntryType(), next);
            // One commit at most: the one the table asked for starts no other.
            EXPECT_LE(commits, 1);
        }
    }
    // The observer refers to the local counter, so it has to be removed before the test returns.
    Machine().SetOperationObserver(nullptr);
}

TEST_F(CommitTest, StartingTypedTextCommitsATracedWordAccepting) {
    Edit(L"");
    Open(M::ET_TRACE, {{L"hello"}, {L"help"}});
    Machine().SetEntryType(M::ET_TEXT);
    // The candidate is "hello"; the capital comes from writing it at the start of an empty field
    // with auto-capitals on.
    EXPECT_EQ(Text(), "Hello");
    EXPECT_EQ(Machine().GetTentativeEntryType(), M::ET_TEXT);
    EXPECT_EQ(Machine().GetCandidateCount(), 0);
}

TEST_F(CommitTest, ATapCommitTakesThePreeditCandidateUnlessPicked) {
    Machine().SetAutoCapsSetting(false);
    const std::vector<Candidate> candidates = {{L"hello"}, {L"helo", kKindTypedLetters, 0, 2}};
    for (bool explicitPick : {false, true}) {
        SCOPED_TRACE(explicitPick ? "picked" : "committed");
        Edit(L"x ");
        Open(M::ET_TAP, candidates);
        // An ordinary commit writes "helo", the second candidate, while an explicit pick writes
        // "hello", the first. Either way the return value is the type of the entry that was ended.
        EXPECT_EQ(Machine().CommitTentativeWord(1, 0, 1, 0, explicitPick ? 1 : 0), M::ET_TAP);
        EXPECT_EQ(Text(), explicitPick ? "x hello" : "x helo");
        EXPECT_EQ(Machine().GetTentativeEntryType(), M::ET_NONE);
    }
}

TEST_F(CommitTest, ALoneTypedIBecomesACapitalOnlyAfterASpace) {
    const struct {
        const wchar_t* before;
        int attribute;  // a field attribute set, -1 none
        const char* expected;
    } cases[] = {{L"so ", -1, "so I"}, {L"", -1, "I"}, {L"x", -1, "xi"}, {L"so ", 2, "so i"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(Str(c.before)) + " " + std::to_string(c.attribute));
        // Written in every case, so that an attribute set by one case cannot carry over into
        // another.
        Model().SetFieldAttribute(2, c.attribute == 2 ? 1 : 0);
        Edit(c.before);
        // Off while typing, so the letter enters as a small i, and on again for the commit. A
        // capital in the result is therefore the work of the commit. An empty field counts like a
        // space before it.
        Machine().SetAutoCapsSetting(false);
        Type(L"i");
        Machine().SetAutoCapsSetting(true);
        Machine().CommitTentativeWord(1, 0, 1, 1, 0);
        EXPECT_EQ(Text(), c.expected);
    }
}

TEST_F(CommitTest, AnUnknownTypedWordIsOfferedForTheUserDictionary) {
    Machine().SetAutoCapsSetting(false);
    const struct {
        const wchar_t* typed;
        bool offered;
    } cases[] = {
        {L"zorvo", true}, {L"hello", false}, {L"1234", false}, {L"%", false}, {L"\u0301", false}};
    // A known word, digits, a sign and a lone combining accent are not offered; only the unknown
    // word made of letters is.
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(Str(c.typed)));
        Edit(L"x ");
        // An offer stays in the manager and in the list kind after its commit, so both are reset,
        // or the next case would see the previous offer.
        manager->Clear();
        StateMachineAccess::SetChoiceListKind(0);
        Type(c.typed);
        Machine().CommitTentativeWord(1, 0, 1, 1, 0);
        if (c.offered) {
            EXPECT_EQ(Choices(), std::vector<std::string>{Narrow(Str(c.typed))});
            EXPECT_EQ(manager->GetChoiceType(0), ChoiceManager::kChoiceOffer);
            EXPECT_EQ(Machine().GetChoiceListKind(), 4);
            EXPECT_EQ(choices->GetMode(), ZVChoiceListController::kModeAddWord);
        } else {
            EXPECT_TRUE(Choices().empty());
            EXPECT_NE(Machine().GetChoiceListKind(), 4);
        }
    }
}

TEST_F(CommitTest, ATracedWordOfTheTypedLettersIsOfferedToo) {
    Edit(L"");
    Open(M::ET_TRACE, {{L"zorvo", kKindTypedLetters}});
    Machine().CommitTentativeWord(1, 0, 1, 1, 0);
    EXPECT_EQ(Text(), "Zorvo");
    EXPECT_EQ(Choices(), std::vector<std::string>{"zorvo"}) << "the word as the search gave it";
    EXPECT_EQ(Machine().GetChoiceListKind(), 4);
}

TEST_F(CommitTest, WithConfigBoolean8NothingIsLearnedOrOffered) {
    Begin({{8, Bool(true)}});
    Machine().SetAutoCapsSetting(false);
    Edit(L"x ");
    Type(L"zorvo");
    Machine().CommitTentativeWord(1, 0, 1, 1, 0);
    EXPECT_EQ(Text(), "x zorvo");
    EXPECT_TRUE(Choices().empty());
    EXPECT_EQ(StateMachineAccess::OfferedWordCount(), 0);
    // A known word would count towards the add-word tip while learning.
    Type(L"hello");
    Machine().CommitTentativeWord(1, 0, 1, 1, 0);
    // Still 0 after a known word, which would have made it 1 had this commit been a learning one.
    EXPECT_EQ(ZVStateMachine::GetAddWordCount(), 0);
}

TEST_F(CommitTest, ACompletionSearchesItsLettersAgain) {
    choices->active = true;
    Machine().SetAutoCapsSetting(false);
    Edit(L"x ");
    Open(M::ET_TAP,
         {{L"hel", kKindTypedLetters, 0, 2}, {L"hello", kKindCompletion, 0, 0, 0, 1, 2}});
    // Selects the completion rather than the typed letters. Picking it does not end the entry: a
    // new tap entry opens with a fresh candidate list.
    Machine().SetSelectedIndex(1);
    Machine().CommitTentativeWord(1, 0, 1, 1, 1);
    EXPECT_EQ(Machine().GetTentativeEntryType(), M::ET_TAP) << "the re-search opens a tap entry";
    ASSERT_GT(Machine().GetCandidateCount(), 0);
    const std::vector<std::string> listed = Choices();
    // Only the presence of the word is checked, as its place depends on the search.
    EXPECT_NE(std::find(listed.begin(), listed.end(), "hello"), listed.end());
}

// Known typed words add nothing: each time their count reaches the limit the add-word tip is
// asked for; while the tip stays pending the limit stays, once it is not the limit grows five
// times.
TEST_F(CommitTest, TheAddWordTipComesAtItsLimitThenAtFiveTimesIt) {
    int tips = 0;
    // Counts only tips with code 'B'. The observer refers to the local counter and is removed at
    // the end of the test.
    Machine().GetCSHManager().SetTipObserver([&tips](int, int code) { tips += code == 'B'; });
    Machine().SetAutoCapsSetting(false);
    Edit(L"x ");
    const auto commits = [this](int n) {
        for (int i = 0; i < n; ++i) {
            CommitTyped(L"hello");
        }
    };
    // The limit starts at 3. The third commit asks for the tip and sets the count back to 0, but a
    // pending tip keeps the limit at 3.
    dbm->SetCshPending(1, true);
    commits(2);
    EXPECT_EQ(tips, 0);
    commits(1);
    EXPECT_EQ(tips, 1);
    EXPECT_EQ(ZVStateMachine::GetAddWordCount(), 0);
    EXPECT_EQ(ZVStateMachine::GetAddWordLimit(), 3) << "the tip is still pending";
    dbm->SetCshPending(1, false);
    // No longer pending, so these three reach the limit of 3 again and raise it to 15. Fourteen
    // more stay below that, and the fifteenth raises it to 75.
    commits(3);
    EXPECT_EQ(tips, 2);
    EXPECT_EQ(ZVStateMachine::GetAddWordLimit(), 15);
    commits(14);
    EXPECT_EQ(tips, 2);
    EXPECT_EQ(ZVStateMachine::GetAddWordCount(), 14);
    commits(1);
    EXPECT_EQ(tips, 3);
    EXPECT_EQ(ZVStateMachine::GetAddWordLimit(), 75);
    // An unknown word is collected for the user dictionary: it does not count.
    CommitTyped(L"zorvo");
    EXPECT_EQ(ZVStateMachine::GetAddWordCount(), 0);
    Machine().GetCSHManager().SetTipObserver(nullptr);
}

TEST_F(CommitTest, ACommitWithoutAnEntryChangesNothing) {
    Edit(L"one");
    // Without an open entry the return value is 0, not the type of an ended entry.
    EXPECT_EQ(Machine().CommitTentativeWord(1, 0, 1, 1, 0), 0);
    EXPECT_EQ(Text(), "one");
    // A selection beyond the candidates outputs nothing but still ends the entry.
    Open(M::ET_TRACE, {{L"two"}});
    // There is one candidate, so index 3 selects no word. The entry still has to end, or it would
    // stay open with nothing to write.
    Machine().SetSelectedIndex(3);
    EXPECT_EQ(Machine().CommitTentativeWord(1, 0, 1, 1, 0), M::ET_TRACE);
    EXPECT_EQ(Text(), "one");
    EXPECT_EQ(Machine().GetTentativeEntryType(), M::ET_NONE);
}

// A tap word shown as the preedit is written in its place when the composition finishes: here
// when the host's choice list is enabled again while it is active.
TEST_F(CommitTest, EnablingTheChoiceListFinishesATapComposition) {
    Machine().SetAutoCapsSetting(false);
    choices->active = true;
    Edit(L"x ");
    Open(M::ET_TAP, {{L"hello", ZVWordBase::kKindDictionary, 0, 2}});
    const Str preedit[] = {Str(L"hello")};
    const int formats[] = {2};
    integration->SetPreEditText(preedit, formats, 1);
    ASSERT_EQ(Narrow(Model().GetPreEditText()), "hello");
    // Enabling a list that is already enabled must not end the entry; only the change from
    // disabled to enabled finishes the composition.
    Machine().SetChoiceListMode(true);
    EXPECT_EQ(Machine().GetTentativeEntryType(), M::ET_TAP) << "the list was never disabled";
    Machine().SetChoiceListMode(false);
    Machine().SetChoiceListMode(true);
    EXPECT_EQ(Machine().GetTentativeEntryType(), M::ET_NONE);
    // The word appears once and the preedit is empty, so the composed text was replaced by the
    // written word rather than followed by it.
    EXPECT_EQ(Text(), "x hello");
    EXPECT_TRUE(Model().GetPreEditText().IsEmpty());
}

TEST_F(CommitTest, TheTimeoutCommitsAcceptingExceptAReEdit) {
    Edit(L"");
    Open(M::ET_TRACE, {{L"hello"}});
    Machine().CommitOnTimeout();
    EXPECT_EQ(Text(), "Hello");
    // The commit before this was an accepting one, so the record is cleared. Finding it still 0
    // afterwards shows that the re-edit ended without being accepted.
    StateMachineAccess::SetLastCommittedType(0);
    StateMachineAccess::SetTentativeEntryType(M::ET_REEDIT);
    Machine().CommitOnTimeout();
    EXPECT_EQ(Machine().GetLastCommittedType(), 0) << "a re-edit is committed without accepting";
    EXPECT_EQ(Machine().GetTentativeEntryType(), M::ET_NONE);
}

}  // namespace
}  // namespace zorvo::test
