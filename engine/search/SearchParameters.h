#pragma once

#include <cstdint>

#include "runtime/Limits.h"

// The speed and accuracy parameters of the word search: what the calibration and the
// speed/accuracy value decide (pass levels, effort limits), what the per-pass derivation makes of
// them, and the weight tables of the scorers. One block, so that the trace search can take a
// copy of it at its start while the settings path changes the search object's own.
namespace zorvo::search {

constexpr int kPassCount = 3;
constexpr int kClassWeightCount = 8;
constexpr int kStepWeightCount = 15;
constexpr int kLengthEditEntries = DEFAULT_WORD_SIZE + 1;
constexpr int kMaxKeyRows = 6;

// The seven breakpoints of the level tables and the level range.
constexpr int kLevelBreakpoints[7] = {0, 100, 200, 400, 750, 900, 1000};
constexpr int kMaxLevel = 1000;

// Candidates from the whole lexicon by a whole-path match (ShapeCandidates.cpp), for traces
// whose word the passes never enumerate: on the recorded traces at 50,000 words about a quarter
// of the misses had no target in the list at all, and the match ranks 39 of the even half's 110
// such targets within its first four. The trace and each word's key-centre path are resampled
// to kLexiconShapePoints points; the cost is kShapeWeight times the mean distance of the two shapes
// (each scaled so that its larger side is kShapeSideKeys keys) plus their mean distance in
// place, in keys. Only words whose first and last keys lie within kShapeEndRadiusKeys of the
// trace's ends, and whose path is between kShapeLengthLow and kShapeLengthHigh of the trace's (a
// key of slack), are ranked; of the best kShapeRankLimit, the first kShapeCandidates the list
// lacks join it. Their path score is exp(offset + kShapeScoreSlope x cost), the offset the
// kShapeOffsetQuantile quantile of the list's own words' log path score minus the slope times
// their cost. Measured at 50,000 words, top1 sequence/cold, even | odd half (before 64.1/62.2 |
// 67.9/68.1): 3 words, radius 1.5, the median offset: 67.4/67.1 | 69.8/71.9; 2 words 67.8/67.4 |
// 70.7/72.1 (1: 67.6/67.4 | 70.7/71.6, 5: 66.7/66.7 | 68.6/70.9); radius 1.25 67.8/67.4 |
// 71.6/72.6 (1.0: 67.6/67.4 | 70.7/71.6, 2.0: 67.1/66.7 | 70.0/70.5); the upper quartile
// 67.8/68.3 | 71.6/72.3 (the lowest offset 60.4/60.8 | 62.1/62.1, the highest 66.2/67.1 |
// 70.2/70.7); slope 3 67.6/67.8 | 70.7/71.4, 5 68.3/68.3 | 71.4/72.1 (with the median: 3
// 67.8/67.6 | 71.4/72.6, 5 68.1/67.6 | 70.7/71.2, 6 and 8 lower on both); shape weight 1
// 67.6/67.1 | 71.6/72.6, 3 68.1/67.4 | 70.7/71.4. Each half's own best is within one trace of
// these values on the other half. The length window 0.7..1.6 instead of 0.5..2.0 weighs a third
// fewer words (157,000 against 238,000 on the even half) and gives 67.8/68.3 | 71.6/72.6;
// 0.8..1.4 gives 68.1/68.5 | 70.9/71.9 (113,000 words weighed), 0.8..1.25 67.6/67.4 | 69.8/70.5.
// Ranking 5 words instead of 8 moves no list on either half; its bound is tighter, so fewer
// words are weighed to the end. 16 points instead of 32: 68.1/68.3 | 71.6/72.6 (48: 67.6/68.1 |
// 71.6/72.6), and at 10,000 words 68.1/69.5 | 71.9/73.1 against 68.1/69.3 | 71.5/72.7, with a
// quarter less ranking time.
// On the merged tree (with the match of the final list and the passed rows' shares) 32 points
// give even 70.2/70.2, odd 74.2/75.3, and 16 even 69.7/69.7, odd 74.2/75.3.
constexpr int kLexiconShapePoints = 32;
constexpr float kShapeSideKeys = 2.8f;
constexpr float kShapeWeight = 2.0f;
constexpr float kShapeEndRadiusKeys = 1.25f;
constexpr float kShapeLengthLow = 0.7f;
constexpr float kShapeLengthHigh = 1.6f;
constexpr int kShapeRankLimit = 5;
constexpr int kShapeCandidates = 2;
constexpr float kShapeScoreSlope = 4.0f;
constexpr float kShapeOffsetQuantile = 0.75f;

// The variant switch tables, indexed by the search variant (1 for a language database without
// a second section, 3 with one; column 0 serves the short tolerance table). Entries that no
// variant in use reads are 0.
inline constexpr uint8_t switchLevelScale[4] = {0, 0, 0, 1};
inline constexpr uint8_t switchLevelCosts[4] = {0, 0, 0, 1};
inline constexpr uint8_t switchPairCost1[4] = {0, 0, 0, 1};
inline constexpr uint8_t switchCandidateScale[4] = {0, 0, 0, 1};
inline constexpr uint8_t switchHighLevelMode[4] = {0, 0, 0, 1};
inline constexpr uint8_t switchCandidateHalve[4] = {0, 0, 0, 1};
inline constexpr uint8_t switchTolA[4] = {0, 0, 0, 0};
inline constexpr uint8_t switchTolB[4] = {0, 0, 0, 1};
inline constexpr uint8_t switchTolC[4] = {0, 0, 0, 1};
constexpr int kVariantOneSection = 1;
constexpr int kVariantTwoSections = 3;
constexpr int kShortToleranceColumn = 0;
constexpr int kLongToleranceColumn = 3;

// The cost of a doubled key at the trace's start or end in the key sets (1/8 units before the
// key sets' factor of 7; the Parts leave its value open).
constexpr uint16_t kDoubleLetterCost = 64;

// The penalty budgets of the trace scorers: a word's walk is rejected once its step costs reach
// the word budget (raised per marked double beyond two), a suffix entry's once they reach the
// suffix budget. The Parts name them but leave their values open.
constexpr float kWordPenaltyBudget = 12.0f;
constexpr float kPenaltyBudgetPerDouble = 1.5f;
constexpr float kSuffixPenaltyBudget = 12.0f;
// The most a word may leave unmatched after its walk (a skipped key counts 0.5 or 1.25, a dropped
// one 1.25 or 1.5): two dropped keys. Open in the Parts too; without it every skip or drop fails.
constexpr float kUnmatchedLimit = 3.0f;

// The passes a trace search runs at a speed/accuracy value below 1000 (at 1000 it runs one in
// any case): one whole pass at the value's level, with both sweeps over the suffixes and the
// single pass's effort limits, instead of a short first pass and a looser second one. Measured
// on the recorded traces at 50,000 words, tuned on the even half: top1 64.6 -> 65.0 (even),
// 70.0 -> 70.5 (odd, held back), and at 10,000 words 68.6 -> 68.8 and 71.7 -> 72.9, while the
// 95th percentile of the decode time falls from about 50 ms to about 15 ms: the second pass
// found nothing the first whole one does not, and it ran on three traces of four.
constexpr int kTracePassLimit = 1;

// A pass that has scored more words than its candidate limit stops at its next list refresh
// when its best word still scores above this multiple of the accept limit. Measured on the
// recorded traces at 50,000 words, tuned on the even half: the 95th percentile of the words
// scored per trace falls from 992 to 827 (even) and from 1041 to 665 (odd, held back), top1
// 65.0 -> 64.3 (even) and 70.5 -> 70.5 (odd); 100 stops the same traces.
constexpr float kFarFromAcceptFactor = 1000.0f;

// A pass of one section stops at the end of a start pair once it has scored this multiple of
// its candidate limit, also inside the first group of pairs. On the recorded traces at 50,000
// words (candidate limit 642) the word that ends up first was scored by word 677 at the latest
// on the even half and by word 533 on the odd half, while the slowest twentieth of the traces
// scores 1,200 to 7,800 words, nine tenths of them in the first group. Top1 at 50k: even
// 63.6 -> 63.4, odd 67.7 -> 67.7; at 113k odd 66.1 -> 66.8; the 95th percentile of the decode's
// processor time at 50k falls from about 12 ms to about 9.5 ms (1.0 gives 8.5 ms but loses a
// first word found at 677 on the even half).
constexpr float kPassWordBudget = 1.5f;

// The whole-path match of the final list (ShapeMatch.h): the trace and each word's ideal path
// (the polyline through its key centres) resampled to kShapePoints points; the shape distance
// between the two normalised to kShapeSide (the larger side of the bounding box), the location
// distance in key widths with the ends weighing kLocationEndWeight against 1 in the middle. A
// word's trace score is multiplied by exp(s^2 / 2 kShapeSigma^2 + l^2 / 2 kLocationSigma^2),
// taken relative to the list's best word and at most exp(kShapeTermLimit), before the context
// rescoring raises it to the trace power. Measured on the recorded traces at 50,000 words, top1
// sequence/cold: without the match even 64.1/62.2, odd 67.9/68.1. Tuned on the even half
// (sigmas 6..30 by 0.3..1.5 keys): 12 and 0.6 give even 65.7/64.1 and odd (held back)
// 69.1/70.0; at 10,000 words even 68.3/68.6 -> 70.8/71.0, odd 70.5/70.0 -> 70.7/70.7. Tuned on
// the odd half, 6 and 1.5 win there (70.0/70.2) and give even (held back) 65.5/62.9. The end
// weight (1, 2, 3, 5) and the point count (16, 32, 48) move at most one trace of a half; the
// location term alone (no shape term) loses 1 to 3 traces a half; the factor taken after the
// context rescoring instead of before it gains nothing on either half. With the lexicon
// candidates above and the passed rows' shares in the tree, again at 50,000 words, top1
// sequence/cold, even | odd: 12 and 0.6 give 69.0/69.5 | 73.3/74.9, 6 and 1.5 69.5/69.2 |
// 74.2/74.7, 9 and 1.0 69.0/69.7 | 73.0/74.2, 6 and 1.0 69.0/69.2 | 74.7/75.3. The even half is
// flat across the four (within one trace); the odd half picks 6 and 1.0.
constexpr int kShapePoints = 32;
constexpr float kShapeSide = 100.0f;
constexpr float kShapeSigma = 6.0f;
constexpr float kLocationSigma = 1.0f;
constexpr float kLocationEndWeight = 2.0f;
constexpr float kShapeTermLimit = 40.0f;
// The trace passes build a list this long; the whole-path match and the context rescoring order
// it, and the first kFinalListLimit words are shown. Measured at 50,000 words with the match
// above, top1 sequence/cold: 8 (the shown list) even 65.7/64.1, odd 69.1/70.0; 12 even
// 66.0/64.3, odd 69.1/70.5; 16 even 66.0/64.3, odd 69.5/70.5; 24 and 32 as 16 (the passes'
// lists rarely hold more). 16 ties 12 on the even half and wins on the odd one, so either
// half's choice helps the other. At 10,000 words: even 70.8/71.0 as with 8, odd 70.7/70.7 ->
// 71.0/71.0; top4 at 50k rises by 1.6 to 2.3 points. The decode's time does not move. With the
// lexicon candidates in the tree the wider list loses on both halves (16: 68.1/68.5 | 73.0/73.5
// against 8: 69.0/69.5 | 73.3/74.9, sigmas 12 and 0.6; the candidates' placing taken from the
// first eight words only: 68.3/69.0 | 73.0/73.7), so the passes build the shown list's length.
constexpr int kTraceListLimit = 8;

// A pen-up row reaches only the keys within its distance threshold, and only those can end a
// word. A key beyond it, up to this multiple of the threshold, still ends a word, at its
// distance times the cost factor, so that a trace overshooting its last key keeps the word at
// a price instead of losing it. Measured on the recorded traces, tuned on the even half: at
// 50,000 words top1 64.6 -> 64.8 and top4 75.5 -> 75.8 (even), 70.7 -> 70.7 (odd, held back);
// tuned on the odd half nothing from 1.0 to 1.3 differs there, and a reach of 2 loses a top4
// word on the odd half. A cost of 1 to 4 lists the same first words.
constexpr float kNearEndKeyReach = 1.3f;
constexpr float kNearEndKeyCost = 2.0f;

// When a word's lists score it again, each stretch between its matched points should run the
// way its keys lead. A stretch that does not (but runs forwards) gets this bend (1 is a straight
// stretch; bends are capped at 5) instead of losing the word: the first scoring placed every
// key, and a word it rated best must still reach the list. Dropping such words lost, at
// 50,000 words, 17 (even) and 11 (odd) in-lexicon targets that the first scoring had accepted,
// 6 of them rated above the final winner. Top1 sequence/cold at 50,000 words, dropping (even
// 64.1/62.2, odd 67.9/68.1) against a bend of 1.0: even 65.0/63.2, odd 67.4/67.9; 1.5:
// 64.8/62.9, 68.4/68.6; 2: 64.3/62.5, 68.4/68.1; 3: 64.3/62.7, 68.4/68.1. Tuned on the odd
// half 1.5 wins and gains 0.7/0.7 on the even half; tuned on the even half 1.0 wins but loses
// 0.5/0.2 on the odd half, so 1.5, within 0.3 of it on even, is the smallest bend that gains on
// both. At 10,000 words: even 68.3/68.6 -> 68.8/69.0, odd 70.5/70.0 -> 71.2/70.7. Top4 gains
// 1.2 to 1.4 on every run at 50,000 words.
constexpr float kUnheldSegmentBend = 1.5f;

// The share of its weight that a row costs when the word passes it without a letter: a pen-up
// row (weight 1.6) or a turn. At the full weight an unused pen-up row, a hook or an overshoot
// after the last key, multiplied a word's score by about 2,000 through the penalty alone; on
// the even half at 50,000 words it was the only penalty of 9 of the 27 targets scored below the
// list. Top1 sequence/cold at 50,000 words, pen-up share with the turns at full weight: 1 even
// 64.8/62.9, odd 68.4/68.6; 0.5 65.3/63.6, 68.8/69.5; 0.35 65.3/63.9, 68.6/69.8; 0.2
// 65.3/64.1, 68.6/69.8; 0 65.7/64.3, 68.4/69.1. Tuned on the even half 0 wins and the odd half
// gains 0/0.5; tuned on the odd half 0.35 and 0.2 tie and the even half gains 0.5/1.2 at 0.2.
// Turn share with the pen-up at 0.2: 1 even 65.3/64.1, odd 68.6/69.8; 0.8 65.3/64.6,
// 68.4/69.8; 0.6 65.7/64.8, 69.8/70.0; 0.45 64.3/64.6, 69.3/68.8: 0.6 wins on either half and
// the other gains 1.2/0.2 (odd) or 0.4/0.7 (even). A pen-down row the word passes keeps its
// weight (a share of 0.5 gives the same figures). At 10,000 words both shares: even 68.8/69.0
// -> 70.5/70.8, odd 71.2/70.7 -> 71.2/71.7. With the whole-path match and the lexicon
// candidates in the tree (sigmas 6 and 1.0), pen-up share 0.2: even 69.0/69.2, odd 74.7/75.3;
// 0.1: 69.5/69.2, 74.7/75.3; 0: 70.2/70.2, 74.2/75.3 (turn share 0.5 with it: 70.4/70.2,
// 74.2/75.3). Tuned on the even half 0 wins again and the odd half keeps 74.2/75.3; tuned on
// the odd half 0.1 and 0.2 tie and the even half gets 69.5/69.2. The even half's choice stands:
// the odd half loses one trace in sequence against the even half's three and four.
constexpr float kPassedPenUpShare = 0.0f;
constexpr float kPassedTurnShare = 0.6f;

// The key unit K of the scorers' gap terms (an extra row costs 38 K, a dropped key 44 K, in the
// eighths of the key distances): the key height in whole coordinate units, divided by 16. Our
// keyboards hold key sizes in eighths, so keyHeight16 would make K eight times larger and an
// extra row cost as much as a key missed by three and a half keys; measured on the even half of
// the recorded traces at 50,000 words, this unit turns 11 misses into hits and none back.
constexpr int GapKeyUnit(int keyHeight8) {
    return (keyHeight8 + 7) / 16;
}

// Values of a per-level table at the seven breakpoints.
using LevelTable = float[7];

// The interpolation of a level table (floats) and of an i16 table (the increment truncated
// before it is added).
float LookUpLevel(const LevelTable& table, int level);
int16_t LookUpLevelInt(const LevelTable& table, int level);

struct SearchParameters {
    // --- set by the speed/accuracy value ---
    int16_t passLimit = 0;  // passes per trace, 2, or 1 at a value of 1000 or more
    int32_t passLevel[kPassCount] = {};
    uint32_t suffixEffortLimit[kPassCount] = {};  // metered ms
    uint32_t wordEffortLimit[kPassCount] = {};
    int32_t speedAccuracy = 0;
    int32_t previousSpeedAccuracy = 0;
    int32_t currentPassLevel = 0;
    int32_t lastPassLevel = 0;
    // The per-pass parameters below are derived and the table has its threshold factors.
    bool passParamsValid = false;

