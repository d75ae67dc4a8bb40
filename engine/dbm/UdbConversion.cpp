/*
 * Turns a user database image of one of four older format versions into the current format. A
 * reader hides where each old version keeps its fields: it combines fixed header offsets with a
 * per-version layout table, and steps through records and words with two cursors. The writer pulls
 * every value from the reader into a fresh image, which ConvertOlderImage copies out and checks
 * like any current file. The reader's Check has to succeed before anything else is read, because
 * the later reads rely on its range checks. Failures travel back as a Refusal, where an empty one
 * means success.
 */
#include "dbm/UdbConversion.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "dbm/UserDb.h"
#include "runtime/Limits.h"

namespace zorvo::udb {

namespace {

// These header fields sit at the same place in all the old versions; fields that moved between
// versions are found through OldLayout.
constexpr uint32_t kOldCountOffset = 8;
constexpr uint32_t kOldSerialOffset = 14;
constexpr uint32_t kOldSquareSumOffset = 16;
constexpr uint32_t kOldSpeedSumOffset = 20;
constexpr uint32_t kOldSpeedMeanOffset = 22;
constexpr int kHashHeadCount = 256;

}  // namespace

// Returns a pointer to a shared constant table, which the caller must not free, or null for a
// version that has no old layout.
const OldLayout* OldLayoutOf(uint16_t version) {
    switch (version) {
        case kVersion39:
            return &kLayout39;
        case kVersion3C:
            return &kLayout3C;
        case kVersion3E:
            return &kLayout3E;
        case kVersion3F:
            return &kLayout3F;
        default:
            return nullptr;
    }
}

}  // namespace zorvo::udb

using zorvo::Refusal;
using zorvo::udb::OldLayout;

// ---- UDBReader ------------------------------------------------------------------------------

Refusal UDBReader::Check() const {
    using namespace zorvo::udb;
    // The size comes first, since the word count and the other fixed fields can only be read once
    // the file is known to contain them.
    const uint32_t minimum = MinimumSize(layout);
    if (!file.Fits(0, minimum)) {
        return {"shorter than its version's layout", uint32_t(file.Size())};
    }
    const uint16_t count = GetWordCount();
    if (count > kIndexLimitMax) {
        return {"an old word count past the last word entry", kOldCountOffset};
    }
    // This matches FirstWord, which offers no words for a count of 0 or 1, so the entry table need
    // not even be present.
    if (count <= 1) {
        return {};  // no word is read
    }
    // The product is formed in size_t and the whole table is checked at once, so the loop below
    // can read any entry's fields.
    if (!file.Fits(layout.entryTable, size_t{kEntrySize} * count)) {
        return {"old word entries past the end of the file", uint32_t(file.Size())};
    }
    // Entry 0 is included because the conversion loop starts there and copies its text too, unless
    // it is free.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = EntryAt(i);
        // ConvertWord gives a free entry length 0, so a stale length or offset in it must not
        // cause a refusal.
        if (file.U8(entry + offsetof(UdbWordEntry, charset)) == kFreeCharset) {
            continue;  // no text is read
        }
        const uint32_t length = file.U8(entry + offsetof(UdbWordEntry, charCount));
        if (length > uint32_t(DEFAULT_WORD_SIZE)) {
            return {"an old word longer than 32 bytes",
                    uint32_t(entry + offsetof(UdbWordEntry, charCount))};
        }
        // Entry 0 is never read as a word; every other holds 2 bytes or more, as the new
        // format's open check wants.
        if (i > 0 && length < 2) {
            return {"an old word shorter than 2 bytes",
                    uint32_t(entry + offsetof(UdbWordEntry, charCount))};
        }
        // The length is already limited here, so only the position can put the text outside the
        // file.
        if (!file.Fits(TextPosition(entry), length)) {
            return {"an old word's text outside the file",
                    uint32_t(entry + offsetof(UdbWordEntry, textOffset))};
        }
    }
    return {};
}

// Gives a byte position in the file and checks no range; the index must be below the word count
// that Check accepted.
uint32_t UDBReader::EntryAt(uint32_t index) const {
    return layout.entryTable + zorvo::udb::kEntrySize * index;
}

// Old versions differ in what a text offset counts from. With an entry table at 1000, a stored 500
// means byte 500 when textFromFile is set and byte 1500 otherwise.
uint32_t UDBReader::TextPosition(uint32_t entryAt) const {
    const uint32_t offset = file.U16(entryAt + offsetof(UdbWordEntry, textOffset));
    return layout.textFromFile ? offset : layout.entryTable + offset;
}

