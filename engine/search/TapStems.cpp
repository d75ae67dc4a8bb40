// The suffix completion of the tap search's stems (language databases with a second section):
// the length slots, the suffixes asked for after each key, their alignment or class score, the
// best suffixes per link item, the stem-suffix best list and the scores of all of them.

#include <algorithm>
#include <cstring>
#include <new>

#include "dbm/Dbm.h"
#include "search/SearchDB.h"

namespace {

using zorvo::search::CombinationState;
using zorvo::search::StemSuffixEntry;
using zorvo::search::SuffixEntry;
using zorvo::search::SuffixList;
using TapCandidate = zorvo::search::TapCandidate;

// Finishes typed words by joining stems to suffixes and ranking the pairs, where a larger score is
// a worse one. PrepareStemTables has to run first, because it sizes the bit sets and resets the
// saved alignment states. CompleteStems then reads the requests in bitSets[1] one stem length at a
// time, collects the wanted suffixes in bitSets[2], scores them and files them by link item.
// sectionKeyCounts holds the way from an item to its filed suffixes, and it is emptied between
// stem lengths. The stems in tapCandidates look up their items there, and the pairs land in
// stemSuffixList, from which BuildStemSuffixRecord rebuilds a full candidate.
constexpr uint8_t kNoSlot = 0xFF;
constexpr uint8_t kNoCorrections = 0xFF;
constexpr uint8_t kNeverBuilt = 0xFF;
// Keeps stem lengths within 0 to 31, which matches the 32 length groups that PrepareStemTables
// reserves in the request bit set.
constexpr int kLongestStemLimit = 31;
// A link value of 0 means nothing is filed for the item. With this bit set, the low 15 bits index
// combinationPool, otherwise they index widePool, so 0x8005 is single record 5 and 0x0005 is list
// 5.
constexpr uint16_t kSingleEntryBit = 0x8000;
constexpr uint16_t kLinkIndexMask = 0x7FFF;
constexpr uint32_t kPoolGrowth = 1000;
constexpr int kStemAloneClassBase = 7;
constexpr uint16_t kInexact = TapCandidate::kInexactBit;
constexpr uint16_t kScoreMask = 0x7FFF;
constexpr uint32_t kMaxScore = 0xFFFC;
constexpr uint16_t kOverflowScore = 0xFFFD;

// Packs a score and its inexact flag into 16 bits. An exact 0 becomes 1, while an inexact 0 is
// left as the bare flag. The ceiling is tested after the flag is added, so a value too big for 16
// bits ends as kOverflowScore instead of being cut down to a small, good one.
uint16_t FinishScore(uint64_t value, bool inexact) {
    if (inexact) {
        value |= kInexact;
    }
    if (value > kMaxScore) {
        return kOverflowScore;
    }
    return value == 0 ? 1 : uint16_t(value);
}

// Reads the low byte first, so bytes 0x34 0x12 give 0x1234. Going byte by byte also means that p
// needs no alignment.
uint16_t ReadU16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

}  // namespace

// --- tables ---

int ZVCSearchDB::CorrectionAllowance(int table, int length) const {
    // Lengths outside the table use its nearest end. Only the length is clamped, so the caller
    // must pass a valid table number.
    return GetParameters().lengthEditAllowance[table][std::clamp(length, 0, DEFAULT_WORD_SIZE)];
}

void ZVCSearchDB::PrepareStemTables() {
    BitBuffer& requests = bitSets[1];
    BitBuffer& requested = bitSets[2];
    ClearTapList(stemSuffixList);
    // Without the second section both bit sets are released, and CompleteStems tests the same two
    // members before it reads any request.
    if (!secondSection || !sectionEntries) {
        requests.Free();
        requested.Free();
        return;
    }
    linkItemWidth = BitLength(sectionKeyCount);
    entryWidth = BitLength(sectionEntryCount);
    // Suffix numbers run from 1 to sectionEntryCount inclusive, hence the extra bit.
    requested.Resize(uint32_t(sectionEntryCount) + 1);
    // A request bit is the stem length shifted above the link item number. With a width of 10 this
    // makes 32 << 10 = 32768 bits, or 32 lengths of 1024 items each. A width of 32 or more cannot
    // be shifted and gives an empty set, and CompleteStems returns early for such a width.
    const uint32_t requestBits = linkItemWidth >= 32 ? 0 : 32u << linkItemWidth;
    requests.Resize(requestBits);
    if (requested.GetBitCount() == 0 || (requestBits != 0 && requests.GetBitCount() == 0)) {
        FailSectionTables();
        return;
    }
    std::fill(std::begin(minimumCorrections), std::end(minimumCorrections), kNoCorrections);
    // Forces a rebuild even if the typed length is the same as before. BuildLengthSlots returns at
    // once while nothing is typed, so the marker also survives until the first key arrives.
    lengthSlotsTypedCount = kNeverBuilt;
    BuildLengthSlots();
    ClearCombinationStates();
}

