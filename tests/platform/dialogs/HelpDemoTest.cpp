// The help, tips and tutorial pages as the user sees them, on the generated data. With
// ZORVO_SCREENSHOT_DIR set the pictures (help.png, tips.png, tutorial-1.png, tutorial-2.png) and
// the help page's file (TmpHelp.htm) go there. Run as
//   ZORVO_SCREENSHOT_DIR=DIR dbus-run-session -- zorvo-platform-tests --gtest_filter='HelpDemo.*'

#include <gtest/gtest.h>

#include <QFile>
#include <QGraphicsWebView>
#include <QImage>
#include <QWebFrame>

#include <cstdio>

#include "platform/dialogs/HtmlFixer.h"
#include "platform/dialogs/PageDialogs.h"
#include "platform/dialogs/WebPageHook.h"
#include "platform/sdk/touch/MButton.h"
#include "platform/sdk/touch/MWindow.h"
#include "runtime/ObjectFactory.h"
#include "statemachine/HelpPages.h"
#include "statemachine/HelpTextStore.h"
#include "support/platform/DialogFixture.h"
#include "ui/util/Strings.h"

namespace zorvo::test {
namespace {

class HelpDemo : public DialogFixture {
protected:
    // The engine's help text of the code, as the product's GetHelpText answers it.
    static Str HelpText(const wchar_t* code) {
        HelpTextStore* store = GetHelpTextStore();
        return store != nullptr ? store->GetText(Str(code)) : Str();
    }
    // The page dialog on screen once its page shows the text; null when none does.
    template <class Dialog>
    Dialog* ShownWith(const QString& text) {
        Dialog* shown = nullptr;
        TurnUntil([&] {
            shown = dynamic_cast<Dialog*>(ShownDialog());
            return shown != nullptr &&
                   shown->WebView()->page()->mainFrame()->toPlainText().contains(text);
        });
        Settle();
        return shown;
    }
    static QString ButtonsOf(const MDialog& dialog) {
        QStringList texts;
        for (MButtonModel* model : dialog.buttons()) {
            texts << model->text();
        }
        return texts.join(' ');
    }
    static QString PageName(const TutorialViewDialogOrila& dialog) {
        const QString path = FromStr(dialog.PagePath());
        return path.mid(path.lastIndexOf('/') + 1).section('.', 0, 0);
    }
    // The dialog's web view as a rectangle of the window.
    QRect ViewRect(QGraphicsWebView* view) const {
        return window->mapFromScene(view->mapRectToScene(view->rect())).boundingRect();
    }
    static QString Plain(const Str& html) {
        QString text = FromStr(html);
        return text.remove(QRegExp("<[^>]*>")).simplified();
    }
};

TEST_F(HelpDemo, HelpTipsAndTutorialPages) {
    UsePageDialogs(*context);
    const QByteArray dir = qgetenv("ZORVO_SCREENSHOT_DIR");

    // The help page: section A of the English help.
    const Str help = HelpText(L"A");
    ASSERT_FALSE(help.IsEmpty()) << "the generated help has section A";
    State().ShowHelp(help, false, 0);
    auto* helpDialog = ShownWith<HtmlViewDialogOrila>("Slide your finger");
    ASSERT_TRUE(helpDialog);
    const QImage helpShot = Screenshot("help.png");
    const QRect view = ViewRect(helpDialog->WebView());
    EXPECT_EQ(helpShot.pixel(view.right() - 4, view.bottom() - 4), qRgb(255, 255, 255))
        << "the page's white behind its text";
    EXPECT_EQ(helpShot.pixel(2, 2), qRgb(0x7f, 0x7f, 0x7f)) << "the dimmed scene around";
    if (!dir.isEmpty()) {
        const QString copy = QString::fromLocal8Bit(dir) + "/TmpHelp.htm";
        QFile::remove(copy);
        QFile::copy(helpDialog->Rewriter()->GetPagePath(), copy);
    }
    std::printf("help: %s\n", helpDialog->WebView()->page()->mainFrame()->toPlainText()
                                   .section('\n', 0, 0)
                                   .toUtf8()
                                   .constData());

    // A tips page handed two tips.
    const Str tipB = HelpText(L"B");
    const Str tipC = HelpText(L"C");
    State().ShowTip(tipB, false);
    ASSERT_TRUE(ShownWith<HtmlViewDialogOrila>(Plain(tipB)));
    dynamic_cast<ZvHtmlDialog*>(State().CurrentZvDialog().Get())->SetHtml(tipC);
    auto* tips = ShownWith<HtmlViewDialogOrila>(Plain(tipC));
    ASSERT_TRUE(tips);
    EXPECT_TRUE(tips->WebView()->page()->mainFrame()->toPlainText().contains(Plain(tipB)));
    Screenshot("tips.png");

    // A link out of the two folders, on a page of the user folder.
    tips->ShowHtml("<p><a id=out href=\"file:///etc/hostname\">the machine's name</a></p>");
    ASSERT_TRUE(ShownWith<HtmlViewDialogOrila>("the machine's name"));
    tips->WebView()->page()->setViewportSize(tips->WebView()->size().toSize());
    ClickElement(tips->WebView()->page(), "#out");
    Settle();
    for (const QString& refused : tips->Page()->GetRefused()) {
        std::printf("refused: %s\n", refused.toUtf8().constData());
    }
    EXPECT_EQ(tips->Page()->GetRefused(), QStringList{"file:///etc/hostname"});

    // The tutorial from its first page, then one page on.
    State().ShowTutorial(TutorialViewDialogOrila::kFirstPage, false);
    auto* first = ShownWith<TutorialViewDialogOrila>("Page 1 of 9");
    ASSERT_TRUE(first);
    std::printf("page: %s buttons: %s\n", PageName(*first).toUtf8().constData(),
                ButtonsOf(*first).toUtf8().constData());
    Screenshot("tutorial-1.png");
    Tap(ButtonOf(*first, first->NextButton()));
    auto* second = ShownWith<TutorialViewDialogOrila>("Page 2 of 9");
    ASSERT_TRUE(second);
    std::printf("page: %s buttons: %s\n", PageName(*second).toUtf8().constData(),
                ButtonsOf(*second).toUtf8().constData());
    Screenshot("tutorial-2.png");
    EXPECT_EQ(PageName(*second), "en-US-IME");
}

}  // namespace
}  // namespace zorvo::test
