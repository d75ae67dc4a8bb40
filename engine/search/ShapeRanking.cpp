// The whole-path match applied to a trace's final list: each word's trace score weighed by how
// far the trace lies from the word's ideal path, in shape and in location.

#include <algorithm>
#include <cmath>

#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/Geometry.h"
#include "search/SearchDB.h"
#include "search/ShapeMatch.h"

namespace {

namespace zs = zorvo::search;

// The log factor of one word: the two channels' Gaussian exponents.
double ShapeTerm(float shape, float location) {
    const double s = double(shape) / double(zs::kShapeSigma);
    const double l = double(location) / double(zs::kLocationSigma);
    return 0.5 * (s * s + l * l);
}

}  // namespace

int ZVCSearchDB::CopyShapeTrace() {
    const int points = std::max(int(GetPointCount()), 0);
    shapeTrace.resize(size_t(points));
    for (int i = 0; i < points; ++i) {
        ZVPoint p;
        CopyPoint(p, i);
        shapeTrace[size_t(i)] = zs::ShapePoint{float(p.x), float(p.y)};
    }
    return points;
}

void ZVCSearchDB::ApplyShapeMatch(WordArray& candidates, bool reorder) {
    constexpr int n = zs::kShapePoints;
    static_assert(n >= 2 && n <= zs::kShapeMaxPoints, "the match's point count");
    const int count = candidates.GetCount();
    const ZVDbm::Keyboard* keyboard = dbm != nullptr ? dbm->GetCurrentKeyboard() : nullptr;
    const float keyWidth = float(GetKeyboardBounds().keyWidth8);
    if (count == 0 || keyboard == nullptr || GetPointCount() < 1 || !(keyWidth > 0)) {
        return;
    }
    const int points = CopyShapeTrace();
    zs::ShapePoint trace[n];
    zs::ResamplePath(shapeTrace.data(), points, trace, n);
    zs::ShapePoint traceShape[n];
    std::copy(trace, trace + n, traceShape);
    zs::NormaliseShape(traceShape, n, zs::kShapeSide);

    // Each word's term first; the factors are taken relative to the best of them, so that the
    // list's scores keep their scale.
    double terms[ZVCSearchDB::kFinalListLimit * 4];
    constexpr int kTermSlots = int(sizeof(terms) / sizeof(terms[0]));
    double best = HUGE_VAL;
    for (int i = 0; i < count && i < kTermSlots; ++i) {
        const ZVWord* word = candidates[i];
        terms[i] = -1;
        if (word->specialCandidate != 0 || word->shapeSearch == shapeSearchCount) {
            continue;
        }
        zs::ShapePoint path[n];
        if (zs::WordTemplate(*keyboard, word->letters, path, n) != n) {
            continue;
        }
        const float location = zs::LocationDistance(trace, path, n, zs::kLocationEndWeight);
        zs::NormaliseShape(path, n, zs::kShapeSide);
        const float shape = zs::MeanPointDistance(traceShape, path, n);
        terms[i] = ShapeTerm(shape, location / keyWidth);
        best = std::min(best, terms[i]);
    }
    if (best == HUGE_VAL) {
        return;
    }
    // The pen-down key's character keeps its score, just below the best word's before: every
    // factor is 1 or more, so it stays below the best word's after.
    for (int i = 0; i < count && i < kTermSlots; ++i) {
        ZVWord* word = candidates[i];
        if (terms[i] < 0) {
            continue;
        }
        const double term = std::min(terms[i] - best, double(zs::kShapeTermLimit));
        const float factor = float(std::exp(term));
        word->score *= factor;
        word->plainScore *= factor;
        word->shapeTerm = float(term);
        word->shapeSearch = shapeSearchCount;
    }
    if (!reorder) {
        return;
    }
    // The pen-down key's character keeps its place; the words around it go by their scores.
    int special = -1;
    for (int i = 0; i < count; ++i) {
        if (candidates[i]->specialCandidate != 0) {
            special = i;
            break;
        }
    }
    ZVWord* held = special >= 0 ? candidates.TakeAt(special) : nullptr;
    std::stable_sort(candidates.GetData(), candidates.GetData() + candidates.GetCount(),
                     [](const ZVWord* a, const ZVWord* b) { return a->score < b->score; });
    if (held != nullptr) {
        candidates.InsertAt(std::min(special, candidates.GetCount()), held);
    }
}
