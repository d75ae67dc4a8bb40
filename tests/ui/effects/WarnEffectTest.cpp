/*
 * Flashes a graphics item by giving it a QGraphicsColorizeEffect whose strength rises from 0 to
 * 0.25 and falls back within 250 ms, after which the item has no effect again. The colour comes
 * from the configuration, with white as the fallback. Tests step AnimationClock and read the
 * strength off the item itself, so they depend on Start() having put the effect there.
 */
#include <gtest/gtest.h>

#include <QEasingCurve>
#include <QGraphicsColorizeEffect>
#include <QGraphicsRectItem>
#include <QPropertyAnimation>

#include "support/ui/AnimationClock.h"
#include "support/ui/EventLoop.h"
#include "ui/config/Config.h"
#include "ui/effects/WarnEffect.h"

namespace {

using zorvo::AnimationClock;

// Answers null both when the item has no effect and when its effect is of another class.
QGraphicsColorizeEffect* Colorize(QGraphicsItem& item) {
    return qobject_cast<QGraphicsColorizeEffect*>(item.graphicsEffect());
}

struct WarnFixture : ::testing::Test {
    WarnFixture() : config(new ZvConfig(QString())), item(0, 0, 40, 40) {
        config->SetValue(QStringLiteral("effect.warn.color"), QStringLiteral("#ff0000"));
        effect = new ZvWarnEffect(&item, config);
    }
    // Returns -1 without a colorize effect, a value outside the strength range, so a missing
    // effect can't pass for strength 0.
    qreal Strength() { return Colorize(item) ? Colorize(item)->strength() : -1; }

    AnimationClock clock;
    RefPtr<ZvConfig> config;
    QGraphicsRectItem item;
    // Declared after item and config, so the effect is destroyed before the item it points at.
    RefPtr<ZvWarnEffect> effect;
};

TEST_F(WarnFixture, FlashPeaksHalfWayAndLeavesNoEffect) {
    EXPECT_FALSE(effect->IsRunning());
    effect->Start();
    EXPECT_TRUE(effect->IsRunning());
    ASSERT_NE(Colorize(item), nullptr);
    EXPECT_EQ(Colorize(item)->color(), QColor(255, 0, 0));
    EXPECT_DOUBLE_EQ(Strength(), 0.0);
    clock.Advance(62);
    // 62 of 250 ms is progress 0.248, where the sine curve gives about 0.494 and the strength is
    // about 0.123.
    EXPECT_NEAR(Strength(), 0.25 * QEasingCurve(QEasingCurve::SineCurve).valueForProgress(0.248), 1e-6);
    clock.Advance(63);
    EXPECT_NEAR(Strength(), 0.25, 1e-9);
    clock.Advance(125);
    EXPECT_EQ(item.graphicsEffect(), nullptr);
    EXPECT_FALSE(effect->IsRunning());
    // The released animation goes with the next turn of the loop, not inside its own signal.
    zorvo::SpinPastPostedEvents();
    clock.Advance(100);
    EXPECT_EQ(item.graphicsEffect(), nullptr);
}

TEST_F(WarnFixture, RestartEndsTheFlashAndBeginsFromZero) {
    effect->Start();
    clock.Advance(100);
    // Only good for the null check before the restart: an item owns its graphics effect and
    // deletes it on removal or replacement.
    QGraphicsEffect* first = item.graphicsEffect();
    ASSERT_NE(first, nullptr);
    effect->Start();
    ASSERT_NE(Colorize(item), nullptr);
    EXPECT_DOUBLE_EQ(Strength(), 0.0);
    EXPECT_TRUE(effect->IsRunning());
    // The peak comes 125 ms after the restart; counted from the first Start() it would be at 225
    // ms, where the strength is almost gone.
    clock.Advance(125);
    EXPECT_NEAR(Strength(), 0.25, 1e-9);
    clock.Advance(125);
    EXPECT_EQ(item.graphicsEffect(), nullptr);
}

// Passes by reaching its end: the clock runs beyond the remaining 200 ms and the queue is emptied
// while the item still exists.
TEST_F(WarnFixture, DestroyedDuringAFlash) {
    effect->Start();
    clock.Advance(50);
    effect.Release();
    clock.Advance(250);
    zorvo::SpinPastPostedEvents();
    SUCCEED();
}

TEST(WarnEffectColor, AbsentEmptyOrUnknownColourFlashesWhite) {
    AnimationClock clock;
    // A null entry leaves the key unset, and "#12" has too few digits for a colour that QColor can
    // parse.
    const char* texts[] = {nullptr, "", "no-such-colour", "#12"};
    for (const char* text : texts) {
        SCOPED_TRACE(text ? text : "(absent)");
        RefPtr<ZvConfig> config = new ZvConfig(QString());
        if (text) {
            config->SetValue(QStringLiteral("effect.warn.color"), QString::fromUtf8(text));
        }
        QGraphicsRectItem item(0, 0, 10, 10);
        RefPtr<ZvWarnEffect> effect = new ZvWarnEffect(&item, config);
        effect->Start();
        ASSERT_NE(Colorize(item), nullptr);
        EXPECT_EQ(Colorize(item)->color(), QColor(Qt::white));
    }
}

}  // namespace
