/*
 * Turns word lists into a language database fixture and a user database image. Build splits each
 * word into a letter pair, a root and a suffix, sorts the splits and writes delta-coded columns.
 * It hands out ids in that same order, so the stream, the flag list and words agree.
 * BuildUserDatabase is independent of it: it fills a zeroed image with scrambled texts and sorted
 * chains, then adds the checksum.
 */
#include "support/WordListDatabase.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>
#include <tuple>

#include "dbm/LanguageFormat.h"
#include "dbm/UserDbFormat.h"
#include "runtime/FileManager.h"

namespace {

// A word with its parts. rootIndex counts from 1 and is 0 for a word without a root; suffix holds
// a listed suffix's number or, above those, a code made from the last letter.
struct Split {
    ListWord word;
    uint8_t first = 0;
    uint8_t second = 0;
    std::string root;
    uint32_t rootIndex = 0;
    uint32_t suffix = 0;
};

// Whether the word ends in the suffix (reading order), leaving at least the pair.
bool EndsWith(const std::string& word, const std::string& suffix) {
    // The two extra letters also ensure that word[at - 1] exists below.
    if (suffix.size() + 2 > word.size()) {
        return false;
    }
    const size_t at = word.size() - suffix.size();
    for (size_t j = 0; j < suffix.size(); ++j) {
        // With a suffix of the doubling code and "ed", "hopped" matches, because the second p
        // equals the letter before it; the root is then the single "p".
        const char want =
            suffix[j] == char(zorvo::qdb::kDoubledLetter) && j == 0 ? word[at - 1] : suffix[j];
        if (word[at + j] != want) {
            return false;
        }
    }
    return true;
}

std::string Reversed(std::string text) {
    std::reverse(text.begin(), text.end());
    return text;
}

}  // namespace

WordListDatabase WordListDatabase::Build(std::vector<ListWord> list,
                                         std::vector<std::string> suffixes) {
    // One suffix block per stored first letter: sorted by the stored (reversed) text.
    std::sort(suffixes.begin(), suffixes.end(),
              [](const std::string& a, const std::string& b) { return Reversed(a) < Reversed(b); });
    // One more than the list size, so last-letter codes lie above the listed numbers: with 3
    // suffixes, a word ending in 'a' (97) gets 4 + 97 = 101.
    const uint32_t suffixCount = uint32_t(suffixes.size()) + 1;
    std::vector<Split> splits;
    for (const ListWord& w : list) {
        Split s;
        s.word = w;
        // Needs at least two stored letters, which is why a one-letter word carries a space.
        s.first = uint8_t(w.letters[0]);
        s.second = uint8_t(w.letters[1]);
        size_t best = 0;
        size_t bestLength = 0;
        for (size_t i = 0; i < suffixes.size(); ++i) {
            // The strict comparison skips empty suffixes and keeps the earlier one of equal
            // length.
            if (suffixes[i].size() > bestLength && EndsWith(w.letters, suffixes[i])) {
                best = i + 1;
                bestLength = suffixes[i].size();
            }
        }
        s.root = w.letters.substr(2, w.letters.size() - 2 - bestLength);
        s.suffix = best != 0 ? uint32_t(best) : suffixCount + uint8_t(w.letters.back());
        splits.push_back(s);
    }
    std::vector<std::string> roots;
    for (const Split& s : splits) {
        if (!s.root.empty()) {
            roots.push_back(s.root);
        }
    }
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    for (Split& s : splits) {
        s.rootIndex =
            s.root.empty()
                ? 0
                : uint32_t(std::lower_bound(roots.begin(), roots.end(), s.root) - roots.begin()) +
                      1;
    }
    // The order keeps words of one column and root together and makes root and suffix deltas
    // non-negative. Duplicate words stay separate entries, the later one with a suffix delta of 0.
    std::sort(splits.begin(), splits.end(), [](const Split& a, const Split& b) {
        return std::tie(a.first, a.second, a.rootIndex, a.suffix) <
               std::tie(b.first, b.second, b.rootIndex, b.suffix);
    });

    WordListDatabase db;
    QdbFixture::Section& sec = db.fixture.sections[0];
    sec.roots = roots;
    sec.suffixes = suffixes;
    uint32_t id = 1;
    for (size_t i = 0; i < splits.size();) {
        QdbFixture::Column column;
        column.first = splits[i].first;
        column.second = splits[i].second;
        column.firstId = id;
        uint32_t previousRoot = 0;
        while (i < splits.size() && splits[i].first == column.first &&
               splits[i].second == column.second) {
            const uint32_t root = splits[i].rootIndex;
            // Roots are stored as one-byte differences within a column: roots 3 and 7 are written
            // as 3 and 4.
            if (root - previousRoot >= 256) {
                throw std::runtime_error("root delta needs two bytes");
            }
            column.stream.push_back(uint8_t(root - previousRoot));
            previousRoot = root;
            // Suffix deltas start again from 0 at each root.
            uint32_t accumulator = 0;
            for (; i < splits.size() && splits[i].first == column.first &&
                   splits[i].second == column.second && splits[i].rootIndex == root;
                 ++i) {
                const Split& s = splits[i];
                const uint32_t code = s.suffix - accumulator;
                accumulator = s.suffix;
                const bool last = i + 1 == splits.size() || splits[i + 1].first != s.first ||
                                  splits[i + 1].second != s.second ||
                                  splits[i + 1].rootIndex != root;
                // Bit 7 marks the root's last entry, bit 6 carries the ninth bit of the code, bits
                // 3 to 5 the frequency class and bits 0 to 2 the suffix class. Both classes must
                // stay below 8 and the code below 512. A last entry with code 300 and classes 2
                // and 1 gives 0xD1, then 44.
                column.stream.push_back(uint8_t((last ? 0x80 : 0) | (code >= 256 ? 0x40 : 0) |
                                                (s.word.freqClass << 3) | s.word.suffixClass));
                column.stream.push_back(uint8_t(code));
                if (s.word.flags != 0) {
                    // Ids only rise here, so the list comes out ascending as the fixture requires.
                    sec.wordFlags.push_back((id << 8) | s.word.flags);
                }
                db.words.push_back(s.word);
                ++id;
            }
        }
        sec.columns.push_back(column);
    }
    sec.wordCount = id - 1;
    return db;
}

