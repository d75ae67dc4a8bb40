/*
 * Drives the touch list, its item widgets, the widget recycler, the separator, the image widget
 * and the popup list, and checks geometry, visibility, selection and painted pixels. The list
 * tests share a fixture with one scene, one string model and one list: Show fills the model and
 * hands it over, Shown reads back the cells in view, and taps and drags are mouse events sent
 * straight to the scene. The recycler is one shared instance, so the fixture empties it before and
 * after a test, and the recycler test sets its limit to 10 again when done. Scenes own the widgets
 * added to them, which is why many a plain new has no matching delete.
 */
#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QItemSelectionModel>
#include <QPointer>
#include <QSignalSpy>
#include <QStringListModel>

#include <algorithm>
#include <memory>

#include "platform/sdk/touch/MAbstractCellCreator.h"
#include "platform/sdk/touch/MBasicListItem.h"
#include "platform/sdk/touch/MButton.h"
#include "platform/sdk/touch/MContentItem.h"
#include "platform/sdk/touch/MImageWidget.h"
#include "platform/sdk/touch/MLabel.h"
#include "platform/sdk/touch/MList.h"
#include "platform/sdk/touch/MPopupList.h"
#include "platform/sdk/touch/MSeparator.h"
#include "platform/sdk/touch/MWidgetRecycler.h"
#include "support/ui/SceneGrab.h"

namespace {

// The creator's cell size and the arithmetic of TapRow both rest on this; a view of 200 holds
// exactly 200 / 50 = 4 rows.
constexpr qreal kCellHeight = 50;

// Content items of 300 x 50 whose title is the row's text; it counts the cells it had to make.
class CountingCreator : public MAbstractCellCreator<MContentItem> {
public:
    // The flag is written by the destructor, so it must outlive the creator; with null nothing is
    // reported.
    explicit CountingCreator(bool* deleted = nullptr) : deleted(deleted) {
        setCellSize(QSizeF(300, kCellHeight));
    }
    ~CountingCreator() override {
        if (deleted) {
            *deleted = true;
        }
    }
    MWidget* createCell(const QModelIndex& index, MWidgetRecycler& recycler) const override {
        // A cell taken from the recycler lowers its count, say from 1 to 0. A count that stays the
        // same means the base class had to make a new widget.
        const int before = recycler.count("MContentItem");
        MWidget* cell = MAbstractCellCreator<MContentItem>::createCell(index, recycler);
        if (recycler.count("MContentItem") == before) {
            ++made;
        }
        return cell;
    }
    void updateCell(const QModelIndex& index, MWidget* cell) const override {
        // The cast holds because the cells of this creator come from the base template for
        // MContentItem.
        static_cast<MContentItem*>(cell)->setTitle(index.data().toString());
    }

