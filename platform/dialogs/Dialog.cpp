#include "platform/dialogs/Dialog.h"

#include "ui/context/AppContext.h"

ZvDialog::ZvDialog(const RefPtr<ZvAppContext>& context) : context(context) {
    if (context) {
        strategy = ZvLayoutStrategyRef(new ZvLayoutStrategy(context, QString(), 0, 0, 0));
    }
}

ZvDialog::~ZvDialog() {
    observers.clear();
    strategy.Release();
    context.Release();
}

ZvLayoutStrategyRef ZvDialog::GetLayoutStrategy() {
    return strategy;
}

ZvLayoutStrategyRef ZvDialog::GetLayoutStrategy() const {
    return strategy;
}

void ZvDialog::SetLayoutStrategy(const ZvLayoutStrategyRef& value) {
    strategy = value;
}

RefPtr<ZvAppContext> ZvDialog::GetAppContext() const {
    return context;
}

void ZvDialog::AddObserver(const ZvDialogObserverRef& observer) {
    if (!observer) {
        return;
    }
    observers.removeAll(observer);
    observers.append(observer);
}

void ZvDialog::RemoveObserver(const ZvDialogObserverRef& observer) {
    observers.removeAll(observer);
}

void ZvDialog::NotifyShown() {
    Notify(&IZvDialogObserver::OnDialogShown);
}

void ZvDialog::NotifyClosed() {
    Notify(&IZvDialogObserver::OnDialogClosed);
}

void ZvDialog::Notify(void (IZvDialogObserver::*call)(const RefPtr<ZvDialog>&)) {
    // The copy shares the list's data, so changes to the list inside a call leave the loop alone;
    // the dialog is held for the whole loop, as an observer may drop the last other reference.
    const QList<ZvDialogObserverRef> listeners = observers;
    const RefPtr<ZvDialog> self(this);
    for (const ZvDialogObserverRef& listener : listeners) {
        const ZvDialogObserverRef held = listener;
        (held.Get()->*call)(self);
    }
}

ZvMessageBox::ZvMessageBox(const RefPtr<ZvAppContext>& context, int kind, const Str& title,
                           const Str& text, const RefPtr<DispatchArg1<void, int>>& receiver)
    : ZvDialog(context), kind(kind), title(title), text(text), receiver(receiver) {}

ZvMessageBox::~ZvMessageBox() = default;

void ZvMessageBox::Show() {
    if (kind == kYesNo) {
        ShowYesNo(title, text);
    } else if (kind == kOk) {
        ShowOk(title, text);
    }
}

void ZvMessageBox::ReportResult(int answer) {
    // Held for the call: the receiver may drop the last reference to this box.
    if (const RefPtr<DispatchArg1<void, int>> held = receiver) {
        held->Invoke(answer);
    }
}
