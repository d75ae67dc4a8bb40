#pragma once

#include <cstdint>

#include "dbm/BitBuffer.h"
#include "dbm/LanguageFormat.h"
#include "dbm/QdbImage.h"
#include "runtime/Array.h"
#include "runtime/Mutex.h"
#include "runtime/Str.h"

// The engine's dictionary manager. It binds the current language database (qdb) and the user
// database (udb), holds the keyboards of the current language, and keeps the state of the word
// enumerations that the word search configures through small setters and then pulls words from.
//
// The search state is one per manager and carries no lock: the trace search uses it on the
// analyzer thread without the dictionary mutex, the tap search and the lookups under it; two
// enumerations never run at the same time.
class ZVDbm {
public:
    static constexpr int kSections = qdb::kMaxSections;

    // Key-pair bit tables: per band and key, the keys allowed after it, as two 32-bit halves
    // (keys 0..31; keys 32..62 with every key from 63 up on bit 31).
    static constexpr int kKeyBands = 5;
    static constexpr int kKeyHalves = 2;
    static constexpr int kMaxTableKey = 54;
    static constexpr int kTableKeys = kMaxTableKey + 1;
    static constexpr int kTopBand = kKeyBands - 1;
    static constexpr int kMaxWordMode = 3;
    static constexpr int kSuffixClasses = 8;

    static constexpr uint32_t kSharedUserWordBits = 5461;
    static constexpr uint32_t kListedKeyBits = 256;
    static constexpr int kLetterPairTableSize = 256 * 256;
    static constexpr uint8_t kLetterPairWeightMask = 0x1F;
    static constexpr uint8_t kDroppedLetterWeight = 31;

    static constexpr int kPairHintLists = 12;
    static constexpr int kMainKeyboard = 0;
    static constexpr int kNoKeyboard = 4;
    static constexpr uint8_t kNoKey = 255;
    static constexpr uint8_t kNoUdbSlot = 255;

    // Key records of a keyboard: neighbour keys at bytes 18..25 (255 unused), the count of near
    // ones at 26 and whether the record has a list at 27.
    static constexpr int kKeyNeighbourFirst = 18;
    static constexpr int kKeyNeighbourSlots = 8;
    static constexpr int kKeyNearCount = 26;
    static constexpr int kKeyHasNeighbours = 27;

    struct KeyPair {
        uint8_t key1;
        uint8_t key2;
    };
    using KeyPairList = Array<KeyPair>;

    // Enumeration state of one database section.
    struct CentralSearchVariables {
        ByteString firstKeyLetters;
        int32_t firstLetterCursor = 0;
        ByteString secondKeyLetters;
        int32_t secondLetterCursor = 0;
        int32_t wordId = -1;
        uint8_t pairFirst = 0;
        uint8_t pairSecond = 0;
        uint8_t firstKey = kNoKey;
        uint8_t secondKey = kNoKey;
        uint8_t apostropheStep = 0;
        uint8_t udbFirstLetter = 0;
        const uint8_t* streamPos = nullptr;
        const uint8_t* streamEnd = nullptr;
        uint8_t suffixKey = kNoKey;
        uint16_t rootIdx = 0;
        // The root word (the letters of the current pair and root) joins with the word records.
        uint8_t newRootPending = 0;
        uint16_t suffixAccumulator = 0;
        uint8_t spaceColumn = 0;
        uint8_t headFlag = 0;
        uint8_t compoundHeadMax = 255;
        BitBuffer suffixBits;
        uint8_t useGroupTables = 0;
        BitBuffer suffixClassBits;
        BitBuffer visitedWords;
        uint8_t trackVisited = 0;
        uint8_t lastKeyPath[qdb::kMaxWordLetters] = {};
        uint8_t lastKeyCounts[qdb::kMaxWordLetters] = {};
        int16_t lastPathLength = 0;
        int16_t sharedPrefix = 0;
        int16_t pathLimit = 0;
        uint8_t maxSuffixClass = kSuffixClasses;
        uint16_t distanceMin = 0;
        uint16_t distanceMax = 0;
        int16_t cachedRootIdx = -1;
        uint16_t cachedRootBlock = 0;
        const uint8_t* rootBlockStart = nullptr;
        const uint8_t* rootCursor = nullptr;
        int16_t cachedSuffixIdx = -1;
        uint16_t cachedSuffixBlock = 0;
        const uint8_t* suffixCursor = nullptr;
    };

    class SearchVariables : public CentralSearchVariables {
    public:
        SearchVariables();
        virtual ~SearchVariables() = default;
    };

    ZVDbm();
    virtual ~ZVDbm();
    ZVDbm(const ZVDbm&) = delete;
    ZVDbm& operator=(const ZVDbm&) = delete;

    // --- Language database --------------------------------------------------------------

    // The image of the language-database file object that the next binding reads (the file
    // manager reads the file whole; writes go back into this image).
    void AttachLanguageImage(uint8_t* image, uint32_t size);
    // 1 when the attached image was bound, 0 when there is none or it is refused: a wrong
    // version word, or any table or entry that would reach past the end of the image (the
    // reason is kept, GetBindFailure).
    int BindLanguageDatabase();
    const char* GetBindFailure() const { return bindFailure; }
    void UnbindLanguageDatabase();
    bool IsLanguageDatabaseBound() const { return qdbPtr != nullptr; }
    const QdbImage& GetQdbImage() const { return qdb; }

