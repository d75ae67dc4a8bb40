/*
 * Checks a bar that keeps two collections in step: the list of its widgets, hidden ones included,
 * and a layout holding those that are shown. A label passes its item's visibility on through its
 * availability signal, upon which the bar takes the label into or out of the layout and emits
 * regionUpdated. The tests therefore compare count() and widgetAt() with the names found in the
 * layout. Further cases cover size hints, deleted widgets and mouse presses.
 */
#include <gmock/gmock.h>

#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QSignalSpy>

#include "platform/toolbar/ToolbarWidgets.h"
#include "platform/toolbar/WidgetBar.h"
#include "support/platform/ToolbarItems.h"

namespace {

using zorvo::MakeItem;
using zorvo::WarningLog;

// A bar with labels A, B, C over their own items, as the toolbar fills it.
class WidgetBarTest : public ::testing::Test {
protected:
    // The label is a child of the bar, which deletes it. The item's position in items_ matches the
    // label's index in the bar as long as a test fills the bar through this method alone;
    // SetVisible relies on that.
    MToolbarZorvoLabel* Add(const QString& name, bool visible) {
        auto item = MakeItem(name, MToolbarItem::ItemLabel).Text(name).Visible(visible).item;
        items_.append(item);
        auto* label = new MToolbarZorvoLabel(item, &bar_);
        bar_.append(label, visible);
        return label;
    }
    // Names the widgets in layout order, leaving out hidden ones. The cast holds because the bar
    // puts nothing but widgets into its layout.
    QStringList Laid() const {
        QStringList names;
        for (int i = 0; i < bar_.barLayout()->count(); ++i) {
            names.append(static_cast<QGraphicsWidget*>(bar_.barLayout()->itemAt(i))->objectName());
        }
        return names;
    }
    void SetVisible(int index, bool visible) { items_.at(index)->setVisible(visible); }

