#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>

// The engine's post-mortem trace log: small entries in a fixed ring per thread slot, recorded
// cheaply (no allocation, no formatting) and dumped as text, merged across the rings in
// recording order, when something goes wrong. One process-wide block behind one lock: the UI
// thread records and dumps, the analyzer thread folds repeats.
class ZVLogger {
public:
    static constexpr int kRingCount = 5;
    static constexpr int kRingSize = 300;
    // Thread indexes outside 0 .. kSharedRing - 1 record into this ring.
    static constexpr int kSharedRing = kRingCount - 1;
    static constexpr int kMinFold = 2;
    static constexpr int kMaxFold = 7;
    // Values from here on have the thread index added, so that they show which thread saw them.
    static constexpr unsigned kThreadTaggedValues = 20000;

    // Tags of what was traced.
    static constexpr int kTagException = 2;

    ZVLogger() = delete;

    // Records one entry in the calling thread's ring; extra is a word packed with PackWordCode.
    static void Trace(int tag, unsigned value, int32_t extra);
    // When the calling thread's last n entries (2 to 7) repeat the n before them, drops the later
    // copy and counts it on the earlier one.
    static void FoldRepeats(int n);
    // Writes the log as text through WriteEngineLog (level 8), then empties it. Without the
    // host services or a state machine nothing is written and the log stays as it is.
    static void Dump(int id);
    static void Reset();
};

// For hosts: formats one WriteEngineLog call with the engine's printf and writes it to out as
// UTF-8, one line: a newline follows unless the text ends in one.
void PrintEngineLogV(std::FILE* out, const wchar_t* format, va_list args);