// Works out which suffix lengths may follow each stem length, and which row of alignment states
// the pair uses. With t = 5, b = 1, c0 = 3 and c = 1, the longest stem is 3 + 5 + 1 - 1 = 8, and a
// stem of 2 takes suffixes of 2 to 7 letters. CompleteStems computes the same bounds, so a change
// here has to be made there too.
void ZVCSearchDB::BuildLengthSlots() {
    const int t = tapTypedLength;
    if (t == 0 || t == lengthSlotsTypedCount) {
        return;
    }
    if (lengthSlotsTypedCount == kNeverBuilt) {
        std::memset(lengthSlots, kNoSlot, sizeof(lengthSlots));
    }
    const int a = combinationLimits[0];
    const int b = combinationLimits[1];
    const int c0 = combinationLimits[2];
    const int slots = std::max<int>(combinationSlots, 1);
    const int c = std::min(CorrectionAllowance(0, t), a);
    const int d = c0 + t + c - 1;
    longestStem = std::clamp(d, 0, kLongestStemLimit);
    longestStemPlusOne = longestStem + 1;
    // The loop below rewrites rows only up to longestStem, so rows left from a longer limit have
    // to be emptied here.
    if (!tapKeyAdded) {
        for (int i = longestStem + 1; i < kTapPositions; ++i) {
            std::memset(lengthSlots[i], kNoSlot, sizeof(lengthSlots[i]));
        }
    }
    for (int i = 1; d >= 0 && i <= longestStem; ++i) {
        const int lo = std::max(t - i - b, 1);
        const int hi = std::min(c0 + c + t - i, DEFAULT_WORD_SIZE);
        for (int j = 0; j < kTapPositions; ++j) {
            // Stem lengths share rows once they exceed the slot count: with 4 slots, lengths 1 and
            // 5 both use slot 0. This is why AlignSuffixes compares the stemLength stored in a
            // state before it trusts the rest.
            lengthSlots[i][j] = j < lo || j > hi ? kNoSlot : uint8_t((i - 1) % slots);
        }
    }
    lengthSlotsTypedCount = uint8_t(t);
}

void ZVCSearchDB::ClearCombinationStates() {
    if (combinationTable) {
        // A zeroed state has stem length 0, which AlignSuffixes never matches because it works
        // with k above 0. Each suffix therefore starts afresh.
        std::memset(combinationTable.get(), 0, size_t(combinationRecords) * kCombinationRecordSize);
    }
}

// The table has one row per slot, with sectionEntryCount + 1 records in each. With 100 entries,
// slot 2 and suffix 7 give record 2 * 101 + 7 = 209. Anything out of range returns null, which
// callers must check.
CombinationState* ZVCSearchDB::CombinationStateAt(int slot, uint32_t suffix) {
    if (!combinationTable || slot < 0 || slot >= combinationSlots || suffix > sectionEntryCount) {
        return nullptr;
    }
    const size_t record = size_t(slot) * (size_t{sectionEntryCount} + 1) + suffix;
    if (record >= combinationRecords) {
        return nullptr;
    }
    return reinterpret_cast<CombinationState*>(combinationTable.get() +
                                               record * kCombinationRecordSize);
}

// The index is not checked, so it must come from the link table with its flag bit masked off. The
// pointer goes stale when GrowPool moves the records, so fetch it after making a new record, not
// before.
SuffixEntry* ZVCSearchDB::SingleSuffixAt(uint16_t index) {
    return reinterpret_cast<SuffixEntry*>(combinationPool.records.get() +
                                          size_t(index) * combinationPool.recordSize);
}

SuffixList* ZVCSearchDB::SuffixListAt(uint16_t index) {
    return reinterpret_cast<SuffixList*>(widePool.records.get() +
                                         size_t(index) * widePool.recordSize);
}

