// The trace search's driver: the passes over the start pairs with their stop rules, the filter
// of the enumerated words, the rescoring by context after each pass and the statistics command
// word.

#include <algorithm>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/Bridge.h"
#include "runtime/CharClass.h"
#include "runtime/Charset.h"
#include "runtime/EngineHost.h"
#include "runtime/EngineServices.h"
#include "runtime/KeyCodes.h"
#include "search/SearchDB.h"
#include "search/SearchServices.h"
#include "trace/IPTable.h"

namespace {

constexpr char kAssertFile[] = "SearchDB";
constexpr int kNoResultEvent = 177;
constexpr int kEditLayer = 2;
constexpr int kAltStickyKey = 2;
constexpr int kAltLockStickyKey = 10;
constexpr float kAcceptDivisor = 1.5f;
constexpr float kBestCostFactor = 1000.0f;
constexpr int kRefreshStep = 56;
constexpr int kRescoreTrace = 0;
constexpr int kExtendVariant3 = 1;
constexpr int kGroupBounds = 8;
// The last group index that may still step up. One more step gives 7, the last entry of an array
// of kGroupBounds, so an index raised under this limit stays inside it.
constexpr int kLastGroup = 6;
constexpr uint32_t kPrepareCap = 5;
constexpr uint32_t kWordCap = 7;
constexpr uint32_t kRankingCap = 2;
constexpr char kPauseText[] = " PAUSE Q7 TRIAL... ";

const float kPassWeightsFinnish[8] = {7.5f, 7.5f, 1.0f, 0.7f, 0.25f, 0.15f, 0.25f, 1.0f};
// One of the two tables is copied whole into passWeight. In this one entries 2 to 6 are zero, so
// only the first two and the last carry weight outside Finnish and Estonian.
const float kPassWeightsOther[8] = {1.1f, 1.1f, 0, 0, 0, 0, 0, 0.15f};

bool IsExtendedWord(const ZVWord& word) {
    return word.kind == ZVWordBase::kKindCompound;
}

bool HasContinuationFlags(const ZVWord& /*word*/) {
    // One-section databases carry none; a two-section head's continuations come with the
    // compound enumeration, which marks them extended.
    return false;
}

// The record the enumeration fills: every field the search writes back to its state.
void ResetForEnumeration(ZVWord& word) {
    // The assignment puts defaults over the whole search-data part of the record. The pool id is
    // held aside and put back, because the record has to go back to its pool under the same id.
    const int32_t id = word.poolId;
    static_cast<ZVWordSearchData&>(word) = ZVWordSearchData();
    word.poolId = id;
}

}  // namespace

// Gives null without a host or a word pool and otherwise hands on what GetWord returns. RunPassOf
// checks for null at both places where it takes a record.
ZVWord* ZVCSearchDB::TakeSearchWord(int reason) {
    ZVEngineHost* host = GetEngineHost();
    WordPool* pool = host != nullptr ? host->GetWordPool() : nullptr;
    return pool != nullptr ? pool->GetWord(reason) : nullptr;
}

