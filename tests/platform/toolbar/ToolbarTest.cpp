/*
 * Tests the toolbar from the description it is given to the requests it sends. A description of
 * items becomes widgets in three bars, whose visibility follows the selection and group actions;
 * clicks and key sequences come out as signals. The fixture writes those signals to one log, so a
 * test can compare both their content and their order. Further tests count layouts, swap and drop
 * descriptions, change the style's margins, and finally draw the bars and read pixels back.
 */
#include <gmock/gmock.h>

#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QMap>
#include <QSignalSpy>

#include "platform/sdk/touch/MTheme.h"
#include "platform/sdk/touch/MWindow.h"
#include "platform/toolbar/Toolbar.h"
#include "platform/toolbar/ToolbarWidgets.h"
#include "platform/toolbar/WidgetBar.h"
#include "support/platform/ToolbarItems.h"
#include "support/ui/SceneGrab.h"

namespace {

using zorvo::MakeItem;
using zorvo::MakeToolbar;
using zorvo::WarningLog;
using Action = MToolbarItemAction;

// A toolbar in the scene of a toolkit window, whose orientation it is built for; its requests
// are written to a log in the order they come.
class ToolbarTest : public ::testing::Test {
protected:
    ToolbarTest() {
        window_.resize(854, 480);
        window_.scene()->addItem(toolbar_);
        // Only the width is given; the height is left for the layout to work out from the items.
        toolbar_->resize(854, 0);
        QObject::connect(
            toolbar_, &MImToolbarZorvo::sendKeyEventRequest, [this](const QKeyEvent& e) {
                // Key and modifiers are written in hexadecimal, the text in quotes: Ctrl+C pressed
                // gives press 43 4000000 "".
                log_.append(QString("%1 %2 %3 \"%4\"")
                                .arg(e.type() == QEvent::KeyPress ? "press" : "release")
                                .arg(e.key(), 0, 16)
                                .arg(int(e.modifiers()), 0, 16)
                                .arg(e.text()));
                EXPECT_FALSE(e.isAutoRepeat());
                EXPECT_EQ(e.count(), 1);
            });
        QObject::connect(toolbar_, &MImToolbarZorvo::sendStringRequest,
                         [this](const QString& text) { log_.append("string " + text); });
        QObject::connect(
            toolbar_, &MImToolbarZorvo::copyPasteRequest,
            [this](CopyPasteState state) { log_.append(QString("copy-paste %1").arg(state)); });
        QObject::connect(toolbar_, &MImToolbarZorvo::closeKeyboardRequest,
                         [this] { log_.append("close"); });
    }
    // The theme is shared by the whole process, and one test edits a style in it. Without the
    // reset its margins would carry over into later tests.
    ~ToolbarTest() override { MTheme::instance()->resetStyles(); }

    QStringList Keys(const QString& sequence) {
        // The signals are delivered directly during the call, so the log is complete when
        // sendKeySequence() returns.
        log_.clear();
        toolbar_->sendKeySequence(sequence);
        return log_;
    }

