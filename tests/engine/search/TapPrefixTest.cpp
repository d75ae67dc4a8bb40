// The prefix form of the tap search on a hand-built two-section database with "config.dat"
// boolean 43 false: the scores, the list of 12 and its order, the start pairs, the typed word
// and the keys that end or shorten the word.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dbm/CompoundFixture.h"
#include "engine/search/TapSearchFixture.h"

namespace zorvo::test {
namespace {

using compoundtest::Column;
using compoundtest::Entry;
using compoundtest::kNoClass;

constexpr int kConfigCorrectedStems = 43;
constexpr int kSpareCount = 12;  // "abqa" .. "abql"
constexpr uint8_t kBackspaceCode = 8;

// Section 0, by id: 1 "abcde" (class 0); 2 .. 13 "abqa" .. "abql" (class 3); 14 "zap", 15 "zoo"
// (class 2). Section 1 holds the suffixes of the stem tests, which no head here names.
std::vector<uint8_t> PrefixLanguage() {
    QdbFixture f;
    f.name = "Tap-XX";
    f.extraSections = 1;
    f.groupCount = 8;
    std::vector<std::vector<uint8_t>> ab = {Entry("cde", 0, 1, {})};
    for (int i = 0; i < kSpareCount; ++i) {
        ab.push_back(Entry(std::string("q") + char('a' + i), 3, 1, {}));
    }
    f.sections[0].columns = {
        Column('a', 'b', 1, ab),
        Column('z', 'a', 14, {Entry("p", 2, 1, {})}),
        Column('z', 'o', 15, {Entry("o", 2, 1, {})}),
    };
    f.sections[0].wordCount = 15;
    QdbFixture::Section& suffixes = f.sections[1];
    suffixes.columns = {
        Column('g', 'n', 1, {Entry("u", kNoClass, 1, {{3, 1}})}),
        Column('n', 'e', 2, {Entry("", kNoClass, 1, {{3, 2}})}),
        Column('s', 14, 3, {Entry("", kNoClass, 1, {{5, 1}})}),
    };
    suffixes.wordCount = 3;
    suffixes.groupOffsets = {0, 0, 0, 0, 2, 2, 3, 3, 3};
    suffixes.groupMembers = {1, 2, 3};
    return f.Build();
}

class TapPrefixTest : public TapSearchTest {
protected:
    void SetUp() override {
        ZORVO_SKIP_WITHOUT_GENERATED_KEYBOARDS();
        Begin({{kConfigCorrectedStems, Bool(false)}});
        const std::vector<uint8_t> image = PrefixLanguage();
        WriteDataFile("German.qdb.le", std::string(image.begin(), image.end()));
        ASSERT_EQ(dbm->SetLanguage(L"German", false), ZVDbm::kLanguageSwitched)
            << FakeBridge::LogText();
        ASSERT_TRUE(dbm->LoadKeyboards());
        dbm->SetCurrentKeyboard(ZVDbm::kMainKeyboard);
        NewSearch(1000);
        ASSERT_TRUE(S().secondSection);
    }
    void TearDown() override {
        if (ZVEngineHost* machine = GetEngineHost()) {
            machine->RecycleWords(&spare);
        }
        TapSearchTest::TearDown();
    }

    int Backspace() { return Tap(0, kBackspaceCode, KeyWithCode(kBackspaceCode)); }
    int IndexOf(const std::string& text) const {
        const std::vector<std::string> texts = Texts();
        for (size_t i = 0; i < texts.size(); ++i) {
            if (texts[i] == text) {
                return int(i);
            }
        }
        return -1;
    }
    const ZVWord* Find(const std::string& text) const {
        const int i = IndexOf(text);
        return i >= 0 ? list[i] : nullptr;
    }
    int DictionaryWords() const {
        int n = 0;
        for (int i = 0; i < list.GetCount(); ++i) {
            n += list[i]->kind == ZVCSearchDB::kKindTapWord ? 1 : 0;
        }
        return n;
    }
    // A pool word for the prefix list.
    ZVWord* Word(const std::string& letters, uint16_t score, uint8_t markBit = 0) {
        ZVWord* word = S().TakeTapWord(0);
        EXPECT_NE(word, nullptr);
        word->letters.Assign(reinterpret_cast<const uint8_t*>(letters.data()), int(letters.size()));
        word->tapScore = score;
        word->markBit = markBit;
        return word;
    }
    void Keep(ZVWord* word) {
        if (word != nullptr) {
            spare.Append(word);
        }
    }
    std::vector<std::string> PrefixList() const {
        std::vector<std::string> out;
        for (int i = 0; i < search->tapPrefixList.GetCount(); ++i) {
            const ByteString& l = search->tapPrefixList[i]->letters;
            out.emplace_back(reinterpret_cast<const char*>(l.GetData()), size_t(l.GetLength()));
        }
        return out;
    }

