// The HTML view dialog: its kinds, the pages it writes and loads, forms, and the tutorial steps
// of its slots.

#include "platform/dialogs/HtmlViewDialog.h"

#include <gtest/gtest.h>

#include <QGraphicsWebView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWebElement>
#include <QWebFrame>

#include "dbm/Dbm.h"
#include "dbm/HelpFlags.h"
#include "platform/dialogs/HtmlFixer.h"
#include "platform/dialogs/WebPageHook.h"
#include "platform/sdk/touch/MButton.h"
#include "platform/sdk/touch/MWindow.h"
#include "runtime/ObjectFactory.h"
#include "statemachine/EngineInterface.h"
#include "support/fakes/FakeEngineServices.h"
#include "platform/dialogs/PageDialogs.h"
#include "support/platform/DialogFixture.h"
#include "ui/config/Config.h"
#include "ui/context/Resource.h"
#include "ui/util/Strings.h"

namespace zorvo::test {

namespace {

// Runs the HTML view dialog through real page loads and checks what reaches the view and the page
// files. A case builds a dialog with Make, puts a QSignalSpy on the web view's load signals,
// triggers the load and then compares the view's text or address with the files under the
// temporary user folder. The spy has to exist before the triggering call, since it records only
// later signals. WaitForLoad serves where a load must come, Settle where the case claims that none
// does. The tutorial case keeps one dialog throughout, because each slot starts from the page the
// slot before it left.
class HtmlViewDialogTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
    }
    // A dialog of the kind; the test deletes it.
    std::unique_ptr<HtmlViewDialogOrila> Make(int kind) {
        return std::make_unique<HtmlViewDialogOrila>(RefPtr<ZvAppContext>(context.Get()), kind,
                                                     3);
    }
    std::string UserFile(const std::string& name) { return temp.Read("user/" + name); }
    // The texts come in the order of the dialog's button models, so comparing the list checks the
    // order as well as the wording.
    static QStringList ButtonTexts(const MDialog& dialog) {
        QStringList texts;
        for (MButtonModel* model : dialog.buttons()) {
            texts << model->text();
        }
        return texts;
    }
    // Gives the text of the page the frame holds now, without markup, so call it only after the
    // load has finished.
    static QString Text(HtmlViewDialogOrila& dialog) {
        return dialog.WebView()->page()->mainFrame()->toPlainText();
    }
};

