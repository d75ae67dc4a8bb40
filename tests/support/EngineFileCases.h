#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/Array.h"
#include "runtime/Bridge.h"
#include "runtime/Str.h"
#include "support/TempDir.h"
#include "support/Utf8.h"

// The engine-file contract of runtime/Bridge.h as one table of cases that every host of the bridge
// runs (the tools' host and the UI's bridge): a host's test fixture derives from EngineFileCases,
// gives its bridge the two folders in UseFolders, and runs each behaviour in a TEST_F of its own.
namespace zorvo::test {

class EngineFileCases : public testing::Test {
protected:
    // Hands the host's bridge a data folder and a user folder (the user's copy of the data folder
    // is "data/" inside it). Called once per case, with fresh folders.
    virtual void UseFolders(const std::string& data, const std::string& user) = 0;

    // Fresh folders for one case, handed to the host: data/ and user/ (user/data/ is the copy).
    void Fresh() {
        temp = std::make_unique<TempDir>();
        data = temp->File("data") + "/";
        user = temp->File("user") + "/";
        copy = user + "data/";
        std::filesystem::create_directories(data);
        std::filesystem::create_directories(user);
        UseFolders(data, user);
    }

    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }
    static int ModeOf(const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
    }
    static Str S(const std::string& text) { return Str(text.c_str()); }

    // The whole content of an open file from its start; "<unreadable>" when it cannot be read.
    static std::string ReadAll(EngineFile* file) {
        const int64_t size = GetEngineFileSize(file);
        std::string bytes(static_cast<size_t>(size), '\0');
        if (size > 0 && ReadEngineFile(file, bytes.data(), static_cast<int>(size), 0) != size) {
            return "<unreadable>";
        }
        return bytes;
    }

    // The content of the file a name opens for reading; "<none>" when it does not open.
    static std::string ReadName(const std::string& name) {
        EngineFile* file = OpenEngineFile(S(name), kEngineFileRead, false, false);
        if (file == nullptr) {
            return "<none>";
        }
        std::string bytes = ReadAll(file);
        CloseEngineFile(file);
        return bytes;
    }

