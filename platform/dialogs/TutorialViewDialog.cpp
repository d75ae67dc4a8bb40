/*
 * Builds a dialog around one tutorial page: the constructor steps the help page navigator by the
 * mode, turns the name it gets into a path under the tutorial folder and loads that file into a
 * guarded web view. When the dialog finishes, HandleResult looks up the button that closed it and
 * asks the dialog state for one step back or forward. OnNextTutorial and OnPrevTutorial move
 * inside the same view instead. Both ways share the path and the two end flags, and the navigator
 * keeps its own position, so each extra call to it moves the tutorial.
 */
#include "platform/dialogs/TutorialViewDialog.h"

#include <QGraphicsLinearLayout>
#include <QGraphicsWebView>

#include "platform/dialogs/DialogState.h"
#include "platform/dialogs/HtmlFixer.h"
#include "platform/dialogs/HtmlViewDialog.h"
#include "platform/dialogs/WebPageHook.h"
#include "platform/sdk/touch/MButton.h"
#include "statemachine/EngineInterface.h"
#include "statemachine/HelpPages.h"
#include "ui/config/Config.h"
#include "ui/context/AppContext.h"
#include "ui/context/HelpUi.h"
#include "ui/util/Strings.h"

namespace {

const char* const kPrevText = "Prev";
const char* const kNextText = "Next";
// The one result that HandleResult takes as a rejection; any other value goes down the accept
// path.
constexpr int kCancel = 0x400000;

}  // namespace

TutorialViewDialogOrila::TutorialViewDialogOrila(const RefPtr<ZvAppContext>& context, int mode)
    : BaseDialogOrila(context), context(context), mode(mode) {
    Init(context);
}

TutorialViewDialogOrila::~TutorialViewDialogOrila() = default;

void TutorialViewDialogOrila::Init(const RefPtr<ZvAppContext>& context) {
    setObjectName(QStringLiteral("ZorvoTutorialViewDialog"));
    connect(this, &MDialog::finished, this, &TutorialViewDialogOrila::HandleResult);
    // Created even without a context, then over an empty engine reference, because the button
    // handlers use helpUi without a test.
    helpUi = new ZvHelpUi(context ? context->GetEngine() : ZvFaceRef<IZvEngine>());

    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    webView = new QGraphicsWebView(this);
    // As tall as the help view, so that a page does not shrink to nothing.
    webView->setPreferredHeight(static_cast<float>(zorvo::HelpViewHeight()));
    setTitle(LoadResourceString(kTitle));
    layout->addItem(webView);
    SetContentLayout(layout);
    // Connected before the switch below starts a load, so that OnLoad hears of the first page too.
    connect(webView, &QGraphicsWebView::loadFinished, this, &TutorialViewDialogOrila::OnLoad);
    // A guarded page: the tutorial stays inside the data and user folders too.
    page = new WebPageHook(nullptr);
    // The folders must be set before the first load: with an empty list the page refuses every
    // address, the tutorial's own included.
    page->SetAllowedFolders(zorvo::HelpPageFolders(context));
    webView->setPage(page);
    // Created without a parent, the page now belongs to the view and is destroyed with it.
    page->setParent(webView);

    atFirst = false;
    atLast = false;
    // Filled in by GetAdjacentHelpPage; nonzero means that the page just reached is the first or
    // the last one.
    int first = 0;
    int last = 0;
    switch (mode) {
    case kFirstPage:
        AddPrevButton();
        AddNextButton();
        ResetHelpPages();
        pagePath = PageOf(GetFirstHelpPage());
        LoadUrl(zorvo::FromStr(pagePath));
        break;
    case kStepBack:
        pagePath = PageOf(GetAdjacentHelpPage(0, first, last));
        atFirst = first != 0;
        // Nothing lies before the first page, so the user guide button takes the place of "Prev";
        // HandleResult answers it with the next tip.
        if (atFirst) {
            AddUserGuideButton();
            AddNextButton();
        } else {
            AddPrevButton();
            AddNextButton();
        }
        LoadUrl(zorvo::FromStr(pagePath));
        break;
    case kStepForward:
        pagePath = PageOf(GetAdjacentHelpPage(1, first, last));
        atLast = last != 0;
        // Forward steps go on as backward ones do, so that the tutorial never ends in a page
        // without a way on or back.
        AddPrevButton();
        if (!atLast) {
            AddNextButton();
        }
        LoadUrl(zorvo::FromStr(pagePath));
        break;
    default:
        break;
    }
}