// Enlarges a pool by kPoolGrowth zeroed records and moves the old ones over. If memory runs out it
// returns false and leaves the pool as it was, so the indexes already handed out stay usable.
bool ZVCSearchDB::GrowPool(RecordPool& pool) {
    const uint32_t capacity = pool.capacity + kPoolGrowth;
    std::unique_ptr<uint8_t[]> grown(new (std::nothrow)
                                         uint8_t[size_t(capacity) * pool.recordSize]());
    if (!grown) {
        return false;
    }
    if (pool.records) {
        std::memcpy(grown.get(), pool.records.get(), size_t(pool.capacity) * pool.recordSize);
    }
    pool.records = std::move(grown);
    pool.capacity = capacity;
    return true;
}

// Reserves a record and links the item to it, but leaves the record's content to the caller. A
// return of 0 means failure, which cannot be mistaken for an index because ClearLinkTable starts
// the count at 1.
uint16_t ZVCSearchDB::NewSingleSuffix(uint32_t item) {
    RecordPool& pool = combinationPool;
    if (!pool.records || item >= sectionKeyCount || !sectionKeyCounts) {
        return 0;
    }
    const uint32_t index = pool.count++;
    // The link table keeps the index beside its flag bit.
    if (index > kLinkIndexMask || (index >= pool.capacity && !GrowPool(pool))) {
        --pool.count;
        return 0;
    }
    sectionKeyCounts[item] = uint16_t(index | kSingleEntryBit);
    return uint16_t(index);
}

uint16_t ZVCSearchDB::NewSuffixList(uint32_t item) {
    RecordPool& pool = widePool;
    if (!pool.records || item >= sectionKeyCount || !sectionKeyCounts) {
        return 0;
    }
    const uint32_t index = pool.count++;
    if (index > kLinkIndexMask || (index >= pool.capacity && !GrowPool(pool))) {
        // The count is taken back on failure because SortSuffixLists visits every index below it
        // and would otherwise read a list that was never made.
        --pool.count;
        return 0;
    }
    sectionKeyCounts[item] = uint16_t(index);
    SuffixList* list = SuffixListAt(uint16_t(index));
    // ClearLinkTable resets only the counts, so a reused record still holds the suffixes of an
    // earlier stem length until it is cleared here.
    std::memset(list, 0, sizeof(*list));
    return uint16_t(index);
}

// Forgets the filed suffixes but keeps the pool memory for the next stem length. Counting restarts
// at 1 because index 0 stands for no link.
void ZVCSearchDB::ClearLinkTable() {
    if (sectionKeyCounts) {
        std::fill(sectionKeyCounts.get(), sectionKeyCounts.get() + sectionKeyCount, 0);
    }
    combinationPool.count = widePool.count = 1;
}

// Runs once the lists are filled and before they are combined. CombineStemsWithSuffixes leaves a
// list at its first refused entry, so this order decides which suffixes get tried.
void ZVCSearchDB::SortSuffixLists() {
    for (uint32_t i = 1; widePool.records && i < widePool.count; ++i) {
        zorvo::search::SortSuffixList(*SuffixListAt(uint16_t(i)));
    }
}

// --- suffix letters and items ---

bool ZVCSearchDB::GetSuffixItems(uint32_t suffix, const uint8_t** begin,
                                 const uint8_t** end) const {
    if (!sectionEntries || dbm == nullptr || suffix == 0 || suffix > sectionEntryCount ||
        sectionEntries[suffix].packed == 0) {
        return false;
    }
    dbm->GetCountedString(sectionEntries[suffix].packed & kSectionOffsetMask, begin, end);
    return true;
}

// Writes the letters in reading order without a closing zero and returns their count, or 0 if the
// suffix is absent or does not fit. For four letters, firstLetter goes to out[3], secondLetter to
// out[2], end[0] to out[1] and end[1] to out[0].
int ZVCSearchDB::GetSuffixLetters(uint32_t suffix, uint8_t* out, int room) const {
    const uint8_t* items = nullptr;
    const uint8_t* end = nullptr;
    if (!GetSuffixItems(suffix, &items, &end)) {
        return 0;
    }
    const SectionEntry& entry = sectionEntries[suffix];
    const int length = int(entry.packed >> kSectionCountShift & 0x1F);
    if (length == 0 || length > room) {
        return 0;
    }
    // Stored from the last letter back: the last two in the entry table, the others behind
    // the item list.
    out[length - 1] = entry.firstLetter;
    if (length > 1) {
        out[length - 2] = entry.secondLetter;
    }
    for (int i = 2; i < length; ++i) {
        out[length - 1 - i] = end[i - 2];
    }
    return length;
}

