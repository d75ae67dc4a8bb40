#pragma once

#include <cstdint>
#include <memory>

#include "dbm/BitBuffer.h"
#include "dbm/HelpFlags.h"
#include "dbm/KeyboardFormat.h"
#include "dbm/LanguageFormat.h"
#include "dbm/QdbImage.h"
#include "dbm/ScreenDescription.h"
#include "dbm/SearchVariables.h"
#include "dbm/SpeedHistory.h"
#include "dbm/UserDb.h"
#include "runtime/Array.h"
#include "runtime/Mutex.h"
#include "runtime/Str.h"

class ZVFileManager;

// The engine's dictionary manager. It binds the current language database (qdb) and the user
// database (udb), holds the keyboards of the current language, and keeps the state of the word
// enumerations that the word search configures through small setters and then pulls words from.
//
// The search state (the records of dbm/SearchVariables.h and the manager-wide fields below) is
// one per manager and carries no lock: the trace search uses it on the
// analyzer thread without the dictionary mutex, the tap search and the lookups under it; two
// enumerations never run at the same time.
class ZVDbm : public zorvo::DbmSearchRecords {
public:
    static constexpr int kSections = zorvo::qdb::kMaxSections;

    static constexpr int kPairHintLists = 12;
    static constexpr int kMainKeyboard = 0;
    static constexpr int kNumberKeyboard = 1;
    static constexpr int kEditKeyboard = 2;
    static constexpr int kKeyboardCount = 3;
    static constexpr int kNoKeyboard = 4;
    static constexpr uint8_t kNoUdbSlot = 255;
    static constexpr int kPortrait = 1;  // the OS object's orientation value for PT
    static constexpr int kPairHintLimit = 4;

    // SetLanguage's answers.
    static constexpr int kLanguageSwitched = 0;
    static constexpr int kLanguageUnchanged = 1;
    static constexpr int kLanguageFailed = 3;

    // Key records of a keyboard: neighbour keys at bytes 18..25 (255 unused), the count of near
    // ones at 26 and whether the record has a list at 27.
    static constexpr int kKeyNeighbourFirst = zorvo::qkb::kNeighbours;
    static constexpr int kKeyNeighbourSlots = zorvo::qkb::kNeighbourSlots;
    static constexpr int kKeyNearCount = zorvo::qkb::kNearCount;
    static constexpr int kKeyHasNeighbours = zorvo::qkb::kHasNeighbours;

    // One keyboard layout database (dbm/Keyboard.h).
    class Keyboard;

    // A ratio {divisor, multiplier} from design units to screen pixels; none when both are 0.
    struct ScreenRatio {
        int32_t divisor = 0;
        int32_t multiplier = 0;
    };

    struct KeyPair {
        uint8_t key1;
        uint8_t key2;
    };
    using KeyPairList = Array<KeyPair>;
    // Six pair hint lists and three counts as the word search reads them; all null and 0 while
    // no hints are published (any language but English).
    struct PairHintRecord {
        const KeyPairList* lists[6] = {};
        int32_t counts[3] = {};
    };
    using CshListener = ZVCshListener;

    ZVDbm();
    virtual ~ZVDbm();
    ZVDbm(const ZVDbm&) = delete;
    ZVDbm& operator=(const ZVDbm&) = delete;

    // --- Language switching (DbmLanguageSwitch.cpp) ----------------------------------------

