#pragma once

#include <cstdint>

// The key pairs of the tap search: which words the dictionary walk fetches for the first two
// typed keys, ranked by how far each pair lies from what was typed. The search object holds
// them (ZVCSearchDB::tapKeyPairs), one record per pair, rebuilt while the word is short.
namespace zorvo::search {

// The kinds of a key pair: made from the typed keys, or an alternative pair of the language's
// tables: two letters typed as two other keys, two letters typed as one key, one letter typed
// as two keys.
constexpr int32_t kPlainPair = 0;
constexpr int32_t kSwappedLettersPair = 6;
constexpr int32_t kJoinedLettersPair = 5;
constexpr int32_t kSplitLetterPair = 4;

struct TapKeyPair {
    uint8_t firstKey = 255;
    uint8_t secondKey = 255;  // 255: any (a record of the first key only)
    int32_t kind = kPlainPair;
    uint8_t newRecord = 0;  // made for an alternative, not a plain record taken over
    uint8_t pastLimit = 0;  // the alternative lies at or beyond its table's effort limit
    // The letters handed to the dictionary walk: the typed ones (lower case) of a plain
    // record, the keys' characters in the typed case for an alternative; 0 without a second.
    uint8_t firstLetter = 0;
    uint8_t secondLetter = 0;
    // An alternative: the keys of the plain record it came from.
    uint8_t baseFirstKey = 255;
    uint8_t baseSecondKey = 255;
    uint8_t cost = 0;  // lower is fetched first

    bool IsAlternative() const { return kind >= kSplitLetterPair && kind <= kSwappedLettersPair; }
};

}  // namespace zorvo::search
