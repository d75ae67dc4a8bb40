// The word search's typing statistics: the recorder's calls, its two files, the calibration's
// resumption of a saved period and the statistics command words.

#include <algorithm>
#include <cstring>
#include <vector>

#include "dbm/Dbm.h"
#include "dbm/FileAside.h"
#include "runtime/Bridge.h"
#include "runtime/EngineHost.h"
#include "runtime/EngineServices.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsStore.h"
#include "runtime/Utility.h"
#include "search/SearchDB.h"
#include "search/SearchServices.h"
#include "search/TypingStatisticsFormat.h"
#include "trace/IPAnalyzer.h"

namespace {

using zorvo::search::TypingStatistics;

constexpr wchar_t kLogTag[] = L"SearchDB";
constexpr char kStatisticsCommand[] = "STaTisTicS";
constexpr char kResetCommand[] = "ReseT";
constexpr wchar_t kStartedText[] = L" STATISTICS TRACKING STARTED ";
constexpr wchar_t kPausedText[] = L" PAUSE TRACKING ";
constexpr wchar_t kRestartedText[] = L" RE-START TRACKING ";
constexpr wchar_t kResetText[] = L" RESET STATS ";
// A record file beyond this is not read (some 100000 periods).
constexpr int64_t kMaxRecordFileBytes = int64_t{64} << 20;
// A record file is records of this size back to back without a header, so each record starts at a
// multiple of it and any remainder is a cut tail.
constexpr size_t kRecordSize = zorvo::search::kTypingStatisticsRecordSize;
constexpr wchar_t kAsideMark[] = L".bad-";

// The statistics file of the user folder; empty without the utility services.
Str SavedStatsPath() {
    ZVUtility* utility = GetUtility();
    if (utility == nullptr) {
        return Str();
    }
    return GetUserDirectory() + utility->GetSavedDataFileName();
}

// The whole content of an existing file; false when it cannot be read whole.
bool ReadWhole(const Str& path, std::vector<uint8_t>& out) {
    EngineFile* file = OpenEngineFile(path, kEngineFileRead, false, false);
    if (file == nullptr) {
        return false;
    }
    const int64_t size = GetEngineFileSize(file);
    // The size is checked before anything is allocated, and the limit of 64 MiB also keeps the
    // casts to int below in range. A file over it counts as unreadable and leaves the output
    // untouched.
    bool read = size >= 0 && size <= kMaxRecordFileBytes;
    if (read) {
        out.assign(size_t(size), 0);
        // An empty file counts as read and gives empty content, without a read call. A short read
        // counts as a failure.
        read = size == 0 || ReadEngineFile(file, out.data(), int(size), 0) == int(size);
    }
    CloseEngineFile(file);
    return read;
}

// The bytes as the whole new content of the file, which is created when missing.
bool WriteWhole(const Str& path, const std::vector<uint8_t>& bytes) {
    EngineFile* file = OpenEngineFile(path, kEngineFileReadWrite, true, false);
    const bool written =
        file != nullptr && ReplaceEngineFileContent(file, bytes.data(), int(bytes.size()));
    CloseEngineFile(file);
    return written;
}

// The period number of the last whole record of a record file's content; false when it holds
// none.
bool LastRecordPeriod(const std::vector<uint8_t>& content, uint32_t& period) {
    // Rounds down to whole records: content of two records and 5 bytes gives the length of two,
    // and content shorter than one record gives 0.
    const size_t whole = content.size() - content.size() % kRecordSize;
    if (whole == 0) {
        return false;
    }
    // A record begins with its period number, so the first four bytes of the last whole record are
    // enough.
    period = zorvo::ReadU32(content.data() + whole - kRecordSize);
    return true;
}

// The period number of the last record in either copy of the record file; 0 when neither holds
// one.
uint32_t LastRecordedPeriod() {
    ZVUtility* utility = GetUtility();
    if (utility == nullptr) {
        return 0;
    }
    const Str name = utility->GetStatsRecordFileName();
    uint32_t last = 0;
    for (const Str& path : {GetDataDirPrefix() + name, GetUserDirectory() + name}) {
        std::vector<uint8_t> content;
        uint32_t period = 0;
        if (EngineFileExists(path) && ReadWhole(path, content) &&
            LastRecordPeriod(content, period)) {
            // The copies can differ when a write reached only one of them, so the higher number
            // counts: copies ending with periods 41 and 42 give 42. A missing or unreadable copy
            // adds nothing.
            last = std::max(last, period);
        }
    }
    return last;
}

}  // namespace