// Runs passes until a stop rule holds and returns the number of words listed. Without a database
// it returns 0 at once; every later return of 0 also sends the no-result event, so the UI hears of
// an empty search.
int16_t ZVCSearchDB::SearchTrace(int& keyCode, WordArray& candidates) {
    if (dbm == nullptr) {
        return 0;
    }
    // The UI thread's language switch, keyboard load, user-database reopening, lookups and tap
    // search all take the dictionary mutex: while the search holds it they wait.
    if (!dbm->GetMutex().IsHeldByCurrentThread()) {
        // The caller is expected to hold the mutex already. A caller that does not is reported,
        // and the search goes on under the lock taken below.
        ReportAssertion(kAssertFile, __LINE__, "dbm->GetMutex().IsHeldByCurrentThread()");
    }
    ZVMutexLocker hold(dbm->GetMutex());
    TraceSearchScope scope(*this);
    // The count is cleared before LetterKeyLimit() is called, so the call does not meet the value
    // of an earlier search. Its answer then stays fixed until the reset below.
    traceLetterKeys.store(-1, std::memory_order_relaxed);
    traceLetterKeys.store(LetterKeyLimit(), std::memory_order_relaxed);
    // Back to the keyboard's own count when the search ends, however it ends.
    struct LetterKeysReset {
        std::atomic<int>& keys;
        ~LetterKeysReset() { keys.store(-1, std::memory_order_relaxed); }
    } letterKeysReset{traceLetterKeys};
    // A shift typed before the trace was released when the trace left its first key; the
    // words are still shifted.
    traceShifted = stickyRelease != 0;
    // The release is used up here, so it shifts this trace and not the next one too. ShiftScope
    // clears the shifted flag on every way out.
    stickyRelease = 0;
    struct ShiftScope {
        uint8_t& shifted;
        ~ShiftScope() { shifted = 0; }
    } shiftScope{traceShifted};
    limitFlag = 0;
    budgetBase = zorvo::search::kWordPenaltyBudget;
    budgetPerDouble = zorvo::search::kPenaltyBudgetPerDouble;
    suffixBudget = zorvo::search::kSuffixPenaltyBudget;
    unmatchedLimit = zorvo::search::kUnmatchedLimit;
    keyCandidateOffered = 0;
    passesRun = 0;
    // After the largest value the count goes on at 1, so counting never brings it back to 0.
    shapeSearchCount = shapeSearchCount == UINT32_MAX ? 1 : shapeSearchCount + 1;
    // The passes build the wider list; anything else that refreshes a list builds the shown one.
    finalListLimit = std::max<int>(kFinalListLimit, zorvo::search::kTraceListLimit);
    struct ListLimitReset {
        int& limit;
        ~ListLimitReset() { limit = kFinalListLimit; }
    } listLimitReset{finalListLimit};
    ClearCandidateLists(false, 0);

    const bool sections = dbm->GetExtraSections() > 0;
    const bool sectionsChanged = sections != secondSection;
    secondSection = sections;
    searchVariant.store(secondSection ? kProfileTwoSections : kProfileOneSection);
    const int variant = searchVariant.load();
    // The settings path derives for the variant it last saw; this trace's limits (the accept
    // limit below, the first pass's copy) must be this variant's.
    if (sectionsChanged || !GetParameters().passParamsValid ||
        GetParameters().derivedVariant != variant) {
        DerivePassParameters();
    }
    // Tables built for the other number of sections do not fit the new database layout, so a
    // change drops them before the first pass.
    if (sectionsChanged) {
        FreeSectionTables();
    }
    totalEffort = 0;

    int n = 0;
    // The row count is read under the table's lock. The same condition guards the Unlock further
    // down, so the two must be changed together.
    if (links != nullptr && links->table != nullptr) {
        n = links->table->Lock().GetCount();
    }
    const bool finnish = dbm->IsFinnishOrEstonian();
    std::copy(std::begin(finnish ? kPassWeightsFinnish : kPassWeightsOther),
              std::end(finnish ? kPassWeightsFinnish : kPassWeightsOther), passWeight);
    passWeightMode = finnish ? 1 : 0;
    if (links != nullptr && links->table != nullptr) {
        links->table->Unlock();
    }
    const zorvo::search::SearchParameters& p = GetParameters();
    // With 30 rows the limit is 20 times rowCostLimit. The best cost starts at 1000 times the
    // limit, so that no stop rule takes it for a result before a word was scored.
    acceptLimit = float(n) * p.rowCostLimit / kAcceptDivisor;
    bestCost = kBestCostFactor * acceptLimit;
    const int noKey = GetSpecialKeyCode(0);
    keyCode = noKey;

    ZVEngineHost* host = GetEngineHost();
    if (host != nullptr) {
        host->SetSearchStartTime(uint32_t(GetEngineTimeOfDayMs()));
    }
    // An analyzer that has already stopped still gets an end time and the no-result event, so the
    // start time set above does not stay open.
    if (!AnalyzerRunning()) {
        if (host != nullptr) {
            host->SetSearchEndTime(uint32_t(GetEngineTimeOfDayMs()));
        }
        DeliverSMUIEvent(kNoResultEvent, 0, nullptr);
        return 0;
    }

    int16_t r = 0;
    for (int i = 0;; ++i) {
        if (!AnalyzerRunning()) {
            break;
        }
        // A good best cost ends the passes only when something was found, a word or a key code. In
        // the first three rounds an empty result goes on to the next pass whatever the cost; from
        // the fourth on the cost alone decides.
        if ((i > 2 || r != 0 || keyCode != noKey) && bestCost <= acceptLimit) {
            break;
        }
        // Also after empty passes: the third level (always 1000) is no pass's while passLimit
        // is at most 2.
        if ((i > 0 && i >= GetParameters().passLimit) || i >= zorvo::search::kPassCount) {
            break;
        }
        // A pass needs a strictly higher level than the one before: with levels 10, 20, 20 the
        // third pass is not run.
        if (i > 0 && !(GetParameters().passLevel[i] > GetParameters().passLevel[i - 1])) {
            break;
        }
        ++passesRun;
        // Each pass replaces r and keyCode, so both describe the last pass run and not a sum over
        // the passes.
        r = secondSection ? RunSectionPass(i, keyCode, candidates, variant, 1, 1)
                          : RunPass(i, keyCode, candidates, variant, 1, 1);
        ZVCandidateRescoring* rescoring = GetCandidateRescoring();
        // Whether the context rescoring can run is asked before the shape match, because the shape
        // match is told whether another rescoring follows it.
        const bool rescored = rescoring != nullptr && rescoring->IsAvailable(kRescoreTrace);
        ApplyShapeMatch(candidates, !rescored);
        if (rescored) {
            rescoring->RescoreCandidates(candidates, kRescoreTrace, nullptr);
        }
    }
    // Shape candidates join only a list that has words and no key code. They come after the last
    // pass was rescored, so the context rescoring runs once more over the longer list, and r takes
    // the new count.
    if (r > 0 && keyCode == noKey && AnalyzerRunning() && AddShapeCandidates(candidates) > 0) {
        if (ZVCandidateRescoring* rescoring = GetCandidateRescoring();
            rescoring != nullptr && rescoring->IsAvailable(kRescoreTrace)) {
            rescoring->RescoreCandidates(candidates, kRescoreTrace, nullptr);
        }
        r = int16_t(candidates.GetCount());
    }
    if (host != nullptr) {
        host->SetSearchEndTime(uint32_t(GetEngineTimeOfDayMs()));
    }
    // The list shown is the best of what the whole-path match and the context made of the wider
    // one; the pen-down key's character stays wherever they put it.
    for (int i = candidates.GetCount() - 1; i >= 0 && candidates.GetCount() > kFinalListLimit;
         --i) {
        if (candidates[i]->specialCandidate == 0) {
            ReleaseWord(candidates.TakeAt(i), 0, kReleaseFinalInsertion);
        }
    }
    // r can be 0 while candidates still holds words of an earlier pass, since a pass cut short by
    // the analyzer returns 0. The smaller of the two numbers keeps such a search on the no-result
    // path.
    r = std::min<int16_t>(r, int16_t(candidates.GetCount()));
    // The rows go back to the table's pool; nothing after the search reads them.
    ClearRowLists(true, true);
    if (r > 0 && candidates.GetCount() > 0) {
        StampStatsFields(candidates);
        CheckStatsCommand(candidates[0]);
        return r;
    }
    DeliverSMUIEvent(kNoResultEvent, 0, nullptr);
    return r;
}

