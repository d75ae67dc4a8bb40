#pragma once

#include <cstdint>

// Limits that hold throughout the engine, each defined once here.

// The most letters a word has.
constexpr int DEFAULT_WORD_SIZE = 32;

// Key index "none": no key was hit, or no key is meant.
constexpr uint8_t kNoKey = 255;

namespace zorvo {

// Screen sizes and borders are pixels; 0 stands for none (no ratio). Larger values would
// overflow the scale arithmetic, whose products are taken in int.
constexpr int kMaxScreenSize = 8192;
inline bool IsScreenSizeInRange(int size) {
    return size >= 0 && size <= kMaxScreenSize;
}

}  // namespace zorvo
