/*
 * Maps a resource path onto the folders registered for its prefix. AddFolders fills a map from
 * lower-case prefix to folder list, and Split cuts a path into such a prefix and the rest. Resolve
 * and GetFolders both start from that cut: the first probes the folders in order for an existing
 * file, the second joins every folder with the rest.
 */
#include "ui/files/PathResolver.h"

#include <QFileInfo>

#include "ui/util/Paths.h"

ZvPathResolver::ZvPathResolver(const QString& separator) : separator(separator) {}

void ZvPathResolver::AddFolders(const QString& prefix, const QString& text) {
    QString key = prefix;
    if (key.endsWith(QLatin1Char(':'))) {
        key.chop(1);
    }
    key = key.toLower();
    // A new prefix starts from an empty list, so a later call for the same prefix puts its folders
    // behind the earlier ones.
    QStringList list = folders.value(key);
    list.append(text.split(separator, Qt::SkipEmptyParts, Qt::CaseSensitive));
    folders.insert(key, list);
}

QPair<QString, QString> ZvPathResolver::Split(const QString& path) const {
    const int colon = path.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        const QString prefix = path.left(colon).toLower();
        // An unregistered prefix before the colon does not end the search: the whole path still
        // goes through the comparison below.
        if (folders.contains(prefix)) {
            return {prefix, path.mid(colon + 1)};
        }
    }
    // QMap iterates its keys in ascending order of UTF-16 code units.
    for (auto it = folders.cbegin(); it != folders.cend(); ++it) {
        const QString& prefix = it.key();
        if (path.startsWith(prefix, Qt::CaseInsensitive)) {
            // With "data" registered, "Data/images/a.png" gives "data" and "images/a.png", while
            // "database.png" gives "data" and "base.png".
            int restStart = prefix.size();
            if (restStart < path.size() && path[restStart] == QLatin1Char('/')) {
                ++restStart;
            }
            return {prefix, path.mid(restStart)};
        }
    }
    return {QString(), path};
}

QString ZvPathResolver::Resolve(const QString& path) const {
    const QPair<QString, QString> split = Split(path);
    if (split.first.isEmpty()) {
        return path;
    }
    for (const QString& folder : folders.value(split.first)) {
        const QString candidate = JoinPath(folder, split.second, false);
        if (QFileInfo(candidate).isFile()) {
            return candidate;
        }
    }
    return QString();
}

QString ZvPathResolver::GetFolders(const QString& path) const {
    if (path.isEmpty()) {
        return QString();
    }
    // A folder, named with or without its last "/".
    const QString folder = NormalisePath(path, true);
    const QPair<QString, QString> split = Split(folder);
    if (split.first.isEmpty()) {
        return folder;
    }
    QStringList places;
    for (const QString& folder : folders.value(split.first)) {
        places.append(JoinPath(folder, split.second, true));
    }
    return places.join(separator);
}
