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

constexpr int kMaxPathKeys = DEFAULT_WORD_SIZE;

float Distance(const ShapePoint& a, const ShapePoint& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The polyline resampled to n points equally spaced along it (n >= 2).
void Resample(const ShapePoint* points, int count, ShapePoint* out, int n) {
    float total = 0;
    for (int i = 1; i < count; ++i) {
        total += Distance(points[i - 1], points[i]);
    }
    if (count < 2 || total <= 0) {
        std::fill(out, out + n, points[0]);
        return;
    }
    const float step = total / float(n - 1);
    int segment = 1;
    float before = 0;  // path length up to points[segment - 1]
    float here = Distance(points[0], points[1]);
    for (int k = 0; k < n; ++k) {
        const float at = std::min(step * float(k), total);
        while (segment < count - 1 && before + here < at) {
            before += here;
            ++segment;
            here = Distance(points[segment - 1], points[segment]);
        }
        const float t = here > 0 ? std::clamp((at - before) / here, 0.0f, 1.0f) : 0.0f;
        const ShapePoint& a = points[segment - 1];
        const ShapePoint& b = points[segment];
        out[k] = ShapePoint{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    }
}

// Centroid to the origin, the larger side of the bounding box to side.
void Normalise(const ShapePoint* points, int n, ShapePoint* out, float side) {
    float cx = 0;
    float cy = 0;
    float x0 = points[0].x;
    float x1 = x0;
    float y0 = points[0].y;
    float y1 = y0;
    for (int i = 0; i < n; ++i) {
        cx += points[i].x;
        cy += points[i].y;
        x0 = std::min(x0, points[i].x);
        x1 = std::max(x1, points[i].x);
        y0 = std::min(y0, points[i].y);
        y1 = std::max(y1, points[i].y);
    }
    cx /= float(n);
    cy /= float(n);
    const float extent = std::max(x1 - x0, y1 - y0);
    const float scale = extent > 0 ? side / extent : 1.0f;
    for (int i = 0; i < n; ++i) {
        out[i] = ShapePoint{(points[i].x - cx) * scale, (points[i].y - cy) * scale};
    }
}

float MeanDistance(const ShapePoint* a, const ShapePoint* b, int n) {
    float sum = 0;
    for (int i = 0; i < n; ++i) {
        sum += Distance(a[i], b[i]);
    }
    return sum / float(n);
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
    imageWords = 0;
    keyboard = nullptr;
}

bool ShapeLexicon::IsBuiltFor(const ZVDbm& dbm) const {
    const ZVDbm::Keyboard* current = dbm.GetCurrentKeyboard();
    if (current == nullptr || current != keyboard || !dbm.IsLanguageDatabaseBound() ||
        dbm.GetQdbImage().Data() != image ||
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

bool ShapeLexicon::Build(ZVDbm& dbm) {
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
    ZVWordBase word;
    uint8_t path[kMaxPathKeys];
    for (uint32_t id = 1; id <= words; ++id) {
        // The first fetch starts a fresh walk (whatever enumeration ran before); the others
        // step on from the word before.
        const int fetched = id == 1 ? dbm.GetWordById(id, 0, false, word)
                                    : dbm.FetchWordById(id, 0, false, word, false);
        if (fetched == 0 || uint32_t(word.wordId) != id) {
            continue;
        }
        int n = 0;
        bool letters = true;
        for (int i = 0; i < word.letters.GetLength() && letters; ++i) {
            const int key = current->GetKeyForChar(word.letters.GetAt(i));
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
            continue;
        }
        float length = 0;
        for (int i = 1; i < n; ++i) {
            length += Distance(centres[path[i - 1]], centres[path[i]]);
        }
        Entry entry;
        entry.id = id;
        entry.pathOffset = uint32_t(paths.size());
        entry.length = uint16_t(std::min(length, 65535.0f));
        entry.keys = uint8_t(n);
        paths.insert(paths.end(), path, path + n);
        read.push_back(entry);
    }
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
    resampled.resize(kShapePoints);
    normalised.resize(kShapePoints);
    Resample(points, count, resampled.data(), kShapePoints);
    Normalise(resampled.data(), kShapePoints, normalised.data(),
              kShapeSideKeys * lexicon.KeyUnit());
    usable = true;
}

float ShapeTrace::Cost(const uint8_t* keys, int count) const {
    if (!usable || count < 1) {
        return std::numeric_limits<float>::max();
    }
    ShapePoint centres[kMaxPathKeys];
    const int n = std::min(count, kMaxPathKeys);
    for (int i = 0; i < n; ++i) {
        centres[i] = keys[i] < lexicon.KeyCount() ? lexicon.Centre(keys[i]) : ShapePoint{};
    }
    ShapePoint path[kShapePoints];
    ShapePoint shape[kShapePoints];
    Resample(centres, n, path, kShapePoints);
    Normalise(path, kShapePoints, shape, kShapeSideKeys * lexicon.KeyUnit());
    const float unit = lexicon.KeyUnit();
    return (kShapeWeight * MeanDistance(normalised.data(), shape, kShapePoints) +
            MeanDistance(resampled.data(), path, kShapePoints)) /
           unit;
}

int ShapeTrace::RankLexicon(ShapeRanked* out, int limit) const {
    if (!usable || limit <= 0) {
        return 0;
    }
    const float unit = lexicon.KeyUnit();
    const float radius = kShapeEndRadiusKeys * unit;
    uint8_t starts[kMaxPathKeys * 4];
    uint8_t ends[kMaxPathKeys * 4];
    int startCount = 0;
    int endCount = 0;
    for (int key = 0; key < lexicon.KeyCount() && key < 256; ++key) {
        if (Distance(lexicon.Centre(key), start) <= radius && startCount < int(sizeof(starts))) {
            starts[startCount++] = uint8_t(key);
        }
        if (Distance(lexicon.Centre(key), end) <= radius && endCount < int(sizeof(ends))) {
            ends[endCount++] = uint8_t(key);
        }
    }
    // The trace's length against the key-centre path's: a finger overshoots corners and ends,
    // so a key of slack on both sides.
    const float traced = length + unit;
    int found = 0;
    for (int s = 0; s < startCount; ++s) {
        for (int e = 0; e < endCount; ++e) {
            const ShapeLexicon::Entry* last = lexicon.End(starts[s], ends[e]);
            for (const ShapeLexicon::Entry* entry = lexicon.Begin(starts[s], ends[e]);
                 entry != last; ++entry) {
                const float template_ = float(entry->length);
                if (traced < kShapeLengthLow * template_ ||
                    traced > kShapeLengthHigh * (template_ + unit)) {
                    continue;
                }
                const float cost = Cost(lexicon.Path(*entry), entry->keys);
                if (found == limit && cost >= out[found - 1].cost) {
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
    std::vector<ShapePoint> points(static_cast<size_t>(pointCount));
    for (int i = 0; i < pointCount; ++i) {
        ZVPoint p;
        CopyPoint(p, i);
        points[size_t(i)] = ShapePoint{float(p.x), float(p.y)};
    }
    const ShapeTrace trace(*shapeLexicon, points.data(), pointCount);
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
