// The tap search's candidates between two keys: a new word's store, the spare record that the
// enumeration fills, the filing of aligned records into their list families, the pending
// chains and the best list.

#include <algorithm>
#include <cstdlib>

#include "dbm/Dbm.h"
#include "search/SearchDB.h"

namespace {

using TapCandidate = zorvo::search::TapCandidate;

// Sorts candidate records into linked lists by the outcome of their alignment. A record enters as
// the spare, the last one handed out by the store; RenewSpareTapCandidate keeps it by making the
// next spare, and FileTapCandidate aligns it and pushes it onto the list for its state and
// position. PendTapChain detaches whole lists, and RefileTapCandidates sends their records through
// the same filing again. A record has one next field, so it can sit on one list at a time.
// ResetTapCandidates has to run first, since it makes the first spare.
constexpr int kTapSearchSet = 0;
constexpr uint16_t kTapRootIndex = 1;

// Overwrites next, so a loop that files the records of a chain has to read next beforehand. The
// newest record comes first.
void Push(uint16_t& head, TapCandidate* record, uint16_t index) {
    record->next = head;
    head = index;
}

// Positions outside the table share its first or last list instead of indexing past it.
int ListIndex(int position) {
    return std::clamp(position, 0, ZVCSearchDB::kTapPositions - 1);
}

}  // namespace

// --- a new word ---

void ZVCSearchDB::ResetTapCandidates(bool all) {
    if (dbm != nullptr) {
        dbm->ResetTapWordBuffer(kTapSearchSet);
        dbm->SetSvsRootIndex(kTapSearchSet, kTapRootIndex);
        dbm->ResetBitSet();
    }
    // The list heads below are indexes into the store, so they are zeroed along with it; a head
    // left over would lead into records that are handed out anew.
    tapCandidates.Reset();
    tapSpareIndex = 0;
    // Reset leaves indexes 0 to 5 in use, so the first spare gets index 6. Passing 32 reserves a
    // full text for the last work record. On failure the index becomes 0, which
    // RenewSpareTapCandidate takes as having no spare.
    tapCandidates.NewCandidate(TapCandidates::kFirstTextOffset, tapSpareIndex);
    std::fill(std::begin(tapWaitingLists), std::end(tapWaitingLists), 0);
    std::fill(std::begin(tapRejectedLists), std::end(tapRejectedLists), 0);
    std::fill(std::begin(tapCompleteLists), std::end(tapCompleteLists), 0);
    std::fill(std::begin(tapPrefixLists), std::end(tapPrefixLists), 0);
    for (auto& range : tapLengthRecords) {
        range[0] = range[1] = 0;
    }
    std::fill(std::begin(tapPositionTable), std::end(tapPositionTable), 0);
    tapPendingCount = 0;
    tapCurrent = nullptr;
    tapCurrentIndex = 0;
    // Without all, the typed letters, the key counters and the two words survive, and only the
    // candidates start afresh.
    if (all) {
        tapTypedLetters.Clear();
        tapTypedLength = 0;
        tapKeyCounters[0] = tapKeyCounters[1] = 0;
        ReleaseWord(tapLiteralWord, 0, kReleaseTapLiteral);
        tapLiteralWord = nullptr;
        ReleaseWord(tapContinuationWord, 0, kReleaseTapContinuation);
        tapContinuationWord = nullptr;
    }
}

// usedLength has to be the length of the spare's own text, because the store counts it against the
// text handed out last. On failure tapSpareIndex still names the same record, so the caller must
// not file it as kept.
bool ZVCSearchDB::RenewSpareTapCandidate(uint32_t usedLength) {
    uint16_t index = 0;
    if (tapSpareIndex == 0 || tapCandidates.NewCandidate(usedLength, index) == nullptr) {
        return false;
    }
    tapSpareIndex = index;
    return true;
}

// --- filing ---

int ZVCSearchDB::FileTapCandidate(uint16_t index) {
    if (secondSection) {
        return FileTapCandidateStem(index);
    }
    TapCandidate* record = tapCandidates.At(index);
    tapCompleteOrEnd = false;
    tapExtensionMode = false;
    tapSettledFloor = 0;
    const int complete = AlignTapCandidate(index);
    // The state is read after the alignment. A waiting record goes under its resume position, a
    // rejected one under its key position, and one set aside joins no list here.
    switch (record->Filing()) {
        case TapCandidate::kFilingRejected:
            Push(tapRejectedLists[ListIndex(record->keyPos)], record, index);
            return 0;
        case TapCandidate::kFilingWaiting:
            Push(tapWaitingLists[ListIndex(record->resumePos)], record, index);
            return 0;
        case TapCandidate::kFilingSetAside:
            return 0;
        default:
            break;
    }
    // A refusal by the best list does not matter here: the live record joins its family either
    // way.
    AddToTapBestList(index, record->score);
    uint16_t* family = complete != 0 ? tapCompleteLists : tapPrefixLists;
    Push(family[ListIndex(record->keyPos)], record, index);
    return 1;
}

