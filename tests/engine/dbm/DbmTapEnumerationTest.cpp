// The tap word enumeration against a plain filter over its word list: the length bounds, the
// third- and fourth-letter masks, the first-letter list and the user words.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "engine/dbm/EnumerationFixture.h"

namespace {

const std::vector<ListWord>& Words() {
    static const std::vector<ListWord> words = {
        {"the", 7, 0},    {"then", 6, 1},     {"this", 7, 1},   {"that", 7, 1},
        {"thin", 3, 1},   {"thing", 5, 2},    {"things", 5, 3}, {"think", 5, 2},
        {"thinks", 3, 3}, {"thinking", 4, 4}, {"thanks", 4, 3}, {"thorn", 2, 2},
        {"Thor", 2, 1},   {"to", 7, 0},       {"toy", 3, 1},    {"a ", 7, 0, 0x10},
    };
    return words;
}

using Record = ZVDbm::TapCandidate;

class DbmTapEnumerationTest : public EnumerationFixture {
protected:
    void SetUp() override {
        EnumerationFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        Bind(Words(), {"s", "ing", "e"});
        record.letters = room;
        // The filter of the tap search's start keeps t, h and the space.
        uint8_t* table = dbm->GetLetterPairTable();
        for (uint8_t letter : {'t', 'h', ' '}) {
            table[letter] = 0x20 | 4;
        }
    }

    uint32_t Mask(std::initializer_list<char> letters) const {
        uint32_t mask = 0;
        for (char c : letters) {
            mask |= 1u << Key(c);
        }
        return mask;
    }

    struct Walk {
        int minLength = 1;
        int maxLength = 32;
        uint32_t third = 0;
        uint32_t fourth = 0;
        bool hidden = false;
        bool countRejected = false;
        bool countShort = false;
    };
    std::vector<std::string> Tap(int first, int second, const Walk& w, int* counter = nullptr,
                                 std::vector<Record>* records = nullptr) {
        std::vector<std::string> out;
        if (dbm->StartWordEnumeration(first, second, 0, true, true, 0, 0) == 0) {
            return out;
        }
        while (dbm->EnumerateTapWords(&record, 0, w.minLength, w.maxLength, w.third, w.fourth,
                                      w.hidden, w.countRejected, w.countShort, counter) != 0) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(room)).size(), record.length);
            out.push_back(reinterpret_cast<const char*>(room));
            if (records != nullptr) {
                records->push_back(record);
            }
        }
        return out;
    }

    // The words of the list on the keys t and h that the walk must deliver: within the bounds,
    // and the third letter on a key of the third mask or the fourth on one of the fourth (a
    // mask 0 matching every letter, a missing letter no key).
    std::vector<std::string> Filter(const Walk& w) const {
        auto matches = [this](const std::string& word, size_t at, uint32_t mask) {
            if (mask == 0) {
                return true;
            }
            return at < word.size() && Key(word[at]) <= 31 && (mask >> Key(word[at]) & 1) != 0;
        };
        std::vector<std::string> out;
        for (const ListWord& word : list.words) {
            const std::string& l = word.letters;
            if (l[0] != 't' || l[1] != 'h' || int(l.size()) < w.minLength ||
                int(l.size()) > w.maxLength) {
                continue;
            }
            if (matches(l, 2, w.third) || (w.third != 0 && matches(l, 3, w.fourth))) {
                out.push_back(l);
            }
        }
        return out;
    }

    uint8_t room[Record::kTextRoom] = {};
    Record record;
};

