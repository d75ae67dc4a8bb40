/*
 * Checks how engine file names map to real files and what opening, transferring, replacing, moving
 * aside and listing do to them. A name in the data folder stands for the user's copy if there is
 * one and for the factory file otherwise; a write makes the copy first, so factory files keep
 * their content. Names elsewhere are used as given. Whole-content replacement goes through a
 * temporary beside the file, whose leftovers are cleared on a later open or save. Each test has
 * its own bridge scope and compares contents on disk after closing the handle.
 */
#include "runtime/qt/host/EngineFileHost.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "runtime/Bridge.h"
#include "support/TempDir.h"
#include "support/Utf8.h"
#include "support/engine/TestEngine.h"
#include "support/fakes/FakeBridge.h"

namespace {

class EngineFileHostTest : public ::testing::Test {
protected:
    static Str Name(const std::string& path) { return Str(path.c_str()); }
    // The folder names already end in a slash, so plain joining gives a full path here and in the
    // two helpers below.
    static std::string Data(const std::string& name) { return FakeBridge::DataDir() + name; }
    static std::string User(const std::string& name) { return FakeBridge::UserDir() + name; }
    static std::string UserData(const std::string& name) {
        return FakeBridge::UserDataDir() + name;
    }

    static std::string ReadAll(EngineFile* file) {
        std::string bytes(static_cast<size_t>(GetEngineFileSize(file)), '\0');
        // Reads from offset 0, so the handle's current position does not matter. A failed read
        // gives an empty string and a short one keeps just the bytes received.
        int got = ReadEngineFile(file, bytes.data(), static_cast<int>(bytes.size()), 0);
        return bytes.substr(0, got < 0 ? 0 : static_cast<size_t>(got));
    }

