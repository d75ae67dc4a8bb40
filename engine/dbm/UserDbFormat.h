#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/Limits.h"

// The layout of the user database "UserData.udb": one fixed-size little-endian image, read whole
// by the file manager and changed in place through its checksummed writes. Every multi-byte field
// lies at a multiple of its width, which those writes require; the image block is overlaid with
// UdbImage directly. The layout in prose, with the versions a reader meets: dbm/UserDbFormat.md.

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the image is read in place");

constexpr uint16_t UDB_FORMAT_VERSION = 65;
constexpr int EHLANG_COUNT = 16;
constexpr int LANGUAGE_NAME_BUFFER_SIZE = 256;

namespace zorvo::udb {

constexpr uint32_t kImageSize = 132340;
constexpr uint16_t kEndian = 1;
constexpr uint32_t kEndianOffset = 4;
constexpr uint32_t kVersionOffset = 6;
// Bytes 4..7 read as one value: the endian marker, then formatVersion.
constexpr uint32_t kVersionWordOffset = kEndianOffset;
constexpr uint32_t kHeaderSize = 8;  // the checksum lanes and the version word
constexpr uint32_t VersionWord(uint16_t formatVersion) {
    return (uint32_t{formatVersion} << 16) | kEndian;
}
constexpr uint32_t kVersionWord = VersionWord(UDB_FORMAT_VERSION);
// Older formats that earlier releases wrote; converted when opened (dbm/UdbConversion.h).
constexpr uint16_t kVersion39 = 0x39;
constexpr uint16_t kVersion3C = 0x3C;
constexpr uint16_t kVersion3E = 0x3E;
constexpr uint16_t kVersion3F = 0x3F;
// formatVersion of the old databases whose little-used words are purged after conversion.
constexpr uint16_t kLastPurgedVersion = 61;

constexpr uint16_t kReservedMarkCreated = 0xFFFC;
constexpr uint16_t kReservedMarkConverted = 0xFFFB;

// Word entries and the string area share the last 65,532 bytes: entries grow upward from the
// start of the area, texts downward from its end. Entry 0 is never used.
constexpr uint32_t kWordAreaSize = 65532;
constexpr uint16_t kEntrySize = 12;
constexpr uint16_t kIndexLimitMax = kWordAreaSize / kEntrySize;  // 5,461
constexpr uint16_t kStringTopEmpty = kWordAreaSize;              // 0xFFFC
constexpr uint8_t kFreeCharset = 255;

// Word-entry flag bits.
constexpr uint8_t kFreqClassMask = 0x07;
constexpr uint8_t kMarkBit = 0x08;
constexpr uint8_t kKindMask = 0x60;
constexpr uint8_t kKindGesture = 0x20;
constexpr uint8_t kKindContact = 0x40;
constexpr uint8_t kHiddenBit = 0x80;

constexpr int kLanguageCodeSize = 6;  // at most 5 UTF-8 bytes and a NUL

constexpr int kEditHistorySize = 65536;
constexpr int kCshWords = 8;
constexpr int kSpeedWindow = 100;

// Every word text byte is stored XOR this value. It keeps the texts from showing as plain words
// in a hex dump and nothing more: anyone can undo it, so it protects nothing and no code may rely
// on it to hide or guard user data. One value for every byte, every file and the conversion of
// older files; changing it makes every existing user database unreadable.
constexpr uint8_t kTextScramble = 0xA7;

inline uint8_t ScrambleByte(uint8_t plain) {
    return plain ^ kTextScramble;
}
inline uint8_t UnscrambleByte(uint8_t stored) {
    return stored ^ kTextScramble;
}

}  // namespace zorvo::udb

struct UdbWordEntry {
    uint16_t nextIdx;
    uint16_t textOffset;  // from the start of the word area
    uint8_t charCount;
    uint8_t useCount;
    uint16_t serial;
    uint8_t flags;
    uint8_t suffixClass;
    uint8_t charset;  // 0 plain ASCII; zorvo::udb::kFreeCharset a free entry
    uint8_t spare;
};
static_assert(sizeof(UdbWordEntry) == zorvo::udb::kEntrySize, "entry layout");

struct UdbImage {
    uint8_t checksum[4];
    uint16_t endian;
    uint16_t formatVersion;
    uint16_t idxLimit;
    uint16_t stringTop;
    uint16_t reservedMark;
    uint16_t serialCounter;

    // Speed history.
    uint32_t speedSquareSum;
    uint16_t speedSum;
    uint16_t speedMean;
    uint8_t speedSamples[zorvo::udb::kSpeedWindow];
    uint16_t speedSquares[zorvo::udb::kSpeedWindow];
    uint8_t speedPosition;
    uint8_t speedHistoryCount;
    uint8_t speedMin;
    uint8_t speedMax;
    uint8_t speedMinPos;
    uint8_t speedMaxPos;
    uint16_t speedVariance;

