/*
 * Keeps a set of bits in one heap block, bit n being bit n % 8 of byte n / 8. Resize reuses a
 * block that is large enough and otherwise has Allocate free it and take a new one, so earlier
 * bits are lost either way.
 */
#include "dbm/BitBuffer.h"

#include <cstring>

#include "runtime/Array.h"

BitBuffer::~BitBuffer() {
    Free();
}

void BitBuffer::Free() {
    if (data != nullptr) {
        MemFree(block);
    }
    block = nullptr;
    data = nullptr;
    byteCount = capacity = bitCount = 0;
}

void BitBuffer::Allocate(uint32_t capacityBytes, uint32_t bits) {
    const uint32_t bytes = (bits + 7) / 8;
    if (data == nullptr || capacity < capacityBytes) {
        Free();
        const uint32_t allocated = capacityBytes == 0 ? 4 : capacityBytes;
        block = MemAlloc(allocated);
        if (block == nullptr) {
            // Free has already set the sizes to 0, so after a failure Set and Test touch no
            // memory.
            return;
        }
        data = static_cast<uint8_t*>(block);
        capacity = allocated;
    }
    byteCount = bytes;
    bitCount = bits;
    Zero();
}

void BitBuffer::Resize(uint32_t bits) {
    const uint64_t bytes = (uint64_t(bits) + 7) / 8;
    if (data != nullptr && capacity >= bytes) {
        byteCount = uint32_t(bytes);
        bitCount = bits;
        Zero();
        return;
    }
    Allocate(uint32_t((bytes + 3) & ~uint64_t(3)), bits);
}

void BitBuffer::Zero() {
    if (data != nullptr) {
        // NextSetBit scans the whole capacity, so the spare bytes must be clear as well.
        std::memset(data, 0, capacity);
    }
}

void BitBuffer::Fill() {
    if (data == nullptr) {
        return;
    }
    std::memset(data, 0xFF, bitCount / 8);
    if (bitCount % 8 != 0) {
        // With 13 bits, byte 0 becomes 0xFF above and byte 1 gains 0x1F, leaving bits 13 to 15
        // alone.
        data[bitCount / 8] = uint8_t(data[bitCount / 8] | ((1u << (bitCount % 8)) - 1));
    }
}

int32_t BitBuffer::NextSetBit(uint32_t n) const {
    if (n >= bitCount) {
        return -1;
    }
    // Whole 32-bit words past the first; bits at or past the bit count are never set.
    const uint32_t words = (capacity + 3) / 4;
    uint32_t word = n / 32;
    // For n = 37 this takes word 1 and masks off its bits 0 to 4, which stand for 32 to 36.
    uint32_t bits = Word32(word) & (~0u << (n % 32));
    while (bits == 0) {
        if (++word >= words) {
            return -1;
        }
        bits = Word32(word);
    }
    const uint32_t found = word * 32 + uint32_t(__builtin_ctz(bits));
    return found < bitCount ? int32_t(found) : -1;
}

uint32_t BitBuffer::Word32(uint32_t word) const {
    uint32_t value = 0;
    for (uint32_t b = 0; b < 4; ++b) {
        const uint32_t at = word * 4 + b;
        if (at < capacity) {
            value |= uint32_t(data[at]) << (8 * b);
        }
    }
    return value;
}

int BitLength(uint32_t v) {
    // The builtin is undefined for 0; for 5 it gives 29, hence 3.
    return v == 0 ? 0 : 32 - __builtin_clz(v);
}
