// The edit-history ring and the records of committed words: placement, dropping the oldest,
// the user's later pick, and finding the record of a word in the text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbm/EditHistory.h"
#include "engine/dbm/DbmLanguageFixture.h"
#include "engine/dbm/UserDbFixture.h"
#include "engine/dbm/UserWordsFixture.h"
#include "runtime/Charset.h"
#include "support/Utf8.h"

namespace {

using namespace zorvo::eh;

// Works on an opened user database and checks the raw record bytes, so a change of the layout
// shows up here. Adding and finding are tied to later calls by the resolved record: an add or a
// successful find sets it, and calls that take no offset rely on it.
class EditHistoryTest : public UserWordsFixture {
protected:
    void SetUp() override {
        UserWordsFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so without
        // this check Open would run on a fixture that is not ready.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        Open();
    }
    // A record of one candidate whose committed word is the text, input the same letters.
    uint16_t Record(const std::string& committed, int pick = 0, int capacity = 0,
                    const std::string& input = "") {
        const uint32_t ids[kSlots] = {1};
        const uint16_t seconds[kSlots] = {};
        dbm->AddEditHistoryEntry(1, ids, seconds, 0, 0, 0, 0, ByteString(committed.c_str()),
                                 ByteString((input.empty() ? committed : input).c_str()), pick,
                                 capacity);
        // The offset is read back from the resolved record, which an add sets to the new record
        // and a refused add to kNoRecord.
        return dbm->GetResolvedRecord();
    }
    const uint8_t* At(uint16_t offset) { return Udb().editHistory + offset; }
    // The record offsets from the newest to the oldest.
    std::vector<uint16_t> Ring() {
        std::vector<uint16_t> out;
        ZVEditHistoryIterator walk(&Udb(), Udb().editHistory + Udb().ringHead);
        while (walk.HasNext()) {
            out.push_back(uint16_t(walk.Next() - Udb().editHistory));
        }
        return out;
    }
    std::string Committed(uint16_t offset) {
        return std::string(reinterpret_cast<const char*>(At(offset) + kCommittedText),
                           At(offset)[kCommittedLength]);
    }
};

// Offset 0 is a real record, so a result has to be compared with kNoRecord, not with zero. A lone
// record links to itself in both directions, which makes the ring circular from the start.
TEST_F(EditHistoryTest, TheFirstRecordLandsAtOffsetZeroAsNewestAndOldest) {
    EXPECT_EQ(Record("hello", 1, 7, "hrllo"), 0);
    EXPECT_EQ(Udb().ringHead, 0);
    EXPECT_EQ(zorvo::ReadU16(At(0) + kOlderLink), 0);
    EXPECT_EQ(zorvo::ReadU16(At(0) + kNewerLink), 0);
    EXPECT_EQ(Committed(0), "hello");
    EXPECT_EQ(At(0)[kCommittedCapacity], 7);
    EXPECT_EQ(At(0)[kCharset], CurrentCharset);
    EXPECT_EQ(LanguageSlotOf(At(0), 0), dbm->GetUdbLanguageIndex());
    ByteString input;
    dbm->GetRecordText(0, input);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(input.GetData())), "hrllo");
    EXPECT_TRUE(dbm->IsRecordActive(0));
    // The next one follows it: 7 + 5 + 62 rounded up is 76.
    EXPECT_EQ(Record("world"), 76);
    EXPECT_EQ(Ring(), (std::vector<uint16_t>{76, 0}));
    EXPECT_EQ(Invariants(), "");
}

