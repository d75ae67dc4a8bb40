// Compound words of two-section databases and the candidates that fit the end of a trace: the
// continuations that the word walk joins to its heads, and the suffixes and last keys of
// one-section databases.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "engine/dbm/CompoundFixture.h"
#include "engine/dbm/EnumerationFixture.h"

namespace {

using compoundtest::kHead19;
using compoundtest::kHead20;
using compoundtest::kMember13;

class DbmCompoundsTest : public EnumerationFixture {
protected:
    void SetUp() override {
        EnumerationFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        fixture = compoundtest::Database();
        Bind(fixture);
        OpenFilters();
    }

    struct Candidate {
        std::string letters;
        int kind;
        int storedClass;
        int currentClass;
        int group;
    };
    std::vector<Candidate> Candidates(int first, int second) {
        std::vector<Candidate> out;
        if (dbm->StartWordEnumeration(first, second, 0, false, false, 0, 0) == 0) {
            return out;
        }
        ZVWordBase word;
        while (dbm->EnumerateWords(word, 0, false, false) != 0) {
            out.push_back(
                {Letters(word), word.kind, word.storedClass, word.currentClass, word.groupNumber});
        }
        return out;
    }
    static std::vector<std::string> LettersOf(const std::vector<Candidate>& candidates) {
        std::vector<std::string> out;
        for (const Candidate& c : candidates) {
            out.push_back(c.letters);
        }
        return out;
    }