    // 1 (kLanguageUnchanged) when name is the current language already, 0 when the switch to it
    // succeeded, 3 when it failed: then the old language, else the default one, else none is
    // loaded, and with interactive the user is told "Open of <name> failed!". With none, no
    // database is bound, the character set is the one before the call and the udb language
    // index 255.
    int SetLanguage(const Str& name, bool interactive);
    // The first switch after the program loads is not reported to the usage statistics; this
    // makes the next one the first again (tests).
    static void ResetLanguageReport();
    // The English name of the current language; empty while none is loaded.
    const Str& GetLanguageName() const { return languageName; }
    // The language flags, the section rule and the apostrophe key, then the pair hints.
    void UpdateLanguageFeatures();
    void BuildEnglishPairHints();
    const PairHintRecord& GetPairHintsA() const { return pairHintsA; }
    const PairHintRecord& GetPairHintsB() const { return pairHintsB; }
    int32_t GetPairHintLimit() const { return pairHintLimit; }
    // Every enumeration idle, and no language database bound.
    void ResetSearchState();
    bool IsEnglish() const { return englishFlag != 0; }
    bool IsFinnishOrEstonian() const { return finnishEstonianFlag != 0; }
    bool IsKorean() const { return koreanFlag != 0; }
    bool TracksApostrophes() const { return apostropheFlag != 0; }
    int32_t GetSectionRule() const { return sectionRule; }
    uint8_t GetUdbLanguageIndex() const { return udbLanguageIndex; }
    bool IsNotChineseOrJapanese() const;
    // False for Thai, Korean, Chinese and Japanese: no automatic spaces between words.
    bool IsSpaceDelimitedLanguage() const;
    // The language a language-switch key goes to next: the next active installed language.
    Str GetNextActiveLanguage() const;

    // Spacing flags of a punctuation entry.
    static int SpaceRuleBefore(unsigned flags, int previous);
    static bool SpaceRuleAfter(unsigned flags);

    // --- User database (DbmUserDb.cpp) -----------------------------------------------------

    // Opens the user database and switches to the language it records.
    void InitUserDatabase();
    void OpenUserDatabase();
    bool CommitUserDatabase();
    // The language database, then the user database; nothing without a bound language database.
    void CommitDatabases();
    UdbImage* GetUdbImage() const { return userDb.GetImage(); }
    ZVUserDb& GetUserDb() { return userDb; }
    // The slot of the language in the user database's name table; 255 without a user database.
    int InternUdbLanguage(const Str& name);
    // Language codes in the user database; the getters answer the default language's code
    // when the field is empty or there is no user database, the setters do nothing then.
    Str GetCurrentLanguageName() const;
    Str GetPreviousLanguageName() const;
    Str GetHelpLanguageName() const;
    Str GetInitialLanguageName() const;
    void SetInitialLanguageName(const Str& code);
    void SetPreviousLanguageName(const Str& code);
    void SetCurrentLanguageName(const Str& code);
    void SetHelpLanguageName(const Str& code);
    // The name in slot 0 .. 15 of the language table; empty for a free slot or another index.
    Str GetUdbLanguageName(unsigned index) const;

    bool IsCshPending(uint8_t id) const { return cshFlags.IsCshPending(id); }
    bool IsCshDone(uint8_t id) const { return cshFlags.IsCshDone(id); }
    void SetCshPending(uint8_t id, bool set) { cshFlags.SetCshPending(id, set); }
    void MarkCshDone(uint8_t id) { cshFlags.MarkCshDone(id); }
    bool HasPendingCsh() const { return cshFlags.HasPendingCsh(); }
    uint8_t PopPendingCsh(bool clear) { return cshFlags.PopPendingCsh(clear); }
    void AddCshListener(CshListener* listener) { cshFlags.AddCshListener(listener); }
    void RemoveCshListener(CshListener* listener) { cshFlags.RemoveCshListener(listener); }
    void NotifyCshListeners() { cshFlags.NotifyCshListeners(); }
    void UpdateSpeedHistory(uint8_t sample, uint16_t& mean, uint16_t& deviation, uint16_t& minimum,
                            uint16_t& maximum) {
        speedHistory.UpdateSpeedHistory(sample, mean, deviation, minimum, maximum);
    }
    uint16_t GetSpeedMean() const { return speedHistory.GetSpeedMean(); }
    uint16_t GetSpeedDeviation() const { return speedHistory.GetSpeedDeviation(); }

    // The dictionary mutex: the tap search and the learning hold it from outside.
    ZVMutex& GetMutex() { return dbmMutex; }

    // --- Language database --------------------------------------------------------------

