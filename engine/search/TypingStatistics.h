#pragma once

#include <cstddef>
#include <cstdint>

// The typing-statistics recorder's state as the word search keeps it and writes it to
// "Zorvo_Saved_Data.bin": raw little-endian bytes in natural alignment, 728 of them. Times are
// engine clock readings (ms since local midnight). The recorder itself comes with the state
// machine's statistics; the word search loads the block, keeps it and clears parts of it.
namespace zorvo::search {

struct RunningStats {
    double count;
    double mean;
    double minimum;
    double maximum;
    double m2;
};

struct LengthStats {
    double count;
    double mean;
    double minimum;
    double maximum;
    double m2;
    double secondSmallest;
    double secondLargest;
};

constexpr uint32_t kStatsMagic = 0x1234567Cu;
constexpr int kHistogramBuckets = 32;

struct TypingStatistics {
    uint32_t magic;
    uint8_t restartPending;
    uint8_t pad004[3];
    uint32_t periodStart;
    uint32_t periodEnd;      // time of the last accounted activity, 0 none
    uint32_t pauseWordTime;  // the pause marker: the last update before recording went off
    uint32_t pauseTime;      // when recording went off
    uint32_t pausedWords;    // words committed during the pause
    uint32_t pausedWordsTotal;
    uint32_t periodNumber;  // the period index, 0..7 by length
    int16_t periodLevel;
    uint8_t pad026[2];
    uint32_t unchangedCount;
    uint32_t unchangedCountTotal;
    uint32_t unchangedTime;
    uint32_t unchangedTimeTotal;
    uint8_t spare038[8];
    uint16_t wordsSinceAllowance;
    uint8_t pad042[2];
    uint32_t reviewAllowance;
    uint32_t correctionCount;
    uint32_t reviewTime;
    uint32_t reviewTimeTotal;
    uint32_t correctionTime;
    uint32_t correctionTimeTotal;
    uint8_t spare05C[4];
    double elapsedTotal;
    uint32_t traceTime;
    uint8_t spare06C[24];
    // The search-timing accumulators, cleared when the speed/accuracy value changes.
    uint32_t searchTimeSum;
    uint8_t spare088[8];
    uint32_t searchCount;
    uint8_t spare094[4];
    uint32_t searchTimeSum2;
    uint8_t spare09C[12];
    uint32_t typingTime;  // the current period's active time, ms
    uint32_t typingTimeTotal;
    uint32_t spareAccumulator;
    uint32_t spareAccumulatorTotal;
    uint32_t idleTime;
    uint8_t spare0BC[4];
    double idleTimeTotal;
    uint32_t lastEventTime;
    uint32_t countedWords;
    uint32_t countedWordsTotal;
    uint32_t textWords;
    uint8_t spare0D8[4];
    uint32_t characters;
    uint32_t textWordsTotal;
    uint32_t charactersTotal;
    // Promoted, demoted, tolerance raised, tolerance lowered (the learning's).
    uint32_t learningCounters[4];
    uint8_t trackingActive;
    uint8_t trackingEnabled;
    uint8_t toggleRequest;
    uint8_t savedTracking;  // the engine's tracking flag, saved with the block
    uint8_t spare0FC[4];
    LengthStats firstChoiceLengths;
    LengthStats correctedLengths;
    uint32_t firstChoiceHistogram[kHistogramBuckets];
    uint32_t correctedHistogram[kHistogramBuckets];
    uint32_t correctedLater;
    uint32_t alternatives;
    uint32_t deepPicks;
    uint32_t correctedLaterTotal;
    uint32_t alternativesTotal;
    uint32_t deepPicksTotal;
    uint32_t normalGapSum;
    uint32_t normalGapCount;
    uint32_t longGapSum;
    uint32_t longGapCount;
    RunningStats normalGaps;
    uint32_t longGapThreshold;
    uint32_t meanGap;
    float searchSecondsPerSearch;
    uint16_t formatWordA;  // 1 after a reset, 2 when started fresh
    uint16_t formatWordB;
    uint16_t flushMode;  // the mode a closed period is stored with
    uint8_t spare2D2[6];
};

constexpr int kTypingStatisticsSize = 728;
static_assert(sizeof(TypingStatistics) == kTypingStatisticsSize, "the saved block's size");
static_assert(offsetof(TypingStatistics, elapsedTotal) == 0x060, "block layout");
static_assert(offsetof(TypingStatistics, searchTimeSum) == 0x084, "block layout");
static_assert(offsetof(TypingStatistics, searchCount) == 0x090, "block layout");
static_assert(offsetof(TypingStatistics, searchTimeSum2) == 0x098, "block layout");
static_assert(offsetof(TypingStatistics, lastEventTime) == 0x0C8, "block layout");
static_assert(offsetof(TypingStatistics, trackingActive) == 0x0F8, "block layout");
static_assert(offsetof(TypingStatistics, correctedLengths) == 0x138, "block layout");
static_assert(offsetof(TypingStatistics, correctedHistogram) == 0x1F0, "block layout");
static_assert(offsetof(TypingStatistics, normalGaps) == 0x298, "block layout");
static_assert(offsetof(TypingStatistics, formatWordA) == 0x2CC, "block layout");

// After a reset of the period statistics.
constexpr uint32_t kResetReviewAllowance = 15000;
constexpr uint32_t kResetLongGapThreshold = 2000;
constexpr double kResetGapMinimum = 1000000;
constexpr uint16_t kResetFormatWordA = 1;
constexpr uint16_t kResetFormatWordB = 3;
constexpr uint16_t kFreshFormatWordA = 2;

}  // namespace zorvo::search
