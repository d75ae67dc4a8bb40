// Search variables and key bit tables of the dictionary manager: the state the word search
// configures before it pulls words from the enumerations.

#include "dbm/Dbm.h"

#include <algorithm>
#include <cstring>

#include "runtime/EngineServices.h"

namespace {

// Holds the state a word search reads: a block of variables per section in svs, one bit set of
// visited user words shared between sections, and the key tables. Setters that take a section
// number go through SearchSection, so a bad number is reported and the write dropped. The key
// tables are emptied with ClearKeyBitTables, filled by AddKeyBit and AddKeyToKeySet, and then
// queried by KeyBitsAllow and IsKeyInKeySet, with the same split of keys into two 32-bit halves on
// both sides.
constexpr int kHalfBits = 32;
constexpr int kSharedHighBit = 31;  // keys 63 and above share the last bit of half 1

int HalfOf(int key) {
    return key < kHalfBits ? 0 : 1;
}
// The min keeps the shift below 32, where it would be undefined: key 40 gives bit 8, and key 70
// gives bit 31 instead of 38. Callers must turn negative keys away first.
uint32_t BitOf(int key) {
    return key < kHalfBits ? 1u << key : 1u << std::min(key - kHalfBits, kSharedHighBit);
}

}  // namespace

void ZVDbm::SetTrackVisitedWords(uint8_t value) {
    for (SearchVariables& v : svs) {
        v.trackVisited = value;
    }
}

ZVDbm::SearchVariables* ZVDbm::SearchSection(int s) {
    if (s < 0 || s >= kSections) {
        ReportAssertion(__FILE__, __LINE__, "s >= 0 && s < kSections");
        return nullptr;
    }
    return &svs[s];
}

void ZVDbm::SetSvsTrackVisited(uint8_t value, int s) {
    if (SearchVariables* v = SearchSection(s)) {
        v->trackVisited = value;
    }
}

void ZVDbm::SetSvsLimit(int16_t value, int s) {
    if (SearchVariables* v = SearchSection(s)) {
        v->pathLimit = value;
    }
}

void ZVDbm::SetSvsRange(uint16_t min, uint16_t max, int s) {
    if (SearchVariables* v = SearchSection(s)) {
        v->distanceMin = min;
        v->distanceMax = max;
    }
}

void ZVDbm::SetSvsFlags(uint8_t flag, uint8_t max, int s) {
    if (SearchVariables* v = SearchSection(s)) {
        v->headFlag = flag;
        v->compoundHeadMax = max;
    }
}

void ZVDbm::SetSvsSuffixBit(int suffixClass, int s) {
    SearchVariables* v = SearchSection(s);
    if (v == nullptr) {
        return;
    }
    if (suffixClass >= 0 && suffixClass < kSuffixClasses) {
        v->suffixClassBits.Set(uint32_t(suffixClass));
    }
    // Raised also from an unset value of 8 or more.
    if (v->maxSuffixClass >= kSuffixClasses || suffixClass > v->maxSuffixClass) {
        v->maxSuffixClass = uint8_t(suffixClass);
    }
}

void ZVDbm::SetSvsBit(uint32_t n, int s, bool shared) {
    if (shared) {
        sharedUserWords.Set(n);
    } else if (SearchVariables* v = SearchSection(s)) {
        v->visitedWords.Set(n);
    }
}

void ZVDbm::ClearSvsBit(uint32_t n, int s, bool shared) {
    if (shared) {
        sharedUserWords.Clear(n);
    } else if (SearchVariables* v = SearchSection(s)) {
        v->visitedWords.Clear(n);
    }
}

void ZVDbm::SetWordMode(int mode, uint8_t exact) {
    wordMode = uint8_t(std::min(std::max(mode, 0), kMaxWordMode));
    keyPairExact = exact;
}

void ZVDbm::AddKeyBit(int key, int other, int band) {
    if (key < 0 || key > kMaxTableKey || band < 0 || band > kTopBand || other < 0) {
        return;
    }
    // Setting the pair in every later band too keeps the bands nested, so KeyBitsAllow can test a
    // single band instead of collecting the lower ones.
    for (int b = band; b < kKeyBands; ++b) {
        keyBits[b][HalfOf(other)][key] |= BitOf(other);
    }
}

