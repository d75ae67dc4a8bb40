// The tap search's entry and word buffer: typed words with the common slips on the English data,
// the refused 33rd letter, backspace, numbers, the apostrophe in English and elsewhere, the
// passes' windows, a password field and the key of a call.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/search/TapSearchFixture.h"
#include "runtime/KeyCodes.h"

namespace zorvo::test {
namespace {

// Drives the tap search one key at a time and compares its result, typed letters, candidate list
// and host calls after each step. A result of 1 means the search handled the tap, even when it
// refused the letter; 0 leaves the key to the caller, although a word may have been committed on
// the way. Typed state lives in the search and candidates in the fixture's list, so rows either
// reset both or begin a new engine. Binding words or a language comes after Begin, because Begin
// discards the search and the engine.
constexpr int kConfigQuietRefusal = 31;
constexpr int kBackspaceCode = 8;

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The minimum keeps resize from growing a short list with empty strings: two texts stay two, five
// become three.
std::vector<std::string> FirstThree(std::vector<std::string> texts) {
    texts.resize(std::min<size_t>(texts.size(), 3));
    return texts;
}

TEST_F(TapSearchTest, TypedSlipsGiveTheIntendedWordInTheTopThree) {
    UseEnglish();
    // GTEST_SKIP and ASSERT inside UseEnglish return only from that helper, so the test has to
    // stop itself before it types on an engine without the database.
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    const struct {
        const char* name;
        const char* typed;
        const char* word;
    } rows[] = {
        {"exact", "keyboard", "keyboard"},
        {"a neighbouring key", "hrllo", "hello"},
        {"two letters swapped", "comupter", "computer"},
        {"a letter left out", "keyboad", "keyboard"},
        {"a key too many", "keybboard", "keyboard"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        S().ResetTapSearch();
        // Resetting the search does not stand in for emptying the list; the words of the row
        // before go back to the machine's pool here.
        host->RecycleWords(&list);
        EXPECT_EQ(Type(row.typed), 1);
        EXPECT_TRUE(Contains(FirstThree(Texts()), row.word)) << ::testing::PrintToString(Texts());
    }
}

TEST_F(TapSearchTest, ShortSlipsAreOfferedAtTheShippedSettings) {
    // Unlike the test above, this keeps the speed/accuracy value that calibration set, because a
    // value of -1 skips SetSpeedAccuracy.
    UseEnglishAsShipped();
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    const struct {
        const char* typed;
        const char* word;
    } rows[] = {
        {"teh", "the"},  // second and third letters swapped
        {"adn", "and"},
        {"wrod", "word"},
        {"hte", "the"},  // the first two swapped
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        S().ResetTapSearch();
        host->RecycleWords(&list);
        Type(row.typed);
        // Only presence in the list is required here, not a place among the first three.
        EXPECT_TRUE(Contains(Texts(), row.word)) << ::testing::PrintToString(Texts());
    }
}

TEST_F(TapSearchTest, TheThirtyThirdLetterIsRefusedWithOneDeferredCommit) {
    const struct {
        const char* name;
        bool quiet;
        size_t notifications;
    } rows[] = {
        {"the editor is told", false, 1},
        {"configuration boolean 31: without telling it", true, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The flag is part of the configuration written before the engine starts, so each row
        // needs an engine of its own.
        Begin({{kConfigQuietRefusal, Bool(row.quiet)}});
        // A word of 32 letters keeps the word going (without a candidate the 32nd letter
        // would end it).
        UseWords({{std::string(32, 'w'), 3}});
        ASSERT_FALSE(HasFatalFailure());
        Type(std::string(32, 'w'));
        ASSERT_EQ(S().tapTypedLength, 32);
        // The first 32 taps may have left calls and editor records; clearing both makes the counts
        // below belong to the 33rd tap alone.
        FakeBridge::ClearCalls();
        FakeBridge::Editor().ClearRecords();
        // The refusal still returns 1, so the caller does not treat the key as its own, while the
        // length stays at 32.
        EXPECT_EQ(Tap('w'), 1);
        EXPECT_EQ(S().tapTypedLength, 32);
        const std::vector<FakeBridge::BridgeCall> timers = FakeBridge::CallsTo("StartEngineTimer");
        ASSERT_EQ(timers.size(), 1u);
        EXPECT_EQ(timers[0].ints, (std::vector<long long>{ZVOS::kDeferredCommitTimer, 250}));
        // The timer is started in both rows; the configuration value changes only whether the
        // editor receives a UI action.
        EXPECT_EQ(FakeBridge::Editor().UiActions().size(), row.notifications);
    }
}

TEST_F(TapSearchTest, BackspaceOnAnEmptyWordIsLeftToTheCallerAndOnTheLastLetterEndsIt) {
    UseWords({{"ab", 5}, {"abc", 4}});
    ASSERT_FALSE(HasFatalFailure());
    const int backspace = KeyWithCode(kBackspaceCode);
    ASSERT_NE(backspace, kNoKey);
    // With no letter typed there is nothing to take back, so the result is 0.
    EXPECT_EQ(Tap(0, kBackspaceCode, backspace), 0);

    EXPECT_EQ(Tap('a'), 1);
    ASSERT_GT(list.GetCount(), 0);
    WordPool& pool = Pool();
    // Taken while the list still holds candidates: the count must rise once backspace empties the
    // list, which shows that the words went back to the pool and were not just dropped.
    const int pooled = pool.GetPooledCount();
    EXPECT_EQ(Tap(0, kBackspaceCode, backspace), 1);
    EXPECT_EQ(S().tapTypedLength, 0);
    EXPECT_TRUE(S().tapTypedLetters.GetLength() == 0 && S().tapLetters.GetLength() == 0);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_GT(pool.GetPooledCount(), pooled);

    // Within a word the search goes on with the letters left.
    Type("abc");
    // Three letters become two, and the list is searched again for "ab", which then leads it.
    EXPECT_EQ(Tap(0, kBackspaceCode, backspace), 1);
    EXPECT_EQ(Typed(), "ab");
    EXPECT_EQ(Texts().front(), "ab");
}

TEST_F(TapSearchTest, ASeparatorAfterDigitsCommitsTheNumber) {
    UseWords({{"word", 3}});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Type("12"), 1);
    EXPECT_EQ(S().tapDigitRun, 2);
    EXPECT_EQ(Commits(), 0);
    // The result is 0 although the number is committed by this very tap: the search ends "12", and
    // the separator itself remains for the caller.
    EXPECT_EQ(Tap('.'), 0);
    EXPECT_EQ(Commits(), 1);
    // A separator with nothing typed is the caller's.
    S().ResetTapSearch();
    EXPECT_EQ(Tap('.'), 0);
    // The host's record is cumulative, so a count still at 1 means the second separator committed
    // nothing.
    EXPECT_EQ(Commits(), 1);
}

TEST_F(TapSearchTest, AnApostropheCarriesTheWordOnInEnglishAndEndsItElsewhere) {
    const struct {
        const char* name;
        const wchar_t* language;
        int result;
        const char* typedAfter;  // the word typed once the apostrophe was handled
        bool literalHeld;
    } rows[] = {
        {"English: the apostrophe starts the next word", L"EnglishUS", 1, "'", false},
        {"another language: the apostrophe is the caller's", L"German", 0, "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Begin({});
        // Neither word contains an apostrophe, so "cat" is committed in both languages. The rows
        // differ in what becomes of the apostrophe: in English it is the first typed letter of a
        // new word, in German nothing is typed and the result is 0.
        UseWords({{"cat", 5}, {"cats", 3}}, row.language);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Type("cat"), 1);
        ASSERT_EQ(Texts().front(), "cat");
        EXPECT_EQ(Tap('\''), row.result);
        EXPECT_EQ(Commits(), 1);
        EXPECT_EQ(Typed(), row.typedAfter);
        EXPECT_EQ(S().tapLiteralWord != nullptr, row.literalHeld);
    }
}

// With "don't" in the word list, the apostrophe extends the typed letters to "don'" instead of
// starting afresh, and the search holds "don" as a literal word. At value 100 the second candidate
// is a copy of that held word. At 1000 the search finds "don" itself by treating the apostrophe as
// one key too many, so the copy is left out and the text still appears once.
TEST_F(TapSearchTest, InEnglishTheHeldWordIsCarriedOnPastAnApostrophe) {
    const struct {
        const char* name;
        int value;
        int32_t secondKind;
    } rows[] = {
        {"class 1 (no corrections): the carried word follows the first candidate", 100,
         ZVCSearchDB::kKindLiteralCopy},
        {"unless the list has its text already (a key too many)", 1000, ZVCSearchDB::kKindTapWord},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Begin({});
        UseWords({{"don", 3}, {"don't", 5}}, L"EnglishUS", row.value);
        ASSERT_FALSE(HasFatalFailure());
        Type("don");
        EXPECT_EQ(Tap('\''), 1);
        ASSERT_NE(S().tapLiteralWord, nullptr);
        EXPECT_EQ(Utf8(S().tapLiteralWord->text), "don");
        // One character, the apostrophe, has been typed past the held word.
        EXPECT_EQ(S().tapLiteralWord->literalLength, 1);
        EXPECT_EQ(Typed(), "don'");
        const std::vector<std::string> texts = Texts();
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts[0], "don't");
        EXPECT_EQ(texts[1], "don");
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "don"), 1);
        EXPECT_EQ(list[1]->kind, row.secondKind);
    }
}

