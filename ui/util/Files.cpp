/*
 * Lists, reads, replaces, copies, searches and deletes files through Qt, keeping no state between
 * calls. A search asks CheckFileAccess about a folder, lists its names without links, then asks
 * about each path found. Deletion resolves and checks the path first and only then hands it to the
 * recursive removal, which checks no bounds of its own.
 */
#include "ui/util/Files.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

#include "runtime/qt/FileReplacement.h"
#include "ui/util/Time.h"

namespace {

// Without QDir::Hidden the listings leave out dot files too.
constexpr QDir::Filters kPlainFiles = QDir::Files | QDir::NoSymLinks;

// Removes every entry of a real folder and then the folder. Entries are looked at as they are
// (lstat): a symbolic link, also one to a folder, is removed as a link.
bool RemoveTree(const QString& path) {
    // System brings in dangling links and special files; one left unlisted would keep the folder
    // from being empty and make rmdir fail.
    const QFileInfoList entries = QDir(path).entryInfoList(
        QDir::NoDotAndDotDot | QDir::AllDirs | QDir::System | QDir::Hidden | QDir::Files,
        QDir::DirsFirst);
    for (const QFileInfo& entry : entries) {
        const QString entryPath = entry.absoluteFilePath();
        // isDir follows links, so without the isSymLink test a link to a folder would be entered
        // and its target emptied.
        const bool removed =
            entry.isDir() && !entry.isSymLink() ? RemoveTree(entryPath) : QFile::remove(entryPath);
        if (!removed) {
            return false;
        }
    }
    return QDir().rmdir(path);
}

}  // namespace

QStringList ListFiles(const QString& folder, const QStringList& nameFilters) {
    return QDir(folder).entryList(nameFilters, kPlainFiles, QDir::NoSort);
}

QStringList ListFilesMatching(const QString& folder, const QString& pattern) {
    return ListFiles(folder, QStringList{pattern});
}

int64_t GetFileModifiedTime(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() ? info.lastModified().toSecsSinceEpoch() : 0;
}

QString ReadFirstWord(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return QString();
    }
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    QString word;
    stream >> word;
    return word;
}

void WriteTextFile(const QString& path, const QString& text) {
    zorvo::RemoveStaleReplacements(path);
    zorvo::ReplaceFileWhole(path, text.toUtf8());
}

int CheckFileAccess(const QString& path, int access) {
    if (access == 0) {
        return 0;
    }
    const QFileInfo info(path);
    // The bits add up: access 3 on an existing read-only file passes the read test, fails the
    // write test and gives 1.
    const bool fails = !info.exists() || ((access & zorvo::kAccessRead) && !info.isReadable()) ||
                       ((access & zorvo::kAccessWrite) && !info.isWritable());
    return fails ? 1 : 0;
}

namespace zorvo {

int WaitForNonEmptyFileTries(const QString& path, int intervalMs, int tries,
                             const std::function<void(int)>& sleepMs) {
    for (int attempt = 1; attempt <= tries; ++attempt) {
        // Sleeping comes first, so even a file already there costs one interval; 5 tries at 100 ms
        // give up after about 500 ms.
        sleepMs(intervalMs);
        // QFileInfo caches what it has read, so each try needs a new one.
        const QFileInfo info(path);
        if (info.exists() && info.size() > 0) {
            return attempt;
        }
    }
    return 0;
}

}  // namespace zorvo

bool WaitForNonEmptyFile(const QString& path, int intervalMs, int tries) {
    return zorvo::WaitForNonEmptyFileTries(path, intervalMs, tries, SleepMs) > 0;
}

QByteArray ReadFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return file.readAll();
}

QString FileMd5Hex(const QString& path) {
    const QByteArray bytes = ReadFileBytes(path);
    if (bytes.isEmpty()) {
        return QString();
    }
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

bool CopyFileBetweenDirs(const QString& name, const QDir& fromDir, const QDir& toDir) {
    const QString target = toDir.filePath(name);
    if (!QFile::copy(fromDir.filePath(name), target)) {
        return false;
    }
    // QFile::copy carries over the source's permissions; this replaces them, dropping group, other
    // and execute bits.
    return QFile::setPermissions(
        target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

bool RemoveDirRecursive(const QString& path, const QString& within) {
    if (path.isEmpty()) {
        return false;
    }
    const QFileInfo info(path);
    // A dangling link does not exist for QFileInfo; the second test sends it on to the refusal
    // below instead of reporting it as already gone.
    if (!info.exists() && !info.isSymLink()) {
        return true;
    }
    if (!info.isDir() || info.isSymLink()) {
        return false;
    }
    const QString folder = info.canonicalFilePath();
    const QString outer = QFileInfo(within).canonicalFilePath();
    // The added slash makes the test strict: with outer /data/app, neither /data/app itself nor
    // /data/apple passes.
    if (outer.isEmpty() || outer == QLatin1String("/") || folder.isEmpty() ||
        !folder.startsWith(outer + QLatin1Char('/'))) {
        return false;
    }
    return RemoveTree(folder);
}

QStringList FindFilesInFolders(const QStringList& folders, const QString& pattern,
                               bool stopAtFirstFolder, int access, bool unique) {
    QStringList paths;
    QSet<QString> taken;
    for (const QString& folder : folders) {
        if (CheckFileAccess(folder, access) != 0) {
            continue;
        }
        const QDir dir(folder);
        for (const QString& name : ListFilesMatching(folder, pattern)) {
            const QString path = dir.filePath(name);
            // If folders A and B both hold x.cfg, unique keeps only A's; names are compared by
            // case, so X.cfg in B would stay.
            if (CheckFileAccess(path, access) != 0 || (unique && taken.contains(name))) {
                continue;
            }
            paths.append(path);
            // Names are recorded even without unique, because a filled set is also what ends the
            // search below.
            taken.insert(name);
        }
        if (stopAtFirstFolder && !taken.isEmpty()) {
            break;
        }
    }
    return paths;
}
