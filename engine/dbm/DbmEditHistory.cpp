// The dictionary manager's edit history: records of committed words, the user's later pick,
// finding the record of a word in the text, and fetching a record's words in its language.

#include <climits>
#include <memory>

#include "dbm/Dbm.h"
#include "dbm/DictionaryWrite.h"
#include "dbm/EditHistory.h"
#include "runtime/CaseMap.h"
#include "runtime/Charset.h"
#include "runtime/EngineServices.h"
#include "runtime/ScriptText.h"

using namespace zorvo::eh;

namespace {

// Keeps a ring of records inside the user database image and reads them back. AddEditHistoryEntry
// fills a record and leaves its offset in resolvedRecord; FindRecordWord and
// ResolveEditHistoryLanguage set the same field. UpdateWordRecord and SwitchToRecordLanguage act
// on it, so one of those three has to succeed first. Offsets that come from callers pass through
// ValidRecord, which refuses those that do not fit the ring. A record names its words by id and
// language slot, so its language has to be switched in before the ids can be turned back into
// words.
constexpr int kLanguageSlots = EHLANG_COUNT;
// The most distinct slots the walk collects: one is always left over.
constexpr int kCollectedSlots = EHLANG_COUNT - 1;

// Bit n moves to bit 0, bits 0 .. n - 1 up by one, the bits above n stay.
uint8_t RotateSlotBits(uint8_t bits, int n) {
    // With n = 2 the mask is 0b111: of the bits 0b1100, bit 2 goes to bit 0 and bit 3 stays, which
    // gives 0b1001. UpdateWordRecord moves the ids the same way, so a slot's flags stay with its
    // word.
    const unsigned low = (1u << (n + 1)) - 1;  // bits 0 .. n
    const unsigned moved = ((bits >> n) & 1u) | ((bits << 1) & low);
    return uint8_t((bits & ~low) | (moved & low));
}

// Decodes with the charset stored in the record, not the current one, since the language may have
// changed after the commit.
Str CommittedWord(const uint8_t* record) {
    ByteString bytes;
    bytes.Assign(record + kCommittedText, record[kCommittedLength]);
    return ByteStringToWord(bytes, false, record[kCharset]);
}

// Lower-case sigma has its own form at the end of a word, so WordAt turns a capital sigma in last
// place into the final form before it compares.
constexpr wchar_t kCapitalSigma = 0x03A3;
constexpr wchar_t kFinalSigma = 0x03C2;

// Whether the word stands in the text at g in either case: lower is the text in lower case,
// upper in upper case, both in the word's charset. It compares as the word's own lower and
// upper copies would, without making them: every record of the history is tried.
bool WordAt(const Str& lower, const Str& upper, const Str& word, int g, int charset) {
    const int n = word.GetLength();
    if (charset == kCharsetGreek) {
        // Greek capitals drop their tonos: the copies' own rules.
        Str wordLower = word;
        ToLowerInCharset(wordLower, charset);
        Str wordUpper = word;
        ToUpperInCharset(wordUpper, charset);
        wordUpper = RemoveGreekTonosFromCaps(wordUpper, charset);
        return lower.Mid(g, n) == wordLower || upper.Mid(g, n) == wordUpper;
    }
    // Checks both copies, because g indexes each of them and their lengths are not assumed to be
    // equal.
    if (g < 0 || g + n > lower.GetLength() || g + n > upper.GetLength()) {
        return false;
    }
    // Two tests over the whole word: all letters agree in lower case, or all agree in upper case.
    // The loop ends once both have failed.
    bool lowerSame = true;
    bool upperSame = true;
    for (int i = 0; i < n && (lowerSame || upperSame); ++i) {
        const wchar_t c = word[i];
        const wchar_t low = i == n - 1 && c == kCapitalSigma ? kFinalSigma : c;
        lowerSame = lowerSame && lower[g + i] == ToLowerChar(low, charset);
        upperSame = upperSame && upper[g + i] == ToUpperChar(c, charset);
    }
    return lowerSame || upperSame;
}

}  // namespace

// Creates the history object on first use and again when the user database has a different image,
// because the old object belongs to the old image. Gives null while there is no image.
ZVEditHist* ZVDbm::GetEditHistory() const {
    UdbImage* udb = userDb.GetImage();
    if (udb == nullptr) {
        return nullptr;
    }
    if (!editHistory || editHistory->GetImage() != udb) {
        editHistory = std::make_unique<ZVEditHist>(udb, const_cast<ZVUserDb*>(&userDb));
    }
    return editHistory.get();
}