    // An image that the caller keeps alive, for the next binding in place of the file object's
    // (tools and tests that build databases in memory); null returns to the file object.
    void AttachLanguageImage(uint8_t* image, uint32_t size);
    // 1 when the attached image was bound, 0 when there is none or it is refused: a wrong
    // version word, or any table or entry that would reach past the end of the image (the
    // reason is kept, GetBindFailure).
    int BindLanguageDatabase();
    const char* GetBindFailure() const { return bindFailure; }
    void UnbindLanguageDatabase();
    bool IsLanguageDatabaseBound() const { return qdbPtr != nullptr; }
    const zorvo::QdbImage& GetQdbImage() const { return qdb; }

    void GetQdbIdentity(ByteString& identity) const;
    void GetQdbVersionInfo(uint32_t* wordCount, int16_t* continuationCount,
                           int16_t* groupCount) const;
    Str GetQdbLanguageCode() const;
    // Length-class bound i (0..7) of a section; 0 for i >= 8 or without a database.
    uint16_t GetSectionValue(int i, int section) const;
    const char* GetQdbName() const { return qdbName; }
    uint8_t GetExtraSections() const {
        return qdbPtr ? qdbPtr[zorvo::qdb::kExtraSectionsOffset] : 0;
    }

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
    // The setters and resets of one section take its index s (0 .. kSections - 1); any other
    // index is reported and changes nothing.
    void SetSvsTrackVisited(uint8_t value, int s);
    void SetTrackVisitedWords(uint8_t value);
    void SetSvsLimit(int16_t value, int s);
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

    // --- Keyboards and the screen description (DbmKeyboards.cpp) -------------------------

    Keyboard& GetKeyboard(int index) { return *keyboards[index]; }
    const Keyboard& GetKeyboard(int index) const { return *keyboards[index]; }
    // The current keyboard; null while it is 4 (none).
    Keyboard* GetCurrentKeyboard();
    const Keyboard* GetCurrentKeyboard() const;
    // The main keyboard names: the keyboard prefix followed by "-PT" and "-LS".
    void SetMainKeyboardNames(const Str& ptName, const Str& lsName);
    const Str& GetMainKeyboardNamePT() const { return mainKeyboardNamePT; }
    const Str& GetMainKeyboardNameLS() const { return mainKeyboardNameLS; }
    // Opens the edit, number and main keyboards for the current orientation; true when all
    // three loaded. With an OS object it then makes the main keyboard current when none is,
    // sets the keyboard bounds, the repeat distances and the screen ratios.
    bool LoadKeyboards();

    bool GetKeyboardShiftFlag() const;
    bool GetKeyboardCaseFlag() const;
    int GetLetterKeyCount() const;
    int GetCurrentKeyCount() const;
    int GetRowCount() const;
    int16_t GetRowPosition(int row) const;
    // The current keyboard's character-to-key entry; 255 without one.
    uint8_t GetKeyKind(uint8_t character) const;
    int GetKeyboardWidth() const;
    int GetKeyboardHeight() const;

    // The label at an offset of a keyboard's label area; empty for 0xFFFF or without an image.
    Str GetLabelString(int keyboard, uint16_t offset) const;
    // The text a key's label shows: its first character, or the label code of its key code.
    Str GetKeyLabelText(int keyboard, int key, bool plain) const;
    // The key's normal characters, then its shifted ones not already among them.
    void CollectKeyChars(int keyboard, int key, ByteString& out) const;
    // A key code as the application integration translates it (unchanged without one).
    static int TranslateKeyIndex(int code);

    // Reads "ZorvoScreen.ini"; a width override other than -1 then replaces both widths.
    void ReadScreenIni(int widthOverride);
    const ZVScreenValues& GetScreenValues() const { return screen; }
    int GetScreenWidth() const;
    int GetScreenHeight() const;
    int GetScreenWidthFor(int orientation) const;
    int GetScreenHeightFor(int orientation) const;
    void SetScreenSize(int width, int height);
    Str GetScreenDimension() const;
    void SetScreenRatios(int screenWidth, int screenHeight);
    int16_t ScaleX(int value) const { return Scale(value, ratioX); }
    int16_t ScaleY(int value) const { return Scale(value, ratioY); }
    int16_t ScaleZ(int value) const { return Scale(value, ratioZ); }
    const ScreenRatio& GetRatioX() const { return ratioX; }
    const ScreenRatio& GetRatioY() const { return ratioY; }
    const ScreenRatio& GetRatioZ() const { return ratioZ; }
    // Screen pixels to design units with the current keyboard's own ratios.
    int16_t ScaleKeyboardX(int value) const;
    int16_t ScaleKeyboardY(int value) const;

