#pragma once

#include <cstdint>

#include "dbm/KeyboardFormat.h"

class ZVPoint;

namespace zorvo {

// The pair table of a keyboard's letter keys: count x count entries of 4 bytes, entry (j, k) at
// 4 x (j x count + k): {octant of the way from key j to key k, half their distance (low 8 bits),
// x and y of that direction normalised to length 115}; {255, 0, 0, 0} on the diagonal. The
// keyboard builds it from design-unit centres when it loads; the generator stores one built from
// image-unit centres. Entries are zorvo::qkb::kPairEntrySize bytes.
void FillKeyPairTable(const ZVPoint* centres, int count, uint8_t* table);

// The farthest two keys may lie apart for their entry to hold their distance: the half distance
// is kept to 8 bits.
constexpr int kMaxKeyPairDistance = 2 * 255 + 1;

// The first pair (key1 < key2) of the centres that lies farther apart than kMaxKeyPairDistance,
// with its distance; false when every pair fits.
bool FindPairBeyondTable(const ZVPoint* centres, int count, int* key1, int* key2, int* distance);

}  // namespace zorvo
