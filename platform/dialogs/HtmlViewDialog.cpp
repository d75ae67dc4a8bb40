/*
 * Hosts a web view in a dialog and feeds it either rewritten engine texts or pages loaded by
 * address. Init builds the view, the rewriter for help and tips, and the page object whose form
 * signal drives the help UI. Texts go through ShowHtml, while LoadUrl and LoadAndReveal skip the
 * rewriter; each load ends in OnLoad, which may make the view visible. The tutorial slots keep the
 * current page path and two end flags, which decide whether the next step loads anything.
 */
#include "platform/dialogs/HtmlViewDialog.h"

#include <QDir>
#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QGraphicsWebView>

#include "platform/dialogs/HtmlFixer.h"
#include "platform/dialogs/WebPageHook.h"
#include "platform/im/PlainWindow.h"
#include "platform/sdk/touch/MButton.h"
#include "platform/sdk/touch/MComponentData.h"
#include "platform/sdk/touch/MWindow.h"
#include "statemachine/EngineInterface.h"
#include "statemachine/HelpPages.h"
#include "ui/config/Config.h"
#include "ui/context/AppContext.h"
#include "ui/context/HelpUi.h"
#include "ui/util/Strings.h"

namespace zorvo {

double HelpViewHeight() {
    constexpr double kHeightOfWidth = 0.4;
    const MWindow* window = ZorvoPlainWindow::Instance();
    if (window == nullptr) {
        window = MComponentData::activeWindow();
    }
    if (window == nullptr || window->scene() == nullptr) {
        return 0.0;
    }
    // A scene 1000 wide gives a view 400 high.
    return kHeightOfWidth * window->scene()->sceneRect().width();
}

QStringList HelpPageFolders(const RefPtr<ZvAppContext>& context) {
    const RefPtr<ZvConfig> config = context ? context->GetConfig() : RefPtr<ZvConfig>();
    if (!config) {
        return QStringList();
    }
    QStringList folders;
    for (const char* key : {"dir.data", "dir.user"}) {
        const QString folder = config->GetValue(QLatin1String(key));
        // An unset folder is left out, so the list holds no empty path.
        if (!folder.isEmpty()) {
            folders << folder;
        }
    }
    return folders;
}

QUrl PageAddress(const QString& page) {
    // A bare path such as "/d/a.htm" read as an address would have no scheme, so absolute paths
    // are turned into file addresses explicitly.
    return QDir::isAbsolutePath(page) ? QUrl::fromLocalFile(page) : QUrl(page);
}

}  // namespace zorvo

HtmlViewDialogOrila::HtmlViewDialogOrila(const RefPtr<ZvAppContext>& context, int kind,
                                         uint8_t page)
    : BaseDialogOrila(context), kind(kind), pageNumber(page), context(context) {
    Init(context, kind);
}

HtmlViewDialogOrila::~HtmlViewDialogOrila() = default;

void HtmlViewDialogOrila::Init(const RefPtr<ZvAppContext>& context, int kind) {
    setObjectName(QStringLiteral("ZorvoHtmlViewDialog"));
    // Without a context helpUi stays null, which the slots that use it check for.
    if (context) {
        helpUi = context->GetHelpUi();
    }
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    AddUserGuideButton();
    AddSettingsButton();

    webView = new QGraphicsWebView(this);
    webView->setPreferredHeight(static_cast<float>(zorvo::HelpViewHeight()));
    layout->addItem(webView);

    // A tutorial gets no rewriter, which makes ShowHtml do nothing on it. For the other two,
    // writing the head at once replaces what an earlier dialog left in the file.
    switch (kind) {
    case kHelp:
        setTitle(LoadResourceString(kHelpTitle));
        rewriter = new ZvHtmlFixer(context, ZvHtmlFixer::kHelpPage);
        rewriter->WriteHead(ZvHtmlFixer::PageHead());
        break;
    case kTips:
        setTitle(LoadResourceString(kTipsTitle));
        rewriter = new ZvHtmlFixer(context, ZvHtmlFixer::kTipsPage);
        rewriter->WriteHead(ZvHtmlFixer::PageHead());
        break;
    case kTutorial:
        setTitle(LoadResourceString(kTutorialTitle));
        break;
    default:
        break;
    }
    SetContentLayout(layout);

    connect(webView, &QGraphicsWebView::loadFinished, this, &HtmlViewDialogOrila::OnLoad);
    connect(webView, &QGraphicsWebView::linkClicked, this, &HtmlViewDialogOrila::OnLinkClicked);
    // The page is the view's child, so that it goes with the view.
    page = new WebPageHook(nullptr);
    // The folders are set before the page is installed, so no load can start on it without them.
    page->SetAllowedFolders(zorvo::HelpPageFolders(context));
    connect(page, &WebPageHook::OnFormSubmit, this, &HtmlViewDialogOrila::OnFormSubmit);
    webView->setPage(page);
    page->setParent(webView);
}