TEST_F(EditHistoryTest, ARecordThatDoesNotFitWrapsToZeroDroppingOnlyTheOldestInItsWay) {
    // Records of 32 + 30 + 62 = 124 bytes: 528 of them reach 65,472, and the next would end
    // past the ring.
    const std::string word(30, 'w');
    const uint32_t size = ZVEditHist::RecordSize(32, 30);
    ASSERT_EQ(size, 124u);
    const unsigned fit = kRingSize / size;
    for (unsigned k = 0; k < fit; ++k) {
        ASSERT_EQ(Record(word, 0, 32), uint16_t(k * size)) << k;
    }
    ASSERT_EQ(Ring().size(), fit);
    EXPECT_EQ(Record(word, 0, 32), 0) << "wrapped";
    // The ring had room before the oldest only once the records at 0 and 124 went.
    const std::vector<uint16_t> ring = Ring();
    // One more record than fit was added and two were dropped: 529 - 2 = 527. Dropping the one at
    // 0 frees just 124 bytes, so the new record would end exactly where the next begins, and that
    // one has to go too.
    EXPECT_EQ(ring.size(), fit - 1);
    EXPECT_EQ(ring.front(), 0);
    EXPECT_EQ(ring.back(), 2 * size) << "the oldest left";
    EXPECT_EQ(Invariants(), "");
    // The next one follows the new newest; nothing more is dropped than it needs.
    EXPECT_EQ(Record(word, 0, 32), size);
    EXPECT_EQ(Ring().back(), 3 * size);
    EXPECT_EQ(Invariants(), "");
}

TEST_F(EditHistoryTest, ARecordWithoutAPickSlotKeepsNoInput) {
    const uint16_t r = Record("word", kNoPick, 4, "wprd");
    ASSERT_NE(r, kNoRecord);
    EXPECT_FALSE(dbm->IsRecordActive(r));
    EXPECT_EQ(At(r)[kInputState], kInputNotStored);
    EXPECT_EQ(At(r)[kInputLength], 4);
    // The old content shows that the output is emptied and not merely left alone.
    ByteString input("stale");
    dbm->GetRecordText(r, input);
    EXPECT_EQ(input.GetLength(), 0);
    EXPECT_FALSE(dbm->IsRecordActive(kNoRecord));
    dbm->GetRecordText(kNoRecord, input);
    EXPECT_EQ(input.GetLength(), 0);
}

TEST_F(EditHistoryTest, NoRecordWithoutACandidateALanguageSlotOrACommittedWord) {
    const uint32_t ids[kSlots] = {1};
    const uint16_t seconds[kSlots] = {};
    const struct {
        const char* name;
        int count;
        uint8_t slot;
        const char* committed;
    } rows[] = {
        {"no candidate", 0, 0, "word"},
        {"no language slot", 1, ZVDbm::kNoUdbSlot, "word"},
        {"an empty committed word", 1, 0, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A good record comes first: the resolved record is then valid, so kNoRecord after the
        // refused add shows that it was reset, and the head must still be this record.
        Record("kept");
        dbm->SetUdbLanguageIndex(row.slot);
        dbm->AddEditHistoryEntry(row.count, ids, seconds, 0, 0, 0, 0, ByteString(row.committed),
                                 ByteString("x"), 0, 4);
        EXPECT_EQ(dbm->GetResolvedRecord(), kNoRecord);
        EXPECT_EQ(Committed(Udb().ringHead), "kept");
        // The slot is put back, or the next row's good record would be refused as well.
        dbm->SetUdbLanguageIndex(0);
    }
    EXPECT_EQ(Invariants(), "");
}

TEST_F(EditHistoryTest, APickMovesTheSlotToTheFront) {
    const uint32_t ids[kSlots] = {0x0A0001, 0x0B0002, 0x0C0003, 0x0D0004, 0x0E0005};
    const uint16_t seconds[kSlots] = {11, 12, 13, 14, 15};
    // Slots a b c d e; d (slot 3) is a user word with both flag bits.
    dbm->AddEditHistoryEntry(5, ids, seconds, 0x08, 0x09, 0x18, 0x0123, ByteString("aaa"),
                             ByteString("aaa"), 0, 8);
    const uint16_t r = dbm->GetResolvedRecord();
    ZVWordBase longer;
    longer.letters.Assign("ninechars");
    dbm->UpdateWordRecord(3, longer);
    EXPECT_EQ(Committed(r), "aaa") << "longer than the room: nothing changes";
    // Nine letters exceed the capacity of 8. The top bit of the value, which marks a pick, is
    // still clear, and slot 3 is still d for the second call.
    EXPECT_EQ(zorvo::ReadU16(At(r) + kValue), 0x0123);

    ZVWordBase word;
    word.letters.Assign("ddd");
    dbm->UpdateWordRecord(3, word);
    // Slot 3 goes to the front, slots 0 to 2 move back by one and slot 4 stays. The second ids
    // must move in step with the word ids, or a candidate would carry another one's.
    const uint32_t expected[] = {0x0D0004, 0x0A0001, 0x0B0002, 0x0C0003, 0x0E0005};
    const uint16_t expectedSeconds[] = {14, 11, 12, 13, 15};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(WordIdOf(At(r), k), expected[k]) << k;
        EXPECT_EQ(zorvo::ReadU16(At(r) + kSecondIds + 2 * k), expectedSeconds[k]) << k;
    }
    EXPECT_EQ(zorvo::ReadU16(At(r) + kValue), 0x8123);
    // The bit fields are indexed by slot, so they are reordered with the ids: 0x08 becomes 0x01.
    EXPECT_EQ(At(r)[kUserWordBits], 0x01);
    EXPECT_EQ(At(r)[kFlagBitsA], 0x03) << "bit 3 to bit 0, bit 0 up to bit 1";
    EXPECT_EQ(At(r)[kFlagBitsB], 0x11) << "bit 4 stays";
    EXPECT_EQ(Committed(r), "ddd");
}

