/*
 * Puts the about dialog up in a test window and checks its rows, its version line under several
 * locales, its minimum width, its link and its OK button. Show() builds the dialog, lets the
 * events settle and stores it in the fixture's dialog pointer, which Part() and the tests read
 * afterwards, so Show() has to come first. Two scope classes change process-wide state, the https
 * handler and the default locale, and undo it in their destructors.
 */
#include <gmock/gmock.h>

#include <QDesktopServices>
#include <QFontMetricsF>
#include <QGraphicsLinearLayout>
#include <QPointer>
#include <QTest>
#include <QTextBrowser>

#include "platform/dialogs/AboutDialog.h"
#include "platform/sdk/touch/MBasicListItem.h"
#include "platform/sdk/touch/MButton.h"
#include "platform/sdk/touch/MLabel.h"
#include "platform/sdk/touch/MLocale.h"
#include "platform/sdk/touch/MSeparator.h"
#include "platform/sdk/touch/MWindow.h"
#include "support/platform/LangListContext.h"

namespace {

// Catches what the desktop services open: its setSource slot is the handler's method.
class UrlCatcher : public QTextBrowser {
public:
    // Qt finds the slot by its name. QTextBrowser already declares setSource as a virtual slot, so
    // the override is reached without a Q_OBJECT macro in this class.
    UrlCatcher() { QDesktopServices::setUrlHandler("https", this, "setSource"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler("https"); }
    void setSource(const QUrl& url) override { opened << url.toString(); }
    QStringList opened;
};

// Keeps the default locale the test found and puts it back.
class LocaleScope {
public:
    explicit LocaleScope(const QString& name) { MLocale::setDefault(MLocale(name)); }
    ~LocaleScope() { MLocale::setDefault(before); }

private:
    // Default-constructed, so it takes the default locale of that moment; members are built before
    // the constructor body runs, which puts this before the setDefault call.
    const MLocale before;
};

class AboutDialogTest : public zorvo::test::LangListFixture {
protected:
    AboutDialogOrila* Show() {
        auto* made = new AboutDialogOrila(RefPtr<ZvAppContext>(context.Get()));
        made->appear(MSceneWindow::DestroyWhenDone);
        Settle();
        dialog = made;
        return made;
    }
    // Null means the row at that index is of another type, which is how the tests check the kind
    // of a row.
    template <class T>
    T* Part(int at) const {
        return dynamic_cast<T*>(dialog->ContentLayout()->itemAt(at));
    }
    // A graphics view gets its mouse events through its viewport, so the scene point is turned
    // into view coordinates and clicked there.
    void TapScene(const QPointF& point) {
        QTest::mouseClick(window->viewport(), Qt::LeftButton, Qt::NoModifier,
                          window->mapFromScene(point));
    }

