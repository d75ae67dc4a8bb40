/*
 * Checks the in-memory state that steers a word search: section settings, the key-pair filter,
 * visited and suffix bits, pair lists, key neighbours, and the bit buffer under the bit sets. The
 * tests open no database, so a bare ZVDbm or BitBuffer is enough and no test depends on another.
 * Within a test the calls build on each other: a mode, filter or keyboard set earlier decides what
 * a later query answers.
 */
#include <gtest/gtest.h>

#include <functional>

#include "dbm/BitBuffer.h"
#include "dbm/Dbm.h"
#include "support/fakes/FakeBridge.h"
#include "support/fakes/FakeEngineServices.h"

namespace {

TEST(DbmSearchTest, SectionSettersRefuseIndexesOutsideTheSections) {
    FakeBridgeScope scope;
    ZVDbm dbm;
    const struct {
        const char* name;
        std::function<void(int)> set;
    } setters[] = {
        {"SetSvsTrackVisited", [&](int s) { dbm.SetSvsTrackVisited(1, s); }},
        {"SetSvsLimit", [&](int s) { dbm.SetSvsLimit(7, s); }},
        {"SetSvsRange", [&](int s) { dbm.SetSvsRange(1, 2, s); }},
        {"SetSvsFlags", [&](int s) { dbm.SetSvsFlags(1, 3, s); }},
        {"SetSvsSuffixBit", [&](int s) { dbm.SetSvsSuffixBit(2, s); }},
        {"SetSvsBit", [&](int s) { dbm.SetSvsBit(3, s, false); }},
        {"ClearSvsBit", [&](int s) { dbm.ClearSvsBit(3, s, false); }},
        {"ResetVisitedWordBits", [&](int s) { dbm.ResetVisitedWordBits(s); }},
    };
    for (const auto& setter : setters) {
        for (int s : {-1, ZVDbm::kSections, 1000}) {
            SCOPED_TRACE(std::string(setter.name) + " section " + std::to_string(s));
            // The count is taken anew before each call, so exactly one assertion is charged to
            // each setter and index.
            const size_t before = FakeBridge::Assertions().size();
            setter.set(s);
            EXPECT_EQ(FakeBridge::Assertions().size(), before + 1);
        }
    }
    dbm.SetSvsLimit(7, 1);
    EXPECT_EQ(dbm.svs[1].pathLimit, 7);
}

TEST(DbmSearchTest, WordModeIsCappedAtThree) {
    ZVDbm dbm;
    dbm.SetWordMode(7, 0);
    EXPECT_EQ(dbm.GetWordMode(), 3);
    dbm.SetWordMode(2, 1);
    EXPECT_EQ(dbm.GetWordMode(), 2);
}

TEST(DbmSearchTest, KeyBitsByBand) {
    ZVDbm dbm;
    dbm.SetWordMode(0, 1);  // exact: the pair's own bands
    dbm.AddKeyBit(3, 40, 2);
    struct Row {
        int wordClass;  // with word mode 0 the band is min(class, 4)
        bool exact;
        bool allowed;
    } const rows[] = {
        {0, true, false}, {1, true, false}, {2, true, true},   {3, true, true},   {4, true, true},
        {7, true, true},  {1, false, true}, {2, false, false}, {4, false, false},
    };
    // The bit was added once with band 2 and survives the mode changes. With exact on, a word
    // passes when its band is at least 2: class 1 fails, while class 7, cut to band 4, passes.
    // With exact off the pair's band must lie above the word's: 2 is above 1 but not above 2.
    for (const Row& row : rows) {
        dbm.SetWordMode(0, row.exact ? 1 : 0);
        EXPECT_EQ(dbm.KeyBitsAllow(3, 40, row.wordClass), row.allowed)
            << "class " << row.wordClass << (row.exact ? " exact" : " above");
    }
    EXPECT_FALSE(dbm.KeyBitsAllow(3, 41, 4));
    EXPECT_FALSE(dbm.KeyBitsAllow(55, 40, 4));  // key above 54
    dbm.DisableKeyBitFilter();
    EXPECT_TRUE(dbm.KeyBitsAllow(55, 40, 4));
    // Clearing the tables also turns the filter back on, so key 55 is refused again.
    dbm.ClearKeyBitTables();
    EXPECT_FALSE(dbm.KeyBitsAllow(55, 40, 4));
    // The last row left exact off. With it on, class 4 passed for this pair before, so the refusal
    // now comes from the emptied tables.
    dbm.SetWordMode(0, 1);
    EXPECT_FALSE(dbm.KeyBitsAllow(3, 40, 4));
}

// The band is the class less the word mode, cut to the range 0 to 4: with mode 3, class 6 gives 3
// and class 7 gives 4.
TEST(DbmSearchTest, BandFromWordModeAndClass) {
    ZVDbm dbm;
    dbm.AddKeyBit(1, 2, 4);  // top band only
    dbm.AddKeyBit(1, 3, 1);
    dbm.SetWordMode(3, 1);
    EXPECT_FALSE(dbm.KeyBitsAllow(1, 3, 3));  // class not above the mode: band 0
    EXPECT_TRUE(dbm.KeyBitsAllow(1, 3, 4));   // band 1
    EXPECT_FALSE(dbm.KeyBitsAllow(1, 2, 6));  // band 3
    EXPECT_TRUE(dbm.KeyBitsAllow(1, 2, 7));   // band 4
}

TEST(DbmSearchTest, HighKeysShareTheLastBit) {
    ZVDbm dbm;
    dbm.SetWordMode(0, 1);
    dbm.AddKeyBit(0, 63, 0);
    EXPECT_TRUE(dbm.KeyBitsAllow(0, 63, 0));
    EXPECT_TRUE(dbm.KeyBitsAllow(0, 70, 0));
    EXPECT_FALSE(dbm.KeyBitsAllow(0, 62, 0));
    dbm.AddKeyToKeySet(54);
    dbm.AddKeyToKeySet(55);
    EXPECT_TRUE(dbm.IsKeyInKeySet(54));
    EXPECT_FALSE(dbm.IsKeyInKeySet(55));
    // 22 is 54 less 32, the bit that would be hit if the key set wrapped at 32 bits.
    EXPECT_FALSE(dbm.IsKeyInKeySet(22));
}

TEST(DbmSearchTest, SuffixClassBits) {
    ZVDbm dbm;
    EXPECT_EQ(dbm.svs[0].suffixClassBits.GetBitCount(), 8u);
    EXPECT_EQ(dbm.svs[0].maxSuffixClass, 8);
    dbm.SetSvsSuffixBit(9, 0);
    EXPECT_EQ(dbm.svs[0].maxSuffixClass, 9);
    for (uint32_t c = 0; c < 8; ++c)
        EXPECT_FALSE(dbm.svs[0].suffixClassBits.Test(c));
    dbm.SetSvsSuffixBit(2, 1);
    dbm.SetSvsSuffixBit(5, 1);
    dbm.SetSvsSuffixBit(4, 1);
    // The starting 8 is no floor: the classes set here replace it, and 4 coming after 5 does not
    // lower the maximum.
    EXPECT_EQ(dbm.svs[1].maxSuffixClass, 5);
    EXPECT_TRUE(dbm.svs[1].suffixClassBits.Test(4));
    EXPECT_FALSE(dbm.svs[1].suffixClassBits.Test(3));
}

TEST(DbmSearchTest, VisitedAndSharedBits) {
    ZVDbm dbm;
    dbm.svs[0].visitedWords.Resize(10);
    dbm.AllocateUserWordSets();
    dbm.SetSvsBit(9, 0, false);
    dbm.SetSvsBit(10, 0, false);  // past the bit count: nothing
    dbm.SetSvsBit(5460, 0, true);
    dbm.SetListedKeyBit(300);
    EXPECT_TRUE(dbm.svs[0].visitedWords.Test(9));
    EXPECT_FALSE(dbm.svs[0].visitedWords.Test(10));
    EXPECT_TRUE(dbm.GetSharedUserWordBits().Test(5460));
    EXPECT_EQ(dbm.GetSharedUserWordBits().GetByteCount(), 683u);
    EXPECT_EQ(dbm.GetSharedUserWordBits().GetCapacity(), 684u);
    dbm.ClearSvsBit(9, 0, false);
    EXPECT_FALSE(dbm.svs[0].visitedWords.Test(9));
    dbm.SetSvsBit(3, 1, false);  // section 1 has no set yet: nothing
    dbm.SetSvsBit(3, 0, false);
    dbm.ResetVisitedWordBits(1);
    EXPECT_TRUE(dbm.svs[0].visitedWords.Test(3));
    EXPECT_TRUE(dbm.GetSharedUserWordBits().Test(5460));
    // The shared user word bits are cleared together with section 0; the reset of section 1 left
    // them alone.
    dbm.ResetVisitedWordBits(0);
    EXPECT_FALSE(dbm.svs[0].visitedWords.Test(3));
    EXPECT_FALSE(dbm.GetSharedUserWordBits().Test(5460));
}

TEST(DbmSearchTest, KeyPairListsOnlyOnTheMainKeyboard) {
    ZVDbm dbm;
    dbm.GetPairHintList(4).Append({7, 9});
    dbm.GetPairHintList(8).Append({1, 2});
    dbm.GetPairHintList(1).Append({3, 3});  // an odd list is never searched
    // A pair is packed with its first key in the low byte, so 7 and 9 give 0x0907. List 4 answers
    // the A query and list 8 the B query.
    const uint16_t pair79 = 7 | (9 << 8);
    const uint16_t pair12 = 1 | (2 << 8);
    EXPECT_FALSE(dbm.IsKeyPairListedA(pair79));  // no keyboard yet
    dbm.SetCurrentKeyboard(ZVDbm::kMainKeyboard);
    EXPECT_TRUE(dbm.IsKeyPairListedA(pair79));
    EXPECT_FALSE(dbm.IsKeyPairListedB(pair79));
    EXPECT_TRUE(dbm.IsKeyPairListedB(pair12));
    EXPECT_FALSE(dbm.IsKeyPairListedA(3 | (3 << 8)));
    EXPECT_FALSE(dbm.IsKeyPairListedA(0));
    for (int keyboard : {1, 2}) {
        dbm.SetCurrentKeyboard(keyboard);
        EXPECT_FALSE(dbm.IsKeyPairListedA(pair79)) << "keyboard " << keyboard;
        EXPECT_FALSE(dbm.IsKeyPairListedB(pair12)) << "keyboard " << keyboard;
    }
}

TEST(DbmSearchTest, KeyNeighboursFromTheKeyRecord) {
    // Bytes 18 to 25 hold the neighbours, 255 marking an empty place, and byte 27 says whether
    // there is a list at all.
    uint8_t record[32] = {};
    for (int i = 18; i < 26; ++i)
        record[i] = 255;
    record[18] = 4;
    record[19] = 12;
    record[21] = 13;
    record[26] = 2;
    uint8_t list[12];
    uint8_t near = 0;
    int count = 10;
    ZVDbm::ReadKeyNeighbours(record, 3, list, &count, &near);
    EXPECT_EQ(count, 0);  // no list in the record
    EXPECT_EQ(list[0], 255);
    EXPECT_EQ(list[9], 255);
    record[27] = 1;
    // The count goes in as the room and comes back as the number written, so it is set again
    // before the second call.
    count = 10;
    ZVDbm::ReadKeyNeighbours(record, 3, list, &count, &near);
    // The key itself comes first, then the neighbours with the gap at byte 20 closed; the rest of
    // the room is filled with 255.
    ASSERT_EQ(count, 4);
    EXPECT_EQ(list[0], 3);
    EXPECT_EQ(list[1], 4);
    EXPECT_EQ(list[2], 12);
    EXPECT_EQ(list[3], 13);
    EXPECT_EQ(list[4], 255);
    EXPECT_EQ(list[9], 255);
    EXPECT_EQ(near, 2);
}

TEST(BitBufferTest, SizingKeepsALargeEnoughBlock) {
    BitBuffer bits;
    bits.Resize(20);
    EXPECT_EQ(bits.GetByteCount(), 3u);
    EXPECT_EQ(bits.GetCapacity(), 4u);
    const uint8_t* block = bits.GetData();
    bits.Set(19);
    bits.Resize(30);  // fits: zeroed and kept
    EXPECT_EQ(bits.GetData(), block);
    EXPECT_FALSE(bits.Test(19));
    bits.Resize(33);
    EXPECT_EQ(bits.GetCapacity(), 8u);
    bits.Fill();
    EXPECT_TRUE(bits.Test(32));
    EXPECT_FALSE(bits.Test(33));
    // Fill stops at the bit count: in the fifth byte only bit 32 is set, and the bits past the end
    // stay clear.
    EXPECT_EQ(bits.GetData()[4], 0x01);
}

}  // namespace
