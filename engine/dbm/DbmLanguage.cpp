// The language database of the dictionary manager: binding, header queries and the two writes
// the engine makes into the image (mark bits and frequency classes).

#include "dbm/Dbm.h"

#include "runtime/FileManager.h"
#include "runtime/Refusal.h"

using namespace zorvo::qdb;

namespace {

constexpr wchar_t kLogSource[] = L"Dbm";

}  // namespace

void ZVDbm::AttachLanguageImage(uint8_t* image, uint32_t size) {
    qdbImage = image;
    qdbImageSize = size;
}

void ZVDbm::UnbindLanguageDatabase() {
    qdbPtr = nullptr;
    qdb.Detach();
    for (int s = 0; s < kSections; ++s) {
        rootEntries[s].clear();
        rootLetters[s].clear();
    }
    qdbName = nullptr;
    firstLetterRanges = nullptr;
}

int ZVDbm::BindLanguageDatabase() {
    // Nothing of a walk over the image bound before may be read in the new one.
    ResetEnumeration();
    ClearCompoundGroups();
    UnbindLanguageDatabase();
    bindFailure[0] = 0;
    uint8_t* image = qdbImage;
    uint32_t size = qdbImageSize;
    Str name(L"language database image");
    if (image == nullptr && qdbFile) {
        image = qdbFile->GetData();
        size = qdbFile->GetLength();
        name = qdbFile->GetPath();
    }
    // Every offset and count is checked here, so that no walk of the image can leave it.
    const zorvo::Refusal refusal = qdb.Bind(zorvo::ByteView(image, size));
    if (refusal) {
        zorvo::FormatRefusal(refusal, bindFailure, sizeof bindFailure);
        zorvo::LogRefusal(kLogSource, name, refusal);
        return 0;
    }
    qdbPtr = image;
    qdbName = qdb.GetName();
    groupCodeMultiplier = uint16_t(kGroupCodeBase - qdb.GetGroupCodeLimit());
    firstLetterRanges = qdb.GetFirstLetterRanges();
    const int sections = qdb.GetSectionCount();
    for (int s = 0; s < sections; ++s) {
        const zorvo::QdbImage::Section& sec = qdb.GetSection(s);
        // Word ids run from 1 to the word count and index the set directly.
        svs[s].visitedWords.Resize(sec.wordCount + 1);
        rootDeltaMultiplier = uint16_t(kRootDeltaBase - sec.rootDeltaLimit);
        suffixCodeMultiplier = uint16_t(kSuffixCodeBase - sec.suffixDeltaLimit);
        uint32_t suffixBits = 0;
        if (sections == 1) {
            suffixBits = uint32_t(sec.suffixCount) + kLetterSuffixes - 1;
        } else if (s == 0) {
            suffixBits = qdb.GetSection(1).wordCount + kLetterSuffixes - 1;
        } else {
            suffixBits = kLetterSuffixes - 1;
        }
        svs[s].suffixBits.Resize(suffixBits);
        IndexRoots(s);
    }
    return 1;
}

void ZVDbm::IndexRoots(int s) {
    const zorvo::QdbImage::Section& sec = qdb.GetSection(s);
    if (sec.rootBlockCount == 0 || sec.rootCount == 0) {
        return;
    }
    // Binding has checked that the blocks hold exactly the roots 1 .. rootCount - 1.
    std::vector<uint32_t>& entries = rootEntries[s];
    std::vector<uint8_t>& letters = rootLetters[s];
    entries.assign(sec.rootCount, 0);
    letters.assign(sec.rootCount, 0);
    const uint8_t* index = qdb.Table(s, kTableRootBlocks);
    uint32_t text = sec.tables[kTableRootText];
    uint32_t root = 1;
    for (uint32_t b = 0; b < sec.rootBlockCount; ++b) {
        const uint8_t* record = index + kBlockRecordSize * b;
        const uint32_t end = text + ReadU16(record);
        const uint8_t letter = uint8_t(ReadU16(record + 4));
        for (uint32_t at = text; at < end && root < sec.rootCount; ++root) {
            entries[root] = at;
            letters[root] = letter;
            at += 1u + qdb.Data()[at];
        }
        text = end;
    }
}

void ZVDbm::GetQdbIdentity(ByteString& identity) const {
    identity.Clear();
    if (qdbPtr != nullptr) {
        identity.Assign(qdbPtr + kIdentityOffset, int(kIdentitySize));
    }
}

void ZVDbm::GetQdbVersionInfo(uint32_t* wordCount, int16_t* continuationCount,
                              int16_t* groupCount) const {
    *wordCount = 0;
    *continuationCount = 0;
    *groupCount = 0;
    if (qdbPtr == nullptr) {
        return;
    }
    *wordCount = ReadU32(qdbPtr + SectionRecordOffset(0) + kWordCount);
    // Read from the image even in a one-section database; the binding made sure it is there.
    *continuationCount = int16_t(ReadU16(qdbPtr + SectionRecordOffset(1) + kWordCount));
    *groupCount = int16_t(ReadU16(qdbPtr + kGroupCountOffset));
}

