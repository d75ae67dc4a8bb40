// The final check of a pass's list: the rivalry with the best word, the display flags and
// suggestion classes, the removals and the doubles-free reading that takes the lead.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/search/TraceListFixture.h"
#include "search/FinalCheck.h"

namespace zorvo::test {
namespace {

// The score part climbs within a band and drops just past the band's upper bound, which still
// belongs to the lower band: 50 and 100 both give 8, while 50.5 falls to 5.525 and 100.5 to about
// 3.008.
TEST(FinalCheckRivalryTest, TheScorePartFallsAtEachBandBoundary) {
    const struct {
        float o;
        float u;
    } rows[] = {
        {50.0f, 8.0f},
        // The issue gives 5.51 here; the band's own formula, 5.5 + 2.5 x 0.5 / 50, is 5.525.
        {50.5f, 5.525f},
        {100.0f, 8.0f},
        {100.5f, 3.00833f},
        {1500.0f, 2.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.o);
        EXPECT_NEAR(zorvo::search::ScoreRivalry(row.o, 0), row.u, 1e-4);
    }
    // With a second argument of 1 the 2.0 of the last row is gone, so the result ends at 0.
    EXPECT_FLOAT_EQ(zorvo::search::ScoreRivalry(1500.0f, 1.0f), 0.0f);
    // A rivalry maps to a hundred times its value, held to 1..999: 5 gives 500, 10.5 is capped and
    // 0 is raised to 1. That leaves 0 for a word without rivals.
    EXPECT_EQ(zorvo::search::AmbiguityOf(10.5f), 999);
    EXPECT_EQ(zorvo::search::AmbiguityOf(0.0f), 1);
    EXPECT_EQ(zorvo::search::AmbiguityOf(5.0f), 500);
}

TEST_F(TraceListTest, OneWordIsShownWithoutRivals) {
    list.Append(Word("cat", 5));
    EXPECT_EQ(S().CheckFinalList(list, 0), 0);
    EXPECT_EQ(list[0]->displayFlag, 1);
    EXPECT_EQ(list[0]->ambiguity, 0);
    EXPECT_EQ(list[0]->suggestionClass, 0);
}

TEST_F(TraceListTest, AnEqualRivalIsAmbiguous999InClass9) {
    list.Append(Word("cat", 100));
    list.Append(Word("cot", 100));
    S().CheckFinalList(list, 0);
    // Stops the test here if a word was dropped, since the checks below index both entries.
    ASSERT_EQ(list.GetCount(), 2);
    // o = t = 0.5: u = 8 + 5, above 10.
    EXPECT_EQ(list[1]->ambiguity, 999);
    EXPECT_EQ(list[1]->suggestionClass, 9);
    EXPECT_EQ(list[0]->ambiguity, 999);
    EXPECT_EQ(list[0]->suggestionClass, 9);
    EXPECT_EQ(list[1]->displayFlag, 1);
}

TEST_F(TraceListTest, WordsWithoutCharactersOrWithAKeyValueLeaveTheList) {
    list.Append(Word("cat", 100));
    ZVWord* empty = Word("cot", 150);
    empty->letterCount = 0;
    list.Append(empty);
    ZVWord* keyed = Word("cut", 150);
    keyed->trailingValue = 13;
    list.Append(keyed);
    list.Append(Word("cab", 900));
    // Counted right before the check, so the rise of two is exactly the two removed words going
    // back to the pool.
    const int pooled = Pool().GetPooledCount();
    S().CheckFinalList(list, 0);
    EXPECT_EQ(LettersOf(list), (std::vector<std::string>{"cat", "cab"}));
    EXPECT_EQ(Pool().GetPooledCount(), pooled + 2);
}

TEST_F(TraceListTest, TheDoublesFreeReadingOfAFrequentWordTakesTheLead) {
    ZVWord* book = Word("book", 100);
    book->hasDoubles = 1;
    book->storedClass = 7;
    book->plainScore = 1;
    list.Append(book);
    list.Append(Word("cat", 300));
    ZVWord* bok = Word("bok", 400);
    bok->storedClass = 6;
    bok->plainScore = 2;
    list.Append(bok);
    S().CheckFinalList(list, 0);
    EXPECT_EQ(LettersOf(list), (std::vector<std::string>{"bok", "book", "cat"}));
    // The two plain scores are exchanged along with the lead: bok had 2 and book 1.
    EXPECT_FLOAT_EQ(bok->plainScore, 1);
    EXPECT_FLOAT_EQ(book->plainScore, 2);
    EXPECT_EQ(bok->ambiguity, 999);
}

}  // namespace
}  // namespace zorvo::test
