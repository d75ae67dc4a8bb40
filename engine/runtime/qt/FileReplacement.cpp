#include "runtime/qt/FileReplacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace {

constexpr char kTemporaryMarker[] = ".zvsave-";
constexpr int kTemporaryMarkerLength = int(sizeof kTemporaryMarker) - 1;
// mkostemp's random part: this many letters and digits.
constexpr int kRandomLetters = 6;
constexpr mode_t kOwnerOnlyMode = 0600;
constexpr mode_t kPermissionBits = 0777;
// The most one write call is asked to transfer.
constexpr qint64 kWriteChunk = qint64(1) << 30;

// Held from a temporary's creation until it has its lock, and around every removal, so that a
// removal in this process never takes a temporary between the two. Other processes are kept off
// by the lock on the temporary alone.
std::mutex replacementMutex;

bool IsRandomLetter(QChar c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The file that a replacement of path replaces: the target of a symbolic link, else path.
QString ReplacedFileOf(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        if (!target.isEmpty()) {
            return target;
        }
    }
    return path;
}

bool WriteAll(int fd, const char* bytes, qint64 count) {
    while (count > 0) {
        const ssize_t written = ::write(fd, bytes, size_t(std::min(count, kWriteChunk)));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += written;
        count -= written;
    }
    return true;
}

void SyncFolderOf(const QString& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Removes one candidate when it is a plain file of ours with no other name that no live
// replacement holds, and the name still stands for the file that was checked.
void RemoveIfStale(const QByteArray& candidate) {
    const int fd = ::open(candidate.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
        opened.st_nlink == 1 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(candidate.constData(), &named) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino) {
        ::unlink(candidate.constData());
    }
    ::close(fd);
}

}  // namespace

namespace zorvo {

bool IsReplacementTemporaryName(const QString& entry, const QString& target) {
    const int random = target.size() + kTemporaryMarkerLength;
    if (target.isEmpty() || entry.size() != random + kRandomLetters || !entry.startsWith(target) ||
        entry.midRef(target.size(), kTemporaryMarkerLength) != QLatin1String(kTemporaryMarker)) {
        return false;
    }
    return std::all_of(entry.begin() + random, entry.end(), IsRandomLetter);
}

bool ReplaceFileWhole(const QString& path, const char* bytes, qint64 count) {
    if (path.isEmpty() || count < 0 || (count > 0 && bytes == nullptr)) {
        return false;
    }
    const QByteArray target = QFile::encodeName(ReplacedFileOf(path));
    struct stat existing {};
    const bool exists = ::stat(target.constData(), &existing) == 0;
    // A file that may not be written is not replaced either, though its folder would allow it.
    if (exists && ::access(target.constData(), W_OK) != 0) {
        return false;
    }
    QByteArray temporary = target + kTemporaryMarker + QByteArray(kRandomLetters, 'X');
    int fd = -1;
    {
        std::lock_guard<std::mutex> lock(replacementMutex);
        fd = ::mkostemp(temporary.data(), O_CLOEXEC);  // created owner-only
        // Held until the file is closed, after the rename: a removal passes over a live one.
        if (fd >= 0 && ::flock(fd, LOCK_EX) != 0) {
            ::unlink(temporary.constData());
            ::close(fd);
            return false;
        }
    }
    if (fd < 0) {
        return false;
    }
    const mode_t mode =
        exists && S_ISREG(existing.st_mode) ? existing.st_mode & kPermissionBits : kOwnerOnlyMode;
    bool replaced = (mode == kOwnerOnlyMode || ::fchmod(fd, mode) == 0) &&
                    WriteAll(fd, bytes, count) && ::fsync(fd) == 0 &&
                    ::rename(temporary.constData(), target.constData()) == 0;
    if (!replaced) {
        ::unlink(temporary.constData());
    }
    ::close(fd);
    if (replaced) {
        SyncFolderOf(QFile::decodeName(target));
    }
    return replaced;
}

void RemoveStaleReplacements(const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    const QFileInfo info(ReplacedFileOf(path));
    const QString target = info.fileName();
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    std::lock_guard<std::mutex> lock(replacementMutex);
    DIR* dir = ::opendir(folder.constData());
    if (dir == nullptr) {
        return;
    }
    QList<QByteArray> stale;
    while (const dirent* entry = ::readdir(dir)) {
        if (IsReplacementTemporaryName(QFile::decodeName(entry->d_name), target)) {
            stale.append(folder + '/' + entry->d_name);
        }
    }
    ::closedir(dir);
    for (const QByteArray& candidate : stale) {
        RemoveIfStale(candidate);
    }
}

}  // namespace zorvo
