#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "dbm/BitBuffer.h"
#include "dbm/EditHistory.h"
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
#include "runtime/Word.h"

class ZVFileManager;
class ZVPoint;
class ZVVector;

// The engine's dictionary manager. It binds the current language database (qdb) and the user
// database (udb), holds the keyboards of the current language, and keeps the state of the word
// enumerations that the word search configures through small setters and then pulls words from.
//
// The search state (the records of dbm/SearchVariables.h and the manager-wide fields below) is
// one per manager and carries no lock of its own: every user holds the dictionary mutex, the
// trace search on the analyzer thread for the whole search, the tap search and the lookups on
// the UI thread; so two enumerations never run at the same time, and a language switch, a
// keyboard load or a user-database reopening waits for a trace search to end.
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
    // The slot new edit-history records name; SetLanguage sets it (tools and tests that bind an
    // attached image set it themselves).
    void SetUdbLanguageIndex(uint8_t slot) { udbLanguageIndex = slot; }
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

    // --- User words (DbmUserWords.cpp) -----------------------------------------------------
    //
    // The trace search reads the user-word chains and texts on the analyzer thread under the
    // dictionary mutex, so every operation here that writes them needs the caller to hold it
    // (the state machine does, around its learning); each reports a caller that does not.

    // AddUserWord's answers.
    static constexpr int kUserWordAdded = 0;   // also: would be added, or a text of a bad length
    static constexpr int kUserWordNoRoom = 1;  // also: a hidden word asked to become a contact
    static constexpr int kUserWordNoDatabase = 2;
    static constexpr int kUserWordKnown = 3;    // a word of the language database
    static constexpr int kUserWordPresent = 4;  // a visible user word already
    static constexpr int kUserWordUnsupported = 5;
    // What the host receives with command 'V' between the word and a character without a key.
    static constexpr wchar_t kUnsupportedMark[] = L"<^^>";
    // The configuration string of the gesture words.
    static constexpr int kConfigGestureWords = 58;

    // Adds (store) or only tries to add the word. newFlags: frequency class (bits 0..2) and
    // kind (0x20 gesture, 0x40 contact). learned: looked up in any case, no report of an
    // unsupported character; asContact without learned: marked as a contact. A one-byte word
    // gains a blank, here and in word. Only a real addition counts in the usage statistics;
    // every stored answer is followed by a commit.
    int AddUserWord(Str& word, bool learned, uint8_t newFlags, bool asContact, bool store);
    // A plain word goes to the deleted list (its id cleared from the edit history); a gesture or
    // contact word is only hidden unless force. 0 for index 0, an index past idxLimit, a free
    // entry or no user database.
    int DeleteUserWord(unsigned index, bool force);
    // Every word but the gesture words; then the prediction forgets what it learned.
    int DeleteUnprotectedUserWords();
    // After a conversion of an old database: the words used at most once, the contacts and
    // those of class 0 go.
    void PurgeConvertedUserWords();
    // An entry for a text of length bytes (2 .. 32), evicting the least used plain and contact
    // words three at a time and compacting the texts as needed; 0 when there is no room.
    unsigned AllocateUserWordEntry(unsigned length);
    // The deleted entries' texts reclaimed: they join the reusable list.
    void CompactUserStrings();
    // 0 .. 8 by the summed key distances of neighbouring letters against the length-class
    // bounds of the section.
    int ComputeSuffixClass(const ByteString& letters, int section) const;
    // A committed or picked user word: its use count and serial; at 255 uses every count halves,
    // past serial 65,519 every serial.
    void IncrementWordUseCount(const ZVWordBase* word);
    // The gesture words of configuration string 58.
    void AddConfiguredUserWords();
    // New texts of the visible plain and contact words of the current character set that begin
    // with prefix, appended to out; the caller owns them.
    void ListUserWords(const Str& prefix, Array<Str*>& out) const;

    // --- Edit history (DbmEditHistory.cpp) --------------------------------------------------

    // A record of a committed word: up to 8 candidates (ids, compound second ids, user-word and
    // flag bits), a value, the committed letters (room for capacity of them) and the input
    // letters, which are kept only with a pick slot (not 255). It becomes the resolved record;
    // without a user database, a udb language slot, a candidate or a committed letter there is
    // none (0xFFFF).
    void AddEditHistoryEntry(int count, const uint32_t ids[zorvo::eh::kSlots],
                             const uint16_t secondIds[zorvo::eh::kSlots], uint8_t userWordBits,
                             uint8_t flagBitsA, uint8_t flagBitsB, uint16_t value,
                             const ByteString& committed, const ByteString& input, int pick,
                             int capacity);
    // The user picked slot n (1 .. 7) of the resolved record: it moves to the front, the value
    // gains bit 15 and word becomes the committed text. Nothing for a word longer than the
    // record's room.
    void UpdateWordRecord(int slot, const ZVWordBase& word);
    // The record's input letters; empty for 0xFFFF or an offset that names no record.
    void GetRecordText(uint16_t offset, ByteString& out) const;
    // Whether the record was written with a pick slot.
    bool IsRecordActive(uint16_t offset) const;
    // The record whose committed word lies at position of text, where text ends with the words
    // committed last (compared without case); start and end receive its first and last
    // position. With lastOnly the text must be one record's word. 0xFFFF when none.
    uint16_t FindRecordWord(const Str& text, int position, int* start, int* end, bool lastOnly);
    // The lowest udb language slot that no record names; "udbPtr" without a user database.
    int PickUdbLanguageSlot() const;
    uint16_t GetResolvedRecord() const { return resolvedRecord; }
    ZVEditHist* GetEditHistory() const;

    // The words of a record fetched in the language it was typed in, into the candidate words;
    // the language before is restored. Non-zero when a word was fetched. Each fetched word takes
    // the record's flag bits A and B of its slot (choice flags 2 and 3), its user-word bit
    // (source), bits 0..9 of the value (enumeration value 0) and whether no other slot was
    // picked (enumeration value 1).
    int ResolveEditHistoryLanguage(uint16_t offset, int caseMode, int keepLower);
    // The language of a record's first candidate; empty for 0xFFFF.
    Str GetRecordLanguageName(uint16_t offset) const;
    // The language of the resolved record, keeping the current one to return to; true also
    // without a resolved record, when the language stays.
    bool SwitchToRecordLanguage();
    bool RestoreSavedLanguage();
    const ZVWordBase& GetCandidateWord(int i) const { return candidateWords[i]; }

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

    // --- Word enumeration (DbmEnumeration.cpp) -------------------------------------------
    //
    // The searches start an enumeration for a key pair and pull candidates one at a time; every
    // candidate is written into the caller's record, nothing is allocated per word. Keyboards
    // are given by index (kMainKeyboard ..); one without an image has no keys.

    // Starts a language-database enumeration of the words that begin with a letter of the first
    // key and one of the second key (255: the one-letter words, or with filter and anySecond
    // none: only user words and the first-letter list of the tap walk). With filter, key
    // letters whose letter-pair class entry (row firstRow, resp. secondRow) lacks the letter
    // mask or has the weight 0 or 31 are left out. 0 when there is nothing to enumerate (no
    // database, a first key that is no letter key, every letter filtered away).
    int StartWordEnumeration(int firstKey, int secondKey, int keyboard, bool filter, bool anySecond,
                             uint8_t firstRow, uint8_t secondRow);
    // The next candidate of the trace enumeration into word: 1, or 0 when none is left. In a
    // two-section database heads are combined with the collected continuations (fresh leaves
    // the current head at once). Hidden user words only with includeHidden.
    int EnumerateWords(ZVWordBase& word, int keyboard, bool fresh, bool includeHidden);
    // One word by its id: a user-database entry index (fromUdb) or a language-database id of a
    // section; 1 when it was fetched. With keyFilter its key path is built as well.
    int FetchWordById(uint32_t id, int section, bool fromUdb, ZVWordBase& word, bool keyFilter);
    int FetchSection0Word(uint32_t id, ZVWordBase& word) {
        return FetchWordById(id, 0, false, word, false);
    }
    int FetchSection1Word(uint32_t id, ZVWordBase& word) {
        return FetchWordById(id, 1, false, word, false);
    }
    // Resets the per-search fields of a word before the search walks it.
    static void InitWordObject(ZVWordBase& word);
    // The trailing value of the list's first word; 0 for no list, an empty one or a null first.
    static uint16_t GetFirstCandidateValue(const WordArray* list);
    void ReleaseCandidateWords();
    int GetCandidateCount() const { return candidateCount; }
    void SetSvsRootIndex(int s, uint16_t value);
    // The visited words of the section (for 0 also the shared user-word set), and no pending user
    // word or first-letter list.
    void ResetTapWordBuffer(int s);
    // Heads are combined with their continuations again (StartWordEnumeration does it too).
    void EnableTraceEnumeration() { compoundsEnabled = 1; }
    // Clears every suffix class bit of the section; its highest class becomes unset.
    void ClearSvsSuffixBits(int s);
    // One code of a continuation list, advancing the cursor: the group, and its class into
    // itemClass. The caller keeps the cursor inside a list of the bound database.
    uint32_t ReadPackedItem(const uint8_t** cursor, uint8_t* itemClass) const;
    // Words with fewer characters are not scored with key-pair variants.
    int32_t GetMinimumVariantLength() const { return minimumVariantLength; }
    // The flag bits of the letter-pair class table that let a key letter through the filter of
    // StartWordEnumeration (the word search's choice; all of bits 5..7 until it sets one).
    void SetLetterPairMask(uint8_t mask) { letterPairMask = mask; }

    // --- Compound words and continuation candidates (DbmCompounds.cpp) --------------------

    // Prepares the candidates that fit the end of a trace: the key alone, then the suffixes
    // (one-section) or section-1 continuations (two-section) that end on it. 0 without a
    // database.
    int StartSuffixEnumeration(int key, int secondKey, int keyboard);
    // The next of them into word, its letters and key path last to first: 1, or 0 at the end.
    int EnumerateSuffixes(ZVWordBase& word, int keyboard);
    // The same step: false at the end, else pathLength receives the candidate's path length.
    bool NextSuffixKeyPath(ZVWordBase& word, int keyboard, int* pathLength);
    // A compound keeps its continuation's section-1 id in this enumeration value.
    static constexpr int kCompoundMemberValue = 0;
    // Files a delivered candidate: under each group its continuation list names (two-section; the
    // word must outlive the collection), or as an allowed suffix (one-section).
    void CollectCompoundParts(const ZVWordBase& word);
    // Drops every collected list (not the words), the allowed suffixes and the group tables.
    void ClearCompoundGroups();

    // --- Tap word enumeration (DbmTapEnumeration.cpp) -------------------------------------

    // The compact candidate the tap walk writes; the caller owns it and its letter room.
    struct TapCandidate {
        static constexpr int kTextRoom = DEFAULT_WORD_SIZE + 2;
        static constexpr uint32_t kWholeWordBit = 1u << 31;  // two-section walk only
        static constexpr uint8_t kFlagMarked = 0x80;
        static constexpr uint8_t kFlagApostrophe = 0x40;
        static constexpr uint8_t kFlagUserWord = 0x04;
        uint8_t* letters = nullptr;  // kTextRoom bytes; at most 32 letters and a NUL
        uint32_t id = 0;
        uint32_t continuation = 0;  // packed reference to a continuation list, two-section
        uint8_t length = 0;
        uint8_t freqClass = 0;
        uint8_t flags = 0;  // other bits stay as the caller set them
    };
    // The next tap candidate of a one-section database: 1, or 0 at the end (also without a
    // database or a record). Words of minLength .. maxLength letters whose third letter lies on
    // a key of thirdMask or their fourth on one of fourthMask (a mask 0 matches every key).
    // The counter, when given, counts the words marked visited without being delivered.
    int EnumerateTapWords(TapCandidate* record, int keyboard, int minLength, int maxLength,
                          uint32_t thirdMask, uint32_t fourthMask, bool includeHidden,
                          bool countRejectedRoots, bool countShort, int* counter);
    // The same for a two-section database: stems with their continuation lists.
    int EnumerateTapCandidates(TapCandidate* record, int keyboard, int minLength, int maxLength,
                               uint32_t thirdMask, uint32_t fourthMask, bool includeHidden,
                               bool countRejected, int* counter);

    // --- Word lookup and candidate text (DbmLookup.cpp) -----------------------------------

    // FindWord's answers.
    static constexpr int kWordNotFound = 1;
    static constexpr int kWordInLanguageDb = 3;
    static constexpr int kWordInUserDb = 4;

    // Under the mutex: the word of an id (a section-0 id, or with fromUdb a user entry), with a
    // second id the compound of it and that section-1 word. 1 when fetched.
    int GetWordById(uint32_t id, uint32_t secondId, bool fromUdb, ZVWordBase& word);
    // Under the mutex: looks the letters up exactly. kWordInLanguageDb, kWordInUserDb (a visible
    // user word) or kWordNotFound (also when no lookup can be made, or only a hidden user word
    // has them: id then names it). id (when given) receives the word's id, 0 when none; word
    // (when given) the found candidate.
    int FindWord(const ByteString& letters, int32_t* id, ZVWordBase* word, bool filter);
    // FindWord for letters that two language words share ("i" and "I", "polish" and "Polish"):
    // for a lower-case token the plain one, for an initial capital the more frequent (the one
    // shown with the capital on a tie); either when only one has them.
    int FindWordOfCase(const ByteString& letters, bool initialCapital, int32_t* id);
    // The text converted to the current character set first; kWordNotFound when it cannot be.
    int FindWordTextExact(const Str& text, int32_t* id, ZVWordBase* word, bool filter);
    int FindWordText(const Str& text, int32_t* id);
    // FindWord, then for a text with capitals the text with its first letter (initial capital)
    // or all of it (all capitals) in lower case.
    int FindWordAnyCase(const Str& text, const ByteString& letters, int32_t* id);
    // A typed word still to be checked (kWordIdUnchecked) takes the fields of the dictionary
    // word of its lower-case letters (1), or becomes kWordIdKnownTyped (0). 0 for no word or
    // kWordIdKnownTyped, 1 for any other id.
    int ResolveTypedWord(ZVWordBase* word);
    // The display flags of a language-database word; 0 without an entry.
    uint8_t FindSortedEntry(uint32_t id, int section) const;
    // Fills the word's text: marker letters dropped by its display flags, decoded, then all
    // capitals, an initial capital (asked, or by the word's flag) or lower case. 1 when marker
    // letters were dropped.
    int BuildCandidateText(ZVWordBase& word, bool initialCapital, bool allCapitals, bool lowerCase);
    // Flag 8 drops the first letter, flag 16 the last; the number of letters dropped.
    static int StripWordMarkers(ByteString& letters, unsigned flags);
    // Stores class 0..7 where the word's dictionary keeps it, while that still holds the class
    // the word was read with; anything else changes nothing.
    void SetWordFrequencyClass(ZVWordBase* word, int newClass);
    void MarkCandidateWord(const ZVWordBase* word);
    // 1 for a candidate carrying its mark bit whose lower-case text no dictionary holds; a
    // marked word that a dictionary knows loses the mark (0).
    int IsNewWord(const ZVWordBase* word);
    void UnmarkCandidateWord(const ZVWordBase* word);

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
    // The current keyboard's keys in keyboard coordinates (the design units of
    // SetKeyboardBounds); nothing, 255 or false without a current keyboard.
    void GetKeyRect(int key, ZVPoint& topLeft, ZVPoint& bottomRight, bool layered) const;
    void GetKeyCenter(int key, ZVPoint& point) const;
    int GetKeyChars(int key, ByteString* out, bool shifted, bool explicitShift, bool layer) const;
    int GetKeyLabel(int key, ByteString* out, bool followAlternate, bool autoCaps) const;
    int FindKeyForChar(int code, bool anyShift) const;
    bool IsKeyChar(int key, int code) const;
    void GetKeyPairVector(int key1, int key2, ZVVector& vector, bool design) const;
    // The top of the first key row; 0 without a row table.
    int16_t GetFirstRowY() const;
    // No language database, or no current keyboard with an image.
    bool IsKeyboardUnloaded() const;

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
    // Under the dictionary lock: a lookup switches to the main keyboard for its walk and back.
    int GetCurrentKeyboardIndex() const;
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
    // --- enumeration internals ---
    static constexpr int32_t kKindTapWord = 6;  // a word of the tap search
    // The fields a delivered candidate takes from the walk, cleared; the text, the search block,
    // the choice flags and the second distance belong to the caller.
    static void ClearCandidate(ZVWordBase& word);
    // Every field but the text, which stays the target's (the walk never touches a caller's
    // text: it may be shared with words of another thread).
    static void CopyWordFields(const ZVWordBase& from, ZVWordBase& to);
    // A keyboard with an image, or null.
    const Keyboard* KeyboardAt(int index) const;
    // Every enumeration idle: no walk, no pending user word, no compound state.
    void ResetEnumeration();
    // The walk of a section emptied: nothing positioned, no letters left.
    void ClearWalk(int s);
    int BeginEnumeration(int s, int firstKey, int secondKey, int keyboard, bool filter,
                         bool anySecond, uint8_t firstRow, uint8_t secondRow);
    void FilterKeyLetters(ByteString& letters, uint8_t row) const;
    int AdvanceLetterPair(int s, bool filter);
    void SeekLetterPair(int s, uint32_t column);
    int RetrieveNextWord(int s, ZVWordBase& word, int keyboard, uint32_t target, bool includeHidden,
                         bool keyFilter);
    // 1 delivered, 0 passed over.
    int OfferUserWord(uint16_t index, ZVWordBase& word, int keyboard, uint32_t target,
                      bool includeHidden, bool keyFilter);
    int OfferSingleEntry(int s, ZVWordBase& word, int keyboard, uint32_t target, bool keyFilter);
    int OfferCompoundEntry(int s, ZVWordBase& word, int keyboard, uint32_t target, bool keyFilter);
    // Reads the next one-section entry of the section's column: its header byte's address and
    // its suffix index; false (the column ended) on a value past the tables.
    bool ReadSingleEntry(int s, const uint8_t** header, uint32_t* suffixIndex);
    // The letters of the current root (the pair, then its text) into the section's root word.
    void BuildRootWord(int s);
    bool AppendRootText(int s, uint16_t root, ByteString& letters);
    // Fills the section's root entries and letters from the bound image.
    void IndexRoots(int s);
    bool AppendSuffixText(int s, uint16_t suffix, uint8_t* letters, int* length, int limit);
    const uint8_t* FindSuffixEntry(int s, uint16_t suffix);
    // The next user-word index of the chain, or 0; a link past idxLimit is reported and ends it.
    uint16_t NextUserLink(const UdbWordEntry& entry) const;
    // The key path of the word's letters on the keyboard: one key per letter (simple), or runs on
    // one key merged with the summed distance (merged, against the section's previous path).
    bool BuildSimplePath(ZVWordBase& word, const Keyboard& keyboard) const;
    int BuildMergedPath(int s, ZVWordBase& word, const Keyboard& keyboard);
    uint8_t KeyOfLetter(const Keyboard* keyboard, uint8_t letter) const;
    uint16_t LastKeyBase() const;
    bool GroupHasCollectedList(const uint8_t* list, uint16_t length) const;
    // The highest class among the codes of a continuation list; 255 for none.
    uint8_t HighestCodeClass(const uint8_t* list, uint16_t length) const;
    // The class the list gives a group; -1 when it does not name it.
    int FindGroupClass(const uint8_t* list, uint16_t length, uint32_t group) const;
    void SetApostrophePosition(ZVWordBase& word, bool userWord) const;
    // Compounds.
    int NextCompound(ZVWordBase& word, int keyboard, bool fresh, bool includeHidden);
    bool OfferHeadAlone(ZVWordBase& word);
    const ZVWordBase* NextGroupMember(int keyboard);
    bool JoinCompound(const ZVWordBase& member, const Keyboard& keyboard, ZVWordBase& word);
    void CopyCandidateWord(const ZVWordBase& head, const ZVWordBase& member, ZVWordBase& word);
    bool NextSingleSuffix(ZVWordBase& word, int keyboard, int* pathLength);
    bool KeyCandidate(ZVWordBase& word, int keyboard, uint8_t key);
    // The tap walks.
    struct WalkSnapshot;
    void SaveWalkState(WalkSnapshot& snapshot) const;
    void RestoreWalkState(const WalkSnapshot& snapshot);
    int NextTapCandidate(TapCandidate* record, int keyboard, int minLength, int maxLength,
                         uint32_t thirdMask, uint32_t fourthMask, bool includeHidden,
                         bool countRejected, bool countShort, int* counter, bool twoSection);
    int OfferListedWord(TapCandidate* record, bool firstOfRange, bool twoSection);
    int OfferTapUserWord(uint16_t index, TapCandidate* record, const Keyboard* keyboard,
                         int minLength, int maxLength, uint32_t thirdMask, uint32_t fourthMask,
                         bool includeHidden, bool twoSection);
    int OfferTapSingleEntry(TapCandidate* record, const Keyboard* keyboard, int minLength,
                            int maxLength, uint32_t thirdMask, uint32_t fourthMask,
                            bool countRejectedRoots, bool countShort, int* counter);
    int OfferTapCompoundEntry(TapCandidate* record, const Keyboard* keyboard, int minLength,
                              int maxLength, uint32_t thirdMask, uint32_t fourthMask,
                              bool countRejected, int* counter);
    void StartTapRoot(const Keyboard* keyboard, int minLength, int maxLength, uint32_t thirdMask,
                      uint32_t fourthMask);
    bool MatchesMask(const Keyboard* keyboard, uint8_t letter, uint32_t mask) const;
    // Lookup.
    // wantedCapital: -1 the first word of the letters; 0 or 1 the token's first letter in lower
    // or upper case, for letters that two language words share (FindWordOfCase).
    int LookUpLetters(const ByteString& letters, int32_t* id, ZVWordBase* word, bool filter,
                      int wantedCapital = -1);
    void StoreCompoundClass(ZVWordBase& word, int newClass);
    void StoreUserWordClass(const ZVWordBase& word, int newClass);
    void WriteUserMarkBit(uint32_t id, bool set);
    // The writable copy of a language database in the user's copy of the data folder is set
    // aside when the data folder's file is another database (another identity).
    void RefreshLanguageCopy(const Str& name);
    // User words and edit history.
    uint16_t* FindUserWordLink(const uint8_t* text, int length, bool exact, uint16_t* found);
    void ClearEditHistoryIds(unsigned index);
    void ReportUnsupportedCharacter(const Str& word, wchar_t c);
    // The udb language slots that edit-history records name, at most 15 of them, as bits.
    uint16_t HistoryLanguageUse() const;
    // The record at an offset when one can lie there; null otherwise.
    uint8_t* ValidRecord(uint16_t offset) const;
    void DeleteVictims();

    KeyPairList pairHints[kPairHintLists];
    mutable ZVMutex dbmMutex;
    // Written under dbmMutex; read without it only by the lock's holders' own calls.
    std::atomic<int32_t> currentKeyboard{kNoKeyboard};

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
    // Over the bound image; made anew when the image changes.
    mutable std::unique_ptr<ZVEditHist> editHistory;
    uint16_t resolvedRecord = zorvo::eh::kNoRecord;
    Str recordLanguage;
    Str savedLanguage;
    // FindRecordWord's last hit and result.
    struct RecordMatch {
        int start = 0;
        int length = 0;
        uint16_t record = zorvo::eh::kNoRecord;
    };
    RecordMatch recordHit;
    RecordMatch recordResult;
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
    // Per section of a one-section database, each root's text entry (image offset) and block
    // letter, indexed by root: found once at binding, so a root's text costs no block walk.
    std::vector<uint32_t> rootEntries[kSections];
    std::vector<uint8_t> rootLetters[kSections];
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

    // Word enumeration state besides the search variables.
    static constexpr int kCandidateWords = 64;
    static constexpr uint8_t kDefaultLetterPairMask = 0xE0;
    static constexpr int32_t kMinimumVariantLength = 4;
    ZVWordBase candidateWords[kCandidateWords];
    uint8_t candidateCount = 0;
    uint16_t nextUdbIdx = 0;  // next entry of the user-word chain to examine, 0 none
    uint16_t tapRangeStart = 0;
    uint16_t tapRangeCursor = 0;
    uint16_t tapRangeEnd = 0;
    Str enumerationLanguage;
    uint8_t letterPairMask = kDefaultLetterPairMask;
    int32_t minimumVariantLength = kMinimumVariantLength;
    // Compounds: the current head, its continuation list cursor, the group being walked.
    ZVWordBase headWord;
    ZVWordBase continuationWord;
    ZVWordBase lookupWord;  // the exact lookup's candidates, a class write's fetch
    // Key paths built without a previous path or a prefix limit.
    CentralSearchVariables unlimitedPath;
    bool headActive = false;
    const uint8_t* continuationCursor = nullptr;
    const uint8_t* continuationEnd = nullptr;
    int32_t memberIndex = -1;
    uint32_t currentGroup = 0;
    uint8_t groupClass = 0;
    uint8_t compoundsEnabled = 0;
    // Collected continuations per group; null for a group without members. Not owning the words.
    Array<Array<const ZVWordBase*>*> groupLists;
    // The suffix walk of one-section databases: the suffix key's letters, taken last to first.
    ByteString suffixKeyLetters;
    int32_t suffixLetterCursor = 0;
    uint16_t suffixWalkIndex = 0;
    uint16_t suffixWalkEnd = 0;
    const uint8_t* suffixWalkEntry = nullptr;
    // The tap walk's decisions for the current root (one-section databases).
    struct TapRoot {
        uint8_t letters[TapCandidate::kTextRoom] = {};
        int length = 0;
        int minSuffix = 0;
        int maxSuffix = 0;
        bool thirdMatch = false;
        bool fourthMatch = false;
        bool acceptable = false;
        bool checkThirdInSuffix = false;
        bool checkFourthInSuffix = false;
        bool valid = false;
    };
    TapRoot tapRoot;
};
