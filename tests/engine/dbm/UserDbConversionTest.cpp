/*
 * Checks that user databases of older versions are turned into the current format, or refused and
 * kept aside. Old files are built in memory, written to the database's path and opened; the
 * results are read back as raw bytes at fixed offsets, as decoded words in the engine's image, or
 * from a direct call to the converter. The live file and its kept-aside copies share one folder,
 * so loops close the database and clear that folder before each new case. The last tests restart
 * the engine with a file manager steered by two file-scope variables, which must be reset after
 * use.
 */
#include "dbm/UdbConversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dbm/Dbm.h"
#include "dbm/UserDb.h"
#include "engine/dbm/DbmLanguageFixture.h"
#include "engine/dbm/UserDbFixture.h"
#include "support/OldUserDatabase.h"
#include "support/TempDir.h"
#include "support/Utf8.h"

namespace {

// Offsets of the current format, written out here to check the converted file's bytes.
constexpr size_t kWordArea = 66808;
// Entry i starts at kWordArea + 12 * i. As the checks below read it, an entry has the next index
// at byte 0, the text offset at 2, the text length at 4 and the character set at 10, where 255
// marks it free.
constexpr size_t kEntry = 12;

// Full paths of the kept-aside copies, found by name prefix. Directory order is unspecified, so
// callers first assert that there is exactly one before they use element 0.
std::vector<std::string> AsideFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FakeBridge::UserDir())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("UserData.udb.bad-", 0) == 0) {
            names.push_back(FakeBridge::UserDir() + name);
        }
    }
    return names;
}

// The database and every kept-aside copy of it; the user's copy of the data folder stays.
void RemoveUserDatabases() {
    for (const auto& entry : std::filesystem::directory_iterator(FakeBridge::UserDir())) {
        if (entry.path().filename().string().rfind("UserData.udb", 0) == 0) {
            std::filesystem::remove(entry.path());
        }
    }
}

// Words that show every kind a purge tells apart, and a free entry between them.
std::vector<OldUdbWord> MixedWords() {
    // The position gives the index: "keep" is entry 1 and the free "gone" is entry 6, so "k\xE9p"
    // has to stay at 7. Seven entries make a word count of 8, as index 0 holds no word. "hid"
    // shows that being hidden outweighs a use count of 0.
    return {
        {"keep", 9, 0x03, 4, 0, 11},        // visible, used often: stays
        {"once", 1, 0x03, 2, 0, 12},        // visible, used once: purged
        {"kin", 9, 0x40 | 0x03, 1, 0, 13},  // a contact: purged
        {"zero", 9, 0x00, 0, 0, 14},        // class 0: purged
        {"hid", 0, 0x80 | 0x02, 3, 0, 15},  // hidden: stays
        {"gone", 4, 0x03, 0, 255, 16},      // a free entry: no word
        {"k\xE9p", 5, 0x05, 6, 1, 17},      // another character set: stays
    };
}

// A range that runs past the end comes back shorter, and a start past the end throws, so the size
// of the file is asserted before its fields are compared.
std::string Bytes(const std::string& file, size_t at, size_t count) {
    return file.substr(at, count);
}

class UserDbConversionTest : public UserDbFixture {};

