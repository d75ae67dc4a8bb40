/*
 * Decides which real file or folder an engine name stands for when a read-only data folder is
 * overlaid by a user's copy of it. The constructor normalises the folders once; after that the
 * methods read only those three strings and the disk. Resolve picks the existing file,
 * LocateWritableFile builds on it and copies a data file into the user's copy before a write, and
 * PutAside uses it to find the file to rename or link. The path tests are plain prefix
 * comparisons, so they depend on the absolute, "/"-ended form that AsFolder gives the folders.
 */
#include "runtime/qt/EngineFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>

#include "runtime/Bridge.h"
#include "runtime/qt/FileReplacement.h"

namespace {

constexpr mode_t kOwnerOnlyMode = 0600;
constexpr wchar_t kLogSource[] = L"EngineFiles";
const char kDefaultUserDataName[] = "data";

// The closing "/" of folder makes the prefix end at a whole folder name: "/srv/app/" holds
// "/srv/app/x" but not "/srv/app2/x", nor "/srv/app" itself. path is compared as it stands,
// without cleaning.
bool IsInside(const QString& path, const QString& folder) {
    return !folder.isEmpty() && path.startsWith(folder, Qt::CaseInsensitive);
}

bool CopyOwnerOnly(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Made first with mode 0600, because the QFile open below would create a missing file with the
    // wider default permissions. An existing target keeps its mode and is truncated.
    zorvo::EngineFolders::CreateOwnerOnly(target);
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

// True also when the folder is already there, since mkpath counts that as success.
bool MakeFolderOf(const QString& path) {
    return QDir().mkpath(QFileInfo(path).absolutePath());
}

// A new owner-only file at to with the bytes of from; a partial one is removed.
bool CopyToNewFile(const QByteArray& from, const QByteArray& to) {
    QFile source(QFile::decodeName(from));
    if (!source.open(QIODevice::ReadOnly)) {
        return false;
    }
    // O_EXCL makes the open fail when the name is taken, so the unlink further down can only hit a
    // file created here.
    const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnlyMode);
    if (fd < 0) {
        return false;
    }
    QFile target;
    bool copied = target.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    while (copied && !source.atEnd()) {
        // Copies in pieces of up to 65536 bytes: 150000 bytes go as 65536, 65536 and 18928. An
        // empty piece before the end means a failed read and ends the loop as a failure.
        const QByteArray chunk = source.read(1 << 16);
        copied = !chunk.isEmpty() && target.write(chunk) == chunk.size();
    }
    // Buffered bytes may reach the disk only now, so a full disk can show up here rather than in
    // write.
    copied = copied && target.flush();
    target.close();
    if (!copied) {
        ::unlink(to.constData());
    }
    return copied;
}

}  // namespace

namespace zorvo {

EngineFolders::EngineFolders(const QString& data, const QString& user,
                             const QString& userDataName) {
    dataFolder = AsFolder(data);
    // With data "/srv/app" and no user folder, the user's copy becomes "/srv/app/data/", inside
    // the data folder; with user "/var/u" it is "/var/u/data/".
    userFolder = user.isEmpty() ? dataFolder : AsFolder(user);
    const QString name = userDataName.isEmpty() ? QString(kDefaultUserDataName) : userDataName;
    // Without this check an empty user folder would leave the bare name, which AsFolder would
    // resolve against the working directory.
    userDataFolder = userFolder.isEmpty() ? QString() : AsFolder(userFolder + name);
}

QString EngineFolders::AsFolder(const QString& folder) {
    if (folder.isEmpty()) {
        return QString();
    }
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    // cleanPath strips a closing "/" except from the root, so "/" must not get a second one.
    return path.endsWith('/') ? path : path + '/';
}

// Failure is not reported; a caller notices it when it opens the file.
void EngineFolders::CreateOwnerOnly(const QString& path) {
    QByteArray native = QFile::encodeName(path);
    int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnlyMode);
    if (fd >= 0) {
        ::close(fd);
    }
}

// False when no data folder is set, or when both folders are the same, as with userDataName "."
// and no user folder. Names then pass through Resolve unchanged.
bool EngineFolders::HasSeparateUserData() const {
    return !dataFolder.isEmpty() && userDataFolder.compare(dataFolder, Qt::CaseInsensitive) != 0;
}

bool EngineFolders::IsFactoryFile(const QString& path) const {
    // Without a user folder the user's copies lie inside the data folder: they are no factory
    // files, or each write would copy the copy one folder deeper.
    return HasSeparateUserData() && IsInside(path, dataFolder) && !IsInside(path, userDataFolder);
}

// Cuts by length alone, so path must already have passed IsInside. That also works when the case
// differs: "/SRV/App/x.txt" under "/srv/app/" gives "x.txt".
QString EngineFolders::RelativeToDataFolder(const QString& path) const {
    return path.mid(dataFolder.size());
}

