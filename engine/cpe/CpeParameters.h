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

// A trace whose best path match is a word of at most kShortTraceLetters letters is rescored
// with the language's trace power times kShortTracePowerShare. Such a trace has little shape:
// its match is set by where its two ends land, and real traces land a key off (a trace of "an"
// ending between n and m matches "am" a hundred times better), so the word's probability must
// weigh more. dev.jsonl at 50k, top1 cold/sequence: even 61.3/63.4 at the full power, 61.8/63.9
// at a power of 0.5, 62.0/63.9 at 0.35, 61.5/63.2 at 0.25; odd 67.9/67.7, 67.9/67.9, 68.1/67.9,
// 67.9/67.2. Either half picks 0.35 (0.35 / 0.75 of English's power); top4 stays.
constexpr int kShortTraceLetters = 2;
constexpr double kShortTracePowerShare = 0.35 / 0.75;

}  // namespace CPE
