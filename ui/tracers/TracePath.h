#pragma once

#include <QPoint>

#include <functional>

#include "ui/engine/TouchInfo.h"
#include "ui/runtime/RefCounted.h"
#include "ui/util/RingBuffer.h"

// One point of a finger path: the touch sample it came from (never changed) and the position it
// is drawn at, which the animated styles shake. Lengths are measured on the touch positions.
class ZvTracePoint : public RefCounted {
public:
    explicit ZvTracePoint(const RefPtr<ZvTouchInfo>& touch);
    ~ZvTracePoint() override;

    RefPtr<ZvTouchInfo> touch;
    int x;
    int y;
};

// The recent part of a finger's path: a ring of 400 points with its total length, trimmed from
// its start beyond a maximum length or an age, optionally filled with evenly spaced points
// between distant samples. Time and chance come from hooks (the time of day and rand() unless
// set), so that the tracers and their tests share one clock and one source. UI thread only.
class ZvTracePath : public RefCounted {
public:
    using Clock = std::function<int()>;
    using Chance = std::function<int()>;

    static constexpr int kCapacity = 400;

    ZvTracePath();
    ~ZvTracePath() override;

    // A new point on a fresh copy of the sample.
    virtual RefPtr<ZvTracePoint> CreatePoint(const ZvTouchInfo& touch);

    void AddPoint(const ZvTouchInfo& touch);
    void RemoveOldest();
    void TrimToMaxLength();
    // Drops the points stamped at or before now - expire; the number dropped.
    int ExpireOld();
    // Moves every drawn position by -1, 0 or +1 on each axis; the point count.
    int Jitter();
    void Clear();
    void ResetPath(int n);

    bool IsDrawable() const;
    int GetPointCount() const;
    QPoint GetPointPosition(int i) const;
    RefPtr<ZvTouchInfo> GetPointTouch(int i) const;
    RefPtr<ZvTracePoint> GetPoint(int i) const;
    int GetLength() const { return length; }

    void SetExpire(int ms) { expire = ms; }
    int GetExpire() const { return expire; }
    void SetMaxLength(int px) { maxLength = px; }
    int GetMaxLength() const { return maxLength; }
    void SetMinDrawLength(int px) { minDrawLength = px; }
    int GetMinDrawLength() const { return minDrawLength; }
    void SetInterpolationStep(int px) { interpolationStep = px; }
    int GetInterpolationStep() const { return interpolationStep; }

    void SetClock(const Clock& value);
    void SetChance(const Chance& value);
    int Now() const { return clock(); }
    // A non-negative draw from the path's source of chance.
    int NextChance() const { return chance(); }

private:
    void Push(const ZvTouchInfo& touch);

    RingBuffer<RefPtr<ZvTracePoint>> points;
    int expire = 0;
    int maxLength = 500;
    int length = 0;
    int minDrawLength = 8;
    int interpolationStep = 0;
    bool drawable = false;
    Clock clock;
    Chance chance;
};