TEST_F(DbmTapEnumerationTest, TheWalkMatchesAFilterOverTheWordList) {
    const struct {
        const char* name;
        Walk walk;
        bool narrows;  // leaves some of the words out
    } rows[] = {
        {"both masks 0: every word within the bounds", {3, 5, 0, 0}, true},
        {"third-letter mask", {1, 32, Mask({'i'}), Mask({'q'})}, true},
        {"fourth-letter mask", {1, 32, Mask({'q'}), Mask({'n', 'r'})}, true},
        {"either mask", {4, 6, Mask({'e'}), Mask({'n'})}, true},
        {"a fourth mask 0 matches every word", {1, 32, Mask({'q'}), 0}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<std::string> expected = Filter(row.walk);
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(expected.size() < Filter({}).size(), row.narrows);
        EXPECT_EQ(Sorted(Tap(Key('t'), Key('h'), row.walk)), Sorted(expected));
    }
}

TEST_F(DbmTapEnumerationTest, AFiveLetterRootMissedByTheThirdMaskIsHitByTheFourth) {
    // "think" + endings: its i misses the third mask, its n hits the fourth.
    const std::vector<std::string> got = Tap(Key('t'), Key('h'), {5, 8, Mask({'q'}), Mask({'n'})});
    for (const char* word : {"think", "thinks", "thinking"}) {
        EXPECT_NE(std::find(got.begin(), got.end(), word), got.end()) << word;
    }
    EXPECT_EQ(std::find(got.begin(), got.end(), "this"), got.end());
}

TEST_F(DbmTapEnumerationTest, RecordsCarryTheWordsFields) {
    dbm->SetWordMarkBit(list.IdOf("thing"), false);
    std::vector<Record> records;
    const std::vector<std::string> got = Tap(Key('t'), Key('h'), {5, 5, 0, 0}, nullptr, &records);
    ASSERT_EQ(got.size(), records.size());
    for (size_t i = 0; i < got.size(); ++i) {
        const ListWord& word = list.words[records[i].id - 1];
        EXPECT_EQ(word.letters, got[i]);
        EXPECT_EQ(records[i].freqClass, word.freqClass);
        EXPECT_EQ((records[i].flags & Record::kFlagMarked) != 0, got[i] == "thing") << got[i];
        EXPECT_EQ(records[i].flags & Record::kFlagUserWord, 0);
    }
}

TEST_F(DbmTapEnumerationTest, OneKeyTappedGivesTheFirstLetterListInOrder) {
    // Heads of every letter, then the span of t: "this", "the", "that".
    std::vector<uint32_t> ranges(257, 257);
    for (int c = 't' + 1; c < 257; ++c) {
        ranges[size_t(c)] = 260;
    }
    for (const char* word : {"this", "the", "that"}) {
        ranges.push_back(WordListDatabase::Build(Words(), {"s", "ing", "e"}).IdOf(word));
    }
    list.fixture.firstLetterRanges = ranges;
    Bind(list.fixture);
    std::vector<Record> records;
    const std::vector<std::string> got = Tap(Key('t'), kNoKey, {}, nullptr, &records);
    EXPECT_EQ(got, (std::vector<std::string>{"this", "the", "that"}));
    ASSERT_EQ(records.size(), 3u);
    // The first with its class, the following ones a class lower.
    EXPECT_EQ(records[0].freqClass, 7);
    EXPECT_EQ(records[1].freqClass, 6);
    EXPECT_EQ(records[2].freqClass, 6);
    EXPECT_EQ(records[1].id, list.IdOf("the"));

    // Visited once with the tracking on.
    dbm->SetTrackVisitedWords(1);
    EXPECT_EQ(Tap(Key('t'), kNoKey, {}).size(), 3u);
    EXPECT_TRUE(Tap(Key('t'), kNoKey, {}).empty());
}

TEST_F(DbmTapEnumerationTest, UserWordsComeFirstAndHiddenOnesOnlyWhenAsked) {
    OpenUserWords({{"thud", 3, 2}, {"thaw", 2 | 0x80, 2}, {"thx", 0x20 | 2, 1}, {"they'd", 4, 3}});
    std::vector<Record> records;
    std::vector<std::string> got = Tap(Key('t'), Key('h'), {4, 6, 0, 0}, nullptr, &records);
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0], "they'd");  // the chain is sorted
    EXPECT_EQ(got[1], "thud");
    EXPECT_EQ(records[1].flags & Record::kFlagUserWord, Record::kFlagUserWord);
    EXPECT_EQ(records[1].freqClass, 3);
    EXPECT_EQ(records[1].id, 1u);
    EXPECT_EQ(records[0].flags & Record::kFlagApostrophe, Record::kFlagApostrophe);
    // The hidden word and the gesture word stay out; each user word comes once.
    EXPECT_EQ(std::find(got.begin(), got.end(), "thaw"), got.end());
    EXPECT_EQ(std::find(got.begin(), got.end(), "thx"), got.end());

    dbm->ResetTapWordBuffer(0);
    dbm->ResetBitSet();
    got = Tap(Key('t'), Key('h'), {4, 6, 0, 0, true});
    EXPECT_NE(std::find(got.begin(), got.end(), "thaw"), got.end());
}

TEST_F(DbmTapEnumerationTest, RejectedWordsAreCountedAndSkippedLater) {
    dbm->SetTrackVisitedWords(1);
    int counter = 0;
    Walk narrow{1, 32, Mask({'q'}), Mask({'q'}), false, true, false};
    EXPECT_TRUE(Tap(Key('t'), Key('h'), narrow, &counter).empty());
    EXPECT_GT(counter, 0);
    // The rejected words were marked visited: an open walk finds only the others.
    const std::vector<std::string> open = Tap(Key('t'), Key('h'), {});
    EXPECT_EQ(open.size() + size_t(counter), Filter({}).size());
}

}  // namespace
