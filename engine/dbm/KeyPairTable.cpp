/*
 * Computes the direction and half distance for ordered pairs of key centres, and finds a pair too
 * far apart for that format.
 */
#include "dbm/KeyPairTable.h"

#include "runtime/Geometry.h"

namespace zorvo {

void FillKeyPairTable(const ZVPoint* centres, int count, uint8_t* table) {
    for (int j = 0; j < count; ++j) {
        for (int k = 0; k < count; ++k) {
            uint8_t* entry = table + zorvo::qkb::kPairEntrySize * (j * count + k);
            if (j == k) {
                entry[0] = zorvo::qkb::kNoOctant;
                entry[1] = entry[2] = entry[3] = 0;
                continue;
            }
            ZVVector way = centres[k] - centres[j];
            // The octant is taken before Normalize changes the vector's components.
            way.ComputeOctant();
            entry[0] = way.octant;
            // A distance of 301 is kept as 150 and reads back as 300; 511 still fits as 255, while
            // 512 would wrap to 0.
            entry[1] = static_cast<uint8_t>(centres[j].Distance(centres[k]) >> 1);
            way.Normalize();
            entry[2] = static_cast<uint8_t>(static_cast<int8_t>(way.x));
            entry[3] = static_cast<uint8_t>(static_cast<int8_t>(way.y));
        }
    }
}

bool FindPairBeyondTable(const ZVPoint* centres, int count, int* key1, int* key2, int* distance) {
    for (int j = 0; j < count; ++j) {
        // Distance is the same both ways, so checking k above j covers the pairs.
        for (int k = j + 1; k < count; ++k) {
            const int d = centres[j].Distance(centres[k]);
            if (d > kMaxKeyPairDistance) {
                *key1 = j;
                *key2 = k;
                *distance = d;
                return true;
            }
        }
    }
    return false;
}

}  // namespace zorvo