// The current-format file holds the old words at the same indexes with the same chains, the
// texts packed from the end in index order, the statistics, the help sets and three language
// codes; the edit history, the initial language and the language-name table start empty.
TEST_F(UserDbConversionTest, EveryOldVersionConvertsWithItsWordsAndStatistics) {
    for (uint16_t version : OldUdbVersions()) {
        SCOPED_TRACE(testing::Message() << "version 0x" << std::hex << version);
        udb.Close();
        RemoveUserDatabases();
        OldUdbContent content;
        content.version = version;
        content.words = MixedWords();
        const std::string old = BuildOldUserDatabase(content);
        TempDir::WriteAt(UdbPath(), old);

        // The result announces a purge for versions up to 61, but this open does not carry it out:
        // the checks below expect all the old entries in the file for these versions too.
        EXPECT_EQ(Open(), version <= 61 ? zorvo::UdbOpenResult::kConvertedPurge
                                        : zorvo::UdbOpenResult::kConverted);
        ASSERT_NE(udb.GetImage(), nullptr);
        EXPECT_EQ(udb.GetConvertedVersion(), version);
        const std::vector<std::string> aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(ReadFile(aside[0]) == old) << "the old file is kept byte for byte";
        EXPECT_EQ(std::filesystem::path(Utf8Of(udb.GetKeptAsideName())).filename(),
                  std::filesystem::path(aside[0]).filename());

        const std::string now = ReadUdb();
        // An assertion, not an expectation, because the fixed offsets below reach far into the
        // file and mean nothing if its size is wrong.
        ASSERT_EQ(now.size(), kSize);
        EXPECT_TRUE(LanesValid(now));
        EXPECT_EQ(U16At(now, 4), 1u);
        EXPECT_EQ(U16At(now, 6), 65u);
        // The limit is one past the last index, and free entries count: seven entries give 8.
        EXPECT_EQ(U16At(now, 8), content.words.size() + 1);
        EXPECT_EQ(U16At(now, 12), 0xFFFBu) << "reservedMark of a converted file";
        EXPECT_EQ(U16At(now, 14), content.serialCounter);
        // A 32-bit sum read as two 16-bit halves, the low half first.
        EXPECT_EQ(U16At(now, 16) | U16At(now, 18) << 16, kOldSpeedSquareSum);
        EXPECT_EQ(U16At(now, 20), kOldSpeedSum);
        EXPECT_EQ(U16At(now, 22), kOldSpeedMean);
        // The statistics lie back to back: 100 one-byte samples from 24 to 123, 100 two-byte
        // squares from 124 to 323, six single bytes from 324 to 329 and the variance at 330.
        for (int i = 0; i < 100; ++i) {
            ASSERT_EQ(uint8_t(now[24 + size_t(i)]), OldSpeedSample(i)) << "sample " << i;
            ASSERT_EQ(U16At(now, 124 + 2 * size_t(i)), OldSpeedSquare(i)) << "square " << i;
        }
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(uint8_t(now[324 + i]), kOldSpeedBytes[i]) << "speed byte " << i;
        }
        EXPECT_EQ(U16At(now, 330), kOldSpeedVariance);
        EXPECT_EQ(Bytes(now, 332, 65536), std::string(65536, '\0')) << "no edit history";
        EXPECT_EQ(U16At(now, 65976), 0u) << "ringHead";
        EXPECT_EQ(Bytes(now, 65956, 6), std::string(6, '\0')) << "no deleted or reusable list";
        EXPECT_EQ(Bytes(now, 65964, 6), std::string(6, '\0')) << "initial language";
        // The expected codes are built with an explicit length of 6, since a plain literal would
        // end at its first NUL and the padding would go unchecked.
        EXPECT_EQ(Bytes(now, 65970, 6), std::string("fr\0\0\0\0", 6));
        EXPECT_EQ(Bytes(now, 65978, 6), std::string("de\0\0\0\0", 6));
        EXPECT_EQ(Bytes(now, 65984, 6), std::string("en\0\0\0\0", 6));
        EXPECT_EQ(uint8_t(now[65991]), content.carriedByte);
        for (size_t w = 0; w < 8; ++w) {
            EXPECT_EQ(U16At(now, 65992 + 2 * w), content.cshDone[w]) << "done word " << w;
            EXPECT_EQ(U16At(now, 66008 + 2 * w), content.cshPending[w]) << "pending word " << w;
        }
        const OldUdbOffsets& o = OldUdbOffsetsOf(version);
        // The 256 two-byte chain heads can be copied as they are because no word changes its
        // index; renumbering the entries would break both the heads and the next links.
        EXPECT_EQ(Bytes(now, 66024, 512), Bytes(old, o.hashHeads, 512)) << "hash heads";
        // 16 slot bytes and a 256-byte name buffer, which end at 66808, where the word area
        // begins.
        EXPECT_EQ(Bytes(now, 66536, 16 + 256), std::string(272, '\0')) << "language table";

        // Text offsets count from the start of the word area, and 65532 is its end. The texts are
        // placed downwards: "keep" at 65528, "once" at 65524, "kin" at 65521, "zero" at 65517,
        // "hid" at 65514, nothing for "gone", and "k\xE9p" at 65511, which is then the expected
        // stringTop.
        size_t top = 65532;
        for (unsigned i = 1; i <= content.words.size(); ++i) {
            SCOPED_TRACE(content.words[i - 1].text);
            const size_t was = OldEntryOffset(version, i);
            const size_t is = kWordArea + kEntry * i;
            const bool free = uint8_t(old[was + 10]) == 255;
            EXPECT_EQ(U16At(now, is), U16At(old, was)) << "next index";
            // Bytes 5 to 10 include the character set, so a free entry keeps its 255 and stays
            // free after the conversion.
            EXPECT_EQ(Bytes(now, is + 5, 6), Bytes(old, was + 5, 6)) << "use, serial, kind";
            if (free) {
                EXPECT_EQ(now[is + 4], 0) << "a free entry keeps no text";
                continue;
            }
            const size_t length = uint8_t(old[was + 4]);
            top -= length;
            EXPECT_EQ(uint8_t(now[is + 4]), length);
            EXPECT_EQ(U16At(now, is + 2), top) << "packed down in index order";
            // Some old versions count text offsets from the start of the file and others from the
            // entry table; both are brought to a file position here before the bytes are compared.
            const size_t oldText =
                o.textFromFile ? U16At(old, was + 2) : o.entryTable + U16At(old, was + 2);
            EXPECT_EQ(Bytes(now, kWordArea + top, length), Bytes(old, oldText, length))
                << "the stored text as it was";
        }
        EXPECT_EQ(U16At(now, 10), top) << "stringTop";
    }
}

