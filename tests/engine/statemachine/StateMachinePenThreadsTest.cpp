/*
 * Feeds pen input to an analyzer on its own thread and checks which samples arrive, in which order
 * and in which units. The fixture hands in a maker for the analyzer before it starts the back end,
 * so the machine runs with the recording one. The test thread makes pen calls or fires the replay
 * timer; the analyzer thread copies each sample under a mutex and wakes WaitFor, which returns the
 * list once enough have come.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "runtime/EngineServices.h"
#include "runtime/MouseData.h"
#include "runtime/ObjectFactory.h"
#include "runtime/qt/ApplicationIntegrationImpl.h"
#include "runtime/qt/OSImpl.h"
#include "statemachine/InputWindowController.h"
#include "statemachine/StateMachine.h"
#include "support/engine/StateMachineAccess.h"
#include "support/engine/TestEngine.h"
#include "trace/IPAnalyzer.h"

namespace {

// A plain copy of a sample, so the test never touches the sample object itself. The kind is either
// a marker constant or a time, because the engine keeps both in one field.
struct Seen {
    int x;
    int y;
    int kind;
    bool operator==(const Seen& other) const {
        return x == other.x && y == other.y && kind == other.kind;
    }
};

// Lets a failed comparison print readable samples. It stands in the namespace of Seen so that
// argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    return out << "(" << seen.x << ", " << seen.y << ") kind " << seen.kind;
}

// An analyzer that records every sample it takes, then analyses it as the engine's does.
class RecordingAnalyzer : public ZVCIPAnalyzer {
public:
    explicit RecordingAnalyzer(ZVBackEndLinks* links) : ZVCIPAnalyzer(links) {}

    // Returns a copy taken under the lock, since the analyzer thread may still append. There is no
    // time limit, so count must not exceed what the pen actions produce.
    std::vector<Seen> WaitFor(size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return seen.size() >= count; });
        return seen;
    }

protected:
    void AnalyzeSample(ZVCMouseData* sample) override {
        {
            // The lock covers only the copy. It is released before the waiting thread is woken and
            // before the base class analyses the sample.
            std::lock_guard<std::mutex> lock(mutex);
            seen.push_back({sample->x, sample->y, sample->kindOrTime});
        }
        changed.notify_all();
        ZVCIPAnalyzer::AnalyzeSample(sample);
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Seen> seen;
};

// The machine's interim pen operations hand every sample to the analyzer thread in design units,
// between the start marker and the end marker, as the state machine's feeding does; a replay
// drives them.
class StateMachinePenThreadsTest : public EngineTest {
protected:
    void SetUp() override {
        auto* factory = new TestFactory();
        factory->makeOS = [] { return new OSImplQt(); };
        factory->makeIntegration = [] { return new ApplicationIntegrationImpl(); };
        StartEngine(factory);
        // The maker has to be in place before StartBackEnd, or the recorder would stay null.
        zorvo::test::StateMachineAccess::SetAnalyzerMaker([this](ZVBackEndLinks* links) {
            recorder = new RecordingAnalyzer(links);
            return recorder;
        });
        zorvo::test::StateMachineAccess::StartBackEnd();
        GetOS()->SetScreenRatios(480, 320, 240, 160);  // screen units are doubled design units
    }
    void TearDown() override { StopEngine(); }

    RecordingAnalyzer* recorder = nullptr;
};

TEST_F(StateMachinePenThreadsTest, PenSamplesReachTheAnalyzerInDesignUnits) {
    ZVStateMachine& machine = *ZVStateMachine::GetInstance();
    ASSERT_NE(recorder, nullptr);
    ASSERT_TRUE(machine.IsAnalyzerRunning());
    EXPECT_EQ(machine.PenMove(0, ZVPoint(2, 2), 90), 1);  // no pen down: nothing to feed
    // A pen-down feeds two samples, the marker at (0, 0) and the point, halved from (20, 40) to
    // (10, 20). A pen-up likewise puts its marker at (1, 1) before the last point, so down, move
    // and up make five.
    EXPECT_EQ(machine.PenDown(0, ZVPoint(20, 40), 100, 0), 1);
    machine.PenMove(0, ZVPoint(30, 40), 110);
    EXPECT_EQ(machine.PenUp(0, ZVPoint(40, 42), 120, 0), 1);
    EXPECT_EQ(machine.PenUp(0, ZVPoint(40, 42), 130, 0), 0);  // already up
    EXPECT_EQ(recorder->WaitFor(5), (std::vector<Seen>{{0, 0, ZVCMouseData::kPenDownMarker},
                                                       {10, 20, 100},
                                                       {15, 20, 110},
                                                       {1, 1, ZVCMouseData::kPenUpMarker},
                                                       {20, 21, 120}}));
}

TEST_F(StateMachinePenThreadsTest, AReplayedTraceReachesTheAnalyzer) {
    ZVStateMachine& machine = *ZVStateMachine::GetInstance();
    // A machine that is not started drops its events, so the recording below would be lost.
    zorvo::test::StateMachineAccess::SetStarted(true);
    GetObjectFactory()->GetInputWindowController()->SetReplaySwitch(1);
    auto record = [&machine](int eventId, int time, int x, int y) {
        // Packs the point into the payload pointer, x in the low 16 bits and y above them: (10,
        // 20) gives 20 * 65536 + 10 = 1310730. The cast to 16 bits keeps x out of the part for y.
        const uintptr_t packed = static_cast<uint16_t>(x) | static_cast<uintptr_t>(y) << 16;
        machine.HandleEvent(eventId, time, reinterpret_cast<void*>(packed));
    };
    record(ZVStateMachine::kTestPenDownEvent, 0, 10, 20);
    record(ZVStateMachine::kTestPenMoveEvent, 20000, 15, 20);
    record(ZVStateMachine::kTestPenUpEvent, 20001, 20, 21);
    // The tick becomes the time of the replayed pen-down. One timer call then plays everything,
    // and the recorded points arrive as they are, not halved like those of a live pen.
    FakeBridge::SetTickMs(300);
    EXPECT_TRUE(GetOS()->OnTimer(ZVOS::kReplayTimer));
    // Samples more than 10 s ahead play at once; times count from the replay's pen-down.
    EXPECT_EQ(recorder->WaitFor(5), (std::vector<Seen>{{0, 0, ZVCMouseData::kPenDownMarker},
                                                       {10, 20, 300},
                                                       {15, 20, 20298},
                                                       {1, 1, ZVCMouseData::kPenUpMarker},
                                                       {20, 21, 20299}}));
}

}  // namespace