// Static, so the marks are shared by all search objects rather than kept per object.
zorvo::search::ReEditMarks ZVCSearchDB::reEditMarks;

// --- the files ---

bool ZVCSearchDB::LoadSavedStats(void* block, int size) {
    const Str path = SavedStatsPath();
    if (path.IsEmpty() || block == nullptr || size <= 0) {
        return false;
    }
    EngineFile* file = OpenEngineFile(path, kEngineFileRead, false, false);
    // The file must have exactly the asked size, so a state of another length is refused here,
    // before any decoding.
    const bool whole = file != nullptr && GetEngineFileSize(file) == size &&
                       ReadEngineFile(file, block, size, 0) == size;
    CloseEngineFile(file);
    if (!whole) {
        // A failed read may have filled part of the block, so it is cleared and the caller never
        // sees half a state. The early return above leaves the block as it was.
        std::memset(block, 0, size_t(size));
    }
    return whole;
}

// Replaces the whole state file. The size written has to be the one LoadSavedStats later asks for,
// or the next start refuses the file.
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

// Adds a record to both copies of the record file and evens them out, the longer copy replacing
// the shorter. A negative result is a failure, the only thing ClosePeriod tests; 1 means both
// copies were created, 4 that the data folder's copy was written from the user folder's, 5 the
// reverse, and 6 that only the data folder's copy could be created.
int16_t ZVCSearchDB::AppendStatsRecord(const void* record, int size) {
    ZVUtility* utility = GetUtility();
    if (utility == nullptr) {
        return -1;
    }
    const bool valid = record != nullptr && size > 0;
    const auto* bytes = static_cast<const uint8_t*>(record);
    const Str name = utility->GetStatsRecordFileName();
    const Str pathA = GetDataDirPrefix() + name;
    const Str pathB = GetUserDirectory() + name;
    // Each copy is written whole, so that a cut write leaves the copy as it was.
    std::vector<uint8_t> a;
    std::vector<uint8_t> b;
    auto append = [&](const Str& path, std::vector<uint8_t>& content) {
        if (!valid) {
            return false;
        }
        // A copy cut inside a record would put every later record out of step: the cut tail
        // goes. A record of the period the copy ends with is already there (a stop between the
        // append and the state's save closes that period again).
        content.resize(content.size() - content.size() % kRecordSize);
        uint32_t lastPeriod = 0;
        // The size is compared first, so the period number is only looked for in a full record.
        // Only the last record is compared; an equal number further back does not stop the append.
        const bool again = size_t(size) == kRecordSize && LastRecordPeriod(content, lastPeriod) &&
                           lastPeriod == zorvo::ReadU32(bytes);
        if (!again) {
            content.insert(content.end(), bytes, bytes + size);
        }
        return WriteWhole(path, content);
    };
    const bool hasA = EngineFileExists(pathA);
    const bool hasB = EngineFileExists(pathB);
    int16_t result = 0;
    if (hasA) {
        // Kept apart from the append's result, because the comparisons below may use this copy's
        // content only if it was read. A copy that could not be read is not overwritten from the
        // other one here.
        const bool readA = ReadWhole(pathA, a);
        result = readA && append(pathA, a) ? 2 : -1;
        size_t sizeB = 0;
        bool copied = false;
        if (hasB) {
            if (ReadWhole(pathB, b) && append(pathB, b)) {
                result = 0;
            } else {
                result = -1;
            }
            sizeB = b.size();
            // Both buffers already hold the new record, so the lengths compare like with like.
            // With 3 records in the first copy and 5 in the second, the appends make 4 and 6, and
            // the first is rewritten with all 6.
            if (readA && a.size() < sizeB) {
                result = WriteWhole(pathA, b) ? 4 : -1;
                copied = true;
            }
        }
        if (!copied && readA) {
            // The opposite case, which also covers a missing second copy: its length then stays 0,
            // and the first copy's content creates it.
            if (a.size() > sizeB) {
                result = WriteWhole(pathB, a) ? 5 : -1;
            } else if (!a.empty() && sizeB != 0 && result >= 0) {
                result = 0;
            }
        }
    } else if (hasB) {
        if (!ReadWhole(pathB, b)) {
            return -1;
        }
        // The append also leaves the record in the buffer, and it is the buffer, not the file,
        // that the missing copy is written from.
        append(pathB, b);
        result = WriteWhole(pathA, b) ? 4 : -1;
    } else {
        if (!valid) {
            return -1;
        }
        const std::vector<uint8_t> first(bytes, bytes + size);
        // The first copy decides between success and failure; the second only turns 6 into 1.
        result = WriteWhole(pathA, first) ? 6 : -1;
        if (WriteWhole(pathB, first) && result == 6) {
            result = 1;
        }
    }
    return result;
}

