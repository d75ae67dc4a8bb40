/*
 * These tests put a database file in place as raw bytes and compare what comes back: the open
 * result, the image in memory, the bytes on disk, the kept-aside copies and the log. The layout
 * tests pass each image to CheckFile for a verdict first, then let Open act on the refused ones.
 * The later tests change fields under a Locker and follow them through Commit, Close and a second
 * Open. One udb object serves a whole test, so the table loops close it before they empty the
 * folder.
 */
#include "dbm/UserDb.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <vector>

#include "engine/dbm/UserDbFixture.h"
#include "support/TempDir.h"
#include "support/WordListDatabase.h"

namespace {

class UserDbTest : public UserDbFixture {
protected:
    // The kept-aside copies of the database, by name.
    static std::vector<std::string> AsideFiles() {
        // The folder is listed in no defined order, so a caller that expects several names must
        // accept them in any order.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(FakeBridge::UserDir())) {
            std::string name = entry.path().filename().string();
            // rfind with start position 0 can match at the beginning alone, which makes this a
            // prefix test.
            if (name.rfind("UserData.udb.bad-", 0) == 0) {
                names.push_back(name);
            }
        }
        return names;
    }

    static void ClearUserFolder() {
        for (const auto& entry : std::filesystem::directory_iterator(FakeBridge::UserDir())) {
            std::filesystem::remove_all(entry.path());
        }
    }

    // Writes the udb image field at offset through the database and commits.
    void WriteAndCommit(size_t offset, uint16_t value) {
        {
            ZVUserDb::Locker lock(udb);
            // The cast makes offset count bytes instead of whole images. Image and file share
            // their offsets, so a value written at 8 is read back at 8.
            udb.WriteU16(reinterpret_cast<uint8_t*>(udb.GetImage()) + offset, value);
        }
        ASSERT_TRUE(udb.Commit());
    }
};

TEST_F(UserDbTest, MissingFileIsCreatedWithTheInitialContent) {
    EXPECT_EQ(Open(), zorvo::UdbOpenResult::kCreated);
    ASSERT_NE(udb.GetImage(), nullptr);

    std::string bytes = ReadUdb();
    ASSERT_EQ(bytes.size(), kSize);
    // Compares the whole file, checksum lanes included. The comparison sits inside EXPECT_TRUE so
    // that a mismatch does not print two strings of 132,340 bytes.
    EXPECT_TRUE(bytes == CurrentImage());
    EXPECT_EQ(U16At(bytes, 66008), 0x0024u) << "help tips 2 and 5 pending";
    EXPECT_EQ(FileMode(UdbPath()), 0600u);
    EXPECT_TRUE(AsideFiles().empty());
}

struct UnusableCase {
    const char* label;
    std::string bytes;
};

// Builds a full-size file of 0x5A bytes, except for the word 1 at offset 4 and the version at
// offset 6, low byte first: 0x3F becomes 3F 00. Other 16-bit fields read as 0x5A5A, which is
// 23130, and the checksum lanes are filler too.
std::string WithVersion(uint16_t version) {
    std::string bytes(132340, '\x5A');
    bytes[4] = 1;
    bytes[5] = 0;
    bytes[6] = static_cast<char>(version & 0xFF);
    bytes[7] = static_cast<char>(version >> 8);
    return bytes;
}

