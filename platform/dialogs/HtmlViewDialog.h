#pragma once

#include <QString>
#include <QUrl>
#include <cstdint>

#include "platform/dialogs/BaseDialog.h"
#include "platform/dialogs/DialogOrila.h"
#include "runtime/Str.h"
#include "ui/runtime/RefCounted.h"

class MButton;
class QGraphicsWebView;
class WebPageHook;
class ZvAppContext;
class ZvHelpUi;
class ZvHtmlFixer;

namespace zorvo {
// The height of a help view: 0.4 of the scene width of the keyboard's plain window, else of the
// current window; 0 without either.
double HelpViewHeight();
// The folders a help page may show files of: the data folder and the user folder.
QStringList HelpPageFolders(const RefPtr<ZvAppContext>& context);
// A page path as an address: an absolute path becomes a file address, anything else is read as
// an address.
QUrl PageAddress(const QString& page);
}  // namespace zorvo

// The dialog of the help page (kind 0), the tips pages (kind 1) and a tutorial page (kind 2) in
// a web view. Help and tips texts go through the dialog's page rewriter into a file of the user
// folder, which the view then loads; a submitted form asks the engine for the next tip.
class HtmlViewDialogOrila : public BaseDialogOrila, public IZvPageView {
    Q_OBJECT
public:
    enum Kind { kHelp = 0, kTips = 1, kTutorial = 2 };
    // Resource texts of the titles.
    static constexpr int kHelpTitle = 52;
    static constexpr int kTipsTitle = 62;
    static constexpr int kTutorialTitle = 64;

    HtmlViewDialogOrila(const RefPtr<ZvAppContext>& context, int kind, uint8_t page);
    ~HtmlViewDialogOrila() override;

    int GetKind() const { return kind; }
    // The text rewritten and appended to the page file, which the view loads; nothing on a
    // kind without a rewriter.
    void ShowHtml(const QString& html) override;
    void LoadUrl(const QString& url) override;
    // Loads and shows the view once the load succeeded.
    void LoadAndReveal(const QString& url);
    void UpdateMoreButton();

    QGraphicsWebView* WebView() const { return webView; }
    WebPageHook* Page() const { return page; }
    const RefPtr<ZvHtmlFixer>& Rewriter() const { return rewriter; }
    const Str& TutorialPagePath() const { return tutorialPagePath; }
    bool IsAtFirstPage() const { return atFirst; }
    bool IsAtLastPage() const { return atLast; }

    void OnAccepted() override;
    void OnRejected() override;

public slots:
    void OnLoad(bool ok);
    void OnLinkClicked(const QUrl& url);
    void OnPrevTutorial();
    void OnNextTutorial();
    void OnBtnMore();
    void OnBtnTutorial();
    void OnFormSubmit(const QUrl& url);

private:
    void Init(const RefPtr<ZvAppContext>& context, int kind);
    Str TutorialPath(const Str& name) const;

    int kind;
    bool reveal = false;
    QGraphicsWebView* webView = nullptr;
    WebPageHook* page = nullptr;
    // Optional; no dialog makes it, its text follows the tip state when one does.
    MButton* moreButton = nullptr;
    uint8_t pageNumber;
    RefPtr<ZvHelpUi> helpUi;
    RefPtr<ZvHtmlFixer> rewriter;
    Str tutorialPagePath;
    bool atFirst = false;
    bool atLast = false;
    RefPtr<ZvAppContext> context;
};
