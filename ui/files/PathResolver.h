#pragma once

#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include "ui/runtime/RefCounted.h"

// Redirects resource paths to the first of several folders that holds the file. A path is a
// prefix, ":" and a rest ("data:images/a.png"), or a path that starts with a registered prefix
// ("/usr/share/kb/data/images/a.png"); the rest is looked up in the prefix's folders in the order
// they were registered. Filled once on the UI thread, then only read (from any thread); nothing
// is cached, so a file that appears later is found on the next call.
class ZvPathResolver : public RefCounted {
public:
    // The separator of the folder texts of AddFolders and GetFolders.
    explicit ZvPathResolver(const QString& separator);

    // Appends the folders (the text split at the separator, empty parts dropped) to the prefix's
    // list. The prefix loses one trailing ":" and is kept in lower case; it is registered also
    // when the text names no folder.
    void AddFolders(const QString& prefix, const QString& folders);
    // The registered prefix of the path and the rest after it. "prefix:rest" first; else the
    // first registered prefix in ascending order that the path starts with, ignoring case (so a
    // prefix wins over the longer ones it begins), one "/" after it skipped; else an empty prefix
    // and the whole path.
    QPair<QString, QString> Split(const QString& path) const;
    // Under a registered prefix: the first folder's path of the rest that is a file (a folder is
    // not), empty when no folder has it. Any other path unchanged, without a look at the disk.
    QString Resolve(const QString& path) const;
    // The places of a folder path (with or without its last "/"), joined with the separator:
    // under a registered prefix, each of its folders followed by the rest of the path; any other
    // path is its own only place. Each place ends in "/"; an empty path has none. The tools' host
    // answers the same for the same path, so that the plugin and the tools list the same files.
    QString GetFolders(const QString& path) const;

private:
    QMap<QString, QStringList> folders;
    QString separator;
};
