#pragma once

#include <QString>
#include <QUrl>

#include "platform/dialogs/BaseDialog.h"
#include "platform/dialogs/DialogOrila.h"
#include "runtime/Str.h"
#include "ui/runtime/RefCounted.h"

class MButton;
class MButtonModel;
class QGraphicsWebView;
class WebPageHook;
class ZvAppContext;
class ZvHelpUi;
class ZvHtmlFixer;

// One page of the tutorial in a web view. Each dialog steps the engine's page navigator once
// (by its mode) and shows the page it reaches; "Prev" and "Next" finish it and ask the dialog
// state for the dialog of the next step.
class TutorialViewDialogOrila : public BaseDialogOrila, public IZvPageView {
    Q_OBJECT
public:
    enum Mode { kStepBack = 0, kStepForward = 1, kFirstPage = 2 };
    static constexpr int kTitle = 64;

    TutorialViewDialogOrila(const RefPtr<ZvAppContext>& context, int mode);
    ~TutorialViewDialogOrila() override;

    void AddPrevButton();
    void AddNextButton();
    void LoadUrl(const QString& url) override;
    void LoadAndReveal(const QString& url);
    // Needs a page rewriter, which a tutorial page never has.
    void ShowHtml(const QString& html) override;
    void UpdateMoreButton();

    int GetMode() const { return mode; }
    QGraphicsWebView* WebView() const { return webView; }
    WebPageHook* Page() const { return page; }
    const Str& PagePath() const { return pagePath; }
    bool IsAtFirstPage() const { return atFirst; }
    bool IsAtLastPage() const { return atLast; }
    MButtonModel* PrevButton() const { return prevButton; }
    MButtonModel* NextButton() const { return nextButton; }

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
    void HandleResult(int result);

private:
    void Init(const RefPtr<ZvAppContext>& context);
    Str PageOf(const Str& name) const;

    bool reveal = false;
    QGraphicsWebView* webView = nullptr;
    WebPageHook* page = nullptr;
    MButton* moreButton = nullptr;
    RefPtr<ZvHelpUi> helpUi;
    RefPtr<ZvHtmlFixer> rewriter;
    Str pagePath;
    bool atFirst = false;
    bool atLast = false;
    RefPtr<ZvAppContext> context;
    MButtonModel* prevButton = nullptr;
    MButtonModel* nextButton = nullptr;
    int mode;
};