    // --- derived per pass ---
    float suffixScoreLimitHigh[kPassCount] = {};
    float suffixShapeLimit[kPassCount] = {};
    int16_t suffixLengthLimit[kPassCount] = {};
    float pairCostLimit1[kPassCount] = {};
    float pairCostLimit3[kPassCount] = {};
    float pairCostLimit4[kPassCount] = {};
    float pairGroupLimitLow[kPassCount] = {};
    float pairGroupLimitHigh[kPassCount] = {};
    float suffixScoreLimitLow[kPassCount] = {};
    int16_t candidateLimit[kPassCount] = {};
    int16_t recoveryAllowanceByPass[kPassCount] = {};

    // --- derived for the whole search ---
    float rowCostLimit = 16250.0f;
    float pathCostLimit = 12000.0f;
    int16_t highLevelMode = 0;  // 0, 1 or 2
    int16_t rowSpanMode = 0;    // 0, 1 or 3
    float scorerScale1 = 0;
    float scorerScale2 = 0;
    float scorerScale3 = 0;
    float scorerScale4 = 0;
    int16_t suffixFreeListLimit = 0;
    // The correction allowance by length: [0] by word length, [1] by suffix length.
    uint8_t lengthEditAllowance[2][kLengthEditEntries] = {};
    int16_t lengthEditFlag = 0;
    float lengthEditSlope = 0;
    // The search variant the tables above were derived for (-1 before the first derivation).
    int16_t derivedVariant = -1;

