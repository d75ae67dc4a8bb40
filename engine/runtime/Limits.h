#pragma once

#include <cstdint>

// Limits that hold throughout the engine, each defined once here.

// The most letters a word has.
constexpr int DEFAULT_WORD_SIZE = 32;

// Key index "none": no key was hit, or no key is meant.
constexpr uint8_t kNoKey = 255;
