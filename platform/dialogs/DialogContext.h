#pragma once

#include "platform/dialogs/Dialog.h"
#include "runtime/Str.h"
#include "ui/runtime/Dispatch.h"
#include "ui/runtime/RefCounted.h"

// What the dialog state needs of the platform's application context: its dialog factory, its
// deferred calls and the finger-trace overlay. The platform context implements it; a factory
// operation answers null when it makes no dialog. UI thread only.
class IZvDialogContext : public IRefCounted {
public:
    // The application context the dialogs are made for; null in a context without one.
    virtual RefPtr<ZvAppContext> GetAppContext() = 0;

    virtual ZvDialogRef CreateLangListDialog() = 0;
    virtual ZvDialogRef CreateSettingsDialog() = 0;
    virtual ZvDialogRef CreateTutorialDialog(int mode) = 0;
    virtual RefPtr<ZvHtmlDialog> CreateTipsDialog() = 0;
    virtual RefPtr<ZvHtmlDialog> CreateHelpDialog(int page) = 0;
    virtual ZvDialogRef CreateOkBox(const Str& title, const Str& text) = 0;
    virtual ZvDialogRef CreateYesNoBox(const Str& title, const Str& text,
                                       const RefPtr<DispatchArg1<void, int>>& receiver) = 0;
    virtual ZvDialogRef CreateAboutDialog() = 0;

    // Runs the call on a later pass of the UI thread's event loop.
    virtual void PostDeferred(const RefPtr<DispatchArg0<void>>& call) = 0;
    virtual void SetTraceOverlayVisible(bool visible, bool clear) = 0;
    virtual int IsTraceVisible() = 0;
};

using ZvDialogContextRef = RefPtr<IZvDialogContext, PointeeTraits<IRefCounted>>;
