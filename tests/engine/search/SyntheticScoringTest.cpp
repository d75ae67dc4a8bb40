#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/trace/AnalysisFixture.h"
#include "search/SearchDB.h"

namespace zorvo::test {
namespace {

// A word search that runs the first pass preparation on the analyzer's rows and scores the
// words it is given, each key of its letters one key position, as whole words.
class ScoringSearch : public ZVCSearchDB {
public:
    explicit ScoringSearch(ZVBackEndLinks* links) : ZVCSearchDB(links) {}

    int16_t SearchTrace(int& /*keyCode*/, WordArray& /*candidates*/) override {
        TraceSearchScope scope(*this);
        const float weights[8] = {1.1f, 1.1f, 0, 0, 0, 0, 0, 0.15f};
        std::copy(std::begin(weights), std::end(weights), passWeight);
        passWeightMode = 0;
        PrepareFirstPass(SearchProfile());
        scores.clear();
        for (const std::string& text : words) {
            scores.push_back(Score(text));
        }
        ClearRowLists(true, true);
        return 0;
    }

    // The word's score, NAN when it is rejected.
    float Score(const std::string& text) {
        const ZVDbm* dbm = GetDbm();
        ZVWord word;
        int n = 0;
        for (char c : text) {
            const int key = dbm->GetKeyKind(uint8_t(c));
            if (key == kNoKey || n >= kWalkPositions) {
                return NAN;
            }
            if (n == 0 || word.keyPath[n - 1] != key) {
                word.keyPath[n++] = uint8_t(key);
            }
        }
        word.pathLength = n;
        word.letters = ByteString(text.c_str());
        word.letterCount = word.letters.GetLength();
        word.kind = ZVWordBase::kKindDictionary;
        word.stemEnd = n - 1;
        word.suffixIndex = -1;
        budgetBase = 12;
        budgetPerDouble = 1.5f;
        unmatchedLimit = 3;
        scoredAsGiven = 1;
        return ScoreWord(&word, 1, SearchProfile()) == 1 ? word.score : NAN;
    }

    std::vector<std::string> words;
    std::vector<float> scores;
};

class SyntheticScoringTest : public AnalysisTest {
protected:
    void SetUp() override {
        AnalysisTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        scorer = std::make_unique<ScoringSearch>(&links);
        links.searchDB = scorer.get();
    }
    void TearDown() override {
        AnalysisTest::TearDown();
        links.searchDB = nullptr;
        scorer.reset();
    }

    std::unique_ptr<ScoringSearch> scorer;
};

// A trace through the key centres of the word: the word is accepted and scores better than
// words with one key moved to a neighbour (or these are rejected).
TEST_F(SyntheticScoringTest, TheTracedWordScoresBetterThanWordsOnNeighbouringKeys) {
    struct Case {
        const char* traced;
        std::vector<std::string> neighbours;
    };
    const Case cases[] = {
        {"word", {"wird", "wors", "eord"}},
        {"quick", {"quixk", "wuick", "quicj"}},
        {"dog", {"fog", "dig", "doh"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.traced);
        scorer->words = {c.traced};
        scorer->words.insert(scorer->words.end(), c.neighbours.begin(), c.neighbours.end());
        Run(SyntheticTrace::ForWord(*dbm, c.traced));
        ASSERT_EQ(scorer->scores.size(), scorer->words.size()) << "the search ran";
        const float traced = scorer->scores[0];
        ASSERT_TRUE(std::isfinite(traced)) << "the traced word is accepted";
        for (size_t i = 1; i < scorer->words.size(); ++i) {
            SCOPED_TRACE(scorer->words[i]);
            if (!std::isnan(scorer->scores[i])) {
                EXPECT_GT(scorer->scores[i], traced);
            }
        }
    }
}

// A trace that turns off its last key towards another before the finger lifts: the pen-up row
// is one the word passes without a letter. It costs the word a factor of 3,000 to 15,000 here
// (10^5 to 10^6 with the pen-up row at its full weight), and the word stays ahead of its
// neighbours.
TEST_F(SyntheticScoringTest, AHookAtThePenUpCostsTheWordLittle) {
    struct Case {
        const char* traced;
        char hookTo;
        std::vector<std::string> neighbours;
    };
    const Case cases[] = {
        {"word", 'e', {"wird", "wors", "eord"}},
        {"dog", 'y', {"fog", "dig", "doh"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.traced);
        scorer->words = {c.traced};
        scorer->words.insert(scorer->words.end(), c.neighbours.begin(), c.neighbours.end());
        Run(SyntheticTrace::ForWord(*dbm, c.traced));
        ASSERT_EQ(scorer->scores.size(), scorer->words.size()) << "the search ran";
        const float clean = scorer->scores[0];
        ASSERT_TRUE(std::isfinite(clean));
        // Half way to the other key's centre: past the last key, short of the next.
        const ZVPoint last = CentreOf(c.traced[std::string(c.traced).size() - 1]);
        const ZVPoint other = CentreOf(c.hookTo);
        SyntheticTrace hooked = SyntheticTrace::ForWord(*dbm, c.traced);
        hooked.LineTo(ZVPoint((last.x + other.x) / 2, (last.y + other.y) / 2));
        Run(hooked);
        ASSERT_EQ(scorer->scores.size(), scorer->words.size()) << "the search ran";
        const float traced = scorer->scores[0];
        ASSERT_TRUE(std::isfinite(traced)) << "the word is accepted";
        EXPECT_LT(traced, 3e4f * clean) << "clean " << clean;
        for (size_t i = 1; i < scorer->words.size(); ++i) {
            SCOPED_TRACE(scorer->words[i]);
            if (!std::isnan(scorer->scores[i])) {
                EXPECT_GT(scorer->scores[i], traced);
            }
        }
    }
}

}  // namespace
}  // namespace zorvo::test
