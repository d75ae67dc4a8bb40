#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "dbm/BitBuffer.h"
#include "runtime/Array.h"
#include "runtime/Mutex.h"
#include "runtime/Str.h"
#include "runtime/Word.h"
#include "search/SearchParameters.h"
#include "search/ShapeCandidates.h"
#include "search/ShapeMatch.h"
#include "search/TapCandidates.h"
#include "search/TapKeyPairs.h"
#include "search/TracePassData.h"
#include "search/TypingStatistics.h"
#include "search/WalkState.h"
#include "trace/BackEndLinks.h"
#include "trace/IPTable.h"
#include "trace/SearchHandOff.h"

class ZVApplicationIntegration;
class ZVDbm;
class ZVOS;

// The engine's one word search: the state of the trace search and of the tap search, the
// tolerance learned from the user, the speed and accuracy parameters, the per-layout key tables
// and the links to the other back-end objects. The state machine builds it at every search
// restart, refreshes it after each language or layout change and destroys it at the next restart
// or the engine's stop.
//
// Threads: construction, destruction, RefreshParameters, the calibration, SetSpeedAccuracy and
// the static setters run on the UI thread; the trace search on the analyzer thread. The
// speed/accuracy parameters are the settings path's (parameters, written under parametersLock);
// a trace search works on a copy of them taken when it starts (TraceSearchScope), so that a
// setting changed meanwhile takes effect with the next trace. The process-wide values are
// atomic.
class ZVCSearchDB : public ZVSearchHandOff, public ZVTracePassData {
public:
    // The search profile of the table's search-time pass: 3 for a language database with a
    // second section, else 1.
    static constexpr int kProfileOneSection = 1;
    static constexpr int kProfileTwoSections = 3;

    static constexpr int kKeyCount = kIPKeyCount;
    static constexpr int kNeighbourSlots = 10;  // the key itself and up to 9 neighbours
    static constexpr int kMaskKeys = 32;        // keys 0..31 have a bit in the masks
    static constexpr uint8_t kNoKey = ::kNoKey;

    // The candidate lists of the trace search, in order.
    enum CandidateList {
        kRankedList = 0,
        kMissedList = 1,
        kThirdList = 2,
        kRescoredList = 3,
        kPenaltyList = 4,
        kCandidateListCount = 5,
    };
    static constexpr int kThresholdCacheCount = 4;  // ranked, missed, rescored, penalty

    // Release codes of the word pool's bookkeeping.
    static constexpr int kReleaseHeldCandidate = 2;
    static constexpr int kReleaseSectionEntry = 77;
    static constexpr int kReleaseTapLiteral = 72;
    static constexpr int kReleaseTapContinuation = 73;

    // The character-relation table's cells: relation kinds and class flags.
    static constexpr uint8_t kRelationSameKey = 0x80;
    static constexpr uint8_t kRelationNearKey = 0x40;
    static constexpr uint8_t kRelationFarKey = 0x20;
    static constexpr uint8_t kRelationNone = 0xFF;
    static constexpr uint8_t kClassWordMark = 0x80;  // apostrophe and hyphen
    static constexpr uint8_t kClassListedKey = 0x60;
    static constexpr uint8_t kClassNearListedKey = 0x20;
    static constexpr uint8_t kClassLetter = 0x10;
    static constexpr uint8_t kClassDigit = 0x08;
    static constexpr uint8_t kClassPrimaryMark = 0x04;
    static constexpr uint8_t kClassLetterOrDigitBits = 0x1C;

    // The benchmark's bounds.
    static constexpr int kBenchmarkDeadlineMs = 70;
    static constexpr int kBenchmarkRuns = 10;
    static constexpr int kBenchmarkRounds = 4000;

    // Initial values of the process-wide values.
    static constexpr int32_t kInitialSpeedAccuracy = 333;
    static constexpr int32_t kInitialWordChoiceDelay = 400;
    static constexpr int32_t kInitialSearchVariant = 3;
    static constexpr int32_t kInitialWatchdogTicks = 10;
    static constexpr int32_t kInitialFreqRangeRatio = 11000;
    static constexpr float kInitialNearFactor = 0.65f;
    static constexpr float kInitialFarFactor = 0.8f;

    // The two records of the second-section tables.
    struct SectionEntry {
        uint32_t packed;  // entry offset | character count << 24 | continuation flag << 29
        uint8_t firstLetter;
        uint8_t secondLetter;  // 0 for a one-character entry
        uint8_t pad[2];
    };
    static_assert(sizeof(SectionEntry) == 8, "an entry record is 8 bytes");
    static constexpr uint32_t kSectionContinuationBit = 1u << 29;
    static constexpr int kSectionCountShift = 24;
    static constexpr uint32_t kSectionOffsetMask = (1u << kSectionCountShift) - 1;
    // A record pool of the second-section search: count records of recordSize bytes.
    struct RecordPool {
        std::unique_ptr<uint8_t[]> records;
        uint32_t count = 0;
        uint32_t capacity = 0;
        uint32_t recordSize = 0;
    };
    static constexpr uint32_t kPoolRecords = 1000;
    static constexpr uint32_t kCombinationRecordSize = 6;
    static constexpr uint32_t kWideRecordSize = 64;

    // While a trace search of this object runs on the calling thread: the search's copy of the
    // parameters, taken at the start, is what GetParameters answers and DerivePassParameters
    // derives. One per search, on the analyzer thread. At its end, tables the search derived go
    // back to the settings path's parameters unless those changed meanwhile, so that the next
    // trace starts on them.
    class TraceSearchScope {
    public:
        explicit TraceSearchScope(ZVCSearchDB& search);
        ~TraceSearchScope();
        TraceSearchScope(const TraceSearchScope&) = delete;
        TraceSearchScope& operator=(const TraceSearchScope&) = delete;

    private:
        ZVCSearchDB& search;
        const ZVCSearchDB* previous;
        uint32_t revision = 0;
    };

    // Takes the dictionary manager, the host services and the application integration from the
    // object factory; reads no dictionary data (the layout tables come with the first refresh).
    explicit ZVCSearchDB(ZVBackEndLinks* links);
    ~ZVCSearchDB() override;

    // The trace word search on the analyzer thread, inside the pen-up sample's analysis (which
    // holds the dictionary mutex for the whole search): up to passLimit passes fill candidates
    // (at most 8 ranked words) and keyCode the first candidate's key value. The number of
    // candidates of the last pass; 0 without a dictionary (no event) or when nothing was found
    // (event 177).
    int16_t SearchTrace(int& keyCode, WordArray& candidates) override;

    // After a language or layout change: the key tables, the character-relation table and the
    // second-section tables of the current language and keyboard; the first refresh of an
    // object also sets the key costs and calibrates (once per object). Hands the
    // inflection-point table its threshold factors. Always 1.
    int RefreshParameters();

    ZVBackEndLinks* GetLinks() const { return links; }

    // --- process-wide values (the settings path; any thread reads them) ---

    static void SetSpeedAccuracyDefault(int32_t value);
    // Stores the value and 1000 minus it, clamped to 0..1000.
    static void SetWordChoiceDelay(int32_t value);
    // 3 at or above eight tenths of the default, 1 below four tenths, else 2.
    static int32_t SpeedAccuracyClass();
    // Every process-wide value back to its initial value (tests).
    static void ResetProcessWideValues();

    static std::atomic<int32_t> speedAccuracyDefault;
    static std::atomic<int32_t> speedAccuracyValue;
    static std::atomic<int32_t> wordChoiceDelay;
    static std::atomic<int32_t> wordChoiceDelayComplement;
    static std::atomic<int32_t> searchVariant;
    static std::atomic<float> ipThresholdFactorNear;
    static std::atomic<float> ipThresholdFactorFar;
    static std::atomic<float> timeFactor;
    static std::atomic<float> timeFactorCopy;
    // One-second ticks after which the state machine's watchdog restarts the search.
    static std::atomic<int32_t> searchWatchdogTicks;
    static std::atomic<int32_t> freqRangeRatioValue;
    static std::atomic<uint8_t> statsTracking;