    WordArray spare;
};

TEST_F(TapPrefixTest, AWordScoresByWhatIsMissingAndItsClass) {
    EXPECT_EQ(Type("abc"), 1);
    const ZVWord* word = Find("abcde");
    ASSERT_NE(word, nullptr) << ::testing::PrintToString(Texts());
    // (5 - 3 + 2) / (2 x 0 + 5)
    EXPECT_EQ(word->tapScore, 8000);
    EXPECT_FLOAT_EQ(word->score, 0.8f);
    EXPECT_EQ(word->kind, ZVCSearchDB::kKindTapWord);

    // A marked word gets the bonus.
    dbm->SetWordMarkBit(1, false);
    Backspace();
    Tap('c');
    word = Find("abcde");
    ASSERT_NE(word, nullptr) << ::testing::PrintToString(Texts());
    EXPECT_EQ(word->tapScore, 3440);
}

TEST_F(TapPrefixTest, TheListKeepsTheTwelveBest) {
    // 13 words begin with "ab": "abcde" scores 10000, the twelve "abq." 3636 each.
    EXPECT_EQ(Type("ab"), 1);
    EXPECT_EQ(DictionaryWords(), 12) << ::testing::PrintToString(Texts());
    EXPECT_LT(IndexOf("abqa"), IndexOf("abql"));
    EXPECT_EQ(IndexOf("abcde"), -1);
    EXPECT_EQ(S().tapPrefixList.GetCount(), 0);
}

TEST_F(TapPrefixTest, TheListOrderAndItsLimit) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, uint8_t>> words;  // letters and mark, score 100
        std::vector<std::string> order;
    } rows[] = {
        {"a marked word wins a tie", {{"bb", 0}, {"cc", 1}}, {"cc", "bb"}},
        {"unmarked ties go by their letters",
         {{"cc", 0}, {"bb", 0}, {"dd", 0}},
         {"bb", "cc", "dd"}},
        {"marked ties keep their arrival", {{"cc", 1}, {"bb", 1}}, {"cc", "bb"}},
        {"the same letters once", {{"bb", 0}, {"bb", 1}, {"bb", 0}}, {"bb"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const auto& [letters, mark] : row.words) {
            Keep(S().InsertPrefixCandidate(Word(letters, 100, mark)));
        }
        EXPECT_EQ(PrefixList(), row.order);
        ASSERT_EQ(S().tapPrefixList.GetCount(), int(row.order.size()));
        if (row.order.size() == 1) {
            EXPECT_EQ(S().tapPrefixList[0]->markBit, 1);  // the better of the two stayed
        }
        spare.AppendAll(S().tapPrefixList);
    }

    // Full: a word enters only before the last one, which then leaves.
    for (int i = 0; i < ZVCSearchDB::kPrefixListLimit; ++i) {
        Keep(S().InsertPrefixCandidate(Word(std::string(1, char('a' + i)), uint16_t(100 + i))));
    }
    ZVWord* late = Word("zz", 200);
    EXPECT_EQ(S().InsertPrefixCandidate(late), late);
    Keep(late);
    ZVWord* tie = Word("zy", 111);
    EXPECT_EQ(S().InsertPrefixCandidate(tie), tie);  // ties the last unmarked: refused
    Keep(tie);
    ZVWord* marked = Word("zx", 111, 1);
    ZVWord* left = S().InsertPrefixCandidate(marked);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(left->letters.GetData()), 1), "l");
    Keep(left);
    EXPECT_EQ(S().tapPrefixList.GetCount(), ZVCSearchDB::kPrefixListLimit);
    EXPECT_EQ(PrefixList().back(), "zx");
    spare.AppendAll(S().tapPrefixList);
}

TEST_F(TapPrefixTest, OneLetterTriesEverySecondKeyTwoLettersTheTypedOne) {
    EXPECT_EQ(Type("z"), 1);
    EXPECT_GE(IndexOf("zap"), 0) << ::testing::PrintToString(Texts());
    EXPECT_GE(IndexOf("zoo"), 0) << ::testing::PrintToString(Texts());
    EXPECT_EQ(Tap('o'), 1);
    EXPECT_GE(IndexOf("zoo"), 0) << ::testing::PrintToString(Texts());
    EXPECT_EQ(IndexOf("zap"), -1) << ::testing::PrintToString(Texts());
}

TEST_F(TapPrefixTest, TheTypedWordStandsAtIndexThree) {
    // Not a word: its literal at index 3.
    EXPECT_EQ(Type("abq"), 1);
    ASSERT_GT(list.GetCount(), 4);
    EXPECT_EQ(Texts()[3], "abq");
    EXPECT_EQ(list[3]->kind, ZVCSearchDB::kKindTypedLiteral);
    EXPECT_TRUE(ZVCSearchDB::IsTypedWordMarked(*list[3]));
    EXPECT_EQ(list[0]->literalLength, 3);  // the first word carries the typed letters
    // A word that is the only candidate stays first, marked.
    EXPECT_EQ(Tap('a'), 1);
    ASSERT_GE(list.GetCount(), 1);
    EXPECT_EQ(Texts()[0], "abqa");
    EXPECT_TRUE(ZVCSearchDB::IsTypedWordMarked(*list[0]));
}

TEST_F(TapPrefixTest, KeysThatEndOrShortenTheWord) {
    // Nothing typed: a comma and backspace are the caller's.
    EXPECT_EQ(Tap(','), 0);
    EXPECT_EQ(Backspace(), 0);

    EXPECT_EQ(Type("abq"), 1);
    EXPECT_EQ(Backspace(), 1);
    EXPECT_EQ(S().tapTypedLength, 2);
    EXPECT_EQ(DictionaryWords(), 12);
    // A comma after letters ends the word after the search.
    EXPECT_EQ(Tap(','), 0);
    EXPECT_EQ(S().tapTypedLength, 0);

    // Backspace to nothing empties the list.
    EXPECT_EQ(Type("z"), 1);
    EXPECT_EQ(Backspace(), 1);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(S().tapTypedLength, 0);
}

}  // namespace
}  // namespace zorvo::test
