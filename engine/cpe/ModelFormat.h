#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/ByteView.h"
#include "runtime/Refusal.h"

// On-disk layout of the prediction model files (".cpe.bin" images and ".cpe.dynamic.bin" n-gram
// lists), shared by the engine's loader and writers and the data tool's builder and dump.
// Little-endian, read and written field by field. The layout: cpe/ModelFormat.md.
namespace zorvo::cpe {

constexpr uint32_t kHeaderSize = 64;
constexpr uint32_t kMagicSize = 16;
constexpr uint32_t kIdentityOffset = 16;
constexpr uint32_t kIdentitySize = 32;
constexpr uint32_t kFillerOffset = 48;
constexpr char kMagic[] = "ZVCPBIN:T01:V01:";
constexpr char kFiller[] = "_____________:\r\n";
// Offsets of the two digits of the type and of the version inside the magic.
constexpr uint32_t kTypeDigitsOffset = 9;
constexpr uint32_t kVersionDigitsOffset = 13;

// Type 1, version 1: n-gram list, 16-byte records {w1, w2, w3, count} from offset 64.
constexpr int kNgramListType = 1;
constexpr int kNgramListVersion = 1;
constexpr uint32_t kRecordSize = 16;

// Type 2, version 0: language-model image.
constexpr int kImageType = 2;
constexpr int kImageVersion = 0;
constexpr uint32_t kSlotCountOffset = 64;
constexpr uint32_t kUsedCountOffset = 68;
constexpr uint32_t kSlotTableOffset = 72;
constexpr uint32_t kSlotSize = 8;
constexpr uint32_t kMaxImageSlots = 65536;
// Slot key: word id in bits 0-23, state in bits 24-31.
constexpr uint32_t kSlotPresent = 0;
constexpr uint32_t kSlotInvalidated = 1;
constexpr uint32_t kSlotEmpty = 3;

// Writes the 64-byte header at out: the magic with the type and version digits, the identity
// (cut or padded with zeros to 32 bytes) and the filler.
void WriteHeader(uint8_t* out, int type, int version, const uint8_t* identity,
                 size_t identityLength);

// The header's magic read as written: false when a byte differs or a digit is not a digit.
bool ParseMagic(const ByteView& file, int* type, int* version);

// Checks an image (type 2) for every read the loader makes: a power-of-two slot count up to
// 65536, the slot table inside the file, slot states 0, 1 or 3 only, a used count equal to the
// slots in use, every successor list inside the file and every successor key a slot.
Refusal CheckImage(const ByteView& file);

}  // namespace zorvo::cpe
