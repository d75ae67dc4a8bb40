// The two node forms: their answers, the conversion between them, the merge of a large node's
// unsorted part, the incremental back-off weight and the best lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "cpe/NgramNode.h"

using CPE::CompactNode;
using CPE::LargeNode;
using CPE::NgramNode;

namespace {

// Nodes are freed through NgramNode::Delete and not a plain delete, so unique_ptr needs its own
// deleter.
struct NodeDeleter {
    void operator()(NgramNode* node) const { NgramNode::Delete(node); }
};
using NodePtr = std::unique_ptr<NgramNode, NodeDeleter>;

// What a node answers, for comparing two forms.
struct Answers {
    std::vector<uint16_t> counts;
    // Index 0 is the static kind and index 1 the dynamic one, here and in weights.
    uint32_t totals[2];
    float weights[2];
    std::vector<uint16_t> best;
};

// Puts the dynamic and the static count of key k at positions 2k and 2k + 1. maxKey must stay
// below 65535: key is a uint16_t and would wrap to 0 before passing it.
Answers Ask(const NgramNode& node, uint16_t maxKey) {
    Answers a;
    for (uint16_t key = 0; key <= maxKey; ++key) {
        a.counts.push_back(node.GetCount(key, true));
        a.counts.push_back(node.GetCount(key, false));
    }
    for (int kind = 0; kind < 2; ++kind) {
        a.totals[kind] = node.GetTotal(kind == 1);
        a.weights[kind] = node.GetBackoffWeight(kind == 1);
    }
    uint16_t keys[8];
    // GetBest returns how many keys it wrote, and the rest of the array stays uninitialized, so
    // just that many are copied.
    a.best.assign(keys, keys + node.GetBest(keys, 8));
    return a;
}

void ExpectSameAnswers(const Answers& a, const Answers& b) {
    EXPECT_EQ(a.counts, b.counts);
    for (int kind = 0; kind < 2; ++kind) {
        EXPECT_EQ(a.totals[kind], b.totals[kind]);
        // Counts, totals and the order of the best list must agree exactly; weights may differ by
        // rounding between the two forms.
        EXPECT_NEAR(a.weights[kind], b.weights[kind], 1e-5);
    }
    EXPECT_EQ(a.best, b.best);
}

// Sums over the listed items but divides by the node's own total. It therefore fits both forms,
// even where a capped count and the total differ. With no items it gives 1 without dividing.
float FromScratchWeight(NgramNode& node, bool dynamic) {
    std::vector<uint16_t> keys;
    std::vector<uint16_t> counts;
    node.ListItems(dynamic, keys, counts);
    double sum = 0;
    for (uint16_t c : counts) {
        sum += CPE::DiscountedCount(c) / float(node.GetTotal(dynamic));
    }
    return float(1.0 - sum);
}

TEST(NgramNodeTest, EmptyAndSingleItemCompactNode) {
    NodePtr node(new CompactNode());
    EXPECT_EQ(node->GetTotal(true), 0u);
    EXPECT_FLOAT_EQ(node->GetBackoffWeight(true), 1.0f);
    uint16_t keys[8];
    EXPECT_EQ(node->GetBest(keys, 8), 0);

    node->AddCount(42, 1, true);
    EXPECT_EQ(node->GetTotal(true), 1u);
    // A single count of 1 is discounted to 0.5, and 1 - 0.5/1 leaves 0.5. The static kind has its
    // own total and weight and stays at 1.
    EXPECT_FLOAT_EQ(node->GetBackoffWeight(true), 0.5f);
    EXPECT_FLOAT_EQ(node->GetBackoffWeight(false), 1.0f);
    ASSERT_EQ(node->GetBest(keys, 1), 1);
    EXPECT_EQ(keys[0], 42);
}

TEST(NgramNodeTest, CountsSaturateWhileTotalsKeepCounting) {
    for (bool large : {false, true}) {
        SCOPED_TRACE(large ? "large" : "compact");
        NgramNode* raw = new CompactNode();
        if (large) {
            // The result replaces the old pointer, and NodePtr takes ownership after this step, so
            // it holds the final node.
            raw = NgramNode::ToLarge(raw);
        }
        NodePtr node(raw);
        node->AddCount(7, 65530, true);
        node->AddCount(7, 10, true);
        EXPECT_EQ(node->GetCount(7, true), 65535);
        // A large node counts every addition; a compact one sums what its items hold.
        EXPECT_EQ(node->GetTotal(true), large ? 65540u : 65535u);
        EXPECT_NEAR(node->GetBackoffWeight(true), FromScratchWeight(*node, true), 1e-6);
    }
}

// Access makes a compact node from a null owner, and keeps returning it while it fills. The 255th
// item makes it full but still compact; the next Access converts it and updates owner.
TEST(NgramNodeTest, CompactNodeTurnsLargeAtTwoHundredFiftyFiveItemsWithTheSameAnswers) {
    NgramNode* owner = nullptr;
    for (uint16_t key = 0; key < 255; ++key) {
        NgramNode* node = NgramNode::Access(owner);
        ASSERT_EQ(node->Kind(), NgramNode::kCompact) << key;
        node->AddCount(uint16_t(key * 3), uint16_t(1 + key % 17), true);
        // One key in five also gets a static count. It shares the item of the dynamic one, so the
        // node still has 255 items.
        if (key % 5 == 0) {
            node->AddCount(uint16_t(key * 3), uint16_t(2 + key % 7), false);
        }
    }
    EXPECT_TRUE(owner->IsFull());
    // The keys end at 762, so asking up to 800 also compares keys that were never added.
    Answers before = Ask(*owner, 800);
    NgramNode* large = NgramNode::Access(owner);
    // The guard comes after the conversion, because Access may replace the node that owner points
    // to.
    NodePtr guard(large);
    EXPECT_EQ(large->Kind(), NgramNode::kLarge);
    EXPECT_EQ(owner, large);
    EXPECT_EQ(large->CountItems(), 255);
    ExpectSameAnswers(before, Ask(*large, 800));
}

// Children fill a node as items do: this one has 255 children and no items of its own.
TEST(NgramNodeTest, CompactNodeWithTwoHundredFiftyFiveChildrenIsFull) {
    NodePtr node(new CompactNode());
    for (uint16_t key = 0; key < 255; ++key) {
        // With true, a missing child is created. The count of 1 put into it lets the end of the
        // test see that the same child survived.
        NgramNode* child = node->GetChild(key, true);
        ASSERT_NE(child, nullptr);
        child->AddCount(1, 1, true);
    }
    EXPECT_TRUE(node->IsFull());
    EXPECT_EQ(node->GetChild(300, true), nullptr);  // a compact node takes no 256th child
    // Ownership is given up first, since Access replaces the compact node and the old NodePtr
    // would otherwise delete it again.
    NgramNode* raw = node.release();
    NgramNode* large = NgramNode::Access(raw);
    NodePtr guard(large);
    ASSERT_NE(large->GetChild(300, true), nullptr);
    for (uint16_t key = 0; key < 255; key += 50) {
        ASSERT_NE(large->GetChild(key, false), nullptr);
        EXPECT_EQ(large->GetChild(key, false)->GetCount(1, true), 1);
    }
}

TEST(NgramNodeTest, MergeAtTheThreeHundredthNewKeyKeepsTheBestList) {
    NodePtr node(NgramNode::ToLarge(new CompactNode()));
    auto* large = static_cast<LargeNode*>(node.get());
    // Keys arrive in descending order, so that the merge must reorder them.
    for (int i = 0; i < 299; ++i) {
        // Keys run from 1000 down to 702. The top count, 101, comes up at i = 30, 131 and 232, so
        // keys 970, 869 and 768 tie, and sorting by key in the merge must not turn their order
        // around in the best list.
        node->AddCount(uint16_t(1000 - i), uint16_t(1 + (i * 37) % 101), true);
    }
    ASSERT_EQ(large->unsortedItems.size(), 299u);
    uint16_t keys[8];
    std::vector<uint16_t> bestBefore(keys, keys + node->GetBest(keys, 8));
    // This is the 300th new key, which moves the whole unsorted part into the sorted one.
    node->AddCount(5, 1, true);  // too small for the best list
    EXPECT_EQ(large->unsortedItems.size(), 0u);
    ASSERT_EQ(large->sortedItems.size(), 300u);
    EXPECT_TRUE(std::is_sorted(large->sortedItems.begin(), large->sortedItems.end(),
                               [](const auto& a, const auto& b) { return a.key < b.key; }));
    std::vector<uint16_t> bestAfter(keys, keys + node->GetBest(keys, 8));
    EXPECT_EQ(bestAfter, bestBefore);
    EXPECT_EQ(node->GetCount(1000, true), 1);
    EXPECT_EQ(node->GetCount(5, true), 1);
    // A later addition finds items on both sides of the merge.
    node->AddCount(1000, 500, true);
    ASSERT_EQ(node->GetBest(keys, 1), 1);
    EXPECT_EQ(keys[0], 1000);
}

TEST(NgramNodeTest, IncrementalWeightEqualsTheFromScratchOne) {
    NodePtr node(NgramNode::ToLarge(new CompactNode()));
    node->AddCount(3, 1, true);
    EXPECT_FLOAT_EQ(node->GetBackoffWeight(true), 0.5f);
    // The count and the total both go from 1 to 2. A count of 2 is discounted to 4/3, so the
    // weight is 1 - (4/3)/2 = 1/3.
    node->AddCount(3, 1, true);
    EXPECT_NEAR(node->GetBackoffWeight(true), 1.0f / 3.0f, 1e-6);
    EXPECT_NEAR(CPE::UpdateBackoffWeight(1, 2, 1, 2, 0.5f), 1.0f / 3.0f, 1e-6);

    // Many additions of both kinds stay with the from-scratch value.
    uint32_t seed = 12345;
    // With 700 possible keys the unsorted part can pass 300 and merge on the way. The multiplier
    // and increment are odd, so the lowest bit flips at each step and the kinds alternate, 1500
    // additions each.
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        node->AddCount(uint16_t((seed >> 8) % 700), uint16_t(1 + (seed >> 20) % 9),
                       (seed & 1) != 0);
    }
    // The tolerance is wider than above because each addition builds on the last weight and
    // rounding errors add up.
    EXPECT_NEAR(node->GetBackoffWeight(true), FromScratchWeight(*node, true), 1e-4);
    EXPECT_NEAR(node->GetBackoffWeight(false), FromScratchWeight(*node, false), 1e-4);
}

