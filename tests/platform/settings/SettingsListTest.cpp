/*
 * Checks the parts a settings list is made of: a text model, the creator that turns its rows into
 * cells, and a row item with its grid layout. The model tests go from indexes to display texts,
 * and the cell tests hand such indexes to the creator together with a recycler shared by the whole
 * program. The row tests read positions from the grid and, for a style it does not support, look
 * at the logged warning and the painted pixels.
 */
#include <gmock/gmock.h>

#include <QGraphicsGridLayout>
#include <QGraphicsScene>
#include <QPointer>

#include <string>
#include <vector>

#include "platform/sdk/touch/MImageWidget.h"
#include "platform/sdk/touch/MLabel.h"
#include "platform/sdk/touch/MWidgetRecycler.h"
#include "platform/settings/SettingsList.h"
#include "support/ui/SceneGrab.h"

namespace {

// Keeps the warnings logged while it lives.
class WarningCapture {
public:
    // Installing a handler returns the one in place before, which the destructor puts back.
    WarningCapture() : previous(qInstallMessageHandler(&WarningCapture::Handle)) {
        Lines().clear();
    }
    ~WarningCapture() { qInstallMessageHandler(previous); }
    // The list is static because Qt's message handler is a plain function without an object. Two
    // captures alive at once would share it, and the newer would empty it.
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }

private:
    // Messages of other types are dropped, and nothing is passed on to the previous handler.
    static void Handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg) {
            Lines().push_back(text.toStdString());
        }
    }
    QtMessageHandler previous;
};

// Makes indexes the public index() would refuse, to reach the model's own guards.
class ProbedViewModel : public ZvViewModel {
public:
    using ZvViewModel::ZvViewModel;
    // createIndex() is protected and checks no bounds, so even row -1 names this model as its
    // owner.
    QModelIndex Make(int row, int column) const { return createIndex(row, column); }
};

TEST(ViewModelTest, AnswersOnlyTheDisplayTextOfARowItHolds) {
    ProbedViewModel model({"English", "Deutsch"}, nullptr);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.rowCount(model.index(0)), 2) << "the parent is not looked at";
    // Goes through the base class, where columnCount() is public; Qt's list model makes it
    // private.
    EXPECT_EQ(static_cast<QAbstractItemModel&>(model).columnCount(), 1);
    const struct {
        const char* name;
        QModelIndex index;
        int role;
        QVariant expected;
    } rows[] = {
        {"first row", model.Make(0, 0), Qt::DisplayRole, QString("English")},
        {"last row", model.Make(1, 0), Qt::DisplayRole, QString("Deutsch")},
        {"edit role", model.Make(0, 0), Qt::EditRole, QVariant()},
        {"decoration role", model.Make(0, 0), Qt::DecorationRole, QVariant()},
        {"negative row", model.Make(-1, 0), Qt::DisplayRole, QVariant()},
        {"negative column", model.Make(0, -1), Qt::DisplayRole, QVariant()},
        {"row past the end", model.Make(2, 0), Qt::DisplayRole, QVariant()},
        {"no model", QModelIndex(), Qt::DisplayRole, QVariant()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QVariant value = model.data(row.index, row.role);
        // Validity is compared separately, since no answer and an empty text are not the same
        // thing.
        EXPECT_EQ(value.isValid(), row.expected.isValid());
        EXPECT_EQ(value, row.expected);
    }

    // With no texts, row 0 already lies past the end.
    ProbedViewModel empty({}, nullptr);
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_FALSE(empty.data(empty.Make(0, 0)).isValid());
    EXPECT_FALSE(empty.index(0).isValid());
}

TEST(ViewModelTest, CopiesTheTextsAndLivesAsItsParentsChild) {
    QStringList texts{"a", "b"};
    // A QPointer turns null when its object is deleted, so the last check shows that the parent's
    // destructor took the model along.
    QPointer<ZvViewModel> model;
    {
        QObject parent;
        model = new ZvViewModel(texts, &parent);
        // The list is changed after the model was built; the model must still answer with "a" and
        // two rows.
        texts[0] = "changed";
        texts.append("c");
        EXPECT_EQ(model->index(0).data().toString(), "a");
        EXPECT_EQ(model->rowCount(), 2);
    }
    EXPECT_FALSE(model);
}

class CellCreatorTest : public ::testing::Test {
protected:
    // The recycler outlives a single test, so a cell left in it could be handed to the next one.
    void SetUp() override { MWidgetRecycler::instance()->clear(); }
    void TearDown() override { MWidgetRecycler::instance()->clear(); }

    ZvViewModel model{{"English", "Deutsch", "Français"}, nullptr};
    MSubViewCellCreator creator;
};

TEST_F(CellCreatorTest, ARecycledContentItemIsReusedElseAOneLineItemIsMade) {
    // The recycler is empty at this point, so the creator has to make a new item.
    auto* made = qobject_cast<MContentItem*>(
        creator.createCell(model.index(2), *MWidgetRecycler::instance()));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->itemStyle(), MContentItem::SingleTextLabel);
    EXPECT_EQ(made->title(), "Français");
    // Without a parent the cell belongs to the caller, which is why the test deletes it at the
    // end.
    EXPECT_FALSE(made->parentItem());

    // Even one of the other style, as the recycler keeps them by class.
    auto* kept = new MContentItem(MContentItem::IconAndTwoTextLabels);
    kept->setTitle("old");
    MWidgetRecycler::instance()->recycle(kept);
    MWidget* reused = creator.createCell(model.index(1), *MWidgetRecycler::instance());
    EXPECT_EQ(reused, kept);
    EXPECT_EQ(kept->title(), "Deutsch");
    EXPECT_EQ(MWidgetRecycler::instance()->count("MContentItem"), 0);
    // `kept` is not deleted as well, because `reused` is expected to be the same object.
    delete made;
    delete reused;
}

