// Adding, finding room for, deleting, counting, configuring and listing user words, with the
// user database's rules checked after every step.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "dbm/Keyboard.h"
#include "dbm/LanguageFormat.h"
#include "engine/dbm/UserWordsFixture.h"
#include "runtime/Array.h"
#include "runtime/SettingsManager.h"
#include "statemachine/StateMachine.h"
#include "support/Utf8.h"

namespace {

using zorvo::udb::kFreeCharset;

class UserWordsTest : public UserWordsFixture {
protected:
    // 1,489 entries of 32 bytes leave 4 bytes between the entries and the texts; patch sets
    // their counts and kinds.
    static constexpr unsigned kFillers = 1489;
    // Opens a database without room for another entry. The 1490 entries, unused index 0 included,
    // end at 1490 * 12 = 17,880, and the 1489 texts of 32 bytes start at 65,532 - 47,648 = 17,884.
    // A failed ASSERT in here leaves this helper alone, so callers check HasFatalFailure before
    // they go on.
    void OpenFull(const std::function<void(UdbImage&)>& patch) {
        std::vector<UserWordSpec> words;
        for (unsigned k = 0; k < kFillers; ++k) {
            std::string text(32, 'a');
            text[0] = 'w';
            // Writes k in base 26, lowest digit first, to keep the texts distinct: k = 27 gives
            // "wbbaa" and then more a's. Four digits would be enough for 456,976 words.
            for (unsigned d = 0, v = k; d < 4; ++d, v /= 26) {
                text[1 + d] = char('a' + v % 26);
            }
            words.push_back({text, 3});
        }
        std::string bytes = BuildUserDatabase(words);
        UdbImage& udb = *reinterpret_cast<UdbImage*>(bytes.data());
        // The counter lies above every serial given below, the highest being 100 + 1489 = 1589.
        udb.serialCounter = 5000;
        for (unsigned i = 1; i <= kFillers; ++i) {
            zorvo::udb::EntryAt(&udb, i)->useCount = 5;
            zorvo::udb::EntryAt(&udb, i)->serial = uint16_t(100 + i);
        }
        // Runs after the defaults, so a test can give single entries fewer than 5 uses or an older
        // serial and so choose which ones are evicted.
        patch(udb);
        WriteUserFile("UserData.udb", bytes);
        ASSERT_NE(dbm->GetUserDb().Open(Str(L"UserData")), zorvo::UdbOpenResult::kNone);
        // Taken after opening and held until TearDown, since changing user words without this
        // mutex is reported as an assertion.
        lock = std::make_unique<ZVMutexLocker>(dbm->GetMutex());
        ASSERT_EQ(int(Udb().stringTop) - 12 * int(Udb().idxLimit), 4);
    }
    static void Set(UdbImage& udb, unsigned i, uint8_t flags, uint8_t uses, uint16_t serial) {
        UdbWordEntry& e = *zorvo::udb::EntryAt(&udb, i);
        e.flags = flags;
        e.useCount = uses;
        e.serial = serial;
    }
};

TEST_F(UserWordsTest, AddUserWordAnswersByWhatTheWordIs) {
    Open({{"thx", 2}});
    // The dry run and the 33-byte word are answered with kUserWordAdded although nothing is
    // stored, so the answer alone does not prove an addition; written holds what must happen to
    // the database. The last two uses of "then" differ in flags alone: as a gesture word, 0x23, it
    // may repeat a word of the language database.
    const struct {
        const char* name;
        const wchar_t* word;
        uint8_t flags;
        bool learned;
        bool store;
        int answer;
        bool written;
    } rows[] = {
        {"a new word", L"zorp", 3, false, true, ZVDbm::kUserWordAdded, true},
        {"a dry run", L"quip", 3, false, false, ZVDbm::kUserWordAdded, false},
        {"33 code-page bytes", L"abcdefghijklmnopqrstuvwxyzabcdefg", 3, false, true,
         ZVDbm::kUserWordAdded, false},
        {"a character without a byte", L"ab\x4E2D", 3, false, true, ZVDbm::kUserWordUnsupported,
         false},
        {"a character without a key", L"stra\xDF", 3, false, true, ZVDbm::kUserWordUnsupported,
         false},
        {"a word of the language database", L"the", 3, false, true, ZVDbm::kUserWordKnown, false},
        {"a word of the language database, any case", L"Then", 3, true, true, ZVDbm::kUserWordKnown,
         false},
        {"the same as a gesture word", L"then", 0x23, false, true, ZVDbm::kUserWordAdded, true},
        {"a visible user word", L"thx", 3, false, true, ZVDbm::kUserWordPresent, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Taken anew in each row, because the added words stay for the rows that follow. No entry
        // is free here, so a stored word has to move both idxLimit and stringTop.
        const unsigned limit = Udb().idxLimit;
        const unsigned top = Udb().stringTop;
        EXPECT_EQ(Add(row.word, row.flags, row.learned, false, row.store), row.answer);
        EXPECT_EQ(Udb().idxLimit != limit, row.written);
        EXPECT_EQ(Udb().stringTop != top, row.written);
        EXPECT_EQ(Invariants(), "");
    }
    EXPECT_NE(IndexOf("zorp"), 0u);
    EXPECT_EQ(IndexOf("quip"), 0u);
    // Only the two real additions count.
    const auto counts = FakeBridge::UserWordCounts();
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0].word, "zorp");
    EXPECT_TRUE(counts[1].gesture);
}