bool ZVDbm::KeyBitsAllow(int key, int other, int wordClass) const {
    if (acceptAllKeys) {
        return true;
    }
    if (key < 0 || key > kMaxTableKey || other < 0) {
        return false;
    }
    const int base = wordMode;
    int band = 0;
    // The band is the distance of the class above the mode, capped at kTopBand: mode 1 and class 3
    // give band 2 if the cap allows it, while a class at or below the mode stays in band 0.
    if (base < wordClass) {
        band = std::min(wordClass - base, kTopBand);
    } else if (wordClass > kMaxWordMode) {
        band = std::min(wordClass - kMaxWordMode, kTopBand);
    }
    const uint32_t bit = BitOf(other);
    const uint32_t allowed = keyBits[band][HalfOf(other)][key];
    if (keyPairExact) {
        return (allowed & bit) != 0;
    }
    // Only a pair that a band above the word's own allows.
    return band < kTopBand && (allowed & bit) == 0 &&
           (keyBits[kTopBand][HalfOf(other)][key] & bit) != 0;
}

// With acceptAllKeys cleared as well, KeyBitsAllow refuses every pair until AddKeyBit fills the
// tables again.
void ZVDbm::ClearKeyBitTables() {
    std::memset(keyBits, 0, sizeof keyBits);
    keySet[0] = keySet[1] = 0;
    acceptAllKeys = 0;
    minimumClass = 0;
}

void ZVDbm::AddKeyToKeySet(int key) {
    if (key >= 0 && key <= kMaxTableKey) {
        keySet[HalfOf(key)] |= BitOf(key);
    }
}

bool ZVDbm::IsKeyInKeySet(int key) const {
    return key >= 0 && key <= kMaxTableKey && (keySet[HalfOf(key)] & BitOf(key)) != 0;
}

void ZVDbm::ResetVisitedWordBits(int s) {
    SearchVariables* v = SearchSection(s);
    if (v == nullptr) {
        return;
    }
    v->visitedWords.Zero();
    // The user-word bits belong to no single section; they are reset along with section 0, and
    // resetting another section leaves them alone.
    if (s == 0) {
        sharedUserWords.Zero();
    }
}

void ZVDbm::ResetAllVisitedWordBits() {
    for (SearchVariables& v : svs) {
        v.visitedWords.Zero();
    }
    sharedUserWords.Zero();
}

bool ZVDbm::IsKeyPairListed(uint16_t pair, int firstList) const {
    const uint8_t key1 = uint8_t(pair & 0xFF);
    const uint8_t key2 = uint8_t(pair >> 8);
    if (currentKeyboard != kMainKeyboard || (key1 == 0 && key2 == 0)) {
        return false;
    }
    // Steps over every second list: firstList 1 looks in lists 1, 3 and 5. The order of the two
    // keys matters, so 0x0201 matches only an entry with key1 1 and key2 2.
    for (int list = firstList; list < firstList + 6; list += 2) {
        const KeyPairList& pairs = pairHints[list];
        for (int i = 0; i < pairs.GetCount(); ++i) {
            if (pairs[i].key1 == key1 && pairs[i].key2 == key2) {
                return true;
            }
        }
    }
    return false;
}

// On entry *count is the length to pad the list to, on return the number of real keys, with the
// key itself first. The list needs room for kKeyNeighbourSlots + 1 keys even when *count is
// smaller. With *count 6 and two neighbours, three keys are written, slots 3 to 5 get kNoKey and
// *count becomes 3.
void ZVDbm::ReadKeyNeighbours(const uint8_t* keyRecord, uint8_t key, uint8_t* list, int* count,
                              uint8_t* near) {
    const int padTo = *count;
    int n = 0;
    if (keyRecord[kKeyHasNeighbours] != 0) {
        list[n++] = key;
        for (int i = 0; i < kKeyNeighbourSlots; ++i) {
            uint8_t neighbour = keyRecord[kKeyNeighbourFirst + i];
            if (neighbour != kNoKey) {
                list[n++] = neighbour;
            }
        }
    }
    *near = keyRecord[kKeyNearCount];
    for (int i = n; i < padTo; ++i) {
        list[i] = kNoKey;
    }
    *count = n;
}
