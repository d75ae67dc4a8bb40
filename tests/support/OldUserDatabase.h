#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Images of the user databases that earlier releases wrote (format versions 0x39, 0x3C, 0x3E and
// 0x3F), laid out from their field tables here, independently of the engine's readers.

// Where one old version keeps its fields (offsets from the start of the file).
struct OldUdbOffsets {
    uint16_t version;
    size_t speedVariance;
    size_t speedSamples;
    size_t speedSquares;
    size_t speedBytes;
    size_t recordSize;  // 1,024 records from 332
    size_t ringHead;
    size_t previousLanguage;
    size_t currentLanguage;
    size_t helpLanguage;
    size_t carriedByte;
    size_t cshDone;
    size_t cshPending;
    size_t hashHeads;
    size_t entryTable;
    bool textFromFile;  // text offsets from the start of the file, else from the entry table
};
const OldUdbOffsets& OldUdbOffsetsOf(uint16_t version);
// The four versions, oldest first.
std::vector<uint16_t> OldUdbVersions();

struct OldUdbWord {
    std::string text;  // plain bytes, stored scrambled
    uint8_t useCount = 2;
    uint8_t flags = 3;
    uint8_t suffixClass = 0;
    uint8_t charset = 0;
    uint16_t serial = 0;
};

// What an old database holds. The speed history, help sets and language codes get distinct
// values by default; the edit-history records are filled with bytes that no conversion may
// carry over.
struct OldUdbContent {
    uint16_t version = 0x3F;
    std::vector<OldUdbWord> words;  // entries 1, 2, ..., chained by first byte in text order
    uint16_t serialCounter = 77;
    std::string previousLanguage = "fr";
    std::string currentLanguage = "de";
    std::string helpLanguage = "en";
    uint8_t carriedByte = 0x5C;
    uint16_t cshDone[8] = {0x0102, 0, 0, 0x8000, 0, 0, 0, 1};
    uint16_t cshPending[8] = {0x0024, 0x0300, 0, 0, 0, 0, 0, 0x4000};
    // The bytes after the entry table (smaller for small files; at least the entries and texts).
    size_t wordAreaSize = 65532;
};

// The image: the entry table and its word area, at most 64 KiB in all where text offsets count
// from the start of the file (0x39); the texts packed from its end.
std::string BuildOldUserDatabase(const OldUdbContent& content);
// The file offset of old entry i.
size_t OldEntryOffset(uint16_t version, unsigned i);

// The speed-history values every built image holds.
constexpr uint32_t kOldSpeedSquareSum = 0x01020304;
constexpr uint16_t kOldSpeedSum = 0x0506;
constexpr uint16_t kOldSpeedMean = 0x0708;
constexpr uint16_t kOldSpeedVariance = 0x090A;
inline uint8_t OldSpeedSample(int i) {
    return uint8_t(i + 1);
}
inline uint16_t OldSpeedSquare(int i) {
    return uint16_t(1000 + i);
}
// Position, count, minimum, maximum, minimum position, maximum position.
constexpr uint8_t kOldSpeedBytes[6] = {11, 12, 13, 14, 15, 16};
