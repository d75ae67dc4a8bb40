#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "platform/dialogs/Dialog.h"
#include "ui/util/Strings.h"

class MDialog;
class QWidget;

// What a page dialog's wrapper hands on to its toolkit dialog: a page's HTML text or its
// address. The HTML and tutorial view dialogs implement it beside their MDialog base.
class IZvPageView {
public:
    virtual void ShowHtml(const QString& html) = 0;
    virtual void LoadUrl(const QString& url) = 0;

protected:
    ~IZvPageView() = default;
};

// A dialog model around one toolkit dialog. Show places the dialog by the model's layout
// strategy and lets it appear, destroyed by the toolkit once it has disappeared; the first
// visibility change that finds it visible after a show sends the shown notification, its
// destruction the closed one. After that the model shows, closes and reports nothing.
// Until its first show the toolkit dialog is the model's: a dialog never shown goes with it.
class ZvDialogOrila : public QObject, public ZvDialog {
    Q_OBJECT

public:
    // The dialog is owned until it is shown; the page address is kept for the view, which loads
    // its own page.
    ZvDialogOrila(const RefPtr<ZvAppContext>& context, MDialog* dialog,
                  const QString& url = QString());
    // Closes a toolkit dialog still up, and deletes one never shown.
    ~ZvDialogOrila() override;

    bool IsVisible() const override;
    void Show() override;
    void Close() override;

    // Null once the toolkit destroyed it.
    MDialog* Dialog() const { return dialog; }

signals:
    void orientationChanged(const QVariant& orientation);

public slots:
    void OnImpDestroyed();
    void OnImpVisibilityChanged();
    // The slots of a hosted view's buttons; no view is hosted unless one is set.
    void qml_quit();
    void buttonAcceptPressed();
    void buttonHelpPressed();
    void buttonSettingsPressed();

private:
    void PlaceDialog();
    void HideHostedView();

    MDialog* dialog;
    RefPtr<ZvAppContext> appContext;
    bool showPending = false;
    // Set once Show handed the dialog to the toolkit, which deletes it when it is done.
    bool toolkitOwned = false;
    QPointer<QWidget> hostedView;
    QString url;
};

namespace zorvo {

// Hands an inner dialog's notifications on to the wrapper as the wrapper's own, so that whoever
// observes the wrapper hears when its dialog shows and goes. The wrapper detaches it when it
// goes first.
class DialogRelay : public RefCounted, public IZvDialogObserver {
public:
    explicit DialogRelay(ZvDialog* target) : target(target) {}

    void OnDialogShown(const RefPtr<ZvDialog>& /*dialog*/) override {
        if (target) {
            target->NotifyShown();
        }
    }
    void OnDialogClosed(const RefPtr<ZvDialog>& /*dialog*/) override {
        if (target) {
            target->NotifyClosed();
        }
    }
    void Detach() { target = nullptr; }

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

private:
    ZvDialog* target;
};

// A page model (ZvHtmlDialog or ZvTutorialDialog) that forwards showing, closing, visibility and
// placement to an inner ZvDialogOrila around the page view, and page texts and addresses to the
// view while it exists.
template <class Model>
class PageDialogOrila : public Model {
public:
    template <class View>
    PageDialogOrila(const RefPtr<ZvAppContext>& context, View* view, const QString& url)
        : Model(context),
          inner(new ZvDialogOrila(context, view, url)),
          page(view),
          relay(new DialogRelay(this)) {
        inner->AddObserver(ZvDialogObserverRef(relay.Get()));
    }
    ~PageDialogOrila() override {
        relay->Detach();
        inner->RemoveObserver(ZvDialogObserverRef(relay.Get()));
        relay.Release();
        inner.Release();
    }

    void Show() override { inner->Show(); }
    void Close() override { inner->Close(); }
    bool IsVisible() const override { return inner->IsVisible(); }
    ZvLayoutStrategyRef GetLayoutStrategy() override { return inner->GetLayoutStrategy(); }
    ZvLayoutStrategyRef GetLayoutStrategy() const override {
        return static_cast<const ZvDialogOrila&>(*inner).GetLayoutStrategy();
    }
    void SetLayoutStrategy(const ZvLayoutStrategyRef& strategy) override {
        inner->SetLayoutStrategy(strategy);
    }

    void SetHtml(const Str& html) override {
        if (IZvPageView* view = View()) {
            view->ShowHtml(FromStr(html));
        }
    }
    void SetUrl(const Str& url) override {
        if (IZvPageView* view = View()) {
            view->LoadUrl(FromStr(url));
        }
    }

    const RefPtr<ZvDialogOrila>& Inner() const { return inner; }

private:
    // The page view lives as long as the inner dialog's toolkit dialog.
    IZvPageView* View() const { return inner && inner->Dialog() ? page : nullptr; }

    RefPtr<ZvDialogOrila> inner;
    IZvPageView* page;
    RefPtr<DialogRelay> relay;
};

}  // namespace zorvo

// A help page or a tip on the HTML view dialog. The page address handed to the inner dialog
// has no effect: the view loads what its own page rewriter names.
class ZvHtmlDialogOrila : public zorvo::PageDialogOrila<ZvHtmlDialog> {
public:
    // View: an MDialog that is also an IZvPageView.
    template <class View>
    ZvHtmlDialogOrila(const RefPtr<ZvAppContext>& context, View* view,
                      const QString& url = QString())
        : PageDialogOrila(context, view, url) {}
};

// The tutorial on the tutorial view dialog.
class ZvTutorialDialogOrila : public zorvo::PageDialogOrila<ZvTutorialDialog> {
public:
    template <class View>
    ZvTutorialDialogOrila(const RefPtr<ZvAppContext>& context, View* view)
        : PageDialogOrila(context, view, QString()) {}
};
