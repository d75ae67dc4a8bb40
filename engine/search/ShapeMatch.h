#pragma once

#include <cstdint>

#include "dbm/Dbm.h"
#include "runtime/Limits.h"

class ByteString;

// Whole-path matching of a trace against a word's ideal path: the polyline through the centres
// of the word's keys. Both are resampled to the same number of points equally spaced along
// their length, and compared point by point twice: by shape (both moved to their centroid and
// scaled to one size, so that where and how large the trace was drawn does not count) and by
// location (as drawn, in design units). Plain functions on caller buffers; nothing allocates.
namespace zorvo::search {

struct ShapePoint {
    float x = 0;
    float y = 0;
};

// The most points a resampled path has, and the most key centres a word's ideal path has.
constexpr int kShapeMaxPoints = 64;
constexpr int kShapeMaxKeys = DEFAULT_WORD_SIZE;

// Writes n points equally spaced along the polyline (its first and last point included) into
// out. A polyline of no length gives n copies of its first point. Returns n, or 0 (nothing
// written) when count < 1 or n is outside 1..kShapeMaxPoints.
int ResamplePath(const ShapePoint* path, int count, ShapePoint* out, int n);

// The centres of the keys, in design units, one per run of equal keys (a doubled letter is one
// centre). Keys the keyboard does not have are skipped. Returns the centres written, at most
// maxPoints.
int KeyPathCentres(const ZVDbm::Keyboard& keyboard, const uint8_t* keys, int count, ShapePoint* out,
                   int maxPoints);

// The same for a word's code-page letters; spaces and letters without a key are skipped.
int WordCentres(const ZVDbm::Keyboard& keyboard, const ByteString& letters, ShapePoint* out,
                int maxPoints);

// A word's template: its key centres resampled to n points. Returns n, or 0 when the word has
// no key or n is out of range.
int WordTemplate(const ZVDbm::Keyboard& keyboard, const ByteString& letters, ShapePoint* out,
                 int n);

// Moves the points' centroid to the origin and scales them so that the larger side of their
// bounding box is side long. Points that all coincide are only moved.
void NormaliseShape(ShapePoint* points, int n, float side);

// The mean distance between corresponding points; 0 for n < 1.
float MeanPointDistance(const ShapePoint* a, const ShapePoint* b, int n);

// The shape distance of two paths of n points: both normalised to side (copies; the inputs stay
// as they are), then their mean point distance, in the units of side. 0 for n out of range.
float ShapeDistance(const ShapePoint* a, const ShapePoint* b, int n, float side);

// The location distance of two paths of n points as drawn: the weighted mean distance of
// corresponding points, in the points' units. The weight is endWeight at the two ends and falls
// linearly to 1 at the middle (1: a plain mean), because the ends of a trace are its surest
// part. 0 for n < 1.
float LocationDistance(const ShapePoint* a, const ShapePoint* b, int n, float endWeight);

}  // namespace zorvo::search
