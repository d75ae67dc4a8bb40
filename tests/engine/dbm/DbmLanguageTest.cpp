/*
 * Binds language database images straight from memory, without an engine or files, and checks what
 * the binding accepts, refuses and answers. Bind hands the fixture's byte vector to a ZVDbm, which
 * works on those bytes in place, so a test can compare returned pointers with the image and see
 * each write in it. Queries and writes come after a successful Bind; the refusal test instead
 * damages copies of one good image. Writes must also keep the four lane bytes at the start of the
 * image in step with the rest.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QdbFixtures.h"
#include "dbm/Dbm.h"

using namespace zorvo::qdb;

namespace {

class DbmLanguageTest : public ::testing::Test {
protected:
    // The old buffer may be freed by the move, so the new one is attached at once. The vector must
    // not change its size until the next Bind, because dbm holds a pointer into it. The result is
    // stored rather than asserted, since some tests expect a refusal.
    void Bind(std::vector<uint8_t> bytes) {
        image = std::move(bytes);
        dbm.AttachLanguageImage(image.data(), uint32_t(image.size()));
        bound = dbm.BindLanguageDatabase();
    }
    // Computes the lanes afresh from the current bytes; they differ from the stored ones if a
    // write changed the image without updating them.
    bool LanesMatch() const {
        uint8_t lanes[4];
        ComputeLanes(image, lanes);
        return std::equal(lanes, lanes + 4, image.begin());
    }

    // Declared before dbm and therefore destroyed after it, so the attached memory outlives its
    // user.
    std::vector<uint8_t> image;
    ZVDbm dbm;
    int bound = 0;
};

TEST_F(DbmLanguageTest, BindsAndAnswersHeaderQueries) {
    QdbFixture fixture = qdbtest::SingleSection();
    Bind(fixture.Build());
    ASSERT_EQ(bound, 1) << dbm.GetBindFailure();
    ByteString identity;
    dbm.GetQdbIdentity(identity);
    ASSERT_EQ(identity.GetLength(), 32);
    EXPECT_EQ(identity.GetAt(0), 0xA0);
    EXPECT_EQ(identity.GetAt(31), 0xA0 + 31);
    uint32_t words = 0;
    // Starting at -1 makes the expected zeros prove that the call wrote them.
    int16_t continuations = -1, groups = -1;
    dbm.GetQdbVersionInfo(&words, &continuations, &groups);
    EXPECT_EQ(words, 6u);
    EXPECT_EQ(continuations, 0);
    EXPECT_EQ(groups, 0);
    EXPECT_EQ(std::wstring(dbm.GetQdbLanguageCode()), L"xx");
    EXPECT_STREQ(dbm.GetQdbName(), "Test-XX");
    EXPECT_EQ(dbm.GetSectionValue(0, 0), 10);
    EXPECT_EQ(dbm.GetSectionValue(7, 0), 80);
    // Index 7 is the last that holds a value; one past it answers 0 instead of reading on.
    EXPECT_EQ(dbm.GetSectionValue(8, 0), 0);
    // Bit sets sized by the binding: one per word id, and suffixes plus last keys.
    EXPECT_EQ(dbm.svs[0].visitedWords.GetBitCount(), 7u);
    // The fixture's 304 suffixes are followed by 255 last keys, 559 bits in all. The visited set
    // above has 7 bits for 6 words, so that the id equal to the word count has a bit too.
    EXPECT_EQ(dbm.svs[0].suffixBits.GetBitCount(), 304u + 255u);
    const uint8_t *begin = nullptr, *end = nullptr;
    // A packed word holds its length above bit 22 and its offset in the word stream below: here 3
    // bytes from offset 5.
    dbm.GetPackedWord((3u << 22) | 5u, &begin, &end);
    EXPECT_EQ(begin, image.data() + fixture.streamOffset + 5);
    EXPECT_EQ(end - begin, 3);
}

// The header counts the sections beyond the first, but no more than two are used, so 255 still
// gives 2.
TEST_F(DbmLanguageTest, OneOrTwoSectionsByTheHeader) {
    struct Row {
        uint8_t extraSections;
        int sections;
    } const rows[] = {{1, 2}, {2, 2}, {255, 2}};
    for (const Row& row : rows) {
        Bind(qdbtest::TwoSections(row.extraSections).Build());
        ASSERT_EQ(bound, 1) << dbm.GetBindFailure();
        EXPECT_EQ(dbm.GetQdbImage().GetSectionCount(), row.sections);
    }
    // Binding a one-section image on the same object shows that nothing of the second section is
    // left over.
    Bind(qdbtest::SingleSection().Build());
    ASSERT_EQ(bound, 1);
    EXPECT_EQ(dbm.GetQdbImage().GetSectionCount(), 1);
}

TEST_F(DbmLanguageTest, TwoSectionQueries) {
    QdbFixture fixture = qdbtest::TwoSections(1);
    Bind(fixture.Build());
    ASSERT_EQ(bound, 1) << dbm.GetBindFailure();
    uint32_t words = 0;
    int16_t continuations = 0, groups = 0;
    dbm.GetQdbVersionInfo(&words, &continuations, &groups);
    EXPECT_EQ(words, 2u);
    EXPECT_EQ(continuations, 1);
    EXPECT_EQ(groups, 1);
    EXPECT_EQ(dbm.svs[0].suffixBits.GetBitCount(), 1u + 255u);
    // The second section has no suffixes, so only the 255 last keys remain.
    EXPECT_EQ(dbm.svs[1].suffixBits.GetBitCount(), 255u);
    const uint8_t *begin = nullptr, *end = nullptr;
    dbm.GetCountedString(0, &begin, &end);  // section 1's "zyx": one code
    ASSERT_EQ(end - begin, 1);
    EXPECT_EQ(*begin, 3);
    uint16_t count = 0;
    dbm.GetOffsetTableSlice(0, &begin, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(ReadU16(begin), 1);
    BitBuffer single;
    // The caller sets the size. The database has one group, so bit 0 is set and bit 1 stays clear.
    single.Resize(8);
    dbm.MarkSingleMemberGroups(single);
    EXPECT_TRUE(single.Test(0));
    EXPECT_FALSE(single.Test(1));
}

TEST_F(DbmLanguageTest, RefusesWithAReason) {
    QdbFixture fixture = qdbtest::SingleSection();
    const std::vector<uint8_t> good = fixture.Build();
    // One past the last byte of the word stream; the rows use it to cut off that byte or to change
    // one inside the stream.
    const uint32_t streamEnd = fixture.streamOffset + 16u + 5u;  // both columns' entries
    // The inner function captures by value because it is called after patch32 has returned and its
    // parameters are gone.
    auto patch32 = [](uint32_t at, uint32_t v) {
        return [=](std::vector<uint8_t>& b) { WriteU32(b.data() + at, v); };
    };
    auto section = [](uint32_t field) { return SectionRecordOffset(0) + field; };
    struct Row {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> corrupt;
    };
    const Row rows[] = {
        {"format version 70", [](std::vector<uint8_t>& b) { b[6] = 70; }},
        {"endian 2", [](std::vector<uint8_t>& b) { b[4] = 2; }},
        {"no image", [](std::vector<uint8_t>& b) { b.clear(); }},
        {"truncated header", [](std::vector<uint8_t>& b) { b.resize(50); }},
        {"truncated before section 1's word count", [](std::vector<uint8_t>& b) { b.resize(731); }},
        {"truncated in the word stream", [=](std::vector<uint8_t>& b) { b.resize(streamEnd - 1); }},
        {"name past the end", [](std::vector<uint8_t>& b) { WriteU16(b.data() + 60, 0xFFFF); }},
        {"first-letter ranges past the end", patch32(kFirstLetterRangesOffset, 0x7FFFFFFF)},
        {"word stream past the end", patch32(section(kWordStream), uint32_t(good.size()))},
        {"second letters past the end", patch32(section(kSecondLetterList), 0x7FFFFFF0)},
        {"mark bits past the end", patch32(section(kMarkBits), uint32_t(good.size()))},
        {"root texts past the end", patch32(section(kRootText), uint32_t(good.size()) - 2)},
        {"suffix index past the end", patch32(section(kSuffixBlockIndex), uint32_t(good.size()))},
        {"word flags after the root index", patch32(section(kWordFlagTable), 0x7FFFFFF0)},
        {"column count past the tables",
         [=](std::vector<uint8_t>& b) {
             WriteU16(b.data() + section(kFirstLetterIndex) + 512, 60000);
         }},
        {"root count larger than the roots",
         [=](std::vector<uint8_t>& b) { WriteU16(b.data() + section(kRootCount), 400); }},
        {"word count larger than the stream",
         [=](std::vector<uint8_t>& b) { WriteU32(b.data() + section(kWordCount), 7); }},
        {"root delta past the root count",
         [=](std::vector<uint8_t>& b) { b[streamEnd - 4] = 200; }},
    };
    for (const Row& row : rows) {
        // Every row damages a fresh copy, so a refusal is due to that row's change alone.
        std::vector<uint8_t> bytes = good;
        row.corrupt(bytes);
        Bind(bytes);
        EXPECT_EQ(bound, 0) << row.name;
        EXPECT_STRNE(dbm.GetBindFailure(), "") << row.name;
        EXPECT_FALSE(dbm.IsLanguageDatabaseBound()) << row.name;
        // Filled beforehand, so a length of 0 shows that the query empties the string when nothing
        // is bound.
        ByteString identity("x");
        dbm.GetQdbIdentity(identity);
        EXPECT_EQ(identity.GetLength(), 0) << row.name;
    }
}

// Word ids run up to and including the word count, here 6. The second argument chooses the user
// words, so the call with true must leave the language database's word 2 unmarked.
TEST_F(DbmLanguageTest, MarkBitsUpToTheWordCount) {
    QdbFixture fixture = qdbtest::SingleSection();
    Bind(fixture.Build());
    ASSERT_EQ(bound, 1);
    dbm.SetWordMarkBit(6, false);  // id == wordCount
    dbm.SetWordMarkBit(7, false);  // past it: ignored
    dbm.SetWordMarkBit(2, true);   // a user word: not the language database's
    EXPECT_EQ(dbm.IsWordMarked(6, false), 1);
    EXPECT_EQ(dbm.IsWordMarked(7, false), 0);
    EXPECT_EQ(dbm.IsWordMarked(2, false), 0);
    // Id 6 is bit 6 of the first byte, 1 << 6 = 0x40; the whole byte is compared, so neither of
    // the other calls may have left a bit.
    EXPECT_EQ(image[fixture.markBitsOffset], 0x40);
    EXPECT_TRUE(LanesMatch());
    dbm.ClearWordMarkBit(6, false);
    EXPECT_EQ(dbm.IsWordMarked(6, false), 0);
    EXPECT_TRUE(LanesMatch());
}

TEST_F(DbmLanguageTest, ClassWriteOnlyWhereTheStoredClassMatches) {
    QdbFixture fixture = qdbtest::SingleSection();
    Bind(fixture.Build());
    ASSERT_EQ(bound, 1);
    zorvo::QdbEntry second;
    // The callback asks for more while the id is below 2, so the walk ends at word 2 and that
    // entry is the one kept.
    dbm.GetQdbImage().ForEachEntry(0, [&](const zorvo::QdbEntry& e) {
        second = e;
        return e.id < 2;
    });
    ASSERT_EQ(second.freqClass, 2);
    const uint8_t* classByte = image.data() + second.classOffset;
    // The caller passes the class it believes is stored. The write is refused when that is no
    // longer true, so an outdated pointer or copy cannot overwrite a newer value.
    EXPECT_FALSE(dbm.StoreQdbFrequencyClass(classByte, 3, 6));  // stale class
    EXPECT_FALSE(dbm.StoreQdbFrequencyClass(classByte, 2, 8));  // not a class
    // One past the end of the image: the address is checked before it is used.
    EXPECT_FALSE(dbm.StoreQdbFrequencyClass(image.data() + image.size(), 2, 6));
    EXPECT_EQ(*classByte, 0x13);
    EXPECT_TRUE(dbm.StoreQdbFrequencyClass(classByte, 2, 6));
    // The class is in bits 3 to 5: 0x13 >> 3 is 2, and putting 6 there gives 0x33, with the low
    // bits 011 unchanged.
    EXPECT_EQ(*classByte, 0x33);  // suffix class and other bits kept
    EXPECT_TRUE(LanesMatch());
}

}  // namespace
