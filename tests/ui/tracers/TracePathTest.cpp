/*
 * Checks the storage of a finger trace from the bottom up: first the ring that holds a limited
 * number of references, then the path with its length, interpolation, trimming, expiry and jitter.
 * Time and chance are passed in as functions, so expiry and jitter give the same result on every
 * run. Index 0 is the oldest point. Several tests check the length next to the count, because one
 * can change without the other.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ui/tracers/TracePath.h"
#include "ui/util/RingBuffer.h"

namespace {

ZvTouchInfo Touch(int x, int y, int time = 0, int sequence = 0) {
    ZvTouchInfo touch;
    touch.x = x;
    touch.y = y;
    touch.time = time;
    touch.sequence = sequence;
    touch.id = 0;
    touch.primary = true;
    return touch;
}

// The ring is tested with references, so a null one can stand for no element. The value tells
// which element ended up where.
struct Counted : RefCounted {
    explicit Counted(int value) : value(value) {}
    int value;
};

TEST(RingBufferTest, APushIntoAFullRingOverwritesTheOldestOrIsRefused) {
    for (bool overwrite : {true, false}) {
        SCOPED_TRACE(overwrite);
        RingBuffer<RefPtr<Counted>> ring(3);
        ring.SetOverwrite(overwrite);
        for (int i = 1; i <= 3; ++i) {
            EXPECT_TRUE(ring.Push(RefPtr<Counted>(new Counted(i))));
        }
        EXPECT_TRUE(ring.IsFull());
        // Push answers whether the element went in. A ring full with 1, 2, 3 becomes 2, 3, 4 when
        // it overwrites and stays 1, 2, 3 when it refuses.
        EXPECT_EQ(ring.Push(RefPtr<Counted>(new Counted(4))), overwrite);
        ASSERT_EQ(ring.GetSize(), 3);
        EXPECT_EQ(ring.At(0)->value, overwrite ? 2 : 1);
        EXPECT_EQ(ring.At(2)->value, overwrite ? 4 : 3);
        // An index past the newest element gives a null reference.
        EXPECT_FALSE(ring.At(3));
    }
}

TEST(RingBufferTest, TakeOldestEmptiesInOrderAcrossTheWrapAndThenAnswersNull) {
    RingBuffer<RefPtr<Counted>> ring(2);
    // Five pushes into two slots leave 4 and 5. A new ring overwrites without being told to.
    for (int i = 1; i <= 5; ++i) {
        ring.Push(RefPtr<Counted>(new Counted(i)));
    }
    EXPECT_EQ(ring.TakeOldest()->value, 4);
    EXPECT_EQ(ring.TakeOldest()->value, 5);
    EXPECT_FALSE(ring.TakeOldest());
    EXPECT_EQ(ring.GetSize(), 0);
    // The ring has wrapped and been emptied before it grows. All five pushes must fit, so nothing
    // of the old size may linger.
    ring.Resize(5);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_TRUE(ring.Push(RefPtr<Counted>(new Counted(i))));
    }
    EXPECT_EQ(ring.GetSize(), 5);
    ring.Clear();
    EXPECT_TRUE(ring.IsEmpty());
}

TEST(TracePathTest, AFreshPathIsEmptyWithItsDefaults) {
    ZvTracePath path;
    EXPECT_EQ(path.GetPointCount(), 0);
    EXPECT_FALSE(path.IsDrawable());
    EXPECT_EQ(path.GetLength(), 0);
    EXPECT_EQ(path.GetMaxLength(), 500);
    EXPECT_EQ(path.GetMinDrawLength(), 8);
    EXPECT_EQ(path.GetExpire(), 0);
    EXPECT_EQ(path.GetInterpolationStep(), 0);
}

TEST(TracePathTest, ThePathBecomesDrawableWhenItsLengthReachesTheMinimum) {
    ZvTracePath path;
    path.AddPoint(Touch(0, 0));
    EXPECT_FALSE(path.IsDrawable());  // the first point adds no length
    path.AddPoint(Touch(5, 0));
    EXPECT_EQ(path.GetLength(), 5);
    EXPECT_FALSE(path.IsDrawable());
    // 5 + 3 = 8 is exactly the minimum, and that is enough.
    path.AddPoint(Touch(8, 0));
    EXPECT_EQ(path.GetLength(), 8);
    EXPECT_TRUE(path.IsDrawable());
    path.Clear();
    EXPECT_FALSE(path.IsDrawable());
    EXPECT_EQ(path.GetLength(), 0);
}

TEST(TracePathTest, InterpolationFillsEvenStepsStampedBetweenTheSamples) {
    ZvTracePath path;
    path.SetInterpolationStep(7);
    path.AddPoint(Touch(100, 50, 1000, 4));
    path.AddPoint(Touch(130, 50, 1040, 5));
    // 30 px hold 30 / 7 = 4 whole steps, at 107, 114, 121 and 128, which with the two samples
    // makes 6 points. The 40 ms are shared among the four steps, so the last filled point is
    // stamped 1040, the same as the sample after it.
    ASSERT_EQ(path.GetPointCount(), 6);
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const RefPtr<ZvTouchInfo> touch = path.GetPointTouch(k);
        EXPECT_EQ(touch->x, 100 + 7 * k);
        EXPECT_EQ(touch->y, 50);
        EXPECT_EQ(touch->time, 1000 + 10 * k);
        // The sequence -1 tells a filled point from a sampled one.
        EXPECT_EQ(touch->sequence, -1);
    }
    EXPECT_EQ(path.GetPointTouch(5)->x, 130);
    EXPECT_EQ(path.GetPointTouch(5)->sequence, 5);
    // Four steps of 7 and a rest of 2: filling in does not change the length.
    EXPECT_EQ(path.GetLength(), 30);
}

TEST(TracePathTest, TrimmingKeepsTheMaxLengthFromTheNewestEndButNeverTheLastPoint) {
    ZvTracePath path;
    for (int i = 0; i <= 60; ++i) {
        path.AddPoint(Touch(i * 10, 0));
        path.TrimToMaxLength();
    }
    // The trace runs from 0 to 600. Its newest 500 px begin at 100, and 100 to 600 in tens makes
    // 51 points.
    EXPECT_EQ(path.GetPointCount(), 51);
    EXPECT_EQ(path.GetLength(), 500);
    EXPECT_EQ(path.GetPointTouch(0)->x, 100);

    ZvTracePath single;
    // No length is as small as -1, so going by length alone the trimming would empty the path.
    single.SetMaxLength(-1);
    single.AddPoint(Touch(0, 0));
    single.TrimToMaxLength();
    EXPECT_EQ(single.GetPointCount(), 1);
}

TEST(TracePathTest, ExpiryDropsPointsStampedAtOrBeforeTheCutOff) {
    struct Case {
        int now;
        int left;
    };
    // With an expiry of 1000 the cut-off is now - 1000: 999 keeps all three points, 1000 drops the
    // first, 1010 the first two, and 4000 the lot.
    for (const Case& c : std::vector<Case>{{1999, 3}, {2000, 2}, {2010, 1}, {5000, 0}}) {
        SCOPED_TRACE(c.now);
        ZvTracePath path;
        path.SetClock([&c] { return c.now; });
        path.AddPoint(Touch(0, 0, 1000));
        path.AddPoint(Touch(10, 0, 1010));
        path.AddPoint(Touch(20, 0, 1020));
        EXPECT_EQ(path.ExpireOld(), 0);  // expire 0 never drops
        path.SetExpire(1000);
        EXPECT_EQ(path.ExpireOld(), 3 - c.left);
        EXPECT_EQ(path.GetPointCount(), c.left);
        EXPECT_EQ(path.GetLength(), c.left >= 2 ? 10 * (c.left - 1) : 0);
    }
}

TEST(TracePathTest, APointTheFullRingDropsLeavesTheLength) {
    ZvTracePath path;
    path.SetMaxLength(10000);
    for (int i = 0; i <= ZvTracePath::kCapacity; ++i) {
        path.AddPoint(Touch(i, 0));
    }
    EXPECT_EQ(path.GetPointCount(), ZvTracePath::kCapacity);
    EXPECT_EQ(path.GetPointTouch(0)->x, 1);
    // The step from 0 to 1 stays counted although the point at 0 is gone, so the length is one
    // more than the remaining points span.
    EXPECT_EQ(path.GetLength(), ZvTracePath::kCapacity);
}

TEST(TracePathTest, JitterMovesDrawnPositionsByOnePixelAndLeavesTheTouches) {
    ZvTracePath path;
    // x then y for each point, in order: -1, +1, 0, then the walk goes on.
    std::vector<int> draws{0, 2, 1, 0, 2, 2, 0, 0, 0};
    size_t next = 0;
    // Draws of 0, 1 and 2 become offsets of -1, 0 and +1. A pass over three points uses six draws,
    // so the second pass begins with the seventh and eighth, both 0, and takes the first point
    // from 9,11 to 8,10.
    path.SetChance([&] { return draws[next++ % draws.size()]; });
    path.AddPoint(Touch(10, 10));
    path.AddPoint(Touch(20, 10));
    path.AddPoint(Touch(30, 10));
    EXPECT_EQ(path.Jitter(), 3);
    EXPECT_EQ(path.GetPointPosition(0), QPoint(9, 11));
    EXPECT_EQ(path.GetPointPosition(1), QPoint(20, 9));
    EXPECT_EQ(path.GetPointPosition(2), QPoint(31, 11));
    EXPECT_EQ(path.Jitter(), 3);
    EXPECT_EQ(path.GetPointPosition(0), QPoint(8, 10));  // the offsets accumulate
    EXPECT_EQ(path.GetPointTouch(0)->x, 10);
    EXPECT_EQ(path.GetPointTouch(0)->y, 10);
    // The length is still that of the touches, not of the jittered positions.
    EXPECT_EQ(path.GetLength(), 20);
}

}  // namespace
