// zorvo-lab stats: the typing-statistics files of a user folder, field by field: the recorder's
// state ("Zorvo_Saved_Data.bin", the magic first, in hex) and every period record of the record
// file ("Zorvo_Trial_Data.bin").

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "ToolCommand.h"
#include "runtime/ByteView.h"
#include "search/TypingStatisticsFormat.h"

namespace zorvo {

namespace {

constexpr char kStateFile[] = "Zorvo_Saved_Data.bin";
constexpr char kRecordFile[] = "Zorvo_Trial_Data.bin";

// False means that the file could not be opened, and then out is left alone. An empty file gives
// true and no bytes.
bool ReadBytes(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    // The stream buffer iterators copy every byte, whitespace included, which formatted reading
    // would skip.
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The overload is picked by the field's type. An int64_t field would need one of its own, since it
// converts equally well to several of these and the call would not compile.
void PrintValue(uint8_t v) {
    std::printf("%u", unsigned(v));
}
void PrintValue(uint16_t v) {
    std::printf("%u", unsigned(v));
}
void PrintValue(int16_t v) {
    std::printf("%d", int(v));
}
void PrintValue(uint32_t v) {
    std::printf("%" PRIu32, v);
}
void PrintValue(int32_t v) {
    std::printf("%" PRId32, v);
}
void PrintValue(float v) {
    std::printf("%g", double(v));
}
// Ten significant digits where a float gets six: 1234567 prints in full here, but as 1.23457e+06
// from a float.
void PrintValue(double v) {
    std::printf("%.10g", v);
}

// "  name value", arrays as name[i]; the magic and the end marker in hex.
struct FieldPrinter {
    // The Visit functions call this once per value. A negative index marks a single field; offset
    // 28 with index 2 and value 5 prints "0x01c name[2] 5".
    template <class T>
    void operator()(size_t offset, const char* name, int index, const T& value) const {
        std::printf("  0x%03zx %s", offset, name);
        if (index >= 0) {
            std::printf("[%d]", index);
        }
        std::printf(" ");
        const std::string field = name;
        // The test on the type keeps floats and fields of other sizes out of the hex form,
        // whatever their name. A magic of 10 would print as 0x0000000A.
        if constexpr (sizeof(T) == 4 && !std::is_floating_point_v<T>) {
            if (field == "magic" || field == "endMarker") {
                std::printf("0x%08" PRIX32 "\n", uint32_t(value));
                return;
            }
        }
        PrintValue(value);
        std::printf("\n");
    }
};

// False when the engine would refuse the state (its fields are printed all the same, where the
// file holds them).
bool PrintState(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadBytes(path, bytes)) {
        std::printf("state: no file %s\n", path.c_str());
        // A missing state file counts as accepted, so a folder without statistics does not make
        // the command fail.
        return true;
    }
    std::printf("state: %s, %zu bytes\n", path.c_str(), bytes.size());
    search::TypingStatistics state;
    const search::StatsRefusal refusal =
        search::DecodeState(ByteView(bytes.data(), bytes.size()), state);
    if (refusal) {
        std::printf("refused: %s at offset %" PRIu32 " (the engine starts afresh)\n", refusal.what,
                    refusal.offset);
        // The refusal goes to stderr as well, so that it is seen when the listing is sent to a
        // file.
        std::fprintf(stderr, "zorvo-lab stats: %s refused: %s at offset %" PRIu32 "\n",
                     path.c_str(), refusal.what, refusal.offset);
        // ReadStateFields gets a bare pointer and no length, so the size has to be checked here. A
        // shorter file is refused without any field being printed.
        if (bytes.size() >= search::kTypingStatisticsSize) {
            search::ReadStateFields(bytes.data(), state);
            search::VisitStateFields(state, FieldPrinter());
        }
        return false;
    }
    search::VisitStateFields(state, FieldPrinter());
    return true;
}

void PrintRecords(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadBytes(path, bytes)) {
        std::printf("records: no file %s\n", path.c_str());
        return;
    }
    // The division counts whole records only; five bytes after the second record leave the count
    // at 2 and are reported below as a cut record.
    const size_t count = bytes.size() / search::kTypingStatisticsRecordSize;
    std::printf("records: %s, %zu bytes, %zu records\n", path.c_str(), bytes.size(), count);
    const ByteView file(bytes.data(), bytes.size());
    for (size_t i = 0; i < count; ++i) {
        search::TypingStatisticsRecord record;
        search::DecodeRecord(file.Slice(i * search::kTypingStatisticsRecordSize,
                                        search::kTypingStatisticsRecordSize),
                             record);
        std::printf("period %" PRIu32 "\n", record.periodNumber);
        // A record without the marker is noted and still printed, and the loop goes on, since each
        // record's place follows from its index alone. The number in the message counts from 1.
        if (record.endMarker != search::kRecordEndMarker) {
            std::printf("  (record %zu has no end marker)\n", i + 1);
        }
        search::VisitRecordFields(record, FieldPrinter());
    }
    const size_t rest = bytes.size() % search::kTypingStatisticsRecordSize;
    if (rest != 0) {
        std::printf("a cut record of %zu bytes at the end\n", rest);
    }
}

int RunStats(const std::vector<std::string>& args) {
    std::string user;
    for (size_t i = 0; i < args.size(); ++i) {
        // A --user without a value after it falls through to the unknown argument message. If the
        // option is repeated, the last folder is used.
        if (args[i] == "--user" && i + 1 < args.size()) {
            user = args[++i];
        } else {
            std::fprintf(stderr, "zorvo-lab stats: unknown argument '%s'\n", args[i].c_str());
            return 2;
        }
    }
    if (user.empty()) {
        std::fprintf(stderr, "zorvo-lab stats: --user DIR is needed\n");
        return 2;
    }
    // The check for an empty string above has to come first, because back() needs at least one
    // character.
    if (user.back() != '/') {
        user += '/';
    }
    // The records are printed even after a refused state, but only the state decides between exit
    // codes 0 and 1.
    const bool accepted = PrintState(user + kStateFile);
    PrintRecords(user + kRecordFile);
    return accepted ? 0 : 1;
}

}  // namespace

ZORVO_TOOL_COMMAND("stats", "--user DIR",
                   "print the typing-statistics state and the period records of a user folder",
                   RunStats);

}  // namespace zorvo
