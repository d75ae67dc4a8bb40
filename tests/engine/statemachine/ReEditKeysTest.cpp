#include <gtest/gtest.h>

#include <string>

#include "engine/statemachine/KeyFixture.h"

namespace zorvo::test {
namespace {

using M = ZVStateMachine;

class ReEditKeysTest : public KeyTest {};

// A letter typed right behind a word takes the word up again as the tap search's word: the
// editor shows it as preedit, or, when the field takes no range as preedit, the word is
// deleted before the cursor and the search still holds it.
TEST_F(ReEditKeysTest, ALetterTypedBehindAWordResumesThatWord) {
    for (bool takesRanges : {true, false}) {
        SCOPED_TRACE(takesRanges ? "preedit" : "no preedit");
        hidingList->active = true;
        Model().SetTakesRangesAsPreEdit(takesRanges);
        Machine().SetAutoCapsSetting(false);
        Edit(L"say hel");
        Model().ClearRecords();
        Tap(LetterKey('p'));
        EXPECT_EQ(Machine().GetTentativeEntryType(), M::ET_TAP);
        EXPECT_EQ(Text(), "say ");
        EXPECT_EQ(Narrow(Model().GetPreEditText()), "help");
        ASSERT_GT(Machine().GetCandidateCount(), 0);
        EXPECT_EQ(Narrow((*Machine().GetCandidateList())[0]->text), "help");
        Machine().CommitTentativeWord(0, 0, 0, 0, 0);
    }
}

}  // namespace
}  // namespace zorvo::test
