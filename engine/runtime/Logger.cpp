/*
 * Keeps a trace of recent events in fixed rings, one per thread slot, and prints them merged on
 * request. Trace writes into the ring of the current thread and numbers entries across the rings;
 * FoldRepeats shortens a repeating tail; Dump merges the rings by those numbers, prints them and
 * clears them. All three work on one block, and the helpers that touch the block expect the caller
 * to hold LogMutex. PrintEngineLogV stands apart and shares no state with the rest.
 */
#include "runtime/Logger.h"

#include <cstdlib>
#include <cstring>

#include "runtime/Bridge.h"
#include "runtime/EngineHost.h"
#include "runtime/EngineServices.h"
#include "runtime/Mutex.h"
#include "runtime/Str.h"
#include "runtime/WordCode.h"

namespace {

constexpr int kDumpLevel = 8;
constexpr const wchar_t* kDumpSource = L"From DebugTraceDump";
constexpr int kNoThread = -2;
constexpr int kFirstGlobalIndex = 1;
constexpr uint8_t kMaxCount = 255;
constexpr uint16_t kMaxRun = 0xFFFF;
// A wrapped ring's oldest entries may have been dropped by a fold; the dump skips that many.
constexpr int kMaxStartSkip = 10;

struct Entry {
    int32_t tag = 0;    // 0: empty or already dumped
    uint8_t count = 1;  // 0: dropped by a fold
    uint16_t value = 0;
    int32_t globalIndex = 0;
    int32_t time = 0;
    int32_t extra = 0;
};

// A write position names the next slot to fill, which in a full ring is also where the oldest
// entry lies.
struct LogBlock {
    bool dumping = false;
    uint16_t run = 0;  // entries recorded in a row by the last thread
    int32_t writePositions[ZVLogger::kRingCount] = {};
    Entry rings[ZVLogger::kRingCount][ZVLogger::kRingSize];
    int32_t lastThread = kNoThread;
    int32_t nextGlobalIndex = kFirstGlobalIndex;
};

LogBlock block;

// Recording, folding and dumping come from both threads.
ZVMutex& LogMutex() {
    static ZVMutex mutex;
    return mutex;
}

const wchar_t* const kTagNames[] = {L"", L"", L"Exception"};

const wchar_t* TagName(int32_t tag) {
    constexpr int count = static_cast<int>(sizeof(kTagNames) / sizeof(kTagNames[0]));
    return tag >= 0 && tag < count ? kTagNames[tag] : L"";
}

int RingOf(int thread) {
    return thread >= 0 && thread < ZVLogger::kSharedRing ? thread : ZVLogger::kSharedRing;
}

// The remainder of a negative number is negative in C++, so the size is added before the second
// one: -3 becomes 297.
int Wrap(int position) {
    return ((position % ZVLogger::kRingSize) + ZVLogger::kRingSize) % ZVLogger::kRingSize;
}

void Print(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    Str line;
    line.FormatV(format, args);
    va_end(args);
    // The finished text goes over as an argument of %s, so that a percent sign in it is not read
    // as a format.
    WriteEngineLog(kDumpLevel, kDumpSource, L"%s", line.GetBufferPointer());
}

void ResetLocked() {
    for (auto& ring : block.rings) {
        for (Entry& entry : ring) {
            entry = Entry();
        }
    }
    for (int32_t& position : block.writePositions) {
        position = 0;
    }
    block.dumping = false;
    block.run = 0;
    block.lastThread = kNoThread;
    block.nextGlobalIndex = kFirstGlobalIndex;
}

// Where a ring's oldest entry lies; reports a start moved past entries dropped by a fold.
int StartOf(int ring) {
    Entry* entries = block.rings[ring];
    // An empty last slot means the ring has not yet been filled to its end, so the oldest entry is
    // still at 0.
    if (entries[ZVLogger::kRingSize - 1].tag == 0) {
        return 0;
    }
    int start = block.writePositions[ring];
    int adjusted = start;
    for (int step = 0; step < kMaxStartSkip && entries[adjusted].count == 0; ++step) {
        adjusted = Wrap(adjusted + 1);
    }
    if (adjusted != start) {
        Print(L"Thread %d buffer full. Starting index adjusted to = %d.\r\n", ring, adjusted);
        // Ends the walk when it comes round the ring to this slot.
        entries[start].tag = 0;
        const Entry& first = entries[adjusted];
        Print(L"Tag[%d] = %d.  Time[%d] = %d.  globalIdx[%d] = %d.\r\n", adjusted, first.tag,
              adjusted, first.time, adjusted, first.globalIndex);
    }
    return adjusted;
}

// Entries that a fold dropped stay behind the write position until they are overwritten; they
// were counted on their earlier copy and are passed over.
void SkipDropped(int ring, int& position) {
    Entry* entries = block.rings[ring];
    for (int step = 0; step < ZVLogger::kRingSize; ++step) {
        Entry& entry = entries[position];
        if (entry.tag == 0 || entry.count != 0) {
            return;
        }
        entry.tag = 0;
        position = Wrap(position + 1);
    }
}

void PrintEntry(const Entry& entry, int ring, int32_t firstTime) {
    Str word;
    // If the value does not unpack, its raw number is printed beside the word.
    if (UnpackWordCode(entry.extra, word)) {
        Print(L"[%d] %s:%d:%d (%s)", entry.time - firstTime, TagName(entry.tag), entry.value, ring,
              word.GetBufferPointer());
    } else {
        Print(L"[%d] %s:%d:%d %d (%s ?)", entry.time - firstTime, TagName(entry.tag), entry.value,
              ring, entry.extra, word.GetBufferPointer());
    }
    if (entry.count > 1) {
        Print(L" RPT %d\r\n", entry.count);
    } else {
        Print(L"\r\n");
    }
}

}  // namespace

