#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "dbm/LanguageFormat.h"
#include "search/SearchParameters.h"
#include "search/ShapeMatch.h"

class ZVDbm;

namespace zorvo::search {

// The language database's words by the keys of their two ends, with each word's key path (a key
// repeated in a row once), for the whole-path match of a trace against the entire lexicon. Built
// once for a bound database and keyboard, on the analyzer thread under the dictionary mutex.
class ShapeLexicon {
public:
    struct Entry {
        uint32_t id = 0;          // word id in the language database's first section
        uint32_t pathOffset = 0;  // into the key paths
        uint16_t length = 0;      // the key-centre path's length, design units
        uint8_t keys = 0;         // key positions
        uint8_t pad = 0;
    };

    // Empties the index and reads every word of the bound database on the current keyboard.
    // False, and empty, without a database or a keyboard image.
    bool Build(const ZVDbm& dbm);
    // Built for this database image and this keyboard's letter keys and centres.
    bool IsBuiltFor(const ZVDbm& dbm) const;
    void Clear();

    bool IsEmpty() const { return entries.empty(); }
    size_t WordCount() const { return entries.size(); }
    int KeyCount() const { return keyCount; }
    // The centre pitch of the keyboard: the smallest distance between two letter keys' centres.
    float KeyUnit() const { return keyUnit; }
    const ShapePoint& Centre(int key) const { return centres[size_t(key)]; }
    // The words that start on first and end on last.
    const Entry* Begin(int first, int last) const { return entries.data() + Bucket(first, last); }
    const Entry* End(int first, int last) const { return entries.data() + Bucket(first, last + 1); }
    const uint8_t* Path(const Entry& entry) const { return paths.data() + entry.pathOffset; }
    // What the index holds, in bytes.
    size_t MemoryBytes() const;

private:
    uint32_t Bucket(int first, int last) const {
        return bucketStart[size_t(first) * size_t(keyCount) + size_t(last)];
    }

    std::vector<Entry> entries;  // by first key, then last key
    std::vector<uint8_t> paths;
    std::vector<uint32_t> bucketStart;  // keyCount * keyCount + 1
    std::vector<ShapePoint> centres;
    int keyCount = 0;
    float keyUnit = 0;
    // The database the index was built for: its image, word count and identity bytes (a
    // database reloaded at the same address is told apart by them).
    const uint8_t* image = nullptr;
    std::array<uint8_t, zorvo::qdb::kIdentitySize> identity{};
    uint32_t imageWords = 0;
    const void* keyboard = nullptr;
};

// One word of the lexicon ranking and its whole-path cost (smaller is better).
struct ShapeRanked {
    uint32_t id = 0;
    float cost = 0;
};

// Resamples the trace once and matches it against key paths.
class ShapeTrace {
public:
    // The trace's points (at least one) on the lexicon's keyboard.
    ShapeTrace(const ShapeLexicon& lexicon, const ShapePoint* points, int count);

    bool IsUsable() const { return usable; }
    static constexpr float kNoBound = std::numeric_limits<float>::max();

    // The whole-path cost of a key path: the shape distance (both normalised) weighted, plus the
    // location distance, in key units. At or past a bound the cost may stop early: the largest
    // float then.
    float Cost(const uint8_t* keys, int count, float bound = kNoBound) const;
    // The best words of the lexicon whose first key lies near the trace's start, whose last key
    // near its end and whose key path is not far shorter nor far longer than the trace: at most
    // limit of them into out, best first. The number written.
    int RankLexicon(ShapeRanked* out, int limit) const;

private:
    const ShapeLexicon& lexicon;
    std::array<ShapePoint, kLexiconShapePoints> resampled{};
    std::array<ShapePoint, kLexiconShapePoints> normalised{};
    ShapePoint start;
    ShapePoint end;
    float length = 0;
    bool usable = false;
};

}  // namespace zorvo::search
