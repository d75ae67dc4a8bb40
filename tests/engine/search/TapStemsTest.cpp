// The suffix completion of stems on a hand-built two-section database: the filing of stems, the
// length slots, the suffixes by class and by alignment, the stem-suffix best list and the scores.

#include <gtest/gtest.h>

#include <string>

#include "engine/dbm/CompoundFixture.h"
#include "engine/search/TapFixture.h"

namespace zorvo::test {
namespace {

using TapCandidate = ZVCSearchDB::TapCandidate;
using compoundtest::Column;
using compoundtest::Entry;
using compoundtest::kNoClass;

constexpr int kConfigDeviceSpeed = 51;
constexpr int kGroup = 3;
// "zeit" is the first entry of section 0's stream: its continuation list follows the three
// header bytes, one code long.
constexpr uint32_t kZeitLinks = 3 | 1u << 22;

// Section 0: 1 "zeit" (class 4, group 3 with class 2). Section 1, stored from the last letter
// back: 1 "ung" (group 3, class 1), 2 "en" (group 3, class 2), 3 "s" (group 5, class 1).
QdbFixture StemDatabase() {
    QdbFixture f;
    f.extraSections = 1;
    f.groupCount = 8;
    f.sections[0].columns = {Column('z', 'e', 1, {Entry("it", 4, 1, {{kGroup, 2}})})};
    f.sections[0].wordCount = 1;
    QdbFixture::Section& suffixes = f.sections[1];
    suffixes.columns = {
        Column('g', 'n', 1, {Entry("u", kNoClass, 1, {{kGroup, 1}})}),
        Column('n', 'e', 2, {Entry("", kNoClass, 1, {{kGroup, 2}})}),
        Column('s', 14, 3, {Entry("", kNoClass, 1, {{5, 1}})}),
    };
    suffixes.wordCount = 3;
    suffixes.groupOffsets = {0, 0, 0, 0, 2, 2, 3, 3, 3};
    suffixes.groupMembers = {1, 2, 3};
    return f;
}

class TapStemsTest : public TapTest {
protected:
    void SetUp() override {
        Start("", {{kConfigDeviceSpeed, Int(6)}});
        MakeSearch();
        dbm = GetDbm();
        BindLanguage(StemDatabase().Build());
        S().RefreshParameters();
        ASSERT_TRUE(S().secondSection);
        ASSERT_FALSE(S().sectionTablesFailed);
        UseRelations();
    }

    uint16_t Zeit() {
        const uint16_t index = Candidate("zeit", 4);
        At(index)->wordRef = 1 | TapCandidate::kWholeWordBit;
        At(index)->suffixRef = kZeitLinks;
        return index;
    }
    void TypeStems(const std::string& typed) {
        Type(typed);
        S().BuildLengthSlots();
    }
    bool Requested(int keys, uint32_t item) const {
        return search->bitSets[1].Test(item | uint32_t(keys) << search->linkItemWidth);
    }
    std::string Built(const zorvo::search::StemSuffixEntry& entry) {
        TapCandidate target{};
        S().BuildStemSuffixRecord(entry, &target, At(entry.stemIndex));
        return Text(&target);
    }
};

TEST_F(TapStemsTest, TheSuffixTablesReadTheSecondSection) {
    EXPECT_EQ(S().linkItemWidth, 4);
    EXPECT_EQ(S().entryWidth, 2);
    uint8_t letters[34] = {};
    ASSERT_EQ(S().GetSuffixLetters(1, letters, 34), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(letters), 3), "ung");
    ASSERT_EQ(S().GetSuffixLetters(2, letters, 34), 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(letters), 2), "en");
    ASSERT_EQ(S().GetSuffixLetters(3, letters, 34), 1);
    EXPECT_EQ(letters[0], 's');
    EXPECT_EQ(S().GetSuffixLetters(4, letters, 34), 0);
}