    // Mutable because createCell is const and still has to count.
    mutable int made = 0;
    bool* deleted;
};

QStringList Rows(int count) {
    QStringList rows;
    for (int i = 0; i < count; ++i) {
        rows << QString("row %1").arg(i);
    }
    return rows;
}

// A list of 300 x 200 (four rows in view) over a model in a scene, with a clean recycler.
class ListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cells left in the recycler by an earlier test would be reused here and make the count in
        // the creator too low.
        MWidgetRecycler::instance()->clear();
        creator = new CountingCreator;
        list = new MList;
        list->setCellCreator(creator);
        // From here the scene owns the list, so TearDown does not delete it.
        scene.addItem(list);
        list->setGeometry(QRectF(0, 0, 300, 200));
    }
    void TearDown() override { MWidgetRecycler::instance()->clear(); }

    void Show(int rows) {
        // Setting the strings resets the model, and a reset also clears a selection model that is
        // attached to it. Tests that call Show again therefore start without selected rows.
        model.setStringList(Rows(rows));
        list->setItemModel(&model);
    }
    // The titles of the cells in view, top to bottom, with their places.
    QStringList Shown() const {
        // Walks all rows of the model, not just those expected in view, so a cell kept for a row
        // outside the view would show up too. Rows without a cell give null and are skipped. An
        // entry reads like "row 1@50", and a row cut off at the top has a negative place.
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row) {
            if (auto* cell = static_cast<MContentItem*>(list->cellAt(row))) {
                shown << QString("%1@%2").arg(cell->title()).arg(cell->geometry().top());
            }
        }
        return shown;
    }
    void Send(QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons) {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(at);
        event.setScreenPos(at.toPoint());
        // The place of the press goes along with moves and releases too, so that a receiver can
        // measure how far the finger has come since it went down.
        event.setButtonDownScenePos(Qt::LeftButton, pressedAt);
        event.setButtonDownScreenPos(Qt::LeftButton, pressedAt.toPoint());
        // A move is not caused by a button, so it names none here; the button held meanwhile is
        // told by the buttons below.
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
        event.setButtons(buttons);
        QCoreApplication::sendEvent(&scene, &event);
    }
    void Press(const QPointF& at) {
        // Must be stored before sending, since Send reads it for the button-down positions.
        pressedAt = at;
        Send(QEvent::GraphicsSceneMousePress, at, Qt::LeftButton);
    }
    void Move(const QPointF& at) { Send(QEvent::GraphicsSceneMouseMove, at, Qt::LeftButton); }
    void Release(const QPointF& at) { Send(QEvent::GraphicsSceneMouseRelease, at, Qt::NoButton); }
    void TapRow(int row) {
        // The middle of the row in scene coordinates, less what is scrolled away: row 3 lies at
        // 150 + 25 = 175 unscrolled, and at 55 with a scroll position of 120. The row must be in
        // view for the tap to hit it.
        const QPointF at(150, row * kCellHeight - list->scrollPosition() + kCellHeight / 2);
        Press(at);
        Release(at);
    }
    void Drag(qreal fromY, qreal toY) {
        Press(QPointF(150, fromY));
        // Moves in four equal steps, as a finger would, instead of one jump: from 180 to 60 they
        // fall at 150, 120, 90 and 60. The arithmetic is in qreal, so small distances are not cut
        // to whole numbers.
        for (int step = 1; step <= 4; ++step) {
            Move(QPointF(150, fromY + (toY - fromY) * step / 4));
        }
        Release(QPointF(150, toY));
    }
    QList<int> SelectedRows() const {
        QList<int> rows;
        for (const QModelIndex& index : list->selectionModel()->selectedIndexes()) {
            rows << index.row();
        }
        // The selection model lists its indexes by selection range and not by row, so they are
        // sorted to compare with a fixed list.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    QGraphicsScene scene;
    QStringListModel model;
    // Belongs to the list after SetUp. Once a test sets another creator this pointer must not be
    // used any more.
    CountingCreator* creator = nullptr;
    // Owned by the scene; a test that deletes the list itself sets this to null.
    MList* list = nullptr;
    QPointF pressedAt;
};

TEST_F(ListTest, OnlyTheRowsInViewHaveCellsAndScrolledOutOnesAreReused) {
    Show(20);
    EXPECT_EQ(Shown(), QStringList({"row 0@0", "row 1@50", "row 2@100", "row 3@150"}));
    // The preferred height counts all rows, 20 x 50 = 1000, although only four of them have cells.
    EXPECT_EQ(list->effectiveSizeHint(Qt::PreferredSize), QSizeF(300, 20 * kCellHeight));

    // Half a row down: five rows show in part; then two rows further, reusing what left.
    list->setScrollPosition(25);
    EXPECT_EQ(Shown(),
              QStringList({"row 0@-25", "row 1@25", "row 2@75", "row 3@125", "row 4@175"}));
    list->setScrollPosition(125);
    // The view now spans 125 to 325. Row 2 begins at 100 and so lies at -25, and row 6 begins at
    // 300 and lies at 175.
    EXPECT_EQ(Shown(),
              QStringList({"row 2@-25", "row 3@25", "row 4@75", "row 5@125", "row 6@175"}));
    // Four cells came with the first showing and a fifth with the half row; the later scroll needs
    // two more and finds the two that were given back.
    EXPECT_EQ(creator->made, 5) << "rows 0 and 1 left the view and came back as rows 5 and 6";

    // Past the end the list stops at its last row.
    list->setScrollPosition(5000);
    // The content is 1000 high and the view 200, so 800 is the furthest position; row 19 then lies
    // at 950 - 800 = 150.
    EXPECT_EQ(list->scrollPosition(), 20 * kCellHeight - 200);
    EXPECT_EQ(Shown().last(), "row 19@150");
}