    // --- the time meter (engine tick clock, so that no wall-clock jump can charge a pass) ---

    // A pass's start: the mark is now and the pass effort 0.
    void StartPassMeter();
    // Adds the time since the last checkpoint, at most cap ms, to the pass effort. The
    // checkpoint names the call site only.
    void MeterStep(uint32_t cap, int checkpoint);

    // --- words and lists ---

    // Hands the word back to the state machine's word pool (deleted there with deleteWord);
    // without a pool the word is deleted. The code is the pool's bookkeeping only.
    void ReleaseWord(ZVWord* word, int deleteWord, int releaseCode);
    // Releases the words of the first four candidate lists (and of the penalty list unless it
    // is kept), empties the lists and zeroes their threshold caches.
    void ClearCandidateLists(bool keepPenaltyList, int deleteWords);
    // Releases the held candidate; then takes the list's first word out as the new one (a kind-3
    // word gets the id kWordIdKnownTyped). Null for an empty or no list.
    ZVWord* HoldFirstCandidate(WordArray* list);
    // With releaseRows the rows held go back: to the table's spare pool under its lock with
    // lockTable, else they are destroyed. Then the three row lists are empty.
    void ClearRowLists(bool releaseRows, bool lockTable);

    // --- the trace pass: rows, path measures, key sets, suffix candidates ---
    // (TracePass.cpp, PathMeasures.cpp, KeySets.cpp, SuffixCandidates.cpp)

    using ZVSearchHandOff::CopyPoint;
    static constexpr int kEndPairList = 0;
    static constexpr int kStartPairList = 1;

    // The first pass's preparation in its order: the rows taken over, the suffix pool reset,
    // the end keys, the row measures, the suffix or compound candidates, the start pairs.
    void PrepareFirstPass(int variant);
    void TakeOverTrace(int pass, int variant, bool copyRows, bool clearSecondList);
    void MeasureRows(int variant, bool clearTableRows);
    void SetLengthWindow(uint16_t a, uint16_t b, uint16_t c);
    // False (nothing set) when last, capped at 7, is below first.
    bool SetSuffixLevels(bool clear, int first, int last, int set);
    void ClassifySuffixes(bool withLookup);
    void BuildSectionBands();

    // Row accessors: the one place that reads a row's per-key tables. Every one answers a null
    // row or a key at or above the letter key count with its none value.
    uint16_t GetRowKeyReach(const ZVCIPTableRow* row, int key) const;
    uint16_t GetRowKeyDistance(const ZVCIPTableRow* row, int key) const;
    uint16_t GetKeyDistance(const ZVCIPTableRow* row, int key) const;
    uint16_t GetSegmentKeyDistance(const ZVCIPTableRow* row, int key) const;
    uint16_t GetSegmentKeyReach(const ZVCIPTableRow* row, int key, int pointLimit) const;
    float GetSegmentKeyFactor(const ZVCIPTableRow* row, int key) const;
    uint16_t GetSegmentKeyPoint(const ZVCIPTableRow* row, int key, int pointLimit,
                                int16_t* point) const;
    int16_t GetSegmentKeyPoints(const ZVCIPTableRow* row, int key, ZVPoint& p1, ZVPoint& p2,
                                int16_t* second);
    // The trace point list, clamped; null only when no list can be had.
    ZVFixedData* GetTracePoint(int i);
    int32_t GetPointBend(int i);
    void CopyPoint(ZVPoint& out, int i);
    bool IsOutsideTrace(int i) const;
    bool IsNotAfterInWalk(int a, int b) const;
    bool IsBeforeInWalk(int a, int b) const;
    static bool IsRowSkipKind(int kind) { return kind == 8; }
    static int RowFlagA(const ZVCIPTableRow* row);
    static int RowFlagB(const ZVCIPTableRow* row);
    bool IsListedKey(int key, int choice, int* index = nullptr) const;
    // The design-unit key-pair vector (the trace's own unit); (0, 0) for a key out of range.
    void GetKeyPairVector(int firstKey, int secondKey, ZVVector& vector) const;
    // The first capital mark between a and b in walk order: its x (0: none).
    int FindMarkBetween(int a, int b, int* value1, int* value2) const;
    bool TestKeyDirection(int keyA, int keyB, int keyC, bool listed, bool turnVariant,
                          const ZVPoint& p1, const ZVPoint& p2, int i1, int i2, float* factor,
                          float* weight, int j, int e, int f, int g, bool detour);
    float AngleDifference(int keyA, int keyB, int p, int q, const ZVVector& r1, const ZVVector& r2,
                          int16_t* pairLength);
    float DetourFactor(const int16_t* points, int k, int j, float x);
    int KeyRunCentroid(int key, int index, int runLength, bool minimum);
    void SetRowWindow();
    float StepCost(const ZVCIPTableRow* row, int kind, uint8_t advance, int16_t* counter,
                   float* out, bool extraCost);
    bool SegmentFactor(int keyA, int keyB, int keyC, bool rejectBothEqual, bool rescoring,
                       bool listed, const ZVPoint& p1, const ZVPoint& p2, int i1, int i2,
                       ZVPoint p3, ZVPoint p4, int j1, int j2, float* factor, int v1, int v2,
                       int v3, int v4, bool detour);

    ZVKeyPair* AddKeyPair(int list, int firstKey, int secondKey, float factor1, float factor2,
                          float weightFactor, float measure, uint16_t cost1, uint16_t cost2,
                          uint16_t extra, bool replace);
    ZVKeyPair* AddAlternativePair(int list, int firstKey, int secondKey, float weightFactor,
                                  float measure, uint8_t baseFirstKey, uint8_t baseSecondKey,
                                  int kind, uint8_t pastLimit);
    void GroupKeyPairs();
    void CountKeyPairs();
    int FindKeyPair(int list, int firstKey, int secondKey) const;
    void ClearKeyPairList(int list);
    Array<ZVKeyPair*>& PairList(int list) { return list == kEndPairList ? endPairs : startPairs; }
    void ReverseRows();
    void BuildEndKeys();
    // Gives the pen-up row a costed reach to the keys just beyond its threshold; the table is
    // locked.
    void ReachNearEndKeys(const ZVCIPTable& table);
    void BuildStartPairs();
    // The end-key list, or null when the key is listed already at a lower cost.
    Array<ZVSuffixKey*>* AddEndKey(int key, uint16_t cost, int kind, int pointIndex);
    void CopyEndKey(int newKey, int existingKey);
    void ClearEndKeys();
    // On the letter layer: the alternative pairs of the dictionary's tables (end-pair tables
    // for list 0, start-pair tables for 1) for the first budget plain records of the list.
    void WidenKeyPairs(int list, int budget);
    // The apostrophe-free reading of the current suffix entry, a new object: with a second
    // section by key positions and marks, without one by letters.
    ZVSuffix* BuildCompoundVariant();
    ZVSuffix* BuildSuffixVariant();

    ZVSuffix* AcquireSuffix();
    void ReleaseSuffix(ZVSuffix* suffix, bool deleteNow);
    void ResetSuffixPool(bool deleteNow);
    int KeepSuffix(ZVSuffix* suffix);
    void CollectCompoundCandidates(int pass, int mode);
    void CollectSuffixCandidates(int pass, int mode);
    // The suffix scorer: nonzero when it accepts the entry, leaving its score and class in it.
    virtual int ScoreSuffix(ZVSuffix* suffix, int mode);
    // The suffix's far end by the scores of its usable ends (0 A, 1 B; A on a tie), with its end
    // kind: 1 A only, 9 B only, 4 both; -1 and kind 0 when neither is usable.
    static int ChooseSuffixEnd(bool aUsable, bool bUsable, float aScore, float bScore,
                               int16_t* endKind);