    FakeBridgeScope bridge;
};

TEST_F(EngineFileHostTest, FoldersEndInASlash) {
    EXPECT_EQ(FakeBridge::UserDataDir(), FakeBridge::UserDir() + "data/");
    Str user = GetUserDirectory();
    Str data = GetDataDirPrefix();
    EXPECT_EQ(user.GetLastChar(), L'/');
    EXPECT_EQ(data.GetLastChar(), L'/');
    EXPECT_NE(user, data);
}

TEST_F(EngineFileHostTest, DataNamesResolveToTheUsersCopyFirst) {
    const zorvo::EngineFileHost& host = zorvo::EngineFileHost::Instance();
    TempDir::WriteAt(Data("both.txt"), "factory");
    TempDir::WriteAt(UserData("both.txt"), "user");
    TempDir::WriteAt(Data("factory.txt"), "factory");
    EXPECT_EQ(host.Resolve(QString::fromStdString(Data("both.txt"))).toStdString(),
              UserData("both.txt"));
    EXPECT_EQ(host.Resolve(QString::fromStdString(Data("factory.txt"))).toStdString(),
              Data("factory.txt"));
    EXPECT_TRUE(host.Resolve(QString::fromStdString(Data("missing.txt"))).isEmpty());
    // A path outside the data folder comes back unchanged even though nothing exists there; only
    // data names are looked up, and they resolve to an empty string when missing.
    EXPECT_EQ(host.Resolve("/nowhere/x").toStdString(), "/nowhere/x");

    EXPECT_TRUE(EngineFileExists(Name(Data("factory.txt"))));
    EXPECT_FALSE(EngineFileExists(Name(Data("missing.txt"))));
    DeleteEngineFile(Name(Data("both.txt")));  // removes the user's copy
    EXPECT_TRUE(std::filesystem::exists(Data("both.txt")));
    EXPECT_FALSE(std::filesystem::exists(UserData("both.txt")));
}

TEST_F(EngineFileHostTest, ReadingLeavesDataFilesWhereTheyAreWritingCopiesThem) {
    TempDir::WriteAt(Data("words.bin"), "factory words");
    // Opening for reading alone must not create a copy, or the user's folder would fill with
    // factory files that were never changed.
    EngineFile* reading = OpenEngineFile(Name(Data("words.bin")), kEngineFileRead, false, false);
    ASSERT_NE(reading, nullptr);
    EXPECT_EQ(ReadAll(reading), "factory words");
    CloseEngineFile(reading);
    EXPECT_FALSE(std::filesystem::exists(UserData("words.bin")));

    EngineFile* writing =
        OpenEngineFile(Name(Data("words.bin")), kEngineFileReadWrite, false, false);
    ASSERT_NE(writing, nullptr);
    // Only the first byte is written, so "Factory words" shows that the whole factory content was
    // copied before the write.
    EXPECT_EQ(WriteEngineFile(writing, "F", 1, 0), 1);
    CloseEngineFile(writing);
    EXPECT_EQ(TempDir::ReadAt(UserData("words.bin")), "Factory words");
    EXPECT_EQ(TempDir::ReadAt(Data("words.bin")), "factory words");
    // The copy gets owner-only permissions, like a newly created file.
    EXPECT_EQ(FileMode(UserData("words.bin")), 0600u);

    // A new file named inside the data folder is made in the user's copy of it (the typing
    // statistics file and its record file start this way), never in the data folder.
    EngineFile* made = OpenEngineFile(Name(Data("new.bin")), kEngineFileReadWrite, true, false);
    ASSERT_NE(made, nullptr);
    CloseEngineFile(made);
    EXPECT_TRUE(std::filesystem::exists(UserData("new.bin")));
    EXPECT_FALSE(std::filesystem::exists(Data("new.bin")));
}

// A read-only file of any other folder has no writable place: a copy in the user's copy of the
// data folder would never be found under its name again.
// The data tool gives a data folder alone: the user's copies go to its "data" folder, and a
// later write works on that copy rather than copying it one folder deeper.
TEST_F(EngineFileHostTest, WithoutAUserFolderWritesKeepToOneCopyInsideTheDataFolder) {
    zorvo::EngineFileHost& host = zorvo::EngineFileHost::Instance();
    host.SetFolders(QString::fromStdString(FakeBridge::DataDir()), QString());
    const std::string copy = Data("data/words.bin");
    TempDir::WriteAt(Data("words.bin"), "factory words");
    // The first pass makes the copy and the second has to find it. Taking "data/words.bin" for one
    // more factory file would put the second copy into "data/data".
    for (const char* change : {"F", "W"}) {
        SCOPED_TRACE(change);
        EngineFile* writing =
            OpenEngineFile(Name(Data("words.bin")), kEngineFileReadWrite, false, false);
        ASSERT_NE(writing, nullptr);
        EXPECT_EQ(WriteEngineFile(writing, change, 1, 0), 1);
        CloseEngineFile(writing);
        EXPECT_EQ(TempDir::ReadAt(copy), std::string(change) + "actory words");
        EXPECT_FALSE(std::filesystem::exists(Data("data/data"))) << "a copy of the copy";
    }
    EXPECT_EQ(TempDir::ReadAt(Data("words.bin")), "factory words");
    // Puts the user folder back, since the host is one shared instance and not part of this test.
    host.SetFolders(QString::fromStdString(FakeBridge::DataDir()),
                    QString::fromStdString(FakeBridge::UserDir()));
}

TEST_F(EngineFileHostTest, AReadOnlyFileOutsideTheDataFolderIsNotOpenedForWriting) {
    const std::string path = User("locked/settings.ini");
    TempDir::WriteAt(path, "old");
    // Leaves the owner the read right alone, so that opening for writing is refused while reading
    // still works.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    if (::access(path.c_str(), W_OK) == 0) {
        GTEST_SKIP() << "this process writes read-only files (root)";
    }
    // Both writing modes are refused even with the create flag set, because the file exists and
    // cannot be written. The refusal is logged, and no copy appears in the user's data folder.
    for (int access : {kEngineFileWrite, kEngineFileReadWrite}) {
        SCOPED_TRACE(access);
        EXPECT_EQ(OpenEngineFile(Name(path), access, true, false), nullptr);
    }
    EXPECT_TRUE(FakeBridge::LogContains("no writable place"));
    EXPECT_FALSE(std::filesystem::exists(UserData("settings.ini")));
    EXPECT_EQ(TempDir::ReadAt(path), "old");
    EngineFile* reading = OpenEngineFile(Name(path), kEngineFileRead, false, false);
    EXPECT_NE(reading, nullptr);
    CloseEngineFile(reading);
}

