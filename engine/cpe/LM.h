#pragma once

#include <cstdint>
#include <vector>

#include "cpe/CpeParameters.h"
#include "cpe/NgramNode.h"

namespace CPE {

class IDictLookup;

// Word ids with a fixed meaning.
constexpr uint32_t kNoWordId = 0;
constexpr uint32_t kMissingWordId = 1;
constexpr uint32_t kSentenceStartId = 2;
constexpr uint32_t kNumberId = 3;

struct WordNode {
    uint16_t unigramCount = 0;
    uint8_t frequencyClass = 255;  // 255: not fetched yet
    NgramNode* successors = nullptr;
    ~WordNode() { NgramNode::Delete(successors); }
};

struct WordSlot {
    static constexpr uint32_t kPresent = 0;
    static constexpr uint32_t kInvalidated = 1;
    static constexpr uint32_t kEmpty = 3;
    static constexpr uint32_t kEmptyKey = kEmpty << 24;

    uint32_t key = kEmptyKey;  // bits 0-23 word id, bits 24-31 state
    WordNode* node = nullptr;  // owned

    uint32_t Id() const { return key & 0xFFFFFF; }
    uint32_t State() const { return key >> 24; }
};

class ILanguageModel {
public:
    virtual ~ILanguageModel() = default;
    virtual int AddNgram(uint32_t w1, uint32_t w2, uint32_t w3, bool dynamic, uint16_t count) = 0;
    virtual int IncrementNgram(uint32_t w1, uint32_t w2, uint32_t w3, bool dynamic) = 0;
    virtual void ForEachNgram(INgramHandler& handler) = 0;
    virtual void Notify(int /*value*/) {}
};

// The static unigram probability of a frequency class; 0 outside 0..7.
float ClassProbability(uint32_t frequencyClass);

// The n-gram model: an open-addressing table of word slots (never rehashed: growth keeps every
// slot where it is and remembers the older sizes) leading to each word's successor counts.
class LM : public ILanguageModel {
public:
    LM(IDictLookup* lookup, uint32_t capacity);
    // From an image's slot keys (nodes empty); the caller has checked the table.
    LM(IDictLookup* lookup, const std::vector<uint32_t>& keys, uint32_t usedCount);
    ~LM() override;
    LM(const LM&) = delete;
    LM& operator=(const LM&) = delete;

    int AddNgram(uint32_t w1, uint32_t w2, uint32_t w3, bool dynamic, uint16_t count) override;
    int IncrementNgram(uint32_t w1, uint32_t w2, uint32_t w3, bool dynamic) override;
    void ForEachNgram(INgramHandler& handler) override;

    float GetProbability(uint32_t h2, uint32_t h1, uint32_t w);
    uint8_t GetSuccessors(uint32_t h2, uint32_t h1, std::vector<uint32_t>& list, uint8_t max);
    // Learns from a context's word ids, oldest first (a leading 2 is the start of the text).
    void TrainOnContext(const std::vector<uint32_t>& oldestFirst);
    void InvalidateWord(uint32_t id);

    uint32_t GetCount(uint32_t h2, uint32_t h1, uint32_t w, bool dynamic);
    uint32_t GetTotal(uint32_t h2, uint32_t h1, bool dynamic);
    float GetBackoffWeight(uint32_t h2, uint32_t h1, bool dynamic);
    float GetLevelProbability(uint32_t h2, uint32_t h1, uint32_t w, bool dynamic);

    bool FindWord(uint32_t id, uint16_t* slot) const;
    bool GetSlotWord(uint16_t slot, uint32_t* id) const;
    // The slot keys as they are (the image's table) and the used count.
    void CopySlots(std::vector<uint32_t>& keys, uint32_t* usedCount) const;
    // The successor items of slot i with a count of the kind; false for a slot with no word.
    bool ListSuccessors(uint32_t slot, bool dynamic, std::vector<uint16_t>& keys,
                        std::vector<uint16_t>& counts);
    void LoadSuccessors(uint32_t slot, const uint16_t* keys, const uint16_t* counts, uint16_t n,
                        bool dynamic);
    void SetFrequencyClass(uint32_t id, uint8_t frequencyClass);
    int CountSuccessors(uint32_t id);

    uint32_t GetSlotCount() const { return slotCount; }
    uint16_t GetUsedCount() const { return usedCount; }
    uint8_t GetGrowthCount() const { return growthCount; }
    uint32_t GetUnigramTotal() const { return unigramTotal; }
    float GetUnigramWeight() const { return unigramWeight; }

    // The first slot probed for an id in a table of n slots (n a power of two).
    static uint16_t HomeSlot(uint32_t id, uint32_t n);

private:
    uint16_t Probe(uint32_t id, uint32_t n) const;
    uint16_t FindSlot(uint32_t id) const;
    bool Insert(uint32_t id, uint16_t slot);
    bool Grow();
    bool Enter(uint32_t id);
    WordNode* NodeAt(uint16_t slot);
    WordNode* NodeOf(uint32_t id);
    NgramNode* SuccessorsOf(uint32_t id);
    // The node holding the counts after (h2, h1): h1's successors for h2 = 1, else h2's child
    // for h1 (not created); null when a word or the child is missing.
    NgramNode* ContextNode(uint32_t h2, uint32_t h1);

    uint32_t slotCount = 0;
    uint16_t usedCount = 0;
    uint8_t growthCount = 0;
    uint16_t previousSlotCounts[kMaxGrowths] = {};
    uint32_t unigramTotal = 0;
    float unigramWeight = 1.0f;
    std::vector<WordSlot> table;
    IDictLookup* lookup = nullptr;
};

}  // namespace CPE
