/*
 * Checks an effect that slides a bar out from an edge of a reference widget and back. Attach ties
 * the two together; from then on the level, from 0 for hidden to 1 for shown, gives the bar's
 * place and, with fade on, its opacity. Changes of the reference's geometry, visibility or
 * lifetime reach the bar through signal connections. SetShown either jumps to a level or lets a
 * toggle effect animate it, and that toggle effect also holds the timer that hides the bar again.
 * The completion signals come on a later turn of the event loop, so those tests have to spin it.
 */
#include <gtest/gtest.h>

#include <QEasingCurve>
#include <QGraphicsScene>
#include <QGraphicsWidget>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSignalSpy>

#include "support/ui/AnimationClock.h"
#include "support/ui/EventLoop.h"
#include "ui/config/Config.h"
#include "ui/effects/PeekABooEffect.h"
#include "ui/effects/ToggleEffect.h"

namespace {

using zorvo::AnimationClock;

// A widget whose receivers can be counted.
class CountedWidget : public QGraphicsWidget {
public:
    // QObject::receivers is protected, so a subclass has to expose it. It takes the signal in the
    // form the SIGNAL macro makes.
    int Receivers(const char* signal) const { return receivers(signal); }
};

// A scene with a root item (the keyboard panel) holding the test's widgets, the built-in
// configuration and the animations on the test's clock.
struct PeekFixture : ::testing::Test {
    PeekFixture() {
        // The member initialisers have already built the effect, so it can know these defaults
        // only by reading the shared configuration later. Reading the times in its constructor
        // would leave it without the 200 ms the animated tests rely on.
        config->ApplyDefaults();
        scene.addItem(root);
    }
    // A child of the root with that geometry.
    template <class Widget = QGraphicsWidget>
    Widget* Add(const QRectF& geometry) {
        auto* widget = new Widget();
        widget->setParentItem(root);
        // Under the default size policy the effect fits a bar to its preferred size, so making
        // that equal to the geometry keeps the size the test asked for.
        widget->setPreferredSize(geometry.size());
        widget->setGeometry(geometry);
        return widget;
    }

    AnimationClock clock;
    RefPtr<ZvConfig> config{new ZvConfig(QString())};
    QGraphicsScene scene;
    // Once added, the scene owns it and deletes it with its remaining children, so most tests
    // delete no widgets themselves.
    QGraphicsWidget* root = new QGraphicsWidget();  // the scene's
    RefPtr<ZvPeekABooEffect> effect{new ZvPeekABooEffect(config)};
};

TEST_F(PeekFixture, TheBarIsPlacedAgainstEachEdgeOutsideRoundedAndInsideExactly) {
    // The reference is 400 x 60 at (20, 100) and the bar 101 x 41, sizes chosen odd enough to give
    // halves. Outside on the left, x runs from 20 to 20 - 101 = -81, and the centred y of 100 +
    // (60 - 41) / 2 = 109.5 becomes 110. Inside, the same centring gives 9.5 and stays unrounded.
    const struct {
        const char* name;
        int edge;
        bool inside;
        QPointF at[3];  // at levels 0, 0.5, 1
    } rows[] = {
        {"left, outside", 0, false, {{20, 110}, {-30, 110}, {-81, 110}}},
        {"right, outside", 1, false, {{319, 110}, {370, 110}, {420, 110}}},
        {"top, outside", 2, false, {{170, 100}, {170, 80}, {170, 59}}},
        {"bottom, outside", 3, false, {{170, 119}, {170, 140}, {170, 160}}},
        // Inside, in the reference's own coordinates, whatever its place in its parent.
        {"left, inside", 0, true, {{-101, 9.5}, {-50.5, 9.5}, {0, 9.5}}},
        {"right, inside", 1, true, {{400, 9.5}, {349.5, 9.5}, {299, 9.5}}},
        {"top, inside", 2, true, {{149.5, -41}, {149.5, -20.5}, {149.5, 0}}},
        {"bottom, inside", 3, true, {{149.5, 60}, {149.5, 39.5}, {149.5, 19}}},
    };
    const qreal levels[] = {0, 0.5, 1};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QGraphicsWidget* reference = Add(QRectF(20, 100, 400, 60));
        QGraphicsWidget* bar = Add(QRectF(0, 0, 101, 41));
        RefPtr<ZvPeekABooEffect> peek(new ZvPeekABooEffect(config));
        peek->Attach(bar, reference, row.edge, row.inside ? ZvPeekABooEffect::kInside : 0);
        // Inside, the bar becomes a child of the reference, so its position is relative to it;
        // outside, it remains the reference's sibling.
        EXPECT_EQ(bar->parentItem(), row.inside ? reference : root);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(levels[i]);
            peek->SetLevel(levels[i]);
            EXPECT_EQ(bar->pos(), row.at[i]);
        }
        // The bar has to go first: inside, it is the reference's child and would be deleted with
        // it, making this a second delete. The effect is still alive here and so outlives both.
        delete bar;
        delete reference;
    }
}

