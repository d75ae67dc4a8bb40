/*
 * Implements the bridge's engine-file functions on QFile. Names go through the folder rules of the
 * one EngineFileHost to become paths, and an open yields a heap-allocated EngineFile that read,
 * write and replace work on until CloseEngineFile deletes it. The first save that cannot open or
 * replace its file leaves its path in a mutex-guarded string, which FirstFailedWrite returns.
 * SetFolders has to come before the first open, since names are resolved against the folders set
 * by then.
 */
#include "runtime/qt/host/EngineFileHost.h"

#include <QFile>
#include <QFileInfo>
#include <mutex>
#include <string>

#include "runtime/Bridge.h"
#include "runtime/qt/FileReplacement.h"

// The host's file handle.
struct EngineFile {
    explicit EngineFile(const QString& path) : file(path) {}
    QFile file;
    // The mode the file was opened with, kept so that ReplaceEngineFileContent can reopen it with
    // at least the same access.
    QIODevice::OpenMode mode;
};

namespace {

// Disposition of an open, after the access: how an existing or missing file is treated.
enum Disposition { kTruncate, kOpenOrCreate, kOpenExisting };

QString ToQString(const Str& text) {
    return QString::fromWCharArray(text.GetBufferPointer(), text.GetLength());
}

Str ToStr(const QString& text) {
    std::wstring wide = text.toStdWString();
    return Str(wide.c_str(), static_cast<int>(wide.size()));
}

QIODevice::OpenMode AccessMode(int access) {
    switch (access) {
        case kEngineFileWrite:
            return QIODevice::WriteOnly;
        case kEngineFileReadWrite:
            return QIODevice::ReadWrite;
        default:
            return QIODevice::ReadOnly;
    }
}

// kEngineFileCurrentPosition leaves the file where it is, so successive calls read or write on;
// any other negative position fails before QFile is asked.
bool Seek(EngineFile* file, int position) {
    return position == kEngineFileCurrentPosition || (position >= 0 && file->file.seek(position));
}

}  // namespace

namespace zorvo {

EngineFileHost& EngineFileHost::Instance() {
    static EngineFileHost host;
    return host;
}

void EngineFileHost::SetFolders(const QString& data, const QString& user) {
    folders = EngineFolders(data, user);
}

}  // namespace zorvo

// ---- the bridge's engine-file functions ------------------------------------------------------

Str GetUserDirectory() {
    return ToStr(zorvo::EngineFileHost::Instance().UserFolder());
}

Str GetDataDirPrefix() {
    return ToStr(zorvo::EngineFileHost::Instance().DataFolder());
}

namespace {

std::mutex failedWriteLock;
QString firstFailedWrite;

void RecordFailedWrite(const QString& path) {
    std::lock_guard<std::mutex> hold(failedWriteLock);
    if (firstFailedWrite.isEmpty()) {
        // Empty means that nothing failed, so a save without a name needs a text of its own to be
        // seen.
        firstFailedWrite = path.isEmpty() ? QStringLiteral("(no name)") : path;
    }
}

EngineFile* OpenFileOfName(const Str& name, int access, bool create, bool truncate);

}  // namespace

namespace zorvo {

QString FirstFailedWrite() {
    std::lock_guard<std::mutex> hold(failedWriteLock);
    return firstFailedWrite;
}

void ForgetFailedWrites() {
    std::lock_guard<std::mutex> hold(failedWriteLock);
    firstFailedWrite.clear();
}

}  // namespace zorvo

EngineFile* OpenEngineFile(const Str& name, int access, bool create, bool truncate) {
    EngineFile* file = OpenFileOfName(name, access, create, truncate);
    // A file opened to be created or written anew is a save: one that cannot even be opened
    // failed.
    if (file == nullptr && access != kEngineFileRead && (create || truncate)) {
        RecordFailedWrite(ToQString(name));
    }
    return file;
}

namespace {

EngineFile* OpenFileOfName(const Str& name, int access, bool create, bool truncate) {
    const zorvo::EngineFileHost& host = zorvo::EngineFileHost::Instance();
    QString path = host.Resolve(ToQString(name));
    // A name that resolves to nothing gets a place for a new file only when the open may create or
    // empty one for writing; other opens fail below.
    if (path.isEmpty() && (create || truncate) && access != kEngineFileRead) {
        path = host.NewDataFileLocation(ToQString(name));
    }
    if (path.isEmpty()) {
        return nullptr;
    }
    if (access != kEngineFileRead || create) {
        path = host.LocateWritableFile(path);
        if (path.isEmpty()) {
            return nullptr;
        }
    }
    host.RemoveStaleTemporaries(path);
    // Truncate outranks create: with both set, an existing file is emptied and a missing one
    // created.
    Disposition disposition = truncate ? kTruncate : create ? kOpenOrCreate : kOpenExisting;
    QIODevice::OpenMode mode = AccessMode(access);
    bool exists = QFileInfo::exists(path);
    // Checked before opening because Qt creates a missing file when it opens for writing, which an
    // open of an existing file must not do.
    if (disposition == kOpenExisting && !exists) {
        return nullptr;
    }
    if (disposition == kTruncate) {
        mode |= QIODevice::Truncate;
    } else if (mode == QIODevice::WriteOnly) {
        // Qt empties a file opened write-only; without truncate it must stay as it is until it is
        // written (a writer that replaces it whole would otherwise leave it empty when killed).
        mode = QIODevice::ReadWrite;
    }
    // ReadWrite contains the WriteOnly bit, so this covers both writing modes. It has to come
    // before open, which would create the missing file itself.
    if (!exists && (mode & QIODevice::WriteOnly)) {
        zorvo::EngineFolders::CreateOwnerOnly(path);
    }
    auto* file = new EngineFile(path);
    file->mode = mode;
    if (!file->file.open(mode)) {
        delete file;
        return nullptr;
    }
    return file;
}

}  // namespace

