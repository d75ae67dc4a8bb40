/*
 * Runs the file manager on real files in the fake bridge's folders. The usual path is open,
 * WriteData, Commit, Close: opening loads the file as an image and may verify its checksum,
 * WriteData changes the image and marks it dirty, Commit stores a fresh checksum in the first four
 * bytes and replaces the file, and Close writes what is still dirty. Names of some kinds are built
 * with the engine's utility, so the fixture starts an engine before each test.
 */
#include "runtime/FileManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "runtime/Bridge.h"
#include "support/Utf8.h"
#include "support/engine/TestEngine.h"

namespace {

// The payload behind four correct checksum bytes.
std::string Checksummed(const std::string& payload) {
    // The first four bytes take no part in the sum, so zeros can hold their place until the lanes
    // are known and copied over them.
    std::string image = std::string(4, '\0') + payload;
    uint8_t lanes[kChecksumLanes];
    ComputeLaneChecksum(reinterpret_cast<const uint8_t*>(image.data()),
                        static_cast<uint32_t>(image.size()), lanes);
    std::memcpy(image.data(), lanes, kChecksumLanes);
    return image;
}

// Takes a copy of the whole image, checksum bytes included. The length is passed because the image
// can hold zero bytes, at which a plain C string would end.
std::string ImageOf(const ZVFileManager& files) {
    return std::string(reinterpret_cast<const char*>(files.GetData()), files.GetLength());
}

class FileManagerTest : public EngineTest {
protected:
    void SetUp() override { StartEngine(); }
    void TearDown() override {
        // Some tests never open this manager or have closed it already, so Close has to work in
        // those states too.
        files->Close();
        files.reset();
    }

