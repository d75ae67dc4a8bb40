#pragma once

#include <QString>
#include <QStringList>

namespace zorvo {

// The folder rules of the engine's files (runtime/Bridge.h), shared by every host of the bridge:
// a data folder (read-only to the engine), a user folder, and the user's copy of the data folder
// inside it. A value: a host fills one and may hand copies to other threads.
//
// A name under the data folder stands for the user's copy when that holds the file, else for
// the data folder's file. Nothing is ever written into the data folder: a data file opened for
// anything but plain reading is first copied into the user's copy, and a new one is made there.
// Every file made here is readable and writable by its owner only.
class EngineFolders {
public:
    EngineFolders() = default;
    // Folders are made absolute and end in "/". An empty user folder means the data folder; the
    // user's copy is userDataName ("data" unless given) inside the user folder.
    EngineFolders(const QString& dataFolder, const QString& userFolder,
                  const QString& userDataName = QString());

    const QString& DataFolder() const { return dataFolder; }
    const QString& UserFolder() const { return userFolder; }
    const QString& UserDataFolder() const { return userDataFolder; }

    // The file a name stands for: under the data folder the first existing file of the user's
    // copy and the data folder (empty when neither has it); any other name unchanged.
    QString Resolve(const QString& name) const;
    // The data folder's own file of a name under it, passing over the user's copy; empty when it
    // has none or the name lies elsewhere.
    QString FactoryFile(const QString& name) const;
    // Whether a resolved path is a file of the data folder itself, which the engine never changes.
    bool IsFactoryFile(const QString& path) const;
    // A place where the resolved file may be written (its folder created): the file itself, or
    // for a file of the data folder a copy in the user's copy. Empty when there is none.
    QString LocateWritableFile(const QString& path) const;
    // Where a new file of a name under the data folder goes: the user's copy; empty for other
    // names.
    QString NewDataFileLocation(const QString& name) const;
    // Removes what killed saves of the file left beside it; nothing in the data folder itself.
    void RemoveStaleTemporaries(const QString& path) const;
    // The folders a listing of a folder covers: for the data folder (or one inside it) the
    // user's copy first, then the data folder; any other folder alone.
    QStringList FoldersOf(const QString& folder) const;
    // The names of the readable files of the folder that match the wildcard pattern (ignoring
    // case), each name once: a file of the user's copy hides the data folder's of that name.
    QStringList ListFiles(const QString& folder, const QString& pattern) const;

    // Keeps the file a name stands for under asideName in the same folder (beside the user's
    // copy of a data file), owner-only: moved away, or, with keep, also left where it is (a second
    // link, else a copy). Never replaces a file and never touches the data folder's own files:
    // false then, or when it fails, with the file where it was.
    bool PutAside(const QString& name, const QString& asideName, bool keep) const;

    friend bool operator==(const EngineFolders& a, const EngineFolders& b) {
        return a.dataFolder == b.dataFolder && a.userFolder == b.userFolder &&
               a.userDataFolder == b.userDataFolder;
    }

    // A folder path made absolute and ending in "/"; empty stays empty.
    static QString AsFolder(const QString& folder);
    // Creates a missing file with owner-only permissions, so that it never exists with wider
    // ones; nothing for an existing one.
    static void CreateOwnerOnly(const QString& path);

private:
    bool HasSeparateUserData() const;
    QString RelativeToDataFolder(const QString& path) const;

    QString dataFolder;
    QString userFolder;
    QString userDataFolder;
};

}  // namespace zorvo
