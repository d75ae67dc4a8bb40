#pragma once

#include <QList>

#include "runtime/Str.h"
#include "ui/context/AppContext.h"
#include "ui/panel/LayoutStrategy.h"
#include "ui/runtime/Dispatch.h"
#include "ui/runtime/RefCounted.h"

class ZvDialog;

// Hears when a dialog that was asked to show became visible and when the toolkit dialog behind
// it went away.
class IZvDialogObserver : public IRefCounted {
public:
    virtual void OnDialogShown(const RefPtr<ZvDialog>& dialog) = 0;
    virtual void OnDialogClosed(const RefPtr<ZvDialog>& dialog) = 0;
};

using ZvDialogObserverRef = RefPtr<IZvDialogObserver, PointeeTraits<IRefCounted>>;

// A dialog as the UI and the engine's bridge see it, without the toolkit: shown, closed, asked
// whether it is visible, placed by its layout strategy. The platform's dialog that implements it
// sends the two notifications. UI thread only.
class ZvDialog : public RefCounted, public IRefCounted {
public:
    // The default placement: a layout strategy of the context that keeps the dialog's size and
    // centres it on the screen. A dialog without a context has none.
    explicit ZvDialog(const RefPtr<ZvAppContext>& context);
    ~ZvDialog() override;
    ZvDialog(const ZvDialog&) = delete;
    ZvDialog& operator=(const ZvDialog&) = delete;

    virtual void Show() = 0;
    virtual void Close() = 0;
    virtual bool IsVisible() const = 0;
    virtual ZvLayoutStrategyRef GetLayoutStrategy();
    virtual ZvLayoutStrategyRef GetLayoutStrategy() const;
    // Null clears it: the toolkit places the dialog.
    virtual void SetLayoutStrategy(const ZvLayoutStrategyRef& strategy);

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    RefPtr<ZvAppContext> GetAppContext() const;
    // An observer is on the list once; added again it moves to the end.
    void AddObserver(const ZvDialogObserverRef& observer);
    void RemoveObserver(const ZvDialogObserverRef& observer);
    int GetObserverCount() const { return observers.size(); }

    // Every observer on the list when the call starts, in order; the dialog lives to the end of
    // the loop even when an observer drops the last other reference to it.
    void NotifyShown();
    void NotifyClosed();

private:
    void Notify(void (IZvDialogObserver::*call)(const RefPtr<ZvDialog>&));

    RefPtr<ZvAppContext> context;
    ZvLayoutStrategyRef strategy;
    QList<ZvDialogObserverRef> observers;
};

using ZvDialogRef = RefPtr<ZvDialog>;

// A notice with OK (kind 1) or a question with Yes and No (kind 0), with a receiver of the answer:
// 0 for OK or Yes, 1 for Cancel or No, 2 for any other finish.
class ZvMessageBox : public ZvDialog {
public:
    enum Kind { kYesNo = 0, kOk = 1 };
    enum Answer { kAnswerYes = 0, kAnswerNo = 1, kAnswerOther = 2 };

    ZvMessageBox(const RefPtr<ZvAppContext>& context, int kind, const Str& title, const Str& text,
                 const RefPtr<DispatchArg1<void, int>>& receiver);
    ~ZvMessageBox() override;

    // Another kind shows nothing.
    void Show() override;
    virtual void ShowYesNo(const Str& title, const Str& text) = 0;
    virtual void ShowOk(const Str& title, const Str& text) = 0;
    // Dropped without a receiver.
    virtual void ReportResult(int answer);

    int GetKind() const { return kind; }
    const Str& GetTitle() const { return title; }
    const Str& GetText() const { return text; }

private:
    int kind;
    Str title;
    Str text;
    RefPtr<DispatchArg1<void, int>> receiver;
};

// A page of HTML: a help page or a tip.
class ZvHtmlDialog : public ZvDialog {
public:
    explicit ZvHtmlDialog(const RefPtr<ZvAppContext>& context) : ZvDialog(context) {}
    virtual void SetHtml(const Str& html) = 0;
    virtual void SetUrl(const Str& url) = 0;
};

class ZvTutorialDialog : public ZvDialog {
public:
    explicit ZvTutorialDialog(const RefPtr<ZvAppContext>& context) : ZvDialog(context) {}
    virtual void SetHtml(const Str& html) = 0;
    virtual void SetUrl(const Str& url) = 0;
};