void HtmlViewDialogOrila::ShowHtml(const QString& html) {
    // Cancels a reveal still pending from LoadAndReveal; otherwise the end of this load would show
    // the view.
    reveal = false;
    if (!rewriter) {
        return;
    }
    rewriter->Fix(html);
    // The address is the same each time, but the file behind it has changed, so it has to be
    // loaded again.
    webView->load(rewriter->GetUrl());
}

void HtmlViewDialogOrila::LoadUrl(const QString& url) {
    reveal = false;
    webView->load(zorvo::PageAddress(url));
}

void HtmlViewDialogOrila::LoadAndReveal(const QString& url) {
    reveal = true;
    webView->load(zorvo::PageAddress(url));
}

void HtmlViewDialogOrila::OnLoad(bool ok) {
    // A failed load leaves the visibility as it was.
    if (ok && reveal) {
        webView->setVisible(true);
    }
    UpdateMoreButton();
    // Cleared on failure too, so a request to reveal covers one load and not the ones that follow.
    reveal = false;
}

void HtmlViewDialogOrila::UpdateMoreButton() {
    if (moreButton != nullptr && helpUi) {
        moreButton->setText(helpUi->GetMoreTitle());
    }
}

void HtmlViewDialogOrila::OnLinkClicked(const QUrl& /*url*/) {}

void HtmlViewDialogOrila::OnFormSubmit(const QUrl& /*url*/) {
    if (helpUi) {
        helpUi->ShowNextTip();
    }
}

void HtmlViewDialogOrila::OnBtnMore() {
    if (helpUi) {
        helpUi->ShowMore();
    }
}

Str HtmlViewDialogOrila::TutorialPath(const Str& name) const {
    const RefPtr<ZvConfig> config = context ? context->GetConfig() : RefPtr<ZvConfig>();
    const QString folder =
        config ? config->GetDataPath(QStringLiteral("folder.name.tutorial")) : QString();
    // The folder "/d/tutorial" and the name "intro" give "/d/tutorial/intro.htm".
    return zorvo::ToStr(folder + QLatin1Char('/') + zorvo::FromStr(name) +
                        QLatin1String(".htm"));
}

void HtmlViewDialogOrila::OnBtnTutorial() {
    // The reset comes before the first page is asked for. This slot only records the path and
    // clears the end flags; it loads nothing.
    ResetHelpPages();
    atFirst = false;
    atLast = false;
    tutorialPagePath = TutorialPath(GetFirstHelpPage());
}

void HtmlViewDialogOrila::OnNextTutorial() {
    int freshFirst = 0;
    int freshLast = 0;
    tutorialPagePath = TutorialPath(GetAdjacentHelpPage(1, freshFirst, freshLast));
    // The test uses the flag of the step before, and the fresh one is stored afterwards. A step
    // that arrives at the last page therefore still loads it, and only the next step forward loads
    // nothing.
    if (!atLast) {
        LoadAndReveal(zorvo::FromStr(tutorialPagePath));
    }
    atFirst = freshFirst != 0;
    atLast = freshLast != 0;
}

void HtmlViewDialogOrila::OnPrevTutorial() {
    int freshFirst = 0;
    int freshLast = 0;
    // The argument 0 steps back where OnNextTutorial passes 1. The path is updated even when the
    // test below skips the load.
    tutorialPagePath = TutorialPath(GetAdjacentHelpPage(0, freshFirst, freshLast));
    if (!atFirst) {
        LoadAndReveal(zorvo::FromStr(tutorialPagePath));
    }
    atFirst = freshFirst != 0;
    atLast = freshLast != 0;
}

void HtmlViewDialogOrila::OnAccepted() {
    BaseDialogOrila::OnAccepted();
    // The tip-seen check button that would mark the tip done is made by no dialog.
}

void HtmlViewDialogOrila::OnRejected() {
    BaseDialogOrila::OnRejected();
}