// --- the recorder ---

void ZVCSearchDB::SetTracking(bool on) {
    // The recorder takes a toggle, not a target state, so a call for the state it already has must
    // not raise one, or it would switch tracking the wrong way.
    if ((stats.trackingActive != 0) != on) {
        stats.toggleRequest = 1;
        UpdateStatisticsTracking(nullptr, 0, 0, 0, 0);
    }
}

void ZVCSearchDB::ResetTypingStats() {
    stats.ResetTypingStats();
}

void ZVCSearchDB::ResetAllStats() {
    stats.ResetAllStats();
}

// Hands the chosen word's trace figures to the recorder and then checks the re-edit marks against
// the editor. Without a word or a running analyzer nothing is counted.
void ZVCSearchDB::UpdateTypingStats(ZVWord* word, int32_t selectedIndex, uint8_t reEdit,
                                    uint8_t unchanged) {
    if (word == nullptr || !AnalyzerRunning()) {
        return;
    }
    const ZVCIPAnalyzer* analyzer = links != nullptr ? links->analyzer : nullptr;
    TypingStatistics::Word counted;
    counted.traceStart = word->traceStartTime;
    counted.traceEnd = word->traceEndTime;
    counted.letterCount = word->letterCount;
    counted.lengthUnits = word->lengthUnits;
    counted.correctionFlag = word->correctionFlag;
    // Milliseconds of the day, so the value starts again at midnight; differences have to be taken
    // modulo 2^32.
    const uint32_t now = uint32_t(GetEngineTimeOfDayMs());
    const bool checkCursor = stats.UpdateTypingStats(
        counted, selectedIndex, reEdit != 0, unchanged != 0, now,
        analyzer != nullptr ? analyzer->GetKeyReportTime() : 0, reEditMarks);
    // The editor is asked only when the recorder wants it and a nonzero cursor is marked. A cursor
    // found elsewhere makes the marks stale, and so does the -1 of a missing editor unless -1 was
    // marked. Without a cursor query the marks stay.
    if (checkCursor && reEditMarks.cursor != 0) {
        ZVCursorQuery* cursor = GetCursorQuery();
        if (cursor != nullptr && cursor->QueryCursor() != reEditMarks.cursor) {
            reEditMarks.Clear();
        }
    }
}

