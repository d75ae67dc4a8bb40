/*
 * Checks a keyboard layout image front to back, so that its offsets can be followed without
 * leaving it. CheckImage first makes sure that the whole fixed header is present, then picks the
 * check for the format version. That check tests the counts and the checksum, and uses the counts
 * to bound the tables, strings and rectangle chains. The first broken rule ends the check and
 * comes back as a text with the offset of the offending field; an empty Refusal means the image
 * passed.
 */
#include "dbm/KeyboardFormat.h"

#include <cstring>

namespace zorvo::qkb {

namespace {

// Every offset a check names lies inside an image of at most 64K bytes.
Refusal At(const char* what, size_t offset) {
    return {what, static_cast<uint32_t>(offset)};
}

// Version 3, the only one: everything after the version field.
Refusal CheckVersion3(ByteView image) {
    if (image.U16(kEndian) != kEndianMarker) {
        return At("the endian marker is not 1 (not a little-endian keyboard file)", kEndian);
    }
    const int keyCount = image.U8(kKeyCount);
    const int letterKeyCount = image.U8(kLetterKeyCount);
    const int rowCount = image.U8(kRowCount);
    const int displayCount = image.U8(kDisplayCount);
    if (letterKeyCount > N_KEYS_MAX) {
        return At("more than 55 letter keys", kLetterKeyCount);
    }
    if (rowCount > KEY_ROWS_MAX) {
        return At("more than 6 key rows", kRowCount);
    }
    // The lanes leave out the first four bytes, where the stored checksum sits. Both limits are
    // tested earlier, so an image that breaks one is refused for it even when its checksum is
    // wrong too.
    uint8_t lanes[4];
    ComputeLanes(image.Data(), image.Size(), lanes);
    if (std::memcmp(lanes, image.Data() + kChecksum, 4) != 0) {
        return At("the checksum does not match the content", kChecksum);
    }
    if (letterKeyCount > keyCount) {
        return At("more letter keys than keys", kKeyCount);
    }
    if (displayCount == kNoRecord) {
        return At("255 display records (index 255 ends a chain)", kDisplayCount);
    }

    const size_t keyTable = image.U16(kKeyTable);
    const size_t normalArea = image.U16(kNormalArea);
    const size_t shiftedArea = image.U16(kShiftedArea);
    const size_t displayTable = image.U16(kDisplayTable);
    if (!image.Fits(keyTable, kKeyRecordSize * keyCount)) {
        return At("the key table lies outside the file", kKeyTable);
    }
    // Without display records the table offset is not looked at and may hold anything.
    if (displayCount > 0 && !image.Fits(displayTable, kDisplayRecordSize * displayCount)) {
        return At("the display records lie outside the file", kDisplayTable);
    }
    // The table is square: at the limit of 55 letter keys it takes 4 * 55 * 55 = 12100 bytes.
    const size_t pairBytes = kPairEntrySize * letterKeyCount * letterKeyCount;
    if (!image.Fits(image.U16(kPairTable), pairBytes)) {
        return At("the stored pair table lies outside the file", kPairTable);
    }
    if (!image.Fits(image.U16(kRowTable), 2 * RowTableEntries(rowCount))) {
        return At("the row table lies outside the file", kRowTable);
    }
    const size_t labelArea = image.U16(kLabelArea);
    if (image.StringAt(labelArea + image.U8(kNameOffset)) == nullptr) {
        return At("the keyboard name lies outside the file", kLabelArea);
    }
    if (image.U8(kListedCount) > 0 &&
        !image.Fits(image.U16(kListedTable), image.U8(kListedCount))) {
        return At("the listed-key table lies outside the file", kListedTable);
    }
    for (uint32_t c = 0; c < kCharToKeySize; ++c) {
        const int key = image.U8(kCharToKey + c);
        if (key != kNoKey && key >= keyCount) {
            return At("the character-to-key table names a key that does not exist", kCharToKey + c);
        }
    }

    for (int i = 0; i < keyCount; ++i) {
        const uint32_t key = uint32_t(keyTable + kKeyRecordSize * i);
        // One offset byte serves both character areas, so a terminated string has to exist at that
        // distance in each of them.
        const uint8_t chars = image.U8(key + kKeyChars);
        if (image.StringAt(normalArea + chars) == nullptr ||
            image.StringAt(shiftedArea + chars) == nullptr) {
            return At("a key's character string lies outside the file", key + kKeyChars);
        }
        if (image.U8(key + kHasNeighbours) != 0) {
            if (image.U8(key + kNearCount) > kNeighbourSlots) {
                return At("a key has more near neighbours than neighbour slots", key + kNearCount);
            }
            // All eight slots are tested, also those beyond the near count.
            for (uint32_t n = 0; n < kNeighbourSlots; ++n) {
                const int neighbour = image.U8(key + kNeighbours + n);
                if (neighbour != kNoKey && neighbour >= keyCount) {
                    return At("a key lists a neighbour that does not exist", key + kNeighbours + n);
                }
            }
        }
        // Every chain must end: at most one step per record, each step to a record that exists.
        uint32_t link = key + kKeyChain;
        int record = image.U8(link);
        for (int steps = 0; record != kNoRecord; ++steps) {
            if (record >= displayCount) {
                return At("a key's rectangle chain names a display record that does not exist",
                          link);
            }
            // With 3 records, the chain 0, 1, 2, none ends after three steps; a fourth record at
            // step 3 means one was visited twice.
            if (steps == displayCount) {
                return At("a key's rectangle chain runs in a loop", link);
            }
            // link stays on the byte that named the current record, so a refusal points at the bad
            // link and not at its target.
            link = uint32_t(displayTable + kDisplayRecordSize * record + kShowName);
            record = image.U8(link);
        }
    }
    return {};
}

}  // namespace

const char* StringAt(const uint8_t* image, size_t size, size_t offset) {
    return ByteView(image, size).StringAt(offset);
}

void ComputeLanes(const uint8_t* image, size_t size, uint8_t lanes[4]) {
    unsigned sums[4] = {0, 0, 0, 0};
    if (size >= 5) {
        // Offsets 4 and 8 both go to lane 0, offset 5 to lane 1. Only the low byte of each sum is
        // kept at the end.
        for (size_t k = 4; k < size; ++k) {
            sums[k & 3] += image[k];
        }
    }
    for (int i = 0; i < 4; ++i) {
        lanes[i] = static_cast<uint8_t>(sums[i]);
    }
}

Refusal CheckImage(ByteView image) {
    // This has to come first: the header fields, the character-to-key table included, are read
    // without a further size test.
    if (!image.Fits(0, kHeaderSize)) {
        return At("the file is shorter than the keyboard header", image.Size());
    }
    switch (image.U16(kVersion)) {
        case kFormatVersion:
            return CheckVersion3(image);
        default:
            return At("the format version is not 3", kVersion);
    }
}

}  // namespace zorvo::qkb