TEST_F(PeekFixture, TheChoiceBarRisesInsideThePanelAndTheNextBarAboveIt) {
    QGraphicsWidget* panel = Add(QRectF(0, 0, 480, 60));
    QGraphicsWidget* choice = Add(QRectF(0, 0, 480, 60));
    effect->Attach(choice, panel, ZvPeekABooEffect::kBottom,
                   ZvPeekABooEffect::kInside | ZvPeekABooEffect::kClipped);
    EXPECT_EQ(choice->parentItem(), panel);
    EXPECT_TRUE(panel->flags() & QGraphicsItem::ItemClipsChildrenToShape);
    EXPECT_EQ(choice->y(), 60) << "hidden: clipped away below the panel";
    effect->SetLevel(0.5);
    EXPECT_EQ(choice->y(), 30);
    // The position follows the level in a straight line while the opacity runs on its own curve.
    EXPECT_DOUBLE_EQ(choice->opacity(), QEasingCurve(QEasingCurve::OutQuint).valueForProgress(0.5));
    effect->SetLevel(1);
    EXPECT_EQ(choice->y(), 0);

    QGraphicsWidget* first = Add(QRectF(0, 100, 480, 60));
    QGraphicsWidget* second = Add(QRectF(0, 0, 480, 40));
    RefPtr<ZvPeekABooEffect> above(new ZvPeekABooEffect(config));
    // At the top edge and level 0 the bar lies on its reference at y 100; at level 1 it has risen
    // by its own height to 60.
    above->Attach(second, first, ZvPeekABooEffect::kTop, 0);
    EXPECT_EQ(second->pos(), QPointF(0, 100)) << "hidden behind the bar below";
    // childItems lists in stacking order, lowest first. The second bar was added last and would
    // lie on top, so Attach must have moved it below.
    const QList<QGraphicsItem*> order = root->childItems();
    EXPECT_LT(order.indexOf(second), order.indexOf(first)) << "stacked below its reference";
    above->SetLevel(1);
    EXPECT_EQ(second->pos(), QPointF(0, 60));
}

TEST_F(PeekFixture, OpacityFollowsTheLevelOnItsCurveOnlyWithFade) {
    const struct {
        const char* name;
        bool fade;
        const char* curve;  // null: the built-in OutQuint
        qreal level;
        qreal opacity;
    } rows[] = {
        {"hidden", true, nullptr, 0, 0},
        {"half way on OutQuint", true, nullptr, 0.5, 0.96875},
        {"shown", true, nullptr, 1, 1},
        {"a linear curve from the configuration", true, "Linear", 0.5, 0.5},
        {"without fade untouched", false, nullptr, 0.5, 0.7},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RefPtr<ZvConfig> own(new ZvConfig(QString()));
        own->ApplyDefaults();
        if (row.curve != nullptr) {
            own->SetValue(QStringLiteral("choice.peekaboo.curve.opacity"), row.curve);
        }
        QGraphicsWidget* reference = Add(QRectF(0, 0, 480, 60));
        QGraphicsWidget* bar = Add(QRectF(0, 0, 480, 60));
        RefPtr<ZvPeekABooEffect> peek(new ZvPeekABooEffect(own));
        peek->SetFade(row.fade);
        peek->Attach(bar, reference, ZvPeekABooEffect::kTop, 0);
        // Set after Attach, so that only SetLevel can change it. In the first row the effect is
        // already at level 0, so SetLevel must write the opacity even when the level stays the
        // same.
        bar->setOpacity(0.7);
        peek->SetLevel(row.level);
        EXPECT_DOUBLE_EQ(peek->GetLevel(), row.level);
        EXPECT_DOUBLE_EQ(bar->opacity(), row.opacity);
        delete bar;
        delete reference;
    }
}