    MWindow window_;
    MImToolbarZorvo* toolbar_ = new MImToolbarZorvo;
    QStringList log_;
};

TEST_F(ToolbarTest, BuiltEmptyWithNamedHiddenBars) {
    EXPECT_EQ(toolbar_->objectName(), "MImToolbarZorvo");
    EXPECT_EQ(toolbar_->leftBar()->objectName(), "VirtualKeyboardToolbarLeft");
    EXPECT_EQ(toolbar_->centerBar()->objectName(), "VirtualKeyboardToolbarCenter");
    EXPECT_EQ(toolbar_->rightBar()->objectName(), "VirtualKeyboardToolbarRight");
    for (WidgetBarZorvo* bar : {toolbar_->leftBar(), toolbar_->centerBar(), toolbar_->rightBar()}) {
        // The toolbar has no items yet; a bar is shown only once it gets a widget.
        EXPECT_FALSE(bar->isVisible());
        EXPECT_EQ(bar->parentItem(), toolbar_);
    }
    EXPECT_TRUE(toolbar_->customWidgets().isEmpty());
    EXPECT_TRUE(ReactionMapPainter::instance().GetPaintables().contains(toolbar_));
}

// Widgets go to the bar of their item's alignment, each bar shown with its first widget; hidden
// items are held but not laid out.
TEST_F(ToolbarTest, ItemsFillTheBarsOfTheirAlignment) {
    auto data =
        MakeToolbar({MakeItem("l1").Text("L1").Align(Qt::AlignLeft), MakeItem("c1").Text("C1"),
                     MakeItem("r1").Text("R1").Align(Qt::AlignRight),
                     MakeItem("l2", MToolbarItem::ItemLabel).Text("L2").Align(Qt::AlignLeft),
                     MakeItem("c2").Text("C2").Align(Qt::AlignTop).Visible(false)});
    // Hidden first, so that the check below proves that setting a description shows the toolbar.
    toolbar_->hide();
    QSignalSpy repaints(&toolbar_->GetSignaler(), &ReactionMapPaintableSignaler::requestRepaint);
    toolbar_->setToolbarData(data);
    EXPECT_TRUE(toolbar_->isVisible());
    EXPECT_GE(repaints.size(), 1) << "the reaction map is asked to repaint";
    EXPECT_EQ(toolbar_->toolbarData(), data);
    EXPECT_EQ(toolbar_->leftBar()->count(), 2);
    // The item aligned to the top has no bar of its own and goes to the centre. It is hidden, so
    // the bar holds two widgets while its layout holds one.
    EXPECT_EQ(toolbar_->centerBar()->count(), 2);
    EXPECT_EQ(toolbar_->rightBar()->count(), 1);
    EXPECT_TRUE(toolbar_->rightBar()->isVisible());
    EXPECT_NE(qobject_cast<MToolbarZorvoLabel*>(toolbar_->leftBar()->widgetAt(1)), nullptr);
    EXPECT_NE(qobject_cast<MToolbarZorvoButton*>(toolbar_->leftBar()->widgetAt(0)), nullptr);
    EXPECT_EQ(toolbar_->centerBar()->barLayout()->count(), 1);
    EXPECT_EQ(toolbar_->customWidgets().size(), 5);
    EXPECT_GT(toolbar_->size().height(), 0) << "as high as the layout wants";
}

TEST_F(ToolbarTest, VisibilityFollowsShowOnHideOnAndTheSelection) {
    struct Row {
        int showOn;
        int hideOn;
        bool before;  // the item's own visibility when it comes
        bool withoutSelection;
        bool withSelection;
    };
    // In these rows a showOn of 1 ties the item to a selection and a hideOn of 1 keeps it away
    // during one; with both at 1 it is never shown. The values 2 and 3 set no condition, so {2, 0}
    // shows an item that came hidden. With both at 0 the item keeps the visibility it came with.
    const Row rows[] = {
        {2, 1, false, true, false}, {1, 1, true, false, false}, {1, 0, true, false, true},
        {2, 0, false, true, true},  {0, 1, false, true, false}, {0, 0, false, false, false},
        {0, 0, true, true, true},   {3, 3, true, true, true},
    };
    QList<QSharedPointer<MToolbarItem>> items;
    for (const Row& row : rows) {
        items.append(MakeItem(QString("i%1").arg(items.size()))
                         .Text("x")
                         .ShowOn(row.showOn)
                         .HideOn(row.hideOn)
                         .Visible(row.before));
    }
    toolbar_->setToolbarData(MakeToolbar(items));
    // Going back to no selection at the end checks that a change is undone, not only made once.
    for (bool selection : {false, true, false}) {
        toolbar_->setSelectionStatus(selection);
        for (int i = 0; i < items.size(); ++i) {
            const Row& row = rows[i];
            SCOPED_TRACE(QString("showOn %1 hideOn %2 before %3 selection %4")
                             .arg(row.showOn)
                             .arg(row.hideOn)
                             .arg(row.before)
                             .arg(selection)
                             .toStdString());
            const bool expected = selection ? row.withSelection : row.withoutSelection;
            EXPECT_EQ(items[i]->isVisible(), expected);
            // Widgets stand in the order of the items, so the same index finds both; item and
            // widget must agree.
            EXPECT_EQ(toolbar_->customWidgets()[i]->isVisible(), expected);
        }
    }
}

// While hidden the toolbar only remembers the selection; the same value again does nothing.
TEST_F(ToolbarTest, TheSelectionIsReevaluatedOnlyWhenItChangesWhileShown) {
    auto item = MakeItem("copy").Text("Copy").ShowOn(1).item;
    toolbar_->setToolbarData(MakeToolbar({item}));
    EXPECT_FALSE(item->isVisible());
    // A plain hide() keeps the description, unlike hideToolbar(), so the items are still there
    // when the toolbar is shown again.
    toolbar_->hide();
    toolbar_->setSelectionStatus(true);
    EXPECT_FALSE(item->isVisible());
    toolbar_->show();
    // The true stored while hidden makes this call a repeat, and the item keeps its outdated
    // visibility.
    toolbar_->setSelectionStatus(true);
    EXPECT_FALSE(item->isVisible()) << "the flag was stored already";
    QSignalSpy changes(item.data(), &MToolbarItem::propertyChanged);
    // Clearing the flag first makes the next true a real change. The item was hidden already, so
    // false changes nothing and only one property change is counted.
    toolbar_->setSelectionStatus(false);
    toolbar_->setSelectionStatus(true);
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(changes.size(), 1);
}

TEST_F(ToolbarTest, ActionsRunInListOrder) {
    // The group item exists only as the target of the button's HideGroup action; its own change is
    // logged too, to show where in the order the action ran.
    auto group = MakeItem("g").Text("G").Group("extra").item;
    auto button = MakeItem("all")
                      .Text("All")
                      .Action(Action::SendKeySequence, "X")
                      .Action(Action::SendString, "text")
                      .Action(Action::SendCommand, "cmd")
                      .Action(Action::Copy)
                      .Action(Action::Paste)
                      .Action(Action::HideGroup, "extra")
                      .Action(Action::Close)
                      .Action(Action::Type(9))
                      .Action(Action::Unknown)
                      .item;
    toolbar_->setToolbarData(MakeToolbar({button, group}));
    QObject::connect(group.data(), &MToolbarItem::propertyChanged, [&](const QString& name) {
        log_.append(name + " " + QString::number(group->isVisible()));
    });
    auto* widget = qobject_cast<MToolbarZorvoButton*>(toolbar_->customWidgets()[0].data());
    ASSERT_NE(widget, nullptr);
    widget->click();
    // A key sequence writes two lines, and copy and paste arrive as states 1 and 2. The type 9 and
    // the unknown action write nothing and do not stop the list; they stand last, after close.
    EXPECT_EQ(log_, (QStringList{"press 58 0 \"X\"", "release 58 0 \"X\"", "string text",
                                 "copy-paste 1", "copy-paste 2", "visible 0", "close"}));

    log_.clear();
    // This item is not part of the description. Its actions run all the same, and ShowGroup finds
    // the group among the items the toolbar holds.
    auto show = MakeItem("show").Action(Action::ShowGroup, "extra").Action(Action::SendString, "a");
    toolbar_->handleButtonClick(show.item.data());
    EXPECT_EQ(log_, (QStringList{"visible 1", "string a"}));

    log_.clear();
    // The label carries a Close action, so an empty log shows that its kind is checked before its
    // actions run.
    auto label = MakeItem("label", MToolbarItem::ItemLabel).Action(Action::Close);
    toolbar_->handleButtonClick(label.item.data());
    toolbar_->handleButtonClick(nullptr);
    EXPECT_TRUE(log_.isEmpty()) << "labels and null items do nothing";
}

// Modifier bits leave the key code; only plain or shifted keys have a text, and a special key
// has none.
TEST_F(ToolbarTest, KeySequencesBecomePressesAndReleases) {
    // 43 is the code of the C key and 4000000 the Ctrl bit, kept apart in the event although the
    // sequence holds them as one number.
    EXPECT_EQ(Keys("Ctrl+C"), (QStringList{"press 43 4000000 \"\"", "release 43 4000000 \"\""}));
    EXPECT_EQ(Keys("Shift+A"), (QStringList{"press 41 2000000 \"A\"", "release 41 2000000 \"A\""}));
    // The text comes from the key code, so a plain "a" in the sequence still gives "A". Each key
    // is released before the next is pressed.
    EXPECT_EQ(Keys("a, b"), (QStringList{"press 41 0 \"A\"", "release 41 0 \"A\"",
                                         "press 42 0 \"B\"", "release 42 0 \"B\""}));
    EXPECT_EQ(Keys("End"), (QStringList{"press 1000011 0 \"\"", "release 1000011 0 \"\""}));
    EXPECT_EQ(Keys("Shift+Return"),
              (QStringList{"press 1000004 2000000 \"\"", "release 1000004 2000000 \"\""}));
    // 18000000 is Alt, 8000000, together with Meta, 10000000.
    EXPECT_EQ(Keys("Alt+Meta+X"),
              (QStringList{"press 58 18000000 \"\"", "release 58 18000000 \"\""}));
    EXPECT_TRUE(Keys("").isEmpty());
}

TEST_F(ToolbarTest, TheSameDescriptionTwiceRebuildsNothing) {
    auto data = MakeToolbar({MakeItem("a").Text("A")});
    toolbar_->setToolbarData(data);
    // The QPointer turns null when the widget is destroyed, so it tells a kept widget from a
    // rebuilt one.
    const QPointer<MWidget> first = toolbar_->customWidgets()[0];
    toolbar_->setToolbarData(data);
    EXPECT_EQ(toolbar_->customWidgets()[0], first);
    // Two null pointers would also compare equal above, so the widget must be shown to be alive.
    ASSERT_TRUE(first);

    toolbar_->setToolbarData(MakeToolbar({MakeItem("b").Text("B")}));
    EXPECT_FALSE(first) << "a new description replaces every widget";
    EXPECT_EQ(toolbar_->centerBar()->count(), 1);
    EXPECT_EQ(toolbar_->customWidgets()[0]->objectName(), "b");
}

// A batch of visibility changes lays the toolbar out once, at its end.
TEST_F(ToolbarTest, AGroupOfTenIsArrangedOnce) {
    QList<QSharedPointer<MToolbarItem>> items;
    for (int i = 0; i < 10; ++i) {
        items.append(MakeItem(QString::number(i)).Text("t").Group("ten"));
    }
    toolbar_->setToolbarData(MakeToolbar(items));
    QSignalSpy arranged(toolbar_, &MImToolbarZorvo::regionUpdated);
    QSignalSpy barUpdates(toolbar_->centerBar(), &WidgetBarZorvo::regionUpdated);
    toolbar_->hideGroup("ten");
    // Each of the ten items updates its bar, but the toolbar holds its own arrangement back until
    // the whole group is done.
    EXPECT_EQ(barUpdates.size(), 10);
    EXPECT_EQ(arranged.size(), 1);
    EXPECT_EQ(toolbar_->centerBar()->barLayout()->count(), 0);
    // All ten are hidden already, so this batch changes nothing; "Ten" matches no item because
    // group names are compared by case.
    toolbar_->hideGroup("ten");
    toolbar_->hideGroup("Ten");
    EXPECT_EQ(barUpdates.size(), 10) << "hidden ones and other groups are left alone";
    toolbar_->showGroup("ten");
    EXPECT_EQ(arranged.size(), 2) << "an empty batch arranges nothing; the show arranges once";
    EXPECT_EQ(toolbar_->centerBar()->barLayout()->count(), 10);

    // Suspensions nest. After two of them, the arrangement asked for in between waits through the
    // first release and runs once, at the second.
    toolbar_->suspendArrangement(true);
    toolbar_->suspendArrangement(true);
    toolbar_->arrangeWidgets();
    toolbar_->suspendArrangement(false);
    EXPECT_EQ(arranged.size(), 2);
    toolbar_->suspendArrangement(false);
    EXPECT_EQ(arranged.size(), 3);
}

TEST_F(ToolbarTest, ADescriptionWithoutTheOrientationsLayoutBuildsNothing) {
    // At 90 degrees the window is in portrait, while the description below holds a layout for
    // landscape only.
    window_.setOrientationAngle(M::Angle90);
    WarningLog warnings;
    toolbar_->setToolbarData(MakeToolbar({MakeItem("a").Text("A")}, {M::Landscape}));
    EXPECT_EQ(warnings.lines(),
              QStringList{"void MImToolbarZorvo::loadCustomWidgets() Could not find layout in "
                          "current toolbar. Orientation was: 1"});
    EXPECT_TRUE(toolbar_->customWidgets().isEmpty());
    EXPECT_TRUE(toolbar_->isVisible()) << "shown, empty";

    window_.setOrientationAngle(M::Angle0);
    // Turning the window back does not count on any rebuild by itself; the reload builds the
    // widgets from the description kept since the failed attempt.
    toolbar_->reloadCustomWidgets();
    EXPECT_EQ(toolbar_->customWidgets().size(), 1) << "built for the orientation of the time";
}

// The margins of the style grow the bounding rectangle; a theme change is announced to the
// scene, so that it finds the toolbar by its new rectangle.
TEST_F(ToolbarTest, TheStylesMarginsGrowTheBoundingRectangle) {
    toolbar_->setToolbarData(MakeToolbar({MakeItem("a").Text("A")}));
    toolbar_->setPos(100, 100);
    const QSizeF size = toolbar_->size();
    EXPECT_EQ(toolbar_->boundingRect(), QRectF(QPointF(0, 0), size));
    // The probe spans x 80 to 90, left of the toolbar at 100. A left margin of 30 moves the edge
    // to 70, so the probe then meets it. The scene's index gives that answer only if it was told
    // of the change.
    const QRectF left(80, 110, 10, 10);
    EXPECT_FALSE(window_.scene()->items(left, Qt::IntersectsItemBoundingRect).contains(toolbar_));

    auto* style = static_cast<MImToolbarZorvoStyle*>(
        MTheme::instance()->editableStyle("MImToolbarZorvoStyle"));
    style->setMargins(QMarginsF(30, 2, 3, 4));
    // Editing the style object alone announces nothing; this call makes the widgets take up the
    // new margins.
    MTheme::instance()->completeThemeChange();
    EXPECT_EQ(toolbar_->boundingRect(),
              QRectF(-30, -2, 30 + size.width() + 3, 2 + size.height() + 4));
    EXPECT_TRUE(window_.scene()->items(left, Qt::IntersectsItemBoundingRect).contains(toolbar_));
}

TEST_F(ToolbarTest, HidingDropsTheDescriptionAndTheWidgets) {
    toolbar_->setToolbarData(MakeToolbar({MakeItem("a").Text("A")}));
    // A QPointer, to see below that hiding really destroys the widget and does not just take it
    // out of the bar.
    const QPointer<MWidget> widget = toolbar_->customWidgets()[0];
    EXPECT_FALSE(MImToolbarZorvo::widgetRegion(widget).isEmpty());
    EXPECT_EQ(MImToolbarZorvo::widgetRegion(widget),
              QRegion(widget->mapRectToScene(widget->rect()).toRect()));
    toolbar_->hideToolbar();
    EXPECT_FALSE(toolbar_->isVisible());
    EXPECT_FALSE(toolbar_->isShown());
    EXPECT_TRUE(toolbar_->toolbarData().isNull());
    EXPECT_FALSE(widget);
    // A widget that is not visible has an empty region, even though it still has a size.
    EXPECT_TRUE(MImToolbarZorvo::widgetRegion(toolbar_).isEmpty());
    EXPECT_TRUE(toolbar_->centerBar()->isVisibleTo(toolbar_))
        << "an unloaded bar keeps its visibility";
    // Both run with no description held. There is nothing to check afterwards; they must simply
    // return.
    toolbar_->showGroup("any");
    toolbar_->updateVisibility();
}

// The bars across the keyboard's width: left items at the left edge, right ones at the right,
// the others centred in the room between, hidden ones leaving no gap. With ZORVO_SCREENSHOT_DIR set
// the strip is saved as toolbar-bars.png there.
TEST_F(ToolbarTest, TheBarsAreDrawnAcrossTheWidth) {
    // A scene of its own, without the fixture's window, so the grab holds the toolbar alone. On
    // the black background every uncovered pixel reads as black.
    QGraphicsScene scene;
    scene.setBackgroundBrush(Qt::black);
    auto* toolbar = new MImToolbarZorvo;
    scene.addItem(toolbar);
    toolbar->resize(854, 0);
    toolbar->setToolbarData(MakeToolbar(
        {MakeItem("hi").Text("Hi").Align(Qt::AlignLeft),
         MakeItem("all").Text("All").Align(Qt::AlignLeft), MakeItem("copy").Text("Copy").ShowOn(1),
         MakeItem("end").Text("End"), MakeItem("paste").Text("Paste"),
         MakeItem("close").Text("Close").Align(Qt::AlignRight)}));
    // The height is asserted because the pixel checks sample row 28, the middle of 56; with
    // another height they would say little.
    ASSERT_EQ(toolbar->size(), QSizeF(854, 56));
    const QImage image = zorvo::test::GrabScene(scene, 854, 56);
    const QString dir = qEnvironmentVariable("ZORVO_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        image.save(dir + "/toolbar-bars.png");
    }
    const QRgb face = QColor(0x3a, 0x3a, 0x3a).rgb();
    QMap<QString, QRectF> boxes;
    for (const QPointer<MWidget>& widget : toolbar->customWidgets()) {
        // "copy" shows only with a selection and there is none, so it gets no box. The map sorts
        // its keys, hence the alphabetical list below.
        if (widget->isVisible()) {
            boxes[widget->objectName()] = widget->mapRectToScene(widget->rect());
        }
    }
    EXPECT_EQ(boxes.keys(), (QStringList{"all", "close", "end", "hi", "paste"}));
    EXPECT_EQ(boxes["hi"].left(), 0);
    EXPECT_EQ(boxes["all"].left(), boxes["hi"].right());
    EXPECT_EQ(boxes["close"].right(), 854);
    EXPECT_EQ(boxes["paste"].left(), boxes["end"].right()) << "the hidden copy leaves no gap";
    // The middle of the centre group is compared with the middle of the room between "all" and
    // "close", not with the middle of the toolbar. One pixel of difference is allowed for
    // rounding.
    EXPECT_NEAR((boxes["end"].left() + boxes["paste"].right()) / 2,
                (boxes["all"].right() + boxes["close"].left()) / 2, 1)
        << "centred between the stretches";
    for (const QRectF& box : boxes) {
        // Seven pixels in from its left edge a button already shows its face colour; one pixel in
        // is still the margin, where the background shows through.
        EXPECT_TRUE(zorvo::test::NearColor(image.pixel(int(box.left()) + 7, 28), face));
        EXPECT_TRUE(zorvo::test::NearColor(image.pixel(int(box.left()) + 1, 28), qRgb(0, 0, 0)))
            << "the margin";
    }
    // Halfway between the left group and the centre one, no button may cover the background.
    const int between = int(boxes["all"].right() + boxes["end"].left()) / 2;
    EXPECT_TRUE(zorvo::test::NearColor(image.pixel(between, 28), qRgb(0, 0, 0)));
}

}  // namespace