uint8_t* ZVDbm::ValidRecord(uint16_t offset) const {
    ZVEditHist* history = GetEditHistory();
    // The fixed fields in front of the committed text must fit first, because SizeOf takes the
    // record's size from the record itself. The second test then covers the whole record.
    if (history == nullptr || offset % kRecordAlign != 0 ||
        offset + uint32_t(kCommittedText) > kRingSize) {
        return nullptr;
    }
    uint8_t* record = history->RecordAt(offset);
    if (offset + ZVEditHist::SizeOf(record) > kRingSize) {
        return nullptr;
    }
    return record;
}

void ZVDbm::AddEditHistoryEntry(int count, const uint32_t ids[kSlots],
                                const uint16_t secondIds[kSlots], uint8_t userWordBits,
                                uint8_t flagBitsA, uint8_t flagBitsB, uint16_t value,
                                const ByteString& committed, const ByteString& input, int pick,
                                int capacity) {
    zorvo::DictionaryWrite write(dbmMutex, __FILE__, __LINE__);
    // Cleared first, so that after an early return UpdateWordRecord finds no record instead of
    // changing that of an earlier word.
    resolvedRecord = kNoRecord;
    ZVEditHist* history = GetEditHistory();
    if (history == nullptr) {
        return;
    }
    count = count < kSlots ? count : kSlots;
    // An empty committed text would make an empty record, which ends every walk of the ring.
    if (count <= 0 || udbLanguageIndex == kNoUdbSlot || committed.GetLength() == 0) {
        return;
    }
    // The room must hold the committed word at least.
    const int room = capacity > committed.GetLength() ? capacity : committed.GetLength();
    // For a committed word of 4 bytes and a capacity of 10 the record reserves 10, so a longer
    // pick can later take the same place. kMaxLength caps the reserve.
    const int committedRoom = room < ByteString::kMaxLength ? room : ByteString::kMaxLength;
    uint8_t* record = history->Allocate(uint32_t(committedRoom), uint32_t(input.GetLength()));
    if (record == nullptr) {
        return;
    }
    UdbImage* udb = userDb.GetImage();
    ZVUserDb::Locker lock(userDb);
    // Read after Allocate and taken as the new record's offset, by which UpdateWordRecord finds it
    // again.
    resolvedRecord = udb->ringHead;
    uint32_t nibbles = 0;
    for (int k = 0; k < kSlots; ++k) {
        const bool used = k < count;
        // Slots past count are written as zero rather than left with what the ring held there.
        const uint32_t id = used ? ids[k] : 0;
        // The id is split: 0x012345 is stored as 0x2345 here and as 0x01 in kIdHigh. Bits above 23
        // are not kept.
        history->WriteU16(record, kIdLow + 2 * uint32_t(k), uint16_t(id & 0xFFFF));
        history->WriteU8(record, kIdHigh + uint32_t(k), uint8_t((id >> 16) & 0xFF));
        history->WriteU16(record, kSecondIds + 2 * uint32_t(k), used ? secondIds[k] : 0);
        if (used) {
            // Four bits per slot: language index 5 with two used slots gives 0x55.
            nibbles |= uint32_t(udbLanguageIndex & 0xF) << (4 * k);
        }
    }
    history->WriteU32(record, kLanguageNibbles, nibbles);
    history->WriteU8(record, kUserWordBits, userWordBits);
    history->WriteU8(record, kFlagBitsA, flagBitsA);
    history->WriteU8(record, kFlagBitsB, flagBitsB);
    history->WriteU16(record, kValue, value);
    history->WriteU8(record, kCharset, uint8_t(CurrentCharset));
    history->WriteU8(record, kCommittedCapacity, uint8_t(committedRoom));
    history->WriteU8(record, kCommittedLength, uint8_t(committed.GetLength()));
    for (int i = 0; i < committed.GetLength(); ++i) {
        history->WriteU8(record, kCommittedText + uint32_t(i), committed.GetAt(i));
    }
    history->WriteU8(record, kCommittedText + uint32_t(committed.GetLength()), 0);
    history->WriteU8(record, kPickSlot, uint8_t(pick));
    history->WriteU8(record, kInputLength, uint8_t(input.GetLength()));
    // Without a pick the input's length is stored but its text is not; the state byte keeps
    // GetRecordText from reading the bytes there.
    if (uint8_t(pick) == kNoPick) {
        history->WriteU8(record, kInputState, kInputNotStored);
        return;
    }
    history->WriteU8(record, kInputState, kInputStored);
    // Derived from the record's own fields, so it is taken after they have been written.
    const uint32_t at = InputTextOffset(record);
    for (int i = 0; i < input.GetLength(); ++i) {
        history->WriteU8(record, at + uint32_t(i), input.GetAt(i));
    }
    history->WriteU8(record, at + uint32_t(input.GetLength()), 0);
}