TEST_F(ListTest, ModelChangesReachTheCells) {
    Show(3);
    model.setData(model.index(1), "changed");
    EXPECT_EQ(Shown(), QStringList({"row 0@0", "changed@50", "row 2@100"}));
    // The inserted row is empty at first and gets its text in a second change, so the list has to
    // handle both an insertion and a data change at the top.
    model.insertRows(0, 1);
    model.setData(model.index(0), "new");
    EXPECT_EQ(Shown(), QStringList({"new@0", "row 0@50", "changed@100", "row 2@150"}));
    model.removeRows(0, 4);
    EXPECT_TRUE(Shown().isEmpty());
    // The recycler was empty at the start, so the four cells in it are those of the four removed
    // rows.
    EXPECT_EQ(MWidgetRecycler::instance()->count("MContentItem"), 4);
}

TEST_F(ListTest, ATapSelectsByTheModeAndIsReported) {
    const struct {
        const char* name;
        MList::SelectionMode mode;
        QList<int> afterFirstTwo;  // rows 1 then 3 tapped
        // The selection after the third tap, on row 1: toggling takes it out and leaves 3, while
        // single selection moves from 3 back to 1.
        QList<int> afterTappingOneAgain;
    } rows[] = {
        {"multi toggles", MList::MultiSelection, {1, 3}, {3}},
        {"single replaces", MList::SingleSelection, {3}, {1}},
        {"none only reports", MList::NoSelection, {}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The model reset in here clears what the mode before had selected. Rows 1 and 3 lie at 50
        // and 150, both in view without scrolling.
        Show(6);
        list->setSelectionMode(row.mode);
        QSignalSpy clicked(list, &MList::itemClicked);
        TapRow(1);
        TapRow(3);
        EXPECT_EQ(SelectedRows(), row.afterFirstTwo);
        TapRow(1);
        EXPECT_EQ(SelectedRows(), row.afterTappingOneAgain);
        // Each tap is reported in each mode, even if it selects nothing. The check must stop the
        // test on failure, because the next line reads the second entry.
        ASSERT_EQ(clicked.size(), 3);
        EXPECT_EQ(clicked.at(1).at(0).value<QModelIndex>().row(), 3);
    }
}

TEST_F(ListTest, AVerticalDragScrollsATallListAndIsNoTap) {
    Show(10);
    list->setSelectionMode(MList::MultiSelection);
    QSignalSpy clicked(list, &MList::itemClicked);
    Drag(180, 60);
    // The finger goes up by 180 - 60 = 120 and the content follows it one to one; ten rows allow
    // up to 500 - 200 = 300.
    EXPECT_EQ(list->scrollPosition(), 120);
    EXPECT_TRUE(clicked.isEmpty());
    EXPECT_TRUE(SelectedRows().isEmpty());
    // A finger that trembles a little still taps the row it lies on.
    Press(QPointF(150, 70));
    // Only 3 across and 5 down, which must not count as a drag. The release at 75 + 120 = 195 is
    // still within row 3, which spans 150 to 200.
    Move(QPointF(153, 75));
    Release(QPointF(153, 75));
    EXPECT_EQ(SelectedRows(), QList<int>({3})) << "row 3 lies at 70 + 120";

    // A list that fits its place does not move.
    Show(3);
    Drag(140, 20);
    // Three rows take 150 of the 200 in view. The position of 120 reached above must be gone as
    // well, not merely stay unchanged.
    EXPECT_EQ(list->scrollPosition(), 0);
}

TEST_F(ListTest, TheListOwnsItsCreatorAndASelectionModelPerItemModel) {
    bool firstDeleted = false;
    list->setCellCreator(new CountingCreator(&firstDeleted));
    bool secondDeleted = false;
    // Replacing a creator deletes the one before, which the first flag shows; the second must live
    // until the list goes.
    list->setCellCreator(new CountingCreator(&secondDeleted));
    EXPECT_TRUE(firstDeleted);
    EXPECT_FALSE(secondDeleted);

    Show(2);
    // A guarded pointer turns null when its object is deleted, so it can tell below that the old
    // selection model is gone and not just replaced.
    QPointer<QItemSelectionModel> first = list->selectionModel();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->model(), &model);
    QStringListModel other(Rows(5));
    list->setItemModel(&other);
    EXPECT_FALSE(first);
    EXPECT_EQ(list->selectionModel()->model(), &other);
    EXPECT_TRUE(list->cellAt(3));
    // The fifth row begins at 200, right where the view ends, so it has no cell.
    EXPECT_FALSE(list->cellAt(4));

    // Deleting the list also takes it out of the scene, so the scene will not delete it a second
    // time.
    delete list;
    list = nullptr;
    EXPECT_TRUE(secondDeleted);
}