TEST_F(TapSearchTest, ThePassesWidenTheirWindowUntilFourCandidatesLive) {
    const struct {
        int typed;
        // The first three windows are 4 apart and the last is 32 for both lengths: two letters
        // give 4, 8, 12, 32.
        int windows[4];
    } rows[] = {{2, {4, 8, 12, 32}}, {10, {15, 19, 23, 32}}};
    for (const auto& row : rows) {
        for (int pass = 0; pass < 4; ++pass) {
            EXPECT_EQ(ZVCSearchDB::TapPassWindow(row.typed, pass), row.windows[pass])
                << row.typed << " letters, pass " << pass;
        }
    }
    // Two typed letters open with a window of 4. Four words of four letters fill the first pass,
    // so the eight-letter word is never fetched. With only three, the second pass reaches 8 and
    // brings in "abcdefgh" as the fourth, which stops the search before the nine-letter word.
    const struct {
        const char* name;
        std::vector<ListWord> words;
        std::vector<std::string> fetched;
        std::vector<std::string> notFetched;
    } cases[] = {
        {"four short words: one pass",
         {{"abab"}, {"abba"}, {"abbe"}, {"abed"}, {"abcdefgh"}},
         {"abab", "abed"},
         {"abcdefgh"}},
        {"three: a second pass up to 8 letters",
         {{"abab"}, {"abba"}, {"abbe"}, {"abcdefgh"}, {"abcdefghi"}},
         {"abcdefgh"},
         {"abcdefghi"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Begin({});
        UseWords(c.words);
        ASSERT_FALSE(HasFatalFailure());
        Type("ab");
        // Reads the candidate store rather than the list, since the question is what the passes
        // fetched and not what was offered.
        const std::vector<std::string> stored = Stored();
        for (const std::string& word : c.fetched) {
            EXPECT_TRUE(Contains(stored, word)) << word;
        }
        for (const std::string& word : c.notFetched) {
            EXPECT_FALSE(Contains(stored, word)) << word;
        }
    }
}

TEST_F(TapSearchTest, APasswordFieldKeepsNothingOfTheTypedLetters) {
    UseWords({{"secret", 3}, {"see", 5}});
    ASSERT_FALSE(HasFatalFailure());
    Type("se");
    ASSERT_GT(list.GetCount(), 0);
    // The field turns into a password field in the middle of a word, so the first tap after it
    // must also clear the "se" and the candidates already there.
    FakeBridge::Editor().SetFieldAttribute(ZVApplicationIntegration::kFieldPassword, 1);
    for (char c : std::string("cret")) {
        EXPECT_EQ(Tap(uint8_t(c)), 0);
        EXPECT_EQ(S().tapTypedLength, 0);
        EXPECT_EQ(S().tapTypedLetters.GetLength(), 0);
        EXPECT_EQ(list.GetCount(), 0);
    }
    FakeBridge::Editor().SetFieldAttribute(ZVApplicationIntegration::kFieldPassword, 0);
    EXPECT_EQ(Tap('s'), 1);
    // Only the new letter is present: nothing typed before or during the password field comes
    // back.
    EXPECT_EQ(Typed(), "s");
}

TEST_F(TapSearchTest, TheKeyOfACallComesFromItsCharacterOrItsKeyCode) {
    UseWords({{"ab", 5}});
    ASSERT_FALSE(HasFatalFailure());
    const int backspace = KeyWithCode(kBackspaceCode);
    // A key code whose key is another than the key given.
    Tap('a');
    // The character is 0, so the key code decides; its key is not the one given for 'b', and the
    // tap is turned down with the typed "a" untouched.
    EXPECT_EQ(S().SearchTap(list, KeyOf('b'), 0, kBackspaceCode, 0, 0), 0);
    EXPECT_EQ(Typed(), "a");
    // Key 255 with a character: the character's key.
    EXPECT_EQ(S().SearchTap(list, kNoKey, 'b', 0, 0, 0), 1);
    EXPECT_EQ(Typed(), "ab");
    // The stored key is the one looked up from the character, not the 255 that was passed in.
    EXPECT_EQ(S().tapTypedKeys[1], KeyOf('b'));
    // Key 255 with a key code: the code's key.
    EXPECT_EQ(S().SearchTap(list, kNoKey, 0, kBackspaceCode, 0, 0), 1);
    EXPECT_EQ(Typed(), "a");
    // Neither a character nor a key code.
    EXPECT_EQ(S().SearchTap(list, KeyOf('b'), 0, 0, 0, 0), 0);
    // The keyboard does have a backspace key, so the mismatch above was between two real keys.
    EXPECT_NE(backspace, kNoKey);
}

}  // namespace
}  // namespace zorvo::test