// Moves the word of slot n to slot 0, shifts slots 0 to n - 1 up by one and replaces the committed
// text with the picked word. Slot 0 is refused because it is in front already.
void ZVDbm::UpdateWordRecord(int n, const ZVWordBase& word) {
    zorvo::DictionaryWrite write(dbmMutex, __FILE__, __LINE__);
    if (n <= 0 || n >= kSlots || resolvedRecord == kNoRecord) {
        return;
    }
    uint8_t* record = ValidRecord(resolvedRecord);
    const int length = word.letters.GetLength();
    // An empty word would leave an empty record in the ring.
    if (record == nullptr || !ZVEditHist::IsActive(record) || length == 0 ||
        record[kCommittedCapacity] < length) {
        // The room was fixed when the record was made, so a longer word is refused rather than
        // written past it.
        return;
    }
    ZVEditHist* history = GetEditHistory();
    ZVUserDb::Locker lock(userDb);
    // Slot n is held aside because the loop overwrites it first.
    const uint16_t keptLow = zorvo::ReadU16(record + kIdLow + 2 * uint32_t(n));
    const uint8_t keptHigh = record[kIdHigh + uint32_t(n)];
    const uint16_t keptSecond = zorvo::ReadU16(record + kSecondIds + 2 * uint32_t(n));
    uint32_t nibbles = zorvo::ReadU32(record + kLanguageNibbles);
    const uint32_t keptNibble = (nibbles >> (4 * n)) & 0xF;
    // Runs downwards so that each slot is read before it is overwritten; upwards, slot 0 would
    // spread into all of them. With n = 2 the nibbles 0x321 become 0x221, then 0x211, and with the
    // kept 3 in front 0x213.
    for (int k = n; k >= 1; --k) {
        const uint32_t to = uint32_t(k);
        const uint32_t from = uint32_t(k - 1);
        history->WriteU16(record, kIdLow + 2 * to, zorvo::ReadU16(record + kIdLow + 2 * from));
        history->WriteU8(record, kIdHigh + to, record[kIdHigh + from]);
        history->WriteU16(record, kSecondIds + 2 * to,
                          zorvo::ReadU16(record + kSecondIds + 2 * from));
        const uint32_t nibble = (nibbles >> (4 * from)) & 0xF;
        nibbles = (nibbles & ~(0xFu << (4 * to))) | nibble << (4 * to);
    }
    history->WriteU16(record, kIdLow, keptLow);
    history->WriteU8(record, kIdHigh, keptHigh);
    history->WriteU16(record, kSecondIds, keptSecond);
    nibbles = (nibbles & ~0xFu) | keptNibble;
    history->WriteU32(record, kLanguageNibbles, nibbles);
    // Sets the picked bit and keeps the rest of the value; ResolveEditHistoryLanguage then reports
    // 0 in enumerationValues[1].
    history->WriteU16(record, kValue, uint16_t(zorvo::ReadU16(record + kValue) | kValuePicked));
    for (uint32_t field : {kUserWordBits, kFlagBitsA, kFlagBitsB}) {
        history->WriteU8(record, field, RotateSlotBits(record[field], n));
    }
    // The length follows the new word while the capacity byte stays, so a later pick can use the
    // full room again.
    history->WriteU8(record, kCommittedLength, uint8_t(length));
    for (int i = 0; i < length; ++i) {
        history->WriteU8(record, kCommittedText + uint32_t(i), word.letters.GetAt(i));
    }
    history->WriteU8(record, kCommittedText + uint32_t(length), 0);
}

void ZVDbm::GetRecordText(uint16_t offset, ByteString& out) const {
    out.Clear();
    const uint8_t* record = ValidRecord(offset);
    if (record == nullptr) {
        return;
    }
    // A record without a pick slot has no input text: it stays empty.
    if (record[kInputState] != kInputStored) {
        return;
    }
    const uint8_t* text = record + InputTextOffset(record);
    // Ends at the stored length or at a zero byte, whichever comes first, and is then cut to what
    // a ByteString holds.
    int length = 0;
    while (length < record[kInputLength] && text[length] != 0) {
        ++length;
    }
    out.Assign(text, length < ByteString::kMaxLength ? length : ByteString::kMaxLength);
}

