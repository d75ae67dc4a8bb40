// The trace search's candidate evaluation and ranked lists: the insertions and their onward
// offers, the apostrophe-free reading, the key-pair variants, the "will"/"well" rule and the
// pen-down key candidate.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/search/TraceListFixture.h"
#include "runtime/EngineServices.h"

namespace zorvo::test {
namespace {

using Scores = ScriptedSearch::Scores;

// Turns 0 to 25 into distinct words, 0 giving "wa" and 17 "wr". Distinct letters matter because
// the ranked list treats equal letters as the same word and would replace it instead of filling
// up.
std::string Name(int i) {
    return std::string("w") + char('a' + i);
}

// Checks the list sizes for a variant, fills the ranked list to its limit and then offers one word
// that ties with the last and one that beats it. Both rows run on the same search object, so the
// end of the loop has to put the state back.
TEST_F(TraceListTest, AFullRankedListRefusesAnEqualScoreAndTakesASmallerOne) {
    const struct {
        const char* name;
        int variant;
        int ranked, missed, rescored, penalty;
        bool rescoresLeaving;
    } rows[] = {{"one section", 1, 12, 8, 8, 12, true}, {"two sections", 3, 18, 12, 12, 18, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const int v = row.variant;
        EXPECT_EQ(S().ListSize(ZVCSearchDB::kRankedList, v), row.ranked);
        EXPECT_EQ(S().ListSize(ZVCSearchDB::kMissedList, v), row.missed);
        EXPECT_EQ(S().ListSize(ZVCSearchDB::kRescoredList, v), row.rescored);
        EXPECT_EQ(S().ListSize(ZVCSearchDB::kPenaltyList, v), row.penalty);
        // Rising scores 1, 2, 3 and so on put each word behind the one before, so the last place
        // ends up holding the score row.ranked: 12 for variant 1, 18 for variant 3. A null return
        // means the list kept the word.
        for (int i = 0; i < row.ranked; ++i) {
            ASSERT_EQ(S().UpdateRankedList(Word(Name(i), float(i + 1)), v), nullptr);
        }
        // A tie with the last place is not enough to get in. The refused word comes back to the
        // caller, who has to return it to the pool.
        ZVWord* equal = Word("eq", float(row.ranked));
        EXPECT_EQ(S().UpdateRankedList(equal, v), equal);
        Pool().ReturnWord(equal, false);

        ZVWord* last = Ranked()[row.ranked - 1];
        // Scripts the outcome of evaluating the word about to be pushed out. The positive first
        // number means it is kept, so in variant 1 it can go on into the rescored list.
        Scripted().script[Letters(last)] = Scores{1, float(row.ranked)};
        // Half a point below the last score: 11.5 against 12 in variant 1, 17.5 against 18 in
        // variant 3. That is still above the last but one, so the newcomer takes exactly the last
        // place.
        ZVWord* better = Word("bt", float(row.ranked) - 0.5f);
        ZVWord* back = S().UpdateRankedList(better, v);
        EXPECT_EQ(Ranked()[row.ranked - 1], better);
        EXPECT_EQ(Ranked().GetCount(), row.ranked);
        // The return value tells who owns the word pushed out. Null means the rescored list took
        // it; otherwise the caller gets it back and must return it to the pool.
        if (row.rescoresLeaving) {
            EXPECT_EQ(back, nullptr);
            ASSERT_EQ(Rescored().GetCount(), 1);
            EXPECT_EQ(Rescored()[0], last);
            EXPECT_EQ(S().rankedLeaveCount, 1);
        } else {
            EXPECT_EQ(back, last);
            EXPECT_EQ(Rescored().GetCount(), 0);
            Pool().ReturnWord(back, false);
        }
        S().ClearCandidateLists(false, 0);
        // Set back by hand so that one row's count does not run into the next.
        S().rankedLeaveCount = 0;
    }
}

// All three scores are 5, so the path score, the third argument, decides. "bb" with 1 goes ahead
// of "aa" with 2; "cc" ties with "bb" on both values and stays behind it.
TEST_F(TraceListTest, EqualScoresRankByPathScoreAndTheFirstComerStaysAhead) {
    ASSERT_EQ(S().UpdateRankedList(Word("aa", 5, 2), 1), nullptr);
    ASSERT_EQ(S().UpdateRankedList(Word("bb", 5, 1), 1), nullptr);
    ASSERT_EQ(S().UpdateRankedList(Word("cc", 5, 1), 1), nullptr);
    EXPECT_EQ(LettersOf(Ranked()), (std::vector<std::string>{"bb", "cc", "aa"}));
}

TEST_F(TraceListTest, TheSameLettersReplaceARankedWordOnlyWhenBetter) {
    ZVWord* first = Word("cat", 5);
    ASSERT_EQ(S().UpdateRankedList(first, 1), nullptr);
    ZVWord* worse = Word("cat", 6);
    // The refused newcomer is what comes back here, while in the better case below it is the
    // replaced word. Either way the caller returns exactly the word it was handed.
    EXPECT_EQ(S().UpdateRankedList(worse, 1), worse);
    Pool().ReturnWord(worse, false);
    ZVWord* better = Word("cat", 4);
    EXPECT_EQ(S().UpdateRankedList(better, 1), first);
    Pool().ReturnWord(first, false);
    ASSERT_EQ(Ranked().GetCount(), 1);
    EXPECT_EQ(Ranked()[0], better);

    // An insertion ahead of a word with the same letters takes that word out.
    ASSERT_EQ(S().UpdateRankedList(Word("dog", 9), 1), nullptr);
    // Taken before the insertion, since the new "dog" with score 3 goes in ahead of "cat" with 4
    // and shifts the old one, which is then removed and handed back.
    ZVWord* dog = Ranked()[1];
    EXPECT_EQ(S().UpdateRankedList(Word("dog", 3), 1), dog);
    Pool().ReturnWord(dog, false);
    EXPECT_EQ(LettersOf(Ranked()), (std::vector<std::string>{"dog", "cat"}));
}

TEST_F(TraceListTest, SkippedKeysGoToTheMissedListAndItsNearMissesAreRescored) {
    ZVWord* skipped = Word("sk", 1);
    // One missed key is enough to divert the word, even though the ranked list is empty and its
    // score of 1 would easily get in.
    skipped->missedKeyCount = 1;
    EXPECT_EQ(S().UpdateRankedList(skipped, 1), nullptr);
    EXPECT_EQ(Ranked().GetCount(), 0);
    ASSERT_EQ(Missed().GetCount(), 1);
    EXPECT_EQ(Missed()[0], skipped);
    S().ClearCandidateLists(false, 0);

    // Scores 1 to 8 fill the eight places of the missed list in variant 1, which makes 8 the score
    // to beat.
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(S().UpdateMissedList(Word(Name(i), float(i + 1)), 1), nullptr);
    }
    // Not below the threshold 8, but within twice it: rescored into the rescored list.
    ZVWord* near = Word("nr", 12);
    Scripted().script["nr"] = Scores{1, 12};
    EXPECT_EQ(S().UpdateMissedList(near, 1), nullptr);
    ASSERT_EQ(Rescored().GetCount(), 1);
    EXPECT_EQ(Rescored()[0], near);
    EXPECT_EQ(Scripted().calls.back().rescoring, 1);
    // 20 lies beyond twice the threshold, 16, so the word is handed back without a place in a
    // list.
    ZVWord* far = Word("fr", 20);
    EXPECT_EQ(S().UpdateMissedList(far, 1), far);
    Pool().ReturnWord(far, false);
}

// Evaluates "don't" both with and without its apostrophe. A first number of -1 in a script entry
// stands for a reading that is not kept; where both are kept, the smaller score wins.
TEST_F(TraceListTest, TheApostropheFreeReadingWinsWhenOnlyItIsKeptOrItScoresLess) {
    const struct {
        const char* name;
        Scores word;
        Scores reading;
        bool readingWins;
        int count;
    } rows[] = {
        {"only the reading kept", Scores{-1}, Scores{1, 4}, true, 2},
        {"both kept, the reading smaller", Scores{1, 5}, Scores{1, 4}, true, 2},
        {"both kept, the word smaller", Scores{1, 3}, Scores{1, 4}, false, 1},
        {"only the word kept", Scores{1, 3}, Scores{-1}, false, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Scripted().script["don't"] = row.word;
        // The trailing "~" is the script's key for the apostrophe-free reading, so the two
        // evaluations of the same word can be given different results.
        Scripted().script["don't~"] = row.reading;
        Scripted().calls.clear();
        ZVWord* word = Word("don't");
        int count = 0;
        ZVWord* kept = S().EvaluateWord(word, count, 1);
        EXPECT_EQ(count, row.count);
        // A winning reading comes back as a different word object, so the caller must go on with
        // the returned pointer and not with the one it passed in.
        EXPECT_EQ(kept == word, !row.readingWins);
        // Both readings are scored in all four rows, the apostrophe-free one first, so calls[0] is
        // the reading with the keys d, o, n, t.
        ASSERT_EQ(Scripted().calls.size(), 2u);
        const ScriptedSearch::Call& reading = Scripted().calls[0];
        EXPECT_EQ(reading.reading, 1);
        EXPECT_EQ(reading.keys, (std::vector<int>{KeyOf('d'), KeyOf('o'), KeyOf('n'), KeyOf('t')}));
        if (row.readingWins) {
            EXPECT_EQ(kept->pathLength, 4);
        }
        Pool().ReturnWord(kept, false);
    }
}

// Kind 5 puts the pair in place of the first three keys when the third equals the pair's second
// key: s-c-a-tter becomes x-a-tter. Kind 4 puts the pair in place of the first key, so c-ats
// becomes x-y-ats, one key longer.
TEST_F(TraceListTest, KeyPairVariantsApplyOnlyWhereTheirKeysFit) {
    ZVKeyPair skip;
    skip.kind = 5;
    skip.baseFirstKey = uint8_t(KeyOf('x'));
    skip.baseSecondKey = uint8_t(KeyOf('a'));
    ZVKeyPair prefix;
    prefix.kind = 4;
    prefix.baseFirstKey = uint8_t(KeyOf('x'));
    prefix.baseSecondKey = uint8_t(KeyOf('y'));
    const struct {
        const char* name;
        const ZVKeyPair* pair;
        std::string letters;
        int keyPositions;              // 0: as the letters
        std::vector<int> variantKeys;  // empty: no variant is scored
    } rows[] = {
        {"kind 5, third key is the base second key",
         &skip,
         "scatter",
         0,
         {KeyOf('x'), KeyOf('a'), KeyOf('t'), KeyOf('t'), KeyOf('e'), KeyOf('r')}},
        {"kind 5, another third key", &skip, "scooter", 0, {}},
        {"kind 4",
         &prefix,
         "cats",
         0,
         {KeyOf('x'), KeyOf('y'), KeyOf('a'), KeyOf('t'), KeyOf('s')}},
        {"kind 4, 32 key positions", &prefix, "cats", 32, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ZVWord* word = Word(row.letters, 5);
        // Only the length is overridden, to reach the limit without a long word. The kind 4
        // variant needs one position more than the word has, and at 32 it is not built.
        if (row.keyPositions > 0) {
            word->pathLength = row.keyPositions;
        }
        Scripted().script[row.letters] = Scores{1, 5};
        Scripted().calls.clear();
        S().pairVariantCount = 0;
        int count = 0;
        ZVWord* kept = S().EvaluatePairVariant(word, *row.pair, count, 1);
        if (row.variantKeys.empty()) {
            EXPECT_EQ(S().pairVariantCount, 0);
            ASSERT_EQ(Scripted().calls.size(), 1u);
            EXPECT_EQ(kept, word);
        } else {
            EXPECT_EQ(S().pairVariantCount, 1);
            // The variant is scored before the dictionary word, so its keys are in calls[0].
            // Without a variant there is a single call, for the word itself.
            ASSERT_EQ(Scripted().calls.size(), 2u);
            EXPECT_EQ(Scripted().calls[0].keys, row.variantKeys);
            // Equal scores: the dictionary word stays.
            EXPECT_EQ(kept, word);
            EXPECT_EQ(count, 1);
        }
        Pool().ReturnWord(kept, false);
    }
}

// The height of the trace decides, not the order the words came in: below the key "well" must
// lead, through the key "will" must lead. Each case is tried from both starting orders.
TEST_F(TraceListTest, WillAndWellSwapByWhereTheTraceCrossesTheLeftEdgeOfI) {
    ZVPoint topLeft;
    ZVPoint bottomRight;
    dbm->GetKeyRect(KeyOf('i'), topLeft, bottomRight, true);
    const int x0 = topLeft.x;
    const int u = GetKeyboardBounds().keyHeight8;
    const struct {
        const char* name;
        const char* first;
        bool below;
        const char* expectedFirst;
    } rows[] = {
        {"will first, crossing below i", "will", true, "well"},
        {"will first, crossing through i", "will", false, "will"},
        {"well first, crossing below i", "well", true, "well"},
        {"well first, crossing through i", "well", false, "will"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const int y = row.below ? bottomRight.y + 10 : (topLeft.y + bottomRight.y) / 2;
        // A reference to the search's own pointer, so the list made in the first row stays with
        // the search. Later rows empty and refill it.
        PointList*& points = S().HeldPointList();
        if (points == nullptr) {
            points = new PointList();
        }
        points->DeleteAll();
        // Forty points 4 units apart run to the right at a constant height. Starting 50 units
        // short of x0 - u, they pass that position between point 12 (48 units on) and point 13 (52
        // units on).
        const int start = x0 - u - 50;
        for (int i = 0; i < 40; ++i) {
            points->Append(
                new ZVFixedData(int16_t(start + 4 * i), int16_t(y), uint32_t(i), nullptr, i));
        }
        const std::string second = std::string(row.first) == "will" ? "well" : "will";
        list.Append(Word(row.first, 1));
        list.Append(Word(second, 1));
        S().ApplyWillWellRule(list);
        EXPECT_EQ(Letters(list[0]), row.expectedFirst);
        // Empties the shared list as well, since the next row expects its own first word at index
        // 0.
        GetEngineHost()->RecycleWords(&list);
    }
}

// With the list already full, the last word's record is rewritten as the pen-down key and moved to
// second place, so the list does not grow.
TEST_F(TraceListTest, ThePenDownKeyCandidateReusesTheEighthWordAsAFreshRecord) {
    GetOS()->SetSingleKeyCandidateFlag(true);
    for (int i = 0; i < ZVCSearchDB::kFinalListLimit; ++i) {
        list.Append(Word(Name(i), float(10 + i), float(20 + i)));
    }
    // The key takes its four values from the first word, each times 0.99. These two are set here
    // so that they differ from the score of 10 and the path score of 20.
    list[0]->plainScore = 30;
    list[0]->meanKeyDistance = 40;
    ZVWord* eighth = list[ZVCSearchDB::kFinalListLimit - 1];
    // Gives the record a dictionary identity first; the checks below would prove little if these
    // fields had held their fresh values from the start.
    eighth->wordId = 77;
    eighth->source = 1;
    eighth->storedClass = 5;
    eighth->kind = ZVWordBase::kKindUser;
    S().traceStartKey = uint8_t(KeyOf('h'));
    S().AddPenDownKeyCandidate(list, false);
    // Switched off before the first ASSERT, which would leave the test early and let the flag stay
    // on for later tests.
    GetOS()->SetSingleKeyCandidateFlag(false);

    ASSERT_EQ(list.GetCount(), ZVCSearchDB::kFinalListLimit);
    ZVWord* key = list[1];
    EXPECT_EQ(key, eighth);
    EXPECT_EQ(Letters(key), "h");
    EXPECT_EQ(key->letterCount, 1);
    // One letter but two path positions: the key stands as both the start and the end of the path.
    EXPECT_EQ(key->pathLength, 2);
    EXPECT_EQ(key->keyPath[0], KeyOf('h'));
    EXPECT_EQ(key->keyPath[1], KeyOf('h'));
    EXPECT_EQ(key->suggestionClass, 11);
    EXPECT_EQ(key->specialCandidate, 1);
    // 0.99 times 10 is 9.9, so the key scores better than the first word and yet stands behind it.
    EXPECT_FLOAT_EQ(key->score, 0.99f * 10);
    EXPECT_FLOAT_EQ(key->pathScore, 0.99f * 20);
    EXPECT_FLOAT_EQ(key->plainScore, 0.99f * 30);
    EXPECT_FLOAT_EQ(key->meanKeyDistance, 0.99f * 40);
    // Nothing of the word it was: learning from it changes no dictionary word.
    EXPECT_EQ(key->wordId, ZVWordBase::kWordIdUnchecked);
    EXPECT_EQ(key->source, 0);
    EXPECT_EQ(key->storedClass, 0);
    EXPECT_EQ(key->kind, 0);
    EXPECT_EQ(key->classPointer, nullptr);
    EXPECT_EQ(S().keyCandidateOffered, 1);
    // The former second word has moved down one place; the last one made room by becoming the key.
    EXPECT_EQ(Letters(list[2]), Name(1));
}

}  // namespace
}  // namespace zorvo::test
