/*
 * Follows mouse samples through creation, freeing and reuse. NewMouseData takes a freed sample
 * from the pool asked for or allocates one, and FreeMouseData returns it to the pool named by its
 * poolId, or deletes it when there is no state machine. The pools belong to the state machine, so
 * tests that look into them start it first. Pool 1 passes its samples to pool 0 by an event
 * carrying the whole list.
 */
#include "runtime/MouseData.h"

#include <gtest/gtest.h>

#include "statemachine/StateMachine.h"
#include "support/fakes/FakeBridge.h"
#include "support/fakes/FakeEngineServices.h"

namespace {

// Needs a running state machine, which the MouseDataPoolTest fixture starts.
MouseDataPool& Pool() {
    return ZVStateMachine::GetInstance()->GetMouseDataPool();
}

TEST(NewMouseData, MarkersBecomeTimesUnlessKept) {
    FakeBridgeScope fakes;
    struct Case {
        int32_t kind;
        bool keepMarker;
        int32_t expected;
    };
    // The two markers are replaced by kFirstTime unless kept; other values, even one as small as
    // 2, pass through unchanged.
    const Case cases[] = {{ZVCMouseData::kPenUpMarker, false, ZVCMouseData::kFirstTime},
                          {ZVCMouseData::kPenUpMarker, true, ZVCMouseData::kPenUpMarker},
                          {ZVCMouseData::kPenDownMarker, false, ZVCMouseData::kFirstTime},
                          {ZVCMouseData::kPenDownMarker, true, ZVCMouseData::kPenDownMarker},
                          {5000, false, 5000},
                          {2, false, 2}};
    for (const Case& c : cases) {
        ZVCMouseData* sample = NewMouseData(c.kind, ZVPoint(12, -3), 1, c.keepMarker);
        EXPECT_EQ(sample->kindOrTime, c.expected) << c.kind << " " << c.keepMarker;
        EXPECT_EQ(*sample, ZVPoint(12, -3));
        EXPECT_EQ(sample->poolId, 1);
        EXPECT_EQ(sample->flag, 0);
        // Without a state machine a freed sample is deleted (leak checking shows it).
        FreeMouseData(sample);
    }
    FreeMouseData(nullptr);
}

class MouseDataPoolTest : public ::testing::Test {
protected:
    void SetUp() override { FakeBridge::StartStateMachine(); }

    FakeBridgeScope fakes;
};

TEST_F(MouseDataPoolTest, FreedSamplesAreReusedFromTheirPool) {
    ZVCMouseData* sample = NewMouseData(3000, ZVPoint(1, 2), 0, false);
    // A new sample starts with flag 0, so a 7 seen after reuse shows that the pool hands samples
    // out without resetting it.
    sample->flag = 7;
    FreeMouseData(sample);
    EXPECT_EQ(Pool().GetFreeCount(0), 1);
    EXPECT_EQ(Pool().GetFreeCount(1), 0);

    // Pool 1 has nothing: a new sample.
    ZVCMouseData* other = NewMouseData(3001, ZVPoint(5, 5), 1, false);
    EXPECT_NE(other, sample);
    EXPECT_EQ(other->poolId, 1);

    ZVCMouseData* reused = NewMouseData(ZVCMouseData::kPenUpMarker, ZVPoint(8, 9), 0, true);
    EXPECT_EQ(reused, sample);
    EXPECT_EQ(*reused, ZVPoint(8, 9));
    EXPECT_EQ(reused->kindOrTime, ZVCMouseData::kPenUpMarker);
    EXPECT_EQ(reused->poolId, 0);
    EXPECT_EQ(reused->flag, 7);  // a pooled sample keeps its flag byte

    FreeMouseData(other);
    EXPECT_EQ(Pool().GetFreeCount(1), 1);
    FreeMouseData(reused);
}

TEST_F(MouseDataPoolTest, TakeFreeGivesTheSampleTheTakingPoolsId) {
    ZVCMouseData* sample = NewMouseData(3000, ZVPoint(), 1, false);
    FreeMouseData(sample);
    ZVCMouseData* taken = Pool().TakeFree(1);
    EXPECT_EQ(taken, sample);
    EXPECT_EQ(Pool().TakeFree(1), nullptr);
    EXPECT_EQ(Pool().TakeFree(0), nullptr);
    // Recycle picks the pool by the sample's poolId, so landing in pool 1 shows which id TakeFree
    // left on it.
    Pool().Recycle(taken);
    EXPECT_EQ(Pool().GetFreeCount(1), 1);
}

TEST_F(MouseDataPoolTest, CloneComesFromPoolZeroWithTheSourcesKindAndFlag) {
    // The source has pool id 1 and lives on the stack; its clones get id 0, so freeing them fills
    // pool 0.
    ZVCMouseData source(ZVPoint(4, 6), ZVCMouseData::kPenDownMarker, 1);
    source.flag = 3;
    ZVCMouseData* kept = source.Clone(true);
    EXPECT_EQ(*kept, ZVPoint(4, 6));
    EXPECT_EQ(kept->kindOrTime, ZVCMouseData::kPenDownMarker);
    EXPECT_EQ(kept->poolId, 0);
    EXPECT_EQ(kept->flag, 3);
    ZVCMouseData* timed = source.Clone(false);
    EXPECT_EQ(timed->kindOrTime, ZVCMouseData::kFirstTime);
    FreeMouseData(kept);
    FreeMouseData(timed);
    EXPECT_EQ(Pool().GetFreeCount(0), 2);
}

TEST_F(MouseDataPoolTest, ASampleOfAnotherPoolIdIsLeftAlone) {
    // Neither pool has id 7, so the sample is neither stored nor deleted; deleting it would be an
    // error, as it is on the stack.
    ZVCMouseData stray(ZVPoint(), 3000, 7);
    Pool().Recycle(&stray);
    EXPECT_EQ(Pool().GetFreeCount(0), 0);
    EXPECT_EQ(Pool().GetFreeCount(1), 0);
}

TEST_F(MouseDataPoolTest, The201stPoolOneSampleHandsTheListToTheUiThread) {
    MouseDataArray samples;
    // All samples are created before the first is freed; otherwise pool 1 would hand the same one
    // out again and its count would not grow.
    for (int i = 0; i < 201; ++i) {
        samples.Append(NewMouseData(3000 + i, ZVPoint(i, i), 1, false));
    }
    for (int i = 0; i < 200; ++i) {
        FreeMouseData(samples[i]);
    }
    EXPECT_TRUE(FakeBridge::Events().empty());
    EXPECT_EQ(Pool().GetFreeCount(1), 200);

    FreeMouseData(samples[200]);
    std::vector<FakeBridge::Event> events = FakeBridge::Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, 134);
    EXPECT_EQ(events[0].value, 0);
    // RecycleMouseData below takes this list over, so it must not be used after that call.
    auto* handed = static_cast<MouseDataArray*>(events[0].pointer);
    ASSERT_NE(handed, nullptr);
    EXPECT_EQ(handed->GetCount(), 201);
    EXPECT_EQ((*handed)[200], samples[200]);
    EXPECT_EQ(Pool().GetFreeCount(1), 0);

