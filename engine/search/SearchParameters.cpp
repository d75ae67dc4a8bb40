// The speed calibration and the search parameters: the benchmark, the calibration, the
// speed/accuracy value's pass levels and effort limits, the per-pass derivation and the
// tolerance tables.

#include "search/SearchParameters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

#include "dbm/Dbm.h"
#include "runtime/Bridge.h"
#include "runtime/EngineHost.h"
#include "runtime/Geometry.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "runtime/SettingsStore.h"
#include "search/SearchDB.h"
#include "trace/IPTable.h"

namespace zorvo::search {

namespace {

// Per-level tables.
constexpr LevelTable kSuffixScoreLimitHigh = {500, 650, 750, 1500, 4000, 8000, 10000};
constexpr LevelTable kSuffixShapeLimit = {1.0f, 1.0f, 1.2f, 1.5f, 1.75f, 1.9f, 2.0f};
// Read through LookUpLevelInt, so a level between two breakpoints gets the lower entry: the limit
// steps from 1 to 2 exactly at a breakpoint, not halfway.
constexpr LevelTable kSuffixLengthLimit = {0, 0, 0, 1, 1, 2, 3};
constexpr LevelTable kPairCostLimit1 = {450, 490, 540, 600, 650, 700, 750};
constexpr LevelTable kPairCostLimit3 = {400, 750, 1100, 1225, 1350, 2000, 3000};
constexpr LevelTable kPairCostLimit4 = {1000, 1350, 1800, 2300, 2800, 3250, 5500};
constexpr LevelTable kPairGroupLimitLow = {375, 450, 700, 1100, 1600, 2300, 3000};
constexpr LevelTable kPairGroupLimitHigh = {750, 1100, 1500, 1900, 2400, 3000, 4500};
constexpr LevelTable kSuffixScoreLimitLow = {100, 120, 200, 300, 500, 600, 800};
constexpr LevelTable kCandidateLimit = {100, 130, 250, 500, 750, 900, 1000};
constexpr LevelTable kPathCostLimit = {10000, 10000, 10500, 11000, 12000, 14500, 15000};
// Falls as the level rises, unlike the tables above. The interpolation copes with that because the
// difference between neighbouring entries is simply negative.
constexpr LevelTable kRowCostLimit = {200000000, 150000000, 100000000, 90000000,
                                      80000000,  65000000,  50000000};

// Fixed weight tables.
constexpr float kFlaggedClassWeights[kClassWeightCount] = {0.2625f, 0.45f, 0.605f, 0.73f,
                                                           0.8275f, 0.9f,  0.95f,  0.98f};
constexpr float kFlaggedClassWeights3[kClassWeightCount] = {0.46f,  0.6f,  0.715f, 0.807f,
                                                            0.878f, 0.93f, 0.965f, 0.985f};
constexpr float kFlaggedClassWeights0[kClassWeightCount] = {0.1f,   0.32f, 0.505f, 0.657f,
                                                            0.778f, 0.87f, 0.935f, 0.975f};
// The array bound rejects surplus initialisers but not missing ones: if kStepWeightCount grew, the
// new last weights would silently be 0 instead of close to 1.
constexpr float kPathWeightsA[kStepWeightCount] = {
    0.22f,  0.34875f, 0.46125f, 0.55875f, 0.6425f, 0.71375f, 0.77375f, 0.82375f,
    0.865f, 0.89875f, 0.92625f, 0.94875f, 0.9675f, 0.98375f, 0.99875f};
constexpr float kPathWeightsB[kStepWeightCount] = {0.541f,  0.616f,   0.6815f,  0.73825f, 0.787f,
                                                   0.8285f, 0.8635f,  0.89275f, 0.917f,   0.937f,
                                                   0.9535f, 0.96725f, 0.979f,   0.9895f,  0.9995f};
constexpr float kPathWeightsC[kStepWeightCount] = {
    0.1044f, 0.24725f, 0.37255f, 0.48165f, 0.5759f, 0.65665f, 0.72525f, 0.78305f,
    0.8314f, 0.87165f, 0.90515f, 0.93325f, 0.9573f, 0.97865f, 0.99865f};

// Tolerances in the unit that Calibrate gets by dividing the stored ratio by 1000, so stored
// ratios of 7000 to 15000 cover the whole range and values outside it are clamped.
constexpr float kMinTolerance = 7.0f;
constexpr float kMaxTolerance = 15.0f;
// The effort limits' device scaling and the watchdog's.
constexpr float kEffortScale = 1.17f;
constexpr double kWatchdogScale = 2.3;
// From this speed/accuracy value on, ApplySpeedAccuracy plans one pass instead of two.
constexpr int kSinglePassLevel = 1000;
constexpr int kMaxRecovery = 3;

// Returns the index of the breakpoint that ends the level's interval, from 1 to 6, so both table[b
// - 1] and table[b] exist. A level exactly on a breakpoint belongs to the interval below it, where
// its fraction is 1 and the result is that breakpoint's own entry.
int Bucket(int level) {
    int b = 1;
    while (b < 6 && level > kLevelBreakpoints[b]) {
        ++b;
    }
    return b;
}

// Position of the level inside interval b, 0 at its lower breakpoint and 1 at its upper one. It
// needs strictly rising breakpoints, since two equal ones would divide by zero.
float Fraction(int level, int b) {
    return float(level - kLevelBreakpoints[b - 1]) /
           float(kLevelBreakpoints[b] - kLevelBreakpoints[b - 1]);
}

// A limit in ms; what falls outside the unsigned range (a negative or enormous speed/accuracy
// value) is clamped rather than converted out of range.
uint32_t Limit(double ms) {
    // Written as a negated comparison so that NaN also ends up as 0; a plain ms <= 0 would let it
    // through to the conversion.
    if (!(ms > 0)) {
        return 0;
    }
    return ms >= double(UINT32_MAX) ? UINT32_MAX : uint32_t(ms);
}

int32_t ClampToInt32(int64_t value) {
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The level as a fraction 0..1 of the full level.
float LevelFraction(int32_t level) {
    if (level <= 0) {
        return 0.0f;
    }
    return level >= kMaxLevel ? 1.0f : float(level) / float(kMaxLevel);
}

}  // namespace

// Interpolates linearly between the two entries around the level and holds the end entries outside
// the range. Halfway between the entries 540 and 600 of kPairCostLimit1, for example, the result
// is 540 + 60 * 0.5 = 570.
float LookUpLevel(const LevelTable& table, int level) {
    if (level <= 0) {
        return table[0];
    }
    if (level >= kMaxLevel) {
        return table[6];
    }
    const int b = Bucket(level);
    return table[b - 1] + (table[b] - table[b - 1]) * Fraction(level, b);
}

int16_t LookUpLevelInt(const LevelTable& table, int level) {
    if (level <= 0) {
        return int16_t(table[0]);
    }
    if (level >= kMaxLevel) {
        return int16_t(table[6]);
    }
    const int b = Bucket(level);
    // The lower entry and the interpolated part are truncated separately, so a rising table is
    // rounded down towards its lower entry: between 100 and 130 at fraction 0.55 the result is 100
    // + int(16.5) = 116.
    return int16_t(int(table[b - 1]) + int((table[b] - table[b - 1]) * Fraction(level, b)));
}

void InstallFixedWeights(SearchParameters& p) {
    std::copy(std::begin(kFlaggedClassWeights), std::end(kFlaggedClassWeights),
              p.flaggedClassWeights);
    std::copy(std::begin(kFlaggedClassWeights3), std::end(kFlaggedClassWeights3),
              p.flaggedClassWeights3);
    std::copy(std::begin(kFlaggedClassWeights0), std::end(kFlaggedClassWeights0),
              p.flaggedClassWeights0);
    std::copy(std::begin(kPathWeightsA), std::end(kPathWeightsA), p.pathWeightsA);
    std::copy(std::begin(kPathWeightsB), std::end(kPathWeightsB), p.pathWeightsB);
    std::copy(std::begin(kPathWeightsC), std::end(kPathWeightsC), p.pathWeightsC);
    // The class 7 weights lie midway between the last table entry and 1: 0.98 gives 0.99, 0.985
    // gives 0.9925 and 0.975 gives 0.9875.
    p.class7Weight = (1.0f + kFlaggedClassWeights[kClassWeightCount - 1]) / 2.0f;
    p.class7Weight3 = (1.0f + kFlaggedClassWeights3[kClassWeightCount - 1]) / 2.0f;
    p.class7Weight0 = (1.0f + kFlaggedClassWeights0[kClassWeightCount - 1]) / 2.0f;
}

// Builds weights that grow from the last index down to the first, each step adding c plus a
// growing multiple of d. The short form rewrites classWeights; the long form rewrites stepWeights
// and may add to classWeights. The column picks the switches, and switchTolA takes precedence over
// switchTolB.
void BuildToleranceTables(SearchParameters& p, int column, bool longForm, float tolerance) {
    // NaN counts as the lowest tolerance.
    const float x = tolerance >= kMinTolerance ? std::min(tolerance, kMaxTolerance) : kMinTolerance;
    const int col = std::clamp(column, 0, 3);
    const bool a = switchTolA[col] != 0;
    const bool b = switchTolB[col] != 0;
    const bool extra = switchTolC[col] != 0;
    float* w = p.classWeights;
    if (!longForm) {
        const float c = a ? 0.61f * x / 7 : b ? 0.7f * x / 7 : (2.0f / 3.0f) * x / 7;
        const float d = a ? x / 41 : b ? x / 32 : x / 36;
        w[7] = 1.0f;
        w[6] = 2.0f;
        w[5] = w[6] + c + d;
        // The multiples of d are 1, 2, 3, 5, 8 and 14. With tolerance 7 and no switch set, c is
        // 0.667 and d is 0.194, so w[5] is 2.86, w[4] is 3.92 and w[0] comes to 2 + 6c + 33d =
        // 12.42.
        w[4] = w[5] + c + 2 * d;
        w[3] = w[4] + c + 3 * d;
        w[2] = w[3] + c + 5 * d;
        w[1] = w[2] + c + 8 * d;
        w[0] = w[1] + c + 14 * d;
        if (extra) {
            w[0] += 0.5f * (c + 15 * d);
        }
        return;
    }
    const float c = a ? 0.61f * x / 14 : b ? 0.75f * x / 14 : (2.0f / 3.0f) * x / 14;
    const float d = a ? x / 41 : b ? x / 60 : x / 45;
    float* s = p.stepWeights;
    s[kStepWeightCount - 1] = 1.0f;
    for (int k = kStepWeightCount - 2; k >= 0; --k) {
        // The multiple of d is 0 for the first step and rises by one per step. With tolerance 7
        // and no switch set, c is 0.333 and d is 0.156, so the weights run 1, 1.33, 1.82, 2.47,
        // 3.27 and so on towards index 0.
        s[k] = s[k + 1] + c + float(13 - k) * d;
    }
    // Adds to the class weights in place, so a short-form build has to come first to reset them;
    // two long-form builds in a row would add the surcharge twice.
    if (extra) {
        w[0] += (2.0f / 3.0f) * (c + 14 * d);
        w[1] += (1.0f / 3.0f) * (c + 14 * d);
    }
}

// Turns the speed/accuracy value into the number of passes, the level of each pass and the effort
// limits in ms, and returns the watchdog's tick count. It fills no per-level table, so
// DerivePassTables has to run afterwards to bring those in line with the new levels.
int ApplySpeedAccuracy(SearchParameters& p, int32_t value, float timeFactor) {
    p.passLimit = 2;
    p.previousSpeedAccuracy = p.speedAccuracy;
    p.passLevel[0] = value;
    p.currentPassLevel = value;
    p.speedAccuracy = value;
    p.passLevel[2] = kMaxLevel;
    // Widened to 64 bits because subtracting a very negative value from kMaxLevel would overflow a
    // 32-bit int.
    const int64_t a = value;
    const int64_t h = (kMaxLevel - a) / 2;
    int64_t second;
    // Up to 600 the second pass lies halfway between the first level and the full one. From 600 to
    // 800 a growing share of h is added on top, half of it at 700, so the level approaches the
    // full one at 800 without a jump.
    if (a <= 600) {
        second = a + h;
    } else if (a <= 800) {
        second = a + h + int64_t(float(h) * (float(a - 600) / 200.0f));
    } else {
        second = kMaxLevel;
    }
    if (a >= kSinglePassLevel || kTracePassLimit == 1) {
        p.passLimit = 1;
    }
    p.passLevel[1] = ClampToInt32(second);

    const double g = timeFactor;
    const double m = double(float(value) / 1000.0f);
    uint32_t* suffix = p.suffixEffortLimit;
    uint32_t* word = p.wordEffortLimit;
    if (p.passLimit == 1) {
        suffix[0] = suffix[1] = Limit(g * 100);
        word[0] = word[1] = Limit(g * 875);
        suffix[2] = word[2] = 0;
    } else {
        suffix[0] = Limit((37.5 + 25 * m) * g);
        // The pieces of the word limit do not join up: with a time factor of 1 and before the
        // device scaling, a value of 499 gives 53 ms and 500 gives 140. Moving one of these bounds
        // therefore changes the limits noticeably.
        if (a < 500) {
            word[0] = Limit(g * (25 + 56.25 * m));
        } else if (a < 750) {
            word[0] = Limit(g * (81.25 + 118.75 * m));
        } else {
            word[0] = Limit(g * (200 + 50 * m));
        }
        const int32_t l1 = p.passLevel[1];
        if (l1 < 500) {
            suffix[1] = Limit(g * 50);
            word[1] = Limit(g * 125);
        } else if (l1 >= kMaxLevel) {
            suffix[1] = Limit(g * 100);
            word[1] = Limit(g * 875);
        } else {
            suffix[1] = Limit(g * (50 + 37.5 * m));
            word[1] = Limit(g * (125 + (l1 / 1000.0) * 475));
        }
        // The third pass gets its limits although passLimit is 2 here, and they count towards the
        // watchdog's sum below.
        suffix[2] = Limit(g * 100);
        word[2] = Limit(g * 875);
    }
    p.lastPassLevel = p.passLevel[p.passLimit - 1];
    uint64_t sum = 0;
    // The sum uses the scaled limits, so the watchdog follows the device scaling. For a single
    // pass with time factor 1 the limits add up to just under 2280 ms; whole seconds plus one make
    // 3, and 3 * 2.3 = 6.9 is cut to 6 ticks.
    for (int i = 0; i < kPassCount; ++i) {
        suffix[i] = Limit(double(float(suffix[i]) * kEffortScale));
        word[i] = Limit(double(float(word[i]) * kEffortScale));
        sum += uint64_t{suffix[i]} + word[i];
    }
    const double ticks = double(sum / 1000 + 1) * kWatchdogScale;
    return ticks >= double(INT32_MAX) ? INT32_MAX : int(ticks);
}

// Derives the per-pass limits and scorer settings from passLevel and passLimit, which
// ApplySpeedAccuracy must have set. The variant selects the switches, and the per-pass switch
// scaling applies just when secondSection is set. The tables are recomputed from the constants on
// each call, so repeated calls do not compound the factors.
void DerivePassTables(SearchParameters& p, int variant, bool secondSection, int32_t speedDefault) {
    // Clamped because passes - 1 is used as an index into the pass arrays.
    const int passes = std::clamp<int>(p.passLimit, 1, kPassCount);
    p.currentPassLevel = p.passLevel[0];
    p.lastPassLevel = p.passLevel[passes - 1];
    // The short form comes first, as the long form may add to the class weights it resets. Both
    // precede the loop below, which reads stepWeights[10] and stepWeights[12].
    BuildToleranceTables(p, kShortToleranceColumn, false, p.traceTolerance);
    BuildToleranceTables(p, kLongToleranceColumn, true, p.traceTolerance);

    // The word-length edit allowance.
    const int64_t first = p.passLevel[0];
    const int64_t standard = speedDefault;
    // Set once the first level is at least about a fifth of the way from the default to the full
    // level; it raises the allowance of each length above 2 by one.
    p.lengthEditFlag = first >= kMaxLevel - ((kMaxLevel - standard) * 8) / 10 ? 1 : 0;
    // A default of 0 or less counts every level as at least the default; a negative level as 0.
    const float ratio =
        standard > 0 ? std::clamp(float(first) / float(standard), 0.0f, 1.0f) : 1.0f;
    p.lengthEditSlope = ratio * 0.35f;
    for (int length = 0; length < kLengthEditEntries; ++length) {
        // With the full slope of 0.35 and no flag, length 3 gives int(0.7) = 0, length 4 gives
        // int(1.05) = 1 and length 7 gives int(2.1) = 2. Lengths up to 2 allow no edit, even with
        // the flag set.
        const int allowance =
            length <= 2 ? 0 : p.lengthEditFlag + int(p.lengthEditSlope * float(length - 1));
        p.lengthEditAllowance[0][length] = p.lengthEditAllowance[1][length] = uint8_t(allowance);
    }

    const int v = std::clamp(variant, 0, 3);
    for (int i = 0; i < kPassCount; ++i) {
        const int level = p.passLevel[i];
        p.suffixScoreLimitHigh[i] = LookUpLevel(kSuffixScoreLimitHigh, level);
        p.suffixShapeLimit[i] = LookUpLevel(kSuffixShapeLimit, level);
        p.suffixLengthLimit[i] = LookUpLevelInt(kSuffixLengthLimit, level);
        p.pairCostLimit1[i] = LookUpLevel(kPairCostLimit1, level);
        p.pairCostLimit3[i] = LookUpLevel(kPairCostLimit3, level);
        p.pairCostLimit4[i] = LookUpLevel(kPairCostLimit4, level);
        p.pairGroupLimitLow[i] = LookUpLevel(kPairGroupLimitLow, level);
        p.pairGroupLimitHigh[i] = LookUpLevel(kPairGroupLimitHigh, level);
        p.suffixScoreLimitLow[i] = LookUpLevel(kSuffixScoreLimitLow, level);
        p.candidateLimit[i] = LookUpLevelInt(kCandidateLimit, level);
        // Truncation makes the full allowance of 3 available at the full level alone; half the
        // level gives int(1.5) = 1.
        p.recoveryAllowanceByPass[i] =
            int16_t(std::min(kMaxRecovery, int(float(kMaxRecovery) * LevelFraction(level))));
        if (!secondSection) {
            continue;
        }
        if (switchLevelScale[v] != 0) {
            p.pairCostLimit3[i] *= 0.7f;
            p.pairCostLimit4[i] *= 0.7f;
            p.pairGroupLimitLow[i] *= 0.7f;
            p.pairGroupLimitHigh[i] *= 0.7f;
            p.suffixScoreLimitHigh[i] *= switchLevelCosts[v] != 0 ? 0.8f : 0.7f;
            p.suffixScoreLimitLow[i] *= switchLevelCosts[v] != 0 ? 0.9f : 0.7f;
        }
        // Compounds with the scaling above. With tolerance 7 and no tolerance switch set, the step
        // weights are about 3.27 and 1.82, so together with 0.8 and 0.9 the high limit grows by
        // about 2.61 and the low one by about 1.64.
        if (switchLevelCosts[v] != 0) {
            p.suffixScoreLimitHigh[i] *= p.stepWeights[10];
            p.suffixScoreLimitLow[i] *= p.stepWeights[12];
        }
        if (switchPairCost1[v] != 0) {
            p.pairCostLimit1[i] *= 0.81f;
        }
        if (switchCandidateScale[v] != 0) {
            p.candidateLimit[i] = int16_t(int(p.candidateLimit[i] * 0.667));
        }
    }

    const int32_t last = p.lastPassLevel;
    const float f = LevelFraction(last);
    // The scales at both ends equal what the interpolation gives for f = 0 and f = 1, so nothing
    // jumps there. At half the full level they are 5.5, 4, 3.125 and 3.
    if (last <= 0) {
        p.pathCostLimit = 10000;
        p.scorerScale1 = 3;
        p.scorerScale2 = 1.5f;
        p.scorerScale3 = 2.25f;
        p.scorerScale4 = 2;
    } else if (last >= kMaxLevel) {
        p.pathCostLimit = 15000;
        p.scorerScale1 = 8;
        p.scorerScale2 = 6.5f;
        p.scorerScale3 = 4;
        p.scorerScale4 = 4;
    } else {
        p.scorerScale1 = 3 + 5 * f;
        p.scorerScale2 = 1.5f + 5 * f;
        p.scorerScale3 = 2.25f + 1.75f * f;
        p.scorerScale4 = 2 + 2 * f;
        p.pathCostLimit = LookUpLevel(kPathCostLimit, last);
    }
    // A last level of 199 gives 0 and 200 gives 1, while the full level gives 2; a non-zero switch
    // for the variant forces 0.
    p.highLevelMode =
        last > 199 && switchHighLevelMode[v] == 0 ? int16_t(last >= kMaxLevel ? 2 : 1) : 0;
    // Follows the first pass's level, whereas the settings around it follow the last pass's.
    p.rowCostLimit = LookUpLevel(kRowCostLimit, p.passLevel[0]);
    p.rowSpanMode = last <= 50 ? 0 : last <= 400 ? 1 : 3;
    p.suffixFreeListLimit = int16_t(50 + 150 * f);
    // With more than one pass, the last one in use may keep half as many candidates again, capped
    // to fit 16 bits. This runs before the halving below, so a limit of 1000 becomes 1500 and then
    // 750.
    if (passes > 1) {
        int16_t& limit = p.candidateLimit[passes - 1];
        limit = int16_t(std::min(double(INT16_MAX), double(limit) * 1.5));
    }
    if (switchCandidateHalve[v] != 0) {
        for (int16_t& limit : p.candidateLimit) {
            limit = int16_t(limit / 2);
        }
    }
    // Keeps the variant as it was passed in, not the clamped index v used for the switches.
    p.derivedVariant = int16_t(variant);
}

// Copies the results of DerivePassTables except the weight tables and currentPassLevel, and adds
// passParamsValid. Pass levels and effort limits stay as the target has them. A new field derived
// there needs a line here as well, or the target keeps its old value.
void CopyDerivedTables(SearchParameters& to, const SearchParameters& from) {
    auto copy = [](auto& target, const auto& source) {
        std::copy(std::begin(source), std::end(source), std::begin(target));
    };
    copy(to.suffixScoreLimitHigh, from.suffixScoreLimitHigh);
    copy(to.suffixShapeLimit, from.suffixShapeLimit);
    copy(to.suffixLengthLimit, from.suffixLengthLimit);
    copy(to.pairCostLimit1, from.pairCostLimit1);
    copy(to.pairCostLimit3, from.pairCostLimit3);
    copy(to.pairCostLimit4, from.pairCostLimit4);
    copy(to.pairGroupLimitLow, from.pairGroupLimitLow);
    copy(to.pairGroupLimitHigh, from.pairGroupLimitHigh);
    copy(to.suffixScoreLimitLow, from.suffixScoreLimitLow);
    copy(to.candidateLimit, from.candidateLimit);
    copy(to.recoveryAllowanceByPass, from.recoveryAllowanceByPass);
    to.rowCostLimit = from.rowCostLimit;
    to.pathCostLimit = from.pathCostLimit;
    to.highLevelMode = from.highLevelMode;
    to.rowSpanMode = from.rowSpanMode;
    to.scorerScale1 = from.scorerScale1;
    to.scorerScale2 = from.scorerScale2;
    to.scorerScale3 = from.scorerScale3;
    to.scorerScale4 = from.scorerScale4;
    to.suffixFreeListLimit = from.suffixFreeListLimit;
    // Copied row by row, because the helper assigns element by element and an array row cannot be
    // assigned.
    for (int i = 0; i < 2; ++i) {
        copy(to.lengthEditAllowance[i], from.lengthEditAllowance[i]);
    }
    to.lengthEditFlag = from.lengthEditFlag;
    to.lengthEditSlope = from.lengthEditSlope;
    to.lastPassLevel = from.lastPassLevel;
    to.derivedVariant = from.derivedVariant;
    to.passParamsValid = from.passParamsValid;
}

// Runs from 0.67 at level 0 to 0.9 at the full level; levels outside that range are held at the
// ends.
float NearThresholdFactor(int32_t lastPassLevel) {
    return 0.67f + 0.23f * LevelFraction(lastPassLevel);
}

// Has the wider span of the two, from 0.65 at level 0 to 1.0 at the full level.
float FarThresholdFactor(int32_t lastPassLevel) {
    return 0.65f + 0.35f * LevelFraction(lastPassLevel);
}

}  // namespace zorvo::search

namespace {

using zorvo::search::SearchParameters;

constexpr int kConfigSpeedAccuracy = 50;  // the default of setting 5 when the default changes
constexpr int kConfigDeviceSpeed = 51;    // replaces the benchmark when non-zero
// The device speed's range: at most 6 ms is a fast device, at least 13 a slow one.
constexpr uint32_t kFastDevice = 6;
constexpr uint32_t kSlowDevice = 13;
constexpr int32_t kFastDefault = 500;
constexpr int32_t kSlowDefault = 100;
constexpr int kAcceptedSuffixReserve = 200;
// Covers the ASCII codes used as indices, and the largest square, 127 * 127 = 16129, still fits
// int16_t.
constexpr int kBenchmarkTableSize = 128;
constexpr char kBenchmarkLetters[] = "testing";

// The benchmark's sum is kept where the optimiser cannot drop it.
volatile float benchmarkSink = 0;

}  // namespace

// Times a fixed load of distance computations and returns the shortest run in ms. Taking the
// minimum keeps a run that was interrupted by other work from making the device look slow.
uint32_t ZVCSearchDB::MeasureDeviceSpeed() {
    const int64_t start = GetEngineTickMs();
    const int64_t deadline = start + kBenchmarkDeadlineMs;
    int16_t squares[kBenchmarkTableSize];
    for (int i = 0; i < kBenchmarkTableSize; ++i) {
        squares[i] = int16_t(i * i);
    }
    const ZVPoint origin(0, 0);
    int64_t best = INT64_MAX;
    for (int run = 0; run < kBenchmarkRuns; ++run) {
        const int64_t runStart = GetEngineTickMs();
        uint8_t previous = 0;
        float sum = 0;
        for (int round = 0; round < kBenchmarkRounds; ++round) {
            for (const char* c = kBenchmarkLetters; *c != '\0'; ++c) {
                const uint8_t letter = uint8_t(*c);
                const ZVPoint point(squares[letter], squares[previous]);
                sum += float(point.Distance8(origin));
                previous = letter;
            }
        }
        benchmarkSink = sum;
        const int64_t end = GetEngineTickMs();
        // A run shorter than the clock's resolution counts as 1 ms, because Calibrate reads a
        // stored 0 as not measured yet and would repeat the benchmark.
        best = std::min(best, end == runStart ? int64_t{1} : end - runStart);
        // Checked after a run rather than before it, so even a very slow device delivers one
        // complete measurement.
        if (end >= deadline) {
            break;
        }
    }
    return uint32_t(std::clamp<int64_t>(best, 1, UINT32_MAX));
}

// Finds the device speed, derives the default value and time factor from it, restores the user's
// value and then builds the parameters through SetSpeedAccuracy. The speed comes from the
// configuration, else from the stored result, else from the benchmark; only a fresh measurement is
// written back.
void ZVCSearchDB::Calibrate() {
    SettingsStore* store = GetSettingsStore();
    ZVCSettingsManager* config = GetSettingsManager();
    const bool withConfig = config != nullptr && config->HasEntries();
    auto setting = [store](int key) { return store != nullptr ? store->Get(key) : 0; };
    // Saves the settings when the calibration ends.
    SettingsStore::Editor editor(store);

    // The device speed, the default value and the time factor.
    int64_t speed = withConfig ? config->GetInt(kConfigDeviceSpeed, 0) : 0;
    if (speed == 0) {
        speed = setting(kSettingCPUSpeedTestTime);
        if (speed == 0) {
            speed = MeasureDeviceSpeed();
            editor.Set(kSettingCPUSpeedTestTime, int(speed));
        }
    }
    deviceSpeed = uint32_t(std::clamp<int64_t>(speed, 0, UINT32_MAX));
    int32_t standard = kSlowDefault;
    float factor = 2.0f;
    if (speed <= kFastDevice) {
        standard = kFastDefault;
        factor = 1.0f;
    } else if (speed < kSlowDevice) {
        // Between the two bounds the default and the factor are interpolated. A speed of 9 ms
        // gives d = 4/7, hence a default of 100 + int(228.57) = 328 and a time factor of about
        // 1.43.
        const float d = float(kSlowDevice - speed) / float(kSlowDevice - kFastDevice);
        standard = kSlowDefault + int(float(kFastDefault - kSlowDefault) * d);
        factor = 2.0f - d;
    }
    timeFactor.store(factor);
    timeFactorCopy.store(factor);

    // A new default resets the user's value.
    speedAccuracyDefault.store(setting(kSettingQ7OperationDefault));
    // Without a store the default reads as 0, which differs from every computed default (100 to
    // 500), so this branch also supplies the value in that case.
    if (speedAccuracyDefault.load() != standard) {
        speedAccuracyDefault.store(standard);
        editor.Set(kSettingQ7OperationDefault, standard);
        const int32_t value =
            withConfig ? config->GetInt(kConfigSpeedAccuracy, standard) : standard;
        editor.Set(kSettingQ7Operation, value);
        speedAccuracyValue.store(value);
    }
    if (store != nullptr) {
        speedAccuracyValue.store(store->Get(kSettingQ7Operation));
    }

    ZVEngineHost* host = GetEngineHost();
    if (host != nullptr) {
        host->SetInflectionFlag(0);
    }
    editor.Set(kSettingInflectionFlag, 0);
    // Like the time factor and the default, the variant has to be in place before SetSpeedAccuracy
    // below, whose derivation reads it.
    searchVariant.store(zorvo::search::kVariantTwoSections);

    {
        // SetSpeedAccuracy and DeriveSettings take the same lock again while it is held here, so
        // the mutex has to be recursive. Each of them also raises parametersRevision, which
        // therefore advances by several steps in one calibration.
        ZVMutexLocker hold(parametersLock);
        ++parametersRevision;
        SearchParameters& p = parameters;
        p.freqRangeRatio = uint16_t(store != nullptr ? store->Get(kSettingFreqRangeRatio)
                                                     : kInitialFreqRangeRatio);
        zorvo::search::InstallFixedWeights(p);
        // Must be set before SetSpeedAccuracy, since the derivation rebuilds both tolerance tables
        // from this field.
        p.traceTolerance = float(p.freqRangeRatio) / 1000.0f;
        zorvo::search::BuildToleranceTables(p, zorvo::search::kShortToleranceColumn, false,
                                            p.traceTolerance);
        zorvo::search::BuildToleranceTables(p, zorvo::search::kLongToleranceColumn, true,
                                            p.traceTolerance);
        // Makes the comparison in SetSpeedAccuracy see a difference, unless the current value is
        // itself -1, so that the search time sums start again from 0.
        p.previousSpeedAccuracy = -1;
        SetSpeedAccuracy(speedAccuracyValue.load());
        // Has to follow SetSpeedAccuracy, whose derivation sets this mode from the last pass's
        // level; the 0 lasts until the next derivation.
        p.highLevelMode = 0;
        FillRowBoundaries(p);
    }
    acceptedSuffixIds.Reserve(kAcceptedSuffixReserve);
    LoadTypingStatistics();
    calibrated = true;
}

// Applies a new value in a fixed order: ApplySpeedAccuracy sets the levels and limits, then
// DeriveSettings computes the tables from them. The lock is held throughout, so other holders of
// it do not see new levels beside old tables.
void ZVCSearchDB::SetSpeedAccuracy(int32_t value) {
    ZVMutexLocker hold(parametersLock);
    ++parametersRevision;
    SearchParameters& p = parameters;
    // Stays false until DeriveParameters has run and decided it anew.
    p.passParamsValid = false;
    SetTracking(statsTracking.load() != 0);
    if (p.speedAccuracy != p.previousSpeedAccuracy) {
        stats.searchTimeSum = stats.searchCount = stats.searchTimeSum2 = 0;
    }
    speedAccuracyValue.store(value);
    searchWatchdogTicks.store(zorvo::search::ApplySpeedAccuracy(p, value, timeFactor.load()));
    DeriveSettings();
}

// During a trace search the derivation goes to traceParameters, without the lock, a new revision
// or a rebuilt combination table; otherwise the shared settings are derived.
void ZVCSearchDB::DerivePassParameters() {
    if (InTraceSearch()) {
        DeriveParameters(traceParameters);
    } else {
        DeriveSettings();
    }
}

void ZVCSearchDB::DeriveSettings() {
    ZVMutexLocker hold(parametersLock);
    ++parametersRevision;
    DeriveParameters(parameters);
    // Only the settings path rebuilds what the tap search shares with the trace search.
    BuildCombinationTable();
}

void ZVCSearchDB::DeriveParameters(SearchParameters& target) {
    zorvo::search::DerivePassTables(target, searchVariant.load(), secondSection,
                                    speedAccuracyDefault.load());
    // The two factors are members shared by both parameter sets, so the latest derivation
    // determines them, whether it was for the settings or for a trace search.
    ipThresholdFactorNear.store(zorvo::search::NearThresholdFactor(target.lastPassLevel));
    ipThresholdFactorFar.store(zorvo::search::FarThresholdFactor(target.lastPassLevel));
    // The parameters count as valid only if the table's thresholds may be initialised now; the
    // same check guards the access through links.
    target.passParamsValid = MayInitTableThresholds();
    if (target.passParamsValid) {
        links->table->InitThresholds(ipThresholdFactorNear.load(), ipThresholdFactorFar.load());
    }
}

// Rebuilds one tolerance table in the parameter set that is in use. For the shared settings it
// takes the lock and raises the revision; the trace search's own set needs neither here.
void ZVCSearchDB::BuildToleranceTables(int column, bool longForm, float tolerance) {
    if (InTraceSearch()) {
        zorvo::search::BuildToleranceTables(traceParameters, column, longForm, tolerance);
        return;
    }
    ZVMutexLocker hold(parametersLock);
    ++parametersRevision;
    zorvo::search::BuildToleranceTables(parameters, column, longForm, tolerance);
}