    std::unique_ptr<ZVFileManager> files = std::make_unique<ZVFileManager>();
};

// Byte i goes to lane i % 4, starting at i = 4, so the four leading nines are ignored. Lane 0
// takes bytes 4, 8 and 12: 1 + 250 + 10 = 261, which wraps to 5. The result is the number of bytes
// summed, 9 of 13, and the length need not be a multiple of four.
TEST(LaneChecksum, SumsEveryFourthBytePerLaneFromByteFour) {
    const uint8_t bytes[] = {9, 9, 9, 9, 1, 2, 3, 4, 250, 10, 0, 0, 10};
    uint8_t lanes[kChecksumLanes];
    EXPECT_EQ(ComputeLaneChecksum(bytes, sizeof bytes, lanes), 9u);
    EXPECT_EQ(lanes[0], 5);  // 1 + 250 + 10, modulo 256
    EXPECT_EQ(lanes[1], 12);
    EXPECT_EQ(lanes[2], 3);
    EXPECT_EQ(lanes[3], 4);
    // With nothing behind the checksum the sum covers no bytes, and the lanes left from the call
    // above must be cleared to zero.
    EXPECT_EQ(ComputeLaneChecksum(bytes, 4, lanes), 0u);
    EXPECT_EQ(lanes[0] | lanes[1] | lanes[2] | lanes[3], 0);
}

// The name is what the caller passes and the file is what must be found on disk. inUserFolder
// selects the folder in which the file is prepared and expected.
struct KindCase {
    const char* label;
    int kind;
    const char* name;
    bool inUserFolder;
    const char* file;
};

// The kind decides what is added to the name: "English" becomes English.qdb.le, English.qkb.le or
// English.htm, and a tutorial page also gets a subfolder. List, configuration and user files use
// the name as given.
TEST_F(FileManagerTest, EveryKindHasItsFolderAndName) {
    const KindCase cases[] = {
        {"user database", kDataFileUserDatabase, "UserData", true, "UserData.udb"},
        {"language database", kDataFileLanguageDatabase, "English", false, "English.qdb.le"},
        {"keyboard database", kDataFileKeyboardDatabase, "English", false, "English.qkb.le"},
        {"help page", kDataFileHelpPage, "English", false, "English.htm"},
        {"list file", kDataFileList, "languages.lst", false, "languages.lst"},
        {"configuration", kDataFileConfiguration, "config.dat", false, "config.dat"},
        {"user file", kDataFileUser, "notes.bin", true, "notes.bin"},
        {"tutorial page", kDataFileTutorialPage, "IME", false, "Tutorial/IME.htm"},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::string folder = c.inUserFolder ? FakeBridge::UserDir() : FakeBridge::DataDir();
        std::string content = Checksummed(std::string("payload of ") + c.label);
        c.inUserFolder ? WriteUserFile(c.file, content) : WriteDataFile(c.file, content);
        ZVFileManager manager;
        ASSERT_TRUE(manager.OpenDataFile(Str(c.name), c.kind, 0, true));
        EXPECT_EQ(Utf8Of(manager.GetPath()), folder + c.file);
        EXPECT_EQ(ImageOf(manager), content);
        manager.Close();
    }
}

TEST_F(FileManagerTest, KeyboardNamesCarryTheDisplayPrefixOnlyWhenConfigured) {
    struct Case {
        bool displayPrefix;
        bool suppressed;
        const char* file;
    };
    // The suppressing entry wins over the prefix entry, so display0_ appears in the first case
    // alone.
    for (const Case& c : {Case{true, false, "display0_Greek.qkb.le"},
                          Case{true, true, "Greek.qkb.le"}, Case{false, false, "Greek.qkb.le"}}) {
        SCOPED_TRACE(c.file);
        WriteConfig({{kConfigDisplayPrefix, Bool(c.displayPrefix)},
                     {kConfigNoKeyboardDisplayPrefix, Bool(c.suppressed)}});
        // Started again for each case, so that the engine runs with the configuration just
        // written.
        StartEngine();
        WriteDataFile(c.file, Checksummed("keys"));
        ZVFileManager manager;
        EXPECT_TRUE(manager.OpenDataFile(Str("Greek"), kDataFileKeyboardDatabase, 0, true));
        EXPECT_EQ(Utf8Of(manager.GetPath()), FakeBridge::DataDir() + c.file);
        manager.Close();
        // Removed so that the next case finds no file but its own.
        std::filesystem::remove(FakeBridge::DataDir() + c.file);
    }
}

// A missing user database is no error: opening creates an empty file that only its owner may use
// and puts zeros in memory. The file stays empty until a change is committed, so an open without
// changes leaves no content behind.
TEST_F(FileManagerTest, MissingUserDatabaseOpensAsZeroImageWrittenAtFirstCommit) {
    ASSERT_TRUE(files->OpenDataFile(Str("UserData"), kDataFileUserDatabase, 0, true));
    std::string path = FakeBridge::UserDir() + "UserData.udb";
    EXPECT_EQ(files->GetLength(), kUserDatabaseImageSize);
    EXPECT_EQ(ImageOf(*files), std::string(kUserDatabaseImageSize, '\0'));
    // An image of zeros is valid as it stands, because its lanes sum to zero and the four stored
    // bytes are zero too.
    EXPECT_TRUE(files->IsChecksumValid());
    EXPECT_FALSE(files->IsDirty());
    EXPECT_EQ(ReadFile(path), "");
    EXPECT_EQ(FileMode(path), 0600u);

    EXPECT_TRUE(files->Commit());  // clean: nothing written
    EXPECT_EQ(ReadFile(path), "");

    const uint8_t value[4] = {0x01, 0x00, 0x41, 0x00};
    files->Lock();
    // Offset 4 is the first byte behind the checksum.
    files->WriteData(files->GetData() + 4, value, 4);
    files->Unlock();
    EXPECT_TRUE(files->IsDirty());
    EXPECT_TRUE(files->Commit());
    EXPECT_FALSE(files->IsDirty());
    EXPECT_EQ(ReadFile(path), ImageOf(*files));
    EXPECT_EQ(FileMode(path), 0600u);
}

// The user database opens in spite of a wrong checksum, while the other three kinds fail and leave
// a length of 0. With the last argument false, the same broken file opens for all four.
TEST_F(FileManagerTest, WrongChecksumFailsEveryKindButTheUserDatabase) {
    struct Case {
        const char* label;
        int kind;
        const char* name;
        bool inUserFolder;
        const char* file;
        bool opens;
    };
    const Case cases[] = {
        {"user database", kDataFileUserDatabase, "UserData", true, "UserData.udb", true},
        {"language database", kDataFileLanguageDatabase, "Greek", false, "Greek.qdb.le", false},
        {"keyboard database", kDataFileKeyboardDatabase, "Greek", false, "Greek.qkb.le", false},
        {"configuration", kDataFileConfiguration, "config.dat", false, "config.dat", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string broken = Checksummed("some bytes of a file");
        // Byte 1 belongs to the stored checksum, so the payload stays intact and the comparison
        // alone fails.
        broken[1] = static_cast<char>(broken[1] + 1);
        c.inUserFolder ? WriteUserFile(c.file, broken) : WriteDataFile(c.file, broken);
        ZVFileManager manager;
        EXPECT_EQ(manager.OpenDataFile(Str(c.name), c.kind, 0, true), c.opens);
        EXPECT_EQ(manager.GetLength() != 0, c.opens);
        manager.Close();
        ZVFileManager unverified;
        EXPECT_TRUE(unverified.OpenDataFile(Str(c.name), c.kind, 0, false));
        unverified.Close();
    }
    EXPECT_TRUE(FakeBridge::LogContains("checksum mismatch"));
}

TEST_F(FileManagerTest, CommitStoresTheChecksumOfTheWholeImage) {
    WriteUserFile("UserData.udb", Checksummed(std::string(64, 'x')));
    ASSERT_TRUE(files->OpenDataFile(Str("UserData"), kDataFileUserDatabase, 0, true));
    const uint32_t value = 0xA1B2C3D4;
    files->Lock();
    files->WriteData(files->GetData() + 12, &value, 4);
    // A write of one byte may go to an odd offset such as 21.
    files->WriteData(files->GetData() + 21, "z", 1);
    files->Unlock();
    ASSERT_TRUE(files->Commit());
    std::string written = ReadFile(FakeBridge::UserDir() + "UserData.udb");
    uint8_t lanes[kChecksumLanes];
    ComputeLaneChecksum(reinterpret_cast<const uint8_t*>(written.data()),
                        static_cast<uint32_t>(written.size()), lanes);
    // The sum is computed again from the file on disk, so this fails if Commit stores a checksum
    // taken before the last change. The manager's own copy has to agree with it.
    EXPECT_EQ(written.substr(0, 4), std::string(reinterpret_cast<char*>(lanes), 4));
    EXPECT_EQ(std::memcmp(files->GetChecksum(), lanes, 4), 0);
    // The value is copied as it lies in memory, so on a little-endian machine 0xA1B2C3D4 appears
    // with its low byte first.
    EXPECT_EQ(written.substr(12, 4), "\xD4\xC3\xB2\xA1");
}

// A refused write leaves the image, the dirty flag and the checksum alone. Width 3 is not
// accepted, and width 2 needs an even address. The whole write must fit: four bytes at end - 2
// would run two bytes over, and one byte at end is already outside.
TEST_F(FileManagerTest, BadWritesChangeNothing) {
    ASSERT_TRUE(files->OpenDataFile(Str("UserData"), kDataFileUserDatabase, 0, true));
    struct Case {
        const char* label;
        int64_t offset;
        int width;
    };
    const int64_t end = kUserDatabaseImageSize;
    const Case cases[] = {
        {"width 3", 8, 3},      {"odd address for width 2", 5, 2}, {"past the end", end - 2, 4},
        {"at the end", end, 1}, {"before the image", -4, 4},
    };
    const uint8_t bytes[4] = {1, 2, 3, 4};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The address is computed with integers because pointer arithmetic that leaves the buffer
        // is undefined in C++. The offset -4 wraps around in uintptr_t, and the sum still comes
        // out four bytes before the image.
        uint8_t* address = reinterpret_cast<uint8_t*>(
            reinterpret_cast<uintptr_t>(files->GetData()) + static_cast<uintptr_t>(c.offset));
        files->WriteData(address, bytes, c.width);
        EXPECT_FALSE(files->IsDirty());
        EXPECT_EQ(ImageOf(*files), std::string(kUserDatabaseImageSize, '\0'));
        EXPECT_TRUE(files->IsChecksumValid());
    }

    WriteDataFile("Greek.qkb.le", Checksummed("keys"));
    ZVFileManager keyboard;
    ASSERT_TRUE(keyboard.OpenDataFile(Str("Greek"), kDataFileKeyboardDatabase, 0, true));
    // Width, address and range are all in order here, so it is the kind that refuses: a keyboard
    // database cannot be changed.
    keyboard.WriteData(keyboard.GetData() + 4, bytes, 4);
    EXPECT_FALSE(keyboard.IsDirty());
    EXPECT_EQ(ImageOf(keyboard), Checksummed("keys"));
    keyboard.Close();
}

// An open manager refuses a second data file, even the same one, until Close frees it.
TEST_F(FileManagerTest, OneDataFileAtATime) {
    WriteDataFile("languages.lst", "English,German");
    ASSERT_TRUE(files->OpenDataFile(Str("languages.lst"), kDataFileList, 0, false));
    EXPECT_FALSE(files->OpenDataFile(Str("languages.lst"), kDataFileList, 0, false));
    files->Close();
    EXPECT_TRUE(files->OpenDataFile(Str("languages.lst"), kDataFileList, 0, false));
}

// Unlike the user database, a missing configuration is not created, and an empty one counts as a
// failure with its own message. After the refusals the manager must hold no image.
TEST_F(FileManagerTest, MissingEmptyAndUnnamedFilesAreRefusedWithAReason) {
    EXPECT_FALSE(files->OpenDataFile(Str("config.dat"), kDataFileConfiguration, 0, true));
    WriteDataFile("config.dat", "");
    EXPECT_FALSE(files->OpenDataFile(Str("config.dat"), kDataFileConfiguration, 0, true));
    EXPECT_TRUE(FakeBridge::LogContains("config.dat: empty"));
    // kDataFileKindCount is no kind itself, so it tests a kind out of range.
    EXPECT_FALSE(files->OpenDataFile(Str("x"), kDataFileKindCount, 0, true));
    EXPECT_EQ(files->GetLength(), 0u);
    EXPECT_EQ(files->GetData(), nullptr);
}

// Both kinds of slash, the empty name and the two names made of dots alone are refused, while dots
// inside a longer name are fine. The row with a NUL passes its length, since a terminated string
// would end there. Such a name is refused because C file functions stop at the NUL and would open
// another name than the one checked.
TEST(PlainFileNameTest, OnlyANameThatStaysInItsFolderIsPlain) {
    const struct {
        const char* name;
        Str text;
        bool plain;
    } rows[] = {
        {"a letter", Str(L"a"), true},
        {"dots inside", Str(L"English.US..v2"), true},
        {"a parent step", Str(L"../x"), false},
        {"the parent", Str(L".."), false},
        {"the folder itself", Str(L"."), false},
        {"a separator", Str(L"a/b"), false},
        {"a back slash", Str(L"a\\b"), false},
        {"empty", Str(), false},
        {"a NUL inside", Str(L"ab\0cd", 5), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(zorvo::IsPlainFileName(row.text), row.plain);
    }
}

TEST_F(FileManagerTest, ANameFromOutsideNeverLeadsOutOfItsFolder) {
    // A help page one folder up, named by a language name that a user database could hold.
    const std::string outside = FakeBridge::DataDir() + "../Secret.htm";
    // The target really exists outside the folder, so a path that was let through could reach it.
    // The log check below tells a refusal from a file that was merely not found.
    std::ofstream(outside) << "not ours";
    for (const int kind : {int(kDataFileHelpPage), int(kDataFileList), int(kDataFileUser),
                           int(kDataFileTutorialPage)}) {
        SCOPED_TRACE(kind);
        // Cleared for each kind, as the message of the previous one would otherwise satisfy the
        // log check.
        FakeBridge::ClearLog();
        Str path;
        EXPECT_FALSE(ZVFileManager::ComposeDataFilePath(Str(L"../Secret"), kind, path));
        EXPECT_FALSE(files->OpenDataFile(Str(L"../Secret.htm"), kind, 0, false));
        EXPECT_EQ(files->GetData(), nullptr);
        EXPECT_TRUE(FakeBridge::LogContains("refused: not a plain file name"));
    }
    std::filesystem::remove(outside);
}

TEST_F(FileManagerTest, KindsNamedByTheUtilityNeedIt) {
    auto* factory = new TestFactory();
    factory->withUtility = false;
    StartEngine(factory);
    WriteDataFile("Greek.qkb.le", Checksummed("keys"));
    WriteDataFile("languages.lst", "Greek");
    // The keyboard file is there and its checksum is right, so the open fails only because its
    // name cannot be built without the utility. The list below uses its name as given and opens.
    EXPECT_FALSE(files->OpenDataFile(Str("Greek"), kDataFileKeyboardDatabase, 0, true));
    EXPECT_TRUE(files->OpenDataFile(Str("languages.lst"), kDataFileList, 0, false));
}

TEST_F(FileManagerTest, FailedCommitKeepsTheChangesForTheNextOne) {
    // The user folder goes away under the open file, and comes back.
    std::string folder = FakeBridge::UserDir();
    WriteUserFile("flags.bin", Checksummed("flags: 0"));
    ASSERT_TRUE(files->OpenDataFile(Str("flags.bin"), kDataFileUser, 0, true));
    // Four checksum bytes and the seven characters of "flags: " put the digit at offset 11, so
    // this turns "flags: 0" into "flags: 1".
    files->WriteData(files->GetData() + 11, "1", 1);
    std::filesystem::remove_all(folder);

    EXPECT_FALSE(files->Commit());
    // Clearing the dirty flag after a failed write would make the next Commit skip the file and
    // lose the change.
    EXPECT_TRUE(files->IsDirty());
    EXPECT_TRUE(FakeBridge::LogContains("not written"));

    std::filesystem::create_directory(folder);
    // No WriteData comes between the two commits, so what reaches the disk is the change kept from
    // the failed one.
    EXPECT_TRUE(files->Commit());
    EXPECT_FALSE(files->IsDirty());
    EXPECT_EQ(ReadFile(folder + "flags.bin"), ImageOf(*files));
    EXPECT_EQ(ImageOf(*files).substr(4), "flags: 1");
}

TEST_F(FileManagerTest, CommitReplacesTheFileWholeKeepingItsPermissions) {
    std::string path = WriteUserFile("shared.bin", Checksummed("0123456789"));
    // 0640 differs from the 0600 that newly created files get, so the mode found after Commit can
    // only have been carried over from the old file.
    std::filesystem::permissions(path, std::filesystem::perms(0640));
    ASSERT_TRUE(files->OpenDataFile(Str("shared.bin"), kDataFileUser, 0, true));
    files->WriteData(files->GetData() + 4, "A", 1);
    ASSERT_TRUE(files->Commit());
    EXPECT_EQ(FileMode(path), 0640u);
    EXPECT_EQ(ReadFile(path).substr(4), "A123456789");
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(FakeBridge::UserDir())) {
        entries += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(entries, 1);  // no temporary file left behind

    // The file object goes on with the new file.
    files->WriteData(files->GetData() + 5, "B", 1);
    // There is no Commit before this, so the "B" reaches the file through Close itself.
    files->Close();
    EXPECT_EQ(ReadFile(path).substr(4), "AB23456789");
}

// Opening makes an identical copy in the user's data folder before anything is changed, readable
// and writable by its owner alone. Writes go to that copy, and the file in the data folder keeps
// its first content.
TEST_F(FileManagerTest, LanguageDatabaseIsChangedInTheUsersCopy) {
    std::string factoryCopy = WriteDataFile("Greek.qdb.le", Checksummed("words"));
    ASSERT_TRUE(files->OpenDataFile(Str("Greek"), kDataFileLanguageDatabase, 0, true));
    std::string userCopy = FakeBridge::UserDataDir() + "Greek.qdb.le";
    EXPECT_EQ(ReadFile(userCopy), Checksummed("words"));
    EXPECT_EQ(FileMode(userCopy), 0600u);
    files->WriteData(files->GetData() + 4, "W", 1);
    files->Close();
    EXPECT_EQ(ReadFile(userCopy), Checksummed("Words"));
    EXPECT_EQ(ReadFile(factoryCopy), Checksummed("words"));
}

// Wide text goes out as UTF-8 without a byte order mark and reads back as the same text. A stream
// takes a full path, not a name and a kind, and has its own CloseStream.
TEST_F(FileManagerTest, StreamsCarryUtf8Text) {
    Str path(FakeBridge::UserDir().c_str());
    path += L"notes.txt";
    ASSERT_TRUE(files->OpenStream(path, kEngineFileWrite, true, true));
    EXPECT_FALSE(files->IsReadOnly());
    EXPECT_TRUE(files->WriteText(Str(L"Gr\u00fc\u00dfe, \u4e16\u754c")));
    files->CloseStream();
    // The literal is split before the "e" because that letter is a hexadecimal digit and would be
    // read as part of the escape \x9F.
    EXPECT_EQ(ReadFile(FakeBridge::UserDir() + "notes.txt"),
              "Gr\xC3\xBC\xC3\x9F"
              "e, \xE4\xB8\x96\xE7\x95\x8C");
    EXPECT_EQ(FileMode(FakeBridge::UserDir() + "notes.txt"), 0600u);

    ASSERT_TRUE(files->OpenStream(path, kEngineFileRead, false, false));
    EXPECT_TRUE(files->IsReadOnly());
    Str text;
    EXPECT_TRUE(files->ReadText(text, false));
    EXPECT_EQ(text, Str(L"Gr\u00fc\u00dfe, \u4e16\u754c"));
    files->CloseStream();

    Str missing(FakeBridge::UserDir().c_str());
    missing += L"missing.txt";
    // Opening for reading fails on a missing file, where opening for writing created one above.
    EXPECT_FALSE(files->OpenStream(missing, kEngineFileRead, false, false));
}

}  // namespace
