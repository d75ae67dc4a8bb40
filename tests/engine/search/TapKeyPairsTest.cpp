// The tap search's key pairs: how many neighbours of the typed keys a speed/accuracy class
// takes, the costs, the alternative pairs of the English tables and the copies through which
// their words enter the store.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/search/TapSearchFixture.h"

namespace zorvo::test {
namespace {

using TapKeyPair = zorvo::search::TapKeyPair;
using TapCandidate = ZVCSearchDB::TapCandidate;

// A word for every pair of letters, so that every key pair has words.
std::vector<ListWord> EveryPair() {
    // This gives 26 * 26 = 676 words, from "aae" to "zze". A key pair without words could be
    // missing for that reason alone, which would blur what the tests measure.
    std::vector<ListWord> words;
    for (char a = 'a'; a <= 'z'; ++a) {
        for (char b = 'a'; b <= 'z'; ++b) {
            words.push_back({std::string{a, b, 'e'}, 2});
        }
    }
    return words;
}

class TapKeyPairsTest : public TapSearchTest {
protected:
    // Looks a pair up by its key numbers, not its letters, and returns null when the search did
    // not build it.
    const TapKeyPair* Pair(int first, int second) const {
        for (int i = 0; i < search->tapKeyPairs.GetCount(); ++i) {
            const TapKeyPair* pair = search->tapKeyPairs[i];
            if (pair->firstKey == first && pair->secondKey == second) {
                return pair;
            }
        }
        return nullptr;
    }
    // The keys of a key's neighbour row that a pair may use: all, or the near ones.
    std::set<int> Row(int key, bool all) const {
        std::set<int> keys;
        // A row starts with the key itself, followed by the near neighbours and then the far ones.
        // neighbourCount includes the key, nearNeighbourCount does not, hence the + 1.
        const int count = all ? search->neighbourCount[key] : search->nearNeighbourCount[key] + 1;
        for (int i = 0; i < count; ++i) {
            keys.insert(search->keyNeighbours[key][i]);
        }
        return keys;
    }
};

TEST_F(TapKeyPairsTest, TheClassDecidesHowManyNeighboursEachTypedKeyTakes) {
    const struct {
        const char* name;
        int value;
        bool firstAll;
        bool secondAll;
    } rows[] = {
        {"class 1: the near neighbours of both", 100, false, false},
        {"class 2: every listed neighbour of the second", 300, false, true},
        {"class 3: every listed neighbour of both", 1000, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Begin({});
        // German keeps the alternative pairs of the English tables out, so the keys found come
        // from the neighbour rows alone.
        UseWords(EveryPair(), L"German", row.value);
        ASSERT_FALSE(HasFatalFailure());
        Type("gh");
        const int g = KeyOf('g');
        const int h = KeyOf('h');
        // Without far neighbours the near set and the full set would be the same, and the classes
        // could not be told apart.
        ASSERT_GT(S().neighbourCount[g], S().nearNeighbourCount[g] + 1) << "g has far neighbours";
        std::set<int> firsts;
        std::set<int> seconds;
        for (int i = 0; i < S().tapKeyPairs.GetCount(); ++i) {
            firsts.insert(S().tapKeyPairs[i]->firstKey);
            seconds.insert(S().tapKeyPairs[i]->secondKey);
        }
        EXPECT_EQ(firsts, Row(g, row.firstAll));
        EXPECT_EQ(seconds, Row(h, row.secondAll));
    }
}

// The weights are 1 for the typed key, 2 for a near neighbour and 7 for a far one. Both keys as
// typed cost 3 * 1 + 1 = 4, a far second key 3 * 1 + 7 = 10, a near first key 3 * 2 + 1 = 7. A
// slip on the first key therefore weighs three times as much as one on the second.
TEST_F(TapKeyPairsTest, APairCostsThreeTimesItsFirstKeyWeightPlusItsSecondKeyWeight) {
    UseWords(EveryPair(), L"German");
    ASSERT_FALSE(HasFatalFailure());
    Type("gh");
    const int g = KeyOf('g');
    const int h = KeyOf('h');
    const int nearG = S().keyNeighbours[g][1];
    const int farH = S().keyNeighbours[h][S().neighbourCount[h] - 1];
    // Near neighbours occupy positions 1 to nearNeighbourCount, so a last position beyond that is
    // a far neighbour.
    ASSERT_GT(S().neighbourCount[h] - 1, S().nearNeighbourCount[h]) << "the last is a far one";
    const struct {
        const char* name;
        int first;
        int second;
        int cost;
    } rows[] = {
        {"both keys as typed", g, h, 4},
        {"the second key's far neighbour", g, farH, 3 + 7},
        {"the first key's near neighbour", nearG, h, 3 * 2 + 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const TapKeyPair* pair = Pair(row.first, row.second);
        ASSERT_NE(pair, nullptr);
        EXPECT_EQ(pair->cost, row.cost);
        EXPECT_EQ(pair->kind, zorvo::search::kPlainPair);
    }
    // In cost order.
    for (int i = 1; i < S().tapKeyPairs.GetCount(); ++i) {
        EXPECT_LE(S().tapKeyPairs[i - 1]->cost, S().tapKeyPairs[i]->cost);
    }
}

TEST_F(TapKeyPairsTest, AnAlternativeCostsFourMoreUnlessItTakesAPlainPairOver) {
    // The list has words for both the typed pairs, "ak" and "ex", and their alternatives, "ac" and
    // "ec".
    UseWords({{"akin", 3}, {"accent", 3}, {"exam", 3}, {"echo", 3}});
    ASSERT_FALSE(HasFatalFailure());
    Type("ak");
    // "ak" lists "ac": a new record, four dearer than the plain pair.
    const TapKeyPair* plain = Pair(KeyOf('a'), KeyOf('k'));
    const TapKeyPair* alternative = Pair(KeyOf('a'), KeyOf('c'));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(alternative, nullptr);
    EXPECT_EQ(alternative->kind, zorvo::search::kSwappedLettersPair);
    EXPECT_EQ(alternative->newRecord, 1);
    EXPECT_EQ(alternative->pastLimit, 0);
    // Here that is 4 + 4 = 8.
    EXPECT_EQ(alternative->cost, plain->cost + 4);
    // The pair keeps the keys really typed, besides the ones whose words it leads to.
    EXPECT_EQ(alternative->baseFirstKey, KeyOf('a'));
    EXPECT_EQ(alternative->baseSecondKey, KeyOf('k'));

    // "ex" lists "ec", a plain pair already (c neighbours x): it turns, keeping its cost.
    S().ResetTapSearch();
    Type("ex");
    const TapKeyPair* taken = Pair(KeyOf('e'), KeyOf('c'));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->kind, zorvo::search::kSwappedLettersPair);
    EXPECT_EQ(taken->newRecord, 0);
    // As a plain pair it costs 3 * 1 + 2 = 5, a typed e and a near neighbour of x. A new record
    // would have cost 4 + 4 = 8.
    EXPECT_EQ(taken->cost, 3 + 2);
}

TEST_F(TapKeyPairsTest, ANewAlternativeIsWalkedFromTheFourthLetter) {
    UseWords({{"akin", 3}, {"accent", 3}});
    ASSERT_FALSE(HasFatalFailure());
    Type("akc");
    // Three keys are typed and "accent" is in the list, yet no copy exists until the fourth key
    // arrives.
    EXPECT_TRUE(Stored(TapCandidate::kFlagDerived).empty());
    Tap('e');
    // The copy has the typed "ak" in place of the word's own "ac", so its letters line up with the
    // keys. The results still offer the real spelling.
    EXPECT_EQ(Stored(TapCandidate::kFlagDerived), std::vector<std::string>{"akcent"});
    const std::vector<std::string> texts = Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "accent"), texts.end());
}

// The copy swaps the word's first letters for the typed ones, which can change its length:
// "accent" keeps 6 letters, "phantom" shrinks from 7 to 6 as "fantom", "night" grows from 5 to 6
// as "knight". The first word of each row starts with the typed pair, so that pair has a word of
// its own.
TEST_F(TapKeyPairsTest, AWordOfAnAlternativeEntersAsACopyStartingWithTheTypedKeys) {
    const struct {
        const char* name;
        std::vector<ListWord> words;
        const char* typed;
        const char* copy;
        const char* word;
    } rows[] = {
        {"two letters typed as two others: n letters",
         {{"akin", 3}, {"accent", 3}},
         "akce",
         "akcent",
         "accent"},
        {"two letters typed as one key: n - 1",
         {{"fan", 3}, {"phantom", 3}},
         "fant",
         "fantom",
         "phantom"},
        {"one letter typed as two keys: n + 1",
         {{"knee", 3}, {"night", 3}},
         "knig",
         "knight",
         "night"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Begin({});
        UseWords(row.words);
        ASSERT_FALSE(HasFatalFailure());
        Type(row.typed);
        EXPECT_EQ(Stored(TapCandidate::kFlagDerived), std::vector<std::string>{row.copy});
        // The delivered record was new to the list of pairs: it is superseded by its copy.
        const std::vector<std::string> superseded = Stored(TapCandidate::kFlagSuperseded);
        // Other records may be superseded as well, so the word is searched for and the list is not
        // compared as a whole.
        EXPECT_NE(std::find(superseded.begin(), superseded.end(), row.word), superseded.end());
        const std::vector<std::string> texts = Texts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), row.word), texts.end())
            << ::testing::PrintToString(texts);
    }
}

}  // namespace
}  // namespace zorvo::test