Str ZVDbm::GetQdbLanguageCode() const {
    if (qdbPtr == nullptr) {
        return Str();
    }
    // Language codes are ASCII, which every character set maps to itself.
    const wchar_t code[3] = {wchar_t(qdbPtr[kLanguageCodeOffset]),
                             wchar_t(qdbPtr[kLanguageCodeOffset + 1]), 0};
    return Str(code);
}

uint16_t ZVDbm::GetSectionValue(int i, int section) const {
    return qdb.GetLengthClassBound(section, i);
}

void ZVDbm::GetPackedWord(uint32_t ref, const uint8_t** begin, const uint8_t** end) const {
    *begin = qdb.Table(0, kTableWordStream) + (ref & kPackedOffsetMask);
    *end = *begin + (ref >> kPackedOffsetBits);
}

void ZVDbm::GetCountedString(uint32_t offset, const uint8_t** begin, const uint8_t** end) const {
    const uint8_t* entry = qdb.Table(1, kTableWordStream) + offset;
    *begin = entry + kCompoundEntryHeader;
    *end = *begin + (entry[0] + 256u * (entry[1] >> kCompoundLengthHighShift));
}

void ZVDbm::GetOffsetTableSlice(int group, const uint8_t** begin, uint16_t* count) const {
    const uint8_t* offsets = qdb.Table(1, kTableGroupOffsets);
    uint16_t first = ReadU16(offsets + 2 * group);
    *begin = qdb.Table(1, kTableGroupMembers) + 2u * first;
    *count = uint16_t(ReadU16(offsets + 2 * (group + 1)) - first);
}

void ZVDbm::MarkSingleMemberGroups(BitBuffer& bits) const {
    if (qdbPtr == nullptr || qdb.GetSectionCount() < 2) {
        return;
    }
    const uint8_t* offsets = qdb.Table(1, kTableGroupOffsets);
    for (uint32_t g = 0; g < qdb.GetGroupCount(); ++g) {
        if (ReadU16(offsets + 2 * (g + 1)) - ReadU16(offsets + 2 * g) == 1) {
            bits.Set(g);
        }
    }
}

int ZVDbm::IsWordMarked(uint32_t id, bool fromUdb) const {
    if (fromUdb) {
        // User words keep their mark in their entry's flags.
        const UdbImage* udb = GetUdbImage();
        const uint16_t index = uint16_t(id);
        if (udb == nullptr || index == 0 || index >= udb->idxLimit ||
            zorvo::udb::EntryAt(udb, index)->charset == zorvo::udb::kFreeCharset) {
            return 0;
        }
        return (zorvo::udb::EntryAt(udb, index)->flags & zorvo::udb::kMarkBit) != 0 ? 1 : 0;
    }
    if (qdbPtr == nullptr) {
        return 0;
    }
    // The binding sized the mark bits for ids up to the word count; nothing beyond is marked.
    if (id > qdb.GetSection(0).wordCount) {
        return 0;
    }
    return (qdb.Table(0, kTableMarkBits)[id / 8] >> (id % 8)) & 1;
}

void ZVDbm::SetWordMarkBit(uint32_t id, bool fromUdb) {
    if (fromUdb) {
        WriteUserMarkBit(id, true);
        return;
    }
    if (qdbPtr == nullptr || id > qdb.GetSection(0).wordCount) {
        return;
    }
    uint8_t* at = qdbPtr + qdb.GetSection(0).tables[kTableMarkBits] + id / 8;
    WriteQdbByte(at, uint8_t(*at | (1u << (id % 8))));
}

void ZVDbm::ClearWordMarkBit(uint32_t id, bool fromUdb) {
    if (fromUdb) {
        WriteUserMarkBit(id, false);
        return;
    }
    if (qdbPtr == nullptr || id > qdb.GetSection(0).wordCount) {
        return;
    }
    uint8_t* at = qdbPtr + qdb.GetSection(0).tables[kTableMarkBits] + id / 8;
    WriteQdbByte(at, uint8_t(*at & ~(1u << (id % 8))));
}

bool ZVDbm::StoreQdbFrequencyClass(const uint8_t* classByte, int storedClass, int newClass) {
    if (qdbPtr == nullptr || newClass < 0 || newClass > kClassMask || classByte < qdbPtr ||
        classByte >= qdbPtr + qdb.Size()) {
        return false;
    }
    uint8_t* at = qdbPtr + (classByte - qdbPtr);
    if (((*at & kFrequencyClassBits) >> kFrequencyClassShift) != storedClass) {
        return false;  // stale: someone changed the class since the word was read
    }
    WriteQdbByte(at, uint8_t((*at & ~kFrequencyClassBits) | (newClass << kFrequencyClassShift)));
    return true;
}

void ZVDbm::WriteQdbByte(uint8_t* at, uint8_t value) {
    if (qdbFile && qdbPtr == qdbFile->GetData()) {
        qdbFile->Lock();
        qdbFile->WriteData(at, &value, 1);
        qdbFile->Unlock();
        return;
    }
    ZVMutexLocker lock(qdbWriteLock);
    // Keeps the lane checksum of bytes 0..3 right: lane k sums the bytes at offsets = k mod 4.
    const size_t offset = size_t(at - qdbPtr);
    if (offset >= 4) {
        uint8_t* lane = qdbPtr + kChecksumOffset + offset % 4;
        *lane = uint8_t(*lane - *at + value);
    }
    *at = value;
}
