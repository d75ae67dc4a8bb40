#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/ByteView.h"
#include "runtime/Limits.h"
#include "runtime/Refusal.h"

// The keyboard layout database (".qkb.le"): one little-endian image, read whole into memory.
// Shared by the engine's reader and the zorvo-data generator and dump, so all agree on every
// offset. The layout and the generator's rules: dbm/KeyboardFormat.md.
//
//   0     checksum lanes (lane i = sum mod 256 of the bytes at offsets k >= 4, k mod 4 == i)
//   4     header (kHeaderSize bytes, fields below)
//   ...   key table, character areas, stored pair table, row table, label area, display
//         records and listed-key table, each where its header offset says
namespace zorvo::qkb {

using zorvo::ReadI16;
using zorvo::ReadU16;
using zorvo::ReadU32;
using zorvo::WriteI16;
using zorvo::WriteU16;

// Offset 4 holds the endian marker 1, offset 6 the format version 3.
constexpr uint16_t kEndianMarker = 1;
constexpr uint16_t kFormatVersion = 3;

constexpr int N_KEYS_MAX = 55;   // letter keys
constexpr int KEY_ROWS_MAX = 6;  // key rows
using ::kNoKey;
constexpr uint8_t kNoRecord = 255;  // display record "none", ends a rectangle chain
constexpr uint16_t kNoLabel = 0xFFFF;
constexpr int kMaxKeys = 255;  // key indexes are bytes and 255 means none
constexpr int kMaxDisplayRecords = 255;
constexpr size_t kMaxImageSize = 0xFFFF;  // every table offset is 16 bits
// The header's key height and width count eighths of an image unit, like the 1/8 distances the
// trace analysis measures with: the key-size units it derives from them ((size + 3) / 8 and
// (size + 7) / 16) are then a whole and a half key in keyboard coordinates.
constexpr int kKeySizeScale = 8;

// Header fields: offsets from the start of the image.
enum Header : size_t {
    kChecksum = 0,
    kEndian = 4,
    kVersion = 6,
    kBoundsLeft = 40,
    kBoundsTop = 42,
    kBoundsRight = 44,
    kBoundsBottom = 46,
    kKeyCount = 48,
    kLetterKeyCount = 49,
    kRowCount = 50,
    kDisplayCount = 51,
    kNameOffset = 52,  // 8-bit offset of the keyboard's name in the label area
    kListedCount = 55,
    kKeyHeight = 56,
    kKeyWidth = 58,
    kHighRowLimit = 60,
    kLowRowLimit = 62,
    kKeyTable = 64,
    kNormalArea = 66,
    kShiftedArea = 68,
    kPairTable = 70,
    kRowTable = 74,
    kLabelArea = 76,
    kDisplayTable = 78,
    kListedTable = 82,
    kCharToKey = 84,  // 256 key indexes, one per code-page character
    kFlags = 341,
    kHeaderSize = 342,
};
constexpr size_t kCharToKeySize = 256;

// Characters whose keys the engine looks up directly in the character-to-key table.
constexpr uint8_t kShiftMarkerChar = 18;  // carried by the keyboard's shift key
constexpr uint8_t kApostropheChar = 39;

// Keyboard flags (header byte 341).
constexpr uint8_t kFlagFirstFromShifted = 0x01;  // a key's first extra character is shifted[0]
constexpr uint8_t kFlagShiftOnReset = 0x02;      // the word-state reset switches shift on

// Key record: kKeyRecordSize bytes per key, key i at key table + kKeyRecordSize * i.
constexpr size_t kKeyRecordSize = 32;
enum KeyField : size_t {
    kKeyX = 0,  // centre, signed 16-bit
    kKeyY = 2,
    kExtentLeft = 4,  // rectangle = centre - left/top extents .. centre + right/bottom
    kExtentTop = 5,
    kExtentRight = 6,
    kExtentBottom = 7,
    kKeyChars = 8,  // offset of the key's string in both character areas
    kKeyChain = 9,  // first display record of the alternative rectangles, kNoRecord none
    kCodeNormal = 12,
    kCodeShifted = 13,
    kCodeAlt = 14,
    kCodeAltShifted = 15,
    kExtra1 = 16,
    kExtra2 = 17,
    kNeighbours = 18,  // kNeighbourSlots key indexes, kNoKey unused
    kNearCount = 26,   // how many of the neighbours are near ones
    kHasNeighbours = 27,
    kCodeMode = 28,
};
constexpr int kNeighbourSlots = 8;
constexpr size_t kCharAreaMax = 256;  // key string offsets are bytes

// Display record: kDisplayRecordSize bytes, record r at display table + kDisplayRecordSize * r.
constexpr size_t kDisplayRecordSize = 16;
enum DisplayField : size_t {
    kShowMask = 0,  // bit s: shown in shift display state s
    kShowKind = 1,
    kShowCondition = 2,  // signed: +n needs modifier bit n, -n needs it clear
    kShowName = 4,       // label offset; low byte = next chain record or, kinds 6/7, a key
    kShowLeft = 6,       // design units, signed 16-bit
    kShowTop = 8,
    kShowWidth = 10,
    kShowHeight = 12,
    kShowProperties = 14,  // label offset of the property string
};
constexpr uint8_t kShowAllStates = 0x1F;  // shift display states 0 to 4
constexpr uint8_t kKindKeyLabelPlain = 6;
constexpr uint8_t kKindKeyLabel = 7;  // follows the alternate layer

// Stored pair table: letterKeyCnt * letterKeyCnt entries {octant, half distance, x, y}.
constexpr size_t kPairEntrySize = 4;
constexpr uint8_t kNoOctant = 255;  // the diagonal

// Row table: rowCnt top edges followed by the bottom edge of the last row, signed 16-bit.
constexpr size_t RowTableEntries(int rowCount) {
    return static_cast<size_t>(rowCount) + 1;
}

// Checks that an image can be read without leaving it: the format version, the endian marker,
// the two limits of the data model, the checksum, and every table, string and rectangle chain
// inside the image. A limit broken is refused at its header field (kLetterKeyCount, kRowCount),
// which no other refusal names.
zorvo::Refusal CheckImage(zorvo::ByteView image);

// The four checksum lanes of an image (all 0 for images shorter than 5 bytes).
void ComputeLanes(const uint8_t* image, size_t size, uint8_t lanes[4]);

// The NUL-terminated string at offset, or null when it does not end inside the image.
const char* StringAt(const uint8_t* image, size_t size, size_t offset);

}  // namespace zorvo::qkb
