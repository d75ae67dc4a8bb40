/*
 * Fills a 4-byte entry for each ordered pair of key centres: direction sector, half the distance,
 * and the step scaled so that its length is about 115. The steps are wrapped to 16 bits before
 * use.
 */
#include "KeyboardGeometry.h"

#include <cstdlib>

// Stand-in for the engine's geometry until it lands.
namespace {

// Approximates the vector length in integers: the longer side plus a correction in 2048ths. For 3
// and 4, T is 2047, which rounds to 1 and gives 5.
int Distance(int dx, int dy) {
    unsigned M = static_cast<unsigned>(std::abs(static_cast<int16_t>(dx))) & 0xFFFF;
    unsigned m = static_cast<unsigned>(std::abs(static_cast<int16_t>(dy))) & 0xFFFF;
    if (m > M) {
        unsigned t = M;
        M = m;
        m = t;
    }
    if (m == 0) {
        return static_cast<int>(M);
    }
    const unsigned long long MM = static_cast<unsigned long long>(M) * M;
    const unsigned long long T =
        ((1083ULL * M - 231ULL * m) * m * m + MM / 2) / MM;
    return static_cast<uint16_t>(M + ((T + 1024) >> 11));
}

int Octant(int x, int y) {
    static const int table[8] = {5, 4, 2, 3, 6, 7, 1, 0};
    const int index = (x >= 0 ? 4 : 0) + (y >= 0 ? 2 : 0) + (std::abs(x) >= std::abs(y) ? 1 : 0);
    return table[index];
}

}  // namespace

void FillKeyPairTable(const std::vector<KeyCentre>& centres, uint8_t* table) {
    const size_t n = centres.size();
    for (size_t j = 0; j < n; ++j) {
        for (size_t k = 0; k < n; ++k) {
            uint8_t* e = table + 4 * (j * n + k);
            if (j == k) {
                e[0] = 255;
                e[1] = e[2] = e[3] = 0;
                continue;
            }
            const int x = static_cast<int16_t>(centres[k].x - centres[j].x);
            const int y = static_cast<int16_t>(centres[k].y - centres[j].y);
            e[0] = static_cast<uint8_t>(Octant(x, y));
            const int distance = Distance(x, y);
            e[1] = static_cast<uint8_t>(distance >> 1);
            // A distance of 0 means equal centres, and the test avoids dividing by it. The step
            // (3, 4) gives 69 and 92.
            e[2] = static_cast<uint8_t>(static_cast<int8_t>(distance == 0 ? x : x * 115 / distance));
            e[3] = static_cast<uint8_t>(static_cast<int8_t>(distance == 0 ? y : y * 115 / distance));
        }
    }
}
