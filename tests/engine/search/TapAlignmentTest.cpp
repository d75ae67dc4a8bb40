// The tap alignment on a hand-made relation table: corrections, their limits, waiting, the undo
// on deleted keys, the filing and the score.

#include <gtest/gtest.h>

#include <string>

#include "engine/search/TapFixture.h"

namespace zorvo::test {
namespace {

using TapAlignmentTest = TapTest;
using TapCandidate = ZVCSearchDB::TapCandidate;

// Each row files one candidate against a finished typing and reads the result back from its
// record, so the table fixes both which correction the alignment picks and what it costs.
TEST_F(TapAlignmentTest, CorrectionsOfNearMisses) {
    const struct {
        const char* name;
        const char* word;
        const char* typed;
        // Corrections and repeats are separate counters: the skipped apostrophe of "don't" raises
        // only the second, while a swap, a substitution or an extra key raises the first.
        int corrections;
        int repeats;
        // The rows show 1 for a skipped apostrophe, 2 for an extra key, 3 for a swap and 5 for a
        // substitution.
        int kind;      // of the newest correction; 0 for none
        // The position depends on the kind: the wrong key is the second one in both "hqllo" and
        // "wxord", yet the substitution is recorded at 1 and the extra key at 2.
        int position;  // its key position
        // An exact pair adds 1, so "word" typed as it is gives 4. The substitution adds 12 to its
        // four exact pairs (16), the extra key inside the word 15 to its four (19).
        int distance;
    } rows[] = {
        // w (1), then the crossed pairs (1 + 1), d (1) and the penalty 4.
        {"second and third letters swapped", "word", "wrod", 1, 0, 3, 2, 8},
        {"skipped apostrophe costs no correction", "don't", "dont", 0, 1, 1, 3, 4},
        // The repeat costs its relation to the last letter (2) and 3.
        {"repeated tap on a neighbour at the end", "word", "words", 1, 0, 2, 4, 9},
        {"substitution", "hello", "hqllo", 1, 0, 5, 1, 16},
        {"extra key inside", "word", "wxord", 1, 0, 2, 2, 19},
        {"no correction", "word", "word", 0, 0, 0, 0, 4},
    };
    // Only the row "words" has an s, so this one relation leaves the costs of the other rows
    // alone.
    Near('s', 'd');
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        S().ResetTapCandidates(true);
        const uint16_t index = Candidate(row.word);
        Type(row.typed);
        // The neighbour flag of a repeated tap comes from the keyboard, which this table has not.
        S().tapNeighbourFlags[4] = std::string(row.typed) == "words" ? 1 : 0;
        EXPECT_EQ(S().FileTapCandidate(index), 1);
        const TapCandidate* r = At(index);
        EXPECT_EQ(r->Filing(), TapCandidate::kFilingLive);
        // All typed keys are used up, also where a letter was skipped or a key had no letter of
        // its own.
        EXPECT_EQ(r->keyPos, std::string(row.typed).size());
        EXPECT_EQ(r->Corrections(), row.corrections);
        EXPECT_EQ(r->Repeats(), row.repeats);
        EXPECT_EQ(Kind(r->history[0]), row.kind);
        if (row.kind != 0) {
            EXPECT_EQ(Position(r->history[0]), row.position);
        }
        EXPECT_EQ(r->distance, row.distance);
        EXPECT_NE(r->score, 0);
    }
}

// The four exact pairs cost 4 in each row, so the substitution itself costs 12, 10 and 8: each
// further class bit on the typed x takes off 2.
TEST_F(TapAlignmentTest, AnAlternateOfAKeyboardLetterIsACheaperSubstitution) {
    const struct {
        const char* name;
        uint8_t typedClass;
        int distance;  // h (1), "llo" (3), the penalty
    } rows[] = {
        {"unrelated letter", ZVCSearchDB::kClassLetter, 16},
        {"alternate of a keyboard letter", ZVCSearchDB::kClassLetter | kAlternate, 14},
        {"keyboard letter with an alternate",
         ZVCSearchDB::kClassLetter | kAlternate | kKeyboardLetter, 12},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SetClass('x', row.typedClass);
        S().ResetTapCandidates(true);
        const uint16_t index = Candidate("hello");
        Type("hxllo");
        EXPECT_EQ(S().FileTapCandidate(index), 1);
        EXPECT_EQ(Kind(At(index)->history[0]), 5);
        EXPECT_EQ(At(index)->distance, row.distance);
    }
}

// Each row runs into one limit and expects the counters as they stood before the refused
// correction. The allowances of the last three rows lie above the counts reached, so that the
// budget is not what stops them.
TEST_F(TapAlignmentTest, TheLimitsRejectARecord) {
    const struct {
        const char* name;
        int speedClass;
        int allowance;
        const char* word;
        const char* typed;
        // In "a99d9fghij" the wrong keys are the second, third and fifth: two are counted, the
        // third is refused. The eight 9s of the next row stand four keys apart, which keeps clear
        // of that rule, and the eighth is refused after seven.
        int corrections;
        // The last row's word has sixteen apostrophes to skip: fifteen are counted and the
        // sixteenth rejects the record, though no real correction was made.
        int repeats;
    } rows[] = {
        {"corrections off (class 1)", 1, 2, "word", "wrod", 0, 0},
        {"a word starting with a digit", 3, 2, "2nd", "2md", 0, 0},
        {"over the budget", 3, 0, "word", "wrod", 0, 0},
        {"three corrections within four keys", 3, 5, "abcdefghij", "a99d9fghij", 2, 0},
        {"more than seven corrections", 3, 9, "abcdefghijklmnopqrstuvwxyzabcdef",
         "a9cde9ghi9klm9opq9stu9wxy9abc9ef", 7, 0},
        {"fifteen uncounted corrections in a row", 3, 31, "'a'b'c'd'e'f'g'h'i'j'k'l'm'n'o'p",
         "abcdefghijklmnop", 0, 15},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        S().SetTapEffortSwitches(row.speedClass);
        Allow(row.allowance);
        S().ResetTapCandidates(true);
        const uint16_t index = Candidate(row.word);
        Type(row.typed);
        EXPECT_EQ(S().FileTapCandidate(index), 0);
        const TapCandidate* r = At(index);
        EXPECT_TRUE(r->Rejected());
        EXPECT_EQ(r->Filing(), TapCandidate::kFilingRejected);
        EXPECT_EQ(r->Corrections(), row.corrections);
        EXPECT_EQ(r->Repeats(), row.repeats);
        // A rejected record is filed under the key position its alignment had reached, not under
        // the number of typed keys. It is the only record since the reset, so the head of the
        // chain must be its index.
        EXPECT_EQ(S().tapRejectedLists[r->keyPos], index);
        EXPECT_EQ(S().tapBestList.count, 0);
    }
}

TEST_F(TapAlignmentTest, ALongerCandidateThatMismatchesEarlyWaits) {
    const uint16_t index = Candidate("international");
    Type("ib");
    EXPECT_EQ(S().FileTapCandidate(index), 0);
    const TapCandidate* r = At(index);
    EXPECT_EQ(r->Filing(), TapCandidate::kFilingWaiting);
    // 1 + 13 - 2 - 1 - 1: it waits for ten typed keys.
    EXPECT_EQ(r->resumePos, 10);
    // The waiting lists are indexed by the key count to wait for, so the record is found at 10
    // although only two keys are typed.
    EXPECT_EQ(S().tapWaitingLists[10], index);
    // The mismatch of b and n is left open: no correction is charged while the record waits.
    EXPECT_EQ(r->Corrections(), 0);
}

// The filed alignment costs 1 for w, 15 for the extra x and 1 each for o, r and d, 19 in all. The
// two retreats take these amounts off again.
TEST_F(TapAlignmentTest, DeletingTheKeyOfACorrectionUndoesIt) {
    const uint16_t index = Candidate("word");
    Type("wxord");
    S().FileTapCandidate(index);
    TapCandidate* r = At(index);
    ASSERT_EQ(r->Corrections(), 1);
    ASSERT_EQ(Position(r->history[0]), 2);

    // One key less: a plain pair goes back, the correction stays.
    Type("wxor", false);
    // The retreat takes no argument and works on the current record, which a direct call has to
    // set first. The second retreat below relies on the same setting.
    S().tapCurrent = r;
    S().RetreatTapAlignment();
    EXPECT_EQ(r->keyPos, 4);
    // Four keys stand against three letters, as the x has no letter of its own.
    EXPECT_EQ(r->textPos, 3);
    EXPECT_EQ(r->Corrections(), 1);
    EXPECT_EQ(r->distance, 18);

    // Back to the key of the correction: it is undone and the record is where it was before it.
    Type("wx", false);
    S().RetreatTapAlignment();
    // The x is still typed, but its correction goes as well: the record stands after w alone, at
    // distance 1, and x is free to be aligned anew.
    EXPECT_EQ(r->Corrections(), 0);
    EXPECT_EQ(r->history[0], 0);
    EXPECT_EQ(r->keyPos, 1);
    EXPECT_EQ(r->textPos, 1);
    EXPECT_EQ(r->distance, 1);
    EXPECT_EQ(r->exactHits, 1);
}

// One record sees only the full typing, the other is filed after 3, 4, 5, 4, 5, 6 and 7 keys. Any
// cost left behind by the step back would show as a difference between them.
TEST_F(TapAlignmentTest, TypingOnAfterADeletionMatchesTypingStraightThrough) {
    const uint16_t straight = Candidate("thought");
    const uint16_t retyped = Candidate("thought");
    Type("thoight");
    S().FileTapCandidate(straight);
    Type("tho");
    S().FileTapCandidate(retyped);
    Type("thoi");
    S().FileTapCandidate(retyped);
    Type("thoig");
    S().FileTapCandidate(retyped);
    Type("thoi", false);
    S().FileTapCandidate(retyped);
    Type("thoig");
    S().FileTapCandidate(retyped);
    Type("thoigh");
    S().FileTapCandidate(retyped);
    Type("thoight");
    S().FileTapCandidate(retyped);
    const TapCandidate* a = At(straight);
    const TapCandidate* b = At(retyped);
    EXPECT_EQ(b->keyPos, a->keyPos);
    EXPECT_EQ(b->textPos, a->textPos);
    EXPECT_EQ(b->distance, a->distance);
    EXPECT_EQ(b->Corrections(), a->Corrections());
    EXPECT_EQ(b->score, a->score);
    // The typed i in place of u must have cost a correction, otherwise the comparison would never
    // have touched the undoing of one.
    EXPECT_EQ(a->Corrections(), 1);
}

TEST_F(TapAlignmentTest, ASupersededRecordIsOnNoListAndNotInTheBestList) {
    // The word is typed exactly, so nothing but the flag can keep the record off the lists.
    const uint16_t index = Candidate("word", 0, TapCandidate::kFlagSuperseded);
    Type("word");
    EXPECT_EQ(S().FileTapCandidate(index), 0);
    EXPECT_EQ(At(index)->Filing(), TapCandidate::kFilingSetAside);
    EXPECT_EQ(S().tapBestList.count, 0);
    for (int i = 0; i < ZVCSearchDB::kTapPositions; ++i) {
        // A list head of 0 is an empty chain, so the four heads joined by OR are 0 only if all
        // four are empty.
        EXPECT_EQ(S().tapCompleteLists[i] | S().tapPrefixLists[i] | S().tapWaitingLists[i] |
                      S().tapRejectedLists[i],
                  0);
    }
}

TEST_F(TapAlignmentTest, LiveRecordsGoToTheCompleteOrPrefixListAndTheBestList) {
    const uint16_t whole = Candidate("word");
    const uint16_t longer = Candidate("words");
    Type("word");
    EXPECT_EQ(S().FileTapCandidate(whole), 1);
    EXPECT_EQ(S().FileTapCandidate(longer), 1);
    EXPECT_EQ(S().tapCompleteLists[4], whole);
    EXPECT_EQ(S().tapPrefixLists[4], longer);
    ASSERT_EQ(S().tapBestList.count, 2);
    // The gap of 1 is that of "words", which has one letter more than the four typed keys.
    EXPECT_EQ(S().tapBestList.entries[1].gap, 1);

    // The pending table files the chains again for the next key.
    Type("words");
    // Pending a chain empties its list head, and the refiling then puts each record where the
    // fifth key takes it.
    S().PendTapChain(S().tapCompleteLists[4], 4, 'C');
    S().PendTapChain(S().tapPrefixLists[4], 4, 'P');
    EXPECT_EQ(S().tapCompleteLists[4], 0);
    ZVCSearchDB::ClearTapList(S().tapBestList);
    EXPECT_EQ(S().RefileTapCandidates(), 1);
    EXPECT_EQ(S().tapPendingCount, 0);
    EXPECT_EQ(S().tapCompleteLists[5], longer);
    // The corrections test lets "word" take the keys "words", but with a near relation and a
    // neighbour flag that this test does not set.
    EXPECT_EQ(At(whole)->Filing(), TapCandidate::kFilingRejected);
}

TEST_F(TapAlignmentTest, TheScoreOfAFinishedAlignment) {
    // divisor = 160 f + 320 typed + 480; complete: n = 500 d (x 10, or x 9 marked), x 15.
    const struct {
        const char* name;
        const char* text;
        const char* typed;
        int textPos;
        int distance;
        int freqClass;
        uint8_t flags;
        // The quotients are whole numbers with the remainder dropped: 20000 x 15 / 1760 gives 170.
        // The final space lowers the factor from 10 to 8 at distance 3 (500 x 3 x 8 = 12000), but
        // no longer at distance 4.
        uint16_t score;
    } rows[] = {
        {"complete", "word", "word", 4, 4, 0, 0, 20000 * 15 / 1760},
        {"marked", "word", "word", 4, 4, 0, TapCandidate::kFlagMarked, 18000 * 15 / 1760},
        {"final space", "ab ", "ab", 2, 3, 0, 0, 12000 * 15 / 1120},
        {"final space, far", "ab ", "ab", 2, 4, 0, 0, 20000 * 15 / 1120},
        // n = 500 x 2 + 5 x 2 x ((230 + 2) / 2), x 10, x 16.
        {"partial", "word", "wo", 2, 2, 0, 0, 21600 * 16 / 1120},
        // n = 500 + 5 x 3 x 116, x 10, a quarter of it.
        {"one key, class 7", "word", "x", 1, 1, 7, 0, 22400 / 4 * 16 / 1920},
        {"one key, the first letter", "word", "w", 1, 1, 0, 0, 22400 / 4 * 16 / 800},
        {"one key, another letter", "word", "x", 1, 1, 0, 0, 22400 * 16 / 800},
        {"above 0xFFFC", "abcdefghijklmnopqrstuvwxyzabcdef", "a", 1, 255, 0, 0, 0xFFFD},
        {"never 0", "word", "word", 4, 0, 0, 0, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        S().ResetTapCandidates(true);
        const uint16_t index = Candidate(row.text, row.freqClass, row.flags);
        Type(row.typed);
        TapCandidate* r = At(index);
        // The positions and the distance are set by hand, as the scoring is called without an
        // alignment before it.
        r->keyPos = uint8_t(std::string(row.typed).size());
        r->textPos = uint8_t(row.textPos);
        r->distance = uint8_t(row.distance);
        S().ScoreTapCandidate(r, true);
        EXPECT_EQ(r->score, row.score);
        EXPECT_EQ(r->Filing(), TapCandidate::kFilingLive);
    }
}

TEST_F(TapAlignmentTest, AnInvalidAlignmentWaitsOrIsRejected) {
    const uint16_t index = Candidate("word");
    Type("wo");
    TapCandidate* r = At(index);
    r->keyPos = 1;
    // With one key aligned, a resume position of 2 still lies ahead and the record waits; at 1
    // there is nothing left to wait for and it is rejected.
    r->resumePos = 2;
    EXPECT_EQ(S().ScoreTapCandidate(r, false), 0);
    EXPECT_EQ(r->Filing(), TapCandidate::kFilingWaiting);
    r->resumePos = 1;
    S().ScoreTapCandidate(r, false);
    EXPECT_EQ(r->Filing(), TapCandidate::kFilingRejected);
    EXPECT_TRUE(r->Rejected());
}

TEST_F(TapAlignmentTest, TheRecheckAlignsAFinishedCandidateAgainFromScratch) {
    const uint16_t index = Candidate("word");
    Type("wrod");
    S().FileTapCandidate(index);
    TapCandidate* r = At(index);
    ASSERT_EQ(r->distance, 8);
    // Distance 8 scores 500 x 8 x 10 x 15 / 1760 = 340 and the recheck's 10 scores 426. The
    // made-up 2000 differs from both, so the check shows that the score was replaced.
    r->score = 2000;
    EXPECT_EQ(S().RecheckTapCandidate(r), 0);
    // From scratch the alignment starts at a distance of 2: 10, both ways round.
    EXPECT_EQ(r->score, 500 * 10 * 10 * 15 / 1760);
    EXPECT_EQ(At(ZVCSearchDB::kTapForwardRecord)->distance, 10);
    EXPECT_EQ(At(ZVCSearchDB::kTapBackwardRecord)->distance, 10);
    // The backward check works on a reversed copy in a record of its own, so the candidate keeps
    // its text.
    EXPECT_EQ(Text(At(ZVCSearchDB::kTapBackwardRecord)), "drow");
    EXPECT_EQ(Text(r), "word");
    // The typed keys and the effort switches are as they were.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(S().tapTyped)), "wrod");
    EXPECT_EQ(S().tapTypedKeys[0], S().dbm->GetKeyKind('w'));
    EXPECT_TRUE(S().tapCorrectionsOn);
}

// A number typed backwards starts with a digit; the backward check must not leave the word
// without corrections.
TEST_F(TapAlignmentTest, TheBackwardCheckOfANumberKeepsTheCorrections) {
    const uint16_t index = Candidate("ab12");
    Type("ab12");
    S().FileTapCandidate(index);
    S().RecheckTapCandidate(At(index));
    EXPECT_TRUE(S().tapCorrectionsOn);
    // The mask is a static member shared by all search objects, so a value left over from the
    // backward check would outlast this search.
    EXPECT_EQ(ZVCSearchDB::tapRelationMask.load(), ZVCSearchDB::kRelationMaskFar);
}

}  // namespace
}  // namespace zorvo::test
