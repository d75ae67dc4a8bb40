/*
 * Keeps at most one current dialog and replaces it on request. A request asks the context's
 * factory for a dialog and hands it to ShowDialog, which closes the old one and then shows the new
 * one at once or posts the show for later. The state observes the dialog it shows, so one that
 * goes away by itself is forgotten through OnDialogClosed. The platform's subclass also switches
 * the finger-trace overlay on these notifications.
 */
#include "platform/dialogs/DialogState.h"

#include "ui/context/AppContext.h"

ZvDialogState::ZvDialogState(const ZvDialogContextRef& context) : context(context) {}

ZvDialogState::~ZvDialogState() {
    // A dialog that still held this state as its observer would have kept it alive, so only the
    // close is left; no counted reference to a dying state is made.
    if (const ZvDialogRef closing = std::move(current)) {
        closing->Close();
    }
    context.Release();
}

RefPtr<ZvAppContext> ZvDialogState::GetAppContext() const {
    return context ? context->GetAppContext() : nullptr;
}

void ZvDialogState::OnDialogShown(const RefPtr<ZvDialog>& /*dialog*/) {}

void ZvDialogState::OnDialogClosed(const RefPtr<ZvDialog>& /*dialog*/) {
    current.Release();
}

void ZvDialogState::CloseDialog() {
    if (!current) {
        return;
    }
    // Forgotten before it is asked to close, so that a close that notifies at once finds the
    // state without it and this call does not go on with a dialog that is gone.
    const ZvDialogRef closing = std::move(current);
    closing->Close();
    // A toolkit dialog may report its end some time after Close; once unobserved, that late report
    // cannot drop the dialog that replaced it.
    closing->RemoveObserver(ZvDialogObserverRef(this));
}

void ZvDialogState::ShowDialogNow(const ZvDialogRef& dialog) {
    ShowDialog(dialog, false);
}

void ZvDialogState::ShowDialog(const ZvDialogRef& dialog, bool deferred) {
    CloseDialog();
    if (deferred) {
        if (context) {
            using Show = RefPtrDispatchArg1<RefPtr<ZvDialogState>, void, const ZvDialogRef&>;
            const RefPtr<Show> show(
                new Show(RefPtr<ZvDialogState>(this), &ZvDialogState::ShowDialogNow));
            // The dialog is already made; only its showing waits. ShowDialogNow comes back here
            // with deferred false and closes whatever was shown meanwhile: with A and B posted and
            // run in that order, A is shown and then replaced by B.
            context->PostDeferred(new BoundDispatchV<Show>(show, dialog));
        }
        return;
    }
    current = dialog;
    if (!dialog) {
        return;
    }
    // Observing comes before Show, and current is set before both, so a notification sent from
    // within Show reaches a state that already knows the dialog.
    dialog->AddObserver(ZvDialogObserverRef(this));
    dialog->Show();
}

RefPtr<IRefCounted, PointeeTraits<IRefCounted>> ZvDialogStateBase::CurrentDialog() {
    const ZvDialogRef dialog = CurrentZvDialog();
    return RefPtr<IRefCounted, PointeeTraits<IRefCounted>>(dialog.Get());
}

void ZvDialogStateBase::ShowLanguageList(bool deferred) {
    const ZvDialogContextRef factory = GetDialogContext();
    // The factory runs before ShowDialog closes anything, so the new dialog is made while the old
    // one is still current.
    ShowDialog(factory ? factory->CreateLangListDialog() : nullptr, deferred);
}

void ZvDialogStateBase::ShowSettings(bool deferred) {
    // Goes through the virtual call, so a subclass that overrides ShowSettingsDialog serves both
    // requests.
    ShowSettingsDialog(deferred);
}

void ZvDialogStateBase::ShowSettingsDialog(bool deferred) {
    const ZvDialogContextRef factory = GetDialogContext();
    ShowDialog(factory ? factory->CreateSettingsDialog() : nullptr, deferred);
}

void ZvDialogStateBase::ShowTutorialDialog(int mode, bool deferred) {
    const ZvDialogContextRef factory = GetDialogContext();
    const ZvDialogRef dialog = factory ? factory->CreateTutorialDialog(mode) : nullptr;
    if (dialog) {
        ShowDialog(dialog, deferred);
    }
}

void ZvDialogStateBase::ShowTip(const Str& html, bool deferred) {
    const ZvDialogContextRef factory = GetDialogContext();
    const RefPtr<ZvHtmlDialog> dialog = factory ? factory->CreateTipsDialog() : nullptr;
    if (dialog) {
        // Set before the show, so a deferred dialog already has its text when its turn comes.
        dialog->SetHtml(html);
    }
    ShowDialog(dialog, deferred);
}

void ZvDialogStateBase::ShowTutorial(int mode, bool deferred) {
    ShowTutorialDialog(mode, deferred);
}

void ZvDialogStateBase::ShowHelp(const Str& html, bool deferred, int page) {
    const ZvDialogContextRef factory = GetDialogContext();
    const RefPtr<ZvHtmlDialog> dialog = factory ? factory->CreateHelpDialog(page) : nullptr;
    if (dialog) {
        dialog->SetHtml(html);
    }
    ShowDialog(dialog, deferred);
}

void ZvDialogStateBase::ShowOkBox(const Str& title, const Str& text, bool deferred) {
    const ZvDialogContextRef factory = GetDialogContext();
    ShowDialog(factory ? factory->CreateOkBox(title, text) : nullptr, deferred);
}

void ZvDialogStateBase::ShowYesNoBox(const Str& title, const Str& text,
                                     const RefPtr<DispatchArg1<void, int>>& receiver,
                                     bool deferred) {
    const ZvDialogContextRef factory = GetDialogContext();
    ShowDialog(factory ? factory->CreateYesNoBox(title, text, receiver) : nullptr, deferred);
}

void ZvDialogStateOrila::OnDialogShown(const RefPtr<ZvDialog>& dialog) {
    ZvDialogStateBase::OnDialogShown(dialog);
    if (const ZvDialogContextRef platform = GetDialogContext()) {
        platform->SetTraceOverlayVisible(false, true);
    }
}

void ZvDialogStateOrila::OnDialogClosed(const RefPtr<ZvDialog>& dialog) {
    ZvDialogStateBase::OnDialogClosed(dialog);
    if (const ZvDialogContextRef platform = GetDialogContext()) {
        // Asked when the dialog closes, not remembered from when it was shown, so the overlay
        // follows the answer as it is now.
        platform->SetTraceOverlayVisible(platform->IsTraceVisible() != 0, true);
    }
}

void ZvDialogStateOrila::ShowSettingsDialog(bool deferred) {
    ZvDialogStateBase::ShowSettingsDialog(deferred);
}

void ZvDialogStateOrila::ShowAbout(bool deferred) {
    const ZvDialogContextRef platform = GetDialogContext();
    ShowDialog(platform ? platform->CreateAboutDialog() : nullptr, deferred);
}