QString EngineFolders::Resolve(const QString& name) const {
    if (!HasSeparateUserData() || !IsInside(name, dataFolder)) {
        return name;
    }
    QString rest = RelativeToDataFolder(name);
    // The user's copy comes first so that it hides the data file. When it lies inside the data
    // folder, "/srv/app/data/x" is tried as "/srv/app/data/data/x" and then found as itself.
    for (const QString& folder : {userDataFolder, dataFolder}) {
        QString candidate = folder + rest;
        if (QFileInfo(candidate).isFile()) {
            return candidate;
        }
    }
    return QString();
}

QString EngineFolders::FactoryFile(const QString& name) const {
    if (dataFolder.isEmpty() || !IsInside(name, dataFolder)) {
        return QString();
    }
    const QString path = dataFolder + RelativeToDataFolder(name);
    return QFileInfo(path).isFile() ? path : QString();
}

QString EngineFolders::LocateWritableFile(const QString& name) const {
    QString path = Resolve(name);
    if (path.isEmpty()) {
        return path;
    }
    QFileInfo info(path);
    if (!info.exists()) {
        if (IsFactoryFile(path)) {
            path = NewDataFileLocation(path);
            info.setFile(path);
        }
        // The result is not needed: a folder that could not be made fails the writability test on
        // the next line.
        MakeFolderOf(path);
        return QFileInfo(info.absolutePath()).isWritable() ? path : QString();
    }
    // A writable data file is still not handed out, since the data folder must stay as it is.
    if (info.isWritable() && !IsFactoryFile(path)) {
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
    // The folder has to exist before the copy can be made. Once the copy is there, Resolve returns
    // it ahead of the data file.
    if (userDataFolder.isEmpty() || !MakeFolderOf(copy) || !CopyOwnerOnly(path, copy)) {
        return QString();
    }
    return copy;
}

// A name already in the user's copy gives an empty result; otherwise "/srv/app/data/x" would be
// sent one level deeper, to "/srv/app/data/data/x".
QString EngineFolders::NewDataFileLocation(const QString& name) const {
    if (!HasSeparateUserData() || !IsInside(name, dataFolder) || IsInside(name, userDataFolder)) {
        return QString();
    }
    return userDataFolder + RelativeToDataFolder(name);
}

// path should be resolved already: an unresolved data folder name counts as a factory file here
// and is skipped, even if the user has a copy.
void EngineFolders::RemoveStaleTemporaries(const QString& path) const {
    if (!path.isEmpty() && !IsFactoryFile(path)) {
        RemoveStaleReplacements(path);
    }
}

QStringList EngineFolders::FoldersOf(const QString& folder) const {
    // The closing "/" added here lets the data folder itself pass IsInside.
    QString path = AsFolder(folder);
    if (!HasSeparateUserData() || !IsInside(path, dataFolder)) {
        return {path};
    }
    QString rest = RelativeToDataFolder(path);
    return {userDataFolder + rest, dataFolder + rest};
}

QStringList EngineFolders::ListFiles(const QString& folder, const QString& pattern) const {
    QStringList names;
    if (folder.isEmpty()) {
        return names;
    }
    QSet<QString> taken;
    for (const QString& path : FoldersOf(folder)) {
        QDir dir(path, pattern, QDir::Unsorted, QDir::Files | QDir::Readable);
        for (const QString& name : dir.entryList()) {
            // The user's folder is listed first, so its entry is the one kept. Names are compared
            // with case, so "A.txt" and "a.txt" are two entries.
            if (!taken.contains(name)) {
                taken.insert(name);
                names.append(name);
            }
        }
    }
    return names;
}

// Both names must share a folder as given, but the new name is placed beside the resolved file:
// "/srv/app/x.txt" put aside as "/srv/app/x.old" becomes "/var/u/data/x.old" when the user's copy
// is "/var/u/data/x.txt".
bool EngineFolders::PutAside(const QString& name, const QString& asideName, bool keep) const {
    const QString path = Resolve(name);
    if (name.isEmpty() || asideName.isEmpty() || path.isEmpty() || !QFileInfo::exists(path) ||
        IsFactoryFile(path) ||
        QFileInfo(asideName).absolutePath() != QFileInfo(name).absolutePath()) {
        return false;
    }
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to =
        QFile::encodeName(QFileInfo(path).absolutePath() + "/" + QFileInfo(asideName).fileName());
    // A hard link fails when the target exists, so nothing is ever replaced.
    if (::link(from.constData(), to.constData()) == 0) {
        // A move is a link followed by an unlink, so the content has a name throughout. If the old
        // name cannot be removed, the new one is taken back. With keep, both names share one file,
        // and the mode set below holds for both.
        if (!keep && ::unlink(from.constData()) != 0) {
            ::unlink(to.constData());
            return false;
        }
        ::chmod(to.constData(), kOwnerOnlyMode);
        return true;
    }
    // errno must be read before another call can change it. The added existence test matters
    // because rename would silently replace a target.
    if (errno == EEXIST || QFileInfo::exists(QFile::decodeName(to))) {
        return false;
    }
    // Where the file system has no links: a copy that never replaces a file (O_EXCL), or a rename
    // after a check.
    if (keep) {
        return CopyToNewFile(from, to);
    }
    if (::rename(from.constData(), to.constData()) != 0) {
        return false;
    }
    ::chmod(to.constData(), kOwnerOnlyMode);
    return true;
}

}  // namespace zorvo