TEST_F(PeekFixture, ASecondAttachLeavesOneSetOfConnections) {
    auto* reference = Add<CountedWidget>(QRectF(0, 100, 480, 60));
    auto* bar = Add<CountedWidget>(QRectF(0, 0, 480, 40));
    // Counts taken before Attach, because other receivers may be connected already; the checks
    // look only at the difference.
    const int geometry = reference->Receivers(SIGNAL(geometryChanged()));
    const int visible = reference->Receivers(SIGNAL(visibleChanged()));
    const int destroyed = reference->Receivers(SIGNAL(destroyed(QObject*)));
    const int barGeometry = bar->Receivers(SIGNAL(geometryChanged()));
    effect->Attach(bar, reference, ZvPeekABooEffect::kTop, 0);
    // Attaching the same pair again must replace the connections; otherwise each change would be
    // handled twice.
    effect->Attach(bar, reference, ZvPeekABooEffect::kTop, 0);
    EXPECT_EQ(reference->Receivers(SIGNAL(geometryChanged())), geometry + 1);
    EXPECT_EQ(reference->Receivers(SIGNAL(visibleChanged())), visible + 1);
    EXPECT_EQ(reference->Receivers(SIGNAL(destroyed(QObject*))), destroyed + 1);
    EXPECT_EQ(bar->Receivers(SIGNAL(geometryChanged())), barGeometry + 1);

    auto* other = Add<CountedWidget>(QRectF(0, 200, 480, 60));
    // With a new reference the old one must be back at its first counts, including the one for
    // destroyed.
    effect->Attach(bar, other, ZvPeekABooEffect::kTop, 0);
    EXPECT_EQ(reference->Receivers(SIGNAL(geometryChanged())), geometry);
    EXPECT_EQ(reference->Receivers(SIGNAL(visibleChanged())), visible);
    EXPECT_EQ(reference->Receivers(SIGNAL(destroyed(QObject*))), destroyed);
    reference->setGeometry(0, 300, 480, 60);
    // At level 0 a top bar has its reference's y, so this is the new reference's 200 and not the
    // 300 just set on the old one.
    EXPECT_EQ(bar->pos(), QPointF(0, 200)) << "the old reference moves nothing";
    other->setGeometry(0, 250, 480, 60);
    EXPECT_EQ(bar->pos(), QPointF(0, 250));
}

