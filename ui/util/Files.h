#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// File and folder helpers. They report failure only through their results and log nothing.

namespace zorvo {
// Access bits of CheckFileAccess and the folder searches; any bit asks that the path exists.
enum FileAccess {
    kAccessRead = 1,
    kAccessWrite = 2,
};
}  // namespace zorvo

// The names of the folder's plain files (no symbolic links) that match one of the wildcard
// filters ignoring case, in the order the file system gives.
QStringList ListFiles(const QString& folder, const QStringList& nameFilters);
QStringList ListFilesMatching(const QString& folder, const QString& pattern);
// Seconds since 1970 of the last change of a plain file; 0 for anything else.
int64_t GetFileModifiedTime(const QString& path);
// The first whitespace-delimited word of the file (UTF-8); empty when it cannot be read.
QString ReadFirstWord(const QString& path);
// Replaces the file's content with the text (UTF-8); an empty text leaves an empty file. The old
// content stays whole when the new one cannot be written; nothing is reported.
void WriteTextFile(const QString& path, const QString& text);

// 0 when the check passes: access 0 checks nothing; otherwise the path must exist, and be readable
// with kAccessRead and writable with kAccessWrite. 1 when it fails.
int CheckFileAccess(const QString& path, int access);
// Up to tries times: sleeps intervalMs, then looks afresh whether the file exists and is not
// empty; true at the first such look, false after the last (at once for tries <= 0).
bool WaitForNonEmptyFile(const QString& path, int intervalMs, int tries);
namespace zorvo {
// WaitForNonEmptyFile with the sleep given: the number of the try that saw the file (from 1), 0
// when none did.
int WaitForNonEmptyFileTries(const QString& path, int intervalMs, int tries,
                             const std::function<void(int)>& sleepMs);
}  // namespace zorvo

// The whole file; empty when it cannot be opened.
QByteArray ReadFileBytes(const QString& path);
// The MD5 digest of the file as 32 lower-case hexadecimal digits; a null text for an empty file
// and for one that cannot be read alike.
QString FileMd5Hex(const QString& path);
// Copies fromDir/name to toDir/name, which must not exist yet, and makes the copy readable and
// writable by its owner only; false when the copy or the permissions failed.
bool CopyFileBetweenDirs(const QString& name, const QDir& fromDir, const QDir& toDir);
// Removes the folder with everything in it. Refused (false, nothing removed) unless the path is a
// real folder (not a symbolic link) lying strictly inside the folder within, both taken
// canonically, within not being "/": so an empty path, "..", within itself or a link out of it
// remove nothing. A symbolic link inside is removed as a link, never followed. True at once when
// the path does not exist; the first entry that cannot be removed stops it with false (what went
// stays gone).
bool RemoveDirRecursive(const QString& path, const QString& within);

// The paths of the plain files matching the pattern (ignoring case) in the folders that pass the
// access test, in folder order, each path passing the test too. With unique, a name found in an
// earlier folder hides it in later ones; with stopAtFirstFolder the search ends after the first
// folder that gave a file.
QStringList FindFilesInFolders(const QStringList& folders, const QString& pattern,
                               bool stopAtFirstFolder, int access, bool unique);
