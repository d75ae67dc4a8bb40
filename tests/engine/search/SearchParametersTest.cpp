// The speed calibration and the search parameters: the benchmark, the calibration's settings,
// the speed/accuracy value's pass levels and limits, the per-pass derivation, the tolerance
// tables, the table's threshold factors and the typing-statistics block.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/search/SearchFixture.h"
#include "runtime/Bridge.h"
#include "runtime/ByteView.h"
#include "search/TypingStatisticsFormat.h"
#include "support/fakes/FakeBridge.h"

namespace zorvo::test {
namespace {

using zorvo::search::SearchParameters;
using zorvo::search::TypingStatistics;

// Feeds ZVCSearchDB and the free derivation functions with tables of inputs and checks the numbers
// that come out. Calibrate turns a device speed, from the configuration, a setting or the
// benchmark, into a default speed/accuracy value and a time factor; SetSpeedAccuracy turns value
// and factor into levels, limits and the per-pass tables, which a trace search derives again in
// its own copy. Several inputs and results are static atomics of ZVCSearchDB, so they outlive a
// single search object. Calibrate also loads the typing statistics, so a saved file, the settings
// and the fake clock must be in place before it runs.
constexpr int kConfigSpeedAccuracy = 50;
constexpr int kConfigDeviceSpeed = 51;

class SearchParametersTest : public SearchTest {
protected:
    // A fresh engine in fresh folders for each row of a table.
    void Restart(const std::string& settings,
                 const std::vector<std::pair<int, ZVCSettingsManager::Entry>>& config) {
        // The table and the search go before the engine they were made with, and the bridge is
        // reset only once the engine has stopped. Start comes last because it needs the emptied
        // bridge; whatever a row puts into the bridge or the user folder has to follow this call.
        table.reset();
        search.reset();
        StopEngine();
        FakeBridge::Reset();
        Start(settings, config);
    }
};

// The expected figures lie on straight lines between speeds 6 and 13, with the ends held outside
// that range. Speed 10 is 4/7 of the way: the factor is 1 + 4/7 = 1.5714, and the default is 500 -
// 400 x 4/7 = 271.4, cut to 271. Speed 7 gives 442.86, cut to 442 and not rounded up. Speeds 1 and
// 40 take the values of 6 and 13.
TEST_F(SearchParametersTest, TheDeviceSpeedGivesTheDefaultValueAndTheTimeFactor) {
    const struct {
        int speed;
        int32_t standard;
        float factor;
    } rows[] = {
        {6, 500, 1.0f}, {10, 271, 1.5714286f}, {13, 100, 2.0f},
        {1, 500, 1.0f}, {40, 100, 2.0f},       {7, 442, 1.1428572f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.speed);
        Restart("", {{kConfigDeviceSpeed, Int(row.speed)}});
        ZVCSearchDB& s = MakeSearch();
        s.Calibrate();
        EXPECT_TRUE(s.calibrated);
        EXPECT_EQ(ZVCSearchDB::speedAccuracyDefault.load(), row.standard);
        EXPECT_FLOAT_EQ(ZVCSearchDB::timeFactor.load(), row.factor);
        EXPECT_FLOAT_EQ(ZVCSearchDB::timeFactorCopy.load(), row.factor);
        EXPECT_EQ(Setting(kSettingQ7OperationDefault), row.standard);
        // The configuration's figure is not stored.
        EXPECT_EQ(Setting(kSettingCPUSpeedTestTime), 0);
    }
}

// What decides a row is whether the default worked out from the speed equals the stored one. Speed
// 6 gives 500: with 500 stored, the user's 700 survives; with 333 stored, 700 gives way to integer
// 50 of the configuration or, without it, to the new default. Speed 9 gives 500 - 400 x 3/7 = 328.
TEST_F(SearchParametersTest, TheCalibrationWritesItsSettingsOnlyWhereItMust) {
    const struct {
        const char* name;
        const char* settings;
        std::vector<std::pair<int, ZVCSettingsManager::Entry>> config;
        int64_t tickStep;
        int cpuSpeed;      // setting 22 afterwards
        int standard;      // setting 4
        int value;         // setting 5
        bool benchmarked;  // the tick clock was read
    } rows[] = {
        {"setting 22 at 0: the benchmark runs and is stored", "", {}, 2, 2, 500, 500, true},
        {"setting 22 replaces the benchmark", "CPUSpeedTestTime = 9\n", {}, 2, 9, 328, 328, false},
        {"an unchanged default keeps the user's value",
         "CPUSpeedTestTime = 6\nQ7OperationDefault = 500\nQ7Operation = 700\n",
         {},
         0,
         6,
         500,
         700,
         false},
        {"a new default takes config.dat integer 50",
         "CPUSpeedTestTime = 6\nQ7OperationDefault = 333\nQ7Operation = 700\n",
         {{kConfigSpeedAccuracy, Int(450)}},
         0,
         6,
         500,
         450,
         false},
        {"a new default without integer 50 takes the default",
         "CPUSpeedTestTime = 6\nQ7OperationDefault = 333\nQ7Operation = 700\n",
         {},
         0,
         6,
         500,
         500,
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Restart(std::string(row.settings) + "InflectionFlag = 1\n", row.config);
        // The flag is 1 both in the settings text and in the state machine, so the two zeros
        // expected below can only come from Calibrate clearing both places.
        ZVStateMachine::GetInstance()->SetInflectionFlag(1);
        FakeBridge::SetTickStepMs(row.tickStep);
        ZVCSearchDB& s = MakeSearch();
        // Counted after MakeSearch, so that clock readings made while the engine and the search
        // are set up are not taken for the benchmark's.
        const int readsBefore = FakeBridge::TickReads();
        s.Calibrate();
        EXPECT_EQ(FakeBridge::TickReads() > readsBefore, row.benchmarked);
        EXPECT_EQ(Setting(kSettingCPUSpeedTestTime), row.cpuSpeed);
        EXPECT_EQ(Setting(kSettingQ7OperationDefault), row.standard);
        EXPECT_EQ(Setting(kSettingQ7Operation), row.value);
        EXPECT_EQ(ZVCSearchDB::speedAccuracyValue.load(), row.value);
        EXPECT_EQ(s.parameters.speedAccuracy, row.value);
        EXPECT_EQ(Setting(kSettingInflectionFlag), 0);
        EXPECT_EQ(ZVStateMachine::GetInstance()->GetInflectionFlag(), 0);
        EXPECT_EQ(ZVCSearchDB::searchVariant.load(), 3);
        // The editor saved them.
        const std::string saved = ReadFile(FakeBridge::UserDir() + kSettingsFileName);
        EXPECT_NE(saved.find("InflectionFlag = 0"), std::string::npos);
        EXPECT_NE(saved.find("Q7Operation = " + std::to_string(row.value)), std::string::npos);
    }
}

// The clock is read once at the start and twice for each run, so n runs make 2n + 1 readings. At 7
// ms a reading four runs reach only 56 ms and a fifth ends at 70; at 20 ms one run ends at 40 and
// the second at 80, which is past the deadline. A frozen clock never gets there, so the cap of ten
// runs ends the loop, and the measured 0 ms is reported as 1.
TEST_F(SearchParametersTest, TheBenchmarkTakesTheShortestRunAndStopsAtTheDeadline) {
    const struct {
        const char* name;
        int64_t step;
        uint32_t result;
        int reads;
    } rows[] = {
        {"a frozen clock: ten runs of 1 ms", 0, 1, 21},
        {"7 ms a reading: five runs reach 70 ms", 7, 7, 11},
        {"20 ms a reading: two runs", 20, 20, 5},
    };
    ZVCSearchDB s(&links);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeBridge::SetTickMs(1000);
        FakeBridge::SetTickStepMs(row.step);
        // The reading count runs on from row to row because the bridge is not reset here, so only
        // the difference is compared.
        const int before = FakeBridge::TickReads();
        EXPECT_EQ(s.MeasureDeviceSpeed(), row.result);
        EXPECT_EQ(FakeBridge::TickReads() - before, row.reads);
    }
}

// The second level lies between the value and 1000: 333 + 667/2 gives 666, 700 + 225 gives 925,
// and -2000 + 3000/2 gives -500. Doubling the time factor turns 116 into 233 and 1023 into 2047,
// not 232 and 2046, so the factor cannot have been applied to the already truncated limits.
TEST_F(SearchParametersTest, ASpeedAccuracyValueSetsThePassLevelsLimitsAndWatchdog) {
    const struct {
        int32_t value;
        float factor;
        int passes;
        std::vector<int32_t> levels;
        std::vector<uint32_t> suffix;
        std::vector<uint32_t> word;
        int watchdog;
    } rows[] = {
        // One whole pass at every value (kTracePassLimit), with the single pass's limits; the
        // levels a second pass would take are still those of the value.
        {333, 1.0f, 1, {333, 666, 1000}, {116, 116, 0}, {1023, 1023, 0}, 6},
        {700, 1.0f, 1, {700, 925, 1000}, {116, 116, 0}, {1023, 1023, 0}, 6},
        {1000, 1.0f, 1, {1000, 1000, 1000}, {116, 116, 0}, {1023, 1023, 0}, 6},
        {333, 2.0f, 1, {333, 666, 1000}, {233, 233, 0}, {2047, 2047, 0}, 11},
        // Outside 0..1000: the level stays, the limits stay within their range.
        {1500, 1.0f, 1, {1500, 1000, 1000}, {116, 116, 0}, {1023, 1023, 0}, 6},
        {-2000, 1.0f, 1, {-2000, -500, 1000}, {116, 116, 0}, {1023, 1023, 0}, 6},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.value) + " at " + std::to_string(row.factor));
        ZVCSearchDB s(&links);
        // The factor is static and SetSpeedAccuracy reads it while working out the limits, so it
        // has to be stored first; stored afterwards, the row would be checked with the previous
        // row's factor.
        ZVCSearchDB::timeFactor.store(row.factor);
        s.SetSpeedAccuracy(row.value);
        const SearchParameters& p = s.parameters;
        EXPECT_EQ(p.passLimit, row.passes);
        EXPECT_EQ(std::vector<int32_t>(p.passLevel, p.passLevel + 3), row.levels);
        EXPECT_EQ(std::vector<uint32_t>(p.suffixEffortLimit, p.suffixEffortLimit + 3), row.suffix);
        EXPECT_EQ(std::vector<uint32_t>(p.wordEffortLimit, p.wordEffortLimit + 3), row.word);
        EXPECT_EQ(ZVCSearchDB::searchWatchdogTicks.load(), row.watchdog);
        EXPECT_EQ(ZVCSearchDB::speedAccuracyValue.load(), row.value);
        // The last pass is the last one the limit allows, not the last array entry: with one pass
        // it is index 0, although levels 1 and 2 are filled.
        EXPECT_EQ(p.lastPassLevel, p.passLevel[row.passes - 1]);
    }
}