    QdbFixture fixture;
};

TEST_F(DbmCompoundsTest, HeadsComeAloneAndWithTheContinuationsOfTheirGroups) {
    const std::vector<Candidate> got = Candidates(Key('a'), Key('b'));
    ASSERT_EQ(LettersOf(got), (std::vector<std::string>{"abcd", "abcdung", "abce", "abde"}));
    // A head alone is raised by 7 (it has no more than 5 letters).
    EXPECT_EQ(got[0].kind, ZVWordBase::kKindDictionary);
    EXPECT_EQ(got[0].currentClass, 4 + 7);
    // Group 7 takes class 2 in the head's list and class 3 in the member's.
    EXPECT_EQ(got[1].kind, ZVWordBase::kKindCompound);
    EXPECT_EQ(got[1].storedClass, 2);
    EXPECT_EQ(got[1].currentClass, 5);
    EXPECT_EQ(got[1].group, 7);
}

TEST_F(DbmCompoundsTest, AHeadWithoutAClassLivesOnlyInCompounds) {
    const std::vector<Candidate> got = Candidates(Key('z'), Key('u'));
    ASSERT_EQ(LettersOf(got), std::vector<std::string>{"zugung"});
    EXPECT_EQ(got[0].storedClass, 1);
    EXPECT_EQ(got[0].currentClass, 1 + 2);
    EXPECT_EQ(got[0].group, 3);

    // Without a collected member of its group it is not even fetched.
    dbm->ClearCompoundGroups();
    EXPECT_TRUE(Candidates(Key('z'), Key('u')).empty());
}

TEST_F(DbmCompoundsTest, ACompoundHoldsAtMost32Letters) {
    const std::vector<std::string> got = LettersOf(Candidates(Key('h'), Key('a')));
    // 19 + 13 letters join, 20 + 13 do not; both heads also come alone.
    EXPECT_EQ(got, (std::vector<std::string>{kHead19, kHead19 + kMember13, kHead20}));
}

TEST_F(DbmCompoundsTest, CompoundsKeepToTheDistanceBoundsAndTheGroupTables) {
    // Group tables instead of the collected lists: the members are fetched by id.
    dbm->ClearCompoundGroups();
    ASSERT_EQ(dbm->StartWordEnumeration(Key('a'), Key('b'), 0, false, false, 0, 0), 1);
    dbm->EnableTapEnumeration();
    std::vector<std::string> got;
    ZVWordBase word;
    while (dbm->EnumerateWords(word, 0, false, false) != 0) {
        got.push_back(Letters(word));
    }
    EXPECT_EQ(got, (std::vector<std::string>{"abcd", "abcdung", "abce", "abde"}));

    // A bound that the heads alone keep but no compound does.
    CollectSuffixes();
    ASSERT_EQ(dbm->StartWordEnumeration(Key('a'), Key('b'), 0, false, false, 0, 0), 1);
    ZVWordBase probe;
    ASSERT_EQ(dbm->EnumerateWords(probe, 0, false, false), 1);
    const uint16_t headDistance = probe.keyDistance;
    dbm->SetSvsRange(1, uint16_t(headDistance + 1), 0);
    got.clear();
    ASSERT_EQ(dbm->StartWordEnumeration(Key('a'), Key('b'), 0, false, false, 0, 0), 1);
    while (dbm->EnumerateWords(word, 0, false, false) != 0) {
        EXPECT_LE(word.keyDistance, headDistance + 1);
        got.push_back(Letters(word));
    }
    EXPECT_EQ(std::count(got.begin(), got.end(), "abcdung"), 0);
    EXPECT_EQ(std::count(got.begin(), got.end(), "abcd"), 1);
}

TEST_F(DbmCompoundsTest, ALimitSkipsTheHeadsThatShareThePrunedPrefix) {
    ASSERT_EQ(dbm->StartWordEnumeration(Key('a'), Key('b'), 0, false, false, 0, 0), 1);
    ZVWordBase word;
    std::vector<std::string> got;
    ASSERT_EQ(dbm->EnumerateWords(word, 0, false, false), 1);
    got.push_back(Letters(word));
    // "abcd" failed at its third key: the heads sharing its first three keys go.
    dbm->SetSvsLimit(2, 0);
    while (dbm->EnumerateWords(word, 0, false, false) != 0) {
        got.push_back(Letters(word));
    }
    EXPECT_EQ(got, (std::vector<std::string>{"abcd", "abcdung", "abde"}));
}

TEST_F(DbmCompoundsTest, AFreshHeadLeavesTheContinuationsBehind) {
    ASSERT_EQ(dbm->StartWordEnumeration(Key('a'), Key('b'), 0, false, false, 0, 0), 1);
    ZVWordBase word;
    ASSERT_EQ(dbm->EnumerateWords(word, 0, false, false), 1);
    EXPECT_EQ(Letters(word), "abcd");
    ASSERT_EQ(dbm->EnumerateWords(word, 0, true, false), 1);
    EXPECT_EQ(Letters(word), "abce");
}

TEST_F(DbmCompoundsTest, NoSecondKeyWalksOnlyTheOneLetterColumns) {
    EXPECT_EQ(LettersOf(Candidates(Key('a'), kNoKey)), std::vector<std::string>{"a"});
}

TEST_F(DbmCompoundsTest, ContinuationsComeInStoredOrderAfterTheKeyItself) {
    dbm->ClearKeyBitTables();
    dbm->DisableKeyBitFilter();
    ASSERT_EQ(dbm->StartSuffixEnumeration(Key('g'), Key('n'), 0), 1);
    ZVWordBase word;
    int length = 0;
    // The key alone: a path, no letters.
    ASSERT_TRUE(dbm->NextSuffixKeyPath(word, 0, &length));
    EXPECT_EQ(length, 1);
    EXPECT_EQ(word.letters.GetLength(), 0);
    EXPECT_EQ(word.keyPath[0], Key('g'));
    ASSERT_TRUE(dbm->NextSuffixKeyPath(word, 0, &length));
    EXPECT_EQ(Letters(word), "gnu");
    ASSERT_EQ(length, 3);
    EXPECT_EQ(word.keyPath[0], Key('g'));
    EXPECT_EQ(word.keyPath[2], Key('u'));
    EXPECT_FALSE(dbm->NextSuffixKeyPath(word, 0, &length));

    // A key already in the key set is not offered alone again.
    ASSERT_EQ(dbm->StartSuffixEnumeration(Key('g'), Key('n'), 0), 1);
    ASSERT_EQ(dbm->EnumerateSuffixes(word, 0), 1);
    EXPECT_EQ(Letters(word), "gnu");
}

TEST_F(DbmCompoundsTest, TheWordOfTwoIdsTakesTheBestSharedGroup) {
    ZVWordBase word;
    ASSERT_EQ(dbm->GetWordById(2, 1, false, word), 1);
    EXPECT_EQ(Letters(word), "abcdung");
    EXPECT_EQ(word.kind, ZVWordBase::kKindCompound);
    EXPECT_EQ(word.groupNumber, 7);
    EXPECT_EQ(word.storedClass, 2);
    EXPECT_EQ(word.currentClass, 5);
    EXPECT_EQ(word.classPointer, nullptr);

    // No group in common: both classes 0 and no group.
    ASSERT_EQ(dbm->GetWordById(3, 1, false, word), 1);
    EXPECT_EQ(Letters(word), "abceung");
    EXPECT_EQ(word.groupNumber, 0xFFFF);
    EXPECT_EQ(word.storedClass, 0);
    EXPECT_EQ(word.currentClass, 0);

    EXPECT_EQ(dbm->GetWordById(2, 3, false, word), 0) << "no third continuation";
}

TEST_F(DbmCompoundsTest, ASingleSectionCollectsItsSuffixesFromTheLastKeyLetterOn) {
    Bind({{"ab", 1, 0}}, {"st", "xt", "yT"});
    dbm->ClearKeyBitTables();
    dbm->DisableKeyBitFilter();
    ASSERT_EQ(dbm->StartSuffixEnumeration(Key('t'), kNoKey, 0), 1);
    std::vector<std::string> got;
    ZVWordBase word;
    while (dbm->EnumerateSuffixes(word, 0) != 0) {
        got.push_back(Letters(word));
    }
    // The key's letters are t then T: the key itself, then T's block, then t's; each suffix as
    // stored, its last letter first.
    EXPECT_EQ(got, (std::vector<std::string>{"t", "Ty", "ts", "tx"}));

    // Only the last key pairs the search allows: t after s.
    dbm->ClearKeyBitTables();
    dbm->AddKeyBit(Key('t'), Key('s'), 0);
    dbm->SetWordMode(0, 1);
    ASSERT_EQ(dbm->StartSuffixEnumeration(Key('t'), kNoKey, 0), 1);
    got.clear();
    while (dbm->EnumerateSuffixes(word, 0) != 0) {
        got.push_back(Letters(word));
    }
    EXPECT_EQ(got, (std::vector<std::string>{"t", "ts"}));
}

TEST_F(DbmCompoundsTest, TheTwoSectionTapWalkKeepsToTheLengthBounds) {
    uint8_t room[ZVDbm::TapCandidate::kTextRoom] = {};
    ZVDbm::TapCandidate record;
    record.letters = room;
    auto walk = [&](int minLength, int maxLength) {
        std::vector<std::string> out;
        EXPECT_EQ(dbm->StartWordEnumeration(Key('x'), Key('y'), 0, false, false, 0, 0), 1);
        while (dbm->EnumerateTapCandidates(&record, 0, minLength, maxLength, 0, 0, false, false,
                                           nullptr) != 0) {
            out.push_back(reinterpret_cast<const char*>(room));
        }
        return out;
    };
    // Four stored letters and the pair: six letters.
    EXPECT_TRUE(walk(3, 5).empty());
    EXPECT_EQ(walk(3, 6), std::vector<std::string>{"xyabcd"});
    EXPECT_EQ(record.id, 7u | ZVDbm::TapCandidate::kWholeWordBit);
    EXPECT_EQ(record.length, 6);
    EXPECT_EQ(record.freqClass, 3);
    // The continuation reference names the entry's (empty) list.
    EXPECT_EQ(record.continuation >> 22, 0u);

    // The heads of a stem list their continuations.
    ASSERT_EQ(dbm->StartWordEnumeration(Key('a'), Key('b'), 0, false, false, 0, 0), 1);
    ASSERT_EQ(dbm->EnumerateTapCandidates(&record, 0, 4, 4, 0, 0, false, false, nullptr), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(room), "abcd");
    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;
    dbm->GetPackedWord(record.continuation, &begin, &end);
    ASSERT_EQ(end - begin, 1);
    uint8_t itemClass = 0;
    EXPECT_EQ(dbm->ReadPackedItem(&begin, &itemClass), 7u);
    EXPECT_EQ(itemClass, 2);
    // The one-section walk does not read this database.
    EXPECT_EQ(dbm->EnumerateTapWords(&record, 0, 1, 32, 0, 0, false, false, false, nullptr), 0);
}

}  // namespace
