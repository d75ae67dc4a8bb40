/*
 * Drives a ZvBubbleManager with real bubble widgets in a scene and follows each bubble from
 * registration through hiding to the recycling pool or deletion. A bubble is added under its name,
 * shown, then hidden; its queued completion makes the manager take it out of the name table and
 * the order list and offer it to the pool. The order list is kept only when the manager has a
 * limit. Time moves only when a test advances the fixture's AnimationClock, and completions arrive
 * only after DeliverCompletions, so a test can look at the states in between.
 */
#include <gtest/gtest.h>

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPointer>
#include <vector>

#include "TestBubbles.h"
#include "support/ui/AnimationClock.h"
#include "support/ui/FakePanelContext.h"
#include "ui/bubbles/BubbleManager.h"
#include "ui/bubbles/KeyTapBubbleWidget.h"
#include "ui/config/Config.h"

namespace {

using zorvo::AnimationClock;
using zorvo::test::DeliverCompletions;
using zorvo::test::FakePanelContext;
using zorvo::test::PlainBubble;

// Gives the interface reference that the manager takes and hands back, so that its results can be
// compared directly with a widget the test made.
ZvBubbleRef Face(ZvBubbleWidget* bubble) {
    return static_cast<IZvBubble*>(bubble);
}

// Bubbles (10 ms in and out) under a panel root, and a manager. The manager goes before the root
// and the scene, as in the application context.
struct ManagerFixture : ::testing::Test {
    // The scene takes ownership of root in addItem, so the plain pointer is not deleted here and
    // stays valid as long as the scene.
    ManagerFixture()
        : context(new FakePanelContext()), root(new QGraphicsRectItem(0, 0, 480, 240)) {
        scene.addItem(root);
    }
    // Clear moves the registered bubbles to the pool, and the release then drops the manager while
    // root and the scene still exist. A test that released the manager itself leaves a null
    // reference, hence the check.
    ~ManagerFixture() override {
        if (manager) {
            manager->Clear();
        }
        manager.Release();
    }
    RefPtr<PlainBubble> Make(const QString& name = QString()) {
        return new PlainBubble(context.Get(), root, 10, 10, name);
    }
    // Shown and arrived.
    void Show(ZvBubbleWidget& bubble) {
        bubble.Show();
        clock.Advance(10);
        DeliverCompletions();
    }
    // Plays out the hides already started and delivers their completions, on which the manager
    // lets the bubbles go.
    void FinishHides() {
        clock.Advance(10);
        DeliverCompletions();
    }

