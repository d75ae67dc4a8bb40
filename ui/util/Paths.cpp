/*
 * Normalises, joins, splits and compares paths as text, and on that basis creates folders and
 * looks files up. Joins and comparisons go through NormalisePath, so both sides have the same
 * separators and ending; links are not resolved. Searches by pattern leave the listing to
 * FindFilesInFolders, while FindExistingFile tries one exact path per folder.
 */
#include "ui/util/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "ui/util/Files.h"
#include "ui/util/Strings.h"

const QChar PathSeparator = QLatin1Char('/');

QString NormalisePath(const QString& path, bool trailingSeparator) {
    QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    const bool endsInSeparator = clean.endsWith(PathSeparator);
    if (trailingSeparator && !endsInSeparator) {
        clean += PathSeparator;
    } else if (!trailingSeparator && endsInSeparator) {
        // Reached only for a root, since cleanPath drops other trailing slashes.
        clean.chop(1);
    }
    return clean;
}

QString JoinPath(const QString& folder, const QString& name, bool trailingSeparator) {
    QString tail = NormalisePath(name, trailingSeparator);
    // Stripped after normalising, because an empty name with a trailing separator becomes "/" and
    // would double the folder's slash.
    if (tail.startsWith(PathSeparator)) {
        tail.remove(0, 1);
    }
    return NormalisePath(folder, true) + tail;
}

QStringList SplitPath(const QString& path) {
    int position = path.lastIndexOf(PathSeparator);
    if (position < 0) {
        position = path.lastIndexOf(QLatin1Char('\\'));
    }
    if (position < 0) {
        return {QString(), path};
    }
    // A file directly in the root, such as /x, gives an empty folder part just like a bare name,
    // so MakePath refuses both as file paths.
    return {path.left(position), path.mid(position + 1)};
}

QString GetFolderPart(const QString& path) {
    return SplitPath(path).first();
}

bool SamePath(const QString& a, const QString& b) {
    return NormalisePath(a, false).compare(NormalisePath(b, false), Qt::CaseInsensitive) == 0;
}

bool IsPathInside(const QString& path, const QString& folder) {
    const QString inner = NormalisePath(path, false);
    const QString outer = NormalisePath(folder, false);
    if (!inner.startsWith(outer, Qt::CaseInsensitive)) {
        return false;
    }
    // The prefix must end at a part boundary: /data/apple starts with /data/app, but its next
    // character is l, not a slash. The size test comes first because equal paths have no next
    // character.
    return inner.size() == outer.size() || inner[outer.size()] == PathSeparator;
}

bool MakePath(const QString& path, bool isFilePath) {
    const QString folder = isFilePath ? GetFolderPart(path) : path;
    if (folder.isEmpty()) {
        return false;
    }
    QDir().mkpath(folder);
    return QFileInfo(folder).isDir();
}

QString EnsureSubfolder(const QString& base, const QString& name, bool createBase) {
    if (createBase) {
        MakePath(base, false);
    }
    const QDir baseDir(base);
    if (!baseDir.exists()) {
        return QString();
    }
    if (!baseDir.exists(name)) {
        baseDir.mkdir(name);
    }
    return baseDir.absoluteFilePath(name);
}

QString GetEnv(const char* name) {
    if (!name || !*name) {
        return QString();
    }
    return qEnvironmentVariable(name);
}

QString GetEnvPath(const char* name) {
    QString value = GetEnv(name);
    if (value.isEmpty()) {
        return QString();
    }
    // mid(1) leaves the slash, which JoinPath drops. A lone "~" or "~name/x" is not expanded and
    // counts as a relative path.
    if (value.startsWith(QLatin1String("~/"))) {
        value = JoinPath(QDir::homePath(), value.mid(1), false);
    }
    return QDir(value).absolutePath();
}

QString AppendExtension(const QString& path, const QString& extension) {
    const QString dotted =
        extension.startsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension;
    return path.endsWith(dotted, Qt::CaseInsensitive) ? path : path + dotted;
}

QStringList FindLanguageDatabases(const QString& folder) {
    // The optional group takes the prefix first, so Zorvode.qdb.le captures de; Zorvo.qdb.le has
    // no name left after it, so the match backs up and captures Zorvo.
    static const QRegularExpression name(QStringLiteral("(Zorvo)?(.+)\\.qdb\\.le"));
    return CollectCaptures(ListFilesMatching(folder, QStringLiteral("*.qdb.le")), name, 2);
}

QStringList FindFilesInFolderList(const QString& folders, const QString& pattern,
                                  bool stopAtFirstFolder, int access, bool unique) {
    return FindFilesInFolders(folders.split(QLatin1Char(';'), Qt::SkipEmptyParts), pattern,
                              stopAtFirstFolder, access, unique);
}

QString FindFirstFile(const QStringList& folders, const QString& name) {
    QStringList where = folders;
    QString file = name;
    const int slash = name.lastIndexOf(PathSeparator);
    // Name filters match bare names, so folder parts must move to the folders: sub/x.txt with
    // folder a searches a/sub for x.txt. A slash only at position 0 stays in the name.
    if (slash >= 1) {
        const QString sub = name.left(slash);
        for (QString& folder : where) {
            folder += PathSeparator + sub;
        }
        file = name.mid(slash + 1);
    }
    const QStringList found = FindFilesInFolders(where, file, true, 0, true);
    return found.isEmpty() ? QString() : found.first();
}

QString FindFirstFileInFolderList(const QString& folders, const QString& name, QChar separator) {
    return FindFirstFile(folders.split(separator, Qt::SkipEmptyParts), name);
}

QString FindExistingFile(const QStringList& folders, const QString& name, int access) {
    for (const QString& folder : folders) {
        if (access != 0 && CheckFileAccess(folder, access) != 0) {
            continue;
        }
        const QString path = JoinPath(folder, name, false);
        // isFile follows links, so a link to a file is accepted here, while FindFirstFile passes
        // over links.
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    return QString();
}

bool RemoveIfOlder(const QString& name, const QString& referenceFolder, const QString& copyFolder) {
    const QString copy = JoinPath(copyFolder, name, false);
    const QString reference = JoinPath(referenceFolder, name, false);
    // With no reference its time is 0, so a copy dated after 1970 stays. With a reference but no
    // copy, the removal is tried and fails, giving false.
    if (GetFileModifiedTime(copy) < GetFileModifiedTime(reference)) {
        return QFile::remove(copy);
    }
    return true;
}
