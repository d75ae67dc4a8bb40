#pragma once

#include <cstdint>

#include "runtime/Array.h"
#include "runtime/Limits.h"
#include "runtime/Mutex.h"
#include "runtime/Str.h"

// Word records exchanged by the dictionaries, the word search, the context prediction and the
// state machine, and the pool that recycles them.

// The common part of every word record. Every field is copied by ZVWord::CopyFrom; the text is
// the only owned resource (copies share it).
struct ZVWordBase {
    static constexpr int kSearchBlockBytes = 64;
    static constexpr int kChoiceFlagCount = 5;
    static constexpr int kEnumerationValueCount = 3;

    ZVWordBase() = default;
    ZVWordBase(const ZVWordBase& other) = default;
    ZVWordBase& operator=(const ZVWordBase& other) = default;
    ~ZVWordBase() = default;

    // The word's letters in the active single-byte character set.
    ByteString letters;
    Str text;
    // Key index of each path position (repeated letters on one key share a position); for a
    // literal typed text (kind 8) the typed letters, counted by literalLength.
    uint8_t keyPath[DEFAULT_WORD_SIZE] = {};
    // Per path position, how many further letters the same key carries.
    uint8_t keyRepeats[DEFAULT_WORD_SIZE] = {};
    int32_t letterCount = 0;  // for a compound both parts, never above 32
    int32_t pathLength = 0;   // filled path positions
    uint16_t keyDistance = 0;
    uint16_t secondDistance = 0;
    int32_t kind = 0;  // see the kind constants below
    // The search block: the trace point matched by each key position.
    int16_t letterPoints[kSearchBlockBytes / sizeof(int16_t)] = {};
    int32_t cursor = 0;
    uint16_t step = 0;
    uint8_t currentClass = 0;
    uint8_t storedClass = 0;  // frequency class 0..7
    uint8_t suffixClass = 0;
    uint8_t displayFlags = 0;  // see the display flag constants below
    uint16_t continuationLength = 0;
    uint16_t groupNumber = 0;
    uint16_t lastKeyIndex = 0;
    uint16_t rootIndex = 0;
    int16_t enumerationMark = 0;  // -1 after the main enumeration
    // Id in the word's dictionary, the entry index of a user word, or kWordIdKnownTyped /
    // kWordIdUnchecked.
    int32_t wordId = 0;
    uint32_t continuationOffset = 0;
    // Into the language database image: the byte holding the word's class bits.
    uint8_t* classPointer = nullptr;
    uint16_t groupValue = 0;
    uint8_t apostrophePosition = 0;  // 1-based position of the last apostrophe, 0 none
    uint8_t literalLength = 0;
    uint8_t joinedFlag = 0;
    uint8_t markBit = 0;
    uint8_t source = 0;  // 1 from the user database
    // Kept for the choice list and the edit history.
    uint8_t choiceFlags[kChoiceFlagCount] = {};
    int32_t enumerationValues[kEnumerationValueCount] = {};
    uint16_t trailingValue = 0;  // of a kind-11 user word

    // Kinds of word.
    static constexpr int32_t kKindDictionary = 1;
    static constexpr int32_t kKindUser = 2;
    static constexpr int32_t kKindSpaceColumn = 4;
    static constexpr int32_t kKindCompound = 7;
    static constexpr int32_t kKindLiteral = 8;
    static constexpr int32_t kKindUserTrailing = 11;

    // Display flags.
    static constexpr uint8_t kDropFirstLetter = 1 << 3;
    static constexpr uint8_t kDropLastLetter = 1 << 4;
    static constexpr uint8_t kInitialCapital = 1 << 5;

    // Word ids of typed words.
    static constexpr int32_t kWordIdKnownTyped = -3;  // checked and not found
    static constexpr int32_t kWordIdUnchecked = -4;   // still to be looked up
};

