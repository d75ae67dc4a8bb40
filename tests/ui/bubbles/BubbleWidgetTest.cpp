/*
 * Tests a single bubble widget: how its level maps to opacity, scale and rotation, and how it
 * passes between hidden and shown. Show and Hide start a toggle effect that moves the level over
 * time, and a finished hide reports through OnComplete, which the fixture counts. Tests move the
 * AnimationClock and then call DeliverCompletions, because arrivals are handled only after
 * delivery. For the dwell time they check the timer's interval and call its handler directly
 * instead of waiting. The last tests cover leaving the scene and dropping the last reference.
 */
#include <gtest/gtest.h>

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPointer>
#include <QSignalSpy>

#include "TestBubbles.h"
#include "support/ui/AnimationClock.h"
#include "support/ui/FakePanelContext.h"
#include "ui/config/Config.h"

namespace {

using zorvo::AnimationClock;
using zorvo::test::DeliverCompletions;
using zorvo::test::FakePanelContext;
using zorvo::test::PlainBubble;

// A 40 x 60 bubble (100 ms in, 100 ms out) under a panel root in a scene, and its completions.
struct BubbleFixture : ::testing::Test {
    BubbleFixture() : context(new FakePanelContext()), root(new QGraphicsRectItem(0, 0, 200, 200)) {
        scene.addItem(root);
        bubble = new PlainBubble(context.Get(), root);
        bubble->setGeometry(10, 10, 40, 60);
        // The fixture's counter is connected first, so it runs before receivers that a test
        // connects later; Qt calls them in connection order.
        QObject::connect(bubble.Get(), &ZvBubbleWidget::OnComplete, &receiver,
                         [this](IZvBubble* which) {
                             ++completions;
                             completed = which;
                         });
    }
    // Shows the bubble and lets it arrive.
    void ShowFully() {
        bubble->Show();
        clock.Advance(100);
        DeliverCompletions();
    }
    // The phases as the tests use them: 0 hidden, 1 moving to hidden, 2 shown, 3 moving to shown.
    int Phase() const { return bubble->GetToggleEffect()->GetPhase(); }
    // The effect's second state is the shown one; its auto-toggle timer is what ends a dwell time
    // or a scheduled hide.
    const ZvToggleState& Shown() const { return *bubble->GetToggleEffect()->GetSecondState(); }

