#pragma once

#include <cstddef>
#include <cstdint>

namespace CPE {

// A large node merges its unsorted items (and children) into the sorted part at this many.
constexpr size_t kNodeMergeThreshold = 300;

// The slot table of a model holds at most this many slots (node items keep 16-bit slots).
constexpr uint32_t kMaxSlots = 65536;
// Doublings a model's table may make.
constexpr int kMaxGrowths = 10;
// Slots of an empty model made by the engine.
constexpr uint32_t kDefaultSlots = 16384;

// Milliseconds a learned model's load may take before it stops.
constexpr uint32_t kDynamicLoadBudgetMs = 3000;
// Records between two clock checks of that load.
constexpr int kLoadCheckInterval = 625;

// The text import: the longest token kept (longer ones are cut) and the distinct words it
// remembers (further words are looked up each time).
constexpr int kTextTokenMax = 99;
constexpr size_t kTextWordCacheSize = 300000;

}  // namespace CPE
