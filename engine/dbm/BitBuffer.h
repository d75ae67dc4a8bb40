#pragma once

#include <cstdint>

// The dictionary's bit set: {allocated block, data pointer, byte count, capacity, bit count}.
// A bit at or past the bit count is never set and tests as clear. Not copyable: it owns its
// block.
class BitBuffer {
public:
    BitBuffer() = default;
    ~BitBuffer();
    BitBuffer(const BitBuffer&) = delete;
    BitBuffer& operator=(const BitBuffer&) = delete;

    // Sizes the set to bits bits, all clear: a block whose capacity suffices is zeroed and kept,
    // otherwise a new one of the byte count rounded up to a multiple of 4 is allocated. When the
    // allocation fails the set has 0 bits (it then records and accepts nothing).
    void Resize(uint32_t bits);
    // A block of capacity bytes, bits bits, all clear (no allocation when it is already there).
    void Allocate(uint32_t capacityBytes, uint32_t bits);
    void Free();

    void Set(uint32_t n) {
        if (n < bitCount)
            data[n >> 3] = uint8_t(data[n >> 3] | (1u << (n & 7)));
    }
    void Clear(uint32_t n) {
        if (n < bitCount)
            data[n >> 3] = uint8_t(data[n >> 3] & ~(1u << (n & 7)));
    }
    bool Test(uint32_t n) const { return n < bitCount && (data[n >> 3] >> (n & 7)) & 1; }
    // Clears every byte of the block (its whole capacity).
    void Zero();
    // Sets every bit below the bit count.
    void Fill();
    // The first set bit at or after n, or -1 when there is none or n is at or past the bit count.
    int32_t NextSetBit(uint32_t n) const;

    uint32_t GetBitCount() const { return bitCount; }
    uint32_t GetByteCount() const { return byteCount; }
    uint32_t GetCapacity() const { return capacity; }
    const uint8_t* GetData() const { return data; }

private:
    // Bytes 4w .. 4w + 3 of the block as a little-endian word (bytes past the capacity read 0).
    uint32_t Word32(uint32_t word) const;

    void* block = nullptr;
    uint8_t* data = nullptr;
    uint32_t byteCount = 0;
    uint32_t capacity = 0;
    uint32_t bitCount = 0;
};

// The number of bits of v: 0 for 0, 1 for 1, 16 for 0xFFFF.
int BitLength(uint32_t v);
