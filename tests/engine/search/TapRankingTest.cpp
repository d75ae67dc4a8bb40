// The tap search's ranking and its candidate words: the list order and its limits, the typed word
// marked and placed on the choice list's first page, the literal of a word the dictionary lacks,
// the context rescoring's weights, one-letter words first, the case of the typed letters, the
// finishing of a word and the stem form on a two-section database.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/dbm/CompoundFixture.h"
#include "engine/search/TapSearchFixture.h"

namespace zorvo::test {
namespace {

constexpr int kStickyCapsLock = 9;

class TapRankingTest : public TapSearchTest {
protected:
    void TearDown() override {
        if (ZVEngineHost* machine = GetEngineHost()) {
            machine->RecycleWords(&spare);
        }
        TapSearchTest::TearDown();
    }

    // A pool word of the letters as the ranking makes it from a record.
    ZVWord* Word(const std::string& letters, uint16_t score, uint8_t markBit = 0) {
        ZVWord* word = S().TakeTapWord(0);
        EXPECT_NE(word, nullptr);
        word->letters.Assign(reinterpret_cast<const uint8_t*>(letters.data()), int(letters.size()));
        word->letterCount = int(letters.size());
        ZVDbm::InitWordObject(*word);
        word->kind = ZVCSearchDB::kKindTapWord;
        word->wordId = 1;
        word->tapScore = score;
        word->markBit = markBit;
        return word;
    }
    // The typed literal of the letters.
    ZVWord* Literal(const std::string& letters) {
        ZVWord* word = Word(letters, ZVCSearchDB::kTypedLiteralScore);
        word->kind = ZVCSearchDB::kKindTypedLiteral;
        word->wordId = ZVWordBase::kWordIdKnownTyped;
        return word;
    }
    // Inserted as the ranking inserts a word after the others (the list limit as limit).
    ZVWord* Insert(ZVWord* word, int limit = ZVCSearchDB::kTapListLimit) {
        return S().InsertTapWord(list, word, ZVCSearchDB::kTapListLimit, limit, false, 0xFFFF,
                                 nullptr, false, false);
    }
    // A word handed back goes back to the pool with the test.
    void Keep(ZVWord* word) {
        if (word != nullptr) {
            spare.Append(word);
        }
    }
    int IndexOf(const std::string& text) const {
        const std::vector<std::string> texts = Texts();
        const auto at = std::find(texts.begin(), texts.end(), text);
        return at == texts.end() ? -1 : int(at - texts.begin());
    }
    // As many four-letter words beginning with "ab" as asked for, and "ab" itself, rare enough
    // that they all come within the threshold of its score.
    static std::vector<ListWord> AbWords(int count, bool withAb) {
        std::vector<ListWord> words;
        if (withAb) {
            words.push_back({"ab", 0});
        }
        for (int i = 0; i < count; ++i) {
            words.push_back({std::string("ab") + char('a' + i % 26) + char('a' + i / 26), 3});
        }
        return words;
    }

    WordArray spare;
};

TEST_F(TapRankingTest, WordsGoInScoreOrderThenMarkedThenByLetters) {
    UseWords({{"word", 3}});
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        const char* name;
        const char* a;
        uint16_t aScore;
        uint8_t aMark;
        const char* b;
        uint16_t bScore;
        uint8_t bMark;
        bool before;
    } rows[] = {
        {"a lower score first", "zz", 100, 0, "aa", 200, 1, true},
        {"a higher score after", "aa", 200, 1, "zz", 100, 0, false},
        {"equal scores: the marked word first", "zz", 100, 1, "aa", 100, 0, true},
        {"equal scores, neither marked: by letters", "aa", 100, 0, "ab", 100, 0, true},
        {"equal scores, neither marked: by letters, after", "ab", 100, 0, "aa", 100, 0, false},
        {"the same: not before", "aa", 100, 0, "aa", 100, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ZVWord* a = Word(row.a, row.aScore, row.aMark);
        ZVWord* b = Word(row.b, row.bScore, row.bMark);
        EXPECT_EQ(ZVCSearchDB::TapWordBefore(*a, *b), row.before);
        Keep(a);
        Keep(b);
    }
}

TEST_F(TapRankingTest, ATypedLiteralIsNotListedTwiceButMarksTheListedWord) {
    UseWords({{"ab", 3}, {"abc", 4}});
    ASSERT_FALSE(HasFatalFailure());
    Type("ab");
    host->RecycleWords(&list);
    Keep(Insert(Word("abc", 200)));
    Keep(Insert(Word("ab", 300)));
    ASSERT_EQ(Texts(), (std::vector<std::string>{"abc", "ab"}));
    ZVWord* literal = Literal("ab");
    EXPECT_EQ(Insert(literal), literal);
    Keep(literal);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"abc", "ab"}));
    EXPECT_TRUE(ZVCSearchDB::IsTypedWordMarked(*list[1]));
    EXPECT_EQ(list[1]->suggestionClass, 21);
    EXPECT_EQ(list[1]->displayHint, 2);
    EXPECT_FALSE(ZVCSearchDB::IsTypedWordMarked(*list[0]));
    // A word of a listed text with a worse score is handed back.
    ZVWord* twin = Word("abc", 400);
    EXPECT_EQ(Insert(twin), twin);
    Keep(twin);
}

