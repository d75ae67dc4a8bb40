/*
 * Drives the single-shot and repeating UI timers, and then the engine timers kept by id, through
 * the real event loop. Each test starts a timer, spins until the expected call has arrived, and
 * often spins once more past due timers to show that no further call follows. Calls and deletions
 * are counted in plain integers on the test's stack, while expiries of engine timers are read back
 * from the fake bridge, which needs its state machine started to record them.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimerEvent>

#include <vector>

#include "support/FakeResets.h"
#include "support/fakes/FakeEngineServices.h"
#include "support/ui/EventLoop.h"
#include "ui/runtime/Callback.h"
#include "ui/runtime/TimerManager.h"

namespace {

using zorvo::SpinPastDueTimers;
using zorvo::SpinUntil;

// Long enough not to elapse during a test, so a timer started with it stays active and any call
// that does arrive must come from another start.
constexpr int kHourMs = 3600000;

// A call that counts its calls and its death.
class Counter : public DispatchArg0<void> {
public:
    // Both counters belong to the test and must outlive this object. The tests declare them before
    // the timer, so on leaving scope the timer goes first and its destructor still has a valid
    // target.
    Counter(int* calls, int* deaths) : calls(calls), deaths(deaths) {}
    ~Counter() override { ++*deaths; }
    void Invoke() override { ++*calls; }
    // The clone writes to the same two counters, so the deaths of an original and its clone add up
    // in one number.
    RefPtr<DispatchArg0<void>> Clone() const override { return new Counter(calls, deaths); }

private:
    int* calls;
    int* deaths;
};

TEST(CallbackTest, ZeroMsFiresOnTheNextPassNotInsideStart) {
    int calls = 0;
    int deaths = 0;
    RefPtr<Callback> timer = new Callback(new Counter(&calls, &deaths));
    timer->Start(0);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(timer->IsActive());
    ASSERT_TRUE(SpinUntil([&] { return calls == 1; }));
    EXPECT_FALSE(timer->IsActive());  // single-shot
    // The extra pass would raise the count to 2 if the timer repeated.
    ASSERT_TRUE(SpinPastDueTimers());
    EXPECT_EQ(calls, 1);
}

TEST(CallbackTest, ARestartReplacesTheRunningDelay) {
    int calls = 0;
    int deaths = 0;
    RefPtr<Callback> timer = new Callback(new Counter(&calls, &deaths));
    timer->Start(0);
    timer->Start(kHourMs);
    ASSERT_TRUE(SpinPastDueTimers());
    EXPECT_EQ(calls, 0);  // the 0 ms start is gone
    EXPECT_TRUE(timer->IsActive());

    timer->Start(0);
    ASSERT_TRUE(SpinUntil([&] { return calls == 1; }));
    ASSERT_TRUE(SpinPastDueTimers());
    EXPECT_EQ(calls, 1);  // once, not once per start
    timer->Stop();        // not running: nothing
    EXPECT_FALSE(timer->IsActive());
}

TEST(CallbackTest, ADroppedRunningTimerStaysSilent) {
    FakeBridgeScope fakes;
    int calls = 0;
    int deaths = 0;
    RefPtr<Callback> timer = new Callback(new Counter(&calls, &deaths));
    timer->Start(0);
    // The 0 ms expiry is already pending here, and this is the last reference to the timer.
    timer.Release();
    EXPECT_EQ(deaths, 1);  // its call went with it
    ASSERT_TRUE(SpinPastDueTimers());
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(FakeBridge::Assertions().empty());
}

// The deferred-call pattern: the call drops the last reference to its own timer.
TEST(CallbackTest, ATimerMayBeDroppedByItsOwnCall) {
    struct Dropper {
        RefPtr<Callback> timer;
        int calls = 0;
        void Drop() {
            ++calls;
            // Runs while the timer is still inside its own call, so timer and call object lose
            // their last holder before Invoke has returned.
            timer.Release();
        }
    } dropper;
    dropper.timer = new Callback(new MemDispatchArg0<Dropper, void>(&dropper, &Dropper::Drop));
    dropper.timer->Start(0);
    ASSERT_TRUE(SpinUntil([&] { return dropper.calls == 1; }));
    EXPECT_FALSE(dropper.timer);
}

TEST(CallbackTest, ACallGivenByReferenceIsCloned) {
    int calls = 0;
    int deaths = 0;
    RefPtr<DispatchArg0<void>> call = new Counter(&calls, &deaths);
    // Passing the object instead of a RefPtr selects the cloning constructor. The repeat test
    // below passes a RefPtr, and there the timer shares the object with the test.
    RefPtr<Callback> timer = new Callback(*call);
    call.Release();
    EXPECT_EQ(deaths, 1);  // the timer holds a clone of its own
    timer->Start(0);
    ASSERT_TRUE(SpinUntil([&] { return calls == 1; }));
    timer.Release();
    EXPECT_EQ(deaths, 2);
}

// A repeat timer that stops itself after a number of calls.
class Ticks : public DispatchArg0<void> {
public:
    explicit Ticks(int stopAfter) : stopAfter(stopAfter) {}
    void Invoke() override {
        if (++calls == stopAfter) {
            owner->Stop();
        }
    }
    RefPtr<DispatchArg0<void>> Clone() const override { return new Ticks(stopAfter); }
    // A plain pointer, because the timer already holds this object; a RefPtr back to it would form
    // a cycle and keep both alive.
    RepeatCallback* owner = nullptr;
    int calls = 0;

private:
    int stopAfter;
};

TEST(RepeatCallbackTest, CallsOncePerIntervalUntilStopped) {
    RefPtr<Ticks> ticks = new Ticks(3);
    RefPtr<RepeatCallback> timer = new RepeatCallback(ticks);
    ticks->owner = timer.Get();
    EXPECT_FALSE(timer->IsActive());
    timer->Start(kHourMs);
    // If the hour-long interval were still in force, the three calls awaited below would not come
    // in time.
    timer->Start(0);  // restarted with the new interval
    EXPECT_TRUE(timer->IsActive());
    ASSERT_TRUE(SpinUntil([&] { return ticks->calls == 3; }));
    EXPECT_FALSE(timer->IsActive());
    ASSERT_TRUE(SpinPastDueTimers());
    EXPECT_EQ(ticks->calls, 3);
}

TEST(RepeatCallbackTest, AnotherTimersEventDoesNotCall) {
    int calls = 0;
    int deaths = 0;
    RefPtr<RepeatCallback> timer = new RepeatCallback(new Counter(&calls, &deaths));
    timer->Start(kHourMs);
    QTimerEvent foreign(0x7ffffff0);
    // Delivered synchronously to the timer's own handler, with an id that is not its own, so the
    // count can be checked right away.
    QCoreApplication::sendEvent(timer.Get(), &foreign);
    EXPECT_EQ(calls, 0);
    timer.Release();
    EXPECT_EQ(deaths, 1);
}

// --- the engine's timers ---

class TimerManagerTest : public testing::Test {
protected:
    // The members are built before this body runs, so the timer manager exists before the state
    // machine starts. They are destroyed in reverse: timers, sink, then the fakes.
    TimerManagerTest() {
        FakeBridge::SetOSPresent(true);
        FakeBridge::StartStateMachine();
    }
    FakeBridgeScope fakes;
    RefPtr<MessageSink> sink = new MessageSink();
    RefPtr<TimerManager> timers = new TimerManager(sink);
};

TEST_F(TimerManagerTest, AnExpiryReachesTheEngineOnce) {
    timers->StartTimer(2, kHourMs);
    // The same id is restarted, not added: the expiries are 2 and 6, not 2, 2 and 6.
    timers->StartTimer(2, 0);
    timers->StartTimer(6, 0);
    ASSERT_TRUE(SpinUntil([] { return FakeBridge::TimerExpiries().size() == 2; }));
    ASSERT_TRUE(SpinPastDueTimers());
    EXPECT_EQ(FakeBridge::TimerExpiries(), (std::vector<int>{2, 6}));
}

TEST_F(TimerManagerTest, AKilledTimerDoesNotExpire) {
    timers->StartTimer(5, 0);
    timers->KillTimer(5);
    timers->KillTimer(7);  // not running: nothing
    ASSERT_TRUE(SpinPastDueTimers());
    EXPECT_TRUE(FakeBridge::TimerExpiries().empty());
}

TEST_F(TimerManagerTest, RequestsThatCannotBeMetDoNothing) {
    // Ids run from 0 to kTimerCount - 1, so this one is just past the end and the next is just
    // below the start. Each raises one assertion.
    timers->StartTimer(TimerManager::kTimerCount, 0);
    timers->KillTimer(-1);
    EXPECT_EQ(FakeBridge::Assertions().size(), 2u);  // bad ids

    timers->StartTimer(1, 0);
    timers->StopAll();
    timers->StartTimer(3, 0);
    timers->KillTimer(3);
    ASSERT_TRUE(SpinPastDueTimers());
    EXPECT_TRUE(FakeBridge::TimerExpiries().empty());
    EXPECT_EQ(FakeBridge::Assertions().size(), 2u);
}

TEST_F(TimerManagerTest, AnExpiryWithoutTheEngineDoesNothing) {
    timers->StartTimer(0, 0);
    // The timer is already running when the engine goes, so the expiry itself has to cope with the
    // missing state machine.
    FakeBridge::StopStateMachine();
    ASSERT_TRUE(SpinPastDueTimers());
    EXPECT_TRUE(FakeBridge::TimerExpiries().empty());
}

}  // namespace
