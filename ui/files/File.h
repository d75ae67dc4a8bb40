#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>

#include "ui/runtime/RefCounted.h"

// The counted file handle through which the UI side opens, reads and writes the engine's files.
// Failures are result codes or negative counts only; nothing is logged. A handle belongs to the
// caller that opened it and is never used by two threads at once.
class ZvFile : public RefCounted {
public:
    // How Open treats the file (after the access mode).
    enum Disposition {
        kTruncate = 0,      // an existing file is emptied
        kAppend = 1,        // writes go to the end
        kOpen = 2,          // as it is
        kOpenExisting = 3,  // as it is, but only when it exists
    };
    // What Open asks for; any other value asks for no access, and the open fails.
    enum Access {
        kRead = 0,
        kReadOnly = 1,
        kWrite = 2,
        kReadWrite = 3,
    };
    // Results of Open, Seek and Flush.
    enum Result {
        kOk = 0,
        kFailed = 1,
        kMissing = 2,  // Open with kOpenExisting: there is no file
    };

    explicit ZvFile(const QString& path) : path(path) {}

    const QString& GetPath() const { return path; }

    // kOk when the file is open afterwards; kMissing (nothing opened) when kOpenExisting finds no
    // file; else kFailed. Opening write-only without kAppend empties an existing file.
    virtual int Open(int disposition, int access) = 0;
    // kOk when the position was set, else kFailed.
    virtual int Seek(uint32_t position) = 0;
    virtual int64_t Pos() const = 0;
    virtual bool IsOpen() const = 0;
    virtual int64_t Size() const = 0;
    // Empties out, then ReadAppend.
    virtual int64_t ReadAll(QByteArray& out, int count);
    // Grows out by count bytes and reads up to count bytes into the new tail: the result of the
    // read. A failed read (negative) gives out back its old size; after a short read out keeps
    // the grown size with the unread tail zeroed. A negative count, or one that out cannot grow
    // by, is a failed read.
    virtual int64_t ReadAppend(QByteArray& out, int count) = 0;
    // Bytes read, -1 on failure.
    virtual int64_t Read(char* buffer, int64_t count) = 0;
    // Bytes written (a short write is not retried), -1 on failure.
    virtual int Write(const char* bytes, int count) = 0;
    // kOk when flushed, else kFailed.
    virtual int Flush() = 0;
    // When open: Flush, then close. Otherwise nothing.
    virtual void Close() = 0;

private:
    QString path;
};

// ZvFile on a QFile. A file that Open creates is readable and writable by its owner only, so that
// it never exists with wider permissions.
class ZvFileQt : public ZvFile {
public:
    // Not opened.
    explicit ZvFileQt(const QString& path);
    // Closes the file.
    ~ZvFileQt() override;

    int Open(int disposition, int access) override;
    int Seek(uint32_t position) override;
    int64_t Pos() const override;
    bool IsOpen() const override;
    int64_t Size() const override;
    int64_t ReadAppend(QByteArray& out, int count) override;
    int64_t Read(char* buffer, int64_t count) override;
    int Write(const char* bytes, int count) override;
    int Flush() override;
    void Close() override;

private:
    QFile file;
};

// Whether anything (a file or a folder) exists at the path.
bool FileExists(const QString& path);
// 0 when the file was removed, 1 when not (for example when it does not exist).
int RemoveFile(const QString& path);
