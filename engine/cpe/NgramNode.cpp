/*
 * Stores the counts of the words that follow a context, and derives discounted probabilities,
 * back-off weights and best-successor lists from them. Keys are slot numbers of the model's word
 * table; each item carries a dynamic and a static count, and child nodes hold the counts for a
 * context one word longer. A compact node keeps short lists and recomputes its totals and weights
 * on request, while a large node keeps them up to date along with a ranking. Nodes are reached
 * through Access, which creates a missing node and replaces a full compact one by a large one, so
 * a node pointer must not be kept across such a call.
 */
#include "cpe/NgramNode.h"

#include <algorithm>

#include "cpe/CpeParameters.h"
#include "cpe/LM.h"

namespace CPE {

namespace {

constexpr uint32_t kMaxCount = 65535;

// Adds in 32 bits so that the sum cannot wrap before it is capped: 65530 + 10 gives 65535, not 4.
uint16_t SaturatedAdd(uint16_t old, uint32_t count) {
    return uint16_t(std::min<uint32_t>(uint32_t(old) + count, kMaxCount));
}

// d(c) / t, 0 for a zero count.
float ItemProbability(uint32_t count, uint32_t total) {
    if (count == 0 || total == 0) {
        return 0.0f;
    }
    return DiscountedCount(count) / float(total);
}

// The probability mass the items leave over for a shorter context. Items that have no count of
// this kind contribute 0, so a node without such counts gets 1, the same as an empty node.
template <typename Items>
float WeightFromScratch(const Items& items, bool dynamic, uint32_t total) {
    if (items.empty()) {
        return 1.0f;
    }
    double sum = 0.0;
    for (const NgramItem& item : items) {
        sum += ItemProbability(item.Count(dynamic), total);
    }
    return float(1.0 - sum);
}

template <typename Items>
uint32_t TotalOf(const Items& items, bool dynamic) {
    uint32_t total = 0;
    for (const NgramItem& item : items) {
        total += item.Count(dynamic);
    }
    return total;
}

// The dynamic probability plus the static one scaled by what the dynamic counts leave over. With
// dynamic count 1 of 2, weight 0.5 and static count 3 of 4 this is 0.25 + 0.5 * 0.5625 = 0.53125.
float ScoreOf(const NgramItem& item, uint32_t dynamicTotal, uint32_t staticTotal,
              float dynamicWeight) {
    return ItemProbability(item.dynamicCount, dynamicTotal) +
           dynamicWeight * ItemProbability(item.staticCount, staticTotal);
}

// Indexes of the best items, best first; a later item passes an earlier one only when it scores
// strictly higher, so ties keep arrival order.
std::vector<size_t> BestIndexes(const std::vector<NgramItem>& items, size_t max,
                                uint32_t dynamicTotal, uint32_t staticTotal, float dynamicWeight) {
    std::vector<size_t> best;
    std::vector<float> scores;
    if (max == 0) {
        return best;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        float s = ScoreOf(items[i], dynamicTotal, staticTotal, dynamicWeight);
        size_t at = best.size();
        while (at > 0 && s > scores[at - 1]) {
            --at;
        }
        // The list is already full of items at least as good. With max 2 and scores 0.2, 0.5, 0.5
        // the list goes from {0} to {1, 0} to {1, 2}, the last step pushing index 0 out.
        if (at >= max) {
            continue;
        }
        best.insert(best.begin() + long(at), i);
        scores.insert(scores.begin() + long(at), s);
        if (best.size() > max) {
            best.pop_back();
            scores.pop_back();
        }
    }
    return best;
}

template <typename T>
void SortByKey(std::vector<T>& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const T& a, const T& b) { return a.key < b.key; });
}

// Binary search in a sorted array when key lies within its range; -1 when absent.
template <typename T>
long FindSorted(const std::vector<T>& sorted, uint16_t key) {
    // The empty test has to come first, since front() and back() need an element.
    if (sorted.empty() || key < sorted.front().key || key > sorted.back().key) {
        return -1;
    }
    long low = 0;
    long high = long(sorted.size()) - 1;
    while (low <= high) {
        long middle = (low + high) / 2;
        if (sorted[size_t(middle)].key == key) {
            return middle;
        }
        if (sorted[size_t(middle)].key < key) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return -1;
}

template <typename T>
long FindLinear(const std::vector<T>& entries, uint16_t key) {
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].key == key) {
            return long(i);
        }
    }
    return -1;
}