TEST_F(ListTest, SelectedRowsShowTheSelectionColourBehindTheirCells) {
    Show(4);
    list->setSelectionMode(MList::MultiSelection);
    TapRow(0);
    TapRow(2);
    // The probes at heights 25, 75 and 125 are the middles of rows 0, 1 and 2, of which 0 and 2
    // are selected. Height 49 is the last pixel line of row 0, where the cell's own line must stay
    // visible over the selection colour.
    const QImage image = zorvo::test::GrabScene(scene, 300, 200);
    // Probes left of the titles and away from the lines under the cells.
    EXPECT_TRUE(zorvo::test::NearColor(image.pixel(5, 25), MList::selectionColor().rgb()));
    EXPECT_FALSE(zorvo::test::NearColor(image.pixel(5, 75), MList::selectionColor().rgb()));
    EXPECT_TRUE(zorvo::test::NearColor(image.pixel(5, 125), MList::selectionColor().rgb()));
    EXPECT_TRUE(zorvo::test::NearColor(image.pixel(150, 49), MContentItem::lineColor().rgb()));
}

TEST(WidgetRecyclerTest, KeepsWidgetsByClassUpToTheLimit) {
    MWidgetRecycler& recycler = *MWidgetRecycler::instance();
    recycler.clear();
    recycler.setMaxItemsPerClass(2);
    QGraphicsScene scene;
    auto* parent = new MWidget;
    scene.addItem(parent);
    // This one starts with a parent and inside a scene, so that the checks after recycling show it
    // was detached from both and hidden.
    QPointer<MContentItem> a = new MContentItem(MContentItem::SingleTextLabel, parent);
    QPointer<MContentItem> b = new MContentItem;
    QPointer<MContentItem> c = new MContentItem;
    recycler.recycle(a);
    EXPECT_FALSE(a->parentItem());
    EXPECT_FALSE(a->scene());
    EXPECT_FALSE(a->isVisible());
    recycler.recycle(b);
    recycler.recycle(c);
    EXPECT_FALSE(c) << "beyond the limit a widget is deleted";
    EXPECT_EQ(recycler.count("MContentItem"), 2);

    // A class with nothing stored gives null, even while another class has widgets waiting.
    EXPECT_EQ(recycler.take("MLabel"), nullptr);
    MWidget* taken = recycler.take("MContentItem");
    // The widget recycled last comes back first, and it is visible again; the first one stays
    // behind until the recycler is cleared.
    EXPECT_EQ(taken, b.data());
    EXPECT_TRUE(taken->isVisible());
    // A widget that was taken is no longer the recycler's, so clear would not delete it.
    delete taken;
    recycler.clear();
    EXPECT_FALSE(a);
    // The limit belongs to the shared instance and would otherwise stay at 2 for the tests that
    // follow.
    recycler.setMaxItemsPerClass(10);
}