// The second section's filing. It adds nothing to the best list itself; it keeps the lowest
// correction count per position and marks in bitSets[1] which suffix items are wanted behind which
// key position.
int ZVCSearchDB::FileTapCandidateStem(uint16_t index) {
    TapCandidate* record = tapCandidates.At(index);
    tapCompleteOrEnd = true;
    tapExtensionMode = false;
    tapSettledFloor = 0;
    const int typed = tapTypedLength;
    bool complete = false;
    // A record whose text is consumed within the typed keys is complete as it stands and skips the
    // alignment. Superseded and rejected records do not get this shortcut.
    if ((record->flags & TapCandidate::kFlagSuperseded) == 0 && !record->Rejected() &&
        typed >= record->keyPos && TextConsumed(record)) {
        record->SetFiling(TapCandidate::kFilingLive);
        complete = true;
    } else {
        complete = AlignTapCandidate(index) != 0;
    }
    switch (record->Filing()) {
        case TapCandidate::kFilingWaiting:
            Push(tapWaitingLists[ListIndex(record->resumePos)], record, index);
            return 0;
        case TapCandidate::kFilingRejected:
            Push(tapRejectedLists[ListIndex(record->keyPos)], record, index);
            return 0;
        case TapCandidate::kFilingSetAside:
            return 0;
        default:
            break;
    }
    const uint8_t corrections = uint8_t(record->Corrections());
    if (complete) {
        const int k = ListIndex(record->keyPos);
        Push(tapCompleteLists[k], record, index);
        record->freqInfo |= TapCandidate::kFiledCompleteBit;
        minimumCorrections[k] = std::min(minimumCorrections[k], corrections);
    } else {
        // A prefix is filed where its text would run out if each further key took one letter: 3
        // typed keys, length 8 and textPos 3 give 3 + 8 - 3 = 8.
        const int k = std::min(typed + record->length - record->textPos, DEFAULT_WORD_SIZE);
        Push(tapPrefixLists[ListIndex(k)], record, index);
        minimumCorrections[ListIndex(k)] = std::min(minimumCorrections[ListIndex(k)], corrections);
    }
    if (longestStem >= record->keyPos && longestStem >= record->length && dbm != nullptr &&
        linkItemWidth < 32) {
        BitBuffer& requests = bitSets[1];
        // One bit number holds the key position above the item: with a width of 10, keyPos 3 and
        // item 5 give 3 * 1024 + 5 = 3077. The shift is defined only for widths below 32, hence
        // the test above.
        const uint32_t keyBits = uint32_t(record->keyPos) << linkItemWidth;
        if (record->suffixRef != 0) {
            const uint8_t* item = nullptr;
            const uint8_t* end = nullptr;
            dbm->GetPackedWord(record->suffixRef, &item, &end);
            while (item < end) {
                uint8_t itemClass = 0;
                const uint32_t x = dbm->ReadPackedItem(&item, &itemClass);
                if (x < sectionKeyCount) {
                    requests.Set(x | keyBits);
                }
            }
        }
        // Item 0 stands for the stem alone, so a whole word requests the bare key position.
        if ((record->wordRef & TapCandidate::kWholeWordBit) != 0) {
            requests.Set(keyBits);
        }
    }
    return 1;
}

// The chain must be off its list head before the walk, because filing can push a record back onto
// the list it came from.
int ZVCSearchDB::RefileTapChain(uint16_t head) {
    int live = 0;
    // A chain never holds more records than the store handed out.
    for (uint32_t steps = 0; head != 0 && head < tapCandidates.count && steps < 0x10000; ++steps) {
        // Filing may overwrite next, so it is read first.
        const uint16_t next = tapCandidates.At(head)->next;
        live += FileTapCandidate(head);
        head = next;
    }
    return live;
}

int ZVCSearchDB::RefileTapCandidates() {
    int live = 0;
    const int pending = tapPendingCount;
    // The array is marked empty before the walk; the loop runs on the count taken above.
    tapPendingCount = 0;
    for (int i = 0; i < pending; ++i) {
        live += RefileTapChain(tapPendingChains[i].head);
    }
    return live;
}

void ZVCSearchDB::PendTapChain(uint16_t& head, int position, char reason) {
    // When the pending array is full the head is left alone, so its records stay on their list.
    if (head == 0 || tapPendingCount >= kTapPendingChains) {
        return;
    }
    tapPendingChains[tapPendingCount++] = {head, uint8_t(position), reason};
    head = 0;
}

// --- the best list ---

void ZVCSearchDB::ClearTapList(TapBestList& list) {
    // Count and threshold go together: a threshold left over would refuse entries for an empty
    // list.
    list.count = 0;
    list.threshold = 0;
}

void ZVCSearchDB::ClearTapList(StemSuffixList& list) {
    list.count = 0;
    list.threshold = 0;
}

void ZVCSearchDB::AddToTapBestList(uint16_t index, uint16_t score) {
    const TapCandidate* record = tapCandidates.At(index);
    zorvo::search::TapBestEntry entry{};
    entry.index = index;
    entry.score = score;
    // Length 5 with keyPos 3 gives 2, and so does length 3 with keyPos 5.
    entry.gap = uint16_t(std::abs(int(record->length) - int(record->keyPos)));
    entry.first = record->length > 0 ? record->text[0] : 0;
    entry.second = record->length > 1 ? record->text[1] : 0;
    // The qualified name is needed, since inside the class the plain name finds this member and
    // hides the free function.
    zorvo::search::AddToTapBestList(tapBestList, entry);
}

void ZVCSearchDB::SortTapBestList() {
    zorvo::search::SortTapBestList(tapBestList);
}