TEST_F(UserWordsTest, WithoutAUserDatabaseNothingIsAddedOrDeleted) {
    // Open was not called, so the fixture holds no lock. The test takes the mutex itself, or the
    // assertion list checked at the end could contain a report about it.
    ZVMutexLocker held(dbm->GetMutex());
    EXPECT_EQ(Add(L"zorp"), ZVDbm::kUserWordNoDatabase);
    EXPECT_EQ(dbm->DeleteUserWord(1, true), 0);
    EXPECT_EQ(dbm->AllocateUserWordEntry(4), 0u);
    EXPECT_EQ(dbm->DeleteUnprotectedUserWords(), 0);
    EXPECT_TRUE(FakeBridge::Assertions().empty());
}

TEST_F(UserWordsTest, AOneLetterWordIsStoredWithItsBlank) {
    Open();
    Str word(L"q");
    // Calls the manager directly because AddUserWord changes the word it is given, and the Add
    // helper would keep that change in its own local string.
    ASSERT_EQ(dbm->AddUserWord(word, false, 3, false, true), ZVDbm::kUserWordAdded);
    EXPECT_EQ(Utf8Of(word), "q ");
    const unsigned i = IndexOf("q ");
    ASSERT_NE(i, 0u);
    EXPECT_EQ(Entry(i).charCount, 2);
    EXPECT_EQ(Entry(i).flags, 3);
    EXPECT_EQ(Entry(i).charset, 0) << "plain ASCII";
    // The search uses "q" without the blank and must still find the stored "q ".
    EXPECT_EQ(dbm->FindWord(ByteString("q"), nullptr, nullptr, false), ZVDbm::kWordInUserDb);
    EXPECT_EQ(Invariants(), "");
}