// Records have a fixed size per version and lie one after another, so the position follows from
// the cursor alone.
uint32_t UDBReader::RecordAt() const {
    return zorvo::udb::kOldRecordsOffset + layout.recordSize * recordCursor;
}

// Copies at most the number of values the field holds and returns how many were copied. A negative
// count gives 0, and elements of out past the returned number are left as they were.
int UDBReader::ReadU16s(uint32_t at, uint16_t* out, int count, int available) const {
    const int n = std::clamp(count, 0, available);
    for (int i = 0; i < n; ++i) {
        out[i] = file.U16(at + 2 * uint32_t(i));
    }
    return n;
}

int UDBReader::ReadBytes(uint32_t at, void* out, int count, int available) const {
    const int n = std::clamp(count, 0, available);
    if (n > 0) {
        // This is a plain copy without a range check, so it depends on Check having accepted the
        // file.
        std::memcpy(out, file.Data() + at, size_t(n));
    }
    return n;
}

// A layout marks a field its version lacks with kAbsent; testing for it first keeps the marker
// from being used as an offset.
uint8_t UDBReader::RecordByte(uint32_t field) const {
    return field == OldLayout::kAbsent ? 0 : file.U8(RecordAt() + field);
}

uint16_t UDBReader::GetWordCount() const {
    return file.U16(zorvo::udb::kOldCountOffset);
}
uint16_t UDBReader::GetSerialCounter() const {
    return file.U16(zorvo::udb::kOldSerialOffset);
}
uint32_t UDBReader::GetSpeedSquareSum() const {
    return file.U32(zorvo::udb::kOldSquareSumOffset);
}
uint16_t UDBReader::GetSpeedSum() const {
    return file.U16(zorvo::udb::kOldSpeedSumOffset);
}
uint16_t UDBReader::GetSpeedMean() const {
    return file.U16(zorvo::udb::kOldSpeedMeanOffset);
}
uint16_t UDBReader::GetSpeedVariance() const {
    return file.U16(layout.speedVariance);
}
int UDBReader::ReadSpeedSamples(uint8_t* out, int count) const {
    return ReadBytes(layout.speedSamples, out, count, zorvo::udb::kSpeedWindow);
}
int UDBReader::ReadSpeedSquares(uint16_t* out, int count) const {
    return ReadU16s(layout.speedSquares, out, count, zorvo::udb::kSpeedWindow);
}
// The next six getters read consecutive bytes from speedBytes on: position, count, minimum,
// maximum, then the positions of the minimum and the maximum.
uint8_t UDBReader::GetSpeedPosition() const {
    return file.U8(layout.speedBytes);
}
uint8_t UDBReader::GetSpeedCount() const {
    return file.U8(layout.speedBytes + 1);
}
uint8_t UDBReader::GetSpeedMin() const {
    return file.U8(layout.speedBytes + 2);
}
uint8_t UDBReader::GetSpeedMax() const {
    return file.U8(layout.speedBytes + 3);
}
uint8_t UDBReader::GetSpeedMinPos() const {
    return file.U8(layout.speedBytes + 4);
}
uint8_t UDBReader::GetSpeedMaxPos() const {
    return file.U8(layout.speedBytes + 5);
}
uint16_t UDBReader::GetRingHead() const {
    return file.U16(layout.ringHead);
}
// Nothing is read from the old file for this field; the caller gets zero bytes and the usual
// count. The language slots, language names and second record ids below are filled in the same
// way.
int UDBReader::ReadInitialLanguage(char* out, int count) const {
    const int n = std::clamp(count, 0, zorvo::udb::kLanguageCodeSize);
    std::memset(out, 0, size_t(n));
    return n;
}
int UDBReader::ReadPreviousLanguage(char* out, int count) const {
    return ReadBytes(layout.previousLanguage, out, count, zorvo::udb::kLanguageCodeSize);
}
int UDBReader::ReadCurrentLanguage(char* out, int count) const {
    return ReadBytes(layout.currentLanguage, out, count, zorvo::udb::kLanguageCodeSize);
}
int UDBReader::ReadHelpLanguage(char* out, int count) const {
    return ReadBytes(layout.helpLanguage, out, count, zorvo::udb::kLanguageCodeSize);
}
int UDBReader::ReadCshDone(uint16_t* out, int count) const {
    return ReadU16s(layout.cshDone, out, count, zorvo::udb::kCshWords);
}
int UDBReader::ReadCshPending(uint16_t* out, int count) const {
    return ReadU16s(layout.cshPending, out, count, zorvo::udb::kCshWords);
}
uint8_t UDBReader::GetCarriedByte() const {
    return file.U8(layout.carriedByte);
}
int UDBReader::ReadHashHeads(uint16_t* out, int count) const {
    return ReadU16s(layout.hashHeads, out, count, zorvo::udb::kHashHeadCount);
}
int UDBReader::ReadLanguageSlots(uint8_t* out, int count) const {
    const int n = std::clamp(count, 0, EHLANG_COUNT);
    std::memset(out, 0, size_t(n));
    return n;
}
int UDBReader::ReadLanguageNames(uint8_t* out, int count) const {
    const int n = std::clamp(count, 0, LANGUAGE_NAME_BUFFER_SIZE);
    std::memset(out, 0, size_t(n));
    return n;
}