bool ZVDbm::IsRecordActive(uint16_t offset) const {
    const uint8_t* record = ValidRecord(offset);
    return record != nullptr && record[kPickSlot] != kNoPick;
}

// Reads the text from its end as a chain of adjoining committed words and returns the record of
// the word at pos. For "sunday" with the records "day" and then "sun" and pos 1, "day" matches at
// 3, "sun" matches at 0 and covers pos, so the result runs from 0 to 2. With lastOnly a single
// record must match the whole text.
uint16_t ZVDbm::FindRecordWord(const Str& text, int pos, int* outStart, int* outEnd,
                               bool lastOnly) {
    ZVEditHist* history = GetEditHistory();
    if (history == nullptr || text.IsEmpty()) {
        return kNoRecord;
    }
    // The whole text counts, however long.
    const int length = text.GetLength();
    // The leftmost start a chain has reached at or before pos. Zero cannot be improved, so it ends
    // the outer loop.
    int best = INT_MAX;
    recordHit = RecordMatch();
    recordResult = RecordMatch();
    int charset = -1;
    Str lower;
    Str upper;
    ZVEditHistoryIterator starts(history->GetImage(), history->Newest());
    // Each record is tried in turn as the last word of the text, so newer records that do not
    // match its end are stepped over.
    while (best > 0 && starts.HasNext()) {
        uint8_t* first = starts.Next();
        ZVEditHistoryIterator walk(history->GetImage(), first);
        int remaining = length;
        while (walk.HasNext()) {
            const uint8_t* record = walk.Next();
            // The text is converted again when the charset changes; the initial -1 forces the
            // first conversion.
            if (record[kCharset] != charset) {
                charset = record[kCharset];
                lower = text;
                ToLowerInCharset(lower, charset);
                upper = text;
                ToUpperInCharset(upper, charset);
            }
            const Str word = CommittedWord(record);
            const int n = word.GetLength();
            // A word longer than the rest of the text ends this chain, not the search: a later
            // start may still fit.
            if (remaining < n) {
                break;
            }
            const int g = remaining - n;
            if (!WordAt(lower, upper, word, g, charset)) {
                break;
            }
            // Both ends count as inside. Where two words meet at pos, the left one wins because it
            // is tested later: with pos 3 in "sunday", "sun" replaces "day".
            if (g <= pos && pos <= g + n) {
                recordHit = {g, n, history->OffsetOf(record)};
            }
            // The hit may lie to the right of g: with pos 5 "day" is the hit, and "sun" extends
            // the chain to 0 without changing it. The chain that reaches furthest left decides,
            // and on equal reach the one tried first stays.
            if (g < best && g <= pos) {
                best = g;
                recordResult = recordHit;
            }
            if (g == 0 || lastOnly) {
                break;
            }
            remaining = g;
        }
    }
    // No record of this call covers the position: none.
    if (best == INT_MAX || recordResult.record == kNoRecord) {
        return kNoRecord;
    }
    if (lastOnly && recordResult.start != 0) {
        return kNoRecord;
    }
    if (outStart != nullptr) {
        *outStart = recordResult.start;
    }
    // The end is the index of the word's last letter, not one past it.
    if (outEnd != nullptr) {
        *outEnd = recordResult.start + recordResult.length - 1;
    }
    resolvedRecord = recordResult.record;
    return resolvedRecord;
}

// Collects, newest record first, the language slot of each record's first word as a bit. Stopping
// one short of the number of slots leaves a bit clear, so PickUdbLanguageSlot still finds a slot
// when the ring uses them all, and it is one not met among the newer records.
uint16_t ZVDbm::HistoryLanguageUse() const {
    ZVEditHist* history = GetEditHistory();
    if (history == nullptr) {
        return 0;
    }
    uint16_t use = 0;
    int collected = 0;
    ZVEditHistoryIterator walk(history->GetImage(), history->Newest());
    while (collected < kCollectedSlots && walk.HasNext()) {
        const uint16_t bit = uint16_t(1u << LanguageSlotOf(walk.Next(), 0));
        if ((use & bit) == 0) {
            use = uint16_t(use | bit);
            ++collected;
        }
    }
    return use;
}