    // The toolkit deletes the dialog when it is done, and this pointer then turns null by itself;
    // the OK test relies on that.
    QPointer<AboutDialogOrila> dialog;
};

TEST_F(AboutDialogTest, TheHeadlineTheLinkASpacerAndTheVersionInThatOrder) {
    Show();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->objectName(), "ZorvoAboutDialog");
    EXPECT_EQ(dialog->title(), dialog->LoadResourceString(AboutDialogOrila::kTitleText));
    ASSERT_EQ(dialog->ContentLayout()->count(), 4);
    ASSERT_TRUE(Part<MLabel>(0));
    EXPECT_EQ(Part<MLabel>(0)->text(), dialog->LoadResourceString(AboutDialogOrila::kHeadlineText));
    EXPECT_TRUE(Part<MLabel>(0)->highlighters().isEmpty());
    ASSERT_TRUE(Part<MLabel>(1));
    // The address has 22 characters, so the one match (0, 22) further down covers it from the
    // first to the last.
    EXPECT_EQ(Part<MLabel>(1)->text(), "https://zorvo.example/");
    EXPECT_THAT(Part<MLabel>(1)->highlighters(), testing::ElementsAre(dialog->LinkHighlighter()));
    ASSERT_TRUE(Part<MSeparator>(2));
    EXPECT_EQ(Part<MSeparator>(2)->orientation(), Qt::Horizontal);
    auto* version = Part<MBasicListItem>(3);
    ASSERT_TRUE(version);
    EXPECT_EQ(version->subtitle(), "1.0.0 (20261218)");
    EXPECT_EQ(version->acceptedMouseButtons(), Qt::NoButton);
    EXPECT_FALSE(version->acceptTouchEvents());
    // The whole address is the link.
    EXPECT_THAT(dialog->LinkHighlighter()->matches(Part<MLabel>(1)->text()),
                testing::ElementsAre(QPair<int, int>(0, 22)));
}

// The version line by the default locale's language.
TEST_F(AboutDialogTest, AnArabicLocaleSetsTheVersionLineRightWithoutAColon) {
    const struct {
        const char* locale;
        Qt::Alignment alignment;
        bool colon;
    } rows[] = {
        {"en_GB", Qt::AlignLeft | Qt::AlignVCenter, true},
        {"de", Qt::AlignLeft | Qt::AlignVCenter, true},
        {"ar", Qt::AlignRight | Qt::AlignVCenter, false},
        {"ar_EG", Qt::AlignRight | Qt::AlignVCenter, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.locale);
        // Set before Show() so that the dialog is built under the row's locale; the scope ends
        // with the row and the old default comes back.
        LocaleScope locale(row.locale);
        Show();
        auto* version = Part<MBasicListItem>(3);
        ASSERT_TRUE(version);
        EXPECT_EQ(int(dialog->ContentLayout()->alignment(version)), int(row.alignment));
        const QString title = dialog->LoadResourceString(AboutDialogOrila::kVersionText);
        EXPECT_EQ(version->title(), row.colon ? title + ":" : title);
        // Where it lands: at the side its alignment names.
        const QRectF place = dialog->ContentLayout()->contentsRect();
        const QRectF item = version->geometry();
        // A row as wide as the contents would touch both sides, and the position check after this
        // could not tell left from right.
        EXPECT_LT(item.width(), place.width());
        EXPECT_NEAR(row.colon ? item.left() : item.right(),
                    row.colon ? place.left() : place.right(), 1);
        dialog->close();
        Settle();
    }
}

TEST_F(AboutDialogTest, TheDialogIsNeverNarrowerThanItsWidestTitle) {
    Show();
    const QFontMetricsF metrics(Part<MLabel>(0)->font());
    // Both texts are measured in the headline's font, and the wider of the two is the bound for
    // the checks that follow.
    const float widest = float(qMax(metrics.horizontalAdvance(Part<MLabel>(0)->text()),
                                    metrics.horizontalAdvance(Part<MLabel>(1)->text())));
    EXPECT_FLOAT_EQ(dialog->WidestTitle(), widest);
    EXPECT_FLOAT_EQ(dialog->ContentLayout()->minimumWidth(), widest);
    EXPECT_GE(dialog->geometry().width(), widest);
    EXPECT_GE(dialog->centralWidget()->geometry().width(), widest);
}

TEST_F(AboutDialogTest, TheLinkOpensATurnLaterWithTheDialogUp) {
    UrlCatcher catcher;
    Show();
    MLabel* link = Part<MLabel>(1);
    ASSERT_TRUE(link);
    // On the address's first letters.
    TapScene(
        link->mapToScene(QPointF(link->contentsRect().left() + 12, link->size().height() / 2)));
    EXPECT_TRUE(catcher.opened.isEmpty()) << "opened on a later pass, not inside the tap";
    Turn();
    EXPECT_THAT(catcher.opened, testing::ElementsAre("https://zorvo.example/"));
    Settle();
    EXPECT_EQ(ShownDialog(), dialog.data());

    // A tap on the headline opens nothing.
    TapScene(Part<MLabel>(0)->mapToScene(Part<MLabel>(0)->rect().center()));
    Settle();
    // Still the one address from the first tap.
    EXPECT_EQ(catcher.opened.size(), 1);
}

TEST_F(AboutDialogTest, OkClosesItAndAsksForNothingElse) {
    Show();
    ASSERT_TRUE(dialog->OkButton());
    EXPECT_EQ(dialog->buttons().size(), 1);
    Tap(ButtonOf(*dialog, dialog->OkButton()));
    Settle();
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(context->asked.empty());
    EXPECT_EQ(ShownDialog(), nullptr);
}

}  // namespace
