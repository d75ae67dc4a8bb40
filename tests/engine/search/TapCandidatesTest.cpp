// The tap candidate store (records, text pages, the index limit) and the sorted best lists.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "search/TapCandidates.h"

namespace zorvo::test {
namespace {

using search::TapBestEntry;
using search::TapBestList;
using search::TapCandidate;
using search::TapCandidates;

// Reads the text bytes as a C string, so it stops at the first zero. A fresh record compares equal
// to "" because its first byte is already zero.
std::string TextOf(const TapCandidate* record) {
    return reinterpret_cast<const char*>(record->text);
}

TEST(TapCandidateStoreTest, AResetLeavesTheRootAndFiveWorkRecords) {
    TapCandidates store;
    EXPECT_EQ(store.count, 6);
    const TapCandidate* root = store.At(0);
    EXPECT_EQ(root->text, store.firstPage);
    EXPECT_EQ(TextOf(root), "");
    // Each work record has room for 32 letters behind the one before.
    EXPECT_EQ(store.At(1)->text, store.firstPage + 65);
    // Record 5 lies four strides of 33 bytes (32 letters and the closing zero) behind record 1, at
    // 65 + 132 = 197.
    EXPECT_EQ(store.At(5)->text, store.firstPage + 65 + 4 * 33);
    uint16_t index = 0;
    TapCandidate* next = store.NewCandidate(32, index);
    ASSERT_NE(next, nullptr);
    // The count doubles as the next free index: six records exist after a reset, so the first one
    // handed out is number 6.
    EXPECT_EQ(index, 6);
    EXPECT_EQ(store.count, 7);
    EXPECT_EQ(next->next, 0);
    EXPECT_EQ(TextOf(next), "");
}

// The length passed to NewCandidate is that of the text already standing at textOffset, not of the
// new one. Used length 32 puts the next text at 99,900 + 33 = 99,933, and 34 more bytes end at
// 99,967, within the page. Used length 70 gives 99,971, and 34 more would reach 100,005, so the
// text starts on the next page at 100,000.
TEST(TapCandidateStoreTest, ATextMovesToTheNextPageWhenItsRoomWouldPassThePageEnd) {
    const struct {
        const char* name;
        uint32_t usedLength;
        uint32_t position;
    } rows[] = {
        {"99,933 + 34 is within page 0", 32, 99933},
        {"99,971 + 34 passes it", 70, 100000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TapCandidates store;
        store.textOffset = 99900;
        uint16_t index = 0;
        TapCandidate* record = store.NewCandidate(row.usedLength, index);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(store.textOffset, row.position);
        if (row.position < TapCandidates::kPageSize) {
            EXPECT_EQ(record->text, store.firstPage + row.position);
            // The first page is part of the store itself and is not counted as a chunk.
            EXPECT_EQ(store.GetChunkCount(), 0);
        } else {
            ASSERT_EQ(store.GetChunkCount(), 1);
            EXPECT_EQ(store.GetChunk(0)->start, 100000u);
            EXPECT_EQ(store.GetChunk(0)->end, 200000u);
            EXPECT_EQ(record->text, store.GetChunk(0)->text);
        }
    }
}

TEST(TapCandidateStoreTest, PageOneIsReusedAfterAReset) {
    TapCandidates store;
    uint16_t index = 0;
    store.textOffset = 99990;
    const TapCandidate* first = store.NewCandidate(32, index);
    ASSERT_NE(first, nullptr);
    // The address is kept apart from the record, because after the reset the same record may be
    // handed out again with other contents.
    const uint8_t* page = first->text;
    store.Reset();
    EXPECT_EQ(store.count, 6);
    // Set once more so that the second request crosses the page end too: 99,990 + 33 is already
    // beyond 100,000.
    store.textOffset = 99990;
    const TapCandidate* again = store.NewCandidate(32, index);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->text, page);
    ASSERT_EQ(store.GetChunkCount(), 1);
    EXPECT_EQ(store.GetChunk(0)->start, 100000u);
}

// Record indexes have 16 bits: one more record than 65,535 would wrap onto the root and the work
// records.
TEST(TapCandidateStoreTest, TheStoreStopsHandingOutRecordsBeforeTheIndexWraps) {
    TapCandidates store;
    // A marker in a work record: if the index wrapped, a later record would overwrite it.
    std::memcpy(store.At(1)->text, "work", 5);
    uint16_t index = 0;
    uint16_t last = 0;
    TapCandidate* record = nullptr;
    while ((record = store.NewCandidate(8, index)) != nullptr) {
        // Eight letters and the closing zero fill exactly the 9 bytes by which a used length of 8
        // moves the offset, so a wrong step would damage a neighbour's text.
        std::memcpy(record->text, "filedxyz", 9);
        last = index;
    }
    // Indexes 6 to 65,534 were handed out. The count then stands at 65,535, the largest 16-bit
    // value, and one more record would turn it into 0.
    EXPECT_EQ(last, 65534);
    // A refusal sets the index to 0, which is why the loop saves the last good one separately.
    EXPECT_EQ(index, 0);
    EXPECT_EQ(store.count, 65535);
    // Refused again, and nothing that was handed out changed.
    EXPECT_EQ(store.NewCandidate(8, index), nullptr);
    EXPECT_EQ(store.count, 65535);
    EXPECT_EQ(store.At(0)->text, store.firstPage);
    EXPECT_EQ(TextOf(store.At(1)), "work");
    EXPECT_EQ(TextOf(store.At(last)), "filedxyz");
    EXPECT_EQ(TextOf(store.At(6)), "filedxyz");
    // A reset starts over in the pages and blocks it has.
    const int chunks = store.GetChunkCount();
    store.Reset();
    EXPECT_EQ(store.count, 6);
    EXPECT_NE(store.NewCandidate(8, index), nullptr);
    EXPECT_EQ(store.GetChunkCount(), chunks);
}

// The defaults make gap and letters equal, so entries built from two arguments differ by score
// alone.
TapBestEntry Entry(uint16_t index, uint16_t score, uint16_t gap = 0, uint8_t first = 'a',
                   uint8_t second = 'a') {
    return TapBestEntry{index, score, gap, first, second};
}

// Lower scores are better, and an entry must be strictly below the threshold to get in.
TEST(TapBestListTest, AThresholdRefusesItsOwnScoreAndTakesABetterOne) {
    TapBestList list;
    list.threshold = 500;
    EXPECT_FALSE(search::AddToTapBestList(list, Entry(7, 500)));
    EXPECT_EQ(list.count, 0);
    EXPECT_TRUE(search::AddToTapBestList(list, Entry(8, 499)));
    EXPECT_EQ(list.count, 1);
}

// Scores arrive from 1000 down to 902, the worst first, and a threshold of 0 means that nothing is
// refused yet. The hundredth entry triggers the sort: 10 leads, then 902, 903 and so on, which
// puts 902 + 18 = 920 at position 19 as the new threshold.
TEST(TapBestListTest, TheHundredthEntrySortsAndCutsTheListToTwenty) {
    TapBestList list;
    for (int i = 0; i < 99; ++i) {
        EXPECT_TRUE(search::AddToTapBestList(list, Entry(uint16_t(i), uint16_t(1000 - i))));
    }
    EXPECT_EQ(list.count, 99);
    EXPECT_EQ(list.threshold, 0);
    EXPECT_TRUE(search::AddToTapBestList(list, Entry(99, 10)));
    EXPECT_EQ(list.count, 20);
    EXPECT_EQ(list.entries[0].score, 10);
    EXPECT_EQ(list.entries[1].score, 902);
    EXPECT_EQ(list.threshold, list.entries[19].score);
    EXPECT_EQ(list.threshold, 920);
}

// Entry 5 leads by its score of 200 despite the widest gap. Of the four with 300, entry 2 has the
// smaller gap, and the rest follow by letters: "ab", "az", "ba".
TEST(TapBestListTest, TiesAreOrderedByGapThenByTheFirstTwoLetters) {
    TapBestList list;
    search::AddToTapBestList(list, Entry(1, 300, 2, 'b', 'a'));
    search::AddToTapBestList(list, Entry(2, 300, 1, 'c', 'a'));
    search::AddToTapBestList(list, Entry(3, 300, 2, 'a', 'z'));
    search::AddToTapBestList(list, Entry(4, 300, 2, 'a', 'b'));
    search::AddToTapBestList(list, Entry(5, 200, 9, 'z', 'z'));
    search::SortTapBestList(list);
    std::vector<int> order;
    for (int i = 0; i < list.count; ++i) {
        order.push_back(list.entries[i].index);
    }
    EXPECT_EQ(order, (std::vector<int>{5, 2, 4, 3, 1}));
}

TEST(TapBestListTest, ASuffixListOfTenKeepsItsBestFive) {
    search::SuffixList list{};
    // The 45 comes last, so it survives only if the tenth entry is stored before the list is
    // sorted and cut.
    const uint16_t scores[] = {90, 10, 80, 20, 70, 30, 60, 40, 50, 45};
    for (uint16_t i = 0; i < 10; ++i) {
        EXPECT_TRUE(search::AddToSuffixList(list, {scores[i], 0, 2, uint16_t(i + 1)}));
    }
    ASSERT_EQ(list.count, 5);
    std::vector<int> kept;
    for (int i = 0; i < list.count; ++i) {
        kept.push_back(list.entries[i].score);
    }
    EXPECT_EQ(kept, (std::vector<int>{10, 20, 30, 40, 45}));
    EXPECT_EQ(list.threshold, 45);
    // After the cut the threshold works as in the main list: 45 is refused as equal, 44 gets in.
    EXPECT_FALSE(search::AddToSuffixList(list, {45, 0, 2, 11}));
    EXPECT_TRUE(search::AddToSuffixList(list, {44, 0, 2, 12}));
}

// The sort has to be stable: 2 stays before 4 among the scores of 20, and 1 before 3 among those
// of 30.
TEST(TapBestListTest, TheSuffixListSortKeepsTheOrderOfEqualScores) {
    search::SuffixList list{};
    search::AddToSuffixList(list, {30, 0, 1, 1});
    search::AddToSuffixList(list, {20, 0, 1, 2});
    search::AddToSuffixList(list, {30, 0, 1, 3});
    search::AddToSuffixList(list, {20, 0, 1, 4});
    search::SortSuffixList(list);
    std::vector<int> order;
    for (int i = 0; i < list.count; ++i) {
        order.push_back(list.entries[i].suffixIndex);
    }
    EXPECT_EQ(order, (std::vector<int>{2, 4, 1, 3}));
}

}  // namespace
}  // namespace zorvo::test
