// The trace word enumeration against a plain filter over the word list it was built from, its
// filters, the user words it merges in, and the fetch of one word by id.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "engine/dbm/EnumerationFixture.h"
#include "runtime/Charset.h"
#include "runtime/Geometry.h"
#include "support/fakes/FakeEngineServices.h"

namespace {

// The word list bound for each test of the class. Several expectations are worked out by hand from
// its entries, so adding a word that begins with "th" can change the filter tests. In each entry
// the first number is what comes back as storedClass, and the second is the class that the
// suffix-class filter compares: "thing" is stored with 5 and filtered as 2.
const std::vector<ListWord>& Words() {
    static const std::vector<ListWord> words = {
        {"the", 7, 0},         {"then", 6, 1},     {"there", 6, 2},
        {"these", 5, 2},       {"this", 7, 1},     {"that", 7, 1},
        {"than", 6, 1},        {"thin", 3, 1},     {"thing", 5, 2},
        {"things", 5, 3},      {"thinking", 4, 4}, {"thinks", 3, 3},
        {"think", 5, 2},       {"Thor", 2, 1},     {"THX", 1, 1},
        {"to", 7, 0},          {"toy", 3, 1},      {"tea", 3, 1},
        {"ten", 4, 1},         {"stop", 5, 1},     {"stops", 4, 2},
        {"stopped", 4, 3},     {"stopping", 4, 4}, {std::string("\xE9") + "clair", 1, 3},
        {"eclair", 1, 3},      {"a ", 7, 0, 0x10}, {"an", 7, 0},
        {"and", 7, 1},         {"answer", 5, 3},   {"quit", 4, 1},
        {"quite", 5, 2},       {"queen", 4, 2},    {"xhello", 4, 2, 0x08},
        {"paris", 4, 2, 0x20},
    };
    return words;
}

// The endings bound together with the words. The filter test looks for "s" among them by its exact
// letters, so that entry must stay.
const std::vector<std::string>& Suffixes() {
    static const std::vector<std::string> suffixes = {
        "s", "ed", std::string("\x0F") + "ed", "ing", std::string("\x0F") + "ing", "e"};
    return suffixes;
}

// Binds the same list and endings before each test and offers Filter() as the reference: a plain
// scan of the list that the column walk of the database must agree with, whatever order it
// delivers in.
class DbmEnumerationTest : public EnumerationFixture {
protected:
    void SetUp() override {
        EnumerationFixture::SetUp();
        // A skip or fatal failure in the base SetUp() leaves only that function. Without this
        // check the code would go on to bind a database on a fixture that was never set up.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        Bind(Words(), Suffixes());
    }