// Which parts each item style lays out, and that a style change lays the item out anew.
TEST(BasicListItemTest, EachStylePlacesItsParts) {
    const struct {
        MBasicListItem::ItemStyle style;
        bool subtitle;
        bool image;
    } rows[] = {
        {MBasicListItem::SingleTitle, false, false},
        {MBasicListItem::TitleWithSubtitle, true, false},
        {MBasicListItem::IconWithTitleAndSubtitle, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.style);
        QGraphicsScene scene;
        auto* item = new MBasicListItem(MBasicListItem::SingleTitle);
        item->setTitle("Title");
        item->setSubtitle("Subtitle");
        item->imageWidget()->setPixmap(QPixmap(32, 32));
        EXPECT_FALSE(item->layout()) << "no layout before the item is polished";
        scene.addItem(item);
        ASSERT_TRUE(item->layout());
        // The item was laid out as a single title when it entered the scene, so the other two
        // styles test a change to an existing layout.
        item->setItemStyle(row.style);
        item->resize(item->effectiveSizeHint(Qt::PreferredSize));
        // Applies the layout at once; otherwise the geometry would wait for an event loop that
        // does not run here.
        item->layout()->activate();
        EXPECT_TRUE(item->titleLabelWidget()->isVisible());
        EXPECT_EQ(item->subtitleLabelWidget()->isVisible(), row.subtitle);
        EXPECT_EQ(item->imageWidget()->isVisible(), row.image);
        // The flags add as 0 or 1, which gives 1, 2 and 3 parts for the three rows.
        EXPECT_EQ(item->layout()->count(), 1 + row.subtitle + row.image);
        if (row.subtitle) {
            EXPECT_GT(item->subtitleLabelWidget()->geometry().top(),
                      item->titleLabelWidget()->geometry().top());
        }
        if (row.image) {
            // The image may touch the title, and the extra 1 leaves room for an overlap of less
            // than a pixel.
            EXPECT_LT(item->imageWidget()->geometry().right(),
                      item->titleLabelWidget()->geometry().left() + 1);
        }
    }
}

TEST(BasicListItemTest, APressReleasedInsideClicks) {
    QGraphicsScene scene;
    auto* item = new MBasicListItem(MBasicListItem::SingleTitle);
    item->setTitle("Title");
    scene.addItem(item);
    item->setGeometry(QRectF(0, 0, 200, 60));
    QSignalSpy clicked(item, &MBasicListItem::clicked);
    // The item ends at height 60, so the first release is inside and the second, at 90, is
    // outside. The scene sends a release to the item that took the press, so the item itself must
    // tell the two apart.
    for (const QPointF release : {QPointF(100, 30), QPointF(100, 90)}) {
        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        press.setScenePos(QPointF(100, 30));
        press.setButton(Qt::LeftButton);
        press.setButtons(Qt::LeftButton);
        QCoreApplication::sendEvent(&scene, &press);
        QGraphicsSceneMouseEvent up(QEvent::GraphicsSceneMouseRelease);
        up.setScenePos(release);
        up.setButton(Qt::LeftButton);
        QCoreApplication::sendEvent(&scene, &up);
    }
    EXPECT_EQ(clicked.size(), 1) << "the release outside does not click";
}

TEST(ContentItemTest, EachStyleHasItsPreferredHeight) {
    // Neither item is in a scene, so the size hints must be right without one.
    const MContentItem twoLines(MContentItem::IconAndTwoTextLabels);
    const MContentItem oneLine(MContentItem::SingleTextLabel);
    EXPECT_GT(twoLines.effectiveSizeHint(Qt::PreferredSize).height(),
              oneLine.effectiveSizeHint(Qt::PreferredSize).height());
    EXPECT_GT(oneLine.effectiveSizeHint(Qt::PreferredSize).width(), 0);
}

