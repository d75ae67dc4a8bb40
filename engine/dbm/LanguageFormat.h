#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/ByteView.h"

#include "runtime/Limits.h"

// On-disk layout of a language database (".qdb.le"), shared by the engine, which binds and
// walks it, and the data tool, which writes and dumps it. Little-endian; every table is located
// by a 32-bit byte offset from the start of the image. The layout and the generator's rules:
// dbm/LanguageFormat.md.
namespace zorvo::qdb {

using zorvo::ReadU16;
using zorvo::ReadU32;
using zorvo::WriteU16;
using zorvo::WriteU32;

// Header.
constexpr uint32_t kHeaderSize = 96;
constexpr uint32_t kChecksumOffset = 0;
constexpr uint32_t kEndianOffset = 4;
constexpr uint32_t kFormatVersionOffset = 6;
constexpr uint16_t kEndian = 1;
constexpr uint16_t kFormatVersion = 0x45;
// Bytes 4..7 as one value: the endian marker, then the format version.
constexpr uint32_t kVersionWordOffset = kEndianOffset;
constexpr uint32_t kVersionWord = (uint32_t{kFormatVersion} << 16) | kEndian;
constexpr uint32_t kIdentityOffset = 8;
constexpr uint32_t kIdentitySize = 32;
constexpr uint32_t kLanguageCodeOffset = 40;
constexpr uint32_t kCodePageOffset = 42;
constexpr uint32_t kExtraSectionsOffset = 43;
constexpr uint32_t kGroupCountOffset = 44;
constexpr uint32_t kGroupCodeLimitOffset = 46;
constexpr uint32_t kNameOffsetOffset = 60;
constexpr uint32_t kFirstLetterRangesOffset = 76;

constexpr int kMaxSections = 2;

// Section records: section s at kHeaderSize + kSectionRecordSize * s. Offsets below are
// relative to the record.
constexpr uint32_t kSectionRecordSize = 628;
constexpr uint32_t kRootCount = 0;
constexpr uint32_t kSuffixCount = 2;
constexpr uint32_t kWordCount = 4;
constexpr uint32_t kPairWordWrapCount = 8;
constexpr uint32_t kPairStreamWrapCount = 10;
constexpr uint32_t kRootDeltaLimit = 12;
constexpr uint32_t kSuffixDeltaLimit = 14;
constexpr uint32_t kWordFlagTable = 28;
constexpr uint32_t kRootBlockIndex = 32;
constexpr uint32_t kSuffixBlockIndex = 36;
constexpr uint32_t kRootText = 40;
constexpr uint32_t kSuffixText = 44;
constexpr uint32_t kWordStream = 48;
constexpr uint32_t kSecondLetterList = 52;
constexpr uint32_t kPairWordLow = 56;
constexpr uint32_t kPairWordWrap = 60;
constexpr uint32_t kPairStreamLow = 64;
constexpr uint32_t kPairStreamWrap = 68;
constexpr uint32_t kMarkBits = 72;
constexpr uint32_t kGroupOffsets = 76;
constexpr uint32_t kGroupMembers = 80;
// The eight ascending length-class bounds (u16) that the word search compares a trace's length
// with; the binding itself does not read them.
constexpr uint32_t kLengthClassBounds = 96;
constexpr int kLengthClassCount = 8;
constexpr uint32_t kFirstLetterIndex = 112;
constexpr int kFirstLetterIndexEntries = 257;  // entry 256 is the total number of columns

// The fourteen table offsets of a section record, in record order.
enum SectionTable : int {
    kTableWordFlags,
    kTableRootBlocks,
    kTableSuffixBlocks,
    kTableRootText,
    kTableSuffixText,
    kTableWordStream,
    kTableSecondLetters,
    kTablePairWordLow,
    kTablePairWordWrap,
    kTablePairStreamLow,
    kTablePairStreamWrap,
    kTableMarkBits,
    kTableGroupOffsets,
    kTableGroupMembers,
};
constexpr int kSectionTableCount = 14;
constexpr uint32_t kSectionTables[kSectionTableCount] = {
    kWordFlagTable,  kRootBlockIndex,   kSuffixBlockIndex, kRootText,     kSuffixText,
    kWordStream,     kSecondLetterList, kPairWordLow,      kPairWordWrap, kPairStreamLow,
    kPairStreamWrap, kMarkBits,         kGroupOffsets,     kGroupMembers};

// Root and suffix block index records: {u16, u16 first index, u16 block letter}. The first u16
// is the block's byte size for roots and its byte offset within the suffix texts for suffixes.
constexpr uint32_t kBlockRecordSize = 6;

// Word stream of one-section databases.
constexpr uint8_t kLastOfRootBit = 0x80;  // header byte: last entry of its root
constexpr uint8_t kSuffixHighBit = 0x40;  // header byte: bit 8 of the suffix code
constexpr int kFrequencyClassShift = 3;   // header byte bits 3..5
constexpr uint8_t kClassMask = 0x07;
constexpr uint8_t kFrequencyClassBits = 0x38;
constexpr int kRootDeltaBase = 256;   // multiplier of a two-byte root delta: 256 - limit
constexpr int kSuffixCodeBase = 512;  // multiplier of a two-byte suffix code: 512 - limit
constexpr int kLetterSuffixes = 256;  // suffix indexes suffixCount + c: root alone, c last

// Two-section word stream entries: {b0, b1, b2, continuation list, letters}.
constexpr uint32_t kCompoundEntryHeader = 3;
constexpr uint8_t kCompoundLengthHighShift = 6;  // b1 >> 6: bits 8..9 of the list length
constexpr uint8_t kCompoundLetterMask = 63;      // b1 & 63: letter count
constexpr uint8_t kCompoundHasClassBit = 0x40;   // b2: bits 3..5 hold a class of its own
constexpr int kGroupCodeShift = 3;
constexpr int kGroupCodeBase = 32;  // multiplier of a two-byte group code: 32 - limit
constexpr uint8_t kNoClass = 255;

// Letter codes with a meaning in the word stream.
constexpr uint8_t kDroppedLetter = 14;  // dropped when it ends the assembled letters
constexpr uint8_t kDoubledLetter = 15;  // first suffix letter (reading order): repeat the previous
constexpr uint8_t kSpaceLetter = ' ';   // columns with a space deliver words of kind 4

// Word flag table entries: word id in the high 24 bits, display flags in the low 8.
constexpr int kWordFlagIdShift = 8;
constexpr uint8_t kFlagDropFirst = 0x08;
constexpr uint8_t kFlagDropLast = 0x10;
constexpr uint8_t kFlagInitialCapital = 0x20;
constexpr uint32_t kMaxWordId = 0xFFFFFF;

// First-letter range table: entries c and c + 1 bound a span of the same array (low 12 bits);
// span entries hold word ids in their low 24 bits.
constexpr int kFirstLetterRangeHeads = 257;
constexpr uint32_t kRangeIndexMask = 0xFFF;
constexpr uint32_t kRangeWordMask = 0xFFFFFF;

// Pair tables: 64K blocks of word ids and stream offsets.
constexpr uint32_t kWrapBlock = 65536;

// Packed word references: low 22 bits an offset into section 0's stream, high 10 a length.
constexpr int kPackedOffsetBits = 22;
constexpr uint32_t kPackedOffsetMask = 0x3FFFFF;

// Longest word the engine's word records hold.
constexpr int kMaxWordLetters = DEFAULT_WORD_SIZE;

inline uint32_t SectionRecordOffset(int section) {
    return kHeaderSize + kSectionRecordSize * uint32_t(section);
}

}  // namespace zorvo::qdb