TEST_F(UserDbTest, UnusableFileIsKeptAsideAndANewOneCreated) {
    // Clearing the low byte at offset 4 leaves bytes 4 to 7 zero while the rest stays 0x5A, so the
    // file has no version and yet is not blank.
    std::string zeroVersionWord = WithVersion(0);
    zeroVersionWord[4] = 0;
    const UnusableCase cases[] = {
        {"current version, one byte short", CurrentImage(132339)},
        {"unknown version 64", WithVersion(64)},
        {"older version 0x3F, its count past the last entry", WithVersion(0x3F)},
        {"zero version word over content", zeroVersionWord},
        {"three bytes", "abc"},
    };
    for (const UnusableCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Close commits pending changes and drops the image, so it has to come before the folder
        // is emptied and the next file is written.
        udb.Close();
        ClearUserFolder();
        TempDir::WriteAt(UdbPath(), c.bytes);
        // Starts from a mode wider than 0600, so that the check on the copy below proves that the
        // mode was narrowed.
        std::filesystem::permissions(UdbPath(), std::filesystem::perms(0644));

        EXPECT_EQ(Open(), zorvo::UdbOpenResult::kCreated);
        EXPECT_NE(udb.GetImage(), nullptr);
        EXPECT_TRUE(ReadUdb() == CurrentImage());

        std::vector<std::string> aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        std::string asidePath = FakeBridge::UserDir() + aside[0];
        EXPECT_TRUE(ReadFile(asidePath) == c.bytes) << "kept byte for byte";
        EXPECT_EQ(FileMode(asidePath), 0600u);
        EXPECT_TRUE(FakeBridge::LogContains(aside[0]));
    }
}

// One branch per version word: the current version is bound, the four older ones go to their
// conversion, every other content is kept aside with the offset of its fault (the version
// field, or the size of a file too short), and a file of zero bytes only made new.
TEST_F(UserDbTest, EveryVersionHasItsBranch) {
    using zorvo::udb::Content;
    std::string zeroVersionWord = WithVersion(0);
    zeroVersionWord[4] = 0;
    // A null what means that no refusal is expected; offset is then not compared. Seven zero bytes
    // are blank although "abc" is refused as too short, so zero content counts before length. A
    // refusal for length carries the actual size as its offset, 132339 or 3.
    const struct {
        const char* label;
        std::string bytes;
        Content content;
        const char* what;
        uint32_t offset;
    } rows[] = {
        {"current", CurrentImage(), Content::kCurrent, nullptr, 0},
        {"current, longer", CurrentImage(kSize + 4), Content::kCurrent, nullptr, 0},
        {"current, one byte short", CurrentImage(kSize - 1), Content::kKeepAside,
         "shorter than a user database", kSize - 1},
        {"three bytes", "abc", Content::kKeepAside, "shorter than a user database", 3},
        {"seven zero bytes", std::string(7, '\0'), Content::kBlank, nullptr, 0},
        {"zero bytes only", std::string(kSize, '\0'), Content::kBlank, nullptr, 0},
        {"older version 0x39", WithVersion(0x39), Content::kOlder, nullptr, 0},
        {"older version 0x3C", WithVersion(0x3C), Content::kOlder, nullptr, 0},
        {"older version 0x3E", WithVersion(0x3E), Content::kOlder, nullptr, 0},
        {"older version 0x3F", WithVersion(0x3F), Content::kOlder, nullptr, 0},
        {"unknown version 64", WithVersion(64), Content::kKeepAside, "unknown format version", 6},
        {"zero version word over content", zeroVersionWord, Content::kKeepAside,
         "unknown format version", 6},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // CheckFile gets the bytes alone, without a file or an open database. It reports an older
        // version without judging its layout: the 0x3C row passes here, and the same bytes are
        // refused at the end of this test.
        const zorvo::udb::Verdict verdict = zorvo::udb::CheckFile(
            zorvo::ByteView(reinterpret_cast<const uint8_t*>(row.bytes.data()), row.bytes.size()));
        EXPECT_EQ(verdict.content, row.content);
        if (row.what == nullptr) {
            EXPECT_FALSE(verdict.refusal);
            continue;
        }
        ASSERT_TRUE(verdict.refusal);
        EXPECT_STREQ(verdict.refusal.what, row.what);
        EXPECT_EQ(verdict.refusal.offset, row.offset);
    }

    // An older version whose own layout does not hold is refused by its conversion.
    TempDir::WriteAt(UdbPath(), WithVersion(0x3C));
    // The filler puts 23130 at offset 8, where the conversion reads the old word count. Open
    // treats the failed conversion like any unusable file and creates a new database.
    EXPECT_EQ(Open(), zorvo::UdbOpenResult::kCreated);
    EXPECT_TRUE(FakeBridge::LogContains(
        "UserData.udb refused: an old word count past the last word entry at offset 8"))
        << FakeBridge::LogText();
}