TEST_F(TapStemsTest, AStemIsFiledByTheKeysItCovers) {
    const struct {
        const char* name;
        const char* typed;
        bool complete;
        int list;  // the key count it is filed under
    } rows[] = {
        {"a prefix: the projected key count", "ze", false, 4},
        {"the whole stem", "zeit", true, 4},
        {"keys beyond the stem", "zeitu", true, 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        S().ResetTapSearch();
        UseRelations();
        const uint16_t zeit = Zeit();
        TypeStems(row.typed);
        EXPECT_EQ(S().FileTapCandidate(zeit), 1);
        const int keys = int(std::string(row.typed).size());
        const uint16_t* family = row.complete ? S().tapCompleteLists : S().tapPrefixLists;
        EXPECT_EQ(family[row.list], zeit);
        EXPECT_EQ((At(zeit)->freqInfo & TapCandidate::kFiledCompleteBit) != 0, row.complete);
        EXPECT_EQ(S().minimumCorrections[row.list], 0);
        EXPECT_EQ(S().minimumCorrections[row.list + 1], 255);
        // Its link item and, as a whole word, the stem alone, at the keys it aligned.
        const int aligned = std::min(keys, 4);
        EXPECT_TRUE(Requested(aligned, kGroup));
        EXPECT_TRUE(Requested(aligned, 0));
        EXPECT_FALSE(Requested(aligned, 5));
    }
}

TEST_F(TapStemsTest, LengthSlotsAllowTheSuffixLengthsOfEachStemLength) {
    S().combinationLimits[0] = 2;  // A
    S().combinationLimits[1] = 2;  // B
    S().combinationLimits[2] = 3;  // C
    S().combinationSlots = 8;      // D
    Allow(1);
    Type("abcde");
    S().lengthSlotsTypedCount = 255;
    S().BuildLengthSlots();
    EXPECT_EQ(S().longestStem, 8);
    for (int length = 0; length < ZVCSearchDB::kTapPositions; ++length) {
        SCOPED_TRACE(length);
        EXPECT_EQ(S().lengthSlots[3][length], length >= 1 && length <= 6 ? 2 : 255);
        EXPECT_EQ(S().lengthSlots[9][length], 255);
    }
    // Stem length 1: suffixes of 2 to 8 letters, slot 0.
    EXPECT_EQ(S().lengthSlots[1][1], 255);
    EXPECT_EQ(S().lengthSlots[1][2], 0);
    EXPECT_EQ(S().lengthSlots[1][8], 0);
    EXPECT_EQ(S().lengthSlots[1][9], 255);
}

TEST_F(TapStemsTest, AStemTypedWholeCompletesWithSuffixesByClass) {
    const uint16_t zeit = Zeit();
    TypeStems("zeit");
    S().FileTapCandidate(zeit);
    ASSERT_EQ(At(zeit)->score, 20000 * 15 / 160);
    S().CompleteStems();
    ZVCSearchDB::StemSuffixList& list = S().stemSuffixList;
    ASSERT_EQ(list.count, 3);
    zorvo::search::SortStemSuffixList(list);
    // The stem alone: 300,000 / (640 + 1,280 + 1,600), exact.
    EXPECT_EQ(list.entries[0].suffixIndex, 0);
    EXPECT_EQ(list.entries[0].score, 85);
    EXPECT_EQ(list.entries[0].classSum, 4 + 7);
    EXPECT_EQ(Built(list.entries[0]), "zeit");
    // "en" by class: 368,000 / 1,440 = 255; with the stem (1,875 + 255 x 9) / 15.
    EXPECT_EQ(list.entries[1].suffixIndex, 2);
    EXPECT_EQ(list.entries[1].score, 0x8000 | 278);
    EXPECT_EQ(Built(list.entries[1]), "zeiten");
    // "ung": 552,000 / 1,600 = 345; (1,875 + 345 x 10) / 14.
    EXPECT_EQ(list.entries[2].suffixIndex, 1);
    EXPECT_EQ(list.entries[2].score, 0x8000 | 380);
    EXPECT_EQ(list.entries[2].classSum, 2 + 1);
    EXPECT_EQ(Built(list.entries[2]), "zeitung");
}

TEST_F(TapStemsTest, KeysBeyondTheStemAreAlignedWithTheSuffixes) {
    const uint16_t zeit = Zeit();
    TypeStems("zeitung");
    S().FileTapCandidate(zeit);
    S().CompleteStems();
    ZVCSearchDB::StemSuffixList& list = S().stemSuffixList;
    ASSERT_EQ(list.count, 1);
    const zorvo::search::StemSuffixEntry& entry = list.entries[0];
    EXPECT_EQ(entry.suffixIndex, 1);
    EXPECT_EQ(entry.item, kGroup);
    EXPECT_EQ(entry.stemIndex, zeit);
    // "ung" aligned: 75,000 x 3 / 1,600 = 140, exact; with the stem (1,875 + 140 x 10) / 20.
    EXPECT_EQ(entry.score, 163);
    TapCandidate target{};
    S().BuildStemSuffixRecord(entry, &target, At(zeit));
    EXPECT_EQ(Text(&target), "zeitung");
    EXPECT_EQ(target.length, 7);
    EXPECT_EQ(target.score, 163);
    EXPECT_NE(target.freqInfo & TapCandidate::kFiledCompleteBit, 0);
    // "en" left keys over when its letters ran out: its state is rejected for the next key.
    const int slot = S().lengthSlots[4][2];
    const auto* states =
        reinterpret_cast<const zorvo::search::CombinationState*>(S().combinationTable.get());
    const auto& en = states[slot * (S().sectionEntryCount + 1) + 2];
    EXPECT_EQ(en.stemLength, 4);
    EXPECT_NE(en.edits & TapCandidate::kRejectedBit, 0);
}

TEST_F(TapStemsTest, NothingIsScoredByClassWithOneTypedKey) {
    const uint16_t zeit = Zeit();
    TypeStems("z");
    S().FileTapCandidate(zeit);
    S().CompleteStems();
    ZVCSearchDB::StemSuffixList& list = S().stemSuffixList;
    for (int i = 0; i < list.count; ++i) {
        EXPECT_EQ(list.entries[i].suffixIndex, 0);
    }
}

TEST(TapScoreTest, SuffixAndScaledScores) {
    EXPECT_EQ(ZVCSearchDB::ScoreSuffixByClass(0, 2), 0x8148);
    const struct {
        uint16_t score;
        uint16_t scaled;
    } rows[] = {{150, 300},
                {200, 400},
                {700, 1120},
                {1200, 1440},
                {2000, 2400},
                // Past 54,612 the product would not fit 16 bits: it stays the worst score.
                {60000, 0xFFFD}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.score);
        EXPECT_EQ(ZVCSearchDB::ScaleTapScore(row.score), row.scaled);
    }
}

}  // namespace
}  // namespace zorvo::test
