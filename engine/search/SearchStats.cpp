// The typing-statistics block of the word search: its file, its reset and the calibration's
// resumption of a saved period. The recorder that fills it comes with the state machine's
// statistics; until then tracking requests are only noted in the block.

#include <cstring>

#include "runtime/Bridge.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsStore.h"
#include "runtime/Utility.h"
#include "search/SearchDB.h"

namespace {

using zorvo::search::TypingStatistics;

// The statistics file of the user folder; empty without the utility services.
Str SavedStatsPath() {
    ZVUtility* utility = GetUtility();
    if (utility == nullptr) {
        return Str();
    }
    return GetUserDirectory() + utility->GetSavedDataFileName();
}

}  // namespace

bool ZVCSearchDB::LoadSavedStats(void* block, int size) {
    const Str path = SavedStatsPath();
    if (path.IsEmpty() || block == nullptr || size <= 0) {
        return false;
    }
    EngineFile* file = OpenEngineFile(path, kEngineFileRead, false, false);
    const bool whole = file != nullptr && GetEngineFileSize(file) == size &&
                       ReadEngineFile(file, block, size, 0) == size;
    CloseEngineFile(file);
    if (!whole) {
        std::memset(block, 0, size_t(size));
    }
    return whole;
}

bool ZVCSearchDB::SaveStats(const void* block, int size) {
    const Str path = SavedStatsPath();
    if (path.IsEmpty() || block == nullptr || size <= 0) {
        return false;
    }
    EngineFile* file = OpenEngineFile(path, kEngineFileReadWrite, true, false);
    const bool written = file != nullptr && ReplaceEngineFileContent(file, block, size);
    CloseEngineFile(file);
    return written;
}

void ZVCSearchDB::SetTracking(bool on) {
    if ((stats.trackingActive != 0) != on) {
        stats.toggleRequest = 1;
    }
}

void ZVCSearchDB::ResetTypingStats() {
    TypingStatistics kept = stats;
    std::memset(&stats, 0, sizeof stats);
    stats.magic = kept.magic;
    std::memcpy(stats.firstChoiceHistogram, kept.firstChoiceHistogram,
                sizeof stats.firstChoiceHistogram);
    std::memcpy(stats.correctedHistogram, kept.correctedHistogram, sizeof stats.correctedHistogram);
    stats.meanGap = kept.meanGap;
    stats.searchSecondsPerSearch = kept.searchSecondsPerSearch;
    stats.savedTracking = kept.savedTracking;
    stats.reviewAllowance = zorvo::search::kResetReviewAllowance;
    stats.longGapThreshold = zorvo::search::kResetLongGapThreshold;
    stats.normalGaps.minimum = zorvo::search::kResetGapMinimum;
    stats.formatWordA = zorvo::search::kResetFormatWordA;
    stats.formatWordB = zorvo::search::kResetFormatWordB;
    stats.flushMode = 0;
}

void ZVCSearchDB::LoadTypingStatistics() {
    const bool read = LoadSavedStats(&stats, sizeof stats);
    if (read && stats.magic == zorvo::search::kStatsMagic) {
        statsTracking.store(stats.savedTracking);
        const uint32_t now = uint32_t(GetEngineTimeOfDayMs());
        if (stats.periodEnd != 0) {
            // The period goes on from now for the time it had run.
            const uint32_t elapsed = stats.periodEnd > stats.periodStart
                                         ? stats.periodEnd - stats.periodStart
                                         : stats.periodEnd - stats.periodStart - 1;
            stats.periodStart = now - elapsed;
        } else {
            stats.periodStart = now;
        }
        stats.lastEventTime = now;
        return;
    }
    if (read) {
        // A refused block of the right size: the reset below keeps some fields, and none of them
        // may come from a file of another format.
        std::memset(&stats, 0, sizeof stats);
    }
    ResetTypingStats();
    stats.formatWordA = zorvo::search::kFreshFormatWordA;
    stats.magic = zorvo::search::kStatsMagic;
    SettingsStore* store = GetSettingsStore();
    statsTracking.store(store != nullptr && store->Get(kSettingTrackInputSpeed) != 0 ? 1 : 0);
    SetTracking(statsTracking.load() != 0);
}
