#pragma once

#include <cstdint>
#include <memory>

#include "dbm/EditHistory.h"
#include "dbm/UserDbFormat.h"
#include "runtime/ByteView.h"
#include "runtime/Refusal.h"

// Conversion of the user databases that earlier releases wrote (format versions 0x39, 0x3C, 0x3E
// and 0x3F) into the current format: the words (same indexes, chains and hash heads), the speed
// history, the help flags and three of the language codes are kept; the edit history is dropped.
// The old layouts in prose, with their minimum sizes: dbm/UserDbFormat.md.

namespace zorvo::udb {

// Where one old version kept each field (offsets from the start of the old file). Record fields
// are offsets inside a record; kAbsent marks a field the version does not have.
struct OldLayout {
    static constexpr uint32_t kAbsent = 0xFFFFFFFF;

    uint16_t version;
    uint32_t speedVariance;
    uint32_t speedSamples;
    uint32_t speedSquares;
    uint32_t speedBytes;  // position, count, minimum, maximum, their positions
    uint32_t recordSize;  // 1,024 records from kOldRecordsOffset
    uint32_t recordIds;
    uint32_t recordIdsHigh;
    uint32_t recordUserBits;
    uint32_t recordFlagsA;
    uint32_t recordFlagsB;
    uint32_t recordOldByte;
    uint32_t recordPickSlot;
    uint32_t recordValue;
    uint32_t ringHead;
    uint32_t previousLanguage;
    uint32_t currentLanguage;
    uint32_t helpLanguage;
    uint32_t carriedByte;
    uint32_t cshDone;
    uint32_t cshPending;
    uint32_t hashHeads;
    uint32_t entryTable;  // entry i at entryTable + 12 i
    bool textFromFile;    // text offsets count from the start of the file, else from entryTable
};

constexpr uint32_t kOldRecordsOffset = 332;
constexpr uint32_t kOldRecordCount = 1024;

// clang-format off
// Columns as in OldLayout: version; speed variance, samples, squares, bytes; record size, ids,
// high ids, user bits, flags A and B, old byte, pick slot, value; ring head, previous, current
// and help language, carried byte, help done and pending, hash heads, entry table; text base.
constexpr OldLayout kLayout39 = {kVersion39,  24, 26, 126, 326,  34,  0, 16, 24, 26, 27, 28,
                                 OldLayout::kAbsent, 30,
                                 35148, 35150, 35252, 35258, 35296, 35264, 35280, 35298, 36082,
                                 true};
constexpr OldLayout kLayout3C = {kVersion3C, 330, 24, 124, 324,  52, 16, 32, 40, 42, 43, 44,
                                 OldLayout::kAbsent, 48,
                                 53682, 53676, 53684, 53692, 53699, 53700, 53716, 53732, 54516,
                                 false};
constexpr OldLayout kLayout3E = {kVersion3E, 330, 24, 124, 324,  84, 16, 32, 40, 42, 43,
                                 OldLayout::kAbsent, 44, 48,
                                 86450, 86444, 86452, 86460, 86467, 86468, 86484, 86500, 87284,
                                 false};
constexpr OldLayout kLayout3F = {kVersion3F, 330, 24, 124, 324,  84, 16, 32, 40, 42, 43,
                                 OldLayout::kAbsent, 44, 48,
                                 86456, 86450, 86458, 86464, 86471, 86472, 86488, 86504, 87288,
                                 false};
// clang-format on

// The end of the furthest fixed field a reader reads: an old image shorter than this is refused.
// The word entries (up to the old word count) and their texts are checked on top of it.
constexpr uint32_t MinimumSize(const OldLayout& l) {
    uint32_t end = 0;
    const uint32_t ends[] = {
        l.speedVariance + 2,
        l.speedSamples + kSpeedWindow,
        l.speedSquares + 2 * kSpeedWindow,
        l.speedBytes + 6,
        kOldRecordsOffset + kOldRecordCount * l.recordSize,
        l.ringHead + 2,
        l.previousLanguage + kLanguageCodeSize,
        l.currentLanguage + kLanguageCodeSize,
        l.helpLanguage + kLanguageCodeSize,
        l.carriedByte + 1,
        l.cshDone + 2 * kCshWords,
        l.cshPending + 2 * kCshWords,
        l.hashHeads + 2 * 256,
    };
    for (uint32_t e : ends) {
        end = e > end ? e : end;
    }
    return end;
}
static_assert(MinimumSize(kLayout39) == 35810, "0x39 minimum");
static_assert(MinimumSize(kLayout3C) == 54244, "0x3C minimum");
static_assert(MinimumSize(kLayout3E) == 87012, "0x3E minimum");
static_assert(MinimumSize(kLayout3F) == 87016, "0x3F minimum");

// The layout of a convertible version, or null.
const OldLayout* OldLayoutOf(uint16_t version);

}  // namespace zorvo::udb

// A reader over an old image: the fields where its version kept them, a record cursor and a word
// cursor. Check it (UDBReader::Check) before anything else: the reads themselves do not check.
class UDBReader {
public:
    virtual ~UDBReader() = default;

    // Whether the image holds everything the reads below reach: its version's fixed fields, the
    // entries below the word count, and the text of every used entry. Nothing is read past it.
    zorvo::Refusal Check() const;

