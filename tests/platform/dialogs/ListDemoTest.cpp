// The list dialogs, the about dialog and the settings list as a person sees them, in the dialog
// fixture's 854 x 480 window over the generated data. With ZORVO_SCREENSHOT_DIR set the cases save
// langlist.png, about.png, about-ar.png and list.png there; what the taps do is printed.
#include <gmock/gmock.h>

#include <QDesktopServices>
#include <QFile>
#include <QGraphicsLinearLayout>
#include <QGraphicsRectItem>
#include <QImage>
#include <QItemSelectionModel>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/dialogs/AboutDialog.h"
#include "platform/dialogs/ListDialog.h"
#include "platform/sdk/touch/MButton.h"
#include "platform/sdk/touch/MContentItem.h"
#include "platform/sdk/touch/MDialog.h"
#include "platform/sdk/touch/MLabel.h"
#include "platform/sdk/touch/MList.h"
#include "platform/sdk/touch/MLocale.h"
#include "platform/sdk/touch/MStyleDefaults.h"
#include "platform/sdk/touch/MWidgetRecycler.h"
#include "platform/sdk/touch/MWindow.h"
#include "platform/settings/SettingsList.h"
#include "support/GeneratedData.h"
#include "support/fakes/FakeEngineServices.h"
#include "support/platform/LangListContext.h"
#include "support/platform/SceneDump.h"
#include "support/ui/SceneGrab.h"
#include "ui/context/Resource.h"

namespace {

using zorvo::test::CompareWithGolden;
using zorvo::test::ItemDump;

QString Golden(const char* name) {
    return QString::fromStdString(zorvo::test::FixturesDir()) + "/dialogs/" + name;
}

// The engine's texts of the dialogs' resource ids, from the generated data's English help page,
// whose sections the engine's help texts are; the engine answers them while it runs.
void UseGeneratedTexts() {
    FakeBridge::StartStateMachine();
    QFile page(QString::fromStdString(zorvo::test::GeneratedDataDir()) + "/EnglishUS.htm");
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    for (int id : {AboutDialogOrila::kTitleText, AboutDialogOrila::kHeadlineText,
                   AboutDialogOrila::kVersionText, LangListDialogOrila::kTitleText}) {
        const QString code = QString::fromWCharArray(ZvResource::GetCode(id));
        const QRegularExpression section("<~" + QRegularExpression::escape(code) + ">(.*?)</~" +
                                         QRegularExpression::escape(code) + ">");
        const QRegularExpressionMatch match = section.match(html);
        ASSERT_TRUE(match.hasMatch()) << code.toStdString();
        FakeBridge::SetHelpText(code.toStdWString().c_str(),
                                match.captured(1).toStdWString().c_str());
    }
}

// Catches what the desktop services open: its setSource slot is the handler's method.
class UrlCatcher : public QTextBrowser {
public:
    UrlCatcher() { QDesktopServices::setUrlHandler("https", this, "setSource"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler("https"); }
    void setSource(const QUrl& url) override { opened << url.toString(); }
    QStringList opened;
};

class ListDemo : public zorvo::test::LangListFixture {
protected:
    void SetUp() override {
        LangListFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        window->setBackgroundBrush(Qt::white);
        UseGeneratedTexts();
    }
    void TapScene(const QPointF& point) {
        QTest::mouseClick(window->viewport(), Qt::LeftButton, Qt::NoModifier,
                          window->mapFromScene(point));
    }
    void CheckGolden(const QGraphicsItem& item, const char* golden) {
        const QString differs = CompareWithGolden(ItemDump(item), Golden(golden));
        EXPECT_TRUE(differs.isEmpty()) << differs.toStdString();
    }
    // The picked language's row of a new switcher, and what reached the host.
    void Pick(int row) {
        auto* list = new LangListDialogOrila(RefPtr<ZvAppContext>(context.Get()));
        list->LoadItems();
        list->appear(MSceneWindow::DestroyWhenDone);
        Settle();
        const QString name = list->rowButton(row)->text();
        langContext->trace.ClearRecorded();
        Tap(list->rowButton(row));
        Settle();
        const QStringList published = langContext->Published();
        std::printf("pick %s: published %s\n", name.toUtf8().constData(),
                    published.isEmpty() ? "nothing" : published.join(", ").toUtf8().constData());
    }
};

// The three languages, the current one marked; a pick of it changes nothing, a pick of another
// reaches the host once.
TEST_F(ListDemo, TheLanguageSwitcher) {
    auto* list = new LangListDialogOrila(RefPtr<ZvAppContext>(context.Get()));
    list->LoadItems();
    list->appear(MSceneWindow::DestroyWhenDone);
    Settle();
    CheckGolden(*list, "langlist.txt");
    const QImage shot = Screenshot("langlist.png");
    // The mark at the left of the second row's face, the first row's face without it.
    const QPointF mark = list->currentMark()->mapToScene(list->currentMark()->rect().center());
    EXPECT_TRUE(zorvo::test::NearColor(shot.pixel(mark.toPoint()),
                                       DefaultStyle().button.pressedBackground.rgb()));
    const QPointF unmarked = mark - QPointF(0, list->rowButton(1)->size().height());
    EXPECT_FALSE(zorvo::test::NearColor(shot.pixel(unmarked.toPoint()),
                                        DefaultStyle().button.pressedBackground.rgb()));
    list->close();
    Settle();

    Pick(1);
    EXPECT_TRUE(langContext->Published().isEmpty());
    Pick(2);
    EXPECT_THAT(langContext->Published(), testing::ElementsAre("fr_fr"));
}

TEST_F(ListDemo, TheAboutDialog) {
    UrlCatcher catcher;
    const struct {
        const char* locale;
        const char* picture;
        const char* golden;
    } rows[] = {
        {"en_GB", "about.png", "about.txt"},
        {"ar", "about-ar.png", "about-ar.txt"},
    };
    const MLocale before;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.locale);
        MLocale::setDefault(MLocale(row.locale));
        QPointer<AboutDialogOrila> about =
            new AboutDialogOrila(RefPtr<ZvAppContext>(context.Get()));
        about->appear(MSceneWindow::DestroyWhenDone);
        Settle();
        CheckGolden(*about, row.golden);
        const QImage shot = Screenshot(row.picture);
        const QRectF face = about->geometry();
        EXPECT_EQ(shot.pixelColor(QPointF(face.left() + 4, face.center().y()).toPoint()),
                  DefaultStyle().dialog.background);
        if (row.picture == std::string("about.png")) {
            auto* link = dynamic_cast<MLabel*>(about->ContentLayout()->itemAt(1));
            ASSERT_TRUE(link);
            TapScene(link->mapToScene(
                QPointF(link->contentsRect().left() + 12, link->size().height() / 2)));
            Settle();
            std::printf("link: %s, dialog %s\n", catcher.opened.join(", ").toUtf8().constData(),
                        ShownDialog() == about.data() ? "open" : "closed");
            EXPECT_THAT(catcher.opened, testing::ElementsAre(AboutDialogOrila::MakerHomePage()));
        }
        about->close();
        Settle();
    }
    MLocale::setDefault(before);
}