// --- the completion of one key ---

void ZVCSearchDB::CompleteStems() {
    ClearTapList(stemSuffixList);
    BitBuffer& requests = bitSets[1];
    BitBuffer& requested = bitSets[2];
    requested.Zero();
    if (!secondSection || !sectionEntries || dbm == nullptr || linkItemWidth >= 32) {
        return;
    }
    const int t = tapTypedLength;
    const int a = combinationLimits[0];
    const int b = combinationLimits[1];
    const int c0 = combinationLimits[2];
    const uint32_t itemMask = (1u << linkItemWidth) - 1;
    int lastK = -1;
    int lo = 0;
    int hi = 0;
    for (int32_t bit = requests.NextSetBit(0); bit >= 0;
         bit = requests.NextSetBit(uint32_t(bit) + 1)) {
        // The length sits in the high bits, so ascending bits come grouped by stem length. With a
        // width of 10, bit 3077 is 3 * 1024 + 5, which is length 3 and item 5.
        const int k = int(uint32_t(bit) >> linkItemWidth);
        const uint32_t x = uint32_t(bit) & itemMask;
        if (k != lastK) {
            // The set bits in requested belong to the previous length, so they must be scored and
            // cleared before suffixes of the new length are added.
            if (lastK >= 0) {
                CompleteStemLength(lastK);
            }
            lastK = k;
            hi = std::min(c0 + std::min(a, CorrectionAllowance(0, t)) + t - k, DEFAULT_WORD_SIZE);
            lo = std::max(t - k - b, 1);
        }
        if (x == 0 || x >= sectionKeyCount) {
            continue;
        }
        const uint8_t* members = nullptr;
        uint16_t count = 0;
        dbm->GetOffsetTableSlice(int(x), &members, &count);
        for (uint16_t m = 0; m < count; ++m) {
            const uint16_t suffix = ReadU16(members + 2 * m);
            if (suffix == 0 || suffix > sectionEntryCount) {
                continue;
            }
            const int length = int(sectionEntries[suffix].packed >> kSectionCountShift & 0x1F);
            if (length >= lo && length <= hi) {
                requested.Set(suffix);
            }
        }
    }
    // The loop finishes a length only when the next one begins, so the last one is still pending
    // here.
    if (lastK >= 0) {
        CompleteStemLength(lastK);
    }
    // With an empty link table the remaining, longer stems find no suffixes, so these passes can
    // add only stems that are whole words by themselves.
    ClearLinkTable();
    for (int k = lastK >= 0 ? lastK + 1 : 0; k <= longestStem + 1 && k < kTapPositions; ++k) {
        CombineStemsWithSuffixes(k);
    }
}

// Handles one stem length, and the order matters: file the suffixes under their items, sort the
// lists, pair them with the stems, then empty the request set for the next length. If the stem
// length already covers the typed keys, there are no keys left to align a suffix with, so its
// class and length give the score.
void ZVCSearchDB::CompleteStemLength(int k) {
    ClearLinkTable();
    if (tapTypedLength <= k) {
        ScoreSuffixesByClass(k);
    } else {
        AlignSuffixes(k);
    }
    SortSuffixLists();
    CombineStemsWithSuffixes(k);
    bitSets[2].Zero();
}