    // The words of the list that begin with a letter of the first key and one of the second
    // (code 14 without a second key), as the enumeration assembles them.
    std::vector<std::string> Filter(int first, int second) const {
        // Both letter sets come from the keyboard itself, so capitals and accented letters on a
        // key count as they do in the search: for t and h, "Thor" and "THX" match along with
        // "the".
        ByteString firstLetters;
        ByteString secondLetters;
        dbm->CollectKeyChars(ZVDbm::kMainKeyboard, first, firstLetters);
        if (second == kNoKey) {
            secondLetters.AppendChar(zorvo::qdb::kDroppedLetter);
        } else {
            dbm->CollectKeyChars(ZVDbm::kMainKeyboard, second, secondLetters);
        }
        std::vector<std::string> out;
        for (const ListWord& w : list.words) {
            // The cast matters for letters above 127: as a plain char, 0xE9 may be negative, and
            // the accented "clair" would then not be looked up by its byte value. Find() gives a
            // position, so 0 is a match too.
            if (firstLetters.Find(uint8_t(w.letters[0])) >= 0 &&
                secondLetters.Find(uint8_t(w.letters[1])) >= 0) {
                out.push_back(w.letters);
            }
        }
        return out;
    }
};

// Compares sorted lists, because the enumeration goes by the stored order of the database while
// Filter() keeps the order of the list.
TEST_F(DbmEnumerationTest, PairEnumerationMatchesAFilterOverTheWordList) {
    OpenFilters();
    const struct {
        const char* name;
        char first;
        char second;
    } rows[] = {
        {"common pair, capitals and shifted letters", 't', 'h'},
        {"roots with suffixes and doubled letters", 's', 't'},
        {"an accented first letter on the key", 'e', 'c'},
        {"a one-letter word under the space", 'a', ' '},
        {"a pair with no column", 'z', 'z'},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const int first = Key(row.first);
        const int second = Key(row.second);
        const std::vector<std::string> got = Enumerate(first, second);
        EXPECT_EQ(Sorted(got), Sorted(Filter(first, second)));
        // Two empty lists would also compare equal. This demands words for every row except the
        // one starting with z, so that a walk that delivers nothing can't pass.
        EXPECT_EQ(got.empty(), row.first == 'z');
    }
    // The assembled letters carry the dropped marker letters still: "a " and "xhello".
    EXPECT_EQ(Enumerate(Key('a'), Key(' ')), std::vector<std::string>{"a "});
}

TEST_F(DbmEnumerationTest, CandidatesCarryTheirFieldsAndKeyPaths) {
    OpenFilters();
    ASSERT_EQ(dbm->StartWordEnumeration(Key('s'), Key('t'), 0, false, false, 0, 0), 1);
    ZVWordBase word;
    // The field checks sit inside the loop and run only for "stopping". The flag makes the test
    // fail if the walk never delivers that word.
    bool seen = false;
    while (dbm->EnumerateWords(word, 0, false, false) != 0) {
        if (Letters(word) != "stopping") {
            continue;
        }
        seen = true;
        EXPECT_EQ(uint32_t(word.wordId), list.IdOf("stopping"));
        EXPECT_EQ(word.kind, ZVWordBase::kKindDictionary);
        EXPECT_EQ(word.storedClass, 4);
        EXPECT_EQ(word.currentClass, 4);
        EXPECT_EQ(word.suffixClass, 4);
        EXPECT_EQ(word.source, 0);
        EXPECT_NE(word.classPointer, nullptr);
        // One key per letter, the doubled p on its key twice.
        ASSERT_EQ(word.pathLength, 8);
        EXPECT_EQ(word.keyPath[0], Key('s'));
        EXPECT_EQ(word.keyPath[3], Key('p'));
        EXPECT_EQ(word.keyPath[4], Key('p'));
        // A doubled letter takes two places in the path and isn't recorded as a repeat:
        // s-t-o-p-p-i-n-g has 8 entries, with p at 3 and at 4.
        EXPECT_EQ(word.keyRepeats[3], 0);
    }
    EXPECT_TRUE(seen);
}

TEST_F(DbmEnumerationTest, AFirstKeyWhoseLettersAreAllFilteredAwayStartsNothing) {
    OpenFilters();
    // One entry per pair, at row * 256 + letter. The row is free as long as the same value goes to
    // StartWordEnumeration(): for row 'x' (120) the entry of 't' (116) is 120 * 256 + 116 = 30836.
    uint8_t* table = dbm->GetLetterPairTable();
    const uint8_t row = 'x';
    // t has no weight, T is dropped (31): nothing is left of the key.
    table[row * 256 + 't'] = 0x20;
    table[row * 256 + 'T'] = 0x20 | 31;
    EXPECT_EQ(dbm->StartWordEnumeration(Key('t'), Key('h'), 0, true, false, row, 0), 0);
    // A weighted letter without any of the flag bits of the mask is left out as well.
    table[row * 256 + 't'] = 5;
    EXPECT_EQ(dbm->StartWordEnumeration(Key('t'), Key('h'), 0, true, false, row, 0), 0);

    // With only t left the capital words stay out.
    table[row * 256 + 't'] = 0x20 | 5;
    table[0 * 256 + 'h'] = 0x40 | 3;
    ASSERT_EQ(dbm->StartWordEnumeration(Key('t'), Key('h'), 0, true, false, row, 0), 1);
    ZVWordBase word;
    std::vector<std::string> got;
    while (dbm->EnumerateWords(word, 0, false, false) != 0) {
        got.push_back(Letters(word));
    }
    // Filter() gives 15 words for the two keys. Without "Thor" and "THX", whose first letter is T,
    // 13 remain.
    std::vector<std::string> lower;
    for (const std::string& w : Filter(Key('t'), Key('h'))) {
        if (w[0] == 't' && w[1] == 'h') {
            lower.push_back(w);
        }
    }
    EXPECT_EQ(Sorted(got), Sorted(lower));
}

TEST_F(DbmEnumerationTest, TheSuffixAndClassFiltersKeepWhatTheSearchCollected) {
    OpenFilters();
    // Only words of suffix class 1, and only the ending -s and roots ending on the key of n.
    dbm->ClearSvsSuffixBits(0);
    dbm->SetSvsSuffixBit(1, 0);
    dbm->ClearCompoundGroups();
    ZVWordBase part;
    dbm->StartSuffixEnumeration(Key('n'), kNoKey, 0);
    while (dbm->EnumerateSuffixes(part, 0) != 0) {
        if (part.letters.GetLength() == 1) {
            dbm->CollectCompoundParts(part);  // the key alone: roots ending on n
        }
    }
    dbm->StartSuffixEnumeration(Key('s'), kNoKey, 0);
    while (dbm->EnumerateSuffixes(part, 0) != 0) {
        if (Letters(part) == "s") {
            dbm->CollectCompoundParts(part);
        }
    }
    // Seven words on these keys have class 1: then, this, that, than, thin, Thor and THX. The last
    // key then removes "that", "Thor" and "THX". "thinks" ends on s as well, but its class is 3.
    EXPECT_EQ(Sorted(Enumerate(Key('t'), Key('h'))),
              Sorted(std::vector<std::string>{"then", "this", "than", "thin"}));
}

TEST_F(DbmEnumerationTest, UserWordsComeFirstThroughTheirFilters) {
    OpenFilters();
    dbm->ClearSvsSuffixBits(0);
    // A language word needs its exact class, while a user word may be one off. With bit 4 set,
    // "thx" (3) and "thud" (5) pass and "thug" (1) does not.
    dbm->SetSvsSuffixBit(4, 0);  // class 4 only: user words of 3 to 5 pass
    // The o-umlaut word, "toad" and "thane" all have class 4, so the class filter can't be what
    // stops them: each tests the one condition named beside it.
    OpenUserWords({
        {"thx", 2, 3},                      // a neighbour class: passes
        {"thud", 3, 5},                     // passes
        {"thug", 1, 1},                     // class 1: too far
        {"th\xF6r", 2, 4, 2},               // another character set than the current one
        {"toad", 2, 4},                     // second letter not on the second key
        {"thane", 2 | 0x80, 4},             // hidden
        {"tha\xF1", 2, 4, kCharsetLatin1},  // the current character set
    });
    ASSERT_EQ(dbm->StartWordEnumeration(Key('t'), Key('h'), 0, false, false, 0, 0), 1);
    std::vector<std::string> users;
    std::vector<std::string> language;
    ZVWordBase word;
    while (dbm->EnumerateWords(word, 0, false, false) != 0) {
        if (word.source == 1) {
            // The order holds per first letter, not for the whole walk. The check may be this
            // strict because the user words and "thinking" all begin with a small t.
            EXPECT_TRUE(language.empty()) << "user words of a first letter come first";
            EXPECT_EQ(word.kind, ZVWordBase::kKindUser);
            EXPECT_EQ(word.pathLength, word.letters.GetLength());
            users.push_back(Letters(word));
        } else {
            language.push_back(Letters(word));
        }
    }
    EXPECT_EQ(Sorted(users), Sorted(std::vector<std::string>{"thx", "thud", "tha\xF1"}));
    EXPECT_EQ(language, std::vector<std::string>{"thinking"}) << "the only one of class 4";

    // Hidden words only when asked.
    std::vector<std::string> all = Enumerate(Key('t'), Key('h'), true);
    EXPECT_NE(std::find(all.begin(), all.end(), "thane"), all.end());
}

TEST_F(DbmEnumerationTest, MostlyAsciiUserWordsStayOutOfANonLatinLanguage) {
    OpenFilters();
    OpenUserWords({{"thx", 2, 1}});
    // Set after the user words are opened and kept for the rest of the test, so the fetch by id
    // below runs under the same character set that kept "thx" out of the walk.
    zorvo::CurrentCharsetScope cyrillic(kCharsetCyrillic);
    std::vector<std::string> got = Enumerate(Key('t'), Key('h'));
    EXPECT_EQ(std::find(got.begin(), got.end(), "thx"), got.end());
    // A fetch by id still delivers it.
    ZVWordBase word;
    ASSERT_EQ(dbm->FetchWordById(1, 0, true, word, false), 1);
    EXPECT_EQ(Letters(word), "thx");
    EXPECT_EQ(word.source, 1);
}

TEST_F(DbmEnumerationTest, VisitedWordsAreDeliveredOnce) {
    OpenFilters();
    OpenUserWords({{"thx", 2, 1}});
    // Must be on before the first enumeration, because that walk is the one that marks its words:
    // 15 from the list and "thx", 16 in all.
    dbm->SetTrackVisitedWords(1);
    const std::vector<std::string> first = Enumerate(Key('t'), Key('h'));
    EXPECT_EQ(first.size(), Filter(Key('t'), Key('h')).size() + 1);
    EXPECT_TRUE(Enumerate(Key('t'), Key('h')).empty()) << "every word was visited";
    // One word let through again, then all of them.
    dbm->ClearSvsBit(list.IdOf("this"), 0, false);
    // Language words and user words are numbered separately, both from 1. The last argument says
    // which set is meant, so this releases "thx" and not the language word with id 1.
    dbm->ClearSvsBit(1, 0, true);
    EXPECT_EQ(Sorted(Enumerate(Key('t'), Key('h'))),
              Sorted(std::vector<std::string>{"this", "thx"}));
    // The walk just above has marked "this" and "thx" again, so the full count returns only
    // because this clears the marks of both kinds.
    dbm->ResetAllVisitedWordBits();
    EXPECT_EQ(Enumerate(Key('t'), Key('h')).size(), first.size());
}

TEST_F(DbmEnumerationTest, UserWordsOfAListedKeyComeOnlyOnceWithTheFilter) {
    OpenFilters();
    OpenUserWords({{"thx", 2, 1}});
    uint8_t* table = dbm->GetLetterPairTable();
    // The walks below run with the letter filter on and row 0, so the letters of both keys need a
    // weight and a flag there, or the keys would have no letters left to start from.
    for (uint8_t letter : {'t', 'T', 'h', 'H'}) {
        table[letter] = 0x20 | 4;
    }
    auto users = [&] {
        int count = 0;
        ZVWordBase word;
        EXPECT_EQ(dbm->StartWordEnumeration(Key('t'), Key('h'), 0, true, false, 0, 0), 1);
        while (dbm->EnumerateWords(word, 0, false, false) != 0) {
            // source is 1 for a user word and 0 for a language word, so the sum counts the user
            // words alone.
            count += word.source;
        }
        return count;
    };
    // Starts from a state in which no key has been listed. Visited-word tracking isn't switched on
    // in this test, so the 0 of the second walk comes from the listed key and not from marked
    // words.
    dbm->ResetBitSet();
    EXPECT_EQ(users(), 1);
    EXPECT_EQ(users(), 0) << "the key was listed by the first enumeration";
    dbm->ResetBitSet();
    EXPECT_EQ(users(), 1);
}

TEST_F(DbmEnumerationTest, FetchByIdDeliversEveryWordAndNothingPastTheLast) {
    // Ids start at 1, so id n is the entry at n - 1. Id 0 and the id after the last word are the
    // two nearest values outside the range, and both are refused below.
    for (uint32_t id = 1; id <= list.words.size(); ++id) {
        ZVWordBase word;
        ASSERT_EQ(dbm->FetchWordById(id, 0, false, word, true), 1) << id;
        EXPECT_EQ(Letters(word), list.words[id - 1].letters) << id;
        EXPECT_EQ(word.wordId, int32_t(id));
        EXPECT_EQ(word.storedClass, list.words[id - 1].freqClass);
    }
    // Backwards too: each fetch finds its column again.
    for (uint32_t id = uint32_t(list.words.size()); id >= 1; --id) {
        ZVWordBase word;
        ASSERT_EQ(dbm->FetchWordById(id, 0, false, word, false), 1) << id;
        EXPECT_EQ(Letters(word), list.words[id - 1].letters) << id;
    }
    ZVWordBase word;
    EXPECT_EQ(dbm->FetchWordById(uint32_t(list.words.size()) + 1, 0, false, word, true), 0);
    EXPECT_EQ(dbm->FetchWordById(0, 0, false, word, true), 0);
    EXPECT_EQ(dbm->FetchWordById(1, 1, false, word, true), 0) << "no second section";
    EXPECT_EQ(dbm->FetchWordById(1, 0, true, word, true), 0) << "no user database";
}

// Looks through the recorded assertions for one with exactly this text. The callers quote the
// checked condition word for word, so rewording the condition in the engine means changing the
// string here too.
bool Reported(const char* expression) {
    for (const FakeBridge::Assertion& a : FakeBridge::Assertions()) {
        if (a.expression == expression) {
            return true;
        }
    }
    return false;
}

// What changes after the checks at binding and opening is still never followed out of the
// tables: a user-word link past idxLimit, a root index the search set past the roots.
TEST_F(DbmEnumerationTest, TheWalkNeverFollowsAnIndexOutOfItsTables) {
    OpenFilters();
    OpenUserWords({{"thaw", 2, 1}, {"thud", 2, 1}});
    UdbImage* udb = dbm->GetUdbImage();
    // The link is overwritten only after opening, when the checks made there have already passed.
    zorvo::udb::EntryAt(udb, 1)->nextIdx = 999;  // "thaw" leads past the entries
    std::vector<std::string> got = Enumerate(Key('t'), Key('h'));
    // "thaw" is still delivered, as its link is needed only to go on from it. "thud" could be
    // reached only through that link and is lost, while the walk goes on to the language words: 15
    // + 1 = 16.
    EXPECT_EQ(std::count(got.begin(), got.end(), "thaw"), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), "thud"), 0);
    EXPECT_TRUE(Reported("w.nextUdbIdx < udbPtr->idxLimit"));
    EXPECT_EQ(got.size(), Filter(Key('t'), Key('h')).size() + 1) << "the language words all come";

    ASSERT_EQ(dbm->StartWordEnumeration(Key('s'), Key('t'), 0, false, false, 0, 0), 1);
    // Set after the start, so the next call to EnumerateWords() is the first to meet the bad
    // index. The loop has no other exit: the walk must report the index and end by itself.
    dbm->SetSvsRootIndex(0, 60000);
    ZVWordBase word;
    while (dbm->EnumerateWords(word, 0, false, false) != 0) {
    }
    EXPECT_TRUE(Reported("svs[section].rootIdx < qdbPtr->subLists[section].rootCount"));
}

