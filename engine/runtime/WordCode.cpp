#include "runtime/WordCode.h"

namespace {

constexpr int kPackedLetters = 6;
constexpr int kBitsPerLetter = 5;
constexpr uint32_t kLetterMask = (1u << kBitsPerLetter) - 1;
constexpr uint32_t kPayloadMask = 0x3FFFFFFF;
// Codes from here up to kFirstCapitalCode belong to no word.
constexpr uint32_t kFirstInvalidCode = 0x40000000;
constexpr uint32_t kFirstCapitalCode = 0xC0000000;
// Bytes up to this are capitals or not letters; adding the case distance maps A..Z to a..z.
constexpr unsigned kLastNonLower = 0x60;
constexpr unsigned kCaseDistance = 32;
// The value of an all-ones slot: the sign extension of a capital word, skipped.
constexpr uint32_t kFillSlot = 31;
constexpr uint32_t kLetterCount = 26;

}  // namespace

int32_t PackWordCode(const wchar_t* text) {
    if (text == nullptr || text[0] == 0) {
        return 0;
    }
    int32_t code = static_cast<uint32_t>(text[0]) <= kLastNonLower ? -1 : 0;
    for (int i = 0; i < kPackedLetters && text[i] != 0; ++i) {
        unsigned byte = static_cast<unsigned>(text[i]) & 0xFF;
        if (byte <= kLastNonLower) {
            byte += kCaseDistance;
        }
        int32_t letter = byte >= 'a' && byte <= 'z' ? static_cast<int32_t>(byte - 'a' + 1) : 0;
        code = code * (1 << kBitsPerLetter) + letter;
    }
    return code;
}

bool UnpackWordCode(int32_t code, Str& out) {
    out.Empty();
    uint32_t bits = static_cast<uint32_t>(code);
    if (bits >= kFirstInvalidCode && bits < kFirstCapitalCode) {
        return false;
    }
    const wchar_t first = bits >= kFirstCapitalCode ? L'A' : L'a';
    wchar_t letters[kPackedLetters + 1];
    int start = kPackedLetters;
    letters[start] = 0;
    for (uint32_t rest = bits & kPayloadMask; rest != 0; rest >>= kBitsPerLetter) {
        uint32_t slot = rest & kLetterMask;
        if (slot == kFillSlot) {
            continue;
        }
        if (slot > kLetterCount) {
            return false;
        }
        letters[--start] = slot == 0 ? L'?' : static_cast<wchar_t>(first + slot - 1);
    }
    out = letters + start;
    return true;
}

int32_t PackedRangeLength(uint32_t value) {
    return static_cast<int32_t>(value >> 16) - static_cast<int32_t>(value & 0xFFFF);
}

uint8_t GetFirstByte(uint32_t cell) {
    return static_cast<uint8_t>(cell & 0xFF);
}
