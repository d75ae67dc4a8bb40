// The tutorial view dialog: the buttons of each step, the steps through the dialog state, and a
// walk over the generated tutorial.

#include "platform/dialogs/TutorialViewDialog.h"

#include <gtest/gtest.h>

#include <QGraphicsWebView>
#include <QSignalSpy>
#include <QWebFrame>

#include "dbm/Dbm.h"
#include "dbm/HelpFlags.h"
#include "platform/dialogs/PageDialogs.h"
#include "platform/dialogs/WebPageHook.h"
#include "platform/sdk/touch/MButton.h"
#include "platform/sdk/touch/MWindow.h"
#include "runtime/ObjectFactory.h"
#include "statemachine/HelpPages.h"
#include "support/platform/DialogFixture.h"
#include "ui/context/Resource.h"
#include "ui/util/Strings.h"

namespace zorvo::test {
namespace {

// The pages in the order the walk must meet them. An index is also the number of steps from the
// first page: 2 is DoubleLetters, and 8 is ZvKey, the last.
const char* const kPages[] = {"WhatIsZorvo", "IME",      "DoubleLetters", "CapWord", "SelectWord",
                              "TeachWord",   "Bouncing", "Breakup",       "ZvKey"};

// Adds readers for a tutorial dialog's buttons and page, and taps by button text. A pointer from
// Shown() is good for the current step only: the tutorial factory makes a new dialog for each
// request, so the tests call Shown() again after every tap that leads on.
class TutorialViewDialogTest : public DialogFixture {
protected:
    static QString Code(int id) { return QString::fromWCharArray(ZvResource::GetCode(id)); }
    static QStringList ButtonTexts(const MDialog& dialog) {
        QStringList texts;
        for (MButtonModel* model : dialog.buttons()) {
            texts << model->text();
        }
        return texts;
    }
    // The page's name without folder and extension.
    static QString PageName(const TutorialViewDialogOrila& dialog) {
        // A path ending in "/en-US-IME.htm" gives "en-US-IME". Without a slash lastIndexOf() is -1
        // and the whole string is kept.
        const QString path = FromStr(dialog.PagePath());
        return path.mid(path.lastIndexOf('/') + 1).section('.', 0, 0);
    }
    // The tutorial dialog on screen, after its page loaded; null when none.
    TutorialViewDialogOrila* Shown() {
        auto* dialog = dynamic_cast<TutorialViewDialogOrila*>(ShownDialog());
        if (dialog != nullptr) {
            // The factory has made the dialog and started its load before a test can attach a spy,
            // so the wait is for text in the page and not for loadFinished.
            TurnUntil([dialog] {
                return !dialog->WebView()->page()->mainFrame()->toPlainText().isEmpty();
            });
        }
        return dialog;
    }
    // A failed assertion leaves just this helper; the test itself goes on to its next line.
    void TapButton(const char* text) {
        MButton* button = ButtonWithText(QString::fromUtf8(text));
        ASSERT_TRUE(button) << text;
        Tap(button);
    }
};

// Makes each dialog directly, without factories or dialog state. The position in the tutorial is
// kept outside the dialog, so each row resets it, steps forward and lets the constructor's mode
// move it once more. In "back further on", three steps reach CapWord and the step back lands on
// DoubleLetters. WhatIsZorvo has two sets of buttons: reached by kFirstPage it offers Prev,
// reached by kStepBack the user guide.
TEST_F(TutorialViewDialogTest, EachStepHasTheButtonsOfWhereItLands) {
    const QString userGuide = Code(BaseDialogOrila::kUserGuideButtonText);
    const struct {
        const char* name;
        int forwardFirst;  // steps from the first page before the dialog is made
        int mode;
        const char* page;
        QStringList buttons;
    } rows[] = {
        {"the start", 3, TutorialViewDialogOrila::kFirstPage, "WhatIsZorvo", {"Prev", "Next"}},
        {"back to the first page", 1, TutorialViewDialogOrila::kStepBack, "WhatIsZorvo",
         {userGuide, "Next"}},
        {"back at the first page", 0, TutorialViewDialogOrila::kStepBack, "WhatIsZorvo",
         {userGuide, "Next"}},
        {"back further on", 3, TutorialViewDialogOrila::kStepBack, "DoubleLetters",
         {"Prev", "Next"}},
        {"forward", 0, TutorialViewDialogOrila::kStepForward, "IME", {"Prev", "Next"}},
        {"forward to the last page", 7, TutorialViewDialogOrila::kStepForward, "ZvKey", {"Prev"}},
        {"forward at the last page", 8, TutorialViewDialogOrila::kStepForward, "ZvKey", {"Prev"}},
        {"no such mode", 2, 9, "", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ResetHelpPages();
        int atFirst = 0;
        int atLast = 0;
        for (int step = 0; step < row.forwardFirst; ++step) {
            // Called for its effect on the shared position; the two flags it fills in are not
            // looked at.
            GetAdjacentHelpPage(1, atFirst, atLast);
        }
        TutorialViewDialogOrila dialog(RefPtr<ZvAppContext>(context.Get()), row.mode);
        // Attaching the spy after the constructor is early enough, since a load finishes on a
        // later turn of the event loop.
        QSignalSpy finished(dialog.WebView(), &QGraphicsWebView::loadFinished);
        EXPECT_EQ(dialog.objectName(), "ZorvoTutorialViewDialog");
        EXPECT_EQ(dialog.title(), Code(TutorialViewDialogOrila::kTitle));
        EXPECT_EQ(ButtonTexts(dialog), row.buttons);
        // An unknown mode still gives a titled dialog, but no page. Going on would wait for a load
        // that never comes.
        if (*row.page == '\0') {
            EXPECT_TRUE(dialog.PagePath().IsEmpty());
            continue;
        }
        EXPECT_EQ(PageName(dialog), QString("en-US-") + row.page);
        ASSERT_TRUE(WaitForLoad(finished));
        EXPECT_TRUE(finished.takeFirst().at(0).toBool());
        EXPECT_EQ(dialog.WebView()->url().toLocalFile(), FromStr(dialog.PagePath()));
        EXPECT_EQ(dialog.IsAtLastPage(), row.buttons == QStringList{"Prev"});
    }
}

TEST_F(TutorialViewDialogTest, PrevAndNextOpenTheNextStepLaterAndTheCloseButtonNothing) {
    UsePageDialogs(*context);
    State().ShowTutorial(TutorialViewDialogOrila::kFirstPage, false);
    Settle();
    TutorialViewDialogOrila* first = Shown();
    ASSERT_TRUE(first);
    EXPECT_EQ(PageName(*first), "en-US-WhatIsZorvo");

    TapButton("Next");
    // The record is the word and the mode, which the factory reads back from behind the blank:
    // Next asks for 1, Prev for 0.
    EXPECT_EQ(context->asked.back(), "tutorial 1");
    auto* now = dynamic_cast<TutorialViewDialogOrila*>(ShownDialog());
    // The old dialog may already be gone here, so its pointer is compared and not followed.
    EXPECT_TRUE(now == nullptr || now == first) << "the next step shows on a later turn";
    Settle();
    TutorialViewDialogOrila* second = Shown();
    ASSERT_TRUE(second);
    EXPECT_EQ(PageName(*second), "en-US-IME");
    EXPECT_EQ(ButtonTexts(*second), (QStringList{"Prev", "Next"}));

    TapButton("Prev");
    Settle();
    EXPECT_EQ(context->asked.back(), "tutorial 0");
    TutorialViewDialogOrila* back = Shown();
    ASSERT_TRUE(back);
    EXPECT_EQ(PageName(*back), "en-US-WhatIsZorvo");

    const size_t asked = context->asked.size();
    // The multiplication sign is the text by which the close button is found.
    TapButton("\u00d7");
    Settle();
    EXPECT_EQ(context->asked.size(), asked) << "the close button asks for no other dialog";
    EXPECT_EQ(ShownDialog(), nullptr);
}

TEST_F(TutorialViewDialogTest, TheUserGuideButtonThenAsksForTheNextTip) {
    UsePageDialogs(*context);
    ZVDbm* dbm = GetDbm();
    ASSERT_NE(dbm, nullptr);
    dbm->SetCshPending(ZVCshFlags::kMasterSwitchId, true);
    dbm->SetCshPending('C', true);
    ResetHelpPages();
    // Stepping back from the first page stays there but brings the user guide button, which
    // kFirstPage would not show.
    State().ShowTutorial(TutorialViewDialogOrila::kStepBack, false);
    Settle();
    ASSERT_TRUE(Shown());
    TapButton(Code(BaseDialogOrila::kUserGuideButtonText).toUtf8().constData());
    Settle();
    // No tip dialog is inspected: the flag set above being cleared is the sign that the tip had
    // its turn.
    EXPECT_FALSE(dbm->IsCshPending('C'));
}

TEST_F(TutorialViewDialogTest, NextWalksOverEveryGeneratedPageAndEndsWithPrevOnly) {
    UsePageDialogs(*context);
    State().ShowTutorial(TutorialViewDialogOrila::kFirstPage, false);
    Settle();
    QStringList walked;
    // The limit is above the nine pages, so a Next button that never goes away ends the loop and
    // fails the comparison below instead of hanging.
    for (int guard = 0; guard < 12; ++guard) {
        TutorialViewDialogOrila* dialog = Shown();
        ASSERT_TRUE(dialog);
        // Cuts the six characters of "en-US-", leaving the names as kPages has them.
        walked << PageName(*dialog).mid(6);
        const QString text = dialog->WebView()->page()->mainFrame()->toPlainText();
        // The page is already in the list, so its size is the number counted from one: IME, the
        // second, must say "Page 2 of 9".
        EXPECT_TRUE(text.contains(QString("Page %1 of 9").arg(walked.size())))
            << text.toStdString();
        // An empty list means that the generated page asked for nothing the web page hook turns
        // down.
        EXPECT_TRUE(dialog->Page()->GetRefused().isEmpty());
        if (!dialog->NextButton()) {
            EXPECT_EQ(ButtonTexts(*dialog), QStringList{"Prev"});
            break;
        }
        Tap(ButtonOf(*dialog, dialog->NextButton()));
        Settle();
    }
    QStringList all;
    for (const char* page : kPages) {
        all << page;
    }
    // Comparing whole lists catches a page that is skipped, repeated or out of order.
    EXPECT_EQ(walked, all);
}

}  // namespace
}  // namespace zorvo::test
