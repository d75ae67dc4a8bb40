#pragma once

#include <QRect>
#include <QString>

#include "runtime/Str.h"
#include "ui/engine/AppEditor.h"
#include "ui/engine/AppFeedback.h"
#include "ui/engine/Engine.h"
#include "ui/engine/EngineSurfaces.h"
#include "ui/engine/Ime.h"
#include "ui/runtime/Dispatch.h"
#include "ui/runtime/RefCounted.h"

class IZvFontLoader;
class MessageSink;
class TimerManager;
class ZvConfig;
class ZvPathResolver;

// The dialogs that the engine's bridge opens: the keeper of the one dialog shown at a time.
// deferred shows on a later pass of the event loop, else at once; showing one closes the dialog
// shown before. UI thread.
class IZvDialogState : public IRefCounted {
public:
    // A message box without an answer.
    virtual void ShowOkBox(const Str& title, const Str& text, bool deferred) = 0;
    // A question that hands its answer to the receiver when it finishes: 0 yes, 1 no, 2 other.
    virtual void ShowYesNoBox(const Str& title, const Str& text,
                              const RefPtr<DispatchArg1<void, int>>& receiver, bool deferred) = 0;
    virtual void ShowSettingsDialog(bool deferred) = 0;
    virtual void ShowTip(const Str& html, bool deferred) = 0;
    virtual void ShowLanguageList(bool deferred) = 0;
    // Closes the dialog shown now, if any.
    virtual void CloseDialog() = 0;
    // The dialog shown now, null when none.
    virtual RefPtr<IRefCounted, PointeeTraits<IRefCounted>> CurrentDialog() = 0;
};

using ZvDialogStateRef = RefPtr<IZvDialogState, PointeeTraits<IRefCounted>>;

// What the engine's bridge needs of the application context. The context sets itself with
// SetAppContext (ui/engine/BridgeContextRef.h) once all of these exist and clears itself after
// the engine has stopped. The getters answer the members the context made; the message sink is
// read from any thread, the rest on the UI thread.
class IZvBridgeContext : public IRefCounted {
public:
    virtual RefPtr<MessageSink> GetMessageSink() = 0;
    virtual RefPtr<TimerManager> GetTimerManager() = 0;
    virtual RefPtr<ZvConfig> GetConfig() = 0;
    virtual RefPtr<ZvPathResolver> GetPathResolver() = 0;
    virtual RefPtr<IZvFontLoader, PointeeTraits<IRefCounted>> GetFontLoader() = 0;
    // The keyboard area in screen pixels (the layout context's screen rectangle).
    virtual QRect GetScreenRect() = 0;
    virtual ZvDialogStateRef GetDialogState() = 0;
    // A tip in the configured style; kind 2 hides after the short delay.
    virtual void ShowTip(const QString& text, int kind) = 0;
    // The keyboard control's drawing face, the control made on first use when create is set
    // (with a user interface); null otherwise.
    virtual ZvKeyboardSurfaceRef GetKeyboardSurface(bool create) = 0;
    // The choice-list control: Get makes it on first use (with a user interface), Find never
    // does; null while there is none.
    virtual ZvChoiceListSurfaceRef GetChoiceListControl() = 0;
    virtual ZvChoiceListSurfaceRef FindChoiceListControl() = 0;
    // Closes the choice-list control and drops it: the next Get makes a new one.
    virtual void DestroyChoiceListControl() = 0;
    // 1 while the keyboard panel's choice bar is shown; 0 without a panel.
    virtual int IsChoiceBarShown() = 0;
    // The focused application's editor, the input method's face, the touch feedback and the
    // engine facade; each null while there is none.
    virtual ZvAppEditorRef GetEditor() = 0;
    virtual ZvImeRef GetIme() = 0;
    virtual ZvAppFeedbackRef GetAppFeedback() = 0;
    virtual ZvFaceRef<IZvEngine> GetEngine() = 0;
    // The keyboard's warning effect.
    virtual void ShowWarnEffect() = 0;
    // The tip bubble with a text; a tap on it runs the handler.
    virtual void ShowTipBubble(const QString& text, const RefPtr<DispatchArg0<void>>& tap,
                               int kind) = 0;
    virtual void HideTipBubble() = 0;
    // 1 while the finger's trace is drawn.
    virtual int IsTraceVisible() = 0;
    // The close gesture: the platform hides the keyboard when that is enabled.
    virtual void HandleCloseGesture() = 0;
};

using ZvBridgeContextRef = RefPtr<IZvBridgeContext, PointeeTraits<IRefCounted>>;

// The engine-drawn surface of a window (0 the keyboard, 1 the choice list) while there is one;
// never made here. Null for other windows.
ZvEngineSurfaceRef FindEngineSurface(IZvBridgeContext& context, int window);
