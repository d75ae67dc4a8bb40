// The typing-statistics recorder: the running samples, the length histograms, the accounting of
// a committed word, the resets and the period close.

#include "search/TypingStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

#include "search/TypingStatisticsFormat.h"

namespace zorvo::search {
namespace {

// A double as an unsigned count or time: NaN and negatives give 0, too large the largest value.
uint32_t ToU32(double value) {
    // Written as a negated comparison because each comparison with NaN is false; value <= 0 would
    // let NaN through to the cast.
    if (!(value > 0)) {
        return 0;
    }
    // Tested before the cast, since converting a double outside the range of the target type is
    // undefined.
    if (value >= double(std::numeric_limits<uint32_t>::max())) {
        return std::numeric_limits<uint32_t>::max();
    }
    return uint32_t(value);
}

// Part over whole in per cent; 0 without a whole.
float Percent(uint32_t part, uint32_t whole) {
    return whole == 0 ? 0.0f : float(part) / float(whole) * 100.0f;
}

// Times are in milliseconds: 30 words in 60000 ms with the scale 60000 give 30 per minute, and 150
// characters with the scale 12000 also give 30. A time of 0 gives 0 and no division.
float Rate(uint32_t count, uint32_t scale, uint32_t time) {
    return time == 0 ? 0.0f : float(count) * float(scale) / float(time);
}

constexpr uint32_t kWordsPerMinuteScale = 60000;
constexpr uint32_t kCharactersPerMinuteScale = 12000;  // five-letter words per minute

// The eight rates over T1 = typing, T2 = + unchanged, T3 = + correction, T4 = + review; all 0
// while the typing time is 0.
void FillRates(uint32_t words, uint32_t letters, uint32_t typing, uint32_t unchanged,
               uint32_t correction, uint32_t review, float* wpm, float* cpm) {
    // Each divisor adds one more kind of time, so the rates of a set can only fall or stay level
    // from the first to the last. A typing time of 0 zeroes them all, even when the other times
    // are not 0.
    const uint32_t t[4] = {typing, typing + unchanged, typing + unchanged + correction,
                           typing + unchanged + correction + review};
    for (int i = 0; i < 4; ++i) {
        wpm[i] = typing == 0 ? 0.0f : Rate(words, kWordsPerMinuteScale, t[i]);
        cpm[i] = typing == 0 ? 0.0f : Rate(letters, kCharactersPerMinuteScale, t[i]);
    }
}

// A length block as a full reset leaves it.
void ClearLengths(LengthStats& stats) {
    LengthStats::Clear(stats);
}

}  // namespace

// --- the running samples ---

void RunningStats::Add(RunningStats& stats, double x) {
    // Updates mean and spread without storing samples. The m2 step needs the distance to the old
    // mean and to the new one, so the order matters: 100 then 200 gives mean 150 and m2 = 50 * 100
    // = 5000.
    stats.count += 1;
    const double delta = x - stats.mean;
    stats.mean += delta / stats.count;
    stats.m2 += (x - stats.mean) * delta;
    if (x < stats.minimum) {
        stats.minimum = x;
    }
    if (x > stats.maximum) {
        stats.maximum = x;
    }
}

double RunningStats::GetStdDev(const RunningStats& stats) {
    // This is the sample deviation, divided by count - 1, so fewer than two samples give 0. With
    // m2 = 5000 and two samples it is about 70.7.
    return stats.count > 1 && stats.m2 > 0 ? std::sqrt(stats.m2 / (stats.count - 1)) : 0.0;
}

// Both low marks start at the same high value, so that samples below it take their places in turn.
// The default of the struct is replaced for these two only.
void LengthStats::Clear(LengthStats& stats) {
    stats = LengthStats();
    stats.minimum = kFullResetLengthMinimum;
    stats.secondSmallest = kFullResetLengthMinimum;
}

double LengthStats::GetStdDev(const LengthStats& stats) {
    return stats.count > 1 && stats.m2 > 0 ? std::sqrt(stats.m2 / (stats.count - 1)) : 0.0;
}

// Adds a sample or takes one out again, which UpdateTypingStats needs when a word moves from the
// first choices to the corrected ones. A sample to be removed must have been added before, or mean
// and spread no longer match the data.
void LengthStats::Update(LengthStats& stats, bool remove, double x) {
    if (!remove) {
        stats.count += 1;
        const double delta = x - stats.mean;
        stats.mean += delta / stats.count;
        stats.m2 += (x - stats.mean) * delta;
        if (x < stats.minimum) {
            stats.secondSmallest = stats.minimum;
            stats.minimum = x;
        } else if (x < stats.secondSmallest) {
            stats.secondSmallest = x;
        }
        if (x > stats.maximum) {
            stats.secondLargest = stats.maximum;
            stats.maximum = x;
        } else if (x > stats.secondLargest) {
            stats.secondLargest = x;
        }
        return;
    }
    if (!(stats.count >= 1)) {
        return;
    }
    if (stats.count < 2) {
        // The mean of no sample would divide by zero and stay not-a-number from then on.
        Clear(stats);
        return;
    }
    const double oldMean = stats.mean;
    // The adding step run backwards. For 100 and 200, removing 200 gives the new mean 100, and m2
    // falls by (200 - 100) * (200 - 150) = 5000 to 0. The max keeps rounding from leaving it
    // negative.
    const double newMean = (stats.count * stats.mean - x) / (stats.count - 1);
    stats.count -= 1;
    stats.m2 = std::max(0.0, stats.m2 - (x - newMean) * (x - oldMean));
    stats.mean = newMean;
    // The runner-up moves up when the extreme itself is removed. It is kept for this purpose,
    // since the samples are not stored and cannot be searched again.
    if (stats.minimum == x) {
        stats.minimum = stats.secondSmallest;
    }
    if (stats.maximum == x) {
        stats.maximum = stats.secondLargest;
    }
}

// --- the histograms ---

int TypingStatistics::HistogramBucket(uint32_t value) {
    if (value < 2) {
        return 0;
    }
    if (value < 450) {
        return int(value / 50 + 1);
    }
    if (value < 750) {
        return int((value - 450) / 20 + 10);
    }
    if (value < 999) {
        return int((value - 750) / 50 + 25);
    }
    return 30;
}

void TypingStatistics::AddToLengthHistogram(uint32_t* histogram, uint32_t value, bool remove) {
    const int bucket = HistogramBucket(value);
    if (!remove) {
        ++histogram[bucket];
        // The total is kept in the same array as the buckets and moves with them. A removal from
        // an empty bucket changes neither, so the unsigned counts do not wrap.
        ++histogram[kHistogramTotal];
    } else if (histogram[bucket] != 0) {
        --histogram[bucket];
        if (histogram[kHistogramTotal] != 0) {
            --histogram[kHistogramTotal];
        }
    }
}

uint32_t TypingStatistics::PeriodLength(int level) {
    // A level outside the table takes the nearest valid entry.
    return kPeriodMs[std::clamp(level, 0, kLevelCount - 1)];
}

// --- the accounting ---

void TypingStatistics::CountStatsWord(const Word& word, int32_t selectedIndex) {
    // Index 0 is the first choice and a larger index an alternative. A negative index is not
    // counted as an alternative, but its length still goes to the corrected group.
    ++countedWords;
    if (selectedIndex > 0) {
        ++alternatives;
    }
    const bool first = selectedIndex == 0;
    const uint32_t u = word.lengthUnits;
    // The range check guards mean and spread against extreme lengths; the histogram takes each
    // length, since its end buckets hold them.
    if (u >= kSmallestLength && u <= kLargestLength) {
        LengthStats::Update(first ? firstChoiceLengths : correctedLengths, false, u);
    }
    AddToLengthHistogram(first ? firstChoiceHistogram : correctedHistogram, u, false);
}

void TypingStatistics::RefreshAllowance() {
    // The allowance follows the number of words since it was last set. Without new words the old
    // one stays in force, so a second look back is not left with 0.
    if (wordsSinceAllowance != 0) {
        reviewAllowance = uint32_t(wordsSinceAllowance) * kAllowancePerWord;
        wordsSinceAllowance = 0;
    }
}

void TypingStatistics::AccountReview(uint32_t gap) {
    // With an allowance of 3000 ms a gap of 5000 ms gives 3000 to the review time and 2000 to the
    // idle time, so no part of the gap is lost.
    const uint32_t counted = std::min(gap, reviewAllowance);
    reviewTime += counted;
    idleTime += gap - counted;
}

// Books one word event: it sorts the event into restart, correction, unchanged or new word, then
// splits the time since the last event among the time counters. The result is true only while
// marks.cursor is still set on return, that is while a re-edit stays open.
bool TypingStatistics::UpdateTypingStats(const Word& word, int32_t selectedIndex, bool reEdit,
                                         bool unchanged, uint32_t now, uint32_t keyReportTime,
                                         ReEditMarks& marks) {
    // 1. A restart of the timing.
    if (lastEventTime == 0 || restartPending != 0 ||
        (!reEdit && !unchanged && word.traceEnd != 0 && word.traceEnd <= lastEventTime)) {
        periodStart = periodEnd = lastEventTime = word.traceEnd;
        restartPending = 0;
        return false;
    }
    // 2. The clock passed midnight.
    if (now < lastEventTime) {
        lastEventTime = now;
        return false;
    }
    // 3. A key reported under a trace during the gap.
    const uint32_t limit = reEdit ? now : word.traceStart;
    const bool keyPause =
        lastEventTime < keyReportTime && keyReportTime < limit && keyReportTime != marks.startTime;
    // 4. Inside or outside a re-edit.
    bool inside = false;
    bool correction = false;
    // A start mark that is unset or not before now cannot be measured from, so the marks are
    // dropped. A set cursor means that a word is being entered inside the re-edit; a pick without
    // it corrects an earlier word.
    if (marks.startTime == 0 || marks.startTime >= now) {
        marks.Clear();
    } else if (marks.cursor != 0) {
        inside = true;
    } else if (reEdit && !unchanged) {
        correction = true;
    } else {
        marks.Clear();
    }
    // 5. A re-edit pick.
    if (!correction && reEdit) {
        if (unchanged) {
            return marks.cursor != 0;
        }
        correction = true;
    }

    if (correction) {
        // 9. The correction of an earlier word.
        if (selectedIndex < 0) {
            marks.Clear();
            return false;
        }
        const uint32_t u = word.lengthUnits;
        // The word was counted when it was committed, so countedWords stays as it is. Its length
        // only moves from the first choices to the corrected ones, in the statistics and in the
        // histogram.
        if (word.correctionFlag != 0) {
            ++correctedLater;
            if (u >= kSmallestLength && u <= kLargestLength) {
                LengthStats::Update(firstChoiceLengths, true, u);
                LengthStats::Update(correctedLengths, false, u);
            }
            AddToLengthHistogram(firstChoiceHistogram, u, true);
            AddToLengthHistogram(correctedHistogram, u, false);
        }
        // Without a start mark the correction is counted but takes no time.
        if (marks.startTime == 0) {
            marks.Clear();
            return false;
        }
        // The time from the last event to the start of the correction is spent looking back. The
        // allowance is renewed first, so it rests on the words typed up to now.
        if (marks.startTime > lastEventTime) {
            RefreshAllowance();
            if (word.correctionFlag != 0) {
                AccountReview(marks.startTime - lastEventTime);
                ++correctionCount;
            }
        }
        if (word.correctionFlag != 0 && now > marks.startTime) {
            correctionTime += now - marks.startTime;
        }
        lastEventTime = now;
        periodEnd = now;
        marks.Clear();
        return false;
    }

    // 6. The gap before the word.
    const uint32_t duration = word.traceEnd > word.traceStart ? word.traceEnd - word.traceStart : 0;
    uint32_t gap = 0;
    if (inside) {
        // True for the first event of a re-edit only: lastEventTime then moves to the start mark,
        // so later events in the same re-edit do not count the correction again.
        if (lastEventTime < marks.startTime) {
            RefreshAllowance();
            AccountReview(marks.startTime - lastEventTime);
            lastEventTime = marks.startTime;
            ++correctionCount;
        }
        gap = word.traceStart > marks.startTime ? word.traceStart - marks.startTime : 0;
    } else {
        // A trace that began before the last event overlaps it: no gap.
        gap = word.traceStart > lastEventTime ? word.traceStart - lastEventTime : 0;
        // Long gaps stay out of the normal mean, so one break does not raise the threshold. With a
        // mean of 400 ms a gap of 2000 ms leaves 400 for the word and puts 1600 into the idle
        // time.
        if (gap >= longGapThreshold || keyPause) {
            longGapSum += gap;
            ++longGapCount;
            const uint32_t cap = meanGap != 0 ? meanGap : longGapThreshold;
            if (gap > cap) {
                idleTime += gap - cap;
                gap = cap;
            }
        } else {
            RunningStats::Add(normalGaps, gap);
            normalGapSum += gap;
            ++normalGapCount;
            meanGap = ToU32(normalGaps.mean);
            // Once there are enough samples the threshold follows the typist: a mean of 400 ms
            // makes 800 ms a long gap. Until then the value from the reset applies.
            if (normalGaps.count >= kThresholdGaps) {
                longGapThreshold = ToU32(2 * normalGaps.mean);
            }
        }
    }

    // 7. The accounting.
    if (unchanged) {
        // Inside a re-edit an unchanged word takes no time here, and the marks stay for the word
        // that follows.
        if (!inside && word.traceEnd < now) {
            lastEventTime = now;
            unchangedTime += duration + (now - word.traceEnd) + gap;
            periodEnd = now;
            ++unchangedCount;
        }
        return marks.cursor != 0;
    }
    CountStatsWord(word, selectedIndex);
    uint32_t spent = duration + gap;
    // A first choice ends with its trace, so the wait after it belongs to the next gap. For an
    // alternative the picking counts as well: a gap of 300, a trace from 1000 to 1600 and a pick
    // at 2400 give 300 + 600 + 800 = 1700.
    if (selectedIndex <= 0) {
        lastEventTime = word.traceEnd;
    } else {
        if (now > word.traceEnd) {
            spent += now - word.traceEnd;
        }
        lastEventTime = now;
        if (selectedIndex > 3) {
            ++deepPicks;
        }
    }
    periodEnd = word.traceEnd;
    traceTime += duration;
    if (!inside) {
        typingTime += spent;
        ++textWords;
        // A text word counts its letters and one more, so a word of 5 letters adds 6.
        characters += uint32_t(word.letterCount) + 1;
        ++wordsSinceAllowance;
        return marks.cursor != 0;
    }
    correctionTime += spent;
    // The re-edited word replaces one of another length: the text grows by the difference.
    const int64_t adjusted = int64_t(characters) + word.letterCount - marks.replacedLength;
    characters = uint32_t(std::clamp<int64_t>(adjusted, 0, std::numeric_limits<uint32_t>::max()));
    marks.Clear();
    return false;
}

// --- the resets ---

void TypingStatistics::ResetTypingStats() {
    // Starts from a fresh object and copies over only what shall survive, so a field added to the
    // class is reset unless it is also carried over here.
    TypingStatistics fresh;
    fresh.magic = magic;
    std::memcpy(fresh.firstChoiceHistogram, firstChoiceHistogram, sizeof firstChoiceHistogram);
    std::memcpy(fresh.correctedHistogram, correctedHistogram, sizeof correctedHistogram);
    fresh.meanGap = meanGap;
    fresh.searchSecondsPerSearch = searchSecondsPerSearch;
    fresh.savedTracking = savedTracking;
    fresh.reviewAllowance = kResetReviewAllowance;
    fresh.longGapThreshold = kResetLongGapThreshold;
    fresh.normalGaps.minimum = kResetGapMinimum;
    fresh.formatWordA = kResetFormatWordA;
    fresh.formatWordB = kResetFormatWordB;
    fresh.flushMode = 0;
    *this = fresh;
}

void TypingStatistics::ResetAllStats() {
    // The partial reset comes first because it carries the histograms over and sets its own gap
    // minimum; the lines after it then clear the histograms and replace that minimum.
    ResetTypingStats();
    normalGaps = RunningStats();
    normalGaps.minimum = kFullResetGapMinimum;
    ClearLengths(firstChoiceLengths);
    ClearLengths(correctedLengths);
    std::memset(firstChoiceHistogram, 0, sizeof firstChoiceHistogram);
    std::memset(correctedHistogram, 0, sizeof correctedHistogram);
    pauseWordTime = 0;
    trackingEnabled = 1;
    // Makes the next event set a new starting point, so the time before the reset is not booked.
    restartPending = 1;
    trackingActive = 1;
}

// --- the period close ---

TypingStatisticsRecord TypingStatistics::ClosePeriod(const PeriodContext& context) {
    TypingStatisticsRecord r;
    ++periodNumber;
    r.endMarker = kRecordEndMarker;
    r.periodNumber = periodNumber;
    // The level rises by at most one per close and stays at the last one, for which the condition
    // no longer holds.
    if (periodLevel >= 0 && periodLevel < kLevelCount - 1 &&
        periodNumber >= kLevelRise[periodLevel]) {
        ++periodLevel;
    }
    // Modulo 2^32: a period across midnight counts forward.
    const uint32_t elapsed = periodEnd - periodStart;
    elapsedTotal += elapsed;
    r.elapsedTotal = elapsedTotal;
    r.elapsed = elapsed;

    r.month = context.date.month;
    r.day = context.date.day;
    r.year = context.date.year;
    r.hour = context.date.hour;
    r.minute = context.date.minute;
    r.second = context.date.second;
    r.milliseconds = context.date.milliseconds;
    r.speedAccuracy = context.speedAccuracy;
    r.secondSpeed = context.secondSpeed;
    r.characters = characters;
    r.textWords = textWords;
    r.typingTime = typingTime;
    r.unchangedTime = unchangedTime;
    r.correctionTime = correctionTime;
    r.reviewTime = reviewTime;
    r.idleTime = idleTime;
    FillRates(textWords, characters, typingTime, unchangedTime, correctionTime, reviewTime,
              r.wordsPerMinute, r.characterRate);
    r.accountedTime = typingTime + unchangedTime + correctionTime + reviewTime + idleTime;
    r.unaccountedTime = elapsed - r.accountedTime;
    // The next period starts where this one ended, so no time falls between them. The elapsed time
    // has to be taken before this.
    periodStart = periodEnd;

    r.correctedLater = correctedLater;
    r.correctedLaterPercent = Percent(correctedLater, countedWords);
    r.unchangedCount = unchangedCount;
    r.alternatives = alternatives;
    r.deepPicks = deepPicks;
    r.firstChoicePercent =
        Percent(countedWords - std::min(alternatives, countedWords), countedWords);
    // A word corrected now may have been counted in an earlier period, so the sum can exceed
    // countedWords; the min keeps the unsigned subtraction from wrapping. With 20 words, 3
    // alternatives and 2 later corrections the result is 75 per cent.
    const uint32_t missed = std::min(alternatives + correctedLater, countedWords);
    r.cleanPercent = Percent(countedWords - missed, countedWords);
    // A period without searches keeps the average of the one before, which the record then
    // repeats.
    if (searchCount != 0) {
        searchSecondsPerSearch = float((double(searchTimeSum) + double(searchTimeSum2)) /
                                       (double(searchCount) * 1000.0));
    }
    r.searchSecondsPerSearch = searchSecondsPerSearch;
    r.searchCount = searchCount;

    typingTimeTotal += typingTime;
    countedWordsTotal += countedWords;
    textWordsTotal += textWords;
    charactersTotal += characters;
    correctedLaterTotal += correctedLater;
    alternativesTotal += alternatives;
    deepPicksTotal += deepPicks;
    unchangedCountTotal += unchangedCount;
    unchangedTimeTotal += unchangedTime;
    reviewTimeTotal += reviewTime;
    correctionTimeTotal += correctionTime;
    spareAccumulatorTotal += spareAccumulator;
    idleTimeTotal += idleTime;
    r.charactersTotal = charactersTotal;
    r.textWordsTotal = textWordsTotal;
    r.pausedWordsTotal = pausedWordsTotal;
    r.typingTimeTotal = typingTimeTotal;
    r.unchangedTimeTotal = unchangedTimeTotal;
    r.correctionTimeTotal = correctionTimeTotal;
    r.reviewTimeTotal = reviewTimeTotal;
    r.idleTimeTotal = idleTimeTotal;
    // The overall rates come from the summed counts and times, so a long period weighs more than a
    // short one, unlike in a mean of the period rates.
    FillRates(textWordsTotal, charactersTotal, typingTimeTotal, unchangedTimeTotal,
              correctionTimeTotal, reviewTimeTotal, r.wordsPerMinuteTotal, r.characterRateTotal);
    r.correctedLaterTotal = correctedLaterTotal;
    r.correctedLaterPercentTotal = Percent(correctedLaterTotal, countedWordsTotal);
    r.unchangedCountTotal = unchangedCountTotal;
    r.alternativesTotal = alternativesTotal;
    r.deepPicksTotal = deepPicksTotal;
    r.firstChoicePercentTotal = Percent(
        countedWordsTotal - std::min(alternativesTotal, countedWordsTotal), countedWordsTotal);
    const uint32_t missedTotal =
        std::min(alternativesTotal + correctedLaterTotal, countedWordsTotal);
    r.cleanPercentTotal = Percent(countedWordsTotal - missedTotal, countedWordsTotal);
    // From here on the period's counters are gone, so anything the record or the totals need from
    // them must be read above this line.
    typingTime = countedWords = textWords = characters = 0;
    correctedLater = alternatives = deepPicks = 0;
    unchangedCount = unchangedTime = reviewTime = correctionTime = 0;
    spareAccumulator = idleTime = 0;

    r.normalGapCount = normalGapCount;
    r.meanGapSeconds = float(normalGaps.mean / 1000.0);
    r.shortestGapSeconds = float(normalGaps.minimum / 1000.0);
    r.longestGapSeconds = float(normalGaps.maximum / 1000.0);
    r.gapStdDev = RunningStats::GetStdDev(normalGaps);
    r.longGapCount = longGapCount;
    r.meanLongGapSeconds =
        longGapCount == 0 ? 0.0f : float(double(longGapSum) / (double(longGapCount) * 1000.0));
    std::copy(std::begin(learningCounters), std::end(learningCounters), r.learningCounters);
    r.traceTolerance = context.traceTolerance;
    r.wordChoiceComplement = context.wordChoiceComplement;
    r.firstChoiceMean = firstChoiceLengths.mean;
    r.firstChoiceStdDev = LengthStats::GetStdDev(firstChoiceLengths);
    // Lengths are kept as doubles for the running mean, so the record's whole numbers go through
    // ToU32, which also bounds them.
    r.firstChoiceMinimum = ToU32(firstChoiceLengths.minimum);
    r.firstChoiceMaximum = ToU32(firstChoiceLengths.maximum);
    r.firstChoiceCount = ToU32(firstChoiceLengths.count);
    r.correctedMean = correctedLengths.mean;
    r.correctedStdDev = LengthStats::GetStdDev(correctedLengths);
    r.correctedMinimum = ToU32(correctedLengths.minimum);
    r.correctedMaximum = ToU32(correctedLengths.maximum);
    r.correctedCount = ToU32(correctedLengths.count);
    std::copy(std::begin(firstChoiceHistogram), std::end(firstChoiceHistogram),
              r.firstChoiceHistogram);
    std::copy(std::begin(correctedHistogram), std::end(correctedHistogram), r.correctedHistogram);
    return r;
}

}  // namespace zorvo::search
