#pragma once

#include <cstdint>

#include "runtime/Str.h"

// A short word packed into 32 bits: five bits per letter for up to six letters, the sign for a
// capital first letter. Trace entries carry words this way.

// Letters a to z (of either case) give 1 to 26, any other character 0. An empty text gives 0.
int32_t PackWordCode(const wchar_t* text);
// The letters of a packed word, capitals when the code is negative; 0 slots become '?'. False,
// with out empty, for a value that no word packs to.
bool UnpackWordCode(int32_t code, Str& out);

// Of a value holding a range as two unsigned 16-bit halves, the high half minus the low half.
int32_t PackedRangeLength(uint32_t value);
// The lowest byte of a 32-bit cell.
uint8_t GetFirstByte(uint32_t cell);
