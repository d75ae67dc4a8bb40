/*
 * Checks how ZvTopPanel stacks named bars upward from its bottom edge, sizes them, and reports the
 * area they cover to a draw callback. Bars are added hidden. ShowAll then gives them their widths
 * and shows them without animation, after which their positions can be read. Once added, a bar's
 * widget belongs to the panel, which deletes it on removal, while a widget refused for a name
 * already in use stays with the caller.
 */
#include <gtest/gtest.h>

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionGraphicsItem>
#include <string>

#include "support/ui/AnimationClock.h"
#include "support/ui/FakePanelContext.h"
#include "ui/effects/PeekABooEffect.h"
#include "ui/panel/TopPanel.h"

namespace {

using zorvo::AnimationClock;
using zorvo::test::FakePanelContext;

// A top panel 400 x 200 at the scene's origin.
struct TopPanelFixture : ::testing::Test {
    TopPanelFixture() : context(new FakePanelContext()) {
        panel = new ZvTopPanel(context.Get());
        // From here on the scene owns the panel, so the fixture needs no destructor.
        scene.addItem(panel);
        panel->setGeometry(0, 0, 400, 200);
    }
    // A bar widget of the preferred height.
    static QGraphicsWidget* Bar(qreal height) {
        // Only the height is set, because the panel assigns the width. The widget has no parent
        // until a panel accepts it.
        auto* bar = new QGraphicsWidget();
        bar->setPreferredHeight(height);
        return bar;
    }
    // As the keyboard panel's layout does: widths given, bars fitted; then all shown at once.
    void ShowAll() {
        panel->UpdateBarWidths();
        for (const QString& name : panel->GetBarOrder()) {
            panel->FindBar(name)->SetShown(true, true);
        }
    }
    qreal Top(const char* name) {
        // The bar must exist, since the result of FindBar is used unchecked. The value is in the
        // panel's coordinates, where larger means lower.
        return panel->FindBar(QString::fromLatin1(name))->GetWidget()->geometry().top();
    }

