/*
 * Moves one property of a QObject between a first and a second value with ZvToggleEffect and
 * checks the value, the phase and the completion signal on the way. SetFirst and SetSecond jump
 * without a signal, while ToggleToFirst and ToggleToSecond make a run that signals its end. Runs
 * follow AnimationClock, so their progress is exact; the auto-toggle delay is a real timer and
 * needs the event loop. Completions are posted, so flags stays empty until Deliver() runs.
 */
#include <gtest/gtest.h>

#include <QEasingCurve>
#include <QObject>
#include <QPropertyAnimation>
#include <QVariant>
#include <memory>
#include <vector>

#include "support/ui/AnimationClock.h"
#include "support/ui/EventLoop.h"
#include "ui/effects/ToggleEffect.h"

namespace {

using zorvo::AnimationClock;

// A toggle effect on a plain object's "level", with the flags of its completion signals.
struct ToggleFixture : ::testing::Test {
    ToggleFixture() {
        // The start value lies apart from both end values, 0.0 and 1.0, so a write by the effect
        // can't go unnoticed.
        target.setProperty("level", 0.5);
        effect = new ZvToggleEffect(&target, "level");
        // With target as the context object, the connection ends when either the effect or target
        // is destroyed.
        QObject::connect(effect.Get(), &ZvToggleEffect::OnToggleTransitionComplete, &target,
                         [this](bool second) { flags.push_back(second); });
    }
    double Level() const { return target.property("level").toDouble(); }
    // Delivers the queued completions.
    void Deliver() { zorvo::SpinPastPostedEvents(); }

