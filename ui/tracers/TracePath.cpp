/*
 * Stores the recent samples of a finger path and keeps a running length for them. AddPoint fills
 * wide gaps, adds the distance to `length` and marks the path drawable once the minimum is
 * reached. TrimToMaxLength and ExpireOld shorten it from the oldest end through RemoveOldest,
 * which takes each lost segment off the length. Jitter moves only the drawn positions, so lengths
 * and times, which are read from the touches, stay unaffected.
 */
#include "ui/tracers/TracePath.h"

#include <cstdlib>

#include "ui/util/Geometry.h"
#include "ui/util/Time.h"

namespace {

RefPtr<ZvTouchInfo> CopyTouch(const ZvTouchInfo& touch) {
    RefPtr<ZvTouchInfo> copy(new ZvTouchInfo());
    copy->x = touch.x;
    copy->y = touch.y;
    copy->id = touch.id;
    copy->primary = touch.primary;
    copy->time = touch.time;
    copy->sequence = touch.sequence;
    return copy;
}

QPoint TouchPosition(const ZvTouchInfo& touch) {
    return QPoint(touch.x, touch.y);
}

}  // namespace

ZvTracePoint::ZvTracePoint(const RefPtr<ZvTouchInfo>& touch)
    : touch(touch), x(touch ? touch->x : 0), y(touch ? touch->y : 0) {}

ZvTracePoint::~ZvTracePoint() = default;

ZvTracePath::ZvTracePath() : points(kCapacity), clock(GetTimeOfDayMs), chance(std::rand) {}

ZvTracePath::~ZvTracePath() = default;

RefPtr<ZvTracePoint> ZvTracePath::CreatePoint(const ZvTouchInfo& touch) {
    return RefPtr<ZvTracePoint>(new ZvTracePoint(CopyTouch(touch)));
}

void ZvTracePath::Push(const ZvTouchInfo& touch) {
    // A full ring drops its oldest point without shortening the length: the total runs ahead
    // of the points kept, and trimming catches up from the oldest end.
    points.Push(CreatePoint(touch));
}

void ZvTracePath::AddPoint(const ZvTouchInfo& touch) {
    if (!points.IsEmpty()) {
        // Holding a reference keeps the previous sample alive even if the pushes below drop it
        // from the ring.
        const RefPtr<ZvTouchInfo> last = points.At(points.GetSize() - 1)->touch;
        const int d = GetPointDistance(TouchPosition(*last), TouchPosition(touch));
        const int step = interpolationStep;
        if (step > 0 && step < d) {
            // As step < d, n is at least 1. With step 10 and a move from x 0 to x 35, n is 3 and
            // dx is 11, giving samples at 11, 22 and 33 before the real touch at 35.
            const int n = d / step;
            const int dx = (touch.x - last->x) / n;
            const int dy = (touch.y - last->y) / n;
            const int dt = (touch.time - last->time) / n;
            for (int k = 1; k <= n; ++k) {
                ZvTouchInfo sample;
                sample.x = last->x + k * dx;
                sample.y = last->y + k * dy;
                sample.time = last->time + k * dt;
                sample.id = last->id;
                sample.primary = last->primary;
                sample.sequence = -1;
                Push(sample);
            }
        }
        // The whole distance is added once, not per filled-in sample. The first point after Clear
        // adds none, so it cannot make the path drawable even with a minimum of 0. Once set,
        // `drawable` lasts until Clear, however much is trimmed.
        length += d;
        if (length >= minDrawLength) {
            drawable = true;
        }
    }
    Push(touch);
}

void ZvTracePath::RemoveOldest() {
    const RefPtr<ZvTracePoint> removed = points.TakeOldest();
    if (points.IsEmpty()) {
        // An empty path has no length, so whatever rounding or dropped points left in the total is
        // wiped here.
        length = 0;
        return;
    }
    if (removed) {
        length -= GetPointDistance(TouchPosition(*removed->touch),
                                   TouchPosition(*points.At(0)->touch));
    }
}

void ZvTracePath::TrimToMaxLength() {
    // With segments of 300, 150 and 120 and a maximum of 500, the total of 570 loses the oldest
    // segment and stops at 270. The newest point is never removed.
    while (length > maxLength && points.GetSize() >= 2) {
        RemoveOldest();
    }
}

int ZvTracePath::ExpireOld() {
    if (expire == 0 || points.IsEmpty()) {
        return 0;
    }
    // With the clock at 5000 and an expiry of 1000, a point stamped 4000 goes and one stamped 4001
    // stays. The scan stops at the first younger point, so it relies on points being in time order
    // and stamped on the same time base as the clock.
    const int cutoff = clock() - expire;
    int count = 0;
    while (!points.IsEmpty() && points.At(0)->touch->time <= cutoff) {
        RemoveOldest();
        ++count;
    }
    return count;
}

int ZvTracePath::Jitter() {
    const int count = points.GetSize();
    for (int i = 0; i < count; ++i) {
        const RefPtr<ZvTracePoint> point = points.At(i);
        // Shifts add up over repeated calls, as the position is changed in place. The source of
        // chance must not return negative numbers, or the remainder would lead to steps beyond -1.
        point->x += chance() % 3 - 1;
        point->y += chance() % 3 - 1;
    }
    return count;
}

void ZvTracePath::Clear() {
    points.Clear();
    drawable = false;
    length = 0;
}

// Settings such as the maximum length and the expiry survive both this and Clear.
void ZvTracePath::ResetPath(int n) {
    Clear();
    points.Resize(n);
}

bool ZvTracePath::IsDrawable() const {
    return !points.IsEmpty() && drawable;
}

int ZvTracePath::GetPointCount() const {
    return points.GetSize();
}

QPoint ZvTracePath::GetPointPosition(int i) const {
    const RefPtr<ZvTracePoint> point = points.At(i);
    return point ? QPoint(point->x, point->y) : QPoint();
}

RefPtr<ZvTouchInfo> ZvTracePath::GetPointTouch(int i) const {
    const RefPtr<ZvTracePoint> point = points.At(i);
    return point ? point->touch : RefPtr<ZvTouchInfo>();
}

RefPtr<ZvTracePoint> ZvTracePath::GetPoint(int i) const {
    return points.At(i);
}

void ZvTracePath::SetClock(const Clock& value) {
    // An empty function restores the default, so calling `clock` always has a target.
    clock = value ? value : Clock(GetTimeOfDayMs);
}

void ZvTracePath::SetChance(const Chance& value) {
    chance = value ? value : Chance(std::rand);
}
