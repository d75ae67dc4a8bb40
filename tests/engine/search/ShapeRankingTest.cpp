// The whole-path match on a trace's final list: the word whose key centres the trace follows is
// weighed best, wherever on its keys the trace was drawn, and no word is weighed twice.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/search/TracePassFixture.h"

namespace zorvo::test {
namespace {

class ShapeRankingTest : public TracePassTest {
protected:
    void TearDown() override {
        for (ZVWord* word : owned) {
            Pool().ReturnWord(word, false);
        }
        owned.clear();
        TracePassTest::TearDown();
    }

    // A finger's trace through the letters' key centres, moved by (dx, dy), a point every 5
    // units as the analyzer resamples.
    void TraceThrough(const std::string& letters, int dx, int dy) {
        std::vector<ZVPoint> points;
        for (size_t i = 0; i < letters.size(); ++i) {
            const ZVPoint to = Centre(letters[i]);
            if (points.empty()) {
                points.emplace_back(to.x + dx, to.y + dy);
                continue;
            }
            const ZVPoint from = Centre(letters[i - 1]);
            const int steps = std::max(1, int(from.DistanceFloat(to) / 5));
            for (int s = 1; s <= steps; ++s) {
                points.emplace_back(from.x + (to.x - from.x) * s / steps + dx,
                                    from.y + (to.y - from.y) * s / steps + dy);
            }
        }
        SetPoints(points);
    }

    ZVWord* Listed(const std::string& letters, float score) {
        ZVWord* word = Pool().GetWord(0);
        word->letters.Assign(letters.c_str());
        word->score = score;
        word->plainScore = 2 * score;
        owned.push_back(word);
        list.Append(word);
        return word;
    }

    std::vector<std::string> Order() const {
        std::vector<std::string> out;
        for (int i = 0; i < list.GetCount(); ++i) {
            out.emplace_back(reinterpret_cast<const char*>(list[i]->letters.GetData()),
                             size_t(list[i]->letters.GetLength()));
        }
        return out;
    }

    WordArray list;
    std::vector<ZVWord*> owned;
};

// The search scored a near twin better; the trace follows the other word's keys. Drawn on the
// keys' centres or half a key off them, the followed word comes first, and its score, the best
// match's, keeps its value while the others' only grow.
TEST_F(ShapeRankingTest, TheWordWhosePathTheTraceFollowsComesFirstAlsoHalfAKeyOff) {
    ZORVO_SKIP_WITHOUT_GENERATED_KEYBOARDS();
    ASSERT_TRUE(MakeKeyboardSearch());
    const int half = GetKeyboardBounds().keyWidth8 / 2;
    const struct {
        const char* name;
        const char* traced;
        int dx, dy;
        std::vector<const char*> listed;  // the search's order, best first
    } rows[] = {
        {"on the centres", "wax", 0, 0, {"was", "wax", "tax"}},
        {"half a key right", "wax", half, 0, {"was", "wax", "tax"}},
        {"half a key up and left", "wax", -half, -half, {"was", "tax", "wax"}},
        {"the twin traced", "was", 0, 0, {"wax", "tax", "was"}},
        {"a longer word", "quiet", half, half / 2, {"quite", "quit", "quiet"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (ZVWord* word : owned) {
            Pool().ReturnWord(word, false);
        }
        owned.clear();
        list.Clear();
        // Each row is a search of its own; the pool hands its words on to the next.
        ++search->shapeSearchCount;
        TraceThrough(row.traced, row.dx, row.dy);
        std::vector<float> before;
        for (size_t i = 0; i < row.listed.size(); ++i) {
            before.push_back(1.0f + 0.1f * float(i));
            Listed(row.listed[i], before.back());
        }
        const std::vector<std::string> listed = Order();
        const auto at = std::find(listed.begin(), listed.end(), row.traced);
        ASSERT_NE(at, listed.end());
        ZVWord* traced = owned[size_t(at - listed.begin())];
        const float tracedBefore = traced->score;
        search->ApplyShapeMatch(list, true);
        const std::vector<std::string> order = Order();
        ASSERT_EQ(order.size(), row.listed.size());
        EXPECT_EQ(order[0], row.traced) << ::testing::PrintToString(order);
        EXPECT_FLOAT_EQ(traced->score, tracedBefore);
        for (size_t i = 0; i < owned.size(); ++i) {
            EXPECT_GE(owned[i]->score, before[i]) << i;
            EXPECT_EQ(owned[i]->shapeSearch, search->shapeSearchCount) << i;
            // Both scores carry the same factor: the rescoring reads the plain one.
            EXPECT_FLOAT_EQ(owned[i]->plainScore, 2 * owned[i]->score) << i;
        }
    }
}

// A word kept from an earlier pass was weighed then: the next pass leaves its score, and the
// order without a rescoring is left to the weighed scores. The pen-down key's character keeps
// its place and its score, which stays below the best word's.
TEST_F(ShapeRankingTest, AWordIsWeighedOnceAndThePenDownCharacterKeepsItsPlace) {
    ZORVO_SKIP_WITHOUT_GENERATED_KEYBOARDS();
    ASSERT_TRUE(MakeKeyboardSearch());
    TraceThrough("wax", 0, 0);
    ZVWord* was = Listed("was", 1.0f);
    ZVWord* key = Listed("w", 0.99f);
    key->specialCandidate = 1;
    ZVWord* wax = Listed("wax", 1.5f);
    search->ApplyShapeMatch(list, true);
    EXPECT_EQ(Order(), (std::vector<std::string>{"wax", "w", "was"}));
    EXPECT_FLOAT_EQ(key->score, 0.99f);
    EXPECT_LT(key->score, wax->score);
    EXPECT_FLOAT_EQ(wax->score, 1.5f);
    const float wasWeighed = was->score;
    EXPECT_GT(wasWeighed, 1.5f);
    EXPECT_GT(was->shapeTerm, 0.0f);

    // The next pass: the list as it was rescored by context, once more through the match.
    list.Clear();
    list.Append(was);
    list.Append(wax);
    search->ApplyShapeMatch(list, false);
    EXPECT_FLOAT_EQ(was->score, wasWeighed);
    EXPECT_FLOAT_EQ(wax->score, 1.5f);
    EXPECT_EQ(Order(), (std::vector<std::string>{"was", "wax"}));
    // A later search reusing the records weighs them again.
    ++search->shapeSearchCount;
    search->ApplyShapeMatch(list, true);
    EXPECT_GT(was->score, wasWeighed);
    EXPECT_EQ(Order(), (std::vector<std::string>{"wax", "was"}));
}

// Without trace points nothing is weighed: the scores and the order stay.
TEST_F(ShapeRankingTest, WithoutATraceTheListStaysAsItIs) {
    ZORVO_SKIP_WITHOUT_GENERATED_KEYBOARDS();
    ASSERT_TRUE(MakeKeyboardSearch());
    SetPoints({});
    Listed("was", 1.0f);
    Listed("wax", 1.5f);
    search->ApplyShapeMatch(list, true);
    EXPECT_EQ(Order(), (std::vector<std::string>{"was", "wax"}));
    EXPECT_FLOAT_EQ(owned[0]->score, 1.0f);
    EXPECT_FLOAT_EQ(owned[1]->score, 1.5f);
    EXPECT_NE(owned[1]->shapeSearch, search->shapeSearchCount);
}

}  // namespace
}  // namespace zorvo::test