TEST_F(UserWordsTest, AOneLetterWordOfAnyKindTripsNoAssertion) {
    Open();
    const struct {
        const char* name;
        const wchar_t* word;
        uint8_t flags;
        bool learned;
        bool contact;
    } rows[] = {
        {"typed", L"k", 3, false, false},    {"learned", L"j", 3, true, false},
        {"a contact", L"v", 3, false, true}, {"a gesture", L"x", 0x23, false, false},
        {"a digit", L"7", 3, false, false},  {"a blank", L" ", 3, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The assertions pile up over the rows, so each row is compared with the count just before
        // it. The answers of Add are left unchecked here, since some of these words may be turned
        // down.
        const size_t before = FakeBridge::Assertions().size();
        Add(row.word, row.flags, row.learned, row.contact, true);
        const auto assertions = FakeBridge::Assertions();
        ASSERT_EQ(assertions.size(), before) << assertions.back().expression;
        EXPECT_EQ(Invariants(), "");
    }
}

TEST_F(UserWordsTest, ACharacterWithoutAKeyIsReportedUnlessLearnedOrAContact) {
    Open();
    ZVCommandText* machine = ZVStateMachine::GetInstance();
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(Add(L"stra\xDF"), ZVDbm::kUserWordUnsupported);
    // The report is the word followed by a marker and the character that has no key.
    EXPECT_EQ(Utf8Of(machine->GetCommandText()), Utf8Of(Str(L"stra\xDF<^^>\xDF")));
    // Cleared so that the last check sees what the learned word and the contact leave behind, not
    // the first report.
    machine->SetCommandText(Str());
    EXPECT_EQ(Add(L"gro\xDF", 3, true), ZVDbm::kUserWordUnsupported);
    EXPECT_EQ(Add(L"gro\xDF", 3, false, true), ZVDbm::kUserWordUnsupported);
    EXPECT_TRUE(machine->GetCommandText().IsEmpty());
}

TEST_F(UserWordsTest, AWordOnOneKeyKeepsAtMostClass2) {
    Open();
    // The low bits of flags hold the class and 0x20 the gesture kind. The cap works on the class
    // alone: 5 becomes 2, 1 stays 1, and 0x25 becomes 0x22.
    ASSERT_EQ(Add(L"qqq", 5), ZVDbm::kUserWordAdded);
    EXPECT_EQ(Entry(IndexOf("qqq")).flags, 2);
    ASSERT_EQ(Add(L"qq", 1), ZVDbm::kUserWordAdded);
    EXPECT_EQ(Entry(IndexOf("qq")).flags, 1) << "a lower class stays";
    ASSERT_EQ(Add(L"qqqq", 0x25), ZVDbm::kUserWordAdded);
    EXPECT_EQ(Entry(IndexOf("qqqq")).flags, 0x22) << "the kind stays";
}

// A user word's class is the length class of its key path, measured as the database's own
// classes are: a repeated key adds the repeat distance. Bounds that lie between the key path and
// the sum of its pair distances alone tell the two apart, on our main keyboard and on the swipe
// keyboard, whose image units are its frame's pixels.
TEST_F(UserWordsTest, AUserWordTakesTheLengthClassOfItsKeyPathRepeatsIncluded) {
    Open();
    // The swipe data is optional: without its folder the test runs on the main keyboard alone.
    std::vector<std::string> folders{zorvo::test::GeneratedDataDir()};
    if (zorvo::test::IsFolder(zorvo::test::GeneratedSwipeDataDir())) {
        folders.push_back(zorvo::test::GeneratedSwipeDataDir());
    }
    const char* const words[] = {"coffee", "balloon", "llama", "ooze"};  // each repeats a key
    for (const std::string& folder : folders) {
        std::ifstream in(folder + "/EnglishUS-LS-Latin1.qkb.le", std::ios::binary);
        keyboardImage.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ZVDbm::Keyboard& main = dbm->GetKeyboard(ZVDbm::kMainKeyboard);
        ASSERT_TRUE(main.LoadImage(keyboardImage.data(), keyboardImage.size())) << folder;
        // The repeat distance is worked out from the keys just loaded, so it has to be set again
        // after each LoadImage and before any path is measured.
        main.SetRepeatDistance(zorvo::KeyPathRepeatDistance(main));
        for (const char* word : words) {
            SCOPED_TRACE(folder + ": " + word);
            int length = 0;
            ASSERT_TRUE(zorvo::MeasureKeyPath(main, ByteString(word), &length));
            // Class 1 holds the key path's length and nothing shorter.
            uint16_t* bounds = list.fixture.sections[0].lengthBounds;
            // With a length of 500 the bounds become 499, 500, 600, 700 and so on, so class 1 fits
            // a length of exactly 500. A sum that leaves out the repeated key is shorter and would
            // fall into class 0.
            bounds[0] = uint16_t(length - 1);
            for (int k = 1; k < zorvo::qdb::kLengthClassCount; ++k) {
                bounds[k] = uint16_t(length + 100 * (k - 1));
            }
            // Binds the changed fixture again, so that the manager works with the new bounds.
            Bind(list.fixture);
            EXPECT_EQ(dbm->ComputeSuffixClass(ByteString(word), 0), 1);
            Str text(word);
            ASSERT_EQ(dbm->AddUserWord(text, false, 3, false, true), ZVDbm::kUserWordAdded);
            const unsigned i = IndexOf(word);
            ASSERT_NE(i, 0u);
            EXPECT_EQ(Entry(i).suffixClass, 1);
            // Both keyboards use the same four words. Left in place, a word would be answered as
            // already present in the second round and not measured again.
            dbm->DeleteUserWord(i, true);
        }
    }
    EXPECT_EQ(Invariants(), "");
}

TEST_F(UserWordsTest, DeletingAPlainWordUnlinksItAndClearsItsEditHistoryIds) {
    Open({{"thx", 2}, {"zed", 3}});
    const unsigned thx = IndexOf("thx");
    const unsigned zed = IndexOf("zed");
    const uint32_t ids[8] = {thx, zed, 77};
    const uint16_t seconds[8] = {};
    // Slots 0 and 1 hold user words, slot 2 a language-database word of the same number.
    dbm->AddEditHistoryEntry(3, ids, seconds, 0x03, 0, 0, 0, ByteString("thx"), ByteString("thx"),
                             0, 3);
    const uint32_t other[8] = {thx, thx};
    // Both slots hold the same number, but the mask 0x01 marks slot 0 alone. Slot 1 therefore
    // names a language-database word that happens to share the number.
    dbm->AddEditHistoryEntry(2, other, seconds, 0x01, 0, 0, 0, ByteString("thx"), ByteString("thx"),
                             0, 3);

    ASSERT_EQ(dbm->DeleteUserWord(thx, false), 1);
    EXPECT_EQ(Entry(thx).charset, kFreeCharset);
    // The freed entry heads the deleted list, and its 3 text bytes count as garbage until a
    // compaction reclaims them. The chain under t is empty again because "thx" was its one word.
    EXPECT_EQ(Udb().deletedHead, thx);
    EXPECT_EQ(Udb().garbageBytes, 3);
    EXPECT_EQ(Udb().hashHeads[uint8_t('t')], 0);
    EXPECT_EQ(dbm->FindWord(ByteString("thx"), nullptr, nullptr, false), ZVDbm::kWordNotFound);
    using namespace zorvo::eh;
    // The ring head leads to the entry added last, and its older link to the one before it, so
    // both are checked from newest to oldest.
    const uint8_t* newest = Udb().editHistory + Udb().ringHead;
    EXPECT_EQ(WordIdOf(newest, 0), 0u);
    EXPECT_EQ(WordIdOf(newest, 1), thx) << "a slot without its user-word bit keeps its id";
    const uint8_t* older = Udb().editHistory + zorvo::ReadU16(newest + kOlderLink);
    EXPECT_EQ(WordIdOf(older, 0), 0u);
    EXPECT_EQ(WordIdOf(older, 1), zed);
    EXPECT_EQ(WordIdOf(older, 2), 77u);
    EXPECT_EQ(Invariants(), "");

    ASSERT_EQ(FakeBridge::UserWordCounts().size(), 1u);
    EXPECT_FALSE(FakeBridge::UserWordCounts()[0].added);
    EXPECT_EQ(FakeBridge::InvalidatedUdbWords(), std::vector<unsigned>{thx});
    // Three indexes that name no used word: one just freed, 0, which stands for no entry, and
    // idxLimit, the first index past the entries.
    EXPECT_EQ(dbm->DeleteUserWord(thx, false), 0) << "already free";
    EXPECT_EQ(dbm->DeleteUserWord(0, false), 0);
    EXPECT_EQ(dbm->DeleteUserWord(Udb().idxLimit, false), 0);
}

TEST_F(UserWordsTest, AContactWordIsOnlyHiddenAndAddingItAgainShowsIt) {
    Open();
    ASSERT_EQ(Add(L"zed", 3, false, true), ZVDbm::kUserWordAdded);
    const unsigned zed = IndexOf("zed");
    // 0x43 is class 3 with the contact bit 0x40. Deleting sets 0x80 on top, which gives 0xC3, and
    // leaves the entry and its text in place.
    EXPECT_EQ(Entry(zed).flags, 0x43);
    ASSERT_EQ(dbm->DeleteUserWord(zed, false), 1);
    EXPECT_EQ(Entry(zed).flags, 0xC3) << "hidden, still in its chain";
    EXPECT_EQ(Udb().deletedHead, 0);
    int32_t id = 0;
    EXPECT_EQ(dbm->FindWord(ByteString("zed"), &id, nullptr, false), ZVDbm::kWordNotFound);
    // The search answers that the word is not found but still gives the entry's index, because the
    // hidden word remains in its chain.
    EXPECT_EQ(id, int32_t(zed));
    EXPECT_TRUE(FakeBridge::UserWordCounts().size() == 1u) << "only the addition";
    EXPECT_EQ(Invariants(), "");

    // Adding a hidden word as a contact must not bring it back; the answer is kUserWordNoRoom
    // although the database has room. Added as a plain word, it becomes visible, takes the new
    // class 4 and keeps its contact bit: 0x44.
    EXPECT_EQ(Add(L"zed", 4, false, true), ZVDbm::kUserWordNoRoom) << "not as a contact";
    EXPECT_EQ(Entry(zed).flags, 0xC3);
    EXPECT_EQ(Add(L"zed", 4), ZVDbm::kUserWordAdded);
    EXPECT_EQ(Entry(zed).flags, 0x44) << "visible, still a contact";
    EXPECT_EQ(IndexOf("zed"), zed);
    EXPECT_EQ(Add(L"zed", 4, false, true), ZVDbm::kUserWordPresent);
    // A visible plain word asked for as a contact gains the mark.
    ASSERT_EQ(Add(L"zip", 3), ZVDbm::kUserWordAdded);
    EXPECT_EQ(Add(L"zip", 3, false, true), ZVDbm::kUserWordPresent);
    EXPECT_EQ(Entry(IndexOf("zip")).flags, 0x43);
    EXPECT_EQ(Invariants(), "");
}

TEST_F(UserWordsTest, AFullStringAreaEvictsTheThreeLeastUsedPlainOrContactWords) {
    // The fillers have 5 uses, so the entries patched to fewer uses come first. Among those with
    // one use the lower serial goes first: 13 (serial 5), 12 (10), 15 (20). Entry 16 (30) would be
    // the fourth and stays.
    OpenFull([](UdbImage& udb) {
        Set(udb, 10, 0x23, 0, 1);   // gesture: never evicted
        Set(udb, 11, 0x83, 0, 1);   // hidden: never evicted
        Set(udb, 12, 0x03, 1, 10);  // evicted second
        Set(udb, 13, 0x43, 1, 5);   // a contact, evicted first: oldest of the least used
        Set(udb, 14, 0x03, 2, 1);   // used twice: stays
        Set(udb, 15, 0x03, 1, 20);  // evicted third
        Set(udb, 16, 0x03, 1, 30);  // the fourth: stays
    });
    ASSERT_FALSE(HasFatalFailure());
    const std::string kept14 = TextOf(14);
    // The 4-byte gap would hold the text but not a new 12-byte entry as well, so this addition has
    // to evict.
    ASSERT_EQ(Add(L"zyxw"), ZVDbm::kUserWordAdded);
    for (unsigned gone : {12u, 13u, 15u}) {
        SCOPED_TRACE(gone);
        // One of the three evicted entries holds the new word by now, so it is in use again under
        // another text.
        EXPECT_TRUE(Entry(gone).charset == kFreeCharset || TextOf(gone) == "zyxw");
    }
    for (unsigned stays : {10u, 11u, 14u, 16u}) {
        EXPECT_NE(Entry(stays).charset, kFreeCharset) << stays;
    }
    EXPECT_EQ(TextOf(14), kept14);
    EXPECT_EQ(IndexOf("zyxw"), 15u) << "the last one deleted is reused first";
    EXPECT_EQ(Udb().idxLimit, kFillers + 1) << "no new entry";
    // Zero garbage shows that the texts of the evicted words were reclaimed within the same
    // addition.
    EXPECT_EQ(Udb().garbageBytes, 0);
    EXPECT_EQ(FakeBridge::InvalidatedUdbWords(), (std::vector<unsigned>{13, 12, 15}));
    EXPECT_EQ(Invariants(), "");
}

TEST_F(UserWordsTest, WithoutAnyEvictableWordThereIsNoRoom) {
    OpenFull([](UdbImage& udb) {
        for (unsigned i = 1; i <= kFillers; ++i) {
            // Odd entries become gesture words and even ones hidden words, the two kinds that
            // eviction passes over.
            zorvo::udb::EntryAt(&udb, i)->flags = i % 2 ? 0x23 : 0x83;
        }
    });
    ASSERT_FALSE(HasFatalFailure());
    const unsigned top = Udb().stringTop;
    EXPECT_EQ(Add(L"zyxw"), ZVDbm::kUserWordNoRoom);
    // The failed addition must leave the texts, the entries and the reported counts as they were.
    EXPECT_EQ(Udb().stringTop, top);
    EXPECT_EQ(Udb().idxLimit, kFillers + 1);
    EXPECT_TRUE(FakeBridge::UserWordCounts().empty());
    // 0 is the index of no entry and stands for failure. Lengths of 1 and 33 lie just outside the
    // 2 to 32 bytes a stored word may have.
    EXPECT_EQ(dbm->AllocateUserWordEntry(1), 0u);
    EXPECT_EQ(dbm->AllocateUserWordEntry(33), 0u);
    EXPECT_EQ(Invariants(), "");
}

TEST_F(UserWordsTest, CompactionKeepsEveryTextAndReclaimsTheDeletedOnes) {
    Open();
    const std::vector<std::wstring> words = {L"alpha", L"bravo", L"charlie", L"delta",
                                             L"echo",  L"fox",   L"golf",    L"hotel"};
    for (const auto& w : words) {
        ASSERT_EQ(Add(w.c_str()), ZVDbm::kUserWordAdded);
    }
    // Deleted in an order that puts later texts (lower in the area) behind earlier ones.
    for (const char* gone : {"fox", "bravo", "hotel", "charlie"}) {
        ASSERT_EQ(dbm->DeleteUserWord(IndexOf(gone), true), 1);
        EXPECT_EQ(Invariants(), "") << gone;
    }
    // Keyed by index, because compaction moves the texts but must leave each word at its entry,
    // where chains and the edit history refer to it.
    std::map<unsigned, std::string> before;
    for (const char* kept : {"alpha", "delta", "echo", "golf"}) {
        before[IndexOf(kept)] = kept;
    }
    dbm->CompactUserStrings();
    EXPECT_EQ(Udb().garbageBytes, 0);
    EXPECT_EQ(Udb().deletedHead, 0);
    for (const auto& [i, text] : before) {
        EXPECT_EQ(TextOf(i), text);
    }
    unsigned reusable = 0;
    // Compaction moves the deleted entries to the reusable list, which is linked through nextIdx
    // and ends at 0.
    for (unsigned i = Udb().freeHead; i != 0; i = Entry(i).nextIdx) {
        ++reusable;
    }
    EXPECT_EQ(reusable, 4u);
    // The four kept texts, "alpha", "delta", "echo" and "golf", take 18 bytes and now lie together
    // at the end of the word area.
    EXPECT_EQ(Udb().stringTop, zorvo::udb::kWordAreaSize - (5 + 5 + 4 + 4));
    EXPECT_EQ(Invariants(), "");
    ASSERT_EQ(Add(L"india"), ZVDbm::kUserWordAdded);
    // Eight words use the indexes 1 to 8, so the limit stays at 9 when "india" takes a reclaimed
    // entry.
    EXPECT_EQ(Udb().idxLimit, 9u) << "a reclaimed entry is reused";
    EXPECT_EQ(Invariants(), "");
}

TEST_F(UserWordsTest, UseCountsAndSerialsHalveAtTheirLimits) {
    Open({{"thx", 2}, {"zed", 3}, {"ok ", 3}});
    const unsigned thx = IndexOf("thx");
    const unsigned zed = IndexOf("zed");
    const unsigned ok = IndexOf("ok ");
    {
        ZVUserDb::Locker udbLock(dbm->GetUserDb());
        // 253 is two steps below the limit: the first increment gives 254, and the second reaches
        // 255 and halves the counts of all three words.
        dbm->GetUserDb().WriteU8(&Entry(thx).useCount, 253);
        dbm->GetUserDb().WriteU8(&Entry(zed).useCount, 1);
        dbm->GetUserDb().WriteU8(&Entry(ok).useCount, 3);
        dbm->GetUserDb().WriteU16(&Udb().serialCounter, 10);
    }
    ZVWordBase word;
    word.kind = ZVWordBase::kKindUser;
    word.wordId = int32_t(thx);
    dbm->IncrementWordUseCount(&word);
    EXPECT_EQ(Entry(thx).useCount, 254);
    EXPECT_EQ(Entry(thx).serial, 10);
    EXPECT_EQ(Udb().serialCounter, 11);
    dbm->IncrementWordUseCount(&word);  // the 255th: every count halves
    EXPECT_EQ(Entry(thx).useCount, 127);
    EXPECT_EQ(Entry(zed).useCount, 1) << "one stays one";
    EXPECT_EQ(Entry(ok).useCount, 1);
    EXPECT_EQ(Entry(thx).serial, 10) << "still the newest serial";
    // "thx" already has serial 10, the one handed out last, so a second use in a row takes no new
    // serial.
    EXPECT_EQ(Udb().serialCounter, 11);

    {
        ZVUserDb::Locker udbLock(dbm->GetUserDb());
        // "ok " takes the serial 65519 and the counter reaches 65520, its limit. Everything is
        // halved, rounding down: the counter to 32760, "ok " to 32759 and "zed" to 20000, so the
        // order of use is kept.
        dbm->GetUserDb().WriteU16(&Udb().serialCounter, 65519);
        dbm->GetUserDb().WriteU16(&Entry(zed).serial, 40001);
    }
    word.wordId = int32_t(ok);
    dbm->IncrementWordUseCount(&word);
    EXPECT_EQ(Udb().serialCounter, 65520 / 2);
    EXPECT_EQ(Entry(ok).serial, 65519 / 2);
    EXPECT_EQ(Entry(zed).serial, 40001 / 2);

    // The word id still names "ok ", so its count would rise to 3 if the kind were ignored. The 2
    // is the 1 left by the halving plus the increment above.
    word.kind = ZVWordBase::kKindDictionary;
    dbm->IncrementWordUseCount(&word);
    EXPECT_EQ(Entry(ok).useCount, 2) << "only user words count";
    EXPECT_EQ(Invariants(), "");
}

TEST_F(UserWordsTest, TheConfiguredGestureWordsAreAddedOnce) {
    // The configured text is the word, the character 0x1B and its gesture, closed by two more
    // 0x1B. The closing pair is not stored, which leaves "ab", 0x1B and "x".
    Configure({{ZVDbm::kConfigGestureWords, Text(L"ab\x1Bx\x1B\x1B")}});
    Open();
    dbm->AddConfiguredUserWords();
    const unsigned i = IndexOf("ab\x1Bx");
    ASSERT_NE(i, 0u);
    EXPECT_EQ(Entry(i).flags, 0x23);
    EXPECT_EQ(UsedEntries(), 1u);
    dbm->AddConfiguredUserWords();
    EXPECT_EQ(UsedEntries(), 1u) << "the same text replaces the stored one";
    EXPECT_NE(IndexOf("ab\x1Bx"), 0u);
    EXPECT_EQ(Invariants(), "");
}

TEST_F(UserWordsTest, ListUserWordsGivesTheVisiblePlainAndContactWordsOfAPrefix) {
    // "thaw" is hidden by 0x80 and the word with 0x1B is a gesture, so neither is listed. "thud"
    // has class 0 and the contact bit and does appear.
    Open({{"thx", 2}, {"thaw", 2 | 0x80}, {"thud", 0x40}, {"th\x1Bz", 0x23}, {"ok ", 3}});
    const struct {
        const wchar_t* prefix;
        std::vector<std::string> texts;
    } rows[] = {
        {L"th", {"thud", "thx"}},
        {L"", {"ok ", "thud", "thx"}},
        {L"q", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(Utf8Of(Str(row.prefix)));
        Array<Str*> out;
        dbm->ListUserWords(Str(row.prefix), out);
        std::vector<std::string> texts;
        for (int i = 0; i < out.GetCount(); ++i) {
            texts.push_back(Utf8Of(*out[i]));
            // The list hands over strings that the caller has to delete.
            delete out[i];
        }
        // Sorted first, so the test does not depend on the order in which the chains are walked.
        EXPECT_EQ(Sorted(texts), row.texts);
    }
}

TEST_F(UserWordsTest, DeletingAllSparesTheGestureWordsAndAPurgeTheLittleUsedOnes) {
    // The hidden "ok " has to go as well: hiding protects a word from eviction but not from this
    // deletion, which spares the gesture word.
    Open({{"thx", 2}, {"zed", 0x42}, {"gg\x1Bz", 0x23}, {"ok ", 0x80 | 2}, {"stop", 0}});
    dbm->DeleteUnprotectedUserWords();
    EXPECT_NE(IndexOf("gg\x1Bz"), 0u);
    for (const char* gone : {"thx", "zed", "ok ", "stop"}) {
        EXPECT_EQ(IndexOf(gone), 0u) << gone;
    }
    EXPECT_EQ(FakeBridge::DynamicModelClears(), 1);
    EXPECT_EQ(Invariants(), "");
}

TEST_F(UserWordsTest, APurgeAfterAConversionDropsTheLittleUsedContactAndClassZeroWords) {
    Open({{"thx", 2}, {"zed", 0x42}, {"ok ", 3}, {"stop", 0}, {"hid", 0x80 | 2}});
    {
        ZVUserDb::Locker udbLock(dbm->GetUserDb());
        // Nine uses rule out a low count as the reason for a removal, so the contact and class 0
        // words must go for what they are. "thx" keeps its low count, and "ok " has nothing
        // against it and stays.
        for (const char* text : {"zed", "ok ", "stop", "hid"}) {
            dbm->GetUserDb().WriteU8(&Entry(IndexOf(text)).useCount, 9);
        }
    }
    dbm->PurgeConvertedUserWords();
    EXPECT_EQ(IndexOf("thx"), 0u) << "used at most once";
    EXPECT_EQ(IndexOf("zed"), 0u) << "a contact";
    EXPECT_EQ(IndexOf("stop"), 0u) << "class 0";
    EXPECT_NE(IndexOf("ok "), 0u);
    EXPECT_NE(IndexOf("hid"), 0u) << "hidden words stay";
    EXPECT_EQ(Invariants(), "");
}

TEST_F(UserWordsTest, AWriteWithoutTheDictionaryMutexIsReported) {
    Open();
    // Releases the mutex that Open took. The word is still added, and the missing mutex is
    // reported once for the whole call.
    lock.reset();
    EXPECT_EQ(Add(L"zorp"), ZVDbm::kUserWordAdded);
    const auto assertions = FakeBridge::Assertions();
    ASSERT_EQ(assertions.size(), 1u);
    EXPECT_EQ(assertions[0].expression, "dictionary mutex held by the caller");
}

}  // namespace