// The words the engine sees after the open: the versions up to 61 lose their little-used,
// contact and class-0 words; the later ones keep every word.
class UserDbConversionPurgeTest : public DbmLanguageFixture {
protected:
    // Decodes the words in index order, from entry 1 up to but not including idxLimit. Free
    // entries are skipped and the stored bytes are unscrambled one at a time, so the result can be
    // compared with plain text lists.
    static std::vector<std::string> Words(const UdbImage& udb) {
        std::vector<std::string> words;
        for (unsigned i = 1; i < udb.idxLimit; ++i) {
            const UdbWordEntry& e = *zorvo::udb::EntryAt(&udb, i);
            if (e.charset == zorvo::udb::kFreeCharset) {
                continue;
            }
            std::string text;
            for (unsigned j = 0; j < e.charCount; ++j) {
                text += char(zorvo::udb::UnscrambleByte(udb.wordArea[e.textOffset + j]));
            }
            words.push_back(text);
        }
        return words;
    }
};

TEST_F(UserDbConversionPurgeTest, VersionsUpTo61LoseTheirLittleUsedWordsAfterConversion) {
    const std::vector<std::string> all = {"keep", "once", "kin", "zero", "hid", "k\xE9p"};
    const std::vector<std::string> kept = {"keep", "hid", "k\xE9p"};
    WriteLanguage("French", "French-FR");
    ZVDbm& dbm = Start("French");
    for (uint16_t version : OldUdbVersions()) {
        SCOPED_TRACE(testing::Message() << "version 0x" << std::hex << version);
        dbm.GetUserDb().Close();
        RemoveUserDatabases();
        OldUdbContent content;
        content.version = version;
        content.words = MixedWords();
        content.currentLanguage = "fr";
        WriteUserFile("UserData.udb", BuildOldUserDatabase(content));

        // Opening through the engine is what applies the purge; the same files opened through the
        // user database alone still hold all their words.
        dbm.OpenUserDatabase();
        ASSERT_NE(dbm.GetUdbImage(), nullptr);
        EXPECT_EQ(Words(*dbm.GetUdbImage()), version <= 61 ? kept : all);
        // A purge frees entries where they stand and does not close the gaps, so the limit stays
        // at 8 and the surviving words keep their indexes.
        EXPECT_EQ(dbm.GetUdbImage()->idxLimit, content.words.size() + 1) << "indexes unchanged";
        EXPECT_EQ(AsideFiles().size(), 1u);
    }
}