// For duplicate words this returns the lowest id.
uint32_t WordListDatabase::IdOf(const std::string& letters) const {
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i].letters == letters) {
            return uint32_t(i + 1);
        }
    }
    return 0;
}

std::string BuildUserDatabase(const std::vector<UserWordSpec>& words) {
    using namespace zorvo::udb;
    std::vector<uint8_t> bytes(kImageSize, 0);
    UdbImage& udb = *reinterpret_cast<UdbImage*>(bytes.data());
    udb.endian = kEndian;
    udb.formatVersion = UDB_FORMAT_VERSION;
    udb.idxLimit = uint16_t(words.size() + 1);
    udb.reservedMark = kReservedMarkCreated;
    udb.serialCounter = 1;
    // Texts are packed from the end of the word area downwards, so a first text of 5 bytes starts
    // at kWordAreaSize - 5. They must be non-empty, at most 255 bytes long and fit the area
    // together.
    uint32_t top = kWordAreaSize;
    std::map<uint8_t, std::vector<unsigned>> chains;
    for (size_t i = 0; i < words.size(); ++i) {
        const UserWordSpec& w = words[i];
        const unsigned index = unsigned(i + 1);
        top -= uint32_t(w.text.size());
        UdbWordEntry& e = *EntryAt(&udb, index);
        e.textOffset = uint16_t(top);
        e.charCount = uint8_t(w.text.size());
        e.flags = w.flags;
        e.suffixClass = w.suffixClass;
        e.charset = w.charset;
        for (size_t j = 0; j < w.text.size(); ++j) {
            udb.wordArea[top + j] = ScrambleByte(uint8_t(w.text[j]));
        }
        // Chained by the plain first byte, not the scrambled one.
        chains[uint8_t(w.text[0])].push_back(index);
    }
    udb.stringTop = uint16_t(top);
    for (auto& [first, entries] : chains) {
        std::sort(entries.begin(), entries.end(), [&words](unsigned a, unsigned b) {
            return words[a - 1].text < words[b - 1].text;
        });
        // link points first at the head and then at each entry's nextIdx; the last nextIdx keeps
        // the 0 of the zeroed image.
        uint16_t* link = &udb.hashHeads[first];
        for (unsigned index : entries) {
            *link = uint16_t(index);
            link = &EntryAt(&udb, index)->nextIdx;
        }
    }
    uint8_t lanes[kChecksumLanes];
    // Has to come last, since any later change to the image would not be covered by the lanes.
    ComputeLaneChecksum(bytes.data(), uint32_t(bytes.size()), lanes);
    std::memcpy(bytes.data(), lanes, kChecksumLanes);
    return std::string(bytes.begin(), bytes.end());
}
