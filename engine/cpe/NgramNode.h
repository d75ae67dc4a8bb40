#pragma once

#include <cstdint>
#include <vector>

namespace CPE {

class LM;

// Receives the n-grams of a model, one count of one kind per call (w1 = w2 = 1: unigram of w3;
// w1 = 1: bigram (w2, w3); otherwise trigram).
class INgramHandler {
public:
    virtual void HandleNgram(uint32_t w1, uint32_t w2, uint32_t w3, int count, bool dynamic) = 0;

protected:
    ~INgramHandler() = default;
};

// The counts of one word after one context; key = the word's slot in the model's table.
struct NgramItem {
    uint16_t key = 0;
    uint16_t dynamicCount = 0;
    uint16_t staticCount = 0;
    uint16_t Count(bool dynamic) const { return dynamic ? dynamicCount : staticCount; }
    uint16_t& Count(bool dynamic) { return dynamic ? dynamicCount : staticCount; }
};

class NgramNode;

struct NgramChild {
    uint16_t key = 0;
    NgramNode* node = nullptr;  // owned
};

// The discounted count c * (c / (c + 1)).
float DiscountedCount(uint32_t count);
// The weight after one item's count of a kind went from c0 to c1 and the kind's total from t0
// to t1, from the old weight w alone. A zero new total leaves no mass to discount: 1.0.
float UpdateBackoffWeight(uint32_t c0, uint32_t c1, uint32_t t0, uint32_t t1, float w);

// A node in one of two forms, told apart by its first byte: compact (small, unsorted, computed
// on demand) or large (sorted and unsorted parts, stored totals, weights and best list).
class NgramNode {
public:
    static constexpr uint8_t kCompact = 0;
    static constexpr uint8_t kLarge = 1;

    uint8_t Kind() const { return kind; }

    uint16_t GetCount(uint16_t key, bool dynamic) const;
    uint32_t GetTotal(bool dynamic) const;
    float GetBackoffWeight(bool dynamic) const;
    void AddCount(uint16_t key, uint16_t count, bool dynamic);
    NgramNode* GetChild(uint16_t key, bool create);
    uint8_t GetBest(uint16_t* keys, uint8_t max) const;
    // The items whose count of the kind is not 0, in array order (a large node merges first, so
    // ascending by key).
    void ListItems(bool dynamic, std::vector<uint16_t>& keys, std::vector<uint16_t>& counts);
    bool IsFull() const;
    uint16_t CountItems() const;
    void ForEachBigram(INgramHandler& handler, uint32_t a, const LM& model);
    void ForEachTrigram(INgramHandler& handler, uint32_t a, uint32_t b, const LM& model) const;
    // (d(c) / T, 1.0, c) for an item with a count of the kind; else (0, fallback, count kept).
    float GetItemProbability(uint16_t key, bool dynamic, float fallback, float* weight,
                             uint32_t* count) const;

    // A compact node under 256 items, a large sorted one from 256.
    static NgramNode* Create(const uint16_t* keys, const uint16_t* counts, uint16_t n,
                             bool dynamic);
    // Replaces a compact node (freed) by a large one with the same answers.
    static NgramNode* ToLarge(NgramNode* node);
    // The node an owner field leads to: created empty when missing, made large when full.
    static NgramNode* Access(NgramNode*& owner);
    // Deletes the node with its subtree; null is ignored.
    static void Delete(NgramNode* node);

protected:
    explicit NgramNode(uint8_t k) : kind(k) {}
    ~NgramNode() = default;
    uint8_t kind;
};

class CompactNode : public NgramNode {
public:
    CompactNode() : NgramNode(kCompact) {}
    ~CompactNode();

    std::vector<NgramItem> items;  // in arrival order, size = item count
    std::vector<NgramChild> children;
    uint8_t itemCapacity = 0;
    uint8_t childCapacity = 0;

    // 0 -> 2, doubling, 255 from 128 on.
    static uint8_t NextCapacity(uint8_t capacity);
};

class LargeNode : public NgramNode {
public:
    static constexpr int kBestMax = 8;
    LargeNode() : NgramNode(kLarge) {}
    ~LargeNode();

    uint32_t dynamicTotal = 0;
    uint32_t staticTotal = 0;
    float dynamicWeight = 1.0f;
    float staticWeight = 1.0f;
    uint8_t bestCount = 0;
    uint8_t bestInSorted[kBestMax] = {};
    uint16_t bestPosition[kBestMax] = {};
    std::vector<NgramItem> sortedItems;
    std::vector<NgramItem> unsortedItems;
    uint16_t unsortedItemCapacity = 0;
    std::vector<NgramChild> sortedChildren;
    std::vector<NgramChild> unsortedChildren;
    uint16_t unsortedChildCapacity = 0;

    NgramItem* Locate(uint16_t key, bool* inSorted, uint16_t* position);
    const NgramItem* Locate(uint16_t key) const;
    NgramChild* LocateChild(uint16_t key);
    void MergeItems();
    void MergeChildren();
    float Score(const NgramItem& item) const;
    const NgramItem& BestItem(int entry) const;
    void UpdateBest(bool inSorted, uint16_t position);
};

}  // namespace CPE