    AnimationClock clock;
    RefPtr<FakePanelContext> context;
    QGraphicsScene scene;
    QGraphicsRectItem* root;  // the scene's
    RefPtr<ZvBubbleManager> manager;
};

TEST_F(ManagerFixture, ASixthBubbleHidesTheOldestWhichLeavesWhenHidden) {
    manager = new ZvBubbleManager(5);
    std::vector<RefPtr<PlainBubble>> bubbles;
    for (int i = 0; i < 6; ++i) {
        bubbles.push_back(Make(QStringLiteral("b%1").arg(i)));
        // On the sixth round this call starts the hide of "b0". The Show that follows advances the
        // clock by the same 10 ms and delivers the completion, so no separate FinishHides is
        // needed before the checks.
        manager->AddBubble(Face(bubbles.back().Get()));
        Show(*bubbles.back());
    }
    EXPECT_EQ(bubbles[0]->GetToggleEffect()->GetPhase(), 0) << "the oldest hid";
    for (int i = 1; i < 6; ++i) {
        EXPECT_TRUE(bubbles[i]->IsShown()) << i;
    }
    // It left once its hide completed, from the table and the order list.
    EXPECT_FALSE(manager->FindBubble("b0"));
    EXPECT_EQ(manager->GetCount(), 5);
    ASSERT_EQ(manager->GetOrder().size(), 5);
    EXPECT_EQ(manager->GetOrder().first(), Face(bubbles[1].Get()));
    EXPECT_EQ(manager->GetOrder().last(), Face(bubbles[5].Get()));
}

TEST_F(ManagerFixture, TheOldestStaysListedUntilItsHideCompletes) {
    manager = new ZvBubbleManager(1);
    RefPtr<PlainBubble> first = Make("first");
    manager->AddBubble(Face(first.Get()));
    Show(*first);
    RefPtr<PlainBubble> second = Make("second");
    // The second bubble is added but the clock stands still, so the first is only on its way out
    // (phase 1). Until its hide completes, the order list holds two bubbles and so exceeds the
    // limit of one.
    manager->AddBubble(Face(second.Get()));
    EXPECT_EQ(first->GetToggleEffect()->GetPhase(), 1);
    EXPECT_EQ(manager->FindBubble("first"), Face(first.Get()));
    EXPECT_EQ(manager->GetOrder().size(), 2);
    FinishHides();
    EXPECT_FALSE(manager->FindBubble("first"));
    EXPECT_EQ(manager->GetOrder().size(), 1);
}

TEST_F(ManagerFixture, WithoutALimitNothingIsHiddenAndNoOrderIsKept) {
    // A limit of 0 means no limit, not room for none.
    manager = new ZvBubbleManager(0);
    std::vector<RefPtr<PlainBubble>> bubbles;
    for (int i = 0; i < 8; ++i) {
        bubbles.push_back(Make(QStringLiteral("b%1").arg(i)));
        manager->AddBubble(Face(bubbles.back().Get()));
        Show(*bubbles.back());
    }
    for (const auto& bubble : bubbles) {
        EXPECT_TRUE(bubble->IsShown());
    }
    EXPECT_TRUE(manager->GetOrder().isEmpty());
    EXPECT_EQ(manager->GetCount(), 8);
}

TEST_F(ManagerFixture, AnUnnamedBubbleIsRegisteredUnderItsAddressInHex) {
    manager = new ZvBubbleManager(0);
    RefPtr<PlainBubble> bubble = Make();
    const ZvBubbleRef face = Face(bubble.Get());
    manager->AddBubble(face);
    // The address is that of the interface pointer, which may differ from the widget's own
    // address. It is written in lower-case digits and without a 0x prefix, and a lookup with the
    // prefix finds nothing.
    const QString hex = QString::number(quintptr(face.Get()), 16);
    EXPECT_EQ(bubble->GetName(), hex);
    EXPECT_EQ(hex, hex.toLower());
    EXPECT_EQ(manager->FindBubble(hex), face);
    EXPECT_FALSE(manager->FindBubble("0x" + hex));
}

TEST_F(ManagerFixture, ABubbleOfTheSameNameRecyclesTheFirst) {
    manager = new ZvBubbleManager(0);
    RefPtr<PlainBubble> first = Make("Key:0:17");
    RefPtr<PlainBubble> second = Make("Key:0:17");
    manager->AddBubble(Face(first.Get()));
    // The newcomer takes over the name and the first bubble goes to the pool. The first
    // AcquireBubble takes it out again, so the second call finds the pool empty.
    manager->AddBubble(Face(second.Get()));
    EXPECT_EQ(manager->FindBubble("Key:0:17"), Face(second.Get()));
    EXPECT_EQ(manager->GetCount(), 1);
    EXPECT_EQ(manager->AcquireBubble(), Face(first.Get()));
    EXPECT_FALSE(manager->AcquireBubble());

    // The recycled one no longer reports to the manager.
    Show(*first);
    // Both bubbles have the same name, so a connection left over from the first would make its
    // completion remove the second one's entry.
    first->Hide();
    FinishHides();
    EXPECT_EQ(manager->FindBubble("Key:0:17"), Face(second.Get()));
}

TEST_F(ManagerFixture, TheSameBubbleAddedAgainStaysOutOfThePool) {
    // A limit is needed here because only then is an order list kept, in which a second entry for
    // the same bubble would show.
    manager = new ZvBubbleManager(2);
    RefPtr<PlainBubble> bubble = Make("again");
    manager->AddBubble(Face(bubble.Get()));
    // The same-name rule must not apply to the bubble itself: recycling it would put a bubble that
    // is still registered into the pool, from where it could be handed out twice.
    manager->AddBubble(Face(bubble.Get()));
    EXPECT_FALSE(manager->AcquireBubble()) << "a bubble in use must not be handed out";
    EXPECT_EQ(manager->FindBubble("again"), Face(bubble.Get()));
    EXPECT_EQ(manager->GetOrder().size(), 1);
    // Connected once: one completion, one leave.
    Show(*bubble);
    bubble->Hide();
    FinishHides();
    EXPECT_EQ(manager->GetCount(), 0);
    EXPECT_EQ(manager->GetPool()->GetSize(), 1);
}

TEST_F(ManagerFixture, ElevenFinishedKeyBubblesFillThePoolOfTenAndTheEleventhLeaves) {
    // Key bubbles take their times from the configuration. With 10 ms each they keep step with the
    // fixture's Show and FinishHides, which advance the clock by exactly that.
    context->Config().SetValue("bubble.key.ms.show", "10");
    context->Config().SetValue("bubble.key.ms.hide", "10");
    manager = new ZvBubbleManager(0);
    std::vector<RefPtr<ZvKeyTapBubbleWidget>> bubbles;
    for (int i = 0; i < 11; ++i) {
        bubbles.push_back(new ZvKeyTapBubbleWidget(context.Get(), root));
        bubbles.back()->SetName(QStringLiteral("Key:0:%1").arg(i));
        manager->AddBubble(Face(bubbles.back().Get()));
        Show(*bubbles.back());
    }
    // Hiding them one at a time fixes the order in which they finish and enter the pool, which the
    // acquire at the end relies on.
    for (const auto& bubble : bubbles) {
        bubble->Hide();
        FinishHides();
    }
    EXPECT_EQ(manager->GetCount(), 0);
    ASSERT_TRUE(manager->GetPool());
    EXPECT_EQ(manager->GetPool()->GetSize(), ZvBubbleManager::kDefaultPoolSize);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(bubbles[i]->parentItem(), root) << "pooled bubbles stay in their scene " << i;
    }
    // The eleventh found the pool full and was taken out of the scene. It can still be examined
    // because the vector holds a reference to it.
    EXPECT_EQ(bubbles[10]->scene(), nullptr);
    EXPECT_EQ(bubbles[10]->parentItem(), nullptr);
    EXPECT_EQ(manager->AcquireBubble(), Face(bubbles[0].Get())) << "the one that finished first";
    EXPECT_EQ(manager->GetPool()->GetSize(), 9);
}