// The working data of the word search and the context prediction that a full word record
// carries behind its common part. Plain values: copied whole. Smaller scores are better.
struct ZVWordSearchData {
    uint32_t reserved = 0;
    uint32_t editKind = 0;  // kEdit* of the tap correction
    uint8_t editByte = 0;
    float meanKeyDistance = 0;  // key distance per distinct key position
    uint16_t searchCount = 0;
    // Running id given by the pool when the record was made; survives reuse.
    int32_t poolId = 0;
    // The trace scorer's path term with the frequency-class weight; the context rescoring
    // overwrites it with its own score and orders the list by it.
    float pathScore = 0;
    float distanceScore = 0;
    float penaltyScore = 0;
    float penaltyTotal = 0;
    // The trace score, by which the search's ranked lists are ordered.
    float score = 0;
    float meanSegmentFactor = 0;
    float plainPathScore = 0;  // the path term without the frequency-class weight
    float plainScore = 0;      // the score computed with plainPathScore
    uint16_t tapScore = 0;     // the tap search's cost; bit 15 marks an inexact candidate
    int16_t suffixIndex = 0;   // the word's entry in the trace search's accepted suffixes
    int16_t learnable = 0;     // 1 for a tap candidate the learning may use
    int16_t searchSigned = 0;
    uint8_t dropEnds[4] = {};     // cumulative end of the trace scorer's drops 0..3
    uint8_t dropLengths[4] = {};  // key positions removed by the drops 0..3
    // The trace scorers' inputs: the last key position before the word's suffix entry, the
    // key-set variant kind and no-penalty flag of its start pair, the dictionary entry flag and
    // the word's own whole-word byte; their outputs: doubled keys seen, capital marks.
    int32_t stemEnd = 0;
    uint32_t variantKind = 0;
    uint8_t noPenalty = 0;
    uint8_t entryFlag = 0;
    uint8_t wholeWordFlag = 0;
    uint8_t hasDoubles = 0;
    uint8_t capitalMarks = 0;
    void* searchPointer = nullptr;
    // Counts of the trace scorer.
    int16_t matchClass = 0;
    int16_t missedKeyCount = 0;
    int16_t dropCount = 0;
    int16_t droppedKeyCount = 0;
    int16_t gapCount = 0;
    int16_t extraRowCount = 0;
    void* searchPointers[2] = {};
    int16_t lastValue = 0;
    // The two display hints; the first is the suggestion class. The typed word of a tap list
    // carries 21 and 2 (kTypedWordHint...).
    int32_t suggestionClass = 0;
    int32_t displayHint = 0;
    // A tap candidate: its corrections, copy flags (kTapDerived, kTapApostropheFree), whether it
    // matched exactly (no correction, the text consumed), the store record it was made from, the
    // record's whole frequency byte, and whether the word was finished as a completed match.
    uint8_t tapCorrections = 0;
    uint8_t tapCopyFlags = 0;
    uint8_t tapExact = 0;
    uint8_t tapFreqInfo = 0;
    uint8_t tapCompleted = 0;
    uint16_t tapSourceRecord = 0;
    // The trace search's lists: the mark of the pen-down key candidate, the final check's
    // display flag and ambiguity (1..999), and the two analyzer values the final list copies:
    // the trace's speed value (100 nominal) and its point count.
    uint8_t specialCandidate = 0;
    // The trace search (by its count) whose whole-path match weighed the word's scores, and the
    // log factor it added: a word kept from one pass into the next is not weighed twice, and a
    // record reused by a later search is weighed again.
    uint32_t shapeSearch = 0;
    float shapeTerm = 0;
    uint8_t displayFlag = 0;
    uint16_t ambiguity = 0;
    int32_t analyzerSpeed = 0;
    int32_t analyzerPoints = 0;
    // What the typing statistics read of a traced word: its trace's first and last point times
    // (engine clock), the trace's length in whole units and whether the word was filed as a
    // first choice of a trace (so that a later correction moves it).
    uint32_t traceStartTime = 0;
    uint32_t traceEndTime = 0;
    uint16_t lengthUnits = 0;
    uint8_t correctionFlag = 0;

