// The parameter refresh on the generated American English data: the first refresh and the later
// ones, the second-section tables, the character-relation table and the neighbour masks.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/dbm/CompoundFixture.h"
#include "engine/search/SearchFixture.h"
#include "support/fakes/FakeBridge.h"

namespace zorvo::test {
namespace {

constexpr int kConfigDeviceSpeed = 51;

class SearchRefreshTest : public SearchTest {
protected:
    void SetUp() override {
        ZORVO_SKIP_WITHOUT_GENERATED_DATA();
        WriteEnglishFiles();
        // A fixed device speed: no benchmark.
        Start("", {{kConfigDeviceSpeed, Int(6)}});
        LoadEnglish();
    }

    int Key(char c) const { return dbm->GetKeyKind(uint8_t(c)); }
    uint8_t Cell(uint8_t k, uint8_t l) const { return dbm->GetLetterPairTable()[k * 256 + l]; }
};

TEST_F(SearchRefreshTest, TheFirstRefreshSetsTheKeyCostsAndCalibratesOnce) {
    ZVCSearchDB& s = MakeSearch();
    EXPECT_EQ(s.RefreshParameters(), 1);
    EXPECT_EQ(s.sameKeyCost, 1);
    EXPECT_EQ(s.nearKeyCost, 2);
    EXPECT_EQ(s.farKeyCost, 7);
    EXPECT_EQ(std::vector<int>(s.tuningValues, s.tuningValues + 3), (std::vector<int>{0, 0, 2}));
    EXPECT_TRUE(s.calibrated);
    EXPECT_FALSE(s.refreshPending);
    EXPECT_EQ(s.deviceSpeed, 6u);
    EXPECT_EQ(s.parameters.speedAccuracy, Setting(kSettingQ7Operation));
    // The fixed weights are in.
    EXPECT_FLOAT_EQ(s.parameters.class7Weight, 0.99f);
    EXPECT_EQ(s.parameters.rowBoundaryCount, dbm->GetRowCount());
    EXPECT_EQ(s.parameters.rowBoundary[0], (dbm->GetRowPosition(0) + dbm->GetRowPosition(1)) / 2);

    // A later refresh rebuilds the tables and leaves the costs and the calibration alone.
    s.sameKeyCost = 3;
    GetSettingsStore()->Set(kSettingQ7Operation, 900);
    dbm->GetLetterPairTable()[Key('q') * 256 + Key('w')] = 0;
    s.RefreshParameters();
    EXPECT_EQ(s.sameKeyCost, 3);
    EXPECT_NE(s.parameters.speedAccuracy, 900);
    EXPECT_EQ(Cell('q', 'w'), 0x42);
    EXPECT_EQ(Cell('q', 'q'), 0x83);  // the new same-key cost
}

TEST_F(SearchRefreshTest, SectionTablesFollowTheDatabasesSecondSection) {
    ZVCSearchDB& s = MakeSearch();
    s.tapTypedLength = 3;
    s.RefreshParameters();
    EXPECT_FALSE(s.secondSection);
    EXPECT_EQ(s.sectionEntries, nullptr);
    EXPECT_EQ(s.combinationTable, nullptr);
    EXPECT_EQ(s.tapTypedLength, 3);  // the tap search is not reset

    // Two sections: continuations 1 "ung" (with a continuation list) and 2 (13 letters).
    QdbFixture fixture = compoundtest::Database();
    BindLanguage(fixture.Build());
    s.RefreshParameters();
    EXPECT_TRUE(s.secondSection);
    EXPECT_FALSE(s.sectionTablesFailed);
    EXPECT_EQ(s.tapTypedLength, 0);
    ASSERT_EQ(s.sectionEntryCount, 2);
    ASSERT_NE(s.sectionEntries, nullptr);
    const ZVCSearchDB::SectionEntry& ung = s.sectionEntries[1];
    EXPECT_EQ(ung.packed >> ZVCSearchDB::kSectionCountShift & 0x1F, 3u);
    EXPECT_NE(ung.packed & ZVCSearchDB::kSectionContinuationBit, 0u);
    EXPECT_EQ(s.sectionEntries[2].packed >> ZVCSearchDB::kSectionCountShift & 0x1F, 13u);
    // Class 3 (the value at its default) of a database that does not agglutinate.
    EXPECT_EQ(s.combinationSlots, 8);
    EXPECT_EQ(s.combinationRecords, 8u * 3);
    EXPECT_EQ(s.bitSets[0].GetBitCount(), uint32_t(s.sectionKeyCount));
    EXPECT_EQ(s.combinationPool.count, 1u);
    EXPECT_EQ(s.widePool.recordSize, 64u);
    EXPECT_EQ(s.combinationPool.capacity, 1000u);

    // Back to one section: everything freed.
    const std::string bytes = GeneratedFile(GeneratedDataDir(), "EnglishUS.qdb.le");
    BindLanguage(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    s.tapTypedLength = 2;
    s.RefreshParameters();
    EXPECT_EQ(s.sectionEntries, nullptr);
    EXPECT_EQ(s.sectionEntryCount, 0);
    EXPECT_EQ(s.bitSets[0].GetBitCount(), 0u);
    EXPECT_EQ(s.widePool.records, nullptr);
    EXPECT_EQ(s.tapTypedLength, 2);
}

TEST_F(SearchRefreshTest, TheRelationTableOnTheGeneratedKeyboard) {
    ZVCSearchDB& s = MakeSearch();
    s.RefreshParameters();
    // q's neighbours: w and a near, s farther.
    const uint8_t* q = s.keyNeighbours[Key('q')];
    const int near = s.nearNeighbourCount[Key('q')];
    auto position = [&](char c) {
        for (int m = 1; m < s.neighbourCount[Key('q')]; ++m) {
            if (q[m] == Key(c)) {
                return m;
            }
        }
        return -1;
    };
    ASSERT_GE(position('w'), 1);
    ASSERT_LE(position('w'), near);
    ASSERT_GT(position('s'), near);

    const struct {
        const char* name;
        uint8_t k;
        uint8_t l;
        uint8_t cell;
    } rows[] = {
        {"a character against itself", 'q', 'q', 0x81},
        {"two characters of one key", 'e', 0xE9, 0x81},
        {"a near key", 'q', 'w', 0x42},
        {"a far key", 'q', 's', 0x27},
        {"keys that are no neighbours", 'q', 'p', 0},
        {"a digit against a letter (no letter key)", '1', 'q', 0},
        {"a letter against a character on no key", 'q', '1', 0},
        {"the match bits in column 0", 'e', 0, 1},
        {"a letter's class: on a listed key", 0, 'a', 0x70},
        {"a letter's class: next to a listed key", 0, 'q', 0x30},
        {"a letter's class: away from the listed keys", 0, 'c', 0x10},
        {"a digit's class", 0, '1', 0x08},
        {"the apostrophe on its letter key", 0, '\'', 0x84},
        {"the hyphen on no key", 0, '-', 0x80},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Cell(row.k, row.l), row.cell);
    }
}

TEST_F(SearchRefreshTest, NeighbourMasksHoldThePrintableKeysBelow32) {
    ZVCSearchDB& s = MakeSearch();
    s.RefreshParameters();
    const int w = Key('w');
    EXPECT_NE(s.nearMask[Key('q')] & 1u << w, 0u);
    EXPECT_EQ(s.farMask[Key('q')] & 1u << w, 0u);
    EXPECT_NE(s.farMask[Key('q')] & 1u << Key('s'), 0u);
    // Keys past the keyboard's have no list.
    const int keys = dbm->GetCurrentKeyCount();
    EXPECT_EQ(s.neighbourCount[keys], 0);
    EXPECT_EQ(s.keyNeighbours[keys][0], ZVCSearchDB::kNoKey);
    EXPECT_EQ(s.keyHasPrintableLabel[keys], 0);
    EXPECT_EQ(s.keyHasPrintableLabel[Key(' ')], 0);
    EXPECT_EQ(s.keyHasPrintableLabel[Key('q')], 1);
}

// Forty letter keys: keys 32 and above are neighbours of lower keys but have no bit; key 39's
// only character is a no-break space.
TEST_F(SearchRefreshTest, KeysFrom32OnAndUnprintableKeysAreInNoMask) {
    ZORVO_SKIP_WITHOUT_GENERATED_KEYBOARDS();
    LoadFixtureKeyboard("Dense-LS-Latin1.qkb.le");
    ZVCSearchDB& s = MakeSearch();
    s.RefreshParameters();
    ASSERT_EQ(dbm->GetLetterKeyCount(), 40);
    EXPECT_EQ(s.keyHasPrintableLabel[39], 0);
    int high = 0;
    for (int key = 0; key < 40; ++key) {
        uint32_t nearExpected = 0;
        uint32_t farExpected = 0;
        for (int m = 1; m < s.neighbourCount[key]; ++m) {
            const int n = s.keyNeighbours[key][m];
            high += n >= 32 ? 1 : 0;
            if (n < 32 && n != 39) {
                (m <= s.nearNeighbourCount[key] ? nearExpected : farExpected) |= 1u << n;
            }
        }
        EXPECT_EQ(s.nearMask[key], nearExpected) << key;
        EXPECT_EQ(s.farMask[key], farExpected) << key;
    }
    EXPECT_GT(high, 0);
}

}  // namespace
}  // namespace zorvo::test
