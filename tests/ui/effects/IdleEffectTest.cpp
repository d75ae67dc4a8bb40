/*
 * Checks an effect that fades a widget's property after a spell without input and brings it back
 * on activity. Synthetic events sent to a watched object stand for the user, direct calls of the
 * timeout slot stand for the countdown running out, and a test clock moves the animation. The
 * phase goes from awake through fading out to faded, then through coming back to awake, and
 * activity in mid-fade turns the running animation round. The last two tests build their own
 * effect, one to see which objects are watched, the other to start from a ready-made animation.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsWidget>
#include <QPropertyAnimation>

#include "support/ui/AnimationClock.h"
#include "ui/effects/IdleEffect.h"

namespace {

using zorvo::AnimationClock;

// A panel whose opacity fades from 1.0 to 0.2 over 400 ms when idle.
struct IdleFixture : ::testing::Test {
    IdleFixture() {
        effect = new ZvIdleEffect(&panel, "opacity", 1.0, 0.2, 400);
        effect->WatchObject(&surface);
    }
    // sendEvent delivers before it returns, so the event can live on the stack and the phase can
    // be checked on the next line without an event loop.
    void Send(QObject* to, QEvent::Type type) {
        QEvent event(type);
        QCoreApplication::sendEvent(to, &event);
    }
    // The idle timer's slot, as its timeout calls it.
    void TimeOut() { effect->OnIdleTimeOut(); }

    // Members are destroyed in reverse order: the fixture's reference to the effect goes first,
    // while the panel, the watched object and the clock still exist.
    AnimationClock clock;
    QGraphicsWidget panel;
    QObject surface;  // where the input arrives
    RefPtr<ZvIdleEffect> effect;
};

TEST_F(IdleFixture, FadesAtTheTimeoutAndActivityTurnsItRound) {
    const QTimer& timer = effect->GetIdleTimer();
    EXPECT_FALSE(timer.isActive()) << "no countdown before the first activity";
    EXPECT_EQ(timer.interval(), 5000);
    EXPECT_TRUE(timer.isSingleShot());
    Send(&surface, QEvent::GraphicsSceneMousePress);
    EXPECT_TRUE(timer.isActive());

    TimeOut();
    EXPECT_EQ(effect->GetPhase(), ZvIdleEffect::kFadingOut);
    clock.Advance(200);
    const qreal halfWay = panel.opacity();
    // The easing curve decides the value half way, so only its bounds are checked.
    EXPECT_LT(halfWay, 1.0);
    EXPECT_GT(halfWay, 0.2);
    Send(&surface, QEvent::TouchBegin);
    EXPECT_EQ(effect->GetPhase(), ZvIdleEffect::kComingBack);
    EXPECT_EQ(effect->GetAnimation()->direction(), QAbstractAnimation::Backward);
    // The way back takes as long as the fade had run: turned round after 200 ms, it is still under
    // way after 100 ms and done after 200.
    clock.Advance(100);
    EXPECT_GT(panel.opacity(), halfWay);
    clock.Advance(100);
    EXPECT_DOUBLE_EQ(panel.opacity(), 1.0);
    EXPECT_EQ(effect->GetPhase(), ZvIdleEffect::kAwake);

    TimeOut();
    clock.Advance(400);
    // The end value comes from interpolation, 1.0 + (0.2 - 1.0), which rounding can leave slightly
    // off 0.2, hence the tolerance.
    EXPECT_NEAR(panel.opacity(), 0.2, 1e-6);
    EXPECT_EQ(effect->GetPhase(), ZvIdleEffect::kFaded);
    TimeOut();  // faded: nothing
    EXPECT_EQ(effect->GetPhase(), ZvIdleEffect::kFaded);
    Send(&surface, QEvent::MouseButtonRelease);
    EXPECT_EQ(effect->GetPhase(), ZvIdleEffect::kComingBack);
    clock.Advance(400);
    EXPECT_DOUBLE_EQ(panel.opacity(), 1.0);
    EXPECT_EQ(effect->GetPhase(), ZvIdleEffect::kAwake);
}

TEST_F(IdleFixture, MovesCountOnlyBetweenGrabAndUngrab) {
    struct Step {
        QEvent::Type type;
        bool activity;
    };
    // The rows share one effect and depend on their order. A scene move is no activity in the
    // first row, counts after GrabMouse, and stops counting after UngrabMouse, which itself still
    // counts. The non-client button press and release open and close such a span in the same way.
    const Step steps[] = {
        {QEvent::GraphicsSceneMouseMove, false}, {QEvent::MouseMove, false},
        {QEvent::Move, false},                   {QEvent::NonClientAreaMouseMove, false},
        {QEvent::GrabMouse, true},               {QEvent::GraphicsSceneMouseMove, true},
        {QEvent::MouseMove, true},               {QEvent::UngrabMouse, true},
        {QEvent::GraphicsSceneMouseMove, false}, {QEvent::NonClientAreaMouseButtonPress, true},
        {QEvent::NonClientAreaMouseMove, true},  {QEvent::NonClientAreaMouseButtonRelease, true},
        {QEvent::MouseMove, false},              {QEvent::KeyPress, false},
        {QEvent::TouchUpdate, true},
    };
    effect->SetIdleTimeout(50000);
    for (const Step& step : steps) {
        SCOPED_TRACE(int(step.type));
        // A fading effect tells activity by turning round.
        if (effect->GetPhase() != ZvIdleEffect::kAwake) {
            // The previous row may have left the effect fading out or coming back. 400 ms is the
            // whole fade, so it is awake again from either.
            effect->OnActivity();
            clock.Advance(400);
        }
        TimeOut();
        ASSERT_EQ(effect->GetPhase(), ZvIdleEffect::kFadingOut);
        Send(&surface, step.type);
        EXPECT_EQ(effect->GetPhase() == ZvIdleEffect::kComingBack, step.activity);
    }
}

TEST_F(IdleFixture, TimeoutBelowOneIsIgnored) {
    effect->SetIdleTimeout(0);
    EXPECT_EQ(effect->GetIdleTimer().interval(), 5000);
    effect->SetIdleTimeout(-3);
    EXPECT_EQ(effect->GetIdleTimer().interval(), 5000);
    // 1 is the smallest value accepted; the two calls before it leave the default in place.
    effect->SetIdleTimeout(1);
    EXPECT_EQ(effect->GetIdleTimer().interval(), 1);
}

TEST_F(IdleFixture, SwitchingOffWhileFadedRestores) {
    effect->OnActivity();
    TimeOut();
    clock.Advance(400);
    ASSERT_NEAR(panel.opacity(), 0.2, 1e-6);
    effect->SetEnabled(false);
    // The return to full opacity is given the length of a whole fade.
    clock.Advance(400);
    EXPECT_DOUBLE_EQ(panel.opacity(), 1.0);
    TimeOut();  // off: ignored
    EXPECT_EQ(effect->GetPhase(), ZvIdleEffect::kAwake);
    effect->SetEnabled(false);  // unchanged: nothing
    // The countdown must be running now without a further activity, whereas a new effect waits for
    // its first one.
    effect->SetEnabled(true);
    EXPECT_TRUE(effect->GetIdleTimer().isActive());
}

TEST_F(IdleFixture, SwitchingOffWhileAwakeChangesNothingVisible) {
    effect->OnActivity();
    effect->SetEnabled(false);
    EXPECT_DOUBLE_EQ(panel.opacity(), 1.0);
    EXPECT_EQ(effect->GetPhase(), ZvIdleEffect::kAwake);
}

TEST(IdleEffectWatch, WatchesQObjectChildrenAndChildItems) {
    QGraphicsWidget panel;
    auto* item = new QGraphicsWidget(&panel);  // a child item, not a QObject child
    auto* grandItem = new QGraphicsWidget(item);
    auto* helper = new QObject(&panel);
    RefPtr<ZvIdleEffect> effect = new ZvIdleEffect(&panel, "opacity", 1.0, 0.2, 400);
    effect->WatchObject(&panel);
    // Created after WatchObject, so its press must go unnoticed: the call covers the descendants
    // present at that moment, grandchildren included, and not later ones.
    auto late = new QGraphicsWidget(&panel);
    for (QObject* watched : {static_cast<QObject*>(item), static_cast<QObject*>(grandItem),
                             helper, static_cast<QObject*>(late)}) {
        // No clock advances between passes, so a pass can begin while the effect is still coming
        // back. These two calls must lead out of that phase, or the check for the late item would
        // fail.
        effect->OnActivity();
        effect->OnIdleTimeOut();
        QEvent press(QEvent::MouseButtonPress);
        QCoreApplication::sendEvent(watched, &press);
        EXPECT_EQ(effect->GetPhase() == ZvIdleEffect::kComingBack, watched != late);
    }
    // Unwatching the panel must reach its descendants too, as the press on the grandchild shows.
    effect->UnwatchObject(&panel);
    effect->OnActivity();
    effect->OnIdleTimeOut();
    QEvent press(QEvent::MouseButtonPress);
    QCoreApplication::sendEvent(grandItem, &press);
    EXPECT_EQ(effect->GetPhase(), ZvIdleEffect::kFadingOut);
}

TEST(IdleEffectReady, ReadyAnimationStartsFaded) {
    AnimationClock clock;
    QGraphicsWidget panel;
    auto* animation = new QPropertyAnimation(&panel, "opacity");
    animation->setStartValue(1.0);
    animation->setEndValue(0.5);
    animation->setDuration(100);
    RefPtr<ZvIdleEffect> effect = new ZvIdleEffect(animation);
    EXPECT_EQ(effect->GetPhase(), ZvIdleEffect::kFaded);
    // The test never sets a curve and Qt's default is Linear, so the effect has put its own on the
    // animation it was given.
    EXPECT_EQ(animation->easingCurve().type(), QEasingCurve::InCubic);
    effect->OnActivity();
    // Coming back starts from the animation's end value, so the opacity is 0.5 before the clock
    // has moved.
    EXPECT_DOUBLE_EQ(panel.opacity(), 0.5);
    clock.Advance(100);
    EXPECT_DOUBLE_EQ(panel.opacity(), 1.0);
    EXPECT_EQ(effect->GetPhase(), ZvIdleEffect::kAwake);
}

}  // namespace