// Gives the lowest code from 1 to 255 that has a key, or 0 if there is none; code 0 is therefore
// not tried. The forwarding test counts such codes first, so its later lookup uses a code known to
// have a key.
int FirstKeyCode(const ZVDbm::Keyboard& keyboard) {
    for (int code = 1; code < 256; ++code) {
        if (keyboard.FindKeyForChar(code, false) != kNoKey) {
            return code;
        }
    }
    return 0;
}

TEST_F(DbmEnumerationTest, KeyboardForwardsAnswerForTheCurrentKeyboardInDesignUnits) {
    const ZVDbm::Keyboard& main = dbm->GetKeyboard(ZVDbm::kMainKeyboard);
    const int t = Key('t');
    ZVPoint centre;
    ZVPoint expected;
    dbm->GetKeyCenter(t, centre);
    // The database call takes no units argument. It has to agree with the keyboard's own answer
    // when that is asked with true, for design units.
    main.GetKeyCenter(t, expected, true);
    EXPECT_EQ(centre.x, expected.x);
    EXPECT_EQ(centre.y, expected.y);
    ZVPoint topLeft;
    ZVPoint bottomRight;
    dbm->GetKeyRect(t, topLeft, bottomRight, false);
    // The centre must lie inside the rectangle, which also shows that both are given in the same
    // units and that y grows downwards.
    EXPECT_LT(topLeft.x, centre.x);
    EXPECT_GT(bottomRight.y, centre.y);
    int codes = 0;
    for (int code = 1; code < 256; ++code) {
        EXPECT_EQ(dbm->FindKeyForChar(code, false), main.FindKeyForChar(code, false)) << code;
        // Counts the codes that have a key. If every lookup returned kNoKey, the comparison above
        // would hold without testing anything.
        codes += main.FindKeyForChar(code, false) != kNoKey ? 1 : 0;
    }
    EXPECT_GT(codes, 0) << "the keyboard has keys with key codes";
    EXPECT_EQ(dbm->GetFirstRowY(), main.GetRowPosition(0));
    ByteString chars;
    dbm->GetKeyChars(t, &chars, false, true, false);
    EXPECT_EQ(chars.GetAt(0), 't');
    EXPECT_FALSE(dbm->IsKeyboardUnloaded());

    dbm->SetCurrentKeyboard(ZVDbm::kNoKeyboard);
    EXPECT_TRUE(dbm->IsKeyboardUnloaded());
    // The code has a key on the main keyboard, so kNoKey can only come from having no current
    // keyboard. The reference to the main keyboard can still be asked meanwhile.
    EXPECT_EQ(dbm->FindKeyForChar(FirstKeyCode(main), false), kNoKey);
    EXPECT_EQ(dbm->GetFirstRowY(), 0);
    // The main keyboard is selected again first, so that the last check shows the effect of
    // unbinding the database and not of the missing selection.
    dbm->SetCurrentKeyboard(ZVDbm::kMainKeyboard);
    dbm->UnbindLanguageDatabase();
    EXPECT_TRUE(dbm->IsKeyboardUnloaded());
}

