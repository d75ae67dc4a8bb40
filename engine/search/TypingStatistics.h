#pragma once

#include <cstdint>

#include "runtime/EngineServices.h"

// The typing-statistics recorder of the word search: its state (saved whole as
// "Zorvo_Saved_Data.bin", layout in search/TypingStatisticsFormat.h), the per-word accounting,
// the resets and the period close with its record. Times are engine clock readings (ms since
// local midnight). Held by ZVCSearchDB, whose statistics operations forward here; everything
// runs on the UI thread.
namespace zorvo::search {

// Count, mean, minimum, maximum and the sum of squared deviations of a running sample.
struct RunningStats {
    double count = 0;
    double mean = 0;
    double minimum = 0;
    double maximum = 0;
    double m2 = 0;

    static void Add(RunningStats& stats, double x);
    // 0 for fewer than two samples.
    static double GetStdDev(const RunningStats& stats);
};

// A running sample that can also lose a sample: the runners-up restore the minimum and maximum.
struct LengthStats {
    double count = 0;
    double mean = 0;
    double minimum = 0;
    double maximum = 0;
    double m2 = 0;
    double secondSmallest = 0;
    double secondLargest = 0;

    // Adds x, or with remove takes it out again; removing from an empty block does nothing, and
    // removing the last sample leaves the block as a full reset leaves it.
    static void Update(LengthStats& stats, bool remove, double x);
    static double GetStdDev(const LengthStats& stats);
    static void Clear(LengthStats& stats);
};

constexpr int kHistogramCounters = 32;  // buckets 0..30 and the total
constexpr int kHistogramTotal = 31;

// The engine-wide re-edit marks that the state machine's re-editing sets and the recorder clears
// once it has used them: the engine time at which the re-edit began (1 when the clock read 0, 0
// none), the cursor offset at which the edit record was found (0 none), and the letter count of
// the word the re-edit replaces.
struct ReEditMarks {
    uint32_t startTime = 0;
    int32_t cursor = 0;
    int32_t replacedLength = 0;

    void Clear() { *this = ReEditMarks(); }
};

// One period's record as it is appended to "Zorvo_Trial_Data.bin".
struct TypingStatisticsRecord {
    uint32_t periodNumber = 0;
    double elapsedTotal = 0;
    uint32_t elapsed = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    uint16_t year = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
    int32_t speedAccuracy = 0;
    int32_t secondSpeed = 0;
    uint32_t characters = 0;
    uint32_t textWords = 0;
    uint32_t typingTime = 0;
    uint32_t unchangedTime = 0;
    uint32_t correctionTime = 0;
    uint32_t reviewTime = 0;
    uint32_t idleTime = 0;
    float wordsPerMinute[4] = {};  // over T1..T4
    float characterRate[4] = {};   // five-letter words per minute over T1..T4
    uint32_t accountedTime = 0;
    uint32_t unaccountedTime = 0;
    uint32_t correctedLater = 0;
    float correctedLaterPercent = 0;
    uint32_t unchangedCount = 0;
    uint32_t alternatives = 0;
    uint32_t deepPicks = 0;
    float firstChoicePercent = 0;
    float cleanPercent = 0;
    float searchSecondsPerSearch = 0;
    uint32_t searchCount = 0;
    uint32_t charactersTotal = 0;
    uint32_t textWordsTotal = 0;
    uint32_t pausedWordsTotal = 0;
    uint32_t typingTimeTotal = 0;
    uint32_t unchangedTimeTotal = 0;
    uint32_t correctionTimeTotal = 0;
    uint32_t reviewTimeTotal = 0;
    double idleTimeTotal = 0;
    float wordsPerMinuteTotal[4] = {};
    float characterRateTotal[4] = {};
    uint32_t correctedLaterTotal = 0;
    float correctedLaterPercentTotal = 0;
    uint32_t unchangedCountTotal = 0;
    uint32_t alternativesTotal = 0;
    uint32_t deepPicksTotal = 0;
    float firstChoicePercentTotal = 0;
    float cleanPercentTotal = 0;
    uint32_t normalGapCount = 0;
    float meanGapSeconds = 0;
    float shortestGapSeconds = 0;
    float longestGapSeconds = 0;
    double gapStdDev = 0;
    uint32_t longGapCount = 0;
    float meanLongGapSeconds = 0;
    uint32_t learningCounters[4] = {};
    float traceTolerance = 0;
    int32_t wordChoiceComplement = 0;
    double firstChoiceMean = 0;
    double firstChoiceStdDev = 0;
    uint32_t firstChoiceMinimum = 0;
    uint32_t firstChoiceMaximum = 0;
    uint32_t firstChoiceCount = 0;
    double correctedMean = 0;
    double correctedStdDev = 0;
    uint32_t correctedMinimum = 0;
    uint32_t correctedMaximum = 0;
    uint32_t correctedCount = 0;
    uint32_t firstChoiceHistogram[kHistogramCounters] = {};
    uint32_t correctedHistogram[kHistogramCounters] = {};
    uint32_t endMarker = 0;
};

class TypingStatistics {
public:
    // What the accounting reads of a committed word.
    struct Word {
        uint32_t traceStart = 0;
        uint32_t traceEnd = 0;
        int32_t letterCount = 0;
        uint16_t lengthUnits = 0;
        uint8_t correctionFlag = 0;
    };
    // What a period record carries from outside the recorder.
    struct PeriodContext {
        ZVDateRecord date = {};
        int32_t speedAccuracy = 0;
        int32_t secondSpeed = 0;
        float traceTolerance = 0;
        int32_t wordChoiceComplement = 0;
    };

