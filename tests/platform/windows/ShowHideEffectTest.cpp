/*
 * Drives a show and hide slide by hand and checks three things after each step: the effect's
 * state, the panel's position and the completions signalled. The fixture starts hidden; Reach
 * brings the effect into a starting state, a test then calls the effect, and Finish or
 * setCurrentTime moves the slide on. Completions arrive during those calls and gather in signals_,
 * true for shown and false for hidden. The table tests share one effect across their rows, so a
 * row has to undo what the row before it left.
 */
#include <gmock/gmock.h>

#include <QGraphicsWidget>
#include <QPropertyAnimation>

#include <functional>
#include <vector>

#include "platform/windows/ShowHideEffect.h"

namespace {

// Qt's y grows downwards, so hidden lies 180 px below shown. The turn-around test's comparisons
// rely on that order.
const QPointF kShown(0, 300);
const QPointF kHidden(0, 480);

// A panel whose "pos" slides, and every completion signalled. The tests move the slide with
// setCurrentTime; the event loop never turns, so nothing runs on its own.
class ShowHideEffectTest : public testing::Test {
protected:
    ShowHideEffectTest() : effect(new ZvShowHideEffect(&panel)) {
        // Sender and receiver live on one thread, so the lambda runs inside the emit, and signals_
        // is up to date as soon as setCurrentTime returns.
        QObject::connect(effect.Get(), &ZvShowHideEffect::OnShowHideComplete, &receiver,
                         [this](bool showing) { signals_.push_back(showing); });
        effect->SetPositions(kShown, kHidden);
    }

    QPropertyAnimation& Animation() { return *effect->GetAnimation(); }
    // Brings the effect into a state the way the input method would.
    void Reach(int state) {
        // Setting the state directly stops a running slide and signals nothing, so a state is
        // reached the same way whatever ran before. kHidden needs no more and falls to the default
        // case.
        effect->SetHidden();
        switch (state) {
            case ZvShowHideEffect::kShowing:
                effect->Show();
                break;
            case ZvShowHideEffect::kShown:
                effect->SetShown();
                break;
            case ZvShowHideEffect::kHiding:
                effect->SetShown();
                effect->Hide();
                break;
            default:
                break;
        }
        // A failed ASSERT leaves Reach alone; the calling test goes on.
        ASSERT_EQ(effect->GetState(), state);
    }
    // Runs the slide to the end of its direction.
    void Finish() {
        // Qt ends an animation when its time is set to the last value of its direction: 400 for a
        // show running forward, 0 for a hide running backward. The opposite end would leave it
        // running and signal nothing.
        Animation().setCurrentTime(Animation().direction() == QAbstractAnimation::Forward
                                       ? Animation().totalDuration()
                                       : 0);
    }

