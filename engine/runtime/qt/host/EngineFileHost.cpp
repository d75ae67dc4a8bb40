#include "runtime/qt/host/EngineFileHost.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <mutex>
#include <string>

#include "runtime/Bridge.h"
#include "runtime/qt/FileReplacement.h"

// The host's file handle.
struct EngineFile {
    explicit EngineFile(const QString& path) : file(path) {}
    QFile file;
    QIODevice::OpenMode mode;
};

namespace {

// Disposition of an open, after the access: how an existing or missing file is treated.
enum Disposition { kTruncate, kOpenOrCreate, kOpenExisting };

constexpr mode_t kOwnerOnlyMode = 0600;
constexpr wchar_t kLogSource[] = L"EngineFiles";

QString ToQString(const Str& text) {
    return QString::fromWCharArray(text.GetBufferPointer(), text.GetLength());
}

Str ToStr(const QString& text) {
    std::wstring wide = text.toStdWString();
    return Str(wide.c_str(), static_cast<int>(wide.size()));
}

QString AsFolder(const QString& folder) {
    if (folder.isEmpty()) {
        return QString();
    }
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    return path.endsWith('/') ? path : path + '/';
}

bool IsInside(const QString& path, const QString& folder) {
    return !folder.isEmpty() && path.startsWith(folder, Qt::CaseInsensitive);
}

// Creates a missing file with owner-only permissions, so that it never exists with wider ones.
void CreateOwnerOnly(const QString& path) {
    QByteArray native = QFile::encodeName(path);
    int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnlyMode);
    if (fd >= 0) {
        ::close(fd);
    }
}

bool CopyOwnerOnly(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    CreateOwnerOnly(target);
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    QByteArray bytes = in.readAll();
    bool copied = out.write(bytes) == bytes.size() && out.flush();
    out.close();
    if (!copied) {
        QFile::remove(target);
    }
    return copied;
}

bool MakeFolderOf(const QString& path) {
    return QDir().mkpath(QFileInfo(path).absolutePath());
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
    dataFolder = AsFolder(data);
    userFolder = user.isEmpty() ? dataFolder : AsFolder(user);
    userDataFolder = userFolder.isEmpty() ? QString() : userFolder + "data/";
}

bool EngineFileHost::HasSeparateUserData() const {
    return !dataFolder.isEmpty() && userDataFolder.compare(dataFolder, Qt::CaseInsensitive) != 0;
}

bool EngineFileHost::IsFactoryDataPath(const QString& path) const {
    // Without a user folder the user's copies lie inside the data folder: they are no factory
    // files, or each write would copy the copy one folder deeper.
    return HasSeparateUserData() && IsInside(path, dataFolder) && !IsInside(path, userDataFolder);
}

QString EngineFileHost::RelativeToDataFolder(const QString& path) const {
    return path.mid(dataFolder.size());
}

QString EngineFileHost::Resolve(const QString& name) const {
    if (!HasSeparateUserData() || !IsInside(name, dataFolder)) {
        return name;
    }
    QString rest = RelativeToDataFolder(name);
    for (const QString& folder : {userDataFolder, dataFolder}) {
        QString candidate = folder + rest;
        if (QFileInfo(candidate).isFile()) {
            return candidate;
        }
    }
    return QString();
}

QString EngineFileHost::FactoryFile(const QString& name) const {
    if (dataFolder.isEmpty() || !IsInside(name, dataFolder)) {
        return QString();
    }
    const QString path = dataFolder + RelativeToDataFolder(name);
    return QFileInfo(path).isFile() ? path : QString();
}

QString EngineFileHost::LocateWritableFile(const QString& name) const {
    QString path = Resolve(name);
    if (path.isEmpty()) {
        return path;
    }
    QFileInfo info(path);
    if (!info.exists()) {
        MakeFolderOf(path);
        return QFileInfo(info.absolutePath()).isWritable() ? path : QString();
    }
    if (info.isWritable() && !IsFactoryDataPath(path)) {
        return path;
    }
    // Only a file of the data folder has a copy that resolving finds from now on; any other
    // read-only file has no writable place.
    if (!IsInside(path, dataFolder)) {
        WriteEngineLog(kEngineLogWarning, kLogSource, L"%S: no writable place\n",
                       QFile::encodeName(path).constData());
        return QString();
    }
    // A read-only or factory file: work on the user's own copy, under the same relative name.
    QString copy = userDataFolder + RelativeToDataFolder(path);
    if (QFileInfo::exists(copy)) {
        return copy;
    }
    if (userDataFolder.isEmpty() || !MakeFolderOf(copy) || !CopyOwnerOnly(path, copy)) {
        return QString();
    }
    return copy;
}

