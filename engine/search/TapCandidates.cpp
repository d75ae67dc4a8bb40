// The tap candidate store (records in blocks, texts in pages of a bump allocator) and the sorted
// best lists.

#include "search/TapCandidates.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace zorvo::search {

namespace {

// Hands out candidate records by 16-bit index and keeps short lists of the lowest scores. A record
// stays in its block once that is allocated, while its text is carved from pages addressed by one
// running offset. NewCandidate advances that offset by the length of the text given out last, so a
// text needs its final length before the next record is requested. Reset rewinds count and offset
// but keeps blocks and pages for reuse. The lists fill to capacity, are sorted and cut, and then
// refuse scores that do not beat the last one kept.
TapCandidate* NewBlock() {
    return new (std::nothrow) TapCandidate[TapCandidates::kBlockRecords];
}

// The best lists' order: score, then completion gap, then the first two letters; equal entries
// in the order the dictionary delivered them (a word before its capitalised twin).
bool TapBestBefore(const TapBestEntry& a, const TapBestEntry& b) {
    if (a.score != b.score) {
        return a.score < b.score;
    }
    if (a.gap != b.gap) {
        return a.gap < b.gap;
    }
    if (a.first != b.first) {
        return a.first < b.first;
    }
    if (a.second != b.second) {
        return a.second < b.second;
    }
    // std::sort does not keep the order of equal entries by itself, so the index has to settle it.
    return a.index < b.index;
}

bool StemSuffixBefore(const StemSuffixEntry& a, const StemSuffixEntry& b) {
    if (a.score != b.score) {
        return a.score < b.score;
    }
    if (a.first != b.first) {
        return a.first < b.first;
    }
    return a.second < b.second;
}

}  // namespace

// --- the store ---

TapCandidates::TapCandidates() {
    // A failed allocation is not final: Reset tries block 0 again, and while it is missing count
    // stays 0 and NewCandidate returns null.
    blocks[0] = NewBlock();
    Reset();
}

TapCandidates::~TapCandidates() {
    for (TapCandidate*& block : blocks) {
        delete[] block;
        block = nullptr;
    }
    for (int i = 0; i < chunks.GetCount(); ++i) {
        delete chunks[i];
    }
    chunks.Clear();
}

TapCandidate* TapCandidates::Reset() {
    if (blocks[0] == nullptr) {
        blocks[0] = NewBlock();
    }
    if (blocks[0] == nullptr) {
        count = 0;
        return nullptr;
    }
    TapCandidate& root = blocks[0][0];
    root = TapCandidate{};
    root.text = firstPage;
    // The root's text takes bytes 0 to 32 of the first page, 32 letters and the NUL.
    std::memset(firstPage, 0, kRootText);
    textOffset = kFirstTextOffset;
    count = 1;
    TapCandidate* last = &root;
    uint16_t index = 0;
    // Passing 32 reserves a full text for the record made before. Starting at offset 32, the first
    // work record's text lies at 32 + 32 + 1 = 65, the others at 98, 131, 164 and 197.
    for (int i = 0; i < kWorkRecords; ++i) {
        last = NewCandidate(kFirstTextOffset, index);
    }
    return last;
}

uint8_t* TapCandidates::PageOf(uint32_t position, uint32_t* start) const {
    // Pages start at multiples of kPageSize: position 250000 lies in the page that starts at
    // 200000. Page 0 is the array inside the object; later pages are looked up among the chunks by
    // their start.
    const uint32_t pageStart = position - position % kPageSize;
    *start = pageStart;
    if (pageStart == 0) {
        return const_cast<uint8_t*>(firstPage);
    }
    for (int i = 0; i < chunks.GetCount(); ++i) {
        if (chunks[i]->start == pageStart) {
            return chunks[i]->text;
        }
    }
    return nullptr;
}