    static constexpr int kLevelCount = 8;
    static constexpr uint32_t kPeriodMs[kLevelCount] = {15000,  30000,  60000,   120000,
                                                        300000, 600000, 1200000, 1800000};
    // The period number at which each level but the last rises to the next.
    static constexpr uint32_t kLevelRise[kLevelCount - 1] = {8, 24, 44, 74, 98, 122, 146};
    static constexpr uint32_t kAllowancePerWord = 500;
    static constexpr uint32_t kSmallestLength = 2;
    static constexpr uint32_t kLargestLength = 998;
    static constexpr double kThresholdGaps = 25;

    // The period length of a level; a level outside 0..7 counts as the nearest one.
    static uint32_t PeriodLength(int level);
    // The histogram bucket of a length value, 0..30.
    static int HistogramBucket(uint32_t value);
    static void AddToLengthHistogram(uint32_t* histogram, uint32_t value, bool remove);

    // The accounting of one committed word at the moment now, k the time of the last key
    // reported under a trace; true when the re-edit cursor is still to be checked against the
    // editor (the caller clears the marks when it moved).
    bool UpdateTypingStats(const Word& word, int32_t selectedIndex, bool reEdit, bool unchanged,
                           uint32_t now, uint32_t keyReportTime, ReEditMarks& marks);
    void CountStatsWord(const Word& word, int32_t selectedIndex);
    void ResetTypingStats();
    void ResetAllStats();
    // Closes the period: its record, the totals, the level; the period counters start again.
    TypingStatisticsRecord ClosePeriod(const PeriodContext& context);
    // Whether the period's typing time has reached the length of the current level.
    bool IsPeriodComplete() const { return typingTime >= PeriodLength(periodLevel); }

    // --- the state, in the order of its file ---

    uint32_t magic = 0;
    uint8_t restartPending = 0;  // the next accounted word restarts the timing
    uint32_t periodStart = 0;
    uint32_t periodEnd = 0;      // time of the last accounted activity
    uint32_t pauseWordTime = 0;  // the period end at the last pause; 0 not paused
    uint32_t pauseTime = 0;      // when the last pause began
    uint32_t pausedWords = 0;    // words reported since the last pause
    uint32_t pausedWordsTotal = 0;
    uint32_t periodNumber = 0;  // periods closed so far
    int16_t periodLevel = 0;    // 0..7
    uint32_t unchangedCount = 0;
    uint32_t unchangedCountTotal = 0;
    uint32_t unchangedTime = 0;
    uint32_t unchangedTimeTotal = 0;
    uint16_t wordsSinceAllowance = 0;
    uint32_t reviewAllowance = 0;
    uint32_t correctionCount = 0;  // re-edits whose review time was accounted
    uint32_t reviewTime = 0;
    uint32_t reviewTimeTotal = 0;
    uint32_t correctionTime = 0;
    uint32_t correctionTimeTotal = 0;
    double elapsedTotal = 0;  // of all closed periods
    uint32_t traceTime = 0;
    // The search-timing accumulators, cleared when the speed/accuracy value changes.
    uint32_t searchTimeSum = 0;
    uint32_t searchCount = 0;
    uint32_t searchTimeSum2 = 0;
    uint32_t typingTime = 0;
    uint32_t typingTimeTotal = 0;
    uint32_t spareAccumulator = 0;
    uint32_t spareAccumulatorTotal = 0;
    uint32_t idleTime = 0;  // gap time beyond the caps
    double idleTimeTotal = 0;
    uint32_t lastEventTime = 0;
    uint32_t countedWords = 0;
    uint32_t countedWordsTotal = 0;
    uint32_t textWords = 0;  // counted words outside a re-edit
    uint32_t characters = 0;
    uint32_t textWordsTotal = 0;
    uint32_t charactersTotal = 0;
    // Promoted, demoted, tolerance raised, tolerance lowered (the learning's).
    uint32_t learningCounters[4] = {};
    uint8_t trackingActive = 0;
    uint8_t trackingEnabled = 0;
    uint8_t toggleRequest = 0;
    uint8_t savedTracking = 0;  // the engine's tracking flag at the last period close
    LengthStats firstChoiceLengths;
    LengthStats correctedLengths;
    uint32_t firstChoiceHistogram[kHistogramCounters] = {};
    uint32_t correctedHistogram[kHistogramCounters] = {};
    uint32_t correctedLater = 0;  // first-choice words corrected by a later re-edit
    uint32_t alternatives = 0;    // picks at a list position above 0
    uint32_t deepPicks = 0;       // picks at a position above 3
    uint32_t correctedLaterTotal = 0;
    uint32_t alternativesTotal = 0;
    uint32_t deepPicksTotal = 0;
    uint32_t normalGapSum = 0;
    uint32_t normalGapCount = 0;
    uint32_t longGapSum = 0;
    uint32_t longGapCount = 0;
    RunningStats normalGaps;
    uint32_t longGapThreshold = 0;
    uint32_t meanGap = 0;
    float searchSecondsPerSearch = 0;
    uint16_t formatWordA = 0;  // 1 after a reset, 2 when started fresh
    uint16_t formatWordB = 0;
    uint16_t flushMode = 0;

private:
    // Review time up to the allowance, the rest idle.
    void AccountReview(uint32_t gap);
    void RefreshAllowance();
};

// After the resets.
constexpr uint32_t kResetReviewAllowance = 15000;
constexpr uint32_t kResetLongGapThreshold = 2000;
constexpr double kResetGapMinimum = 1000000;
constexpr double kFullResetGapMinimum = 100000;
constexpr double kFullResetLengthMinimum = 10000;
constexpr uint16_t kResetFormatWordA = 1;
constexpr uint16_t kResetFormatWordB = 3;
constexpr uint16_t kFreshFormatWordA = 2;

}  // namespace zorvo::search
