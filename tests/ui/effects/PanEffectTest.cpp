/*
 * Checks an effect that slides a widget along a straight path from home to a destination,
 * following a finger and then finishing by animation. MoveTo and DragBy place the widget on the
 * path, and CompleteSlide or ReturnHome takes over with the finger's speed, which decides the
 * animation's length and curve. The state says which calls are accepted: a drag during completion
 * or at the destination is ignored until Reset. The fixture counts the two completion signals, and
 * the test clock runs the animations.
 */
#include <gtest/gtest.h>

#include <QEasingCurve>
#include <QGraphicsWidget>
#include <QPropertyAnimation>

#include "support/ui/AnimationClock.h"
#include "ui/config/Config.h"
#include "ui/effects/PanEffect.h"

namespace {

using zorvo::AnimationClock;

// A 480 x 200 keyboard at the origin that slides to the right, counting the effect's signals.
struct PanFixture : ::testing::Test {
    PanFixture() {
        // The geometry has to be set before the effect is built: the first test expects the
        // destination (480, 0) without a call of SetGeometry.
        widget.setGeometry(0, 0, 480, 200);
        // Without a configuration the effect uses its own values, seen below as at most 250 ms and
        // the OutCubic curve.
        effect = new ZvPanEffect(&widget, RefPtr<ZvConfig>());
        QObject::connect(effect.Get(), &ZvPanEffect::OnDestComplete, [this] { ++dest; });
        QObject::connect(effect.Get(), &ZvPanEffect::OnHomeComplete, [this] { ++homes; });
    }
    int Duration() const { return effect->GetAnimation()->duration(); }
    QEasingCurve::Type Curve() const { return effect->GetAnimation()->easingCurve().type(); }

    AnimationClock clock;
    QGraphicsWidget widget;
    RefPtr<ZvPanEffect> effect;
    int dest = 0;
    int homes = 0;
};

TEST_F(PanFixture, DragIsHeldOnThePath) {
    EXPECT_EQ(effect->GetDestination(), QPointF(480, 0));
    // Only the part along the path counts, and it is held between the ends: -30 stays at 0, and
    // the 600 below stops at 480.
    effect->DragBy(QPointF(-30, 25));
    EXPECT_EQ(widget.pos(), QPointF(0, 0)) << "the other axis does not move either";
    EXPECT_EQ(effect->GetState(), ZvPanEffect::kDragging);
    effect->DragBy(QPointF(600, 0));
    EXPECT_EQ(widget.pos(), QPointF(480, 0));
    EXPECT_DOUBLE_EQ(effect->GetProgress(), 1.0);
    EXPECT_DOUBLE_EQ(widget.opacity(), 0.0);
}

TEST_F(PanFixture, OpacityFollowsProgress) {
    effect->MoveTo(QPointF(120, 0));
    // 120 of 480 pixels is 0.25 of the path, and the opacity is what remains, 1 - 0.25.
    EXPECT_DOUBLE_EQ(effect->GetProgress(), 0.25);
    EXPECT_DOUBLE_EQ(widget.opacity(), 0.75);
}

// One drag and how it ends. Only the length and curve chosen for the animation are compared; it is
// not run.
struct TimingCase {
    const char* name;
    int direction;
    qreal startX;  // where the finger left the widget
    bool complete;  // else return home
    // In pixels per millisecond.
    QPointF speed;
    int duration;
    QEasingCurve::Type curve;
};

TEST_F(PanFixture, AnimationLengthFollowsTheFinger) {
    // The rest of the path divided by the speed gives the time. From 180 to 480 at speed 2 that is
    // 300 / 2 = 150 ms, run on Linear to keep the finger's pace. At 0.5 it would be 600 ms, above
    // the limit, so 250 ms and OutCubic apply. With no speed along the path, as in {0, 0} or {0,
    // 9}, the limit applies as well.
    const TimingCase cases[] = {
        {"fast enough keeps the speed", 1, 180, true, {2, 0}, 150, QEasingCurve::Linear},
        {"too slow takes the longest", 1, 180, true, {0.5, 0}, 250, QEasingCurve::OutCubic},
        {"finger moving away: negative", 0, -100, true, {-3, 0}, 250, QEasingCurve::OutCubic},
        {"home from the right moving right", 1, 100, false, {1, 0}, 100, QEasingCurve::Linear},
        {"still finger", 1, 100, true, {0, 0}, 250, QEasingCurve::OutCubic},
        {"speed along the other axis only", 1, 100, false, {0, 9}, 250, QEasingCurve::OutCubic},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.name);
        effect->SetGeometry(QRectF(0, 0, 480, 200), c.direction);
        widget.setPos(0, 0);
        effect->MoveTo(QPointF(c.startX, 0));
        if (c.complete) {
            effect->CompleteSlide(c.speed);
        } else {
            effect->ReturnHome(c.speed);
        }
        EXPECT_EQ(Duration(), c.duration);
        EXPECT_EQ(Curve(), c.curve);
        // Ends the animation just started; while completing, the effect would ignore the next
        // row's MoveTo.
        effect->Reset();
    }
}

