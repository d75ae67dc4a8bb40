/*
 * Checks the path helpers of ui/util/Paths.h. The first tests work on text alone, with tables for
 * normalising, joining, splitting and comparing. The later ones need a real TempDir or an
 * environment variable: making folders, expanding paths, finding files across a list of folders
 * and dropping outdated copies. Where folders are listed, their order decides which file wins.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <filesystem>

#include "support/TempDir.h"
#include "ui/util/Paths.h"

namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

TEST(PathsTest, NormalisePath) {
    // The flag decides about the closing slash alone. Without it the root becomes an empty string,
    // the same as an empty path, and with it both become "/". A ".." that has nothing left to
    // cancel stays, so "a/../.." ends as "..".
    const struct {
        const char* path;
        bool trailing;
        const char* result;
    } rows[] = {
        {"/a//b/./c/../d/", false, "/a/b/d"},
        {"/a//b/./c/../d/", true, "/a/b/d/"},
        {"/", false, ""},
        {"/", true, "/"},
        {"", true, "/"},
        {"", false, ""},
        {"a/../..", false, ".."},
        {"../x", true, "../x/"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.path) + (row.trailing ? " with /" : " without /"));
        EXPECT_EQ(NormalisePath(row.path, row.trailing), row.result);
    }
}

TEST(PathsTest, JoinPath) {
    // One slash stands between the parts even if both or neither bring one. An empty name still
    // leaves that slash, giving "/a/", and an empty folder turns "x" into "/x". A ".." in the name
    // is kept, not resolved.
    const struct {
        const char* folder;
        const char* name;
        bool trailing;
        const char* result;
    } rows[] = {
        {"/a/b", "c/d", false, "/a/b/c/d"}, {"/a", "/c", false, "/a/c"},
        {"/a", "", false, "/a/"},           {"", "x", false, "/x"},
        {"/a", "../c", false, "/a/../c"},   {"/a/", "c/", true, "/a/c/"},
        {"/a//", "./c//", false, "/a/c"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.folder) + " + " + row.name);
        EXPECT_EQ(JoinPath(row.folder, row.name, row.trailing), row.result);
    }
}

TEST(PathsTest, SplitPath) {
    // The separator belongs to neither part. A file in the root and a bare name therefore both
    // give an empty folder, and the two can no longer be told apart.
    const struct {
        const char* path;
        const char* folder;
        const char* file;
    } rows[] = {
        {"/a/b.txt", "/a", "b.txt"},
        {"b.txt", "", "b.txt"},
        {"/b", "", "b"},
        {"a/", "a", ""},
        {"c:\\x\\y.txt", "c:\\x", "y.txt"},
        // A "/" wins over any later backslash.
        {"a/b\\c", "a", "b\\c"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_THAT(SplitPath(row.path), ElementsAre(row.folder, row.file));
        EXPECT_EQ(GetFolderPart(row.path), row.folder);
    }
}

TEST(PathsTest, SamePathAndIsPathInsideIgnoreCase) {
    EXPECT_TRUE(SamePath("/Data/", "/data"));
    EXPECT_TRUE(SamePath("/a/./b", "/A/B/"));
    EXPECT_FALSE(SamePath("/a/b", "/a/bc"));

    // A match has to end at a separator, otherwise "/a/bc" would count as inside "/a/b". A folder
    // counts as inside itself, which matters to callers who want strictly deeper paths.
    const struct {
        const char* path;
        const char* folder;
        bool inside;
    } rows[] = {
        {"/a/b/c", "/a/b", true},  {"/a/bc", "/a/b", false}, {"/a/b", "/a/b", true},
        {"/A/B/c", "/a/b/", true}, {"/x/y", "/", true},      {"/a", "/a/b", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.path) + " in " + row.folder);
        EXPECT_EQ(IsPathInside(row.path, row.folder), row.inside);
    }
}

TEST(PathsTest, MakePathAndEnsureSubfolder) {
    TempDir temp;
    const QString root = Q(temp.Path());

    EXPECT_TRUE(MakePath(root + "/a/b/c", false));
    EXPECT_TRUE(QFileInfo(root + "/a/b/c").isDir());
    EXPECT_TRUE(MakePath(root + "/a/b/c", false)) << "an existing folder counts";
    // With the flag set, the last part is taken as a file name: only the folders before it are
    // made, and the file itself is not.
    EXPECT_TRUE(MakePath(root + "/f/g/file.txt", true));
    EXPECT_TRUE(QFileInfo(root + "/f/g").isDir());
    EXPECT_FALSE(QFileInfo(root + "/f/g/file.txt").exists());
    EXPECT_FALSE(MakePath("file.txt", true)) << "a bare file name has no folder";
    // The name is relative, so a file made by mistake would appear in the working directory,
    // outside TempDir.
    EXPECT_FALSE(QFileInfo("file.txt").exists());
    EXPECT_FALSE(MakePath("", false));

    // The last argument says whether a missing parent may be made. Without it the call returns an
    // empty string and must leave nothing behind; once the parent exists, the same call works.
    EXPECT_EQ(EnsureSubfolder(root + "/missing", "sub", false), "");
    EXPECT_FALSE(QFileInfo(root + "/missing").exists());
    EXPECT_EQ(EnsureSubfolder(root + "/made", "sub", true), root + "/made/sub");
    EXPECT_TRUE(QFileInfo(root + "/made/sub").isDir());
    EXPECT_EQ(EnsureSubfolder(root + "/made", "sub", false), root + "/made/sub");
}

// Sets a variable for as long as the object lives and unsets it at the end of the scope, even when
// a check leaves the test early. An earlier value is not restored. Only the pointer to the name is
// kept, so the text must outlive the object, as a literal does.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const char* value) : name(name) { qputenv(name, value); }
    ~EnvironmentVariable() { qunsetenv(name); }

private:
    const char* name;
};

TEST(PathsTest, GetEnvAndGetEnvPath) {
    constexpr const char* kName = "ZORVO_UI_TEST_FOLDER";
    EXPECT_EQ(GetEnv(nullptr), "");
    EXPECT_EQ(GetEnv(""), "");
    EXPECT_EQ(GetEnvPath(kName), "") << "unset";
    {
        EnvironmentVariable variable(kName, "");
        EXPECT_EQ(GetEnvPath(kName), "");
    }
    // GetEnv gives the text as it is, while GetEnvPath makes it absolute and normal. A "~" stands
    // for the home folder only when a slash follows, so "~kb" is an ordinary name below the
    // current folder. The root keeps its slash.
    const struct {
        const char* value;
        QString path;
    } rows[] = {
        {"~/kb", QDir::homePath() + "/kb"},
        {"~kb", QDir::currentPath() + "/~kb"},
        {"/abs/dir/", "/abs/dir"},
        {"/abs/./x/../dir", "/abs/dir"},
        {"rel", QDir::currentPath() + "/rel"},
        {"/", "/"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        // Lives for one pass of the loop, so the next row starts with the variable unset.
        EnvironmentVariable variable(kName, row.value);
        EXPECT_EQ(GetEnv(kName), row.value);
        EXPECT_EQ(GetEnvPath(kName), row.path);
    }
}

TEST(PathsTest, AppendExtension) {
    EXPECT_EQ(AppendExtension("key", "png"), "key.png");
    // The extension may come with or without its dot, and case is ignored when looking whether the
    // name has it already.
    EXPECT_EQ(AppendExtension("KEY.PNG", ".png"), "KEY.PNG");
    // Only the end of the name counts; a ".png" in the middle does not stop the extension from
    // being added.
    EXPECT_EQ(AppendExtension("key.png.bak", "png"), "key.png.bak.png");
}

TEST(PathsTest, FindLanguageDatabasesKeepsLowerCaseSuffixesAndDropsThePrefix) {
    TempDir temp;
    // "ZorvoEnglishUS" loses its prefix, while a bare "Zorvo" stays, as nothing would be left of
    // it. The upper-case suffix and the one followed by ".bak" do not match.
    for (const char* name : {"ZorvoEnglishUS.qdb.le", "French.qdb.le", "German.QDB.LE", "notes.txt",
                             "Zorvo.qdb.le", "Greek.qdb.le.bak"}) {
        temp.Write(name, "x");
    }
    // The folder and the link both have a fitting name, so they can be left out only for not being
    // plain files.
    std::filesystem::create_directory(temp.File("Folder.qdb.le"));
    std::filesystem::create_symlink(temp.File("French.qdb.le"), temp.File("Linked.qdb.le"));

    EXPECT_THAT(FindLanguageDatabases(Q(temp.Path())),
                UnorderedElementsAre("EnglishUS", "French", "Zorvo"));
    EXPECT_TRUE(FindLanguageDatabases(Q(temp.File("missing"))).isEmpty());
}

TEST(PathsTest, FolderListSearches) {
    TempDir temp;
    const QString a = Q(temp.Path()) + "/a";
    const QString b = Q(temp.Path()) + "/b";
    temp.Write("a/one.ini", "1");
    temp.Write("b/one.ini", "1");
    temp.Write("b/two.ini", "2");
    temp.Write("b/sub/deep.txt", "3");

    // Empty entries from leading, doubled or closing separators are skipped. The last flag drops
    // b/one.ini because a has that name already.
    EXPECT_THAT(FindFilesInFolderList(";" + a + ";;" + b + ";", "*.ini", false, 0, true),
                ElementsAre(a + "/one.ini", b + "/two.ini"));

    EXPECT_EQ(FindFirstFile({a, b}, "sub/deep.txt"), b + "/sub/deep.txt");
    // The search ignores case and returns the name as found on disk, not as asked for. Wildcards
    // work too, as the next call shows.
    EXPECT_EQ(FindFirstFile({a, b}, "ONE.ini"), a + "/one.ini");
    EXPECT_EQ(FindFirstFile({a, b}, "t*.ini"), b + "/two.ini");
    EXPECT_EQ(FindFirstFile({a, b}, "none.ini"), "");
    EXPECT_EQ(FindFirstFileInFolderList(a + "|" + b, "two.ini", '|'), b + "/two.ini");

    EXPECT_EQ(FindExistingFile({a, b}, "one.ini", 0), a + "/one.ini");
    EXPECT_EQ(FindExistingFile({a, b}, "two.ini", 0), b + "/two.ini");
    EXPECT_EQ(FindExistingFile({a, b}, "sub", 0), "") << "a folder is not a file";
    // A folder that is missing does not end the search; the next one in the list is tried.
    EXPECT_EQ(FindExistingFile({Q(temp.File("missing")), b}, "one.ini", 1), b + "/one.ini");
    EXPECT_EQ(FindExistingFile({a}, "none", 0), "");
}

TEST(PathsTest, RemoveIfOlderRemovesOnlyAStrictlyOlderCopy) {
    TempDir temp;
    const QString reference = Q(temp.Path()) + "/data";
    const QString copy = Q(temp.Path()) + "/user";
    temp.Write("data/older.txt", "new");
    temp.Write("user/older.txt", "old");
    temp.Write("data/same.txt", "x");
    temp.Write("user/same.txt", "x");
    // One time is used for all four stamps, so the "same" pair is exactly equal. Two readings of
    // the clock could differ and make one copy older.
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(temp.File("data/older.txt"), now);
    std::filesystem::last_write_time(temp.File("user/older.txt"), now - std::chrono::hours(1));
    std::filesystem::last_write_time(temp.File("data/same.txt"), now);
    std::filesystem::last_write_time(temp.File("user/same.txt"), now);

    EXPECT_TRUE(RemoveIfOlder("older.txt", reference, copy));
    EXPECT_FALSE(QFile::exists(copy + "/older.txt"));
    // The result is true here as well, although the copy stays. It does not tell whether a file
    // was removed, so the file itself has to be checked.
    EXPECT_TRUE(RemoveIfOlder("same.txt", reference, copy));
    EXPECT_TRUE(QFile::exists(copy + "/same.txt"));
}

}  // namespace
