/*
 * Feeds pen events with made-up times to a started machine and compares the samples that its
 * recording analyzer receives. Down, Move and Up turn window points into screen points, and Fed
 * predicts the sample for the same point. A pen-up away from its key is held back while a join
 * timer runs. The timeout or the next pen-down then decides whether the stroke ends or goes on.
 * The analyzer has no thread, so samples can be checked as soon as a call returns, and they pile
 * up until they are taken or cleared.
 */
#include <string>
#include <vector>

#include "engine/statemachine/PenFixture.h"
#include "statemachine/EngineEvents.h"

namespace zorvo::test {
namespace {

// Started by a pen-up that waits for a continuation, killed by the pen-down that follows.
constexpr int kJoinTimer = 6;
constexpr int kGuardTimer = 8;
// In a marker the third field holds a marker kind instead of a time. The end marker is posted
// before the stroke's last sample, not after it.
const Posted kStartMarker{0, 0, ZVCMouseData::kPenDownMarker};
const Posted kEndMarker{1, 1, ZVCMouseData::kPenUpMarker};

// Points are given in window units; the machine receives them in screen units.
class PenStrokeTest : public PenTest {
protected:
    int Down(int x, int y, int time, int pointer = 0, int replay = 0) {
        return Machine().PenDown(pointer, Screen(x, y), time, replay);
    }
    void Move(int x, int y, int time, int pointer = 0) {
        Machine().PenMove(pointer, Screen(x, y), time);
    }
    int Up(int x, int y, int time, int pointer = 0, int replay = 0) {
        return Machine().PenUp(pointer, Screen(x, y), time, replay);
    }
    // The sample the analyzer receives for a window point.
    Posted Fed(int x, int y, int time) const {
        // Goes through screen units as the machine's input does, so that both round in the same
        // way.
        const ZVPoint screen = Screen(x, y);
        return {dbm->ScaleKeyboardX(screen.x), dbm->ScaleKeyboardY(screen.y), time};
    }
    // Empties the record as well, so the next check sees only what was posted since.
    std::vector<Posted> TakePosts() {
        std::vector<Posted> taken = Posts();
        Posts().clear();
        return taken;
    }
    // A stroke from the key 'g' to the point, lifted there; what was fed is forgotten.
    void StrokeTo(int x, int y, int downTime, int upTime) {
        // Starting on g and lifting elsewhere leaves the pen-up waiting, which the join tests
        // build on. Do not pass a point on g itself.
        const ZVPoint g = KeyCentre('g');
        Down(g.x, g.y, downTime);
        Move(x, y, (downTime + upTime) / 2);
        Up(x, y, upTime);
        Posts().clear();
        // Timer calls are forgotten too, so Starts and Kills count from the end of this stroke.
        FakeBridge::ClearCalls();
    }
    int KeyRowY() const { return KeyCentre('a').y; }
};

TEST_F(PenStrokeTest, APenDownOutsideTheKeyboardIsIgnoredAndTheNextMoveStartsTheStroke) {
    const ZVPoint a = KeyCentre('a');
    int minusOne = 0;
    // Walks left until the screen x maps to window x -1 or beyond. The assert below makes sure it
    // is exactly -1, the first column outside.
    while (GetOS()->UnscaleX(minusOne) > -1) {
        --minusOne;
    }
    ASSERT_EQ(GetOS()->UnscaleX(minusOne), -1);
    const struct {
        const char* name;
        ZVPoint screen;
    } rows[] = {
        {"window x -1", ZVPoint(minusOne, Screen(a.x, a.y).y)},
        {"screen x at the screen width", ZVPoint(dbm->GetScreenWidth(), Screen(a.x, a.y).y)},
    };
    int time = 1000;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Machine().PenDown(0, row.screen, time, 0), 1);
        EXPECT_TRUE(Machine().IsPenDownOutside());
        EXPECT_TRUE(Posts().empty());
        // The stroke starts with the move's own point and time: for the first row the start
        // marker, then a sample at 1010, and nothing from the ignored pen-down at 1000.
        Move(a.x, a.y, time + 10);
        EXPECT_FALSE(Machine().IsPenDownOutside());
        EXPECT_EQ(TakePosts(), (std::vector<Posted>{kStartMarker, Fed(a.x, a.y, time + 10)}));
        Up(a.x, a.y, time + 20);
        Posts().clear();
        time += 1000;
    }
}

