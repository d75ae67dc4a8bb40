#pragma once

#include <cstdint>

#include "runtime/Mutex.h"
#include "runtime/Str.h"

struct EngineFile;

// Kinds of data file (ZVFileManager::OpenDataFile), each with its folder and naming rule.
enum DataFileKind {
    kDataFileUserDatabase = 0,      // user folder: prefix, name, ".udb"; created when missing
    kDataFileLanguageDatabase = 1,  // data folder: prefix, name, ".qdb.le"; opened writable
    kDataFileKeyboardDatabase = 2,  // data folder: [display prefix], prefix, name, ".qkb.le"
    kDataFileHelpPage = 3,          // data folder: prefix, name, ".htm"
    kDataFileList = 4,              // data folder: name
    kDataFileConfiguration = 5,     // data folder: name
    kDataFileUser = 6,              // user folder: name; created when missing
    kDataFileTutorialPage = 7,      // data folder: "Tutorial/", name, ".htm"
};
constexpr int kDataFileKindCount = 8;

// The image of a new or empty user database.
constexpr uint32_t kUserDatabaseImageSize = 132340;

// Checksummed images keep four checksum lanes in bytes 0 to 3; lane i is the sum modulo 256 of
// every byte at an offset k >= 4 with k mod 4 == i.
constexpr int kChecksumLanes = 4;

// Computes the lanes of a byte run; returns the number of bytes summed (runs shorter than 5
// bytes give 0 and all-zero lanes).
uint32_t ComputeLaneChecksum(const uint8_t* bytes, uint32_t length, uint8_t lanes[kChecksumLanes]);

// Whether a file exists at the path.
bool DataFileExists(const Str& path);

namespace zorvo {

// A name that stays inside the folder it is put in: not empty, not "." or "..", and no '/', '\\'
// or NUL in it.
bool IsPlainFileName(const Str& name);
// IsPlainFileName, logging a name it refuses under the tag.
bool CheckPlainFileName(const Str& name, const wchar_t* tag);

}  // namespace zorvo

// The engine's only way to touch files: whole-file images of data files, kept checksummed while
// they are changed in place and written back whole at a commit, and plain files and streams.
// A manager holds one data file at a time; owners close before they delete.
class ZVFileManager {
public:
    ZVFileManager();
    // Frees the image; open files are not closed here.
    virtual ~ZVFileManager();
    ZVFileManager(const ZVFileManager&) = delete;
    ZVFileManager& operator=(const ZVFileManager&) = delete;

    // Opens the normal file: a data-folder file for reading only, any other for reading and
    // writing in a writable place (created when missing only when writable).
    virtual bool OpenFile(const Str& path, bool writable, bool dataFolder);
    virtual int ReadFile(void* buffer, int count, int position = -1);
    // Frees the image (unless it is kept) and closes the normal file.
    virtual void CloseAll();
    // Deletes the file at the current path.
    virtual bool DeleteFile();
    // The size of the normal file when open, else of the stream when open, else 0.
    virtual int64_t GetFileSize();
    // Access 0 read, 1 write, 2 read and write. A stream opened for reading is read-only.
    virtual bool OpenStream(const Str& path, int access, bool create, bool truncate, int flag = 0);
    virtual int ReadStream(void* buffer, int count, int position = -1);
    virtual int WriteStream(const void* buffer, int count, int position = -1);
    virtual void CloseStream();
    // Writes count bytes from buffer (the image, or another image of the file) as the normal
    // file's whole content, replacing the old content only once all of it is written; true when
    // it was. The image in memory stays as it is.
    virtual bool WriteImage(const void* buffer, uint32_t count);
    // Writes the text as UTF-8, without terminator, at the stream's current position; true when
    // every byte was written.
    virtual bool WriteText(const Str& text);
    // Replaces the stream file's whole content by the text as UTF-8; the old content stays until
    // the new one is complete. True when it was written.
    virtual bool ReplaceStreamText(const Str& text);
    // Reads the whole stream into out: with multibyte up to the first 0 byte, else every byte,
    // both as UTF-8. False (out untouched) when fewer bytes arrive.
    virtual bool ReadText(Str& out, bool multibyte);
    virtual void FreeBuffer();
    virtual void CloseFile();

    // Locates, opens and loads a data file of a kind; the third argument is not used. With
    // verify, the checksum must match (the user database is accepted either way).
    bool OpenDataFile(const Str& name, int kind, int unused, bool verify);
    // The path OpenDataFile opens for a name of a kind; false without the services the kind's
    // names are made of.
    static bool ComposeDataFilePath(const Str& name, int kind, Str& path);
    // Loads the normal file into the image.
    bool ReadAll();
    // Writes 1, 2 or 4 bytes into the image at an aligned address inside it, keeping the lanes
    // right. Ignored on a read-only image or a bad address or width.
    void WriteData(uint8_t* address, const void* source, int width);
    // Writes a changed image back. False when the write failed; the image then stays changed so
    // that the next commit tries again.
    bool Commit();
    // Commits, frees the image and closes the normal file, deleting the file when asked.
    void Close(bool deleteFile = false);
    void Lock();
    void Unlock();

    void ComputeChecksum();
    bool IsChecksumValid() const;
    void StoreChecksum();

    uint8_t* GetData() const { return image; }
    uint32_t GetDataSize() const { return imageSize; }
    uint32_t GetLength() const { return length; }
    const uint8_t* GetChecksum() const { return checksum; }
    const Str& GetPath() const { return path; }
    bool IsDirty() const { return dirty; }
    bool IsReadOnly() const { return readOnly; }
    bool IsLocked() const { return locked; }

private:
    bool ComposePath(const Str& name, int kind);
    bool LoadFailed(const wchar_t* reason);

    bool locked = false;
    Str path;
    bool dirty = false;
    bool readOnly = false;
    uint32_t length = 0;
    ZVMutex mutex;
    uint8_t checksum[kChecksumLanes] = {};
    bool keepBuffer = false;
    uint8_t* image = nullptr;
    uint32_t imageSize = 0;
    EngineFile* normalFile = nullptr;
    EngineFile* streamFile = nullptr;
    // Always null here; kept for the check in the destructor.
    void* nonVolatileData = nullptr;
};