// Needs sorted to be in key order already. The second list is taken by value because it is sorted
// in place before the merge.
template <typename T>
std::vector<T> MergeSorted(const std::vector<T>& sorted, std::vector<T> unsorted) {
    SortByKey(unsorted);
    std::vector<T> merged;
    merged.reserve(sorted.size() + unsorted.size());
    std::merge(sorted.begin(), sorted.end(), unsorted.begin(), unsorted.end(),
               std::back_inserter(merged), [](const T& a, const T& b) { return a.key < b.key; });
    return merged;
}

}  // namespace

// Computes c * c / (c + 1), so a count always loses a little less than 1: 1 becomes 0.5, 3 becomes
// 2.25 and 9 becomes 8.1. What is taken away here is the mass that the back-off weight hands on.
float DiscountedCount(uint32_t count) {
    float c = float(count);
    return c * (c / (c + 1.0f));
}

// Adjusts weight w after one item went from count c0 to c1 and the total from t0 to t1, without
// visiting the other items. The used mass 1 - w loses the item's old share, is rescaled from t0 to
// t1, and gains the new share. For a single item going from 1 to 2, w is 0.5, the remaining mass
// is 0.5 - 0.5 = 0, the new share is (4 / 3) / 2 = 0.667, and the result 0.333 equals a
// computation from scratch.
float UpdateBackoffWeight(uint32_t c0, uint32_t c1, uint32_t t0, uint32_t t1, float w) {
    if (t1 == 0) {
        return 1.0f;
    }
    float mass = 1.0f - w;
    // A new item has no old share to remove, and a zero old total must not be used as a divisor.
    if (c0 != 0 && t0 != 0) {
        mass = mass - DiscountedCount(c0) / float(t0);
    }
    float share = c1 == 0 ? 0.0f : DiscountedCount(c1) / float(t1);
    return 1.0f - (share + (float(t0) / float(t1)) * mass);
}

// --- compact node ---

uint8_t CompactNode::NextCapacity(uint8_t capacity) {
    if (capacity == 0) {
        return 2;
    }
    // Capacities run 2, 4, 8 and so on to 128, then 255, the largest value of the 8-bit field;
    // doubling 128 would wrap to 0.
    return capacity >= 128 ? 255 : uint8_t(capacity * 2);
}

// A node owns its children, so deleting it releases the whole subtree below it.
CompactNode::~CompactNode() {
    for (NgramChild& child : children) {
        Delete(child.node);
    }
}

// --- large node ---

LargeNode::~LargeNode() {
    for (NgramChild& child : sortedChildren) {
        Delete(child.node);
    }
    for (NgramChild& child : unsortedChildren) {
        Delete(child.node);
    }
}

// Tries the sorted part by binary search, then the recently added items one by one. The two
// outputs are written only on success. The pointer and the position hold until the item lists are
// next changed.
NgramItem* LargeNode::Locate(uint16_t key, bool* inSorted, uint16_t* position) {
    long at = FindSorted(sortedItems, key);
    if (at >= 0) {
        *inSorted = true;
        *position = uint16_t(at);
        return &sortedItems[size_t(at)];
    }
    at = FindLinear(unsortedItems, key);
    if (at >= 0) {
        *inSorted = false;
        *position = uint16_t(at);
        return &unsortedItems[size_t(at)];
    }
    return nullptr;
}

// The cast only lets the const form share the search, which modifies nothing.
const NgramItem* LargeNode::Locate(uint16_t key) const {
    bool inSorted = false;
    uint16_t position = 0;
    return const_cast<LargeNode*>(this)->Locate(key, &inSorted, &position);
}

// The result points into a vector, so adding or merging children invalidates it.
NgramChild* LargeNode::LocateChild(uint16_t key) {
    long at = FindSorted(sortedChildren, key);
    if (at >= 0) {
        return &sortedChildren[size_t(at)];
    }
    at = FindLinear(unsortedChildren, key);
    return at >= 0 ? &unsortedChildren[size_t(at)] : nullptr;
}

float LargeNode::Score(const NgramItem& item) const {
    return ScoreOf(item, dynamicTotal, staticTotal, dynamicWeight);
}

// The ranking stores list and position instead of pointers, so it survives a reallocation of
// either vector, but not a merge that moves items.
const NgramItem& LargeNode::BestItem(int entry) const {
    return bestInSorted[entry] ? sortedItems[bestPosition[entry]]
                               : unsortedItems[bestPosition[entry]];
}