    // Declared first, so the clock exists before the effect is made and outlives it.
    AnimationClock clock;
    QObject target;
    // Declared after target and therefore destroyed before it, as the effect works on that object.
    RefPtr<ZvToggleEffect> effect;
    // One entry per delivered completion, in order of delivery; true stands for the second state.
    std::vector<bool> flags;
};

// Phase 2 is also what a settled second state reports, so the phase alone can't tell a fresh
// effect from one in that state. IsFirst and IsSecond both answering false is what marks it.
TEST_F(ToggleFixture, FreshEffectReportsTheSecondStateAndNeitherFlag) {
    EXPECT_EQ(effect->GetPhase(), 2);
    EXPECT_FALSE(effect->IsFirst());
    EXPECT_FALSE(effect->IsSecond());
    effect->ApplyCurrent();  // no current state: nothing
    EXPECT_DOUBLE_EQ(Level(), 0.5);
}

TEST_F(ToggleFixture, JumpsSetTheValueAtOnceWithoutSignal) {
    effect->SetFirst();
    EXPECT_DOUBLE_EQ(Level(), 0.0);
    EXPECT_EQ(effect->GetPhase(), 0);
    EXPECT_TRUE(effect->IsFirst());
    effect->SetSecond();
    EXPECT_DOUBLE_EQ(Level(), 1.0);
    EXPECT_EQ(effect->GetPhase(), 2);
    // Draining the queue first matters: without it, flags would be empty even if a jump had posted
    // a completion.
    Deliver();
    EXPECT_TRUE(flags.empty());
    EXPECT_FALSE(effect->GetSecondState()->GetAutoToggleTimer().isActive());
}

TEST_F(ToggleFixture, ForwardRunInterpolatesAndSignalsOnce) {
    effect->SetDurations(100, 100);
    effect->SetFirst();
    effect->ToggleToSecond();
    EXPECT_EQ(effect->GetPhase(), 3);
    clock.Advance(50);
    EXPECT_NEAR(Level(), 0.5, 1e-6);
    // A restart here would put the value back to 0.0, and the next 50 ms would end at 0.5 instead
    // of 1.0.
    effect->ToggleToSecond();  // already heading there: goes on
    clock.Advance(50);
    EXPECT_DOUBLE_EQ(Level(), 1.0);
    EXPECT_EQ(effect->GetPhase(), 2);
    EXPECT_TRUE(flags.empty()) << "the completion comes through the queue";
    Deliver();
    EXPECT_EQ(flags, std::vector<bool>{true});
    effect->ToggleToSecond();  // finished: not replayed
    clock.Advance(10);
    Deliver();
    EXPECT_EQ(flags.size(), 1u);
}

TEST_F(ToggleFixture, ReverseHalfWayRunsBackOverTheFirstDurationWithTheSecondCurve) {
    effect->SetDurations(100, 400);
    effect->SetEasingCurves(QEasingCurve::InQuad, -1);
    effect->SetFirst();
    effect->ToggleToSecond();
    clock.Advance(50);
    const double halfWay = QEasingCurve(QEasingCurve::InQuad).valueForProgress(0.5);
    EXPECT_NEAR(Level(), halfWay, 1e-6);
    effect->ToggleToFirst();
    // The backward run starts from the end of the forward values.
    EXPECT_EQ(effect->GetAnimation()->duration(), 400);
    EXPECT_EQ(effect->GetAnimation()->easingCurve().type(), QEasingCurve::InQuad);
    // No time passes, yet the value is now 1.0 and not the 0.25 where the forward run was
    // interrupted: reversing doesn't continue from the current value.
    clock.Advance(0);
    EXPECT_NEAR(Level(), 1.0, 1e-6);
    clock.Advance(100);
    EXPECT_NEAR(Level(), QEasingCurve(QEasingCurve::InQuad).valueForProgress(0.75), 1e-6);
    clock.Advance(300);
    EXPECT_NEAR(Level(), 0.0, 1e-6);
    Deliver();
    EXPECT_EQ(flags, std::vector<bool>{false}) << "the interrupted run stays silent";
}

TEST_F(ToggleFixture, JumpDuringARunStopsItSilently) {
    effect->SetDurations(100, 100);
    effect->SetFirst();
    effect->ToggleToSecond();
    clock.Advance(30);
    effect->SetFirst();
    EXPECT_DOUBLE_EQ(Level(), 0.0);
    // Goes past the point where the stopped run would have ended, so a run still alive would have
    // left a completion in the queue.
    clock.Advance(100);
    Deliver();
    EXPECT_TRUE(flags.empty());
    effect->ToggleToSecond();
    clock.Advance(100);
    Deliver();
    EXPECT_EQ(flags, std::vector<bool>{true});
}

// No durations are set, so both toggles finish inside the call without the clock moving. Only the
// signal waits for the queue.
TEST_F(ToggleFixture, ZeroDurationsCompleteAtOnceThroughTheQueue) {
    effect->SetFirst();
    effect->ToggleToSecond();
    EXPECT_DOUBLE_EQ(Level(), 1.0);
    EXPECT_EQ(effect->GetPhase(), 2);
    EXPECT_TRUE(flags.empty());
    Deliver();
    effect->ToggleToFirst();
    EXPECT_DOUBLE_EQ(Level(), 0.0);
    Deliver();
    EXPECT_EQ(flags, (std::vector<bool>{true, false}));
}

// The bool is read when the posted completion is delivered. The forward run ends at once, but the
// first state is already current by delivery, so its signal carries false. The 50 ms run back
// can't be the source, as the clock never advances.
TEST_F(ToggleFixture, FlagTellsTheStateAtDeliveryNotAtCompletion) {
    effect->SetDurations(0, 50);
    effect->SetFirst();
    effect->ToggleToSecond();  // completes now, delivered later
    effect->ToggleToFirst();
    Deliver();
    EXPECT_EQ(flags, std::vector<bool>{false});
}

// SetValues takes the first state's argument before the second's; SetDurations and SetEasingCurves
// take the second's before the first's. Swapping a pair compiles without complaint, so the test
// reads the settings back from the states.
TEST_F(ToggleFixture, ValuesTakeFirstThenSecondButDurationsSecondThenFirst) {
    effect->SetValues(QVariant(0.2), QVariant(0.8));
    effect->SetDurations(60, 350);
    EXPECT_EQ(effect->GetSecondState()->GetDuration(), 60);
    EXPECT_EQ(effect->GetFirstState()->GetDuration(), 350);
    effect->SetEasingCurves(QEasingCurve::Linear, QEasingCurve::OutCubic);
    EXPECT_EQ(effect->GetFirstState()->GetEasing(), int(QEasingCurve::OutCubic));
    effect->SetFirst();
    EXPECT_DOUBLE_EQ(Level(), 0.2);
    effect->ToggleToSecond();
    clock.Advance(60);
    EXPECT_DOUBLE_EQ(Level(), 0.8);
    effect->ToggleToFirst();  // forward run of its own curve, from the second value
    // OutCubic is nearly flat at its end: with 1 of 350 ms left, the value is only about
    // 0.000000014 above 0.2, so the check needs a strict comparison and no tolerance.
    clock.Advance(349);
    EXPECT_GT(Level(), 0.2);
    clock.Advance(1);
    EXPECT_DOUBLE_EQ(Level(), 0.2);
}

TEST_F(ToggleFixture, AutoToggleReturnsAndCanBePostponedOrStopped) {
    effect->SetSecondAutoToggle(10);
    effect->SetFirst();
    effect->ToggleToSecond();
    // A reference into the second state, so the later checks see the same timer change; it is
    // valid only while the effect lives.
    const QTimer& timer = effect->GetSecondState()->GetAutoToggleTimer();
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 10);
    EXPECT_TRUE(timer.isSingleShot());