// Files the requested suffixes with a score that ignores the keys. Below two typed keys it files
// nothing, which leaves only the stems that stand alone.
void ZVCSearchDB::ScoreSuffixesByClass(int k) {
    if (tapTypedLength < 2) {
        return;
    }
    BitBuffer& requested = bitSets[2];
    for (int32_t i = requested.NextSetBit(1); i > 0; i = requested.NextSetBit(uint32_t(i) + 1)) {
        const int length = int(sectionEntries[i].packed >> kSectionCountShift & 0x1F);
        const uint8_t* item = nullptr;
        const uint8_t* end = nullptr;
        if (k + length > longestStem + 1 || !GetSuffixItems(uint32_t(i), &item, &end)) {
            continue;
        }
        while (item < end) {
            uint8_t itemClass = 0;
            const uint32_t x = dbm->ReadPackedItem(&item, &itemClass);
            if (x >= sectionKeyCount) {
                continue;
            }
            const SuffixEntry entry{ScoreSuffixByClass(itemClass, length), itemClass,
                                    uint8_t(length), uint16_t(i)};
            const uint16_t link = sectionKeyCounts[x];
            // An item with a single record takes the latest suffix here, whereas AlignSuffixes
            // keeps the first one. Items set in bitSets[0] get such a record, and the others
            // collect a list.
            if ((link & kSingleEntryBit) != 0) {
                *SingleSuffixAt(link & kLinkIndexMask) = entry;
            } else if (bitSets[0].Test(x)) {
                const uint16_t single = NewSingleSuffix(x);
                if (single != 0) {
                    *SingleSuffixAt(single) = entry;
                }
            } else {
                const uint16_t list = link != 0 ? link : NewSuffixList(x);
                if (list != 0) {
                    zorvo::search::AddToSuffixList(*SuffixListAt(list), entry);
                }
            }
        }
    }
}

// Matches each requested suffix against the keys after the first k, using one scratch candidate.
// The stem is represented by k zero bytes, so text positions count from the start of the whole
// word. Progress is saved per suffix and stem length, which lets a later call resume instead of
// replaying the keys.
void ZVCSearchDB::AlignSuffixes(int k) {
    if (k <= 0 || k >= DEFAULT_WORD_SIZE) {
        return;
    }
    // These members steer the shared matching code and are put back after the loop. The loop body
    // must therefore leave by continue, not by return.
    tapSettledFloor = k;
    tapCompleteOrEnd = false;
    tapExtensionMode = true;
    TapCandidate* work = tapCandidates.At(kTapSuffixRecord);
    // Assigning a fresh candidate also overwrites the text pointer, so the buffer is remembered
    // here and attached again.
    uint8_t* text = work->text;
    *work = TapCandidate{};
    work->text = text;
    std::memset(text, 0, size_t(k));
    const int t = tapTypedLength;
    BitBuffer& requested = bitSets[2];
    uint8_t letters[TapCandidates::kTextRoom];
    for (int32_t i = requested.NextSetBit(1); i > 0; i = requested.NextSetBit(uint32_t(i) + 1)) {
        const int length = int(sectionEntries[i].packed >> kSectionCountShift & 0x1F);
        if (length == 0 || k + length > longestStem + 1 || k + length > DEFAULT_WORD_SIZE ||
            lengthSlots[k][length] == kNoSlot) {
            continue;
        }
        CombinationState* state = CombinationStateAt(lengthSlots[k][length], uint32_t(i));
        if (state == nullptr) {
            continue;
        }
        bool reused = false;
        // A state is resumed only if it belongs to this stem length, since rows are shared. After
        // an added key it must also lie before the typed end; otherwise it may be at most one key
        // past it. Failing that, matching restarts at position k.
        if (state->stemLength == k) {
            if (tapKeyAdded && state->keyPos < t) {
                // The suffix had already run out of letters with keys left over, so one more key
                // cannot make it fit.
                if ((state->edits & TapCandidate::kRejectedBit) != 0) {
                    continue;
                }
                reused = true;
            } else if (!tapKeyAdded && state->keyPos <= t + 1) {
                reused = true;
            }
        }
        if (!reused) {
            *state = CombinationState{0, uint8_t(k), uint8_t(k), uint8_t(k), 0, 0};
        }
        if (GetSuffixLetters(uint32_t(i), letters, int(sizeof(letters))) != length) {
            continue;
        }
        std::memcpy(text + k, letters, size_t(length));
        text[k + length] = 0;
        work->length = uint8_t(k + length);
        work->keyPos = work->resumePos = state->keyPos;
        work->textPos = state->textPos;
        work->edits = state->edits;
        work->history[0] = state->history;
        work->history[1] = work->history[2] = 0;
        work->distance = state->distance;
        work->score = 0;
        work->flags = std::find(letters, letters + length, uint8_t('\'')) != letters + length
                          ? TapCandidate::kFlagApostrophe
                          : 0;
        // The suffix may use only what the stem leaves over. If the whole word allows 3
        // corrections, minimumCorrections[k] is 1 and the suffix allows 1, the budget is min(1, 3
        // - 1) = 1. A negative remainder counts as 0.
        const int wordAllowance = CorrectionAllowance(0, k + length) - minimumCorrections[k];
        tapCorrectionBudget = std::min(CorrectionAllowance(1, length), std::max(wordAllowance, 0));
        tapCurrent = work;
        tapCurrentIndex = kTapSuffixRecord;
        FollowTypedKeys();
        if (work->keyPos >= k) {
            state->keyPos = work->keyPos;
            state->textPos = work->textPos;
            state->distance = work->distance;
            state->edits = work->edits;
            state->history = work->history[0];
        }
        const bool valid =
            work->keyPos >= t && !work->Rejected() && work->Corrections() <= tapCorrectionBudget;
        if (!valid) {
            // Records that the letters ended before the keys did. The bit is kept in the saved
            // state, where the reuse test above finds it after the next key.
            if (work->textPos >= work->length && work->keyPos < t) {
                state->edits |= TapCandidate::kRejectedBit;
            }
            continue;
        }
        const uint8_t* item = nullptr;
        const uint8_t* end = nullptr;
        if (!GetSuffixItems(uint32_t(i), &item, &end)) {
            continue;
        }
        int scoredClass = -1;
        uint16_t score = 0;
        while (item < end) {
            uint8_t itemClass = 0;
            const uint32_t x = dbm->ReadPackedItem(&item, &itemClass);
            if (x >= sectionKeyCount) {
                continue;
            }
            // Within this loop the score changes only with the class, so neighbouring items of one
            // class share a result. The start value -1 forces the first calculation.
            if (itemClass != scoredClass) {
                work->freqInfo = uint8_t((work->freqInfo & ~TapCandidate::kClassMask) | itemClass);
                score = ScoreSuffixAlignment(work, length);
                scoredClass = itemClass;
            }
            const SuffixEntry entry{score, itemClass, uint8_t(length), uint16_t(i)};
            const uint16_t link = sectionKeyCounts[x];
            if ((link & kSingleEntryBit) != 0) {
                continue;
            }
            if (link == 0 && bitSets[0].Test(x)) {
                const uint16_t single = NewSingleSuffix(x);
                if (single != 0) {
                    *SingleSuffixAt(single) = entry;
                }
                continue;
            }
            const uint16_t list = link != 0 ? link : NewSuffixList(x);
            if (list != 0) {
                zorvo::search::AddToSuffixList(*SuffixListAt(list), entry);
            }
        }
    }
    tapExtensionMode = false;
    tapSettledFloor = 0;
}