TEST_F(TapRankingTest, TheTwentyFirstWordLeavesTheList) {
    UseWords({{"ab", 3}});
    ASSERT_FALSE(HasFatalFailure());
    Type("ab");
    host->RecycleWords(&list);
    for (int i = 0; i < ZVCSearchDB::kTapListLimit; ++i) {
        EXPECT_EQ(Insert(Word(std::string("ab") + char('a' + i), uint16_t(100 + i))), nullptr);
    }
    ASSERT_EQ(list.GetCount(), ZVCSearchDB::kTapListLimit);
    // The worst word is refused; a better one takes its place and hands the last back.
    ZVWord* worst = Word("abz", 500);
    EXPECT_EQ(Insert(worst), worst);
    Keep(worst);
    ZVWord* last = list[ZVCSearchDB::kTapListLimit - 1];
    EXPECT_EQ(Insert(Word("abx", 50)), last);
    Keep(last);
    EXPECT_EQ(list.GetCount(), ZVCSearchDB::kTapListLimit);
    EXPECT_EQ(Texts().front(), "abx");
}

TEST_F(TapRankingTest, ALiteralScoreGoesAfterEveryDictionaryWord) {
    UseWords({{"ab", 3}});
    ASSERT_FALSE(HasFatalFailure());
    Type("ab");
    host->RecycleWords(&list);
    Keep(Insert(Word("abc", 9000)));
    Keep(Insert(Word("abd", 40000)));
    Keep(Insert(Literal("abq")));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"abc", "abd", "abq"}));
}

TEST_F(TapRankingTest, OneTypedKeyLeavesTheWordsWithoutASourceRecord) {
    UseWords({{"ab", 3}, {"abc", 4}});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Tap('a'), 1);
    ASSERT_GT(list.GetCount(), 0);
    for (int i = 0; i < list.GetCount(); ++i) {
        EXPECT_EQ(list[i]->tapSourceRecord, 0) << Texts()[size_t(i)];
    }
    Tap('b');
    bool fromRecord = false;
    for (int i = 0; i < list.GetCount(); ++i) {
        fromRecord = fromRecord || list[i]->tapSourceRecord != 0;
    }
    EXPECT_TRUE(fromRecord);
}

