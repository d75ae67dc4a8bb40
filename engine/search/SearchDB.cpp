/*
 * Sets up, resets and tears down the engine's word search, and holds the plumbing that its trace
 * and tap searches share. Settings live in process-wide atomics and in a parameter block under a
 * lock; a trace search works on its own copy, chosen through a thread-local pointer, and hands
 * derived tables back at its end. Words leave through one release function that returns them to
 * the host's pool, and rows go back to the table or are deleted. Teardown saves the statistics
 * first and then empties each list that owns objects, while the links and the pool are still
 * needed.
 */
#include "search/SearchDB.h"

#include <algorithm>

#include "dbm/Dbm.h"
#include "runtime/Bridge.h"
#include "runtime/EngineHost.h"
#include "runtime/EngineServices.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsStore.h"
#include "trace/IPAnalyzer.h"
#include "trace/IPTable.h"

namespace {

// The trace search running on this thread, if any.
thread_local const ZVCSearchDB* tracingSearch = nullptr;

// Release codes of the candidate lists, in list order.
constexpr int kListReleaseCodes[ZVCSearchDB::kCandidateListCount] = {13, 14, 34, 15, 16};
// The threshold cache of each list; the third list has none.
constexpr int kNoCache = -1;
// Indexes into thresholdCaches, one per candidate list; kNoCache must be tested before use because
// it is no valid index.
constexpr int kListCaches[ZVCSearchDB::kCandidateListCount] = {0, 1, kNoCache, 2, 3};
constexpr int32_t kWordKindTypedLiteral = 3;
constexpr int32_t kMaxWordChoiceComplement = 1000;
constexpr char kStatsCommandWord[] = "ypcc4";

}  // namespace

std::atomic<int32_t> ZVCSearchDB::speedAccuracyDefault{kInitialSpeedAccuracy};
std::atomic<int32_t> ZVCSearchDB::speedAccuracyValue{kInitialSpeedAccuracy};
std::atomic<int32_t> ZVCSearchDB::wordChoiceDelay{kInitialWordChoiceDelay};
// Starts at 1000 - 400 = 600, the same relation SetWordChoiceDelay keeps afterwards.
std::atomic<int32_t> ZVCSearchDB::wordChoiceDelayComplement{kMaxWordChoiceComplement -
                                                            kInitialWordChoiceDelay};
std::atomic<int32_t> ZVCSearchDB::searchVariant{kInitialSearchVariant};
std::atomic<float> ZVCSearchDB::ipThresholdFactorNear{kInitialNearFactor};
std::atomic<float> ZVCSearchDB::ipThresholdFactorFar{kInitialFarFactor};
std::atomic<float> ZVCSearchDB::timeFactor{1.0f};
std::atomic<float> ZVCSearchDB::timeFactorCopy{1.0f};
std::atomic<int32_t> ZVCSearchDB::searchWatchdogTicks{kInitialWatchdogTicks};
std::atomic<int32_t> ZVCSearchDB::freqRangeRatioValue{kInitialFreqRangeRatio};
std::atomic<uint8_t> ZVCSearchDB::statsTracking{0};
std::atomic<uint8_t> ZVCSearchDB::tapRelationMask{ZVCSearchDB::kRelationMaskFar};

// --- life ---

ZVCSearchDB::ZVCSearchDB(ZVBackEndLinks* links) : links(links) {
    statsCommandWord.Assign(kStatsCommandWord);
    SettingsStore* store = GetSettingsStore();
    // Without a settings store tracking starts off.
    statsTracking.store(store != nullptr && store->Get(kSettingTrackInputSpeed) != 0 ? 1 : 0);
    os = GetOS();
    dbm = GetDbm();
    // Building a new search also resets these process-wide values, whatever an earlier object left
    // in them. The speed/accuracy values, the word choice delay and the search variant are not
    // touched here and survive a restart of the search.
    ipThresholdFactorNear.store(kInitialNearFactor);
    ipThresholdFactorFar.store(kInitialFarFactor);
    freqRangeRatioValue.store(kInitialFreqRangeRatio);
    timeFactor.store(1.0f);
    ResetTapSearch();
    appIntegration = GetApplicationIntegration();
    ClearRowLists(false, false);
}

