#pragma once

#include <cstdint>
#include <vector>

struct KeyCentre {
    int16_t x;
    int16_t y;
};

// Fills the pair table of the letter keys (4 bytes per ordered pair) from their centres.
void FillKeyPairTable(const std::vector<KeyCentre>& centres, uint8_t* table);