TEST_F(PenStrokeTest, APenUpOffItsKeyWaitsLongerNearASideEdge) {
    // The rows sit on both sides of each limit. Up to x 19, and from keyboard width - 20 on, the
    // wait is 250 ms with join kind 3; between them it is 90 ms with kind 2.
    const struct {
        const char* name;
        int x;
        int joinKind;
        long long wait;
    } rows[] = {
        {"x 19", 19, 3, 250},
        {"x 20", 20, 2, 90},
        {"x keyboard width - 21", width - 21, 2, 90},
        {"x keyboard width - 20", width - 20, 3, 250},
    };
    int time = 1000;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ZVPoint g = KeyCentre('g');
        Down(g.x, g.y, time);
        Move(row.x, KeyRowY(), time + 50);
        FakeBridge::ClearCalls();
        Posts().clear();
        EXPECT_EQ(Up(row.x, KeyRowY(), time + 100), 1);
        EXPECT_EQ(Machine().GetJoinKind(), row.joinKind);
        EXPECT_EQ(Starts(kJoinTimer), (std::vector<long long>{row.wait}));
        EXPECT_TRUE(Posts().empty());  // the pen-up sample waits
        // A timeout that carries the pen-up's own time releases the held sample, behind the end
        // marker.
        Machine().OnTapTimeout(time + 100);
        EXPECT_EQ(TakePosts(), (std::vector<Posted>{kEndMarker, Fed(row.x, KeyRowY(), time + 100)}));
        time += 1000;
    }
}

TEST_F(PenStrokeTest, APenUpOnItsKeyOnAnotherLayerOrInAReplayEndsTheStrokeAtOnce) {
    const ZVPoint g = KeyCentre('g');
    const ZVPoint a = KeyCentre('a');
    // Each row gives one reason not to wait. The last three lift on a, away from the pen-down key,
    // so only the layer or the replay flag makes them end at once.
    const struct {
        const char* name;
        ZVPoint up;
        int layer;
        int replay;
    } rows[] = {
        {"on its key", g, 0, 0},
        {"layer 1", a, 1, 0},
        {"layer 2", a, 2, 0},
        {"replay", a, 0, 1},
    };
    int time = 1000;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Machine().SetKeyboardLayer(row.layer);
        Down(g.x, g.y, time);
        Posts().clear();
        FakeBridge::ClearCalls();
        Up(row.up.x, row.up.y, time + 80, 0, row.replay);
        EXPECT_EQ(Machine().GetJoinKind(), 0);
        EXPECT_TRUE(Starts(kJoinTimer).empty());
        EXPECT_EQ(TakePosts(), (std::vector<Posted>{kEndMarker, Fed(row.up.x, row.up.y, time + 80)}));
        Machine().SetKeyboardLayer(0);
        time += 1000;
    }
}

TEST_F(PenStrokeTest, APenDownSoonOrNearTheEdgeAfterThePenUpContinuesTheTrace) {
    const int middle = KeyCentre('k').x;
    const int y = KeyRowY();
    // A gap under 90 ms joins at any of the tested distances, even from k to s. A later pen-down
    // joins only near a side edge and close by: at 200 ms, 59 units continue the trace and 60 do
    // not. In the middle, 5 units away is still too late at 90 ms.
    const struct {
        const char* name;
        int upX;
        int downX;
        int downY;
        int gap;
        bool continues;
    } rows[] = {
        {"89 ms", middle, KeyCentre('s').x, y, 89, true},
        {"90 ms", middle, KeyCentre('s').x, y, 90, false},
        {"near the left edge later", 5, 12, y, 200, true},
        {"59 units away near the right edge", width - 5, width - 5, y - 59, 200, true},
        {"60 units away near the edge", 5, 5, y - 60, 200, false},
        {"near the pen-up, not near an edge", middle, middle + 5, y, 90, false},
    };
    int time = 1000;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StrokeTo(row.upX, y, time, time + 100);
        // Without a waiting pen-up the row would not test a join at all.
        ASSERT_NE(Machine().GetJoinKind(), 0);
        const int down = time + 100 + row.gap;
        Down(row.downX, row.downY, down);
        EXPECT_EQ(Kills(kJoinTimer), 1);
        EXPECT_EQ(Machine().GetJoinKind(), 0);
        // When the trace continues, the held pen-up becomes an ordinary sample with no markers
        // around it. Otherwise it closes the old stroke before the start marker of the new one.
        const std::vector<Posted> continued{Fed(row.upX, y, time + 100),
                                            Fed(row.downX, row.downY, down)};
        const std::vector<Posted> restarted{kEndMarker, Fed(row.upX, y, time + 100), kStartMarker,
                                            Fed(row.downX, row.downY, down)};
        EXPECT_EQ(TakePosts(), row.continues ? continued : restarted);
        // Lifted as a replay, which never waits, so no pending join leaks into the next row.
        Up(row.downX, row.downY, down + 50, 0, 1);
        Posts().clear();
        time += 1000;
    }
}