    // A negative interval changes nothing, neither the running timer nor its 10 ms, whereas zero
    // stops the timer.
    effect->SetSecondAutoToggle(-5);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 10);
    effect->SetSecondAutoToggle(0);
    EXPECT_FALSE(timer.isActive());
    effect->SetSecondAutoToggle(10);
    effect->RestartSecondAutoToggle();  // current state with an interval: starts
    EXPECT_TRUE(timer.isActive());

    // One real 10 ms timer: the return comes by itself.
    ASSERT_TRUE(zorvo::SpinUntil([&] { return effect->IsFirst(); }));
    Deliver();
    // The true comes from the toggle at the start of the test, whose completion had been waiting
    // in the queue until the loop ran.
    EXPECT_EQ(flags, (std::vector<bool>{true, false}));
    EXPECT_DOUBLE_EQ(Level(), 0.0);
    effect->RestartSecondAutoToggle();  // not the current state: nothing
    EXPECT_FALSE(timer.isActive());
}

// Calls the slot directly, without an interval or a timer, to show that either state hands over to
// the other.
TEST_F(ToggleFixture, AutoToggleSlotTogglesToThePartner) {
    effect->SetFirst();
    effect->GetFirstState()->HandleAutoToggle();
    EXPECT_TRUE(effect->IsSecond());
    effect->GetSecondState()->HandleAutoToggle();
    EXPECT_TRUE(effect->IsFirst());
}

TEST_F(ToggleFixture, DestroyedMidRunIsSilent) {
    effect->SetDurations(100, 100);
    effect->SetFirst();
    effect->ToggleToSecond();
    clock.Advance(40);
    // Drops the fixture's reference in mid-run. The value then stays at 40 of 100 ms, 0.4, however
    // far the clock goes on.
    effect.Release();
    clock.Advance(100);
    Deliver();
    EXPECT_TRUE(flags.empty());
    EXPECT_NEAR(Level(), 0.4, 1e-6);
}

// Here the run is already over and its completion is in the queue when the effect goes, so the
// pending delivery has to be dropped with it.
TEST_F(ToggleFixture, DestroyedBetweenCompletionAndDeliveryIsSilent) {
    effect->SetFirst();
    effect->ToggleToSecond();
    effect.Release();
    Deliver();
    EXPECT_TRUE(flags.empty());
}

TEST(ToggleEffectAnimation, ReadyAnimationIsTakenOverWithOneLoop) {
    AnimationClock clock;
    QObject target;
    target.setProperty("level", 0.0);
    auto* animation = new QPropertyAnimation(&target, "level");
    // The effect must bring this back to one loop: with three, 20 ms would be only a third of the
    // run and the value wouldn't rest at 1.0.
    animation->setLoopCount(3);
    RefPtr<ZvToggleEffect> effect = new ZvToggleEffect(animation);
    EXPECT_EQ(animation->loopCount(), 1);
    EXPECT_EQ(effect->GetTarget(), &target);
    effect->SetDurations(20, 20);
    effect->SetFirst();
    effect->ToggleToSecond();
    clock.Advance(20);
    EXPECT_DOUBLE_EQ(target.property("level").toDouble(), 1.0);
}

}  // namespace