    // --- second-section tables ---

    void FreeSectionTables();
    void FailSectionTables();
    // The entry table, the combination table, the single-key bit set, the key-count array and
    // the two record pools of the current language; a failed allocation frees them all and
    // sets sectionTablesFailed.
    void BuildSectionTables();

    // --- calibration and parameters (SearchParameters.cpp) ---

    // Once per object, at the first refresh: the device speed, the default speed/accuracy
    // value and the time factor, settings 2, 4, 5 and 22, the fixed weights, the tolerance
    // tables, the speed/accuracy parameters and the typing-statistics block.
    void Calibrate();
    // The benchmark: the smallest of at most ten timed runs, at least 1 ms.
    uint32_t MeasureDeviceSpeed();
    // The pass levels and effort limits of a speed/accuracy value, then DerivePassParameters.
    void SetSpeedAccuracy(int32_t value);
    // The per-pass parameters from the pass levels; the table's threshold factors.
    void DerivePassParameters();
    void BuildToleranceTables(int column, bool longForm, float tolerance);
    // The parameters as the calling thread sees them: a trace search's own copy inside its
    // scope, else the settings path's.
    const zorvo::search::SearchParameters& GetParameters() const;

    // --- the trace search: driver, candidate evaluation, ranked lists, final check ---
    // (TraceSearch.cpp, RankedLists.cpp, FinalCheck.cpp)

    static constexpr int kFinalListLimit = 8;
    // Release codes of the candidate evaluation and the lists.
    static constexpr int kReleaseReadingWord = 151;
    static constexpr int kReleaseReading = 152;
    static constexpr int kReleaseVariantWord = 18;
    static constexpr int kReleaseVariant = 19;
    static constexpr int kReleaseVariantRejected = 20;
    static constexpr int kReleaseWordForVariant = 21;
    static constexpr int kReleaseWordRejected = 28;
    static constexpr int kReleaseRankedDuplicate = 5;
    static constexpr int kReleaseMissedDuplicate = 6;
    static constexpr int kReleaseRescoredDuplicate = 7;
    static constexpr int kReleaseRefreshRanked = 8;
    static constexpr int kReleaseRefreshMissed = 9;
    static constexpr int kReleaseRefreshRescored = 10;
    static constexpr int kReleaseRefreshPenalty = 11;
    static constexpr int kReleaseFinalPenalty = 12;
    static constexpr int kReleaseFinalInsertion = 17;
    static constexpr int kReleaseFinalCheck = 24;
    static constexpr int kReleaseScratchWord = 22;
    // Word pool request codes.
    static constexpr int kTakeScratchWord = 2;
    static constexpr int kTakeReading = 3;
    static constexpr int kTakeFreshWord = 4;
    static constexpr int kTakeKeyCandidate = 1;

    // One pass over the start pairs (RunPass: one-section databases; RunSectionPass: with a
    // second section). The number of candidates after it; 0 when the analyzer stopped or the
    // keyboard shows the edit layer.
    int16_t RunPass(int pass, int& keyCode, WordArray& candidates, int variant, int keyFlag1,
                    int keyFlag2);
    int16_t RunSectionPass(int pass, int& keyCode, WordArray& candidates, int variant, int keyFlag1,
                           int keyFlag2);
    void CheckStatsCommand(ZVWord* best);
    // The statistics command words ("STaTisTicS", "ReseT") on the analyzer thread: the best
    // candidate's text shows the answer, the request goes to the UI thread.
    void HandleStatsCommand(ZVWord* best);
    // Runs a statistics request at once on the UI thread, else posts it there.
    void RequestStats(int request);
    // Tracking is enabled and active (read under the statistics lock).
    bool IsTrackingRunning() const;

    ZVWord* EvaluateWord(ZVWord* word, int& count, int variant);
    ZVWord* EvaluatePairVariant(ZVWord* word, const ZVKeyPair& pair, int& count, int variant);
    ZVWord* UpdateRankedList(ZVWord* word, int variant);
    ZVWord* UpdateMissedList(ZVWord* word, int variant);
    ZVWord* UpdateRescoredList(ZVWord* word, int variant);
    ZVWord* UpdatePenaltyList(ZVWord* word, int variant);
    float RefreshRankedList(WordArray& candidates, int final, int variant);
    ZVWord* InsertRankedWord(WordArray& list, ZVWord* word, int limit, int maxPosition,
                             bool option);
    bool TraceWordContinues() const;
    // Caps lock is sticky key 9 on while the automatic capital does not hold it; the automatic
    // capital raises the first letter only.
    static bool IsCapsLockOn();
    // Shift is on, or was released by the tap phase of the trace being searched.
    bool IsTraceShifted() const;
    // The final refresh's ordering of "will" and "well" on an English keyboard, and the pen-down
    // key's character as the second candidate.
    void ApplyWillWellRule(WordArray& candidates);
    void AddPenDownKeyCandidate(WordArray& candidates, bool continues);
    // Returns the no-key code.
    int CheckFinalList(WordArray& candidates, int pass);
    // Weighs the list's scores by how well the whole trace matches each word's ideal path, in
    // shape and in location (ShapeMatch.h), before the context rescoring reads them; without a
    // rescoring the list is ordered again by the weighed scores.
    void ApplyShapeMatch(WordArray& candidates, bool reorder);
    // The analyzer's points of the trace into shapeTrace; their number.
    int CopyShapeTrace();
    // The size of a ranked list under the search variant.
    int ListSize(int list, int variant) const;
    // A word from the state machine's pool; null without one.
    static ZVWord* TakeSearchWord(int reason);
    // After the passes: the best few words of a whole-path match against the entire lexicon
    // that the list lacks join it (ShapeCandidates.cpp). The number added; none to an empty
    // list, with a second section or without a held trace.
    int AddShapeCandidates(WordArray& candidates);

    int16_t RunPassOf(int pass, int& keyCode, WordArray& candidates, int variant, bool sectioned);
    bool IsLettersOnly(const ZVWord& word) const;
    // The pass's filter of an enumerated word: its suffix looked up among the accepted ones,
    // the sweep it belongs to; a dropped word's candidate bit is cleared.
    bool AdmitWord(ZVWord& word, int sweep, bool sectioned);
    int FindSuffixId(uint32_t id) const;
    // The length window of a start pair of an alternative kind (two-section pass).
    void SetPairLengthWindow(const ZVKeyPair& pair);

    // The ranked lists' freeze flag and counters (reset by the pass).
    uint8_t freezeLists = 0;
    uint16_t rankedLeaveCount = 0;
    uint16_t missedLeaveCount = 0;
    uint16_t rankedRefreshCount = 0;
    uint16_t missedRefreshCount = 0;
    uint16_t pairVariantCount = 0;
    // The strong candidates of the pass and their count at the last refresh.
    int16_t strongCandidateCount = 0;
    int16_t evaluatedWordCount = 0;
    int16_t candidateStep = 0;
    uint8_t groupIndex = 0;
    // The passes the last trace search ran.
    int16_t passesRun = 0;
    // Set once the pen-down key candidate stands in the list (the final check reads it).
    uint8_t keyCandidateOffered = 0;
    // The pass's accepted-suffix index by suffix id (-1: not accepted).
    std::vector<int16_t> suffixIdIndex;
    // The trace's points for the whole-path match, kept so that a search allocates only when a
    // trace is longer than any before.
    std::vector<zorvo::search::ShapePoint> shapeTrace;
    // The length of the list the passes build (kTraceListLimit while a trace is searched): cut to
    // kFinalListLimit once the whole-path match and the context rescoring have ordered it.
    int finalListLimit = kFinalListLimit;
    // Counts the trace searches, for the words' mark of the one that weighed them (never 0).
    uint32_t shapeSearchCount = 1;