TEST_F(EngineFileHostTest, DispositionsFollowTheFlags) {
    struct Case {
        const char* label;
        int access;
        bool create;
        bool truncate;
        bool existing;
        bool opens;
        const char* contentAfter;  // null: no file
    };
    const Case cases[] = {
        {"read a missing file", kEngineFileRead, false, false, false, false, nullptr},
        {"read an existing file", kEngineFileRead, false, false, true, true, "old"},
        {"open a missing file without create", kEngineFileReadWrite, false, false, false, false,
         nullptr},
        {"create a missing file", kEngineFileReadWrite, true, false, false, true, ""},
        {"open an existing file", kEngineFileReadWrite, true, false, true, true, "old"},
        {"truncate an existing file", kEngineFileReadWrite, false, true, true, true, ""},
        {"write keeps the content until it is written", kEngineFileWrite, true, false, true, true,
         "old"},
        {"write with truncate empties the file", kEngineFileWrite, true, true, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string path = User("sub/file.txt");
        // Each row starts without the folder, so the row that creates a missing file also shows
        // that its folder is made on the way.
        std::filesystem::remove_all(User("sub"));
        if (c.existing) {
            TempDir::WriteAt(path, "old");
        }
        EngineFile* file = OpenEngineFile(Name(path), c.access, c.create, c.truncate);
        EXPECT_EQ(file != nullptr, c.opens);
        // Rows that expect no file pass null here, which closing accepts.
        CloseEngineFile(file);
        // Looked at after closing, when nothing written can still be pending. A refused open must
        // not leave an empty file behind either.
        EXPECT_EQ(std::filesystem::exists(path), c.contentAfter != nullptr);
        if (c.contentAfter != nullptr) {
            EXPECT_EQ(TempDir::ReadAt(path), c.contentAfter);
        }
    }
}

TEST_F(EngineFileHostTest, CreatedFilesAreTheOwnersOnly) {
    EngineFile* file = OpenEngineFile(Name(User("new/state.bin")), kEngineFileWrite, true, true);
    ASSERT_NE(file, nullptr);
    CloseEngineFile(file);
    EXPECT_EQ(FileMode(User("new/state.bin")), 0600u);
}

TEST_F(EngineFileHostTest, TransfersAtTheCurrentOrAGivenPosition) {
    TempDir::WriteAt(User("pos.txt"), "abcdef");
    EngineFile* file = OpenEngineFile(Name(User("pos.txt")), kEngineFileReadWrite, false, false);
    ASSERT_NE(file, nullptr);
    char buffer[4] = {};
    // Offset 3 of "abcdef" gives "de" and leaves the position at 5. The next read asks for 4 bytes
    // there and gets the single "f" that remains.
    EXPECT_EQ(ReadEngineFile(file, buffer, 2, 3), 2);
    EXPECT_EQ(std::string(buffer, 2), "de");
    EXPECT_EQ(ReadEngineFile(file, buffer, 4, kEngineFileCurrentPosition), 1);
    EXPECT_EQ(buffer[0], 'f');
    // Writing at 0 moves the position to 2, so the "Z" lands there and the file becomes "XYZdef".
    EXPECT_EQ(WriteEngineFile(file, "XY", 2, 0), 2);
    EXPECT_EQ(WriteEngineFile(file, "Z", 1, kEngineFileCurrentPosition), 1);
    // -7 is neither an offset nor the marker for the current position, so the transfer is refused.
    // The size and content checked below show that the refused write changed nothing.
    EXPECT_EQ(ReadEngineFile(file, buffer, 1, -7), -1);
    EXPECT_EQ(WriteEngineFile(file, "!", 1, -7), -1);
    EXPECT_EQ(GetEngineFileSize(file), 6);
    CloseEngineFile(file);
    EXPECT_EQ(TempDir::ReadAt(User("pos.txt")), "XYZdef");
    CloseEngineFile(nullptr);
}

TEST_F(EngineFileHostTest, ReplacedContentKeepsPermissionsAndTheHandle) {
    std::string path = TempDir::WriteAt(User("image.bin"), "old content");
    // Sets a mode other than the 0600 given to new files, so that keeping the old permissions can
    // be told from creating the file afresh.
    std::filesystem::permissions(path, std::filesystem::perms(0640));
    EngineFile* file = OpenEngineFile(Name(path), kEngineFileReadWrite, true, false);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(ReplaceEngineFileContent(file, "new", 3));
    EXPECT_EQ(TempDir::ReadAt(path), "new");
    EXPECT_EQ(FileMode(path), 0640u);
    // The replacement puts a new file under the name, so the open handle must lead to that one.
    // Still bound to the old file, it would read "old content" here, and the "N" written next
    // would never show under the path.
    EXPECT_EQ(ReadAll(file), "new");
    EXPECT_EQ(WriteEngineFile(file, "N", 1, 0), 1);
    CloseEngineFile(file);
    EXPECT_EQ(TempDir::ReadAt(path), "New");

    // Without its folder the replacement fails and reports it.
    file = OpenEngineFile(Name(User("gone/image.bin")), kEngineFileReadWrite, true, false);
    ASSERT_NE(file, nullptr);
    // The handle is still open when its folder goes, so the failure comes from having no place for
    // the new content and not from the handle.
    std::filesystem::remove_all(User("gone"));
    EXPECT_FALSE(ReplaceEngineFileContent(file, "x", 1));
    CloseEngineFile(file);
}

// What a save killed between the creation of its temporary and the rename leaves behind goes at
// the next open or save of the file; nothing else beside it does.
TEST_F(EngineFileHostTest, StaleSaveTemporariesAreRemovedAtTheNextOpenOrSave) {
    namespace fs = std::filesystem;
    const std::string path = TempDir::WriteAt(User("settings.ini"), "QuietMode = 1\n");
    const std::string linkTarget = TempDir::WriteAt(User("mine.txt"), "the user's");
    // A leftover is recognised by the file's exact name, ".zvsave-" and six letters or digits.
    // Each name in the second list breaks one part of that pattern.
    const char* const stale[] = {
        "settings.ini.zvsave-AbCdEf",
        "settings.ini.zvsave-abcdef",  // one case only, as one in 32 random parts are
        "settings.ini.zvsave-ABC123",  // digits too
    };
    const char* const kept[] = {
        "settings.ini.backup",          // a name a person chose
        "settings.ini.AbCdEf",          // another program's temporary
        "settings.ini.zvsave-AbCdE",    // five letters
        "settings.ini.zvsave-AbCdEfG",  // seven
        "settings.ini.zvsave-AbC_Ef",   // not a letter or digit
        "settings.ini-zvsave-AbCdEf",   // another separator
        "Settings.ini.zvsave-AbCdEf",   // another file's
        "other.ini.zvsave-AbCdEf",      // likewise
    };
    const struct {
        const char* name;
        std::function<void()> trigger;
    } rows[] = {
        {"open for reading",
         [&] { CloseEngineFile(OpenEngineFile(Name(path), kEngineFileRead, false, false)); }},
        {"save",
         [&] {
             // Opened before the temporaries are planted: the save itself must remove them.
             EngineFile* file = OpenEngineFile(Name(path), kEngineFileReadWrite, true, false);
             // A failed ASSERT leaves only this lambda, which it may do because the lambda returns
             // nothing; the checks after the trigger still run.
             ASSERT_NE(file, nullptr);
             TempDir::WriteAt(User("settings.ini.zvsave-qWeRtY"), "stale too");
             // The length is passed explicitly: "QuietMode = 0" has 13 characters and the line
             // break makes 14.
             ASSERT_TRUE(ReplaceEngineFileContent(file, "QuietMode = 0\n", 14));
             CloseEngineFile(file);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const char* name : stale) {
            TempDir::WriteAt(User(name), "a killed save's content");
        }
        for (const char* name : kept) {
            TempDir::WriteAt(User(name), "keep");
        }
        // The names planted from here on fit the pattern, but what they name is no plain file with
        // a single name: a link, a folder, and a file that "hardlink.txt" names too. The cleanup
        // has to leave all three.
        fs::create_symlink(linkTarget, User("settings.ini.zvsave-LiNkEd"));
        fs::create_directory(User("settings.ini.zvsave-DiReCt"));
        TempDir::WriteAt(User("settings.ini.zvsave-HaRdLn"), "two names");
        fs::create_hard_link(User("settings.ini.zvsave-HaRdLn"), User("hardlink.txt"));

        row.trigger();
        for (const char* name : stale) {
            EXPECT_FALSE(fs::exists(User(name))) << name;
        }
        // Matters for the save row, which plants this file after its open; in the first row it was
        // never there.
        EXPECT_FALSE(fs::exists(User("settings.ini.zvsave-qWeRtY")));
        for (const char* name : kept) {
            EXPECT_TRUE(fs::exists(User(name))) << name;
        }
        EXPECT_TRUE(fs::is_symlink(User("settings.ini.zvsave-LiNkEd")));
        // Removing or writing through the link would have reached the user's own file.
        EXPECT_EQ(TempDir::ReadAt(linkTarget), "the user's");
        EXPECT_TRUE(fs::is_directory(User("settings.ini.zvsave-DiReCt")));
        EXPECT_TRUE(fs::exists(User("settings.ini.zvsave-HaRdLn")));

        // Creating a link or folder under a taken name throws, so these go before the next row
        // plants them again.
        fs::remove(User("settings.ini.zvsave-LiNkEd"));
        fs::remove(User("settings.ini.zvsave-DiReCt"));
        fs::remove(User("settings.ini.zvsave-HaRdLn"));
        fs::remove(User("hardlink.txt"));
    }
    EXPECT_EQ(TempDir::ReadAt(path), "QuietMode = 0\n");

    // The factory data folder is never touched.
    TempDir::WriteAt(Data("languages.lst"), "English");
    TempDir::WriteAt(Data("languages.lst.zvsave-AbCdEf"), "not ours to remove");
    // Without a user's copy the name resolves to the factory file itself, so this open works right
    // beside the planted leftover.
    CloseEngineFile(OpenEngineFile(Name(Data("languages.lst")), kEngineFileRead, false, false));
    EXPECT_TRUE(fs::exists(Data("languages.lst.zvsave-AbCdEf")));
}

TEST_F(EngineFileHostTest, MovingAsideKeepsTheFileOwnerOnlyAndNeverReplaces) {
    TempDir::WriteAt(User("a.udb"), "old");
    // Starts readable by everyone, so the 0600 at the end shows that moving aside tightens the
    // permissions.
    std::filesystem::permissions(User("a.udb"), std::filesystem::perms(0644));
    TempDir::WriteAt(User("taken"), "taken");

    // The three refusals are a taken target, a target in another folder and a missing source. None
    // of them may change either file, which the two reads below confirm.
    EXPECT_FALSE(MoveEngineFileAside(Name(User("a.udb")), Name(User("taken"))));
    EXPECT_FALSE(MoveEngineFileAside(Name(User("a.udb")), Name(UserData("a.bad"))))
        << "another folder";
    EXPECT_FALSE(MoveEngineFileAside(Name(User("missing")), Name(User("b.bad"))));
    EXPECT_EQ(TempDir::ReadAt(User("taken")), "taken");
    EXPECT_EQ(TempDir::ReadAt(User("a.udb")), "old");

    EXPECT_TRUE(MoveEngineFileAside(Name(User("a.udb")), Name(User("a.bad"))));
    EXPECT_FALSE(std::filesystem::exists(User("a.udb")));
    EXPECT_EQ(TempDir::ReadAt(User("a.bad")), "old");
    EXPECT_EQ(FileMode(User("a.bad")), 0600u);
}

// The conversion of an old file keeps it aside first and replaces it whole afterwards: the
// aside name must keep the old content through the replacement.
TEST_F(EngineFileHostTest, CopyingAsideLeavesTheFileInPlaceAndSurvivesItsReplacement) {
    TempDir::WriteAt(User("a.udb"), "old");
    TempDir::WriteAt(User("taken"), "taken");

    EXPECT_FALSE(CopyEngineFileAside(Name(User("a.udb")), Name(User("taken"))));
    EXPECT_FALSE(CopyEngineFileAside(Name(User("a.udb")), Name(UserData("a.bad"))))
        << "another folder";
    EXPECT_FALSE(CopyEngineFileAside(Name(User("missing")), Name(User("b.bad"))));
    TempDir::WriteAt(Data("English.qdb.le"), "factory");
    EXPECT_FALSE(CopyEngineFileAside(Name(Data("English.qdb.le")), Name(Data("English.old"))))
        << "the data folder's own file";
    EXPECT_EQ(TempDir::ReadAt(User("taken")), "taken");

    ASSERT_TRUE(CopyEngineFileAside(Name(User("a.udb")), Name(User("a.bad"))));
    EXPECT_EQ(TempDir::ReadAt(User("a.udb")), "old");
    EXPECT_EQ(TempDir::ReadAt(User("a.bad")), "old");
    EXPECT_EQ(FileMode(User("a.bad")), 0600u);

    // Opened only after the copy was made, in the order a conversion needs: keep the old content
    // first, then replace the file.
    EngineFile* file = OpenEngineFile(Name(User("a.udb")), kEngineFileReadWrite, false, false);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(ReplaceEngineFileContent(file, "new", 3));
    CloseEngineFile(file);
    EXPECT_EQ(TempDir::ReadAt(User("a.udb")), "new");
    // If both names shared one file and it were rewritten in place, this would read "new".
    EXPECT_EQ(TempDir::ReadAt(User("a.bad")), "old");
}

TEST_F(EngineFileHostTest, ADataFilesCopyIsMovedAsideBesideItAndTheFactoryFileReadPastIt) {
    TempDir::WriteAt(Data("English.qdb.le"), "factory");
    // Without a copy the factory file is what the name stands for; it is never moved.
    EngineFile* factory = OpenFactoryDataFile(Name(Data("English.qdb.le")));
    ASSERT_NE(factory, nullptr);
    // One byte longer than "factory" and zeroed, so the text built from it ends behind the 7 bytes
    // read.
    char bytes[8] = {};
    EXPECT_EQ(ReadEngineFile(factory, bytes, 7, 0), 7);
    CloseEngineFile(factory);
    EXPECT_EQ(std::string(bytes), "factory");
    EXPECT_FALSE(MoveEngineFileAside(Name(Data("English.qdb.le")), Name(Data("English.old"))));
    EXPECT_EQ(TempDir::ReadAt(Data("English.qdb.le")), "factory");

    TempDir::WriteAt(UserData("English.qdb.le"), "copy");
    factory = OpenFactoryDataFile(Name(Data("English.qdb.le")));
    ASSERT_NE(factory, nullptr);
    // The length tells the files apart: the user's "copy" has only 4 bytes, so 7 can come only
    // from the factory file.
    EXPECT_EQ(ReadEngineFile(factory, bytes, 7, 0), 7) << "the copy is passed over";
    CloseEngineFile(factory);
    EXPECT_EQ(OpenFactoryDataFile(Name(Data("missing.qdb.le"))), nullptr);
    EXPECT_EQ(OpenFactoryDataFile(Name(User("a.udb"))), nullptr) << "not a data file";

    // Both names are given in the data folder, yet the move happens in the user's copy of it.
    // After it the plain name stands for the factory file again.
    EXPECT_TRUE(
        MoveEngineFileAside(Name(Data("English.qdb.le")), Name(Data("English.qdb.le.old"))));
    EXPECT_EQ(TempDir::ReadAt(UserData("English.qdb.le.old")), "copy");
    EXPECT_FALSE(std::filesystem::exists(UserData("English.qdb.le")));
    EXPECT_EQ(TempDir::ReadAt(Data("English.qdb.le")), "factory");
    EXPECT_FALSE(std::filesystem::exists(Data("English.qdb.le.old")));
}

TEST_F(EngineFileHostTest, ListingCoversTheUsersCopyAndTheDataFolder) {
    TempDir::WriteAt(Data("English.qdb.le"), "factory");
    TempDir::WriteAt(Data("German.QDB.LE"), "factory");
    TempDir::WriteAt(Data("notes.txt"), "other");
    TempDir::WriteAt(UserData("English.qdb.le"), "user");
    TempDir::WriteAt(UserData("French.qdb.le"), "user");
    Array<Str*> names;
    // The pattern matches without regard to case and the names keep their own spelling, so
    // "German.QDB.LE" is listed as it is. "English.qdb.le" lies in both folders and is expected
    // once, and "notes.txt" falls out.
    ListEngineFiles(GetDataDirPrefix(), Str(L"*.qdb.le"), names);
    std::vector<std::string> listed;
    for (int i = 0; i < names.GetCount(); ++i) {
        listed.push_back(Utf8Of(*names[i]));
        // The listing hands over strings made on the heap, and the caller has to delete each one
        // after copying its text.
        delete names[i];
    }
    // Sorted so that the comparison does not depend on the order in which the two folders are
    // read.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed,
              (std::vector<std::string>{"English.qdb.le", "French.qdb.le", "German.QDB.LE"}));
}

}  // namespace