    // Members are destroyed in reverse order, so the effect's reference is dropped while the
    // receiver and the panel it was given still exist.
    QGraphicsWidget panel;
    QObject receiver;
    RefPtr<ZvShowHideEffect> effect;
    std::vector<bool> signals_;
};

TEST_F(ShowHideEffectTest, TheSlideIsBuiltAsTheKeyboardExpects) {
    EXPECT_EQ(effect->GetState(), ZvShowHideEffect::kHidden);
    EXPECT_EQ(Animation().duration(), 400);
    EXPECT_EQ(Animation().easingCurve().type(), QEasingCurve::InOutCubic);
    EXPECT_EQ(Animation().loopCount(), 1);
    EXPECT_EQ(Animation().propertyName(), QByteArray("pos"));
    EXPECT_EQ(Animation().targetObject(), &panel);
    EXPECT_EQ(panel.pos(), kHidden);
}

TEST_F(ShowHideEffectTest, ShowAndHideInEachState) {
    const struct {
        const char* name;
        int from;
        bool show;
        int now;
        // Filled just where the effect already rests in the state asked for: the caller still gets
        // its answer, without a slide.
        std::vector<bool> signalledAtOnce;
        int finished;  // after the slide ran to its end; -1: nothing runs
        QPointF endPos;
    } rows[] = {
        {"show when hidden",
         ZvShowHideEffect::kHidden,
         true,
         ZvShowHideEffect::kShowing,
         {},
         ZvShowHideEffect::kShown,
         kShown},
        {"hide when hidden",
         ZvShowHideEffect::kHidden,
         false,
         ZvShowHideEffect::kHidden,
         {false},
         -1,
         kHidden},
        {"show when showing",
         ZvShowHideEffect::kShowing,
         true,
         ZvShowHideEffect::kShowing,
         {},
         ZvShowHideEffect::kShown,
         kShown},
        {"hide when showing",
         ZvShowHideEffect::kShowing,
         false,
         ZvShowHideEffect::kHiding,
         {},
         ZvShowHideEffect::kHidden,
         kHidden},
        {"show when shown",
         ZvShowHideEffect::kShown,
         true,
         ZvShowHideEffect::kShown,
         {true},
         -1,
         kShown},
        {"hide when shown",
         ZvShowHideEffect::kShown,
         false,
         ZvShowHideEffect::kHiding,
         {},
         ZvShowHideEffect::kHidden,
         kHidden},
        {"show when hiding",
         ZvShowHideEffect::kHiding,
         true,
         ZvShowHideEffect::kShowing,
         {},
         ZvShowHideEffect::kShown,
         kShown},
        {"hide when hiding",
         ZvShowHideEffect::kHiding,
         false,
         ZvShowHideEffect::kHiding,
         {},
         ZvShowHideEffect::kHidden,
         kHidden},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Reach(row.from);
        // The row before leaves its own completion here, {true} after the first one.
        signals_.clear();
        // Somebody moved the panel: the answers at once put it back.
        panel.setPos(5, 5);
        if (row.show) {
            effect->Show();
        } else {
            effect->Hide();
        }
        EXPECT_EQ(effect->GetState(), row.now);
        EXPECT_EQ(signals_, row.signalledAtOnce);
        if (row.finished < 0) {
            EXPECT_EQ(Animation().state(), QAbstractAnimation::Stopped);
            EXPECT_EQ(panel.pos(), row.endPos);
            continue;
        }
        // Finish needs a running slide: setting the time of a stopped one ends nothing, and the
        // checks below would fail for a misleading reason.
        ASSERT_EQ(Animation().state(), QAbstractAnimation::Running);
        Finish();
        EXPECT_EQ(effect->GetState(), row.finished);
        // The whole list is compared, so a second completion fails too. The braces make a list of
        // one value; parentheses would take it as a size.
        EXPECT_EQ(signals_, std::vector<bool>{row.finished == ZvShowHideEffect::kShown});
        EXPECT_EQ(panel.pos(), row.endPos);
    }
}

// A hide 100 ms into a show turns the slide back from where the panel is: it takes 100 ms to get
// back, and only its end is signalled.
TEST_F(ShowHideEffectTest, ATurnAroundAfter100MsSignalsOnce) {
    effect->Show();
    Animation().setCurrentTime(100);
    // InOutCubic at 100 of 400 ms gives 4 * 0.25^3 = 0.0625 of the way, so y is 480 - 180 * 0.0625
    // = 468.75.
    const QPointF turned = panel.pos();
    EXPECT_LT(turned.y(), kHidden.y());
    EXPECT_GT(turned.y(), kShown.y());
    effect->Hide();
    EXPECT_TRUE(signals_.empty());
    Animation().setCurrentTime(50);
    EXPECT_GT(panel.pos().y(), turned.y());
    // One millisecond before the end the hide must still count as running.
    Animation().setCurrentTime(1);
    EXPECT_TRUE(signals_.empty());
    EXPECT_EQ(effect->GetState(), ZvShowHideEffect::kHiding);
    Animation().setCurrentTime(0);
    EXPECT_EQ(signals_, std::vector<bool>{false});
    EXPECT_EQ(effect->GetState(), ZvShowHideEffect::kHidden);
    EXPECT_EQ(panel.pos(), kHidden);
}

TEST_F(ShowHideEffectTest, ShowTwiceSignalsOnce) {
    effect->Show();
    // Completion belongs to the slide's end, not to the call, so two calls give {true} and not
    // {true, true}.
    effect->Show();
    Finish();
    EXPECT_EQ(signals_, std::vector<bool>{true});
}

TEST_F(ShowHideEffectTest, NewPositionsMoveThePanelPerState) {
    const QPointF newShown(0, 200);
    const QPointF newHidden(0, 600);
    // A slide is reached at the start of its direction: it takes the new values at once, from
    // where it stands.
    const struct {
        const char* name;
        int state;
        // A show stands at time 0, the hidden end, so it jumps to y 600; a hide stands at 400, the
        // shown end, and jumps to 200.
        QPointF atOnce;
        QPointF end;
    } rows[] = {
        {"hidden", ZvShowHideEffect::kHidden, newHidden, newHidden},
        {"shown", ZvShowHideEffect::kShown, newShown, newShown},
        {"showing", ZvShowHideEffect::kShowing, newHidden, newShown},
        {"hiding", ZvShowHideEffect::kHiding, newShown, newHidden},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The row before left the new positions in place; without this, the call under test would
        // change nothing.
        effect->SetPositions(kShown, kHidden);
        Reach(row.state);
        signals_.clear();
        effect->SetPositions(newShown, newHidden);
        EXPECT_EQ(panel.pos(), row.atOnce);
        EXPECT_EQ(effect->GetState(), row.state);
        EXPECT_TRUE(signals_.empty());
        if (Animation().state() == QAbstractAnimation::Running) {
            Finish();
        }
        EXPECT_EQ(panel.pos(), row.end);
    }
}

TEST_F(ShowHideEffectTest, SettingTheStateDirectlySignalsNothing) {
    effect->Show();
    Animation().setCurrentTime(200);
    // Stopped halfway, at y 390, the panel must jump to the hidden end, not stay where the slide
    // left it.
    effect->SetHidden();
    EXPECT_EQ(Animation().state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(panel.pos(), kHidden);
    effect->Show();
    effect->SetShown();
    EXPECT_EQ(panel.pos(), kShown);
    EXPECT_EQ(effect->GetState(), ZvShowHideEffect::kShown);
    EXPECT_TRUE(signals_.empty());
}

TEST_F(ShowHideEffectTest, AnEffectDestroyedMidSlideSignalsNothing) {
    effect->Show();
    Animation().setCurrentTime(200);
    // The receiver and signals_ outlive the effect, so a completion sent during its destruction
    // would be recorded. Animation() goes through effect and must not be called after this.
    effect.Release();
    EXPECT_TRUE(signals_.empty());
}

TEST_F(ShowHideEffectTest, ANewEasingCurveRestartsTheTimeAndANewTargetSlides) {
    effect->Show();
    Animation().setCurrentTime(200);
    effect->SetEasingCurve(QEasingCurve::Linear);
    EXPECT_EQ(Animation().easingCurve().type(), QEasingCurve::Linear);
    EXPECT_EQ(Animation().currentTime(), 0);
    // QPropertyAnimation refuses a new target while it runs, so the slide is stopped before
    // SetTarget. The interrupted show adds no signal, which leaves one for the whole test.
    effect->SetHidden();
    QGraphicsWidget other;
    effect->SetTarget(&other);
    effect->Show();
    Finish();
    // The positions were given before the target changed and still apply to the new one.
    EXPECT_EQ(other.pos(), kShown);
    EXPECT_EQ(signals_, std::vector<bool>{true});
}

}  // namespace
