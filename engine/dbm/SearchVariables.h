#pragma once

#include <cstdint>

#include "dbm/BitBuffer.h"
#include "dbm/LanguageFormat.h"
#include "runtime/Array.h"
#include "runtime/Limits.h"
#include "runtime/Word.h"

namespace zorvo {

// The key-bit constants and the per-section enumeration records of the dictionary manager, which
// the word search configures through ZVDbm's setters. ZVDbm derives from it, so that they are
// named ZVDbm::SearchVariables, ZVDbm::kKeyBands and so on.
struct DbmSearchRecords {
    // Key-pair bit tables: per band and key, the keys allowed after it, as two 32-bit halves
    // (keys 0..31; keys 32..62 with every key from 63 up on bit 31).
    static constexpr int kKeyBands = 5;
    static constexpr int kKeyHalves = 2;
    static constexpr int kMaxTableKey = 54;
    static constexpr int kTableKeys = kMaxTableKey + 1;
    static constexpr int kTopBand = kKeyBands - 1;
    static constexpr int kMaxWordMode = 3;
    static constexpr int kSuffixClasses = 8;

    static constexpr uint32_t kSharedUserWordBits = 5461;
    static constexpr uint32_t kListedKeyBits = 256;
    static constexpr int kLetterPairTableSize = 256 * 256;
    static constexpr uint8_t kLetterPairWeightMask = 0x1F;
    static constexpr uint8_t kDroppedLetterWeight = 31;

    // Enumeration state of one database section.
    struct CentralSearchVariables {
        ByteString firstKeyLetters;
        int32_t firstLetterCursor = 0;
        ByteString secondKeyLetters;
        int32_t secondLetterCursor = 0;
        int32_t wordId = -1;
        uint8_t pairFirst = 0;
        uint8_t pairSecond = 0;
        uint8_t firstKey = kNoKey;
        uint8_t secondKey = kNoKey;
        uint8_t apostropheStep = 0;
        uint8_t udbFirstLetter = 0;
        const uint8_t* streamPos = nullptr;
        const uint8_t* streamEnd = nullptr;
        uint8_t suffixKey = kNoKey;
        uint16_t rootIdx = 0;
        // The letters of the current pair and root, built once per root (its letters empty
        // while none is built), its kind and its root index.
        ZVWordBase rootWord;
        uint8_t newRootPending = 0;
        uint16_t suffixAccumulator = 0;
        uint8_t spaceColumn = 0;
        uint8_t headFlag = 0;
        uint8_t compoundHeadMax = 255;
        BitBuffer suffixBits;
        uint8_t useGroupTables = 0;
        BitBuffer suffixClassBits;
        BitBuffer visitedWords;
        uint8_t trackVisited = 0;
        uint8_t lastKeyPath[zorvo::qdb::kMaxWordLetters] = {};
        uint8_t lastKeyCounts[zorvo::qdb::kMaxWordLetters] = {};
        int16_t lastPathLength = 0;
        int16_t sharedPrefix = 0;
        int16_t pathLimit = 0;
        uint8_t maxSuffixClass = kSuffixClasses;
        uint16_t distanceMin = 0;
        uint16_t distanceMax = 0;
        int16_t cachedSuffixIdx = -1;
        uint16_t cachedSuffixBlock = 0;
        const uint8_t* suffixCursor = nullptr;
    };

    class SearchVariables : public CentralSearchVariables {
    public:
        SearchVariables();
        virtual ~SearchVariables() = default;
    };
};

}  // namespace zorvo
