// The UI's engine files (runtime/Bridge.h): names resolved by the context's path resolver, files
// opened as ZvFileQt, and the folder rules that every host of the bridge shares
// (runtime/qt/EngineFolders.h), taken from the context's configuration (BridgeContextRef.h).
// Callable from any thread.

#include <QFile>
#include <QFileInfo>
#include <iterator>

#include "runtime/Array.h"
#include "runtime/Bridge.h"
#include "runtime/qt/EngineFolders.h"
#include "runtime/qt/FileReplacement.h"
#include "ui/engine/BridgeContextRef.h"
#include "ui/files/File.h"
#include "ui/files/PathResolver.h"
#include "ui/util/Strings.h"

// The engine's handle on a file: the open file and the access it was opened with.
struct EngineFile {
    EngineFile(const QString& path, int access) : file(new ZvFileQt(path)), access(access) {}
    RefPtr<ZvFile> file;
    int access;
};

namespace {

// ZvFile's access per engine kind: 0 read, 1 write, 2 read and write; other kinds read. A write
// that does not empty the file still opens it for reading too: ZvFile empties a file opened
// write-only, and a user database opened so would be lost.
constexpr int kAccessOfKind[] = {ZvFile::kRead, ZvFile::kReadWrite, ZvFile::kReadWrite};

// Empty without a context or for an empty name.
QString Resolve(const zorvo::EngineFileSettings& settings, const QString& name) {
    if (!settings.set || name.isEmpty()) {
        return QString();
    }
    return settings.resolver ? settings.resolver->Resolve(name) : settings.folders.Resolve(name);
}

bool Seek(EngineFile* file, int position) {
    return position == kEngineFileCurrentPosition ||
           (position >= 0 && file->file->Seek(static_cast<uint32_t>(position)) == ZvFile::kOk);
}

}  // namespace

EngineFile* OpenEngineFile(const Str& nameText, int kind, bool create, bool truncate) {
    const QString name = zorvo::FromStr(nameText);
    if (name.isEmpty()) {
        return nullptr;
    }
    const zorvo::EngineFileSettings settings = zorvo::GetEngineFileSettings();
    if (!settings.set) {
        return nullptr;
    }
    const bool writes = kind != kEngineFileRead || create;
    QString path = Resolve(settings, name);
    if (path.isEmpty() && writes && (create || truncate)) {
        // A new data file: made in the user's copy, never in the data folder.
        path = settings.folders.NewDataFileLocation(name);
    }
    if (path.isEmpty()) {
        return nullptr;
    }
    if (writes) {
        path = settings.folders.LocateWritableFile(path);
        if (path.isEmpty()) {
            return nullptr;
        }
    }
    settings.folders.RemoveStaleTemporaries(path);
    const bool known = kind >= 0 && kind < static_cast<int>(std::size(kAccessOfKind));
    int access = known ? kAccessOfKind[kind] : ZvFile::kRead;
    if (kind == kEngineFileWrite && truncate) {
        access = ZvFile::kWrite;
    }
    const int disposition = truncate ? ZvFile::kTruncate
                            : create ? ZvFile::kOpen
                                     : ZvFile::kOpenExisting;
    auto* file = new EngineFile(path, access);
    if (file->file->Open(disposition, access) != ZvFile::kOk) {
        delete file;
        return nullptr;
    }
    return file;
}

int ReadEngineFile(EngineFile* file, void* buffer, int count, int position) {
    if (file == nullptr || count < 0 || (buffer == nullptr && count > 0) || !Seek(file, position)) {
        return -1;
    }
    return static_cast<int>(file->file->Read(static_cast<char*>(buffer), count));
}

int WriteEngineFile(EngineFile* file, const void* buffer, int count, int position) {
    if (file == nullptr || count < 0 || (buffer == nullptr && count > 0) || !Seek(file, position)) {
        return -1;
    }
    return file->file->Write(static_cast<const char*>(buffer), count);
}

int64_t GetEngineFileSize(EngineFile* file) {
    return file == nullptr ? 0 : file->file->Size();
}

void CloseEngineFile(EngineFile* file) {
    if (file == nullptr) {
        return;
    }
    file->file->Close();
    delete file;
}

bool ReplaceEngineFileContent(EngineFile* file, const void* bytes, int count) {
    if (file == nullptr || count < 0 || (bytes == nullptr && count > 0)) {
        return false;
    }
    const QString path = file->file->GetPath();
    zorvo::GetEngineFileSettings().folders.RemoveStaleTemporaries(path);
    if (!zorvo::ReplaceFileWhole(path, static_cast<const char*>(bytes), count)) {
        return false;
    }
    // The handle moves to the new file, at its end; reopening must not empty it again.
    file->file->Close();
    const int access = file->access == ZvFile::kWrite ? ZvFile::kReadWrite : file->access;
    if (file->file->Open(ZvFile::kOpen, access) == ZvFile::kOk) {
        file->file->Seek(static_cast<uint32_t>(count));
    }
    return true;
}

void DeleteEngineFile(const Str& name) {
    const QString path = Resolve(zorvo::GetEngineFileSettings(), zorvo::FromStr(name));
    if (!path.isEmpty() && QFile::exists(path)) {
        QFile::remove(path);
    }
}

bool EngineFileExists(const Str& name) {
    const QString path = Resolve(zorvo::GetEngineFileSettings(), zorvo::FromStr(name));
    return !path.isEmpty() && QFile::exists(path);
}

namespace {

bool PutAside(const Str& name, const Str& asideName, bool keep) {
    const zorvo::EngineFileSettings settings = zorvo::GetEngineFileSettings();
    return settings.set &&
           settings.folders.PutAside(zorvo::FromStr(name), zorvo::FromStr(asideName), keep);
}

}  // namespace

bool MoveEngineFileAside(const Str& name, const Str& asideName) {
    return PutAside(name, asideName, false);
}

bool CopyEngineFileAside(const Str& name, const Str& asideName) {
    return PutAside(name, asideName, true);
}

EngineFile* OpenFactoryDataFile(const Str& name) {
    const QString path = zorvo::GetEngineFileSettings().folders.FactoryFile(zorvo::FromStr(name));
    if (path.isEmpty()) {
        return nullptr;
    }
    auto* file = new EngineFile(path, ZvFile::kRead);
    if (file->file->Open(ZvFile::kOpenExisting, ZvFile::kRead) != ZvFile::kOk) {
        delete file;
        return nullptr;
    }
    return file;
}

void ListEngineFiles(const Str& folder, const Str& pattern, Array<Str*>& out) {
    const zorvo::EngineFileSettings settings = zorvo::GetEngineFileSettings();
    if (!settings.set) {
        return;
    }
    for (const QString& name :
         settings.folders.ListFiles(zorvo::FromStr(folder), zorvo::FromStr(pattern))) {
        out.Append(new Str(zorvo::ToStr(name)));
    }
}
