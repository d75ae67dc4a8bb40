#pragma once

#include <cstdint>

#include "runtime/ByteView.h"
#include "runtime/Refusal.h"

// The layout of "config.dat", the read-only product configuration (little-endian). Shared by
// the engine's reader (runtime/SettingsManager) and the zorvo-data writer and dump; the layout
// and the writer's rules: runtime/ConfigDatFormat.md.
//
//   0     checksum lanes (lane i = sum mod 256 of the bytes at offsets k >= 4, k mod 4 == i)
//   4     u32 string pool offset
//   8     u32 not read
//   12    u32 entry count
//   16    u32 entry table offset
//   20    16-byte identifier
//   ...   entries {u32 index, u32 value, u32 type}; string pool of 16-bit units
namespace zorvo::cfg {

constexpr char kFileName[] = "config.dat";
constexpr int kEntryCount = 109;  // entries our writer writes, one per index

constexpr uint32_t kPoolOffsetAt = 4;
constexpr uint32_t kCountAt = 12;
constexpr uint32_t kTableOffsetAt = 16;
constexpr uint32_t kIdentifierAt = 20;
constexpr int kIdentifierBytes = 16;
constexpr uint32_t kHeaderBytes = kIdentifierAt + kIdentifierBytes;

// Entry record: index, value, type. An index at or past the count is skipped.
constexpr uint32_t kEntryBytes = 12;
constexpr uint32_t kEntryIndexAt = 0;
constexpr uint32_t kEntryValueAt = 4;
constexpr uint32_t kEntryTypeAt = 8;
// Stored types; any other value reads as unset too.
constexpr uint32_t kTypeInteger = 0;
constexpr uint32_t kTypeBoolean = 1;  // value 0 false, anything else true
constexpr uint32_t kTypeText = 2;     // value: byte offset of the string record in the pool
constexpr uint32_t kTypeUnset = 3;

// String record at unit u of the pool (a text entry's value is its byte offset, 2 u): length L,
// two units not read, then (L - 1) / 2 characters, one 16-bit unit each.
constexpr uint32_t kStringTextUnit = 3;
// Record length L of the longest text: L is a 16-bit unit.
constexpr int kTextMaxChars = (0xFFFF - 2) / 2;

// Checks the header, the entry table and every text record of the entries the reader takes
// (index below the count), so that reading the file afterwards cannot leave it.
Refusal CheckImage(ByteView image);

// Whether the string record at a 16-bit unit of the pool lies inside the pool's whole units.
bool PoolStringFits(ByteView pool, uint32_t unit);

}  // namespace zorvo::cfg