TapCandidate* TapCandidates::NewCandidate(uint32_t usedLength, uint16_t& index) {
    index = 0;
    if (count == 0 || count > kLastIndex || blocks[0] == nullptr) {
        return nullptr;
    }
    uint32_t pageStart = 0;
    uint8_t* page = PageOf(textOffset, &pageStart);
    // A text must not straddle two pages. With offset 99960 and 10 letters used, the position is
    // 99971, and 99971 + 34 = 100005 passes the page end, so the text moves to offset 100000.
    uint64_t position = uint64_t(textOffset) + usedLength + 1;
    if (page == nullptr || position + kTextRoom > uint64_t(pageStart) + kPageSize) {
        // The next page: its chunk from before a reset, or a new one.
        const uint32_t nextStart = pageStart + kPageSize;
        page = PageOf(nextStart, &pageStart);
        if (page == nullptr) {
            auto* chunk = new (std::nothrow) StringMemoryChunk;
            if (chunk == nullptr) {
                return nullptr;
            }
            chunk->start = nextStart;
            chunk->end = nextStart + kPageSize;
            // If the record block below cannot be allocated, the page stays in the array and
            // PageOf finds it on the next attempt.
            chunks.Append(chunk);
            page = chunk->text;
            pageStart = nextStart;
        }
        position = nextStart;
    }
    TapCandidate*& block = blocks[count / kBlockRecords];
    if (block == nullptr) {
        block = NewBlock();
        if (block == nullptr) {
            return nullptr;
        }
    }
    // The offset and the count move only once page and block are both in hand.
    textOffset = uint32_t(position);
    TapCandidate* record = &block[count % kBlockRecords];
    *record = TapCandidate{};
    record->text = page + (textOffset - pageStart);
    record->text[0] = 0;
    index = count++;
    return record;
}

// --- the best lists ---

bool AddToTapBestList(TapBestList& list, const TapBestEntry& entry) {
    // Lower scores win, and once a threshold stands an equal score is refused too.
    if (list.threshold != 0 && entry.score >= list.threshold) {
        return false;
    }
    list.entries[list.count++] = entry;
    // The cut runs as soon as the hundredth entry is in, so count is back at 20 before the next
    // append and entries is not overrun.
    if (list.count >= kBestListCapacity) {
        SortTapBestList(list);
        list.threshold = list.entries[kBestListKept - 1].score;
    }
    return true;
}

// Also works on a list that is not full: of 35 entries the best 20 stay, and the threshold is left
// as it was.
void SortTapBestList(TapBestList& list) {
    const int count = std::clamp<int>(list.count, 0, kBestListCapacity);
    std::sort(list.entries, list.entries + count, TapBestBefore);
    list.count = int16_t(std::min(count, kBestListKept));
}

bool AddToSuffixList(SuffixList& list, const SuffixEntry& entry) {
    if (list.threshold != 0 && entry.score >= list.threshold) {
        return false;
    }
    list.entries[list.count++] = entry;
    if (list.count >= kSuffixListCapacity) {
        SortSuffixList(list);
        // SortSuffixList only sorts, unlike the other two sorts, so the cut from 10 to 5 is made
        // here.
        list.count = kSuffixListKept;
        list.threshold = list.entries[kSuffixListKept - 1].score;
    }
    return true;
}

void SortSuffixList(SuffixList& list) {
    // Insertion sort: equal scores keep their order.
    const int count = std::min<int>(list.count, kSuffixListCapacity);
    for (int i = 1; i < count; ++i) {
        const SuffixEntry entry = list.entries[i];
        int j = i;
        for (; j > 0 && list.entries[j - 1].score > entry.score; --j) {
            list.entries[j] = list.entries[j - 1];
        }
        list.entries[j] = entry;
    }
}

bool AddEntryToStemSuffixList(StemSuffixList& list, const StemSuffixEntry& entry) {
    if (list.threshold != 0 && entry.score >= list.threshold) {
        return false;
    }
    list.entries[list.count++] = entry;
    if (list.count >= kBestListCapacity) {
        SortStemSuffixList(list);
        list.threshold = list.entries[kBestListKept - 1].score;
    }
    return true;
}

void SortStemSuffixList(StemSuffixList& list) {
    const int count = std::clamp<int>(list.count, 0, kBestListCapacity);
    std::sort(list.entries, list.entries + count, StemSuffixBefore);
    list.count = int16_t(std::min(count, kBestListKept));
}

}  // namespace zorvo::search
