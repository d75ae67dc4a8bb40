/*
 * Maps the recorder's state and its period record to fixed byte positions, so the files do not
 * depend on how the compiler lays out the structs. The two visitor templates hold the layout, and
 * the encode and decode functions only pass them a visitor that writes or reads one field at a
 * time. The templates deduce a const or a mutable struct, which lets one list serve both
 * directions. A member added to a struct but not to its list is silently left out of the file, and
 * a moved offset makes existing files read wrongly.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/ByteView.h"
#include "search/TypingStatistics.h"

// The two typing-statistics files, little-endian, every field at its fixed offset (the note
// TypingStatisticsFormat.md says more). One field list per file serves the writer, the reader
// and the lab's dump: Visit*Fields calls visit (offset, name, index, field) for every field in
// file order, index -1 for a single value and 0.. for the elements of an array.
namespace zorvo::search {

// DecodeState refuses a file whose first four bytes are not this value. EncodeState writes the
// state's own magic member, which is 0 in a default-constructed state, so the member must be set
// before saving for the file to be taken back.
constexpr uint32_t kStatsMagic = 0x1234567Cu;
// 728 is 0x2D8: the last field, flushMode, ends at 0x2D2 and six zero bytes follow. A field placed
// beyond this size would be written past the end of a buffer of this length.
constexpr size_t kTypingStatisticsSize = 728;
// EncodeRecord copies the record's endMarker member and does not put this value in by itself; a
// default record carries 0.
constexpr uint32_t kRecordEndMarker = 0xFEDCBA01u;
// 624 is 0x270, exactly the end of the four-byte marker at 0x26C, so records appended one after
// another start at multiples of 624.
constexpr size_t kTypingStatisticsRecordSize = 624;

// Why a state file is not taken, and where; what is null for a sound file.
struct StatsRefusal {
    const char* what = nullptr;
    // Usually the byte position of the bad field, for example 0x24 for the period level. When the
    // size is wrong it holds the size of the file instead, and for a wrong magic it is 0.
    uint32_t offset = 0;
    explicit operator bool() const { return what != nullptr; }
};

namespace detail {

// Works on any struct with these five double members, const or not. The index numbers the values
// within the block, and the block takes 0x28 bytes.
template <class S, class V>
void VisitRunning(size_t at, const char* name, S& s, V& visit) {
    visit(at + 0x00, name, 0, s.count);
    visit(at + 0x08, name, 1, s.mean);
    visit(at + 0x10, name, 2, s.minimum);
    visit(at + 0x18, name, 3, s.maximum);
    visit(at + 0x20, name, 4, s.m2);
}

// The first five values share their names and order with the plain running sample, so that part is
// reused and the numbering goes on at 5. The whole block takes 0x38 bytes, which is why the
// state's two length blocks lie at 0x100 and 0x138.
template <class S, class V>
void VisitLength(size_t at, const char* name, S& s, V& visit) {
    VisitRunning(at, name, s, visit);
    visit(at + 0x28, name, 5, s.secondSmallest);
    visit(at + 0x30, name, 6, s.secondLargest);
}

// The element count comes from the member's declaration, so enlarging an array there makes it run
// over the next field with no compile error. The four learning counters of the state, for example,
// go from 0x0E8 to 0x0F4 in steps of 4 and end where trackingActive begins at 0x0F8.
template <class T, size_t N, class V>
void VisitArray(size_t at, const char* name, T (&values)[N], V& visit) {
    for (size_t i = 0; i < N; ++i) {
        visit(at + i * sizeof(T), name, int(i), values[i]);
    }
}

}  // namespace detail

// The state, "Zorvo_Saved_Data.bin". Bytes between the fields are zero.
template <class S, class V>
void VisitStateFields(S& s, V&& visit) {
    // The magic must stay at offset 0, where DecodeState looks for it before it walks the list.
    visit(0x000, "magic", -1, s.magic);
    visit(0x004, "restartPending", -1, s.restartPending);
    visit(0x008, "periodStart", -1, s.periodStart);
    visit(0x00C, "periodEnd", -1, s.periodEnd);
    visit(0x010, "pauseWordTime", -1, s.pauseWordTime);
    visit(0x014, "pauseTime", -1, s.pauseTime);
    visit(0x018, "pausedWords", -1, s.pausedWords);
    visit(0x01C, "pausedWordsTotal", -1, s.pausedWordsTotal);
    visit(0x020, "periodNumber", -1, s.periodNumber);
    // DecodeState reads the level straight from the bytes through its own constant for this
    // offset, so the two must change together.
    visit(0x024, "periodLevel", -1, s.periodLevel);
    visit(0x028, "unchangedCount", -1, s.unchangedCount);
    visit(0x02C, "unchangedCountTotal", -1, s.unchangedCountTotal);
    visit(0x030, "unchangedTime", -1, s.unchangedTime);
    visit(0x034, "unchangedTimeTotal", -1, s.unchangedTimeTotal);
    visit(0x040, "wordsSinceAllowance", -1, s.wordsSinceAllowance);
    visit(0x044, "reviewAllowance", -1, s.reviewAllowance);
    visit(0x048, "correctionCount", -1, s.correctionCount);
    visit(0x04C, "reviewTime", -1, s.reviewTime);
    visit(0x050, "reviewTimeTotal", -1, s.reviewTimeTotal);
    visit(0x054, "correctionTime", -1, s.correctionTime);
    visit(0x058, "correctionTimeTotal", -1, s.correctionTimeTotal);
    visit(0x060, "elapsedTotal", -1, s.elapsedTotal);
    visit(0x068, "traceTime", -1, s.traceTime);
    // The 24 bytes from 0x06C up to here belong to no field; they are written as zero and ignored
    // on reading.
    visit(0x084, "searchTimeSum", -1, s.searchTimeSum);
    visit(0x090, "searchCount", -1, s.searchCount);
    visit(0x098, "searchTimeSum2", -1, s.searchTimeSum2);
    visit(0x0A8, "typingTime", -1, s.typingTime);
    visit(0x0AC, "typingTimeTotal", -1, s.typingTimeTotal);
    visit(0x0B0, "spareAccumulator", -1, s.spareAccumulator);
    visit(0x0B4, "spareAccumulatorTotal", -1, s.spareAccumulatorTotal);
    visit(0x0B8, "idleTime", -1, s.idleTime);
    visit(0x0C0, "idleTimeTotal", -1, s.idleTimeTotal);
    visit(0x0C8, "lastEventTime", -1, s.lastEventTime);
    visit(0x0CC, "countedWords", -1, s.countedWords);
    visit(0x0D0, "countedWordsTotal", -1, s.countedWordsTotal);
    visit(0x0D4, "textWords", -1, s.textWords);
    visit(0x0DC, "characters", -1, s.characters);
    visit(0x0E0, "textWordsTotal", -1, s.textWordsTotal);
    visit(0x0E4, "charactersTotal", -1, s.charactersTotal);
    detail::VisitArray(0x0E8, "learningCounters", s.learningCounters, visit);
    // One-byte members are treated as flags when a file is taken, so a byte field that can hold
    // more than 1 would get its own saved file refused.
    visit(0x0F8, "trackingActive", -1, s.trackingActive);
    visit(0x0F9, "trackingEnabled", -1, s.trackingEnabled);
    visit(0x0FA, "toggleRequest", -1, s.toggleRequest);
    visit(0x0FB, "savedTracking", -1, s.savedTracking);
    detail::VisitLength(0x100, "firstChoiceLengths", s.firstChoiceLengths, visit);
    detail::VisitLength(0x138, "correctedLengths", s.correctedLengths, visit);
    detail::VisitArray(0x170, "firstChoiceHistogram", s.firstChoiceHistogram, visit);
    detail::VisitArray(0x1F0, "correctedHistogram", s.correctedHistogram, visit);
    visit(0x270, "correctedLater", -1, s.correctedLater);
    visit(0x274, "alternatives", -1, s.alternatives);
    visit(0x278, "deepPicks", -1, s.deepPicks);
    visit(0x27C, "correctedLaterTotal", -1, s.correctedLaterTotal);
    visit(0x280, "alternativesTotal", -1, s.alternativesTotal);
    visit(0x284, "deepPicksTotal", -1, s.deepPicksTotal);
    visit(0x288, "normalGapSum", -1, s.normalGapSum);
    visit(0x28C, "normalGapCount", -1, s.normalGapCount);
    visit(0x290, "longGapSum", -1, s.longGapSum);
    visit(0x294, "longGapCount", -1, s.longGapCount);
    detail::VisitRunning(0x298, "normalGaps", s.normalGaps, visit);
    visit(0x2C0, "longGapThreshold", -1, s.longGapThreshold);
    visit(0x2C4, "meanGap", -1, s.meanGap);
    visit(0x2C8, "searchSecondsPerSearch", -1, s.searchSecondsPerSearch);
    visit(0x2CC, "formatWordA", -1, s.formatWordA);
    visit(0x2CE, "formatWordB", -1, s.formatWordB);
    visit(0x2D0, "flushMode", -1, s.flushMode);
}

// One period record of "Zorvo_Trial_Data.bin". Bytes between the fields are zero.
template <class R, class V>
void VisitRecordFields(R& r, V&& visit) {
    // Four bytes stay unused after this field, which puts the double that follows on a multiple of
    // 8. The other doubles of the record are aligned the same way, with gaps at 0x104 and 0x14C.
    visit(0x000, "periodNumber", -1, r.periodNumber);
    visit(0x008, "elapsedTotal", -1, r.elapsedTotal);
    visit(0x010, "elapsed", -1, r.elapsed);
    visit(0x014, "month", -1, r.month);
    visit(0x016, "day", -1, r.day);
    visit(0x018, "year", -1, r.year);
    visit(0x01A, "hour", -1, r.hour);
    visit(0x01C, "minute", -1, r.minute);
    visit(0x01E, "second", -1, r.second);
    visit(0x020, "milliseconds", -1, r.milliseconds);
    visit(0x024, "speedAccuracy", -1, r.speedAccuracy);
    visit(0x028, "secondSpeed", -1, r.secondSpeed);
    visit(0x02C, "characters", -1, r.characters);
    visit(0x030, "textWords", -1, r.textWords);
    visit(0x034, "typingTime", -1, r.typingTime);
    visit(0x038, "unchangedTime", -1, r.unchangedTime);
    visit(0x03C, "correctionTime", -1, r.correctionTime);
    visit(0x040, "reviewTime", -1, r.reviewTime);
    visit(0x044, "idleTime", -1, r.idleTime);
    detail::VisitArray(0x048, "wordsPerMinute", r.wordsPerMinute, visit);
    detail::VisitArray(0x058, "characterRate", r.characterRate, visit);
    visit(0x068, "accountedTime", -1, r.accountedTime);
    visit(0x06C, "unaccountedTime", -1, r.unaccountedTime);
    visit(0x070, "correctedLater", -1, r.correctedLater);
    visit(0x074, "correctedLaterPercent", -1, r.correctedLaterPercent);
    visit(0x078, "unchangedCount", -1, r.unchangedCount);
    visit(0x07C, "alternatives", -1, r.alternatives);
    visit(0x080, "deepPicks", -1, r.deepPicks);
    visit(0x084, "firstChoicePercent", -1, r.firstChoicePercent);
    visit(0x088, "cleanPercent", -1, r.cleanPercent);
    visit(0x08C, "searchSecondsPerSearch", -1, r.searchSecondsPerSearch);
    visit(0x090, "searchCount", -1, r.searchCount);
    visit(0x094, "charactersTotal", -1, r.charactersTotal);
    visit(0x098, "textWordsTotal", -1, r.textWordsTotal);
    visit(0x09C, "pausedWordsTotal", -1, r.pausedWordsTotal);
    visit(0x0A0, "typingTimeTotal", -1, r.typingTimeTotal);
    visit(0x0A4, "unchangedTimeTotal", -1, r.unchangedTimeTotal);
    visit(0x0A8, "correctionTimeTotal", -1, r.correctionTimeTotal);
    visit(0x0AC, "reviewTimeTotal", -1, r.reviewTimeTotal);
    visit(0x0B0, "idleTimeTotal", -1, r.idleTimeTotal);
    detail::VisitArray(0x0B8, "wordsPerMinuteTotal", r.wordsPerMinuteTotal, visit);
    detail::VisitArray(0x0C8, "characterRateTotal", r.characterRateTotal, visit);
    visit(0x0D8, "correctedLaterTotal", -1, r.correctedLaterTotal);
    visit(0x0DC, "correctedLaterPercentTotal", -1, r.correctedLaterPercentTotal);
    visit(0x0E0, "unchangedCountTotal", -1, r.unchangedCountTotal);
    visit(0x0E4, "alternativesTotal", -1, r.alternativesTotal);
    visit(0x0E8, "deepPicksTotal", -1, r.deepPicksTotal);
    visit(0x0EC, "firstChoicePercentTotal", -1, r.firstChoicePercentTotal);
    visit(0x0F0, "cleanPercentTotal", -1, r.cleanPercentTotal);
    visit(0x0F4, "normalGapCount", -1, r.normalGapCount);
    visit(0x0F8, "meanGapSeconds", -1, r.meanGapSeconds);
    visit(0x0FC, "shortestGapSeconds", -1, r.shortestGapSeconds);
    visit(0x100, "longestGapSeconds", -1, r.longestGapSeconds);
    visit(0x108, "gapStdDev", -1, r.gapStdDev);
    visit(0x110, "longGapCount", -1, r.longGapCount);
    visit(0x114, "meanLongGapSeconds", -1, r.meanLongGapSeconds);
    detail::VisitArray(0x118, "learningCounters", r.learningCounters, visit);
    visit(0x128, "traceTolerance", -1, r.traceTolerance);
    visit(0x12C, "wordChoiceComplement", -1, r.wordChoiceComplement);
    visit(0x130, "firstChoiceMean", -1, r.firstChoiceMean);
    visit(0x138, "firstChoiceStdDev", -1, r.firstChoiceStdDev);
    visit(0x140, "firstChoiceMinimum", -1, r.firstChoiceMinimum);
    visit(0x144, "firstChoiceMaximum", -1, r.firstChoiceMaximum);
    visit(0x148, "firstChoiceCount", -1, r.firstChoiceCount);
    visit(0x150, "correctedMean", -1, r.correctedMean);
    visit(0x158, "correctedStdDev", -1, r.correctedStdDev);
    visit(0x160, "correctedMinimum", -1, r.correctedMinimum);
    visit(0x164, "correctedMaximum", -1, r.correctedMaximum);
    visit(0x168, "correctedCount", -1, r.correctedCount);
    // Each histogram fills 32 times 4, or 0x80, bytes, with the total in the last element: here at
    // 0x16C + 31 * 4 = 0x1E8, just before the second histogram at 0x1EC.
    detail::VisitArray(0x16C, "firstChoiceHistogram", r.firstChoiceHistogram, visit);
    detail::VisitArray(0x1EC, "correctedHistogram", r.correctedHistogram, visit);
    visit(0x26C, "endMarker", -1, r.endMarker);
}

// The state as its file's bytes (kTypingStatisticsSize of them).
void EncodeState(const TypingStatistics& state, uint8_t* out);
// Takes a state file: exactly kTypingStatisticsSize bytes, the magic, a level of 0..7 and flag
// bytes of 0 or 1. A refused file leaves the state as it was.
StatsRefusal DecodeState(ByteView file, TypingStatistics& state);
// Every field from kTypingStatisticsSize bytes, unchecked (for a dump of any such file).
void ReadStateFields(const uint8_t* bytes, TypingStatistics& state);
// A record as its bytes (kTypingStatisticsRecordSize of them), and back from a view of at least
// that many bytes (the end marker is not checked: the dump shows it).
void EncodeRecord(const TypingStatisticsRecord& record, uint8_t* out);
// The result reports only whether enough bytes were there, so a caller that needs a complete
// record has to compare endMarker with kRecordEndMarker itself.
bool DecodeRecord(ByteView bytes, TypingStatisticsRecord& record);

}  // namespace zorvo::search