QString EngineFileHost::NewDataFileLocation(const QString& name) const {
    if (!HasSeparateUserData() || !IsInside(name, dataFolder) || IsInside(name, userDataFolder)) {
        return QString();
    }
    return userDataFolder + RelativeToDataFolder(name);
}

void EngineFileHost::RemoveStaleTemporaries(const QString& path) const {
    if (!path.isEmpty() && !IsFactoryDataPath(path)) {
        RemoveStaleReplacements(path);
    }
}

QStringList EngineFileHost::FoldersOf(const QString& folder) const {
    QString path = AsFolder(folder);
    if (!HasSeparateUserData() || !IsInside(path, dataFolder)) {
        return {path};
    }
    QString rest = RelativeToDataFolder(path);
    return {userDataFolder + rest, dataFolder + rest};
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
    Disposition disposition = truncate ? kTruncate : create ? kOpenOrCreate : kOpenExisting;
    QIODevice::OpenMode mode = AccessMode(access);
    bool exists = QFileInfo::exists(path);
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
    if (!exists && (mode & QIODevice::WriteOnly)) {
        CreateOwnerOnly(path);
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
    if (file == nullptr || count < 0 || !Seek(file, position)) {
        return -1;
    }
    return static_cast<int>(file->file.read(static_cast<char*>(buffer), count));
}

int WriteEngineFile(EngineFile* file, const void* buffer, int count, int position) {
    if (file == nullptr || count < 0 || !Seek(file, position)) {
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
    if (file == nullptr || count < 0) {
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
    if (mode & QIODevice::WriteOnly) {
        mode |= QIODevice::ReadOnly;
    }
    if (file->file.open(mode)) {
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

namespace {

// The file a name stands for and the place of its aside name beside it (beside the user's copy
// of a data file); false when there is no such file, it is a factory file, or asideName lies in
// another folder.
bool LocateAside(const Str& name, const Str& asideName, QByteArray& from, QByteArray& to) {
    const zorvo::EngineFileHost& host = zorvo::EngineFileHost::Instance();
    const QString given = ToQString(name);
    const QString givenAside = ToQString(asideName);
    const QString path = host.Resolve(given);
    if (path.isEmpty() || !QFileInfo::exists(path) || host.IsFactoryFile(path) ||
        QFileInfo(givenAside).absolutePath() != QFileInfo(given).absolutePath()) {
        return false;
    }
    from = QFile::encodeName(path);
    to = QFile::encodeName(QFileInfo(path).absolutePath() + "/" + QFileInfo(givenAside).fileName());
    return true;
}

// A new owner-only file at to with the bytes of from; a partial one is removed.
bool CopyToNewFile(const QByteArray& from, const QByteArray& to) {
    QFile source(QFile::decodeName(from));
    if (!source.open(QIODevice::ReadOnly)) {
        return false;
    }
    const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnlyMode);
    if (fd < 0) {
        return false;
    }
    QFile target;
    bool copied = target.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    while (copied && !source.atEnd()) {
        const QByteArray chunk = source.read(1 << 16);
        copied = !chunk.isEmpty() && target.write(chunk) == chunk.size();
    }
    copied = copied && target.flush();
    target.close();
    if (!copied) {
        ::unlink(to.constData());
    }
    return copied;
}

}  // namespace

bool MoveEngineFileAside(const Str& name, const Str& asideName) {
    QByteArray from;
    QByteArray to;
    if (!LocateAside(name, asideName, from, to)) {
        return false;
    }
    // A hard link fails when the target exists, so nothing is ever replaced. Where the file
    // system has no links, a rename after a check has to do.
    if (::link(from.constData(), to.constData()) == 0) {
        if (::unlink(from.constData()) != 0) {
            ::unlink(to.constData());
            return false;
        }
    } else if (errno == EEXIST || QFileInfo::exists(QFile::decodeName(to)) ||
               ::rename(from.constData(), to.constData()) != 0) {
        return false;
    }
    ::chmod(to.constData(), kOwnerOnlyMode);
    return true;
}

bool CopyEngineFileAside(const Str& name, const Str& asideName) {
    QByteArray from;
    QByteArray to;
    if (!LocateAside(name, asideName, from, to)) {
        return false;
    }
    if (::link(from.constData(), to.constData()) == 0) {
        ::chmod(to.constData(), kOwnerOnlyMode);
        return true;
    }
    // Without links, a copy that never replaces a file either (O_EXCL).
    return errno != EEXIST && CopyToNewFile(from, to);
}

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
    QSet<QString> taken;
    for (const QString& path : zorvo::EngineFileHost::Instance().FoldersOf(ToQString(folder))) {
        QDir dir(path, ToQString(pattern), QDir::Unsorted, QDir::Files | QDir::Readable);
        for (const QString& name : dir.entryList()) {
            if (!taken.contains(name)) {
                taken.insert(name);
                out.Append(new Str(ToStr(name)));
            }
        }
    }
}