// The old formats hold a fixed number of records, so there is a first one without looking at the
// file.
bool UDBReader::FirstRecord() {
    recordCursor = 0;
    return true;
}
// On false the cursor stays on the last record, unlike NextWord, which steps past the end.
bool UDBReader::NextRecord() {
    if (recordCursor + 1 >= zorvo::udb::kOldRecordCount) {
        return false;
    }
    ++recordCursor;
    return true;
}
int UDBReader::ReadRecordIds(uint16_t* out, int count) const {
    return ReadU16s(RecordAt() + layout.recordIds, out, count, zorvo::eh::kSlots);
}
int UDBReader::ReadRecordIdsHigh(uint16_t* out, int count) const {
    return ReadU16s(RecordAt() + layout.recordIdsHigh, out, count, zorvo::eh::kSlots);
}
int UDBReader::ReadRecordSecondIds(uint16_t* out, int count) const {
    const int n = std::clamp(count, 0, zorvo::eh::kSlots);
    std::fill(out, out + n, uint16_t{0});
    return n;
}
uint32_t UDBReader::GetRecordLanguages() const {
    return 0;
}
uint8_t UDBReader::GetRecordUserBits() const {
    return RecordByte(layout.recordUserBits);
}
uint8_t UDBReader::GetRecordFlagsA() const {
    return RecordByte(layout.recordFlagsA);
}
uint8_t UDBReader::GetRecordFlagsB() const {
    return RecordByte(layout.recordFlagsB);
}
uint8_t UDBReader::GetRecordOldByte() const {
    return RecordByte(layout.recordOldByte);
}
// A missing pick slot must read as kNoPick, not as the 0 that RecordByte gives for absent fields.
uint8_t UDBReader::GetRecordPickSlot() const {
    return layout.recordPickSlot == OldLayout::kAbsent ? zorvo::eh::kNoPick
                                                       : RecordByte(layout.recordPickSlot);
}
uint16_t UDBReader::GetRecordValue() const {
    return file.U16(RecordAt() + layout.recordValue);
}
// From here on the record getters answer for fields with no old counterpart. The committed
// capacity of 0 is what makes ConvertRecord skip a record.
uint8_t UDBReader::GetRecordCharset() const {
    return 0;
}
uint8_t UDBReader::GetRecordInputLength() const {
    return 0;
}
int UDBReader::ReadRecordInput(uint8_t* /*out*/, int /*count*/) const {
    return 0;
}
uint8_t UDBReader::GetRecordCommittedCapacity() const {
    return 0;
}
uint8_t UDBReader::GetRecordCommittedLength() const {
    return 0;
}
int UDBReader::ReadRecordCommitted(uint8_t* /*out*/, int /*count*/) const {
    return 0;
}
uint8_t UDBReader::GetRecordInputState() const {
    return 0;
}

