/*
 * Checks the replacement of a whole file by way of a temporary next to it, and the removal of
 * temporaries left behind. A replacement either puts the full new content in place or leaves the
 * old file untouched, and in both cases no temporary remains. The cleanup goes by two things: the
 * name must fit the file, and no writer may still hold a lock on it.
 */
#include "runtime/qt/FileReplacement.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/engine/TestEngine.h"

namespace {

namespace fs = std::filesystem;

QString Q(const std::string& path) {
    return QString::fromStdString(path);
}

// The names in the folder besides the given ones.
std::vector<std::string> Others(const TempDir& dir, const std::vector<std::string>& known) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            found.push_back(name);
        }
    }
    return found;
}

TEST(FileReplacementTest, ReplacingWritesTheWholeFileKeepingItsPermissions) {
    TempDir dir;
    const struct {
        const char* name;
        std::function<std::string()> prepare;  // the path to replace
        const char* file;                      // what holds the content afterwards
        unsigned mode;
    } rows[] = {
        {"a new file is the owner's only", [&] { return dir.File("new.ini"); }, "new.ini", 0600},
        {"an existing file keeps its permissions",
         [&] {
             const std::string path = dir.Write("old.ini", "old content, longer than the new");
             fs::permissions(path, fs::perms(0640));
             return path;
         },
         "old.ini", 0640},
        {"a link's target is replaced and the link stays",
         [&] {
             fs::permissions(dir.Write("target.ini", "old"), fs::perms(0604));
             fs::create_symlink(dir.File("target.ini"), dir.File("link.ini"));
             return dir.File("link.ini");
         },
         "target.ini", 0604},
    };
    // The modes 0640 and 0604 differ from the 0600 of a new file, so a kept mode cannot be
    // mistaken for the default.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = row.prepare();
        ASSERT_TRUE(zorvo::ReplaceFileWhole(Q(path), QByteArray("new")));
        // The old content of old.ini is longer, so writing over it in place without cutting it off
        // would leave its tail.
        EXPECT_EQ(dir.Read(row.file), "new");
        EXPECT_EQ(FileMode(dir.File(row.file)), row.mode);
    }
    // A rename onto the link's own path would have turned it into a plain file; the link has to be
    // followed first.
    EXPECT_TRUE(fs::is_symlink(dir.File("link.ini")));
    EXPECT_EQ(Others(dir, {"new.ini", "old.ini", "target.ini", "link.ini"}),
              std::vector<std::string>{})
        << "no temporary is left";
    // Empty content is valid and empties the file.
    ASSERT_TRUE(zorvo::ReplaceFileWhole(Q(dir.File("new.ini")), QByteArray()));
    EXPECT_EQ(dir.Read("new.ini"), "");
}

TEST(FileReplacementTest, AFailedReplacementLeavesTheFileAsItWasAndNoTemporary) {
    TempDir dir;
    fs::create_directory(dir.File("folder.ini"));
    const std::string locked = dir.Write("locked.ini", "the user's");
    fs::permissions(locked, fs::perms::owner_read);
    // Root may write the file in spite of its mode, so the replacement would succeed and the row
    // is skipped.
    const bool writesReadOnlyFiles = ::access(locked.c_str(), W_OK) == 0;  // root
    const struct {
        const char* name;
        std::string path;
    } rows[] = {
        {"no folder", dir.File("gone/settings.ini")},
        {"the name is a folder", dir.File("folder.ini")},
        {"a file that may not be written", locked},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.path == locked && writesReadOnlyFiles) {
            continue;
        }
        // For the read-only file the refusal must come from looking at the file itself: a rename
        // over it would need write permission on the folder alone.
        EXPECT_FALSE(zorvo::ReplaceFileWhole(Q(row.path), QByteArray("new")));
    }
    EXPECT_TRUE(fs::is_directory(dir.File("folder.ini")));
    if (!writesReadOnlyFiles) {
        EXPECT_EQ(dir.Read("locked.ini"), "the user's");
    }
    EXPECT_EQ(Others(dir, {"folder.ini", "locked.ini"}), std::vector<std::string>{});
}

// A temporary that a replacement still running holds (in this or another process) is not stale;
// once its writer is gone it is.
TEST(FileReplacementTest, ATemporaryStillHeldByItsWriterIsKept) {
    TempDir dir;
    dir.Write("settings.ini", "old");
    const std::string temporary = dir.Write("settings.ini.zvsave-Ab12Cd", "half writ");
    const int fd = ::open(temporary.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // A flock lock belongs to the open file description, so a second open in this same process
    // meets it too. That lets the test play the other writer.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    zorvo::RemoveStaleReplacements(Q(dir.File("settings.ini")));
    EXPECT_TRUE(fs::exists(temporary));
    ::close(fd);
    // Closing the descriptor released the lock, so the same call now removes the temporary.
    zorvo::RemoveStaleReplacements(Q(dir.File("settings.ini")));
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(dir.Read("settings.ini"), "old");
}

// The name has to be the file's name, then ".zvsave-", then exactly six characters. Case counts, a
// slash is not accepted among the six, and nothing may follow, so a backup copy ending in "~" is
// left alone.
TEST(FileReplacementTest, OnlyOurTemporariesOfTheFileMatchTheNameRule) {
    const struct {
        const char* entry;
        bool matches;
    } rows[] = {
        {"ZorvoConfig.ini.zvsave-AbCdEf", true},   {"ZorvoConfig.ini.zvsave-000000", true},
        {"ZorvoConfig.ini.zvsave-abcdef", true},   {"ZorvoConfig.ini.AbCdEf", false},
        {"ZorvoConfig.ini.zvsave-AbCdE", false},   {"ZorvoConfig.ini.zvsave-AbCdE/", false},
        {"ZorvoConfig.ini.zvsave-AbCdEf~", false}, {"zorvoconfig.ini.zvsave-AbCdEf", false},
        {"ZorvoConfig.ini.ZVSAVE-AbCdEf", false},  {"ZorvoConfig.ini", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(zorvo::IsReplacementTemporaryName(row.entry, "ZorvoConfig.ini"), row.matches)
            << row.entry;
    }
    // An empty file name matches nothing, although the entry is exactly that name plus a valid
    // ending.
    EXPECT_FALSE(zorvo::IsReplacementTemporaryName(".zvsave-AbCdEf", ""));
}

}  // namespace
