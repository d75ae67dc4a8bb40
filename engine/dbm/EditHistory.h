#pragma once

#include <cstdint>

#include "dbm/UserDbFormat.h"
#include "runtime/ByteView.h"

class ZVUserDb;
class ZVEditHistoryIterator;

// The edit history: a ring of variable-size records in the user database's 65,536-byte area,
// one per committed word, with the candidates the choice list offered and the letters typed.
// The records form one circular doubly linked list; ringHead is the newest, the newest's newer
// link the oldest. A record whose committed length is 0 is empty and ends every walk (only the
// first record of a new ring is).
namespace zorvo::eh {

constexpr uint32_t kRingSize = zorvo::udb::kEditHistorySize;
constexpr int kSlots = 8;
constexpr int kRecordOverhead = 62;  // the fields and both terminators
constexpr uint16_t kNoRecord = 0xFFFF;
constexpr uint8_t kNoPick = 255;
constexpr uint8_t kInputStored = 2;
constexpr uint8_t kInputNotStored = 1;
constexpr uint16_t kValueMask = 0x03FF;
constexpr uint16_t kValuePicked = 0x8000;  // the user picked another slot
// Every record starts at a multiple of this.
constexpr uint32_t kRecordAlign = 4;
// More records than this cannot lie in the ring (each takes at least 64 bytes).
constexpr uint32_t kMaxRecords = kRingSize / 64;

// Field offsets within a record.
constexpr uint32_t kSecondIds = 0;         // 8 x u16
constexpr uint32_t kIdLow = 16;            // 8 x u16
constexpr uint32_t kIdHigh = 32;           // 8 bytes
constexpr uint32_t kLanguageNibbles = 40;  // u32, 4 bits per slot
constexpr uint32_t kUserWordBits = 44;
constexpr uint32_t kFlagBitsA = 45;
constexpr uint32_t kFlagBitsB = 46;
constexpr uint32_t kPickSlot = 47;
constexpr uint32_t kValue = 48;  // u16
constexpr uint32_t kCharset = 51;
constexpr uint32_t kCommittedLength = 52;
constexpr uint32_t kCommittedCapacity = 53;
constexpr uint32_t kInputLength = 54;
constexpr uint32_t kInputState = 55;
constexpr uint32_t kOlderLink = 56;  // u16
constexpr uint32_t kNewerLink = 58;  // u16
constexpr uint32_t kCommittedText = 60;

// The udb language slot of a record's candidate slot k.
inline int LanguageSlotOf(const uint8_t* record, int k) {
    return int((zorvo::ReadU32(record + kLanguageNibbles) >> (4 * k)) & 0xF);
}
inline uint32_t WordIdOf(const uint8_t* record, int k) {
    return uint32_t(zorvo::ReadU16(record + kIdLow + 2 * uint32_t(k))) |
           uint32_t(record[kIdHigh + uint32_t(k)]) << 16;
}
inline uint32_t InputTextOffset(const uint8_t* record) {
    return kCommittedText + record[kCommittedCapacity] + 1u;
}

}  // namespace zorvo::eh

// The ring's allocator over one image. With a user database every write is its checksummed
// write and an allocation holds its lock; without one (a conversion building a new image) the
// bytes are written straight into the image.
class ZVEditHist {
public:
    ZVEditHist(UdbImage* image, ZVUserDb* udb);

    // a + b + 62 rounded up to a multiple of 4.
    static uint32_t RecordSize(uint32_t committedCapacity, uint32_t inputLength);
    static uint32_t SizeOf(const uint8_t* record);
    static bool IsActive(const uint8_t* record) { return record[zorvo::eh::kCommittedLength] != 0; }

    uint8_t* RecordAt(uint16_t offset) const { return image->editHistory + offset; }
    uint16_t OffsetOf(const uint8_t* record) const { return uint16_t(record - image->editHistory); }
    uint8_t* Newest() const { return RecordAt(image->ringHead); }
    UdbImage* GetImage() const { return image; }

    // Drops the oldest records until the space after the newest (or before the oldest) exceeds
    // size; false for a size of the whole ring or more.
    bool MakeRoom(uint32_t size);
    // A new newest record of that room, its links set and its other bytes as they were; null
    // when it cannot fit. The first record of a new ring is the empty record at offset 0.
    uint8_t* Allocate(uint32_t committedCapacity, uint32_t inputLength);

    void WriteU8(uint8_t* record, uint32_t field, uint8_t value);
    void WriteU16(uint8_t* record, uint32_t field, uint16_t value);
    void WriteU32(uint8_t* record, uint32_t field, uint32_t value);

    // From the given record (the newest for null) towards older ones; the caller deletes it.
    ZVEditHistoryIterator* CreateIterator(uint8_t* start) const;

private:
    UdbImage* image;
    ZVUserDb* udb;
};

template <typename T>
class ZVIterator {
public:
    virtual ~ZVIterator() = default;
    virtual bool HasNext() = 0;
    virtual uint8_t* Next() = 0;
    virtual void Remove() = 0;
};

// Walks the records from one towards the older ones, ending at an empty record or when the
// walk would come back to the newest.
class ZVEditHistoryIterator : public ZVIterator<ZVEditHist> {
public:
    ZVEditHistoryIterator(UdbImage* image, uint8_t* start) : image(image), current(start) {}
    bool HasNext() override;
    // The current record; the walk moves to the next older one.
    uint8_t* Next() override;
    // Records are never removed one by one: reported, nothing done.
    void Remove() override;

private:
    UdbImage* image;
    uint8_t* current;
};