    // --- weight tables ---
    float traceTolerance = 11.0f;  // 7..15, learned from the user's choices
    uint16_t freqRangeRatio = 11000;
    float classWeights[kClassWeightCount] = {};  // by frequency class, from the tolerance
    float stepWeights[kStepWeightCount] = {};
    // Fixed once the calibration installed them.
    float flaggedClassWeights[kClassWeightCount] = {};
    float flaggedClassWeights3[kClassWeightCount] = {};
    float flaggedClassWeights0[kClassWeightCount] = {};
    float pathWeightsA[kStepWeightCount] = {};
    float pathWeightsB[kStepWeightCount] = {};
    float pathWeightsC[kStepWeightCount] = {};
    float class7Weight = 0;
    float class7Weight3 = 0;
    float class7Weight0 = 0;

    // The midpoints between adjacent key-row positions of the current keyboard.
    int16_t rowBoundary[kMaxKeyRows] = {};
    int16_t rowBoundaryCount = 0;
};

// The fixed weight tables of the scorers, as the calibration installs them.
void InstallFixedWeights(SearchParameters& parameters);

// The tolerance tables of one form (short: classWeights; long: stepWeights, which also raises
// classWeights[0] and [1] when the column's switch asks) for a tolerance clamped to 7..15.
void BuildToleranceTables(SearchParameters& parameters, int column, bool longForm, float tolerance);

// The pass levels and effort limits of a speed/accuracy value at a device time factor; returns
// the watchdog ticks. Limits are clamped into the unsigned range.
int ApplySpeedAccuracy(SearchParameters& parameters, int32_t value, float timeFactor);

// The per-pass parameters from the pass levels: variant is the search variant (column of the
// switch tables), secondSection whether the database has one, speedDefault the default
// speed/accuracy value. Leaves passParamsValid as it was.
void DerivePassTables(SearchParameters& parameters, int variant, bool secondSection,
                      int32_t speedDefault);

// Takes over what DerivePassTables wrote (the per-pass and whole-search blocks, the variant and
// the validity flag); the tolerance tables stay the receiver's.
void CopyDerivedTables(SearchParameters& to, const SearchParameters& from);

// The inflection-point table's threshold factors of a level.
float NearThresholdFactor(int32_t lastPassLevel);
float FarThresholdFactor(int32_t lastPassLevel);

}  // namespace zorvo::search
