/*
 * Serialises a hand-filled language database into the binary image that the format constants
 * describe. The build reserves zeroed room for the header and two section records, appends the
 * name, the optional ranges and each section's tables, and notes where each table begins. Those
 * offsets go into a section's record once its tables are complete. The header comes after the
 * sections, and the checksum lanes last, since they cover the bytes before them.
 */
#include "support/QdbFixture.h"

#include <algorithm>

#include "dbm/LanguageFormat.h"

using namespace zorvo::qdb;

namespace {

struct Writer {
    std::vector<uint8_t>& b;
    uint32_t At() const { return uint32_t(b.size()); }
    // Pads relative to the start of the image, so table offsets, not memory addresses, become
    // multiples of four.
    void Align() {
        while (b.size() % 4 != 0)
            b.push_back(0);
    }
    void U16(uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    }
    void U32(uint32_t v) {
        U16(uint16_t(v));
        U16(uint16_t(v >> 16));
    }
};

// Splits 32-bit values into low halves and a list of the first column at which each high half is
// reached. Values 0, 10, 140000 give low 0, 10, 8928 and wrap 0, 2, 2: a column's high half is the
// number of wrap entries not above it, less one. This works only if the values never descend.
void WrapTables(const std::vector<uint32_t>& values, std::vector<uint16_t>* low,
                std::vector<uint16_t>* wrap) {
    for (size_t col = 0; col < values.size(); ++col) {
        low->push_back(uint16_t(values[col]));
        while (wrap->size() <= (values[col] >> 16))
            wrap->push_back(uint16_t(col));
    }
}

}  // namespace

void ComputeLanes(const std::vector<uint8_t>& image, uint8_t lanes[4]) {
    lanes[0] = lanes[1] = lanes[2] = lanes[3] = 0;
    // The first four bytes are left out because the build stores the lanes there. Sums wrap at
    // 256: if bytes 4 and 8 are 200 and 100 and the rest of lane 0 is zero, it holds 44.
    for (size_t k = 4; image.size() >= 5 && k < image.size(); ++k) {
        lanes[k % 4] = uint8_t(lanes[k % 4] + image[k]);
    }
}