    // --- the tap search (TapSearch.cpp) ---

    // Release codes of the tap search's own words.
    static constexpr int kReleaseTapWord = 24;
    static constexpr int kReleaseTypedWordSpare = 187;
    static constexpr int kReleaseTapList = 75;

    // One tapped key on the UI thread: key index (255 none), the character in the current
    // character set (0 none), a key code of the key-code table (0 none), a value handed on to the
    // nested calls and whether a word is replayed. 0 when the caller is to handle the key itself
    // (also after the search finished a word because of it), else 1. Fills the list with the
    // ranked words of the word typed so far.
    int SearchTap(WordArray& list, int key, int character, uint8_t keyCode, int passThrough,
                  uint8_t replay);
    // The prefix form of a two-section database; the caller's guards have run.
    int SearchTapPrefix(WordArray& list, int key, int character, uint8_t keyCode, int passThrough,
                        uint8_t replay);
    // Searches a word already in the editor again: all its letters but the last are loaded, the
    // last is replayed; second (when not empty) puts the typed word's own entry first.
    void SearchExistingWord(WordArray& list, const ByteString& word, const ByteString& second);
    // The typed word and its tables back to empty.
    void ResetTapSearch();

    // The longest word a dictionary pass (0 to 3) fetches for a typed length.
    static int TapPassWindow(int typed, int pass);

    // The key pairs of the first two typed keys (TapKeyPairs.cpp).
    void BuildKeyPairRecords();
    // The pairs through which two swapped letters of the word's start are fetched: the first two
    // typed keys in swapped order, and the first with the third typed key.
    void AddSwappedFirstPair();
    void AddFirstAndThirdKeyPair();
    void AddPairAlternative(int firstKey, int secondKey, int baseFirstKey, int baseSecondKey,
                            int kind, int cost, bool pastLimit);
    void ClearTapKeyPairList();
    // The copies of a word delivered under an alternative pair (text starting with the typed
    // keys' letters) and the apostrophe-free copy; filed with the delivered record. Returns the
    // live count; false in stopped when the store can take no more.
    int FileDeliveredRecord(const zorvo::search::TapKeyPair& pair, bool* stopped);

    // Ranking and word finishing (TapRanking.cpp): 0 while the word goes on, else the word is
    // done (the search then starts the next one).
    int RankTapCandidates(WordArray& list, bool notBackspace, bool wordEnds);
    // The first candidate becomes the typed word (with count, a literal of that many typed
    // letters after it does) and is committed. 1 when a state machine took the commit.
    int FinishTapWord(int tag, WordArray& list, int count, bool passOn);

    // Candidate words and the list order (TapWords.cpp).
    void MakeTapWord(ZVWord& word, const zorvo::search::TapCandidate* record, uint16_t index);
    void MakeStemSuffixWord(ZVWord& word, const zorvo::search::TapCandidate* record,
                            const zorvo::search::TapCandidate* stem,
                            const zorvo::search::StemSuffixEntry& entry);
    // Inserts the word into the tap list (at most kTapListLimit words); returns the word that
    // left the list or was refused, for the caller to release, or null.
    ZVWord* InsertTapWord(WordArray& list, ZVWord* word, int minimum, int limit, bool option,
                          uint16_t threshold, const zorvo::search::TapCandidate* record,
                          bool keepText, bool directly);
    static bool TapWordBefore(const ZVWord& a, const ZVWord& b);
    void AddTypedWordCandidate(WordArray& list, const ByteString& typed);
    bool TapWordContinues() const;
    // A word from the pool with every field the tap search sets cleared; null without a pool.
    ZVWord* TakeTapWord(int reason);
    // A pooled word holding the first n typed letters as they were typed; null without a pool.
    ZVWord* TakeTypedLiteral(int reason, int n);
    // The typed-word marker.
    static void MarkTypedWord(ZVWord& word);
    static bool IsTypedWordMarked(const ZVWord& word);

    static constexpr int kTapListLimit = 20;
    static constexpr uint16_t kTypedLiteralScore = 55555;
    static constexpr int32_t kKindTapWord = 6;
    static constexpr int32_t kKindTypedLiteral = 3;
    static constexpr int32_t kKindContinuation = 8;
    static constexpr int32_t kKindLiteralCopy = 9;

    // --- the tap candidate store and its filing (TapFiling.cpp) ---

    using TapCandidate = zorvo::search::TapCandidate;
    using TapCandidates = zorvo::search::TapCandidates;
    using TapBestList = zorvo::search::TapBestList;
    using StemSuffixList = zorvo::search::StemSuffixList;
    static constexpr int kTapPositions = DEFAULT_WORD_SIZE + 1;
    static constexpr int kTapPendingChains = 72;
    static constexpr uint8_t kRelationMaskNear = 0xC0;
    static constexpr uint8_t kRelationMaskFar = 0xE0;
    // The work records of the store.
    static constexpr uint16_t kTapForwardRecord = 1;
    static constexpr uint16_t kTapBackwardRecord = 2;
    static constexpr uint16_t kTapTypedRecord = 3;
    static constexpr uint16_t kTapSuffixRecord = 4;
    static constexpr uint16_t kTapRankingRecord = 5;

    // A chain taken out of its list family to be filed again: its head, the key position it
    // was collected for and the reason ('C', 'P', 'K' or 'F').
    struct TapPendingChain {
        uint16_t head;
        uint8_t position;
        char reason;
    };

    // A new word: the dictionary's tap enumeration state, the store with a fresh spare record,
    // the list families and the per-length tables; with all also the typed word and the two
    // held result words.
    void ResetTapCandidates(bool all);
    // The spare record keeps usedLength letters and a new spare follows it. False when the store
    // can hand out no more records: the enumeration must stop, the records filed so far stay.
    bool RenewSpareTapCandidate(uint32_t usedLength);
    // Aligns the record and links it into the list its outcome selects: 1 when it is live.
    int FileTapCandidate(uint16_t index);
    int FileTapCandidateStem(uint16_t index);
    // Files every record of the chain; returns how many are live.
    int RefileTapChain(uint16_t head);
    // Every chain of the pending table, which is emptied; returns the live total.
    int RefileTapCandidates();
    // Moves a list family's chain into the pending table (ignored when the table is full or the
    // chain is empty).
    void PendTapChain(uint16_t& head, int position, char reason);
    static void ClearTapList(TapBestList& list);
    static void ClearTapList(StemSuffixList& list);
    void AddToTapBestList(uint16_t index, uint16_t score);
    void SortTapBestList();

    // --- the tap alignment (TapAlignment.cpp) ---

