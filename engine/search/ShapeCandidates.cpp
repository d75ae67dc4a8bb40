// Candidates from the whole lexicon by a whole-path match: the traces whose word the search's
// passes never enumerate (a trace offset by a key, ends off the word's keys, a corner the row
// analysis misses) still have the word's shape. The lexicon is indexed once by its words' end
// keys; a trace ranks the words whose ends lie near its own by the shape and location distance
// of its resampled path to their key-centre paths, and the best few the list lacks join it with
// a path score read off the list's own words, so that the language rescoring weighs them beside
// the search's.

#include "search/ShapeCandidates.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "dbm/QdbImage.h"
#include "runtime/EngineHost.h"
#include "search/SearchDB.h"
#include "search/SearchParameters.h"
#include "trace/IPAnalyzer.h"

namespace zorvo::search {

namespace {

constexpr int kMaxPathKeys = kShapeMaxKeys;
// The most keys near one end of a trace that the ranking starts or ends words on.
constexpr int kMaxNearKeys = 16;

float Distance(const ShapePoint& a, const ShapePoint& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

// --- the index ---

void ShapeLexicon::Clear() {
    entries.clear();
    paths.clear();
    bucketStart.clear();
    centres.clear();
    keyCount = 0;
    keyUnit = 0;
    image = nullptr;
    identity.fill(0);
    imageWords = 0;
    keyboard = nullptr;
}

bool ShapeLexicon::IsBuiltFor(const ZVDbm& dbm) const {
    const ZVDbm::Keyboard* current = dbm.GetCurrentKeyboard();
    if (current == nullptr || current != keyboard || !dbm.IsLanguageDatabaseBound() ||
        dbm.GetQdbImage().Data() != image ||
        !std::equal(identity.begin(), identity.end(), dbm.GetQdbImage().GetIdentity()) ||
        dbm.GetQdbImage().GetSection(0).wordCount != imageWords ||
        current->GetLetterKeyCount() != keyCount) {
        return false;
    }
    for (int key = 0; key < keyCount; ++key) {
        ZVPoint centre;
        current->GetKeyCenter(key, centre, true);
        if (float(centre.x) != centres[size_t(key)].x ||
            float(centre.y) != centres[size_t(key)].y) {
            return false;
        }
    }
    return true;
}

bool ShapeLexicon::Build(const ZVDbm& dbm) {
    Clear();
    const ZVDbm::Keyboard* current = dbm.GetCurrentKeyboard();
    if (current == nullptr || !current->HasImage() || !dbm.IsLanguageDatabaseBound() ||
        dbm.GetQdbImage().GetSectionCount() < 1) {
        return false;
    }
    const int keys = current->GetLetterKeyCount();
    if (keys < 2) {
        return false;
    }
    keyCount = keys;
    centres.resize(size_t(keys));
    for (int key = 0; key < keys; ++key) {
        ZVPoint centre;
        current->GetKeyCenter(key, centre, true);
        centres[size_t(key)] = ShapePoint{float(centre.x), float(centre.y)};
    }
    keyUnit = std::numeric_limits<float>::max();
    for (int a = 0; a < keys; ++a) {
        for (int b = a + 1; b < keys; ++b) {
            const float d = Distance(centres[size_t(a)], centres[size_t(b)]);
            if (d > 0) {
                keyUnit = std::min(keyUnit, d);
            }
        }
    }
    if (keyUnit == std::numeric_limits<float>::max()) {
        Clear();
        return false;
    }

    const uint32_t words = dbm.GetQdbImage().GetSection(0).wordCount;
    std::vector<Entry> read;
    read.reserve(words);
    paths.reserve(size_t(words) * 6);
    std::vector<float> pitch(size_t(keys) * size_t(keys));
    for (int a = 0; a < keys; ++a) {
        for (int b = 0; b < keys; ++b) {
            pitch[size_t(a) * size_t(keys) + size_t(b)] =
                Distance(centres[size_t(a)], centres[size_t(b)]);
        }
    }
    uint8_t path[kMaxPathKeys];
    // The database's own walk in id order: no word record is built, and no enumeration state
    // of the dictionary manager changes.
    dbm.GetQdbImage().ForEachEntry(0, [&](const QdbEntry& word) {
        int n = 0;
        bool letters = true;
        for (int i = 0; i < word.letterCount && letters; ++i) {
            const int key = current->GetKeyForChar(word.letters[i]);
            if (key >= keys) {
                letters = false;
            } else if (n == 0 || path[n - 1] != key) {
                letters = n < kMaxPathKeys;
                if (letters) {
                    path[n++] = uint8_t(key);
                }
            }
        }
        if (!letters || n < 2) {
            return true;
        }
        float length = 0;
        for (int i = 1; i < n; ++i) {
            length += pitch[size_t(path[i - 1]) * size_t(keys) + path[i]];
        }
        Entry entry;
        entry.id = word.id;
        entry.pathOffset = uint32_t(paths.size());
        entry.length = uint16_t(std::min(length, 65535.0f));
        entry.keys = uint8_t(n);
        paths.insert(paths.end(), path, path + n);
        read.push_back(entry);
        return true;
    });
    // By first key, then last key; ids stay in order within a bucket.
    const size_t cells = size_t(keys) * size_t(keys);
    bucketStart.assign(cells + 1, 0);
    auto cellOf = [&](const Entry& e) {
        const uint8_t* p = paths.data() + e.pathOffset;
        return size_t(p[0]) * size_t(keys) + size_t(p[e.keys - 1]);
    };
    for (const Entry& e : read) {
        ++bucketStart[cellOf(e) + 1];
    }
    for (size_t c = 0; c < cells; ++c) {
        bucketStart[c + 1] += bucketStart[c];
    }
    entries.resize(read.size());
    std::vector<uint32_t> fill(bucketStart.begin(), bucketStart.end() - 1);
    for (const Entry& e : read) {
        entries[fill[cellOf(e)]++] = e;
    }
    entries.shrink_to_fit();
    paths.shrink_to_fit();
    image = dbm.GetQdbImage().Data();
    std::copy(dbm.GetQdbImage().GetIdentity(),
              dbm.GetQdbImage().GetIdentity() + zorvo::qdb::kIdentitySize, identity.begin());
    imageWords = words;
    keyboard = current;
    return true;
}

size_t ShapeLexicon::MemoryBytes() const {
    return entries.capacity() * sizeof(Entry) + paths.capacity() +
           bucketStart.capacity() * sizeof(uint32_t) + centres.capacity() * sizeof(ShapePoint);
}

// --- the trace ---

ShapeTrace::ShapeTrace(const ShapeLexicon& lexicon, const ShapePoint* points, int count)
    : lexicon(lexicon) {
    if (count < 1 || lexicon.IsEmpty() || lexicon.KeyUnit() <= 0) {
        return;
    }
    start = points[0];
    end = points[count - 1];
    for (int i = 1; i < count; ++i) {
        length += Distance(points[i - 1], points[i]);
    }
    ResamplePath(points, count, resampled.data(), kLexiconShapePoints);
    normalised = resampled;
    NormaliseShape(normalised.data(), kLexiconShapePoints, kShapeSideKeys * lexicon.KeyUnit());
    usable = true;
}

float ShapeTrace::Cost(const uint8_t* keys, int count, float bound) const {
    constexpr float kNone = std::numeric_limits<float>::max();
    if (!usable || count < 1) {
        return kNone;
    }
    ShapePoint centres[kMaxPathKeys];
    int n = 0;
    for (int i = 0; i < count && n < kMaxPathKeys; ++i) {
        if (keys[i] < lexicon.KeyCount()) {
            centres[n++] = lexicon.Centre(keys[i]);
        }
    }
    if (n == 0) {
        return kNone;
    }
    ShapePoint path[kLexiconShapePoints];
    ResamplePath(centres, n, path, kLexiconShapePoints);
    // The location distance first, point by point: once it alone reaches the bound the shape
    // cannot bring the cost back under it (the lexicon's ranking weighs thousands of words).
    const float unit = lexicon.KeyUnit();
    const float stop = bound < kNone ? bound * unit * float(kLexiconShapePoints) : kNone;
    float location = 0;
    for (int i = 0; i < kLexiconShapePoints; ++i) {
        const float dx = resampled[size_t(i)].x - path[i].x;
        const float dy = resampled[size_t(i)].y - path[i].y;
        location += std::sqrt(dx * dx + dy * dy);
        if (location >= stop) {
            return kNone;
        }
    }
    location /= float(kLexiconShapePoints);
    ShapePoint shape[kLexiconShapePoints];
    std::copy(path, path + kLexiconShapePoints, shape);
    NormaliseShape(shape, kLexiconShapePoints, kShapeSideKeys * unit);
    return (kShapeWeight * MeanPointDistance(normalised.data(), shape, kLexiconShapePoints) +
            location) /
           unit;
}

int ShapeTrace::RankLexicon(ShapeRanked* out, int limit) const {
    if (!usable || limit <= 0) {
        return 0;
    }
    const float unit = lexicon.KeyUnit();
    const float radius = kShapeEndRadiusKeys * unit;
    struct Near {
        uint8_t key;
        float distance;
    };
    Near starts[kMaxNearKeys];
    Near ends[kMaxNearKeys];
    int startCount = 0;
    int endCount = 0;
    for (int key = 0; key < lexicon.KeyCount() && key < 256; ++key) {
        const float toStart = Distance(lexicon.Centre(key), start);
        const float toEnd = Distance(lexicon.Centre(key), end);
        if (toStart <= radius && startCount < kMaxNearKeys) {
            starts[startCount++] = Near{uint8_t(key), toStart};
        }
        if (toEnd <= radius && endCount < kMaxNearKeys) {
            ends[endCount++] = Near{uint8_t(key), toEnd};
        }
    }
    // The nearest pairs of end keys first: their words fill the ranking early, and its bound
    // then stops most other words' costs after a few points.
    struct Pair {
        uint8_t first;
        uint8_t last;
        float distance;
    };
    Pair pairs[kMaxNearKeys * kMaxNearKeys];
    int pairCount = 0;
    for (int s = 0; s < startCount; ++s) {
        for (int e = 0; e < endCount; ++e) {
            pairs[pairCount++] =
                Pair{starts[s].key, ends[e].key, starts[s].distance + ends[e].distance};
        }
    }
    std::sort(pairs, pairs + pairCount,
              [](const Pair& a, const Pair& b) { return a.distance < b.distance; });
    // The trace's length against the key-centre path's: a finger overshoots corners and ends,
    // so a key of slack on both sides.
    const float traced = length + unit;
    int found = 0;
    for (int p = 0; p < pairCount; ++p) {
        const ShapeLexicon::Entry* last = lexicon.End(pairs[p].first, pairs[p].last);
        for (const ShapeLexicon::Entry* entry = lexicon.Begin(pairs[p].first, pairs[p].last);
             entry != last; ++entry) {
            const float template_ = float(entry->length);
            if (traced < kShapeLengthLow * template_ ||
                traced > kShapeLengthHigh * (template_ + unit)) {
                continue;
            }
            const float bound = found == limit ? out[found - 1].cost : kNoBound;
            const float cost = Cost(lexicon.Path(*entry), entry->keys, bound);
            if (found == limit && cost >= bound) {
                continue;
            }
            int at = found < limit ? found++ : found - 1;
            while (at > 0 && out[at - 1].cost > cost) {
                out[at] = out[at - 1];
                --at;
            }
            out[at] = ShapeRanked{entry->id, cost};
        }
    }
    return found;
}

}  // namespace zorvo::search

// --- the candidates ---

int ZVCSearchDB::AddShapeCandidates(WordArray& candidates) {
    using namespace zorvo::search;
    if (dbm == nullptr || secondSection || kShapeCandidates <= 0 || candidates.GetCount() == 0) {
        return 0;
    }
    const int pointCount = GetPointCount();
    if (pointCount < 2) {
        return 0;
    }
    if (shapeLexicon == nullptr) {
        shapeLexicon = std::make_unique<ShapeLexicon>();
    }
    if (!shapeLexicon->IsBuiltFor(*dbm) && !shapeLexicon->Build(*dbm)) {
        return 0;
    }
    const ShapeTrace trace(*shapeLexicon, shapeTrace.data(), CopyShapeTrace());
    if (!trace.IsUsable()) {
        return 0;
    }
    // The list's own words tie the two scales together: log plainScore against the whole-path
    // cost, with the slope fixed, gives each word an offset; an upper quantile of the offsets
    // places the new words, so that a list word that fits the shape better than its path score
    // says does not lift them.
    std::vector<float> offsets;
    offsets.reserve(size_t(candidates.GetCount()));
    for (int i = 0; i < candidates.GetCount(); ++i) {
        const ZVWord* word = candidates[i];
        if (word == nullptr || word->pathLength < 2 || !(word->plainScore > 0) ||
            word->specialCandidate != 0) {
            continue;
        }
        const float cost = trace.Cost(word->keyPath, word->pathLength);
        offsets.push_back(std::log(word->plainScore) - kShapeScoreSlope * cost);
    }
    if (offsets.empty()) {
        return 0;
    }
    std::sort(offsets.begin(), offsets.end());
    const float offset = offsets[std::min(
        offsets.size() - 1, size_t(kShapeOffsetQuantile * float(offsets.size() - 1) + 0.5f))];

    ShapeRanked ranked[kShapeRankLimit];
    const int n = trace.RankLexicon(ranked, kShapeRankLimit);
    const ZVCIPAnalyzer* analyzer = links != nullptr ? links->analyzer : nullptr;
    const bool continues = TraceWordContinues();
    int added = 0;
    for (int r = 0; r < n && added < kShapeCandidates; ++r) {
        bool listed = false;
        for (int i = 0; i < candidates.GetCount() && !listed; ++i) {
            listed = candidates[i] != nullptr && candidates[i]->source == 0 &&
                     uint32_t(candidates[i]->wordId) == ranked[r].id;
        }
        if (listed) {
            continue;
        }
        ZVWord* word = TakeSearchWord(kTakeFreshWord);
        if (word == nullptr) {
            break;
        }
        const int32_t poolId = word->poolId;
        static_cast<ZVWordSearchData&>(*word) = ZVWordSearchData();
        word->poolId = poolId;
        if (dbm->GetWordById(ranked[r].id, 0, false, *word) == 0 ||
            uint32_t(word->wordId) != ranked[r].id) {
            ReleaseWord(word, 0, kReleaseScratchWord);
            continue;
        }
        word->analyzerSpeed = analyzer != nullptr ? analyzer->GetSpeedFactor() : 100;
        word->analyzerPoints = pointCount;
        dbm->BuildCandidateText(*word, IsTraceShifted(), IsCapsLockOn(), continues);
        bool sameText = false;
        for (int i = 0; i < candidates.GetCount() && !sameText; ++i) {
            sameText = candidates[i] != nullptr && candidates[i]->text == word->text;
        }
        if (sameText) {
            ReleaseWord(word, 0, kReleaseScratchWord);
            continue;
        }
        const float score = std::exp(std::min(offset + kShapeScoreSlope * ranked[r].cost, 80.0f));
        word->plainScore = score;
        word->plainPathScore = score;
        word->score = score;
        word->pathScore = score;
        word->penaltyScore = score;
        candidates.Append(word);
        ++added;
    }
    return added;
}