TEST_F(ManagerFixture, APoolOfZeroDeletesEveryFinishedBubble) {
    manager = new ZvBubbleManager(0);
    manager->SetPoolSize(0);
    std::vector<QPointer<PlainBubble>> watches;
    for (int i = 0; i < 3; ++i) {
        // The reference ends with each round, and the QPointer does not keep the bubble alive. The
        // manager's reference is then what holds it, and the watch turns null as soon as that
        // goes.
        RefPtr<PlainBubble> bubble = Make(QStringLiteral("tip%1").arg(i));
        watches.emplace_back(bubble.Get());
        manager->AddBubble(Face(bubble.Get()));
        Show(*bubble);
    }
    // HideAll only starts the hides. The bubbles leave the table with their completions, after the
    // clock has moved.
    manager->HideAll();
    EXPECT_EQ(manager->GetCount(), 3) << "hiding removes none by itself";
    FinishHides();
    EXPECT_EQ(manager->GetCount(), 0);
    for (const auto& watch : watches) {
        EXPECT_TRUE(watch.isNull());
    }
    EXPECT_TRUE(root->childItems().isEmpty());
    EXPECT_FALSE(manager->AcquireBubble());
}

TEST_F(ManagerFixture, NegativePoolSizesAreZero) {
    manager = new ZvBubbleManager(0);
    manager->SetPoolSize(-3);
    EXPECT_EQ(manager->GetPoolSize(), 0);
    RefPtr<PlainBubble> bubble = Make();
    // A pool of size 0 takes no bubble and says so with false; an empty reference gets the same
    // answer.
    EXPECT_FALSE(manager->RecycleBubble(Face(bubble.Get())));
    EXPECT_FALSE(manager->RecycleBubble(ZvBubbleRef()));
}

TEST_F(ManagerFixture, ABubbleWithoutAutoReleaseStaysRegisteredAfterItHid) {
    manager = new ZvBubbleManager(0);
    RefPtr<PlainBubble> bubble = Make("held");
    bubble->SetAutoRelease(false);
    manager->AddBubble(Face(bubble.Get()));
    Show(*bubble);
    // The hide runs and the bubble becomes invisible, but without auto release that does not make
    // the manager let it go.
    manager->HideAll();
    FinishHides();
    EXPECT_FALSE(bubble->isVisible());
    EXPECT_EQ(manager->FindBubble("held"), Face(bubble.Get()));
    // Switching it on while hidden lets it go at once.
    bubble->SetAutoRelease(true);
    EXPECT_FALSE(manager->FindBubble("held"));
}

TEST_F(ManagerFixture, RemovingAndClearingRecycle) {
    manager = new ZvBubbleManager(3);
    RefPtr<PlainBubble> a = Make("a");
    RefPtr<PlainBubble> b = Make("b");
    manager->AddBubble(Face(a.Get()));
    manager->AddBubble(Face(b.Get()));
    // Removal by name recycles at once, without a hide, and an unknown name is ignored. Clear does
    // the same for "b", so the pool hands out "a" before "b", in the order they came in.
    manager->RemoveBubble("a");
    manager->RemoveBubble("missing");
    EXPECT_FALSE(manager->FindBubble("a"));
    EXPECT_EQ(manager->GetOrder().size(), 1);
    manager->Clear();
    EXPECT_EQ(manager->GetCount(), 0);
    EXPECT_TRUE(manager->GetOrder().isEmpty());
    EXPECT_EQ(manager->AcquireBubble(), Face(a.Get()));
    EXPECT_EQ(manager->AcquireBubble(), Face(b.Get()));
}

TEST_F(ManagerFixture, AManagerReleasedBeforeTheRootDeletesItsPooledBubbles) {
    manager = new ZvBubbleManager(0);
    std::vector<QPointer<PlainBubble>> watches;
    for (int i = 0; i < 3; ++i) {
        RefPtr<PlainBubble> bubble = Make();
        watches.emplace_back(bubble.Get());
        manager->AddBubble(Face(bubble.Get()));
    }
    // Without a limit the order list is empty, so the name of the first bubble is used: the hex
    // address it was given when it was added unnamed.
    manager->RemoveBubble(manager->GetOrder().isEmpty() ? watches[0]->GetName() : QString());
    EXPECT_EQ(manager->GetPool()->GetSize(), 1);
    manager.Release();  // clears the two registered ones into the pool, then lets go of it
    for (const auto& watch : watches) {
        EXPECT_TRUE(watch.isNull());
    }
    EXPECT_TRUE(root->childItems().isEmpty());
}

}  // namespace
