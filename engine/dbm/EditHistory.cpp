/*
 * Keeps the edit-history records linked and walkable inside the database image. Allocate works out
 * a record's size, lets MakeRoom unlink old records until the space is there, then splices the new
 * record in as the newest and moves ringHead to it. The iterator starts at a record and follows
 * the older links. Links are 16-bit offsets into the area, and the write helpers send them through
 * the user database when there is one.
 */
#include "dbm/EditHistory.h"

#include <algorithm>
#include <optional>

#include "dbm/UserDb.h"
#include "runtime/EngineServices.h"

using namespace zorvo::eh;

namespace {

// Writes straight into the image: the bytes of a little-endian field.
void PutBytes(uint8_t* at, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
        at[i] = uint8_t(value >> (8 * i));
    }
}

}  // namespace

ZVEditHist::ZVEditHist(UdbImage* image, ZVUserDb* udb) : image(image), udb(udb) {}

// Capacity 5 and input length 4 give 71, which rounds up to 72; the mask works because the
// alignment is a power of two.
uint32_t ZVEditHist::RecordSize(uint32_t committedCapacity, uint32_t inputLength) {
    const uint32_t size = committedCapacity + inputLength + kRecordOverhead;
    return (size + kRecordAlign - 1) & ~(kRecordAlign - 1);
}

uint32_t ZVEditHist::SizeOf(const uint8_t* record) {
    return RecordSize(record[kCommittedCapacity], record[kInputLength]);
}

void ZVEditHist::WriteU8(uint8_t* record, uint32_t field, uint8_t value) {
    if (udb != nullptr) {
        udb->WriteU8(record + field, value);
    } else {
        PutBytes(record + field, value, 1);
    }
}

void ZVEditHist::WriteU16(uint8_t* record, uint32_t field, uint16_t value) {
    if (udb != nullptr) {
        udb->WriteU16(record + field, value);
    } else {
        PutBytes(record + field, value, 2);
    }
}

void ZVEditHist::WriteU32(uint8_t* record, uint32_t field, uint32_t value) {
    if (udb != nullptr) {
        udb->WriteU32(record + field, value);
    } else {
        PutBytes(record + field, value, 4);
    }
}

bool ZVEditHist::MakeRoom(uint32_t size) {
    if (size >= kRingSize) {
        return false;
    }
    // Bounded by the records the ring can hold: each round drops one.
    for (uint32_t round = 0; round <= kMaxRecords; ++round) {
        // Going up in memory the records run from the oldest (o) to the end of the newest (e).
        // While h > o the free space is the larger of the tail and the part before o; once the
        // ring has wrapped it is the gap from e to o. A lone record is its own oldest and does not
        // count against the room.
        const uint32_t h = image->ringHead;
        uint8_t* newest = RecordAt(uint16_t(h));
        const uint32_t e = h + SizeOf(newest);
        const uint32_t o = zorvo::ReadU16(newest + kNewerLink);
        int64_t room = 0;
        if (h > o) {
            room = std::max<int64_t>(int64_t(kRingSize - 1) - e, o);
        } else if (h < o) {
            room = int64_t(o) - e;
        } else {
            room = kRingSize - 1;
        }
        if (room > int64_t(size)) {
            return true;
        }
        // The oldest goes: its newer neighbour becomes the oldest.
        uint8_t* oldest = RecordAt(uint16_t(o));
        const uint16_t next = zorvo::ReadU16(oldest + kNewerLink);
        // The circle is closed again on both sides: the next record's older link must lead to the
        // newest. The dropped record's bytes stay as they are.
        WriteU16(RecordAt(next), kOlderLink, uint16_t(h));
        WriteU16(newest, kNewerLink, next);
    }
    ReportAssertion(__FILE__, __LINE__, "MakeRoom ends");
    return false;
}

// The caller must store the capacity and the input length in the record, since the next allocation
// measures the newest record by them. This call's lock ends on return.
uint8_t* ZVEditHist::Allocate(uint32_t committedCapacity, uint32_t inputLength) {
    std::optional<ZVUserDb::Locker> lock;
    if (udb != nullptr) {
        lock.emplace(*udb);
    }
    const uint32_t s = RecordSize(committedCapacity, inputLength);
    if (!MakeRoom(s)) {
        return nullptr;
    }
    const uint16_t h = image->ringHead;
    uint8_t* newest = RecordAt(h);
    if (!IsActive(newest)) {
        return RecordAt(0);
    }
    // A newest record at 65,400 of 100 bytes gives n = 65,500; with s = 72 that passes the ring's
    // end, so the record goes to offset 0.
    uint32_t n = h + SizeOf(newest);
    if (n + s >= kRingSize) {
        n = 0;
    }
    uint8_t* record = RecordAt(uint16_t(n));
    // Read before the newest's newer link is overwritten below. With a single record o equals h,
    // and the two last link writes make a ring of two.
    const uint16_t o = zorvo::ReadU16(newest + kNewerLink);
    WriteU16(record, kOlderLink, h);
    WriteU16(record, kNewerLink, o);
    WriteU16(RecordAt(o), kOlderLink, uint16_t(n));
    WriteU16(newest, kNewerLink, uint16_t(n));
    if (udb != nullptr) {
        udb->WriteU16(&image->ringHead, uint16_t(n));
    } else {
        image->ringHead = uint16_t(n);
    }
    return record;
}

ZVEditHistoryIterator* ZVEditHist::CreateIterator(uint8_t* start) const {
    return new ZVEditHistoryIterator(image, start != nullptr ? start : Newest());
}

bool ZVEditHistoryIterator::HasNext() {
    return current != nullptr && ZVEditHist::IsActive(current);
}

uint8_t* ZVEditHistoryIterator::Next() {
    uint8_t* record = current;
    if (record == nullptr) {
        return nullptr;
    }
    const uint16_t older = zorvo::ReadU16(record + kOlderLink);
    // The oldest record's older link is the newest, so meeting ringHead ends the walk wherever it
    // started.
    current = older == image->ringHead ? nullptr : image->editHistory + older;
    return record;
}

void ZVEditHistoryIterator::Remove() {
    ReportAssertionMessage(__FILE__, __LINE__, "false", "EditHistoryIterator");
}