// Joins folder, slash, name and ".htm": folder /data/tutorial and name step2 give
// /data/tutorial/step2.htm. Without a configuration the folder is empty and the result is
// /step2.htm.
Str TutorialViewDialogOrila::PageOf(const Str& name) const {
    const RefPtr<ZvConfig> config = context ? context->GetConfig() : RefPtr<ZvConfig>();
    const QString folder =
        config ? config->GetDataPath(QStringLiteral("folder.name.tutorial")) : QString();
    return zorvo::ToStr(folder + QLatin1Char('/') + zorvo::FromStr(name) +
                        QLatin1String(".htm"));
}

// A repeated call changes nothing: HandleResult recognises the button by this pointer, so there
// must be only one.
void TutorialViewDialogOrila::AddPrevButton() {
    if (prevButton == nullptr) {
        prevButton = addButton(QLatin1String(kPrevText), M::AcceptRole);
    }
}

void TutorialViewDialogOrila::AddNextButton() {
    if (nextButton == nullptr) {
        nextButton = addButton(QLatin1String(kNextText), M::AcceptRole);
    }
}

void TutorialViewDialogOrila::LoadUrl(const QString& url) {
    reveal = false;
    webView->load(zorvo::PageAddress(url));
}

// The flag is set before the load starts because OnLoad reads it at the end; a failed load leaves
// the view's visibility alone.
void TutorialViewDialogOrila::LoadAndReveal(const QString& url) {
    reveal = true;
    webView->load(zorvo::PageAddress(url));
}

void TutorialViewDialogOrila::ShowHtml(const QString& html) {
    reveal = false;
    if (!rewriter) {
        return;
    }
    rewriter->Fix(html);
    webView->load(rewriter->GetUrl());
}

void TutorialViewDialogOrila::OnLoad(bool ok) {
    if (ok && reveal) {
        webView->setVisible(true);
    }
    UpdateMoreButton();
    // The request to reveal holds for one load, whether it succeeded or not.
    reveal = false;
}

void TutorialViewDialogOrila::UpdateMoreButton() {
    if (moreButton != nullptr && helpUi) {
        moreButton->setText(helpUi->GetMoreTitle());
    }
}

void TutorialViewDialogOrila::OnLinkClicked(const QUrl& /*url*/) {}
void TutorialViewDialogOrila::OnBtnTutorial() {}

void TutorialViewDialogOrila::OnBtnMore() {
    helpUi->ShowMore();
}

void TutorialViewDialogOrila::OnFormSubmit(const QUrl& /*url*/) {
    helpUi->ShowNextTip();
}

// The test of atLast still describes the page on show, since the flag is renewed only after it. A
// step that reaches the last page therefore loads it and sets atLast, and the next call loads
// nothing.
void TutorialViewDialogOrila::OnNextTutorial() {
    int freshFirst = 0;
    int freshLast = 0;
    pagePath = PageOf(GetAdjacentHelpPage(1, freshFirst, freshLast));
    if (!atLast) {
        LoadAndReveal(zorvo::FromStr(pagePath));
    }
    atFirst = freshFirst != 0;
    atLast = freshLast != 0;
}

void TutorialViewDialogOrila::OnPrevTutorial() {
    int freshFirst = 0;
    int freshLast = 0;
    pagePath = PageOf(GetAdjacentHelpPage(0, freshFirst, freshLast));
    if (!atFirst) {
        LoadAndReveal(zorvo::FromStr(pagePath));
    }
    atFirst = freshFirst != 0;
    atLast = freshLast != 0;
}

void TutorialViewDialogOrila::OnAccepted() {
    BaseDialogOrila::OnAccepted();
}

void TutorialViewDialogOrila::OnRejected() {
    BaseDialogOrila::OnRejected();
}

// The step itself is not made here: the mode handed to ShowTutorial makes the next dialog's
// constructor move the navigator. Without a dialog state, "Prev" and "Next" merely close the
// dialog.
void TutorialViewDialogOrila::HandleResult(int result) {
    if (result == kCancel) {
        OnRejected();
        return;
    }
    OnAccepted();
    MButtonModel* clicked = clickedButton();
    if (clicked == nullptr) {
        return;
    }
    ZvDialogStateBase* state = DialogStateOf(context.Get());
    if (clicked == prevButton) {
        if (state != nullptr) {
            state->ShowTutorial(kStepBack, true);
        }
    } else if (clicked == nextButton) {
        if (state != nullptr) {
            state->ShowTutorial(kStepForward, true);
        }
    } else if (clicked == UserGuideButton()) {
        helpUi->ShowNextTip();
    }
}
