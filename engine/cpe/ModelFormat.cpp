/*
 * Writes the header of the model files and decides whether an image can be loaded. WriteHeader and
 * ParseMagic are counterparts: one puts type and version into the magic as two decimal digits
 * each, the other reads them back. CheckImage tests each count or offset before using it to reach
 * further into the file, and stops at the first failure.
 */
#include "cpe/ModelFormat.h"

#include <cstring>

namespace zorvo::cpe {

namespace {

void WriteDigits(uint8_t* out, int value) {
    out[0] = uint8_t('0' + (value / 10) % 10);
    out[1] = uint8_t('0' + value % 10);
}

bool ReadDigits(const ByteView& file, size_t at, int* value) {
    uint8_t a = file.U8(at);
    uint8_t b = file.U8(at + 1);
    if (a < '0' || a > '9' || b < '0' || b > '9') {
        return false;
    }
    *value = (a - '0') * 10 + (b - '0');
    return true;
}

}  // namespace

void WriteHeader(uint8_t* out, int type, int version, const uint8_t* identity,
                 size_t identityLength) {
    std::memcpy(out, kMagic, kMagicSize);
    WriteDigits(out + kTypeDigitsOffset, type);
    WriteDigits(out + kVersionDigitsOffset, version);
    std::memset(out + kIdentityOffset, 0, kIdentitySize);
    if (identity != nullptr) {
        std::memcpy(out + kIdentityOffset, identity,
                    identityLength < kIdentitySize ? identityLength : kIdentitySize);
    }
    std::memcpy(out + kFillerOffset, kFiller, kHeaderSize - kFillerOffset);
}

bool ParseMagic(const ByteView& file, int* type, int* version) {
    if (!file.Fits(0, kMagicSize)) {
        return false;
    }
    // The four digit positions vary from file to file, so they are skipped here and left to
    // ReadDigits.
    for (uint32_t i = 0; i < kMagicSize; ++i) {
        bool digit = i == kTypeDigitsOffset || i == kTypeDigitsOffset + 1 ||
                     i == kVersionDigitsOffset || i == kVersionDigitsOffset + 1;
        if (!digit && file.U8(i) != uint8_t(kMagic[i])) {
            return false;
        }
    }
    return ReadDigits(file, kTypeDigitsOffset, type) &&
           ReadDigits(file, kVersionDigitsOffset, version);
}

Refusal CheckImage(const ByteView& file) {
    if (!file.Fits(0, kSlotTableOffset)) {
        return {"image header too short", uint32_t(file.Size())};
    }
    uint32_t n = file.U32(kSlotCountOffset);
    // A power of two shares no bit with its predecessor: 8 & 7 is 0, while 6 & 5 is 4. Zero would
    // pass that test, so it is refused separately.
    if (n == 0 || n > kMaxImageSlots || (n & (n - 1)) != 0) {
        return {"slot count not a power of two up to 65536", kSlotCountOffset};
    }
    if (!file.Fits(kSlotTableOffset, size_t(n) * kSlotSize)) {
        return {"slot table past the end", kSlotCountOffset};
    }
    uint32_t used = file.U32(kUsedCountOffset);
    uint32_t inUse = 0;
    for (uint32_t i = 0; i < n; ++i) {
        size_t at = kSlotTableOffset + size_t(i) * kSlotSize;
        uint32_t state = file.U32(at) >> 24;
        if (state != kSlotPresent && state != kSlotInvalidated && state != kSlotEmpty) {
            return {"unknown slot state", uint32_t(at)};
        }
        if (state == kSlotEmpty) {
            continue;
        }
        ++inUse;
        // Offset 0 means the word has no list. The offset of an invalidated slot is not looked at.
        uint32_t offset = file.U32(at + 4);
        if (state != kSlotPresent || offset == 0) {
            continue;
        }
        if (offset < kSlotTableOffset + size_t(n) * kSlotSize || !file.Fits(offset, 2)) {
            return {"successor list outside the file", uint32_t(at + 4)};
        }
        uint32_t m = file.U16(offset);
        // A list takes 2 + 4 * m bytes with its two-byte keys first: for m = 3 that is 14 bytes,
        // keys at offset + 2, + 4 and + 6.
        if (!file.Fits(offset + 2, size_t(m) * 4)) {
            return {"successor list past the end", offset};
        }
        for (uint32_t k = 0; k < m; ++k) {
            if (file.U16(offset + 2 + 2 * size_t(k)) >= n) {
                return {"successor key not a slot", uint32_t(offset + 2 + 2 * k)};
            }
        }
    }
    // Invalidated slots count as in use. A table with all 65536 slots in use is refused because
    // its count does not fit 16 bits.
    if (used != inUse || used > 0xFFFF) {
        return {"used count differs from the slots in use", kUsedCountOffset};
    }
    return {};
}

}  // namespace zorvo::cpe
