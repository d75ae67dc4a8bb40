/*
 * Stores words in an open-addressed hash table, each with its class, learned count and successor
 * tree, and blends these into a probability for the next word. Successor trees name words by slot
 * number, so a used slot must keep its place: Grow only appends, and InvalidateWord leaves a
 * marker behind. Training and list loading both enter through AddNgram, while the queries find
 * their counts through ContextNode. NodeAt creates a missing node on demand, so even methods that
 * look like plain reads can allocate.
 */
#include "cpe/LM.h"

#include <algorithm>

#include "cpe/DictLookup.h"

namespace CPE {

namespace {

constexpr uint32_t kFnvPrime = 16777619u;
constexpr uint32_t kMaxCount = 65535;

const float kClassProbabilities[8] = {9.303107e-08f, 6.122249e-07f, 3.170988e-06f, 1.090892e-05f,
                                      3.477762e-05f, 7.821728e-05f, 1.877759e-04f, 1.868841e-03f};

// HomeSlot and Probe wrap with the mask n - 1, which works for powers of two. A capacity of 100
// gives 128, and 0 gives 1.
uint32_t RoundUpToPowerOfTwo(uint32_t n) {
    uint32_t power = 1;
    while (power < n && power < kMaxSlots) {
        power <<= 1;
    }
    return power;
}

}  // namespace

// Classes 0 to 7 index the table, from rarest to most common; others, including the 255 that
// stands for no known class, give zero.
float ClassProbability(uint32_t frequencyClass) {
    return frequencyClass < 8 ? kClassProbabilities[frequencyClass] : 0.0f;
}

LM::LM(IDictLookup* dictLookup, uint32_t capacity)
    : slotCount(std::min(RoundUpToPowerOfTwo(capacity), kMaxSlots)),
      table(slotCount),
      lookup(dictLookup) {}

// Takes the keys slot by slot as CopySlots delivered them. Nodes stay null here, and NodeAt makes
// them when they are first needed.
LM::LM(IDictLookup* dictLookup, const std::vector<uint32_t>& keys, uint32_t used)
    : slotCount(std::min<uint32_t>(uint32_t(keys.size()), kMaxSlots)),
      usedCount(uint16_t(used)),
      table(slotCount),
      lookup(dictLookup) {
    for (uint32_t i = 0; i < slotCount; ++i) {
        table[i].key = keys[i];
    }
}

LM::~LM() {
    for (WordSlot& slot : table) {
        delete slot.node;
    }
}

// The slot order of a saved image depends on this hash, so changing it would make words in
// existing images impossible to find.
uint16_t LM::HomeSlot(uint32_t id, uint32_t n) {
    uint32_t h = 0x050C5D1Fu;
    h = (h ^ ((id >> 8) & 0xFF)) * kFnvPrime;
    h = (h ^ ((id >> 16) & 0xFF)) * kFnvPrime;
    h = h ^ ((id >> 24) & 0xFF);
    h = h ^ (h >> 16);
    return uint16_t(h & (n - 1));
}

// Walks from the home slot to the word or to the first empty slot, wrapping at n: with n = 16 and
// home 14 it visits 14, 15, 0, 1. Invalidated slots are passed over, so words stored beyond them
// stay reachable. If all n slots fail it returns the home slot, so callers must check what they
// got.
uint16_t LM::Probe(uint32_t id, uint32_t n) const {
    uint32_t home = HomeSlot(id, n);
    for (uint32_t step = 0; step < n; ++step) {
        const WordSlot& slot = table[(home + step) & (n - 1)];
        if (slot.State() == WordSlot::kEmpty ||
            (slot.Id() == (id & 0xFFFFFF) && slot.State() != WordSlot::kInvalidated)) {
            return uint16_t((home + step) & (n - 1));
        }
    }
    return uint16_t(home);
}

uint16_t LM::FindSlot(uint32_t id) const {
    // Words entered before a growth still sit where the smaller mask put them, so the older sizes
    // are tried first, oldest to newest.
    for (int g = 0; g < growthCount; ++g) {
        uint16_t slot = Probe(id, previousSlotCounts[g]);
        if (table[slot].Id() == (id & 0xFFFFFF)) {
            return slot;
        }
    }
    return Probe(id, slotCount);
}

bool LM::FindWord(uint32_t id, uint16_t* slotOut) const {
    uint16_t slot = FindSlot(id);
    const WordSlot& s = table[slot];
    if (s.Id() != (id & 0xFFFFFF) || s.State() == WordSlot::kEmpty ||
        s.State() == WordSlot::kInvalidated) {
        return false;
    }
    if (slotOut != nullptr) {
        *slotOut = slot;
    }
    return true;
}

bool LM::GetSlotWord(uint16_t slot, uint32_t* id) const {
    if (slot >= slotCount) {
        return false;
    }
    *id = table[slot].Id();
    // The id has been written by now even for an invalidated slot, so the caller must go by the
    // result.
    uint32_t state = table[slot].State();
    return state != WordSlot::kEmpty && state != WordSlot::kInvalidated;
}

bool LM::Grow() {
    if (growthCount >= kMaxGrowths || slotCount >= kMaxSlots) {
        return false;
    }
    // The old size is recorded for FindSlot; without it, words placed under the smaller mask would
    // be lost to lookups.
    previousSlotCounts[growthCount++] = uint16_t(slotCount);
    slotCount *= 2;
    table.resize(slotCount);  // new table are empty; the old ones keep their index and node
    return true;
}

bool LM::Insert(uint32_t id, uint16_t slot) {
    // Growing starts at three quarters full, for example at 12 of 16 slots. The slot was chosen
    // before the growth and remains valid, because FindSlot also probes with the old size.
    if (float(usedCount) / float(slotCount) >= 0.75f && !Grow()) {
        return false;
    }
    // A probe that found no free slot answers with the home slot: never overwrite a word.
    if (table[slot].State() != WordSlot::kEmpty) {
        return false;
    }
    table[slot].key = id & 0xFFFFFF;
    table[slot].node = new WordNode();
    ++usedCount;
    return true;
}

// False means that the table could not take the word; a word already present is a success.
bool LM::Enter(uint32_t id) {
    if (FindWord(id, nullptr)) {
        return true;
    }
    return Insert(id, FindSlot(id));
}

WordNode* LM::NodeAt(uint16_t slot) {
    WordSlot& s = table[slot];
    if (s.State() != WordSlot::kPresent) {
        return nullptr;  // invalidated, empty, or a state we never make
    }
    // Slots restored from an image have a key but no node until this point.
    if (s.node == nullptr) {
        s.node = new WordNode();
    }
    return s.node;
}

WordNode* LM::NodeOf(uint32_t id) {
    uint16_t slot = 0;
    return FindWord(id, &slot) ? NodeAt(slot) : nullptr;
}

NgramNode* LM::SuccessorsOf(uint32_t id) {
    WordNode* node = NodeOf(id);
    return node != nullptr ? NgramNode::Access(node->successors) : nullptr;
}

// Enters the words first, then stores the count at the depth the history calls for: under w1 and
// then w2's slot, under w2 alone, or in w3's own node. A static unigram just enters the word,
// because its probability comes from the frequency class.
int LM::AddNgram(uint32_t w1, uint32_t w2, uint32_t w3, bool dynamic, uint16_t count) {
    w1 &= 0xFFFFFF;
    w2 &= 0xFFFFFF;
    w3 &= 0xFFFFFF;
    if ((w1 != kMissingWordId && !Enter(w1)) || (w2 != kMissingWordId && !Enter(w2)) ||
        !Enter(w3)) {
        return 0;
    }
    uint16_t slot3 = 0;
    FindWord(w3, &slot3);
    if (w1 != kMissingWordId && w2 != kMissingWordId) {
        uint16_t slot2 = 0;
        FindWord(w2, &slot2);
        NgramNode* successors = SuccessorsOf(w1);
        NgramNode* child = successors != nullptr ? successors->GetChild(slot2, true) : nullptr;
        if (child != nullptr) {
            child->AddCount(slot3, count, dynamic);
        }
    } else if (w2 != kMissingWordId) {
        if (NgramNode* successors = SuccessorsOf(w2)) {
            successors->AddCount(slot3, count, dynamic);
        }
    } else if (dynamic && count != 0) {
        WordNode* node = NodeOf(w3);
        if (node != nullptr) {
            uint32_t c0 = node->unigramCount;
            uint32_t c1 = std::min<uint32_t>(c0 + count, kMaxCount);
            // The weight is computed from the old and new totals, so this must run before
            // unigramTotal is raised.
            unigramWeight =
                UpdateBackoffWeight(c0, c1, unigramTotal, unigramTotal + count, unigramWeight);
            unigramTotal += count;
            node->unigramCount = uint16_t(c1);
        }
    }
    return 1;
}

int LM::IncrementNgram(uint32_t w1, uint32_t w2, uint32_t w3, bool dynamic) {
    return AddNgram(w1, w2, w3, dynamic, 1);
}

// Gives the node holding the counts that follow a context: h1's successors when h2 is missing,
// otherwise h1's child under h2. Null means that nothing was recorded for it. Callers handle the
// case of no history beforehand.
NgramNode* LM::ContextNode(uint32_t h2, uint32_t h1) {
    if (h2 == kMissingWordId) {
        return SuccessorsOf(h1);
    }
    uint16_t slot1 = 0;
    if (!FindWord(h1, &slot1)) {
        return nullptr;
    }
    NgramNode* successors = SuccessorsOf(h2);
    return successors != nullptr ? successors->GetChild(slot1, false) : nullptr;
}

uint32_t LM::GetCount(uint32_t h2, uint32_t h1, uint32_t w, bool dynamic) {
    bool unigram = h2 == kMissingWordId && h1 == kMissingWordId;
    uint16_t slot = 0;
    if (!FindWord(w, &slot)) {
        if (unigram && !dynamic) {
            // For a static unigram the answer is a frequency class and not a count;
            // GetLevelProbability relies on this.
            return lookup != nullptr ? uint32_t(lookup->GetFrequencyClass(w)) : 255;
        }
        return 0;
    }
    if (unigram) {
        WordNode* node = NodeAt(slot);
        if (node == nullptr) {
            return dynamic ? 0 : 255;
        }
        if (dynamic) {
            return node->unigramCount;
        }
        // 255 marks a class not yet fetched, so the dictionary is asked on first use and the
        // answer is kept in the node.
        if (node->frequencyClass == 255 && lookup != nullptr) {
            node->frequencyClass = uint8_t(lookup->GetFrequencyClass(w));
        }
        return node->frequencyClass;
    }
    NgramNode* context = ContextNode(h2, h1);
    return context != nullptr ? context->GetCount(slot, dynamic) : 0;
}

uint32_t LM::GetTotal(uint32_t h2, uint32_t h1, bool dynamic) {
    if (h2 == kMissingWordId && h1 == kMissingWordId) {
        return dynamic ? unigramTotal : 0;
    }
    NgramNode* context = ContextNode(h2, h1);
    return context != nullptr ? context->GetTotal(dynamic) : 0;
}

float LM::GetBackoffWeight(uint32_t h2, uint32_t h1, bool dynamic) {
    if (h2 == kMissingWordId && h1 == kMissingWordId) {
        return dynamic ? unigramWeight : 0.0f;
    }
    NgramNode* context = ContextNode(h2, h1);
    // An unseen context passes its full weight on to the next level.
    return context != nullptr ? context->GetBackoffWeight(dynamic) : 1.0f;
}

float LM::GetLevelProbability(uint32_t h2, uint32_t h1, uint32_t w, bool dynamic) {
    uint32_t c = GetCount(h2, h1, w, dynamic);
    if (h2 == kMissingWordId && h1 == kMissingWordId && !dynamic) {
        return ClassProbability(c);
    }
    if (c == 0) {
        return 0.0f;
    }
    // The total is tested before it is used as a divisor.
    uint32_t total = GetTotal(h2, h1, dynamic);
    if (total == 0) {
        return 0.0f;
    }
    return DiscountedCount(c) / float(total);
}

// Adds up the levels from most to least specific, each scaled by the product of the backoff
// weights before it: learned trigram, learned bigram, static bigram, static bigram after
// kNoWordId, learned unigram, frequency class. If no context is known and the word was never
// learned, the bigram weights are all 1; a unigramWeight of 0.4 and class 7 then give 0.4 *
// 0.001868841, about 0.00075.
float LM::GetProbability(uint32_t h2, uint32_t h1, uint32_t w) {
    if (w == kNoWordId || w == kMissingWordId) {
        return 0.0f;
    }
    double sum = 0.0;
    double weight = 1.0;
    if (h2 != kMissingWordId) {
        sum = GetLevelProbability(h2, h1, w, true);
        weight = GetBackoffWeight(h2, h1, true);
    }
    if (h1 != kMissingWordId) {
        sum += weight * GetLevelProbability(kMissingWordId, h1, w, true);
        weight *= GetBackoffWeight(kMissingWordId, h1, true);
        sum += weight * GetLevelProbability(kMissingWordId, h1, w, false);
        weight *= GetBackoffWeight(kMissingWordId, h1, false);
    }
    sum += weight * GetLevelProbability(kMissingWordId, kNoWordId, w, false);
    weight *= GetBackoffWeight(kMissingWordId, kNoWordId, false);
    sum += weight * GetLevelProbability(kMissingWordId, kMissingWordId, w, true);
    weight *= unigramWeight;
    sum += weight * GetLevelProbability(kMissingWordId, kMissingWordId, w, false);
    return float(sum);
}

// Works from h1 alone and returns 0 when h2 is a real word. Results are appended to list, which is
// not cleared.
uint8_t LM::GetSuccessors(uint32_t h2, uint32_t h1, std::vector<uint32_t>& list, uint8_t max) {
    if (h2 > kMissingWordId || h1 < kSentenceStartId) {
        return 0;
    }
    NgramNode* successors = SuccessorsOf(h1);
    if (successors == nullptr) {
        return 0;
    }
    uint16_t keys[255];
    uint8_t best = successors->GetBest(keys, max);
    uint8_t count = 0;
    for (uint8_t i = 0; i < best; ++i) {
        // Trees can still hold the slot of a word that was invalidated later, so fewer than max
        // words may come back.
        if (keys[i] >= slotCount || table[keys[i]].State() == WordSlot::kInvalidated) {
            continue;
        }
        list.push_back(table[keys[i]].Id());
        ++count;
    }
    return count;
}

// Learns each word as unigram, bigram and trigram as far as its history reaches. For start, A, B
// it adds A, start A, B, A B and start A B; the leading start mark serves as history and is not
// counted itself.
void LM::TrainOnContext(const std::vector<uint32_t>& oldestFirst) {
    std::vector<uint32_t> history;
    size_t i = 0;
    if (!oldestFirst.empty() && oldestFirst[0] == kSentenceStartId) {
        history.push_back(kSentenceStartId);
        i = 1;
    }
    for (; i < oldestFirst.size(); ++i) {
        uint32_t w = oldestFirst[i];
        if (w != kNoWordId && w != kMissingWordId && w != kNumberId) {
            IncrementNgram(kMissingWordId, kMissingWordId, w, true);
            if (!history.empty()) {
                IncrementNgram(kMissingWordId, history.back(), w, true);
            }
            if (history.size() >= 2) {
                IncrementNgram(history[history.size() - 2], history.back(), w, true);
            }
        }
        // A kNumberId is not counted but is still pushed, so the next word is learned as following
        // a number.
        history.push_back(w);
    }
}

void LM::InvalidateWord(uint32_t id) {
    uint16_t slot = 0;
    if (!FindWord(id, &slot)) {
        return;
    }
    WordSlot& s = table[slot];
    // The slot keeps its id and a non-empty state, so probes continue past it and no other word
    // takes over its number. Entering the word again uses a new slot, and usedCount is not
    // lowered.
    s.key = (WordSlot::kInvalidated << 24) | s.Id();
    delete s.node;
    s.node = nullptr;
}

void LM::ForEachNgram(INgramHandler& handler) {
    for (uint32_t i = 0; i < slotCount; ++i) {
        WordNode* node = NodeAt(uint16_t(i));
        if (node == nullptr) {
            continue;
        }
        uint32_t a = table[i].Id();
        // The 1s stand in for absent history and must agree with kMissingWordId, or a saved
        // unigram would be loaded as a longer n-gram. The static record carries the class in place
        // of a count.
        handler.HandleNgram(1, 1, a, node->unigramCount, true);
        handler.HandleNgram(1, 1, a, node->frequencyClass, false);
        if (node->successors != nullptr) {
            NgramNode::Access(node->successors)->ForEachBigram(handler, a, *this);
        }
    }
}

void LM::CopySlots(std::vector<uint32_t>& keys, uint32_t* used) const {
    keys.resize(slotCount);
    for (uint32_t i = 0; i < slotCount; ++i) {
        keys[i] = table[i].key;
    }
    *used = usedCount;
}

// True with empty lists means a word without successors of that kind; false means that the slot
// holds no usable word.
bool LM::ListSuccessors(uint32_t slot, bool dynamic, std::vector<uint16_t>& keys,
                        std::vector<uint16_t>& counts) {
    keys.clear();
    counts.clear();
    if (slot >= slotCount) {
        return false;
    }
    WordNode* node = NodeAt(uint16_t(slot));
    if (node == nullptr) {
        return false;
    }
    if (node->successors != nullptr) {
        node->successors->ListItems(dynamic, keys, counts);
    }
    return true;
}

void LM::LoadSuccessors(uint32_t slot, const uint16_t* keys, const uint16_t* counts, uint16_t n,
                        bool dynamic) {
    WordNode* node = slot < slotCount ? NodeAt(uint16_t(slot)) : nullptr;
    if (node == nullptr) {
        return;
    }
    // The old tree is released first because the new one replaces it and is not merged with it.
    NgramNode::Delete(node->successors);
    node->successors = NgramNode::Create(keys, counts, n, dynamic);
}

void LM::SetFrequencyClass(uint32_t id, uint8_t frequencyClass) {
    uint16_t slot = FindSlot(id);
    if (table[slot].State() == WordSlot::kEmpty && !Insert(id, slot)) {
        return;
    }
    // In a full table FindSlot can answer with another word's slot, whose class must not be
    // overwritten.
    if (table[slot].Id() != (id & 0xFFFFFF)) {
        return;
    }
    if (WordNode* node = NodeAt(slot)) {
        node->frequencyClass = frequencyClass;
    }
}

int LM::CountSuccessors(uint32_t id) {
    if (id == kMissingWordId) {
        return 0;
    }
    NgramNode* successors = SuccessorsOf(id);
    return successors != nullptr ? successors->CountItems() : 0;
}

}  // namespace CPE
