// The typing-statistics block ("Zorvo_Saved_Data.bin" in the user folder): loaded by a new word
// search's calibration as the engine loads it, saved through the search's own save, and loaded
// again by the next word search.
//
// Besides the sanitizers: the block is taken exactly when the file has 728 bytes and the magic,
// and then only the period start and the last event time change; a refused file leaves the
// block fresh, with no byte of the file in it; the save writes the block as the whole file,
// leaves nothing beside it, and is taken as it is by the next calibration.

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
#include "search/TypingStatistics.h"
#include "support/fakes/FakeBridge.h"

using namespace zorvo::fuzz;
using zorvo::search::TypingStatistics;

namespace {

constexpr char kStatsFile[] = "Zorvo_Saved_Data.bin";
constexpr uint32_t kNow = 50000;

// The block a refused file leaves: a reset one, marked as started fresh, tracking off as the
// settings have it.
TypingStatistics FreshBlock() {
    TypingStatistics fresh = {};
    fresh.magic = zorvo::search::kStatsMagic;
    fresh.reviewAllowance = zorvo::search::kResetReviewAllowance;
    fresh.longGapThreshold = zorvo::search::kResetLongGapThreshold;
    fresh.normalGaps.minimum = zorvo::search::kResetGapMinimum;
    fresh.formatWordA = zorvo::search::kFreshFormatWordA;
    fresh.formatWordB = zorvo::search::kResetFormatWordB;
    return fresh;
}

// The first offset where two blocks differ, for the finding's text.
std::string FirstDifference(const TypingStatistics& a, const TypingStatistics& b) {
    const auto* x = reinterpret_cast<const uint8_t*>(&a);
    const auto* y = reinterpret_cast<const uint8_t*>(&b);
    for (size_t i = 0; i < sizeof a; ++i) {
        if (x[i] != y[i]) {
            return "first difference at offset " + std::to_string(i);
        }
    }
    return "no difference";
}

bool Same(const TypingStatistics& a, const TypingStatistics& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A word search calibrated as the engine builds it: the block loaded from the user folder.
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
    const bool sound =
        size == sizeof(TypingStatistics) && zorvo::ReadU32(data) == zorvo::search::kStatsMagic;

    uint8_t tracking = 0;
    TypingStatistics loaded = Calibrated(&tracking);
    if (sound) {
        TypingStatistics expected;
        std::memcpy(&expected, data, sizeof expected);
        FUZZ_CHECK(tracking == expected.savedTracking, "the tracking flag is not the saved one");
        const uint32_t elapsed = expected.periodEnd > expected.periodStart
                                     ? expected.periodEnd - expected.periodStart
                                     : expected.periodEnd - expected.periodStart - 1;
        expected.periodStart = expected.periodEnd != 0 ? kNow - elapsed : kNow;
        expected.lastEventTime = kNow;
        FUZZ_CHECK(Same(loaded, expected),
                   "the taken block is not the file's: " + FirstDifference(loaded, expected));
    } else {
        FUZZ_CHECK(tracking == 0, "a refused file set the tracking flag");
        const TypingStatistics fresh = FreshBlock();
        FUZZ_CHECK(Same(loaded, fresh), "a refused file left more than a fresh block: " +
                                            FirstDifference(loaded, fresh));
    }

    {
        ZVBackEndLinks links;
        ZVCSearchDB search(&links);
        FUZZ_CHECK(search.SaveStats(&loaded, sizeof loaded), "the save failed");
        const Bytes file = ReadFile(path);
        FUZZ_CHECK(
            file.size() == sizeof loaded && std::memcmp(file.data(), &loaded, sizeof loaded) == 0,
            "the saved file is not the block (" + std::to_string(file.size()) + " bytes)");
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
    FUZZ_CHECK(Same(again, loaded),
               "the saved block loads back otherwise: " + FirstDifference(again, loaded));
    RemoveFile(path);
    return 0;
}