TEST_F(PanFixture, CompletionAndReturnSignalOnceEach) {
    effect->MoveTo(QPointF(180, 0));
    effect->CompleteSlide(QPointF(2, 0));
    effect->ReturnHome(QPointF(1, 0));  // while completing: nothing
    effect->MoveTo(QPointF(0, 0));
    EXPECT_EQ(effect->GetState(), ZvPanEffect::kCompleting);
    clock.Advance(75);
    // Linear at 2 pixels per millisecond: 180 + 2 * 75 = 330.
    EXPECT_DOUBLE_EQ(widget.pos().x(), 330);
    clock.Advance(75);
    EXPECT_EQ(widget.pos(), QPointF(480, 0));
    EXPECT_EQ(effect->GetState(), ZvPanEffect::kAtDestination);
    EXPECT_EQ(dest, 1);
    effect->DragBy(QPointF(-100, 0));
    EXPECT_EQ(widget.pos(), QPointF(480, 0));

    // Reset jumps home and opens the effect for a new drag. It sends no home signal: the count at
    // the end is 1, from the animated return alone.
    effect->Reset();
    EXPECT_EQ(widget.pos(), QPointF(0, 0));
    EXPECT_EQ(effect->GetState(), ZvPanEffect::kHome);
    effect->ReturnHome(QPointF(1, 0));  // not dragging: nothing
    EXPECT_EQ(effect->GetState(), ZvPanEffect::kHome);

    effect->MoveTo(QPointF(100, 0));
    effect->ReturnHome(QPointF(-1, 0));
    clock.Advance(250);
    EXPECT_EQ(widget.pos(), QPointF(0, 0));
    EXPECT_EQ(effect->GetState(), ZvPanEffect::kHome);
    EXPECT_EQ(homes, 1);
    EXPECT_EQ(dest, 1);
}

TEST_F(PanFixture, SlideCompletesWithoutADrag) {
    // Unlike ReturnHome, which needs a drag before it, this is accepted at home.
    effect->CompleteSlide(QPointF(0, 0));
    EXPECT_EQ(effect->GetState(), ZvPanEffect::kCompleting);
    clock.Advance(250);
    EXPECT_EQ(dest, 1);
}

TEST_F(PanFixture, VerticalPathsAndADirectionWithoutPath) {
    effect->SetGeometry(QRectF(10, 20, 480, 200), ZvPanEffect::kUp);
    // Up moves by the height of 200: 20 - 200 = -180. Down gives 20 + 200 = 220.
    EXPECT_EQ(effect->GetDestination(), QPointF(10, -180));
    effect->SetGeometry(QRectF(10, 20, 480, 200), ZvPanEffect::kDown);
    EXPECT_EQ(effect->GetDestination(), QPointF(10, 220));
    widget.setPos(10, 20);
    // x is held at 10, and the progress is (70 - 20) / 200 = 0.25.
    effect->MoveTo(QPointF(300, 70));
    EXPECT_EQ(widget.pos(), QPointF(10, 70));
    EXPECT_DOUBLE_EQ(effect->GetProgress(), 0.25);

    // A direction the effect doesn't know gives a path of no length: the widget stays at home with
    // progress 0, and a slide takes the longest time instead of none.
    effect->SetGeometry(QRectF(10, 20, 480, 200), 7);
    effect->MoveTo(QPointF(300, 70));
    EXPECT_EQ(widget.pos(), QPointF(10, 20));
    EXPECT_DOUBLE_EQ(effect->GetProgress(), 0.0);
    effect->CompleteSlide(QPointF(5, 5));
    EXPECT_EQ(Duration(), 250);
}

TEST(PanEffectConfig, TimesAndCurveComeFromTheConfiguration) {
    RefPtr<ZvConfig> config = new ZvConfig(QString());
    config->SetValue(QStringLiteral("switch.gesture.anim.ms.complete"), QStringLiteral("100"));
    config->SetValue(QStringLiteral("switch.gesture.anim.curve.default"),
                     QStringLiteral("InQuad"));
    QGraphicsWidget widget;
    widget.setGeometry(0, 0, 480, 200);
    RefPtr<ZvPanEffect> effect = new ZvPanEffect(&widget, config);
    effect->MoveTo(QPointF(100, 0));
    effect->ReturnHome(QPointF(-1, 0));
    // The configured time replaces the limit of 250 ms, and the configured curve is used where the
    // finger's speed is not kept.
    EXPECT_EQ(effect->GetAnimation()->duration(), 100);
    EXPECT_EQ(effect->GetAnimation()->easingCurve().type(), QEasingCurve::InQuad);
    effect->Reset();
    effect->MoveTo(QPointF(100, 0));
    // 380 pixels at 0.5 would take 760 ms, so the configured 100 ms caps this slide too.
    effect->CompleteSlide(QPointF(0.5, 0));
    EXPECT_EQ(effect->GetAnimation()->duration(), 100);
}

}  // namespace
