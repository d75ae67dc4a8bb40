/*
 * Checks a pool that recycles word records, the clamped access to lists of them, and what a record
 * does itself: start empty, find a letter by key index, compare and copy. The pool tests take
 * records, return them and then read the live, pooled and deleted counts, which together show
 * where each record went. The list tests use records owned by the fixture and switch parts of the
 * fake engine off one by one.
 */
#include "runtime/Word.h"

#include <gtest/gtest.h>

#include <set>

#include "support/fakes/FakeBridge.h"
#include "support/fakes/FakeEngineServices.h"

namespace {

// The fakes are declared before the pool, so they are constructed first and are still in place
// when the pool's destructor runs.
class WordPoolTest : public ::testing::Test {
protected:
    FakeBridgeScope fakes;
    WordPool pool;
};

// An id belongs to the record and not to the hand-out: the reused record keeps 1, and the next new
// one gets 3 because the pool was empty again. The live count stays at the number of existing
// records, so reuse does not raise it.
TEST_F(WordPoolTest, NewRecordsGetRunningIdsThatSurviveReuse) {
    ZVWord* first = pool.GetWord();
    ZVWord* second = pool.GetWord();
    EXPECT_EQ(first->poolId, 1);
    EXPECT_EQ(second->poolId, 2);
    EXPECT_EQ(pool.GetLiveCount(), 2);

    pool.ReturnWord(first, false);
    ZVWord* again = pool.GetWord();
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->poolId, 1);
    ZVWord* third = pool.GetWord();
    EXPECT_EQ(third->poolId, 3);
    EXPECT_EQ(pool.GetLiveCount(), 3);
    for (ZVWord* word : {again, second, third}) {
        pool.ReturnWord(word, false);
    }
}

// Fills a record with values that differ from the reset ones, sends it through the pool and sees
// which of them are gone. Code that takes a word must set the text, kind and path score itself,
// since these still hold the last user's values.
TEST_F(WordPoolTest, AHandedOutWordIsResetExceptItsText) {
    ZVWord* word = pool.GetWord();
    word->letters.Assign("hello");
    word->text = L"hello";
    word->literalLength = 5;
    word->choiceFlags[4] = 1;
    word->reserved = 9;
    word->wordId = 77;
    word->editKind = ZVWordSearchData::kEditDeletion;
    word->editByte = 3;
    word->displayFlags = ZVWordBase::kInitialCapital;
    word->kind = ZVWordBase::kKindUser;
    word->pathScore = 0.5f;
    pool.ReturnWord(word, false);

    ZVWord* reused = pool.GetWord();
    // The checks below say something about the reset only if this is the same record, so the test
    // stops here otherwise.
    ASSERT_EQ(reused, word);
    EXPECT_EQ(reused->letters.GetLength(), 0);
    EXPECT_EQ(reused->literalLength, 0);
    EXPECT_EQ(reused->choiceFlags[4], 0);
    EXPECT_EQ(reused->reserved, 0u);
    EXPECT_EQ(reused->wordId, ZVWordBase::kWordIdUnchecked);
    EXPECT_EQ(reused->editKind, 0u);
    EXPECT_EQ(reused->editByte, 0);
    EXPECT_EQ(reused->displayFlags, 0);
    // Producers overwrite what they use; the rest stays from the last use.
    EXPECT_TRUE(reused->text == L"hello");
    EXPECT_EQ(reused->kind, ZVWordBase::kKindUser);
    EXPECT_EQ(reused->pathScore, 0.5f);
    pool.ReturnWord(reused, false);
}

// One record more than the pool keeps: of the 56 returned, 55 stay and one is deleted. The live
// count counts pooled records as well, so it drops by just that one, from 56 to 55.
TEST_F(WordPoolTest, KeepsAtMost55) {
    WordArray words;
    for (int i = 0; i < 56; ++i) {
        words.Append(pool.GetWord());
    }
    EXPECT_EQ(pool.GetLiveCount(), 56);
    for (int i = 0; i < 56; ++i) {
        pool.ReturnWord(words[i], false);
    }
    EXPECT_EQ(pool.GetPooledCount(), 55);
    // From here on one entry of the array points to a deleted record, so the array's words must
    // not be used again.
    EXPECT_EQ(pool.GetDeletedCount(), 1);
    EXPECT_EQ(pool.GetLiveCount(), 55);
}