void ZVLogger::Trace(int tag, unsigned value, int32_t extra) {
    ZVMutexLocker lock(LogMutex());
    if (block.dumping) {
        return;
    }
    ZVOS* os = GetOS();
    int thread = os != nullptr ? os->GetThreadIndex() : kNoThread;
    // Counts entries recorded with no other thread in between, which lets FoldRepeats take the
    // ring's tail as one thread's work.
    if (thread == block.lastThread) {
        if (block.run < kMaxRun) {
            ++block.run;
        }
    } else {
        block.lastThread = thread;
        block.run = 1;
    }
    int ring = RingOf(thread);
    int32_t& position = block.writePositions[ring];
    Entry& entry = block.rings[ring][position];
    entry.globalIndex = block.nextGlobalIndex++;
    entry.count = 1;
    entry.tag = tag;
    uint16_t stored = static_cast<uint16_t>(value);
    // The value is cut to 16 bits before the test: 20000 seen by thread 3 is stored as 20003,
    // while 65541 is stored as 5.
    entry.value = stored >= kThreadTaggedValues ? static_cast<uint16_t>(stored + thread) : stored;
    entry.time = GetEngineTimeOfDayMs();
    entry.extra = extra;
    position = Wrap(position + 1);
}

// Works on the ring of the thread that recorded last. With n = 2, the entries A B A B become A B
// with count 2 each, and the write position moves back by 2.
void ZVLogger::FoldRepeats(int n) {
    ZVMutexLocker lock(LogMutex());
    // Both copies have to lie within the current run; otherwise entries of different threads could
    // be compared in the shared ring.
    if (block.dumping || n < kMinFold || n > kMaxFold || block.run < 2 * n) {
        return;
    }
    int ring = RingOf(block.lastThread);
    Entry* entries = block.rings[ring];
    int position = block.writePositions[ring];
    for (int k = 0; k < n; ++k) {
        const Entry& later = entries[Wrap(position - n + k)];
        const Entry& earlier = entries[Wrap(position - 2 * n + k)];
        if (later.tag != earlier.tag || later.value != earlier.value ||
            later.extra != earlier.extra) {
            return;
        }
    }
    const Entry& lastDropped = entries[Wrap(position - 1)];
    Entry& lastKept = entries[Wrap(position - n - 1)];
    // The last kept entry takes the newest index and time, so the folded group ends in the dump
    // where its last repeat was.
    lastKept.globalIndex = lastDropped.globalIndex;
    lastKept.time = lastDropped.time;
    for (int k = 0; k < n; ++k) {
        Entry& earlier = entries[Wrap(position - 2 * n + k)];
        // Stops at 255, since wrapping to 0 would mark the entry as dropped.
        if (earlier.count < kMaxCount) {
            ++earlier.count;
        }
        entries[Wrap(position - n + k)].count = 0;
    }
    block.writePositions[ring] = Wrap(position - n);
    // Only the kept copy still counts: a run of 4 becomes 2, so another A B brings it back to 4
    // and can be folded as well.
    block.run = static_cast<uint16_t>(block.run - n);
}

