/*
 * Feeds pen events with chosen times into the state machine's recorder, then fires the replay
 * timer by hand and compares the operations that come out. Record packs a point the way the test
 * events carry it, and the host services keep the resulting list, a play index and a clock offset.
 * A fake tick clock stands still or advances per reading, so due times can be checked to the
 * millisecond. Recording needs a started state machine, and playing needs the replay switch as
 * well, so SetUp turns both on.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/Bridge.h"
#include "runtime/EngineServices.h"
#include "runtime/MouseData.h"
#include "runtime/ObjectFactory.h"
#include "runtime/qt/ApplicationIntegrationImpl.h"
#include "runtime/qt/OSImpl.h"
#include "statemachine/InputWindowController.h"
#include "statemachine/StateMachine.h"
#include "support/engine/StateMachineAccess.h"
#include "support/engine/TestEngine.h"

namespace {

// One operation as the state machine reported it. The equality operator lets whole sequences be
// compared in one check, including their order.
struct Played {
    std::string operation;
    int x;
    int y;
    int time;
    bool operator==(const Played& other) const {
        return operation == other.operation && x == other.x && y == other.y && time == other.time;
    }
};

// Found by the test framework through the type's namespace, so a failed comparison prints readable
// operations instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Played& played) {
    return out << played.operation << "(" << played.x << ", " << played.y << ") at " << played.time;
}

// A recorded trace played by timer 3 into the state machine's interim pen operations, on the
// fake tick clock.
class ReplayTest : public EngineTest {
protected:
    void SetUp() override {
        auto* factory = new TestFactory();
        factory->makeOS = [] { return new OSImplQt(); };
        factory->makeIntegration = [] { return new ApplicationIntegrationImpl(); };
        StartEngine(factory);
        ZVStateMachine& machine = *ZVStateMachine::GetInstance();
        zorvo::test::StateMachineAccess::SetStarted(true);
        machine.SetOperationObserver([this](const char* name, const ZVPoint& point, int time) {
            played.push_back({name, point.x, point.y, time});
        });
        GetObjectFactory()->GetInputWindowController()->SetReplayFlag(1);
    }
    // The machine's stop reports to the record, which goes with the fixture.
    void TearDown() override { StopEngine(); }

    // Packs x into the low 16 bits and y into the next 16; the pointer is only a carrier and
    // points to nothing. The mask keeps the sign bits of a negative y out of the upper half: 12
    // and -22 become 0xFFEA000C. Widening y before the shift keeps it from running into the sign
    // bit of an int.
    static void Record(int eventId, int time, int x, int y) {
        const uintptr_t packed = static_cast<uint16_t>(x) | static_cast<uintptr_t>(y & 0xFFFF)
                                                                << 16;
        ZVStateMachine::GetInstance()->HandleEvent(eventId, time, reinterpret_cast<void*>(packed));
    }

    // Other engine timers go through the same bridge call, so the starts are filtered by id. What
    // remains is the waits in milliseconds, in the order they were asked for.
    static std::vector<long long> ReplayTimerStarts() {
        std::vector<long long> waits;
        for (const FakeBridge::BridgeCall& call : FakeBridge::CallsTo("StartEngineTimer")) {
            if (call.ints[0] == ZVOS::kReplayTimer) {
                waits.push_back(call.ints[1]);
            }
        }
        return waits;
    }

    static ZVOS& OS() { return *GetOS(); }

    std::vector<Played> played;
};

TEST_F(ReplayTest, TheTestEventsRecordTheTraceBetweenItsMarkers) {
    OS().SetScreenRatios(480, 320, 240, 160);  // design units are doubled on the screen
    FakeBridge::SetTickMs(5000);
    Record(ZVStateMachine::kTestPenDownEvent, 0, 10, 20);
    Record(ZVStateMachine::kTestPenMoveEvent, 30, 12, -22);
    Record(ZVStateMachine::kTestPenUpEvent, 60, 14, 24);

    // A reference to the live list, so the same name shows it empty after ClearReplay. A pen-down
    // or pen-up adds a marker and a sample, a move only a sample: 2 + 1 + 2 gives the five
    // entries.
    const Array<ZVCMouseData*>& list = OS().GetReplayList();
    const struct {
        int kind, x, y, flag;
    } expected[] = {
        {ZVCMouseData::kPenDownMarker, 0, 0, 1},
        {ZVCMouseData::kFirstTime, 20, 40, 0},  // a time below 2 would read as a marker
        {30, 24, -43, 0},  // the dictionary's scaling rounds -43.5 toward zero
        {ZVCMouseData::kPenUpMarker, 1, 1, 1},
        {60, 28, 48, 0},
    };
    ASSERT_EQ(list.GetCount(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i]->kindOrTime, expected[i].kind);
        EXPECT_EQ(list[i]->x, expected[i].x);
        EXPECT_EQ(list[i]->y, expected[i].y);
        EXPECT_EQ(list[i]->flag, expected[i].flag);
    }
    EXPECT_EQ(OS().GetReplayIndex(), 0);
    // Adding the offset to a sample's time gives its due tick: the first sample falls at 5100,
    // which is 100 ms after the recording and matches the timer's wait.
    EXPECT_EQ(OS().GetReplayClockOffset(), 5000 - ZVCMouseData::kFirstTime + 100);
    EXPECT_EQ(ReplayTimerStarts(), std::vector<long long>{100});
    EXPECT_TRUE(played.empty());

    OS().ClearReplay();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(OS().GetReplayIndex(), 0);
}

// The two conditions fail differently. Before the start, events are dropped and the timer returns
// false; with the switch off, the timer returns true but plays nothing and leaves the four entries
// in place.
TEST_F(ReplayTest, NothingIsRecordedOrPlayedBeforeTheEngineStartsOrWithoutTheSwitch) {
    zorvo::test::StateMachineAccess::SetStarted(false);
    Record(ZVStateMachine::kTestPenDownEvent, 100, 1, 2);
    EXPECT_EQ(OS().GetReplayList().GetCount(), 0);
    EXPECT_FALSE(OS().OnTimer(ZVOS::kReplayTimer));

    zorvo::test::StateMachineAccess::SetStarted(true);
    Record(ZVStateMachine::kTestPenDownEvent, 100, 1, 2);
    Record(ZVStateMachine::kTestPenUpEvent, 110, 1, 2);
    GetObjectFactory()->GetInputWindowController()->SetReplayFlag(0);
    EXPECT_TRUE(OS().OnTimer(ZVOS::kReplayTimer));
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(OS().GetReplayList().GetCount(), 4);  // kept for a later replay
}

// Due times count from the moment the pen-down was played: a sample 4 ms ahead arms timer 3 for
// half the wait, one 1 ms ahead is waited for by reading the clock again, one more than 10 s
// ahead plays at once. The pen-up comes at its sample's time.
TEST_F(ReplayTest, SamplesPlayAtTheirRecordedTimes) {
    Record(ZVStateMachine::kTestPenDownEvent, 100, 10, 10);
    Record(ZVStateMachine::kTestPenMoveEvent, 104, 11, 11);
    Record(ZVStateMachine::kTestPenMoveEvent, 105, 12, 12);
    Record(ZVStateMachine::kTestPenMoveEvent, 15105, 13, 13);
    Record(ZVStateMachine::kTestPenUpEvent, 15106, 14, 14);
    // Recording arms the timer as well, and that start must not be counted among the waits below.
    FakeBridge::ClearCalls();

    // The pen-down recorded at 100 plays at 500, which fixes the offset at 400. The next sample,
    // recorded at 104, is then due at 504, and half of the 4 ms is 2.
    FakeBridge::SetTickMs(500);
    EXPECT_TRUE(OS().OnTimer(ZVOS::kReplayTimer));
    EXPECT_EQ(played, (std::vector<Played>{{"PenDown", 10, 10, 500}}));
    EXPECT_EQ(ReplayTimerStarts(), std::vector<long long>{2});  // 4 ms ahead
    EXPECT_EQ(OS().GetReplayList().GetCount(), 7);

    FakeBridge::SetTickMs(503);
    // From here each reading moves the clock by 1 ms. Without that, waiting by reading again would
    // never reach the due time.
    FakeBridge::SetTickStepMs(1);
    const int readsBefore = FakeBridge::TickReads();
    EXPECT_TRUE(OS().OnTimer(ZVOS::kReplayTimer));
    EXPECT_EQ(played, (std::vector<Played>{{"PenDown", 10, 10, 500},
                                           {"PenMove", 11, 11, 504},
                                           {"PenMove", 12, 12, 505},
                                           {"PenMove", 13, 13, 15505},
                                           {"PenUp", 14, 14, 15506}}));
    // 1 ms ahead: read again instead of arming the timer.
    EXPECT_EQ(ReplayTimerStarts(), std::vector<long long>{2});
    // The readings are 503, too early, then 504 and 505 for the two near moves, and 506 and 507
    // for the samples nearly 15 s ahead. Those two still report their due times, 15505 and 15506,
    // not the clock's.
    EXPECT_EQ(FakeBridge::TickReads() - readsBefore, 5);
    EXPECT_EQ(OS().GetReplayList().GetCount(), 0);
    EXPECT_EQ(OS().GetReplayIndex(), 0);
}

// The clock stands at 50, so the first trace gets an offset of 50 - 1000 and its move at 21000
// reports 20050. The second pen-down sets the offset to 50 - 2000, which gives the same times
// again; with the old offset it would be due at 1050. The gaps of 20 s exceed the limit for
// waiting, so one timer call plays both traces.
TEST_F(ReplayTest, ASecondTraceRestartsTheClockAtItsPenDown) {
    for (int trace = 0; trace < 2; ++trace) {
        const int start = 1000 * (trace + 1);
        Record(ZVStateMachine::kTestPenDownEvent, start, trace, 0);
        Record(ZVStateMachine::kTestPenMoveEvent, start + 20000, trace, 1);
        Record(ZVStateMachine::kTestPenUpEvent, start + 20001, trace, 2);
    }
    FakeBridge::SetTickMs(50);
    EXPECT_TRUE(OS().OnTimer(ZVOS::kReplayTimer));
    EXPECT_EQ(played, (std::vector<Played>{{"PenDown", 0, 0, 50},
                                           {"PenMove", 0, 1, 20050},
                                           {"PenUp", 0, 2, 20051},
                                           {"PenDown", 1, 0, 50},
                                           {"PenMove", 1, 1, 20050},
                                           {"PenUp", 1, 2, 20051}}));
}

}  // namespace