    // The effort switches of a speed/accuracy class (1, 2 or 3): the relation mask, corrections
    // and the far-neighbour key masks.
    void SetTapEffortSwitches(int speedClass);
    // The typed characters (at most 32 of the letters) and every per-position table of them.
    void SetTypedKeys(const ByteString& letters, int count);
    void PrepareTypedKeys(bool withReversed);
    int AlignTapCandidate(uint16_t index);
    int FollowTypedKeys();
    int StartTapAlignment(TapCandidate* record, uint16_t index);
    int AdvanceTapAlignment();
    void CorrectTapAlignment(int keyPosition, int textPosition);
    int RetreatTapAlignment();
    void UndoTapCorrection();
    void UndoEndCorrection();
    // The run of related pairs from typed key a and letter b of the current record.
    struct TapRun {
        int length = 0;
        int cost = 0;
        int hits = 0;
        int remaining = 0;
        int result = 0;  // length + 1 when it stopped at an unrelated pair, 0 at the end
    };
    TapRun MeasureRelatedRun(int keyPosition, int textPosition) const;
    int ShiftBackOnText(int keyPosition, int textPosition, int& balance, int& hits) const;
    int ShiftBackOnKeys(int keyPosition, int textPosition, int& balance, int& hits) const;
    int ScoreTapCandidate(TapCandidate* record, bool valid);
    int ScoreTapCandidateEnd(TapCandidate* record, bool valid);
    int RecheckTapCandidate(TapCandidate* record);
    // The relation cost of a typed character and a letter under the relation mask; 0 when they
    // are unrelated.
    int RelationCost(uint8_t typed, uint8_t letter) const;
    // All letters aligned, or all but a final space.
    static bool TextConsumed(const TapCandidate* record);

    // --- the suffix completion of stems (TapStems.cpp) ---

    void PrepareStemTables();
    void BuildLengthSlots();
    void ClearCombinationStates();
    void CompleteStems();
    void CompleteStemLength(int stemLength);
    void AlignSuffixes(int stemLength);
    void ScoreSuffixesByClass(int stemLength);
    void CombineStemsWithSuffixes(int stemLength);
    uint16_t NewSingleSuffix(uint32_t item);
    uint16_t NewSuffixList(uint32_t item);
    void SortSuffixLists();
    bool AddToStemSuffixList(StemSuffixList& list, uint16_t stem, int linkClass, uint32_t item,
                             const zorvo::search::SuffixEntry& entry);
    void BuildStemSuffixRecord(const zorvo::search::StemSuffixEntry& entry, TapCandidate* target,
                               const TapCandidate* stem);
    uint16_t ScoreStemSuffix(const TapCandidate* stem, int linkClass,
                             const zorvo::search::SuffixEntry& entry) const;
    uint16_t ScoreStemAsWord(const TapCandidate* stem) const;
    uint16_t ScoreSuffixAlignment(const TapCandidate* record, int suffixLength) const;
    static uint16_t ScoreSuffixByClass(int itemClass, int suffixLength);
    static uint16_t ScaleTapScore(uint16_t score);
    // The letters of suffix entry i in reading order; their count (0 for an unknown entry).
    int GetSuffixLetters(uint32_t suffix, uint8_t* out, int room) const;

    // --- the typing statistics (SearchStats.cpp; the recorder is zorvo::search::TypingStatistics)
    // ---

    // Reads the bytes of "Zorvo_Saved_Data.bin" in the user folder: true when the file holds
    // exactly size bytes and all were read; otherwise the block is zero-filled. False, leaving
    // the block as it is, without the utility services.
    bool LoadSavedStats(void* block, int size);
    // Writes the block as the file's whole content (beside it, then renamed over it); true only
    // when it was written whole, the old file staying as it was otherwise.
    bool SaveStats(const void* block, int size);
    // Appends a record to both copies of "Zorvo_Trial_Data.bin" (the data folder's, which the
    // bridge keeps in the user's copy of the data folder, and the user folder's), each written
    // whole, and brings the shorter copy up to the longer one: 1 both created, 0 both appended,
    // 2 only the data folder's, 4 or 5 a copy made over the other, 6 only the data folder's one
    // created, -1 a failure.
    int16_t AppendStatsRecord(const void* record, int size);
    // A change of the tracking state asks the recorder to toggle.
    void SetTracking(bool on);
    void ResetTypingStats();
    void ResetAllStats();
    // The accounting of a committed word (selectedIndex: its list position; reEdit: picked while
    // re-editing; unchanged: the re-edited word was kept). Nothing without the analyzer.
    void UpdateTypingStats(ZVWord* word, int32_t selectedIndex, uint8_t reEdit, uint8_t unchanged);
    // Appends the period's record, saves the state and resets the machine's idle ticks.
    void ClosePeriod();
    // Writes the recorder's state as "Zorvo_Saved_Data.bin" (logged when it fails): at a period
    // close and at the search's end, so that what was counted since the last close is kept.
    void SaveStatsState();
    // What the analyzer thread's command words ask of the recorder, run on the UI thread
    // (RunStatsRequest) before the search's result is installed.
    enum StatsRequest { kStatsToggle = 1, kStatsReset = 2 };
    void RunStatsRequest(int request);
    // The engine's tracking flag and the setting TrackInputSpeed take the active state.
    void MirrorTracking();
    // What the statistics read of the trace into every candidate: its times, its length.
    void StampStatsFields(WordArray& candidates) const;
    // The re-edit marks of the state machine's re-editing (UI thread).
    static zorvo::search::ReEditMarks reEditMarks;

    // --- learning from the user's choice (TapLearning.cpp) ---

    // The user picked a word with count words ranked above it (from the list, or with
    // fromRecord from the current edit record's word slots): under the dictionary mutex the
    // losers' marks go, the tolerance moves and is saved (setting 3), frequency classes move and
    // the picked word is marked; then the statistics step. 0 when nothing was done (no analyzer,
    // dictionary or keyboard; a null word among the compared ones), else the statistics step's
    // answer. A missing picked word, noLearning, a typed literal or a failed language switch
    // leave only the statistics step.
    int LearnFromChoice(const Array<ZVWord*>& list, ZVWord* picked, int32_t count,
                        uint8_t fromRecord, uint8_t noLearning, uint8_t noReport);
    // The learning's last four arguments are the statistics' selectedIndex, reEdit, unchanged
    // and skip. 1 with skip; else accounts the word (closing the period when its typing time is
    // up) and answers 1, or serves a toggle request (start, pause or resume, the active state
    // saved as setting 7) and answers 0. 0 without the analyzer or the dictionaries.
    int UpdateStatisticsTracking(ZVWord* word, int32_t selectedIndex, uint8_t reEdit,
                                 uint8_t unchanged, uint8_t skip);
    // The learned tolerance as the trace scorers will read it, and its saved thousandths.
    float GetTraceTolerance() const;
    uint16_t GetFreqRangeRatio() const;
    // One tolerance step towards 7 (down) or 15, saved at once.
    void MoveTraceTolerance(bool down);
    // The host hears of a user word that lost against the pick (command text and key 'W').
    void ReportLosingUserWord(const ZVWordBase& picked, const ZVWordBase& word);

    // --- the prefix form's list (TapPrefix.cpp) ---

    static constexpr int kPrefixListLimit = 12;
    // Returns the word that leaves the prefix list: the word itself when refused, one it
    // displaced, or null.
    ZVWord* InsertPrefixCandidate(ZVWord* word);
    // Hands the prefix list into the candidate list; 1 when it finished the word.
    int EmitPrefixCandidates(WordArray& list, bool wordEnds);
    static bool PrefixWordBefore(const ZVWord& a, const ZVWord& b);
    // Under the dictionary mutex: the words that agree with the typed letters into the prefix
    // list; work is the record the enumeration fills (the last one, or null, comes back).
    void EnumeratePrefixWords(ZVWord*& work);
    WordArray tapPrefixList;
    bool tapPrefixShortList = false;
    // Per typed position: 1 when the letter was shifted; the stored character of a word end.
    uint8_t tapCaseBytes[kTapPositions + 1] = {};

    // --- members ---

    ZVDbm* dbm = nullptr;
    bool calibrated = false;
    uint32_t deviceSpeed = 0;        // the benchmark time (or its stand-in) the calibration used
    uint8_t* searchState = nullptr;  // the dictionary's character-relation table