// Restores the ranking after the item at this position gained a count. Only that item is moved,
// and only upwards. Totals and weight must be current before the call, because scores are computed
// from them on the spot.
void LargeNode::UpdateBest(bool inSorted, uint16_t position) {
    auto same = [&](int entry) {
        return (bestInSorted[entry] != 0) == inSorted && bestPosition[entry] == position;
    };
    const NgramItem& item = inSorted ? sortedItems[position] : unsortedItems[position];
    float s = Score(item);
    if (bestCount == 0) {
        bestInSorted[0] = inSorted;
        bestPosition[0] = position;
        bestCount = 1;
        return;
    }
    if (same(0)) {
        return;
    }
    int k = -1;
    for (int entry = 1; entry < bestCount; ++entry) {
        if (same(entry)) {
            k = entry;
            break;
        }
    }
    // The item is not ranked yet: it takes a free entry at the end or displaces the last one, for
    // which it must score strictly higher.
    if (k < 0) {
        if (bestCount < kBestMax) {
            k = bestCount++;
        } else if (s > Score(BestItem(kBestMax - 1))) {
            k = kBestMax - 1;
        } else {
            return;
        }
    }
    // Shifts weaker entries down by one until the item's place is found. Entry k itself is not
    // read, so it may still be unset or hold the displaced item.
    while (k > 0 && s > Score(BestItem(k - 1))) {
        bestInSorted[k] = bestInSorted[k - 1];
        bestPosition[k] = bestPosition[k - 1];
        --k;
    }
    bestInSorted[k] = inSorted;
    bestPosition[k] = position;
}

// Moves the recent items into the sorted part. Positions change in the process, so the ranking is
// remembered by key and looked up again afterwards, which leaves its order as it was.
void LargeNode::MergeItems() {
    uint16_t keys[kBestMax];
    for (int entry = 0; entry < bestCount; ++entry) {
        keys[entry] = BestItem(entry).key;
    }
    sortedItems = MergeSorted(sortedItems, std::move(unsortedItems));
    unsortedItems.clear();
    for (int entry = 0; entry < bestCount; ++entry) {
        bool inSorted = false;
        uint16_t position = 0;
        Locate(keys[entry], &inSorted, &position);
        bestInSorted[entry] = inSorted;
        bestPosition[entry] = position;
    }
}

void LargeNode::MergeChildren() {
    sortedChildren = MergeSorted(sortedChildren, std::move(unsortedChildren));
    unsortedChildren.clear();
}

// --- either form ---

uint16_t NgramNode::GetCount(uint16_t key, bool dynamic) const {
    if (kind == kCompact) {
        for (const NgramItem& item : static_cast<const CompactNode*>(this)->items) {
            if (item.key == key) {
                return item.Count(dynamic);
            }
        }
        return 0;
    }
    const NgramItem* item = static_cast<const LargeNode*>(this)->Locate(key);
    return item != nullptr ? item->Count(dynamic) : 0;
}

// A compact node sums its items on each call; a large node returns the total that AddCount
// maintains.
uint32_t NgramNode::GetTotal(bool dynamic) const {
    if (kind == kCompact) {
        return TotalOf(static_cast<const CompactNode*>(this)->items, dynamic);
    }
    const auto* large = static_cast<const LargeNode*>(this);
    return dynamic ? large->dynamicTotal : large->staticTotal;
}

float NgramNode::GetBackoffWeight(bool dynamic) const {
    if (kind == kCompact) {
        const auto& items = static_cast<const CompactNode*>(this)->items;
        return WeightFromScratch(items, dynamic, TotalOf(items, dynamic));
    }
    const auto* large = static_cast<const LargeNode*>(this);
    return dynamic ? large->dynamicWeight : large->staticWeight;
}

