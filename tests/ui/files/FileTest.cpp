/*
 * Checks the file wrapper on real files in a temporary folder: which combinations of disposition
 * and access open, create or empty a file, and what reads, writes and seeks return. Open reports a
 * result code, and a handle that is not open answers reads, writes and seeks with a failure value.
 * Contents are checked on disk only after the handle is closed or dropped, so that everything
 * written is there.
 */
#include <gtest/gtest.h>

#include <QByteArray>

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>

#include "support/TempDir.h"
#include "ui/files/File.h"

namespace {

namespace fs = std::filesystem;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The mask removes the file type and keeps the permission bits with setuid, setgid and sticky. The
// struct starts zeroed, so if stat fails the result is 0 and not a random value.
mode_t PermissionBits(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return status.st_mode & 07777;
}

TEST(FileTest, OpenDispositions) {
    // Missing files are told apart by disposition: kOpenExisting reports kMissing, while kOpen for
    // reading reports kFailed. Write-only access empties an existing file unless the disposition
    // is kAppend, whereas read-write with kOpen keeps it. An unknown access value fails without
    // touching the contents.
    const struct {
        const char* name;
        bool exists;
        int disposition;
        int access;
        int result;
        bool open;
        const char* content;  // afterwards; null: no file
    } rows[] = {
        {"open existing, missing", false, ZvFile::kOpenExisting, ZvFile::kRead, ZvFile::kMissing,
         false, nullptr},
        {"open existing for writing, missing", false, ZvFile::kOpenExisting, ZvFile::kReadWrite,
         ZvFile::kMissing, false, nullptr},
        {"open existing", true, ZvFile::kOpenExisting, ZvFile::kRead, ZvFile::kOk, true, "old"},
        {"truncate write-only creates", false, ZvFile::kTruncate, ZvFile::kWrite, ZvFile::kOk, true,
         ""},
        {"truncate write-only empties", true, ZvFile::kTruncate, ZvFile::kWrite, ZvFile::kOk, true,
         ""},
        {"open read-write keeps", true, ZvFile::kOpen, ZvFile::kReadWrite, ZvFile::kOk, true,
         "old"},
        {"open read-write creates", false, ZvFile::kOpen, ZvFile::kReadWrite, ZvFile::kOk, true,
         ""},
        {"append keeps", true, ZvFile::kAppend, ZvFile::kWrite, ZvFile::kOk, true, "old"},
        {"write-only without append empties", true, ZvFile::kOpen, ZvFile::kWrite, ZvFile::kOk,
         true, ""},
        {"read a missing file", false, ZvFile::kOpen, ZvFile::kReadOnly, ZvFile::kFailed, false,
         nullptr},
        {"no access mode", true, ZvFile::kOpen, 7, ZvFile::kFailed, false, "old"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own folder, so a file created by one row cannot make the next row's
        // missing file exist.
        TempDir temp;
        const std::string path = temp.File("f.bin");
        if (row.exists) {
            temp.Write("f.bin", "old");
        }
        RefPtr<ZvFile> file(new ZvFileQt(Q(path)));
        EXPECT_EQ(file->Open(row.disposition, row.access), row.result);
        EXPECT_EQ(file->IsOpen(), row.open);
        // Close runs after a failed Open too, where it has nothing to do.
        file->Close();
        EXPECT_EQ(fs::exists(path), row.content != nullptr);
        if (row.content != nullptr) {
            EXPECT_EQ(temp.Read("f.bin"), row.content);
        }
    }
}

TEST(FileTest, CreatedFilesAreTheOwnersOnly) {
    TempDir temp;
    for (int disposition : {ZvFile::kTruncate, ZvFile::kAppend, ZvFile::kOpen}) {
        SCOPED_TRACE(disposition);
        // The disposition is part of the name, so each pass creates a new file instead of
        // reopening the one before it.
        const std::string path = temp.File("new" + std::to_string(disposition));
        RefPtr<ZvFile> file(new ZvFileQt(Q(path)));
        ASSERT_EQ(file->Open(disposition, ZvFile::kWrite), ZvFile::kOk);
        EXPECT_EQ(PermissionBits(path), 0600u);
    }
    // An existing file keeps what it had.
    const std::string shared = temp.Write("shared", "x");
    // The mode is set explicitly, so the check does not depend on the umask under which the file
    // was made.
    fs::permissions(shared, fs::perms(0644));
    RefPtr<ZvFile> file(new ZvFileQt(Q(shared)));
    ASSERT_EQ(file->Open(ZvFile::kTruncate, ZvFile::kWrite), ZvFile::kOk);
    EXPECT_EQ(PermissionBits(shared), 0644u);
}

TEST(FileTest, ReadWriteSeekAndSize) {
    TempDir temp;
    RefPtr<ZvFile> file(new ZvFileQt(Q(temp.File("f.bin"))));
    ASSERT_EQ(file->Open(ZvFile::kTruncate, ZvFile::kReadWrite), ZvFile::kOk);
    EXPECT_EQ(file->Write("abcdef", 6), 6);
    EXPECT_EQ(file->Flush(), ZvFile::kOk);
    EXPECT_EQ(file->Size(), 6);
    EXPECT_EQ(file->Pos(), 6);
    EXPECT_EQ(file->Seek(2), ZvFile::kOk);
    char buffer[8] = {};
    // Four bytes are left after position 2, so a request for eight returns 4. The buffer was
    // zeroed beforehand, which ends the string for the comparison below.
    EXPECT_EQ(file->Read(buffer, 8), 4);
    EXPECT_STREQ(buffer, "cdef");

    QByteArray all("stale");
    ASSERT_EQ(file->Seek(0), ZvFile::kOk);
    EXPECT_EQ(file->ReadAll(all, int(file->Size())), 6);
    EXPECT_EQ(all, "abcdef");

    // A short read keeps the asked-for length; the unread tail is zeroed.
    QByteArray tail("xy");
    ASSERT_EQ(file->Seek(4), ZvFile::kOk);
    // Two bytes are left after position 4. The array grows by the four asked for, from 2 to 6:
    // "xy", then "ef", then two zero bytes.
    EXPECT_EQ(file->ReadAppend(tail, 4), 2);
    EXPECT_EQ(tail, QByteArray("xyef\0\0", 6));
    file->Close();
    EXPECT_FALSE(file->IsOpen());
    EXPECT_EQ(file->Size(), 6) << "the size of a closed file is the file's";
    EXPECT_EQ(file->Seek(0), ZvFile::kFailed) << "a closed file has no position to set";
}

TEST(FileTest, FailedReadsLeaveTheArrayAsItWas) {
    TempDir temp;
    RefPtr<ZvFile> writeOnly(new ZvFileQt(Q(temp.Write("f.bin", "abc"))));
    // Append matters here: plain write-only access would empty the file, and the reader further
    // down expects "abc" in it.
    ASSERT_EQ(writeOnly->Open(ZvFile::kAppend, ZvFile::kWrite), ZvFile::kOk);
    QByteArray out("kept");
    EXPECT_LT(writeOnly->ReadAppend(out, 3), 0);
    EXPECT_EQ(out, "kept");
    EXPECT_LT(writeOnly->ReadAll(out, 3), 0);
    EXPECT_TRUE(out.isEmpty()) << "ReadAll empties first";

    QByteArray shared("kept");
    const QByteArray copy = shared;  // ReadAppend must not write through a shared array
    RefPtr<ZvFile> reader(new ZvFileQt(Q(temp.File("f.bin"))));
    ASSERT_EQ(reader->Open(ZvFile::kOpenExisting, ZvFile::kRead), ZvFile::kOk);
    // A negative length is refused before anything is read, so the next call still starts at the
    // beginning of the file.
    EXPECT_LT(reader->ReadAppend(shared, -1), 0);
    EXPECT_EQ(reader->ReadAppend(shared, 3), 3);
    EXPECT_EQ(shared, "keptabc");
    EXPECT_EQ(copy, "kept");

    RefPtr<ZvFile> closed(new ZvFileQt(Q(temp.File("f.bin"))));
    // A closed handle gives -1 even for a read of zero bytes, not 0.
    EXPECT_EQ(closed->Read(nullptr, 0), -1);
    EXPECT_EQ(closed->Write("x", 1), -1);
}

TEST(FileTest, CloseWithoutOpenAndReopen) {
    TempDir temp;
    RefPtr<ZvFile> file(new ZvFileQt(Q(temp.Write("f.bin", "abc"))));
    file->Close();  // never opened: nothing happens
    EXPECT_FALSE(file->IsOpen());
    ASSERT_EQ(file->Open(ZvFile::kAppend, ZvFile::kWrite), ZvFile::kOk);
    EXPECT_EQ(file->Write("d", 1), 1);
    file->Close();
    ASSERT_EQ(file->Open(ZvFile::kOpenExisting, ZvFile::kRead), ZvFile::kOk);
    QByteArray all;
    // Eight bytes are asked for and four exist, so the return value gives the real count, and the
    // comparison below looks only at those four.
    EXPECT_EQ(file->ReadAll(all, 8), 4);
    EXPECT_EQ(all.left(4), "abcd");
    // A handle that goes while open has written its bytes.
    RefPtr<ZvFile> dropped(new ZvFileQt(Q(temp.File("g.bin"))));
    ASSERT_EQ(dropped->Open(ZvFile::kTruncate, ZvFile::kWrite), ZvFile::kOk);
    dropped->Write("zz", 2);
    dropped.Release();
    EXPECT_EQ(temp.Read("g.bin"), "zz");
}

TEST(FileTest, ExistsAndRemove) {
    TempDir temp;
    const QString file = Q(temp.Write("f", "x"));
    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(FileExists(Q(temp.Path()))) << "a folder exists too";
    EXPECT_EQ(RemoveFile(file), 0);
    EXPECT_FALSE(FileExists(file));
    // The return value tells the two cases apart: 0 for a file that was removed and 1 when there
    // was none to remove.
    EXPECT_EQ(RemoveFile(file), 1);
}

}  // namespace
