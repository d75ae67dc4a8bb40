// The typing-statistics recorder on its own: the running samples and histograms, the gaps and
// their threshold, the review allowance, the re-edit characters, the period close with its
// levels and record, and the two file layouts.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/ByteView.h"
#include "search/TypingStatistics.h"
#include "search/TypingStatisticsFormat.h"

namespace zorvo::test {
namespace {

using search::LengthStats;
using search::ReEditMarks;
using search::TypingStatistics;
using search::TypingStatisticsRecord;

// A recorder as a full reset leaves it, past its first word (last event at 10000).
TypingStatistics Running() {
    // Tests build on the last event at 10000: a trace that starts at 15000 comes after a gap of
    // 5000.
    TypingStatistics s;
    s.magic = search::kStatsMagic;
    s.ResetAllStats();
    s.restartPending = 0;
    s.lastEventTime = 10000;
    return s;
}

// The default length of 300 units falls into histogram bucket 7, and the four letters count as
// five characters when the word is new text. The flag is set to 1 for every word built here.
TypingStatistics::Word Traced(uint32_t start, uint32_t end, int letters = 4, uint16_t units = 300) {
    TypingStatistics::Word w;
    w.traceStart = start;
    w.traceEnd = end;
    w.letterCount = letters;
    w.lengthUnits = units;
    w.correctionFlag = 1;
    return w;
}

TEST(TypingStatisticsTest, LengthsFallIntoTheirHistogramBuckets) {
    // The values stand on either side of bucket edges: 449 is the last of bucket 9 and 450 the
    // first of bucket 10. Buckets 10 to 24 share the 300 values from 450 to 749, so they average
    // 20 units each. From 999 on everything lands in bucket 30, however long.
    const struct {
        uint32_t value;
        int bucket;
    } rows[] = {{0, 0},    {1, 0},    {2, 1},    {449, 9},  {450, 10},
                {749, 24}, {750, 25}, {998, 29}, {999, 30}, {60000, 30}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(TypingStatistics::HistogramBucket(row.value), row.bucket);
        // A fresh histogram for each row, so that the bucket and the total must both be exactly 1.
        uint32_t histogram[search::kHistogramCounters] = {};
        TypingStatistics::AddToLengthHistogram(histogram, row.value, false);
        EXPECT_EQ(histogram[row.bucket], 1u);
        EXPECT_EQ(histogram[search::kHistogramTotal], 1u);
    }
}

TEST(TypingStatisticsTest, RemovingFromAnEmptyBucketChangesNothing) {
    uint32_t histogram[search::kHistogramCounters] = {};
    TypingStatistics::AddToLengthHistogram(histogram, 100, false);  // bucket 3
    // The total must stay at 1 as well: if it dropped while the empty bucket stayed at 0, it would
    // no longer equal the sum of the buckets.
    TypingStatistics::AddToLengthHistogram(histogram, 500, true);   // bucket 12, empty
    EXPECT_EQ(histogram[12], 0u);
    EXPECT_EQ(histogram[3], 1u);
    EXPECT_EQ(histogram[search::kHistogramTotal], 1u);
    TypingStatistics::AddToLengthHistogram(histogram, 100, true);
    EXPECT_EQ(histogram[3], 0u);
    EXPECT_EQ(histogram[search::kHistogramTotal], 0u);
}

TEST(TypingStatisticsTest, LengthStatsLoseSamplesDownToNoneAndStayANumber) {
    LengthStats s;
    LengthStats::Clear(s);
    for (double x : {10.0, 20.0, 30.0}) {
        LengthStats::Update(s, false, x);
    }
    EXPECT_DOUBLE_EQ(s.mean, 20.0);
    // The sample deviation, divided by n - 1: the squares 100 + 0 + 100 over 2 give 100, whose
    // root is 10. Dividing by n would give about 8.16.
    EXPECT_DOUBLE_EQ(LengthStats::GetStdDev(s), 10.0);
    // Removal has to repair the extremes as well as the mean: without 30, the mean of 10 and 20 is
    // 15 and the maximum falls back to 20.
    LengthStats::Update(s, true, 30.0);  // the maximum: the runner-up takes over
    EXPECT_DOUBLE_EQ(s.count, 2.0);
    EXPECT_DOUBLE_EQ(s.mean, 15.0);
    EXPECT_DOUBLE_EQ(s.maximum, 20.0);
    LengthStats::Update(s, true, 10.0);  // the minimum
    EXPECT_DOUBLE_EQ(s.minimum, 20.0);
    EXPECT_DOUBLE_EQ(s.mean, 20.0);
    LengthStats::Update(s, true, 20.0);  // the last sample
    EXPECT_DOUBLE_EQ(s.count, 0.0);
    EXPECT_DOUBLE_EQ(s.mean, 0.0);
    // With no samples the minimum rests at 10000, and the 40 added below then takes its place.
    EXPECT_DOUBLE_EQ(s.minimum, 10000.0);
    // The count must not go below zero here, or the next sample would be averaged over a wrong
    // count.
    LengthStats::Update(s, true, 20.0);  // none left: nothing happens
    EXPECT_DOUBLE_EQ(s.count, 0.0);
    LengthStats::Update(s, false, 40.0);
    // A mean worked out by dividing by a count of zero would be NaN and would spoil every later
    // update, so the first sample after emptying is checked for it.
    EXPECT_FALSE(std::isnan(s.mean));
    EXPECT_DOUBLE_EQ(s.mean, 40.0);
    EXPECT_DOUBLE_EQ(s.minimum, 40.0);
}

TEST(TypingStatisticsTest, TheLongGapThresholdFollowsTheMeanFromTheTwentyFifthNormalGap) {
    TypingStatistics s = Running();
    ReEditMarks marks;
    uint32_t t = 10000;
    for (int i = 1; i <= 26; ++i) {
        SCOPED_TRACE(i);
        // 800 ms gaps, 200 ms traces.
        s.UpdateTypingStats(Traced(t + 800, t + 1000), 0, false, false, t + 1000, 0, marks);
        // The next gap is measured from the end of this trace, so t moves along with the
        // recorder's last event and every gap stays 800.
        t += 1000;
        EXPECT_EQ(s.normalGapCount, uint32_t(i));
        EXPECT_EQ(s.meanGap, 800u);
        // Up to the 24th gap the threshold keeps its starting 2000; from the 25th it is twice the
        // mean, 2 * 800 = 1600.
        EXPECT_EQ(s.longGapThreshold, i < 25 ? 2000u : 1600u);
    }
    // Each word adds its gap and its trace, 800 + 200. Its characters are the four letters and one
    // more.
    EXPECT_EQ(s.typingTime, 26u * 1000u);
    EXPECT_EQ(s.textWords, 26u);
    EXPECT_EQ(s.characters, 26u * 5u);
    EXPECT_EQ(s.longGapCount, 0u);
}

TEST(TypingStatisticsTest, ALongGapIsCappedAtTheMeanOrTheThreshold) {
    const struct {
        const char* name;
        uint32_t meanGap;
        uint32_t gap;
        // 10500 lies between the last event at 10000 and the start of the trace. Such a report
        // makes the gap a long one even below the threshold of 2000, as with the gap of 1500.
        uint32_t keyReport;  // 0: none
        uint32_t counted;
    } rows[] = {
        {"no mean yet: the threshold", 0, 5000, 0, 2000},
        {"the mean", 700, 5000, 0, 700},
        {"a key pause in a short gap", 0, 1500, 10500, 1500},
        {"a key pause beyond the threshold", 0, 3000, 10500, 2000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TypingStatistics s = Running();
        s.meanGap = row.meanGap;
        ReEditMarks marks;
        const uint32_t start = 10000 + row.gap;
        s.UpdateTypingStats(Traced(start, start + 400), 0, false, false, start + 400, row.keyReport,
                            marks);
        EXPECT_EQ(s.longGapCount, 1u);
        // The sum takes the whole gap, while the times split it: with a mean of 700, a gap of 5000
        // gives 700 to typing and 4300 to idle time. The gap is not counted as a normal one.
        EXPECT_EQ(s.longGapSum, row.gap);
        EXPECT_EQ(s.normalGapCount, 0u);
        EXPECT_EQ(s.idleTime, row.gap - row.counted);
        EXPECT_EQ(s.typingTime, row.counted + 400);
    }
}

TEST(TypingStatisticsTest, TheReviewAllowanceIs15000ThenHalfASecondPerWord) {
    const struct {
        const char* name;
        uint16_t wordsSince;
        uint32_t reviewGap;
        uint32_t review;
    } rows[] = {
        {"after a reset", 0, 20000, 15000},
        {"four words since", 4, 3000, 2000},
        {"within the allowance", 4, 1500, 1500},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TypingStatistics s = Running();
        // Zero words since the last allowance grants 15000; otherwise each word grants 500, so
        // four grant 2000. Of a review gap of 3000 that leaves 1000 idle, and a gap of 1500 is
        // review time throughout.
        s.wordsSinceAllowance = row.wordsSince;
        ReEditMarks marks;
        marks.startTime = 10000 + row.reviewGap;
        marks.cursor = 7;
        marks.replacedLength = 2;
        const uint32_t start = marks.startTime + 600;
        s.UpdateTypingStats(Traced(start, start + 300, 5), 0, false, false, start + 300, 0, marks);
        EXPECT_EQ(s.reviewTime, row.review);
        EXPECT_EQ(s.idleTime, row.reviewGap - row.review);
        EXPECT_EQ(s.correctionCount, 1u);
        EXPECT_EQ(s.wordsSinceAllowance, 0);
        // Inside the re-edit: correction time, and the text grew by 5 - 2 letters.
        EXPECT_EQ(s.correctionTime, 900u);
        EXPECT_EQ(s.typingTime, 0u);
        EXPECT_EQ(s.characters, 3u);
        EXPECT_EQ(s.textWords, 0u);
        // The marks are used up by the call, so that the next word is not taken for part of the
        // same re-edit.
        EXPECT_EQ(marks.startTime, 0u);
        EXPECT_EQ(marks.cursor, 0);
    }
}

TEST(TypingStatisticsTest, ACorrectionMovesTheWordToTheCorrectedLengths) {
    TypingStatistics s = Running();
    ReEditMarks marks;
    s.UpdateTypingStats(Traced(10500, 11000, 4, 300), 0, false, false, 11000, 0, marks);
    EXPECT_EQ(s.firstChoiceHistogram[search::kHistogramTotal], 1u);
    marks.startTime = 12000;
    // The same word comes back with the same 300 units, so its sample can be taken out of the
    // first-choice bucket it went into and added to the corrected one.
    s.UpdateTypingStats(Traced(10500, 11000, 4, 300), 1, true, false, 13000, 0, marks);
    EXPECT_EQ(s.correctedLater, 1u);
    EXPECT_EQ(s.firstChoiceHistogram[search::kHistogramTotal], 0u);
    EXPECT_EQ(s.correctedHistogram[7], 1u);
    EXPECT_DOUBLE_EQ(s.firstChoiceLengths.count, 0.0);
    EXPECT_DOUBLE_EQ(s.correctedLengths.mean, 300.0);
    // Counted from the mark at 12000 to the call's time of 13000; the old trace times add nothing.
    // The last event moves to 13000 too, not back to the trace's end at 11000.
    EXPECT_EQ(s.correctionTime, 1000u);
    EXPECT_EQ(s.lastEventTime, 13000u);
    EXPECT_EQ(marks.startTime, 0u);
}

TEST(TypingStatisticsTest, TheLevelRisesAfterItsPeriods) {
    TypingStatistics s = Running();
    std::vector<uint32_t> rises;
    for (int i = 0; i < 200; ++i) {
        const int16_t before = s.periodLevel;
        s.ClosePeriod({});
        if (s.periodLevel != before) {
            rises.push_back(s.periodNumber);
        }
    }
    // The levels last 8, 16, 20, 30, 24, 24 and 24 periods. The remaining closes up to 200 leave
    // the level at 7, the highest that a state file may hold.
    EXPECT_EQ(rises, (std::vector<uint32_t>{8, 24, 44, 74, 98, 122, 146}));
    EXPECT_EQ(s.periodLevel, 7);
    EXPECT_EQ(TypingStatistics::PeriodLength(s.periodLevel), 1800000u);
}

TEST(TypingStatisticsTest, APeriodCloseFillsItsRecordAndStartsTheCountersAgain) {
    TypingStatistics s = Running();
    // No time has passed and no words were counted, so every rate and percentage has a zero
    // divisor; each must come out as 0, not as NaN or infinity.
    s.periodStart = s.periodEnd = 40000;
    TypingStatisticsRecord empty = s.ClosePeriod({});
    EXPECT_EQ(empty.elapsed, 0u);  // equal period times
    EXPECT_EQ(empty.endMarker, search::kRecordEndMarker);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(empty.wordsPerMinute[i], 0.0f);
        EXPECT_EQ(empty.characterRateTotal[i], 0.0f);
    }
    EXPECT_EQ(empty.firstChoicePercent, 0.0f);
    EXPECT_EQ(empty.cleanPercentTotal, 0.0f);
    EXPECT_EQ(empty.meanLongGapSeconds, 0.0f);

    s.periodStart = 100000;
    s.periodEnd = 130000;
    s.typingTime = 15000;
    s.unchangedTime = 5000;
    s.textWords = 25;
    s.characters = 125;
    s.countedWords = 25;
    s.alternatives = 5;
    s.correctedLater = 5;
    TypingStatistics::PeriodContext context;
    context.date.month = 12;
    context.speedAccuracy = 333;
    const TypingStatisticsRecord r = s.ClosePeriod(context);
    EXPECT_EQ(r.periodNumber, 2u);
    EXPECT_EQ(r.elapsed, 30000u);
    EXPECT_DOUBLE_EQ(r.elapsedTotal, 30000.0);
    EXPECT_EQ(r.month, 12);
    EXPECT_EQ(r.speedAccuracy, 333);
    // 25 words in 15000 ms of typing make 100 a minute. The second rate also counts the 5000 of
    // unchanged time: 25 words in 20000 ms make 75. The character rate takes five characters as a
    // word, so 125 give 100 again.
    EXPECT_FLOAT_EQ(r.wordsPerMinute[0], 100.0f);
    EXPECT_FLOAT_EQ(r.wordsPerMinute[1], 75.0f);
    EXPECT_FLOAT_EQ(r.characterRate[0], 100.0f);
    EXPECT_EQ(r.accountedTime, 20000u);
    EXPECT_EQ(r.unaccountedTime, 10000u);
    // Of 25 counted words, taking off one group of five leaves 20, or 80 percent; taking off both
    // the alternatives and the later corrections leaves 15, or 60 percent.
    EXPECT_FLOAT_EQ(r.firstChoicePercent, 80.0f);
    EXPECT_FLOAT_EQ(r.cleanPercent, 60.0f);
    EXPECT_EQ(r.textWordsTotal, 25u);
    // The period's counters are cleared after they are added to the totals, and the next period
    // starts where this one ended, so no time falls between them.
    EXPECT_EQ(s.typingTime, 0u);
    EXPECT_EQ(s.countedWords, 0u);
    EXPECT_EQ(s.typingTimeTotal, 15000u);
    EXPECT_EQ(s.periodStart, 130000u);
}

TEST(TypingStatisticsTest, TheFilesHaveTheirSizesAndMarks) {
    TypingStatistics s = Running();
    std::vector<uint8_t> state(search::kTypingStatisticsSize);
    search::EncodeState(s, state.data());
    EXPECT_EQ(state.size(), 728u);
    EXPECT_EQ(ReadU32(state.data()), 0x1234567Cu);
    EXPECT_EQ(ReadU32(state.data() + 0x2C0), 2000u);  // the long-gap threshold

    std::vector<uint8_t> record(search::kTypingStatisticsRecordSize);
    search::EncodeRecord(s.ClosePeriod({}), record.data());
    EXPECT_EQ(record.size(), 624u);
    // The marker fills the last four bytes, 620 to 623, so a record cut to 623 bytes has lost part
    // of it and is refused.
    EXPECT_EQ(ReadU32(record.data() + 620), 0xFEDCBA01u);
    EXPECT_EQ(ReadU32(record.data()), 1u);
    TypingStatisticsRecord back;
    ASSERT_TRUE(search::DecodeRecord(ByteView(record.data(), record.size()), back));
    EXPECT_EQ(back.endMarker, search::kRecordEndMarker);
    EXPECT_FALSE(search::DecodeRecord(ByteView(record.data(), 623), back));
}

TEST(TypingStatisticsTest, AStateFileIsTakenOnlyWhenItsChecksPass) {
    TypingStatistics s = Running();
    // The highest level that is accepted, so that the row with 8 tests the first value beyond it.
    s.periodLevel = 7;
    std::vector<uint8_t> good(search::kTypingStatisticsSize);
    search::EncodeState(s, good.data());
    const struct {
        const char* name;
        size_t offset;  // the byte changed, or the size cut to
        // -2 leaves the file as it was written. The level is stored low byte first at 0x24, so
        // 0x80 in the byte at 0x25 sets its sign bit.
        int value;      // -1: cut
        bool taken;
    } rows[] = {
        {"as written", 0, -2, true},          {"short", 727, -1, false},
        {"wrong magic", 0, 0x7D, false},      {"level 8", 0x24, 8, false},
        {"level 9", 0x24, 9, false},          {"a negative level", 0x25, 0x80, false},
        {"a flag of 2", 0xFA, 2, false},      {"the saved tracking of 0xFF", 0xFB, 0xFF, false},
        {"a spare byte set", 0x2D5, 1, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> file = good;
        if (row.value == -1) {
            file.resize(row.offset);
        } else if (row.value >= 0) {
            file[row.offset] = uint8_t(row.value);
        }
        TypingStatistics loaded;
        // A value the file does not hold: a refused file must leave the 99 in place, while an
        // accepted one replaces it with the 0 that was saved.
        loaded.countedWords = 99;
        const search::StatsRefusal refusal =
            search::DecodeState(ByteView(file.data(), file.size()), loaded);
        EXPECT_EQ(!refusal, row.taken) << (refusal.what != nullptr ? refusal.what : "");
        EXPECT_EQ(loaded.countedWords, row.taken ? 0u : 99u);
    }
}

}  // namespace
}  // namespace zorvo::test