// Versions it does not know keep the landed rule: kept aside, a new database with help tips 2
// and 5 pending in its place.
TEST_F(UserDbConversionTest, AnUnknownOlderVersionIsKeptAsideAndANewDatabaseCreated) {
    // 0x3D is 61, so it lies within the range that is purged after conversion, yet it is not a
    // version that can be converted.
    for (uint16_t version : {uint16_t(0x3D), uint16_t(0x3A), uint16_t(0x40)}) {
        SCOPED_TRACE(version);
        udb.Close();
        RemoveUserDatabases();
        OldUdbContent content;
        content.words = MixedWords();
        std::string old = BuildOldUserDatabase(content);
        // Replaces just the version number in an otherwise well-formed old file, so nothing else
        // can be the reason for the refusal.
        PutU16(old, 6, version);
        TempDir::WriteAt(UdbPath(), old);

        EXPECT_EQ(Open(), zorvo::UdbOpenResult::kCreated);
        EXPECT_TRUE(ReadUdb() == CurrentImage()) << "a new database";
        // 0x0024 is 4 + 32, the bits 2 and 5.
        EXPECT_EQ(U16At(ReadUdb(), 66008), 0x0024u) << "help tips 2 and 5 pending";
        const std::vector<std::string> aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(ReadFile(aside[0]) == old);
        EXPECT_EQ(udb.GetConvertedVersion(), 0);
    }
}

// A count of one (or none) means no words: the file converts with an empty word area and hands
// out entry 1 first.
TEST_F(UserDbConversionTest, AnOldDatabaseWithoutWordsConvertsToAnEmptyWordArea) {
    for (uint16_t version : OldUdbVersions()) {
        for (uint16_t count : {uint16_t(1), uint16_t(0)}) {
            SCOPED_TRACE(testing::Message()
                         << "version 0x" << std::hex << version << " count " << count);
            udb.Close();
            RemoveUserDatabases();
            OldUdbContent content;
            content.version = version;
            std::string old = BuildOldUserDatabase(content);
            // A count of 0 must come out as 1, like a count of 1: the limit is the next index to
            // hand out, and index 0 is never a word.
            PutU16(old, 8, count);
            TempDir::WriteAt(UdbPath(), old);

            // Whether a purge is announced depends on the version and does not matter here; the
            // bytes read below show that the conversion took place.
            EXPECT_NE(Open(), zorvo::UdbOpenResult::kCreated);
            const std::string now = ReadUdb();
            EXPECT_EQ(U16At(now, 8), 1u) << "idxLimit";
            EXPECT_EQ(U16At(now, 10), 0xFFFCu) << "stringTop";
            EXPECT_EQ(Bytes(now, kWordArea, 65532), std::string(65532, '\0'));
            EXPECT_EQ(U16At(now, 66008), 0x0024u) << "the old pending tips";
        }
    }
}

