/*
 * Carries the prediction's file operations over to the engine's file functions. Open wraps an
 * engine file in an Obj, reads and writes on it name their own position, and Close deletes the
 * Obj, which closes the file.
 */
#include "cpe/CpMgrFileSystem.h"

#include <limits>

#include "dbm/FileAside.h"
#include "runtime/Bridge.h"
#include "runtime/EngineServices.h"

CpMgrFileSystem::Obj::~Obj() {
    CloseEngineFile(file);
}

int CpMgrFileSystem::Obj::Read(void* buffer, int size, int position) {
    return ReadEngineFile(file, buffer, size, position);
}

int CpMgrFileSystem::Obj::Write(const void* buffer, int size, int position) {
    return WriteEngineFile(file, buffer, size, position);
}

int CpMgrFileSystem::Obj::GetSize() {
    // The engine's size has 64 bits, the interface's an int, so larger sizes are capped at
    // 2147483647.
    int64_t size = GetEngineFileSize(file);
    // A model that large is refused by its reader anyway.
    return size > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(size);
}

bool CpMgrFileSystem::Obj::ReplaceContent(const void* bytes, int size) {
    return ReplaceEngineFileContent(file, bytes, size);
}

bool CpMgrFileSystem::FileExists(const wchar_t* name) {
    ZVOS* os = GetOS();
    return os != nullptr && os->FileExists(Str(name));
}

CPE::IFileSystem::IFileObject* CpMgrFileSystem::Open(const wchar_t* name, bool forWriting) {
    // Writing keeps the old content: the writers replace it whole once the new one is ready.
    EngineFile* file = forWriting ? OpenEngineFile(Str(name), kEngineFileWrite, true, false)
                                  : OpenEngineFile(Str(name), kEngineFileRead, false, false);
    // The caller owns the object and must give it back through Close.
    return file != nullptr ? new Obj(file) : nullptr;
}

void CpMgrFileSystem::Close(IFileObject* file) {
    delete file;
}

void CpMgrFileSystem::Delete(const wchar_t* name) {
    if (FileExists(name)) {
        DeleteEngineFile(Str(name));
    }
}

// Returns true only once the file has moved; Engine::LoadModels then lets a save write a new file
// under the old name.
bool CpMgrFileSystem::KeepAside(const wchar_t* name) {
    Str aside;
    if (!zorvo::MoveFileAsideStamped(Str(name), L".bad-", &aside)) {
        WriteEngineLog(kEngineLogError, L"CpManager", L"%s cannot be moved aside\n", name);
        return false;
    }
    // The cast passes a plain pointer, because a Str object cannot go through the variable
    // arguments.
    WriteEngineLog(kEngineLogWarning, L"CpManager", L"%s did not load: kept as %s\n", name,
                   static_cast<const wchar_t*>(aside));
    return true;
}

int64_t CpMgrFileSystem::GetTimeMs() {
    return GetEngineTickMs();
}