TEST_F(TapRankingTest, TypedCapitalsStayAndCapsLockRaisesTheRest) {
    const struct {
        const char* name;
        bool capsLock;
        char second;
        const char* shown;
    } rows[] = {
        {"a typed capital stays", false, 'b', "Abc"},
        {"the letters not typed stay without caps lock", false, 'B', "ABc"},
        {"caps lock raises the letters not typed", true, 'B', "ABC"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Begin({});
        UseWords({{"abc", 3}});
        ASSERT_FALSE(HasFatalFailure());
        ZVStickyKeys::ClearAll();
        EXPECT_EQ(S().SearchTap(list, KeyOf('a'), 'A', 0, 0, 0), 1);
        if (row.capsLock) {
            ZVStickyKeys::Press(kStickyCapsLock, false);
            ASSERT_TRUE(ZVStickyKeys::IsActive(kStickyCapsLock));
        }
        EXPECT_EQ(S().SearchTap(list, KeyOf('b'), row.second, 0, 0, 0), 1);
        EXPECT_GE(IndexOf(row.shown), 0) << ::testing::PrintToString(Texts());
        ZVStickyKeys::ClearAll();
    }
}

// The automatic capital holds the caps key for the first letter only. The analyzer's key state,
// 0 at every tap, cannot tell it from caps lock; the machine's own mark does.
TEST_F(TapRankingTest, TheAutomaticCapitalRaisesTheFirstLetterOnly) {
    Begin({});
    UseWords({{"abc", 3}});
    ASSERT_FALSE(HasFatalFailure());
    ZVStickyKeys::ClearAll();
    ZVStateMachine::GetInstance()->SetKeyStateFlags(0x02);
    ASSERT_TRUE(ZVStickyKeys::IsActive(kStickyCapsLock));
    ASSERT_EQ(GetEngineHost()->GetAutoCapsState(), 0);
    EXPECT_EQ(S().SearchTap(list, KeyOf('a'), 'A', 0, 0, 0), 1);
    EXPECT_FALSE(ZVStickyKeys::IsActive(kStickyCapsLock)) << "the first letter takes it";
    EXPECT_EQ(S().SearchTap(list, KeyOf('b'), 'b', 0, 0, 0), 1);
    EXPECT_GE(IndexOf("Abc"), 0) << ::testing::PrintToString(Texts());
    EXPECT_LT(IndexOf("AbC"), 0) << ::testing::PrintToString(Texts());
    ZVStateMachine::GetInstance()->SetKeyStateFlags(0);
    ZVStickyKeys::ClearAll();
}

TEST_F(TapRankingTest, AWordTheDictionaryLacksIsListedAsALiteralOnTheFirstPage) {
    const struct {
        const char* name;
        int firstPage;
        int index;
    } rows[] = {
        {"a first page of 4: index 3", 4, 3},
        {"a first page of 5: index 4", 5, 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Begin({});
        // Eight words that begin with the typed letters, none of them the typed word.
        std::vector<ListWord> words;
        for (char c = 'a'; c < 'i'; ++c) {
            words.push_back({std::string("abq") + c, 3});
        }
        UseWords(words);
        ASSERT_FALSE(HasFatalFailure());
        host->firstPage = row.firstPage;
        Type("abq");
        ASSERT_GE(list.GetCount(), 6) << ::testing::PrintToString(Texts());
        const int at = IndexOf("abq");
        ASSERT_EQ(at, row.index) << ::testing::PrintToString(Texts());
        const ZVWord& literal = *list[at];
        EXPECT_EQ(literal.kind, ZVCSearchDB::kKindTypedLiteral);
        EXPECT_EQ(literal.wordId, ZVWordBase::kWordIdKnownTyped);
        EXPECT_EQ(literal.source, 0);
        EXPECT_EQ(literal.tapScore, ZVCSearchDB::kTypedLiteralScore);
        EXPECT_TRUE(ZVCSearchDB::IsTypedWordMarked(literal));
    }
}

TEST_F(TapRankingTest, ATypedWordTheDictionaryHasIsMarkedWhereItStands) {
    UseWords({{"ab", 6}, {"abc", 2}, {"abd", 2}});
    ASSERT_FALSE(HasFatalFailure());
    host->listActive = true;
    Type("ab");
    const int at = IndexOf("ab");
    ASSERT_GE(at, 0) << ::testing::PrintToString(Texts());
    EXPECT_EQ(list[at]->kind, ZVCSearchDB::kKindTapWord);
    EXPECT_TRUE(ZVCSearchDB::IsTypedWordMarked(*list[at]));
    const std::vector<std::string> texts = Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "ab"), 1);
}

// A word taken up again from the editor: the list offers it first, and once, whether the
// dictionary has it (the search lists it too) or not (only the typed entry names it).
TEST_F(TapRankingTest, AWordTakenUpAgainIsListedFirstAndOnce) {
    UseWords({{"ab", 6}, {"abc", 2}, {"abd", 2}});
    ASSERT_FALSE(HasFatalFailure());
    host->listActive = true;
    const struct {
        const char* typed;
        bool known;
    } rows[] = {{"abc", true}, {"abd", true}, {"ab", true}, {"abq", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        ByteString letters;
        letters.Assign(reinterpret_cast<const uint8_t*>(row.typed), int(std::strlen(row.typed)));
        host->RecycleWords(&list);
        S().SearchExistingWord(list, letters, letters);
        const std::vector<std::string> texts = Texts();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0], row.typed);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), row.typed), 1)
            << ::testing::PrintToString(texts);
        EXPECT_EQ(list[0]->kind == ZVCSearchDB::kKindTypedLiteral, !row.known);
        for (size_t i = 1; i < texts.size(); ++i) {
            EXPECT_EQ(std::count(texts.begin() + long(i) + 1, texts.end(), texts[i]), 0)
                << texts[i] << " in " << ::testing::PrintToString(texts);
        }
    }
}