// Adds count to the key's dynamic or static count, creating the item if needed. A compact node
// only stores the number, whereas a large node also has to bring its total, weight and ranking in
// line, in that order.
void NgramNode::AddCount(uint16_t key, uint16_t count, bool dynamic) {
    if (count == 0) {
        return;  // changes nothing, and would divide by a zero total
    }
    if (kind == kCompact) {
        auto* node = static_cast<CompactNode*>(this);
        for (NgramItem& item : node->items) {
            if (item.key == key) {
                item.Count(dynamic) = SaturatedAdd(item.Count(dynamic), count);
                return;
            }
        }
        if (node->items.size() >= node->itemCapacity) {
            // With 255 items a compact node drops a new key. Access replaces such a node by a
            // large one the next time it is reached through its owner.
            if (node->itemCapacity == 255) {
                return;
            }
            node->itemCapacity = CompactNode::NextCapacity(node->itemCapacity);
            node->items.reserve(node->itemCapacity);
        }
        NgramItem item;
        item.key = key;
        item.Count(dynamic) = count;
        node->items.push_back(item);
        return;
    }
    auto* node = static_cast<LargeNode*>(this);
    bool inSorted = false;
    uint16_t position = 0;
    NgramItem* item = node->Locate(key, &inSorted, &position);
    // An absent key counts as going from 0 to count, which tells UpdateBackoffWeight that there is
    // no old share to remove.
    uint32_t c0 = 0;
    uint32_t c1 = count;
    if (item == nullptr) {
        if (node->unsortedItems.size() >= node->unsortedItemCapacity) {
            node->unsortedItemCapacity =
                node->unsortedItemCapacity == 0 ? 2 : uint16_t(node->unsortedItemCapacity * 2);
        }
        NgramItem added;
        added.key = key;
        added.Count(dynamic) = count;
        node->unsortedItems.push_back(added);
        inSorted = false;
        position = uint16_t(node->unsortedItems.size() - 1);
    } else {
        c0 = item->Count(dynamic);
        c1 = SaturatedAdd(item->Count(dynamic), count);
        item->Count(dynamic) = uint16_t(c1);
    }
    uint32_t& total = dynamic ? node->dynamicTotal : node->staticTotal;
    float& weight = dynamic ? node->dynamicWeight : node->staticWeight;
    // The weight formula needs both the old and the new total, so the old one is saved before it
    // is overwritten.
    uint32_t t0 = total;
    total = t0 + count;
    weight = UpdateBackoffWeight(c0, c1, t0, total, weight);
    node->UpdateBest(inSorted, position);
    // Merging has to wait until UpdateBest is done, because position refers to the lists as they
    // were before the merge.
    if (node->unsortedItems.size() >= kNodeMergeThreshold) {
        node->MergeItems();
    }
}

// Finds the child node for a key, and adds one when create is set. Returns null if the child is
// absent and create is false, or if no further child fits. The node returned is still owned by
// this one.
NgramNode* NgramNode::GetChild(uint16_t key, bool create) {
    if (kind == kCompact) {
        auto* node = static_cast<CompactNode*>(this);
        for (NgramChild& child : node->children) {
            if (child.key == key) {
                return Access(child.node);
            }
        }
        if (!create || node->children.size() >= 255) {
            return nullptr;
        }
        if (node->children.size() >= node->childCapacity) {
            node->childCapacity = CompactNode::NextCapacity(node->childCapacity);
            node->children.reserve(node->childCapacity);
        }
        node->children.push_back(NgramChild{key, nullptr});
        return Access(node->children.back().node);
    }
    auto* node = static_cast<LargeNode*>(this);
    if (NgramChild* child = node->LocateChild(key)) {
        return Access(child->node);
    }
    if (!create) {
        return nullptr;
    }
    // Unlike items, children are merged before the new one is added, so the new entry is still the
    // last of the unsorted list when its node is created below.
    if (node->unsortedChildren.size() >= kNodeMergeThreshold) {
        node->MergeChildren();
    }
    if (node->unsortedChildren.size() >= node->unsortedChildCapacity &&
        node->unsortedChildCapacity < 65535) {
        uint32_t grown = node->unsortedChildCapacity == 0 ? 2u : node->unsortedChildCapacity * 2u;
        node->unsortedChildCapacity = uint16_t(std::min<uint32_t>(grown, 65535));
    }
    if (node->unsortedChildren.size() >= node->unsortedChildCapacity) {
        return nullptr;
    }
    // The entry is stored first and Access is given the stored pointer, so the new node is
    // recorded in the list and not in a temporary.
    node->unsortedChildren.push_back(NgramChild{key, nullptr});
    return Access(node->unsortedChildren.back().node);
}

// Writes at most max keys, best first, and returns how many; keys must have room for them. A
// compact node ranks its items on each call, while a large node copies its maintained ranking,
// which has at most kBestMax entries.
uint8_t NgramNode::GetBest(uint16_t* keys, uint8_t max) const {
    if (kind == kCompact) {
        const auto& items = static_cast<const CompactNode*>(this)->items;
        uint32_t dynamicTotal = TotalOf(items, true);
        uint32_t staticTotal = TotalOf(items, false);
        float dynamicWeight = WeightFromScratch(items, true, dynamicTotal);
        std::vector<size_t> best =
            BestIndexes(items, max, dynamicTotal, staticTotal, dynamicWeight);
        for (size_t i = 0; i < best.size(); ++i) {
            keys[i] = items[best[i]].key;
        }
        return uint8_t(best.size());
    }
    const auto* node = static_cast<const LargeNode*>(this);
    uint8_t count = std::min(max, node->bestCount);
    for (int entry = 0; entry < count; ++entry) {
        keys[entry] = node->BestItem(entry).key;
    }
    return count;
}