TEST_F(CellCreatorTest, ACellWithoutDataShowsAnEmptyTitle) {
    MContentItem cell(MContentItem::SingleTextLabel);
    // Neither index has data: the first belongs to no model, and row 5 lies past the three rows,
    // so index() returns an invalid one.
    const QModelIndex rows[] = {QModelIndex(), model.index(5)};
    for (const QModelIndex& index : rows) {
        // Set anew for each index, so an update that left the title alone would be noticed.
        cell.setTitle("old");
        creator.updateCell(index, &cell);
        EXPECT_EQ(cell.title(), "");
    }
    creator.setCellSize(QSizeF(420.5, 88.25));
    EXPECT_EQ(creator.cellSize(), QSizeF(420.5, 88.25));
}

// The parts of a settings row in its grid: where each lies and that a second layout places
// them once again, not twice.
TEST(SettingsListItemTest, TheGridHoldsTheFourPartsOnceAfterTwoLayouts) {
    ZvSettingslistItem item(MBasicListItem::IconWithTitleAndSubtitle);
    item.setTitle("Keyboards");
    item.setSubtitle("English, Deutsch");
    QPixmap icon(24, 24);
    icon.fill(Qt::red);
    auto* image = new MImageWidget;
    image->setPixmap(icon);
    item.setImageWidget(image);

    auto* grid = dynamic_cast<QGraphicsGridLayout*>(item.createLayout());
    ASSERT_TRUE(grid);
    EXPECT_EQ(item.layout(), grid);
    EXPECT_EQ(item.createLayout(), grid);
    EXPECT_EQ(item.layout(), grid);
    ASSERT_EQ(grid->count(), 4);
    // Starts at -1, so a margin that was never filled in cannot pass for 0.
    qreal margins[4] = {-1, -1, -1, -1};
    grid->getContentsMargins(&margins[0], &margins[1], &margins[2], &margins[3]);
    EXPECT_THAT(margins, testing::Each(0.0));
    EXPECT_EQ(grid->horizontalSpacing(), 0);
    EXPECT_EQ(grid->verticalSpacing(), 0);

    EXPECT_EQ(grid->itemAt(0, 0), item.titleLabelWidget());
    EXPECT_EQ(grid->itemAt(1, 0), item.subtitleLabelWidget());
    QGraphicsLayoutItem* spacer = grid->itemAt(2, 0);
    ASSERT_TRUE(spacer);
    auto* spacerWidget = dynamic_cast<QGraphicsWidget*>(spacer);
    ASSERT_TRUE(spacerWidget);
    EXPECT_EQ(spacerWidget->parentItem(), &item);
    EXPECT_EQ(spacerWidget->windowFlags(), Qt::WindowFlags());
    // The image spans the rows: itemAt() finds it in rows 0 to 2 of column 1, yet it counts once
    // among the four parts.
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(grid->itemAt(row, 1), image) << row;
    }
    EXPECT_EQ(grid->alignment(image), Qt::AlignCenter);

    // The image at the right edge, centred over the rows; the texts at the top.
    item.resize(400, 120);
    // Lays out at once; otherwise the geometries would wait for an event loop that does not run
    // here.
    grid->activate();
    EXPECT_NEAR(image->geometry().right(), 400, 1);
    // Half of the height of 120, with one unit allowed for rounding.
    EXPECT_NEAR(image->geometry().center().y(), 60, 1);
    EXPECT_EQ(item.titleLabelWidget()->geometry().top(), 0);
    EXPECT_EQ(item.subtitleLabelWidget()->geometry().top(),
              item.titleLabelWidget()->geometry().bottom());

    // Emptied from the last item down, the parts stay the item's.
    item.clearLayout();
    EXPECT_EQ(grid->count(), 0);
    // Leaving the grid neither deletes the widgets nor changes their parent, so the item still
    // owns them.
    EXPECT_EQ(item.titleLabelWidget()->parentItem(), &item);
    EXPECT_EQ(image->parentItem(), &item);
}

TEST(SettingsListItemTest, AnotherStyleLogsAWarningAndShowsNoTitle) {
    WarningCapture warnings;
    QGraphicsScene scene;
    scene.setBackgroundBrush(Qt::black);
    auto* item = new ZvSettingslistItem(MBasicListItem::SingleTitle);
    item->setTitle("Keyboards");
    scene.addItem(item);
    item->setGeometry(QRectF(0, 0, 300, 80));
    // Matching a single element also demands that the warning came only once.
    EXPECT_THAT(WarningCapture::Lines(),
                testing::ElementsAre("virtual QGraphicsLayout* ZvSettingslistItem::createLayout() "
                                     "Unsupported item style"));
    ASSERT_TRUE(item->layout());
    EXPECT_EQ(item->layout()->count(), 0);
    EXPECT_FALSE(item->titleLabelWidget()->isVisible());
    // The background is black, so a pixel of another colour means that something of the row was
    // painted.
    const QImage shot = zorvo::test::GrabScene(scene, 300, 80);
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            // Ends the test at the first wrong pixel instead of reporting up to 300 x 80 = 24000
            // of them.
            ASSERT_EQ(shot.pixel(x, y), qRgb(0, 0, 0)) << x << "," << y;
        }
    }
}

}  // namespace
