#include "dbm/UserDb.h"

#include <cstddef>
#include <ctime>

#include "dbm/HelpFlags.h"
#include "dbm/UdbLanguageNames.h"
#include "runtime/Bridge.h"
#include "runtime/EngineServices.h"
#include "runtime/FileManager.h"
#include "runtime/ObjectFactory.h"
#include "runtime/Refusal.h"

namespace {

constexpr int kOpenAttempts = 2;
constexpr wchar_t kLogSource[] = L"UserDb";
constexpr wchar_t kAsideMark[] = L".bad-";
// Further kept-aside files of the same second get "-1", "-2", ...
constexpr int kAsideNameTries = 100;

bool IsBlank(zorvo::ByteView file) {
    for (size_t i = 0; i < file.Size(); ++i) {
        if (file.U8(i) != 0) {
            return false;
        }
    }
    return true;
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

namespace zorvo::udb {

namespace {

// The parts of a current-format image that are changed in place by moving bytes: a damaged
// language-name table would move names past its buffer into the word area.
Verdict CheckCurrent(ByteView file) {
    constexpr uint32_t kSlotsOffset = offsetof(UdbImage, languageSlots);
    static_assert(offsetof(UdbImage, languageNames) == kSlotsOffset + EHLANG_COUNT,
                  "the names follow the slots");
    const Refusal table =
        CheckLanguageTable(file.Data() + kSlotsOffset, file.Data() + kSlotsOffset + EHLANG_COUNT);
    if (table) {
        return {Content::kKeepAside, {table.what, kSlotsOffset + table.offset}};
    }
    return {Content::kCurrent, {}};
}

}  // namespace

Verdict CheckFile(ByteView file) {
    if (!file.Fits(0, kHeaderSize)) {
        if (IsBlank(file)) {
            return {Content::kBlank, {}};
        }
        return {Content::kKeepAside, {"shorter than a user database", uint32_t(file.Size())}};
    }
    const uint32_t versionWord = file.U32(kVersionWordOffset);
    switch (versionWord) {
        case kVersionWord:
            if (!file.Fits(0, kImageSize)) {
                return {Content::kKeepAside,
                        {"shorter than a user database", uint32_t(file.Size())}};
            }
            return CheckCurrent(file);
        // Older versions: each gets its conversion here; until then it is kept aside.
        case VersionWord(kVersion39):
            return {Content::kKeepAside,
                    {"older format version 0x39, not converted yet", kVersionOffset}};
        case VersionWord(kVersion3C):
            return {Content::kKeepAside,
                    {"older format version 0x3C, not converted yet", kVersionOffset}};
        case VersionWord(kVersion3E):
            return {Content::kKeepAside,
                    {"older format version 0x3E, not converted yet", kVersionOffset}};
        case VersionWord(kVersion3F):
            return {Content::kKeepAside,
                    {"older format version 0x3F, not converted yet", kVersionOffset}};
        case 0:
            if (IsBlank(file)) {
                return {Content::kBlank, {}};
            }
            break;
        default:
            break;
    }
    return {Content::kKeepAside, {"unknown format version", kVersionOffset}};
}

}  // namespace zorvo::udb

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

zorvo::UdbOpenResult ZVUserDb::Open(const Str& name) {
    // Reading the file again would drop what it has not received yet.
    if (file != nullptr && !Commit()) {
        WriteEngineLog(kEngineLogWarning, kLogSource,
                       L"changes to %s could not be written; keeping it open",
                       static_cast<const wchar_t*>(file->GetPath()));
        return udbPtr != nullptr ? zorvo::UdbOpenResult::kOpened : zorvo::UdbOpenResult::kNone;
    }
    Close();
    if (!OpenFile(name)) {
        return zorvo::UdbOpenResult::kNone;
    }
    using zorvo::udb::Content;
    zorvo::udb::Verdict verdict = zorvo::udb::CheckFile(FileView());
    switch (verdict.content) {
        case Content::kCurrent:
            udbPtr = reinterpret_cast<UdbImage*>(file->GetData());
            return zorvo::UdbOpenResult::kOpened;
        case Content::kBlank:
            if (file->GetLength() >= zorvo::udb::kImageSize) {
                CreateContent();
                return zorvo::UdbOpenResult::kCreated;
            }
            // Zero bytes only: nothing in it to keep.
            file->Close(true);
            delete file;
            file = nullptr;
            break;
        case Content::kKeepAside:
            if (!KeepAside(verdict.refusal)) {
                return zorvo::UdbOpenResult::kNone;
            }
            break;
    }

    if (!OpenFile(name)) {
        return zorvo::UdbOpenResult::kNone;
    }
    verdict = zorvo::udb::CheckFile(FileView());
    if (verdict.content == Content::kCurrent) {
        udbPtr = reinterpret_cast<UdbImage*>(file->GetData());
        return zorvo::UdbOpenResult::kOpened;
    }
    if (verdict.content == Content::kBlank && file->GetLength() >= zorvo::udb::kImageSize) {
        CreateContent();
        return zorvo::UdbOpenResult::kCreated;
    }
    // Something put another unusable file in its place: leave it alone.
    WriteEngineLog(kEngineLogError, kLogSource, L"%s is still unusable; no user database",
                   static_cast<const wchar_t*>(file->GetPath()));
    Close();
    return zorvo::UdbOpenResult::kNone;
}

zorvo::ByteView ZVUserDb::FileView() const {
    return zorvo::ByteView(file->GetData(), file->GetLength());
}

void ZVUserDb::CreateContent() {
    // The image is known to hold nothing but zero bytes, so only the non-zero fields are written.
    udbPtr = reinterpret_cast<UdbImage*>(file->GetData());
    uint16_t pending[zorvo::udb::kCshWords] = {};
    for (uint8_t id : ZVCshFlags::kNewDatabaseIds) {
        pending[id / 16] = static_cast<uint16_t>(pending[id / 16] | (1u << (id % 16)));
    }
    Locker lock(*this);
    WriteU16(&udbPtr->endian, zorvo::udb::kEndian);
    WriteU16(&udbPtr->formatVersion, UDB_FORMAT_VERSION);
    WriteU16(&udbPtr->idxLimit, 1);
    WriteU16(&udbPtr->stringTop, zorvo::udb::kStringTopEmpty);
    WriteU16(&udbPtr->reservedMark, zorvo::udb::kReservedMarkCreated);
    WriteU16(&udbPtr->serialCounter, 1);
    for (int w = 0; w < zorvo::udb::kCshWords; ++w) {
        if (pending[w] != 0) {
            WriteU16(&udbPtr->cshPending[w], pending[w]);
        }
    }
    if (!file->Commit()) {
        WriteEngineLog(kEngineLogWarning, kLogSource, L"could not write the new %s; retrying later",
                       static_cast<const wchar_t*>(file->GetPath()));
    }
}

bool ZVUserDb::KeepAside(const zorvo::Refusal& refusal) {
    Str path = file->GetPath();
    Close();
    zorvo::LogRefusal(kLogSource, path, refusal);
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
            WriteEngineLog(kEngineLogWarning, kLogSource, L"%s kept as %s, creating a new one",
                           static_cast<const wchar_t*>(path), static_cast<const wchar_t*>(aside));
            return true;
        }
    }
    WriteEngineLog(kEngineLogError, kLogSource, L"%s cannot be moved aside; left as it is",
                   static_cast<const wchar_t*>(path));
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
