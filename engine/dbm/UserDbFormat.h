#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/Limits.h"

// The layout of the user database "UserData.udb": one fixed-size little-endian image, read whole
// by the file manager and changed in place through its checksummed writes. Every multi-byte field
// lies at a multiple of its width, which those writes require; the image block is overlaid with
// UdbImage directly.

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the image is read in place");

constexpr uint32_t kUdbImageSize = 132340;
constexpr uint16_t kUdbEndian = 1;
constexpr uint16_t UDB_FORMAT_VERSION = 65;
// Bytes 4..7 of a current file read as one value: endian, then formatVersion.
constexpr uint32_t kUdbVersionWord = (uint32_t{UDB_FORMAT_VERSION} << 16) | kUdbEndian;
// formatVersion of the old databases whose little-used words are purged after conversion.
constexpr uint16_t kUdbLastPurgedVersion = 61;

constexpr uint16_t kUdbReservedMarkCreated = 0xFFFC;
constexpr uint16_t kUdbReservedMarkConverted = 0xFFFB;

// Word entries and the string area share the last 65,532 bytes: entries grow upward from the
// start of the area, texts downward from its end. Entry 0 is never used.
constexpr uint32_t kUdbWordAreaSize = 65532;
constexpr uint16_t kUdbEntrySize = 12;
constexpr uint16_t kUdbIndexLimitMax = kUdbWordAreaSize / kUdbEntrySize;  // 5,461
constexpr uint16_t kUdbStringTopEmpty = kUdbWordAreaSize;                 // 0xFFFC
constexpr uint8_t kUdbFreeCharset = 255;

// Word-entry flag bits.
constexpr uint8_t kUdbFreqClassMask = 0x07;
constexpr uint8_t kUdbMarkBit = 0x08;
constexpr uint8_t kUdbKindMask = 0x60;
constexpr uint8_t kUdbKindGesture = 0x20;
constexpr uint8_t kUdbKindContact = 0x40;
constexpr uint8_t kUdbHiddenBit = 0x80;

constexpr int kUdbLanguageCodeSize = 6;  // at most 5 UTF-8 bytes and a NUL
constexpr int EHLANG_COUNT = 16;
constexpr int LANGUAGE_NAME_BUFFER_SIZE = 256;

constexpr int kUdbEditHistorySize = 65536;
constexpr int kUdbCshWords = 8;
constexpr int kUdbSpeedWindow = 100;

// Every word text byte is stored XOR this value. It keeps the texts from showing as plain words
// in a hex dump and nothing more: anyone can undo it, so it protects nothing and no code may rely
// on it to hide or guard user data. One value for every byte, every file and the conversion of
// older files; changing it makes every existing user database unreadable.
constexpr uint8_t kUdbTextScramble = 0xA7;

inline uint8_t UdbScrambleByte(uint8_t plain) {
    return plain ^ kUdbTextScramble;
}
inline uint8_t UdbUnscrambleByte(uint8_t stored) {
    return stored ^ kUdbTextScramble;
}

struct UdbWordEntry {
    uint16_t nextIdx;
    uint16_t textOffset;  // from the start of the word area
    uint8_t charCount;
    uint8_t useCount;
    uint16_t serial;
    uint8_t flags;
    uint8_t suffixClass;
    uint8_t charset;  // 0 plain ASCII; kUdbFreeCharset a free entry
    uint8_t spare;
};
static_assert(sizeof(UdbWordEntry) == kUdbEntrySize, "entry layout");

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
    uint8_t speedSamples[kUdbSpeedWindow];
    uint16_t speedSquares[kUdbSpeedWindow];
    uint8_t speedPosition;
    uint8_t speedHistoryCount;
    uint8_t speedMin;
    uint8_t speedMax;
    uint8_t speedMinPos;
    uint8_t speedMaxPos;
    uint16_t speedVariance;

    uint8_t editHistory[kUdbEditHistorySize];
    uint8_t unused1[88];
    uint16_t deletedHead;
    uint16_t freeHead;
    uint16_t garbageBytes;
    uint8_t unused2[2];
    char initialLanguage[kUdbLanguageCodeSize];
    char previousLanguage[kUdbLanguageCodeSize];
    uint16_t ringHead;
    char currentLanguage[kUdbLanguageCodeSize];
    char helpLanguage[kUdbLanguageCodeSize];
    uint8_t unused3;
    uint8_t carriedByte;
    uint16_t cshDone[kUdbCshWords];
    uint16_t cshPending[kUdbCshWords];
    uint16_t hashHeads[256];
    uint8_t languageSlots[EHLANG_COUNT];
    uint8_t languageNames[LANGUAGE_NAME_BUFFER_SIZE];
    uint8_t wordArea[kUdbWordAreaSize];
};

static_assert(sizeof(UdbImage) == kUdbImageSize, "image size");
static_assert(offsetof(UdbImage, endian) == 4, "layout");
static_assert(offsetof(UdbImage, formatVersion) == 6, "layout");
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

// Entry i (1 .. kUdbIndexLimitMax - 1); the caller keeps i below idxLimit.
inline UdbWordEntry* UdbEntry(UdbImage* udb, unsigned i) {
    return reinterpret_cast<UdbWordEntry*>(udb->wordArea + size_t{i} * kUdbEntrySize);
}
inline const UdbWordEntry* UdbEntry(const UdbImage* udb, unsigned i) {
    return reinterpret_cast<const UdbWordEntry*>(udb->wordArea + size_t{i} * kUdbEntrySize);
}

// The stored (scrambled) text bytes of an entry.
inline uint8_t* UdbEntryText(UdbImage* udb, const UdbWordEntry& entry) {
    return udb->wordArea + entry.textOffset;
}
inline const uint8_t* UdbEntryText(const UdbImage* udb, const UdbWordEntry& entry) {
    return udb->wordArea + entry.textOffset;
}