    // The 12 English key-pair hint lists that the language switch builds.
    KeyPairList& GetPairHintList(int i) { return pairHints[i]; }
    // Always 1.
    int SetCurrentKeyboard(int index);
    int GetCurrentKeyboardIndex() const { return currentKeyboard; }
    // The shared user-word set and the listed-keys set live while a user database is open.
    void AllocateUserWordSets();
    void FreeUserWordSets();
    const BitBuffer& GetSharedUserWordBits() const { return sharedUserWords; }
    const BitBuffer& GetListedKeys() const { return listedKeys; }
    uint8_t GetWordMode() const { return wordMode; }

    SearchVariables svs[kSections];

private:
    // The records of section s; null, after an assertion, for an index outside the sections.
    SearchVariables* SearchSection(int s);
    static int16_t Scale(int value, const ScreenRatio& ratio);
    bool IsPortrait() const;
    bool IsKeyPairListed(uint16_t pair, int firstList) const;
    // One checksummed byte write into the language-database image, under its lock.
    void WriteQdbByte(uint8_t* at, uint8_t value);
    // Closes the language database's file object (committing its writes) with nothing bound.
    void CloseLanguageDatabase();
    bool OpenLanguageDatabase(const Str& name);
    // Steps of SetLanguage under the mutex; false sends it down the fallbacks.
    bool SwitchLanguage(const Str& name, bool interactive);
    void FailLanguageSwitch(const Str& name, const Str& oldName, bool interactive);
    // Leaves no trace of a switch that failed: no language, nothing bound, no udb language slot
    // and the character set given back.
    void AbandonLanguage(int charset);
    Str ReadLanguageCode(const char* field) const;
    void StoreLanguageCode(char* field, const Str& code);
    // Waits until no trace search reads the dictionaries. Nothing yet: the trace search that
    // arrives with the word search settles how it and a language switch keep apart.
    void WaitForTraceSearch() {}

    KeyPairList pairHints[kPairHintLists];
    ZVMutex dbmMutex;
    int32_t currentKeyboard = kNoKeyboard;

    // Language features of the current language.
    uint8_t englishFlag = 0;
    uint8_t finnishEstonianFlag = 0;
    uint8_t koreanFlag = 0;
    int32_t sectionRule = 1;
    uint8_t apostropheFlag = 0;
    int32_t pairHintLimit = kPairHintLimit;
    PairHintRecord pairHintsA;
    PairHintRecord pairHintsB;
    Str languageName;
    uint8_t udbLanguageIndex = kNoUdbSlot;

    // The user database with the operations on its content.
    ZVUserDb userDb;
    ZVCshFlags cshFlags{userDb, this};
    ZVSpeedHistory speedHistory{userDb};

    // Keyboards and the screen description.
    std::unique_ptr<Keyboard> keyboards[kKeyboardCount];
    Str mainKeyboardNameLS;
    Str mainKeyboardNamePT;
    ZVScreenValues screen;
    ScreenRatio ratioX;
    ScreenRatio ratioY;
    ScreenRatio ratioZ;

    // Language database.
    std::unique_ptr<ZVFileManager> qdbFile;
    uint8_t* qdbImage = nullptr;  // attached by a caller, not yet bound
    uint32_t qdbImageSize = 0;
    ZVMutex qdbWriteLock;       // around writes into an attached image
    uint8_t* qdbPtr = nullptr;  // bound image
    zorvo::QdbImage qdb;
    const char* qdbName = nullptr;
    const uint8_t* firstLetterRanges = nullptr;
    uint16_t groupCodeMultiplier = 0;
    uint16_t rootDeltaMultiplier = 0;
    uint16_t suffixCodeMultiplier = 0;
    char bindFailure[zorvo::QdbImage::kReasonSize] = "";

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
