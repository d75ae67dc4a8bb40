/*
 * Exercises the scoring of words and suffixes against a pen trace, first stage by stage on a
 * prepared search object and then with the complete scorers over small hand-laid rows. A test lays
 * rows, builds a candidate with MakeWord or a local suffix, loads working keys with SetWord and
 * totals with PlainAccumulators, and reads the outcome from the candidate and the search object's
 * fields. The stages share those fields, so the table loops set again what an earlier case may
 * have changed. A smaller score is a better one; AssembleScore and FinishWalk answer 1 for an
 * accepted word and -1 for a rejected one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/search/WalkFixture.h"

namespace zorvo::test {
namespace {

// Holds the one word that the tests score and the helpers that bring it and the running totals
// into a known state. The word lives as long as the test, so a field that MakeWord does not set
// keeps its value from one case to the next.
class WordScorerTest : public WalkTest {
protected:
    void SetUp() override {
        WalkTest::SetUp();
        ZVCSearchDB::searchVariant = 3;
    }
    void TearDown() override {
        // searchVariant is static and outlives the fixture object, so process-wide values are
        // reset here; otherwise a variant chosen by one test would still be in force in the next.
        ZVCSearchDB::ResetProcessWideValues();
        WalkTest::TearDown();
    }

    // A word of the given keys ("qwe") and letters (default: the keys).
    void MakeWord(const char* keys, const char* letters = nullptr, const char* marks = "") {
        const int n = int(std::strlen(keys));
        word.pathLength = n;
        // Runs over the full array, not just n entries, so a shorter word leaves no keys of a
        // longer one behind it: after "qwert", "qw" has NoKey() from position 2 on.
        for (int i = 0; i < ZVCSearchDB::kWalkPositions; ++i) {
            word.keyPath[i] = i < n ? uint8_t(Key(keys[i])) : NoKey();
            // Each digit in marks is the repeat count of the key at the same position, and
            // positions past its end get 0. For example "01" gives the second key a repeat of 1
            // and leaves the others at 0.
            word.keyRepeats[i] = i < int(std::strlen(marks)) ? uint8_t(marks[i] - '0') : 0;
        }
        word.letters = ByteString(letters != nullptr ? letters : keys);
        // Counted from the letters, not the keys, because the two can differ: "q'wer" has five
        // letters over the four keys "qwer".
        word.letterCount = word.letters.GetLength();
        word.kind = ZVWordBase::kKindDictionary;
        // With the stem ending on the last key and no suffix index, the whole word is its own
        // stem. Tests of the junction override both fields after calling MakeWord.
        word.stemEnd = n - 1;
        word.suffixIndex = -1;
        word.currentClass = 0;
        word.storedClass = 0;
    }

    // Plain accumulators of a walk that placed n key positions at key distance 20.
    void PlainAccumulators(int n) {
        // Call this before setting a special value: it also clears rescoringMode, dropCount,
        // droppedKeyCount, penaltyTotal and the key box, and puts the class weights back to 1. It
        // touches totals only, so per-position arrays such as letterWeight keep what they held.
        ZVCSearchDB& s = *search;
        s.workingKeyCount = int16_t(n);
        s.keysToMatch = int16_t(n);
        s.doubleList = ZVDoubleList();
        // The totals grow with n so that the averages do not: for three keys, 60 over 3 keys and
        // 60 over a row factor total of 3 both give 20.
        s.keyValueTotal = 20 * n;
        s.weightTotal = uint32_t(20 * n);
        s.rowFactorTotal = float(n);
        s.bendWeightedSum = 0;
        s.costWeightedSum = 0;
        s.gapDistance = 0;
        s.gapWeight = 0;
        s.meanDetour = 1;
        s.paddedDetour = 1;
        s.penaltyTotal = 0;
        s.dropCount = s.droppedKeyCount = s.coveredDropCount = 0;
        s.skippedKeyCount = s.extraRowCount = 0;
        s.walkEndPoint = 0;
        s.lastFlaggedPoint = 0;
        s.rescoringMode = 0;
        for (int i = 0; i < 4; ++i) {
            s.keyBox[i] = 0;
            s.dropEnds[i] = s.dropLengths[i] = s.dropTotals[i] = 0;
        }
        // Weights of 1 make the weighted scores equal the plain ones, so a test that raises a
        // single weight sees just that weight's effect.
        for (float& w : s.parameters.classWeights) {
            w = 1;
        }
        for (float& w : s.parameters.stepWeights) {
            w = 1;
        }
    }

    // Rows without key entries give the walk places on the trace but no key to match, which suits
    // tests that supply the totals or letter points themselves.
    void EmptyRows(int count) { LayRows(std::vector<RowSpec>(size_t(count), RowSpec(Turn))); }

    ZVWord word;
};

// This has to be a macro, because GTEST_SKIP returns from the function it stands in; inside a
// helper it would leave only the helper and the test would run on. Each TEST_F here starts with
// it, before using the search object.
#define REQUIRE_WALK()                                                  \
    if (!MakeWalk()) {                                                  \
        GTEST_SKIP() << "the generated keyboards are not in the build"; \
    }

// --- the scorer-state operations ---

TEST_F(WordScorerTest, DropsRemoveKeysAndAreRefusedPastTheirLimits) {
    REQUIRE_WALK();
    ZVCSearchDB& s = *search;
    s.secondSection = false;
    s.forwardWalk = 0;  // a reversed walk rejects with RejectWord(1)
    s.wholeWord = 1;
    struct Case {
        const char* name;
        const char* keys;
        int allowance;
        int dropsBefore;  // earlier drops at positions 0, 1, ...
        // 0 keeps the count that SetWord set; another value overwrites it just before the tested
        // call, after the earlier drops are done.
        int workingCount;
        int pos;
        int first;
        int result;
        // Kept apart from result because the return value does not tell a rejection: with 32
        // working positions DropKeys answers 1 and still clears stillMatching.
        bool rejected;
        int dropped;
    };
    const Case cases[] = {
        {"a doubled key goes with its twin", "qwwe", 2, 0, 0, 1, 0, 2, false, 2},
        {"a single key", "qwe", 2, 0, 0, 1, 0, 1, false, 1},
        {"a fifth drop is refused by the allowance", "qwertyuiop", 3, 4, 0, 9, 9, 0, true, 4},
        {"32 working positions reject but answer 1", "qwe", 3, 0, 32, 1, 0, 1, true, 0},
        {"a drop before the last one is refused", "qwerty", 3, 1, 0, 0, 0, 0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetWord(c.keys);
        s.stillMatching = 1;
        s.stopWalk = 0;
        s.dropCount = s.droppedKeyCount = 0;
        s.recoveryAllowance = int16_t(c.allowance);
        s.recoveryFirst = s.recoverySecond = -1;
        // Builds up the earlier drops, each of which must take exactly one key. Four of them pass
        // the pairs (1, 0), (2, 2), (3, 4) and (4, 6), with recoverySecond set to the drop
        // position before each call.
        for (int i = 0; i < c.dropsBefore; ++i) {
            s.recoverySecond = int16_t(i + 1);
            ASSERT_EQ(s.DropKeys(i + 1, 2 * i), 1) << Calls();
        }
        if (c.workingCount != 0) {
            s.workingKeyCount = int16_t(c.workingCount);
        }
        // Taken after the earlier drops, so an accepted case counts only the keys that its own
        // call removed: 2 for the doubled w of "qwwe", 1 for a single key.
        const int before = s.droppedKeyCount;
        s.recoverySecond = int16_t(c.pos);
        s.scorerCallCount = 0;
        EXPECT_EQ(s.DropKeys(c.pos, c.first), c.result) << Calls();
        EXPECT_EQ(s.stillMatching == 0, c.rejected) << Calls();
        if (!c.rejected) {
            EXPECT_EQ(s.droppedKeyCount - before, c.dropped);
        } else {
            // A refused drop must leave the total where the earlier drops put it, so here the
            // absolute count is compared: 4 after the refused fifth drop, not 5.
            EXPECT_EQ(s.droppedKeyCount, c.dropped);
        }
    }
}

// Dropping position 1 of "qwwer" takes both w keys and closes the gap, so "qer" remains and e
// moves from position 3 to 1. The pair is recorded as one drop of length 2, which is why dropCount
// is 1 although two keys are gone.
TEST_F(WordScorerTest, ADroppedTwinLeavesTheKeysAfterIt) {
    REQUIRE_WALK();
    ZVCSearchDB& s = *search;
    s.secondSection = false;
    s.wholeWord = 1;
    SetWord("qwwer");
    s.recoverySecond = 1;
    ASSERT_EQ(s.DropKeys(1, 0), 2);
    EXPECT_EQ(s.workingKeyCount, 3);
    EXPECT_EQ(s.letterKey[1], Key('e'));
    EXPECT_EQ(s.letterKey[2], Key('r'));
    EXPECT_EQ(s.dropLengths[0], 2);
    EXPECT_EQ(s.dropCount, 1);
}

TEST_F(WordScorerTest, RejectWordHandsThePruneLengthOnlyUnderItsVariant) {
    REQUIRE_WALK();
    ZVCSearchDB& s = *search;
    struct Case {
        const char* name;
        int variant;
        int scoredAsGiven;
        int junctionStart;
        int set;
        // Either 0 or the maxKeyPos of 3 that the loop sets. Set 0 receives the 3 only when
        // junctionStart lies beyond it, as 5 does and 2 does not, while set 1 receives it even
        // with junctionStart 2.
        int prune;
        bool extends;
    };
    const Case cases[] = {
        {"variant 1 always 0", 1, 1, 5, 0, 0, true},
        {"variant 3 past the junction", 3, 1, 5, 0, 3, true},
        {"variant 3 before the junction, set 0", 3, 1, 2, 0, 0, false},
        {"variant 3 before the junction, set 1", 3, 1, 2, 1, 3, false},
        {"not scored as given", 3, 0, 5, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVCSearchDB::searchVariant = c.variant;
        s.scoredAsGiven = uint8_t(c.scoredAsGiven);
        s.junctionStart = int16_t(c.junctionStart);
        s.maxKeyPos = 3;
        s.extendEnumeration = 0;
        // -1 is a value that no case expects, so an expected 0 proves that RejectWord wrote the
        // entry instead of leaving it alone.
        s.pruneLengths[0] = s.pruneLengths[1] = -1;
        s.limitFlag = 0;
        s.RejectWord(c.set);
        EXPECT_EQ(s.pruneLengths[c.set], c.prune);
        EXPECT_EQ(s.extendEnumeration != 0, c.extends);
        EXPECT_EQ(s.limitFlag, 1);
        EXPECT_EQ(s.stillMatching, 0);
    }
}

// --- the variant penalty ---

TEST_F(WordScorerTest, VariantPenaltyByKindAndLength) {
    REQUIRE_WALK();
    ZVCSearchDB& s = *search;
    // A budget this large keeps the cap of budget less 1 out of the way, so the table sees the
    // penalties uncut.
    s.penaltyBudget = 100;
    struct Case {
        const char* name;
        const char* keys;
        const char* letters;
        uint32_t kind;
        float penalty;
    };
    // The length counts as well as the kind: for kind 2, five letters cost 3.6 but six cost only 9
    // / 12 * 2.25 = 1.6875. Kind 3 at five letters comes to 0.8 * 2 * 2 = 3.2.
    const Case cases[] = {
        {"kind 2, five letters", "qwert", "qwert", 2, 3.6f},
        {"kind 0", "qwert", "qwert", 0, 0.0f},
        {"kind 1, apostrophe second", "qwer", "q'wer", 1, 0.0f},
        {"kind 2, six letters: no 10 / n", "qwerty", "qwerty", 2, 9.0f / 12.0f * 2.25f},
        {"kind 3", "qwert", "qwert", 3, 0.8f * 2.0f * 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeWord(c.keys, c.letters);
        word.variantKind = c.kind;
        EXPECT_NEAR(s.VariantPenalty(word), c.penalty, 1e-5);
    }
    MakeWord("qwert");
    word.variantKind = 2;
    // The same five-letter word would cost 3.6, but a budget of 3 caps it at 2, so this penalty
    // alone cannot use up the budget.
    s.penaltyBudget = 3;
    EXPECT_NEAR(s.VariantPenalty(word), 2.0f, 1e-6) << "limited to the budget less 1";
    // Set last on purpose: MakeWord does not clear noPenalty, so the flag would carry over to
    // later checks on this word.
    word.noPenalty = 1;
    EXPECT_EQ(s.VariantPenalty(word), 0.0f);
}

// --- the final assembly ---

TEST_F(WordScorerTest, SurplusRowsAndTheKeyBoxRaiseThePenalty) {
    REQUIRE_WALK();
    ZVCSearchDB& s = *search;
    s.secondSection = false;
    struct Case {
        const char* name;
        int rows;
        float penalty;
        // Low and high end on one axis, then on the other, with both ends included. {0, 9, 0, 9}
        // is thus 10 by 10, an area of 100, and over a trace area of 50 it gives the factor 2.
        int16_t box[4];
        float traceArea;
        float expected;
    };
    // A factor multiplies a penalty that is already there, as in 3 * 1.5 = 4.5. From a penalty of
    // 0 the larger factors add 0.4 times themselves: 0.4 * 2 = 0.8, and 0.4 * 100 = 40 where a
    // trace area of 0 counts as 1. A factor of 1.5 adds nothing to 0, and a key box of a single
    // point leaves the 3 unchanged.
    const Case cases[] = {
        {"4 keys over 12 rows", 12, 0, {0, 0, 0, 0}, 100, 2.4f},
        {"4 keys over 6 rows", 6, 0, {0, 0, 0, 0}, 100, 0},
        {"factor 2 from 0", 4, 0, {0, 9, 0, 9}, 50, 0.8f},
        {"factor 1.5 stays 0", 4, 0, {0, 9, 0, 9}, 100.0f / 1.5f, 0},
        {"factor 1.5 on 3", 4, 3, {0, 9, 0, 9}, 100.0f / 1.5f, 4.5f},
        {"a 1 x 1 box", 4, 3, {5, 5, 7, 7}, 0.01f, 3},
        {"a trace box of area 0", 4, 0, {0, 9, 0, 9}, 0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyRows(c.rows);
        MakeWord("qwer");
        PlainAccumulators(4);
        s.penaltyTotal = c.penalty;
        // Must follow PlainAccumulators, which clears the box. The copy takes the size of the
        // destination, so the case's array has to match it in element type and length.
        std::memcpy(s.keyBox, c.box, sizeof s.keyBox);
        s.traceBoxArea = c.traceArea;
        s.traceBoxHeight = 100;  // the area form
        ASSERT_EQ(s.AssembleScore(&word, true), 1);
        EXPECT_NEAR(word.penaltyTotal, c.expected, 1e-4);
        EXPECT_TRUE(std::isfinite(word.score));
    }
}

TEST_F(WordScorerTest, AStraightTraceGivesAFiniteScore) {
    REQUIRE_WALK();
    ZVCSearchDB& s = *search;
    s.secondSection = false;
    EmptyRows(3);
    MakeWord("qwe");
    PlainAccumulators(3);
    // A horizontal word over a horizontal trace of width 0.
    s.keyBox[0] = 12;
    // From 12 to 60 with both ends included is 49 wide and the height is 1, while the trace has no
    // extent in either direction. The factor is therefore 49 and the expected penalty 0.4 * 49 =
    // 19.6, with no division by zero on the way.
    s.keyBox[1] = 60;
    s.keyBox[2] = s.keyBox[3] = 20;
    s.traceBoxWidth = 0;
    s.traceBoxHeight = 0;
    s.traceRowGap = 0;
    s.traceBoxMidY = 20;
    s.traceBoxArea = 0;
    ASSERT_EQ(s.AssembleScore(&word, true), 1);
    EXPECT_TRUE(std::isfinite(word.score));
    EXPECT_NEAR(word.penaltyTotal, 0.4f * 49.0f, 1e-3);
}

TEST_F(WordScorerTest, AScoreTheListsCannotOrderIsARejection) {
    REQUIRE_WALK();
    ZVCSearchDB& s = *search;
    EmptyRows(3);
    for (bool single : {true, false}) {
        SCOPED_TRACE(single ? "one section" : "two sections");
        s.secondSection = !single;
        MakeWord("qwe");
        PlainAccumulators(3);
        // The weight total is 60, and 60 over a floating-point 0 is infinite, not an error, so the
        // assembly itself has to notice that the score cannot be compared.
        s.rowFactorTotal = 0;  // an infinite weight ratio
        s.stillMatching = 1;
        s.scorerCallCount = 0;
        EXPECT_EQ(s.AssembleScore(&word, single), -1);
        // The two forms reject by different routes, Reject(0) with one section and Stop with two,
        // but both must clear stillMatching. The call count is reset above so that only this
        // case's calls are listed.
        EXPECT_EQ(Calls(), single ? "Reject(0)" : "Stop");
        EXPECT_EQ(s.stillMatching, 0);
    }
}

TEST_F(WordScorerTest, FloorsAndTheDetourFactor) {
    REQUIRE_WALK();
    ZVCSearchDB& s = *search;
    s.secondSection = false;
    EmptyRows(2);
    struct Case {
        const char* name;
        const char* keys;
        float meanDetour;
        float r;
        bool onPathScore;
    };
    // The plain product is (7.5 + 40) * 7.5 = 356.25. With r = 0.77 the plain path score is about
    // 274.3 and the path score, at class weight 2, twice that. With r = 3.3 only the plain one is
    // scaled, to about 1175.6, and the path score stays at 2 * 356.25 = 712.5.
    const Case cases[] = {
        {"r 0.77 on both", "qwer", 1.2f, 0.77f, true},
        {"r 3.3 on the plain score only", "qw", 2.0f, 3.3f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = int(std::strlen(c.keys));
        MakeWord(c.keys);
        PlainAccumulators(n);
        s.keyValueTotal = 0;  // the floors
        s.weightTotal = 0;
        s.meanDetour = c.meanDetour;
        // Has to come after PlainAccumulators, which would set the weight back to 1. The value 2
        // separates the weighted path score from the plain one in the checks below.
        s.parameters.classWeights[0] = 2;
        ASSERT_EQ(s.AssembleScore(&word, true), 1);
        EXPECT_FLOAT_EQ(word.meanKeyDistance, 7.5f);
        EXPECT_FLOAT_EQ(s.weightRatio, 7.5f);
        EXPECT_FLOAT_EQ(s.totalDistanceRatio, 7.5f);
        EXPECT_FLOAT_EQ(s.costRatio, 7.5f);
        const float plain = (7.5f + 40) * 7.5f;
        EXPECT_NEAR(word.plainPathScore / plain, c.r, 1e-4);
        EXPECT_NEAR(word.pathScore / plain, c.onPathScore ? 2 * c.r : 2, 1e-4);
    }
}

TEST_F(WordScorerTest, RescoringModeClassesTheMatch) {
    REQUIRE_WALK();
    ZVCSearchDB& s = *search;
    s.secondSection = false;
    EmptyRows(3);
    MakeWord("qwe");
    PlainAccumulators(3);
    s.rescoringMode = 1;
    s.bendWeightedSum = 60;
    ASSERT_EQ(s.AssembleScore(&word, true), 1);
    // The limits below are built from a score measured in a first run, so the test holds whatever
    // the exact number is.
    const float score = word.score;
    s.parameters.rowCostLimit = score;
    // Starts above the score so that the next run has something to improve; the run must lower it
    // to the score itself.
    s.bestCost = 2 * score;
    PlainAccumulators(3);
    // PlainAccumulators clears rescoringMode and bendWeightedSum, so both are set again before
    // each run. Without that the runs would not repeat the score that the limits were taken from.
    s.rescoringMode = 1;
    s.bendWeightedSum = 60;
    ASSERT_EQ(s.AssembleScore(&word, true), 1);
    // A score exactly at the limit still gets class 2. With the limit at half the score the class
    // falls to 1, and a single drop under that same limit brings it to 0.
    EXPECT_EQ(word.matchClass, 2);
    EXPECT_FLOAT_EQ(s.bestCost, score);
    s.parameters.rowCostLimit = score / 2;
    PlainAccumulators(3);
    s.rescoringMode = 1;
    s.bendWeightedSum = 60;
    ASSERT_EQ(s.AssembleScore(&word, true), 1);
    EXPECT_EQ(word.matchClass, 1);
    PlainAccumulators(3);
    s.rescoringMode = 1;
    s.bendWeightedSum = 60;
    s.dropCount = 1;
    ASSERT_EQ(s.AssembleScore(&word, true), 1);
    EXPECT_EQ(word.matchClass, 0);
}

TEST_F(WordScorerTest, TheLetterPathAssemblyComputesThePlainScores) {
    REQUIRE_WALK();
    ZVCSearchDB& s = *search;
    s.secondSection = true;
    EmptyRows(3);
    MakeWord("qwe");
    PlainAccumulators(3);
    // No accepted score is negative, so a positive value afterwards shows that the two-section
    // assembly computed the plain score and did not pass on the old one.
    word.plainScore = -1;  // a recycled word's value
    ASSERT_EQ(s.AssembleScore(&word, false), 1);
    EXPECT_GT(word.plainScore, 0);
    EXPECT_FLOAT_EQ(word.plainScore, word.score) << "class weights of 1";
}

// --- capital marks and short words ---

TEST_F(WordScorerTest, CapitalMarkPenalties) {
    REQUIRE_WALK();
    ZVCSearchDB& s = *search;
    struct Case {
        const char* name;
        // A mark belongs to the key position whose letter point it carries: 30 is the third key,
        // d, and 50 the last, g.
        std::vector<int> marks;  // trace points
        // Stands for the mark on the first letter through markFirstLetter, so "first and one more"
        // lists just the point 30 and not 10 as well.
        bool first;
        bool strict;
        bool allCaps;
        float penalty;
    };
    // Key positions a b c d e at points 10, 20, 30, 40, 50.
    const Case cases[] = {
        {"the last letter", {50}, false, false, false, 0.5f},
        {"an inner letter", {30}, false, false, false, 0.75f},
        {"an inner letter, strict", {30}, false, true, false, 5.0f},
        {"two letters", {20, 30}, false, false, false, 1.35f},
        {"all but one letter", {20, 30, 40, 50}, false, false, false, 0.75f},
        {"first and one more", {30}, true, false, false, 0.2f},
        {"first and two more", {20, 30}, true, false, false, 1.0f},
        {"first and all the rest", {20, 30, 40, 50}, true, false, false, 0.2f},
        {"all caps", {20, 30}, false, false, true, 0.0f},
        {"the first letter only", {10}, false, false, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeWord("asdfg");
        for (int i = 0; i < 5; ++i) {
            word.letterPoints[i] = int16_t(10 * (i + 1));
        }
        s.wholeWord = 1;
        s.penaltyTotal = 0;
        s.lastDropKeyPos = -1;
        s.markCount = int16_t(c.marks.size());
        for (size_t i = 0; i < c.marks.size(); ++i) {
            s.marks[i].firstPoint = int16_t(c.marks[i]);
        }
        s.markFirstLetter = c.first ? 1 : 0;
        s.strictMarks = c.strict ? 1 : 0;
        s.markAllCaps = c.allCaps ? 1 : 0;
        for (bool single : {false, true}) {
            // ApplyCapitalMarks leaves its charge in penaltyTotal, so the total is zeroed between
            // the two runs; the one-section and the two-section form must each arrive at the same
            // charge.
            s.penaltyTotal = 0;
            s.ApplyCapitalMarks(&word, single);
            EXPECT_NEAR(s.penaltyTotal, c.penalty, 1e-6) << (single ? "one section" : "two");
        }
    }
}

TEST_F(WordScorerTest, ShortWordsWidenTheirGaps) {
    REQUIRE_WALK();
    ZVCSearchDB& s = *search;
    s.secondSection = true;
    s.unmatchedLimit = 100;
    s.penaltyBudget = 100;
    struct Case {
        const char* name;
        const char* keys;
        float factor;
    };
    const Case cases[] = {
        {"four keys", "qwer", 1.5f},
        {"three keys", "qwe", 1.75f},
        {"five keys", "qwert", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyRows(2);
        MakeWord(c.keys);
        SetWord(c.keys);
        // PlainAccumulators does not reach the per-position values, so they are cleared here for
        // the full array; otherwise a case could take in what the longer word before it left.
        for (int i = 0; i < ZVCSearchDB::kWalkPositions; ++i) {
            s.letterWeight[i] = 0;
            s.letterKeyValue[i] = 0;
            s.letterRowFactor[i] = 1;
            s.letterCost[i] = 0;
            s.letterSkipped[i] = 0;
        }
        PlainAccumulators(int(std::strlen(c.keys)));
        // Comes after PlainAccumulators, which zeroes this count. One dropped position adds a gap
        // weight of 5, widened to 7.5 for four keys and 8.75 for three, and left at 5 for five.
        s.droppedKeyCount = 1;  // one key position dropped
        s.endReached = 1;
        s.stillMatching = 1;
        s.wholeWord = 1;
        s.currentRow = 2;  // no tail rows
        s.markCount = 0;
        s.markFirstLetter = 0;
        ASSERT_EQ(s.FinishWalk(&word, false), 1) << Calls();
        EXPECT_NEAR(s.gapWeight, 5.0f * c.factor, 1e-5);
    }
}

// --- the letter walk ---

TEST_F(WordScorerTest, TailRowsRejectAtTheBudget) {
    REQUIRE_WALK();
    ZVCSearchDB& s = *search;
    s.secondSection = true;
    s.unmatchedLimit = 100;
    // The passed tail row costs its share of its weight.
    const float charged = 1.0f * zorvo::search::kPassedTurnShare;
    // The walk brings a penalty of 1 and the tail row adds the charge. A budget equal to that sum
    // rejects the word and 0.01 more lets it through, so reaching the budget already counts as
    // over it.
    for (float budget : {1.0f + charged, 1.0f + charged + 0.01f}) {
        SCOPED_TRACE(budget);
        RowSpec row(Turn);
        row.cost = 1;
        row.flags = 1;
        LayRows({RowSpec(Turn), row});
        MakeWord("qw");
        SetWord("qw");
        PlainAccumulators(2);
        s.penaltyTotal = 1;
        s.penaltyBudget = budget;
        s.endReached = 1;
        s.stillMatching = 1;
        s.wholeWord = 1;
        // Of the two rows, index 1 is still ahead of the walk, which makes it the one tail row to
        // be charged.
        s.currentRow = 1;
        s.scorerCallCount = 0;
        const int result = s.FinishWalk(&word, false);
        EXPECT_EQ(result, budget <= 1.0f + charged ? -1 : 1) << Calls();
    }
}

TEST_F(WordScorerTest, TheTracedWordScoresBetterThanItsNeighbour) {
    REQUIRE_WALK();
    ZVCSearchDB& s = *search;
    s.budgetBase = 10;
    s.budgetPerDouble = 1;
    s.unmatchedLimit = 3;
    s.scoredAsGiven = 1;
    for (float& w : s.parameters.stepWeights) {
        w = 1;
    }
    // A trace through q, w and e: each row reaches its key best and the neighbours worse.
    RowSpec down(PenDown, {KeyAt('q', 10), KeyAt('w', 60), KeyAt('a', 60)});
    RowSpec turn(Turn, {KeyAt('w', 10, 40), KeyAt('e', 60), KeyAt('s', 60)});
    RowSpec up(PenUp, {KeyAt('e', 10, 40), KeyAt('r', 60), KeyAt('d', 60), KeyAt('w', 60)});
    // Goes through pointers so that the distances land in the named rows, and does so before
    // LayRows, whose braced list copies the rows as they are at that moment.
    for (RowSpec* r : {&down, &turn, &up}) {
        for (KeyAt& k : r->keys) {
            k.distance = k.reach;
        }
    }
    LayRows({down, turn, up});
    s.traceBoxWidth = 60;
    s.traceBoxHeight = 10;
    s.traceBoxArea = 600;
    s.traceBoxMidY = 20;
    MakeWord("qwe");
    ASSERT_EQ(s.ScoreWord(&word, 1, 3), 1) << Calls() << Describe();
    // Saved because the neighbours are scored in the same word object and overwrite its score.
    const float traced = word.score;
    EXPECT_TRUE(std::isfinite(traced));
    EXPECT_GT(traced, 0);

    // A neighbour of the last key, and of the middle one.
    for (const char* other : {"qwd", "qse"}) {
        SCOPED_TRACE(other);
        MakeWord(other);
        // A neighbour may also be rejected outright, which agrees with the trace just as well;
        // only when it is accepted must its score be larger, that is worse.
        if (s.ScoreWord(&word, 1, 3) == 1) {
            EXPECT_GT(word.score, traced);
        }
    }
}

TEST_F(WordScorerTest, RowsRunningOutRejectWithThePruneLength) {
    REQUIRE_WALK();
    ZVCSearchDB& s = *search;
    EmptyRows(2);
    MakeWord("qwert");
    SetWord("qwert");
    s.endReached = 0;
    s.stillMatching = 1;
    s.scoredAsGiven = 1;
    // One position past maxKeyPos, so under variant 3 the rejection may hand on the length 2.
    // EndScoring afterwards must keep that value and not put its own in its place.
    s.junctionStart = 3;
    s.maxKeyPos = 2;
    s.scorerCallCount = 0;
    EXPECT_EQ(s.FinishWalk(&word, false), -1);
    EXPECT_EQ(Calls(), "Reject(0)");
    EXPECT_EQ(s.pruneLengths[0], 2);
    EXPECT_EQ(s.EndScoring(&word), -1);
    EXPECT_EQ(s.pruneLengths[0], 2) << "the rejection handed its own length";
}

TEST_F(WordScorerTest, AStemMeetsItsSuffixAtTheSuffixsFirstPoint) {
    REQUIRE_WALK();
    ZVCSearchDB& s = *search;
    s.secondSection = true;
    s.budgetBase = 10;
    s.unmatchedLimit = 3;
    for (float& w : s.parameters.stepWeights) {
        w = 1;
    }
    LayRows({RowSpec(PenDown, {KeyAt('q', 10)}), RowSpec(Turn, {KeyAt('w', 10)}),
             RowSpec(PenUp, {KeyAt('e', 10)})});
    s.traceBoxWidth = 60;
    s.traceBoxHeight = 10;
    s.traceBoxArea = 600;
    s.traceBoxMidY = 20;
    struct Case {
        const char* name;
        int endPoint;  // row 1's point is 5
        const char* marks;
        bool wholeWord;
    };
    // Only the first case lets the suffix take over: its end A lies at point 5, where the stem's
    // last key w matched, and w is not doubled. An end at point 4, or a repeat of 1 on w, makes
    // the scorer walk the whole word instead.
    const Case cases[] = {
        {"at the suffix's first point", 5, "", false},
        {"one point earlier", 4, "", true},
        {"a doubled stem end", 5, "01", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto suffix = std::make_unique<ZVSuffix>();
        suffix->pathLength = 1;
        suffix->keyPath[0] = uint8_t(Key('e'));
        suffix->endAValid = 1;
        suffix->endAPoint = int16_t(c.endPoint);
        suffix->endARow = 2;
        suffix->endAPointLimit = 6;
        suffix->penaltyTotal = 0.5f;
        suffix->keyValueTotal = 10;
        suffix->weightTotal = 10;
        suffix->rowFactorTotal = 1;
        s.acceptedSuffixes.Clear();
        // The list gets a plain pointer while the unique_ptr keeps ownership, so the list is
        // cleared at the end of each pass, before the suffix is destroyed.
        s.acceptedSuffixes.Append(suffix.get());
        MakeWord("qwe", nullptr, c.marks);
        word.stemEnd = 1;
        word.suffixIndex = 0;
        s.scorerCallCount = 0;
        EXPECT_EQ(s.ScoreLetterPath(&word, 0, 3), 1) << Calls() << Describe();
        EXPECT_EQ(s.wholeWord != 0, c.wholeWord);
        if (!c.wholeWord) {
            EXPECT_EQ(word.letterPoints[1], 5);
            EXPECT_EQ(s.keysToMatch, 2) << "the walk stopped after the stem";
        }
        s.acceptedSuffixes.Clear();
    }
}

TEST_F(WordScorerTest, WithASecondSectionScoreWordIsTheLetterPathScorer) {
    REQUIRE_WALK();
    ZVCSearchDB& s = *search;
    s.secondSection = true;
    s.budgetBase = 10;
    s.unmatchedLimit = 3;
    for (float& w : s.parameters.stepWeights) {
        w = 1;
    }
    LayRows({RowSpec(PenDown, {KeyAt('q', 10)}), RowSpec(Turn, {KeyAt('w', 10)}),
             RowSpec(PenUp, {KeyAt('e', 10)})});
    MakeWord("qwe");
    const int a = s.ScoreLetterPath(&word, 1, 3);
    const float score = word.score;
    MakeWord("qwe");
    // MakeWord does not reset the score, so without this the value from ScoreLetterPath would
    // still be there and the comparison below would hold even if ScoreWord wrote nothing.
    word.score = -1;
    EXPECT_EQ(s.ScoreWord(&word, 1, 3), a);
    EXPECT_EQ(word.score, score);
}

// The junction key w of "qwe", its suffix starting at e: the rows from row 1 on offer w on a row
// (row 2, point 9; row 1, point 5, as the runner-up) and on a segment (of row 3 at the case's
// point). The trace runs left to right, the way w leads to e.
TEST_F(WordScorerTest, TheJunctionRuleWeighsTheSuffixsEnds) {
    REQUIRE_WALK();
    ZVCSearchDB& s = *search;
    struct Case {
        const char* name;
        bool runnerUp;
        int segmentPoint;
        int endA;       // 0: not valid
        int endB;       // 0: not valid
        int nextReach;  // row 2's reach of e
        const char* keys;
        int kind;  // -1: the step classifies
        int row;
        bool decided;
    };
    // With both ends valid, T1 holds where the segment's point lies before end A (6 before 9, but
    // not 12) and T2 where row 2's point 9 lies before end B (11, but not 3 or 7). With end A
    // alone and a runner-up, 13 admits the row at 9, 7 only the runner-up at 5, and 3 neither,
    // which leaves the segment.
    const Case cases[] = {
        {"the row at A: the runner-up", true, 10, 9, 0, 0, "qwe", 1, 1, false},
        {"the row at A, no end B: the segment", false, 10, 9, 0, 0, "qwe", 2, 3, false},
        {"T1, T2 and T3: the segment by reach", false, 6, 9, 11, 0, "qwe", 2, 3, true},
        {"T1, T2 and T3: the row by reach", false, 6, 9, 11, 40, "qwe", 1, 2, true},
        {"only T1: the segment", false, 6, 9, 3, 0, "qwe", 2, 3, false},
        {"only T2: the row", false, 12, 9, 11, 0, "qwe", 1, 2, false},
        {"no test: the next row reaches w", false, 12, 9, 7, 0, "qwe", -1, 0, false},
        {"T4: the row", true, 10, 13, 0, 0, "qwe", 1, 2, false},
        {"T5: the runner-up", true, 10, 7, 0, 0, "qwe", 1, 1, false},
        {"neither T4 nor T5: the segment", true, 10, 3, 0, 0, "qwe", 2, 3, false},
        {"no next key: the row", true, 10, 3, 0, 0, "qw", 1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A reach of 0 stands for a row that does not offer the key, which is how the runner-up is
        // switched off without changing the number of rows.
        RowSpec row1(Turn, {KeyAt('w', c.runnerUp ? 30 : 0)});
        RowSpec row2(Turn, {KeyAt('w', 20), KeyAt('e', c.nextReach)});
        RowSpec row3(Turn, {KeyAt('w', 0, 15, c.segmentPoint)});
        LayRows({RowSpec(PenDown, {KeyAt('q', 10)}), row1, row2, row3,
                 RowSpec(PenUp, {KeyAt('e', 10)})});
        ZVSuffix suffix;
        suffix.pathLength = 1;
        suffix.keyPath[0] = uint8_t(Key('e'));
        suffix.endAValid = c.endA != 0 ? 1 : 0;
        suffix.endAPoint = int16_t(c.endA);
        suffix.endBValid = c.endB != 0 ? 1 : 0;
        suffix.endBPoint = int16_t(c.endB);
        // Points at a suffix local to this pass, so it is set back to null before the pass ends
        // and the suffix goes out of scope.
        s.walkSuffix = &suffix;
        SetWord(c.keys);
        s.rowLimit = 3;
        s.pointLimit = 15;
        s.junctionDecided = 0;
        s.presetKind = -1;
        TakeAt(1, 1);
        const bool preset = s.JunctionRule();
        EXPECT_EQ(preset, c.kind >= 0) << Describe();
        if (c.kind >= 0) {
            EXPECT_EQ(s.presetKind, c.kind);
            EXPECT_EQ(s.presetRow, c.row);
        }
        // Only the two cases in which T1, T2 and T3 hold together set this flag; there row 2's
        // reach of e settles the choice, 0 for the segment and 40 for the row.
        EXPECT_EQ(s.junctionDecided != 0, c.decided);
        s.walkSuffix = nullptr;
    }
}

TEST_F(WordScorerTest, AfterTheJunctionTheSuffixsEndIsPreset) {
    REQUIRE_WALK();
    ZVCSearchDB& s = *search;
    EmptyRows(5);
    struct Case {
        bool aValid;
        int aRow;
        bool bValid;
        int bRow;
        int kind;  // -1: none
        int row;
    };
    // The walk stands at row 2. End A is preferred as kind 1 when it is valid and ahead (row 3);
    // behind the walk (row 1) or not valid, it gives way to end B as kind 2. End B at row 2 still
    // counts, so the current row is not yet behind.
    const Case cases[] = {
        {true, 3, true, 4, 1, 3},  {true, 1, true, 4, 2, 4},    {false, 3, true, 2, 2, 2},
        {true, 1, true, 1, -1, 0}, {false, 0, false, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.aValid << c.aRow << c.bValid << c.bRow);
        ZVSuffix suffix;
        suffix.endAValid = c.aValid ? 1 : 0;
        suffix.endARow = int16_t(c.aRow);
        suffix.endBValid = c.bValid ? 1 : 0;
        suffix.endBRow = int16_t(c.bRow);
        s.walkSuffix = &suffix;
        s.currentRow = 2;
        s.presetKind = -1;
        s.postJunctionDone = 0;
        EXPECT_EQ(s.PostJunctionRule(), c.kind >= 0);
        // Set even when neither end could be preset, so the rule is not tried again on the same
        // walk; the loop clears it for each case.
        EXPECT_EQ(s.postJunctionDone, 1) << "once per walk";
        if (c.kind >= 0) {
            EXPECT_EQ(s.presetKind, c.kind);
            EXPECT_EQ(s.presetRow, c.row);
        }
        s.walkSuffix = nullptr;
    }
}

// The classifier turned the preset at key position 3 down; the key position two back matched
// with weight 40 and key distance 40.
TEST_F(WordScorerTest, AWeakPresetStepsTheWalkBack) {
    REQUIRE_WALK();
    ZVCSearchDB& s = *search;
    EmptyRows(4);
    struct Case {
        const char* name;
        int keyPos;
        int reach;
        int distance;
        int point;
        bool back;
    };
    // Against the 40 of the key two back, 10 is too little and 30 is enough, for the reach as for
    // the key distance, and one of the two falling short suffices. The step also needs key
    // position 3 and a preset point beyond the previous one: 12 lies after 9, 4 does not.
    const Case cases[] = {
        {"a weak reach", 3, 10, 30, 12, true},
        {"a near key distance", 3, 30, 10, 12, true},
        {"neither", 3, 30, 30, 12, false},
        {"too early in the word", 2, 10, 10, 12, false},
        {"a place behind the previous one", 3, 10, 10, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetWord("qwer");
        // Laid out afresh for each case because a step back overwrites the point of the key
        // before, turning points[2] from 9 into 12.
        points[0] = 1;
        points[1] = 5;
        points[2] = 9;
        s.letterWeight[c.keyPos - 2] = 40;
        s.letterKeyValue[c.keyPos - 2] = 40;
        s.currentKeyPos = int16_t(c.keyPos);
        s.currentSlot = int16_t(c.keyPos);
        s.presetReach = uint16_t(c.reach);
        s.presetDistance = uint16_t(c.distance);
        s.presetPoint = int16_t(c.point);
        s.matchKind = 1;
        s.rescoringMode = 0;
        s.StepBackFromPreset(points);
        EXPECT_EQ(s.currentKeyPos, c.back ? c.keyPos - 1 : c.keyPos);
        EXPECT_EQ(s.matchKind, c.back ? 15 : 1);
        if (c.back) {
            EXPECT_EQ(points[c.keyPos - 1], c.point) << "the junction point moved";
        }
    }
}

TEST_F(WordScorerTest, RescoringRejectsAStretchThatRunsBackwards) {
    REQUIRE_WALK();
    ZVCSearchDB& s = *search;
    s.secondSection = true;
    s.unmatchedLimit = 100;
    for (int rescoring : {0, 1}) {
        for (bool backwards : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "rescoring " << rescoring << " backwards " << backwards);
            EmptyRows(3);
            MakeWord("qwe");
            SetWord("qwe");
            PlainAccumulators(3);
            word.letterPoints[0] = 1;
            word.letterPoints[1] = backwards ? 9 : 5;
            word.letterPoints[2] = backwards ? 5 : 9;
            // Must follow PlainAccumulators, which clears it. The points 1, 9, 5 run backwards on
            // the last stretch, and only rescoring turns that into a rejection; a first scoring
            // lets the same points pass.
            s.rescoringMode = uint8_t(rescoring);
            s.penaltyBudget = 100;
            s.endReached = 1;
            s.stillMatching = 1;
            s.wholeWord = 1;
            s.currentRow = 3;
            const int result = s.FinishWalk(&word, false);
            EXPECT_EQ(result, rescoring != 0 && backwards ? -1 : 1) << Calls();
            EXPECT_EQ(s.stillMatching != 0, result == 1);
        }
    }
}

// The rows run from q to the right. A word whose keys lead the other way keeps its place when
// its lists score it again, with the fixed bend on each stretch, and pays for it in its score.
TEST_F(WordScorerTest, RescoringChargesAStretchThatLeavesItsKeysWay) {
    REQUIRE_WALK();
    ZVCSearchDB& s = *search;
    s.secondSection = true;
    s.unmatchedLimit = 100;
    struct Case {
        const char* keys;
        bool againstKeys;
    };
    float along = 0;
    // The order matters: the word that runs along the keys comes first and stores its score, which
    // the second word is then compared with.
    for (const Case& c : {Case{"qwe", false}, Case{"ewq", true}}) {
        SCOPED_TRACE(c.keys);
        EmptyRows(5);
        MakeWord(c.keys);
        SetWord(c.keys);
        PlainAccumulators(3);
        for (int k = 0; k < 3; ++k) {
            // Points 1, 9 and 17 move forward along the trace for both words, so the backwards
            // test does not apply and only the direction of the keys differs.
            word.letterPoints[k] = int16_t(1 + 8 * k);
            s.letterWeight[k] = 20;
        }
        s.rescoringMode = 1;
        s.penaltyBudget = 100;
        s.endReached = 1;
        s.stillMatching = 1;
        s.wholeWord = 1;
        s.currentRow = 5;
        ASSERT_EQ(s.FinishWalk(&word, false), 1) << Calls();
        // Starts at 1 because a bend belongs to the stretch that leads up to a key, and three keys
        // make two stretches.
        for (int k = 1; k < 3; ++k) {
            if (c.againstKeys) {
                EXPECT_FLOAT_EQ(s.letterBend[k], zorvo::search::kUnheldSegmentBend) << k;
            } else {
                EXPECT_LT(s.letterBend[k], zorvo::search::kUnheldSegmentBend) << k;
            }
        }
        if (c.againstKeys) {
            EXPECT_GT(word.score, along) << "the way the keys lead scores better";
        } else {
            along = word.score;
        }
    }
}

// A one-section stem "qw" with the suffix "er" (stored from its first key on).
TEST_F(WordScorerTest, TheSuffixsJunctionTestAndItsKeysTakeOverTheStemsEnd) {
    REQUIRE_WALK();
    ZVCSearchDB& s = *search;
    s.secondSection = false;
    s.budgetBase = 10;
    s.unmatchedLimit = 3;
    EmptyRows(0);
    struct Case {
        const char* name;
        int testValue;
        char lastKey;
        int reduction;
        const char* suffixKeys;
        bool wholeWord;
        const char* keys;  // the working keys after the set-up
        int keysToMatch;
    };
    // Where the test takes over keys, the suffix's keys follow the stem last one first, so "er"
    // turns "qw" into "qwre". A reduction of 1 first takes w off the stem, giving "qre". With "ew"
    // the result is "qwwe", whose second w repeats the stem's end and raises the keys to match
    // from 2 to 3.
    const Case cases[] = {
        {"no test", 0, 'q', 0, "er", false, "qwer", 2},
        {"the last key is the junction's first", 1, 'q', 0, "er", true, "qwer", 4},
        {"the last key is the junction's own", 1, 'w', 0, "er", false, "qwre", 2},
        {"a key reduction", 1, 't', 1, "er", false, "qre", 2},
        {"the taken-over key repeats the stem's end", 1, 't', 0, "ew", false, "qwwe", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVSuffix suffix;
        suffix.pathLength = int(std::strlen(c.suffixKeys));
        for (int i = 0; i < suffix.pathLength; ++i) {
            suffix.keyPath[i] = uint8_t(Key(c.suffixKeys[i]));
        }
        suffix.endAValid = 1;
        suffix.junctionTestValue = int16_t(c.testValue);
        suffix.lastKey = uint8_t(Key(c.lastKey));
        suffix.keyReduction = int16_t(c.reduction);
        s.acceptedSuffixes.Clear();
        s.acceptedSuffixes.Append(&suffix);
        MakeWord("qwer");
        word.stemEnd = 1;
        word.suffixIndex = 0;
        // The result is not looked at because no rows are laid; the test reads only the working
        // keys and counts that the set-up leaves behind.
        s.ScoreWord(&word, 0, 3);
        EXPECT_EQ(s.wholeWord != 0, c.wholeWord);
        if (!c.wholeWord) {
            std::string keys;
            for (int i = 0; i < s.workingKeyCount; ++i) {
                // Turns key numbers back into letters for a readable comparison; a key outside
                // "qwert" stays '?' and makes the strings differ.
                char name = '?';
                for (char k : std::string("qwert")) {
                    if (s.letterKey[i] == Key(k)) {
                        name = k;
                    }
                }
                keys += name;
            }
            EXPECT_EQ(keys, c.keys);
            EXPECT_EQ(s.keysToMatch, c.keysToMatch);
            EXPECT_EQ(s.junctionNoTest, c.testValue == 0 ? 1 : 0);
        }
        s.acceptedSuffixes.Clear();
    }
}

// --- the suffix scorer ---

TEST_F(WordScorerTest, AOneKeySuffixIsASingleKeyOfClassTwo) {
    REQUIRE_WALK();
    ZVCSearchDB& s = *search;
    s.forwardWalk = 0;
    s.suffixBudget = 10;
    s.parameters.pathCostLimit = 1e9f;
    s.parameters.rowSpanMode = 3;
    for (float& w : s.parameters.stepWeights) {
        w = 1;
    }
    LayRows({RowSpec(PenUp, {KeyAt('e', 10)}), RowSpec(PenDown, {KeyAt('w', 10)})});
    ZVSuffix suffix;
    suffix.pathLength = 1;
    suffix.keyPath[0] = uint8_t(Key('e'));
    suffix.letters = ByteString("e");
    suffix.letterCount = 1;
    ASSERT_NE(s.ScoreSuffix(&suffix, 3), 0) << Calls() << Describe();
    EXPECT_EQ(suffix.singleKey, 1);
    EXPECT_EQ(suffix.suffixClass, 2);
    EXPECT_EQ(suffix.endKind, 1) << "matched on a row: end A only";
    EXPECT_EQ(suffix.endAValid, 1);
    EXPECT_GT(suffix.score, 0);

    // No characters: the final limit test passes it whatever its score.
    s.parameters.pathCostLimit = 0;
    ZVSuffix empty;
    empty.pathLength = 1;
    empty.keyPath[0] = uint8_t(Key('e'));
    empty.letterCount = 0;
    EXPECT_NE(s.ScoreSuffix(&empty, 3), 0);
    suffix.pathLength = 1;
    suffix.keyPath[0] = uint8_t(Key('e'));
    EXPECT_EQ(s.ScoreSuffix(&suffix, 3), 0) << "over the path cost limit";
}

// A one-key entry on a row: its mean detours are 1.25, and its score is the product of the
// distance and path terms over a million, so doubling the path term doubles the score.
TEST_F(WordScorerTest, ASuffixScoreIsItsTwoTermsWithTheSingleKeyDetour) {
    REQUIRE_WALK();
    ZVCSearchDB& s = *search;
    s.forwardWalk = 0;
    s.suffixBudget = 10;
    s.parameters.pathCostLimit = 1e9f;
    s.parameters.rowSpanMode = 3;
    for (float& w : s.parameters.stepWeights) {
        w = 1;
    }
    LayRows({RowSpec(PenUp, {KeyAt('e', 10)}), RowSpec(PenDown, {KeyAt('w', 10)})});
    auto score = [&](ZVSuffix& suffix) {
        suffix.pathLength = 1;
        suffix.keyPath[0] = uint8_t(Key('e'));
        suffix.letters = ByteString("e");
        suffix.letterCount = 1;
        suffix.currentClass = 0;
        return s.ScoreSuffix(&suffix, 3);
    };
    ZVSuffix once;
    ASSERT_NE(score(once), 0) << Calls() << Describe();
    ASSERT_EQ(once.endKind, 1);
    // The formula below has no terms for skipped keys, dropped keys or extra rows, so the
    // comparison makes sense only while all three are 0.
    ASSERT_EQ(once.skippedKeyCount + once.droppedKeyCount + once.extraRowCount, 0);
    // The end values in the search object belong to the latest scoring, so they are read before
    // the second suffix is scored. Index 0 is end A, the only end of this entry.
    const float be = once.endBendSum[0] + float(s.endWeight[0]) * s.endBend[0];
    const float fe = once.rowFactorTotal + s.endRowFactor[0];
    // With one key the total key distance is also the mean, so 40 is added to it directly in both
    // terms.
    const float m = float(once.keyValueTotal + s.endKeyDistance[0]);
    const float ratio = once.costWeightedSum > 0 ? (once.costWeightedSum + be) / fe : be / fe;
    const float detour = 1.25f;
    const float distance = be / fe * (m + 40) * detour;
    const float path = ratio * detour * (once.endCost[0] + 1) * (m + 40);
    // Compared as quotients against 1, so the tolerance is relative and does not depend on how
    // large the scores are.
    EXPECT_NEAR(once.pathScore / path, 1.0f, 1e-4f);
    EXPECT_NEAR(once.score / (distance * path / 1e6f), 1.0f, 1e-4f);

    // The class weight of a two-section database multiplies the path term.
    s.parameters.stepWeights[7] = 2;
    ZVSuffix twice;
    ASSERT_NE(score(twice), 0) << Calls() << Describe();
    EXPECT_FLOAT_EQ(twice.pathScore, 2 * once.pathScore);
    EXPECT_FLOAT_EQ(twice.score, 2 * once.score);
}

// Needs no fixture or walk, since the choice depends only on its arguments. Usability comes before
// score: with end B not usable, A is chosen at 5 although B's score is 1.
TEST(SuffixEndTest, TheUsableEndWithTheSmallerScoreIsChosenAndATieTakesA) {
    const struct {
        const char* name;
        bool a;
        bool b;
        float aScore;
        float bScore;
        int chosen;
        int kind;
    } rows[] = {
        {"end A only", true, false, 5, 1, 0, 1},     {"end B only", false, true, 1, 5, 1, 9},
        {"both, B smaller", true, true, 5, 4, 1, 4}, {"both, A smaller", true, true, 4, 5, 0, 4},
        {"both, a tie", true, true, 5, 5, 0, 4},     {"neither", false, false, 1, 1, -1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // 77 is a kind that no row expects, so the 0 for "neither" shows that the kind is written
        // even when no end is chosen.
        int16_t kind = 77;
        EXPECT_EQ(ZVCSearchDB::ChooseSuffixEnd(row.a, row.b, row.aScore, row.bScore, &kind),
                  row.chosen);
        EXPECT_EQ(kind, row.kind);
    }
}

}  // namespace
}  // namespace zorvo::test
