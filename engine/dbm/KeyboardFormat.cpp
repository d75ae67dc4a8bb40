#include "dbm/KeyboardFormat.h"

#include <cstring>

namespace KeyboardFormat {

namespace {

bool Fits(size_t size, size_t offset, size_t length) {
    return offset <= size && length <= size - offset;
}

}  // namespace

const char* StringAt(const uint8_t* image, size_t size, size_t offset) {
    if (offset >= size) {
        return nullptr;
    }
    const void* end = std::memchr(image + offset, 0, size - offset);
    return end == nullptr ? nullptr : reinterpret_cast<const char*>(image + offset);
}

void ComputeLanes(const uint8_t* image, size_t size, uint8_t lanes[4]) {
    unsigned sums[4] = {0, 0, 0, 0};
    if (size >= 5) {
        for (size_t k = 4; k < size; ++k) {
            sums[k & 3] += image[k];
        }
    }
    for (int i = 0; i < 4; ++i) {
        lanes[i] = static_cast<uint8_t>(sums[i]);
    }
}

const char* CheckImage(const uint8_t* image, size_t size) {
    if (image == nullptr || size < kHeaderSize) {
        return "the file is shorter than the keyboard header";
    }
    if (ReadU16(image + kEndian) != kEndianMarker) {
        return "the endian marker is not 1 (not a little-endian keyboard file)";
    }
    if (ReadU16(image + kVersion) != kFormatVersion) {
        return "the format version is not 3";
    }
    uint8_t lanes[4];
    ComputeLanes(image, size, lanes);
    if (std::memcmp(lanes, image + kChecksum, 4) != 0) {
        return "the checksum does not match the content";
    }
    const int keyCount = image[kKeyCount];
    const int letterKeyCount = image[kLetterKeyCount];
    const int rowCount = image[kRowCount];
    const int displayCount = image[kDisplayCount];
    if (letterKeyCount > N_KEYS_MAX) {
        return "more than 55 letter keys";
    }
    if (rowCount > KEY_ROWS_MAX) {
        return "more than 6 key rows";
    }
    if (letterKeyCount > keyCount) {
        return "more letter keys than keys";
    }
    if (displayCount == kNoRecord) {
        return "255 display records (index 255 ends a chain)";
    }

    const size_t keyTable = ReadU16(image + kKeyTable);
    const size_t normalArea = ReadU16(image + kNormalArea);
    const size_t shiftedArea = ReadU16(image + kShiftedArea);
    const size_t displayTable = ReadU16(image + kDisplayTable);
    if (!Fits(size, keyTable, kKeyRecordSize * keyCount)) {
        return "the key table lies outside the file";
    }
    if (displayCount > 0 && !Fits(size, displayTable, kDisplayRecordSize * displayCount)) {
        return "the display records lie outside the file";
    }
    const size_t pairBytes = kPairEntrySize * letterKeyCount * letterKeyCount;
    if (!Fits(size, ReadU16(image + kPairTable), pairBytes)) {
        return "the stored pair table lies outside the file";
    }
    if (!Fits(size, ReadU16(image + kRowTable), 2 * RowTableEntries(rowCount))) {
        return "the row table lies outside the file";
    }
    const size_t labelArea = ReadU16(image + kLabelArea);
    if (StringAt(image, size, labelArea + image[kNameOffset]) == nullptr) {
        return "the keyboard name lies outside the file";
    }
    if (image[kListedCount] > 0 &&
        !Fits(size, ReadU16(image + kListedTable), image[kListedCount])) {
        return "the listed-key table lies outside the file";
    }
    for (size_t c = 0; c < kCharToKeySize; ++c) {
        const int key = image[kCharToKey + c];
        if (key != kNoKey && key >= keyCount) {
            return "the character-to-key table names a key that does not exist";
        }
    }

    for (int i = 0; i < keyCount; ++i) {
        const uint8_t* key = image + keyTable + kKeyRecordSize * i;
        if (StringAt(image, size, normalArea + key[kKeyChars]) == nullptr ||
            StringAt(image, size, shiftedArea + key[kKeyChars]) == nullptr) {
            return "a key's character string lies outside the file";
        }
        if (key[kHasNeighbours] != 0) {
            if (key[kNearCount] > kNeighbourSlots) {
                return "a key has more near neighbours than neighbour slots";
            }
            for (int n = 0; n < kNeighbourSlots; ++n) {
                const int neighbour = key[kNeighbours + n];
                if (neighbour != kNoKey && neighbour >= keyCount) {
                    return "a key lists a neighbour that does not exist";
                }
            }
        }
        // Every chain must end: at most one step per record, each step to a record that exists.
        int record = key[kKeyChain];
        for (int steps = 0; record != kNoRecord; ++steps) {
            if (record >= displayCount) {
                return "a key's rectangle chain names a display record that does not exist";
            }
            if (steps == displayCount) {
                return "a key's rectangle chain runs in a loop";
            }
            record = image[displayTable + kDisplayRecordSize * record + kShowName];
        }
    }
    return nullptr;
}

}  // namespace KeyboardFormat