    // Key relation costs and three further tuning values; set at the first refresh.
    uint8_t sameKeyCost = 0;
    uint8_t nearKeyCost = 0;
    uint8_t farKeyCost = 0;
    uint8_t tuningValues[3] = {};
    uint8_t letterKeyCount = 0;

    int64_t meterNow = 0;
    int64_t meterMark = 0;
    uint32_t passEffort = 0;
    uint32_t totalEffort = 0;

    // Walk and enumeration flags, set by the passes before they are read.
    uint8_t forwardWalk = 0;
    uint8_t extendEnumeration = 0;
    uint8_t scoredAsGiven = 0;

    float acceptLimit = 0;
    float bestCost = 0;

    zorvo::search::TypingStatistics stats;
    // Guards the recorder's tracking flags, which the analyzer thread's command words read; a
    // leaf lock on that thread. Lock order: parametersLock first, then statsLock, never the
    // other way: the settings path toggles the recorder under the parameters (SetSpeedAccuracy),
    // and the recorder's period close reads the trace tolerance under them, so every holder of
    // statsLock that may reach the parameters takes parametersLock before it.
    mutable ZVMutex statsLock;

    ZVWord* heldCandidate = nullptr;
    ZVOS* os = nullptr;
    bool refreshPending = true;
    uint32_t effortMark = 0;

    // The settings path's parameters and the current trace search's copy.
    zorvo::search::SearchParameters parameters;
    zorvo::search::SearchParameters traceParameters;
    mutable ZVMutex parametersLock;
    // Counts the settings path's writes of parameters (under parametersLock), so that a trace
    // search hands back what it derived only onto the parameters it copied.
    uint32_t parametersRevision = 0;

    // Candidate lists: own their words until they are released.
    WordArray candidateLists[kCandidateListCount];
    float thresholdCaches[kThresholdCacheCount] = {};
    // The ids of the accepted suffixes.
    Array<uint16_t> acceptedSuffixIds{Array<uint16_t>::kDefaultCapacity};

    // Second-section tables.
    uint16_t sectionEntryCount = 0;
    uint16_t sectionKeyCount = 0;
    std::unique_ptr<SectionEntry[]> sectionEntries;
    int16_t combinationLimits[3] = {};
    int16_t combinationSlots = 0;
    std::unique_ptr<uint8_t[]> combinationTable;  // 6-byte records
    uint32_t combinationRecords = 0;
    std::unique_ptr<uint16_t[]> sectionKeyCounts;
    RecordPool combinationPool;
    RecordPool widePool;
    uint16_t sectionSearchCounters[2] = {};
    uint8_t sectionSearchFlags[2] = {};
    // The first holds the single-key entries of the second section.
    BitBuffer bitSets[3];
    bool sectionTablesFailed = false;

    Str languageName;
    uint8_t keyHasPrintableLabel[kKeyCount] = {};
    // Per key: the key itself then its neighbours (255 unused), their count and near count, and
    // the neighbour masks of the keys below kMaskKeys.
    uint8_t keyNeighbours[kKeyCount][kNeighbourSlots] = {};
    uint8_t neighbourCount[kKeyCount] = {};
    uint8_t nearNeighbourCount[kKeyCount] = {};
    uint32_t nearMask[kKeyCount] = {};
    uint32_t farMask[kKeyCount] = {};

    // The tap search's layout markers, the tables-busy marker and its word state.
    uint8_t tapLayoutMarkers[2] = {};
    uint8_t tablesBusy = 0;
    int16_t tapTypedLength = 0;
    int16_t tapDigitRun = 0;
    int16_t tapEnumeratedLength = 0;
    ByteString tapLetters;
    ByteString tapTypedLetters;
    Str tapText;

    // The tap candidate store, its list families (heads by position) and best lists.
    TapCandidates tapCandidates;
    uint16_t tapSpareIndex = 0;
    uint16_t tapWaitingLists[kTapPositions] = {};
    uint16_t tapRejectedLists[kTapPositions] = {};
    uint16_t tapCompleteLists[kTapPositions] = {};
    uint16_t tapPrefixLists[kTapPositions] = {};
    TapPendingChain tapPendingChains[kTapPendingChains] = {};
    int tapPendingCount = 0;
    TapBestList tapBestList;
    // First and last record fetched per text length for the current key, and the per-position
    // byte table of the word.
    uint16_t tapLengthRecords[kTapPositions][2] = {};
    uint8_t tapPositionTable[kTapPositions] = {};
    int16_t tapKeyCounters[2] = {};
    // The two result words of a word, released when it starts over.
    ZVWord* tapLiteralWord = nullptr;
    ZVWord* tapContinuationWord = nullptr;

    // The typed keys as the alignment reads them: characters (NUL-terminated), the characters of
    // every position typed since the word began (a key just deleted is still there for the
    // retreat), keys and per-position flags.
    uint8_t tapTyped[kTapPositions + 1] = {};
    uint8_t tapTypedTail[kTapPositions] = {};
    uint8_t tapReversed[kTapPositions + 1] = {};
    uint8_t tapTypedKeys[kTapPositions] = {};
    uint8_t tapUpperFlags[kTapPositions] = {};
    uint8_t tapLetterFlags[kTapPositions] = {};
    uint8_t tapListedFlags[kTapPositions] = {};
    uint8_t tapSeparatorFlags[kTapPositions] = {};
    uint8_t tapNeighbourFlags[kTapPositions] = {};
    // Per letter number (the first letter is 1): the allowed keys below kMaskKeys, and whether
    // a key the set should hold has no bit; the combined masks of letters 2-4 and 3-5.
    uint32_t tapKeyMasks[kTapPositions] = {};
    uint8_t tapUnmaskable[kTapPositions] = {};
    uint32_t tapThirdMask = 0;
    uint32_t tapFourthMask = 0;
    // The record being aligned.
    TapCandidate* tapCurrent = nullptr;
    uint16_t tapCurrentIndex = 0;
    int tapCorrectionBudget = 0;
    bool tapCorrectionsOn = true;
    bool tapFarMasksOn = true;
    bool tapNearOnly = false;
    bool tapLettersOnly = true;
    bool tapCompleteOrEnd = false;
    bool tapExtensionMode = false;
    int tapSettledFloor = 0;
    bool tapKeyAdded = false;
    uint8_t tapFirstLetter = 0;
    bool tapLastResult = false;
    // The class sum of the stem-suffix entry the ranking handles (two-section databases).
    int tapClassSum = 0;

    // The word buffer of the tap search besides the alignment's typed keys: per position the
    // key class of the letter on its key, whether sticky shift or caps lock was on, whether the
    // character ends a word; the flags of the current call and word.
    uint16_t tapKeyClasses[kTapPositions] = {};
    uint8_t tapShiftedFlags[kTapPositions] = {};
    uint8_t tapWordEndFlags[kTapPositions] = {};
    uint8_t tapReplay = 0;
    uint8_t tapTapped = 0;
    int tapRescanFloor = 0;
    uint8_t tapApostropheKey = kNoKey;
    int tapFirstPageSize = 4;
    bool tapApostropheSplit = false;
    // The continuation snapshot of the held candidate (its word is tapContinuationWord): open,
    // its score, the letters it had when taken and the typed position it was taken at.
    bool tapContinuationOpen = false;
    uint16_t tapContinuationScore = 0;
    int tapContinuationLetters = 0;
    int tapContinuationPosition = 0;
    // The key pairs of the first two typed keys, owned; in cost order.
    Array<zorvo::search::TapKeyPair*> tapKeyPairs{
        Array<zorvo::search::TapKeyPair*>::kDefaultCapacity};
    // The relation mask of the tap alignment, shared process-wide.
    static std::atomic<uint8_t> tapRelationMask;