    AnimationClock clock;
    RefPtr<FakePanelContext> context;
    QGraphicsScene scene;
    ZvTopPanel* panel;  // the scene's
};

TEST_F(TopPanelFixture, ANameInUseKeepsItsBarAndIgnoresTheNewWidget) {
    QGraphicsWidget* first = Bar(40);
    panel->AddBar(QStringLiteral("choice"), first);
    QGraphicsWidget* second = Bar(30);
    panel->AddBar(QStringLiteral("choice"), second);
    EXPECT_EQ(panel->FindBar(QStringLiteral("choice"))->GetWidget(), first);
    EXPECT_EQ(panel->GetBarOrder().size(), 1);
    EXPECT_EQ(second->parentItem(), nullptr) << "the ignored widget stays the caller's";
    EXPECT_EQ(first->objectName(), QStringLiteral("choice"));
    // Only the first bar's 40 counts. The refused widget's 30 does not enter the height.
    EXPECT_DOUBLE_EQ(panel->GetPreferredHeight(), ZvTopPanel::kExtraHeight + 40);
    delete second;
}

TEST_F(TopPanelFixture, BarsStackUpwardAndARemovedBarReanchorsTheOneAboveIt) {
    panel->AddBar(QStringLiteral("A"), Bar(40));
    panel->AddBar(QStringLiteral("B"), Bar(30));
    panel->AddBar(QStringLiteral("C"), Bar(20));
    ShowAll();
    // Each bar stands on the top of the one added before it: 200 - 40 = 160, then 160 - 30 = 130,
    // then 130 - 20 = 110.
    EXPECT_DOUBLE_EQ(Top("A"), 160) << "on the panel's bottom edge";
    EXPECT_DOUBLE_EQ(Top("B"), 130) << "on top of A";
    EXPECT_DOUBLE_EQ(Top("C"), 110) << "on top of B";
    EXPECT_TRUE(panel->flags() & QGraphicsItem::ItemClipsChildrenToShape);

    // Taken before the removal, because afterwards the bar can no longer be found by its name.
    QPointer<QGraphicsWidget> b(panel->FindBar(QStringLiteral("B"))->GetWidget());
    panel->RemoveBar(QStringLiteral("B"));
    EXPECT_TRUE(b.isNull()) << "the panel deletes the bar's widget";
    EXPECT_FALSE(panel->FindBar(QStringLiteral("B")));
    EXPECT_EQ(panel->GetBarOrder(), (QList<QString>{QStringLiteral("A"), QStringLiteral("C")}));
    ShowAll();
    // With B gone, C stands on A's top edge: 160 - 20 = 140.
    EXPECT_DOUBLE_EQ(Top("C"), 140) << "now on top of A";
    panel->RemoveBar(QStringLiteral("missing"));
    EXPECT_EQ(panel->GetBarOrder().size(), 2);
}

TEST_F(TopPanelFixture, BarWidthsAreThePanelLessItsMarginsAndFollowAResize) {
    panel->AddBar(QStringLiteral("A"), Bar(40));
    ZvMargins margins;
    margins.left = 10;
    margins.right = 30;
    panel->SetMargins(margins);
    // A was added before the margins were set and B after. Both must end up with 400 - 10 - 30 =
    // 360.
    panel->AddBar(QStringLiteral("B"), Bar(30));
    for (const char* name : {"A", "B"}) {
        SCOPED_TRACE(name);
        EXPECT_DOUBLE_EQ(panel->FindBar(QString::fromLatin1(name))->GetWidget()->preferredWidth(),
                         360);
    }
    panel->resize(480, 200);
    for (const char* name : {"A", "B"}) {
        SCOPED_TRACE(name);
        EXPECT_DOUBLE_EQ(panel->FindBar(QString::fromLatin1(name))->GetWidget()->preferredWidth(),
                         440);
    }
    margins.mode = 1;  // percent of the width: 48 and 144 of 480
    // The same numbers now count as percentages, 10 and 30 of a width of 480, which leaves 480 -
    // 48 - 144 = 288.
    panel->SetMargins(margins);
    EXPECT_DOUBLE_EQ(panel->FindBar(QStringLiteral("A"))->GetWidget()->preferredWidth(), 288);
}

TEST_F(TopPanelFixture, PreferredHeightCountsEveryBarShownOrNot) {
    // An empty panel still asks for its extra height of 20. The two bars then make it 20 + 50 + 30
    // = 100.
    EXPECT_DOUBLE_EQ(panel->GetPreferredHeight(), 20);
    panel->AddBar(QStringLiteral("A"), Bar(50));
    panel->AddBar(QStringLiteral("B"), Bar(30));
    EXPECT_DOUBLE_EQ(panel->GetPreferredHeight(), 100) << "hidden";
    ShowAll();
    EXPECT_DOUBLE_EQ(panel->GetPreferredHeight(), 100) << "shown";
}

struct Drawn {
    int calls = 0;
    QRectF rect;
    QRectF barsRect;
    // The rectangles are copied so that they can be compared after the paint has returned.
    void Draw(ZvTopPanel::DrawInfo& info) {
        ++calls;
        rect = info.rect;
        barsRect = info.barsRect;
    }
};

TEST_F(TopPanelFixture, TheDrawCallbackGetsTheVisibleBarsOrTheBottomEdge) {
    EXPECT_TRUE(panel->flags() & QGraphicsItem::ItemHasNoContents);
    Drawn drawn;
    // The callback holds the address of a local object, so it is taken away again before the test
    // ends.
    panel->SetDrawCallback(
        new MemDispatchArg1<Drawn, void, ZvTopPanel::DrawInfo&>(&drawn, &Drawn::Draw));
    EXPECT_FALSE(panel->flags() & QGraphicsItem::ItemHasNoContents);
    // Serves only as a surface for the painter. Its pixels are not read.
    QImage image(400, 200, QImage::Format_ARGB32);
    QStyleOptionGraphicsItem option;
    const auto paint = [&] {
        QPainter painter(&image);
        panel->paint(&painter, &option);
    };
    paint();
    EXPECT_EQ(drawn.barsRect, QRectF(0, 200, 400, 0)) << "no bar";

    panel->AddBar(QStringLiteral("A"), Bar(40));
    panel->AddBar(QStringLiteral("B"), Bar(30));
    ShowAll();
    paint();
    EXPECT_EQ(drawn.rect, panel->boundingRect());
    // The two bars cover 40 + 30 = 70, from 130 down to the bottom edge at 200.
    EXPECT_EQ(drawn.barsRect, QRectF(0, 130, 400, 70));
    for (const QString& name : panel->GetBarOrder()) {
        // Hides the widget itself and not the bar through SetShown, so the rectangle has to follow
        // the widgets' actual visibility.
        panel->FindBar(name)->GetWidget()->setVisible(false);
    }
    paint();
    EXPECT_EQ(drawn.barsRect, QRectF(0, 200, 400, 0)) << "no visible bar: the bottom edge";

    panel->SetDrawCallback(RefPtr<ZvTopPanel::DrawCallback>());
    EXPECT_TRUE(panel->flags() & QGraphicsItem::ItemHasNoContents);
    const int calls = drawn.calls;
    paint();
    EXPECT_EQ(drawn.calls, calls);
}

}  // namespace