    // A name under the data folder resolves to the user's copy first, then to the data folder;
    // reading never copies, and a name outside the data folder stands for itself.
    void ResolveOrder() {
        struct Case {
            const char* name;
            const char* inData;  // null: no such file
            const char* inCopy;
            const char* read;
        };
        const Case cases[] = {
            {"only the data folder has it", "factory", nullptr, "factory"},
            {"only the copy has it", nullptr, "learned", "learned"},
            {"the copy hides the data folder's", "factory", "learned", "learned"},
            {"neither has it", nullptr, nullptr, "<none>"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Fresh();
            if (c.inData != nullptr) {
                TempDir::WriteAt(data + "file.qdb.le", c.inData);
            }
            if (c.inCopy != nullptr) {
                TempDir::WriteAt(copy + "file.qdb.le", c.inCopy);
            }
            EXPECT_EQ(ReadName(data + "file.qdb.le"), c.read);
            EXPECT_EQ(EngineFileExists(S(data + "file.qdb.le")), c.inData || c.inCopy);
            EXPECT_EQ(Exists(copy + "file.qdb.le"), c.inCopy != nullptr)
                << "reading copies nothing";
        }
        Fresh();
        TempDir::WriteAt(user + "settings.ini", "user file");
        EXPECT_EQ(ReadName(user + "settings.ini"), "user file");
        EXPECT_FALSE(EngineFileExists(S(user + "missing.ini")));
        EXPECT_EQ(ReadName(""), "<none>") << "an empty name";
        EXPECT_FALSE(EngineFileExists(S("")));
    }

    // The data folder's own file, read past the user's copy; nothing for a copy alone or a name
    // outside the data folder.
    void FactoryFilePastTheCopy() {
        Fresh();
        TempDir::WriteAt(data + "both.qdb.le", "factory");
        TempDir::WriteAt(copy + "both.qdb.le", "learned");
        TempDir::WriteAt(copy + "copy-only.qdb.le", "learned");
        TempDir::WriteAt(user + "UserData.udb", "user");
        EngineFile* file = OpenFactoryDataFile(S(data + "both.qdb.le"));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(ReadAll(file), "factory");
        CloseEngineFile(file);
        EXPECT_EQ(OpenFactoryDataFile(S(data + "copy-only.qdb.le")), nullptr);
        EXPECT_EQ(OpenFactoryDataFile(S(user + "UserData.udb")), nullptr);
        EXPECT_EQ(OpenFactoryDataFile(S("")), nullptr);
    }

    // Kind, create and truncate: which files open, what they hold, and where writes land. A data
    // file is only ever written in the user's copy; a write without truncate keeps the content.
    void KindCreateTruncate() {
        enum Where { kNowhere, kUserFolder, kDataFolder };
        struct Case {
            const char* name;
            Where existing;  // where "old" lies before the open
            bool dataName;   // the name is under the data folder, else in the user folder
            int kind;
            bool create;
            bool truncate;
            const char* content;  // read back through the handle; null: the open fails
            const char* written;  // the file after writing "new" at the start; null: no write
        };
        const Case cases[] = {
            {"read a missing file", kNowhere, false, 0, false, false, nullptr, nullptr},
            {"read an existing file", kUserFolder, false, 0, false, false, "old", nullptr},
            {"read-write a missing file without create", kNowhere, false, 2, false, false, nullptr,
             nullptr},
            {"read-write creates a missing file", kNowhere, false, 2, true, false, "", "new"},
            {"read-write keeps an existing file", kUserFolder, false, 2, false, false, "old",
             "new"},
            {"truncate empties an existing file", kUserFolder, false, 2, false, true, "", "new"},
            {"write without truncate keeps the content", kUserFolder, false, 1, true, false, "old",
             "new"},
            {"write without create or truncate keeps the content", kUserFolder, false, 1, false,
             false, "old", "new"},
            {"write with truncate empties the file", kUserFolder, false, 1, true, true,
             "<unreadable>", "new"},
            {"write a data file works on the user's copy", kDataFolder, true, 2, false, false,
             "old", "new"},
            {"truncating a data file empties only the copy", kDataFolder, true, 1, true, true,
             "<unreadable>", "new"},
            {"a new data file is made in the copy", kNowhere, true, 2, true, false, "", "new"},
            {"a missing data file without create", kNowhere, true, 2, false, false, nullptr,
             nullptr},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Fresh();
            const std::string name = (c.dataName ? data : user) + "file.bin";
            const std::string target = c.dataName ? copy + "file.bin" : name;
            if (c.existing == kUserFolder) {
                TempDir::WriteAt(name, "old");
            } else if (c.existing == kDataFolder) {
                TempDir::WriteAt(data + "file.bin", "old");
            }
            EngineFile* file = OpenEngineFile(S(name), c.kind, c.create, c.truncate);
            ASSERT_EQ(file != nullptr, c.content != nullptr);
            if (file == nullptr) {
                EXPECT_FALSE(c.dataName && Exists(copy + "file.bin")) << "nothing copied";
                continue;
            }
            if (c.kind != 1 || !c.truncate) {
                EXPECT_EQ(ReadAll(file), c.content);
            }
            if (c.written != nullptr) {
                EXPECT_EQ(WriteEngineFile(file, "new", 3, 0), 3);
            }
            CloseEngineFile(file);
            if (c.written != nullptr) {
                EXPECT_EQ(TempDir::ReadAt(target).substr(0, 3), c.written);
                if (c.existing != kUserFolder) {
                    EXPECT_EQ(ModeOf(target) & 0077, 0) << "made owner-only";
                }
            }
            if (c.existing == kDataFolder) {
                EXPECT_EQ(TempDir::ReadAt(data + "file.bin"), "old") << "the data folder unchanged";
            } else if (c.dataName) {
                EXPECT_FALSE(Exists(data + "file.bin")) << "nothing new in the data folder";
            }
        }
    }

    // Positions: -1 is the current one, any other negative one fails the seek and transfers
    // nothing; bad arguments answer -1.
    void Seeks() {
        Fresh();
        EngineFile* file = OpenEngineFile(S(user + "seek.bin"), kEngineFileReadWrite, true, true);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(WriteEngineFile(file, "abcdef", 6, 0), 6);
        char buffer[8] = {};
        EXPECT_EQ(ReadEngineFile(file, buffer, 2, 1), 2);
        EXPECT_EQ(std::string(buffer, 2), "bc");
        EXPECT_EQ(ReadEngineFile(file, buffer, 2, kEngineFileCurrentPosition), 2);
        EXPECT_EQ(std::string(buffer, 2), "de") << "on from the current position";
        EXPECT_EQ(ReadEngineFile(file, buffer, 2, -7), -1);
        EXPECT_EQ(WriteEngineFile(file, "zz", 2, -7), -1);
        EXPECT_EQ(ReadEngineFile(file, buffer, -1, 0), -1) << "a negative count";
        EXPECT_EQ(WriteEngineFile(file, nullptr, 2, 0), -1) << "no bytes";
        EXPECT_EQ(ReadEngineFile(nullptr, buffer, 2, 0), -1) << "no file";
        EXPECT_EQ(WriteEngineFile(nullptr, "zz", 2, 0), -1);
        EXPECT_EQ(GetEngineFileSize(nullptr), 0);
        EXPECT_FALSE(ReplaceEngineFileContent(nullptr, "x", 1));
        EXPECT_FALSE(ReplaceEngineFileContent(file, "x", -1));
        CloseEngineFile(nullptr);
        CloseEngineFile(file);
        EXPECT_EQ(TempDir::ReadAt(user + "seek.bin"), "abcdef") << "failed calls wrote nothing";
    }

    // A replaced content keeps the handle on the new file and leaves no temporary behind.
    void ReplacedContent() {
        Fresh();
        TempDir::WriteAt(data + "model.bin", "factory");
        EngineFile* file = OpenEngineFile(S(data + "model.bin"), kEngineFileWrite, true, false);
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(ReplaceEngineFileContent(file, "replaced", 8));
        EXPECT_EQ(GetEngineFileSize(file), 8);
        EXPECT_EQ(ReadAll(file), "replaced");
        CloseEngineFile(file);
        EXPECT_EQ(TempDir::ReadAt(copy + "model.bin"), "replaced");
        EXPECT_EQ(TempDir::ReadAt(data + "model.bin"), "factory");
        EXPECT_EQ(ModeOf(copy + "model.bin") & 0077, 0);
        int entries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(copy)) {
            (void)entry;
            ++entries;
        }
        EXPECT_EQ(entries, 1) << "no temporary left";
    }