void ZVCSearchDB::CombineStemsWithSuffixes(int k) {
    if (k < 0 || k >= kTapPositions || dbm == nullptr) {
        return;
    }
    const uint16_t heads[2] = {tapCompleteLists[k], tapPrefixLists[k]};
    for (uint16_t head : heads) {
        // Index 0 ends a chain. The step limit stops the walk if the next links ever form a loop.
        for (uint32_t steps = 0; head != 0 && head < tapCandidates.count && steps < 0x10000;
             ++steps) {
            const TapCandidate* stem = tapCandidates.At(head);
            const uint16_t index = head;
            // The next index is taken before any continue can skip the rest of the body, otherwise
            // the walk would stay on the same stem.
            head = stem->next;
            if (stem->length > longestStem + 1) {
                continue;
            }
            if (stem->suffixRef != 0 && sectionKeyCounts) {
                const uint8_t* item = nullptr;
                const uint8_t* end = nullptr;
                dbm->GetPackedWord(stem->suffixRef, &item, &end);
                while (item < end) {
                    uint8_t linkClass = 0;
                    const uint32_t x = dbm->ReadPackedItem(&item, &linkClass);
                    if (x >= sectionKeyCount || sectionKeyCounts[x] == 0) {
                        continue;
                    }
                    const uint16_t link = sectionKeyCounts[x];
                    if ((link & kSingleEntryBit) != 0) {
                        AddToStemSuffixList(stemSuffixList, index, linkClass, x,
                                            *SingleSuffixAt(link & kLinkIndexMask));
                        continue;
                    }
                    const SuffixList& list = *SuffixListAt(link);
                    for (int e = 0; e < list.count && e < zorvo::search::kSuffixListCapacity; ++e) {
                        // A refused entry ends this list only; the stem's other items are still
                        // tried.
                        if (!AddToStemSuffixList(stemSuffixList, index, linkClass, x,
                                                 list.entries[e])) {
                            break;
                        }
                    }
                }
            }
            // A stem also counts without a suffix if it has used up the typed keys and is a whole
            // word. Such an entry carries suffix index 0, which BuildStemSuffixRecord takes as the
            // sign to keep the word reference.
            if (stem->keyPos >= tapTypedLength &&
                (stem->wordRef & TapCandidate::kWholeWordBit) != 0) {
                StemSuffixEntry entry{};
                entry.item = 0;
                entry.score = ScoreStemAsWord(stem);
                entry.first = stem->length > 0 ? stem->text[0] : 0;
                entry.second = stem->length > 1 ? stem->text[1] : 0;
                entry.suffixIndex = 0;
                entry.stemIndex = index;
                entry.classSum = uint16_t(stem->FreqClass() + kStemAloneClassBase);
                zorvo::search::AddEntryToStemSuffixList(stemSuffixList, entry);
            }
        }
    }
}

