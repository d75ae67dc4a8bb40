// The typing-statistics files: the state ("Zorvo_Saved_Data.bin" in the user folder), loaded by
// a new word search's calibration as the engine loads it, saved through the search's own save
// and loaded again by the next word search; and the same input as the user folder's record file
// ("Zorvo_Trial_Data.bin"), to which the search appends a period record.
//
// Besides the sanitizers: the state is taken exactly when the file has 728 bytes, the magic, a
// level of 0..7 and flag bytes of 0 or 1, and then only the period start and the last event time
// change; a refused file leaves a fresh state, with no byte of the file in it; the save writes
// the state as the whole file, leaves nothing beside it, and is taken as it is by the next
// calibration; a refused file is kept aside as it was. The append leaves both record copies as
// the input's whole records followed by the record (unless the input ends with a record of its
// period), the data folder itself untouched.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "runtime/ByteView.h"
#include "runtime/SettingsStore.h"
#include "search/SearchDB.h"
#include "search/TypingStatisticsFormat.h"
#include "support/fakes/FakeBridge.h"

using namespace zorvo::fuzz;
using zorvo::search::TypingStatistics;

namespace {

constexpr char kStatsFile[] = "Zorvo_Saved_Data.bin";
constexpr char kRecordFile[] = "Zorvo_Trial_Data.bin";
constexpr uint32_t kNow = 50000;

Bytes Encoded(const TypingStatistics& state) {
    Bytes bytes(zorvo::search::kTypingStatisticsSize);
    zorvo::search::EncodeState(state, bytes.data());
    return bytes;
}

// The state a refused file leaves: a reset one, marked as started fresh, tracking off as the
// settings have it.
Bytes FreshState() {
    TypingStatistics fresh;
    fresh.ResetTypingStats();
    fresh.magic = zorvo::search::kStatsMagic;
    fresh.formatWordA = zorvo::search::kFreshFormatWordA;
    return Encoded(fresh);
}

// The first offset where two encodings differ, for the finding's text.
std::string FirstDifference(const Bytes& a, const Bytes& b) {
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i]) {
            return "first difference at offset " + std::to_string(i);
        }
    }
    return a.size() == b.size() ? "no difference" : "other sizes";
}

// What the reader must take: the size, the magic, the level, the flag bytes.
bool Sound(const uint8_t* data, size_t size) {
    if (size != zorvo::search::kTypingStatisticsSize ||
        zorvo::ReadU32(data) != zorvo::search::kStatsMagic) {
        return false;
    }
    const int16_t level = zorvo::ReadI16(data + 0x24);
    if (level < 0 || level > 7) {
        return false;
    }
    for (size_t flag : {0x04, 0xF8, 0xF9, 0xFA, 0xFB}) {
        if (data[flag] > 1) {
            return false;
        }
    }
    return true;
}

