#include "dbm/QdbImage.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

using namespace qdb;

namespace {

bool Fail(char* reason, const char* format, ...) {
    if (reason != nullptr) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(reason, QdbImage::kReasonSize, format, args);
        va_end(args);
    }
    return false;
}

// Tables a section of each kind reads; the others may hold anything.
bool TableUsed(int table, int sectionCount, int section) {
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

bool QdbImage::Attach(const uint8_t* image, uint32_t imageSize, char* reason) {
    Detach();
    if (image == nullptr) {
        return Fail(reason, "no image");
    }
    data = image;
    size = imageSize;
    bool ok = CheckHeader(reason);
    for (int s = 0; ok && s < sectionCount; ++s) {
        ok = CheckSection(s, reason);
    }
    ok = ok && CheckGroups(reason) && CheckFirstLetterRanges(reason);
    for (int s = 0; ok && s < sectionCount; ++s) {
        ok = CheckStream(s, reason);
    }
    if (!ok) {
        Detach();
    }
    return ok;
}

bool QdbImage::CheckHeader(char* reason) {
    // The version query reads section 1's word count even in a one-section database.
    const uint32_t minimum = SectionRecordOffset(1) + kWordCount + 4;
    if (size < minimum) {
        return Fail(reason, "truncated: %u bytes, the header needs %u", size, minimum);
    }
    uint32_t version = ReadU32(data + kVersionWordOffset);
    if (version != kVersionWord) {
        return Fail(reason, "version word 0x%08X, expected 0x%08X", version, kVersionWord);
    }
    sectionCount = data[kExtraSectionsOffset] == 0 ? 1 : 2;
    if (!Fits(SectionRecordOffset(sectionCount - 1), kSectionRecordSize)) {
        return Fail(reason, "truncated: section record %d past the end", sectionCount - 1);
    }
    groupCount = ReadU16(data + kGroupCountOffset);
    groupCodeLimit = ReadU16(data + kGroupCodeLimitOffset);
    nameOffset = ReadU16(data + kNameOffsetOffset);
    if (nameOffset >= size || std::memchr(data + nameOffset, 0, size - nameOffset) == nullptr) {
        return Fail(reason, "name at %u does not end inside the image", nameOffset);
    }
    firstLetterRanges = ReadU32(data + kFirstLetterRangesOffset);
    return true;
}

bool QdbImage::CheckSection(int s, char* reason) {
    const uint8_t* record = data + SectionRecordOffset(s);
    Section& sec = sections[s];
    sec.rootCount = ReadU16(record + kRootCount);
    sec.suffixCount = ReadU16(record + kSuffixCount);
    sec.wordCount = ReadU32(record + kWordCount);
    sec.pairWordWrapCount = ReadU16(record + kPairWordWrapCount);
    sec.pairStreamWrapCount = ReadU16(record + kPairStreamWrapCount);
    sec.rootDeltaLimit = ReadU16(record + kRootDeltaLimit);
    sec.suffixDeltaLimit = ReadU16(record + kSuffixDeltaLimit);
    for (int t = 0; t < kSectionTableCount; ++t) {
        sec.tables[t] = ReadU32(record + kSectionTables[t]);
        if (TableUsed(t, sectionCount, s) && sec.tables[t] > size) {
            return Fail(reason, "section %d: table at record offset %u points past the end (%u)", s,
                        kSectionTables[t], sec.tables[t]);
        }
    }
    if (sec.wordCount > kMaxWordId) {
        return Fail(reason, "section %d: %u words, at most %u", s, sec.wordCount, kMaxWordId);
    }
    // The root index offset ends the flag table in every kind of database, also where no root
    // index is read.
    if (sec.tables[kTableWordFlags] > sec.tables[kTableRootBlocks] ||
        sec.tables[kTableRootBlocks] > size ||
        (sec.tables[kTableRootBlocks] - sec.tables[kTableWordFlags]) % 4 != 0) {
        return Fail(reason, "section %d: word flag table does not end where the root index begins",
                    s);
    }
    sec.wordFlagCount = (sec.tables[kTableRootBlocks] - sec.tables[kTableWordFlags]) / 4;
    const uint8_t* flags = Table(s, kTableWordFlags);
    for (uint32_t i = 1; i < sec.wordFlagCount; ++i) {
        if ((ReadU32(flags + 4 * i) >> kWordFlagIdShift) <=
            (ReadU32(flags + 4 * (i - 1)) >> kWordFlagIdShift)) {
            return Fail(reason, "section %d: word flag table not ascending at entry %u", s, i);
        }
    }
    if (s == 0 && !Fits(sec.tables[kTableMarkBits], sec.wordCount / 8 + 1)) {
        return Fail(reason, "section 0: mark bits for %u words run past the end", sec.wordCount);
    }
    if (sectionCount == 1) {
        if (sec.rootCount == 0) {
            return Fail(reason, "section %d: no root slot", s);
        }
        if (!CheckRootBlocks(s, reason) || !CheckSuffixBlocks(s, reason)) {
            return false;
        }
    }
    return CheckColumns(s, reason);
}

bool QdbImage::CheckColumns(int s, char* reason) {
    Section& sec = sections[s];
    const uint8_t* record = data + SectionRecordOffset(s);
    for (int c = 1; c < kFirstLetterIndexEntries; ++c) {
        if (ReadU16(record + kFirstLetterIndex + 2 * c) <
            ReadU16(record + kFirstLetterIndex + 2 * (c - 1))) {
            return Fail(reason, "section %d: first-letter index falls at letter %d", s, c);
        }
    }
    if (FirstLetterIndex(s, 0) != 0) {
        return Fail(reason, "section %d: first-letter index does not start at column 0", s);
    }
    sec.columnCount = FirstLetterIndex(s, kFirstLetterIndexEntries - 1);
    const uint32_t columns = sec.columnCount;
    if (!Fits(sec.tables[kTableSecondLetters], columns) ||
        !Fits(sec.tables[kTablePairWordLow], 2ull * (columns + 1)) ||
        !Fits(sec.tables[kTablePairStreamLow], 2ull * (columns + 1)) ||
        !Fits(sec.tables[kTablePairWordWrap], 2ull * sec.pairWordWrapCount) ||
        !Fits(sec.tables[kTablePairStreamWrap], 2ull * sec.pairStreamWrapCount)) {
        return Fail(reason, "section %d: pair tables for %u columns run past the end", s, columns);
    }
    const int wraps[2] = {kTablePairWordWrap, kTablePairStreamWrap};
    const uint16_t wrapCounts[2] = {sec.pairWordWrapCount, sec.pairStreamWrapCount};
    for (int w = 0; w < 2; ++w) {
        const uint8_t* wrap = Table(s, wraps[w]);
        for (uint32_t i = 0; i < wrapCounts[w]; ++i) {
            uint16_t v = ReadU16(wrap + 2 * i);
            if ((i == 0 && v != 0) || (i > 0 && v < ReadU16(wrap + 2 * (i - 1)))) {
                return Fail(reason, "section %d: wrap table not ascending from 0 at entry %u", s,
                            i);
            }
        }
    }
    const uint8_t* second = Table(s, kTableSecondLetters);
    for (int c = 0; c < 256; ++c) {
        for (uint32_t col = FirstLetterIndex(s, c) + 1u; col < FirstLetterIndex(s, c + 1); ++col) {
            if (second[col] <= second[col - 1]) {
                return Fail(reason, "section %d: second letters not ascending at column %u", s,
                            col);
            }
        }
    }
    uint32_t previous = 0;
    for (uint32_t col = 0; col <= columns; ++col) {
        uint32_t offset = GetPairStreamOffset(s, col);
        if (offset < previous || (col == 0 && offset != 0)) {
            return Fail(reason, "section %d: stream offset of column %u out of order", s, col);
        }
        previous = offset;
    }
    sec.streamSize = previous;
    if (!Fits(sec.tables[kTableWordStream], sec.streamSize)) {
        return Fail(reason, "section %d: word stream of %u bytes runs past the end", s,
                    sec.streamSize);
    }
    return true;
}

bool QdbImage::CheckRootBlocks(int s, char* reason) {
    Section& sec = sections[s];
    const uint32_t roots = sec.rootCount - 1u;  // slot 0 stands for no root
    uint32_t covered = 0;
    uint64_t text = sec.tables[kTableRootText];
    uint32_t b = 0;
    for (; covered < roots; ++b) {
        uint64_t at = uint64_t(sec.tables[kTableRootBlocks]) + kBlockRecordSize * uint64_t(b);
        if (!Fits(at, kBlockRecordSize)) {
            return Fail(reason, "section %d: root index ends after %u of %u roots", s, covered,
                        roots);
        }
        uint16_t blockSize = ReadU16(data + at);
        if (ReadU16(data + at + 2) != covered + 1) {
            return Fail(reason, "section %d: root block %u starts at root %u, expected %u", s, b,
                        ReadU16(data + at + 2), covered + 1);
        }
        if (!Fits(text, blockSize)) {
            return Fail(reason, "section %d: root block %u runs past the end", s, b);
        }
        for (uint32_t pos = 0; pos < blockSize;) {
            uint32_t length = data[text + pos];
            if (pos + 1 + length > blockSize || length + 1 > uint32_t(kMaxWordLetters)) {
                return Fail(reason, "section %d: root %u overruns its block", s, covered + 1);
            }
            pos += 1 + length;
            ++covered;
        }
        text += blockSize;
    }
    if (covered != roots) {
        return Fail(reason, "section %d: root blocks hold %u roots, the record says %u", s, covered,
                    roots);
    }
    sec.rootBlockCount = b;
    return true;
}

bool QdbImage::CheckSuffixBlocks(int s, char* reason) {
    Section& sec = sections[s];
    const uint32_t index = sec.tables[kTableSuffixBlocks];
    uint32_t blocks = 0;
    for (;; ++blocks) {
        uint64_t at = uint64_t(index) + kBlockRecordSize * uint64_t(blocks);
        if (!Fits(at, kBlockRecordSize)) {
            return Fail(reason, "section %d: suffix index has no end record", s);
        }
        if ((ReadU16(data + at + 4) & 0xFF) == 0) {
            break;
        }
    }
    uint32_t covered = 0;
    for (uint32_t b = 0; b < blocks; ++b) {
        const uint8_t* rec = data + index + kBlockRecordSize * b;
        uint32_t first = ReadU16(rec + 2);
        uint32_t next = b + 1 < blocks ? ReadU16(rec + kBlockRecordSize + 2) : sec.suffixCount;
        if (first != covered + 1 || next < first) {
            return Fail(reason, "section %d: suffix block %u starts at suffix %u, expected %u", s,
                        b, first, covered + 1);
        }
        uint64_t pos = uint64_t(sec.tables[kTableSuffixText]) + ReadU16(rec);
        for (uint32_t i = first; i < next; ++i) {
            if (!Fits(pos, 1) || !Fits(pos + 1, data[pos]) || data[pos] > kMaxWordLetters) {
                return Fail(reason, "section %d: suffix %u runs past the end", s, i);
            }
            pos += 1u + data[pos];
        }
        covered = next - 1;
    }
    if (sec.suffixCount > 0 && covered != sec.suffixCount - 1u) {
        return Fail(reason, "section %d: suffix blocks hold %u suffixes, the record says %u", s,
                    covered, sec.suffixCount > 0 ? sec.suffixCount - 1 : 0);
    }
    sec.suffixBlockCount = blocks;
    return true;
}

bool QdbImage::CheckGroups(char* reason) {
    if (sectionCount < 2) {
        return true;
    }
    const Section& sec = sections[1];
    if (!Fits(sec.tables[kTableGroupOffsets], 2ull * (groupCount + 1u))) {
        return Fail(reason, "group slice table for %u groups runs past the end", groupCount);
    }
    const uint8_t* offsets = Table(1, kTableGroupOffsets);
    for (uint32_t g = 1; g <= groupCount; ++g) {
        if (ReadU16(offsets + 2 * g) < ReadU16(offsets + 2 * (g - 1))) {
            return Fail(reason, "group slices out of order at group %u", g);
        }
    }
    if (!Fits(sec.tables[kTableGroupMembers], 2ull * ReadU16(offsets + 2 * groupCount))) {
        return Fail(reason, "group members run past the end");
    }
    return true;
}

bool QdbImage::CheckFirstLetterRanges(char* reason) {
    if (firstLetterRanges == 0) {
        return true;
    }
    if (!Fits(firstLetterRanges, 4ull * kFirstLetterRangeHeads)) {
        return Fail(reason, "first-letter range table runs past the end");
    }
    const uint8_t* ranges = data + firstLetterRanges;
    uint32_t last = 0;
    for (int c = 0; c < kFirstLetterRangeHeads; ++c) {
        last = std::max<uint32_t>(last, ReadU32(ranges + 4 * c) & kRangeIndexMask);
    }
    if (!Fits(firstLetterRanges, 4ull * last)) {
        return Fail(reason, "first-letter ranges reach entry %u past the end", last);
    }
    return true;
}

bool QdbImage::CheckStream(int s, char* reason) {
    QdbEntry entry;
    WalkState state;
    StartWalk(s, &state);
    std::vector<uint8_t> rootLengths, rootLast, suffixLengths, suffixLast;
    if (sectionCount == 1) {
        MeasureTexts(s, &rootLengths, &rootLast, &suffixLengths, &suffixLast);
        state.rootLengths = rootLengths.data();
        state.rootLast = rootLast.data();
        state.suffixLengths = suffixLengths.data();
        state.suffixLast = suffixLast.data();
    }
    char local[kReasonSize];
    reason = reason != nullptr ? reason : local;  // an empty reason tells the end apart
    reason[0] = 0;
    while (NextEntry(s, &state, &entry, reason)) {
    }
    if (reason[0] != 0) {
        return false;
    }
    if (state.nextId != sections[s].wordCount + 1) {
        return Fail(reason, "section %d: stream holds %u words, the record says %u", s,
                    state.nextId - 1, sections[s].wordCount);
    }
    return true;
}

void QdbImage::MeasureTexts(int s, std::vector<uint8_t>* rootLengths,
                            std::vector<uint8_t>* rootLast, std::vector<uint8_t>* suffixLengths,
                            std::vector<uint8_t>* suffixLast) const {
    const Section& sec = sections[s];
    rootLengths->assign(sec.rootCount, 0);
    rootLast->assign(sec.rootCount, 0);
    const uint8_t* index = Table(s, kTableRootBlocks);
    uint32_t text = sec.tables[kTableRootText];
    uint32_t root = 1;
    for (uint32_t b = 0; b < sec.rootBlockCount; ++b) {
        const uint32_t end = text + ReadU16(index + kBlockRecordSize * b);
        const uint8_t letter = uint8_t(ReadU16(index + kBlockRecordSize * b + 4));
        for (; text < end; text += 1u + data[text], ++root) {
            (*rootLengths)[root] = uint8_t(1 + data[text]);
            (*rootLast)[root] = data[text] == 0 ? letter : data[text + data[text]];
        }
    }
    suffixLengths->assign(sec.suffixCount, 0);
    suffixLast->assign(sec.suffixCount, 0);
    for (uint16_t i = 1; i < sec.suffixCount; ++i) {
        uint32_t entry = 0;
        FindSuffixEntry(s, i, &entry);
        (*suffixLengths)[i] = data[entry];
        (*suffixLast)[i] = data[entry] != 0 ? data[entry + 1] : 0;  // stored last letter first
    }
}

uint16_t QdbImage::GetLengthClassBound(int section, int i) const {
    if (data == nullptr || i < 0 || i >= kLengthClassCount || section >= sectionCount) {
        return 0;
    }
    return ReadU16(data + SectionRecordOffset(section) + kLengthClassBounds + 2 * i);
}

uint16_t QdbImage::FirstLetterIndex(int s, int c) const {
    return ReadU16(data + SectionRecordOffset(s) + kFirstLetterIndex + 2 * c);
}

uint8_t QdbImage::ColumnFirstLetter(int s, uint32_t col) const {
    int lo = 0;
    int hi = 255;
    while (lo < hi) {  // the last letter whose first column is not above col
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

uint32_t QdbImage::GetPairWordIndex(int s, uint32_t col) const {
    const Section& sec = sections[s];
    return ReadU16(Table(s, kTablePairWordLow) + 2 * col) +
           kWrapBlock * FindWrapIndex(Table(s, kTablePairWordWrap), sec.pairWordWrapCount, col);
}

uint32_t QdbImage::GetPairStreamOffset(int s, uint32_t col) const {
    const Section& sec = sections[s];
    return ReadU16(Table(s, kTablePairStreamLow) + 2 * col) +
           kWrapBlock * FindWrapIndex(Table(s, kTablePairStreamWrap), sec.pairStreamWrapCount, col);
}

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
    if (cache != nullptr && cache->cachedRoot != 0 && cache->cachedRoot <= root &&
        (cache->cachedBlock + 1 >= sec.rootBlockCount ||
         ReadU16(index + kBlockRecordSize * (cache->cachedBlock + 1) + 2) > root)) {
        b = cache->cachedBlock;
        first = cache->cachedRoot;
        text = cache->cachedEntry;
    } else {
        text = sec.tables[kTableRootText];
        for (;
             b + 1 < sec.rootBlockCount && ReadU16(index + kBlockRecordSize * (b + 1) + 2) <= root;
             ++b) {
            text += ReadU16(index + kBlockRecordSize * b);
        }
        first = ReadU16(index + kBlockRecordSize * b + 2);
    }
    for (uint32_t r = first; r < root; ++r) {
        text += 1u + data[text];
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
    while (b + 1 < sec.suffixBlockCount &&
           ReadU16(index + kBlockRecordSize * (b + 1) + 2) <= suffix) {
        ++b;
    }
    uint32_t pos = sec.tables[kTableSuffixText] + ReadU16(index + kBlockRecordSize * b);
    for (uint32_t i = ReadU16(index + kBlockRecordSize * b + 2); i < suffix; ++i) {
        pos += 1u + data[pos];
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
        return root == 0;
    }
    int n = data[entry];
    if (*length + 1 + n > limit) {
        return false;
    }
    out[(*length)++] = letter;
    std::memcpy(out + *length, data + entry + 1, size_t(n));
    *length += n;
    return true;
}

bool QdbImage::AppendSuffixText(int s, uint16_t suffix, uint8_t* out, int* length,
                                int limit) const {
    uint32_t entry = 0;
    if (!FindSuffixEntry(s, suffix, &entry)) {
        return false;
    }
    int n = data[entry];
    if (*length + n > limit) {
        return false;
    }
    for (int i = n; i > 0; --i) {  // stored last letter first
        out[(*length)++] = data[entry + uint32_t(i)];
    }
    return true;
}

void QdbImage::StartWalk(int, WalkState* state) const {
    *state = WalkState();
}

bool QdbImage::NextEntry(int s, WalkState* state, QdbEntry* entry, char* reason) const {
    const Section& sec = sections[s];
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
        state->rootIdx = 0;
        state->accumulator = 0;
        state->newRoot = true;
        if (reason != nullptr && state->pos < state->end &&
            GetPairWordIndex(s, state->column) != state->nextId) {
            return Fail(reason, "section %d: column %u starts at word %u, expected %u", s,
                        state->column, GetPairWordIndex(s, state->column), state->nextId);
        }
    }
    *entry = QdbEntry();
    entry->id = state->nextId;
    entry->column = state->column;
    entry->offset = state->pos;
    bool ok = sectionCount == 1 ? DecodeSingle(s, state, entry, reason)
                                : DecodeCompound(s, state, entry, reason);
    if (!ok) {
        return false;
    }
    ++state->nextId;
    return true;
}

bool QdbImage::DecodeSingle(int s, WalkState* state, QdbEntry* entry, char* reason) const {
    const Section& sec = sections[s];
    const uint8_t* stream = Table(s, kTableWordStream);
    uint32_t pos = state->pos;
    const uint32_t end = state->end;
    auto corrupt = [&](const char* what) {
        return Fail(reason, "section %d: word %u at stream offset %u: %s", s, entry->id,
                    entry->offset, what);
    };
    if (state->newRoot) {
        if (pos >= end) {
            return corrupt("root delta past the column end");
        }
        uint32_t delta = stream[pos++];
        if (delta >= sec.rootDeltaLimit) {
            if (pos >= end) {
                return corrupt("root delta past the column end");
            }
            delta += uint32_t(stream[pos++]) * uint32_t(kRootDeltaBase - sec.rootDeltaLimit);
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
    uint8_t header = stream[pos++];
    entry->classOffset = sec.tables[kTableWordStream] + pos - 1;
    uint32_t code = stream[pos++] + ((header & kSuffixHighBit) ? 256u : 0u);
    if (code >= sec.suffixDeltaLimit) {
        if (pos >= end) {
            return corrupt("suffix code past the column end");
        }
        code += uint32_t(stream[pos++]) * uint32_t(kSuffixCodeBase - sec.suffixDeltaLimit);
    }
    uint32_t suffix = state->accumulator + code;
    if (suffix >= uint32_t(sec.suffixCount) + kLetterSuffixes) {
        return corrupt("suffix index past the suffix count");
    }
    state->accumulator = uint16_t(suffix);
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
        if (suffix < sec.suffixCount) {
            length += state->suffixLengths[suffix];
            last = state->suffixLengths[suffix] != 0 ? state->suffixLast[suffix] : last;
        }
        if (length - (last == kDroppedLetter ? 1 : 0) > kMaxWordLetters) {
            return corrupt("word longer than 32 letters");
        }
        return true;
    }
    int length = 0;
    const int limit = kMaxWordLetters + 1;  // room for a final code 14 that is dropped
    entry->letters[length++] = ColumnFirstLetter(s, state->column);
    entry->letters[length++] = ColumnSecondLetter(s, state->column);
    if (!AppendRoot(s, state->rootIdx, entry->letters, &length, limit, state)) {
        return corrupt("word longer than 32 letters");
    }
    if (suffix < sec.suffixCount) {
        int start = length;
        if (!AppendSuffixText(s, uint16_t(suffix), entry->letters, &length, limit)) {
            return corrupt("word longer than 32 letters");
        }
        if (length > start && entry->letters[start] == kDoubledLetter) {
            entry->letters[start] = entry->letters[start - 1];
        }
    }
    return FinishLetters(entry, length) || corrupt("word longer than 32 letters");
}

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

bool QdbImage::DecodeCompound(int s, WalkState* state, QdbEntry* entry, char* reason) const {
    const Section& sec = sections[s];
    const uint8_t* stream = Table(s, kTableWordStream);
    uint32_t pos = state->pos;
    auto corrupt = [&](const char* what) {
        return Fail(reason, "section %d: word %u at stream offset %u: %s", s, entry->id,
                    entry->offset, what);
    };
    if (pos + kCompoundEntryHeader > state->end) {
        return corrupt("entry past the column end");
    }
    uint8_t b0 = stream[pos];
    uint8_t b1 = stream[pos + 1];
    uint8_t b2 = stream[pos + 2];
    uint32_t listLength = b0 + 256u * (b1 >> kCompoundLengthHighShift);
    uint32_t letters = b1 & kCompoundLetterMask;
    pos += kCompoundEntryHeader;
    if (pos + listLength + letters > state->end) {
        return corrupt("entry past the column end");
    }
    if (letters + 2 > uint32_t(kMaxWordLetters) + 1) {
        return corrupt("word longer than 32 letters");
    }
    for (uint32_t i = 0; i < listLength; ++i) {
        uint32_t code = stream[pos + i];
        uint32_t group = code >> kGroupCodeShift;
        if (group >= groupCodeLimit) {
            if (++i >= listLength) {
                return corrupt("continuation code past the list end");
            }
            group += uint32_t(stream[pos + i]) * uint32_t(kGroupCodeBase - groupCodeLimit);
        }
        if (group >= groupCount) {
            return corrupt("continuation group past the group count");
        }
    }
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
    std::memcpy(entry->letters + length, stream + pos + listLength, letters);
    length += int(letters);
    state->pos = pos + listLength + letters;
    return FinishLetters(entry, length) || corrupt("word longer than 32 letters");
}
