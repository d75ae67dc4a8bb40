#pragma once

#include <cstdint>

namespace CPE {

class IFileSystem {
public:
    class IFileObject {
    public:
        virtual ~IFileObject() = default;
        // Bytes transferred at position (-1: the current one), or -1.
        virtual int Read(void* buffer, int size, int position) = 0;
        virtual int Write(const void* buffer, int size, int position) = 0;
        virtual int GetSize() = 0;
        // Replaces the whole file with bytes, so that an interrupted write leaves the old
        // content: the model writers save through it. False when the old content stays.
        virtual bool ReplaceContent(const void* bytes, int size) = 0;
    };

    virtual ~IFileSystem() = default;
    virtual bool FileExists(const wchar_t* name) = 0;
    // Null when the file cannot be opened; for writing the old content stays until written.
    virtual IFileObject* Open(const wchar_t* name, bool forWriting) = 0;
    virtual void Close(IFileObject* file) = 0;
    virtual void Delete(const wchar_t* name) = 0;
    // Renames a file that failed to load to its name followed by ".bad-" and a time stamp, so
    // that what was learned is never destroyed; false when it stays where it is.
    virtual bool KeepAside(const wchar_t* /*name*/) { return false; }
    // A monotonic millisecond clock (it does not restart at midnight).
    virtual int64_t GetTimeMs() = 0;
};

}  // namespace CPE