    WidgetBarZorvo bar_;
    QList<QSharedPointer<MToolbarItem>> items_;
};

TEST_F(WidgetBarTest, InsertTakesIndicesUpToTheCountAndRefusesOthers) {
    Add("A", true);
    auto* b = new MWidget(&bar_);
    b->setObjectName("B");
    bar_.insert(bar_.count(), b, true);
    EXPECT_EQ(bar_.widgetAt(1), b) << "count() appends";
    auto* c = new MWidget(&bar_);
    c->setObjectName("C");
    bar_.insert(0, c, true);
    EXPECT_EQ(Laid(), (QStringList{"C", "A", "B"}));

    const QString kRefused = "Invalid index given when inserting a widget to WidgetBarZorvo.";
    WarningLog warnings;
    // With three widgets, 3 would still append, while 4 and -1 are refused. The widget passed is
    // already in the bar, and the refused calls must neither add it again nor move it from index
    // 0.
    bar_.insert(bar_.count() + 1, c, true);
    bar_.insert(-1, c, true);
    EXPECT_EQ(warnings.lines(), (QStringList{kRefused, kRefused}));
    EXPECT_EQ(bar_.count(), 3);
    EXPECT_EQ(bar_.barLayout()->count(), 3);
    EXPECT_EQ(bar_.widgetAt(-1), nullptr);
    EXPECT_EQ(bar_.widgetAt(3), nullptr);
    EXPECT_EQ(bar_.indexOf(c), 0);
    EXPECT_FALSE(bar_.contains(nullptr));
}

// A widget coming back takes its place before the next visible widget, or the end when none
// follows; every change is told once.
TEST_F(WidgetBarTest, AWidgetComingBackTakesItsPlaceInOrder) {
    Add("A", true);
    Add("B", false);
    Add("C", true);
    EXPECT_EQ(Laid(), (QStringList{"A", "C"}));
    // Created after the three Add calls, so the 7 expected signals are exactly the seven
    // SetVisible calls below.
    QSignalSpy updated(&bar_, &WidgetBarZorvo::regionUpdated);

    SetVisible(1, true);
    EXPECT_EQ(Laid(), (QStringList{"A", "B", "C"}));
    SetVisible(1, false);
    SetVisible(2, false);
    EXPECT_EQ(Laid(), QStringList{"A"});
    SetVisible(1, true);
    EXPECT_EQ(Laid(), (QStringList{"A", "B"})) << "no visible widget follows: the end";
    SetVisible(2, true);
    EXPECT_EQ(Laid(), (QStringList{"A", "B", "C"}));
    SetVisible(0, false);
    SetVisible(0, true);
    EXPECT_EQ(Laid(), (QStringList{"A", "B", "C"})) << "the first goes back to the front";
    EXPECT_EQ(updated.size(), 7);
}

// The layout's margins show whether the bar asks the toolkit.
TEST_F(WidgetBarTest, OnlyABarWithoutWidgetsHasNoSize) {
    // An empty layout with margins of 5 asks for 5 + 5 = 10 each way. A hint of 0 x 0 thus proves
    // that the bar answered by itself, and 10 x 10 that it asked the layout.
    bar_.barLayout()->setContentsMargins(5, 5, 5, 5);
    for (Qt::SizeHint which : {Qt::MinimumSize, Qt::PreferredSize, Qt::MaximumSize}) {
        EXPECT_EQ(bar_.effectiveSizeHint(which), QSizeF(0, 0)) << which;
    }
    Add("A", false);
    EXPECT_EQ(bar_.effectiveSizeHint(Qt::PreferredSize), QSizeF(10, 10))
        << "only hidden widgets: the toolkit's own hint";
}

// A widget without the availability signal is laid out, but its later changes are not followed.
TEST_F(WidgetBarTest, AWidgetWithoutTheAvailabilitySignalIsNotFollowed) {
    auto* plain = new MWidget(&bar_);
    plain->setObjectName("plain");
    // The spy is in place before the append, so the count of zero also shows that appending emits
    // nothing.
    QSignalSpy updated(&bar_, &WidgetBarZorvo::regionUpdated);
    bar_.append(plain, true);
    plain->hide();
    EXPECT_EQ(Laid(), QStringList{"plain"});
    EXPECT_EQ(updated.size(), 0);
}

TEST_F(WidgetBarTest, DeletedWidgetsLeaveOnlyWhenAsked) {
    MToolbarZorvoLabel* a = Add("A", true);
    Add("B", true);
    // Deletion leaves a null entry, so B keeps index 1 until removeDeletedWidgets closes the gap
    // and moves it to 0.
    delete a;
    EXPECT_EQ(bar_.count(), 2);
    EXPECT_EQ(bar_.widgetAt(0), nullptr);
    bar_.removeDeletedWidgets();
    EXPECT_EQ(bar_.count(), 1);
    EXPECT_EQ(bar_.widgetAt(0)->objectName(), "B");
}

// A press on the bar stops there and does not reach the items beneath.
TEST_F(WidgetBarTest, APressStopsAtTheBar) {
    QGraphicsScene scene;
    struct Beneath : QGraphicsRectItem {
        using QGraphicsRectItem::QGraphicsRectItem;
        void mousePressEvent(QGraphicsSceneMouseEvent*) override { ++presses; }
        int presses = 0;
    };
    // Added to the scene before the bar. Siblings with equal z values stack in insertion order, so
    // the bar covers this item and a press it let through would be counted here.
    auto* beneath = new Beneath(0, 0, 100, 50);
    scene.addItem(beneath);
    auto* bar = new WidgetBarZorvo;
    auto* inside = new MWidget(bar);
    inside->setMinimumSize(100, 50);
    bar->append(inside, true);
    bar->setGeometry(0, 0, 100, 50);
    scene.addItem(bar);
    // Sent straight to the scene without a view, so the scene position has to be filled in by
    // hand: the scene uses it to find the items under the press.
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setScenePos(QPointF(10, 10));
    press.setButton(Qt::LeftButton);
    press.setButtons(Qt::LeftButton);
    QCoreApplication::sendEvent(&scene, &press);
    EXPECT_TRUE(press.isAccepted());
    EXPECT_EQ(beneath->presses, 0);
    EXPECT_EQ(scene.mouseGrabberItem(), bar) << "the widget inside does not take presses";
}

}  // namespace