// If the pool stored the same record twice, two later calls to GetWord could hand it to two users
// who would overwrite each other's data.
TEST_F(WordPoolTest, AWordReturnedTwiceIsKeptOnce) {
    ZVWord* a = pool.GetWord();
    ZVWord* b = pool.GetWord();
    pool.ReturnWord(a, false);
    pool.ReturnWord(b, false);
    pool.ReturnWord(a, false);
    EXPECT_EQ(pool.GetPooledCount(), 2);
    EXPECT_EQ(pool.GetDeletedCount(), 0);
    ZVWord* first = pool.GetWord();
    ZVWord* second = pool.GetWord();
    EXPECT_NE(first, second);
    EXPECT_EQ(pool.GetPooledCount(), 0);
    pool.ReturnWord(first, false);
    pool.ReturnWord(second, false);
}

// A second return while the pool is full must not free the record the pool still holds.
TEST_F(WordPoolTest, ASecondReturnIntoAFullPoolKeepsThePooledRecord) {
    // With the limit at 2, a and b fill the pool, so the further returns of a meet both reasons to
    // delete: no room, and then the explicit request.
    pool.SetLimit(2);
    ZVWord* a = pool.GetWord();
    ZVWord* b = pool.GetWord();
    pool.ReturnWord(a, false);
    pool.ReturnWord(b, false);
    pool.ReturnWord(a, false);
    // Even a request to delete leaves the record alone while the pool holds it.
    pool.ReturnWord(a, true);
    EXPECT_EQ(pool.GetPooledCount(), 2);
    EXPECT_EQ(pool.GetDeletedCount(), 0);
    ZVWord* taken = pool.GetWord();
    // If the record had been freed above, this write would touch freed memory, which a memory
    // checker reports.
    taken->text = L"still alive";
    pool.ReturnWord(taken, false);
}

// Two ways past the pool: the flag deletes at once although there is room, and a limit of 0 leaves
// no room for a plain return. Null is ignored with either flag, so the deleted count stays at 2.
TEST_F(WordPoolTest, DeleteNowAndLimitZeroFreeTheWord) {
    pool.ReturnWord(pool.GetWord(), true);
    EXPECT_EQ(pool.GetDeletedCount(), 1);
    pool.SetLimit(0);
    pool.ReturnWord(pool.GetWord(), false);
    EXPECT_EQ(pool.GetDeletedCount(), 2);
    EXPECT_EQ(pool.GetLiveCount(), 0);
    EXPECT_EQ(pool.GetPooledCount(), 0);
    pool.ReturnWord(nullptr, false);
    pool.ReturnWord(nullptr, true);
    EXPECT_EQ(pool.GetDeletedCount(), 2);
}

TEST_F(WordPoolTest, ReturnWordsEmptiesTheList) {
    WordArray words;
    for (int i = 0; i < 5; ++i) {
        words.Append(pool.GetWord());
    }
    // A null entry is skipped: six entries go in and five records are pooled.
    words.Append(nullptr);
    pool.ReturnWords(words);
    // The list is emptied so that its owner keeps no pointers to records the pool may hand out
    // again.
    EXPECT_EQ(words.GetCount(), 0);
    EXPECT_EQ(pool.GetPooledCount(), 5);
}

TEST(WordPool, DestructionDeletesEveryPooledWord) {
    // Leak checking shows a pooled word that outlives its pool.
    WordPool pool;
    ZVWord* word = pool.GetWord();
    word->text = L"a text block of its own";
    pool.ReturnWord(word, false);
}

