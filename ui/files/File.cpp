/*
 * Opens, reads and writes one disk file through QFile, turning its outcomes into result codes and
 * counts. Open translates the two arguments into Qt mode flags, makes a missing file itself when
 * writing, then hands over to QFile. Reads, writes and seeks need that open to have succeeded and
 * share QFile's one position.
 */
#include "ui/files/File.h"

#include <QFileInfo>

#include <climits>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr mode_t kOwnerOnlyMode = 0600;

QIODevice::OpenMode AccessMode(int access) {
    switch (access) {
        case ZvFile::kRead:
        case ZvFile::kReadOnly:
            return QIODevice::ReadOnly;
        case ZvFile::kWrite:
            return QIODevice::WriteOnly;
        case ZvFile::kReadWrite:
            return QIODevice::ReadWrite;
        default:
            return QIODevice::NotOpen;
    }
}

QIODevice::OpenMode DispositionMode(int disposition) {
    switch (disposition) {
        case ZvFile::kTruncate:
            return QIODevice::Truncate;
        case ZvFile::kAppend:
            return QIODevice::Append;
        default:
            // kOpen and kOpenExisting add no flag; Open checks for existence itself.
            return QIODevice::NotOpen;
    }
}

// Creates the missing file owner-only; false when it existed already or cannot be made.
bool CreateOwnerOnly(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes this fail on an existing file, so true means that this very call made it.
    const int fd =
        ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnlyMode);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

}  // namespace

int64_t ZvFile::ReadAll(QByteArray& out, int count) {
    out.clear();
    return ReadAppend(out, count);
}

ZvFileQt::ZvFileQt(const QString& path) : ZvFile(path), file(path) {}

ZvFileQt::~ZvFileQt() {
    // Close does nothing on a closed file, so an explicit Close may come first.
    Close();
}

int ZvFileQt::Open(int disposition, int access) {
    // An open handle keeps its mode and ignores both arguments; changing the access takes a Close
    // first.
    if (file.isOpen()) {
        return kOk;
    }
    if (disposition == kOpenExisting && !QFileInfo::exists(file.fileName())) {
        return kMissing;
    }
    const QIODevice::OpenMode mode = AccessMode(access) | DispositionMode(disposition);
    // Append implies writing, as QFile takes it.
    const bool writes = (mode & (QIODevice::WriteOnly | QIODevice::Append)) != 0;
    if (!writes && (mode & QIODevice::ReadOnly) == 0) {
        return kFailed;
    }
    // QFile would create a missing file with the umask's permissions.
    const bool created = writes && CreateOwnerOnly(file.fileName());
    if (file.open(mode)) {
        return kOk;
    }
    // Only the empty file made just above is removed; one that existed before stays.
    if (created) {
        QFile::remove(file.fileName());
    }
    return kFailed;
}

int ZvFileQt::Seek(uint32_t position) {
    return file.isOpen() && file.seek(position) ? kOk : kFailed;
}

int64_t ZvFileQt::Pos() const {
    return file.pos();
}

bool ZvFileQt::IsOpen() const {
    return file.isOpen();
}

int64_t ZvFileQt::Size() const {
    return file.size();
}

int64_t ZvFileQt::ReadAppend(QByteArray& out, int count) {
    const int oldSize = out.size();
    // Compared by subtraction because oldSize + count could overflow an int.
    if (count < 0 || count > INT_MAX - oldSize) {
        return -1;
    }
    out.resize(oldSize + count);
    const int64_t read = Read(out.data() + oldSize, count);
    if (read < 0) {
        out.resize(oldSize);
    } else if (read < count) {
        // Growing leaves the new bytes unset. With oldSize 4, count 10 and 6 bytes read, bytes 10
        // to 13 are zeroed.
        std::memset(out.data() + oldSize + read, 0, size_t(count - read));
    }
    return read;
}

int64_t ZvFileQt::Read(char* buffer, int64_t count) {
    if (count < 0 || !file.isReadable()) {
        return -1;
    }
    return file.read(buffer, count);
}

int ZvFileQt::Write(const char* bytes, int count) {
    if (count < 0 || !file.isWritable()) {
        return -1;
    }
    // The result is -1 or at most count, so it fits an int.
    return int(file.write(bytes, count));
}

int ZvFileQt::Flush() {
    return file.flush() ? kOk : kFailed;
}

void ZvFileQt::Close() {
    if (file.isOpen()) {
        Flush();
        file.close();
    }
}

bool FileExists(const QString& path) {
    return QFileInfo::exists(path);
}

int RemoveFile(const QString& path) {
    return QFile::remove(path) ? 0 : 1;
}