int ReadEngineFile(EngineFile* file, void* buffer, int count, int position) {
    // A null buffer is accepted for a count of 0. The result is -1 for a bad argument or failed
    // seek, otherwise what QFile returns: the bytes read, fewer than count near the end of the
    // file.
    if (file == nullptr || count < 0 || (buffer == nullptr && count > 0) || !Seek(file, position)) {
        return -1;
    }
    return static_cast<int>(file->file.read(static_cast<char*>(buffer), count));
}

int WriteEngineFile(EngineFile* file, const void* buffer, int count, int position) {
    if (file == nullptr || count < 0 || (buffer == nullptr && count > 0) || !Seek(file, position)) {
        return -1;
    }
    return static_cast<int>(file->file.write(static_cast<const char*>(buffer), count));
}

int64_t GetEngineFileSize(EngineFile* file) {
    return file == nullptr ? 0 : file->file.size();
}

void CloseEngineFile(EngineFile* file) {
    delete file;
}

bool ReplaceEngineFileContent(EngineFile* file, const void* bytes, int count) {
    if (file == nullptr || count < 0 || (bytes == nullptr && count > 0)) {
        return false;
    }
    const QString path = file->file.fileName();
    zorvo::EngineFileHost::Instance().RemoveStaleTemporaries(path);
    if (!zorvo::ReplaceFileWhole(path, static_cast<const char*>(bytes), count)) {
        RecordFailedWrite(path);
        return false;
    }
    // Move the handle to the new file; reopening must not empty it again.
    file->file.close();
    QIODevice::OpenMode mode = file->mode & ~QIODevice::Truncate;
    // WriteOnly alone would make Qt empty the file, so reading is added: a handle opened WriteOnly
    // and Truncate comes back as ReadWrite.
    if (mode & QIODevice::WriteOnly) {
        mode |= QIODevice::ReadOnly;
    }
    if (file->file.open(mode)) {
        // The position ends up after the new content, as if it had been written through the
        // handle: 12 bytes leave it at 12.
        file->file.seek(count);
    }
    return true;
}

void DeleteEngineFile(const Str& name) {
    QString path = zorvo::EngineFileHost::Instance().Resolve(ToQString(name));
    if (!path.isEmpty() && QFile::exists(path)) {
        QFile::remove(path);
    }
}

bool EngineFileExists(const Str& name) {
    QString path = zorvo::EngineFileHost::Instance().Resolve(ToQString(name));
    return !path.isEmpty() && QFile::exists(path);
}

bool MoveEngineFileAside(const Str& name, const Str& asideName) {
    return zorvo::EngineFileHost::Instance().Folders().PutAside(ToQString(name),
                                                                ToQString(asideName), false);
}

bool CopyEngineFileAside(const Str& name, const Str& asideName) {
    return zorvo::EngineFileHost::Instance().Folders().PutAside(ToQString(name),
                                                                ToQString(asideName), true);
}

// Takes its path from FactoryFile instead of Resolve and opens it read-only; a failure returns
// null and is not recorded as a failed write.
EngineFile* OpenFactoryDataFile(const Str& name) {
    const QString path = zorvo::EngineFileHost::Instance().FactoryFile(ToQString(name));
    if (path.isEmpty()) {
        return nullptr;
    }
    auto* file = new EngineFile(path);
    file->mode = QIODevice::ReadOnly;
    if (!file->file.open(QIODevice::ReadOnly)) {
        delete file;
        return nullptr;
    }
    return file;
}

void ListEngineFiles(const Str& folder, const Str& pattern, Array<Str*>& out) {
    const zorvo::EngineFolders& folders = zorvo::EngineFileHost::Instance().Folders();
    for (const QString& name : folders.ListFiles(ToQString(folder), ToQString(pattern))) {
        // Names are added behind what out already holds, each as a new Str that is not deleted
        // here.
        out.Append(new Str(ToStr(name)));
    }
}
