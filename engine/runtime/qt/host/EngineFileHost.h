#pragma once

#include <QString>
#include <QStringList>

namespace zorvo {

// The engine-file functions of the bridge (runtime/Bridge.h) over QtCore, for the tools and the
// tests until the UI's bridge takes their place. The caller sets a data folder (read-only to the
// engine) and a user folder; the user's copy of the data folder is the folder "data/" inside the
// user folder. Folders are kept absolute, ending in "/".
//
// A name under the data folder resolves to the user's copy when that holds the file, else to the
// data folder's file, else to nothing. Opening a data file for anything but plain reading first
// copies it into the user's copy. Every file this host creates is readable and writable by its
// owner only.
class EngineFileHost {
public:
    // The one host of the process, with no folders until SetFolders.
    static EngineFileHost& Instance();

    // Folders are made absolute and get a trailing "/". An empty user folder means the data
    // folder. Set them before the engine runs; the bridge functions only read them.
    void SetFolders(const QString& dataFolder, const QString& userFolder);
    void Reset() { SetFolders(QString(), QString()); }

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
    bool IsFactoryFile(const QString& path) const { return IsFactoryDataPath(path); }
    // A place where the resolved file may be written (its folder created): the file itself, or for
    // a read-only or data-folder file a copy in the user's copy. Empty when there is none.
    QString LocateWritableFile(const QString& path) const;
    // Where a new file of a name under the data folder goes: the user's copy of the data folder,
    // so that nothing is ever written into the data folder itself; empty for other names.
    QString NewDataFileLocation(const QString& name) const;
    // Removes what saves of the file at path that were killed between the creation of their
    // temporary and its rename left beside it (RemoveStaleReplacements of FileReplacement.h);
    // nothing in the factory data folder.
    void RemoveStaleTemporaries(const QString& path) const;
    // The folders a listing of a folder covers: for the data folder (or one inside it) the
    // user's copy first, then the data folder; any other folder alone.
    QStringList FoldersOf(const QString& folder) const;

private:
    bool HasSeparateUserData() const;
    bool IsFactoryDataPath(const QString& path) const;
    QString RelativeToDataFolder(const QString& path) const;

    QString dataFolder;
    QString userFolder;
    QString userDataFolder;
};

// The first save of an engine file that failed since the start or the last ForgetFailedWrites
// (the file could not be opened to be written, or its new content did not replace the old), as
// the path given; empty when none did. The tools report it, as the engine only logs and retries.
QString FirstFailedWrite();
void ForgetFailedWrites();

}  // namespace zorvo