// An old image that does not hold what its layout and its entries say is refused before a byte
// past it is read (the image here is a heap block of its exact size), then kept aside as it is.
TEST_F(UserDbConversionTest, OldImagesThatDoNotFitTheirLayoutAreRefused) {
    struct Row {
        const char* label;
        std::vector<uint8_t> bytes;
        const char* what;
        uint32_t offset;
    };
    // The smallest accepted file size for each old version, matched by position with
    // OldUdbVersions(). A version added there needs its size at the same place here.
    const uint32_t minimum[] = {35810, 54244, 87012, 87016};
    for (size_t v = 0; v < OldUdbVersions().size(); ++v) {
        const uint16_t version = OldUdbVersions()[v];
        SCOPED_TRACE(testing::Message() << "version 0x" << std::hex << version);
        OldUdbContent content;
        content.version = version;
        content.words = {{"one"}, {"two"}};
        const std::string full = BuildOldUserDatabase(content);
        const OldUdbOffsets& o = OldUdbOffsetsOf(version);
        const auto image = [](std::string bytes) {
            return std::vector<uint8_t>(bytes.begin(), bytes.end());
        };
        // Changes one 16-bit field of a valid file, so each such row has a single cause. For a
        // text length the write also covers the byte after it, which does not affect the refusal.
        const auto edited = [&](size_t at, uint16_t value) {
            std::string bytes = full;
            PutU16(bytes, at, value);
            return image(bytes);
        };
        OldUdbContent empty;
        empty.version = version;
        const std::string noWords = BuildOldUserDatabase(empty);
        const size_t entry1 = OldEntryOffset(version, 1);
        // Points entry 1 at the last two bytes of the file. Its text "one" has three, so it ends
        // one byte too far. The offset is taken from the entry table in the versions that count
        // from there.
        const size_t pastEnd = full.size() - 2 - (o.textFromFile ? 0 : o.entryTable);
        // Every entry counted (the ones after the two words free), the two words' texts on
        // entry 0's zero bytes.
        std::string crowded = full.substr(0, o.entryTable + 3 * kEntry);
        // 5461 entries of 12 bytes take 65532 bytes, the whole of the new word area, so not even
        // the first short text has room. The cut after entry 2 drops the old texts, and the growth
        // fills with zeros.
        crowded.resize(o.entryTable + 5461 * kEntry);
        PutU16(crowded, 8, 5461);
        for (unsigned i = 3; i < 5461; ++i) {
            crowded[OldEntryOffset(version, i) + offsetof(UdbWordEntry, charset)] =
                char(zorvo::udb::kFreeCharset);
        }
        // The texts must lie inside the file, or the check for texts outside it would refuse the
        // image before the check for room is reached.
        for (unsigned i : {1u, 2u}) {
            PutU16(crowded, OldEntryOffset(version, i) + 2,
                   uint16_t(o.textFromFile ? o.entryTable : 0));
        }
        // A null reason means the image must be accepted. Most offsets point into the old file,
        // but the last two rows give positions in the new image, because those faults show up
        // there. With two words the limit is 3, so entries need 36 bytes and a file with 35 is
        // refused at its end, and a chain head of 3 is the first invalid index.
        const Row rows[] = {
            {"exactly the minimum, no words", image(noWords.substr(0, minimum[v])), nullptr, 0},
            {"one byte short of the minimum", image(noWords.substr(0, minimum[v] - 1)),
             "shorter than its version's layout", minimum[v] - 1},
            {"a word count above 5,461", edited(8, 5462),
             "an old word count past the last word entry", 8},
            {"entries past the end", image(full.substr(0, o.entryTable + 2 * kEntry + 11)),
             "old word entries past the end of the file", uint32_t(o.entryTable + 35)},
            {"a text past the end", edited(entry1 + 2, uint16_t(pastEnd)),
             "an old word's text outside the file", uint32_t(entry1 + 2)},
            {"a word of 33 bytes", edited(entry1 + 4, 33), "an old word longer than 32 bytes",
             uint32_t(entry1 + 4)},
            {"a word of 0 bytes", edited(entry1 + 4, 0), "an old word shorter than 2 bytes",
             uint32_t(entry1 + 4)},
            {"a word of 1 byte", edited(entry1 + 4, 1), "an old word shorter than 2 bytes",
             uint32_t(entry1 + 4)},
            {"texts that do not fit the new string area", image(crowded),
             "the old words do not fit the new string area", uint32_t(kWordArea + kEntry + 4)},
            {"a chain head past the word count", edited(o.hashHeads + 2 * 'q', 3),
             "a chain link at or past idxLimit", uint32_t(66024 + 2 * 'q')},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.label);
            std::vector<uint8_t> out(zorvo::udb::kImageSize);
            // The converter is called directly first, to check the exact reason and offset; the
            // same bytes then go through a full open, which must log that reason and create a new
            // database.
            const zorvo::Refusal refusal = zorvo::udb::ConvertOlderImage(
                version, zorvo::ByteView(row.bytes.data(), row.bytes.size()), out.data());
            if (row.what == nullptr) {
                EXPECT_FALSE(refusal) << refusal.what;
                continue;
            }
            ASSERT_TRUE(refusal);
            EXPECT_STREQ(refusal.what, row.what);
            EXPECT_EQ(refusal.offset, row.offset);

            udb.Close();
            RemoveUserDatabases();
            const std::string bytes(row.bytes.begin(), row.bytes.end());
            TempDir::WriteAt(UdbPath(), bytes);
            EXPECT_EQ(Open(), zorvo::UdbOpenResult::kCreated);
            EXPECT_TRUE(ReadUdb() == CurrentImage());
            const std::vector<std::string> aside = AsideFiles();
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_TRUE(ReadFile(aside[0]) == bytes);
            EXPECT_TRUE(FakeBridge::LogContains(row.what)) << FakeBridge::LogText();
        }
    }
}