// Replaces the contents of both vectors with the items that have a count of this kind. A large
// node is merged first, so its keys come out in ascending order; a compact node lists them in
// stored order.
void NgramNode::ListItems(bool dynamic, std::vector<uint16_t>& keys,
                          std::vector<uint16_t>& counts) {
    keys.clear();
    counts.clear();
    const std::vector<NgramItem>* items = nullptr;
    if (kind == kCompact) {
        items = &static_cast<CompactNode*>(this)->items;
    } else {
        auto* node = static_cast<LargeNode*>(this);
        node->MergeItems();
        items = &node->sortedItems;
    }
    for (const NgramItem& item : *items) {
        if (item.Count(dynamic) != 0) {
            keys.push_back(item.key);
            counts.push_back(item.Count(dynamic));
        }
    }
}

// Both the size and the capacity must have reached 255, for either items or children. A large node
// never reports full, so it is not converted again.
bool NgramNode::IsFull() const {
    if (kind != kCompact) {
        return false;
    }
    const auto* node = static_cast<const CompactNode*>(this);
    return (node->items.size() == 255 && node->itemCapacity == 255) ||
           (node->children.size() == 255 && node->childCapacity == 255);
}

uint16_t NgramNode::CountItems() const {
    if (kind == kCompact) {
        return uint16_t(static_cast<const CompactNode*>(this)->items.size());
    }
    const auto* node = static_cast<const LargeNode*>(this);
    return uint16_t(node->sortedItems.size() + node->unsortedItems.size());
}

// Reports the pairs starting with word a, then has each child report its triples. Item keys are
// slot numbers, so the model translates them back to word ids first.
void NgramNode::ForEachBigram(INgramHandler& handler, uint32_t a, const LM& model) {
    auto visit = [&](const std::vector<NgramItem>& items) {
        for (const NgramItem& item : items) {
            uint32_t b = 0;
            model.GetSlotWord(item.key, &b);
            // The 1 in first place is kMissingWordId, which marks a pair. Both kinds are reported
            // for each item, even when a count is 0, so the handler must expect zeros.
            handler.HandleNgram(1, a, b, item.dynamicCount, true);
            handler.HandleNgram(1, a, b, item.staticCount, false);
        }
    };
    auto visitChildren = [&](std::vector<NgramChild>& children) {
        for (NgramChild& child : children) {
            uint32_t b = 0;
            model.GetSlotWord(child.key, &b);
            // Access may replace a full child and store the new node in the list, which is why the
            // children are visited through a non-const reference.
            Access(child.node)->ForEachTrigram(handler, a, b, model);
        }
    };
    if (kind == kCompact) {
        auto* node = static_cast<CompactNode*>(this);
        visit(node->items);
        visitChildren(node->children);
        return;
    }
    auto* node = static_cast<LargeNode*>(this);
    visit(node->sortedItems);
    visit(node->unsortedItems);
    visitChildren(node->sortedChildren);
    visitChildren(node->unsortedChildren);
}

// Reports only this node's items; children are not followed, so triples are the longest n-grams
// delivered.
void NgramNode::ForEachTrigram(INgramHandler& handler, uint32_t a, uint32_t b,
                               const LM& model) const {
    auto visit = [&](const std::vector<NgramItem>& items) {
        for (const NgramItem& item : items) {
            uint32_t c = 0;
            model.GetSlotWord(item.key, &c);
            handler.HandleNgram(a, b, c, item.dynamicCount, true);
            handler.HandleNgram(a, b, c, item.staticCount, false);
        }
    };
    if (kind == kCompact) {
        visit(static_cast<const CompactNode*>(this)->items);
        return;
    }
    const auto* node = static_cast<const LargeNode*>(this);
    visit(node->sortedItems);
    visit(node->unsortedItems);
}

