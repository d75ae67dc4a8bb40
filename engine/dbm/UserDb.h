#pragma once

#include <cstdint>

#include "dbm/UserDbFormat.h"
#include "runtime/ByteView.h"
#include "runtime/Refusal.h"
#include "runtime/Str.h"

class ZVFileManager;

namespace zorvo::udb {

// What opening does with a file's content.
enum class Content {
    kCurrent,    // a current-format database: bound as it is
    kBlank,      // nothing but zero bytes: a new database is made over it
    kOlder,      // a version that earlier releases wrote: converted, the old file kept aside
    kKeepAside,  // anything else: kept aside (renamed) and replaced, never emptied
};
struct Verdict {
    Content content = Content::kKeepAside;
    Refusal refusal;  // why it is kept aside
};

// Judges the content of a user database file once, up front: the version word read once and
// one branch per version. Only the current version is bound, and only when its size and its
// language-name table are sound; the four older versions are converted (dbm/UdbConversion.h).
Verdict CheckFile(ByteView file);

}  // namespace zorvo::udb

namespace zorvo {

// How an open ended.
enum class UdbOpenResult {
    kNone,       // no user database: the file could not be opened or judged safely
    kOpened,     // an existing database of the current format
    kCreated,    // a new database (the file was missing, empty, or its old content kept aside)
    kConverted,  // an old database converted; the old file kept aside
    // An old database converted whose version (61 or older) has its little-used words purged.
    kConvertedPurge,
};

}  // namespace zorvo

// The user database file: everything the engine learns about its user. This is the part of ZVDbm
// that owns the file object and the image; the operations on the content (help flags, speed
// history, user words, edit history) write through it.
//
// A file that cannot be used as it is is never emptied or deleted while it holds anything: it is
// renamed aside ("UserData.udb.bad-<local time>") and a new database is created in its place.
class ZVUserDb {
public:
    ZVUserDb() = default;
    // Commits pending writes and closes.
    ~ZVUserDb();
    ZVUserDb(const ZVUserDb&) = delete;
    ZVUserDb& operator=(const ZVUserDb&) = delete;

    // Opens the database name (e.g. "UserData") anew: commits and closes the current one first.
    // Afterwards GetImage is a valid current-format image or null.
    zorvo::UdbOpenResult Open(const Str& name);
    // Commits pending writes and releases the file object; no image afterwards.
    void Close();
    // Writes the image to the file when anything changed since the last commit. False when the
    // write failed; the changes stay pending for the next commit.
    bool Commit();

    UdbImage* GetImage() const { return udbPtr; }
    // The name the last open kept the old file under; empty when it kept nothing aside.
    const Str& GetKeptAsideName() const { return keptAside; }
    // The format version the last open converted from; 0 when it converted nothing.
    uint16_t GetConvertedVersion() const { return convertedVersion; }
    ZVFileManager* GetFile() const { return file; }

    // Held around every sequence of writes into the image: the file object's own lock, which
    // orders the analyzer thread's writes with the UI thread's.
    class Locker {
    public:
        explicit Locker(ZVUserDb& udb);
        ~Locker();
        Locker(const Locker&) = delete;
        Locker& operator=(const Locker&) = delete;

    private:
        ZVFileManager* file;
    };

    // Checksummed writes at an address inside the image; the address is a multiple of the width.
    void WriteU8(void* address, uint8_t value);
    void WriteU16(void* address, uint16_t value);
    void WriteU32(void* address, uint32_t value);

private:
    bool OpenFile(const Str& name);
    zorvo::ByteView FileView() const;
    void CreateContent();
    bool KeepAside(const zorvo::Refusal& refusal);
    // Converts the loaded old image of a version: the new image is built and checked in memory,
    // the old file kept aside under a second name while it stays in its place, then replaced
    // whole by the new image. The old file is never changed: a refused image is kept aside as it
    // is (moved), and after a failed write it stays in its place, in its old version, and the
    // aside name goes again. False, the file closed, when it could not be kept aside or the new
    // image not written.
    bool ConvertUserDatabase(uint16_t version);

    ZVFileManager* file = nullptr;
    UdbImage* udbPtr = nullptr;
    Str keptAside;
    uint16_t convertedVersion = 0;
};
