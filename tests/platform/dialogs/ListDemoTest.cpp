// The list dialogs and the settings list as a person sees them, in an 854 x 480 window. With
// ZORVO_SCREENSHOT_DIR set each case saves its window there (list.png, ...).
#include <gmock/gmock.h>

#include <QImage>
#include <QItemSelectionModel>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/sdk/touch/MButton.h"
#include "platform/sdk/touch/MContentItem.h"
#include "platform/sdk/touch/MDialog.h"
#include "platform/sdk/touch/MList.h"
#include "platform/sdk/touch/MWindow.h"
#include "platform/sdk/touch/MWidgetRecycler.h"
#include "platform/settings/SettingsList.h"
#include "support/ui/EventLoop.h"
#include "support/ui/SceneGrab.h"

namespace {

void Save(const QImage& shot, const char* name) {
    if (const QString dir = qEnvironmentVariable("ZORVO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        shot.save(dir + "/" + name);
    }
}

void TapScene(MWindow& window, const QPointF& point) {
    QTest::mouseClick(window.viewport(), Qt::LeftButton, Qt::NoModifier,
                      window.mapFromScene(point));
}

// The keyboards of a multi-selection setting in a dialog with a Done button, as the settings
// page opens it: one-line cells of the cell creator, two rows tapped into the selection.
TEST(ListDemo, ASettingsListWithTwoRowsSelected) {
    MWidgetRecycler::instance()->clear();
    MWindow window;
    window.resize(854, 480);
    window.show();
    zorvo::SpinPastPostedEvents();

    MDialog dialog("Keyboards", M::DoneButton);
    auto* list = new MList(&dialog);
    auto* creator = new MSubViewCellCreator;
    creator->setCellSize(MContentItem(MContentItem::IconAndTwoTextLabels)
                             .effectiveSizeHint(Qt::PreferredSize));
    list->setCellCreator(creator);
    list->setSelectionMode(MList::MultiSelection);
    dialog.setCentralWidget(list);
    auto* model = new ZvViewModel(
        {"English", "Deutsch", QString::fromUtf8("Français"), "Italiano", "Nederlands"}, list);
    list->setItemModel(model);
    dialog.appear();
    zorvo::SpinPastPostedEvents();
    zorvo::SpinPastPostedEvents();

    const qreal cell = creator->cellSize().height();
    for (int row : {1, 2}) {
        TapScene(window, list->mapToScene(QPointF(list->size().width() / 2, (row + 0.5) * cell)));
    }
    QList<int> rows;
    for (const QModelIndex& index : list->selectionModel()->selectedIndexes()) {
        rows << index.row();
    }
    std::sort(rows.begin(), rows.end());
    std::printf("list: %d rows in view of %d, selected %d and %d\n",
                int(std::ceil(list->size().height() / cell)), model->rowCount(), rows.value(0),
                rows.value(1));
    EXPECT_EQ(rows, QList<int>({1, 2}));

    zorvo::SpinPastPostedEvents();
    const QImage shot = window.grab().toImage();
    Save(shot, "list.png");
    // Beside the titles: the selection behind the picked rows only.
    for (int row = 0; row < 3; ++row) {
        const QPointF probe = list->mapToScene(QPointF(6, (row + 0.5) * cell));
        EXPECT_EQ(zorvo::test::NearColor(shot.pixel(probe.toPoint()),
                                         MList::selectionColor().rgb()),
                  row == 1 || row == 2)
            << row;
    }
    MWidgetRecycler::instance()->clear();
}

}  // namespace
