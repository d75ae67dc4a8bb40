/*
 * Binds a language database image and walks its word stream entry by entry. Bind runs the checks
 * in a fixed order, because each one stores counts and sizes that the next ones rely on: header,
 * sections with their columns, groups, letter ranges, streams, and last the overlap of written
 * bytes. The lookups then read through the table offsets without testing them again. NextEntry
 * drives both the stream check and ordinary walks, and hands each entry to DecodeSingle, which
 * joins column letters, root and suffix, or to DecodeCompound, which finds the letters stored in
 * the entry. One WalkState carries the position, the running word id and the root and suffix sums
 * from entry to entry.
 */
#include "dbm/QdbImage.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace zorvo::qdb;
using zorvo::ByteView;
using zorvo::Refusal;

namespace zorvo {

namespace {

// A refusal at an offset reckoned in 64 bits; every offset a check names lies inside the image.
Refusal At(const char* what, uint64_t offset) {
    return {what, uint32_t(std::min<uint64_t>(offset, UINT32_MAX))};
}

// Tables a section of each kind reads; the others may hold anything.
bool TableUsed(int table, int sectionCount, int section) {
    // CheckSection copies the offset of an unused table as well, but does not hold it against the
    // image size, so code must not read a table in a case that yields false here.
    switch (table) {
        case kTableRootBlocks:
        case kTableSuffixBlocks:
        case kTableRootText:
        case kTableSuffixText:
            return sectionCount == 1;
        case kTableGroupOffsets:
        case kTableGroupMembers:
            return sectionCount == 2 && section == 1;
        case kTableMarkBits:
            return section == 0;
        default:
            return true;
    }
}

}  // namespace

// Drops the former binding first, so a refused image leaves the object unbound rather than on the
// old data. An empty Refusal means success.
Refusal QdbImage::Bind(ByteView file) {
    Detach();
    if (file.Data() == nullptr) {
        return {"no image", 0};
    }
    if (file.Size() > UINT32_MAX) {
        return {"larger than 32-bit offsets reach", UINT32_MAX};
    }
    // The checks read through this member, so it is set before anything about the content is
    // known; the Detach at the end undoes it on a refusal.
    image = file;
    Refusal refusal = CheckHeader();
    for (int s = 0; !refusal && s < sectionCount; ++s) {
        refusal = CheckSection(s);
    }
    if (!refusal) {
        refusal = CheckGroups();
    }
    if (!refusal) {
        refusal = CheckFirstLetterRanges();
    }
    // The walk needs the column counts, stream sizes and block counts that CheckSection stored,
    // for every section, so it cannot be merged into the first loop.
    for (int s = 0; !refusal && s < sectionCount; ++s) {
        refusal = CheckStream(s);
    }
    // This comes last because it takes the table sizes from what the earlier checks measured.
    if (!refusal) {
        refusal = CheckWrittenBytesApart();
    }
    if (refusal) {
        Detach();
    }
    return refusal;
}

bool QdbImage::Attach(const uint8_t* data, uint32_t size, char* reason) {
    const Refusal refusal = Bind(ByteView(data, size));
    // The text is formatted on success as well as on refusal. A caller that passes a buffer must
    // give it kReasonSize bytes.
    if (reason != nullptr) {
        zorvo::FormatRefusal(refusal, reason, kReasonSize);
    }
    return !refusal;
}

Refusal QdbImage::CheckHeader() {
    // The version query reads section 1's word count even in a one-section database.
    const uint32_t minimum = SectionRecordOffset(1) + kWordCount + 4;
    // The minimum is 96 + 628 + 4 + 4 = 732 bytes, which covers the whole header and the first
    // section record, so their fields can be read without further tests.
    if (!image.Fits(0, minimum)) {
        return At("truncated inside the header", image.Size());
    }
    switch (image.U16(kFormatVersionOffset)) {
        case kFormatVersion:
            return CheckCurrentHeader();
        default:
            return {"unknown format version", kFormatVersionOffset};
    }
}

Refusal QdbImage::CheckCurrentHeader() {
    if (image.U16(kEndianOffset) != kEndian) {
        return {"the endian marker is not 1 (not a little-endian database)", kEndianOffset};
    }
    // Any non-zero byte counts as one extra section. Two sections need 96 + 2 * 628 = 1352 bytes,
    // more than CheckHeader has made sure of.
    sectionCount = image.U8(kExtraSectionsOffset) == 0 ? 1 : 2;
    if (!image.Fits(SectionRecordOffset(sectionCount - 1), kSectionRecordSize)) {
        return At("truncated inside the second section record", image.Size());
    }
    groupCount = image.U16(kGroupCountOffset);
    groupCodeLimit = image.U16(kGroupCodeLimitOffset);
    nameOffset = image.U16(kNameOffsetOffset);
    // The terminator has to be proved here, because CheckWrittenBytesApart later runs strlen over
    // the name.
    if (image.StringAt(nameOffset) == nullptr) {
        return {"the name does not end inside the image", kNameOffsetOffset};
    }
    firstLetterRanges = image.U32(kFirstLetterRangesOffset);
    return {};
}

// Loads one section's counts and table offsets into sections[s] and derives the sizes that the
// record does not state. The later steps use the stored copies, so they must be filled first.
Refusal QdbImage::CheckSection(int s) {
    const uint32_t record = SectionRecordOffset(s);
    Section& sec = sections[s];
    sec.rootCount = image.U16(record + kRootCount);
    sec.suffixCount = image.U16(record + kSuffixCount);
    sec.wordCount = image.U32(record + kWordCount);
    sec.pairWordWrapCount = image.U16(record + kPairWordWrapCount);
    sec.pairStreamWrapCount = image.U16(record + kPairStreamWrapCount);
    sec.rootDeltaLimit = image.U16(record + kRootDeltaLimit);
    sec.suffixDeltaLimit = image.U16(record + kSuffixDeltaLimit);
    for (int t = 0; t < kSectionTableCount; ++t) {
        // An offset equal to the image size passes, since an empty table may sit at the very end.
        // Whether the content fits is tested table by table further on.
        sec.tables[t] = image.U32(record + kSectionTables[t]);
        if (TableUsed(t, sectionCount, s) && sec.tables[t] > image.Size()) {
            return {"a table offset points past the end", record + kSectionTables[t]};
        }
    }
    if (sec.wordCount > kMaxWordId) {
        return {"more words than 24-bit word ids", record + kWordCount};
    }
    // The root index offset ends the flag table in every kind of database, also where no root
    // index is read.
    const uint32_t flags = sec.tables[kTableWordFlags];
    const uint32_t flagsEnd = sec.tables[kTableRootBlocks];
    // In a two-section database TableUsed leaves the root index out, so the loop above has not
    // tested this offset; the flag table's length still depends on it.
    if (flagsEnd > image.Size()) {
        return {"the word flag table's end (the root index) points past the end",
                record + kRootBlockIndex};
    }
    // The table has no stored count: its length is the distance to the root index, in entries of 4
    // bytes. A distance of 40 gives 10 flags, one of 42 is refused.
    if (flags > flagsEnd || (flagsEnd - flags) % 4 != 0) {
        return {"the word flag table does not end where the root index begins",
                record + kWordFlagTable};
    }
    sec.wordFlagCount = (flagsEnd - flags) / 4;
    // The shift removes the display flags, so just the word ids are compared. They must rise
    // strictly, which also rules out two entries for one word.
    for (uint32_t i = 1; i < sec.wordFlagCount; ++i) {
        if ((image.U32(flags + 4 * i) >> kWordFlagIdShift) <=
            (image.U32(flags + 4 * (i - 1)) >> kWordFlagIdShift)) {
            return At("the word flag table is not ascending", flags + 4ull * i);
        }
    }
    // The division plus one leaves room for bit numbers 0 to wordCount: 7 words take one byte, 8
    // words take two.
    if (s == 0 && !image.Fits(sec.tables[kTableMarkBits], sec.wordCount / 8 + 1)) {
        return {"the mark bits run past the end", record + kMarkBits};
    }
    if (sectionCount == 1) {
        // The count includes slot 0, which stands for no root. With a count of 0 the subtraction
        // in CheckRootBlocks would wrap to a huge number.
        if (sec.rootCount == 0) {
            return {"no root slot", record + kRootCount};
        }
        Refusal refusal = CheckRootBlocks(s);
        if (!refusal) {
            refusal = CheckSuffixBlocks(s);
        }
        if (refusal) {
            return refusal;
        }
    }
    return CheckColumns(s);
}

// Checks the column tables of a section and derives the column count and the stream size. A column
// stands for one pair of first and second letter, and letter c owns the columns from index entry c
// up to, but not including, entry c + 1.
Refusal QdbImage::CheckColumns(int s) {
    Section& sec = sections[s];
    const uint32_t record = SectionRecordOffset(s);
    const uint32_t index = record + kFirstLetterIndex;
    for (int c = 1; c < kFirstLetterIndexEntries; ++c) {
        if (image.U16(index + 2 * c) < image.U16(index + 2 * (c - 1))) {
            return {"the first-letter index falls", index + 2u * c};
        }
    }
    // Together with the rising order this gives each column exactly one first letter, which the
    // binary search in ColumnFirstLetter depends on.
    if (image.U16(index) != 0) {
        return {"the first-letter index does not start at column 0", index};
    }
    sec.columnCount = FirstLetterIndex(s, kFirstLetterIndexEntries - 1);
    const uint64_t columns = sec.columnCount;
    const struct {
        int table;
        uint64_t bytes;
    } spans[] = {
        {kTableSecondLetters, columns},
        {kTablePairWordLow, 2 * (columns + 1)},
        {kTablePairStreamLow, 2 * (columns + 1)},
        {kTablePairWordWrap, 2ull * sec.pairWordWrapCount},
        {kTablePairStreamWrap, 2ull * sec.pairStreamWrapCount},
    };
    // The loops below read these tables directly, so their extents are settled first. The two low
    // tables have one entry more than there are columns; in the stream table it marks where the
    // last column ends.
    for (const auto& span : spans) {
        if (!image.Fits(sec.tables[span.table], span.bytes)) {
            return {"a pair table runs past the end", record + kSectionTables[span.table]};
        }
    }
    const int wraps[2] = {kTablePairWordWrap, kTablePairStreamWrap};
    const uint16_t wrapCounts[2] = {sec.pairWordWrapCount, sec.pairStreamWrapCount};
    for (int w = 0; w < 2; ++w) {
        const uint32_t wrap = sec.tables[wraps[w]];
        // Equal neighbours are allowed, since one column may skip several blocks of 64K. With the
        // entries 0, 10, 10, the values from column 10 on lie two blocks up.
        for (uint32_t i = 0; i < wrapCounts[w]; ++i) {
            uint16_t v = image.U16(wrap + 2 * i);
            if ((i == 0 && v != 0) || (i > 0 && v < image.U16(wrap + 2 * (i - 1)))) {
                return At("a wrap table is not ascending from 0", wrap + 2ull * i);
            }
        }
    }
    const uint32_t second = sec.tables[kTableSecondLetters];
    for (int c = 0; c < 256; ++c) {
        // The order is tested within one first letter and starts again at the next. Strict order
        // means that no letter pair has two columns.
        for (uint32_t col = FirstLetterIndex(s, c) + 1u; col < FirstLetterIndex(s, c + 1); ++col) {
            if (image.U8(second + col) <= image.U8(second + col - 1)) {
                return At("the second letters are not ascending", uint64_t(second) + col);
            }
        }
    }
    uint32_t previous = 0;
    // The loop includes the entry after the last column, whose offset becomes the stream size.
    // Equal offsets are fine and mean an empty column; a falling one would give a column a
    // negative length.
    for (uint32_t col = 0; col <= columns; ++col) {
        uint32_t offset = GetPairStreamOffset(s, col);
        if (offset < previous || (col == 0 && offset != 0)) {
            return At("a column's stream offset is out of order",
                      sec.tables[kTablePairStreamLow] + 2ull * col);
        }
        previous = offset;
    }
    sec.streamSize = previous;
    if (!image.Fits(sec.tables[kTableWordStream], sec.streamSize)) {
        return {"the word stream runs past the end", record + kWordStream};
    }
    return {};
}

// Walks the root blocks in step with their texts. No block count is stored, so blocks are taken
// until rootCount - 1 roots are covered. The texts lie back to back, which is why the sizes alone
// locate each block.
Refusal QdbImage::CheckRootBlocks(int s) {
    Section& sec = sections[s];
    const uint32_t record = SectionRecordOffset(s);
    const uint32_t roots = sec.rootCount - 1u;  // slot 0 stands for no root
    uint32_t covered = 0;
    uint64_t text = sec.tables[kTableRootText];
    uint32_t b = 0;
    for (; covered < roots; ++b) {
        uint64_t at = uint64_t(sec.tables[kTableRootBlocks]) + kBlockRecordSize * uint64_t(b);
        if (!image.Fits(at, kBlockRecordSize)) {
            return {"the root index ends before the last root", record + kRootBlockIndex};
        }
        uint16_t blockSize = image.U16(at);
        // The lookups choose a block by this first index, so it has to agree with the roots
        // counted so far. A block of size 0 adds no root, and the next record must then repeat the
        // same index.
        if (image.U16(at + 2) != covered + 1) {
            return At("a root block starts at the wrong root", at + 2);
        }
        if (!image.Fits(text, blockSize)) {
            return At("a root block runs past the end", at);
        }
        // An entry is a length byte and that many letters. A block of 5 bytes holding 1, a, 2, b,
        // c moves pos from 0 to 2 to 5 and covers two roots. The extra 1 in the length limit is
        // the block letter, which belongs to every root of the block.
        for (uint32_t pos = 0; pos < blockSize;) {
            uint32_t length = image.U8(text + pos);
            if (pos + 1 + length > blockSize || length + 1 > uint32_t(kMaxWordLetters)) {
                return At("a root overruns its block", text + pos);
            }
            pos += 1 + length;
            ++covered;
        }
        text += blockSize;
    }
    // The outer loop stops between blocks, so the last block can carry covered past the wanted
    // number.
    if (covered != roots) {
        return {"the root blocks hold more roots than the record says", record + kRootCount};
    }
    sec.rootBlockCount = b;
    return {};
}

// Counts the suffix blocks up to the end record, then measures each block's texts. Suffix blocks
// differ from root blocks in that each names the start of its own text, so they need not follow
// one another.
Refusal QdbImage::CheckSuffixBlocks(int s) {
    Section& sec = sections[s];
    const uint32_t record = SectionRecordOffset(s);
    const uint64_t index = sec.tables[kTableSuffixBlocks];
    uint32_t blocks = 0;
    for (;; ++blocks) {
        uint64_t at = index + kBlockRecordSize * uint64_t(blocks);
        if (!image.Fits(at, kBlockRecordSize)) {
            return {"the suffix index has no end record", record + kSuffixBlockIndex};
        }
        // A record whose letter has a zero low byte ends the index. Its other fields are not used.
        if ((image.U16(at + 4) & 0xFF) == 0) {
            break;
        }
    }
    uint32_t covered = 0;
    for (uint32_t b = 0; b < blocks; ++b) {
        const uint64_t rec = index + kBlockRecordSize * uint64_t(b);
        uint32_t first = image.U16(rec + 2);
        // A block reaches up to the next block's first suffix, the last one up to the suffix
        // count. With first indexes 1 and 4 and a count of 6, the blocks cover suffixes 1 to 3 and
        // 4 to 5.
        uint32_t next = b + 1 < blocks ? image.U16(rec + kBlockRecordSize + 2) : sec.suffixCount;
        if (first != covered + 1) {
            return At("a suffix block starts at the wrong suffix", rec + 2);
        }
        if (next < first) {
            return b + 1 < blocks
                       ? At("a suffix block starts at the wrong suffix", rec + kBlockRecordSize + 2)
                       : Refusal{"the suffix count is below the last block's first",
                                 record + kSuffixCount};
        }
        uint64_t pos = sec.tables[kTableSuffixText] + uint64_t(image.U16(rec));
        for (uint32_t i = first; i < next; ++i) {
            if (!image.Fits(pos, 1)) {
                return At("a suffix block's texts lie past the end", rec);
            }
            if (!image.Fits(pos + 1, image.U8(pos)) || image.U8(pos) > kMaxWordLetters) {
                return At("a suffix runs past the end or is longer than 32 letters", pos);
            }
            pos += 1u + image.U8(pos);
        }
        covered = next - 1;
    }
    // Slot 0 has no text, so without any block just the counts 0 and 1 pass.
    if (sec.suffixCount > 0 && covered != sec.suffixCount - 1u) {
        return {"the suffix blocks hold fewer suffixes than the record says",
                record + kSuffixCount};
    }
    sec.suffixBlockCount = blocks;
    return {};
}

// Group g owns the members from slice g up to slice g + 1, counted in 16-bit items. The table
// therefore has groupCount + 1 slices, and the last one gives the number of members.
Refusal QdbImage::CheckGroups() {
    if (sectionCount < 2) {
        return {};
    }
    const uint32_t record = SectionRecordOffset(1);
    const Section& sec = sections[1];
    const uint32_t offsets = sec.tables[kTableGroupOffsets];
    if (!image.Fits(offsets, 2ull * (groupCount + 1u))) {
        return {"the group slice table runs past the end", record + kGroupOffsets};
    }
    for (uint32_t g = 1; g <= groupCount; ++g) {
        if (image.U16(offsets + 2 * g) < image.U16(offsets + 2 * (g - 1))) {
            return At("the group slices are out of order", offsets + 2ull * g);
        }
    }
    if (!image.Fits(sec.tables[kTableGroupMembers], 2ull * image.U16(offsets + 2 * groupCount))) {
        return {"the group members run past the end", record + kGroupMembers};
    }
    return {};
}

Refusal QdbImage::CheckFirstLetterRanges() {
    if (firstLetterRanges == 0) {
        return {};
    }
    if (!image.Fits(firstLetterRanges, 4ull * kFirstLetterRangeHeads)) {
        return {"the first-letter range table runs past the end", kFirstLetterRangesOffset};
    }
    uint32_t last = 0;
    uint64_t lastAt = 0;
    // The heads are indexes into this same array, so the highest one is the end of the spans. A
    // highest head of 300 needs 4 * 300 = 1200 bytes. Its position is kept so that a refusal can
    // point at it.
    for (int c = 0; c < kFirstLetterRangeHeads; ++c) {
        const uint64_t at = firstLetterRanges + 4ull * c;
        const uint32_t head = image.U32(at) & kRangeIndexMask;
        if (head > last) {
            last = head;
            lastAt = at;
        }
    }
    if (!image.Fits(firstLetterRanges, 4ull * last)) {
        return At("the first-letter ranges reach past the end", lastAt);
    }
    return {};
}

// Decodes every entry of a section in checking mode. The measured lengths let DecodeSingle judge a
// word's length without looking up and copying its texts.
Refusal QdbImage::CheckStream(int s) {
    QdbEntry entry;
    WalkState state;
    StartWalk(s, &state);
    std::vector<uint8_t> rootLengths, rootLast, suffixLengths, suffixLast;
    if (sectionCount == 1) {
        MeasureTexts(s, &rootLengths, &rootLast, &suffixLengths, &suffixLast);
        // The state keeps bare pointers into these vectors, so they must outlive the walk and must
        // not grow during it.
        state.rootLengths = rootLengths.data();
        state.rootLast = rootLast.data();
        state.suffixLengths = suffixLengths.data();
        state.suffixLast = suffixLast.data();
    }
    Refusal refusal;
    // The body is empty because NextEntry does the work. It returns false both at the end and on a
    // fault, and refusal tells the two apart.
    while (NextEntry(s, &state, &entry, &refusal)) {
    }
    if (refusal) {
        return refusal;
    }
    // The running id stands one past the last word, so a section of 3 words must leave it at 4.
    if (state.nextId != sections[s].wordCount + 1) {
        return {"the stream holds fewer words than the record says",
                SectionRecordOffset(s) + kWordCount};
    }
    return {};
}

// The engine changes the mark bits and the frequency classes of stream entries in place. Those
// bytes may belong to no other table: a change there would move what the checks above measured,
// and the walks that trust them would leave the image.
Refusal QdbImage::CheckWrittenBytesApart() const {
    struct Span {
        uint64_t start;
        uint64_t end;
        uint32_t field;  // the header field that locates it, for the refusal
    };
    std::vector<Span> fixed;
    std::vector<Span> written;
    auto add = [](std::vector<Span>& spans, uint64_t start, uint64_t size, uint32_t field) {
        // Empty spans are dropped, as the overlap test further down would report one that lies
        // inside another table although it holds no bytes.
        if (size > 0) {
            spans.push_back({start, start + size, field});
        }
    };
    add(fixed, 0, SectionRecordOffset(sectionCount - 1) + kSectionRecordSize, 0);
    add(fixed, nameOffset, std::strlen(GetName()) + 1, kNameOffsetOffset);
    if (firstLetterRanges != 0) {
        // The count starts at the 257 heads, which belong to the table even when no head points
        // beyond them.
        uint64_t last = kFirstLetterRangeHeads;
        for (int c = 0; c < kFirstLetterRangeHeads; ++c) {
            last =
                std::max<uint64_t>(last, image.U32(firstLetterRanges + 4ull * c) & kRangeIndexMask);
        }
        add(fixed, firstLetterRanges, 4 * last, kFirstLetterRangesOffset);
    }
    for (int s = 0; s < sectionCount; ++s) {
        const Section& sec = sections[s];
        const uint32_t record = SectionRecordOffset(s);
        const uint64_t columns = sec.columnCount;
        auto table = [&](std::vector<Span>& spans, int t, uint64_t size) {
            add(spans, sec.tables[t], size, record + kSectionTables[t]);
        };
        table(fixed, kTableWordFlags, 4ull * sec.wordFlagCount);
        table(fixed, kTableSecondLetters, columns);
        table(fixed, kTablePairWordLow, 2 * (columns + 1));
        table(fixed, kTablePairStreamLow, 2 * (columns + 1));
        table(fixed, kTablePairWordWrap, 2ull * sec.pairWordWrapCount);
        table(fixed, kTablePairStreamWrap, 2ull * sec.pairStreamWrapCount);
        // The whole stream counts as written, not just the bytes that hold a class.
        table(written, kTableWordStream, sec.streamSize);
        if (s == 0) {
            table(written, kTableMarkBits, sec.wordCount / 8 + 1);
        }
        if (sectionCount == 1) {
            const uint8_t* blocks = Table(s, kTableRootBlocks);
            uint64_t rootText = 0;
            // The sum of the block sizes is the length of the root texts, by the same reckoning as
            // in CheckRootBlocks.
            for (uint32_t b = 0; b < sec.rootBlockCount; ++b) {
                rootText += ReadU16(blocks + kBlockRecordSize * b);
            }
            table(fixed, kTableRootBlocks, uint64_t(kBlockRecordSize) * sec.rootBlockCount);
            table(fixed, kTableRootText, rootText);
            table(fixed, kTableSuffixBlocks,
                  uint64_t(kBlockRecordSize) * (sec.suffixBlockCount + 1));
            uint64_t suffixEnd = sec.tables[kTableSuffixText];
            // Suffix blocks may lie in any order, so the furthest end over all suffixes is
            // searched instead of taking the last block's.
            for (uint16_t i = 1; i < sec.suffixCount; ++i) {
                uint32_t entry = 0;
                if (FindSuffixEntry(s, i, &entry)) {
                    suffixEnd = std::max<uint64_t>(suffixEnd, entry + 1ull + image.U8(entry));
                }
            }
            table(fixed, kTableSuffixText, suffixEnd - sec.tables[kTableSuffixText]);
        } else if (s == 1) {
            const uint8_t* offsets = Table(s, kTableGroupOffsets);
            table(fixed, kTableGroupOffsets, 2ull * (groupCount + 1u));
            table(fixed, kTableGroupMembers, 2ull * ReadU16(offsets + 2 * groupCount));
        }
    }
    // Each written span is held against every other span, written or fixed, but not against
    // itself. Two fixed tables are not compared and may share bytes. Spans are half open, so
    // tables that merely touch, such as 0 to 10 and 10 to 20, do not overlap.
    for (size_t w = 0; w < written.size(); ++w) {
        for (const std::vector<Span>* spans : {&fixed, &written}) {
            for (size_t i = 0; i < spans->size(); ++i) {
                const Span& other = (*spans)[i];
                if ((spans != &written || i != w) && written[w].start < other.end &&
                    other.start < written[w].end) {
                    return {"the mark bits or a word stream share bytes with another table",
                            written[w].field};
                }
            }
        }
    }
    return {};
}

// Fills arrays indexed by root and by suffix with the length and last letter of each text. Slot 0
// stays 0 in all of them. It may run only after the block checks, which prove that the texts hold
// no more entries than the arrays do.
void QdbImage::MeasureTexts(int s, std::vector<uint8_t>* rootLengths,
                            std::vector<uint8_t>* rootLast, std::vector<uint8_t>* suffixLengths,
                            std::vector<uint8_t>* suffixLast) const {
    const Section& sec = sections[s];
    rootLengths->assign(sec.rootCount, 0);
    rootLast->assign(sec.rootCount, 0);
    const uint8_t* index = Table(s, kTableRootBlocks);
    uint32_t text = sec.tables[kTableRootText];
    uint32_t root = 1;
    // The roots are read in one pass in index order, which spares a search per root. A root's
    // length counts the block letter too: block letter c with the text at gives length 3 and last
    // letter t.
    for (uint32_t b = 0; b < sec.rootBlockCount; ++b) {
        const uint32_t end = text + ReadU16(index + kBlockRecordSize * b);
        const uint8_t letter = uint8_t(ReadU16(index + kBlockRecordSize * b + 4));
        for (; text < end; text += 1u + image.U8(text), ++root) {
            (*rootLengths)[root] = uint8_t(1 + image.U8(text));
            (*rootLast)[root] = image.U8(text) == 0 ? letter : image.U8(text + image.U8(text));
        }
    }
    suffixLengths->assign(sec.suffixCount, 0);
    suffixLast->assign(sec.suffixCount, 0);
    for (uint16_t i = 1; i < sec.suffixCount; ++i) {
        uint32_t entry = 0;
        FindSuffixEntry(s, i, &entry);
        (*suffixLengths)[i] = image.U8(entry);
        (*suffixLast)[i] =
            image.U8(entry) != 0 ? image.U8(entry + 1) : 0;  // stored last letter first
    }
}

uint16_t QdbImage::GetLengthClassBound(int section, int i) const {
    // An unbound image, a class outside 0 to 7 or a section that the database lacks yields 0.
    if (!IsBound() || i < 0 || i >= kLengthClassCount || section >= sectionCount) {
        return 0;
    }
    return image.U16(SectionRecordOffset(section) + kLengthClassBounds + 2 * i);
}

// Takes c up to 256. That last entry is the column total and closes the span of letter 255.
uint16_t QdbImage::FirstLetterIndex(int s, int c) const {
    return image.U16(SectionRecordOffset(s) + kFirstLetterIndex + 2 * c);
}

uint8_t QdbImage::ColumnFirstLetter(int s, uint32_t col) const {
    int lo = 0;
    int hi = 255;
    while (lo < hi) {  // the last letter whose first column is not above col
        // Rounding up is needed: with hi = lo + 1, rounding down would give mid = lo and the loop
        // would not advance. Letters without columns share their start with the next letter, so
        // with starts b = 3, c = 3, d = 5, column 3 goes to c, the last that fits.
        int mid = (lo + hi + 1) / 2;
        if (FirstLetterIndex(s, mid) <= col) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return uint8_t(lo);
}

uint8_t QdbImage::ColumnSecondLetter(int s, uint32_t col) const {
    return Table(s, kTableSecondLetters)[col];
}

// Tells how many times the 16-bit values have wrapped before a column: the number of entries not
// above col, less one. With the entries 0, 100, 250, column 120 gives 1. An empty table gives 0.
uint32_t QdbImage::FindWrapIndex(const uint8_t* wrap, uint16_t count, uint32_t col) {
    uint32_t lo = 0;
    uint32_t hi = count;
    while (lo < hi) {  // the first entry above col
        uint32_t mid = (lo + hi) / 2;
        if (ReadU16(wrap + 2 * mid) <= col) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo == 0 ? 0 : lo - 1;
}

// Joins the low 16 bits with the block number from the wrap table: a low value of 5 in block 1 is
// 5 + 65536 = 65541.
uint32_t QdbImage::GetPairWordIndex(int s, uint32_t col) const {
    const Section& sec = sections[s];
    return ReadU16(Table(s, kTablePairWordLow) + 2 * col) +
           kWrapBlock * FindWrapIndex(Table(s, kTablePairWordWrap), sec.pairWordWrapCount, col);
}

// Also takes col equal to the column count, which yields the end of the stream; NextEntry relies
// on that to bound the last column.
uint32_t QdbImage::GetPairStreamOffset(int s, uint32_t col) const {
    const Section& sec = sections[s];
    return ReadU16(Table(s, kTablePairStreamLow) + 2 * col) +
           kWrapBlock * FindWrapIndex(Table(s, kTablePairStreamWrap), sec.pairStreamWrapCount, col);
}

// Finds the offset of a root's length byte and the letter its block adds. Root 0 and indexes past
// the count give false and leave the outputs untouched. The cache is optional and speeds up walks,
// where roots rise within a column.
bool QdbImage::FindRootEntry(int s, uint16_t root, uint8_t* blockLetter, uint32_t* entry,
                             WalkState* cache) const {
    const Section& sec = sections[s];
    if (root == 0 || root >= sec.rootCount) {
        return false;
    }
    const uint8_t* index = Table(s, kTableRootBlocks);
    uint32_t b = 0;
    uint32_t first = 0;
    uint32_t text = 0;
    // The cached place helps only when the wanted root is at or after it and in the same block,
    // since entries vary in length and can be skipped only forwards. A cachedRoot of 0 marks an
    // empty cache.
    if (cache != nullptr && cache->cachedRoot != 0 && cache->cachedRoot <= root &&
        (cache->cachedBlock + 1 >= sec.rootBlockCount ||
         ReadU16(index + kBlockRecordSize * (cache->cachedBlock + 1) + 2) > root)) {
        b = cache->cachedBlock;
        first = cache->cachedRoot;
        text = cache->cachedEntry;
    } else {
        text = sec.tables[kTableRootText];
        // Root records hold sizes, not offsets, so the start of a block is the sum of the sizes
        // before it.
        for (;
             b + 1 < sec.rootBlockCount && ReadU16(index + kBlockRecordSize * (b + 1) + 2) <= root;
             ++b) {
            text += ReadU16(index + kBlockRecordSize * b);
        }
        first = ReadU16(index + kBlockRecordSize * b + 2);
    }
    // From a cached root 5 to root 7 this skips two entries, each a length byte and its letters.
    for (uint32_t r = first; r < root; ++r) {
        text += 1u + image.U8(text);
    }
    *blockLetter = uint8_t(ReadU16(index + kBlockRecordSize * b + 4));
    *entry = text;
    if (cache != nullptr) {
        cache->cachedRoot = root;
        cache->cachedBlock = b;
        cache->cachedEntry = text;
    }
    return true;
}

bool QdbImage::FindSuffixEntry(int s, uint16_t suffix, uint32_t* entry) const {
    const Section& sec = sections[s];
    if (suffix == 0 || suffix >= sec.suffixCount || sec.suffixBlockCount == 0) {
        return false;
    }
    const uint8_t* index = Table(s, kTableSuffixBlocks);
    uint32_t b = 0;
    // Finds the last block that starts at or before the suffix. Its record holds the offset of its
    // texts, so no sizes are added up as for roots.
    while (b + 1 < sec.suffixBlockCount &&
           ReadU16(index + kBlockRecordSize * (b + 1) + 2) <= suffix) {
        ++b;
    }
    uint32_t pos = sec.tables[kTableSuffixText] + ReadU16(index + kBlockRecordSize * b);
    for (uint32_t i = ReadU16(index + kBlockRecordSize * b + 2); i < suffix; ++i) {
        pos += 1u + image.U8(pos);
    }
    *entry = pos;
    return true;
}

bool QdbImage::AppendRootText(int s, uint16_t root, uint8_t* out, int* length, int limit) const {
    return AppendRoot(s, root, out, length, limit, nullptr);
}

bool QdbImage::AppendRoot(int s, uint16_t root, uint8_t* out, int* length, int limit,
                          WalkState* cache) const {
    uint8_t letter = 0;
    uint32_t entry = 0;
    if (!FindRootEntry(s, root, &letter, &entry, cache)) {
        // Root 0 means no root and succeeds with nothing appended; any other root that is not
        // found is a failure.
        return root == 0;
    }
    int n = image.U8(entry);
    // The limit is tested before the first write, so a failure leaves out and length as they were.
    if (*length + 1 + n > limit) {
        return false;
    }
    out[(*length)++] = letter;
    std::memcpy(out + *length, Data() + entry + 1, size_t(n));
    *length += n;
    return true;
}

bool QdbImage::AppendSuffixText(int s, uint16_t suffix, uint8_t* out, int* length,
                                int limit) const {
    uint32_t entry = 0;
    // Suffix 0 fails here, unlike root 0 in AppendRoot, so a caller has to skip it beforehand.
    if (!FindSuffixEntry(s, suffix, &entry)) {
        return false;
    }
    int n = image.U8(entry);
    if (*length + n > limit) {
        return false;
    }
    // A stored g, n, i is appended as i, n, g.
    for (int i = n; i > 0; --i) {  // stored last letter first
        out[(*length)++] = image.U8(entry + uint32_t(i));
    }
    return true;
}

// A state belongs to one section: its column and positions make sense only if NextEntry gets the
// same section on every call.
void QdbImage::StartWalk(int, WalkState* state) const {
    *state = WalkState();
}

// Yields the next entry, or false at the end of the section or on a fault. With a refusal passed
// in, faults are reported and the column starts are compared as well; without one, a fault simply
// ends the walk.
bool QdbImage::NextEntry(int s, WalkState* state, QdbEntry* entry, Refusal* refusal) const {
    const Section& sec = sections[s];
    // A loop rather than a single step, because empty columns have to be skipped. The first pass
    // opens column 0 without advancing.
    while (!state->started || state->pos >= state->end) {
        if (state->started) {
            ++state->column;
        }
        state->started = true;
        if (state->column >= sec.columnCount) {
            return false;
        }
        state->pos = GetPairStreamOffset(s, state->column);
        state->end = GetPairStreamOffset(s, state->column + 1);
        // Root and suffix sums start afresh in each column, and its first entry begins with a root
        // delta, so a column can be decoded without those before it.
        state->rootIdx = 0;
        state->accumulator = 0;
        state->newRoot = true;
        // The pair table's word index must match the words counted so far, or lookups by column
        // would give other ids than the walk. Empty columns are left out of the comparison.
        if (refusal != nullptr && state->pos < state->end &&
            GetPairWordIndex(s, state->column) != state->nextId) {
            *refusal = At("a column starts at the wrong word",
                          sec.tables[kTablePairWordLow] + 2ull * state->column);
            return false;
        }
    }
    *entry = QdbEntry();
    entry->id = state->nextId;
    entry->column = state->column;
    entry->offset = state->pos;
    bool ok = sectionCount == 1 ? DecodeSingle(s, state, entry, refusal)
                                : DecodeCompound(s, state, entry, refusal);
    if (!ok) {
        return false;
    }
    // The id advances only after a successful decode, so a failed entry uses none up.
    ++state->nextId;
    return true;
}

// Decodes an entry of a one-section stream: a root delta if a new root starts, then a header byte
// and a suffix code of one or two bytes. Both numbers are differences from the previous entry. It
// then either measures the word or assembles its letters.
bool QdbImage::DecodeSingle(int s, WalkState* state, QdbEntry* entry, Refusal* refusal) const {
    const Section& sec = sections[s];
    const ByteView stream = image.Slice(sec.tables[kTableWordStream], sec.streamSize);
    uint32_t pos = state->pos;
    const uint32_t end = state->end;
    auto corrupt = [&](const char* what) {
        if (refusal != nullptr) {
            *refusal = At(what, uint64_t(sec.tables[kTableWordStream]) + entry->offset);
        }
        return false;
    };
    if (state->newRoot) {
        if (pos >= end) {
            return corrupt("root delta past the column end");
        }
        uint32_t delta = stream.U8(pos++);
        // A byte below the limit stands for itself; from the limit on, a second byte extends it.
        // With a limit of 200, the bytes 210 and 3 give 210 + 3 * (256 - 200) = 378.
        if (delta >= sec.rootDeltaLimit) {
            if (pos >= end) {
                return corrupt("root delta past the column end");
            }
            delta += uint32_t(stream.U8(pos++)) * uint32_t(kRootDeltaBase - sec.rootDeltaLimit);
        }
        if (state->rootIdx + delta >= sec.rootCount) {
            return corrupt("root index past the root count");
        }
        state->rootIdx = uint16_t(state->rootIdx + delta);
        state->accumulator = 0;
        state->newRoot = false;
    }
    if (pos + 2 > end) {
        return corrupt("entry past the column end");
    }
    uint8_t header = stream.U8(pos++);
    // This is the image offset of the header byte, which holds the frequency class.
    entry->classOffset = sec.tables[kTableWordStream] + pos - 1;
    uint32_t code = stream.U8(pos++) + ((header & kSuffixHighBit) ? 256u : 0u);
    // The same scheme on nine bits: with a limit of 400, code 410 and a second byte of 2 give 410
    // + 2 * (512 - 400) = 634.
    if (code >= sec.suffixDeltaLimit) {
        if (pos >= end) {
            return corrupt("suffix code past the column end");
        }
        code += uint32_t(stream.U8(pos++)) * uint32_t(kSuffixCodeBase - sec.suffixDeltaLimit);
    }
    uint32_t suffix = state->accumulator + code;
    // The 256 indexes from suffixCount on are valid although they have no text; nothing is
    // appended for them below.
    if (suffix >= uint32_t(sec.suffixCount) + kLetterSuffixes) {
        return corrupt("suffix index past the suffix count");
    }
    state->accumulator = uint16_t(suffix);
    // After the last entry of a root, the next one begins with a root delta again.
    state->newRoot = (header & kLastOfRootBit) != 0;
    state->pos = pos;

    entry->rootIndex = state->rootIdx;
    entry->suffixIndex = uint16_t(suffix);
    entry->freqClass = uint8_t((header & kFrequencyClassBits) >> kFrequencyClassShift);
    entry->suffixClass = header & kClassMask;
    if (state->rootLengths != nullptr) {
        // Measured, not assembled: the letters must fit a word record.
        int length = 2 + state->rootLengths[state->rootIdx];
        uint8_t last = state->rootIdx != 0 ? state->rootLast[state->rootIdx]
                                           : ColumnSecondLetter(s, state->column);
        // A suffix with text supplies the word's last letter; otherwise that of the root, or the
        // column's second letter, remains.
        if (suffix < sec.suffixCount) {
            length += state->suffixLengths[suffix];
            last = state->suffixLengths[suffix] != 0 ? state->suffixLast[suffix] : last;
        }
        // A final code 14 will be dropped and does not count: 33 letters ending in it pass as 32.
        if (length - (last == kDroppedLetter ? 1 : 0) > kMaxWordLetters) {
            return corrupt("word longer than 32 letters");
        }
        return true;
    }
    int length = 0;
    const int limit = kMaxWordLetters + 1;  // room for a final code 14 that is dropped
    entry->letters[length++] = ColumnFirstLetter(s, state->column);
    entry->letters[length++] = ColumnSecondLetter(s, state->column);
    // Passing the state as cache lets the next entry go on from this root's place.
    if (!AppendRoot(s, state->rootIdx, entry->letters, &length, limit, state)) {
        return corrupt("word longer than 32 letters");
    }
    // Slot 0 stands for no suffix, as the binding measured it.
    if (suffix != 0 && suffix < sec.suffixCount) {
        int start = length;
        if (!AppendSuffixText(s, uint16_t(suffix), entry->letters, &length, limit)) {
            return corrupt("word longer than 32 letters");
        }
        // The code can be replaced only once the suffix is in reading order. The letters r, u, n
        // with the suffix 15, i, n, g become running. At least two column letters come before
        // start, so start - 1 is valid.
        if (length > start && entry->letters[start] == kDoubledLetter) {
            entry->letters[start] = entry->letters[start - 1];
        }
    }
    return FinishLetters(entry, length) || corrupt("word longer than 32 letters");
}

// Drops a final code 14, terminates the letters and stores their count. The callers pass 2 to 33
// letters, and 33 is accepted only when the last one is dropped, so the terminator lands at index
// 32 at most.
bool QdbImage::FinishLetters(QdbEntry* entry, int length) {
    if (entry->letters[length - 1] == kDroppedLetter) {
        --length;
    } else if (length > kMaxWordLetters) {
        return false;
    }
    entry->letters[length] = 0;
    entry->letterCount = uint8_t(length);
    return true;
}

// Decodes an entry of a two-section stream: three header bytes, a list of continuation codes, then
// the letters after the column's two. Entries do not build on one another, so the root and suffix
// sums of the state play no part.
bool QdbImage::DecodeCompound(int s, WalkState* state, QdbEntry* entry, Refusal* refusal) const {
    const Section& sec = sections[s];
    const ByteView stream = image.Slice(sec.tables[kTableWordStream], sec.streamSize);
    uint32_t pos = state->pos;
    auto corrupt = [&](const char* what) {
        if (refusal != nullptr) {
            *refusal = At(what, uint64_t(sec.tables[kTableWordStream]) + entry->offset);
        }
        return false;
    };
    if (pos + kCompoundEntryHeader > state->end) {
        return corrupt("entry past the column end");
    }
    uint8_t b0 = stream.U8(pos);
    uint8_t b1 = stream.U8(pos + 1);
    uint8_t b2 = stream.U8(pos + 2);
    // The list length has ten bits, the upper two taken from b1. With b0 = 16 and b1 = 0x45 the
    // list has 16 + 256 = 272 bytes and 5 letters follow.
    uint32_t listLength = b0 + 256u * (b1 >> kCompoundLengthHighShift);
    uint32_t letters = b1 & kCompoundLetterMask;
    pos += kCompoundEntryHeader;
    if (pos + listLength + letters > state->end) {
        return corrupt("entry past the column end");
    }
    // Allows 31 stored letters, 33 with the column's two, which leaves room for a final code 14.
    // This also bounds the copy into entry->letters below.
    if (letters + 2 > uint32_t(kMaxWordLetters) + 1) {
        return corrupt("word longer than 32 letters");
    }
    // The list is only validated here; the entry records its offset and length. The high five bits
    // of a code are a group number, and from the limit on a second byte extends it: with a limit
    // of 20, group 25 and a byte of 2 give 25 + 2 * (32 - 20) = 49.
    for (uint32_t i = 0; i < listLength; ++i) {
        uint32_t code = stream.U8(pos + i);
        uint32_t group = code >> kGroupCodeShift;
        if (group >= groupCodeLimit) {
            if (++i >= listLength) {
                return corrupt("continuation code past the list end");
            }
            group += uint32_t(stream.U8(pos + i)) * uint32_t(kGroupCodeBase - groupCodeLimit);
        }
        // A group below the count has both its slices in the table that CheckGroups bounded.
        if (group >= groupCount) {
            return corrupt("continuation group past the group count");
        }
    }
    // Here the class sits in the third header byte. Without its own class bit the entry reports
    // kNoClass, whatever bits 3 to 5 hold.
    entry->classOffset = sec.tables[kTableWordStream] + state->pos + 2;
    entry->freqClass = (b2 & kCompoundHasClassBit)
                           ? uint8_t((b2 & kFrequencyClassBits) >> kFrequencyClassShift)
                           : kNoClass;
    entry->suffixClass = b2 & kClassMask;
    entry->continuationLength = uint16_t(listLength);
    entry->continuationOffset = sec.tables[kTableWordStream] + pos;
    int length = 0;
    entry->letters[length++] = ColumnFirstLetter(s, state->column);
    entry->letters[length++] = ColumnSecondLetter(s, state->column);
    std::memcpy(entry->letters + length, stream.Data() + pos + listLength, letters);
    length += int(letters);
    state->pos = pos + listLength + letters;
    return FinishLetters(entry, length) || corrupt("word longer than 32 letters");
}

}  // namespace zorvo
