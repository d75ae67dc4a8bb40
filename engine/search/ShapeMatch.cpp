// Whole-path matching of a trace against the ideal paths of words: resampling, templates from key
// centres, and the shape and location distances.

#include "search/ShapeMatch.h"

#include <algorithm>
#include <cmath>

#include "dbm/Keyboard.h"
#include "runtime/Array.h"
#include "runtime/Geometry.h"

namespace zorvo::search {

namespace {

// Plain sqrt: hypot's care for overflow costs several times as much, and keyboard coordinates
// are far from it.
float Distance(const ShapePoint& a, const ShapePoint& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

// Walks the polyline twice, first to measure it and then to place the points, so path and out must
// not overlap: a point written early could replace a corner still to be read.
int ResamplePath(const ShapePoint* path, int count, ShapePoint* out, int n) {
    if (path == nullptr || out == nullptr || count < 1 || n < 1 || n > kShapeMaxPoints) {
        return 0;
    }
    double total = 0;
    for (int i = 1; i < count; ++i) {
        total += double(Distance(path[i - 1], path[i]));
    }
    if (n == 1 || !(total > 0)) {
        std::fill(out, out + n, path[0]);
        return n;
    }
    // Each point's place along the path is taken from its index, so rounding does not drift.
    const double step = total / double(n - 1);
    out[0] = path[0];
    int written = 1;
    double walked = 0;
    for (int i = 1; i < count && written < n - 1; ++i) {
        const double d = double(Distance(path[i - 1], path[i]));
        // One segment may take several points or none. For (0,0), (10,0), (10,10) and n = 5 the
        // step is 5: the first segment yields (5,0) and (10,0), the second (10,5) at t = 0.5. The
        // d > 0 test keeps repeated points out of the division below.
        while (d > 0 && written < n - 1 && double(written) * step <= walked + d) {
            const double t = (double(written) * step - walked) / d;
            out[written].x = float(double(path[i - 1].x) + t * double(path[i].x - path[i - 1].x));
            out[written].y = float(double(path[i - 1].y) + t * double(path[i].y - path[i - 1].y));
            ++written;
        }
        walked += d;
    }
    // The last slot is kept out of the walk and filled here, so the end point is exact; slots that
    // rounding left unreached get the same point.
    std::fill(out + written, out + n, path[count - 1]);
    return n;
}

int KeyPathCentres(const ZVDbm::Keyboard& keyboard, const uint8_t* keys, int count, ShapePoint* out,
                   int maxPoints) {
    if (keys == nullptr || out == nullptr) {
        return 0;
    }
    const int keyCount = keyboard.GetKeyCount();
    int written = 0;
    int previous = -1;
    for (int i = 0; i < count && written < maxPoints; ++i) {
        const int key = keys[i];
        // A skipped key leaves previous alone, so with 30 keys the path 3, 200, 3 gives one
        // centre, not two.
        if (key >= keyCount || key == previous) {
            continue;
        }
        previous = key;
        ZVPoint centre;
        keyboard.GetKeyCenter(key, centre, true);
        out[written].x = float(centre.x);
        out[written].y = float(centre.y);
        ++written;
    }
    return written;
}

int WordCentres(const ZVDbm::Keyboard& keyboard, const ByteString& letters, ShapePoint* out,
                int maxPoints) {
    // A one-letter word is filed with a space after its letter; no trace goes to the space bar.
    uint8_t keys[kShapeMaxKeys];
    int count = 0;
    // Spaces take no slot; letters past kShapeMaxKeys are dropped, which keeps the writes inside
    // the fixed array.
    for (int i = 0; i < letters.GetLength() && count < kShapeMaxKeys; ++i) {
        const uint8_t c = letters.GetAt(i);
        if (c != ' ') {
            keys[count++] = keyboard.GetKeyForChar(c);
        }
    }
    return KeyPathCentres(keyboard, keys, count, out, maxPoints);
}

int WordTemplate(const ZVDbm::Keyboard& keyboard, const ByteString& letters, ShapePoint* out,
                 int n) {
    ShapePoint centres[kShapeMaxKeys];
    const int count = WordCentres(keyboard, letters, centres, kShapeMaxKeys);
    return count > 0 ? ResamplePath(centres, count, out, n) : 0;
}

void NormaliseShape(ShapePoint* points, int n, float side) {
    if (points == nullptr || n < 1) {
        return;
    }
    double cx = 0;
    double cy = 0;
    float left = points[0].x;
    float right = points[0].x;
    float top = points[0].y;
    float bottom = points[0].y;
    for (int i = 0; i < n; ++i) {
        cx += double(points[i].x);
        cy += double(points[i].y);
        left = std::min(left, points[i].x);
        right = std::max(right, points[i].x);
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    // The centroid is the mean of the points, not the middle of their box. With side 60, the
    // points (0,0), (10,0), (20,30) have centroid (10,10) and extent 30, so they double in size
    // and become (-20,-20), (0,-20), (20,40).
    cx /= double(n);
    cy /= double(n);
    const float extent = std::max(right - left, bottom - top);
    const double scale = extent > 0 ? double(side) / double(extent) : 1.0;
    for (int i = 0; i < n; ++i) {
        points[i].x = float((double(points[i].x) - cx) * scale);
        points[i].y = float((double(points[i].y) - cy) * scale);
    }
}

float MeanPointDistance(const ShapePoint* a, const ShapePoint* b, int n) {
    if (a == nullptr || b == nullptr || n < 1) {
        return 0;
    }
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        sum += double(Distance(a[i], b[i]));
    }
    return float(sum / double(n));
}

float ShapeDistance(const ShapePoint* a, const ShapePoint* b, int n, float side) {
    // The copies live in fixed arrays, hence the upper limit on n. The 0 returned for refused
    // input equals that of a perfect match, so a caller has to check n itself.
    if (a == nullptr || b == nullptr || n < 1 || n > kShapeMaxPoints) {
        return 0;
    }
    ShapePoint na[kShapeMaxPoints];
    ShapePoint nb[kShapeMaxPoints];
    std::copy(a, a + n, na);
    std::copy(b, b + n, nb);
    NormaliseShape(na, n, side);
    NormaliseShape(nb, n, side);
    return MeanPointDistance(na, nb, n);
}

float LocationDistance(const ShapePoint* a, const ShapePoint* b, int n, float endWeight) {
    if (a == nullptr || b == nullptr || n < 1) {
        return 0;
    }
    // With one point, half would be 0 and the weight below a division by zero.
    if (n == 1) {
        return Distance(a[0], b[0]);
    }
    double sum = 0;
    double weights = 0;
    const double half = double(n - 1) / 2.0;
    const double ends = std::max(0.0, double(endWeight));
    for (int i = 0; i < n; ++i) {
        // For n = 5 and endWeight 3, half is 2 and the weights are 3, 2, 1, 2, 3, so the weighted
        // sum is divided by 11.
        const double fromMiddle = std::abs(double(i) - half) / half;
        const double w = 1.0 + (ends - 1.0) * fromMiddle;
        sum += w * double(Distance(a[i], b[i]));
        weights += w;
    }
    // Two points with an endWeight of 0 or less both weigh 0, which leaves nothing to divide by.
    return weights > 0 ? float(sum / weights) : 0.0f;
}

}  // namespace zorvo::search