TEST_F(EditHistoryTest, FindRecordWordFindsTheRecordOverAPosition) {
    const uint16_t i = Record("I");
    const uint16_t am = Record("am");
    const uint16_t here = Record("here");
    const struct {
        const char* name;
        std::wstring text;
        int pos;
        bool lastOnly;
        uint16_t record;
        int start;
        int end;
    } rows[] = {
        {"am in the text", L"Iamhere", 2, false, am, 1, 2},
        {"here in the text", L"Iamhere", 5, false, here, 3, 6},
        {"any case", L"iAMHERE", 0, false, i, 0, 0},
        {"the text ends otherwise", L"Iamthere!", 2, false, kNoRecord, 0, 0},
        {"last only: one record's word", L"here", 1, true, here, 0, 3},
        {"last only: more than one word", L"amhere", 3, true, kNoRecord, 0, 0},
        {"a text of 300 characters", std::wstring(293, L'x') + L"Iamhere", 295, false, am, 294,
         295},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        int start = -1;
        int end = -1;
        EXPECT_EQ(dbm->FindRecordWord(Str(row.text.c_str()), row.pos, &start, &end, row.lastOnly),
                  row.record);
        if (row.record != kNoRecord) {
            EXPECT_EQ(start, row.start);
            EXPECT_EQ(end, row.end);
            // A find also makes its record the resolved one, for calls such as
            // SwitchToRecordLanguage that take no offset.
            EXPECT_EQ(dbm->GetResolvedRecord(), row.record);
        }
    }
    EXPECT_EQ(dbm->FindRecordWord(Str(), 0, nullptr, nullptr, false), kNoRecord);
}