    static constexpr int32_t kTypedWordHint = 21;
    static constexpr int32_t kTypedWordSecondHint = 2;
    static constexpr uint8_t kTapDerived = 0x10;
    static constexpr uint8_t kTapApostropheFree = 0x20;

    // Letter edits of the tap correction.
    static constexpr uint32_t kEditInsertion = 4;
    static constexpr uint32_t kEditDeletion = 5;
    static constexpr uint32_t kEditSwap = 6;
};

// A full word record. Records are made and recycled by WordPool; copies share the text.
struct ZVWord : ZVWordBase, ZVWordSearchData {
    ZVWord() = default;
    ~ZVWord() = default;
    // A plain copy would duplicate the pool id: copy through CopyFrom.
    ZVWord(const ZVWord&) = delete;
    ZVWord& operator=(const ZVWord&) = delete;

    // Copies every common field; this word's own fields (the pool id among them) stay.
    void CopyFrom(const ZVWordBase& other) { static_cast<ZVWordBase&>(*this) = other; }
    // Copies every field, the pool id included; callers that keep their id save it around this.
    void CopyFrom(const ZVWord& other) {
        static_cast<ZVWordBase&>(*this) = other;
        static_cast<ZVWordSearchData&>(*this) = other;
    }

    // The key index that carries letter position k.
    uint8_t GetLetterAtKeyIndex(int k) const;

    // The order of the letters against a byte text of a length (negative counts as 0): memcmp
    // order over the common length, then the shorter first. -1, 0 (equal) or 1.
    int Compare(const unsigned char* bytes, int length) const;
    // The same for a NUL-terminated text.
    int Compare(const char* text) const;
    // The letter order against another word's letters; 0 when they are equal.
    int CompareWith(const ZVWord& other) const {
        return Compare(other.letters.GetData(), other.letters.GetLength());
    }
    // 1 when the letters equal the text, else 0.
    int EqualsText(const char* text) const { return Compare(text) == 0 ? 1 : 0; }
};

// A list of words; it does not own them (owners hand whole lists back to the pool).
class WordArray : public Array<ZVWord*> {
public:
    WordArray() : Array<ZVWord*>(kDefaultCapacity) {}
    ~WordArray() override = default;

    int listKind = 0;  // 2: next-word predictions
};

// Recycles word records between the UI thread and the analyzer thread. At most the keep limit
// of records wait in the pool; more are freed when they come back.
class WordPool {
public:
    static constexpr unsigned kDefaultKeepLimit = 55;

    WordPool();
    // Deletes every pooled word.
    ~WordPool();
    WordPool(const WordPool&) = delete;
    WordPool& operator=(const WordPool&) = delete;

    // A recycled record, or a new one when the pool is empty. Its letters are empty, its word id
    // kWordIdUnchecked and its edit fields 0; the text and every other field keep the values of
    // the record's previous use. The reason is bookkeeping only.
    ZVWord* GetWord(int reason = 0);
    // Takes a word back; deletes it when deleteNow is set or the pool is at its limit. A word
    // returned twice is kept once; null is ignored. The code is bookkeeping only.
    void ReturnWord(ZVWord* word, bool deleteNow, int releaseCode = 0);
    // Returns every word of the list and empties it.
    void ReturnWords(WordArray& words);
    void SetLimit(unsigned limit);

    int GetLiveCount() const;     // records made and not deleted
    int GetDeletedCount() const;  // records deleted on return
    int GetPooledCount() const;   // records waiting in the pool

private:
    void ReturnWordLocked(ZVWord* word, bool deleteNow);

    WordArray freeList;
    int32_t liveCount = 0;
    uint32_t keepLimit = 0;
    int32_t nextId = 1;
    int32_t deletedCount = 0;
    mutable ZVMutex mutex;
};

// The list's count as the 16-bit number callers keep; 0 for no list.
int16_t GetWordListCount(const WordArray* words);
// The word at index clamped into the list: a negative index gives the first word, one at or past
// the count the last. Null for no list or an empty one, and unless the state machine, the
// dictionary manager and the analyzer thread are all up.
ZVWord* GetWordAtClamped(const WordArray* words, int index);
