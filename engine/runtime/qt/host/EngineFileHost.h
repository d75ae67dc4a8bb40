#pragma once

#include <QString>
#include <QStringList>

#include "runtime/qt/EngineFolders.h"

namespace zorvo {

// The engine-file functions of the bridge (runtime/Bridge.h) over QtCore, for the tools and the
// engine's tests (the UI has its own bridge). The caller sets a data folder (read-only to the
// engine) and a user folder; the user's copy of the data folder is the folder "data/" inside the
// user folder. Folders are kept absolute, ending in "/".
//
// The folder rules are EngineFolders'; the UI's bridge follows the same ones.
class EngineFileHost {
public:
    // The one host of the process, with no folders until SetFolders.
    static EngineFileHost& Instance();

    // Folders are made absolute and get a trailing "/". An empty user folder means the data
    // folder. Set them before the engine runs; the bridge functions only read them.
    void SetFolders(const QString& dataFolder, const QString& userFolder);
    void Reset() { SetFolders(QString(), QString()); }

    // The folder rules (runtime/qt/EngineFolders.h) of the folders set.
    const EngineFolders& Folders() const { return folders; }

    const QString& DataFolder() const { return folders.DataFolder(); }
    const QString& UserFolder() const { return folders.UserFolder(); }
    const QString& UserDataFolder() const { return folders.UserDataFolder(); }

    QString Resolve(const QString& name) const { return folders.Resolve(name); }
    QString FactoryFile(const QString& name) const { return folders.FactoryFile(name); }
    bool IsFactoryFile(const QString& path) const { return folders.IsFactoryFile(path); }
    QString LocateWritableFile(const QString& path) const {
        return folders.LocateWritableFile(path);
    }
    QString NewDataFileLocation(const QString& name) const {
        return folders.NewDataFileLocation(name);
    }
    void RemoveStaleTemporaries(const QString& path) const { folders.RemoveStaleTemporaries(path); }
    QStringList FoldersOf(const QString& folder) const { return folders.FoldersOf(folder); }

private:
    EngineFolders folders;
};

// The first save of an engine file that failed since the start or the last ForgetFailedWrites
// (the file could not be opened to be written, or its new content did not replace the old), as
// the path given; empty when none did. The tools report it, as the engine only logs and retries.
QString FirstFailedWrite();
void ForgetFailedWrites();

}  // namespace zorvo