// Closes the running period: the settings in force are gathered, the recorder makes its record
// from them, the record goes to the record files, and the state is saved last. Keep that order:
// after a stop in between, the period is closed again and AppendStatsRecord recognises its number,
// whereas a state saved first could lose the record.
void ZVCSearchDB::ClosePeriod() {
    TypingStatistics::PeriodContext context;
    if (ZVOS* services = GetOS()) {
        services->GetLocalDateTime(context.date);
    }
    context.speedAccuracy = speedAccuracyValue.load();
    context.secondSpeed = speedAccuracyDefault.load();
    context.traceTolerance = GetTraceTolerance();
    context.wordChoiceComplement = wordChoiceDelayComplement.load();
    const zorvo::search::TypingStatisticsRecord record = stats.ClosePeriod(context);
    uint8_t recordBytes[zorvo::search::kTypingStatisticsRecordSize];
    zorvo::search::EncodeRecord(record, recordBytes);
    // A failed append is only logged; the state is still saved and the period stays closed.
    if (AppendStatsRecord(recordBytes, int(sizeof recordBytes)) < 0) {
        WriteEngineLog(kEngineLogWarning, kLogTag, L"the statistics record of period %u failed\n",
                       record.periodNumber);
    }
    SaveStatsState();
    if (ZVEngineHost* host = GetEngineHost()) {
        host->ResetIdleTicks();
    }
}

void ZVCSearchDB::SaveStatsState() {
    // The tracking flag lives outside the block, so it is copied in before encoding;
    // LoadTypingStatistics restores it from there.
    stats.savedTracking = statsTracking.load();
    uint8_t state[zorvo::search::kTypingStatisticsSize];
    zorvo::search::EncodeState(stats, state);
    // A failed save leaves the last saved state whole; the next close saves again.
    if (!SaveStats(state, int(sizeof state))) {
        WriteEngineLog(kEngineLogWarning, kLogTag, L"the statistics state was not saved\n");
    }
}

void ZVCSearchDB::LoadTypingStatistics() {
    uint8_t bytes[zorvo::search::kTypingStatisticsSize];
    const bool read = LoadSavedStats(bytes, int(sizeof bytes));
    TypingStatistics loaded;
    // Preset to a refusal, so a file that was not read takes the same path as one whose content
    // DecodeState refuses. An empty refusal means the state is accepted.
    zorvo::search::StatsRefusal refusal = {"no state file of its size", 0};
    if (read) {
        refusal = zorvo::search::DecodeState(zorvo::ByteView(bytes, sizeof bytes), loaded);
    }
    // The tracking toggle below may close a period: the parameters' lock first (SearchDB.h).
    ZVMutexLocker parametersHold(parametersLock);
    ZVMutexLocker hold(statsLock);
    if (!refusal) {
        stats = loaded;
        statsTracking.store(stats.savedTracking);
        const uint32_t now = uint32_t(GetEngineTimeOfDayMs());
        // The period goes on from now for the time it had run (modulo 2^32, across midnight).
        stats.periodStart =
            stats.periodEnd != 0 ? now - (stats.periodEnd - stats.periodStart) : now;
        stats.lastEventTime = now;
        return;
    }
    const Str path = SavedStatsPath();
    // A missing file is the ordinary first start and passes without a log line. Only a file that
    // is there but was refused is reported and moved aside.
    if (read || (!path.IsEmpty() && EngineFileExists(path))) {
        // Started fresh; the refused file is kept, as the next save replaces it.
        if (!read) {
            refusal = {"not the size of a state", 0};
        }
        WriteEngineLog(kEngineLogWarning, kLogTag, L"statistics state refused: %S at %u\n",
                       refusal.what, refusal.offset);
        Str aside;
        if (zorvo::MoveFileAsideStamped(path, kAsideMark, &aside)) {
            WriteEngineLog(kEngineLogWarning, kLogTag, L"%s kept as %s\n",
                           static_cast<const wchar_t*>(path), static_cast<const wchar_t*>(aside));
        } else {
            WriteEngineLog(kEngineLogError, kLogTag, L"%s cannot be moved aside\n",
                           static_cast<const wchar_t*>(path));
        }
    }
    stats = TypingStatistics();
    // The reset comes first, and the format word, the magic and the period number are set after
    // it, so that it cannot overwrite them.
    stats.ResetTypingStats();
    stats.formatWordA = zorvo::search::kFreshFormatWordA;
    stats.magic = zorvo::search::kStatsMagic;
    // The kept record file goes on: its periods are not numbered again.
    stats.periodNumber = LastRecordedPeriod();
    SettingsStore* store = GetSettingsStore();
    // Without a saved state the user's setting decides whether tracking runs; without a settings
    // store it is off.
    statsTracking.store(store != nullptr && store->Get(kSettingTrackInputSpeed) != 0 ? 1 : 0);
    SetTracking(statsTracking.load() != 0);
}

