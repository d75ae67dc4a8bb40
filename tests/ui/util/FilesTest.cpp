/*
 * Runs the helpers of ui/util/Files.h against real files on disk: access checks, listing, reading
 * and writing, waiting, hashing, copying, searching and recursive removal. Each test works in a
 * TempDir of its own, builds paths there as std::string and turns them into QString through Q
 * before the call. Results are checked through TempDir::Read, std::filesystem or Qt, not through
 * the helper under test. The removal tests share a fixture whose bystander files are checked again
 * after each call, since a wrong answer there would cost data.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <chrono>
#include <filesystem>
#include <vector>

#include <unistd.h>

#include "support/TempDir.h"
#include "ui/util/Files.h"

namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

namespace fs = std::filesystem;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The result is 0 for granted and 1 for refused, so it must not be read as a bool. A mask of 0
// asks for nothing, which is why even a missing file gives 0.
TEST(FilesTest, CheckFileAccess) {
    TempDir temp;
    const QString missing = Q(temp.File("missing"));
    const QString file = Q(temp.Write("file", "x"));
    EXPECT_EQ(CheckFileAccess(missing, 0), 0);
    EXPECT_EQ(CheckFileAccess(missing, zorvo::kAccessRead), 1);
    EXPECT_EQ(CheckFileAccess(missing, zorvo::kAccessWrite), 1);
    EXPECT_EQ(CheckFileAccess(missing, 4), 1) << "any bit asks for existence";
    EXPECT_EQ(CheckFileAccess(file, zorvo::kAccessRead | zorvo::kAccessWrite), 0);
    EXPECT_EQ(CheckFileAccess(Q(temp.Path()), zorvo::kAccessRead), 0);

    // Root passes permission checks whatever the mode says, so the refused write can be seen only
    // as an ordinary user.
    if (geteuid() != 0) {
        fs::permissions(temp.File("file"), fs::perms::owner_read);
        EXPECT_EQ(CheckFileAccess(file, zorvo::kAccessRead), 0);
        EXPECT_EQ(CheckFileAccess(file, zorvo::kAccessWrite), 1);
    }
}

TEST(FilesTest, ListFilesGivesPlainFilesMatchingIgnoringCase) {
    TempDir temp;
    temp.Write("a.INI", "1");
    temp.Write("b.ini", "2");
    temp.Write("c.txt", "3");
    // This name and the next two match "*.ini" as well. They must be left out for what they are: a
    // hidden file, a folder and a link to a plain file.
    temp.Write(".hidden.ini", "4");
    fs::create_directory(temp.File("dir.ini"));
    fs::create_symlink(temp.File("b.ini"), temp.File("link.ini"));

    EXPECT_THAT(ListFilesMatching(Q(temp.Path()), "*.ini"), UnorderedElementsAre("a.INI", "b.ini"));
    // Several patterns are joined, so a name needs to match just one of them: "a*" brings in a.INI
    // and "*.txt" brings in c.txt.
    EXPECT_THAT(ListFiles(Q(temp.Path()), {"*.txt", "a*"}), UnorderedElementsAre("a.INI", "c.txt"));
    EXPECT_TRUE(ListFilesMatching(Q(temp.File("missing")), "*").isEmpty());
}

TEST(FilesTest, GetFileModifiedTimeIsZeroForAnythingButAPlainFile) {
    TempDir temp;
    const std::string file = temp.Write("file", "x");
    // A stamp one day back differs from the time of writing, so a helper that gave the current
    // time would fail.
    const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(file, stamp);
    // The expected seconds are read back through Qt because the epoch of file_time_type's clock is
    // not fixed by C++17, so its count cannot be compared with Unix seconds.
    const int64_t expected = QFileInfo(Q(file)).lastModified().toSecsSinceEpoch();
    EXPECT_GT(expected, 0);
    EXPECT_EQ(GetFileModifiedTime(Q(file)), expected);
    EXPECT_EQ(GetFileModifiedTime(Q(temp.Path())), 0);
    EXPECT_EQ(GetFileModifiedTime(Q(temp.File("missing"))), 0);
}

TEST(FilesTest, ReadFirstWordAndWriteTextFile) {
    TempDir temp;
    EXPECT_EQ(ReadFirstWord(Q(temp.Write("words", "  abc def"))), "abc");
    // Newline and tab are skipped as leading blanks, and the next newline ends the word. The two
    // escaped bytes are "ä" in UTF-8, so decoding is checked too.
    EXPECT_EQ(ReadFirstWord(Q(temp.Write("lines", "\n\t\xc3\xa4x\ny"))), QString("äx"));
    EXPECT_EQ(ReadFirstWord(Q(temp.Write("blank", "   "))), "");
    EXPECT_EQ(ReadFirstWord(Q(temp.File("missing"))), "");

    const QString path = Q(temp.Write("out", "old content"));
    // The new text is 8 bytes and the old one 11, so a write that did not truncate would leave the
    // last 3 old bytes behind.
    WriteTextFile(path, "stamp ü");
    EXPECT_EQ(temp.Read("out"), "stamp \xc3\xbc");
    // Writing an empty text must leave an empty file in place, not remove it.
    WriteTextFile(path, "");
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(temp.Read("out"), "");
    // Missing parent folders are not created, and the failed write must pass without bringing down
    // the caller.
    WriteTextFile(Q(temp.File("no/such/folder/out")), "x");
    EXPECT_FALSE(QFileInfo::exists(Q(temp.File("no/such/folder/out"))));
}

TEST(FilesTest, WaitForNonEmptyFileLooksAfreshAfterEverySleep) {
    TempDir temp;
    const QString path = Q(temp.File("late"));
    std::vector<int> sleeps;
    // Takes the place of the sleep and changes the file from inside it, so no real time passes.
    // After sleep 1 the file is missing, after sleep 2 it exists but is empty, and after sleep 3
    // it has content.
    auto fillOnThirdSleep = [&](int ms) {
        sleeps.push_back(ms);
        if (sleeps.size() == 2) {
            temp.Write("late", "");  // exists, still empty
        } else if (sleeps.size() == 3) {
            temp.Write("late", "content");
        }
    };
    // The result is the number of the try that found content, here 3, and 0 when the tries run
    // out. Three sleeps for three tries show that a sleep comes before each look.
    EXPECT_EQ(zorvo::WaitForNonEmptyFileTries(path, 100, 5, fillOnThirdSleep), 3);
    EXPECT_THAT(sleeps, ElementsAre(100, 100, 100));

    sleeps.clear();
    const QString empty = Q(temp.Write("empty", ""));
    EXPECT_EQ(zorvo::WaitForNonEmptyFileTries(empty, 100, 5, [&](int ms) { sleeps.push_back(ms); }),
              0);
    EXPECT_EQ(sleeps.size(), 5u) << "an empty file waits every try";

    sleeps.clear();
    // By now path has content, so the 0 comes from the try count alone: without a try the file is
    // not looked at.
    EXPECT_EQ(zorvo::WaitForNonEmptyFileTries(path, 100, 0, [&](int ms) { sleeps.push_back(ms); }),
              0);
    EXPECT_TRUE(sleeps.empty()) << "no tries, no wait";
}

TEST(FilesTest, WaitForNonEmptyFileReallySleeps) {
    TempDir temp;
    const QString empty = Q(temp.Write("empty", ""));
    QElapsedTimer clock;
    clock.start();
    // Three tries of 20 ms make at least 60 ms. Only a lower bound is checked, because a busy
    // machine may sleep longer.
    EXPECT_FALSE(WaitForNonEmptyFile(empty, 20, 3));
    EXPECT_GE(clock.elapsed(), 60);
    EXPECT_TRUE(WaitForNonEmptyFile(Q(temp.Write("full", "x")), 1, 1));
}

TEST(FilesTest, FileMd5Hex) {
    TempDir temp;
    // RFC 1321's test suite.
    EXPECT_EQ(FileMd5Hex(Q(temp.Write("abc", "abc"))), "900150983cd24fb0d6963f7d28e17f72");
    // Failure is a null string, which isNull tells apart from one that is merely empty. An empty
    // file counts as a failure too, although MD5 is defined for no bytes.
    EXPECT_TRUE(FileMd5Hex(Q(temp.Write("empty", ""))).isNull());
    EXPECT_TRUE(FileMd5Hex(Q(temp.File("missing"))).isNull());
    EXPECT_TRUE(FileMd5Hex(Q(temp.Path())).isNull()) << "a folder cannot be read";
    // The length of 3 is needed because the data starts with a zero byte. Built from the bare
    // literal, the string would be empty and the digest null.
    const QString digest = FileMd5Hex(Q(temp.Write("bytes", std::string("\0\xff\n", 3))));
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(digest).hasMatch())
        << digest.toStdString();
}

TEST(FilesTest, CopyFileBetweenDirsNeverOverwritesAndLeavesAnOwnerOnlyCopy) {
    TempDir temp;
    temp.Write("from/file", "new");
    temp.Write("to/taken", "old");
    temp.Write("from/taken", "new");
    // The source is readable by everyone and writable by no one. The copy must still end up as
    // owner read and write, so its mode cannot come from the source.
    fs::permissions(temp.File("from/file"),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const QDir from(Q(temp.File("from")));
    const QDir to(Q(temp.File("to")));

    EXPECT_TRUE(CopyFileBetweenDirs("file", from, to));
    EXPECT_EQ(temp.Read("to/file"), "new");
    EXPECT_EQ(fs::status(temp.File("to/file")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // A name already taken in the target folder makes the copy fail, and the old content must
    // survive the attempt.
    EXPECT_FALSE(CopyFileBetweenDirs("taken", from, to));
    EXPECT_EQ(temp.Read("to/taken"), "old");
    EXPECT_FALSE(CopyFileBetweenDirs("missing", from, to));
}

// After the folders and the pattern come a flag that ends the search at the first folder with a
// match, an access mask each folder must pass, and a flag that drops a name already found in an
// earlier folder.
TEST(FilesTest, FindFilesInFolders) {
    TempDir temp;
    const QString a = Q(temp.File("a"));
    const QString b = Q(temp.File("b"));
    temp.Write("a/same.kbd", "1");
    temp.Write("b/same.kbd", "2");
    temp.Write("b/other.KBD", "3");
    temp.Write("b/skip.txt", "4");
    const QString missing = Q(temp.File("missing"));

    EXPECT_THAT(FindFilesInFolders({a, b}, "*.kbd", false, 0, true),
                ElementsAre(a + "/same.kbd", b + "/other.KBD"))
        << "an earlier folder's name hides the later one's";
    // With duplicates kept, b gives two files. Their order within one folder is not pinned down,
    // hence the unordered match.
    EXPECT_THAT(FindFilesInFolders({a, b}, "*.kbd", false, 0, false),
                UnorderedElementsAre(a + "/same.kbd", b + "/same.kbd", b + "/other.KBD"));
    EXPECT_THAT(FindFilesInFolders({a, b}, "*.kbd", true, 0, false), ElementsAre(a + "/same.kbd"))
        << "the second folder is not looked at once the first gave a file";
    // The pattern is lower case and the file is not. The result carries the name as it stands on
    // disk.
    EXPECT_THAT(FindFilesInFolders({a, b}, "other.kbd", true, 0, true),
                ElementsAre(b + "/other.KBD"))
        << "a folder that gave nothing does not stop the search";
    EXPECT_THAT(FindFilesInFolders({missing, b}, "same.kbd", true, zorvo::kAccessRead, true),
                ElementsAre(b + "/same.kbd"))
        << "a folder that fails the access test is skipped";
    EXPECT_TRUE(FindFilesInFolders({}, "*", false, 0, true).isEmpty());
}

// A user folder with a data copy inside, and a folder outside that must never be touched.
class RemoveDirRecursiveTest : public testing::Test {
protected:
    // Writing a file also makes the folders above it. Only the empty folder has to be created by
    // itself, since no file leads to it.
    void SetUp() override {
        temp.Write("outside/keep.txt", "keep");
        temp.Write("user/keep.txt", "keep");
        temp.Write("user/data/a.txt", "a");
        temp.Write("user/data/.hidden", "h");
        temp.Write("user/data/sub/.deeper/b.txt", "b");
        fs::create_directories(temp.File("user/data/empty"));
    }

    // Everything that should survive any call below, still there.
    void ExpectOutsideAndUserIntact() {
        EXPECT_EQ(temp.Read("outside/keep.txt"), "keep");
        EXPECT_EQ(temp.Read("user/keep.txt"), "keep");
    }

    // The enclosing folder that most calls pass as second argument: a removal must stay strictly
    // below it.
    QString User() const { return Q(temp.File("user")); }

    TempDir temp;
};

TEST_F(RemoveDirRecursiveTest, RemovesNestedAndHiddenEntries) {
    EXPECT_TRUE(RemoveDirRecursive(Q(temp.File("user/data")), User()));
    EXPECT_FALSE(fs::exists(temp.File("user/data")));
    ExpectOutsideAndUserIntact();
}

TEST_F(RemoveDirRecursiveTest, RemovesALinkAsALinkAndLeavesItsTarget) {
    // Three links go inside the doomed tree: to a folder, to a file and to nothing. Following the
    // first would delete outside/keep.txt.
    fs::create_directory_symlink(temp.File("outside"), temp.File("user/data/sub/to-outside"));
    fs::create_symlink(temp.File("outside/keep.txt"), temp.File("user/data/file-link"));
    fs::create_symlink(temp.File("gone"), temp.File("user/data/broken-link"));

    EXPECT_TRUE(RemoveDirRecursive(Q(temp.File("user/data")), User()));
    // symlink_status looks at the entry itself. A plain exists would follow it and report a
    // leftover broken link as gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp.File("user/data"))));
    ExpectOutsideAndUserIntact();
}

TEST_F(RemoveDirRecursiveTest, RefusesEverythingButARealFolderInside) {
    fs::create_directory_symlink(temp.File("outside"), temp.File("user/link-out"));
    fs::create_directory_symlink(temp.File("user/data"), temp.File("user/link-in"));
    const std::string cwd = fs::current_path().string();
    // Makes "", "." and ".." stand for real folders in the rows below, so a helper that resolved
    // them carelessly would have something to delete.
    fs::current_path(temp.File("user/data"));
    // Each row must be refused for the folder it resolves to, not for its spelling. User() +
    // "/data/.." begins like a path inside but is the user folder itself, and "/link-out/." leads
    // outside although its text does not.
    const struct {
        const char* name;
        QString path;
        QString within;
    } rows[] = {
        {"empty path, the current folder", "", User()},
        {"current folder by name", ".", Q(temp.File("user/data/sub"))},
        {"parent of the user folder", User() + "/..", User()},
        {"parent by a relative name", "..", Q(temp.File("user/data"))},
        {"the user folder itself", User(), User()},
        {"the user folder with a trailing name", User() + "/data/..", User()},
        {"an outside folder", Q(temp.File("outside")), User()},
        {"a link inside to an outside folder", User() + "/link-out", User()},
        {"a link inside to an inside folder", User() + "/link-in", User()},
        {"through a link out", User() + "/link-out/.", User()},
        {"a plain file", User() + "/keep.txt", User()},
        {"within the root", Q(temp.File("user/data")), "/"},
        {"within nothing", Q(temp.File("user/data")), ""},
        {"within a missing folder", Q(temp.File("user/data")), Q(temp.File("missing"))},
        {"within the folder inside it", User(), Q(temp.File("user/data"))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(RemoveDirRecursive(row.path, row.within));
        // Checked after each row, so a removal that deletes some files and then returns false is
        // caught under the row that caused it.
        EXPECT_EQ(temp.Read("user/data/a.txt"), "a");
        EXPECT_EQ(temp.Read("user/data/sub/.deeper/b.txt"), "b");
        ExpectOutsideAndUserIntact();
    }
    // The working directory belongs to the whole process, so it is put back for later tests and
    // before TempDir goes away.
    fs::current_path(cwd);
}

TEST_F(RemoveDirRecursiveTest, AMissingFolderIsAlreadyGone) {
    // Success means that the folder does not exist afterwards, so there is nothing to report when
    // it was missing from the start.
    EXPECT_TRUE(RemoveDirRecursive(Q(temp.File("user/none")), User()));
    ExpectOutsideAndUserIntact();
}

}  // namespace