TEST(NgramNodeTest, ZeroTotalsAndZeroAdditionsLeaveTheWeightAtOne) {
    EXPECT_FLOAT_EQ(CPE::UpdateBackoffWeight(0, 0, 0, 0, 1.0f), 1.0f);
    NodePtr node(NgramNode::ToLarge(new CompactNode()));
    // An addition of 0 must create no item, and must not divide by the total, which is still 0.
    node->AddCount(9, 0, true);
    EXPECT_FLOAT_EQ(node->GetBackoffWeight(true), 1.0f);
    EXPECT_EQ(node->CountItems(), 0);
}

TEST(NgramNodeTest, CreateBuildsTheFormBySize) {
    // 255 is the largest size that still gives a compact node, and 256 the smallest that gives a
    // large one.
    for (uint16_t n : {uint16_t(255), uint16_t(256)}) {
        SCOPED_TRACE(n);
        std::vector<uint16_t> keys(n);
        std::vector<uint16_t> counts(n);
        for (uint16_t i = 0; i < n; ++i) {
            // 4001 is prime and 7919 is not a multiple of it, so no key repeats for i below 4001.
            // At i = 17 the key is 2590 and its count 1 + 17 % 13 = 5.
            keys[i] = uint16_t((i * 7919) % 4001);  // distinct, out of order
            counts[i] = uint16_t(1 + i % 13);
        }
        NodePtr node(NgramNode::Create(keys.data(), counts.data(), n, false));
        EXPECT_EQ(node->Kind(), n < 256 ? NgramNode::kCompact : NgramNode::kLarge);
        EXPECT_EQ(node->CountItems(), n);
        EXPECT_EQ(node->GetCount(keys[17], false), counts[17]);
        EXPECT_EQ(node->GetCount(keys[17], true), 0);
        EXPECT_NEAR(node->GetBackoffWeight(false), FromScratchWeight(*node, false), 1e-5);
        if (n == 256) {
            // Create must sort by key itself, as its input comes out of order.
            const auto& sorted = static_cast<LargeNode*>(node.get())->sortedItems;
            EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(),
                                       [](const auto& a, const auto& b) { return a.key < b.key; }));
        }
        std::vector<uint16_t> listed;
        std::vector<uint16_t> listedCounts;
        node->ListItems(false, listed, listedCounts);
        EXPECT_EQ(listed.size(), n);
    }
}