TEST_F(DbmEnumerationTest, SmallOperationsOfTheSearches) {
    ZVWordBase word;
    // Four letters put the cursor on the last one, index 3. The flags and the pointer get values
    // other than 0 first, so that the checks see them being reset.
    word.letters.Assign("word");
    word.displayFlags = 8;
    word.classPointer = reinterpret_cast<uint8_t*>(&word);
    ZVDbm::InitWordObject(word);
    EXPECT_EQ(word.cursor, 3);
    EXPECT_EQ(word.step, 1);
    EXPECT_EQ(word.displayFlags, 0);
    EXPECT_EQ(word.classPointer, nullptr);

    // Hides the fixture's word list of the same name. No list, an empty list and a list whose
    // first entry is null all give 0; only a real first word gives its trailingValue.
    WordArray list;
    EXPECT_EQ(ZVDbm::GetFirstCandidateValue(nullptr), 0);
    EXPECT_EQ(ZVDbm::GetFirstCandidateValue(&list), 0);
    list.Append(nullptr);
    EXPECT_EQ(ZVDbm::GetFirstCandidateValue(&list), 0);
    ZVWord first;
    first.trailingValue = 77;
    list[0] = &first;
    EXPECT_EQ(ZVDbm::GetFirstCandidateValue(&list), 77);

    EXPECT_EQ(dbm->GetMinimumVariantLength(), 4);
}

}  // namespace
