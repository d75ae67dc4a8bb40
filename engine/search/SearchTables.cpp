// The parameter refresh and the tables it builds: the key label flags, the neighbour masks, the
// character-relation table and the second-section tables.

#include <algorithm>
#include <new>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "dbm/LanguageFormat.h"
#include "dbm/QdbImage.h"
#include "runtime/CharClass.h"
#include "runtime/Charset.h"
#include "runtime/EngineHost.h"
#include "search/SearchDB.h"
#include "trace/IPTable.h"

namespace {

constexpr uint8_t kApostrophe = 0x27;
constexpr uint8_t kHyphen = 0x2D;
constexpr int kCharacters = 256;
// The key costs and tuning values of the first refresh.
constexpr uint8_t kSameKeyCost = 1;
constexpr uint8_t kNearKeyCost = 2;
constexpr uint8_t kFarKeyCost = 7;
constexpr uint8_t kTuningValues[3] = {0, 0, 2};
// The character's key's match bit 0: its primary character or the letter rule.
constexpr int kMatchPrimary = 0x01;
constexpr int kPrimaryLetterClass = 1;
constexpr int kPoolWordReason = 0;
constexpr uint32_t kCountedEntryHeader = 3;

// The combination limits and slot count by agglutination mode and speed/accuracy class.
struct CombinationRule {
    int16_t limits[3];
    int16_t slots;
};
constexpr int kAgglutinatingMode = 3;
constexpr CombinationRule kAgglutinatingRules[3] = {
    {{0, 0, 1}, 2},  // class 1
    {{1, 1, 1}, 4},  // class 2
    {{2, 2, 3}, 8},  // class 3
};
constexpr CombinationRule kOtherRules[3] = {
    {{1, 1, 1}, 4},
    {{2, 2, 3}, 8},
    {{2, 2, 3}, 8},
};

// The key is compared as a byte, so a caller must pass 0 to 255; both uses here take it from byte
// tables. A keyboard without a list gives false.
bool IsListed(const ZVDbm::Keyboard& keyboard, int key) {
    const uint8_t* listed = keyboard.GetListedKeys();
    const int count = keyboard.GetListedKeyCount();
    return listed != nullptr && std::find(listed, listed + count, uint8_t(key)) != listed + count;
}

// Falls back to a heap word when there is no host or no pool, so the result has to go back through
// ReleaseWord, as BuildSectionTables does.
ZVWord* TakePoolWord() {
    ZVEngineHost* host = GetEngineHost();
    WordPool* pool = host != nullptr ? host->GetWordPool() : nullptr;
    return pool != nullptr ? pool->GetWord(kPoolWordReason) : new ZVWord();
}

// The nothrow form makes a failed allocation come back as null instead of an exception, so each
// caller tests the pointer. The trailing parentheses zero the elements, which the section tables
// rely on for slots they skip.
template <typename T>
std::unique_ptr<T[]> AllocateZeroed(size_t count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

}  // namespace

// --- the refresh ---

int ZVCSearchDB::RefreshParameters() {
    tapLayoutMarkers[0] = 0;
    if (dbm != nullptr) {
        languageName = dbm->GetLanguageName();
        secondSection = dbm->GetExtraSections() != 0;
        searchState = dbm->GetLetterPairTable();
    } else {
        languageName = Str();
        secondSection = false;
        searchState = nullptr;
    }
    // Costs and tuning values are set only while the refresh is pending; a later refresh rebuilds
    // the tables with whatever values are then in force. This has to precede BuildRelationTable,
    // which writes the costs into its cells.
    if (refreshPending) {
        sameKeyCost = kSameKeyCost;
        nearKeyCost = kNearKeyCost;
        farKeyCost = kFarKeyCost;
        std::copy(std::begin(kTuningValues), std::end(kTuningValues), tuningValues);
    }
    tablesBusy = 1;
    // The section builders raise this flag but do not lower it, and BuildSectionTables stops when
    // it finds it set, so it must be cleared before they run.
    sectionTablesFailed = false;
    // The order matters: the neighbour masks test the label flags, and the relation table reads
    // the neighbour lists and counts that the masks step fills.
    BuildKeyLabelFlags();
    BuildNeighbourMasks();
    BuildRelationTable();
    tapLayoutMarkers[1] = 0;
    tablesBusy = 0;
    if (secondSection) {
        BuildSectionTables();
        ResetTapSearch();
    } else {
        FreeSectionTables();
    }
    const bool first = refreshPending;
    if (refreshPending) {
        // Lowered before Calibrate, so code reached from there no longer sees a pending refresh;
        // the copy in first keeps the old value for the step after it.
        refreshPending = false;
        if (!calibrated) {
            Calibrate();
        }
    }
    if (first) {
        tapLayoutMarkers[1] = 0;
    }
    // The keyboard may have changed under the table's thresholds.
    ZVMutexLocker hold(parametersLock);
    // The lock is held from here to the return, so the new revision and the threshold change, or
    // the invalidation in its place, appear together to other holders of the lock.
    ++parametersRevision;
    if (MayInitTableThresholds()) {
        links->table->InitThresholds(ipThresholdFactorNear.load(), ipThresholdFactorFar.load());
    } else {
        parameters.passParamsValid = false;
    }
    return 1;
}

void ZVCSearchDB::BuildKeyLabelFlags() {
    const int keys = dbm != nullptr ? dbm->GetCurrentKeyCount() : 0;
    ByteString label;
    for (int i = 0; i < kKeyCount; ++i) {
        keyHasPrintableLabel[i] = 0;
        if (i >= keys) {
            continue;
        }
        // Label bytes are in the current charset's code page and are converted before the test.
        // One graphic character is enough to flag the key; keys past the current count keep the
        // zero set above.
        dbm->GetKeyLabel(i, &label, false, false);
        for (int c = 0; c < label.GetLength(); ++c) {
            if (IsGraphicChar(CodePageByteToUnicode(label.GetAt(c), CurrentCharset))) {
                keyHasPrintableLabel[i] = 1;
                break;
            }
        }
    }
}

void ZVCSearchDB::BuildNeighbourMasks() {
    const ZVDbm::Keyboard* keyboard = dbm != nullptr ? dbm->GetCurrentKeyboard() : nullptr;
    const int keys = keyboard != nullptr ? keyboard->GetKeyCount() : 0;
    for (int i = 0; i < kKeyCount; ++i) {
        uint8_t* list = keyNeighbours[i];
        nearMask[i] = farMask[i] = 0;
        if (i >= keys) {
            // With both counts at zero, the loops that walk a key's neighbours from slot 1 do
            // nothing for a key the keyboard lacks.
            std::fill(list, list + kNeighbourSlots, kNoKey);
            neighbourCount[i] = nearNeighbourCount[i] = 0;
            continue;
        }
        // Goes in as the capacity of the list and is read back as the number of slots to use.
        int count = kNeighbourSlots;
        uint8_t nearCount = 0;
        keyboard->GetKeyNeighbours(i, list, &count, &nearCount);
        neighbourCount[i] = uint8_t(count);
        nearNeighbourCount[i] = nearCount;
        // Slot 0 is skipped, and nearCount is the last near slot. With count 6 and nearCount 3,
        // slots 1 to 3 go into the near mask and slots 4 and 5 into the far mask.
        for (int j = 1; j < count; ++j) {
            const int n = list[j];
            // A key without a bit in the mask or without a printable label is left out of the
            // masks, but it stays in the neighbour list that the relation table uses.
            if (n >= kMaskKeys || keyHasPrintableLabel[n] == 0) {
                continue;
            }
            (nearCount < j ? farMask[i] : nearMask[i]) |= 1u << n;
        }
    }
}

// Fills the database manager's 256 by 256 byte table in place. Row 0 holds each character's class
// flags, column 0 its key match bits, and the cell at row k, column l tells how l's key relates to
// k's, as a kind combined with a cost.
void ZVCSearchDB::BuildRelationTable() {
    // RefreshParameters sets this pointer to null when there is no dbm, so the check also covers
    // the dbm calls below.
    if (searchState == nullptr) {
        return;
    }
    uint8_t* table = searchState;
    const ZVDbm::Keyboard* keyboard = dbm->GetCurrentKeyboard();
    const int letterKeys = dbm->GetLetterKeyCount();
    uint8_t key[kCharacters];
    uint8_t match[kCharacters];
    uint8_t flags[kCharacters];
    for (int c = 0; c < kCharacters; ++c) {
        key[c] = dbm->GetKeyKind(uint8_t(c));
        match[c] = keyboard != nullptr && key[c] != kNoKey
                       ? uint8_t(keyboard->GetKeyCharMatch(key[c], uint8_t(c)))
                       : 0;
    }
    for (int c = 0; c < kCharacters; ++c) {
        const wchar_t unicode = CodePageByteToUnicode(uint8_t(c), CurrentCharset);
        const bool letter = IsLetterChar(unicode);
        uint8_t f = 0;
        f |= letter ? kClassLetter : 0;
        f |= IsDigitChar(unicode) ? kClassDigit : 0;
        const int k = key[c];
        if (keyboard != nullptr && k != kNoKey) {
            // The two flags exclude each other: a letter on a listed key takes this one, and the
            // near flag is tried only when this test fails.
            if (letter && IsListed(*keyboard, k)) {
                f |= kClassListedKey;
            } else if (k < kKeyCount &&
                       keyboard->GetKeyCharClass(k, keyboard->GetKeyChar(k, 0, false)) ==
                           kPrimaryLetterClass) {
                // The key's alternate keys: its neighbours.
                for (int j = 1; j < neighbourCount[k]; ++j) {
                    if (IsListed(*keyboard, keyNeighbours[k][j])) {
                        f |= kClassNearListedKey;
                        break;
                    }
                }
            }
        }
        if (c == kApostrophe || c == kHyphen) {
            f |= kClassWordMark;
            // The apostrophe or hyphen gets the extra flag only where match bit 0 is set for it on
            // its own key.
            f |= (match[c] & kMatchPrimary) != 0 ? kClassPrimaryMark : 0;
        }
        flags[c] = f;
    }
    for (int c = 0; c < kCharacters; ++c) {
        table[c * kCharacters] = match[c];
        // Written after the column, so the shared corner cell at c = 0 ends up with the flags and
        // not the match bits.
        table[c] = flags[c];
    }
    // Both loops start at 1 to keep the flags row and the match column intact.
    for (int k = 1; k < kCharacters; ++k) {
        const int keyK = key[k];
        uint8_t* row = table + k * kCharacters;
        for (int l = 1; l < kCharacters; ++l) {
            const int keyL = key[l];
            if (keyK >= letterKeys || keyL >= letterKeys) {
                row[l] = 0;
                continue;
            }
            uint8_t kind = 0;
            uint8_t cost = 0;
            if (keyK == keyL) {
                kind = kRelationSameKey;
                cost = sameKeyCost;
            } else if (keyK < kKeyCount) {
                // Only the row key's own list is searched, so the cells for (k, l) and (l, k) can
                // differ if one key lists the other but not the reverse.
                for (int m = 1; m < neighbourCount[keyK]; ++m) {
                    if (keyNeighbours[keyK][m] == keyL) {
                        // The same split as in BuildNeighbourMasks: slots up to the near count are
                        // near, later ones far. Change both together.
                        const bool nearKey = m <= nearNeighbourCount[keyK];
                        kind = nearKey ? kRelationNearKey : kRelationFarKey;
                        cost = nearKey ? nearKeyCost : farKeyCost;
                        break;
                    }
                }
            }
            const uint8_t classK = flags[k] & kClassLetterOrDigitBits;
            const uint8_t classL = flags[l] & kClassLetterOrDigitBits;
            uint8_t cell;
            // Zero cost means that no relation was found, so a key cost configured as zero would
            // make its relation vanish from the table.
            if (cost == 0) {
                cell = classK != 0 ? 0 : kRelationNone;
            } else if (k == l) {
                cell = kind | cost;
            } else if (classK == 0) {
                cell = kRelationNone;
            } else if (classL != 0 && ((flags[k] ^ flags[l]) & kClassDigit) != 0) {
                // One character is a digit and the other is not, so they do not stand in for each
                // other even on the same key.
                cell = 0;
            } else {
                // Two characters relate if they share a match bit or have equal match values; the
                // equality also lets through a pair whose values are both zero. Kind and cost
                // share one byte, so a cost must stay clear of the kind bits.
                cell = (match[k] & match[l]) != 0 || match[k] == match[l] ? kind | cost : 0;
            }
            row[l] = cell;
        }
    }
    // Marked ready only after the last cell is written.
    dbm->SetLetterPairTableReady(1);
}

// --- second-section tables ---

void ZVCSearchDB::FreeSectionTables() {
    sectionEntries.reset();
    combinationTable.reset();
    combinationRecords = 0;
    sectionEntryCount = 0;
    std::fill(std::begin(sectionSearchCounters), std::end(sectionSearchCounters), 0);
    std::fill(std::begin(sectionSearchFlags), std::end(sectionSearchFlags), 0);
    for (BitBuffer& bits : bitSets) {
        bits.Free();
    }
    sectionKeyCounts.reset();
    for (RecordPool* pool : {&combinationPool, &widePool}) {
        pool->records.reset();
        pool->count = pool->capacity = pool->recordSize = 0;
    }
}

// Frees first, so a failure at any stage leaves no half-built tables behind the flag.
void ZVCSearchDB::FailSectionTables() {
    FreeSectionTables();
    sectionTablesFailed = true;
}

void ZVCSearchDB::BuildSectionTables() {
    FreeSectionTables();
    if (dbm == nullptr) {
        FailSectionTables();
        return;
    }
    uint32_t words = 0;
    int16_t entries = 0;
    int16_t combinations = 0;
    dbm->GetQdbVersionInfo(&words, &entries, &combinations);
    // The counts arrive as signed 16-bit values. The cast restores those above 32767: 40000 held
    // as -25536 becomes 40000 again.
    sectionEntryCount = uint16_t(entries);
    sectionKeyCount = uint16_t(combinations);

    // Entries are numbered from 1, so one more slot is needed; slot 0 stays zero.
    sectionEntries = AllocateZeroed<SectionEntry>(size_t{sectionEntryCount} + 1);
    if (!sectionEntries) {
        FailSectionTables();
        return;
    }
    BuildCombinationTable();
    // BuildCombinationTable reports failure only through this flag, and has already freed
    // everything by then.
    if (sectionTablesFailed) {
        return;
    }
    ZVWord* word = TakePoolWord();
    // Entry offsets count from section 1's word stream, as the counted-entry lookup takes them.
    const zorvo::QdbImage& image = dbm->GetQdbImage();
    const uint32_t streamBase =
        image.IsBound() && image.GetSectionCount() > 1
            ? uint32_t(image.Table(1, zorvo::qdb::kTableWordStream) - image.Data())
            : 0;
    for (uint32_t i = 1; i <= sectionEntryCount; ++i) {
        SectionEntry& entry = sectionEntries[i];
        // An entry that cannot be fetched, or whose offset lies below the base plus the header,
        // stays zero. The second test also keeps the subtraction below from wrapping.
        if (dbm->FetchSection1Word(i, *word) == 0 ||
            word->continuationOffset < streamBase + kCountedEntryHeader) {
            continue;
        }
        // The count is limited to 31 to fit five bits; a longer word is recorded as 31.
        const uint32_t count = uint32_t(std::clamp(word->letterCount, 0, 0x1F));
        // Steps back over the header and makes the offset relative to the stream: with a base of
        // 1000, a continuation offset of 1503 is stored as 500.
        entry.packed =
            ((word->continuationOffset - kCountedEntryHeader - streamBase) & kSectionOffsetMask) |
            count << kSectionCountShift |
            (word->continuationLength != 0 ? kSectionContinuationBit : 0);
        entry.firstLetter = word->letters.GetAt(0);
        entry.secondLetter = word->letters.GetLength() > 1 ? word->letters.GetAt(1) : 0;
    }
    ReleaseWord(word, 0, kReleaseSectionEntry);

    BitBuffer& singleKeys = bitSets[0];
    singleKeys.Resize(sectionKeyCount);
    // A bit count still at zero after a nonzero request means the resize failed; an empty key
    // count is not an error.
    if (sectionKeyCount > 0 && singleKeys.GetBitCount() == 0) {
        FailSectionTables();
        return;
    }
    dbm->MarkSingleMemberGroups(singleKeys);

    sectionKeyCounts = AllocateZeroed<uint16_t>(std::max<size_t>(sectionKeyCount, 1));
    combinationPool.records = AllocateZeroed<uint8_t>(kPoolRecords * kCombinationRecordSize);
    widePool.records = AllocateZeroed<uint8_t>(kPoolRecords * kWideRecordSize);
    if (!sectionKeyCounts || !combinationPool.records || !widePool.records) {
        FailSectionTables();
        return;
    }
    combinationPool.capacity = widePool.capacity = kPoolRecords;
    combinationPool.recordSize = kCombinationRecordSize;
    widePool.recordSize = kWideRecordSize;
    // Record 0 counts as taken from the start and holds the zeros of the allocation.
    combinationPool.count = widePool.count = 1;
}

void ZVCSearchDB::BuildCombinationTable() {
    combinationTable.reset();
    combinationRecords = 0;
    if (!secondSection) {
        return;
    }
    if (!sectionEntries) {
        FailSectionTables();
        return;
    }
    // The clamp keeps the index into the three rules in range whatever class comes back.
    const int speedClass = std::clamp(SpeedAccuracyClass(), 1, 3);
    const bool agglutinating = dbm != nullptr && dbm->GetSectionRule() == kAgglutinatingMode;
    const CombinationRule& rule =
        (agglutinating ? kAgglutinatingRules : kOtherRules)[speedClass - 1];
    std::copy(std::begin(rule.limits), std::end(rule.limits), combinationLimits);
    combinationSlots = rule.slots;
    // Each entry number, including the unused 0, gets its own run of slots: 4 slots and 1000
    // entries make 4004 records. At the most, 8 slots and 65535 entries make 524288, well within
    // 32 bits.
    const uint32_t records = uint32_t(rule.slots) * (1u + sectionEntryCount);
    combinationTable = AllocateZeroed<uint8_t>(size_t{records} * kCombinationRecordSize);
    if (!combinationTable) {
        FailSectionTables();
        return;
    }
    // Set only once the table exists, so a nonzero count implies an allocated table.
    combinationRecords = records;
}

void ZVCSearchDB::FillRowBoundaries(zorvo::search::SearchParameters& target) const {
    const int rowsNow =
        dbm != nullptr ? std::min(dbm->GetRowCount(), zorvo::search::kMaxKeyRows) : 0;
    // Each boundary is the midpoint between a row's position and the next one's: 20 and 61 give
    // 40. The last row therefore asks for the position one past it, unless the row limit cut the
    // count. Slots beyond the rows are zeroed, so nothing is left from an earlier layout.
    for (int i = 0; i < zorvo::search::kMaxKeyRows; ++i) {
        target.rowBoundary[i] =
            i < rowsNow ? int16_t((dbm->GetRowPosition(i) + dbm->GetRowPosition(i + 1)) >> 1) : 0;
    }
    target.rowBoundaryCount = int16_t(rowsNow);
}