    // The suffix completion's tables (with the second-section tables above: the suffix entry
    // table, the combination states, the link table, the single entries and the suffix lists).
    uint8_t lengthSlots[kTapPositions][kTapPositions] = {};
    uint8_t lengthSlotsTypedCount = 0xFF;
    int longestStem = 0;
    int longestStemPlusOne = 0;
    uint8_t minimumCorrections[kTapPositions] = {};
    int linkItemWidth = 0;
    int entryWidth = 0;
    StemSuffixList stemSuffixList;
    uint8_t tapCandidateText[TapCandidates::kTextRoom] = {};

    bool secondSection = false;
    float passWeight[8] = {};
    uint8_t passWeightMode = 0;

    ZVApplicationIntegration* appIntegration = nullptr;
    ByteString statsCommandWord;

    // --- the trace scorers' walk: letter step, kind classifier and walk operations ---
    // (ClassifyStep.cpp, WalkOperations.cpp; the scorer-state operations ScorerState.cpp)

    static constexpr int kWalkPositions = DEFAULT_WORD_SIZE;
    static constexpr int kDropListSize = 4;
    static constexpr int16_t kNoDoublePosition = -2;

    // The letter step of two-section databases (per-key marks) and of single-section ones
    // (doubles from the double list). pointLimit goes to the segment accessors.
    void TakeKeyPosition(int pointLimit);
    void TakeKeyPositionSingle(int keyCount, int keyCount2, int pointLimit, bool flag);
    // Sets matchKind (and the placement) for the key position taken.
    void ClassifyStep(int16_t* points, int lastPoint, bool skipFirst);
    // Nonzero when the key position may be taken on the segment though the current row
    // reaches it; kind becomes 2, or 12 to reject.
    int MayTakeOnSegment(int16_t* kind);
    // Nonzero when matchKind is confirmed and its trace point placed; 0 when not, or when the
    // candidate was rejected.
    int MeasureSegment(int16_t* points, float* factor, float* alternativeFactor);

    void SeekDouble(int p);
    void ShiftDoubles(int a, int p, int c);
    void BuildDoublesFromText(const uint8_t* keys, int n, bool dropAware);
    void BuildDoublesFromMarks(const uint8_t* keys, const uint8_t* marks, int n);
    int BackTrack(int a, int16_t* points, float* outSum, int16_t* outCount);
    // 0 none, 1 or 2 passed through, 3 swapped, 4 dropped.
    int RecoverKeyPosition(int16_t* points, int limit, float* outSum, int16_t* outCount);
    int IsPassThrough(int p, int n, int* passOut, int* followOut, int* changeOut);
    int FindSkippedDouble(int* swapOut, int* passOut, int n);
    int SkippedLettersAt(int p, int n);
    float AddSuffixTotals();
    void RemoveSuffixTotals();
    bool CanSkipToExit();
    bool HasNextReach();
    bool ClassifyDoubleRow(int16_t* outKind);
    int LookAheadRowSkip(int limit);

    // The scorer-state operations (ScorerState.cpp). A refused drop answers 0 and ends the
    // candidate; a full drop list answers 1 and ends it too.
    void RejectWord(int set);
    void StopScoring();
    int DropKeys(int pos, int first);
    int DropKeyGroup(int pos, int first);
    void HandPruneLength(int length, int set);
    int CheckDrop(int pos, int first, int* at);
    void InsertDrop(int d, int pos, int length, int first, int shift);
    void FinishDrop(int removed, bool group);

    // The word scorers (WordScorer.cpp): 1 when the word is kept with its score fields written,
    // -1 when it is rejected. ScoreWord hands a two-section database's words to ScoreLetterPath.
    // Virtual so that tests of the lists and the driver can script it.
    virtual int ScoreWord(ZVWord* word, int variantReading, int scoringVariant);
    int ScoreLetterPath(ZVWord* word, int wholeWordRequest, int scoringVariant);
    // The walk shared by both (the single-section form with single), its checks after the walk
    // and the final assembly; -1 when the candidate ends.
    int WalkLetters(ZVWord* word, bool single);
    int FinishWalk(ZVWord* word, bool single);
    int AssembleScore(ZVWord* word, bool single);
    void RecordStep(ZVWord* word, bool single);
    bool JunctionRule();
    bool PostJunctionRule();
    void StepBackFromPreset(int16_t* points);
    void ApplyCapitalMarks(ZVWord* word, bool single);
    float VariantPenalty(const ZVWord& word) const;
    // The scorer's end: the prune length for the walk's stop, then 1 or -1.
    int EndScoring(const ZVWord* word);

    // The row's directional value for the walk direction: the length of its run of rows.
    int DirectionalValue(const ZVCIPTableRow* row) const;
    bool IsRowGroupMarked(const ZVCIPTableRow* row) const;
    bool EndsWalk(const ZVCIPTableRow* row) const;
    int WalkRowCount() const { return rows.GetCount(); }
    const ZVCIPTableRow* WalkRow(int i) const {
        return i >= 0 && i < rows.GetCount() ? rows[i] : nullptr;
    }

    // The letter table: one entry per key position (letterKey is the pass data's).
    uint8_t letterMark[kWalkPositions] = {};
    int8_t letterSkip[kWalkPositions] = {};
    int32_t letterKeyValue[kWalkPositions] = {};
    uint32_t letterWeight[kWalkPositions] = {};
    float letterRowFactor[kWalkPositions] = {};
    float letterCost[kWalkPositions] = {};
    int16_t letterRowCount[kWalkPositions] = {};
    int16_t letterRow[kWalkPositions] = {};
    float letterBend[kWalkPositions] = {};
    int16_t letterKind[kWalkPositions] = {};
    uint8_t letterOnSegment[kWalkPositions] = {};
    uint8_t letterSkipped[kWalkPositions] = {};
    uint8_t letterReplaced[kWalkPositions] = {};
    int16_t letterCompanion[kWalkPositions] = {};
    // Walk scalars.
    int16_t currentSlot = 0;
    int16_t maxKeyPos = 0;
    int16_t keysToMatch = 0;
    int16_t workingKeyCount = 0;
    int16_t joinPos = 0;
    int16_t junctionStart = 0;
    int16_t stemEnd = 0;
    int16_t rowLimit = 0;
    uint16_t pointLimit = 0;
    uint8_t wholeWord = 0;
    uint8_t stillMatching = 0;
    uint8_t stopWalk = 0;
    uint8_t stepPlaced = 0;
    uint8_t endReached = 0;
    uint8_t walkExitFlag = 0;
    uint8_t strictMarks = 0;  // the capital-mark list's strict flag
    uint8_t limitFlag = 0;
    uint8_t traceShifted = 0;  // the trace being searched was shifted
    float penaltyTotal = 0;
    float penaltyBudget = 0;
    float budgetPerDouble = 0;
    float unmatchedLimit = 0;
    int16_t skippedKeyCount = 0;
    int16_t skippedListedCount = 0;
    int16_t dropCount = 0;
    int16_t droppedKeyCount = 0;
    int16_t extraRowCount = 0;
    int16_t recoveryAllowance = 0;
    int32_t keyValueTotal = 0;
    uint32_t weightTotal = 0;
    float rowFactorTotal = 0;
    float bendWeightedSum = 0;
    float costWeightedSum = 0;
    int32_t gapDistance = 0;
    float gapWeight = 0;
    float meanDetour = 0;
    float paddedDetour = 0;
    ZVDoubleList doubleList;
    int16_t markedDoublesTaken = 0;
    // The drop lists: end position, length and cumulative count of each drop.
    int16_t dropEnds[kDropListSize] = {};
    int16_t dropLengths[kDropListSize] = {};
    int16_t dropTotals[kDropListSize] = {};
    // The recovery positions of one step.
    int16_t recoveryFirst = -1;
    int16_t recoverySecond = -1;
    int16_t recoveryEnd = 0;
    // The step: its reach window, the keys of the last committed placement and the records.
    ZVStepWindow step;
    uint8_t savedKey = 0;
    uint8_t stepFlag = 0;
    uint8_t previousStepFlag = 0;
    uint8_t averagingFlag = 0;
    ZVPlacement placement;
    ZVPlacement secondary;
    ZVPlacementDescription secondaryDescription;
    ZVPlacement committed;
    ZVPlacement committedSecondary;
    ZVPlacementDescription committedDescription;
    ZVPlacement alternative;
    int16_t alternativeKind = 0;
    uint8_t segmentCommitted = 0;
    float stepBend = 0;
    int16_t keyBox[4] = {};  // smallest x, greatest x, smallest y, greatest y of the key centres
    uint8_t groupMarks[kWalkPositions] = {};
    ZVWord* scoredWord = nullptr;
    ZVSuffix* walkSuffix = nullptr;  // the suffix entry of the candidate's stem walk
    // The log of the scorer-state calls and of the prune lengths handed to the dictionary (by
    // search-variable set), for the tools and tests.
    static constexpr int kScorerCallRoom = 16;
    ZVScorerCall scorerCalls[kScorerCallRoom] = {};
    int scorerCallCount = 0;
    int16_t pruneLengths[2] = {};
    int pruneHandOffs = 0;
    // The word scorers' state besides the walk's.
    uint16_t scoredCounts[2] = {};  // ordinary, rescoring mode
    uint8_t junctionNoTest = 0;
    uint8_t lastRowReachesKey = 0;
    uint8_t postJunctionDone = 0;
    uint8_t segmentAveraging = 0;
    int16_t presetKind = -1;  // -1: the step classifies
    int16_t presetRow = 0;
    // The junction candidate behind the preset: its reach, key distance and trace point.
    uint16_t presetReach = 0;
    uint16_t presetDistance = 0;
    int16_t presetPoint = 0;
    uint8_t followedPreset = 0;
    int16_t lastRowRule = 0;
    int16_t endRuleKind = 0;
    int16_t keyBoxWidth = 0;
    int16_t keyBoxHeight = 0;
    int16_t walkEndPoint = 0;  // the trace point of the last key position placed
    float skippedRowCost = 0;
    float unmatchedCount = 0;
    float totalDistanceRatio = 0;
    float weightRatio = 0;
    float costRatio = 0;
    // The suffix scorer's ends: key distance, weight, row factor and bend of A and B.
    int32_t endKeyDistance[2] = {};
    uint32_t endWeight[2] = {};
    float endRowFactor[2] = {};
    float endBend[2] = {};
    float endDoubleValue = 0;