void ZVLogger::Dump(int id) {
    ZVMutexLocker lock(LogMutex());
    ZVOS* os = GetOS();
    if (os == nullptr || GetEngineHost() == nullptr) {
        // Nothing to print with: keep the entries and go on recording.
        return;
    }
    block.dumping = true;

    Print(L"\r\nTRACE DUMP (%d) initiated at %d:\r\n", id, GetEngineTimeOfDayMs());
    ZVTimeRecord now{};
    os->GetLocalTime(now);
    Print(L"   Dumped : %02d/%02d/%d %02d:%02d:%02d\r\n", now.month, now.day, now.year, now.hour,
          now.minute, now.second);
    Print(L"   ZV Date: %s\r\n", os->GetBuildText().GetBufferPointer());

    int positions[kRingCount];
    for (int ring = 0; ring < kRingCount; ++ring) {
        positions[ring] = StartOf(ring);
    }

    bool printed = false;
    int32_t firstTime = 0;
    int32_t lastTime = 0;
    // Each round prints one entry, so 5 rings of 300 need at most 1500 rounds.
    for (int step = 0; step < kRingCount * kRingSize; ++step) {
        // Of the oldest entries left in each ring, the one with the lowest global index goes next,
        // which restores the recording order.
        int best = -1;
        for (int ring = 0; ring < kRingCount; ++ring) {
            SkipDropped(ring, positions[ring]);
            const Entry& entry = block.rings[ring][positions[ring]];
            // On equal indexes the higher ring wins.
            if (entry.tag != 0 &&
                (best < 0 || entry.globalIndex <= block.rings[best][positions[best]].globalIndex)) {
                best = ring;
            }
        }
        if (best < 0) {
            break;
        }
        Entry& entry = block.rings[best][positions[best]];
        if (!printed) {
            Print(L" FIRST TRACE at %d:\r\n", entry.time);
            firstTime = entry.time;
            printed = true;
        }
        PrintEntry(entry, best, firstTime);
        lastTime = entry.time;
        // Marks the slot as done, so that a full ring ends when the walk is back at its start.
        entry.tag = 0;
        positions[best] = Wrap(positions[best] + 1);
    }
    Print(L" LAST TRACE at %d:\r\n", lastTime);
    Print(L"\r\n");
    // Also clears the dumping flag, without which Trace would go on discarding entries. The lock
    // is already held, hence not Reset.
    ResetLocked();
}

void ZVLogger::Reset() {
    ZVMutexLocker lock(LogMutex());
    ResetLocked();
}

void PrintEngineLogV(std::FILE* out, const wchar_t* format, va_list args) {
    Str text;
    text.FormatV(format, args);
    char* utf8 = text.ToUtf8(nullptr, -1);
    // kUtf8TooSmall is a marker and not a buffer, so it must be neither printed nor freed.
    if (utf8 != nullptr && utf8 != Str::kUtf8TooSmall) {
        std::fputs(utf8, out);
        // Each call is one entry: one without its line end would run into the next entry or,
        // last, into the shell's prompt.
        const size_t length = std::strlen(utf8);
        // Testing for an empty text first keeps length - 1 from wrapping round.
        if (length == 0 || utf8[length - 1] != '\n') {
            std::fputc('\n', out);
        }
        std::free(utf8);
    }
}