// On a match the text of the word is replaced before the statistics toggle is requested.
// HandleStatsCommand runs for any word that is not null, and after a match it sees the pause text
// instead of the command.
void ZVCSearchDB::CheckStatsCommand(ZVWord* best) {
    if (best == nullptr) {
        return;
    }
    if (best->Compare(statsCommandWord.GetData(), statsCommandWord.GetLength()) == 0 &&
        IsTrackingRunning()) {
        best->text = Str(kPauseText);
        RequestStats(kStatsToggle);
    }
    HandleStatsCommand(best);
}

namespace {

// What a pass copies of its parameters at its start.
struct PassCopy {
    int16_t candidateLimit = 0;
    uint32_t wordEffortLimit = 0;
};

}  // namespace

int16_t ZVCSearchDB::RunPass(int pass, int& keyCode, WordArray& candidates, int variant,
                             int /*keyFlag1*/, int /*keyFlag2*/) {
    return RunPassOf(pass, keyCode, candidates, variant, false);
}

int16_t ZVCSearchDB::RunSectionPass(int pass, int& keyCode, WordArray& candidates, int variant,
                                    int /*keyFlag1*/, int /*keyFlag2*/) {
    return RunPassOf(pass, keyCode, candidates, variant, true);
}

// The two pass functions share their skeleton; sectioned marks RunSectionPass's steps.
int16_t ZVCSearchDB::RunPassOf(int pass, int& keyCode, WordArray& candidates, int variant,
                               bool sectioned) {
    ZVEngineHost* host = GetEngineHost();
    // Either of the two sticky keys counts. The state is read once, so the letters-only filter
    // cannot change in the middle of a pass.
    const bool alt = host != nullptr && (host->IsStickyKeyActive(kAltStickyKey) ||
                                         host->IsStickyKeyActive(kAltLockStickyKey));
    if (!AnalyzerRunning() || dbm == nullptr) {
        return 0;
    }
    // The pass indexes the level and limit arrays below, so it is forced into their range first.
    pass = std::clamp(pass, 0, zorvo::search::kPassCount - 1);
    passIndex = int16_t(pass);
    traceParameters.currentPassLevel = traceParameters.passLevel[pass];
    if (!GetParameters().passParamsValid) {
        DerivePassParameters();
    }
    const zorvo::search::SearchParameters& p = GetParameters();
    // The second limit is three quarters of the first: a first limit of 8 gives 6.
    pairScoreLimit[0] = p.pairCostLimit1[pass];
    pairScoreLimit[1] = 0.75f * p.pairCostLimit1[pass];
    pairScoreLimit[2] = p.pairCostLimit3[pass];
    pairScoreLimit[3] = p.pairCostLimit4[pass];
    PassCopy copy;
    copy.candidateLimit = p.candidateLimit[pass];
    // The section search uses the effort limit of index 1 in all its passes; the other search uses
    // the one of its pass.
    copy.wordEffortLimit = p.wordEffortLimit[sectioned ? 1 : pass];
    candidateStep = int16_t(copy.candidateLimit / 3);
    const int noKey = GetSpecialKeyCode(0);
    keyCode = noKey;
    StartPassMeter();
    // On the edit layer the pass ends without words. keyCode was set to no key just before, so the
    // caller does not see a stale one.
    if (KeyboardLayer() == kEditLayer) {
        return 0;
    }
    // Without sections each pass starts from a fresh high best cost. The section search resets it
    // in its first pass only, so later passes are measured against the best cost found so far.
    if (!sectioned) {
        bestCost = kBestCostFactor * GetParameters().rowCostLimit;
    }
    passEffort = 0;
    letterKeyCount = uint8_t(LetterKeyLimit());
    const int layer = KeyboardLayer();

    // Later passes do not prepare the trace again. They set the length window, then count,
    // classify and group what the first pass built, now under the limits of their own level.
    if (pass > 0) {
        SetLengthWindow(pathLengthB, pathLengthC, pathLengthA);
        CountKeyPairs();
        ClassifySuffixes(true);
        GroupKeyPairs();
    } else {
        dbm->SetWordMode(0, 1);
        PrepareFirstPass(variant);
        if (sectioned) {
            bestCost = kBestCostFactor * acceptLimit;
            acceptLimit = float(rows.GetCount()) * GetParameters().rowCostLimit / kAcceptDivisor;
        }
    }
    const int c1 = keyPairCounts[0];
    const int c2 = keyPairCounts[1];
    const int c3 = keyPairCounts[2];
    const int c4 = keyPairCounts[3];
    int16_t groupEnd[kGroupBounds] = {};
    // The bounds cut the start pairs into groups. In the section search c4 = 4, c1 = 12 and c2 =
    // 18 give 4, 6, 8, 10, 12, 14, 16, 18. In the other search c1 = 12 and c2 = 20 give 12 four
    // times, then 14, 16, 18, 20.
    if (sectioned) {
        groupEnd[0] = int16_t(c4);
        for (int j = 1; j <= 3; ++j) {
            groupEnd[j] = int16_t(c4 + j * (c1 - c4) / 4);
        }
        groupEnd[4] = int16_t(c1);
        for (int j = 1; j <= 3; ++j) {
            groupEnd[4 + j] = int16_t(c1 + j * (c2 - c1) / 3);
        }
    } else {
        for (int j = 0; j < 4; ++j) {
            groupEnd[j] = int16_t(c1);
            groupEnd[4 + j] = int16_t(c1 + (c2 - c1) * (j + 1) / 4);
        }
    }

    // Only the first pass empties the candidate list, the tap words and the threshold caches.
    // Later passes work on with what the earlier ones left.
    if (pass == 0) {
        ZVEngineHost* h = GetEngineHost();
        if (h != nullptr) {
            h->RecycleWords(&candidates);
        } else {
            for (int i = 0; i < candidates.GetCount(); ++i) {
                ReleaseWord(candidates[i], 0, kReleaseScratchWord);
            }
        }
        candidates.Clear();
        dbm->SetSvsRootIndex(1, 0);
        dbm->ResetTapWordBuffer(0);
        freezeLists = 0;
        std::fill(std::begin(thresholdCaches), std::end(thresholdCaches), 0.0f);
    }

    // The enumeration looks a word's suffix up by id: an index per id of this pass.
    std::fill(suffixIdIndex.begin(), suffixIdIndex.end(), int16_t(-1));
    // Ids 7, 3, 7 put index 0 at entry 7 and index 1 at entry 3, so the first of two equal ids
    // wins. The array grows to the largest id seen, and -1 marks an id that was not accepted.
    for (int i = 0; i < acceptedSuffixIds.GetCount(); ++i) {
        const uint16_t id = acceptedSuffixIds[i];
        if (id >= suffixIdIndex.size()) {
            suffixIdIndex.resize(size_t(id) + 1, -1);
        }
        if (suffixIdIndex[id] < 0) {
            suffixIdIndex[id] = int16_t(i);
        }
    }

    const bool last = pass >= GetParameters().passLimit - 1;
    MeterStep(kPrepareCap, 1);
    // The mark is taken after the preparation's meter step, so the effort compared with the limit
    // below is that of the enumeration alone.
    effortMark = passEffort;
    ZVWord* word = TakeSearchWord(kTakeScratchWord);
    if (word == nullptr) {
        return 0;
    }
    enumeratedCount = 0;
    evaluatedWordCount = 0;
    rescoringMode = 0;
    rankedLeaveCount = missedLeaveCount = rankedRefreshCount = missedRefreshCount = 0;
    pairVariantCount = 0;
    strongCandidateCount = 0;
    int refreshedStrong = 0;
    int refreshedEvaluated = 0;
    // Only the last pass of a search without sections sweeps the pairs twice. AdmitWord gives the
    // first sweep the words with likely suffixes and the second sweep the rest.
    const int sweeps = !sectioned && last ? 2 : 1;
    bool stopped = false;
    int previousKind = 0;
    if (sectioned) {
        dbm->SetWordMode(0, pass == 0 ? 1 : 0);
    }
    const int extendArgument = variant == kProfileTwoSections ? kExtendVariant3 : 0;

    for (int u = 0; u < sweeps && !stopped && AnalyzerRunning(); ++u) {
        groupIndex = 0;
        if (u > 0) {
            dbm->ReleaseCandidateWords();
            for (int i = classifiedCount; i < acceptedSuffixes.GetCount(); ++i) {
                dbm->CollectCompoundParts(*acceptedSuffixes[i]);
            }
        }
        const int pairs = startPairs.GetCount();
        for (int j = 0; j < pairs && AnalyzerRunning(); ++j) {
            const ZVKeyPair& pair = *startPairs[j];
            // The group rises by one step at most per pair. With bounds of 12 four times, pairs 12
            // to 15 take it from 0 to 4, so it can lag behind the bounds for a few pairs.
            if (groupIndex <= kLastGroup && j >= groupEnd[groupIndex]) {
                ++groupIndex;
                if (sectioned) {
                    dbm->SetWordMode(groupIndex, pass == 0 ? 1 : 0);
                }
            }
            // A pair with a kind of its own gets its own length window. The first plain pair after
            // it puts the common window back; further plain pairs leave it alone.
            if (sectioned) {
                if (pair.kind != 0) {
                    SetPairLengthWindow(pair);
                } else if (previousKind != 0) {
                    SetLengthWindow(pathLengthB, pathLengthC, pathLengthA);
                }
                previousKind = pair.kind;
            }
            dbm->StartWordEnumeration(pair.firstKey, pair.secondKey, layer, false, false, 0, 0);
            // A request to extend is good for one call. It is dropped here so that none is carried
            // over from the last pair, and again after each word found, so that a skipped word
            // does not extend the next call.
            extendEnumeration = 0;
            for (;;) {
                ResetForEnumeration(*word);
                const bool extend = extendEnumeration != 0;
                if (dbm->EnumerateWords(*word, layer, extend && extendArgument != 0, false) == 0) {
                    break;
                }
                extendEnumeration = 0;
                if (alt && IsLettersOnly(*word)) {
                    continue;
                }
                if (word->suffixClass >= lengthClassLimit && !IsExtendedWord(*word)) {
                    continue;
                }
                // Counted before the admission, while evaluatedWordCount is raised after it. The
                // stop rules below go by the admitted words.
                ++enumeratedCount;
                if (!AdmitWord(*word, u, sectioned)) {
                    continue;
                }
                MeterStep(kWordCap, 2);
                int count = 0;
                scoredAsGiven = pair.kind == 0 && !IsExtendedWord(*word) ? 1 : 0;
                ++evaluatedWordCount;
                // Evaluation may keep the record it was given, so word must not be used again
                // until it is replaced by the record handed back. Null means none came back, and
                // the pool supplies a new one.
                ZVWord* next = pair.kind == 0 ? EvaluateWord(word, count, variant)
                                              : EvaluatePairVariant(word, pair, count, variant);
                if (count > 0) {
                    ++strongCandidateCount;
                    next = UpdateRankedList(next, variant);
                }
                word = next != nullptr ? next : TakeSearchWord(kTakeFreshWord);
                // An empty pool ends the pass, but the words ranked so far still go into the list
                // below.
                if (word == nullptr) {
                    stopped = true;
                    break;
                }
            }
            if (stopped || !AnalyzerRunning()) {
                stopped = true;
                break;
            }
            const uint32_t effort = passEffort - effortMark;
            // The first word of a trace is scored among the first words of its pass: past a
            // multiple of the candidate limit the rest only costs time, first group or not.
            if (!sectioned && float(evaluatedWordCount) >
                                  zorvo::search::kPassWordBudget * float(copy.candidateLimit)) {
                stopped = true;
                break;
            }
            if (sectioned) {
                // The last pair needs no refresh here, because the one after the loops follows at
                // once. The effort limit applies from pair c1 on.
                if (j == pairs - 1 || (j >= c1 && effort > copy.wordEffortLimit)) {
                    stopped = true;
                    break;
                }
                // With a candidate limit of 90 the step is 30, so a refresh needs 31 more
                // evaluated words. It also needs pair c3, or pair c4 with more than 90 words
                // evaluated.
                if (evaluatedWordCount > refreshedEvaluated + candidateStep &&
                    (j >= c3 || (j >= c4 && copy.candidateLimit < evaluatedWordCount))) {
                    RefreshRankedList(candidates, 0, variant);
                    refreshedEvaluated = evaluatedWordCount;
                    const int noted = refreshedEvaluated;
                    // The more words were scored, the worse a best cost may be to end the pass.
                    // With a limit of 90, more than 180 words accept a cost below 3 times the
                    // accept limit and more than 360 one below 8 times. From pair c3 on, 4 times
                    // is enough.
                    if (bestCost < acceptLimit ||
                        (2 * copy.candidateLimit < noted && bestCost < 3 * acceptLimit) ||
                        (std::min(4 * int(copy.candidateLimit), 1000) < noted &&
                         bestCost < 8 * acceptLimit) ||
                        (j >= c3 && bestCost < 4 * acceptLimit)) {
                        stopped = true;
                        break;
                    }
                    rescoringMode = 0;
                }
                continue;
            }
            if (j >= c1 && effort > copy.wordEffortLimit) {
                stopped = true;
                break;
            }
            // Pairs before c2 go on without a stop test, unless the pair is at c1 or later and
            // more words than the candidate limit were evaluated.
            if (j < c2 && !(j >= c1 && evaluatedWordCount > copy.candidateLimit)) {
                continue;
            }
            // An earlier pass ends here without looking at its best cost; SearchTrace does that
            // before it starts the next one.
            if (!last) {
                stopped = true;
                break;
            }
            // The end of the first sweep forces a refresh, so that a good best cost can spare the
            // second sweep.
            const bool anotherSweep = j == pairs - 1 && u + 1 < sweeps;
            if (strongCandidateCount > refreshedStrong + kRefreshStep || anotherSweep) {
                RefreshRankedList(candidates, 0, variant);
                refreshedStrong = strongCandidateCount;
                if (bestCost < GetParameters().rowCostLimit) {
                    stopped = true;
                    break;
                }
                // Enough words scored and nothing near the accept limit: the words still to come
                // rarely change that, and such traces are the slowest.
                const bool listed = candidates.GetCount() > 0 && candidates[0] != nullptr;
                if (evaluatedWordCount > copy.candidateLimit &&
                    (!listed ||
                     candidates[0]->score > zorvo::search::kFarFromAcceptFactor * acceptLimit)) {
                    stopped = true;
                    break;
                }
                rescoringMode = 0;
            }
        }
    }
    // After a stop of the analyzer the scratch record goes back and the list is left unrefreshed.
    if (!AnalyzerRunning()) {
        ReleaseWord(word, 0, kReleaseScratchWord);
        return 0;
    }
    // The last refresh fills the candidates from the ranked lists, so it has to come before those
    // are cleared.
    RefreshRankedList(candidates, 1, variant);
    ClearCandidateLists(false, 0);
    MeterStep(kRankingCap, 3);
    ReleaseWord(word, 0, kReleaseScratchWord);
    // A first candidate that stands for a key gives the key code, and then the check of the final
    // word list is left out.
    keyCode = ZVDbm::GetFirstCandidateValue(&candidates);
    if (keyCode == noKey) {
        CheckFinalList(candidates, pass);
        keyCode = noKey;
    }
    MeterStep(kPrepareCap, 4);
    totalEffort += passEffort;
    return int16_t(candidates.GetCount());
}