    void GetQdbIdentity(ByteString& identity) const;
    void GetQdbVersionInfo(uint32_t* wordCount, int16_t* continuationCount,
                           int16_t* groupCount) const;
    Str GetQdbLanguageCode() const;
    // Length-class bound i (0..7) of a section; 0 for i >= 8 or without a database.
    uint16_t GetSectionValue(int i, int section) const;
    const char* GetQdbName() const { return qdbName; }
    uint8_t GetExtraSections() const { return qdbPtr ? qdbPtr[qdb::kExtraSectionsOffset] : 0; }

    void GetPackedWord(uint32_t ref, const uint8_t** begin, const uint8_t** end) const;
    void GetCountedString(uint32_t offset, const uint8_t** begin, const uint8_t** end) const;
    void GetOffsetTableSlice(int group, const uint8_t** begin, uint16_t* count) const;
    void MarkSingleMemberGroups(BitBuffer& bits) const;

    // Mark bits. User-database words (fromUdb) belong to the user database.
    int IsWordMarked(uint32_t id, bool fromUdb) const;
    void SetWordMarkBit(uint32_t id, bool fromUdb);
    void ClearWordMarkBit(uint32_t id, bool fromUdb);
    // The frequency-class write of a language-database word: the byte at classByte (bits 3..5
    // of a stream header byte) must lie inside the image and still carry storedClass; it then
    // takes newClass (0..7). False when nothing was written.
    bool StoreQdbFrequencyClass(const uint8_t* classByte, int storedClass, int newClass);

    // --- Search variables and key bit tables ----------------------------------------------

    uint8_t* GetLetterPairTable() { return letterPairTable; }
    void SetLetterPairTableReady(uint8_t ready) { letterPairTableReady = ready; }
    void DisableKeyBitFilter() { acceptAllKeys = 1; }
    void EnableTapEnumeration() { svs[0].useGroupTables = 1; }
    void SetSvsTrackVisited(uint8_t value, int s) { svs[s].trackVisited = value; }
    void SetTrackVisitedWords(uint8_t value);
    void SetSvsLimit(int16_t value, int s) { svs[s].pathLimit = value; }
    void SetSvsRange(uint16_t min, uint16_t max, int s);
    void ClearSvsRange(int s) { SetSvsRange(0, 0, s); }
    void SetSvsFlags(uint8_t flag, uint8_t max, int s);
    void SetSvsSuffixBit(int suffixClass, int s);
    void SetSvsBit(uint32_t n, int s, bool shared);
    void ClearSvsBit(uint32_t n, int s, bool shared);
    void SetSharedBit(uint32_t n) { sharedUserWords.Set(n); }
    void SetListedKeyBit(uint32_t n) { listedKeys.Set(n); }
    void SetWordMode(int mode, uint8_t exact);
    void AddKeyBit(int key, int other, int band);
    bool KeyBitsAllow(int key, int other, int wordClass) const;
    void ClearKeyBitTables();
    void AddKeyToKeySet(int key);
    bool IsKeyInKeySet(int key) const;
    void ResetVisitedWordBits(int s);
    void ResetAllVisitedWordBits();
    void ResetBitSet() { listedKeys.Zero(); }
    bool IsKeyPairListedA(uint16_t pair) const { return IsKeyPairListed(pair, 0); }
    bool IsKeyPairListedB(uint16_t pair) const { return IsKeyPairListed(pair, 6); }
    // The neighbour list of a 32-byte key record: the key itself and its neighbours, padded
    // with 255 up to the count passed in; count receives the entries, near the near count.
    static void ReadKeyNeighbours(const uint8_t* keyRecord, uint8_t key, uint8_t* list, int* count,
                                  uint8_t* near);

    // The 12 English key-pair hint lists that the language switch builds.
    KeyPairList& GetPairHintList(int i) { return pairHints[i]; }
    void SetCurrentKeyboard(int index);
    int GetCurrentKeyboardIndex() const { return currentKeyboard; }
    // The shared user-word set and the listed-keys set live while a user database is open.
    void AllocateUserWordSets();
    void FreeUserWordSets();
    const BitBuffer& GetSharedUserWordBits() const { return sharedUserWords; }
    const BitBuffer& GetListedKeys() const { return listedKeys; }
    uint8_t GetWordMode() const { return wordMode; }

    SearchVariables svs[kSections];

private:
    bool IsKeyPairListed(uint16_t pair, int firstList) const;
    // One checksummed byte write into the language-database image, under its lock.
    void WriteQdbByte(uint8_t* at, uint8_t value);

    ZVMutex dbmMutex;
    KeyPairList pairHints[kPairHintLists];
    int32_t currentKeyboard = kNoKeyboard;

    // Language database.
    uint8_t* qdbImage = nullptr;  // attached, not yet bound
    uint32_t qdbImageSize = 0;
    ZVMutex qdbWriteLock;       // the file object's lock around image writes
    uint8_t* qdbPtr = nullptr;  // bound image
    QdbImage qdb;
    const char* qdbName = nullptr;
    const uint8_t* firstLetterRanges = nullptr;
    uint16_t groupCodeMultiplier = 0;
    uint16_t rootDeltaMultiplier = 0;
    uint16_t suffixCodeMultiplier = 0;
    char bindFailure[QdbImage::kReasonSize] = "";

    // Manager-wide search fields.
    uint32_t keyBits[kKeyBands][kKeyHalves][kTableKeys] = {};
    uint32_t keySet[kKeyHalves] = {};
    uint8_t acceptAllKeys = 0;
    uint8_t wordMode = 0;
    uint8_t keyPairExact = 0;
    uint8_t minimumClass = 0;
    BitBuffer sharedUserWords;
    BitBuffer listedKeys;
    uint8_t letterPairTableReady = 0;
    uint8_t letterPairTable[kLetterPairTableSize] = {};
};