// Sets up everything the list lookup asks for, so that a test can take away one condition at a
// time. The array only points to the records, which are members of the fixture and must not be
// returned to a pool.
class WordListTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeBridge::SetOSPresent(true);
        FakeBridge::StartStateMachine();
        FakeBridge::SetDbmPresent(true);
        FakeBridge::SetAnalyzerRunning(true);
        for (int i = 0; i < 3; ++i) {
            words.Append(&records[i]);
        }
    }

    FakeBridgeScope fakes;
    ZVWord records[3];
    WordArray words;
};

TEST_F(WordListTest, ClampsTheIndexIntoTheList) {
    struct Case {
        int index;
        int record;
    };
    // An index below 0 gives the first record and one past the end the last: 3 and 100 both give
    // record 2 of three.
    const Case cases[] = {{-7, 0}, {-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {100, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetWordAtClamped(&words, c.index), &records[c.record]) << c.index;
    }
    EXPECT_EQ(GetWordListCount(&words), 3);
}

TEST_F(WordListTest, NullForAnEmptyListOrAnEngineNotUp) {
    WordArray empty;
    // With no entry there is nothing to clamp to, so even index 0 gives null.
    EXPECT_EQ(GetWordAtClamped(&empty, 0), nullptr);
    EXPECT_EQ(GetWordAtClamped(nullptr, 0), nullptr);
    EXPECT_EQ(GetWordListCount(nullptr), 0);

    // Each condition is restored before the next one is dropped, so each null has a single cause.
    FakeBridge::SetAnalyzerRunning(false);
    EXPECT_EQ(GetWordAtClamped(&words, 0), nullptr);
    FakeBridge::SetAnalyzerRunning(true);
    FakeBridge::SetDbmPresent(false);
    EXPECT_EQ(GetWordAtClamped(&words, 0), nullptr);
    FakeBridge::SetDbmPresent(true);
    FakeBridge::StopStateMachine();
    EXPECT_EQ(GetWordAtClamped(&words, 0), nullptr);
}

TEST(ZVWord, ConstructionStartsEmpty) {
    // A local object starts with whatever the stack holds, so these values have to come from the
    // construction itself.
    ZVWord word;
    EXPECT_EQ(word.letters.GetLength(), 0);
    EXPECT_TRUE(word.text.IsEmpty());
    EXPECT_EQ(word.classPointer, nullptr);
    for (int16_t point : word.letterPoints) {
        EXPECT_EQ(point, 0);
    }
    EXPECT_EQ(word.choiceFlags[4], 0);
    EXPECT_EQ(word.apostrophePosition, 0);
    EXPECT_EQ(word.trailingValue, 0);
    EXPECT_EQ(word.reserved, 0u);
    EXPECT_EQ(word.editKind, 0u);
}

// A path entry stands for one letter plus as many more as its keyRepeats value says, so the letter
// index runs ahead of the path index.
TEST(ZVWord, LetterAtKeyIndexFollowsRepeatedKeys) {
    ZVWord word;
    const uint8_t keys[] = {10, 11, 12, 13, 14};
    std::copy(std::begin(keys), std::end(keys), word.keyPath);
    EXPECT_EQ(word.GetLetterAtKeyIndex(0), 10);
    EXPECT_EQ(word.GetLetterAtKeyIndex(3), 13);
    // The first key carries two letters: letter 3 is on path entry 2.
    word.keyRepeats[0] = 1;
    EXPECT_EQ(word.GetLetterAtKeyIndex(0), 10);
    EXPECT_EQ(word.GetLetterAtKeyIndex(1), 10);
    EXPECT_EQ(word.GetLetterAtKeyIndex(3), 12);
    // "bookkeeper": b o(2) k(2) e(2) p e r on path entries 0..6.
    ZVWord long_;
    const uint8_t path[] = {1, 2, 3, 4, 5, 4, 6};
    const uint8_t repeats[] = {0, 1, 1, 1, 0, 0, 0};
    std::copy(std::begin(path), std::end(path), long_.keyPath);
    std::copy(std::begin(repeats), std::end(repeats), long_.keyRepeats);
    // The entries carry 1, 2, 2, 2, 1, 1 and 1 letters, ten in all. Letter 7 has 1 + 2 + 2 + 2 = 7
    // letters before it, so it is on entry 4, whose key is 5.
    const uint8_t expected[] = {1, 2, 2, 3, 3, 4, 4, 5, 4, 6};
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(long_.GetLetterAtKeyIndex(k), expected[k]) << k;
    }
}