    AnimationClock clock;
    RefPtr<FakePanelContext> context;
    QGraphicsScene scene;
    QGraphicsRectItem* root;  // the scene's
    QObject receiver;
    RefPtr<PlainBubble> bubble;
    int completions = 0;
    IZvBubble* completed = nullptr;
};

TEST_F(BubbleFixture, TheLevelDrivesOpacityScaleAndTurnAboutTheCentre) {
    // Opacity is the level times the maximum, scale is the level itself, and the turn is 360
    // degrees times the level when enabled. Half way with a maximum of 0.8 that gives 0.4, 0.5 and
    // 180.
    const struct {
        const char* name;
        bool rotation;
        float maxOpacity;
        double level;
        double opacity;
        double scale;
        double degrees;
    } rows[] = {
        {"half way, turning", true, 0.8f, 0.5, 0.4, 0.5, 180},
        {"half way, without the turn", false, 0.8f, 0.5, 0.4, 0.5, 0},
        {"shown, full opacity", true, 1.0f, 1.0, 1.0, 1.0, 360},
        {"hidden", true, 1.0f, 0.0, 0.0, 0.0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears the angle of the row before, so that the 180 degrees of the first row cannot
        // carry over into the second, which expects 0.
        bubble->setRotation(0);
        bubble->SetRotationEffect(row.rotation);
        bubble->SetMaxOpacity(row.maxOpacity);
        // A repeated level is ignored, and the first two rows both use 0.5. Going through 0.25
        // makes sure that the next call takes effect with the row's own settings.
        bubble->SetLevel(0.25);
        bubble->SetLevel(row.level);
        EXPECT_NEAR(bubble->GetLevel(), row.level, 1e-6);
        EXPECT_NEAR(bubble->opacity(), row.opacity, 1e-6);
        EXPECT_NEAR(bubble->scale(), row.scale, 1e-6);
        EXPECT_NEAR(bubble->rotation(), row.degrees, 1e-4);
        // The centre of the 40 x 60 geometry set in the fixture.
        EXPECT_EQ(bubble->transformOriginPoint(), QPointF(20, 30));
    }
}

TEST_F(BubbleFixture, TheFirstLevelAlwaysTakesEffectARepeatedOneRepaintsNothing) {
    RefPtr<PlainBubble> fresh(new PlainBubble(context.Get(), root));
    // The subclass's jump to the hidden level took effect over the initial -0.1.
    EXPECT_EQ(fresh->effects, 1);
    EXPECT_EQ(fresh->GetLevel(), 0.0);

    QSignalSpy changes(&scene, &QGraphicsScene::changed);
    bubble->SetLevel(0.5);
    const int effects = bubble->effects;
    DeliverCompletions();
    EXPECT_GT(changes.count(), 0);
    // A second delivery flushes change signals still pending from the first SetLevel. Without it
    // they could be counted against the repeated call below.
    DeliverCompletions();
    changes.clear();
    bubble->SetLevel(0.5);
    DeliverCompletions();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(bubble->effects, effects);
}

TEST_F(BubbleFixture, ADwellTimeShowsStaysAndHidesWithOneCompletion) {
    bubble->SetDwellTime(1500);
    // Hidden beforehand, so that the visibility checked below must come from Show.
    bubble->setVisible(false);
    ShowFully();
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_TRUE(bubble->IsShown());
    EXPECT_EQ(bubble->GetLevel(), 1.0);
    EXPECT_EQ(completions, 0) << "arriving shown completes nothing";
    // The dwell timer starts on arrival, not when Show is called, so the time spent coming in is
    // not taken from it.
    ASSERT_TRUE(Shown().GetAutoToggleTimer().isActive());
    EXPECT_EQ(Shown().GetAutoToggleTimer().interval(), 1500);

    // The dwell time's end, through the timer's slot.
    bubble->GetToggleEffect()->GetSecondState()->HandleAutoToggle();
    EXPECT_EQ(Phase(), 1);
    clock.Advance(100);
    DeliverCompletions();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completed, static_cast<IZvBubble*>(bubble.Get()));
    EXPECT_FALSE(bubble->isVisible());
    EXPECT_FALSE(bubble->IsShown());
    // Well past the dwell time and the hide, the count must still be one.
    clock.Advance(2000);
    DeliverCompletions();
    EXPECT_EQ(completions, 1);
}

TEST_F(BubbleFixture, DwellTimesBelowZeroAreZero) {
    const struct {
        int set;
        int stored;
    } rows[] = {{1500, 1500}, {0, 0}, {-5, 0}};
    // The last row leaves the dwell time at 0, which the check after the loop depends on: a bubble
    // shown then starts no timer.
    for (const auto& row : rows) {
        bubble->SetDwellTime(row.set);
        EXPECT_EQ(bubble->GetDwellTime(), row.stored) << row.set;
    }
    // Without a dwell time a shown bubble stays.
    ShowFully();
    EXPECT_FALSE(Shown().GetAutoToggleTimer().isActive());
}

TEST_F(BubbleFixture, AScheduledHideOfAShownBubbleStartsAtOnce) {
    ShowFully();
    bubble->ScheduleHide();
    EXPECT_EQ(Phase(), 1) << "moving to hidden";
    clock.Advance(100);
    DeliverCompletions();
    EXPECT_EQ(completions, 1);
}

TEST_F(BubbleFixture, AScheduledHideWhileShowingHides10MsAfterArrival) {
    bubble->Show();
    clock.Advance(50);
    // At 50 of 100 ms the bubble is still coming in, so the request is only remembered. The timer
    // starts once the other 50 ms have brought it to phase 2, which avoids turning back half way.
    bubble->ScheduleHide();
    EXPECT_EQ(Phase(), 3) << "still coming in";
    EXPECT_FALSE(Shown().GetAutoToggleTimer().isActive());
    clock.Advance(50);
    DeliverCompletions();
    EXPECT_EQ(Phase(), 2);
    ASSERT_TRUE(Shown().GetAutoToggleTimer().isActive());
    EXPECT_EQ(Shown().GetAutoToggleTimer().interval(), ZvBubbleWidget::kScheduledHideMs);
    bubble->GetToggleEffect()->GetSecondState()->HandleAutoToggle();
    clock.Advance(100);
    DeliverCompletions();
    EXPECT_EQ(completions, 1);

    // With a dwell time the scheduled hide waits for it instead.
    bubble->SetDwellTime(700);
    bubble->Show();
    // The request comes while the bubble is still moving in, as before, but the interval after
    // arrival is 700 and not the short scheduled one.
    bubble->ScheduleHide();
    clock.Advance(100);
    DeliverCompletions();
    EXPECT_EQ(Shown().GetAutoToggleTimer().interval(), 700);
}

TEST_F(BubbleFixture, AutoReleaseSwitchedOnWhileHiddenCompletesOnce) {
    EXPECT_TRUE(bubble->IsAutoRelease());
    bubble->SetAutoRelease(true);  // unchanged: nothing
    EXPECT_EQ(completions, 0);
    bubble->SetAutoRelease(false);
    EXPECT_EQ(completions, 0);
    // Switching on a hidden bubble reports the completion that a receiver would otherwise wait for
    // in vain, since no further hide is coming. Only the change from off to on does this, and it
    // happens inside the call, without DeliverCompletions.
    bubble->SetAutoRelease(true);
    EXPECT_EQ(completions, 1) << "at once, not queued";
    bubble->SetAutoRelease(true);
    EXPECT_EQ(completions, 1);

    // While shown the switch only waits for the hide.
    ShowFully();
    bubble->SetAutoRelease(false);
    bubble->SetAutoRelease(true);
    EXPECT_EQ(completions, 1);
}

TEST_F(BubbleFixture, HidingImmediatelyJumpsWithoutCompletion) {
    bubble->Show();
    clock.Advance(50);
    // Stops the running show at half way. An ordinary hide ends invisible and with a completion,
    // this jump with neither, so code that waits for OnComplete gets no call from it.
    bubble->HideImmediately(0);
    EXPECT_EQ(bubble->GetLevel(), 0.0);
    EXPECT_EQ(Phase(), 0);
    EXPECT_TRUE(bubble->isVisible()) << "it stays visible, at opacity 0";
    EXPECT_EQ(bubble->opacity(), 0.0);
    clock.Advance(200);
    DeliverCompletions();
    EXPECT_EQ(completions, 0);
}

TEST_F(BubbleFixture, RemovingFromTheSceneLeavesParentAndScene) {
    EXPECT_EQ(bubble->parentItem(), root);
    // The bubble survives outside the item tree because the fixture's reference still holds it.
    bubble->RemoveFromScene();
    EXPECT_EQ(bubble->scene(), nullptr);
    EXPECT_EQ(bubble->parentItem(), nullptr);
    EXPECT_TRUE(root->childItems().isEmpty());
    bubble->RemoveFromScene();  // again: nothing

    // A parent outside any scene is left too.
    QGraphicsRectItem loose;
    RefPtr<PlainBubble> child(new PlainBubble(context.Get(), &loose));
    child->RemoveFromScene();
    EXPECT_EQ(child->parentItem(), nullptr);
}

TEST_F(BubbleFixture, TheLastReferenceTakesTheBubbleOutOfTheItemTree) {
    QPointer<PlainBubble> watch(bubble.Get());
    bubble.Release();
    EXPECT_TRUE(watch.isNull());
    EXPECT_TRUE(root->childItems().isEmpty());
    // The one item left is root.
    EXPECT_EQ(scene.items().size(), 1);
}

TEST_F(BubbleFixture, AReceiverMayDropTheLastReferenceInsideTheCompletion) {
    QPointer<PlainBubble> watch(bubble.Get());
    QObject::connect(bubble.Get(), &ZvBubbleWidget::OnComplete, &receiver, [this](IZvBubble*) {
        // This runs while the bubble is still emitting its own signal. Both the item tree and the
        // fixture let go of it here, so the bubble must hold itself until the emission returns;
        // otherwise it would go on in a deleted object.
        bubble->RemoveFromScene();
        bubble.Release();
    });
    ShowFully();
    bubble->Hide();
    clock.Advance(100);
    DeliverCompletions();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(watch.isNull()) << "deleted once the completion returned";
    EXPECT_TRUE(root->childItems().isEmpty());
}

TEST_F(BubbleFixture, TheBubbleObservesTheConfigurationWhileItLives) {
    // An observer that is gone would be called here: the bubble left the list.
    bubble.Release();
    // There is no value to compare: the test passes if this call returns normally after the bubble
    // is gone.
    context->Config().NotifyObservers(false);
    SUCCEED();
}

}  // namespace