ZVCSearchDB::~ZVCSearchDB() {
    if (heldPoints != nullptr) {
        // The array holds pointers, so its elements are deleted before the array itself.
        heldPoints->DeleteAll();
        delete heldPoints;
        heldPoints = nullptr;
    }
    FreeSectionTables();
    // Copied into the recorder first, so that the block saved below carries the current tracking
    // flag.
    stats.savedTracking = statsTracking.load();
    // Only a calibrated search has taken the saved state, so only its own may replace it.
    if (calibrated) {
        ZVMutexLocker hold(statsLock);
        SaveStatsState();
    }
    ReleaseSearchTables();
    ClearTapKeyPairList();
    dbm = nullptr;
}

// Each list here owns its objects, so emptying it means releasing them. The pointers are cleared
// afterwards, which lets this run again without a double release.
void ZVCSearchDB::ReleaseSearchTables() {
    ResetSuffixPool(true);
    ClearKeyPairList(kStartPairList);
    ClearKeyPairList(kEndPairList);
    // Without the table lock the rows are deleted here instead of joining the table's spare pool.
    ClearRowLists(true, false);
    ClearCandidateLists(false, 0);
    if (heldCandidate != nullptr) {
        ReleaseWord(heldCandidate, 0, kReleaseHeldCandidate);
        heldCandidate = nullptr;
    }
    // Either word may be null; ReleaseWord ignores that.
    ReleaseWord(tapLiteralWord, 0, kReleaseTapLiteral);
    ReleaseWord(tapContinuationWord, 0, kReleaseTapContinuation);
    tapLiteralWord = tapContinuationWord = nullptr;
    acceptedSuffixIds.Clear();
}

int ZVCSearchDB::SearchProfile() const {
    return dbm != nullptr && dbm->GetExtraSections() > 0 ? kProfileTwoSections : kProfileOneSection;
}

// --- process-wide values ---

void ZVCSearchDB::SetSpeedAccuracyDefault(int32_t value) {
    speedAccuracyDefault.store(value);
}

void ZVCSearchDB::SetWordChoiceDelay(int32_t value) {
    wordChoiceDelay.store(value);
    // Computed in 64 bits because 1000 minus a large negative value would overflow 32. A delay of
    // 400 gives 600, 1500 gives 0 and -50 gives 1000.
    const int64_t complement = int64_t{kMaxWordChoiceComplement} - value;
    wordChoiceDelayComplement.store(
        static_cast<int32_t>(std::clamp<int64_t>(complement, 0, kMaxWordChoiceComplement)));
}

// The limits use integer division on 64-bit products. With the default at 333 they are 266 and
// 133: a value of 266 or more is class 3, 133 to 265 is class 2, and less is class 1.
int32_t ZVCSearchDB::SpeedAccuracyClass() {
    const int64_t value = speedAccuracyValue.load();
    const int64_t standard = speedAccuracyDefault.load();
    if (value >= (8 * standard) / 10) {
        return 3;
    }
    return value < (4 * standard) / 10 ? 1 : 2;
}

void ZVCSearchDB::ResetProcessWideValues() {
    speedAccuracyDefault.store(kInitialSpeedAccuracy);
    speedAccuracyValue.store(kInitialSpeedAccuracy);
    wordChoiceDelay.store(kInitialWordChoiceDelay);
    wordChoiceDelayComplement.store(kMaxWordChoiceComplement - kInitialWordChoiceDelay);
    searchVariant.store(kInitialSearchVariant);
    ipThresholdFactorNear.store(kInitialNearFactor);
    ipThresholdFactorFar.store(kInitialFarFactor);
    timeFactor.store(1.0f);
    timeFactorCopy.store(1.0f);
    searchWatchdogTicks.store(kInitialWatchdogTicks);
    freqRangeRatioValue.store(kInitialFreqRangeRatio);
    statsTracking.store(0);
    tapRelationMask.store(kRelationMaskFar);
    // The re-edit marks are static as well, so they would otherwise carry over from one test to
    // the next.
    reEditMarks.Clear();
}