// Nothing is loaded here: every value checked is there as soon as the dialog is constructed. Kind
// 7 stands for a number without a constant in the table; it gets an empty title and no rewriter,
// but the same two buttons, modality and view height as the others.
TEST_F(HtmlViewDialogTest, EachKindHasItsTitleRewriterAndButtons) {
    // The fakes' help texts have no sections, so a resource text is its code ("AB" for 52).
    const auto code = [](int id) { return QString::fromWCharArray(ZvResource::GetCode(id)); };
    const struct {
        int kind;
        QString title;
        bool rewriter;
        const char* file;
    } rows[] = {
        {HtmlViewDialogOrila::kHelp, code(52), true, "TmpHelp.htm"},
        {HtmlViewDialogOrila::kTips, code(62), true, "TmpMarkup.htm"},
        {HtmlViewDialogOrila::kTutorial, code(64), false, nullptr},
        {7, QString(), false, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        std::unique_ptr<HtmlViewDialogOrila> dialog = Make(row.kind);
        EXPECT_EQ(dialog->objectName(), "ZorvoHtmlViewDialog");
        EXPECT_EQ(dialog->GetKind(), row.kind);
        EXPECT_EQ(dialog->title(), row.title);
        EXPECT_EQ(static_cast<bool>(dialog->Rewriter()), row.rewriter);
        EXPECT_EQ(ButtonTexts(*dialog), (QStringList{code(52), code(58)}))
            << "the user guide, then the settings";
        EXPECT_TRUE(dialog->isModal());
        EXPECT_FLOAT_EQ(dialog->WebView()->preferredHeight(), 0.4f * kWidth);
        EXPECT_EQ(dialog->WebView()->page(), dialog->Page()) << "the guarded page";
        // Rows with a null file have no rewriter and so no page to look at. For the other two,
        // construction alone has already written the page head, before any ShowHtml.
        if (row.file != nullptr) {
            EXPECT_EQ(UserFile(row.file), ZvHtmlFixer::PageHead().toStdString())
                << "a new dialog starts its page afresh";
        }
    }
}

TEST_F(HtmlViewDialogTest, AHelpPageShowsItsFirstTextAndAKindWithoutRewriterNothing) {
    std::unique_ptr<HtmlViewDialogOrila> help = Make(HtmlViewDialogOrila::kHelp);
    QSignalSpy finished(help->WebView(), &QGraphicsWebView::loadFinished);
    help->ShowHtml("<p>Slide from letter to letter.</p>");
    ASSERT_TRUE(WaitForLoad(finished));
    // The signal is also sent when a load fails, so its first argument, the success flag, is
    // checked separately.
    EXPECT_TRUE(finished.takeFirst().at(0).toBool());
    EXPECT_EQ(help->WebView()->url(), help->Rewriter()->GetUrl());
    EXPECT_TRUE(Text(*help).contains("Slide from letter to letter."));

    std::unique_ptr<HtmlViewDialogOrila> tutorial = Make(HtmlViewDialogOrila::kTutorial);
    // Watches loadStarted rather than loadFinished, so that even a load that began and never ended
    // would be counted.
    QSignalSpy none(tutorial->WebView(), &QGraphicsWebView::loadStarted);
    tutorial->ShowHtml("<p>ignored</p>");
    Settle();
    EXPECT_EQ(none.count(), 0);
    // The help page is read again after the tutorial dialog was made and given its text. It still
    // holds only the help text, so a dialog without a rewriter neither restarts that file nor
    // appends to it.
    EXPECT_EQ(UserFile("TmpHelp.htm"),
              ZvHtmlFixer::PageHead().toStdString() + "<p>Slide from letter to letter.</p>");
}

TEST_F(HtmlViewDialogTest, TwoTipsShowOneAfterTheOther) {
    std::unique_ptr<HtmlViewDialogOrila> tips = Make(HtmlViewDialogOrila::kTips);
    for (const char* tip : {"<p>first tip</p>", "<p>second tip</p>"}) {
        // A fresh spy for each tip makes the wait apply to that tip's own load; with a shared one,
        // the first tip's signal would still be in the record during the second wait.
        QSignalSpy finished(tips->WebView(), &QGraphicsWebView::loadFinished);
        tips->ShowHtml(tip);
        ASSERT_TRUE(WaitForLoad(finished));
    }
    // The two paragraphs are separated by line breaks in the plain text; simplified() turns each
    // run of white space into one space.
    EXPECT_EQ(Text(*tips).simplified(), "first tip second tip");
    // The file has the head once and then both tips in order, so the second ShowHtml appended to
    // the page instead of starting it again.
    EXPECT_EQ(UserFile("TmpMarkup.htm"), ZvHtmlFixer::PageHead().toStdString() +
                                             "<p>first tip</p><p>second tip</p>");
}

TEST_F(HtmlViewDialogTest, ASubmittedFormAsksForTheNextTipAndThePageStays) {
    ZVDbm* dbm = GetDbm();
    ASSERT_NE(dbm, nullptr);
    // Makes a tip available for the form to ask for. The assertion below checks this starting
    // point, as the later check of 'C' means something only if a tip was pending before the click.
    dbm->SetCshPending(ZVCshFlags::kMasterSwitchId, true);
    dbm->SetCshPending('C', true);
    ASSERT_TRUE(HasPendingHelpTip());

    std::unique_ptr<HtmlViewDialogOrila> tips = Make(HtmlViewDialogOrila::kTips);
    tips->WebView()->resize(400, 200);
    QSignalSpy finished(tips->WebView(), &QGraphicsWebView::loadFinished);
    tips->ShowHtml("<form action=\"*next\"><input id=go type=submit value=\"Next tip\"></form>");
    ASSERT_TRUE(WaitForLoad(finished));
    // The address is kept from before the click: the form's action is "*next", and submitting it
    // must not take the view there.
    const QUrl shown = tips->WebView()->url();
    // Gives the page the same 400 by 200 as the view, so that the form is laid out at a known size
    // when the click comes.
    tips->WebView()->page()->setViewportSize(QSize(400, 200));
    // OnFormSubmit is a signal in spite of its name, which is why a spy can be attached to it.
    QSignalSpy submitted(tips->Page(), &WebPageHook::OnFormSubmit);
    ClickElement(tips->WebView()->page(), "#go");
    Settle();
    EXPECT_EQ(submitted.count(), 1);
    EXPECT_FALSE(dbm->IsCshPending('C')) << "the pending tip was taken and shown";
    EXPECT_EQ(tips->WebView()->url(), shown);
}

TEST_F(HtmlViewDialogTest, AFailedLoadLeavesTheViewAsItWasAndEndsTheReveal) {
    std::unique_ptr<HtmlViewDialogOrila> dialog = Make(HtmlViewDialogOrila::kTutorial);
    dialog->WebView()->setVisible(false);
    // The file does not exist, and OnLoad is called directly instead of waiting for the web view
    // to report. The second call, with true, plays a later successful load: it must not show the
    // view, because the failure already used up the reveal.
    dialog->LoadAndReveal(QString::fromStdString(temp.File("user/none.htm")));
    dialog->OnLoad(false);
    // The dialog never appears in this case, so the view's visibility is asked relative to the
    // dialog and does not depend on the dialog being shown.
    EXPECT_FALSE(dialog->WebView()->isVisibleTo(dialog.get()));
    dialog->OnLoad(true);
    EXPECT_FALSE(dialog->WebView()->isVisibleTo(dialog.get()))
        << "the reveal ended with the failed load";

    temp.Write("user/page.htm", "<p>there</p>");
    // The order matters: the view is still hidden when the plain load runs, so staying hidden
    // proves something. After the reveal it is visible, and a plain load would have nothing to
    // show.
    for (bool reveal : {false, true}) {
        QSignalSpy finished(dialog->WebView(), &QGraphicsWebView::loadFinished);
        const QString page = QString::fromStdString(temp.File("user/page.htm"));
        reveal ? dialog->LoadAndReveal(page) : dialog->LoadUrl(page);
        ASSERT_TRUE(WaitForLoad(finished));
        EXPECT_TRUE(finished.takeFirst().at(0).toBool());
        EXPECT_EQ(dialog->WebView()->isVisibleTo(dialog.get()), reveal)
            << "only a reveal shows the view";
    }
}

TEST_F(HtmlViewDialogTest, TheTutorialSlotsStepTheNavigatorAndStopLoadingAtTheEdges) {
    std::unique_ptr<HtmlViewDialogOrila> dialog = Make(HtmlViewDialogOrila::kTutorial);
    const QString folder = context->GetConfig()->GetDataPath("folder.name.tutorial");
    // Builds the expected path of a tutorial page; page("ZvKey") is the folder followed by
    // "/en-US-ZvKey.htm".
    const auto page = [&](const char* name) { return folder + "/en-US-" + name + ".htm"; };
    QSignalSpy started(dialog->WebView(), &QGraphicsWebView::loadStarted);

    // The button puts the navigator on the first page's path but leaves the first-page flag clear.
    // The next step relies on this: Previous still loads that page and only then is the flag set.
    dialog->OnBtnTutorial();
    EXPECT_EQ(FromStr(dialog->TutorialPagePath()), page("WhatIsZorvo"));
    EXPECT_FALSE(dialog->IsAtFirstPage());
    Settle();
    EXPECT_EQ(started.count(), 0) << "the tutorial button loads nothing";

    {
        QSignalSpy finished(dialog->WebView(), &QGraphicsWebView::loadFinished);
        dialog->OnPrevTutorial();
        ASSERT_TRUE(WaitForLoad(finished)) << "the flag was clear, so the first page loads";
    }
    EXPECT_TRUE(dialog->IsAtFirstPage());
    // Eight steps from WhatIsZorvo end at ZvKey, so the walk covers nine pages, each of which must
    // load successfully.
    for (int step = 1; step <= 8; ++step) {
        QSignalSpy finished(dialog->WebView(), &QGraphicsWebView::loadFinished);
        dialog->OnNextTutorial();
        ASSERT_TRUE(WaitForLoad(finished)) << step;
        EXPECT_TRUE(finished.takeFirst().at(0).toBool()) << step;
    }
    EXPECT_EQ(FromStr(dialog->TutorialPagePath()), page("ZvKey"));
    EXPECT_TRUE(dialog->IsAtLastPage());
    EXPECT_FALSE(dialog->IsAtFirstPage());
    EXPECT_TRUE(dialog->WebView()->url().toLocalFile() == page("ZvKey"));

    // The walk left its own entries in the spy. They are cleared once things are quiet, so that
    // the count after the extra Next starts from zero.
    Settle();
    started.clear();
    dialog->OnNextTutorial();
    Settle();
    EXPECT_EQ(started.count(), 0) << "Next at the last page loads nothing";
    EXPECT_TRUE(dialog->IsAtLastPage()) << "the navigator's answer is taken all the same";

    // A single Previous reaches Breakup, the page before ZvKey, so the extra Next did not move the
    // navigator past the end.
    QSignalSpy finished(dialog->WebView(), &QGraphicsWebView::loadFinished);
    dialog->OnPrevTutorial();
    ASSERT_TRUE(WaitForLoad(finished));
    EXPECT_EQ(dialog->WebView()->url().toLocalFile(), page("Breakup"));
    EXPECT_FALSE(dialog->IsAtLastPage());
}

}  // namespace
}  // namespace zorvo::test
