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
        std::memset(data, 0, capacity);
    }
}

void BitBuffer::Fill() {
    if (data == nullptr) {
        return;
    }
    std::memset(data, 0xFF, bitCount / 8);
    if (bitCount % 8 != 0) {
        data[bitCount / 8] = uint8_t(data[bitCount / 8] | ((1u << (bitCount % 8)) - 1));
    }
}
