// Questions about single words: the exact lookup and its case-tolerant form, the check of typed
// words, the candidate text, and the class and mark writes on a word that was read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "dbm/UserDbFormat.h"
#include "engine/dbm/CompoundFixture.h"
#include "engine/dbm/EnumerationFixture.h"

namespace {

// The second number is the frequency class and the optional fourth holds the marker flags: 0x08
// for a first letter and 0x10 for a last letter that is not shown, 0x20 for a capital. Tests ask
// for ids through IdOf instead of counting positions here.
const std::vector<ListWord>& Words() {
    static const std::vector<ListWord> words = {
        {"the", 7, 0},        {"then", 6, 1},  {"a ", 7, 0, 0x10},
        {"an", 7, 0},         {"Paris", 4, 2}, {"xhello", 4, 2, 0x08},
        {"rome", 3, 2, 0x20}, {"stop", 5, 1},  {"stopped", 4, 3},
    };
    return words;
}

class DbmLookupTest : public EnumerationFixture {
protected:
    // Binds the word list and opens the user words that the tests share. The user ids in the tests
    // are positions in this list, counted from 1, so an entry added in the middle would shift
    // them.
    void SetUp() override {
        EnumerationFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The marker byte is joined on as a separate string because in "\x0Fed" the letters e and
        // d would be read as further hex digits of the escape.
        Bind(Words(), {"s", "ed", std::string("\x0F") + "ed"});
        OpenUserWords({
            {"thx", 2, 1},                       // 1: visible
            {"thaw", 2 | 0x80, 1},               // 2: hidden
            {"the", 3 | 0x80, 1},                // 3: hidden, and a word of the language database
            {"ok ", 2, 1},                       // 4: ends in a space
            {"zap", 0x40 | 0x08 | 0x80 | 2, 1},  // 5: a hidden contact word with its mark
        });
    }

