#include "dbm/UserDb.h"

#include <cstring>
#include <ctime>

#include "dbm/HelpFlags.h"
#include "runtime/Bridge.h"
#include "runtime/EngineServices.h"
#include "runtime/FileManager.h"
#include "runtime/ObjectFactory.h"

namespace {

constexpr int kOpenAttempts = 2;
constexpr wchar_t kLogSource[] = L"UserDb";
constexpr wchar_t kAsideMark[] = L".bad-";
// Further kept-aside files of the same second get "-1", "-2", ...
constexpr int kAsideNameTries = 100;

enum class Content {
    kCurrent,  // current format, full size
    kBlank,    // nothing but zero bytes: a new file
    kShort,    // current format (or unreadable header), too short
    kOtherVersion,
};

Content Judge(const uint8_t* data, uint32_t size) {
    uint32_t versionWord = 0;
    if (size >= 8) {
        std::memcpy(&versionWord, data + 4, sizeof versionWord);
        if (versionWord == kUdbVersionWord) {
            return size >= kUdbImageSize ? Content::kCurrent : Content::kShort;
        }
    }
    for (uint32_t i = 0; i < size; ++i) {
        if (data[i] != 0) {
            return size < 8 ? Content::kShort : Content::kOtherVersion;
        }
    }
    return Content::kBlank;
}

// Local time as "YYYYMMDD-HHMMSS".
Str TimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return Str(text);
}

}  // namespace

ZVUserDb::~ZVUserDb() {
    Close();
}

void ZVUserDb::Close() {
    if (file != nullptr) {
        if (!Commit()) {
            WriteEngineLog(kEngineLogError, kLogSource, L"changes to %s could not be written",
                           static_cast<const wchar_t*>(file->GetPath()));
        }
        file->Close(false);
        delete file;
        file = nullptr;
    }
    udbPtr = nullptr;
}

bool ZVUserDb::OpenFile(const Str& name) {
    file = NewFileManager();
    if (file == nullptr) {
        return false;
    }
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        if (file->OpenDataFile(name, kDataFileUserDatabase, 0, true)) {
            return true;
        }
    }
    delete file;
    file = nullptr;
    return false;
}

UdbOpenResult ZVUserDb::Open(const Str& name) {
    // Reading the file again would drop what it has not received yet.
    if (file != nullptr && !Commit()) {
        WriteEngineLog(kEngineLogWarning, kLogSource,
                       L"changes to %s could not be written; keeping it open",
                       static_cast<const wchar_t*>(file->GetPath()));
        return udbPtr != nullptr ? UdbOpenResult::kOpened : UdbOpenResult::kNone;
    }
    Close();
    if (!OpenFile(name)) {
        return UdbOpenResult::kNone;
    }
    Content content = Judge(file->GetData(), file->GetLength());
    switch (content) {
        case Content::kCurrent:
            udbPtr = reinterpret_cast<UdbImage*>(file->GetData());
            return UdbOpenResult::kOpened;
        case Content::kBlank:
            if (file->GetLength() >= kUdbImageSize) {
                CreateContent();
                return UdbOpenResult::kCreated;
            }
            // Zero bytes only: nothing in it to keep.
            file->Close(true);
            delete file;
            file = nullptr;
            break;
        case Content::kShort:
            if (!KeepAside(L"shorter than a user database")) {
                return UdbOpenResult::kNone;
            }
            break;
        case Content::kOtherVersion:
            // Older formats that can be converted will be rewritten here; every other version is
            // kept aside like a damaged file.
            if (!KeepAside(L"of an unknown format version")) {
                return UdbOpenResult::kNone;
            }
            break;
    }

    if (!OpenFile(name)) {
        return UdbOpenResult::kNone;
    }
    content = Judge(file->GetData(), file->GetLength());
    if (content == Content::kCurrent) {
        udbPtr = reinterpret_cast<UdbImage*>(file->GetData());
        return UdbOpenResult::kOpened;
    }
    if (content == Content::kBlank && file->GetLength() >= kUdbImageSize) {
        CreateContent();
        return UdbOpenResult::kCreated;
    }
    // Something put another unusable file in its place: leave it alone.
    WriteEngineLog(kEngineLogError, kLogSource, L"%s is still unusable; no user database",
                   static_cast<const wchar_t*>(file->GetPath()));
    Close();
    return UdbOpenResult::kNone;
}

void ZVUserDb::CreateContent() {
    // The image is known to hold nothing but zero bytes, so only the non-zero fields are written.
    udbPtr = reinterpret_cast<UdbImage*>(file->GetData());
    uint16_t pending[kUdbCshWords] = {};
    for (uint8_t id : ZVCshFlags::kNewDatabaseIds) {
        pending[id / 16] = static_cast<uint16_t>(pending[id / 16] | (1u << (id % 16)));
    }
    Locker lock(*this);
    WriteU16(&udbPtr->endian, kUdbEndian);
    WriteU16(&udbPtr->formatVersion, UDB_FORMAT_VERSION);
    WriteU16(&udbPtr->idxLimit, 1);
    WriteU16(&udbPtr->stringTop, kUdbStringTopEmpty);
    WriteU16(&udbPtr->reservedMark, kUdbReservedMarkCreated);
    WriteU16(&udbPtr->serialCounter, 1);
    for (int w = 0; w < kUdbCshWords; ++w) {
        if (pending[w] != 0) {
            WriteU16(&udbPtr->cshPending[w], pending[w]);
        }
    }
    if (!file->Commit()) {
        WriteEngineLog(kEngineLogWarning, kLogSource, L"could not write the new %s; retrying later",
                       static_cast<const wchar_t*>(file->GetPath()));
    }
}

bool ZVUserDb::KeepAside(const wchar_t* reason) {
    Str path = file->GetPath();
    Close();
    Str stamp = TimeStamp();
    for (int n = 0; n < kAsideNameTries; ++n) {
        Str aside = path + kAsideMark + stamp;
        if (n > 0) {
            aside += L'-';
            aside.AppendInt(n);
        }
        if (EngineFileExists(aside)) {
            continue;
        }
        if (MoveEngineFileAside(path, aside)) {
            WriteEngineLog(
                kEngineLogWarning, kLogSource, L"%s is %s: kept as %s, creating a new one",
                static_cast<const wchar_t*>(path), reason, static_cast<const wchar_t*>(aside));
            return true;
        }
    }
    WriteEngineLog(kEngineLogError, kLogSource,
                   L"%s is %s and cannot be moved aside; left as it is",
                   static_cast<const wchar_t*>(path), reason);
    return false;
}

bool ZVUserDb::Commit() {
    if (file == nullptr) {
        return true;
    }
    Locker lock(*this);
    return file->Commit();
}

ZVUserDb::Locker::Locker(ZVUserDb& udb) : file(udb.file) {
    if (file != nullptr) {
        file->Lock();
    }
}

ZVUserDb::Locker::~Locker() {
    if (file != nullptr) {
        file->Unlock();
    }
}

void ZVUserDb::WriteU8(void* address, uint8_t value) {
    file->WriteData(static_cast<uint8_t*>(address), &value, 1);
}

void ZVUserDb::WriteU16(void* address, uint16_t value) {
    file->WriteData(static_cast<uint8_t*>(address), &value, 2);
}

void ZVUserDb::WriteU32(void* address, uint32_t value) {
    file->WriteData(static_cast<uint8_t*>(address), &value, 4);
}
