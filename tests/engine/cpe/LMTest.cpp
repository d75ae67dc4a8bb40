// The language model: its hash table and growth, the interpolated probability, training,
// forgetting a word, and random additions checked against a plain counting model.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "cpe/LM.h"
#include "engine/cpe/CpeFakes.h"

using CPE::LM;

namespace {

// Marks a history position with no word. The expected maps below write it as 1, so {1, 1, 10,
// true} is the dynamic unigram of 10 and {1, 10, 11, true} the dynamic bigram 10, 11.
constexpr uint32_t kNone = CPE::kMissingWordId;

float ClassOf(uint32_t id) {
    return CPE::ClassProbability(id % 8);  // TableLookup's class
}

// Ids that differ just in their lowest byte share a home slot: 0 to 255 land on 15623 in a table
// of 16384, and 258 and 511, which both have 1 above that byte, land on 6624. The slots are pinned
// as numbers, so a changed hash fails here even while lookups still work.
TEST(LMTest, HomeSlotsDependOnTheIdAboveItsLowestByte) {
    for (uint32_t id = 0; id < 256; ++id) {
        ASSERT_EQ(LM::HomeSlot(id, 16384), 15623) << id;
        ASSERT_EQ(LM::HomeSlot(id, 65536), 48391) << id;
    }
    EXPECT_EQ(LM::HomeSlot(258, 16384), 6624);
    EXPECT_EQ(LM::HomeSlot(258, 65536), 23008);
    for (uint32_t n : {16u, 16384u, 65536u}) {
        EXPECT_EQ(LM::HomeSlot(258, n), LM::HomeSlot(511, n)) << n;
    }
}

// Both ids have home slot 6624. The first one entered takes it and the second moves on to 6625.
// Their different counts, 1 and 2, show that a lookup compares the id and does not accept whatever
// sits in the home slot.
TEST(LMTest, CollidingIdsAreBothFound) {
    LM model(nullptr, 16384);
    model.AddNgram(kNone, kNone, 258, true, 1);
    model.AddNgram(kNone, kNone, 511, true, 2);
    uint16_t a = 0;
    uint16_t b = 0;
    ASSERT_TRUE(model.FindWord(258, &a));
    ASSERT_TRUE(model.FindWord(511, &b));
    EXPECT_EQ(a, 6624);
    EXPECT_EQ(b, 6625);
    EXPECT_EQ(model.GetCount(kNone, kNone, 258, true), 1u);
    EXPECT_EQ(model.GetCount(kNone, kNone, 511, true), 2u);
}

// Three quarters of 16384, 32768 and 65536 slots are 12288, 24576 and 49152 words. Reaching such a
// limit changes nothing; the next new word makes the table double. At 65536 slots, as many as a
// uint16_t slot number can tell apart, the next new word is refused with 0 instead.
TEST(LMTest, TableGrowsAtThreeQuartersAndRefusesWhenFull) {
    LM model(nullptr, 16384);
    uint32_t entered = 0;
    // The ids run 4, 7, 10 and so on, so no word repeats and each call needs a new slot. The
    // counter lives outside the lambda and carries on from one call to the next. A failing ASSERT
    // leaves the lambda, not the test.
    auto enter = [&](uint32_t count) {
        for (uint32_t i = 0; i < count; ++i, ++entered) {
            ASSERT_NE(model.AddNgram(kNone, kNone, 4 + entered * 3, true, 1), 0) << entered;
        }
    };
    enter(12288);
    EXPECT_EQ(model.GetSlotCount(), 16384u);
    enter(1);  // the 12289th
    EXPECT_EQ(model.GetSlotCount(), 32768u);
    EXPECT_TRUE(model.FindWord(4, nullptr));  // entered before the growth
    enter(24576 - 12289);
    EXPECT_EQ(model.GetSlotCount(), 32768u);
    enter(1);  // the 24577th
    EXPECT_EQ(model.GetSlotCount(), 65536u);
    enter(49152 - 24577);
    EXPECT_EQ(model.GetGrowthCount(), 2);
    EXPECT_EQ(model.AddNgram(kNone, kNone, 4 + entered * 3, true, 1), 0);  // the 49153rd
    // A sample of one word in 997 shows that words survive both growths and the refused addition.
    for (uint32_t i = 0; i < entered; i += 997) {
        EXPECT_TRUE(model.FindWord(4 + i * 3, nullptr)) << i;
    }
    EXPECT_EQ(model.GetUsedCount(), 49152);
}

TEST(LMTest, ProbabilityLevels) {
    zorvo::test::TableLookup lookup;
    {
        LM model(&lookup, 16384);
        // Nothing is counted yet, so the full weight of 1 reaches the class level.
        EXPECT_FLOAT_EQ(model.GetProbability(kNone, 2, 15), 1.868841e-03f);      // class 7
        EXPECT_FLOAT_EQ(model.GetProbability(kNone, kNone, 16), 9.303107e-08f);  // class 0
        EXPECT_EQ(model.GetProbability(5, 6, 0), 0.0f);
        EXPECT_EQ(model.GetProbability(5, 6, 1), 0.0f);
    }
    {
        LM model(&lookup, 16384);
        // AddNgram counts the bigram level alone, not the unigram of 11 as well. One count of 1 in
        // a total of 1 gives 0.5 and leaves weight 0.5; the static and unigram levels are empty
        // and pass that on whole to the class level.
        model.AddNgram(kNone, 10, 11, true, 1);
        EXPECT_FLOAT_EQ(model.GetProbability(kNone, 10, 11), 0.5f + 0.5f * ClassOf(11));
    }
    {
        LM model(nullptr, 16384);  // no lookup: no class level
        EXPECT_EQ(model.GetProbability(kNone, 2, 15), 0.0f);
    }
}

TEST(LMTest, UnigramCountsSaturateWhileTheTotalGrows) {
    LM model(nullptr, 16);
    model.AddNgram(kNone, kNone, 9, true, 65530);
    // 65530 + 10 passes the 16-bit limit: the word's count stops at 65535, but the context's total
    // goes on to 65540.
    model.AddNgram(kNone, kNone, 9, true, 10);
    EXPECT_EQ(model.GetCount(kNone, kNone, 9, true), 65535u);
    EXPECT_EQ(model.GetTotal(kNone, kNone, true), 65540u);
    // (a, 1, w) is w's unigram; a is entered too.
    model.AddNgram(5, kNone, 12, true, 1);
    EXPECT_EQ(model.GetCount(kNone, kNone, 12, true), 1u);
    EXPECT_TRUE(model.FindWord(5, nullptr));
}

// Every n-gram of a model, as (w1, w2, w3, kind) -> count, without zero counts.
struct Collector : CPE::INgramHandler {
    std::map<std::tuple<uint32_t, uint32_t, uint32_t, bool>, int> seen;
    void HandleNgram(uint32_t w1, uint32_t w2, uint32_t w3, int count, bool dynamic) override {
        // Static entries without a history are left out too, so the expected rows need not list
        // them.
        if (count != 0 && !(w1 == 1 && w2 == 1 && !dynamic)) {
            seen[{w1, w2, w3, dynamic}] = count;
        }
    }
};

TEST(LMTest, TrainingCountsEveryLevel) {
    using Ngrams = std::map<std::tuple<uint32_t, uint32_t, uint32_t, bool>, int>;
    // In the first row, 2 opens the text and gets no count, but 10 is counted after it and 11
    // after both. In the second, 3 gets no count, yet (3, 11) and (10, 3, 11) do. In the third, 2
    // is no longer first and is counted with its history 10, while 0 serves as history only.
    const struct {
        const char* name;
        std::vector<uint32_t> context;
        Ngrams expected;
    } rows[] = {
        {"a text start serves as history",
         {2, 10, 11},
         {{{1, 1, 10, true}, 1},
          {{1, 1, 11, true}, 1},
          {{1, 2, 10, true}, 1},
          {{1, 10, 11, true}, 1},
          {{2, 10, 11, true}, 1}}},
        {"a number is history only",
         {10, 3, 11},
         {{{1, 1, 10, true}, 1},
          {{1, 1, 11, true}, 1},
          {{1, 3, 11, true}, 1},
          {{10, 3, 11, true}, 1}}},
        {"a sentence mark further on counts like a word",
         {10, 2, 0, 11},
         {{{1, 1, 10, true}, 1},
          {{1, 1, 2, true}, 1},
          {{1, 10, 2, true}, 1},
          {{1, 1, 11, true}, 1},
          {{1, 0, 11, true}, 1},
          {{2, 0, 11, true}, 1}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LM model(nullptr, 64);
        model.TrainOnContext(row.context);
        Collector collector;
        model.ForEachNgram(collector);
        EXPECT_EQ(collector.seen, row.expected);
    }
}

TEST(LMTest, InvalidatedWordIsForgottenButStaysInOtherWordsCounts) {
    zorvo::test::TableLookup lookup;
    LM model(&lookup, 64);
    model.TrainOnContext({10, 20, 30});
    // The node of 10 now holds 20 once, from training, and 30 three times, a total of 4.
    model.AddNgram(kNone, 10, 30, true, 3);
    model.InvalidateWord(20);

    EXPECT_FALSE(model.FindWord(20, nullptr));
    std::vector<uint32_t> successors;
    EXPECT_EQ(model.GetSuccessors(kNone, 10, successors, 8), 1);
    EXPECT_EQ(successors, std::vector<uint32_t>{30});
    EXPECT_EQ(model.GetSuccessors(kNone, 20, successors, 8), 0);
    // Neither 20 nor 2 has successors now, so both sides fall back to the same unigram and class
    // levels.
    EXPECT_FLOAT_EQ(model.GetProbability(kNone, 20, 30), model.GetProbability(kNone, 2, 30));
    // The bigram level gives 20 nothing, but its old count still takes its share in the node of
    // 10, so that node's weight is unchanged. With its unigram gone too, 20 is left with the class
    // level times both weights.
    EXPECT_FLOAT_EQ(
        model.GetProbability(kNone, 10, 20),
        ClassOf(20) * model.GetBackoffWeight(kNone, 10, true) * model.GetUnigramWeight());

    Collector collector;
    model.ForEachNgram(collector);
    // What hung on 20 itself goes: its unigram and the bigram it led. What other words recorded
    // stays, including the context (10, 20), which outlives its second word.
    EXPECT_EQ(collector.seen.count({1, 1, 20, true}), 0u);
    EXPECT_EQ(collector.seen.count({1, 20, 30, true}), 0u);
    EXPECT_EQ(collector.seen.count({1, 10, 20, true}), 1u);
    EXPECT_EQ(collector.seen.count({10, 20, 30, true}), 1u);

    // Entered again, the word takes a new slot with fresh counts.
    model.IncrementNgram(kNone, kNone, 20, true);
    EXPECT_TRUE(model.FindWord(20, nullptr));
    EXPECT_EQ(model.GetCount(kNone, kNone, 20, true), 1u);
}

TEST(LMTest, SuccessorsNeedOneRealHistoryWord) {
    LM model(nullptr, 64);
    model.AddNgram(kNone, 7, 8, true, 2);
    model.AddNgram(kNone, 7, 9, false, 5);
    model.AddNgram(kNone, 7, 10, true, 1);
    std::vector<uint32_t> list;
    // A two-word history, no history and an unknown word all give an empty answer, not an error.
    EXPECT_EQ(model.GetSuccessors(5, 7, list, 8), 0);
    EXPECT_EQ(model.GetSuccessors(kNone, 1, list, 8), 0);
    EXPECT_EQ(model.GetSuccessors(kNone, 99, list, 8), 0);
    // Of three dynamic counts, 8 has two and scores (4/3)/3, about 0.44; 10 has one and scores
    // 0.5/3, about 0.17. That leaves a weight of about 0.39 for the static level, so 9 cannot
    // overtake 8 however large its static share is.
    ASSERT_EQ(model.GetSuccessors(kNone, 7, list, 8), 3);
    // The static count scores behind the dynamic weight: 9 comes between 8 and 10.
    EXPECT_EQ(list, (std::vector<uint32_t>{8, 9, 10}));
}

// A plain counting model with the same arithmetic, computed from scratch.
class NaiveModel {
public:
    using Key = std::tuple<uint32_t, uint32_t, bool>;  // context (h2, h1), kind
    // An n-gram goes to its own level alone; shorter ones are not counted along with it. A first
    // word without a second is ignored, and a static n-gram without a second word is dropped.
    void Add(uint32_t w1, uint32_t w2, uint32_t w3, bool dynamic, uint16_t count) {
        if (w1 != kNone && w2 != kNone) {
            Count({w1, w2, dynamic}, w3, count);
        } else if (w2 != kNone) {
            Count({kNone, w2, dynamic}, w3, count);
        } else if (dynamic) {
            Count({kNone, kNone, true}, w3, count);
        }
    }
    float Level(uint32_t h2, uint32_t h1, uint32_t w, bool dynamic) const {
        auto found = items.find({h2, h1, dynamic});
        if (found == items.end() || found->second.count(w) == 0) {
            return 0.0f;
        }
        // Reading the total with at() cannot throw here, since Count fills items and totals for
        // the same keys.
        return CPE::DiscountedCount(found->second.at(w)) / float(totals.at({h2, h1, dynamic}));
    }
    // The share of probability this context passes down to the next level. An unseen context
    // passes on everything. The sum runs in double because a context can hold hundreds of words,
    // and float rounding would add up.
    float Weight(uint32_t h2, uint32_t h1, bool dynamic) const {
        auto found = items.find({h2, h1, dynamic});
        if (found == items.end()) {
            return 1.0f;
        }
        double sum = 0;
        for (const auto& [w, c] : found->second) {
            sum += CPE::DiscountedCount(c) / float(totals.at({h2, h1, dynamic}));
        }
        return float(1.0 - sum);
    }
    uint32_t Total(uint32_t h2, uint32_t h1, bool dynamic) const {
        auto found = totals.find({h2, h1, dynamic});
        return found == totals.end() ? 0 : found->second;
    }
    uint32_t CountOf(uint32_t h2, uint32_t h1, uint32_t w, bool dynamic) const {
        auto found = items.find({h2, h1, dynamic});
        return found == items.end() || found->second.count(w) == 0 ? 0 : found->second.at(w);
    }
    // Walks from the most specific level to the least: dynamic trigram, dynamic bigram, static
    // bigram, dynamic unigram, class. Each level adds its share times the weight left by those
    // before it, so a weight must be multiplied in after its own level is added.
    double Probability(uint32_t h2, uint32_t h1, uint32_t w) const {
        double sum = 0;
        double weight = 1;
        if (h2 != kNone) {
            sum = Level(h2, h1, w, true);
            weight = Weight(h2, h1, true);
        }
        if (h1 != kNone) {
            sum += weight * Level(kNone, h1, w, true);
            weight *= Weight(kNone, h1, true);
            sum += weight * Level(kNone, h1, w, false);
            weight *= Weight(kNone, h1, false);
        }
        sum += weight * Level(kNone, kNone, w, true);
        weight *= Weight(kNone, kNone, true);
        return sum + weight * ClassOf(w);
    }
    std::map<Key, std::map<uint32_t, uint32_t>> items;  // saturated counts
    std::map<Key, uint32_t> totals;

private:
    void Count(const Key& key, uint32_t w, uint16_t count) {
        // Without this return, a zero count would create a context with total 0, and Level and
        // Weight would divide by it.
        if (count == 0) {
            return;
        }
        uint32_t& c = items[key][w];
        // The count is capped but the total below takes the full addition, as in the model, so the
        // mass lost to the cap moves to the back-off weight.
        c = std::min<uint32_t>(c + count, 65535);
        totals[key] += count;
    }
};

TEST(LMTest, RandomAdditionsAgreeWithANaiveCounter) {
    zorvo::test::TableLookup lookup;
    LM model(&lookup, 1024);
    NaiveModel naive;
    uint32_t seed = 2024;
    auto next = [&](uint32_t range) {
        // The fixed seed makes each run the same. The low bits of such a generator repeat after
        // short periods, so the draw uses the bits above the lowest eight.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    for (int i = 0; i < 40000; ++i) {
        bool dynamic = next(3) != 0;
        // One draw in ten adds up to 20000, so that some counts reach the 65535 cap.
        uint16_t count = uint16_t(next(10) == 0 ? 1 + next(20000) : 1 + next(4));
        uint32_t w3 = 4 + next(450);  // enough successors for large nodes that merge
        // 0 to 4 makes a bigram, 5 to 7 a trigram, and 8 or 9 a unigram.
        uint32_t kind = next(10);
        uint32_t w1 = kNone;
        uint32_t w2 = kNone;
        if (kind < 5) {
            w2 = next(2) == 0 ? 10 : 4 + next(40);
            if (!dynamic && w2 == 10) {
                w2 = 11;  // context 10 stays dynamic: its best list is then the true best
            }
        } else if (kind < 8) {
            w1 = next(2) == 0 ? 10 : 4 + next(8);
            w2 = 4 + next(300);  // enough children for a large node
            dynamic = true;      // static trigrams are not asked for
        }
        model.AddNgram(w1, w2, w3, dynamic, count);
        naive.Add(w1, w2, w3, dynamic, count);
    }
    for (const auto& [key, words] : naive.items) {
        auto [h2, h1, dynamic] = key;
        ASSERT_EQ(model.GetTotal(h2, h1, dynamic), naive.Total(h2, h1, dynamic));
        // Counts and totals must match exactly; weights get a tolerance for float rounding.
        ASSERT_NEAR(model.GetBackoffWeight(h2, h1, dynamic), naive.Weight(h2, h1, dynamic), 2e-4)
            << h2 << " " << h1 << " " << dynamic;
        for (const auto& [w, c] : words) {
            ASSERT_EQ(model.GetCount(h2, h1, w, dynamic), c) << h2 << " " << h1 << " " << w;
        }
    }
    for (uint32_t h1 : {10u, 5u, 40u}) {
        // Added words end at 453, so the last one asked, 459, was never counted and tests pure
        // back-off.
        for (uint32_t w = 4; w < 460; w += 7) {
            ASSERT_NEAR(model.GetProbability(kNone, h1, w), naive.Probability(kNone, h1, w), 2e-4)
                << h1 << " " << w;
            ASSERT_NEAR(model.GetProbability(10, h1, w), naive.Probability(10, h1, w), 2e-4);
        }
    }
    // The best successors of the large node are the best by score.
    std::vector<uint32_t> best;
    ASSERT_EQ(model.GetSuccessors(kNone, 10, best, 8), 8);
    auto score = [&](uint32_t w) {
        return naive.Level(kNone, 10, w, true) +
               naive.Weight(kNone, 10, true) * naive.Level(kNone, 10, w, false);
    };
    for (size_t i = 1; i < best.size(); ++i) {
        EXPECT_GE(score(best[i - 1]), score(best[i]) - 1e-6);
    }
    // The loop above checks the order inside the list; this one checks that no word left out beats
    // its last entry. The small margin lets ties fall either way.
    for (uint32_t w = 4; w < 460; ++w) {
        if (std::find(best.begin(), best.end(), w) == best.end()) {
            EXPECT_LE(score(w), score(best.back()) + 1e-6) << w;
        }
    }
}

}  // namespace