// The language-name table is changed in place by moving names: only the shape that interning
// leaves is bound, any other is kept aside with the slot or name byte at fault.
TEST_F(UserDbTest, LanguageNameTableIsCheckedUpFront) {
    // The slots, the used length and the names from offset 1 on.
    auto withTable = [](std::vector<uint8_t> slots, uint8_t used, const std::string& names) {
        // Fewer than 16 slots leave the others at zero, which marks them free. The slots fill
        // 66536 to 66551 and the used length is at 66552. Name offsets count from 66552, so offset
        // 1 is byte 66553.
        std::string bytes = CurrentImage();
        std::copy(slots.begin(), slots.end(), bytes.begin() + 66536);
        bytes[66552] = static_cast<char>(used);
        std::copy(names.begin(), names.end(), bytes.begin() + 66553);
        return WithLanes(bytes);
    };
    using zorvo::udb::Content;
    // Names follow each other without gaps: "French" and its zero byte take offsets 1 to 7 and
    // "German" 8 to 14, so the slots are 1 and 8 and the used length is 15. The refused rows break
    // this with a first slot of 255 instead of 1, a name that does not end within 4 bytes, and a
    // third slot filled behind a zero second one, at 66536 + 2.
    const struct {
        const char* label;
        std::string bytes;
        Content content;
        const char* what;
        uint32_t offset;
    } rows[] = {
        {"no names", CurrentImage(), Content::kCurrent, nullptr, 0},
        {"no names, one byte used", withTable({}, 1, ""), Content::kCurrent, nullptr, 0},
        {"two names", withTable({1, 8}, 15, std::string("French\0German\0", 14)), Content::kCurrent,
         nullptr, 0},
        {"every slot names the last byte", withTable(std::vector<uint8_t>(16, 255), 10, ""),
         Content::kKeepAside, "a language slot does not name the byte after the previous name",
         66536},
        {"a name past the used length", withTable({1}, 4, "French"), Content::kKeepAside,
         "a language name runs past the used length", 66553},
        {"a slot after a free one", withTable({1, 0, 8}, 8, std::string("French\0", 7)),
         Content::kKeepAside, "a language slot follows a free one", 66538},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const zorvo::udb::Verdict verdict = zorvo::udb::CheckFile(
            zorvo::ByteView(reinterpret_cast<const uint8_t*>(row.bytes.data()), row.bytes.size()));
        EXPECT_EQ(verdict.content, row.content);
        if (row.what == nullptr) {
            EXPECT_FALSE(verdict.refusal);
            continue;
        }
        ASSERT_TRUE(verdict.refusal);
        EXPECT_STREQ(verdict.refusal.what, row.what);
        EXPECT_EQ(verdict.refusal.offset, row.offset);

        udb.Close();
        ClearUserFolder();
        TempDir::WriteAt(UdbPath(), row.bytes);
        EXPECT_EQ(Open(), zorvo::UdbOpenResult::kCreated);
        EXPECT_TRUE(ReadUdb() == CurrentImage());
        const std::vector<std::string> aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(ReadFile(FakeBridge::UserDir() + aside[0]) == row.bytes);
    }
}