// The result is exactly -1, 0 or 1, not just a sign. With a count of 3, "wordy" is read as "wor",
// so "word" is the longer one and comes after it. The byte 0xE4 is 228 and sorts after z (122); as
// a signed char it would be -28 and sort before.
TEST(ZVWord, CompareIsMemcmpOrderShorterFirst) {
    const struct {
        const char* name;
        const char* letters;
        const char* text;
        int length;  // -1: the NUL-terminated form
        int order;
    } rows[] = {
        {"equal, NUL-terminated", "word", "word", -1, 0},
        {"equal, counted", "word", "word", 4, 0},
        {"a prefix of the text comes first", "word", "words", -1, -1},
        {"the text is a prefix", "words", "word", -1, 1},
        {"first differing byte smaller", "word", "wore", -1, -1},
        {"first differing byte larger", "wore", "word", -1, 1},
        {"only the given length of the text counts", "word", "wordy", 4, 0},
        {"a shorter count", "word", "wordy", 3, 1},
        {"both empty", "", "", -1, 0},
        {"empty letters", "", "a", -1, -1},
        {"empty text", "a", "", -1, 1},
        {"a negative length counts as empty", "a", "a", -5, 1},
        {"a negative length reads nothing of the text", "a", nullptr, -3, 1},
        {"a zero length reads nothing of the text", "", nullptr, 0, 0},
        {"bytes compare unsigned", "\xE4", "z", -1, 1},
        {"unsigned after a common prefix", "a\x01", "a\xFF", -1, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ZVWord word;
        word.letters.Assign(row.letters);
        // The table's -1 only selects the overload here and never reaches the counted form; the
        // negative counts tried there are -5 and -3.
        const int order =
            row.length == -1
                ? word.Compare(row.text)
                : word.Compare(reinterpret_cast<const unsigned char*>(row.text), row.length);
        EXPECT_EQ(order, row.order);
    }
}

TEST(ZVWord, CopyFromSharesTheTextAndKeepsOrCopiesTheId) {
    ZVWord source;
    source.letters.Assign("word");
    source.text = L"word";
    source.wordId = 42;
    source.keyPath[2] = 9;
    source.trailingValue = 7;
    source.poolId = 5;
    source.pathScore = 1.5f;
    source.plainScore = 2.5f;

    ZVWord target;
    target.poolId = 8;
    // The cast selects the overload for the base part. It takes over the word's content but leaves
    // the pool id and the path score of the target.
    target.CopyFrom(static_cast<const ZVWordBase&>(source));
    // Equal buffer pointers show that the text is shared and no characters were copied.
    EXPECT_EQ(target.text.GetBufferPointer(), source.text.GetBufferPointer());
    EXPECT_EQ(target.letters.GetLength(), 4);
    EXPECT_EQ(target.wordId, 42);
    EXPECT_EQ(target.keyPath[2], 9);
    EXPECT_EQ(target.trailingValue, 7);
    EXPECT_EQ(target.poolId, 8);
    EXPECT_EQ(target.pathScore, 0.0f);

    target.CopyFrom(source);
    // The full copy takes the pool id too, so afterwards two records carry the same id.
    EXPECT_EQ(target.poolId, 5);
    EXPECT_EQ(target.pathScore, 1.5f);
    EXPECT_EQ(target.plainScore, 2.5f);

    // The shared text is copied on the first change.
    target.text.SetAt(0, L'c');
    EXPECT_TRUE(source.text == L"word");
    EXPECT_TRUE(target.text == L"cord");
}

}  // namespace
