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

// Whether a traced word is scored after the sentence start. The model's sentence-start row comes
// from the text sources' sentence starts (speeches, novels: "well", "aye", names), not from what
// users trace first; read as a history it put those words over the traced one. Without it a
// word at the start is scored by the word alone, a word after one word by that word alone.
// dev.jsonl, top1 even/odd, cold: 50k 58.5/62.6 with the row, 61.5/67.9 without; 10k 64.1/64.5
// and 68.1/70.0. A sequence run (the earlier words are the history) is unchanged; rescoring off
// altogether loses everywhere (50k cold 56.6/64.4, sequence 58.7/64.4 against 63.6/67.7).
constexpr bool kTraceReadsSentenceStart = false;

}  // namespace CPE
