/*
 * Exercises a configuration store against real files in a temporary folder: loading with defaults,
 * saving by replacement, noticing outside edits and reporting to observers. The fixture holds the
 * paths and the reference to the store; many tests start with Load and then Save, because a load
 * that had to add defaults leaves the table dirty. File times are set by hand, in whole seconds
 * relative to GetFileTime, which makes an edit visible or invisible without waiting for the clock.
 * The watcher tests turn the event loop until a value or a report arrives, so nothing is checked
 * straight after an edit.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "support/TempDir.h"
#include "support/ui/EventLoop.h"
#include "ui/config/Config.h"
#include "ui/config/ConfigDefaults.h"
#include "ui/config/ConfigObserver.h"

namespace {

namespace fs = std::filesystem;

using testing::Each;
using testing::ElementsAre;

// The file helpers and std::filesystem work with std::string, the store with QString;
// fromStdString reads the bytes as UTF-8.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// UTIME_OMIT leaves the access time alone, and zero nanoseconds put the modification time exactly
// on a second. A failed ASSERT leaves this helper only, so it is recorded but the calling test
// goes on.
void SetModifiedTime(const std::string& path, int64_t seconds) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Another program's edit: the new text renamed over the file, its time set to seconds.
void EditOnDisk(const std::string& path, const std::string& text, int64_t seconds) {
    // The edit is written and dated under a side name, so that the rename brings text and time
    // into place in one step. Dated after the rename, the new text would stand for a moment under
    // the time of its writing.
    const std::string edit = TempDir::WriteAt(path + ".edit", text);
    SetModifiedTime(edit, seconds);
    fs::rename(edit, path);
}

// The mask drops the file-type bits but keeps the set-user, set-group and sticky bits beside the
// nine permission bits, so an unexpected special bit fails a comparison too.
mode_t PermissionBits(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return status.st_mode & 07777;
}

// directory_iterator promises no order and does not enter subfolders. The names are sorted by
// bytes for ElementsAre, which puts upper case first: "ZorvoConfig.ini" before "fresh.ini".
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Keeps the flag of each report in order of arrival. The flag is stored before onCall runs, so a
// callback that takes the observer off the list or drops the store still leaves its report in
// calls.
class RecordingObserver : public IZvConfigObserver {
public:
    void OnConfigChanged(bool unchanged) override {
        calls.push_back(unchanged);
        if (onCall) {
            onCall();
        }
    }
    std::vector<bool> calls;
    // Empty unless a test sets it, to act on the store from inside a report.
    std::function<void()> onCall;
};

// A configuration file in its own folder, loaded with a data and a user folder of the test.
class ConfigFileTest : public testing::Test {
protected:
    // These are names only: nothing is created here, and the cfg folder appears with the first
    // WriteAt. data and user end with a separator, as the store's folder values do, so expected
    // paths are made by plain appending.
    void SetUp() override {
        folder = temp.File("cfg");
        path = folder + "/ZorvoConfig.ini";
        data = temp.File("data") + "/";
        user = temp.File("user") + "/";
    }
    // The file with the text, loaded; false when the load failed.
    bool Load(const std::string& text) {
        TempDir::WriteAt(path, text);
        // The outcome is returned and not asserted here, since an ASSERT needs a void function and
        // would leave only the helper. The caller's ASSERT_TRUE stops the test itself.
        return ZvConfig::LoadFromFile(Q(path), config, Q(data), Q(user)) == ZvConfig::kOk;
    }

    // Declared before config and so destroyed after it: the fixture lets the store go while its
    // folder still exists.
    TempDir temp;
    std::string folder;
    std::string path;
    std::string data;
    std::string user;
    RefPtr<ZvConfig> config;
};

// The outcomes differ in what happens to the caller's reference: a missing file leaves it alone, a
// file that is there but cannot be used clears it, a good load sets it. It is set to kept before
// the failing loads, because a reference that was null already would prove nothing.
TEST_F(ConfigFileTest, LoadFromFileResults) {
    RefPtr<ZvConfig> kept(new ZvConfig("kept"));
    config = kept;
    EXPECT_EQ(ZvConfig::LoadFromFile(Q(path), config, Q(data), Q(user)), ZvConfig::kNoFile);
    EXPECT_EQ(config, kept) << "untouched";

    TempDir::WriteAt(path, "");
    EXPECT_EQ(ZvConfig::LoadFromFile(Q(path), config, Q(data), Q(user)), ZvConfig::kFailed);
    EXPECT_FALSE(config) << "a store that failed its first load is not handed out";

    config = kept;
    EXPECT_EQ(ZvConfig::LoadFromFile(Q(folder), config, Q(data), Q(user)), ZvConfig::kFailed)
        << "a folder cannot be read";
    EXPECT_FALSE(config);

    ASSERT_TRUE(Load("a=1\n"));
    EXPECT_EQ(config->GetConfigFilePath(), Q(path));
    EXPECT_EQ(config->GetValue("a"), "1");
}

// The file's one key is among the 132 defaults, so 131 are added and the total is 132, not 133.
// These additions make the table dirty, which is why it needs a sync although nobody has touched
// the file since.
TEST_F(ConfigFileTest, AOneLineFileGetsEveryDefaultAndIsDirty) {
    ASSERT_TRUE(Load("kb.idle.timeout=5000\n"));
    EXPECT_EQ(config->GetSortedKeys().size(), zorvo::kConfigDefaultCount);
    // Pinned as a number too, so that adding or dropping a default has to be acknowledged here and
    // in the count of line feeds below.
    EXPECT_EQ(zorvo::kConfigDefaultCount, 132);
    EXPECT_EQ(config->GetInt("kb.idle.timeout", 0), 5000);
    EXPECT_EQ(config->GetValue("trace.style"), "line");
    EXPECT_TRUE(config->IsDirty());
    EXPECT_TRUE(config->NeedsSync());

    ASSERT_EQ(config->Save(), ZvConfig::kOk);
    EXPECT_FALSE(config->NeedsSync());
    const std::string written = TempDir::ReadAt(path);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 132);
    // The leading line feed ties the match to a whole line; without it a longer key with the same
    // ending would do as well.
    EXPECT_NE(written.find("\nkb.idle.timeout=5000\n"), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this asks what the text
    // begins with.
    EXPECT_EQ(written.rfind("bh=0\n", 0), 0u) << "sorted, nothing before the keys";
}

// A folder named in the file goes before the argument. Whichever is used is taken relative to the
// file's folder, normalised and closed with a separator: "../up/./x/.." leaves cfg, enters up,
// enters x and comes back, which gives up/ beside cfg. When both are empty, the file's own folder
// is the result.
TEST_F(ConfigFileTest, FolderKeysBecomeAbsoluteFoldersEndingWithASeparator) {
    const std::string cfg = folder + "/";
    const struct {
        const char* name;
        std::string text;
        std::string dataArgument;
        std::string userArgument;
        std::string dataDir;
        std::string userDir;
    } rows[] = {
        {"relative to the file's folder", "dir.data=data\n", data, user, cfg + "data/", user},
        {"relative, cleaned too", "dir.data=../up/./x/..\ndir.user=..\n", data, user,
         temp.File("up") + "/", temp.Path() + "/"},
        {"absolute, normalised", "dir.user=/tmp//x/../y\n", data, user, data, "/tmp/y/"},
        {"empty in the file and as arguments", "dir.data=\ndir.user=\n", "", "", cfg, cfg},
        {"absent: the arguments, normalised", "own=1\n", "/d//a/../b", "rel", "/d/b/",
         cfg + "rel/"},
        {"the file wins over the arguments", "dir.data=/f/d\ndir.user=/f/u/\n", data, user, "/f/d/",
         "/f/u/"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir::WriteAt(path, row.text);
        // config still holds the store of the row before. If a load carried anything over, the row
        // with neither key would show that row's folders instead of its arguments.
        ASSERT_EQ(ZvConfig::LoadFromFile(Q(path), config, Q(row.dataArgument), Q(row.userArgument)),
                  ZvConfig::kOk);
        EXPECT_EQ(config->GetValue("dir.data"), Q(row.dataDir));
        EXPECT_EQ(config->GetValue("dir.user"), Q(row.userDir));
    }
}

TEST_F(ConfigFileTest, ARelativeFilePathStillGivesAbsoluteFolders) {
    TempDir::WriteAt(path, "dir.data=data\n");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Q(temp.Path())));
    const int result = ZvConfig::LoadFromFile("cfg/ZorvoConfig.ini", config, "", "");
    // The current directory belongs to the whole process, so it is put back before an assertion
    // can leave the test. Reading the value only afterwards also shows that the folder was made
    // absolute during the load, not when asked for.
    QDir::setCurrent(previous);
    ASSERT_EQ(result, ZvConfig::kOk);
    // The system reports the current directory with symbolic links resolved, so the expected path
    // is resolved too; a temporary folder reached through a link would otherwise compare unequal.
    EXPECT_EQ(config->GetValue("dir.data"), QDir(Q(folder)).canonicalPath() + "/data/");
}

// A path is the data or user folder followed by the value of the named key, with no separator at
// the end: "mine/" gives user + "mine". An absolute value such as /etc/x stands alone. The names
// for images and tutorial are not in the file and come from the defaults.
TEST_F(ConfigFileTest, PathsFromTheFolderKeys) {
    ASSERT_TRUE(Load("folder.name.data=mine/\nabs.name=/etc/x\n"));
    EXPECT_EQ(config->GetDataPath("folder.name.image"), Q(data + "images"));
    EXPECT_EQ(config->GetUserPath("folder.name.data"), Q(user + "mine"));
    EXPECT_EQ(config->GetDataPath(""), Q(temp.File("data"))) << "no trailing separator";
    EXPECT_EQ(config->GetUserPath("abs.name"), "/etc/x");
    EXPECT_EQ(config->GetUserFilePath("folder.name.data"), Q(user + "mine"));
    EXPECT_EQ(config->GetDataFilePath("folder.name.tutorial"), Q(data + "Tutorial"));

    // The default * and an empty prefix both stand for the data folder with its separator, while a
    // text such as "res:" is returned as it is.
    EXPECT_EQ(config->GetDataPrefix(), Q(data)) << "the default *";
    config->SetValue("datadir.prefix", "");
    EXPECT_EQ(config->GetDataPrefix(), Q(data));
    config->SetValue("datadir.prefix", "res:");
    EXPECT_EQ(config->GetDataPrefix(), "res:");
}

// A store already in use must survive a bad reload with its keys, unlike a failed first load,
// which hands out no store.
TEST_F(ConfigFileTest, AFailedLoadKeepsTheTable) {
    ASSERT_TRUE(Load("a=1\n"));
    ASSERT_EQ(config->Save(), ZvConfig::kOk);
    const int64_t saved = config->GetFileTime();

    TempDir::WriteAt(path, "");
    // Reload compares times before it reads. Under the saved time it would return kOk without
    // opening the empty file, and the failure would never be reached.
    SetModifiedTime(path, saved + 10);
    EXPECT_EQ(config->Reload(), ZvConfig::kFailed) << "an empty file";
    EXPECT_EQ(config->GetValue("a"), "1");
    // a is not among the defaults, hence one key more than they are.
    EXPECT_EQ(config->GetSortedKeys().size(), zorvo::kConfigDefaultCount + 1);

    fs::remove(path);
    EXPECT_EQ(config->Reload(), ZvConfig::kFailed) << "no file";
    EXPECT_EQ(config->GetValue("a"), "1");
    EXPECT_EQ(config->GetValue("dir.data"), Q(data));
}

// The file's time is compared with the one remembered from the last load or save; the content is
// not. So a stays "1" while the file already says 2, until the time moves on by a second.
TEST_F(ConfigFileTest, OnlyAChangedFileTimeIsReadAgain) {
    ASSERT_TRUE(Load("a=1\n"));
    ASSERT_EQ(config->Save(), ZvConfig::kOk);
    const int64_t saved = config->GetFileTime();
    EXPECT_EQ(config->Reload(), ZvConfig::kOk) << "right after the save: nothing to read";

    // A second write within the same second is not seen.
    TempDir::WriteAt(path, "a=2\n");
    SetModifiedTime(path, saved);
    EXPECT_FALSE(config->IsFileChanged());
    EXPECT_EQ(config->Reload(), ZvConfig::kOk);
    EXPECT_EQ(config->GetValue("a"), "1");

    // The text is left as it was written above, so the new time alone must bring about the
    // reading.
    SetModifiedTime(path, saved + 1);
    EXPECT_TRUE(config->IsFileChanged());
    EXPECT_TRUE(config->NeedsSync());
    EXPECT_EQ(config->Reload(), ZvConfig::kOk);
    EXPECT_EQ(config->GetValue("a"), "2");
    EXPECT_FALSE(config->IsFileChanged());
    EXPECT_TRUE(config->IsDirty()) << "the defaults were added again";
}

// Settles who wins when the file was edited outside. A clean table is not written and the edit
// stays for a reload; a dirty one replaces it without merging. Both saves return kOk, so the
// result does not tell whether anything was written.
TEST_F(ConfigFileTest, SaveWritesOnlyADirtyTable) {
    ASSERT_TRUE(Load("a=1\n"));
    ASSERT_EQ(config->Save(), ZvConfig::kOk);
    const std::string edit = "a=outside\n";
    EditOnDisk(path, edit, config->GetFileTime() + 10);
    ASSERT_TRUE(config->NeedsSync());
    EXPECT_EQ(config->Save(), ZvConfig::kOk);
    EXPECT_EQ(TempDir::ReadAt(path), edit) << "a clean table leaves the edit to the reload";

    config->SetValue("a", "mine");
    EXPECT_EQ(config->Save(), ZvConfig::kOk);
    // a sorts before bh, the first of the defaults. Their presence shows that the whole table was
    // written over the one-line edit.
    EXPECT_EQ(TempDir::ReadAt(path).rfind("a=mine\nbh=0\n", 0), 0u) << "a dirty table wins";

    // SetDirty asks for a write although no value has changed. The file's time is then put ten
    // seconds back, so that store and file disagree until the save writes and takes over the new
    // time.
    config->SetDirty();
    const int64_t before = config->GetFileTime();
    SetModifiedTime(path, before - 10);
    EXPECT_EQ(config->Save(), ZvConfig::kOk);
    EXPECT_FALSE(config->IsFileChanged()) << "a forced save writes and remembers the time";
}

// A save puts a new file in the place of the old one, so the mode has to be carried over or 0640
// would be lost. With no old file to take it from, the result is 0600.
TEST_F(ConfigFileTest, SaveKeepsPermissionsAndMakesNewFilesOwnerOnly) {
    ASSERT_TRUE(Load("a=1\n"));
    fs::permissions(path, fs::perms(0640));
    config->SetValue("a", "2");
    ASSERT_EQ(config->Save(), ZvConfig::kOk);
    EXPECT_EQ(PermissionBits(path), 0640u);

    const std::string fresh = folder + "/fresh.ini";
    // The table is clean after the save above. The new path has to mark it dirty, or the next save
    // would skip it and fresh.ini would never appear.
    config->SetFilePath(Q(fresh));
    EXPECT_TRUE(config->IsDirty());
    ASSERT_EQ(config->Save(), ZvConfig::kOk);
    EXPECT_EQ(PermissionBits(fresh), 0600u);
    EXPECT_THAT(FolderEntries(folder), ElementsAre("ZorvoConfig.ini", "fresh.ini"));
}

// Save neither makes a missing folder nor replaces a folder that stands at its path, even an empty
// one. The table stays dirty after the failure, so a later save will try again.
TEST_F(ConfigFileTest, ASaveThatCannotWriteReportsItAndKeepsTheTableDirty) {
    const struct {
        const char* name;
        std::string path;
    } rows[] = {
        {"the folder is missing", temp.File("missing/ZorvoConfig.ini")},
        {"the path names a folder", temp.File("folder.ini")},
    };
    // Made before the loop, so it is there in both rows and is the one entry expected. The cfg
    // folder is absent because this test never loads.
    fs::create_directories(temp.File("folder.ini"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RefPtr<ZvConfig> store(new ZvConfig(Q(row.path)));
        store->SetValue("a", "1");
        EXPECT_EQ(store->Save(), ZvConfig::kFailed);
        EXPECT_TRUE(store->IsDirty());
        EXPECT_THAT(FolderEntries(temp.Path()), ElementsAre("folder.ini")) << "no temporary";
        // The listing above does not look inside folders, so a temporary left in this one needs
        // its own check.
        EXPECT_TRUE(fs::is_empty(temp.File("folder.ini")));
    }
}

// A write cut short (here by the file-size limit, which also binds root) must not leave a
// truncated configuration behind.
TEST_F(ConfigFileTest, ASaveCutShortLeavesTheOldFileWhole) {
    ASSERT_TRUE(Load("a=1\n"));
    ASSERT_EQ(config->Save(), ZvConfig::kOk);
    const std::string old = TempDir::ReadAt(path);
    config->SetValue("a", "2");

    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // The table has 133 lines, more than fit into 512 bytes, so the write must stop part-way. Only
    // the soft limit is lowered: a process without privileges could not raise the hard one again
    // to restore it.
    const rlimit small{512, previous.rlim_max};
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, before the limit applies, the write fails with an error that Save can report.
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Judged only after the limit and the handler are back, since both belong to the process: an
    // assertion leaving the test here would also cut short files written by later tests.
    const int result = config->Save();
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result, ZvConfig::kFailed);
    EXPECT_TRUE(config->IsDirty());
    EXPECT_EQ(TempDir::ReadAt(path), old);
    EXPECT_THAT(FolderEntries(folder), ElementsAre("ZorvoConfig.ini")) << "no temporary";
    EXPECT_EQ(config->Save(), ZvConfig::kOk) << "and the next save goes through";
}

// A save killed between the naming of its temporary and the rename leaves the temporary beside
// the file; the next load or save removes it, and nothing else beside the file. The data
// folder's factory copy is left as it is.
TEST_F(ConfigFileTest, TheTemporariesOfKilledSavesGoAtTheNextLoadOrSave) {
    // Each of these misses the form of a save's temporary in one place; that form is the file's
    // name, ".zvsave-" and six letters, as in stale below.
    const char* const kept[] = {
        "ZorvoConfig.ini.backup",          // a name a person chose
        "ZorvoConfig.ini.AbCdEf",          // another program's temporary
        "ZorvoConfig.ini.zvsave-AbCdEfG",  // seven letters
        "ZorvoConfig.ini-zvsave-AbCdEf",   // another separator
        "other.ini.zvsave-AbCdEf",         // another file's
    };
    const std::string factory = data + "ZorvoConfig.ini";
    // The order of the rows matters: the save works on the store that the first load has put into
    // config.
    const struct {
        const char* name;
        std::string folder;
        std::function<void()> trigger;
        bool removed;
    } rows[] = {
        {"load", folder, [&] { ASSERT_TRUE(Load("a=1\n")); }, true},
        {"save", folder,
         [&] {
             config->SetValue("a", "2");
             ASSERT_EQ(config->Save(), ZvConfig::kOk);
         },
         true},
        {"load of the data folder's copy", data,
         [&] {
             TempDir::WriteAt(factory, "a=1\n");
             ASSERT_EQ(ZvConfig::LoadFromFile(Q(factory), config, Q(data), Q(user)), ZvConfig::kOk);
         },
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Written anew for each row, because the row before may have removed it. The data folder
        // already ends with a separator; the doubled one names the same file.
        const std::string stale = row.folder + "/ZorvoConfig.ini.zvsave-qWeRtY";
        TempDir::WriteAt(stale, "a killed save's text");
        for (const char* name : kept) {
            TempDir::WriteAt(row.folder + "/" + name, "keep");
        }
        // create_symlink fails on a name that exists, and the first two rows share a folder.
        // remove takes away the link, not its target, and does nothing when there is none.
        fs::remove(row.folder + "/ZorvoConfig.ini.zvsave-LiNkEd");
        fs::create_symlink(path, row.folder + "/ZorvoConfig.ini.zvsave-LiNkEd");

        // An ASSERT inside a trigger leaves only the lambda, so the checks below still run after a
        // failed load or save.
        row.trigger();
        EXPECT_EQ(fs::exists(stale), !row.removed);
        for (const char* name : kept) {
            EXPECT_TRUE(fs::exists(row.folder + "/" + name)) << name;
        }
        // The name fits the form of a temporary, yet a symbolic link has to stay. exists would
        // follow it and answer for the target, so the link itself is asked about.
        EXPECT_TRUE(fs::is_symlink(row.folder + "/ZorvoConfig.ini.zvsave-LiNkEd"));
    }
}

// An observer may remove itself or add another during its own report without upsetting the pass.
// The list after the first pass is adding, then added, which is what the second pass tells.
TEST_F(ConfigFileTest, ObserversAreToldOverACopyOfTheList) {
    ASSERT_TRUE(Load("a=1\n"));
    RecordingObserver leaving;
    RecordingObserver adding;
    RecordingObserver added;
    leaving.onCall = [&] { config->RemoveObserver(&leaving); };
    adding.onCall = [&] { config->AddObserver(&added); };
    config->AddObserver(&leaving);
    config->AddObserver(&adding);
    config->AddObserver(&leaving);  // moved to the end, listed once

    config->NotifyObservers(true);
    EXPECT_THAT(leaving.calls, ElementsAre(true));
    EXPECT_THAT(adding.calls, ElementsAre(true));
    EXPECT_TRUE(added.calls.empty()) << "added during the pass";

    // adding adds the same observer once more during this pass; it must still get a single report.
    config->NotifyObservers(false);
    EXPECT_THAT(leaving.calls, ElementsAre(true));
    EXPECT_THAT(adding.calls, ElementsAre(true, false));
    EXPECT_THAT(added.calls, ElementsAre(false));

    // Also leaves the store, which outlives these local observers, without pointers to them.
    config->ClearObservers();
    config->NotifyObservers(true);
    EXPECT_EQ(adding.calls.size(), 2u);
}

// A rename puts another file under the watched path, so a watch bound to the old file would fall
// silent. The steps share one watch, and each shows that it survived the step before.
TEST_F(ConfigFileTest, TheWatcherReloadsOutsideEditsAndTellsTheObservers) {
    ASSERT_TRUE(Load("a=1\n"));
    ASSERT_EQ(config->Save(), ZvConfig::kOk);
    RecordingObserver observer;
    config->AddObserver(&observer);
    config->WatchFile(true);
    ASSERT_TRUE(config->IsWatched());

    // The store's own save: reported as unchanged, nothing read, and still watched after the
    // rename that replaced the file.
    config->SetValue("a", "own");
    ASSERT_EQ(config->Save(), ZvConfig::kOk);
    ASSERT_TRUE(zorvo::SpinUntil([&] { return !observer.calls.empty(); }));
    // One save may cause several notices, so their number is left open; what counts is that none
    // reports a change.
    EXPECT_THAT(observer.calls, Each(true));
    EXPECT_EQ(config->GetValue("a"), "own");

    // Another program's edit, renamed over the file: reloaded, reported as changed.
    EditOnDisk(path, "a=outside\n", config->GetFileTime() + 10);
    // Waits for the value, not for a report: a late report of the store's own save could end the
    // wait too early.
    ASSERT_TRUE(zorvo::SpinUntil([&] { return config->GetValue("a") == "outside"; }));
    EXPECT_FALSE(observer.calls.back());
    EXPECT_EQ(config->GetValue("trace.style"), "line") << "the defaults are back";

    // Rewritten in place: still watched after the rename of the edit.
    const int64_t edited = config->GetFileTime();
    TempDir::WriteAt(path, "a=again\n");
    SetModifiedTime(path, edited + 10);
    ASSERT_TRUE(zorvo::SpinUntil([&] { return config->GetValue("a") == "again"; }));
    // One reload for each of the two outside edits. Further reports of "unchanged" are allowed, a
    // second reload of the same edit is not.
    EXPECT_EQ(std::count(observer.calls.begin(), observer.calls.end(), false), 2);

    // Stopped while observer still exists, because the store keeps it listed beyond the end of
    // this test's body.
    config->WatchFile(false);
    EXPECT_FALSE(config->IsWatched());
}

// The file is written again only after its deletion has been reported, so the store has to find it
// without a watch on the file itself. The second round shows that the first return restored the
// watch in full.
TEST_F(ConfigFileTest, AFileDeletedAndWrittenAgainLaterIsWatchedAgain) {
    // An editor that saves by delete and write, slower than the watcher's report.
    ASSERT_TRUE(Load("a=1\n"));
    ASSERT_EQ(config->Save(), ZvConfig::kOk);
    RecordingObserver observer;
    config->AddObserver(&observer);
    config->WatchFile(true);
    const int64_t saved = config->GetFileTime();
    for (const char* value : {"back", "again"}) {
        SCOPED_TRACE(value);
        // Counted before the removal, so reports already received do not end the wait for this
        // one.
        const size_t reports = observer.calls.size();
        fs::remove(path);
        ASSERT_TRUE(zorvo::SpinUntil([&] { return observer.calls.size() > reports; }));
        // Time passes here with the event loop standing still. The spin that follows has a
        // condition that never holds, so it runs to its limit and handles what came due; a single
        // look soon after the deletion would have found no file.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        zorvo::SpinUntil([] { return false; }, 50);
        TempDir::WriteAt(path, std::string("a=") + value + "\n");
        // "back" gets saved + 10 and "again" saved + 20, told apart by the first letter. The times
        // must differ, since a file that returns with the remembered time counts as unchanged and
        // is not read.
        SetModifiedTime(path, saved + 10 + (value[0] == 'a' ? 10 : 0));
        ASSERT_TRUE(zorvo::SpinUntil([&] { return config->GetValue("a") == value; }))
            << "the file came back unseen";
        EXPECT_TRUE(config->IsWatched());
    }
    // Watched as a file again: an edit in place is seen.
    TempDir::WriteAt(path, "a=in place\n");
    SetModifiedTime(path, saved + 40);
    EXPECT_TRUE(zorvo::SpinUntil([&] { return config->GetValue("a") == "in place"; }));
    config->WatchFile(false);
    config->RemoveObserver(&observer);
}

TEST_F(ConfigFileTest, AnObserverMayDropTheLastReferenceToTheStore) {
    // The application context lets its configuration go when a change makes it start anew: the
    // store and its watcher die inside their own report, and the observers after it are still
    // told.
    ASSERT_TRUE(Load("a=1\n"));
    config->SetFileWaitInterval(0);
    ASSERT_EQ(config->Save(), ZvConfig::kOk);
    RecordingObserver dropping;
    RecordingObserver later;
    // This is the test's one reference, so the store goes while its report is under way. After
    // this call the pass can rest on nothing that the store owned.
    dropping.onCall = [this] { config.Release(); };
    config->AddObserver(&dropping);
    config->AddObserver(&later);
    config->WatchFile(true);
    EditOnDisk(path, "a=2\n", config->GetFileTime() + 10);
    ASSERT_TRUE(zorvo::SpinUntil([&] { return !later.calls.empty(); }));
    // With the reference empty there is no store left to stop or to take observers from; their own
    // records are what remains to be checked.
    EXPECT_FALSE(config);
    EXPECT_THAT(dropping.calls, ElementsAre(false));
    EXPECT_THAT(later.calls, ElementsAre(false));
    zorvo::SpinOnce();  // the watcher's file-system watcher goes on a later pass
}

// A watch belongs to the path it was started on. Another path ends it and marks the table dirty;
// the same path again is no change.
TEST_F(ConfigFileTest, ANewFilePathIsNotWatched) {
    ASSERT_TRUE(Load("a=1\n"));
    config->WatchFile(true);
    // Starting twice makes one watch, not two: the change of path below ends it in one go.
    config->WatchFile(true);
    ASSERT_TRUE(config->IsWatched());
    // The load left the table dirty with added defaults. It is saved first, or the check for a
    // clean table after setting the same path could not hold.
    ASSERT_EQ(config->Save(), ZvConfig::kOk);
    config->SetFilePath(Q(path));
    EXPECT_TRUE(config->IsWatched()) << "the same path changes nothing";
    EXPECT_FALSE(config->IsDirty());

    config->SetFilePath(Q(folder + "/other.ini"));
    EXPECT_FALSE(config->IsWatched());
    EXPECT_TRUE(config->IsDirty());
    config->WatchFile(false);  // nothing to stop
    config->SetFilePath(Q(path));
    EXPECT_FALSE(config->IsWatched()) << "the old path was dropped, not kept for later";
}

}  // namespace