// The clearing comes one call after the change, since the two values compared are those of the two
// calls before. The first 500 finds 333 and 333 and clears nothing; the second finds 500 and 333
// and clears; the third finds 500 twice and leaves the sums alone.
TEST_F(SearchParametersTest, TheSearchTimingsClearWhenTheTwoPreviousValuesDiffer) {
    ZVCSearchDB s(&links);
    const struct {
        int32_t value;
        bool cleared;
    } calls[] = {{333, false}, {333, true}, {500, false}, {500, true}, {500, false}};
    for (const auto& call : calls) {
        SCOPED_TRACE(call.value);
        // Refilled before each call, so that a zero afterwards belongs to this call and not to an
        // earlier one.
        s.stats.searchTimeSum = s.stats.searchCount = s.stats.searchTimeSum2 = 7;
        s.SetSpeedAccuracy(call.value);
        EXPECT_EQ(s.stats.searchCount == 0, call.cleared);
        EXPECT_EQ(s.stats.searchTimeSum + s.stats.searchTimeSum2 == 0, call.cleared);
    }
}

TEST_F(SearchParametersTest, ThePerPassParametersOfAValue) {
    ZVCSearchDB::searchVariant.store(zorvo::search::kVariantOneSection);
    ZVCSearchDB s(&links);
    s.SetSpeedAccuracy(333);
    const SearchParameters& p = s.parameters;
    // One whole pass: the last pass's level is the value's own.
    EXPECT_EQ(p.currentPassLevel, 333);
    EXPECT_EQ(p.lastPassLevel, 333);
    EXPECT_FLOAT_EQ(p.pathCostLimit, 10832.5f);
    // The scales run in a straight line with level / 1000, here 0.333, so this one is 3 + 1.665 =
    // 4.665.
    EXPECT_FLOAT_EQ(p.scorerScale1, 3 + 5 * 0.333f);
    EXPECT_FLOAT_EQ(p.scorerScale2, 1.5f + 5 * 0.333f);
    EXPECT_FLOAT_EQ(p.scorerScale3, 2.25f + 1.75f * 0.333f);
    EXPECT_FLOAT_EQ(p.scorerScale4, 2 + 2 * 0.333f);
    EXPECT_EQ(p.highLevelMode, 1);
    EXPECT_EQ(p.rowSpanMode, 1);
    EXPECT_FLOAT_EQ(p.rowCostLimit, 93350000.0f);
    EXPECT_EQ(p.suffixFreeListLimit, 99);
    EXPECT_FLOAT_EQ(p.suffixScoreLimitHigh[0], 1248.75f);
    // 416 and 690 by level; with one pass no limit grows by half.
    EXPECT_EQ(std::vector<int>(p.candidateLimit, p.candidateLimit + 3),
              (std::vector<int>{416, 690, 1000}));
    EXPECT_EQ(std::vector<int>(p.recoveryAllowanceByPass, p.recoveryAllowanceByPass + 3),
              (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(p.lengthEditFlag, 0);
    EXPECT_FLOAT_EQ(p.lengthEditSlope, 0.35f);
    const uint8_t* allowance = p.lengthEditAllowance[0];
    // The entries picked here agree with (index - 1) x 0.35 cut to a whole number: index 3 gives
    // 0.7 and so 0, index 4 gives 1.05 and so 1, index 32 gives 10.85 and so 10.
    EXPECT_EQ(std::vector<int>({allowance[2], allowance[3], allowance[4], allowance[32]}),
              (std::vector<int>{0, 0, 1, 10}));
    EXPECT_EQ(std::memcmp(p.lengthEditAllowance[0], p.lengthEditAllowance[1],
                          sizeof p.lengthEditAllowance[0]),
              0);
    // Level 1000 takes these two lines to their ends, 0.9 and 1.0, the figures the table is
    // checked for in TheTableTakesTheThresholdFactorsOfTheLastPass.
    EXPECT_FLOAT_EQ(ZVCSearchDB::ipThresholdFactorNear.load(), 0.67f + 0.23f * 0.333f);
    EXPECT_FLOAT_EQ(ZVCSearchDB::ipThresholdFactorFar.load(), 0.65f + 0.35f * 0.333f);

    // A level of exactly 100 is bucket 1's end: the second breakpoint's values.
    s.SetSpeedAccuracy(100);
    EXPECT_FLOAT_EQ(p.suffixScoreLimitHigh[0], 650.0f);
    EXPECT_FLOAT_EQ(p.pairCostLimit1[0], 490.0f);
    EXPECT_EQ(p.candidateLimit[0], 130);
    // The i16 tables truncate the increment: 0 + 1 x 0.5 at level 300.
    s.SetSpeedAccuracy(300);
    EXPECT_EQ(p.suffixLengthLimit[0], 0);
    s.SetSpeedAccuracy(900);
    EXPECT_EQ(p.lengthEditFlag, 1);

    // A default of 0 cannot divide the level.
    ZVCSearchDB::SetSpeedAccuracyDefault(0);
    s.SetSpeedAccuracy(0);
    EXPECT_FLOAT_EQ(p.lengthEditSlope, 0.35f);
    EXPECT_EQ(p.lengthEditAllowance[0][32], 10);
}

// Both structures start as copies of one ApplySpeedAccuracy result, so the differences come from
// the variant and the switch alone. The candidate limits are whole numbers, cut at each step: 416
// x 2/3 gives 277, and half of that 138; 690 goes to 460 and 230; 1000 goes to 666 and 333.
TEST(SearchPassTablesTest, TwoSectionsScaleTheLimitsByTheVariantSwitches) {
    SearchParameters one;
    zorvo::search::ApplySpeedAccuracy(one, 333, 1.0f);
    SearchParameters two = one;
    zorvo::search::DerivePassTables(one, zorvo::search::kVariantOneSection, false, 333);
    zorvo::search::DerivePassTables(two, zorvo::search::kVariantTwoSections, true, 333);
    EXPECT_EQ(two.highLevelMode, 0);
    EXPECT_FLOAT_EQ(two.pairCostLimit1[0], one.pairCostLimit1[0] * 0.81f);
    EXPECT_FLOAT_EQ(two.pairCostLimit3[0], one.pairCostLimit3[0] * 0.7f);
    EXPECT_FLOAT_EQ(two.pairGroupLimitHigh[1], one.pairGroupLimitHigh[1] * 0.7f);
    // The suffix limits take a step weight on top of the variant's factor. The weight is read from
    // the result itself, so the check holds for whatever tolerance filled the weights.
    EXPECT_FLOAT_EQ(two.suffixScoreLimitHigh[0],
                    one.suffixScoreLimitHigh[0] * 0.8f * two.stepWeights[10]);
    EXPECT_FLOAT_EQ(two.suffixScoreLimitLow[0],
                    one.suffixScoreLimitLow[0] * 0.9f * two.stepWeights[12]);
    // Scaled by two thirds, then all halved (one pass: no last pass's growth).
    EXPECT_EQ(std::vector<int>(two.candidateLimit, two.candidateLimit + 3),
              (std::vector<int>{138, 230, 333}));
}

TEST(SearchToleranceTest, TheTablesClampTheToleranceTo7Through15) {
    auto shortForm = [](float x) {
        SearchParameters p;
        zorvo::search::BuildToleranceTables(p, zorvo::search::kShortToleranceColumn, false, x);
        return std::vector<float>(p.classWeights, p.classWeights + 8);
    };
    const std::vector<float> eleven = shortForm(11.0f);
    EXPECT_FLOAT_EQ(eleven[7], 1.0f);
    EXPECT_FLOAT_EQ(eleven[6], 2.0f);
    EXPECT_FLOAT_EQ(eleven[5], 2.0f + 22.0f / 21.0f + 11.0f / 36.0f);
    EXPECT_FLOAT_EQ(eleven[0], eleven[1] + 22.0f / 21.0f + 14 * 11.0f / 36.0f);
    EXPECT_EQ(shortForm(3.0f), shortForm(7.0f));
    EXPECT_EQ(shortForm(20.0f), shortForm(15.0f));
    // NaN ends at the lower bound like any value below 7. The comparison also shows that no NaN
    // reached the weights, since a vector holding one would not equal anything.
    EXPECT_EQ(shortForm(std::numeric_limits<float>::quiet_NaN()), shortForm(7.0f));
    // 8 has to differ from 7; otherwise a lower bound set too high would pass the checks above.
    EXPECT_NE(shortForm(8.0f), shortForm(7.0f));

    // The long form of column 3 also raises the first two class weights.
    SearchParameters p;
    zorvo::search::BuildToleranceTables(p, zorvo::search::kShortToleranceColumn, false, 11.0f);
    // The long form adds to the class weights that the short form has just written, which is why
    // the expectations start from eleven[0] and eleven[1]. In the other order the short form would
    // write over the raise.
    zorvo::search::BuildToleranceTables(p, zorvo::search::kLongToleranceColumn, true, 11.0f);
    const float c = 0.75f * 11.0f / 14;
    const float d = 11.0f / 60;
    EXPECT_FLOAT_EQ(p.stepWeights[14], 1.0f);
    EXPECT_FLOAT_EQ(p.stepWeights[13], 1.0f + c);
    EXPECT_FLOAT_EQ(p.stepWeights[12], 1.0f + 2 * c + d);
    // Going down from index 14, n steps add n x c + n(n - 1)/2 x d. For n = 14 that is 14c + 91d,
    // about 8.25 + 16.68, so the weight is about 25.93.
    EXPECT_FLOAT_EQ(p.stepWeights[0], 1.0f + 14 * c + (13 * 14 / 2) * d);
    EXPECT_FLOAT_EQ(p.classWeights[0], eleven[0] + (2.0f / 3.0f) * (c + 14 * d));
    EXPECT_FLOAT_EQ(p.classWeights[1], eleven[1] + (1.0f / 3.0f) * (c + 14 * d));
    EXPECT_FLOAT_EQ(p.classWeights[2], eleven[2]);
}

TEST_F(SearchParametersTest, TheTableTakesTheThresholdFactorsOfTheLastPass) {
    Start();
    ZVCSearchDB& s = MakeSearch();
    s.SetSpeedAccuracy(1000);
    // Validity here means that a table has received the factors. Without one the derivation still
    // runs but leaves the flag down, so that it can be made up for later.
    EXPECT_FALSE(s.parameters.passParamsValid);  // no table to take them

    AddTable();
    s.SetSpeedAccuracy(1000);
    EXPECT_TRUE(s.parameters.passParamsValid);
    EXPECT_FLOAT_EQ(table->GetNearFactor(), 0.9f);
    EXPECT_FLOAT_EQ(table->GetFarFactor(), 1.0f);

    // A trace search derives its own copy; the settings path's stays.
    s.SetSpeedAccuracy(0);
    {
        ZVCSearchDB::TraceSearchScope scope(s);
        EXPECT_EQ(&s.GetParameters(), &s.traceParameters);
        s.traceParameters.passLevel[0] = s.traceParameters.passLevel[1] = 1000;
        // Lowered by hand, so that the flag seen after DerivePassParameters was raised by that
        // call and not copied from the settings path.
        s.traceParameters.passParamsValid = false;
        s.DerivePassParameters();
        EXPECT_TRUE(s.traceParameters.passParamsValid);
        EXPECT_EQ(s.traceParameters.lastPassLevel, 1000);
        // The settings path was last at level 0, where the near factor's line starts at 0.67.
        // Reading 0.9 shows that the trace search's derivation hands its factors to the shared
        // table as well.
        EXPECT_FLOAT_EQ(table->GetNearFactor(), 0.9f);
        // A setting changed meanwhile reaches the settings path's copy only.
        s.SetSpeedAccuracy(700);
        EXPECT_EQ(s.traceParameters.speedAccuracy, 0);
    }
    EXPECT_EQ(&s.GetParameters(), &s.parameters);
    EXPECT_EQ(s.parameters.speedAccuracy, 700);
    EXPECT_EQ(s.parameters.passLevel[0], 700);
}

// The state's file bytes.
std::string StateFile(const TypingStatistics& state) {
    // Zero-filled at the full file size before encoding, so bytes that no field covers come out as
    // zeros and two encodings can be compared as strings.
    std::string bytes(zorvo::search::kTypingStatisticsSize, '\0');
    zorvo::search::EncodeState(state, reinterpret_cast<uint8_t*>(&bytes[0]));
    return bytes;
}

TEST_F(SearchParametersTest, TheCalibrationResumesASavedStatisticsStateOrStartsAFreshOne) {
    TypingStatistics saved;
    saved.magic = zorvo::search::kStatsMagic;
    saved.savedTracking = 1;
    saved.periodStart = 1000;
    saved.periodEnd = 4000;
    saved.countedWords = 7;
    saved.formatWordA = 1;
    saved.periodLevel = 7;
    // Fields that a reset keeps: a refused file must not hand them over.
    saved.firstChoiceHistogram[31] = 9;
    saved.meanGap = 77;
    const std::string block = StateFile(saved);
    TypingStatistics noEnd = saved;
    noEnd.periodEnd = 0;
    TypingStatistics equal = saved;
    equal.periodEnd = equal.periodStart;
    TypingStatistics midnight = saved;
    // The unsigned difference 4000 - 86399000 wraps around. Taking it from 50000 wraps back and
    // gives a start of 86445000, so the new time minus the start still equals the saved
    // difference.
    midnight.periodStart = 86399000;  // before midnight, the end after it: the time kept mod 2^32
    TypingStatistics otherMagic = saved;
    otherMagic.magic = 0x1234567D;
    std::string level9 = block;
    // Offset 0x24 holds the period level as two little-endian bytes. A 9 in the low byte makes the
    // level 9, and 0xFF in both makes it -1; the cases test both sides of the accepted range.
    level9[0x24] = 9;
    std::string negativeLevel = block;
    negativeLevel[0x24] = char(0xFF);
    negativeLevel[0x25] = char(0xFF);
    std::string flag2 = block;
    flag2[0xF8] = 2;
    std::string restartFlag = block;
    restartFlag[0x04] = char(0x80);
    const struct {
        const char* name;
        std::string file;  // empty: none
        bool resumed;
        uint32_t periodStart;
    } rows[] = {
        {"a saved state", block, true, 50000 - 3000},
        {"a saved state without a period end", StateFile(noEnd), true, 50000},
        {"equal period times: nothing elapsed", StateFile(equal), true, 50000},
        {"a period across midnight", StateFile(midnight), true, 50000u - (4000u - 86399000u)},
        {"no file", "", false, 0},
        {"a short file", block.substr(0, 100), false, 0},
        {"a longer file", block + std::string(72, '\0'), false, 0},
        {"another magic", StateFile(otherMagic), false, 0},
        {"level 9", level9, false, 0},
        {"a negative level", negativeLevel, false, 0},
        {"an active flag of 2", flag2, false, 0},
        {"a restart flag of 0x80", restartFlag, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Restart("CPUSpeedTestTime = 6\nTrackInputSpeed = 0\n", {});
        if (!row.file.empty()) {
            // Written after Restart, which moves to fresh folders, and before Calibrate, which
            // reads the file. The clock below is set in the same gap, because Restart also resets
            // the bridge.
            WriteUserFile("Zorvo_Saved_Data.bin", row.file);
        }
        FakeBridge::SetTimeOfDayMs(50000);
        ZVCSearchDB& s = MakeSearch();
        s.Calibrate();
        EXPECT_EQ(s.stats.magic, zorvo::search::kStatsMagic);
        // A resumed period is moved so that its elapsed time ends now: the saved 1000 to 4000 is
        // 3000 ms, which puts the start at 50000 - 3000 = 47000.
        EXPECT_EQ(s.stats.periodStart, row.periodStart);
        if (row.resumed) {
            EXPECT_EQ(ZVCSearchDB::statsTracking.load(), 1);
            EXPECT_EQ(s.stats.lastEventTime, 50000u);
            EXPECT_EQ(s.stats.countedWords, 7u);
            EXPECT_EQ(s.stats.formatWordA, 1);
            EXPECT_EQ(s.stats.periodLevel, 7);
            EXPECT_EQ(s.stats.firstChoiceHistogram[31], 9u);
            EXPECT_EQ(s.stats.meanGap, 77u);
        } else {
            // All rows share the same settings, so the tracking value of 1 in the resumed rows
            // comes from the file. A refused file must leave nothing behind, not even in the
            // fields a plain reset would keep.
            EXPECT_EQ(ZVCSearchDB::statsTracking.load(), 0);
            EXPECT_EQ(s.stats.countedWords, 0u);
            EXPECT_EQ(s.stats.periodLevel, 0);
            EXPECT_EQ(s.stats.trackingActive, 0);
            EXPECT_EQ(s.stats.formatWordA, 2);
            EXPECT_EQ(s.stats.formatWordB, 3);
            EXPECT_EQ(s.stats.reviewAllowance, 15000u);
            EXPECT_EQ(s.stats.longGapThreshold, 2000u);
            EXPECT_EQ(s.stats.firstChoiceHistogram[31], 0u);
            EXPECT_EQ(s.stats.meanGap, 0u);
        }
    }
}

TEST_F(SearchParametersTest, TheStatisticsStateGoesToItsFileWholeFieldByField) {
    Start();
    ZVCSearchDB& s = MakeSearch();
    s.stats.magic = zorvo::search::kStatsMagic;
    s.stats.typingTimeTotal = 123456;
    s.stats.periodLevel = 3;
    s.stats.elapsedTotal = 1.5;
    s.stats.firstChoiceHistogram[31] = 9;
    s.stats.normalGaps.m2 = 2.25;
    s.stats.flushMode = 0xABCD;
    const std::string bytes = StateFile(s.stats);
    ASSERT_TRUE(s.SaveStats(bytes.data(), int(bytes.size())));
    const std::string file = ReadFile(FakeBridge::UserDir() + "Zorvo_Saved_Data.bin");
    ASSERT_EQ(file.size(), 728u);
    EXPECT_EQ(file.substr(0, 4), std::string("\x7C\x56\x34\x12"));
    // The explicit length keeps the closing zero byte; without it the literal would end after
    // three bytes and the comparison would fail.
    EXPECT_EQ(file.substr(0xAC, 4), std::string("\x40\xE2\x01\x00", 4));  // 123456
    EXPECT_EQ(file.substr(0x24, 2), std::string("\x03\x00", 2));
    EXPECT_EQ(file.substr(0x2D0, 2), std::string("\xCD\xAB"));
    // The last field ends at 0x2D2, which is 722, and the remaining six bytes up to 728 are zero
    // padding.
    EXPECT_EQ(file.substr(0x2D2), std::string(6, '\0'));
    uint8_t loadedBytes[728];
    ASSERT_TRUE(s.LoadSavedStats(loadedBytes, 728));
    TypingStatistics loaded;
    // DecodeState returns a value that tests true on refusal, so false is the success case here.
    ASSERT_FALSE(zorvo::search::DecodeState(zorvo::ByteView(loadedBytes, 728), loaded));
    // Encoding the loaded state again compares every encoded field at once, including those not
    // set above.
    EXPECT_EQ(StateFile(loaded), bytes);

    // A reset keeps the magic and the histograms.
    s.ResetTypingStats();
    EXPECT_EQ(s.stats.magic, zorvo::search::kStatsMagic);
    EXPECT_EQ(s.stats.typingTimeTotal, 0u);
    EXPECT_EQ(s.stats.firstChoiceHistogram[31], 9u);
    // The minimum restarts from a large number, because from 0 no positive gap could ever lower
    // it.
    EXPECT_EQ(s.stats.normalGaps.minimum, 1000000.0);
}

}  // namespace
}  // namespace zorvo::test