    // On the UI thread the samples join pool 0 and the list goes.
    ZVStateMachine::GetInstance()->RecycleMouseData(handed);
    EXPECT_EQ(Pool().GetFreeCount(0), 201);
}

TEST_F(MouseDataPoolTest, WithoutRecyclingPoolOneGrowsAndAHandedListIsDeleted) {
    FakeBridge::SetRecyclingMouseData(false);
    for (int i = 0; i < 250; ++i) {
        FreeMouseData(NewMouseData(3000, ZVPoint(), 1, false));
    }
    EXPECT_TRUE(FakeBridge::Events().empty());

    auto* handed = new MouseDataArray;
    handed->Append(NewMouseData(3000, ZVPoint(), 0, false));
    // A null entry in a handed list is allowed. With recycling off, the sample beside it does not
    // reach pool 0.
    handed->Append(nullptr);
    ZVStateMachine::GetInstance()->RecycleMouseData(handed);
    EXPECT_EQ(Pool().GetFreeCount(0), 0);
}

TEST_F(MouseDataPoolTest, RecycleArrayIntoTheChosenPool) {
    MouseDataArray samples;
    samples.Append(NewMouseData(3000, ZVPoint(), 0, false));
    samples.Append(NewMouseData(3000, ZVPoint(), 0, false));
    // Pool number 5 sends the samples to pool 1, even though they were created for pool 0. The
    // array is left empty and can be filled again.
    RecycleMouseDataArray(samples, 5);
    EXPECT_EQ(samples.GetCount(), 0);
    EXPECT_EQ(Pool().GetFreeCount(1), 2);

    samples.Append(NewMouseData(3000, ZVPoint(), 0, false));
    RecycleMouseDataArray(samples, 0);
    EXPECT_EQ(Pool().GetFreeCount(0), 1);

    Pool().Clear();
    EXPECT_EQ(Pool().GetFreeCount(0), 0);
    EXPECT_EQ(Pool().GetFreeCount(1), 0);
}

TEST(RecycleMouseDataArray, WithoutAStateMachineDeletesTheSamples) {
    FakeBridgeScope fakes;
    MouseDataArray samples;
    samples.Append(NewMouseData(3000, ZVPoint(), 0, false));
    // A null entry is accepted here as well, and the array still ends up empty.
    samples.Append(nullptr);
    RecycleMouseDataArray(samples, 0);
    EXPECT_EQ(samples.GetCount(), 0);
}

}  // namespace