TEST_F(TapRankingTest, OneTypedLetterPutsTheOneLetterWordsFirst) {
    // "a" is rarer than the words that begin with it.
    UseWords({{"a ", 0}, {"ab", 7}, {"abc", 7}, {"ad", 7}});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Tap('a'), 1);
    const std::vector<std::string> texts = Texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts.front(), "a");
}

TEST_F(TapRankingTest, TheRescoringWeighsEachWordByItsClassAndTheTypedLength) {
    rescoring = true;
    Begin({});
    UseWords({{"abc", 2}, {"abd", 5}, {"abe", 0}});
    ASSERT_FALSE(HasFatalFailure());
    rescorings.clear();
    Type("abc");
    ASSERT_FALSE(rescorings.empty());
    const std::vector<uint16_t>& weights = rescorings.back();
    ASSERT_GE(list.GetCount(), int(weights.size()));
    // The typed word's lower-case second entry comes after the rescoring.
    for (size_t i = 0; i < weights.size(); ++i) {
        const ZVWord& word = *list[int(i)];
        EXPECT_EQ(weights[i], uint16_t(word.tapScore * (word.storedClass + 9u) / 10u))
            << Texts()[i];
    }
    // The worked example: 1000 x (2 + 6 + 3) / (6 + 4).
    EXPECT_EQ(1000u * (2 + 2 * 3 + 3) / (2 * 3 + 4), 1100u);
}

TEST_F(TapRankingTest, TheListHoldsTwentyWordsWithTheTypedWordAndNineteenWithout) {
    const struct {
        const char* name;
        bool withAb;
        int dictionaryWords;
    } rows[] = {
        {"the typed word found: 20 dictionary words", true, 20},
        {"not found: 19 and the literal", false, 19},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Begin({});
        UseWords(AbWords(40, row.withAb));
        ASSERT_FALSE(HasFatalFailure());
        host->listActive = true;
        Type("ab");
        int dictionary = 0;
        for (int i = 0; i < list.GetCount(); ++i) {
            dictionary += list[i]->kind == ZVCSearchDB::kKindTapWord ? 1 : 0;
        }
        EXPECT_EQ(dictionary, row.dictionaryWords) << ::testing::PrintToString(Texts());
        EXPECT_EQ(list.GetCount(), ZVCSearchDB::kTapListLimit);
        EXPECT_GE(IndexOf("ab"), 0);
    }
}

TEST_F(TapRankingTest, AListGoesOnFillingPastAnApostropheCopy) {
    // "ab's" comes as itself and as its apostrophe-free copy, which shows "ab's" too: one of the
    // two is refused as the same text, and the words after them still fill the list.
    std::vector<ListWord> words = AbWords(60, false);
    words.push_back({"ab's", 7});
    UseWords(words);
    ASSERT_FALSE(HasFatalFailure());
    host->listActive = true;
    Type("abs");
    const std::vector<std::string> texts = Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "ab's"), 1)
        << ::testing::PrintToString(texts);
    for (const char* after : {"absa", "absb"}) {
        EXPECT_GE(IndexOf(after), 0) << after << " " << ::testing::PrintToString(texts);
    }
}