TEST_F(PenStrokeTest, AStaleJoinTimeoutOnlyEndsTheWait) {
    const int x = KeyCentre('k').x;
    StrokeTo(x, KeyRowY(), 1000, 1100);
    ASSERT_EQ(Machine().GetJoinKind(), 2);
    // 1050 lies before the pen-up at 1100, so this timeout belongs to an earlier wait. It resets
    // the join kind but posts nothing, and the sample stays held.
    Machine().HandleEvent(kEventTapTimeout, 1050, nullptr);
    EXPECT_EQ(Machine().GetJoinKind(), 0);
    EXPECT_TRUE(Posts().empty());
    // The wait's own expiry posts the pen-up time; the stroke then ends.
    StateMachineAccess::SetJoinKind(2);
    // With delivery on, the event posted by the timer reaches the machine within OnTimer, so the
    // samples are there on return.
    FakeBridge::SetEventDelivery(true);
    EXPECT_TRUE(GetOS()->OnTimer(kJoinTimer));
    EXPECT_EQ(TakePosts(), (std::vector<Posted>{kEndMarker, Fed(x, KeyRowY(), 1100)}));
}

TEST_F(PenStrokeTest, ASecondPointerTakesOverOnlyAFingerRestingOnItsKey) {
    const ZVPoint g = KeyCentre('g');
    const ZVPoint k = KeyCentre('k');
    Down(g.x, g.y, 1000);
    Posts().clear();
    EXPECT_EQ(Down(k.x, k.y, 1100, 1), 1);
    // The resting finger was lifted where it rests: a whole pen-up of its stroke.
    EXPECT_EQ(TakePosts(), (std::vector<Posted>{kEndMarker, Fed(g.x, g.y, 1100)}));
    EXPECT_EQ(Machine().GetActivePointer(), 1);
    EXPECT_TRUE(Machine().IsPointerSwitched());
    // The second finger feeds nothing while it moves; its stroke is made up at its pen-up.
    Move(k.x + 2, k.y, 1150, 1);
    EXPECT_TRUE(Posts().empty());
    // Its pen-up presses where it was: a stroke of its own.
    Up(k.x + 2, k.y, 1200, 1);
    const std::vector<Posted> pressed = TakePosts();
    // Guards the two index accesses below.
    ASSERT_GE(pressed.size(), 2u);
    EXPECT_EQ(pressed[0], kStartMarker);
    EXPECT_EQ(pressed[1].x, Fed(k.x + 2, k.y, 0).x);
    EXPECT_FALSE(Machine().IsPointerSwitched());
    EXPECT_EQ(Machine().GetActivePointer(), 0);

    // A finger that left its key keeps the stroke from a second one, which nobody owns then.
    Down(g.x, g.y, 3000);
    // Leaving g is what changes the outcome: the second pen-down still returns 1, but it neither
    // lifts the first finger nor takes over.
    Move(k.x, k.y, 3050);
    Posts().clear();
    EXPECT_EQ(Down(g.x, g.y, 3100, 1), 1);
    EXPECT_TRUE(Posts().empty());
    EXPECT_EQ(Machine().GetActivePointer(), 0);
    EXPECT_FALSE(Machine().IsPointerSwitched());
}

TEST_F(PenStrokeTest, AWaitingPenUpSampleGoesWithTheClearedSamples) {
    const int y = KeyRowY();
    StrokeTo(KeyCentre('k').x, y, 1000, 1100);
    ASSERT_NE(Machine().GetJoinKind(), 0);
    Machine().ClearTraceSamples();
    const ZVPoint a = KeyCentre('a');
    Down(a.x, a.y, 1500);
    // Neither an end marker nor the point on k appears, although a pen-down after an uncleared
    // wait would post both first.
    EXPECT_EQ(TakePosts(), (std::vector<Posted>{kStartMarker, Fed(a.x, a.y, 1500)}));
}