// Returns the lowest slot whose bit is clear: a use of 0b0101 gives slot 1. Without an image the
// use is 0, so slot 0 follows the report.
int ZVDbm::PickUdbLanguageSlot() const {
    if (userDb.GetImage() == nullptr) {
        ReportAssertion(__FILE__, __LINE__, "udbPtr");
    }
    const uint16_t use = HistoryLanguageUse();
    for (int slot = 0; slot < kLanguageSlots; ++slot) {
        if ((use & (1u << slot)) == 0) {
            return slot;
        }
    }
    ReportAssertion(__FILE__, __LINE__, "idx < EHLANG_COUNT");
    return 0;
}

Str ZVDbm::GetRecordLanguageName(uint16_t offset) const {
    const uint8_t* record = ValidRecord(offset);
    if (record == nullptr) {
        return Str();
    }
    return GetUdbLanguageName(unsigned(LanguageSlotOf(record, 0)));
}

bool ZVDbm::SwitchToRecordLanguage() {
    // Saved before the lookup, so RestoreSavedLanguage leads back to this language even when no
    // switch takes place.
    savedLanguage = languageName;
    // The current record's own language, not the one last resolved; without a record the
    // language stays (a switch to no name would close it).
    const Str language = GetRecordLanguageName(resolvedRecord);
    if (language.IsEmpty()) {
        return true;
    }
    return SetLanguage(language, true) < kLanguageFailed;
}

// Belongs after SwitchToRecordLanguage; a second switch in between replaces the saved name.
bool ZVDbm::RestoreSavedLanguage() {
    return SetLanguage(savedLanguage, true) < kLanguageFailed;
}

int ZVDbm::ResolveEditHistoryLanguage(uint16_t offset, int caseMode, int keepLower) {
    candidateCount = 0;
    const uint8_t* record = ValidRecord(offset);
    if (record == nullptr) {
        return 0;
    }
    resolvedRecord = offset;
    // Kept in a local and not in savedLanguage, so this call does not disturb an open
    // SwitchToRecordLanguage.
    const Str kept = languageName;
    recordLanguage = GetUdbLanguageName(unsigned(LanguageSlotOf(record, 0)));
    int result = 0;
    if (SetLanguage(recordLanguage, true) < kLanguageFailed) {
        bool chosen = false;
        bool initialCapital = false;
        bool allCapitals = false;
        bool lowerCase = false;
        const uint16_t value = zorvo::ReadU16(record + kValue);
        for (int k = 0; k < kSlots; ++k) {
            // A failed fetch leaves candidateCount as it is, and the next slot reuses this entry.
            // Positions in the list can therefore be lower than slot numbers: if slot 0 is not
            // found, slot 1 becomes candidate 0.
            ZVWordBase& word = candidateWords[candidateCount];
            word = ZVWordBase();
            const bool user = (record[kUserWordBits] >> k & 1) != 0;
            if (GetWordById(WordIdOf(record, k),
                            zorvo::ReadU16(record + kSecondIds + 2 * uint32_t(k)), user,
                            word) == 0) {
                continue;
            }
            // The first word found decides the capitalization for all the others. The all-capitals
            // mode, for example, is left off when that word already is in capitals.
            if (!chosen) {
                chosen = true;
                const wchar_t firstLetter =
                    CodePageByteToUnicode(word.letters.GetAt(0), CurrentCharset);
                switch (caseMode) {
                    case kCaseModeAllCapitals:
                        allCapitals =
                            GetCapitalization(ByteStringToWord(
                                word.letters, false, CurrentCharset)) != kCapitalizationAll;
                        break;
                    case kCaseModeInitialCapital:
                        initialCapital = keepLower != 0 || IsLowerChar(firstLetter);
                        break;
                    case kCaseModeLower:
                        lowerCase = IsUpperChar(firstLetter);
                        break;
                    default:
                        break;
                }
            }
            BuildCandidateText(word, initialCapital, allCapitals, lowerCase);
            word.choiceFlags[2] = uint8_t(record[kFlagBitsA] >> k & 1);
            word.choiceFlags[3] = uint8_t(record[kFlagBitsB] >> k & 1);
            word.source = user ? 1 : 0;
            // Both values belong to the record as a whole, so its candidates share them; the
            // second is 1 until a pick has been recorded.
            word.enumerationValues[0] = value & kValueMask;
            word.enumerationValues[1] = (value & kValuePicked) == 0 ? 1 : 0;
            ++candidateCount;
        }
        // Blanks the entry behind the last word, which may hold a failed fetch or a word of an
        // earlier call.
        if (candidateCount < kSlots) {
            candidateWords[candidateCount] = ZVWordBase();
        }
        result = candidateCount;
    }
    // Runs also after a failed switch, to return to the language the call began with.
    SetLanguage(kept, true);
    return result;
}