// The word walks follow the entries, texts and chains without further checks: a file whose
// indexes, texts or links leave the word area, or whose chains loop, is kept aside.
TEST_F(UserDbTest, WordEntriesAndChainsAreCheckedUpFront) {
    // "the" (1) and "thx" (2) chained under t, entry 3 free.
    auto withEntries = [](void (*edit)(UdbImage&)) {
        std::string bytes = BuildUserDatabase({{"the", 2, 1}, {"thx", 2, 1}, {"gone", 1, 1, 255}});
        UdbImage& image = *reinterpret_cast<UdbImage*>(bytes.data());
        // Clears the link of the free entry and the chain head under g, so that the unedited image
        // is sound and the edit is the one fault in a refused row.
        zorvo::udb::EntryAt(&image, 3)->nextIdx = 0;
        image.hashHeads['g'] = 0;
        edit(image);
        return WithLanes(bytes);
    };
    // Entry i starts at 66808 + 12 * i, with its link at +0, its text offset at +2 and its length
    // at +4. The text offset of entry 1 is therefore at 66822.
    constexpr uint32_t kEntries = 66808;
    using zorvo::udb::Content;
    using zorvo::udb::EntryAt;
    // The word area ends at 65532, which is 5461 entries of 12 bytes, so an idxLimit of 5462 is
    // one too many. With idxLimit 4 the entries end at 48, and a stringTop of 40 lies among them.
    // A 3-byte text at 65530 would end at 65533. The head of chain q is at 66024 + 2 * 113 =
    // 66250. A loop is reported at the entry met again: 1, 2, 1 gives entry 1.
    const struct {
        const char* label;
        std::string bytes;
        const char* what;
        uint32_t offset;
    } rows[] = {
        {"sound", withEntries([](UdbImage&) {}), nullptr, 0},
        {"a free entry's fields are not read",
         withEntries([](UdbImage& u) { EntryAt(&u, 3)->textOffset = 0; }), nullptr, 0},
        {"idxLimit past the last entry", withEntries([](UdbImage& u) { u.idxLimit = 5462; }),
         "idxLimit past the last word entry", 8},
        {"stringTop past the word area", withEntries([](UdbImage& u) { u.stringTop = 0xFFFD; }),
         "stringTop outside the word area", 10},
        {"stringTop among the entries", withEntries([](UdbImage& u) { u.stringTop = 40; }),
         "stringTop outside the word area", 10},
        {"a text below stringTop",
         withEntries([](UdbImage& u) { EntryAt(&u, 1)->textOffset = uint16_t(u.stringTop - 1); }),
         "a word's text outside the string area", kEntries + 12 + 2},
        {"a text past the end",
         withEntries([](UdbImage& u) { EntryAt(&u, 2)->textOffset = 65530; }),
         "a word's text outside the string area", kEntries + 24 + 2},
        {"a text of 33 bytes", withEntries([](UdbImage& u) { EntryAt(&u, 1)->charCount = 33; }),
         "a word longer than 32 bytes", kEntries + 12 + 4},
        // A used entry of 0 bytes can be neither listed nor deleted.
        {"a text of 0 bytes", withEntries([](UdbImage& u) { EntryAt(&u, 1)->charCount = 0; }),
         "a word shorter than 2 bytes", kEntries + 12 + 4},
        {"a text of 1 byte", withEntries([](UdbImage& u) { EntryAt(&u, 2)->charCount = 1; }),
         "a word shorter than 2 bytes", kEntries + 24 + 4},
        {"a free entry of 0 bytes is not read",
         withEntries([](UdbImage& u) { EntryAt(&u, 3)->charCount = 0; }), nullptr, 0},
        {"a chain head past idxLimit", withEntries([](UdbImage& u) { u.hashHeads['q'] = 4; }),
         "a chain link at or past idxLimit", 66024 + 2 * 'q'},
        {"a link past idxLimit", withEntries([](UdbImage& u) { EntryAt(&u, 2)->nextIdx = 7; }),
         "a chain link at or past idxLimit", kEntries + 24},
        {"a chain that loops", withEntries([](UdbImage& u) { EntryAt(&u, 2)->nextIdx = 1; }),
         "a chain that comes back on itself", kEntries + 12},
        {"the deleted list past idxLimit", withEntries([](UdbImage& u) { u.deletedHead = 9; }),
         "a chain link at or past idxLimit", 65956},
        {"the reusable list loops", withEntries([](UdbImage& u) {
             // Entry 3 links to itself, the shortest loop. Its text fields are not read while it
             // is free, but its link is followed because the reusable list leads to it.
             u.freeHead = 3;
             EntryAt(&u, 3)->nextIdx = 3;
         }),
         "a chain that comes back on itself", kEntries + 36},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const zorvo::udb::Verdict verdict = zorvo::udb::CheckFile(
            zorvo::ByteView(reinterpret_cast<const uint8_t*>(row.bytes.data()), row.bytes.size()));
        if (row.what == nullptr) {
            EXPECT_EQ(verdict.content, Content::kCurrent);
            EXPECT_FALSE(verdict.refusal);
            continue;
        }
        EXPECT_EQ(verdict.content, Content::kKeepAside);
        ASSERT_TRUE(verdict.refusal);
        EXPECT_STREQ(verdict.refusal.what, row.what);
        EXPECT_EQ(verdict.refusal.offset, row.offset);

        udb.Close();
        ClearUserFolder();
        TempDir::WriteAt(UdbPath(), row.bytes);
        EXPECT_EQ(Open(), zorvo::UdbOpenResult::kCreated);
        EXPECT_TRUE(ReadUdb() == CurrentImage());
        const std::vector<std::string> aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(ReadFile(FakeBridge::UserDir() + aside[0]) == row.bytes);
        EXPECT_TRUE(FakeBridge::LogContains(row.what)) << FakeBridge::LogText();
    }
}