// Letters are tested as Unicode after conversion from the current code page. A word without any
// letters counts as letters only.
bool ZVCSearchDB::IsLettersOnly(const ZVWord& word) const {
    for (int i = 0; i < word.letters.GetLength(); ++i) {
        if (!IsLetterChar(CodePageByteToUnicode(word.letters.GetAt(i), CurrentCharset))) {
            return false;
        }
    }
    return true;
}

// Decides whether an enumerated word is worth scoring, and fills suffixIndex and stemEnd, also for
// some words it then refuses. Each refusal goes through drop, which clears the word's svs bit.
bool ZVCSearchDB::AdmitWord(ZVWord& word, int sweep, bool sectioned) {
    const uint32_t id = word.lastKeyIndex;
    const int index = id < suffixIdIndex.size() ? suffixIdIndex[id] : -1;
    auto drop = [&](bool ownSource) {
        dbm->ClearSvsBit(uint32_t(word.wordId), 0, ownSource && word.source != 0);
        return false;
    };
    if (index < 0) {
        return drop(true);
    }
    word.suffixIndex = int16_t(index);
    const ZVSuffix* suffix =
        index < acceptedSuffixes.GetCount() ? acceptedSuffixes[index] : nullptr;
    const int suffixKeys = suffix != nullptr ? suffix->pathLength : 0;
    // A path of 7 keys with a suffix of 2 gives 4. A suffix as long as the path or longer gives 0
    // and not a negative index.
    word.stemEnd = std::max(0, word.pathLength - 1 - suffixKeys);
    const int cls = std::min<int>(word.suffixClass, kGroupBounds - 1);
    const bool flagged = HasContinuationFlags(word);
    if (sectioned && !IsExtendedWord(word) && word.pathLength > 0) {
        // A word of one part must end on a pair of the trace's end.
        const int n = word.pathLength;
        const int last = word.keyPath[n - 1];
        // A path of one key has no key before the last, so the key is paired with itself. A repeat
        // noted at the key before does the same.
        const int before = n == 1 || word.keyRepeats[n - 2] != 0 ? last : word.keyPath[n - 2];
        const int q = FindKeyPair(kEndPairList, last, before);
        if (q < 0) {
            // The language's special key (its apostrophe key) is never an end pair's: a word
            // ending on it stays.
            const ZVDbm::Keyboard* keyboard = dbm->GetCurrentKeyboard();
            const int special = keyboard != nullptr ? keyboard->GetApostropheKey() : kNoKey;
            if (special == kNoKey || (last != special && before != special)) {
                return drop(true);
            }
            return true;
        }
        // End pairs past endPairsWithinLow are taken only while the group has not passed the
        // word's class, and only up to the bound of that class. For class 3 that ends once the
        // group is 4.
        if (!flagged && q >= endPairsWithinLow && !(groupIndex <= cls && q < pairGroupEnd[cls])) {
            return drop(false);
        }
        return true;
    }
    const bool early =
        flagged || index < strongSuffixCount || (groupIndex <= cls && index < suffixGroupEnd[cls]);
    if (sectioned) {
        return early ? true : drop(false);
    }
    // The first sweep takes the early words and the second the others. The group starts again at 0
    // in each sweep, so a word met at the same pair is judged by the same group both times.
    if ((sweep == 0) == early) {
        return true;
    }
    return drop(false);
}