TEST_F(PenStrokeTest, AMarkedTraceIsKeptForAMinute) {
    StrokeTo(KeyCentre('k').x, KeyRowY(), 1000, 1100);
    const int samples = Machine().GetCurrentTrace().GetCount();
    ASSERT_GT(samples, 0);
    // The minute is measured on the fake tick clock, not on the pen times. Marked at 5000, the
    // trace survives a clear at 64999 and goes with one at 65000.
    FakeBridge::SetTickMs(5000);
    Machine().MarkSampleRange(0, samples);
    FakeBridge::SetTickMs(5000 + 59999);
    Machine().ClearTraceSamples();
    EXPECT_EQ(Machine().GetCurrentTrace().GetCount(), samples);
    FakeBridge::SetTickMs(5000 + 60000);
    Machine().ClearTraceSamples();
    EXPECT_EQ(Machine().GetCurrentTrace().GetCount(), 0);
}

TEST_F(PenStrokeTest, TheStrokeLengthGrowsInDesignUnitsAcrossAJoin) {
    const int y = KeyRowY();
    const int a = KeyCentre('a').x;
    const int k = KeyCentre('k').x;
    const int l = KeyCentre('l').x;
    Down(a, y, 1000);
    Move(k, y, 1020);
    Up(k, y, 1040);
    const int before = Machine().GetPathLength();
    Down(l, y, 1060);  // 20 ms later: the same trace
    EXPECT_GT(Machine().GetPathLength(), before);
    // The length is not reset by the join. All points share one y, so it must equal the plain x
    // distance from a to l in the units the analyzer gets.
    EXPECT_EQ(Machine().GetPathLength(), Fed(l, y, 0).x - Fed(a, y, 0).x);  // a straight line
}

// --- the engine timers around the strokes ---

TEST_F(PenStrokeTest, TimerExpiriesAfterStopDoNothing) {
    // Leaves a join wait pending, so that its timer would have something to do if the machine were
    // still running.
    StrokeTo(KeyCentre('k').x, KeyRowY(), 1000, 1100);
    Machine().Stop();
    FakeBridge::ClearEvents();
    // The ids include the join timer 6 and the guard timer 8.
    for (int id = 0; id <= 10; ++id) {
        EXPECT_FALSE(GetOS()->OnTimer(id)) << id;
    }
    EXPECT_TRUE(FakeBridge::Events().empty());
}

TEST_F(PenStrokeTest, APendingGuardTimeAppliesFromTheNextPenDown) {
    const ZVPoint g = KeyCentre('g');
    Down(g.x, g.y, 1000);
    Machine().HandleEvent(kEventGuardTime, 300, nullptr);
    Up(g.x, g.y, 1050);
    // One start of 600 ms, made by the pen-down. The new value of 300 arrived during the stroke
    // and did not restart the timer.
    EXPECT_EQ(Starts(kGuardTimer), (std::vector<long long>{600}));
    FakeBridge::ClearCalls();
    Down(g.x, g.y, 2000);
    EXPECT_EQ(Starts(kGuardTimer), (std::vector<long long>{300}));
    EXPECT_EQ(Machine().GetGuardTime(), 300);
}

TEST_F(PenStrokeTest, TheGuardAndLongPressExpiriesPostTheKeyUnderThePen) {
    const ZVPoint g = KeyCentre('g');
    FakeBridge::ClearEvents();
    Down(g.x, g.y, 1000);
    const int key = Machine().GetCurrentKey();
    ASSERT_NE(key, kNoKey);
    // The expiries are called directly, so no real time has to pass.
    Machine().PostPendingTap();
    Machine().OnLongPressTimer();
    Move(KeyCentre('l').x, g.y, 1100);  // off the key
    // Off the key the long press still posts an event, with kNoKey as its value.
    Machine().OnLongPressTimer();
    std::vector<std::pair<int, int>> posted;
    for (const FakeBridge::Event& event : FakeBridge::Events()) {
        // Other events may be posted during the stroke, so only these two kinds are compared, in
        // their order.
        if (event.id == kEventPendingTap || event.id == kEventLongPress) {
            posted.emplace_back(event.id, event.value);
        }
    }
    EXPECT_EQ(posted, (std::vector<std::pair<int, int>>{{kEventPendingTap, key},
                                                         {kEventLongPress, key},
                                                         {kEventLongPress, kNoKey}}));
}

}  // namespace
}  // namespace zorvo::test
