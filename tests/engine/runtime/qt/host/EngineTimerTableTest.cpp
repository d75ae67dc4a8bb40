#include "runtime/qt/host/EngineTimerTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/Bridge.h"
#include "runtime/qt/OSImpl.h"
#include "support/engine/TestEngine.h"
#include "support/fakes/FakeBridge.h"

namespace {

// The engine timers of the fake bridge: a state machine on the fake host services, whose timer
// entry records the ids it receives.
class EngineTimerTableTest : public EngineTest {
protected:
    void SetUp() override { StartEngine(); }
};

// Host services whose timer entry notes the id with the tick clock and the time of day it sees.
class ClockOS : public OSImplQt {
public:
    explicit ClockOS(std::vector<std::string>* seen) : seen(seen) {}
    bool OnTimer(int id) override {
        seen->push_back(std::to_string(id) + " at " + std::to_string(GetEngineTickMs()) + "/" +
                        std::to_string(GetEngineTimeOfDayMs()));
        return true;
    }

private:
    std::vector<std::string>* seen;
};

TEST_F(EngineTimerTableTest, ATimerFiresOnceWhenItsTimeHasPassed) {
    FakeBridge::SetTickMs(1000);
    StartEngineTimer(3, 100);
    FakeBridge::AdvanceTimeMs(99);
    EXPECT_TRUE(FakeBridge::TimerExpiries().empty());
    FakeBridge::AdvanceTimeMs(1);
    EXPECT_EQ(FakeBridge::TimerExpiries(), std::vector<int>{3});
    FakeBridge::AdvanceTimeMs(1000);
    EXPECT_EQ(FakeBridge::TimerExpiries(), std::vector<int>{3});  // single-shot
}

TEST_F(EngineTimerTableTest, KillsRestartsAndOrder) {
    const struct {
        const char* name;
        void (*requests)();
        int advance;
        std::vector<int> fired;
    } rows[] = {
        {"a kill cancels",
         [] {
             StartEngineTimer(2, 50);
             KillEngineTimer(2);
         },
         100,
         {}},
        {"a restart replaces the due time",
         [] {
             StartEngineTimer(2, 50);
             StartEngineTimer(2, 150);
         },
         100,
         {}},
        {"due order, the earlier start first among equals",
         [] {
             StartEngineTimer(5, 30);
             StartEngineTimer(1, 20);
             StartEngineTimer(4, 20);
         },
         30,
         {1, 4, 5}},
        {"0 and negative times fire at the next advance",
         [] {
             StartEngineTimer(6, 0);
             StartEngineTimer(7, -5);
         },
         0,
         {6, 7}},
        {"ids outside 0 .. 11 are ignored",
         [] {
             StartEngineTimer(12, 10);
             StartEngineTimer(-1, 10);
         },
         100,
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeBridge::Reset();
        StartEngine();
        row.requests();
        FakeBridge::AdvanceTimeMs(row.advance);
        EXPECT_EQ(FakeBridge::TimerExpiries(), row.fired);
    }
}

// Each timer fires with both clocks at its due time; the time of day wraps at midnight.
TEST_F(EngineTimerTableTest, TheClocksStandAtTheDueTimeOfEachTimer) {
    constexpr int kDayMs = 24 * 60 * 60 * 1000;
    std::vector<std::string> seen;
    auto* factory = new TestFactory();
    factory->makeOS = [&seen] { return new ClockOS(&seen); };
    StartEngine(factory);
    FakeBridge::SetTimeOfDayMs(kDayMs - 50);
    FakeBridge::SetTickMs(5000);
    StartEngineTimer(0, 20);
    StartEngineTimer(8, 80);
    FakeBridge::AdvanceTimeMs(100);
    EXPECT_EQ(seen, (std::vector<std::string>{"0 at 5020/" + std::to_string(kDayMs - 30),
                                              "8 at 5080/30"}));
    EXPECT_EQ(GetEngineTickMs(), 5100);
    EXPECT_EQ(GetEngineTimeOfDayMs(), 50);
}

// A timer's work may start timers: one due within the same advance fires in it.
TEST_F(EngineTimerTableTest, ATimerStartedWhileFiringFiresInTheSameAdvance) {
    zorvo::EngineTimerTable& table = zorvo::EngineTimerTable::Instance();
    table.Start(1, 10, 0);
    std::vector<std::string> fired;
    const int count = table.FireDue(0, 100, [&](int id, int64_t due) {
        fired.push_back(std::to_string(id) + "@" + std::to_string(due));
        if (id == 1) {
            table.Start(2, 30, due);
            table.Start(3, 200, due);
        }
    });
    EXPECT_EQ(count, 2);
    EXPECT_EQ(fired, (std::vector<std::string>{"1@10", "2@40"}));
    int64_t due = 0;
    EXPECT_TRUE(table.IsRunning(3, &due));
    EXPECT_EQ(due, 210);
}

// A timer restarting itself at once fires again at the next call, not in the same one.
TEST_F(EngineTimerTableTest, ATimerRestartedAtOnceWaitsForTheNextCall) {
    zorvo::EngineTimerTable& table = zorvo::EngineTimerTable::Instance();
    table.Start(9, 0, 50);
    int fires = 0;
    const auto restart = [&](int id, int64_t due) {
        ++fires;
        table.Start(id, 0, due);
    };
    EXPECT_EQ(table.FireDue(50, 100, restart), 1);
    EXPECT_EQ(table.FireDue(100, 100, restart), 1);
    EXPECT_EQ(fires, 2);
    EXPECT_TRUE(table.IsRunning(9));
}

}  // namespace