// --- the parameters a thread sees ---

ZVCSearchDB::TraceSearchScope::TraceSearchScope(ZVCSearchDB& search)
    : search(search), previous(tracingSearch) {
    {
        // The copy and its revision are taken under one lock, so they belong together; the
        // destructor relies on that to tell whether the settings changed meanwhile.
        ZVMutexLocker hold(search.parametersLock);
        search.traceParameters = search.parameters;
        revision = search.parametersRevision;
    }
    // Set last, so GetParameters answers with the trace copy only once it is filled.
    tracingSearch = &search;
}

ZVCSearchDB::TraceSearchScope::~TraceSearchScope() {
    // Restoring the earlier pointer instead of null keeps nested scopes on one thread correct.
    tracingSearch = previous;
    const zorvo::search::SearchParameters& derived = search.traceParameters;
    ZVMutexLocker hold(search.parametersLock);
    zorvo::search::SearchParameters& kept = search.parameters;
    // Tables go back only if the settings are still those that were copied; otherwise tables
    // derived from old settings would overwrite newer ones. They must also be valid and add
    // something: the kept block has none, or has them for another variant.
    if (search.parametersRevision == revision && derived.passParamsValid &&
        (!kept.passParamsValid || kept.derivedVariant != derived.derivedVariant)) {
        zorvo::search::CopyDerivedTables(kept, derived);
    }
}

bool ZVCSearchDB::InTraceSearch() const {
    return tracingSearch == this;
}

// The answer depends on the calling thread: during a trace the analyzer thread gets the copy while
// the UI thread gets the settings block from the same object.
const zorvo::search::SearchParameters& ZVCSearchDB::GetParameters() const {
    return InTraceSearch() ? traceParameters : parameters;
}

bool ZVCSearchDB::MayInitTableThresholds() const {
    if (links == nullptr || links->table == nullptr) {
        return false;
    }
    // The thread running the trace search may write, since it is the one reading the table; other
    // threads must wait until the analyzer is idle. A missing analyzer counts as idle.
    return InTraceSearch() || links->analyzer == nullptr || !links->analyzer->IsRunning();
}

// --- the time meter ---

void ZVCSearchDB::StartPassMeter() {
    meterMark = meterNow = GetEngineTickMs();
    passEffort = 0;
}

// Caps each step so that one long pause cannot use up a pass's effort. With the mark at 100, now
// at 180 and a cap of 50, 50 is added; the mark still moves to 180, so the other 30 ms are not
// charged later. The sum stops at UINT32_MAX instead of wrapping.
void ZVCSearchDB::MeterStep(uint32_t cap, int /*checkpoint*/) {
    const int64_t now = GetEngineTickMs();
    meterNow = now;
    if (meterMark < now) {
        const int64_t step = std::min<int64_t>(cap, now - meterMark);
        passEffort = static_cast<uint32_t>(
            std::min<int64_t>(int64_t{passEffort} + step, int64_t{UINT32_MAX}));
    }
    meterMark = now;
}

// --- words and lists ---

void ZVCSearchDB::ReleaseWord(ZVWord* word, int deleteWord, int releaseCode) {
    if (word == nullptr) {
        return;
    }
    ZVEngineHost* host = GetEngineHost();
    WordPool* pool = host != nullptr ? host->GetWordPool() : nullptr;
    if (pool == nullptr) {
        // Nobody can reuse it.
        delete word;
        return;
    }
    pool->ReturnWord(word, deleteWord != 0, releaseCode);
}

void ZVCSearchDB::ClearCandidateLists(bool keepPenaltyList, int deleteWords) {
    for (int list = 0; list < kCandidateListCount; ++list) {
        // A kept penalty list keeps its threshold cache too, since the cache describes the words
        // still in it.
        if (list == kPenaltyList && keepPenaltyList) {
            continue;
        }
        WordArray& words = candidateLists[list];
        for (int i = 0; i < words.GetCount(); ++i) {
            ReleaseWord(words[i], deleteWords, kListReleaseCodes[list]);
        }
        words.Clear();
        if (kListCaches[list] != kNoCache) {
            thresholdCaches[kListCaches[list]] = 0.0f;
        }
    }
}

