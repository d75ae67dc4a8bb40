/*
 * Drives a ZvSwitchWidget through immediate and fading switches between two children and checks
 * which child is current, how opaque it is, and who deletes it. Time moves only when a test
 * advances the animation clock, and completions arrive through queued events, so a test that waits
 * for a fade first advances the clock and then calls Settle. The fixture records the completion
 * signals as text and watches the children through QPointer, which turns null when a child is
 * deleted. The remaining tests cover size hints, the draw callback and destruction in the middle
 * of a fade.
 */
#include <gtest/gtest.h>

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionGraphicsItem>
#include <algorithm>
#include <string>
#include <vector>

#include "support/ui/AnimationClock.h"
#include "support/ui/EventLoop.h"
#include "support/ui/FakePanelContext.h"
#include "ui/config/Config.h"
#include "ui/effects/ToggleEffect.h"
#include "ui/panel/SwitchWidget.h"

namespace {

using zorvo::AnimationClock;
using zorvo::test::FakePanelContext;

constexpr int kFadeMs = 200;  // the built-in switcher durations

// Completions travel two queued hops (state to effect, effect to switcher).
void Settle() {
    // Three turns give the two hops one to spare. A failed assertion here leaves only Settle, and
    // the calling test goes on.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(zorvo::SpinPastPostedEvents());
    }
}

// A switcher 300 x 40 in a scene, two children and what its signals said.
struct SwitchFixture : ::testing::Test {
    SwitchFixture() : context(new FakePanelContext()) {
        switcher = new ZvSwitchWidget(context.Get());
        scene.addItem(switcher);
        switcher->setGeometry(0, 0, 300, 40);
        // The children start without a parent or a scene. The switcher takes them in when they are
        // first switched to.
        a = new QGraphicsWidget();
        b = new QGraphicsWidget();
        a->setObjectName(QStringLiteral("A"));
        b->setObjectName(QStringLiteral("B"));
        QObject::connect(switcher, &ZvSwitchWidget::OnSwitchInComplete,
                         [this](QGraphicsWidget* w) { said.push_back("in " + Name(w)); });
        QObject::connect(switcher, &ZvSwitchWidget::OnSwitchOutComplete,
                         [this](QGraphicsWidget* w) { said.push_back("out " + Name(w)); });
    }
    ~SwitchFixture() override {
        // The switcher goes first, because it deletes the children it still holds. The QPointers
        // of those children are then null, and the two deletes below do nothing for them.
        delete switcher;
        delete a.data();
        delete b.data();
    }
    static std::string Name(QGraphicsWidget* w) {
        return w ? w->objectName().toStdString() : std::string("null");
    }
    // With both durations at 0 a switch finishes without any advance of the clock, and Settle
    // alone brings its completions. Call it before the first switch.
    void NoFades() {
        for (const char* key : {"choice.switcher.ms.show", "choice.switcher.ms.hide"}) {
            context->Config().SetValue(QString::fromLatin1(key), QStringLiteral("0"));
        }
    }

    // Declared first, so it is in place before the switcher is created and is destroyed after the
    // scene.
    AnimationClock clock;
    RefPtr<FakePanelContext> context;
    QGraphicsScene scene;
    // A test that deletes the switcher itself must set this to null, or the destructor would
    // delete it again.
    ZvSwitchWidget* switcher;
    QPointer<QGraphicsWidget> a;
    QPointer<QGraphicsWidget> b;
    std::vector<std::string> said;
};

TEST_F(SwitchFixture, AnimatedSwitchReportsBothEndsOnceAndDeletesTheOwnedOldChild) {
    // The second argument gives the child to the switcher, which may then delete it once it has
    // faded out.
    switcher->SwitchToNow(a, true);
    switcher->SwitchTo(b, false);
    EXPECT_EQ(switcher->GetCurrentWidget(), b.data());
    EXPECT_EQ(b->parentItem(), switcher);
    EXPECT_DOUBLE_EQ(b->zValue(), 1.0);
    EXPECT_DOUBLE_EQ(a->zValue(), 0.0);
    EXPECT_EQ(a->parentLayoutItem(), nullptr) << "the old child leaves the layout at once";
    // 100 of 200 ms: the new child is partly faded in, so its opacity lies strictly between 0 and
    // 1.
    clock.Advance(kFadeMs / 2);
    EXPECT_GT(b->opacity(), 0.0);
    EXPECT_LT(b->opacity(), 1.0);
    EXPECT_TRUE(said.empty());

    // This brings the total to 300 ms, past the end of the 200 ms fades. The signals still need
    // Settle, because they are queued.
    clock.Advance(kFadeMs);
    Settle();
    // The test does not depend on which fade reports first, so the two entries are sorted before
    // the comparison.
    std::sort(said.begin(), said.end());
    EXPECT_EQ(said, (std::vector<std::string>{"in B", "out A"}));
    EXPECT_TRUE(a.isNull()) << "owned and faded out: deleted";
    EXPECT_DOUBLE_EQ(b->opacity(), 1.0);
    EXPECT_EQ(b->geometry(), switcher->boundingRect());
    Settle();
    EXPECT_EQ(said.size(), 2u) << "each end once";
}