    // Looks for the exact letters, without any change of case, and asks for no word to be filled
    // in; id may be null when only the answer matters.
    int Find(const std::string& letters, int32_t* id = nullptr) {
        return dbm->FindWord(ByteString(letters.c_str()), id, nullptr, false);
    }
    uint32_t Id(const char* letters) const { return list.IdOf(letters); }
};

TEST_F(DbmLookupTest, FindWordAnswersByWhereTheLettersAre) {
    const struct {
        const char* name;
        const char* letters;
        int answer;
        // Expected even when the word is not found: a hidden user word answers kWordNotFound and
        // still gives its id, here 2 for "thaw", while letters found nowhere give 0.
        int32_t id;
    } rows[] = {
        {"a language word", "the", ZVDbm::kWordInLanguageDb, int32_t(list.IdOf("the"))},
        {"one letter, filed with a space", "a", ZVDbm::kWordInLanguageDb, int32_t(list.IdOf("a "))},
        {"a word of the doubled-letter suffix", "stopped", ZVDbm::kWordInLanguageDb,
         int32_t(list.IdOf("stopped"))},
        {"a visible user word", "thx", ZVDbm::kWordInUserDb, 1},
        {"only a hidden user word", "thaw", ZVDbm::kWordNotFound, 2},
        {"a prefix of a word", "th", ZVDbm::kWordNotFound, 0},
        {"a second letter on no key", "t\xDF", ZVDbm::kWordNotFound, 0},
        {"no letters", "", ZVDbm::kWordNotFound, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // No row expects -1, so the comparison also shows that the id is written on failure.
        int32_t id = -1;
        EXPECT_EQ(Find(row.letters, &id), row.answer);
        EXPECT_EQ(id, row.id);
    }
    // A hidden user word does not hide the language database's word of the same letters, and
    // the found word comes out whole.
    ZVWordBase word;
    // The lookup fills in the id and the class but leaves the text alone; building it is the work
    // of BuildCandidateText.
    word.text = L"kept";
    ASSERT_EQ(dbm->FindWord(ByteString("the"), nullptr, &word, false), ZVDbm::kWordInLanguageDb);
    EXPECT_EQ(word.wordId, int32_t(list.IdOf("the")));
    EXPECT_EQ(word.storedClass, 7);
    EXPECT_EQ(std::wstring(word.text.GetBufferPointer()), L"kept");
}

// The text is tried as it stands and then once in lower case. "THE" is found as "the", but "PARIS"
// becomes "paris", which is not in the list, and the form "Paris" is not guessed. Text without
// capitals gets no second try.
TEST_F(DbmLookupTest, TheCaseTolerantLookupTriesTheLowerCaseOnlyForCapitals) {
    const struct {
        const char* name;
        const wchar_t* text;
        int answer;
    } rows[] = {
        {"all capitals of a lower-case word", L"THE", ZVDbm::kWordInLanguageDb},
        {"an initial capital of a lower-case word", L"Then", ZVDbm::kWordInLanguageDb},
        {"the capital form itself", L"Paris", ZVDbm::kWordInLanguageDb},
        {"a capital dictionary form is not tried", L"PARIS", ZVDbm::kWordNotFound},
        {"lower case of a capital form", L"paris", ZVDbm::kWordNotFound},
        {"a character without a byte", L"th\x4E2D", ZVDbm::kWordNotFound},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        int32_t id = 0;
        EXPECT_EQ(dbm->FindWordText(Str(row.text), &id), row.answer);
    }
    int32_t id = 0;
    // The exact form makes no second try, so the capitals that FindWordText accepts above fail
    // here.
    EXPECT_EQ(dbm->FindWordTextExact(Str(L"THE"), &id, nullptr, false), ZVDbm::kWordNotFound);
    EXPECT_EQ(dbm->FindWordTextExact(Str(L"the"), &id, nullptr, false), ZVDbm::kWordInLanguageDb);
    EXPECT_EQ(id, int32_t(list.IdOf("the")));
}

TEST_F(DbmLookupTest, ATypedWordTakesTheDictionaryWordOrBecomesKnownTyped) {
    // The check filters the key letters by the letter-pair table of the word search: rows of the
    // word's first and second letter.
    uint8_t* table = dbm->GetLetterPairTable();
    // The index is the row's letter times 256 plus the key's letter. Both rows are needed for a
    // word beginning with "th"; the capital of the typed "The" is looked up through the lower-case
    // row.
    table['t' * 256 + 't'] = 0x20 | 4;
    table['h' * 256 + 'h'] = 0x20 | 4;
    ZVWordBase typed;
    typed.letters.Assign("The");
    typed.letterCount = 3;
    typed.kind = ZVWordBase::kKindLiteral;
    typed.wordId = ZVWordBase::kWordIdUnchecked;
    // A value the check has no reason to set, so finding it again shows that the field was left
    // alone.
    typed.secondDistance = 99;
    EXPECT_EQ(dbm->ResolveTypedWord(&typed), 1);
    EXPECT_EQ(typed.wordId, int32_t(list.IdOf("the")));
    EXPECT_EQ(typed.storedClass, 7);
    EXPECT_NE(typed.classPointer, nullptr);
    // The typed word takes over the id, class and class pointer of "the", but what the user sees
    // keeps its capital.
    EXPECT_EQ(Letters(typed), "The") << "its own letters stay";
    EXPECT_EQ(typed.kind, ZVWordBase::kKindLiteral);
    EXPECT_EQ(typed.secondDistance, 99);

    // Neither word can be used, so its id changes from unchecked to known typed. The second call
    // then answers 0 from that id. "thaw" shows that a hidden user word counts as unknown here.
    const struct {
        const char* name;
        const char* letters;
    } unknown[] = {{"no such word", "Thy"}, {"only a hidden user word", "thaw"}};
    for (const auto& row : unknown) {
        SCOPED_TRACE(row.name);
        ZVWordBase word;
        word.letters.Assign(row.letters);
        word.wordId = ZVWordBase::kWordIdUnchecked;
        word.storedClass = 5;
        EXPECT_EQ(dbm->ResolveTypedWord(&word), 0);
        EXPECT_EQ(word.wordId, ZVWordBase::kWordIdKnownTyped);
        EXPECT_EQ(word.storedClass, 5) << "no other field changes";
        EXPECT_EQ(dbm->ResolveTypedWord(&word), 0) << "known typed";
    }
    // This word has no letters to look up, so the answer 1 comes from its id, which is neither
    // unchecked nor known typed.
    ZVWordBase other;
    other.wordId = 12;
    EXPECT_EQ(dbm->ResolveTypedWord(&other), 1);
    EXPECT_EQ(dbm->ResolveTypedWord(nullptr), 0);
}

// The markers are removed before the case is applied. A request for all capitals wins over one for
// an initial capital, and the word's own flag 0x20 gives "Rome" even without a request.
TEST_F(DbmLookupTest, CandidateTextDropsMarkersAndAppliesTheCase) {
    const struct {
        const char* name;
        const char* letters;
        int source;
        bool initial;
        bool all;
        bool lower;
        const wchar_t* text;
        int dropped;
    } rows[] = {
        {"flag 8 drops the first letter", "xhello", 0, false, false, false, L"hello", 1},
        {"flag 16 drops the last letter", "a ", 0, false, false, false, L"a", 1},
        {"flag 0x20 without a request", "rome", 0, false, false, false, L"Rome", 0},
        {"all capitals win", "rome", 0, true, true, false, L"ROME", 0},
        {"an initial capital asked for", "then", 0, true, false, false, L"Then", 0},
        {"lower case asked for", "Paris", 0, false, false, true, L"paris", 0},
        {"a user word ending in a space", "ok ", 1, false, false, false, L"ok", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ZVWordBase word;
        word.letters.Assign(row.letters);
        word.letterCount = word.letters.GetLength();
        word.kind = row.source == 1 ? ZVWordBase::kKindUser : ZVWordBase::kKindDictionary;
        word.source = uint8_t(row.source);
        // User word 4 is "ok ". It has no marker flag in the list; its final space alone makes the
        // last letter drop.
        word.wordId = row.source == 1 ? 4 : int32_t(list.IdOf(row.letters));
        EXPECT_EQ(dbm->BuildCandidateText(word, row.initial, row.all, row.lower), row.dropped);
        EXPECT_EQ(std::wstring(word.text.GetBufferPointer()), row.text);
        // The count must follow the letters after a marker was dropped: "xhello" goes from 6 to 5.
        EXPECT_EQ(word.letterCount, word.letters.GetLength());
    }
    // A compound keeps its letters and flags.
    ZVWordBase compound;
    // The same letters and id lose their space when the kind is a dictionary word, so only the
    // kind makes the difference.
    compound.letters.Assign("a ");
    compound.kind = ZVWordBase::kKindCompound;
    compound.wordId = int32_t(list.IdOf("a "));
    EXPECT_EQ(dbm->BuildCandidateText(compound, false, false, false), 0);
    EXPECT_EQ(std::wstring(compound.text.GetBufferPointer()), L"a ");

    ByteString letters("word");
    EXPECT_EQ(ZVDbm::StripWordMarkers(letters, 0x20), 0);
    // 0x18 is 0x08 and 0x10 together, so both ends go and "word" becomes "or". The 0x20 above
    // concerns the case only and removes nothing.
    EXPECT_EQ(ZVDbm::StripWordMarkers(letters, 0x18), 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(letters.GetData())), "or");
}

// A class is written only if the word still has the class it was read with, so of two copies of
// the same word the one written second has no effect until it is read again.
TEST_F(DbmLookupTest, ClassWritesLandWhereTheWordIsKeptWhileItIsUnchanged) {
    ZVWordBase word;
    ASSERT_EQ(dbm->GetWordById(list.IdOf("then"), 0, false, word), 1);
    ASSERT_EQ(word.storedClass, 6);
    // A second copy read while the class is 6, to be used after the first copy has changed it to
    // 2.
    ZVWordBase stale;
    ASSERT_EQ(dbm->GetWordById(list.IdOf("then"), 0, false, stale), 1);
    dbm->SetWordFrequencyClass(&word, 2);
    ASSERT_EQ(dbm->GetWordById(list.IdOf("then"), 0, false, word), 1);
    EXPECT_EQ(word.storedClass, 2);
    dbm->SetWordFrequencyClass(&stale, 5);  // read as 6: stale now
    ASSERT_EQ(dbm->GetWordById(list.IdOf("then"), 0, false, word), 1);
    EXPECT_EQ(word.storedClass, 2);
    // Classes run from 0 to 7. Neither this value nor a null word may change what is stored.
    dbm->SetWordFrequencyClass(&word, 8);  // no such class
    dbm->SetWordFrequencyClass(nullptr, 1);
    ASSERT_EQ(dbm->GetWordById(list.IdOf("then"), 0, false, word), 1);
    EXPECT_EQ(word.storedClass, 2);

    // A tap-search word of the language database is read again for its class byte.
    ZVWordBase tapWord;
    // Only the kind, id and class are set, with no pointer to the class byte. The class 2 matches
    // what the database holds at this point, as the write requires.
    tapWord.kind = 6;
    tapWord.wordId = int32_t(list.IdOf("then"));
    tapWord.storedClass = 2;
    dbm->SetWordFrequencyClass(&tapWord, 4);
    ASSERT_EQ(dbm->GetWordById(list.IdOf("then"), 0, false, word), 1);
    EXPECT_EQ(word.storedClass, 4);

    // A user word keeps its mark, kind and hidden bits: only its class changes.
    ZVWordBase user;
    ASSERT_EQ(dbm->GetWordById(5, 0, true, user), 1);
    EXPECT_EQ(user.currentClass, 2);
    dbm->SetWordFrequencyClass(&user, 6);
    // The class is in the low three bits: the flags go from 0xCA to 0xCE, which replaces 2 by 6
    // and keeps the other bits.
    EXPECT_EQ(zorvo::udb::EntryAt(dbm->GetUdbImage(), 5)->flags, 0x40 | 0x08 | 0x80 | 6);
}

TEST_F(DbmLookupTest, MarkBitsOfUserWordsAreInTheirEntries) {
    ZVWordBase user;
    ASSERT_EQ(dbm->GetWordById(1, 0, true, user), 1);
    EXPECT_EQ(dbm->IsWordMarked(1, true), 0);
    dbm->MarkCandidateWord(&user);
    EXPECT_EQ(dbm->IsWordMarked(1, true), 1);
    // The mark is bit 0x08 next to the class 2, so the flags become 0x0A.
    EXPECT_EQ(zorvo::udb::EntryAt(dbm->GetUdbImage(), 1)->flags, 0x08 | 2);
    dbm->UnmarkCandidateWord(&user);
    EXPECT_EQ(dbm->IsWordMarked(1, true), 0);
    // Ids outside the entries change nothing.
    dbm->SetWordMarkBit(0, true);
    dbm->SetWordMarkBit(6, true);
    EXPECT_EQ(dbm->IsWordMarked(6, true), 0);

    ZVWordBase language;
    ASSERT_EQ(dbm->GetWordById(list.IdOf("the"), 0, false, language), 1);
    dbm->MarkCandidateWord(&language);
    EXPECT_EQ(dbm->IsWordMarked(list.IdOf("the"), false), 1);
    // Read again so that markBit comes from the database and not from the copy that was marked.
    ASSERT_EQ(dbm->GetWordById(list.IdOf("the"), 0, false, language), 1);
    EXPECT_EQ(language.markBit, 1);
}

// A compound is put together from parts and has no class byte of its own. The write goes to the
// group code of its head, and reading the compound again has to show it.
TEST_F(DbmLookupTest, ACompoundsClassIsTheGroupCodeOfItsHead) {
    QdbFixture fixture = compoundtest::Database();
    // Replaces the word list bound in SetUp, so ids from that list no longer apply in this test.
    Bind(fixture);
    OpenFilters();
    // Returns the first compound of the enumeration for the keys a and b. Each call starts the
    // enumeration anew, so the second one sees what was written in between. EXPECT is used because
    // ASSERT cannot leave a function that returns a value.
    auto compound = [&] {
        ZVWordBase word;
        EXPECT_EQ(dbm->StartWordEnumeration(Key('a'), Key('b'), 0, false, false, 0, 0), 1);
        while (dbm->EnumerateWords(word, 0, false, false) != 0) {
            if (word.kind == ZVWordBase::kKindCompound) {
                return word;
            }
        }
        // Reached only when the enumeration ends without a compound; the failure is recorded and
        // the last word is returned so that the test can go on.
        ADD_FAILURE() << "no compound";
        return word;
    };
    ZVWordBase word = compound();
    ASSERT_EQ(word.storedClass, 2);
    dbm->SetWordFrequencyClass(&word, 6);
    word = compound();
    EXPECT_EQ(word.storedClass, 6);
    // The current class of a compound is its stored class plus 3, here 9, so it can lie above the
    // range of stored classes.
    EXPECT_EQ(word.currentClass, 6 + 3);
    // The lookup finds compounds too.
    int32_t id = 0;
    EXPECT_EQ(dbm->FindWord(ByteString("abcdung"), &id, nullptr, false), ZVDbm::kWordInLanguageDb);
    EXPECT_EQ(id, 2);
    // One letter short of the compound: a part of it is not enough for the lookup.
    EXPECT_EQ(dbm->FindWord(ByteString("abcdun"), &id, nullptr, false), ZVDbm::kWordNotFound);
}

}  // namespace