TEST(SeparatorAndImageTest, DrawWhereTheyLie) {
    QGraphicsScene scene;
    auto* separator = new MSeparator(nullptr, Qt::Horizontal);
    scene.addItem(separator);
    EXPECT_EQ(separator->effectiveSizeHint(Qt::PreferredSize).height(), MSeparator::kThickness);
    separator->setGeometry(QRectF(0, 0, 100, MSeparator::kThickness));

    QPixmap red(10, 20);
    red.fill(Qt::red);
    auto* image = new MImageWidget;
    image->setPixmap(red);
    scene.addItem(image);
    EXPECT_EQ(image->effectiveSizeHint(Qt::PreferredSize), QSizeF(10, 20));
    // A wider place keeps the aspect: 20 x 40, centred in 60 x 40.
    image->setGeometry(QRectF(0, 20, 60, 40));
    // The scale is the smaller of 60 / 10 and 40 / 20, that is 2, and (60 - 20) / 2 = 20 remains
    // at either side. The rectangle is in the item's own coordinates, hence the top of 0 although
    // the item lies at 20.
    EXPECT_EQ(image->imageRect(), QRectF(20, 0, 20, 40));

    // Places where nothing is painted come out black, which the probes beside the line and beside
    // the image rely on.
    scene.setBackgroundBrush(Qt::black);
    const QImage shot = zorvo::test::GrabScene(scene, 100, 60);
    EXPECT_TRUE(zorvo::test::NearColor(shot.pixel(50, 8), MSeparator::lineColor().rgb()));
    EXPECT_TRUE(zorvo::test::NearColor(shot.pixel(50, 3), qRgb(0, 0, 0)));
    // In the scene the image covers 20 to 40 across and 20 to 60 down, so 30 falls inside it and
    // 10 to its left.
    EXPECT_TRUE(zorvo::test::NearColor(shot.pixel(30, 40), qRgb(255, 0, 0)));
    EXPECT_TRUE(zorvo::test::NearColor(shot.pixel(10, 40), qRgb(0, 0, 0)));
}

TEST(PopupListTest, TheCurrentRowIsMarkedAtItsLeftEdge) {
    QGraphicsScene scene;
    auto* popup = new MPopupList;
    scene.addItem(popup);
    QStringListModel model(Rows(3));
    // Has the same rows as the first model, so an index of it differs only by the model it belongs
    // to.
    QStringListModel other(Rows(3));
    popup->setItemModel(&model);
    EXPECT_FALSE(popup->currentMark()->isVisibleTo(popup));

    popup->setCurrentIndex(model.index(1));
    popup->resize(popup->effectiveSizeHint(Qt::PreferredSize));
    // The outer layout must go first: it gives the central widget its size, which the layout of
    // the rows inside then divides.
    popup->layout()->activate();
    popup->centralWidget()->layout()->activate();
    ASSERT_TRUE(popup->currentMark()->isVisibleTo(popup));
    const QRectF row = popup->rowButton(1)->geometry();
    const QRectF mark = popup->currentMark()->rect();
    EXPECT_TRUE(row.contains(mark)) << "the mark lies on the second row";
    EXPECT_LT(mark.left() - row.left(), 10);
    EXPECT_LT(mark.width(), row.width() / 4);

    // Rows that move keep the mark on the current one; none current, or one of another model,
    // shows none.
    model.insertRows(0, 1);
    // The insertion at the top has moved the current row from 1 to 2, so this names the same row
    // at its new place.
    popup->setCurrentIndex(model.index(2));
    popup->centralWidget()->layout()->activate();
    EXPECT_TRUE(popup->rowButton(2)->geometry().contains(popup->currentMark()->rect()));
    popup->setCurrentIndex(QModelIndex());
    EXPECT_FALSE(popup->currentMark()->isVisibleTo(popup));
    popup->setCurrentIndex(other.index(0));
    EXPECT_FALSE(popup->currentMark()->isVisibleTo(popup));
}

}  // namespace