TEST_F(SwitchFixture, AnImmediateSwitchKeepsTheOldChildHiddenAndReusesItsItem) {
    switcher->SwitchToNow(a, true);
    SwitchWidgetItem* itemA = switcher->FindItem(a);
    ASSERT_NE(itemA, nullptr);
    // Held as bare pointers so that the return to A can be checked for the very same item and
    // effect, not merely equal ones.
    ZvToggleEffect* effectA = itemA->GetEffect();
    switcher->SwitchToNow(b, true);
    Settle();
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(switcher->FindItem(a), itemA) << "kept";
    EXPECT_DOUBLE_EQ(a->opacity(), 0.0);
    EXPECT_DOUBLE_EQ(a->zValue(), 0.0);
    EXPECT_TRUE(a->isVisible()) << "hidden by opacity, still a visible child item";
    EXPECT_EQ(a->parentItem(), switcher);
    EXPECT_DOUBLE_EQ(b->opacity(), 1.0);
    EXPECT_TRUE(said.empty()) << "jumps report nothing";

    switcher->SwitchToNow(a, true);
    EXPECT_EQ(switcher->FindItem(a), itemA);
    EXPECT_EQ(switcher->FindItem(a)->GetEffect(), effectA) << "the same effect again";
    EXPECT_DOUBLE_EQ(a->opacity(), 1.0);
    EXPECT_DOUBLE_EQ(b->opacity(), 0.0);
}

TEST_F(SwitchFixture, AFadeOutEndingAfterTheChildBecameCurrentAgainKeepsIt) {
    switcher->SwitchToNow(a, true);
    // The effect has to be fetched while A's item can still be found. After the fade-out below
    // FindItem returns null for it.
    ZvToggleEffect* effectA = switcher->FindItem(a)->GetEffect();
    // A is made current again between the end of its fade-out and the switcher's hearing of it.
    QObject::connect(effectA, &ZvToggleEffect::OnToggleTransitionComplete, [this](bool second) {
        // False marks the end of a fade-out. A lambda connected without a context object runs
        // directly inside the signal, and so before the switcher handles its queued completion.
        if (!second) {
            switcher->SwitchTo(a, true);
        }
    });
    switcher->SwitchTo(b, false);
    clock.Advance(kFadeMs + 10);
    Settle();
    ASSERT_FALSE(a.isNull()) << "current again: lives on";
    EXPECT_EQ(switcher->GetCurrentWidget(), a.data());
    EXPECT_EQ(switcher->FindItem(a), nullptr) << "out of the hash, held as the current one";
    clock.Advance(kFadeMs + 10);
    Settle();
    EXPECT_DOUBLE_EQ(a->opacity(), 1.0);

    // A's item has already left the hash, so there is no fade-out to wait for: A is deleted within
    // this call, before the clock moves.
    switcher->SwitchTo(b, false);
    EXPECT_TRUE(a.isNull()) << "released when it stopped being current";
    clock.Advance(kFadeMs + 10);
    Settle();
    EXPECT_EQ(switcher->GetCurrentWidget(), b.data());
    EXPECT_TRUE(b->isVisible()) << "dropped once (hidden), shown again";
    EXPECT_DOUBLE_EQ(b->opacity(), 1.0);
}

TEST_F(SwitchFixture, QuickSwitchesWithoutFadesReportTheOwnedChildOutOnce) {
    NoFades();
    switcher->SwitchToNow(a, true);
    switcher->SwitchTo(b, false);
    switcher->SwitchTo(a, true);
    switcher->SwitchTo(b, false);
    // The switches above are made without letting events run, so their completions pile up.
    // Settling twice also gives any late one the chance to show as a second report.
    Settle();
    Settle();
    int outs = 0;
    for (const std::string& s : said) {
        // The comparison counts as 1 or 0, so outs is the number of times A was reported out.
        outs += s == "out A";
    }
    EXPECT_EQ(outs, 1) << "later completions of the released item find no effect";
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(switcher->GetCurrentWidget(), b.data());
    EXPECT_DOUBLE_EQ(b->opacity(), 1.0);
}

