#pragma once

#include <QByteArray>
#include <QString>

// Whole-file replacement of user files, for the engine's host and the UI alike. A replacement
// writes the new content into a temporary beside the file, named "<name>.zvsave-" and six random
// letters or digits, a name that nothing but a replacement writes; a save killed before its
// rename leaves that temporary, and the next open or save of the file removes it.
namespace zorvo {

// Writes count bytes as the whole new content of the file at path (a symbolic link: of the file
// it points to). The temporary is owner-only, or takes the permissions of the file it replaces;
// it is synced, renamed over the file, and the folder is synced so that the new name survives a
// power loss. False, with the file as it was and no temporary left, when the folder has no room
// for the temporary, the existing file is not writable, or a write, the sync or the rename fails.
bool ReplaceFileWhole(const QString& path, const char* bytes, qint64 count);
inline bool ReplaceFileWhole(const QString& path, const QByteArray& bytes) {
    return ReplaceFileWhole(path, bytes.constData(), bytes.size());
}

// Removes the temporaries that killed replacements of the file at path left beside it: plain
// files of this user with no other name, named as ReplaceFileWhole names them, that no
// replacement still running (in any process) holds.
void RemoveStaleReplacements(const QString& path);

// Whether a folder entry is named as a temporary of a replacement of the file called target.
bool IsReplacementTemporaryName(const QString& entry, const QString& target);

}  // namespace zorvo