TEST(NgramNodeTest, ListItemsOfALargeNodeComeInKeyOrder) {
    NodePtr node(NgramNode::ToLarge(new CompactNode()));
    for (uint16_t key : {50, 10, 40, 20, 30}) {
        // Count equals key, so the checks below also show that the two lists stay parallel.
        node->AddCount(key, key, false);
    }
    node->AddCount(25, 1, true);  // no static count: not listed
    std::vector<uint16_t> keys;
    std::vector<uint16_t> counts;
    node->ListItems(false, keys, counts);
    EXPECT_EQ(keys, (std::vector<uint16_t>{10, 20, 30, 40, 50}));
    EXPECT_EQ(counts, (std::vector<uint16_t>{10, 20, 30, 40, 50}));
}

// Four equal counts leave arrival as the sole order. Sorting by key would give 1, 4, 7, 9 instead.
TEST(NgramNodeTest, TiesKeepTheirOrderOfArrival) {
    const uint16_t arrival[] = {9, 4, 7, 1};
    for (bool large : {false, true}) {
        SCOPED_TRACE(large ? "large" : "compact");
        NgramNode* raw = new CompactNode();
        if (large) {
            raw = NgramNode::ToLarge(raw);
        }
        NodePtr node(raw);
        for (uint16_t key : arrival) {
            node->AddCount(key, 2, true);
        }
        uint16_t keys[8];
        ASSERT_EQ(node->GetBest(keys, 8), 4);
        EXPECT_EQ(std::vector<uint16_t>(keys, keys + 4),
                  std::vector<uint16_t>(arrival, arrival + 4));
        // A shorter request cuts the same order off after 9 and 4; it does not choose among the
        // ties anew.
        ASSERT_EQ(node->GetBest(keys, 2), 2);
        EXPECT_EQ(keys[1], 4);
    }
    std::vector<uint16_t> keys = {9, 4, 7, 1};
    std::vector<uint16_t> counts = {2, 2, 2, 2};
    // For Create, the position in the array counts as the order of arrival.
    NodePtr created(NgramNode::Create(keys.data(), counts.data(), 4, true));
    uint16_t best[8];
    ASSERT_EQ(created->GetBest(best, 8), 4);
    EXPECT_EQ(std::vector<uint16_t>(best, best + 4), keys);
}

}  // namespace