// The cursor starts at entry 0 although that entry is never used as a word, so that it stays in
// step with the writer's index.
bool UDBReader::FirstWord() {
    if (GetWordCount() <= 1) {
        return false;
    }
    wordCursor = 0;
    return true;
}
// With a count of 3 the cursor visits 0, 1 and 2; the next call moves it to 3 and returns false.
// The word getters must not be used after that, since they read at the cursor.
bool UDBReader::NextWord() {
    ++wordCursor;
    return wordCursor < GetWordCount();
}
uint16_t UDBReader::GetWordNext() const {
    return file.U16(EntryAt(wordCursor) + offsetof(UdbWordEntry, nextIdx));
}
uint8_t UDBReader::GetWordLength() const {
    return file.U8(EntryAt(wordCursor) + offsetof(UdbWordEntry, charCount));
}
// The entry's own length caps the copy, so a larger count does not read into a neighbouring text.
int UDBReader::ReadWordText(uint8_t* out, int count) const {
    return ReadBytes(TextPosition(EntryAt(wordCursor)), out, count, GetWordLength());
}
uint8_t UDBReader::GetWordUseCount() const {
    return file.U8(EntryAt(wordCursor) + offsetof(UdbWordEntry, useCount));
}
uint16_t UDBReader::GetWordSerial() const {
    return file.U16(EntryAt(wordCursor) + offsetof(UdbWordEntry, serial));
}
uint8_t UDBReader::GetWordFlags() const {
    return file.U8(EntryAt(wordCursor) + offsetof(UdbWordEntry, flags));
}
uint8_t UDBReader::GetWordSuffixClass() const {
    return file.U8(EntryAt(wordCursor) + offsetof(UdbWordEntry, suffixClass));
}
uint8_t UDBReader::GetWordCharset() const {
    return file.U8(EntryAt(wordCursor) + offsetof(UdbWordEntry, charset));
}
uint8_t UDBReader::GetWordSpare() const {
    return 0;
}

// Picks the reader class for the version; the caller owns the result and must test it for null,
// which stands for an unknown version.
std::unique_ptr<UDBReader> CreateUdbReader(uint16_t version, const uint8_t* image,
                                           uint32_t length) {
    switch (version) {
        case zorvo::udb::kVersion39:
            return std::make_unique<UDBReader39>(image, length);
        case zorvo::udb::kVersion3C:
            return std::make_unique<UDBReader3C>(image, length);
        case zorvo::udb::kVersion3E:
            return std::make_unique<UDBReader3E>(image, length);
        case zorvo::udb::kVersion3F:
            return std::make_unique<UDBReader3F>(image, length);
        default:
            return nullptr;
    }
}

// ---- UDBWriter ------------------------------------------------------------------------------

UDBWriter::UDBWriter() : image(std::make_unique<UdbImage>()), history(image.get(), nullptr) {}

Refusal UDBWriter::Convert(UDBReader& reader) {
    using namespace zorvo::udb;
    UdbImage& u = *image;
    // Converted words lower stringTop as they are stored. It and idxLimit must be set before the
    // word loop, because ConvertWord uses both to check for room.
    u.stringTop = kStringTopEmpty;
    u.formatVersion = UDB_FORMAT_VERSION;
    u.endian = kEndian;
    // Entry 0 is never used: even an old file that counted no entries hands out 1 first.
    u.idxLimit = std::max<uint16_t>(reader.GetWordCount(), 1);
    u.reservedMark = kReservedMarkConverted;
    u.serialCounter = reader.GetSerialCounter();

    u.speedSquareSum = reader.GetSpeedSquareSum();
    u.speedSum = reader.GetSpeedSum();
    u.speedMean = reader.GetSpeedMean();
    // Samples, squares, sums and positions are taken over together, as later updates subtract the
    // stored squares from the stored sum.
    reader.ReadSpeedSamples(u.speedSamples, kSpeedWindow);
    reader.ReadSpeedSquares(u.speedSquares, kSpeedWindow);
    u.speedPosition = reader.GetSpeedPosition();
    u.speedHistoryCount = reader.GetSpeedCount();
    u.speedMin = reader.GetSpeedMin();
    u.speedMax = reader.GetSpeedMax();
    u.speedMinPos = reader.GetSpeedMinPos();
    u.speedMaxPos = reader.GetSpeedMaxPos();
    u.speedVariance = reader.GetSpeedVariance();

    if (reader.FirstRecord()) {
        uint32_t index = 0;
        do {
            ConvertRecord(reader, index++);
        } while (reader.NextRecord());
    }

    reader.ReadInitialLanguage(u.initialLanguage, kLanguageCodeSize);
    reader.ReadPreviousLanguage(u.previousLanguage, kLanguageCodeSize);
    reader.ReadCurrentLanguage(u.currentLanguage, kLanguageCodeSize);
    reader.ReadHelpLanguage(u.helpLanguage, kLanguageCodeSize);
    u.carriedByte = reader.GetCarriedByte();
    reader.ReadCshDone(u.cshDone, kCshWords);
    reader.ReadCshPending(u.cshPending, kCshWords);
    // Hash heads and chain links are entry indexes copied unchanged, which works only because each
    // word keeps its old index below.
    reader.ReadHashHeads(u.hashHeads, 256);
    reader.ReadLanguageSlots(u.languageSlots, EHLANG_COUNT);
    reader.ReadLanguageNames(u.languageNames, LANGUAGE_NAME_BUFFER_SIZE);

    if (reader.FirstWord()) {
        uint32_t index = 0;
        do {
            const Refusal word = ConvertWord(reader, index);
            if (word) {
                return word;
            }
        } while (++index < kIndexLimitMax && reader.NextWord());
    }
    return {};
}