    virtual uint16_t GetWordCount() const;
    virtual uint16_t GetSerialCounter() const;
    virtual uint32_t GetSpeedSquareSum() const;
    virtual uint16_t GetSpeedSum() const;
    virtual uint16_t GetSpeedMean() const;
    virtual uint16_t GetSpeedVariance() const;
    virtual int ReadSpeedSamples(uint8_t* out, int count) const;
    virtual int ReadSpeedSquares(uint16_t* out, int count) const;
    virtual uint8_t GetSpeedPosition() const;
    virtual uint8_t GetSpeedCount() const;
    virtual uint8_t GetSpeedMin() const;
    virtual uint8_t GetSpeedMax() const;
    virtual uint8_t GetSpeedMinPos() const;
    virtual uint8_t GetSpeedMaxPos() const;
    virtual uint16_t GetRingHead() const;
    virtual int ReadInitialLanguage(char* out, int count) const;
    virtual int ReadPreviousLanguage(char* out, int count) const;
    virtual int ReadCurrentLanguage(char* out, int count) const;
    virtual int ReadHelpLanguage(char* out, int count) const;
    virtual int ReadCshDone(uint16_t* out, int count) const;
    virtual int ReadCshPending(uint16_t* out, int count) const;
    virtual uint8_t GetCarriedByte() const;
    virtual int ReadHashHeads(uint16_t* out, int count) const;
    // The old layouts keep no table the current one can take over: both start empty.
    virtual int ReadLanguageSlots(uint8_t* out, int count) const;
    virtual int ReadLanguageNames(uint8_t* out, int count) const;

    virtual bool FirstRecord();
    virtual bool NextRecord();
    virtual int ReadRecordIds(uint16_t* out, int count) const;
    virtual int ReadRecordIdsHigh(uint16_t* out, int count) const;
    virtual int ReadRecordSecondIds(uint16_t* out, int count) const;
    virtual uint32_t GetRecordLanguages() const;
    virtual uint8_t GetRecordUserBits() const;
    virtual uint8_t GetRecordFlagsA() const;
    virtual uint8_t GetRecordFlagsB() const;
    virtual uint8_t GetRecordOldByte() const;
    virtual uint8_t GetRecordPickSlot() const;
    virtual uint16_t GetRecordValue() const;
    // Old records hold no texts.
    virtual uint8_t GetRecordCharset() const;
    virtual uint8_t GetRecordInputLength() const;
    virtual int ReadRecordInput(uint8_t* out, int count) const;
    virtual uint8_t GetRecordCommittedCapacity() const;
    virtual uint8_t GetRecordCommittedLength() const;
    virtual int ReadRecordCommitted(uint8_t* out, int count) const;
    virtual uint8_t GetRecordInputState() const;

    virtual bool FirstWord();
    virtual bool NextWord();
    virtual uint16_t GetWordNext() const;
    virtual uint8_t GetWordLength() const;
    // The stored (scrambled) text bytes of the word at the cursor.
    virtual int ReadWordText(uint8_t* out, int count) const;
    virtual uint8_t GetWordUseCount() const;
    virtual uint16_t GetWordSerial() const;
    virtual uint8_t GetWordFlags() const;
    virtual uint8_t GetWordSuffixClass() const;
    virtual uint8_t GetWordCharset() const;
    virtual uint8_t GetWordSpare() const;

    const zorvo::udb::OldLayout& Layout() const { return layout; }

protected:
    UDBReader(const zorvo::udb::OldLayout& layout, const uint8_t* image, uint32_t length)
        : layout(layout), file(image, length) {}

    // The start of the text of the entry at entryAt.
    uint32_t TextPosition(uint32_t entryAt) const;

private:
    uint32_t EntryAt(uint32_t index) const;
    uint32_t RecordAt() const;
    int ReadU16s(uint32_t at, uint16_t* out, int count, int available) const;
    int ReadBytes(uint32_t at, void* out, int count, int available) const;
    uint8_t RecordByte(uint32_t field) const;

    const zorvo::udb::OldLayout& layout;
    zorvo::ByteView file;
    uint32_t recordCursor = 0;
    uint32_t wordCursor = 0;
};

class UDBReader39 : public UDBReader {
public:
    UDBReader39(const uint8_t* image, uint32_t length)
        : UDBReader(zorvo::udb::kLayout39, image, length) {}
};
class UDBReader3C : public UDBReader {
public:
    UDBReader3C(const uint8_t* image, uint32_t length)
        : UDBReader(zorvo::udb::kLayout3C, image, length) {}
};
class UDBReader3E : public UDBReader {
public:
    UDBReader3E(const uint8_t* image, uint32_t length)
        : UDBReader(zorvo::udb::kLayout3E, image, length) {}
};
class UDBReader3F : public UDBReader {
public:
    UDBReader3F(const uint8_t* image, uint32_t length)
        : UDBReader(zorvo::udb::kLayout3F, image, length) {}
};

// The reader of a convertible version over an old image; null for any other version.
std::unique_ptr<UDBReader> CreateUdbReader(uint16_t version, const uint8_t* image, uint32_t length);

// Builds a current-format image from a checked reader. The image is plain memory (no file
// object): the caller writes it out through the file manager.
class UDBWriter {
public:
    UDBWriter();
    UDBWriter(const UDBWriter&) = delete;
    UDBWriter& operator=(const UDBWriter&) = delete;

    // Refused when the old texts do not fit the new string area (they are packed down from its
    // end, in index order).
    zorvo::Refusal Convert(UDBReader& reader);
    void ConvertRecord(UDBReader& reader, uint32_t index);
    zorvo::Refusal ConvertWord(UDBReader& reader, uint32_t index);

    const UdbImage& Image() const { return *image; }

private:
    std::unique_ptr<UdbImage> image;
    ZVEditHist history;
};

namespace zorvo::udb {

// The current-format image of an old image of a convertible version into out (kImageSize bytes),
// checked as the opening checks a current file. A refusal leaves out unspecified.
Refusal ConvertOlderImage(uint16_t version, ByteView old, uint8_t* out);

}  // namespace zorvo::udb