// The old candidate is released even when the list turns out empty, so a call with no list simply
// clears it.
ZVWord* ZVCSearchDB::HoldFirstCandidate(WordArray* list) {
    if (heldCandidate != nullptr) {
        ReleaseWord(heldCandidate, 0, kReleaseHeldCandidate);
        heldCandidate = nullptr;
    }
    if (list == nullptr || list->GetCount() == 0) {
        return nullptr;
    }
    heldCandidate = (*list)[0];
    // Taking the word out of the list moves ownership to heldCandidate; left in both places, it
    // would be released twice.
    list->RemoveAt(0);
    if (heldCandidate != nullptr && heldCandidate->kind == kWordKindTypedLiteral) {
        heldCandidate->wordId = ZVWordBase::kWordIdKnownTyped;
    }
    return heldCandidate;
}

void ZVCSearchDB::ClearRowLists(bool releaseRows, bool lockTable) {
    ZVCIPTable* table = links != nullptr ? links->table : nullptr;
    if (releaseRows) {
        // Asking for the lock without a linked table falls back to deleting the rows.
        const bool toTable = lockTable && table != nullptr;
        if (toTable) {
            table->Lock();
        }
        auto release = [&](ZVCIPTableRow* row) {
            if (toTable) {
                table->ReleaseRow(row);
            } else {
                delete row;
            }
        };
        // An Exit row stands in the pass-row list too; only the Entry rows are the exit list's.
        for (int i = 0; i < exitRows.GetCount(); ++i) {
            // This loop has to run before the pass rows are released: it reads the type of each
            // exit row, and an Exit row is freed through the pass-row list.
            if (exitRows[i]->m_IPType == Entry) {
                release(exitRows[i]);
            }
        }
        for (int i = 0; i < rows.GetCount(); ++i) {
            release(rows[i]);
        }
        for (int i = 0; i < doubleRows.GetCount(); ++i) {
            release(doubleRows[i]);
        }
        if (toTable) {
            table->Unlock();
        }
    }
    rows.Clear();
    doubleRows.Clear();
    exitRows.Clear();
}

// --- tap search state ---

void ZVCSearchDB::ResetTapSearch() {
    tapDigitRun = 0;
    tapTypedLength = 0;
    tapEnumeratedLength = 0;
    tapLetters.Clear();
    tapTypedLetters.Clear();
    // The true also releases the typed word's state and the two held result words, not just the
    // candidate store.
    ResetTapCandidates(true);
    tapContinuationOpen = false;
    ClearTapList(tapBestList);
    // Every per-position table of the word; a key of 0 would be a real key.
    std::fill(std::begin(tapTyped), std::end(tapTyped), 0);
    std::fill(std::begin(tapTypedTail), std::end(tapTypedTail), 0);
    std::fill(std::begin(tapReversed), std::end(tapReversed), 0);
    // Filled with the no-key value, unlike the tables around it, because 0 is the index of a real
    // key.
    std::fill(std::begin(tapTypedKeys), std::end(tapTypedKeys), kNoKey);
    for (uint8_t* table : {tapUpperFlags, tapLetterFlags, tapListedFlags, tapSeparatorFlags,
                           tapNeighbourFlags, tapUnmaskable, tapShiftedFlags, tapWordEndFlags}) {
        // The tables decay to pointers in the list, so the length is given by hand; each one
        // listed must have kTapPositions entries.
        std::fill(table, table + kTapPositions, 0);
    }
    std::fill(std::begin(tapKeyMasks), std::end(tapKeyMasks), 0);
    std::fill(std::begin(tapKeyClasses), std::end(tapKeyClasses), 0);
    std::fill(std::begin(tapCaseBytes), std::end(tapCaseBytes), 0);
    SetTypedKeys(ByteString(), 0);
    PrepareStemTables();
}