TEST_F(PeekFixture, TheBarIsFittedToItsReferenceWhenTheReferenceChanges) {
    // The bar is 111 x 22 and prefers 300 x 40, so each policy gives a different length: the
    // reference's, the preferred one, or the bar's own. The axis across the edge keeps the
    // Preferred policy and gets its preferred size throughout.
    const struct {
        const char* name;
        int edge;
        QSizePolicy::Policy along;  // the policy of the axis along the edge
        QSizeF size;
    } rows[] = {
        {"top, expanding: the reference's width", 2, QSizePolicy::Expanding, {400, 40}},
        {"top, preferred: its preferred width", 2, QSizePolicy::Preferred, {300, 40}},
        {"top, ignored: its own width", 2, QSizePolicy::Ignored, {111, 40}},
        {"left, expanding: the reference's height", 0, QSizePolicy::Expanding, {300, 60}},
        {"left, preferred: its preferred height", 0, QSizePolicy::Preferred, {300, 40}},
        {"left, ignored: its own height", 0, QSizePolicy::Ignored, {300, 22}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QGraphicsWidget* reference = Add(QRectF(0, 100, 400, 60));
        QGraphicsWidget* bar = Add(QRectF(0, 0, 111, 22));
        bar->setPreferredSize(300, 40);
        if (row.edge == 2) {
            bar->setSizePolicy(row.along, QSizePolicy::Preferred);
        } else {
            bar->setSizePolicy(QSizePolicy::Preferred, row.along);
        }
        RefPtr<ZvPeekABooEffect> peek(new ZvPeekABooEffect(config));
        peek->Attach(bar, reference, row.edge, 0);
        peek->SetLevel(1);
        // This change sets off the fitting; the test calls FitToReference nowhere itself.
        reference->setGeometry(0, 120, 400, 60);
        EXPECT_EQ(bar->size(), row.size);
        if (row.edge == 2) {
            // For a width of 111 the centred x is 289 / 2 = 144.5, rounded to 145, and y is 120 -
            // 40 = 80.
            EXPECT_EQ(bar->pos(),
                      QPointF(qRound((400 - row.size.width()) / 2), 120 - row.size.height()))
                << "placed again at its level";
        }
        delete bar;
        delete reference;
    }
}

TEST_F(PeekFixture, TheBarIsVisibleExactlyWhileItsReferenceIs) {
    QGraphicsWidget* reference = Add(QRectF(0, 100, 480, 60));
    QGraphicsWidget* bar = Add(QRectF(0, 0, 480, 40));
    effect->Attach(bar, reference, ZvPeekABooEffect::kTop, 0);
    // The two are siblings, so Qt does not hide the bar along with the reference; the effect has
    // to.
    reference->hide();
    EXPECT_FALSE(bar->isVisible());
    reference->show();
    EXPECT_TRUE(bar->isVisible()) << "also at level 0";
    EXPECT_EQ(effect->GetLevel(), 0);
}

TEST_F(PeekFixture, AnAnimatedShowCompletesOnALaterTurnAndHidesItselfAfterTheTimeout) {
    QGraphicsWidget* panel = Add(QRectF(0, 0, 480, 60));
    QGraphicsWidget* choice = Add(QRectF(0, 0, 480, 60));
    EXPECT_FALSE(effect->IsShown()) << "before Attach";
    // Without a bar this must leave nothing behind: the show after Attach starts from hidden and
    // is animated in full.
    effect->SetShown(true, false);  // nothing to show yet
    effect->SetAutoHideTimeout(config->GetInt(QStringLiteral("choice.autohide.timeout"), 0));
    effect->Attach(choice, panel, ZvPeekABooEffect::kBottom, 3);
    QSignalSpy shown(effect.Get(), &ZvPeekABooEffect::OnShowComplete);
    QSignalSpy hidden(effect.Get(), &ZvPeekABooEffect::OnHideComplete);
    // The second state is the shown one, and its timer is the wait before the bar hides itself.
    const QTimer& autoHide = effect->GetToggleEffect()->GetSecondState()->GetAutoToggleTimer();

    effect->SetShown(true, false);
    EXPECT_TRUE(effect->IsShown()) << "while moving there";
    clock.Advance(100);
    EXPECT_GT(choice->y(), 0);
    EXPECT_LT(choice->y(), 60);
    EXPECT_FALSE(autoHide.isActive()) << "the wait starts at the full show";
    clock.Advance(100);  // 200 ms
    EXPECT_EQ(choice->y(), 0);
    EXPECT_EQ(autoHide.interval(), 3000);
    EXPECT_TRUE(autoHide.isActive());
    EXPECT_EQ(shown.count(), 0) << "not in the animation's turn";
    // The signal is posted for a later turn, so it arrives only once the event loop runs.
    EXPECT_TRUE(zorvo::SpinUntil([&shown] { return shown.count() == 1; }));

    effect->SetShown(true, true);  // a jump stops the wait
    EXPECT_FALSE(autoHide.isActive());
    effect->RestartAutoHide();
    EXPECT_TRUE(autoHide.isActive()) << "the whole wait again";
    EXPECT_EQ(autoHide.interval(), 3000);

    // Calls the timer's slot directly instead of waiting three seconds.
    effect->GetToggleEffect()->GetSecondState()->HandleAutoToggle();  // the wait ran out
    EXPECT_FALSE(effect->IsShown());
    clock.Advance(300);
    EXPECT_EQ(choice->y(), 60);
    EXPECT_DOUBLE_EQ(choice->opacity(), 0);
    EXPECT_TRUE(zorvo::SpinUntil([&hidden] { return hidden.count() == 1; }));
    // Still 1: the jump made while the bar was shown has added no signal.
    EXPECT_EQ(shown.count(), 1);
}

TEST_F(PeekFixture, AJumpSignalsNothing) {
    QGraphicsWidget* panel = Add(QRectF(0, 0, 480, 60));
    QGraphicsWidget* choice = Add(QRectF(0, 0, 480, 60));
    effect->Attach(choice, panel, ZvPeekABooEffect::kBottom, 3);
    QSignalSpy shown(effect.Get(), &ZvPeekABooEffect::OnShowComplete);
    effect->SetShown(true, true);
    EXPECT_EQ(choice->y(), 0);
    EXPECT_DOUBLE_EQ(effect->GetLevel(), 1);
    effect->SetShown(false, true);
    EXPECT_EQ(choice->y(), 60);
    // A wrongly sent signal would arrive only on a later turn, so the loop has to run before a
    // count of 0 means anything.
    zorvo::SpinPastPostedEvents();
    zorvo::SpinPastPostedEvents();
    EXPECT_EQ(shown.count(), 0);
}

TEST_F(PeekFixture, ADestroyedReferenceLeavesLevelAndOpacityWorking) {
    const struct {
        const char* name;
        int flags;
        bool barSurvives;
    } rows[] = {
        {"a bar beside its reference", 0, true},
        {"a bar inside its reference goes with it", ZvPeekABooEffect::kInside, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QGraphicsWidget* reference = Add(QRectF(0, 100, 480, 60));
        // A bar inside its reference is deleted with it; the QPointer turns null then and lets the
        // test tell the two cases apart.
        QPointer<QGraphicsWidget> bar = Add(QRectF(0, 0, 480, 40));
        RefPtr<ZvPeekABooEffect> peek(new ZvPeekABooEffect(config));
        peek->Attach(bar, reference, ZvPeekABooEffect::kTop, row.flags);
        const QPointF placed = bar->pos();
        delete reference;
        EXPECT_EQ(peek->GetReference(), nullptr);
        ASSERT_EQ(!bar.isNull(), row.barSurvives);
        // None of these calls may touch the deleted reference or, in the second row, the deleted
        // bar. The level still has to run from 0.5 to 1 without them.
        peek->SetLevel(0.5);
        peek->FitToReference();
        peek->SetShown(true, false);
        clock.Advance(200);
        EXPECT_DOUBLE_EQ(peek->GetLevel(), 1);
        if (bar) {
            EXPECT_EQ(bar->pos(), placed) << "nothing to place against";
            EXPECT_DOUBLE_EQ(bar->opacity(), 1);
        }
        // Null in the second row, where delete does nothing.
        delete bar.data();
    }
}

TEST(PeekABooEffectTest, TheToggleEffectTakesItsTimesAndCurvesFromTheConfiguration) {
    RefPtr<ZvConfig> config(new ZvConfig(QString()));
    config->ApplyDefaults();
    // Only the hide time is overridden; the show time and both curves come from the defaults.
    config->SetValue(QStringLiteral("choice.peekaboo.ms.hide"), QStringLiteral("-40"));
    RefPtr<ZvPeekABooEffect> effect(new ZvPeekABooEffect(config));
    const RefPtr<ZvToggleEffect> toggle = effect->CreateToggleEffect();
    EXPECT_EQ(toggle->GetSecondState()->GetDuration(), 200);
    EXPECT_EQ(toggle->GetFirstState()->GetDuration(), 0) << "a negative time is none";
    EXPECT_EQ(toggle->GetSecondState()->GetEasing(), int(QEasingCurve::OutQuint));
    EXPECT_EQ(toggle->GetFirstState()->GetEasing(), int(QEasingCurve::OutCubic));
    // The animation drives the level of the effect and not a property of the bar, so position and
    // opacity both follow from one value.
    EXPECT_EQ(toggle->GetTarget(), effect.Get());
    EXPECT_EQ(toggle->GetAnimation()->propertyName(), QByteArray("level"));

    // Without a configuration there are no times to read, so the show takes 0 ms.
    RefPtr<ZvPeekABooEffect> bare(new ZvPeekABooEffect(RefPtr<ZvConfig>()));
    const RefPtr<ZvToggleEffect> plain = bare->CreateToggleEffect();
    EXPECT_EQ(plain->GetSecondState()->GetDuration(), 0);
    EXPECT_FALSE(bare->IsShown());
}

}  // namespace