TEST_F(EditHistoryTest, ALanguageSlotThatARecordNamesIsNotReused) {
    ASSERT_EQ(dbm->GetUdbLanguageIndex(), 0);
    Record("hello");
    // The pick only names a slot and reserves nothing: Language1 still gets slot 1 below.
    EXPECT_EQ(dbm->PickUdbLanguageSlot(), 1);
    EXPECT_EQ(Utf8Of(dbm->GetRecordLanguageName(dbm->GetResolvedRecord())), "EnglishUS");
    EXPECT_TRUE(dbm->GetRecordLanguageName(kNoRecord).IsEmpty());
    // Fill the other 15 slots with long names until a new one must replace a slot: slot 0,
    // named by the record, keeps its name.
    for (int k = 1; k < 16; ++k) {
        ASSERT_EQ(dbm->InternUdbLanguage(Str((L"Language" + std::to_wstring(k)).c_str())), k);
    }
    // All 16 slots are taken. Slot 1 is the first that no record names, so Language1 gives way to
    // the new name.
    EXPECT_EQ(dbm->InternUdbLanguage(Str(L"Another")), 1);
    EXPECT_EQ(Utf8Of(dbm->GetUdbLanguageName(0)), "EnglishUS");
}

// A record's words are fetched in the language they were typed in, and the language before
// comes back.
class EditHistoryLanguageTest : public DbmLanguageFixture {};

TEST_F(EditHistoryLanguageTest, ARecordIsResolvedInItsOwnLanguage) {
    WriteLanguage("English");
    WriteLanguage("German");
    ZVDbm& dbm = Start("English,German");
    dbm.OpenUserDatabase();
    ASSERT_NE(dbm.GetUdbImage(), nullptr);
    ASSERT_EQ(W(dbm.GetLanguageName()), L"English");
    ASSERT_EQ(dbm.SetLanguage(Str(L"German"), true), ZVDbm::kLanguageSwitched);
    const uint32_t ids[kSlots] = {1};
    const uint16_t seconds[kSlots] = {};
    {
        ZVMutexLocker lock(dbm.GetMutex());
        dbm.AddEditHistoryEntry(1, ids, seconds, 0, 0, 0, 0, ByteString("ab"), ByteString("ab"), 0,
                                2);
    }
    const uint16_t record = dbm.GetResolvedRecord();
    ASSERT_NE(record, kNoRecord);
    // The current language must differ from the record's, or the switch there and back would not
    // show.
    ASSERT_EQ(dbm.SetLanguage(Str(L"English"), true), ZVDbm::kLanguageSwitched);
    EXPECT_EQ(W(dbm.GetRecordLanguageName(record)), L"German");

    // No keyboard is loaded, so no word can be fetched; the language still goes and comes back.
    EXPECT_EQ(dbm.ResolveEditHistoryLanguage(record, 0, 0), 0);
    EXPECT_EQ(W(dbm.GetLanguageName()), L"English");
    EXPECT_EQ(dbm.GetResolvedRecord(), record);
    // The switch remembers the language it leaves and the restore returns to it, so the two calls
    // belong together in this order.
    EXPECT_TRUE(dbm.SwitchToRecordLanguage());
    EXPECT_EQ(W(dbm.GetLanguageName()), L"German");
    EXPECT_TRUE(dbm.RestoreSavedLanguage());
    EXPECT_EQ(W(dbm.GetLanguageName()), L"English");
    EXPECT_EQ(dbm.ResolveEditHistoryLanguage(kNoRecord, 0, 0), 0);

    // A new record is the current one: its own language, not the one resolved before.
    {
        ZVMutexLocker lock(dbm.GetMutex());
        dbm.AddEditHistoryEntry(1, ids, seconds, 0, 0, 0, 0, ByteString("cd"), ByteString("cd"), 0,
                                2);
    }
    // Had the German record still been the resolved one, this would switch to German.
    EXPECT_TRUE(dbm.SwitchToRecordLanguage());
    EXPECT_EQ(W(dbm.GetLanguageName()), L"English");
}

// Without a resolved record both calls succeed and leave the language as it is, so a caller can
// pair them without checking first.
TEST_F(EditHistoryLanguageTest, WithoutARecordTheLanguageStays) {
    WriteLanguage("English");
    ZVDbm& dbm = Start("English");
    ASSERT_EQ(dbm.SetLanguage(Str(L"English"), true), ZVDbm::kLanguageSwitched);
    ASSERT_EQ(dbm.GetResolvedRecord(), kNoRecord);
    EXPECT_TRUE(dbm.SwitchToRecordLanguage());
    EXPECT_EQ(W(dbm.GetLanguageName()), L"English");
    EXPECT_TRUE(dbm.IsLanguageDatabaseBound());
    EXPECT_TRUE(dbm.RestoreSavedLanguage());
    EXPECT_EQ(W(dbm.GetLanguageName()), L"English");
}