// Scores one stem and suffix pair and passes on the list's answer, which the caller uses to stop
// early. The first two letters are 0 where the stem is too short to have them.
bool ZVCSearchDB::AddToStemSuffixList(StemSuffixList& list, uint16_t stem, int linkClass,
                                      uint32_t item, const SuffixEntry& suffix) {
    const TapCandidate* record = tapCandidates.At(stem);
    StemSuffixEntry entry{};
    entry.item = uint16_t(item);
    entry.score = ScoreStemSuffix(record, linkClass, suffix);
    entry.first = record->length > 0 ? record->text[0] : 0;
    entry.second = record->length > 1 ? record->text[1] : 0;
    entry.suffixIndex = suffix.suffixIndex;
    entry.stemIndex = stem;
    entry.classSum = uint16_t(linkClass + suffix.itemClass);
    return zorvo::search::AddEntryToStemSuffixList(list, entry);
}

// Turns a list entry back into a candidate. The text lives in the shared tapCandidateText buffer,
// so the next call overwrites the letters of the record built before it. Stem and suffix together
// are cut at DEFAULT_WORD_SIZE.
void ZVCSearchDB::BuildStemSuffixRecord(const StemSuffixEntry& entry, TapCandidate* target,
                                        const TapCandidate* stem) {
    *target = TapCandidate{};
    target->text = tapCandidateText;
    target->freqInfo = uint8_t(stem->freqInfo & ~TapCandidate::kFiledCompleteBit);
    // The stem's own complete bit was removed above because the pair decides it: the bit is set
    // only if the combined score is exact.
    if ((entry.score & kInexact) == 0) {
        target->freqInfo |= TapCandidate::kFiledCompleteBit;
    }
    target->flags = stem->flags;
    target->score = entry.score & kScoreMask;
    const int stemLength = std::min<int>(stem->length, DEFAULT_WORD_SIZE);
    std::memcpy(tapCandidateText, stem->text, size_t(stemLength));
    int length = stemLength;
    if (entry.suffixIndex != 0) {
        uint8_t letters[TapCandidates::kTextRoom];
        const int n = GetSuffixLetters(entry.suffixIndex, letters, int(sizeof(letters)));
        const int kept = std::min(n, DEFAULT_WORD_SIZE - stemLength);
        std::memcpy(tapCandidateText + stemLength, letters, size_t(std::max(kept, 0)));
        length += std::max(kept, 0);
    } else {
        target->wordRef = stem->wordRef & TapCandidate::kWordIdMask;
    }
    target->length = uint8_t(length);
    tapCandidateText[length] = 0;
}

// --- scores ---

uint16_t ZVCSearchDB::ScoreStemSuffix(const TapCandidate* stem, int linkClass,
                                      const SuffixEntry& suffix) const {
    const uint64_t q = stem->score & kScoreMask;
    const uint64_t e = suffix.score & kScoreMask;
    // This weight is the divisor of the suffix scores divided by 160, so multiplying by it undoes
    // their scaling before the sum is divided anew. For class 3 and length 4 it is 3 + 8 + 3 = 14,
    // and 14 * 160 = 2240.
    const uint64_t weight = uint64_t(suffix.itemClass) + 2u * suffix.length + 3;
    const uint64_t divisor = uint64_t(linkClass) + suffix.itemClass +
                             2u * uint64_t(std::max<int>(tapTypedLength, 0)) + 3;
    const bool inexact = ((stem->score | suffix.score) & kInexact) != 0;
    // With q = 900, e = 300, weight 14, link class 2, item class 3 and 7 typed keys, the divisor
    // is 2 + 3 + 14 + 3 = 22 and the score is 5100 / 22 = 231. One inexact part makes the pair
    // inexact.
    return FinishScore((q + e * weight) / divisor, inexact);
}

