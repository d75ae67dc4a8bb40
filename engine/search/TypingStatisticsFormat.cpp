// The typing-statistics files field by field: the writer and the reader of the state, and of a
// period record.

#include "search/TypingStatisticsFormat.h"

#include <cstring>

namespace zorvo::search {
namespace {

// The overload chosen by the field's own type decides how many bytes are stored, so changing a
// field's type in its struct also changes the file. A bool or int8_t would promote to int and be
// written as four bytes, running over the three behind it.
void Put(uint8_t* p, uint8_t v) {
    p[0] = v;
}
void Put(uint8_t* p, uint16_t v) {
    WriteU16(p, v);
}
void Put(uint8_t* p, int16_t v) {
    WriteI16(p, v);
}
void Put(uint8_t* p, uint32_t v) {
    WriteU32(p, v);
}
void Put(uint8_t* p, int32_t v) {
    WriteU32(p, uint32_t(v));
}
void Put(uint8_t* p, float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    WriteU32(p, bits);
}
// The low half goes first, which carries the little-endian order across both words: 1.0 has the
// bits 0x3FF0000000000000 and is stored as 0 at p and 0x3FF00000 at p + 4.
void Put(uint8_t* p, double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    WriteU32(p, uint32_t(bits));
    WriteU32(p + 4, uint32_t(bits >> 32));
}

void Get(const uint8_t* p, uint8_t& v) {
    v = p[0];
}
void Get(const uint8_t* p, uint16_t& v) {
    v = ReadU16(p);
}
void Get(const uint8_t* p, int16_t& v) {
    v = ReadI16(p);
}
void Get(const uint8_t* p, uint32_t& v) {
    v = ReadU32(p);
}
void Get(const uint8_t* p, int32_t& v) {
    v = int32_t(ReadU32(p));
}
void Get(const uint8_t* p, float& v) {
    const uint32_t bits = ReadU32(p);
    std::memcpy(&v, &bits, sizeof v);
}
void Get(const uint8_t* p, double& v) {
    // The high half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined.
    const uint64_t bits = uint64_t(ReadU32(p)) | uint64_t(ReadU32(p + 4)) << 32;
    std::memcpy(&v, &bits, sizeof v);
}

struct Writer {
    uint8_t* out;
    template <class T>
    void operator()(size_t offset, const char*, int, const T& value) const {
        Put(out + offset, value);
    }
};

struct Reader {
    const uint8_t* in;
    template <class T>
    void operator()(size_t offset, const char*, int, T& value) const {
        Get(in + offset, value);
    }
};

constexpr size_t kLevelOffset = 0x024;

}  // namespace

void EncodeState(const TypingStatistics& state, uint8_t* out) {
    // The visitor writes only the fields, so without this the gaps between them would keep
    // whatever the caller's buffer held.
    std::memset(out, 0, kTypingStatisticsSize);
    VisitStateFields(state, Writer{out});
}

StatsRefusal DecodeState(ByteView file, TypingStatistics& state) {
    if (file.Size() != kTypingStatisticsSize) {
        return {"not the size of a statistics state", uint32_t(file.Size())};
    }
    if (file.U32(0) != kStatsMagic) {
        return {"another magic", 0};
    }
    const int16_t level = file.I16(kLevelOffset);
    if (level < 0 || level >= TypingStatistics::kLevelCount) {
        return {"a period level outside 0..7", uint32_t(kLevelOffset)};
    }
    // Every byte field of the state is a flag.
    StatsRefusal refusal;
    // The probe only lends its field types to the walk; its values are never read. This way the
    // flags are checked in the file's bytes before the caller's state is touched.
    TypingStatistics probe;
    VisitStateFields(probe, [&](size_t offset, const char*, int, auto& value) {
        if constexpr (sizeof value == 1) {
            // Testing refusal first keeps the lowest bad offset, since the walk cannot stop early.
            if (!refusal && file.U8(offset) > 1) {
                refusal = {"a flag byte other than 0 or 1", uint32_t(offset)};
            }
        }
    });
    if (refusal) {
        return refusal;
    }
    ReadStateFields(file.Data(), state);
    return {};
}

void ReadStateFields(const uint8_t* bytes, TypingStatistics& state) {
    VisitStateFields(state, Reader{bytes});
}

void EncodeRecord(const TypingStatisticsRecord& record, uint8_t* out) {
    std::memset(out, 0, kTypingStatisticsRecordSize);
    VisitRecordFields(record, Writer{out});
}

bool DecodeRecord(ByteView bytes, TypingStatisticsRecord& record) {
    // A longer view is accepted and the bytes past the first record are ignored; on false the
    // record is unchanged.
    if (!bytes.Fits(0, kTypingStatisticsRecordSize)) {
        return false;
    }
    VisitRecordFields(record, Reader{bytes.Data()});
    return true;
}

}  // namespace zorvo::search