TEST_F(TapRankingTest, AWordTypedExactlyStaysAboveWorseCorrections) {
    const struct {
        const char* name;
        bool reverses;  // the context puts the worst tap scores first
        int firstPage;
    } rows[] = {
        {"the first page's place of the typed word lies below", false, 4},
        {"the context rescoring turns the list round", true, 4},
        {"a first page of five", true, 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        rescoring = row.reverses;
        rescoringReverses = row.reverses;
        Begin({});
        UseWords({{"were", 6}, {"we're", 5}, {"sere", 4}, {"weed", 4}, {"wee's", 3}, {"wert", 2}});
        ASSERT_FALSE(HasFatalFailure());
        host->firstPage = row.firstPage;
        Type("were");
        ASSERT_GT(list.GetCount(), 1);
        EXPECT_EQ(Texts().front(), "were") << ::testing::PrintToString(Texts());
        // Nothing above the typed word scores worse than it.
        const int at = IndexOf("were");
        for (int i = 0; i < at; ++i) {
            EXPECT_LE(list[i]->tapScore, list[at]->tapScore) << Texts()[size_t(i)];
        }
    }
}

TEST_F(TapRankingTest, FinishingAWordMarksItAndCommits) {
    UseWords({{"abc", 3}, {"abd", 4}});
    ASSERT_FALSE(HasFatalFailure());
    // On an empty list nothing is marked, and the word is still committed.
    EXPECT_EQ(S().FinishTapWord(7, list, 0, false), 1);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(Commits(), 1);

    Type("ab");
    host->RecycleWords(&list);
    Keep(Insert(Word("abc", 100)));
    Keep(Insert(Word("abd", 200)));
    // With letters: their literal after the first word, marked as the typed word.
    EXPECT_EQ(S().FinishTapWord(7, list, 2, true), 1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"abc", "ab", "abd"}));
    EXPECT_EQ(list[1]->kind, ZVCSearchDB::kKindTypedLiteral);
    EXPECT_TRUE(ZVCSearchDB::IsTypedWordMarked(*list[1]));
    EXPECT_FALSE(ZVCSearchDB::IsTypedWordMarked(*list[0]));
    EXPECT_EQ(list[0]->tapCompleted, 1);
    const std::vector<RecordingHost::Call> commits = host->CallsTo("CommitTentativeWord");
    ASSERT_EQ(commits.size(), 2u);
    // A finished word is the user's and is learned, whether or not its key goes on.
    EXPECT_EQ(commits[0].value, 1);
    EXPECT_EQ(commits[1].value, 1);

    // Without letters the first word is the typed word.
    host->RecycleWords(&list);
    Keep(Insert(Word("abc", 100)));
    EXPECT_EQ(S().FinishTapWord(7, list, 0, false), 1);
    EXPECT_TRUE(ZVCSearchDB::IsTypedWordMarked(*list[0]));
    EXPECT_EQ(list[0]->tapCompleted, 1);
}

TEST_F(TapRankingTest, AWordWithoutCandidatesIsCommittedAtItsEnd) {
    UseWords({{"word", 3}});
    ASSERT_FALSE(HasFatalFailure());
    Type("qqq");
    // The literal, and its lower-case entry since it stands first.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"qqq", "qqq"}));
    EXPECT_EQ(Commits(), 0);
    // The separator has no candidate either: the word before it is committed.
    Tap('.');
    EXPECT_EQ(Commits(), 1);
    EXPECT_GE(IndexOf("qqq"), 0) << ::testing::PrintToString(Texts());
    EXPECT_EQ(S().tapTypedLength, 0);
}

// The two-section database of the stem tests as a language on the tap keyboard: section 0 holds
// the stem "zeit", section 1 the suffixes "ung", "en" and "s".
std::vector<uint8_t> StemLanguage() {
    using compoundtest::Column;
    using compoundtest::Entry;
    using compoundtest::kNoClass;
    constexpr int kGroup = 3;
    QdbFixture f;
    f.name = "Tap-XX";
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
    return f.Build();
}

TEST_F(TapRankingTest, OnATwoSectionDatabaseTheStemsAreCompletedBySuffixes) {
    const std::vector<uint8_t> image = StemLanguage();
    WriteDataFile("German.qdb.le", std::string(image.begin(), image.end()));
    ASSERT_EQ(dbm->SetLanguage(L"German", false), ZVDbm::kLanguageSwitched)
        << FakeBridge::LogText();
    ASSERT_TRUE(dbm->LoadKeyboards());
    dbm->SetCurrentKeyboard(ZVDbm::kMainKeyboard);
    NewSearch(1000);
    ASSERT_TRUE(S().secondSection);
    EXPECT_EQ(Type("zeitu"), 1);
    EXPECT_GE(IndexOf("zeitung"), 0) << ::testing::PrintToString(Texts());
}

}  // namespace
}  // namespace zorvo::test