// Scores a stem that needs no suffix. A consumed, unmarked text with d = 2, class 3 and 5 typed
// keys gives n = 1000 * 10, and 15 * 10000 / 3680 = 40.
uint16_t ZVCSearchDB::ScoreStemAsWord(const TapCandidate* stem) const {
    const uint64_t f = uint64_t(stem->FreqClass());
    const uint64_t typed = uint64_t(std::max<int>(tapTypedLength, 0));
    const uint64_t d = stem->distance;
    const bool complete = TextConsumed(stem);
    uint64_t n = 0;
    if (complete) {
        n = 500 * d;
        if (stem->length > 0 && stem->text[stem->length - 1] == ' ' && d <= 3) {
            n = 4 * n / 5;
        }
    } else {
        const uint64_t at = std::max<uint64_t>(stem->textPos, 1);
        // Unread letters are charged at a rate taken from the distance so far. With d = 2 and 5 of
        // 8 letters read, the rate is 235 / 5 = 47 and n is 1000 + 5 * 3 * 47 = 1705. The lower
        // bound of 1 on the divisor avoids a division by zero when no letter was read.
        n = 500 * d + 5 * uint64_t(stem->length - stem->textPos) * ((115 * d + stem->textPos) / at);
    }
    n *= (stem->flags & TapCandidate::kFlagMarked) != 0 ? 9 : 10;
    // After a single key, a class 0 stem or one that starts with tapFirstLetter keeps only a
    // quarter of its penalty.
    if (typed == 1 && (f == 0 || (stem->length > 0 && stem->text[0] == tapFirstLetter))) {
        n /= 4;
    }
    const uint64_t divisor = 160 * f + 320 * typed + 1600;
    const bool exact = complete && stem->Corrections() == 0;
    return FinishScore((complete ? 15 : 16) * n / divisor, !exact);
}

// Scores an aligned suffix; a higher class or a longer suffix lowers the result. With d = 2, class
// 3, length 4 and the text fully read, 150000 / 2240 gives 66. Unread letters add a charge based
// on the distance so far and make the score inexact.
uint16_t ZVCSearchDB::ScoreSuffixAlignment(const TapCandidate* record, int suffixLength) const {
    const uint64_t d = record->distance;
    const bool complete = record->textPos >= record->length;
    uint64_t n = 0;
    if (complete) {
        n = 75000 * d;
    } else {
        const uint64_t at = std::max<uint64_t>(record->textPos, 1);
        n = 32 * (2500 * d + 25 * uint64_t(record->length - record->textPos) *
                                 ((record->textPos + 115 * d) / at));
    }
    const uint64_t divisor =
        160u * uint64_t(record->FreqClass()) + 320u * uint64_t(suffixLength) + 480;
    const bool exact = complete && record->Corrections() == 0;
    return FinishScore(n / divisor, !exact);
}

// Assumes a fixed cost per letter, as no keys were compared, and therefore marks the score
// inexact. Class 3 and length 4 give 736000 / 2240 = 328 plus the flag.
uint16_t ZVCSearchDB::ScoreSuffixByClass(int itemClass, int suffixLength) {
    const uint64_t divisor =
        160u * uint64_t(std::max(itemClass, 0)) + 320u * uint64_t(std::max(suffixLength, 0)) + 480;
    return FinishScore(184000u * uint64_t(std::max(suffixLength, 0)) / divisor, true);
}

// Stretches small scores more than large ones while keeping their order. The factor is 2 up to
// 200, falls evenly to 1.2 at 1200 and stays there: 700 becomes 700 * 1.6 = 1120, and 60000 would
// pass the limit and is held at kOverflowScore.
uint16_t ZVCSearchDB::ScaleTapScore(uint16_t score) {
    constexpr uint16_t kKnee = 200;
    constexpr uint16_t kFlat = 1200;
    if (score <= kKnee) {
        return uint16_t(2 * score);
    }
    const float factor = 2.0f + float(std::min(score, kFlat) - kKnee) / 1000.0f * -0.8f;
    const float scaled = float(score) * factor;
    // A very bad score stays bad instead of wrapping round to a good one.
    return scaled >= float(kOverflowScore) ? kOverflowScore : uint16_t(scaled);
}