// Returns the key's discounted probability within this node. If the key has no count, the result
// is 0, weight receives fallback and count is left untouched, so the caller has to initialise
// count itself.
float NgramNode::GetItemProbability(uint16_t key, bool dynamic, float fallback, float* weight,
                                    uint32_t* count) const {
    uint16_t c = GetCount(key, dynamic);
    if (c == 0) {
        *weight = fallback;
        return 0.0f;
    }
    *weight = 1.0f;
    *count = c;
    return ItemProbability(c, GetTotal(dynamic));
}

// Builds a node from n parallel keys and counts of one kind; the other kind stays at its default.
// The keys need no order, since the large form sorts them. The caller owns the result.
NgramNode* NgramNode::Create(const uint16_t* keys, const uint16_t* counts, uint16_t n,
                             bool dynamic) {
    std::vector<NgramItem> items(n);
    for (uint16_t i = 0; i < n; ++i) {
        items[i].key = keys[i];
        items[i].Count(dynamic) = counts[i];
    }
    if (n < 256) {
        auto* node = new CompactNode();
        node->items = std::move(items);
        // The capacity equals the size, so the next new key makes the node grow. With n = 255 the
        // node already counts as full, and Access will convert it.
        node->itemCapacity = uint8_t(n);
        return node;
    }
    auto* node = new LargeNode();
    SortByKey(items);
    node->sortedItems = std::move(items);
    // Weights depend on the totals, and the ranking depends on the totals and the dynamic weight,
    // so they are computed in this order.
    node->dynamicTotal = TotalOf(node->sortedItems, true);
    node->staticTotal = TotalOf(node->sortedItems, false);
    node->dynamicWeight = WeightFromScratch(node->sortedItems, true, node->dynamicTotal);
    node->staticWeight = WeightFromScratch(node->sortedItems, false, node->staticTotal);
    std::vector<size_t> best =
        BestIndexes(node->sortedItems, LargeNode::kBestMax, node->dynamicTotal, node->staticTotal,
                    node->dynamicWeight);
    node->bestCount = uint8_t(best.size());
    for (size_t i = 0; i < best.size(); ++i) {
        // The indexes were taken from the sorted list, so they serve directly as positions in it.
        node->bestInSorted[i] = 1;
        node->bestPosition[i] = uint16_t(best[i]);
    }
    return node;
}

// Turns a compact node into a large one and deletes the original, so the caller must store the
// returned pointer in place of the old one. Null and large nodes are returned unchanged.
NgramNode* NgramNode::ToLarge(NgramNode* node) {
    if (node == nullptr || node->kind != kCompact) {
        return node;
    }
    auto* compact = static_cast<CompactNode*>(node);
    auto* large = new LargeNode();
    // Totals, weights and best keys are derived from the compact node's items, so they must be
    // read before the items are moved out.
    large->dynamicTotal = compact->GetTotal(true);
    large->staticTotal = compact->GetTotal(false);
    large->dynamicWeight = compact->GetBackoffWeight(true);
    large->staticWeight = compact->GetBackoffWeight(false);
    uint16_t keys[LargeNode::kBestMax];
    uint8_t best = compact->GetBest(keys, LargeNode::kBestMax);
    large->unsortedItems = std::move(compact->items);
    large->unsortedItemCapacity = compact->itemCapacity;
    large->unsortedChildren = std::move(compact->children);
    large->unsortedChildCapacity = compact->childCapacity;
    // The large node owns the children now. Emptying the lists keeps the compact destructor from
    // deleting them.
    compact->items.clear();
    compact->children.clear();
    large->bestCount = best;
    for (int entry = 0; entry < best; ++entry) {
        bool inSorted = false;
        uint16_t position = 0;
        // GetBest delivers keys, so each one is looked up again to get its position in the new
        // node.
        large->Locate(keys[entry], &inSorted, &position);
        large->bestInSorted[entry] = inSorted;
        large->bestPosition[entry] = position;
    }
    delete compact;
    return large;
}

// Takes the owning pointer by reference so that a node created or converted here replaces the old
// one where it is stored. The result is never null.
NgramNode* NgramNode::Access(NgramNode*& owner) {
    if (owner == nullptr) {
        owner = new CompactNode();
    } else if (owner->IsFull()) {
        owner = ToLarge(owner);
    }
    return owner;
}

// The kind tag selects the concrete type, so that the matching destructor runs and releases that
// form's children. Null is accepted.
void NgramNode::Delete(NgramNode* node) {
    if (node == nullptr) {
        return;
    }
    if (node->kind == kCompact) {
        delete static_cast<CompactNode*>(node);
    } else {
        delete static_cast<LargeNode*>(node);
    }
}

}  // namespace CPE