// A file manager whose whole-image writes fail while the flag is set, as on a full disk, and
// that calls the hook as a write begins.
bool failWrites = false;
// At file scope because the factory creates the file manager without arguments. An empty function
// means no hook.
std::function<void()> onWrite;
class FailingFileManager : public ZVFileManager {
public:
    // The hook runs before anything is written, so it sees the folder as a stop at that moment
    // would leave it. While failWrites is set the base class is not called, and the file on disk
    // is untouched.
    bool WriteImage(const void* buffer, uint32_t count) override {
        if (onWrite) {
            onWrite();
        }
        return !failWrites && ZVFileManager::WriteImage(buffer, count);
    }
};
class FailingWriteFactory : public TestFactory {
public:
    ZVFileManager* NewFileManager() override { return new FailingFileManager(); }
};

// The old file keeps its place until the converted image replaces it whole, so that a stop at
// any moment leaves the old file or the new one in place, never an empty database.
TEST_F(UserDbConversionTest, TheOldFileStaysInPlaceUntilTheNewOneReplacesIt) {
    // The running engine already has its file manager, so it has to be started again with the
    // factory that makes the failing one.
    StopEngine();
    StartEngine(new FailingWriteFactory());
    OldUdbContent content;
    content.words = MixedWords();
    const std::string old = BuildOldUserDatabase(content);
    TempDir::WriteAt(UdbPath(), old);
    int writes = 0;
    onWrite = [&] {
        // The assertion below leaves just this lambda when it fails, not the test, and the count
        // shows afterwards that the hook ran at all.
        ++writes;
        EXPECT_TRUE(ReadUdb() == old) << "in place as the write begins";
        const std::vector<std::string> aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(ReadFile(aside[0]) == old) << "and kept aside already";
    };
    EXPECT_EQ(Open(), zorvo::UdbOpenResult::kConverted);
    // The hook refers to local variables of this test, so it must be gone before they are, or a
    // later write would call it with dead references.
    onWrite = nullptr;
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(U16At(ReadUdb(), 8), content.words.size() + 1);
}

// A failed write must cost nothing: the first open ends with no image and the old file untouched,
// and a second open of the same file then succeeds. Its copy is the single one left, so failed
// attempts do not pile up copies.
TEST_F(UserDbConversionTest, AFailedWriteLeavesTheOldFileInPlaceForTheNextOpen) {
    StopEngine();
    StartEngine(new FailingWriteFactory());
    OldUdbContent content;
    content.words = MixedWords();
    const std::string old = BuildOldUserDatabase(content);
    TempDir::WriteAt(UdbPath(), old);

    failWrites = true;
    EXPECT_EQ(Open(), zorvo::UdbOpenResult::kNone) << "no database rather than an empty one";
    // Cleared right after the failing open, since the flag outlives the test and the second open
    // below needs working writes.
    failWrites = false;
    EXPECT_EQ(udb.GetImage(), nullptr);
    EXPECT_TRUE(FakeBridge::LogContains("could not be written; it stays in version 0x3F"))
        << FakeBridge::LogText();
    EXPECT_TRUE(ReadUdb() == old);
    EXPECT_TRUE(AsideFiles().empty()) << "the copy kept aside goes with the failed write";

    EXPECT_EQ(Open(), zorvo::UdbOpenResult::kConverted);
    EXPECT_EQ(U16At(ReadUdb(), 8), content.words.size() + 1);
    const std::vector<std::string> aside = AsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(ReadFile(aside[0]) == old);
}

}  // namespace