// A word search calibrated as the engine builds it: the state loaded from the user folder.
TypingStatistics Calibrated(uint8_t* tracking) {
    ZVBackEndLinks links;
    ZVCSearchDB search(&links);
    links.searchDB = &search;
    search.Calibrate();
    *tracking = ZVCSearchDB::statsTracking.load();
    return search.stats;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A kept device speed, so that the calibration runs no benchmark; tracking off.
    WriteText(UserPath(kSettingsFileName), "CPUSpeedTestTime = 6\nTrackInputSpeed = 0\n");
    StartEngine();
    FakeBridge::SetTimeOfDayMs(int(kNow));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ForgetRecords();
    const std::string path = UserPath(kStatsFile);
    WriteFile(path, data, size);
    const bool sound = Sound(data, size);

    uint8_t tracking = 0;
    const TypingStatistics loaded = Calibrated(&tracking);
    const Bytes loadedBytes = Encoded(loaded);
    if (sound) {
        Bytes expected(data, data + size);
        // The file's own bytes but for the spare ones, which the state does not keep.
        TypingStatistics taken;
        FUZZ_CHECK(!zorvo::search::DecodeState(zorvo::ByteView(data, size), taken),
                   "a sound file was refused");
        FUZZ_CHECK(tracking == taken.savedTracking, "the tracking flag is not the saved one");
        taken.periodStart =
            taken.periodEnd != 0 ? kNow - (taken.periodEnd - taken.periodStart) : kNow;
        taken.lastEventTime = kNow;
        expected = Encoded(taken);
        FUZZ_CHECK(loadedBytes == expected,
                   "the taken state is not the file's: " + FirstDifference(loadedBytes, expected));
        // Every field is where the file has it: a spare byte only is lost.
        TypingStatistics raw;
        zorvo::search::DecodeState(zorvo::ByteView(data, size), raw);
        const Bytes rewritten = Encoded(raw);
        for (size_t i = 0; i < size; ++i) {
            FUZZ_CHECK(rewritten[i] == data[i] || rewritten[i] == 0,
                       "a field moved: offset " + std::to_string(i));
        }
    } else {
        FUZZ_CHECK(tracking == 0, "a refused file set the tracking flag");
        const Bytes fresh = FreshState();
        FUZZ_CHECK(loadedBytes == fresh, "a refused file left more than a fresh state: " +
                                             FirstDifference(loadedBytes, fresh));
        // Kept aside as it was, never overwritten.
        int kept = 0;
        for (const std::string& name : FilesIn(UserPath(""))) {
            if (name.rfind(std::string(kStatsFile) + ".bad-", 0) == 0) {
                FUZZ_CHECK(ReadFile(UserPath(name)) == Bytes(data, data + size),
                           "the refused file was kept aside otherwise");
                RemoveFile(UserPath(name));
                ++kept;
            }
        }
        FUZZ_CHECK(kept == 1, "the refused file was not kept aside");
    }

    {
        ZVBackEndLinks links;
        ZVCSearchDB search(&links);
        FUZZ_CHECK(search.SaveStats(loadedBytes.data(), int(loadedBytes.size())),
                   "the save failed");
        const Bytes file = ReadFile(path);
        FUZZ_CHECK(file == loadedBytes,
                   "the saved file is not the state (" + std::to_string(file.size()) + " bytes)");
    }
    // The file and nothing named after it (a replacement's temporary).
    std::vector<std::string> files = FilesIn(UserPath(""));
    files.erase(
        std::remove_if(files.begin(), files.end(),
                       [](const std::string& name) { return name.rfind(kStatsFile, 0) != 0; }),
        files.end());
    std::string names;
    for (const std::string& name : files) {
        names += " " + name;
    }
    FUZZ_CHECK(files == std::vector<std::string>{kStatsFile}, "the save left:" + names);

    // What was saved is taken again as it is, but for the two times the load sets.
    TypingStatistics again = Calibrated(&tracking);
    FUZZ_CHECK(tracking == loaded.savedTracking, "the saved tracking flag was not taken");
    again.periodStart = loaded.periodStart;
    again.lastEventTime = loaded.lastEventTime;
    FUZZ_CHECK(Encoded(again) == loadedBytes, "the saved state loads back otherwise: " +
                                                  FirstDifference(Encoded(again), loadedBytes));
    RemoveFile(path);

    // The input as the user folder's record file: a record goes behind it in both copies.
    const std::string records = UserPath(kRecordFile);
    WriteFile(records, data, size);
    {
        ZVBackEndLinks links;
        ZVCSearchDB search(&links);
        constexpr size_t kRecord = zorvo::search::kTypingStatisticsRecordSize;
        Bytes record(kRecord, 0xA5);
        FUZZ_CHECK(search.AppendStatsRecord(record.data(), int(record.size())) == 4,
                   "the append to the user folder's copy did not copy it over");
        // A cut last record goes; a record of the period the file ends with is there already.
        Bytes expected(data, data + size - size % kRecord);
        const bool again = expected.size() >= kRecord &&
                           zorvo::ReadU32(expected.data() + expected.size() - kRecord) ==
                               zorvo::ReadU32(record.data());
        if (!again) {
            expected.insert(expected.end(), record.begin(), record.end());
        }
        FUZZ_CHECK(ReadFile(records) == expected,
                   "the user folder's copy is not the input's whole records + record");
        FUZZ_CHECK(ReadFile(UserDataPath(kRecordFile)) == expected,
                   "the data folder's copy is not input + record");
        FUZZ_CHECK(ReadFile(DataPath(kRecordFile)).empty(), "the data folder was written");
    }
    RemoveFile(records);
    RemoveFile(UserDataPath(kRecordFile));
    return 0;
}
