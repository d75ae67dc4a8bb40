/*
 * Builds byte images of old user databases in memory, with a table row per version saying where
 * the fields lie. The builder starts from zeroed bytes, writes the fixed fields, then packs the
 * word texts downwards from the end while the entries grow upwards from the entry table. Only
 * after all entries are written does it link them into chains by first byte.
 */
#include "support/OldUserDatabase.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>

namespace {

constexpr size_t kRecords = 332;
constexpr size_t kRecordCount = 1024;
constexpr size_t kEntrySize = 12;
constexpr uint8_t kScramble = 0xA7;

// In each row the samples, squares and six speed bytes lie back to back (24, 124 and 324 in 0x3C),
// and the hash heads start 784 bytes before the entry table.
const OldUdbOffsets kOffsets[] = {
    {0x39, 24, 26, 126, 326, 34, 35148, 35150, 35252, 35258, 35296, 35264, 35280, 35298, 36082,
     true},
    {0x3C, 330, 24, 124, 324, 52, 53682, 53676, 53684, 53692, 53699, 53700, 53716, 53732, 54516,
     false},
    {0x3E, 330, 24, 124, 324, 84, 86450, 86444, 86452, 86460, 86467, 86468, 86484, 86500, 87284,
     false},
    {0x3F, 330, 24, 124, 324, 84, 86456, 86450, 86458, 86464, 86471, 86472, 86488, 86504, 87288,
     false},
};

void Put16(std::string& bytes, size_t at, uint16_t value) {
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
}

void Put32(std::string& bytes, size_t at, uint32_t value) {
    Put16(bytes, at, uint16_t(value));
    Put16(bytes, at + 2, uint16_t(value >> 16));
}

void PutText(std::string& bytes, size_t at, const std::string& text) {
    std::copy(text.begin(), text.end(), bytes.begin() + long(at));
}

}  // namespace

const OldUdbOffsets& OldUdbOffsetsOf(uint16_t version) {
    for (const OldUdbOffsets& o : kOffsets) {
        if (o.version == version) {
            return o;
        }
    }
    throw std::invalid_argument("not an old user database version");
}

std::vector<uint16_t> OldUdbVersions() {
    return {0x39, 0x3C, 0x3E, 0x3F};
}

size_t OldEntryOffset(uint16_t version, unsigned i) {
    return OldUdbOffsetsOf(version).entryTable + kEntrySize * i;
}

std::string BuildOldUserDatabase(const OldUdbContent& c) {
    const OldUdbOffsets& o = OldUdbOffsetsOf(c.version);
    // File-relative text offsets are 16-bit: such a file's texts lie in its first 64 KiB.
    const size_t size = o.entryTable + c.wordAreaSize;
    // For 0x39 the default size, 36082 + 65532, is cut to 65536, which leaves 29454 bytes for
    // entries and texts together.
    std::string bytes(o.textFromFile ? std::min<size_t>(size, 65536) : size, '\0');
    Put16(bytes, 4, 1);
    Put16(bytes, 6, c.version);
    // Entry numbers start at 1 and entry 0 stays zero, so three words store 4 here.
    Put16(bytes, 8, uint16_t(c.words.size() + 1));
    Put16(bytes, 14, c.serialCounter);
    Put32(bytes, 16, kOldSpeedSquareSum);
    Put16(bytes, 20, kOldSpeedSum);
    Put16(bytes, 22, kOldSpeedMean);
    Put16(bytes, o.speedVariance, kOldSpeedVariance);
    for (int i = 0; i < 100; ++i) {
        bytes[o.speedSamples + size_t(i)] = char(OldSpeedSample(i));
        Put16(bytes, o.speedSquares + 2 * size_t(i), OldSpeedSquare(i));
    }
    for (size_t i = 0; i < 6; ++i) {
        bytes[o.speedBytes + i] = char(kOldSpeedBytes[i]);
    }
    std::fill(bytes.begin() + long(kRecords),
              bytes.begin() + long(kRecords + kRecordCount * o.recordSize), '\xEE');
    Put16(bytes, o.ringHead, 0x0150);
    PutText(bytes, o.previousLanguage, c.previousLanguage);
    PutText(bytes, o.currentLanguage, c.currentLanguage);
    PutText(bytes, o.helpLanguage, c.helpLanguage);
    bytes[o.carriedByte] = char(c.carriedByte);
    for (size_t w = 0; w < 8; ++w) {
        Put16(bytes, o.cshDone + 2 * w, c.cshDone[w]);
        Put16(bytes, o.cshPending + 2 * w, c.cshPending[w]);
    }
    // What lies between the hash heads and the entries is no table the conversion takes over.
    std::fill(bytes.begin() + long(o.hashHeads + 512), bytes.begin() + long(o.entryTable), '\x33');

    size_t top = bytes.size();
    std::map<uint8_t, std::vector<unsigned>> chains;
    for (size_t i = 0; i < c.words.size(); ++i) {
        const OldUdbWord& w = c.words[i];
        const unsigned index = unsigned(i + 1);
        const size_t entry = OldEntryOffset(c.version, index);
        top -= w.text.size();
        // With the default area a first word of three letters gets 65533 in a 0x39 file, counted
        // from the file start, and 65529 in the others, counted from the entry table.
        Put16(bytes, entry + 2, uint16_t(o.textFromFile ? top : top - o.entryTable));
        bytes[entry + 4] = char(w.text.size());
        bytes[entry + 5] = char(w.useCount);
        Put16(bytes, entry + 6, w.serial);
        bytes[entry + 8] = char(w.flags);
        bytes[entry + 9] = char(w.suffixClass);
        bytes[entry + 10] = char(w.charset);
        for (size_t j = 0; j < w.text.size(); ++j) {
            bytes[top + j] = char(uint8_t(w.text[j]) ^ kScramble);
        }
        // Words with charset 255 or no text still get an entry, but no chain leads to it and its
        // link stays 0.
        if (w.charset != 255 && !w.text.empty()) {
            chains[uint8_t(w.text[0])].push_back(index);
        }
    }
    for (auto& [first, entries] : chains) {
        std::sort(entries.begin(), entries.end(), [&c](unsigned a, unsigned b) {
            return c.words[a - 1].text < c.words[b - 1].text;
        });
        // The link is the place to write the next index: first the two-byte head for this first
        // byte, then the first two bytes of the entry just linked. Words "b", "ab", "aa" are
        // entries 1, 2, 3; the head for 'a' gets 3, entry 3 gets 2, and entry 2 keeps the 0 that
        // ends the chain.
        size_t link = o.hashHeads + 2 * size_t(first);
        for (unsigned index : entries) {
            Put16(bytes, link, uint16_t(index));
            link = OldEntryOffset(c.version, index);
        }
    }
    return bytes;
}