// --- the command words ---

void ZVCSearchDB::HandleStatsCommand(ZVWord* best) {
    if (best == nullptr) {
        return;
    }
    if (best->Compare(kStatisticsCommand) == 0) {
        uint8_t enabled = 0;
        uint8_t active = 0;
        {
            // The lock covers only this snapshot and is released before RequestStats, which on the
            // UI thread runs the request at once and takes parametersLock before statsLock.
            // Holding statsLock across that call would reverse the lock order.
            ZVMutexLocker hold(statsLock);
            enabled = stats.trackingEnabled;
            active = stats.trackingActive;
        }
        // The text announces what the toggle is about to do, so it is chosen from the flags before
        // the request changes them: not enabled gives started, enabled and active gives pause,
        // enabled but inactive gives restarted.
        best->text = Str(enabled == 0 ? kStartedText : active != 0 ? kPausedText : kRestartedText);
        RequestStats(kStatsToggle);
    } else if (best->Compare(kResetCommand) == 0) {
        best->text = Str(kResetText);
        RequestStats(kStatsReset);
    }
}

bool ZVCSearchDB::IsTrackingRunning() const {
    // Both flags are read under one hold, so they describe the same moment.
    ZVMutexLocker hold(statsLock);
    return stats.trackingEnabled != 0 && stats.trackingActive != 0;
}

void ZVCSearchDB::RequestStats(int request) {
    ZVEngineHost* host = GetEngineHost();
    if (host == nullptr) {
        return;
    }
    // On the UI thread the request has run when this returns; from another thread it is only
    // queued. Callers must not hold statsLock, because of the inline case. Without a host the
    // request is dropped.
    if (host->IsUiThread()) {
        RunStatsRequest(request);
    } else {
        host->PostToUiThread(ZVEngineHost::kUiWorkStatsRequest, request, 0);
    }
}

void ZVCSearchDB::RunStatsRequest(int request) {
    // The toggle may close a period, which reads the parameters: their lock first (SearchDB.h).
    ZVMutexLocker parametersHold(parametersLock);
    ZVMutexLocker hold(statsLock);
    if (request == kStatsToggle) {
        stats.toggleRequest = 1;
        UpdateStatisticsTracking(nullptr, 0, 0, 0, 0);
    } else if (request == kStatsReset) {
        ResetAllStats();
        // The reset changes the block alone, so the flag and the setting are brought into line
        // with it afterwards.
        MirrorTracking();
    }
}

void ZVCSearchDB::MirrorTracking() {
    // Copies the block's state to the flag that SaveStatsState stores and to the setting that a
    // start without a usable state file reads. The block is read here without locking, so the
    // caller holds statsLock.
    statsTracking.store(stats.trackingActive);
    SettingsStore::Editor editor(GetSettingsStore());
    editor.Set(kSettingTrackInputSpeed, stats.trackingActive);
}

// Gives every candidate the same start, end and length of the trace, because any of them may
// become the chosen word from which UpdateTypingStats reads these fields.
void ZVCSearchDB::StampStatsFields(WordArray& candidates) const {
    const int16_t points = GetPointCount();
    // Without points there is no first or last one to read, and the words keep what they had. A
    // single point gives equal start and end times.
    if (points <= 0) {
        return;
    }
    const uint32_t start = CopyPoint(0).time;
    const uint32_t end = CopyPoint(points - 1).time;
    const uint16_t length = ScaledDistance(0, points - 1);
    for (int i = 0; i < candidates.GetCount(); ++i) {
        if (ZVWord* word = candidates[i]) {
            word->traceStartTime = start;
            word->traceEndTime = end;
            word->lengthUnits = length;
            word->correctionFlag = 1;
        }
    }
}