// The keyboards of a multi-selection setting in a dialog with a Done button, as the settings
// page opens it: one-line cells of the cell creator, two rows tapped into the selection.
TEST_F(ListDemo, ASettingsListWithTwoRowsSelected) {
    MWidgetRecycler::instance()->clear();
    MDialog dialog("Keyboards", M::DoneButton);
    auto* list = new MList(&dialog);
    auto* creator = new MSubViewCellCreator;
    creator->setCellSize(
        MContentItem(MContentItem::IconAndTwoTextLabels).effectiveSizeHint(Qt::PreferredSize));
    list->setCellCreator(creator);
    list->setSelectionMode(MList::MultiSelection);
    dialog.setCentralWidget(list);
    auto* model = new ZvViewModel(
        {"English", "Deutsch", QString::fromUtf8("Français"), "Italiano", "Nederlands"}, list);
    list->setItemModel(model);
    dialog.appear();
    Settle();

    const qreal cell = creator->cellSize().height();
    for (int row : {1, 2}) {
        TapScene(list->mapToScene(QPointF(list->size().width() / 2, (row + 0.5) * cell)));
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

    Settle();
    const QImage shot = Screenshot("list.png");
    // Beside the titles: the selection behind the picked rows only.
    for (int row = 0; row < 3; ++row) {
        const QPointF probe = list->mapToScene(QPointF(6, (row + 0.5) * cell));
        EXPECT_EQ(
            zorvo::test::NearColor(shot.pixel(probe.toPoint()), MList::selectionColor().rgb()),
            row == 1 || row == 2)
            << row;
    }
    MWidgetRecycler::instance()->clear();
}

}  // namespace