void UDBWriter::ConvertRecord(UDBReader& reader, uint32_t /*index*/) {
    const uint8_t capacity = reader.GetRecordCommittedCapacity();
    const uint8_t inputLength = reader.GetRecordInputLength();
    // Old records hold no texts, so there is never anything to carry over: the edit history of
    // a converted database starts empty.
    if (capacity < 1) {
        return;
    }
    history.Allocate(capacity, inputLength);
}

// Stores the reader's current word in the entry with the same index. A refusal leaves the image
// partly filled, so the caller has to drop it.
Refusal UDBWriter::ConvertWord(UDBReader& reader, uint32_t index) {
    using namespace zorvo::udb;
    UdbWordEntry& entry = *EntryAt(image.get(), index);
    const bool free = reader.GetWordCharset() == kFreeCharset;
    // A free entry holds no word: it keeps its index but takes no room for a stale text.
    const uint8_t n = free ? 0 : reader.GetWordLength();
    // The texts are packed down from the end; the entries below idxLimit must stay under them.
    if (image->stringTop < n ||
        uint32_t(image->stringTop - n) < uint32_t{kEntrySize} * image->idxLimit) {
        // The position reported here lies in the new image, whereas the refusals from Check point
        // into the old file.
        return {"the old words do not fit the new string area",
                uint32_t(offsetof(UdbImage, wordArea) + kEntrySize * index +
                         offsetof(UdbWordEntry, charCount))};
    }
    image->stringTop = uint16_t(image->stringTop - n);
    entry.nextIdx = reader.GetWordNext();
    // The lowered top is the start of this text. A first word of 5 bytes begins 5 below the empty
    // top, and a following one of 3 bytes begins 8 below it.
    entry.textOffset = image->stringTop;
    entry.charCount = n;
    entry.useCount = reader.GetWordUseCount();
    entry.serial = reader.GetWordSerial();
    entry.flags = reader.GetWordFlags();
    entry.suffixClass = reader.GetWordSuffixClass();
    entry.charset = reader.GetWordCharset();
    entry.spare = reader.GetWordSpare();
    if (n > 0) {
        // The text is copied once the entry's offset and length are set; n bytes are exactly the
        // room taken above.
        reader.ReadWordText(EntryText(image.get(), entry), n);
    }
    return {};
}

// ---- the whole conversion -------------------------------------------------------------------

namespace zorvo::udb {

// out must have room for kImageSize bytes. The early refusals leave it untouched, but one from the
// final check comes after the copy, so its contents count only when the returned Refusal is empty.
Refusal ConvertOlderImage(uint16_t version, ByteView old, uint8_t* out) {
    const std::unique_ptr<UDBReader> reader =
        CreateUdbReader(version, old.Data(), uint32_t(old.Size()));
    if (reader == nullptr) {
        return {"unknown format version", kVersionOffset};
    }
    // Convert reads lengths and offsets straight from the file, so it may run only after this
    // check has passed.
    const Refusal checked = reader->Check();
    if (checked) {
        return checked;
    }
    UDBWriter writer;
    const Refusal converted = writer.Convert(*reader);
    if (converted) {
        return converted;
    }
    std::memcpy(out, &writer.Image(), kImageSize);
    // The new image is opened by the same checks as any current file: the old chains and hash
    // heads came over as they were.
    const Verdict verdict = CheckFile(ByteView(out, kImageSize));
    if (verdict.content != Content::kCurrent) {
        return verdict.refusal;
    }
    return {};
}

}  // namespace zorvo::udb