// The ring as the opening reads it: a file whose ring the walks could not follow is kept aside.
class EditHistoryFileTest : public UserDbFixture {};

TEST_F(EditHistoryFileTest, ARingTheWalksCannotFollowIsKeptAside) {
    // Both are byte offsets in the file image, of the ring and of its head. The links and the head
    // hold offsets within the ring: record 64 lies at 332 + 64 = 396 in the file.
    constexpr size_t kRing = 332;
    constexpr size_t kHead = 65976;
    const struct {
        const char* name;
        void (*make)(std::string&);
        bool kept;
    } rows[] = {
        {"a new ring", [](std::string&) {}, true},
        {"two records",
         [](std::string& b) {
             // Each record is the other's older and newer neighbour, with the head at 64. With no
             // capacity and no input a record takes 62 bytes, rounded up to 64, so the second
             // starts right after the first.
             b[kRing + 0 + kCommittedLength] = 1;
             PutU16(b, kRing + kOlderLink, 64);
             PutU16(b, kRing + kNewerLink, 64);
             b[kRing + 64 + kCommittedLength] = 1;
             PutU16(b, kRing + 64 + kOlderLink, 0);
             PutU16(b, kRing + 64 + kNewerLink, 0);
             PutU16(b, kHead, 64);
         },
         true},
        {"an unaligned head", [](std::string& b) { PutU16(b, kHead, 2); }, false},
        {"an empty newest record not at 0", [](std::string& b) { PutU16(b, kHead, 64); }, false},
        {"links that disagree",
         [](std::string& b) {
             // The older link of record 0 leads to 64, but 64 names 4 as its newer neighbour, not
             // 0.
             b[kRing + 0 + kCommittedLength] = 1;
             PutU16(b, kRing + kOlderLink, 64);
             b[kRing + 64 + kCommittedLength] = 1;
             PutU16(b, kRing + 64 + kOlderLink, 0);
             PutU16(b, kRing + 64 + kNewerLink, 4);
         },
         false},
        {"a record past the ring",
         [](std::string& b) {
             // The links are consistent, the record pointing at itself; only the size is wrong: 40
             // + 62 rounded up is 104, so it would end at 65,576.
             b[kRing + 65472 + kCommittedLength] = 1;
             b[kRing + 65472 + kCommittedCapacity] = 40;
             PutU16(b, kRing + 65472 + kOlderLink, 65472);
             PutU16(b, kRing + 65472 + kNewerLink, 65472);
             PutU16(b, kHead, 65472);
         },
         false},
        {"a loop that misses the newest",
         [](std::string& b) {
             // From the head at 0 the walk reaches 64, whose links both point to itself. It would
             // circle there without coming back to 0, so a walk that stops on meeting the newest
             // record again would not end.
             b[kRing + 0 + kCommittedLength] = 1;
             PutU16(b, kRing + kOlderLink, 64);
             b[kRing + 64 + kCommittedLength] = 1;
             PutU16(b, kRing + 64 + kOlderLink, 64);
             PutU16(b, kRing + 64 + kNewerLink, 64);
         },
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string bytes = CurrentImage();
        row.make(bytes);
        // The lane checksum is recomputed after the edit, so that the ring alone decides whether
        // the file is accepted.
        WriteUserFile("UserData.udb", WithLanes(bytes));
        EXPECT_EQ(Open(),
                  row.kept ? zorvo::UdbOpenResult::kOpened : zorvo::UdbOpenResult::kCreated);
        udb.Close();
    }
}

}  // namespace