    uint8_t editHistory[zorvo::udb::kEditHistorySize];
    uint8_t unused1[88];
    uint16_t deletedHead;
    uint16_t freeHead;
    uint16_t garbageBytes;
    uint8_t unused2[2];
    char initialLanguage[zorvo::udb::kLanguageCodeSize];
    char previousLanguage[zorvo::udb::kLanguageCodeSize];
    uint16_t ringHead;
    char currentLanguage[zorvo::udb::kLanguageCodeSize];
    char helpLanguage[zorvo::udb::kLanguageCodeSize];
    uint8_t unused3;
    uint8_t carriedByte;
    uint16_t cshDone[zorvo::udb::kCshWords];
    uint16_t cshPending[zorvo::udb::kCshWords];
    uint16_t hashHeads[256];
    uint8_t languageSlots[EHLANG_COUNT];
    uint8_t languageNames[LANGUAGE_NAME_BUFFER_SIZE];
    uint8_t wordArea[zorvo::udb::kWordAreaSize];
};

static_assert(sizeof(UdbImage) == zorvo::udb::kImageSize, "image size");
static_assert(offsetof(UdbImage, endian) == zorvo::udb::kEndianOffset, "layout");
static_assert(offsetof(UdbImage, formatVersion) == zorvo::udb::kVersionOffset, "layout");
static_assert(offsetof(UdbImage, idxLimit) == 8, "layout");
static_assert(offsetof(UdbImage, stringTop) == 10, "layout");
static_assert(offsetof(UdbImage, reservedMark) == 12, "layout");
static_assert(offsetof(UdbImage, serialCounter) == 14, "layout");
static_assert(offsetof(UdbImage, speedSquareSum) == 16, "layout");
static_assert(offsetof(UdbImage, speedSum) == 20, "layout");
static_assert(offsetof(UdbImage, speedMean) == 22, "layout");
static_assert(offsetof(UdbImage, speedSamples) == 24, "layout");
static_assert(offsetof(UdbImage, speedSquares) == 124, "layout");
static_assert(offsetof(UdbImage, speedPosition) == 324, "layout");
static_assert(offsetof(UdbImage, speedHistoryCount) == 325, "layout");
static_assert(offsetof(UdbImage, speedMin) == 326, "layout");
static_assert(offsetof(UdbImage, speedMax) == 327, "layout");
static_assert(offsetof(UdbImage, speedMinPos) == 328, "layout");
static_assert(offsetof(UdbImage, speedMaxPos) == 329, "layout");
static_assert(offsetof(UdbImage, speedVariance) == 330, "layout");
static_assert(offsetof(UdbImage, editHistory) == 332, "layout");
static_assert(offsetof(UdbImage, deletedHead) == 65956, "layout");
static_assert(offsetof(UdbImage, freeHead) == 65958, "layout");
static_assert(offsetof(UdbImage, garbageBytes) == 65960, "layout");
static_assert(offsetof(UdbImage, initialLanguage) == 65964, "layout");
static_assert(offsetof(UdbImage, previousLanguage) == 65970, "layout");
static_assert(offsetof(UdbImage, ringHead) == 65976, "layout");
static_assert(offsetof(UdbImage, currentLanguage) == 65978, "layout");
static_assert(offsetof(UdbImage, helpLanguage) == 65984, "layout");
static_assert(offsetof(UdbImage, carriedByte) == 65991, "layout");
static_assert(offsetof(UdbImage, cshDone) == 65992, "layout");
static_assert(offsetof(UdbImage, cshPending) == 66008, "layout");
static_assert(offsetof(UdbImage, hashHeads) == 66024, "layout");
static_assert(offsetof(UdbImage, languageSlots) == 66536, "layout");
static_assert(offsetof(UdbImage, languageNames) == 66552, "layout");
static_assert(offsetof(UdbImage, wordArea) == 66808, "layout");

namespace zorvo::udb {

// Entry i (1 .. kIndexLimitMax - 1); the caller keeps i below idxLimit.
inline UdbWordEntry* EntryAt(UdbImage* image, unsigned i) {
    return reinterpret_cast<UdbWordEntry*>(image->wordArea + size_t{i} * kEntrySize);
}
inline const UdbWordEntry* EntryAt(const UdbImage* image, unsigned i) {
    return reinterpret_cast<const UdbWordEntry*>(image->wordArea + size_t{i} * kEntrySize);
}

// The stored (scrambled) text bytes of an entry.
inline uint8_t* EntryText(UdbImage* image, const UdbWordEntry& entry) {
    return image->wordArea + entry.textOffset;
}
inline const uint8_t* EntryText(const UdbImage* image, const UdbWordEntry& entry) {
    return image->wordArea + entry.textOffset;
}

}  // namespace zorvo::udb
