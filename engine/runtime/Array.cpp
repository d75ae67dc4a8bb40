/*
 * Passes the engine's block requests to the C heap and gives growing arrays a second way to get
 * memory before they give up.
 */
#include "runtime/Array.h"

#include <cstdio>
#include <cstdlib>

void* MemAlloc(size_t bytes) {
    return std::malloc(bytes);
}
void* MemRealloc(void* block, size_t bytes) {
    return std::realloc(block, bytes);
}
void MemFree(void* block) {
    std::free(block);
}

void ArrayOutOfMemory(size_t bytes) {
    std::fprintf(stderr, "ZVVectorContainer: cannot grow to %zu bytes\n", bytes);
    std::abort();
}

void* VectorDefaultReallocPolicy::Realloc(void* block, size_t oldBytes, size_t newBytes) {
    if (block == nullptr) {
        return MemAlloc(newBytes);
    }
    void* grown = MemRealloc(block, newBytes);
    if (grown != nullptr) {
        return grown;
    }
    // A failed realloc leaves the old block intact, so its bytes can still be copied; if this
    // fails too, the caller still owns that block.
    void* fresh = MemAlloc(newBytes);
    if (fresh == nullptr) {
        return nullptr;
    }
    std::memcpy(fresh, block, oldBytes < newBytes ? oldBytes : newBytes);
    MemFree(block);
    return fresh;
}