std::vector<uint8_t> QdbFixture::Build() {
    std::vector<uint8_t> image(SectionRecordOffset(2), 0);
    Writer w{image};
    const uint32_t nameAt = w.At();
    image.insert(image.end(), name.begin(), name.end());
    image.push_back(0);
    uint32_t rangesAt = 0;
    if (!firstLetterRanges.empty()) {
        w.Align();
        rangesAt = w.At();
        for (uint32_t v : firstLetterRanges)
            w.U32(v);
    }
    // Any nonzero number of extra sections builds exactly one more; without one, the second record
    // stays zero.
    const int count = extraSections == 0 ? 1 : 2;
    for (int s = 0; s < count; ++s) {
        Section& sec = sections[s];
        uint32_t t[kSectionTableCount] = {};
        std::vector<uint32_t> ids, offsets;
        uint32_t total = 0;
        for (const Column& c : sec.columns) {
            ids.push_back(c.firstId);
            offsets.push_back(total);
            total += uint32_t(c.stream.size());
        }
        // A closing entry gives the last column an end. With first ids 1 and 40 and 60 words the
        // list is 1, 40, 61, so the second column covers 40 to 60.
        ids.push_back(sec.wordCount + 1);
        offsets.push_back(total);
        std::vector<uint16_t> wordLow, wordWrap, streamLow, streamWrap;
        WrapTables(ids, &wordLow, &wordWrap);
        WrapTables(offsets, &streamLow, &streamWrap);

        t[kTableSecondLetters] = w.At();
        for (const Column& c : sec.columns)
            image.push_back(c.second);
        w.Align();
        t[kTablePairWordLow] = w.At();
        for (uint16_t v : wordLow)
            w.U16(v);
        w.Align();
        t[kTablePairWordWrap] = w.At();
        for (uint16_t v : wordWrap)
            w.U16(v);
        w.Align();
        t[kTablePairStreamLow] = w.At();
        for (uint16_t v : streamLow)
            w.U16(v);
        w.Align();
        t[kTablePairStreamWrap] = w.At();
        for (uint16_t v : streamWrap)
            w.U16(v);

        // Suffixes: stored last letter first, a block per run of equal stored first letters.
        w.Align();
        std::vector<uint8_t> suffixText;
        std::vector<uint16_t> suffixIndex;
        for (size_t i = 0; i < sec.suffixes.size(); ++i) {
            const std::string& text = sec.suffixes[i];
            // Suffixes must be non-empty, and those sharing a last letter must be adjacent, or
            // that letter gets two blocks. "ed", "ing", "ng" give the blocks (0, 1, 'd') and (3,
            // 2, 'g'): text offset, number from 1, letter.
            if (i == 0 || text.back() != sec.suffixes[i - 1].back()) {
                suffixIndex.insert(suffixIndex.end(), {uint16_t(suffixText.size()), uint16_t(i + 1),
                                                       uint8_t(text.back())});
            }
            suffixText.push_back(uint8_t(text.size()));
            suffixText.insert(suffixText.end(), text.rbegin(), text.rend());
        }
        suffixIndex.insert(suffixIndex.end(), {0, 0, 0});
        t[kTableSuffixBlocks] = w.At();
        for (uint16_t v : suffixIndex)
            w.U16(v);
        t[kTableSuffixText] = w.At();
        image.insert(image.end(), suffixText.begin(), suffixText.end());

        w.Align();
        t[kTableWordFlags] = w.At();
        for (uint32_t v : sec.wordFlags)
            w.U32(v);
        t[kTableRootBlocks] = w.At();
        std::vector<uint8_t> rootText;
        // The inner loop advances i over one run of roots with the same first letter, which is
        // kept in the block and dropped from the text. "cat", "cow", "dog" give (6, 1, 'c') and
        // (3, 3, 'd'). Unlike a suffix block, the first field is the run's length in bytes, not
        // its offset.
        for (size_t i = 0; i < sec.roots.size();) {
            size_t start = rootText.size();
            char letter = sec.roots[i][0];
            size_t first = i;
            for (; i < sec.roots.size() && sec.roots[i][0] == letter; ++i) {
                rootText.push_back(uint8_t(sec.roots[i].size() - 1));
                rootText.insert(rootText.end(), sec.roots[i].begin() + 1, sec.roots[i].end());
            }
            w.U16(uint16_t(rootText.size() - start));
            w.U16(uint16_t(first + 1));
            w.U16(uint8_t(letter));
        }
        t[kTableRootText] = w.At();
        image.insert(image.end(), rootText.begin(), rootText.end());

        w.Align();
        t[kTableGroupOffsets] = w.At();
        for (uint16_t v : sec.groupOffsets)
            w.U16(v);
        w.Align();
        t[kTableGroupMembers] = w.At();
        for (uint16_t v : sec.groupMembers)
            w.U16(v);

        w.Align();
        t[kTableMarkBits] = w.At();
        // Word numbers run from 1 to the count, so the extra byte makes room for the last bit: 60
        // words take 8 bytes, bits 0 to 63.
        image.insert(image.end(), sec.wordCount / 8 + 1, 0);
        w.Align();
        t[kTableWordStream] = w.At();
        // The streams must follow each other in column order without padding, because the offsets
        // above are running totals of their sizes.
        for (const Column& c : sec.columns)
            image.insert(image.end(), c.stream.begin(), c.stream.end());
        w.Align();
        if (s == 0) {
            streamOffset = t[kTableWordStream];
            markBitsOffset = t[kTableMarkBits];
        }

        // Taken only now, since each append above may move the vector's storage and leave an
        // earlier pointer dangling.
        uint8_t* r = image.data() + SectionRecordOffset(s);
        WriteU16(r + kRootCount, uint16_t(sec.roots.size() + 1));
        WriteU16(r + kSuffixCount, uint16_t(sec.suffixes.size() + 1));
        WriteU32(r + kWordCount, sec.wordCount);
        WriteU16(r + kPairWordWrapCount, uint16_t(wordWrap.size()));
        WriteU16(r + kPairStreamWrapCount, uint16_t(streamWrap.size()));
        WriteU16(r + kRootDeltaLimit, sec.rootDeltaLimit);
        WriteU16(r + kSuffixDeltaLimit, sec.suffixDeltaLimit);
        for (int i = 0; i < kSectionTableCount; ++i)
            WriteU32(r + kSectionTables[i], t[i]);
        for (int i = 0; i < kLengthClassCount; ++i) {
            WriteU16(r + kLengthClassBounds + 2 * i, sec.lengthBounds[i]);
        }
        // Entry c is the first column whose first letter is not below c, so a letter's columns end
        // where the next entry begins. First letters 'a', 'a', 'c' give 0 at 'a', 2 at 'b' and
        // 'c', and 3 at 'd'. The columns must be sorted by first letter, as col only moves
        // forward.
        for (int c = 0, col = 0; c < kFirstLetterIndexEntries; ++c) {
            while (col < int(sec.columns.size()) && sec.columns[size_t(col)].first < c)
                ++col;
            WriteU16(r + kFirstLetterIndex + 2 * c,
                     uint16_t(c == 256 ? sec.columns.size() : size_t(col)));
        }
    }
    uint8_t* h = image.data();
    WriteU32(h + kVersionWordOffset, kVersionWord);
    for (uint32_t i = 0; i < kIdentitySize; ++i)
        h[kIdentityOffset + i] = uint8_t(0xA0 + i);
    h[kLanguageCodeOffset] = 'x';
    h[kLanguageCodeOffset + 1] = 'x';
    h[kCodePageOffset] = 1;
    h[kExtraSectionsOffset] = extraSections;
    WriteU16(h + kGroupCountOffset, groupCount);
    WriteU16(h + kGroupCodeLimitOffset, groupCodeLimit);
    // The offset has 16 bits, and the name's place straight after the records keeps it independent
    // of the table sizes.
    WriteU16(h + kNameOffsetOffset, uint16_t(nameAt));
    WriteU32(h + kFirstLetterRangesOffset, rangesAt);
    uint8_t lanes[4];
    // Must stay the last step: a later change to any byte from offset 4 on would leave the stored
    // sums stale.
    ComputeLanes(image, lanes);
    std::copy(lanes, lanes + 4, image.begin());
    return image;
}