TEST_F(UserDbTest, EarlierKeptAsideFilesAreNeverReplaced) {
    const std::string first = WithVersion(64);
    const std::string second = WithVersion(63);
    TempDir::WriteAt(UdbPath(), first);
    EXPECT_EQ(Open(), zorvo::UdbOpenResult::kCreated);
    udb.Close();
    // Overwrites the database that the first Open created. Both openings can fall in the same
    // second, and the two copies must still end up under different names.
    TempDir::WriteAt(UdbPath(), second);
    EXPECT_EQ(Open(), zorvo::UdbOpenResult::kCreated);

    std::vector<std::string> aside = AsideFiles();
    ASSERT_EQ(aside.size(), 2u);
    std::string a = ReadFile(FakeBridge::UserDir() + aside[0]);
    std::string b = ReadFile(FakeBridge::UserDir() + aside[1]);
    EXPECT_TRUE((a == first && b == second) || (a == second && b == first));
}

TEST_F(UserDbTest, FileThatCannotBeMovedAsideIsLeftAlone) {
    // Every name a kept-aside copy could take during the next seconds is already in use.
    std::time_t now = std::time(nullptr);
    // Four seconds with 100 names each, the bare stamp and the suffixes -1 to -99, make 400 files.
    // Open has to run within those seconds for its own stamp to meet a taken name.
    for (int second = 0; second < 4; ++second) {
        std::time_t at = now + second;
        std::tm local{};
        localtime_r(&at, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        std::string base = UdbPath() + ".bad-" + stamp;
        TempDir::WriteAt(base, "taken");
        for (int n = 1; n < 100; ++n) {
            TempDir::WriteAt(base + "-" + std::to_string(n), "taken");
        }
    }
    const std::string bad = WithVersion(64);
    TempDir::WriteAt(UdbPath(), bad);

    // With no name left, Open neither replaces the file nor binds it. There is no image, and
    // Commit then succeeds because there is nothing to write.
    EXPECT_EQ(Open(), zorvo::UdbOpenResult::kNone);
    EXPECT_EQ(udb.GetImage(), nullptr);
    EXPECT_TRUE(udb.Commit());
    udb.Close();
    EXPECT_TRUE(ReadUdb() == bad);
    for (const std::string& name : AsideFiles()) {
        EXPECT_EQ(ReadFile(FakeBridge::UserDir() + name), "taken");
    }
    EXPECT_TRUE(FakeBridge::LogContains("cannot be moved aside"));
}

TEST_F(UserDbTest, FileOfZeroBytesOnlyIsReplacedWithoutKeepingIt) {
    const UnusableCase cases[] = {
        {"empty", ""},
        {"full size", std::string(kSize, '\0')},
        {"short", std::string(100, '\0')},
    };
    for (const UnusableCase& c : cases) {
        SCOPED_TRACE(c.label);
        udb.Close();
        ClearUserFolder();
        TempDir::WriteAt(UdbPath(), c.bytes);

        EXPECT_EQ(Open(), zorvo::UdbOpenResult::kCreated);
        EXPECT_TRUE(ReadUdb() == CurrentImage());
        EXPECT_TRUE(AsideFiles().empty());
    }
}

TEST_F(UserDbTest, WrongChecksumIsAcceptedAndFixedAtTheNextCommit) {
    std::string bytes = CurrentImage();
    PutU16(bytes, 14, 7);  // serialCounter, lanes not updated
    TempDir::WriteAt(UdbPath(), bytes);

    EXPECT_EQ(Open(), zorvo::UdbOpenResult::kOpened);
    EXPECT_EQ(udb.GetImage()->serialCounter, 7);
    WriteAndCommit(8, 3);  // idxLimit

    std::string written = ReadUdb();
    // The file must hold both the 7 that came with outdated lanes and the 3 written since, under
    // lanes that match the two.
    EXPECT_TRUE(LanesValid(written));
    EXPECT_EQ(U16At(written, 14), 7u);
    EXPECT_EQ(U16At(written, 8), 3u);
}

TEST_F(UserDbTest, LongerFileIsAcceptedAndKeepsItsTail) {
    std::string bytes = CurrentImage(kSize + 64);
    bytes[kSize + 10] = 'T';
    TempDir::WriteAt(UdbPath(), WithLanes(bytes));

    EXPECT_EQ(Open(), zorvo::UdbOpenResult::kOpened);
    WriteAndCommit(8, 2);

    std::string written = ReadUdb();
    ASSERT_EQ(written.size(), kSize + 64);
    EXPECT_EQ(written[kSize + 10], 'T');
    // LanesValid runs over the written size, 132,404 bytes, so the tail counts in the checksum
    // too.
    EXPECT_TRUE(LanesValid(written));
}

TEST_F(UserDbTest, ReopeningCommitsPendingChangesFirst) {
    ASSERT_EQ(Open(), zorvo::UdbOpenResult::kCreated);
    {
        ZVUserDb::Locker lock(udb);
        udb.WriteU16(&udb.GetImage()->serialCounter, 42);
    }
    // There was no Close or Commit, so the 42 is in memory alone until this call, which has to
    // write it before it loads the file again.
    EXPECT_EQ(Open(), zorvo::UdbOpenResult::kOpened);
    EXPECT_EQ(udb.GetImage()->serialCounter, 42);
    EXPECT_EQ(U16At(ReadUdb(), 14), 42u);
}

TEST_F(UserDbTest, ReopeningKeepsTheImageWhenItsChangesCannotBeWritten) {
    ASSERT_EQ(Open(), zorvo::UdbOpenResult::kCreated);
    {
        ZVUserDb::Locker lock(udb);
        udb.WriteU16(&udb.GetImage()->serialCounter, 42);
    }
    std::filesystem::remove_all(FakeBridge::UserDir());

    EXPECT_FALSE(udb.Commit());
    // Open answers kOpened although the file is gone: loading or creating another one now would
    // discard the 42.
    EXPECT_EQ(Open(), zorvo::UdbOpenResult::kOpened);
    ASSERT_NE(udb.GetImage(), nullptr);
    EXPECT_EQ(udb.GetImage()->serialCounter, 42);

    std::filesystem::create_directories(FakeBridge::UserDir());
    EXPECT_TRUE(udb.Commit());
    EXPECT_EQ(U16At(ReadUdb(), 14), 42u);
}

TEST_F(UserDbTest, ClosingCommitsAndLeavesNoImage) {
    ASSERT_EQ(Open(), zorvo::UdbOpenResult::kCreated);
    {
        ZVUserDb::Locker lock(udb);
        udb.WriteU16(&udb.GetImage()->idxLimit, 9);
    }
    udb.Close();
    EXPECT_EQ(udb.GetImage(), nullptr);
    // The test makes no Commit call after its write, so the 9 must have reached the file through
    // Close.
    EXPECT_EQ(U16At(ReadUdb(), 8), 9u);
    EXPECT_TRUE(LanesValid(ReadUdb()));
}

}  // namespace