// Searches the list itself and not the index array, so it does not depend on a pass having filled
// that array. The first of equal ids is found, as in the array.
int ZVCSearchDB::FindSuffixId(uint32_t id) const {
    for (int i = 0; i < acceptedSuffixIds.GetCount(); ++i) {
        if (acceptedSuffixIds[i] == id) {
            return i;
        }
    }
    return -1;
}

// Shifts the common length window by the difference between this pair's key distance and that of
// its base pair. Without a keyboard the window stays as it was.
void ZVCSearchDB::SetPairLengthWindow(const ZVKeyPair& pair) {
    const ZVDbm::Keyboard* keyboard = dbm->GetCurrentKeyboard();
    if (keyboard == nullptr) {
        return;
    }
    int d1 = keyboard->GetKeyPairDistance(pair.firstKey, pair.secondKey, false) -
             keyboard->GetKeyPairDistance(pair.baseFirstKey, pair.baseSecondKey, false);
    const int d2 = keyboard->GetKeyPairDistance(pair.secondKey, pair.baseSecondKey, false);
    int o = 0;
    // Take lengths B 100, C 140, A 120 with d1 = 10 and d2 = 15. Kind 5 gives 125, 165, 145; kind
    // 4 gives 95, 135, 115; kind 6 widens both sides to 95 and 165 with 130 for the third.
    if (pair.kind == 5) {
        d1 += d2;
    } else if (pair.kind == 4) {
        d1 -= d2;
    } else if (pair.kind == 6) {
        o = d2;
    }
    // The shift may not take B below 0, where the cast to uint16_t would wrap to a very long
    // length. The max in the call does the same once o is taken off.
    d1 = std::max(d1, -int(pathLengthB));
    SetLengthWindow(uint16_t(std::max(pathLengthB + d1 - o, 0)), uint16_t(pathLengthC + d1 + o),
                    uint16_t(pathLengthA + d1));
}
