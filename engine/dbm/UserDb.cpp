#include "dbm/UserDb.h"

#include <cstddef>
#include <cstring>
#include <memory>

#include "dbm/EditHistory.h"
#include "dbm/FileAside.h"
#include "dbm/HelpFlags.h"
#include "dbm/UdbConversion.h"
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

bool IsBlank(zorvo::ByteView file) {
    for (size_t i = 0; i < file.Size(); ++i) {
        if (file.U8(i) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

namespace zorvo::udb {

namespace {

constexpr uint32_t kIdxLimitOffset = offsetof(UdbImage, idxLimit);
constexpr uint32_t kStringTopOffset = offsetof(UdbImage, stringTop);
constexpr uint32_t kWordAreaOffset = offsetof(UdbImage, wordArea);
constexpr uint32_t kHashHeadsOffset = offsetof(UdbImage, hashHeads);
constexpr uint32_t kEntryNext = offsetof(UdbWordEntry, nextIdx);
constexpr uint32_t kEntryText = offsetof(UdbWordEntry, textOffset);
constexpr uint32_t kEntryCount = offsetof(UdbWordEntry, charCount);
constexpr uint32_t kEntryCharset = offsetof(UdbWordEntry, charset);
constexpr uint32_t kMinWordBytes = 2;

uint32_t EntryOffset(unsigned index) {
    return kWordAreaOffset + kEntrySize * index;
}

// A chain or list from the link at linkAt: every index below idxLimit, and no index met more
// often than there are entries (a loop).
Refusal CheckChain(ByteView file, uint32_t linkAt, uint16_t idxLimit) {
    unsigned steps = 0;
    for (uint16_t link = file.U16(linkAt); link != 0; link = file.U16(linkAt)) {
        if (link >= idxLimit) {
            return {"a chain link at or past idxLimit", linkAt};
        }
        if (++steps >= idxLimit) {
            return {"a chain that comes back on itself", linkAt};
        }
        linkAt = EntryOffset(link) + kEntryNext;
    }
    return {};
}

// What the word walks read: the entries below idxLimit, the texts of the used ones in the string
// area, and the hash chains and entry lists.
Refusal CheckWordEntries(ByteView file) {
    const uint16_t idxLimit = file.U16(kIdxLimitOffset);
    const uint16_t stringTop = file.U16(kStringTopOffset);
    if (idxLimit > kIndexLimitMax) {
        return {"idxLimit past the last word entry", kIdxLimitOffset};
    }
    if (stringTop > kWordAreaSize || stringTop < uint32_t(kEntrySize) * idxLimit) {
        return {"stringTop outside the word area", kStringTopOffset};
    }
    for (unsigned i = 1; i < idxLimit; ++i) {
        const uint32_t entry = EntryOffset(i);
        if (file.U8(entry + kEntryCharset) == kFreeCharset) {
            continue;
        }
        const uint32_t text = file.U16(entry + kEntryText);
        const uint32_t count = file.U8(entry + kEntryCount);
        if (count > uint32_t(DEFAULT_WORD_SIZE)) {
            return {"a word longer than 32 bytes", entry + kEntryCount};
        }
        // The engine stores a one-letter word with a blank: no word is shorter than 2 bytes,
        // and the walks cannot list or delete a shorter one.
        if (count < kMinWordBytes) {
            return {"a word shorter than 2 bytes", entry + kEntryCount};
        }
        if (text < stringTop || text + count > kWordAreaSize) {
            return {"a word's text outside the string area", entry + kEntryText};
        }
    }
    for (uint32_t c = 0; c < 256; ++c) {
        const Refusal chain = CheckChain(file, kHashHeadsOffset + 2 * c, idxLimit);
        if (chain) {
            return chain;
        }
    }
    for (uint32_t head :
         {uint32_t(offsetof(UdbImage, deletedHead)), uint32_t(offsetof(UdbImage, freeHead))}) {
        const Refusal list = CheckChain(file, head, idxLimit);
        if (list) {
            return list;
        }
    }
    return {};
}

// The edit-history ring that the walks and the allocation follow without checking again: the
// newest record aligned, and, unless it is the empty record of a new ring at offset 0, one cycle
// of records through the older links back to it, each aligned, inside the ring, not empty, and
// named by its older neighbour's newer link.
Refusal CheckEditHistory(ByteView file) {
    using namespace zorvo::eh;
    constexpr uint32_t kRingOffset = offsetof(UdbImage, editHistory);
    constexpr uint32_t kHeadOffset = offsetof(UdbImage, ringHead);
    const uint32_t head = file.U16(kHeadOffset);
    const auto fits = [](uint32_t offset) { return offset % kRecordAlign == 0; };
    const auto sizeAt = [&file](uint32_t offset) {
        return ZVEditHist::RecordSize(file.U8(kRingOffset + offset + kCommittedCapacity),
                                      file.U8(kRingOffset + offset + kInputLength));
    };
    if (!fits(head)) {
        return {"the newest edit-history record is not aligned", kHeadOffset};
    }
    if (file.U8(kRingOffset + head + kCommittedLength) == 0) {
        if (head != 0) {
            return {"the newest edit-history record is empty", kHeadOffset};
        }
        return {};
    }
    uint32_t record = head;
    for (uint32_t steps = 0;; ++steps) {
        const uint32_t at = kRingOffset + record;
        if (steps >= kMaxRecords) {
            return {"the edit-history ring does not come back to its newest record", at};
        }
        if (record + sizeAt(record) > kRingSize) {
            return {"an edit-history record past the ring", at};
        }
        if (file.U8(at + kCommittedLength) == 0) {
            return {"an empty edit-history record inside the ring", at + kCommittedLength};
        }
        const uint32_t older = file.U16(at + kOlderLink);
        if (!fits(older) || older + kCommittedText > kRingSize) {
            return {"an edit-history link outside the ring", at + kOlderLink};
        }
        if (file.U16(kRingOffset + older + kNewerLink) != record) {
            return {"edit-history links that do not agree", kRingOffset + older + kNewerLink};
        }
        if (older == head) {
            return {};
        }
        record = older;
    }
}

// The parts of a current-format image that are changed in place by moving bytes: a damaged
// language-name table would move names past its buffer into the word area. Then what the word
// walks follow.
Verdict CheckCurrent(ByteView file) {
    constexpr uint32_t kSlotsOffset = offsetof(UdbImage, languageSlots);
    static_assert(offsetof(UdbImage, languageNames) == kSlotsOffset + EHLANG_COUNT,
                  "the names follow the slots");
    const Refusal table =
        CheckLanguageTable(file.Data() + kSlotsOffset, file.Data() + kSlotsOffset + EHLANG_COUNT);
    if (table) {
        return {Content::kKeepAside, {table.what, kSlotsOffset + table.offset}};
    }
    const Refusal words = CheckWordEntries(file);
    if (words) {
        return {Content::kKeepAside, words};
    }
    const Refusal history = CheckEditHistory(file);
    if (history) {
        return {Content::kKeepAside, history};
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
        // Older versions: converted (dbm/UdbConversion.h), which checks their own layouts.
        case VersionWord(kVersion39):
        case VersionWord(kVersion3C):
        case VersionWord(kVersion3E):
        case VersionWord(kVersion3F):
            return {Content::kOlder, {}};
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
    keptAside = Str();
    convertedVersion = 0;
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
        case Content::kOlder:
            if (!ConvertUserDatabase(FileView().U16(zorvo::udb::kVersionOffset))) {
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
        if (convertedVersion == 0) {
            return zorvo::UdbOpenResult::kOpened;
        }
        return convertedVersion <= zorvo::udb::kLastPurgedVersion
                   ? zorvo::UdbOpenResult::kConvertedPurge
                   : zorvo::UdbOpenResult::kConverted;
    }
    convertedVersion = 0;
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
    if (zorvo::MoveFileAsideStamped(path, kAsideMark, &keptAside)) {
        WriteEngineLog(kEngineLogWarning, kLogSource, L"%s kept as %s, creating a new one",
                       static_cast<const wchar_t*>(path), static_cast<const wchar_t*>(keptAside));
        return true;
    }
    WriteEngineLog(kEngineLogError, kLogSource, L"%s cannot be moved aside; left as it is",
                   static_cast<const wchar_t*>(path));
    return false;
}

bool ZVUserDb::ConvertUserDatabase(uint16_t version) {
    using namespace zorvo::udb;
    const std::unique_ptr<uint8_t[]> converted(new uint8_t[kImageSize]);
    const zorvo::Refusal refusal = ConvertOlderImage(version, FileView(), converted.get());
    if (refusal) {
        return KeepAside(refusal);
    }
    uint8_t lanes[kChecksumLanes];
    ComputeLaneChecksum(converted.get(), kImageSize, lanes);
    std::memcpy(converted.get(), lanes, kChecksumLanes);
    // The old file keeps its name until the new image replaces it whole: a stop at any moment
    // leaves the old file (converted again at the next open) or the new one, never neither.
    const Str path = file->GetPath();
    if (!zorvo::CopyFileAsideStamped(path, kAsideMark, &keptAside)) {
        WriteEngineLog(kEngineLogError, kLogSource,
                       L"%s of version 0x%X cannot be kept aside; left as it is",
                       static_cast<const wchar_t*>(path), unsigned(version));
        Close();
        return false;
    }
    bool written = false;
    {
        Locker lock(*this);
        written = file->WriteImage(converted.get(), kImageSize);
    }
    // Nothing was written into the old image, so closing writes nothing.
    Close();
    if (!written) {
        WriteEngineLog(kEngineLogError, kLogSource,
                       L"the converted %s could not be written; it stays in version 0x%X",
                       static_cast<const wchar_t*>(path), unsigned(version));
        // The old file is still in its place: the copy kept aside is not needed.
        DeleteEngineFile(keptAside);
        keptAside = Str();
        return false;
    }
    convertedVersion = version;
    WriteEngineLog(kEngineLogWarning, kLogSource, L"%s converted from version 0x%X, kept as %s",
                   static_cast<const wchar_t*>(path), unsigned(version),
                   static_cast<const wchar_t*>(keptAside));
    return true;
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
