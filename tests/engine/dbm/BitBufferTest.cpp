// The bit set's search for the next set bit and the bit length of a value.

#include <gtest/gtest.h>

#include "dbm/BitBuffer.h"

namespace {

TEST(BitBufferTest, NextSetBitFindsTheFirstBitAtOrAfterAnIndex) {
    BitBuffer bits;
    bits.Resize(100);
    for (uint32_t n : {0u, 31u, 32u, 70u, 99u}) {
        bits.Set(n);
    }
    const struct {
        uint32_t from;
        int32_t found;
    } rows[] = {{0, 0},   {1, 31},  {31, 31},  {32, 32},  {33, 70},
                {71, 99}, {99, 99}, {100, -1}, {5000, -1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.from);
        EXPECT_EQ(bits.NextSetBit(row.from), row.found);
    }
    bits.Clear(99);
    EXPECT_EQ(bits.NextSetBit(71), -1);
    // Bits past the count are never set, and an empty set has none.
    bits.Set(100);
    EXPECT_EQ(bits.NextSetBit(71), -1);
    BitBuffer empty;
    EXPECT_EQ(empty.NextSetBit(0), -1);
}

TEST(BitBufferTest, BitLengthCountsTheBitsOfAValue) {
    const struct {
        uint32_t value;
        int bits;
    } rows[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {8, 4}, {255, 8}, {0xFFFF, 16}, {0x80000000u, 32}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(BitLength(row.value), row.bits);
    }
}

}  // namespace
