#pragma once

#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DialogContext.h"
#include "runtime/Str.h"
#include "ui/engine/bridge/BridgeContext.h"
#include "ui/runtime/Dispatch.h"
#include "ui/runtime/RefCounted.h"

// The keeper of the one dialog shown at a time: every request closes the current dialog and
// shows the new one, at once or on a later pass of the event loop. While a dialog is current the
// state and the dialog hold each other (the state is its observer); closing it, and its closed
// notification, break the cycle. UI thread only.
class ZvDialogState : public RefCounted, public IZvDialogObserver {
public:
    explicit ZvDialogState(const ZvDialogContextRef& context);
    ~ZvDialogState() override;
    ZvDialogState(const ZvDialogState&) = delete;
    ZvDialogState& operator=(const ZvDialogState&) = delete;

    void OnDialogShown(const RefPtr<ZvDialog>& dialog) override;
    // Drops the current dialog, whichever dialog reported.
    void OnDialogClosed(const RefPtr<ZvDialog>& dialog) override;
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    ZvDialogContextRef GetDialogContext() const { return context; }
    RefPtr<ZvAppContext> GetAppContext() const;
    // Null when none.
    ZvDialogRef CurrentZvDialog() const { return current; }

    // Closes the current dialog, stops observing it and forgets it.
    void CloseDialog();
    // Deferred: the current dialog closes now and again when the show runs; the call holds the
    // state and the dialog until then. A null dialog only closes.
    void ShowDialog(const ZvDialogRef& dialog, bool deferred);

private:
    void ShowDialogNow(const ZvDialogRef& dialog);

    ZvDialogContextRef context;
    ZvDialogRef current;
};

// One request per kind of dialog, each through the context's factory; the engine's bridge reaches
// it as its dialog state.
class ZvDialogStateBase : public ZvDialogState, public IZvDialogState {
public:
    explicit ZvDialogStateBase(const ZvDialogContextRef& context) : ZvDialogState(context) {}

    void ShowLanguageList(bool deferred) override;
    virtual void ShowSettings(bool deferred);
    void ShowSettingsDialog(bool deferred) override;
    // Without a dialog from the factory the current one stays.
    virtual void ShowTutorialDialog(int mode, bool deferred);
    // Without a dialog from the factory these only close the current one.
    void ShowTip(const Str& html, bool deferred) override;
    virtual void ShowTutorial(int mode, bool deferred);
    virtual void ShowHelp(const Str& html, bool deferred, int page);
    void ShowOkBox(const Str& title, const Str& text, bool deferred) override;
    void ShowYesNoBox(const Str& title, const Str& text,
                      const RefPtr<DispatchArg1<void, int>>& receiver, bool deferred) override;

    void CloseDialog() override { ZvDialogState::CloseDialog(); }
    RefPtr<IRefCounted, PointeeTraits<IRefCounted>> CurrentDialog() override;
    RefCounted* GetRefCounted() override { return ZvDialogState::GetRefCounted(); }
    void DeleteThis() override { delete this; }
};

// The platform's state: the about dialog, and the finger trace hidden while a dialog is up.
class ZvDialogStateOrila : public ZvDialogStateBase {
public:
    explicit ZvDialogStateOrila(const ZvDialogContextRef& context) : ZvDialogStateBase(context) {}

    void OnDialogShown(const RefPtr<ZvDialog>& dialog) override;
    void OnDialogClosed(const RefPtr<ZvDialog>& dialog) override;
    void ShowSettingsDialog(bool deferred) override;
    void ShowAbout(bool deferred);
};
