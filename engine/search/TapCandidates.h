#pragma once

#include <cstdint>

#include "runtime/Array.h"

// The tap search's candidate records, the store that hands them out, and the short sorted lists
// that the ranking reads. The search object holds one store and its lists (ZVCSearchDB names
// them TapCandidate, TapCandidates and TapBestList).
namespace zorvo::search {

// One candidate of the tap search: the dictionary's letters and ids, and the alignment state
// that follows the typed keys from one key to the next.
struct TapCandidate {
    uint8_t* text;  // NUL-terminated letters; the store's memory
    uint32_t wordRef;
    uint32_t suffixRef;  // packed reference of the suffix link list, 0 for none
    uint16_t score;      // lower is better, never 0 once scored
    uint16_t next;       // next record of the list that holds this one; 0 ends it
    uint8_t length;
    uint8_t freqInfo;
    uint8_t distance;  // held at 255
    uint8_t textPos;
    uint8_t keyPos;
    uint8_t edits;
    uint8_t history[3];  // newest first: key position | kind << 5
    uint8_t exactHits;
    uint8_t resumePos;
    uint8_t flags;

    static constexpr uint32_t kWordIdMask = 0xFFFFFF;
    static constexpr uint32_t kWholeWordBit = 1u << 31;

    static constexpr uint8_t kClassMask = 0x07;
    static constexpr int kStartDistanceShift = 3;
    static constexpr uint8_t kStartDistanceMask = 0x78;
    static constexpr uint8_t kFiledCompleteBit = 0x80;

    static constexpr uint8_t kCorrectionMask = 0x07;
    static constexpr int kRepeatShift = 3;
    static constexpr uint8_t kRepeatMask = 0x78;
    static constexpr uint8_t kRejectedBit = 0x80;

    static constexpr uint8_t kHistoryPositionMask = 0x1F;
    static constexpr int kHistoryKindShift = 5;

    static constexpr uint8_t kFilingMask = 0x03;
    static constexpr uint8_t kFilingLive = 0;
    static constexpr uint8_t kFilingRejected = 1;
    static constexpr uint8_t kFilingWaiting = 2;
    static constexpr uint8_t kFilingSetAside = 3;
    static constexpr uint8_t kFlagUserWord = 0x04;
    static constexpr uint8_t kFlagSuperseded = 0x08;
    static constexpr uint8_t kFlagDerived = 0x10;
    static constexpr uint8_t kFlagApostropheFree = 0x20;
    static constexpr uint8_t kFlagApostrophe = 0x40;
    static constexpr uint8_t kFlagMarked = 0x80;

    static constexpr uint16_t kInexactBit = 0x8000;

    int Corrections() const { return edits & kCorrectionMask; }
    int Repeats() const { return (edits & kRepeatMask) >> kRepeatShift; }
    bool Rejected() const { return (edits & kRejectedBit) != 0; }
    int Filing() const { return flags & kFilingMask; }
    void SetFiling(uint8_t state) { flags = uint8_t((flags & ~kFilingMask) | state); }
    int FreqClass() const { return freqInfo & kClassMask; }
    int StartDistance() const { return (freqInfo & kStartDistanceMask) >> kStartDistanceShift; }
    static int HistoryPosition(uint8_t entry) { return entry & kHistoryPositionMask; }
    static int HistoryKind(uint8_t entry) { return entry >> kHistoryKindShift; }
};

// Record indexes are 16 bits; index 0 is the root and the end of every list.
class TapCandidates {
public:
    static constexpr uint32_t kPageSize = 100000;
    static constexpr uint32_t kBlockRecords = 8192;
    static constexpr int kBlockCount = 8;
    // Room of one text: 32 letters, the NUL and a byte of work space.
    static constexpr uint32_t kTextRoom = 34;
    static constexpr uint32_t kRootText = 33;
    static constexpr uint32_t kFirstTextOffset = 32;
    static constexpr uint16_t kWorkRecords = 5;
    static constexpr uint16_t kFirstFreeIndex = kWorkRecords + 1;
    // The last index handed out: one more would wrap the count onto the root and the work
    // records.
    static constexpr uint16_t kLastIndex = 0xFFFE;

