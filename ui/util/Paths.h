#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// Path and folder helpers. Paths use "/" between their parts; folder paths from the
// configuration end with "/". None reports errors other than through its result.

extern const QChar PathSeparator;

// Native separators made "/", the path cleaned (".", "..", doubled "/"), then exactly one trailing
// "/" or none: the root without one is empty, an empty path with one is "/".
QString NormalisePath(const QString& path, bool trailingSeparator);
// The folder with one trailing "/", then the normalised name without its leading "/". The result
// is not cleaned again: a name beginning with ".." stays after the folder.
QString JoinPath(const QString& folder, const QString& name, bool trailingSeparator);
// The folder part and the file part, cut at the last "/", else at the last backslash; without
// either, an empty folder part and the whole path.
QStringList SplitPath(const QString& path);
QString GetFolderPart(const QString& path);
// Both normalised, compared ignoring case.
bool SamePath(const QString& a, const QString& b);
// The path is the folder or lies inside it, ignoring case (everything lies inside "/").
bool IsPathInside(const QString& path, const QString& folder);
// Creates the folder (the path's folder part for a file path) with all its missing parents; true
// when it exists afterwards, false for an empty folder path.
bool MakePath(const QString& path, bool isFilePath);
// The absolute path of base/name, created (one level) when missing; empty when the base folder
// does not exist (after creating it, when createBase is set).
QString EnsureSubfolder(const QString& base, const QString& name, bool createBase);
// The variable's value; empty when it is unset or no name is given.
QString GetEnv(const char* name);
// The variable as an absolute folder path without a trailing "/" ("~/" is the home folder, a
// relative value lies in the current folder); empty when it is unset or empty.
QString GetEnvPath(const char* name);
// The path ending with the extension (a "." put before it when missing), compared ignoring case.
QString AppendExtension(const QString& path, const QString& extension);

// The language names of the folder's language databases: the plain files named
// [Zorvo]<name>.qdb.le (the suffix in lower case), in the order the file system lists them.
QStringList FindLanguageDatabases(const QString& folder);
// FindFilesInFolders over the ";"-separated folders (empty parts dropped).
QStringList FindFilesInFolderList(const QString& folders, const QString& pattern,
                                  bool stopAtFirstFolder, int access, bool unique);
// The first file of the name (wildcards allowed; a folder part of the name goes onto every
// folder) in the first folder that has one; empty when none does.
QString FindFirstFile(const QStringList& folders, const QString& name);
QString FindFirstFileInFolderList(const QString& folders, const QString& name, QChar separator);
// folder/name of the first folder that passes the access test and holds the name as a plain file;
// empty when none does.
QString FindExistingFile(const QStringList& folders, const QString& name, int access);
// Removes copy/name when it is strictly older (in whole seconds, a missing file being of time 0)
// than reference/name and answers whether the removal worked; true when the copy is not older.
bool RemoveIfOlder(const QString& name, const QString& referenceFolder, const QString& copyFolder);
