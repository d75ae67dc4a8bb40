#include <cstdint>
#include <string>
#include <vector>

#include "engine/statemachine/PenFixture.h"
#include "runtime/EngineServices.h"
#include "runtime/ObjectFactory.h"
#include "statemachine/InputWindowController.h"

namespace zorvo::test {
namespace {

// One pen operation as the machine reported it, with the replay's count of delivered samples at
// that moment.
struct Ran {
    std::string operation;
    ZVPoint point;
    int64_t delivered;
    bool operator==(const Ran& other) const {
        return operation == other.operation && point.x == other.point.x &&
               point.y == other.point.y && delivered == other.delivered;
    }
};

std::ostream& operator<<(std::ostream& out, const Ran& ran) {
    return out << ran.operation << "(" << ran.point.x << ", " << ran.point.y << ") after "
               << ran.delivered << " delivered";
}

// A trace recorded through the test-sample events and played by the host services' replay
// (timer 3) into the pen operations of a started machine. Samples lie 20 s apart, so that each
// plays at once and the whole trace plays in one expiry.
class PenReplayTest : public PenTest {
protected:
    static constexpr int kSampleGapMs = 20000;

    void SetUp() override {
        PenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        GetObjectFactory()->GetInputWindowController()->SetReplayFlag(1);
        Machine().SetOperationObserver([this](const char* name, const ZVPoint& point, int) {
            const std::string operation = name;
            if (operation == "PenDown" || operation == "PenMove" || operation == "PenUp") {
                ran.push_back({operation, point, GetOS()->GetReplayedSampleCount() - before});
            }
        });
    }
    void TearDown() override {
        if (ZVStateMachine* machine = ZVStateMachine::GetInstance()) {
            machine->SetOperationObserver(nullptr);
        }
        PenTest::TearDown();
    }

    // The key's centre in the design units the recording takes.
    ZVPoint DesignCentre(char letter) const {
        const ZVDbm::Keyboard& keyboard = dbm->GetKeyboard(ZVDbm::kMainKeyboard);
        ZVPoint centre;
        keyboard.GetKeyCenter(keyboard.GetKeyForChar(static_cast<uint8_t>(letter)), centre, true);
        return centre;
    }
    // Where the recording puts a design point on the screen.
    ZVPoint OnScreen(const ZVPoint& design) const {
        return ZVPoint(dbm->ScaleX(design.x), dbm->ScaleY(design.y));
    }
    // Records the trace and plays it; the last point lifts the pen.
    void Replay(const std::vector<ZVPoint>& design) {
        before = GetOS()->GetReplayedSampleCount();
        ran.clear();
        Posts().clear();
        for (size_t i = 0; i < design.size(); ++i) {
            const int event = i == 0                   ? ZVStateMachine::kTestPenDownEvent
                              : i + 1 == design.size() ? ZVStateMachine::kTestPenUpEvent
                                                       : ZVStateMachine::kTestPenMoveEvent;
            const uintptr_t packed = static_cast<uint16_t>(design[i].x) |
                                     static_cast<uintptr_t>(static_cast<uint16_t>(design[i].y))
                                         << 16;
            Machine().HandleEvent(event, 100 + static_cast<int>(i) * kSampleGapMs,
                                  reinterpret_cast<void*>(packed));
        }
        EXPECT_TRUE(GetOS()->OnTimer(ZVOS::kReplayTimer));
        EXPECT_EQ(GetOS()->GetReplayList().GetCount(), 0);  // played to its end
        // The pen-up away from the pen-down key waits for a continuation: let it end.
        Machine().OnTapTimeout(Machine().GetPenUpTime());
    }
    // What the analyzer received, the samples without their times (the replay's clock).
    std::vector<Posted> PostedPoints() const {
        std::vector<Posted> points;
        for (const Posted& posted : analyzer->posts) {
            points.push_back(
                {posted.x, posted.y, posted.kind < ZVCMouseData::kFirstTime ? posted.kind : 0});
        }
        return points;
    }
    Posted Fed(const ZVPoint& design) const {
        const ZVPoint screen = OnScreen(design);
        return {dbm->ScaleKeyboardX(screen.x), dbm->ScaleKeyboardY(screen.y), 0};
    }

    std::vector<Ran> ran;
    int64_t before = 0;
};

// Every delivered sample runs its own pen operation once. A trace that starts off the keyboard
// adds exactly one pen-down for each move while the pen is still counted as down outside: run
// inside that move, at its point, so the stroke starts where the trace enters the keyboard.
TEST_F(PenReplayTest, EachSampleRunsOneOperationAndAMoveFromOffTheKeyboardAddsItsPenDown) {
    const ZVPoint a = DesignCentre('a');
    const ZVPoint s = DesignCentre('s');
    const ZVPoint d = DesignCentre('d');
    const int keyA = dbm->GetKeyboard(ZVDbm::kMainKeyboard).GetKeyForChar('a');
    const ZVPoint leftOff(-3, a.y);
    // Far enough out that the screen-to-window rounding keeps them off the keyboard.
    const ZVPoint highOff(a.x, -16);
    const ZVPoint lessHighOff(a.x, -8);
    const struct {
        const char* name;
        std::vector<ZVPoint> trace;
        std::vector<Ran> ran;
    } rows[] = {
        {"starts on a key",
         {a, s, d},
         {{"PenDown", OnScreen(a), 1}, {"PenMove", OnScreen(s), 2}, {"PenUp", OnScreen(d), 3}}},
        {"starts left of the keyboard",
         {leftOff, a, s, d},
         {{"PenDown", OnScreen(leftOff), 1},
          {"PenMove", OnScreen(a), 2},
          {"PenDown", OnScreen(a), 2},
          {"PenMove", OnScreen(s), 3},
          {"PenUp", OnScreen(d), 4}}},
        {"starts with two samples above the keyboard",
         {highOff, lessHighOff, a, s, d},
         {{"PenDown", OnScreen(highOff), 1},
          {"PenMove", OnScreen(lessHighOff), 2},
          {"PenDown", OnScreen(lessHighOff), 2},
          {"PenMove", OnScreen(a), 3},
          {"PenDown", OnScreen(a), 3},
          {"PenMove", OnScreen(s), 4},
          {"PenUp", OnScreen(d), 5}}},
    };
    const Posted start{0, 0, ZVCMouseData::kPenDownMarker};
    const Posted end{1, 1, ZVCMouseData::kPenUpMarker};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Replay(row.trace);
        EXPECT_EQ(ran, row.ran);
        EXPECT_EQ(GetOS()->GetReplayedSampleCount() - before,
                  static_cast<int64_t>(row.trace.size()));
        // Each row's stroke is the same: from a, through s, lifted on d; nothing fed twice.
        EXPECT_EQ(PostedPoints(), (std::vector<Posted>{start, Fed(a), Fed(s), end, Fed(d)}));
        EXPECT_EQ(Machine().GetPenDownKey(), keyA);
        EXPECT_FALSE(Machine().IsPenDownOutside());
    }
}

}  // namespace
}  // namespace zorvo::test