    // One page of the text space beyond the first, allocated as one block.
    struct StringMemoryChunk {
        uint32_t start;
        uint32_t end;
        uint8_t text[kPageSize];
    };

    TapCandidates();
    virtual ~TapCandidates();
    TapCandidates(const TapCandidates&) = delete;
    TapCandidates& operator=(const TapCandidates&) = delete;

    // Empties the store: the root and the five work records, count 6. Returns the last record
    // made; null when block 0 could not be allocated (the store then hands out nothing).
    TapCandidate* Reset();
    // Keeps usedLength letters and the NUL of the text handed out last and hands out the next
    // record, its text right behind them. Null, with index 0 and nothing changed, when the
    // indexes are used up or a record block or text page cannot be allocated: the records
    // handed out so far stay as they are.
    TapCandidate* NewCandidate(uint32_t usedLength, uint16_t& index);
    // No range check: the index must be one the store handed out.
    TapCandidate* At(uint16_t index) const {
        return &blocks[index / kBlockRecords][index % kBlockRecords];
    }
    int GetChunkCount() const { return chunks.GetCount(); }
    const StringMemoryChunk* GetChunk(int i) const { return chunks[i]; }

    uint16_t count = 0;
    uint32_t textOffset = 0;
    TapCandidate* blocks[kBlockCount] = {};
    uint8_t firstPage[kPageSize];
    Array<StringMemoryChunk*> chunks{Array<StringMemoryChunk*>::kDefaultCapacity};

private:
    // The page that holds a text position and the page's start; null when it has no chunk.
    uint8_t* PageOf(uint32_t position, uint32_t* start) const;
};

// The tap search's sorted best lists: appended until full, then sorted and cut.
constexpr int kBestListCapacity = 100;
constexpr int kBestListKept = 20;
constexpr int kSuffixListCapacity = 10;
constexpr int kSuffixListKept = 5;

struct TapBestEntry {
    uint16_t index;
    uint16_t score;
    uint16_t gap;  // |length - keyPos|
    uint8_t first;
    uint8_t second;
};

struct TapBestList {
    int16_t count = 0;
    uint16_t threshold = 0;  // 0 while never cut
    TapBestEntry entries[kBestListCapacity] = {};
};

// A suffix with its score for one link item.
struct SuffixEntry {
    uint16_t score;
    uint8_t itemClass;
    uint8_t length;
    uint16_t suffixIndex;
};
static_assert(sizeof(SuffixEntry) == 6, "a suffix entry is six bytes");

struct SuffixList {
    uint16_t count;
    uint16_t threshold;
    SuffixEntry entries[kSuffixListCapacity];
};
static_assert(sizeof(SuffixList) == 64, "a suffix list is 64 bytes");

// The alignment of one suffix against the keys beyond a stem length, kept from key to key.
struct CombinationState {
    uint8_t distance;
    uint8_t stemLength;
    uint8_t textPos;
    uint8_t keyPos;
    uint8_t edits;
    uint8_t history;
};
static_assert(sizeof(CombinationState) == 6, "a combination state is six bytes");

struct StemSuffixEntry {
    uint16_t item;  // 0 for the stem alone
    uint16_t score;
    uint8_t first;
    uint8_t second;
    uint16_t suffixIndex;  // 0 for the stem alone
    uint16_t stemIndex;
    uint16_t classSum;
};

struct StemSuffixList {
    int16_t count = 0;
    uint16_t threshold = 0;
    StemSuffixEntry entries[kBestListCapacity] = {};
};

// The list operations: a refused entry (threshold set and not beaten) gives false; a full list
// is sorted and cut, and its threshold becomes the score of the last entry kept.
bool AddToTapBestList(TapBestList& list, const TapBestEntry& entry);
void SortTapBestList(TapBestList& list);
bool AddToSuffixList(SuffixList& list, const SuffixEntry& entry);
void SortSuffixList(SuffixList& list);
bool AddEntryToStemSuffixList(StemSuffixList& list, const StemSuffixEntry& entry);
void SortStemSuffixList(StemSuffixList& list);

}  // namespace zorvo::search