TEST_F(SwitchFixture, SwitchingToTheCurrentChildChangesNothing) {
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "immediate");
        // In the first pass this makes A current. In the second A is already current, and the call
        // leaves it unowned before the animated or immediate variant is tried.
        switcher->SwitchToNow(a, false);
        Settle();
        SwitchWidgetItem* item = switcher->FindItem(a);
        said.clear();
        if (animated) {
            switcher->SwitchTo(a, true);
        } else {
            switcher->SwitchToNow(a, true);
        }
        clock.Advance(kFadeMs + 10);
        Settle();
        EXPECT_TRUE(said.empty());
        EXPECT_EQ(switcher->FindItem(a), item);
        EXPECT_TRUE(item->IsOwned()) << "only the owned flag follows the call";
        EXPECT_DOUBLE_EQ(a->opacity(), 1.0);
        EXPECT_DOUBLE_EQ(a->zValue(), 1.0);
        // Puts back the unowned state in which the pass began.
        item->SetOwned(false);
    }
}

TEST_F(SwitchFixture, SizeHintsFollowTheCurrentChildAndThePlainHintWithoutOne) {
    // A bare widget serves as the reference, so the test does not spell out Qt's own default
    // hints.
    QGraphicsWidget plain;
    const Qt::SizeHint kinds[] = {Qt::MinimumSize, Qt::PreferredSize, Qt::MaximumSize};
    for (Qt::SizeHint kind : kinds) {
        SCOPED_TRACE(int(kind));
        EXPECT_EQ(switcher->effectiveSizeHint(kind), plain.effectiveSizeHint(kind));
    }
    // The three sizes differ from one another, so a hint answered with the wrong kind would be
    // noticed.
    a->setMinimumSize(20, 10);
    a->setPreferredSize(250, 33);
    a->setMaximumSize(400, 60);
    switcher->SwitchToNow(a, false);
    EXPECT_EQ(switcher->effectiveSizeHint(Qt::MinimumSize), QSizeF(20, 10));
    EXPECT_EQ(switcher->effectiveSizeHint(Qt::PreferredSize), QSizeF(250, 33));
    EXPECT_EQ(switcher->effectiveSizeHint(Qt::MaximumSize), QSizeF(400, 60));

    // 320 x 44 lies between the child's minimum of 20 x 10 and its maximum of 400 x 60, so the
    // child can take the size without being clamped.
    switcher->resize(320, 44);
    EXPECT_EQ(a->size(), QSizeF(320, 44)) << "the child follows the switcher's size";
}

struct Painted {
    int calls = 0;
    QRectF rect;
    void Draw(ZvSwitchWidget::DrawInfo& info) {
        ++calls;
        rect = info.rect;
        // Blue differs from the white the image starts with, so one pixel tells whether the
        // callback ran.
        info.painter->fillRect(info.rect, Qt::blue);
    }
};

TEST_F(SwitchFixture, WithoutADrawCallbackItHasNoContentsAndPaintsNothing) {
    EXPECT_TRUE(switcher->flags() & QGraphicsItem::ItemHasNoContents);
    QImage image(300, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QStyleOptionGraphicsItem option;
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        switcher->paint(&painter, &option);
    }
    EXPECT_EQ(image.pixel(150, 20), QColor(Qt::white).rgb());

    Painted painted;
    // The callback refers to a local object by address. It must not be called after this test, and
    // the empty RefPtr set further down removes it in time.
    switcher->SetDrawCallback(
        new MemDispatchArg1<Painted, void, ZvSwitchWidget::DrawInfo&>(&painted, &Painted::Draw));
    EXPECT_FALSE(switcher->flags() & QGraphicsItem::ItemHasNoContents);
    {
        QPainter painter(&image);
        switcher->paint(&painter, &option);
    }
    EXPECT_EQ(painted.calls, 1);
    EXPECT_EQ(painted.rect, switcher->boundingRect());
    EXPECT_EQ(image.pixel(150, 20), QColor(Qt::blue).rgb());

    switcher->SetDrawCallback(RefPtr<ZvSwitchWidget::DrawCallback>());
    EXPECT_TRUE(switcher->flags() & QGraphicsItem::ItemHasNoContents);
    {
        QPainter painter(&image);
        switcher->paint(&painter, &option);
    }
    EXPECT_EQ(painted.calls, 1);
}

TEST_F(SwitchFixture, DestroyingTheSwitcherWithFadesUnderwayDeletesOwnedChildrenOnly) {
    switcher->SwitchToNow(a, true);
    switcher->SwitchTo(b, false);
    // Without this Qt would delete B as a child item of the switcher, whether the switcher owns it
    // or not.
    b->setParentItem(nullptr);  // taken back by its maker before the switcher goes
    delete switcher;
    switcher = nullptr;
    EXPECT_TRUE(a.isNull());
    ASSERT_FALSE(b.isNull());
    // Runs past the time at which both fades would have ended, so a completion still on its way
    // would be recorded.
    clock.Advance(kFadeMs + 10);
    Settle();
    EXPECT_TRUE(said.empty()) << "no completion reaches a destroyed switcher";
}

}  // namespace
