/*
 * Checks how a context loads its configuration over several starts, and where it finds and writes
 * its files. Each start is a new TestAppContext on the same factory data folder and user folder,
 * so whatever carries over from one start to the next does so through the files. The tests edit
 * those files between starts, then compare the files, the loaded configuration and the startup
 * report. A changed factory configuration is merged into the user's copy, while a changed stamp in
 * the data folder's "bh" file clears the user's data folder. These two are checked apart and
 * together.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/ui/TestAppContext.h"
#include "ui/config/Config.h"
#include "ui/files/PathResolver.h"

namespace {

namespace fs = std::filesystem;
using testing::Contains;
using testing::IsEmpty;
using zorvo::test::TestAppContext;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The value of a "key=value" line of a configuration file; none without one.
std::optional<std::string> ValueIn(const std::string& file, const std::string& key) {
    // A file that cannot be opened gives no lines, and so no value.
    std::ifstream in(file);
    std::string line;
    std::optional<std::string> value;
    while (std::getline(in, line)) {
        // rfind with position 0 tests only the start of the line. The "=" belongs to what is
        // compared, so "ch" does not match "choice.max.items=50".
        if (line.rfind(key + "=", 0) == 0) {
            // With a key on several lines the last one wins. A line with nothing after the "="
            // gives an empty string, which differs from no value.
            value = line.substr(key.size() + 1);
        }
    }
    return value;
}

// Replaces (or adds) a key's line of a configuration file.
void SetValueIn(const std::string& file, const std::string& key, const std::string& value) {
    std::ifstream in(file);
    std::string text;
    std::string line;
    bool found = false;
    // The other lines keep their text and order. Each line is written back with a line break, so a
    // last line without one gains it, and a key that has to be added starts on a line of its own.
    while (std::getline(in, line)) {
        if (line.rfind(key + "=", 0) == 0) {
            line = key + "=" + value;
            found = true;
        }
        text += line + "\n";
    }
    if (!found) {
        text += key + "=" + value + "\n";
    }
    TempDir::WriteAt(file, text);
}

// Hex digits in lower case, the form in which the user's copy stores the checksum under "ch".
std::string Md5Of(const std::string& file) {
    return QCryptographicHash::hash(QByteArray::fromStdString(TempDir::ReadAt(file)),
                                    QCryptographicHash::Md5)
        .toHex()
        .toStdString();
}

int AsideCopies(const std::string& folder) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // The comparison adds 1 for a name that starts with the prefix and 0 for any other. The
        // folder has to exist, since directory_iterator throws without it.
        count += entry.path().filename().string().rfind("ZorvoConfig.ini.old-", 0) == 0;
    }
    return count;
}

// The last line puts the user's data folder at "data" below the user folder, which the paths in
// the tests rely on.
constexpr const char* kFactoryText =
    "choice.max.items=50\n"
    "kb.idle.timeout=15000\n"
    "folder.name.data=data\n";

// A data folder and a user folder that the starts of a test share, each start a new context as
// at a new plugin load.
class AppContextStartupTest : public testing::Test {
protected:
    void SetUp() override {
        // Both folder names end with a slash, so the tests can append a file name directly.
        data = temp.File("data") + "/";
        user = temp.File("user") + "/";
        factory = data + "ZorvoConfig.ini";
        copy = user + "ZorvoConfig.ini";
        TempDir::WriteAt(factory, kFactoryText);
    }

    // A new context on the folders, loaded; its result in loaded.
    RefPtr<TestAppContext> Start() {
        RefPtr<TestAppContext> context = new TestAppContext(data, user);
        loaded = context->LoadConfig();
        return context;
    }

    TempDir temp;
    std::string data;
    std::string user;
    std::string factory;
    std::string copy;
    // -1 before any start, so a check for 0 can only pass after a load that succeeded.
    int loaded = -1;
};

TEST_F(AppContextStartupTest, TheFirstStartMakesTheUsersCopyAndTheSecondKeepsIt) {
    // The first line of this file is the stamp of the factory data set. A start stores it in the
    // user's copy under "bh".
    TempDir::WriteAt(data + "bh", "one\n");
    {
        // The block drops this context before the test edits the copy, so the second start finds
        // only the files.
        RefPtr<TestAppContext> first = Start();
        ASSERT_EQ(loaded, 0);
        EXPECT_TRUE(first->GetStartupReport().factoryCopyLoaded);
        // The checksum is that of the factory file, not of the user's copy, so the user's own
        // edits do not make it differ.
        EXPECT_EQ(ValueIn(copy, "ch"), Md5Of(factory));
        EXPECT_EQ(ValueIn(copy, "bh"), "one");
        EXPECT_EQ(ValueIn(copy, "kb.idle.enable"), "true") << "the built-in defaults are written";
        EXPECT_EQ(first->GetConfig()->GetConfigFilePath(), Q(copy));
        EXPECT_TRUE(first->GetConfig()->IsWatched());
        EXPECT_TRUE(first->GetPathResolver());
        EXPECT_EQ(first->GetMaxChoiceItems(), 50) << "applied after the load";
    }
    // Only the user's copy is edited. The factory file still matches the stored checksum, so the
    // second start must keep 9000 and not go back to the factory's 15000.
    SetValueIn(copy, "kb.idle.timeout", "9000");
    TempDir::WriteAt(user + "data/learned.dat", "mine");
    RefPtr<TestAppContext> second = Start();
    ASSERT_EQ(loaded, 0);
    EXPECT_FALSE(second->GetStartupReport().factoryCopyLoaded);
    EXPECT_EQ(second->GetConfig()->GetValue("kb.idle.timeout"), "9000");
    // -1 reports that no clearing took place.
    EXPECT_EQ(second->GetStartupReport().userDataCleared, -1);
    EXPECT_TRUE(fs::exists(user + "data/learned.dat"));
    EXPECT_EQ(AsideCopies(user), 0);
}

TEST_F(AppContextStartupTest, ANewFactoryInstallationLosesNoUserData) {
    struct Case {
        const char* name;
        bool newCopy;   // the factory configuration changed by one byte
        bool newStamp;  // the factory data set's stamp changed
    };
    // The two changes are independent: the checksum decides about merging the configuration, the
    // stamp about clearing the data folder. All four combinations are run so that neither is seen
    // to trigger the other.
    const Case cases[] = {
        {"nothing new", false, false},
        {"a factory copy one byte changed", true, false},
        {"a new stamp", false, true},
        {"both", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins as a first installation, without the copy, the stamp or the old copies
        // of the case before.
        fs::remove_all(user);
        TempDir::WriteAt(factory, kFactoryText);
        TempDir::WriteAt(data + "bh", "one\n");
        { Start(); }
        ASSERT_EQ(loaded, 0);
        // One key the factory also has, changed from 15000, and one that it does not know. Both
        // have to survive the merge.
        SetValueIn(copy, "kb.idle.timeout", "9000");
        SetValueIn(copy, "my.own.key", "mine");
        TempDir::WriteAt(user + "data/learned.dat", "learned");
        TempDir::WriteAt(user + "UserData.udb", "words");
        if (c.newCopy) {
            // The user never changed this key, so the merge takes the factory's new 40 over the
            // old 50, while the user's 9000 stays.
            SetValueIn(factory, "choice.max.items", "40");
        }
        if (c.newStamp) {
            TempDir::WriteAt(data + "bh", "two\n");
        }

        RefPtr<TestAppContext> second = Start();
        ASSERT_EQ(loaded, 0);
        const RefPtr<ZvConfig> config = second->GetConfig();
        const ZvStartupReport& report = second->GetStartupReport();
        EXPECT_EQ(config->GetValue("kb.idle.timeout"), "9000") << "the user's change is kept";
        EXPECT_EQ(config->GetValue("my.own.key"), "mine");
        EXPECT_EQ(config->GetValue("choice.max.items"), c.newCopy ? "40" : "50");
        EXPECT_EQ(ValueIn(copy, "kb.idle.timeout"), "9000") << "and saved";
        EXPECT_EQ(ValueIn(copy, "ch"), Md5Of(factory));
        EXPECT_EQ(ValueIn(copy, "bh"), c.newStamp ? "two" : "one");
        // The old copy is set aside only when the factory configuration changed; a new stamp alone
        // leaves none.
        EXPECT_EQ(AsideCopies(user), c.newCopy ? 1 : 0);
        EXPECT_EQ(report.factoryCopyLoaded, c.newCopy);
        if (c.newCopy) {
            EXPECT_THAT(report.kept, Contains(QString("kb.idle.timeout=9000")));
            EXPECT_THAT(report.taken, Contains(QString("choice.max.items=40")));
            // The report names the file set aside. It holds the copy as it was before the merge,
            // with the user's 9000 in it.
            EXPECT_EQ(ValueIn(user + report.asideName.toStdString(), "kb.idle.timeout"), "9000")
                << "the old copy is kept whole";
        }
        // A new stamp empties the folder but leaves the folder itself in place. UserData.udb lies
        // beside it in the user folder, so it is not touched.
        EXPECT_EQ(fs::exists(user + "data/learned.dat"), !c.newStamp);
        EXPECT_EQ(report.userDataCleared, c.newStamp ? 1 : -1);
        EXPECT_TRUE(fs::is_directory(user + "data"));
        EXPECT_EQ(TempDir::ReadAt(user + "UserData.udb"), "words") << "the user database stays";
        EXPECT_TRUE(config->IsWatched());
        // Ends the second context before the third start opens the same files.
        second.Release();

        // Written after any clearing. The second start stored the new checksum and stamp, so the
        // third must find nothing changed, leave this file alone and set no further copy aside.
        TempDir::WriteAt(user + "data/later.dat", "later");
        RefPtr<TestAppContext> third = Start();
        ASSERT_EQ(loaded, 0);
        EXPECT_EQ(third->GetStartupReport().userDataCleared, -1) << "the next start clears nothing";
        EXPECT_FALSE(third->GetStartupReport().factoryCopyLoaded);
        EXPECT_TRUE(fs::exists(user + "data/later.dat"));
        EXPECT_EQ(AsideCopies(user), c.newCopy ? 1 : 0);
    }
}

TEST_F(AppContextStartupTest, AUserDataFolderOutsideItsPlaceIsNeverRemoved) {
    struct Case {
        const char* name;
        std::string folderName;  // "folder.name.data"; a link when link is set
        bool link;
    };
    const std::string elsewhere = temp.File("elsewhere");
    // An empty name leads to the user folder itself and ".." to the folder that holds both the
    // user and the data folder. In the last case the name is the normal one, but the link leads
    // outside, so the name alone does not tell where the folder is.
    const Case cases[] = {
        {"the user folder itself", "", false},
        {"its parent", "..", false},
        {"a folder elsewhere", elsewhere, false},
        {"a link out of the user folder", "data", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(user);
        fs::remove_all(elsewhere);
        TempDir::WriteAt(factory, std::string("folder.name.data=") + c.folderName + "\n");
        // The user's copy has no stamp yet, so this one counts as new and would normally lead to a
        // clearing.
        TempDir::WriteAt(data + "bh", "new\n");
        TempDir::WriteAt(user + "UserData.udb", "words");
        TempDir::WriteAt(elsewhere + "/keep.dat", "outside");
        if (c.link) {
            // The link needs the user folder to exist, which writing UserData.udb has already seen
            // to.
            fs::create_directory_symlink(elsewhere, user + "data");
        }
        RefPtr<TestAppContext> context = Start();
        ASSERT_EQ(loaded, 0);
        EXPECT_EQ(TempDir::ReadAt(user + "UserData.udb"), "words");
        EXPECT_TRUE(fs::exists(copy));
        EXPECT_EQ(TempDir::ReadAt(elsewhere + "/keep.dat"), "outside");
        EXPECT_TRUE(fs::exists(data + "ZorvoConfig.ini")) << "nothing of the data folder either";
        // Nothing was cleared for this stamp, so it must not be recorded as if it had been.
        EXPECT_NE(context->GetConfig()->GetValue("bh"), "new") << "the stamp is not stored";
        EXPECT_EQ(context->GetStartupReport().userDataCleared, -1);
    }
}

TEST_F(AppContextStartupTest, AUserDataFolderInTheDataFolderComparesNothing) {
    // Taken from the user folder, "../data" is the factory data folder, so the two are one and the
    // same.
    TempDir::WriteAt(factory, "folder.name.data=../data\n");
    TempDir::WriteAt(data + "bh", "new\n");
    TempDir::WriteAt(data + "words.qdb.le", "factory");
    RefPtr<TestAppContext> context = Start();
    ASSERT_EQ(loaded, 0);
    EXPECT_TRUE(fs::exists(data + "words.qdb.le"));
    EXPECT_EQ(context->GetDataSearchPath(), Q(data)) << "the data folder alone";
    // With no separate user's copy the file is not treated as a factory original, even though it
    // lies in the data folder.
    EXPECT_FALSE(context->IsFactoryDataPath(Q(data + "words.qdb.le")));
    EXPECT_NE(context->GetConfig()->GetValue("bh"), "new");
}

TEST_F(AppContextStartupTest, WithoutAUsableFactoryCopyNothingIsMadeOrWatched) {
    struct Case {
        const char* name;
        const char* factoryText;  // null: no factory copy
        int result;
    };
    // The two failures stay apart in the result: kNoFile for a missing file, kFailed for one
    // without content.
    const Case cases[] = {
        {"no factory copy", nullptr, ZvConfig::kNoFile},
        {"an empty factory copy", "", ZvConfig::kFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also removes the factory file that SetUp wrote, which leaves the first case with none.
        fs::remove_all(data);
        fs::remove_all(user);
        if (c.factoryText != nullptr) {
            TempDir::WriteAt(factory, c.factoryText);
        }
        RefPtr<TestAppContext> context = Start();
        EXPECT_EQ(loaded, c.result);
        // A failed load leaves neither a configuration nor a resolver, so a caller must check the
        // result before using them.
        EXPECT_FALSE(context->GetConfig());
        EXPECT_FALSE(context->GetPathResolver());
        EXPECT_FALSE(fs::exists(user)) << "no user folder made";
    }
}

TEST_F(AppContextStartupTest, AFactoryCopyThatWentAwayLeavesTheUsersCopy) {
    { Start(); }
    ASSERT_EQ(loaded, 0);
    SetValueIn(copy, "kb.idle.timeout", "9000");
    // The emptied file comes first, so there is still a file to remove in the second round. Unlike
    // a first start, both rounds must load, because the user's copy is already there.
    for (const char* text : std::vector<const char*>{"", nullptr}) {
        SCOPED_TRACE(text ? "emptied" : "removed");
        if (text != nullptr) {
            TempDir::WriteAt(factory, text);
        } else {
            fs::remove(factory);
        }
        RefPtr<TestAppContext> context = Start();
        ASSERT_EQ(loaded, 0);
        EXPECT_EQ(context->GetConfig()->GetValue("kb.idle.timeout"), "9000");
        EXPECT_EQ(AsideCopies(user), 0);
    }
}

TEST_F(AppContextStartupTest, AnUnsavableUserCopyFailsTheLoad) {
    // A user folder below a plain file cannot be made, whoever runs the test.
    const std::string blocked = TempDir::WriteAt(temp.File("file"), "not a folder") + "/user/";
    RefPtr<TestAppContext> context = new TestAppContext(data, blocked);
    EXPECT_EQ(context->LoadConfig(), ZvConfig::kFailed);
    EXPECT_FALSE(context->GetPathResolver()) << "nothing runs after a failed load";
    // Either outcome will do, no configuration or one that is not watched; the first half keeps a
    // null one from being used.
    EXPECT_FALSE(context->GetConfig() && context->GetConfig()->IsWatched());
}

TEST_F(AppContextStartupTest, FoldersComeFromTheSettingsTheEnvironmentAndTheProgram) {
    // LoadConfig is not called here: the folders are worked out without a loaded configuration.
    RefPtr<TestAppContext> context = new TestAppContext(data, user);
    const QString home = Q(TestAppContext::Home());
    struct Case {
        const char* name;
        const char* userSetting;
        const char* dataSetting;
        const char* variable;
        QString userDir;
        QString dataDir;
    };
    // For the data folder the setting comes first, then the variable, then the program's folder.
    // With "/d" and "/v" both set the result is "/d", and with an empty setting it is "/v".
    const Case cases[] = {
        {"both settings", "/u", "/d", "/v", "/u", "/d"},
        {"no data setting: the variable", "/u", "", "/v", "/u", "/v"},
        {"nothing set: home and the program's folder", "", "", nullptr, home + "/.zorvo",
         QCoreApplication::applicationDirPath()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestAppContext::SetPlatformSetting("userdata", c.userSetting);
        TestAppContext::SetPlatformSetting("appdata", c.dataSetting);
        if (c.variable != nullptr) {
            // The last argument lets setenv replace the value left by the case before.
            setenv("ZORVO_APP_DATA", c.variable, 1);
        } else {
            unsetenv("ZORVO_APP_DATA");
        }
        EXPECT_EQ(context->GetUserDir(), c.userDir);
        EXPECT_EQ(context->GetAppDataDir(), c.dataDir);
    }
    // The environment belongs to the whole process, so a value left here would reach the tests
    // that run later.
    unsetenv("ZORVO_APP_DATA");
    EXPECT_EQ(context->GetDefaultUserDir(), home + "/.zorvo");
}

TEST_F(AppContextStartupTest, DataFilesAreFoundInTheUsersCopyFirst) {
    TempDir::WriteAt(data + "both.qdb.le", "factory");
    TempDir::WriteAt(data + "factory.qdb.le", "factory");
    RefPtr<TestAppContext> context = Start();
    ASSERT_EQ(loaded, 0);
    // Written after the start: the resolver has to find a copy that appears while the context is
    // running.
    TempDir::WriteAt(user + "data/both.qdb.le", "learned");
    // The order is the order of search, with the user's folder before the data folder and a
    // semicolon between them.
    EXPECT_EQ(context->GetDataSearchPath(), Q(user + "data/;" + data));
    const RefPtr<ZvPathResolver> resolver = context->GetPathResolver();
    // The caller passes the factory path and gets the user's file of that name if there is one.
    // Otherwise the path comes back unchanged, as for factory.qdb.le.
    EXPECT_EQ(resolver->Resolve(Q(data + "both.qdb.le")), Q(user + "data/both.qdb.le"));
    EXPECT_EQ(resolver->Resolve(Q(data + "factory.qdb.le")), Q(data + "factory.qdb.le"));
    EXPECT_TRUE(context->IsFactoryDataPath(Q(data + "factory.qdb.le")));
    EXPECT_FALSE(context->IsFactoryDataPath(Q(user + "data/both.qdb.le")));
}

TEST_F(AppContextStartupTest, WritablePlacesOfTheEngineFiles) {
    struct Case {
        const char* name;
        const char* inData;  // a file of that name in the data folder (null: none)
        const char* inCopy;  // in the user's copy of the data folder
        bool dataName;       // the name is under the data folder, else under "user/sub/"
        int flags;
        const char* result;  // relative to the user folder; null: no place
    };
    // Flag 1 allows a missing folder to be made for a new file. A file that exists in the data
    // folder needs no flag: it is copied into the user's copy even when that folder is missing.
    const Case cases[] = {
        {"a factory file is copied into the user's copy", "f", nullptr, true, 0, "data/x.bin"},
        {"the user's copy is written", "f", "u", true, 0, "data/x.bin"},
        {"a new data file goes into the copy's folder, made", nullptr, nullptr, true, 1,
         "data/x.bin"},
        {"without the flag the copy's folder must be there", nullptr, nullptr, true, 0, nullptr},
        {"a new user file in a missing folder, made", nullptr, nullptr, false, 1, "sub/x.bin"},
        {"without the flag its folder must be there", nullptr, nullptr, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(user);
        fs::remove(data + "x.bin");
        RefPtr<TestAppContext> context = Start();
        ASSERT_EQ(loaded, 0);
        // Removed after the start so that each case begins without the copy's folder, whatever the
        // start made. The cases that must fail without the flag depend on this.
        fs::remove_all(user + "data");
        if (c.inData != nullptr) {
            TempDir::WriteAt(data + "x.bin", c.inData);
        }
        if (c.inCopy != nullptr) {
            TempDir::WriteAt(user + "data/x.bin", c.inCopy);
        }
        const std::string name = c.dataName ? data + "x.bin" : user + "sub/x.bin";
        const QString place = context->ResolveWritablePath(Q(name), c.flags);
        // No place is reported as an empty string.
        EXPECT_EQ(place, c.result ? Q(user + c.result) : QString());
        if (c.result != nullptr) {
            // Only the folder is promised on return. For a new file, creating the file is left to
            // the caller.
            EXPECT_TRUE(fs::is_directory(fs::path(place.toStdString()).parent_path()));
        }
        if (c.inData != nullptr) {
            // A factory file is copied with its content, here "f", but a user's copy already
            // there, "u", must not be overwritten by it.
            EXPECT_EQ(TempDir::ReadAt(user + "data/x.bin"), c.inCopy ? c.inCopy : c.inData);
            EXPECT_EQ(TempDir::ReadAt(data + "x.bin"), c.inData) << "the data folder unchanged";
        }
    }
}

}  // namespace