    // Moving and copying aside: never onto an existing file, never a file of the data folder
    // itself, beside the user's copy of a data file, owner-only.
    void Aside() {
        struct Case {
            const char* name;
            bool keep;        // copy aside, else move
            bool dataName;    // the name is under the data folder
            bool inCopy;      // with a user's copy (for data names)
            bool asideTaken;  // a file lies at the aside name already
            bool done;
        };
        const Case cases[] = {
            {"move a user file", false, false, false, false, true},
            {"copy a user file", true, false, false, false, true},
            {"move onto an existing file", false, false, false, true, false},
            {"copy onto an existing file", true, false, false, true, false},
            {"move the copy of a data file", false, true, true, false, true},
            {"a data file without a copy stays", false, true, false, false, false},
            {"nor is it copied", true, true, false, false, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Fresh();
            const std::string folder = c.dataName ? data : user;
            const std::string place = c.dataName && c.inCopy ? copy : folder;
            if (c.dataName) {
                TempDir::WriteAt(data + "UserData.udb", "factory");
            }
            if (!c.dataName || c.inCopy) {
                TempDir::WriteAt(place + "UserData.udb", "mine");
            }
            if (c.asideTaken) {
                TempDir::WriteAt(place + "UserData.udb.old", "older");
            }
            const Str name = S(folder + "UserData.udb");
            const Str aside = S(folder + "UserData.udb.old");
            const bool done =
                c.keep ? CopyEngineFileAside(name, aside) : MoveEngineFileAside(name, aside);
            EXPECT_EQ(done, c.done);
            if (c.done) {
                EXPECT_EQ(TempDir::ReadAt(place + "UserData.udb.old"), "mine");
                EXPECT_EQ(ModeOf(place + "UserData.udb.old") & 0077, 0);
                EXPECT_EQ(Exists(place + "UserData.udb"), c.keep);
            } else if (c.asideTaken) {
                EXPECT_EQ(TempDir::ReadAt(place + "UserData.udb.old"), "older") << "not replaced";
                EXPECT_EQ(TempDir::ReadAt(place + "UserData.udb"), "mine");
            }
            if (c.dataName) {
                EXPECT_EQ(TempDir::ReadAt(data + "UserData.udb"), "factory");
                EXPECT_FALSE(Exists(data + "UserData.udb.old"));
            }
        }
        Fresh();
        EXPECT_FALSE(MoveEngineFileAside(S(""), S(user + "x"))) << "an empty name";
        EXPECT_FALSE(MoveEngineFileAside(S(user + "missing"), S(user + "x")));
    }

    // A listing of the data folder covers the copy and the data folder, each name once, the
    // pattern ignoring case; other folders alone.
    void Listing() {
        Fresh();
        TempDir::WriteAt(data + "English.qdb.le", "f");
        TempDir::WriteAt(data + "German.QDB.LE", "f");
        TempDir::WriteAt(copy + "English.qdb.le", "u");
        TempDir::WriteAt(copy + "French.qdb.le", "u");
        TempDir::WriteAt(data + "notes.txt", "f");
        TempDir::WriteAt(user + "Own.qdb.le", "u");
        EXPECT_EQ(List(data, "*.qdb.le"),
                  (std::vector<std::string>{"English.qdb.le", "French.qdb.le", "German.QDB.LE"}));
        EXPECT_EQ(List(user, "*.qdb.le"), (std::vector<std::string>{"Own.qdb.le"}));
        EXPECT_TRUE(List(user + "nothing-here/", "*").empty());
        EXPECT_TRUE(List("", "*").empty()) << "an empty folder name";
    }

    // The names of a listing, sorted; the Str objects are the caller's and are freed here.
    static std::vector<std::string> List(const std::string& folder, const std::string& pattern) {
        Array<Str*> out(4);
        ListEngineFiles(S(folder), S(pattern), out);
        std::vector<std::string> names;
        for (int i = 0; i < out.GetCount(); ++i) {
            names.push_back(Utf8Of(*out[i]));
            delete out[i];
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::unique_ptr<TempDir> temp;
    std::string data;
    std::string user;
    std::string copy;
};

}  // namespace zorvo::test

// The behaviours of the table as tests of a fixture derived from EngineFileCases.
#define ZORVO_ENGINE_FILE_TESTS(Fixture)                         \
    TEST_F(Fixture, NamesResolveToTheUsersCopyFirst) {           \
        ResolveOrder();                                          \
    }                                                            \
    TEST_F(Fixture, TheFactoryFileIsReadPastTheCopy) {           \
        FactoryFilePastTheCopy();                                \
    }                                                            \
    TEST_F(Fixture, KindCreateAndTruncate) {                     \
        KindCreateTruncate();                                    \
    }                                                            \
    TEST_F(Fixture, FailedSeeksAndBadArgumentsTransferNothing) { \
        Seeks();                                                 \
    }                                                            \
    TEST_F(Fixture, ReplacedContentKeepsTheHandle) {             \
        ReplacedContent();                                       \
    }                                                            \
    TEST_F(Fixture, AsideNeverReplaces) {                        \
        Aside();                                                 \
    }                                                            \
    TEST_F(Fixture, ListingsNameEachFileOnce) {                  \
        Listing();                                               \
    }