    // The lexicon by its words' end keys for the whole-path match: built on the first trace
    // that needs it, again after the database or the keyboard changed (analyzer thread).
    std::unique_ptr<zorvo::search::ShapeLexicon> shapeLexicon;

protected:
    int SearchProfile() const;

    ZVBackEndLinks* links;

private:
    // The trace pass's helpers.
    bool AnalyzerRunning() const;
    int KeyboardLayer() const;
    // The current keyboard's letter key count, at most the rows' key count.
    int LetterKeyLimit() const;
    // The letter key count while a trace search runs (the keyboard cannot change under the
    // dictionary mutex it holds, and no other search runs); -1 outside one. The walk asks for it
    // at every step.
    std::atomic<int> traceLetterKeys{-1};
    // The segment path measure between two trace points for the keys a, b: false when the
    // stretch does not fit them, else the measure (1 or more).
    bool SegmentPathMeasure(int keyA, int keyB, int from, int to, bool detour, float* measure);
    // The repeated-key measure: the rows of the run from a list position that reach the key.
    int RepeatedKeyMeasure(int key, int index, int runLength);
    // The loops' end: the current object back, the classification, the average score.
    void FinishCandidateLoop();

    // The refresh's tables (SearchTables.cpp).
    void BuildKeyLabelFlags();
    void BuildNeighbourMasks();
    void BuildRelationTable();
    void BuildCombinationTable();
    void FillRowBoundaries(zorvo::search::SearchParameters& target) const;
    // The words still held go back to the word pool; the lists are empty.
    void ReleaseSearchTables();

    // Whether the calling thread runs a trace search of this object.
    bool InTraceSearch() const;
    // The table may take new thresholds: during a trace search, or while no analyzer thread
    // reads it.
    bool MayInitTableThresholds() const;
    void DeriveParameters(zorvo::search::SearchParameters& target);
    // The calibration's statistics step: the saved block resumed, or a fresh one.
    void LoadTypingStatistics();
    // The settings path's derivation, under its lock, with what the tap search shares.
    void DeriveSettings();

    // The tap alignment's helpers (TapAlignment.cpp).
    struct TapCorrection;
    uint8_t TypedAt(int position) const;
    uint8_t LetterAt(int position) const;
    uint8_t ClassOf(uint8_t character) const;
    bool Related(uint8_t typed, uint8_t letter) const { return RelationCost(typed, letter) != 0; }
    bool IsLetterOrDigitAt(int position) const;
    bool IsValidAlignment(const TapCandidate* record) const;
    TapRun SubstitutionRun(int keyPosition, int textPosition) const;
    void OmissionTerms(int keyPosition, int textPosition, TapCorrection& terms) const;
    void ExtraKeyTerms(int keyPosition, int textPosition, TapCorrection& terms) const;
    int EndRepeatFigure(int keyPosition, int textPosition, int* hits) const;
    bool IsRepeatTap(int keyPosition, int textPosition) const;
    void ResetAlignment(TapCandidate* record);
    void RejectTapCandidate(TapCandidate* record);
    static void PushHistory(TapCandidate* record, int kind, int position);
    // Counts one more correction (or repeat), rejecting the record when a limit forbids it.
    bool CountCorrection(TapCandidate* record, bool counted, int position);
    int ScoreTapStep(TapCandidate* record, bool valid, bool end);
    bool EndCaseApplies(const TapCandidate* record) const;

    // The suffix completion's helpers (TapStems.cpp).
    zorvo::search::CombinationState* CombinationStateAt(int slot, uint32_t suffix);
    zorvo::search::SuffixEntry* SingleSuffixAt(uint16_t index);
    zorvo::search::SuffixList* SuffixListAt(uint16_t index);
    bool GrowPool(RecordPool& pool);
    void ClearLinkTable();
    // The item list of suffix entry i (its counted entry's payload); false for an unknown one.
    bool GetSuffixItems(uint32_t suffix, const uint8_t** begin, const uint8_t** end) const;
    int CorrectionAllowance(int table, int length) const;

    // The tap search's steps (TapSearch.cpp).
    int SearchTapForm(WordArray& list, int key, int character, uint8_t keyCode, int passThrough,
                      bool stems);
    int TakeBackspace(WordArray& list);
    void AddTypedLetter(int key, uint8_t character, bool wordEnd, bool stems);
    void FollowHeldCandidate(WordArray& list, uint8_t character, bool wordEnd, bool keyHit);
    void PendDueChains(bool added);
    int EnumerateTapPasses(int found, bool stems);
    void FillLengthRecords(int minimum, int window, uint16_t first, uint16_t last);
    void RefuseLongWord(bool stems);
    void LoadTypedLetters(const ByteString& letters, int count);
    // The ranking's steps (TapRanking.cpp).
    // -1 when the ranking goes on, else its result.
    int RankEmptyList(WordArray& list, bool wordEnds, bool option);
    int AddContinuationEntry(WordArray& list, bool option);
    void PlaceTypedWord(WordArray& list, ZVWord* typedWord, int32_t typedId, ZVWord* caseVariant,
                        bool option);
};
