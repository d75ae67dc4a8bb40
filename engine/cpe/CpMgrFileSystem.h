/*
 * Declares the file system the prediction works with and the open-file object it hands out, which
 * owns one engine file for as long as it lives.
 */
#pragma once

#include "cpe/FileSystem.h"

struct EngineFile;

// The prediction's files over the engine's files (runtime/Bridge.h).
class CpMgrFileSystem : public CPE::IFileSystem {
public:
    class Obj : public CPE::IFileSystem::IFileObject {
    public:
        explicit Obj(EngineFile* engineFile) : file(engineFile) {}
        ~Obj() override;
        // Copying is barred because two objects holding the same file would both close it.
        Obj(const Obj&) = delete;
        Obj& operator=(const Obj&) = delete;
        int Read(void* buffer, int size, int position) override;
        int Write(const void* buffer, int size, int position) override;
        int GetSize() override;
        bool ReplaceContent(const void* bytes, int size) override;

    private:
        EngineFile* file;  // owned
    };

    bool FileExists(const wchar_t* name) override;
    IFileObject* Open(const wchar_t* name, bool forWriting) override;
    void Close(IFileObject* file) override;
    void Delete(const wchar_t* name) override;
    bool KeepAside(const wchar_t* name) override;
    int64_t GetTimeMs() override;
};
