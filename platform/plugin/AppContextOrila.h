#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DialogContext.h"
#include "platform/dialogs/ListDialog.h"
#include "platform/im/EditorAppContext.h"
#include "platform/plugin/InputMethodFace.h"
#include "ui/context/AppContext.h"
#include "ui/util/Screen.h"

class KeyboardPanelWidget;
class ZvDialogStateOrila;
class MAbstractInputMethodHost;
class QGraphicsScene;
class QGraphicsWidget;

// The application context on the handset's toolkit: the framework's context with the platform's
// windows, overlay, layout context, effects, key feedback, tips, folders, locale and enabled
// keyboards. It also keeps what the platform layer shares: the input method, the installed
// languages, the multitouch setting and the server's host, to which it publishes the input
// language. The plugin makes one; the input method, the settings and the dialogs hold it. UI
// thread only.
class ZvAppContextOrila : public ZvAppContext, public IZvInputLanguagePublisher {
public:
    // A QLocale::Language and a QLocale::Country value.
    using LanguagePair = QPair<int, int>;

    // The platform configuration's keys.
    static const QString kMultitouchKey;
    static const QString kEnabledLayoutsKey;
    static const QString kAppDataKey;
    // The platform's own keyboard plugin, whose sub-views name the enabled layouts.
    static const QString kPlatformKeyboardLibrary;
    // The banner styles of the toolkit; tips use the information banner.
    static const QStringList& BannerStyles();

    ZvAppContextOrila();
    ~ZvAppContextOrila() override;

    // --- the framework's virtual operations ---
    // The panel's rectangle in screen coordinates; all zero without a panel.
    ZVRect GetKeyboardScreenRect(int area) override;
    // The z value of the panel's scene window; 0 without one.
    int GetKeyboardZValue(int layer) override;
    // "native" shows a banner over the keyboard; every other style is the framework's.
    void ShowTip(const QString& text, int kind) override;
    // The toolkit's default locale, made the default again: its language, then its country.
    QStringList GetLocaleNames() override;
    // The platform keyboard's enabled sub-views, and the default, become the enabled languages.
    void GetEnabledLayouts() override;
    // With "zorvo.gesture.close.enabled": the input method resets and hides and tells the host.
    void HandleCloseGesture() override;
    void OnKeyboardChanged() override;
    QString GetAppDataSetting() override;
    ZvOverlayRef CreateTraceSurface() override;
    // Null without the panel's scene window.
    ZvLayoutContextRef CreateLayoutContext() override;
    // On the framework's keyboard panel widget; null without one.
    RefPtr<ZvWarnEffect> CreateWarnEffect() override;
    // The panel's opacity between the two values (each kept within 0.1 and 1.0); null without a
    // panel.
    RefPtr<ZvIdleEffect> CreateIdleEffect(double fromOpacity, double toOpacity,
                                          int durationMs) override;
    ZvAppFeedbackRef CreateAppFeedback() override;
    // "version (build type)" of the engine.
    QString GetVersionText() override;
    // Centred over the keyboard panel widget, 3 mm above its visible bars.
    void PlaceTipBubble(const ZvTextBubbleRef& tip) override;
    // The input method's panel; null without one.
    QGraphicsItem* GetKeyboardPanelRoot() override;
    // The framework's keyboard panel widget, its keyboard on the platform's touch mode, adopted
    // by the input method's panel.
    KeyboardPanelWidget* CreateKeyboardPanel() override;
    // The engine's choice list in a scene window of its own above the keyboard, transparent,
    // part of the screen region.
    RefPtr<ZvChoiceListControl> CreateChoiceListControl() override;
    // Lets the kept about dialog go: it holds this context.
    void OnTearDown() override;

    // --- dialogs (null where the platform's dialog is not made yet) ---
    virtual RefPtr<ZvHtmlDialog> CreateHelpDialog(int page);
    virtual RefPtr<ZvHtmlDialog> CreateTipsDialog();
    virtual ZvDialogRef CreateTutorialDialog(int mode);
    virtual ZvDialogRef CreateSettingsDialog();
    // The language switcher with its items loaded.
    virtual ZvDialogRef CreateLangListDialog();
    virtual ZvDialogRef CreateOkBox(const Str& title, const Str& text);
    virtual ZvDialogRef CreateYesNoBox(const Str& title, const Str& text,
                                       const RefPtr<DispatchArg1<void, int>>& receiver);
    virtual RefPtr<ZvHtmlDialog> CreateMarkupDialog();
    // A new about dialog, kept in place of the one before until the tear-down.
    virtual ZvDialogRef CreateAboutDialog();
    // The platform's dialog state over this context's dialog face.
    ZvDialogStateRef CreateDialogState() override;
    // The dialog state, typed; null before start-up and after shut-down.
    RefPtr<ZvDialogStateOrila> GetDialogStateOrila();

    // The scene of the panel's scene window; null without one.
    virtual QGraphicsScene* GetScene();

    // --- the platform layer's own ---
    // Not owned; the input method clears it before it goes.
    void SetInputMethod(zorvo::InputMethodFace* inputMethod) { this->inputMethod = inputMethod; }
    zorvo::InputMethodFace* GetInputMethod() const { return inputMethod; }
    // The input method's panel as an item; null without an input method.
    QGraphicsWidget* GetPanel() const;
    const QList<LanguagePair>& Languages() const { return languages; }
    // The languages of the data folder's databases, in the folder's order; unknown names are
    // left out.
    void ScanLanguages();
    bool IsMultitouch() const { return multitouch; }
    // Keeps the host (not owned) and publishes the language of the index to it.
    void AttachHost(MAbstractInputMethodHost* host, int languageIndex);
    MAbstractInputMethodHost* GetHost() const { return host; }
    // The host learns the code of the installed language ("en-US" as en_us). Nothing without a
    // running engine, a host or a language of that index.
    void PublishInputLanguage(int languageIndex) override;

    // This context as the editor bridge and the dialog state see it; each holds the context.
    ZvEditorAppContextRef GetEditorAppContext();
    ZvDialogContextRef GetDialogContext();

    // Where the platform's shared data lies ("/usr/share"); tests move it.
    void SetSystemShareFolder(const QString& folder) { systemShare = folder; }

protected:
    // The screen's resolution, measured on the primary screen; tests set their own.
    virtual ZvScreenMetrics GetScreenMetrics() const;

private:
    // The running engine; null without one.
    ZvFaceRef<IZvEngine> GetRunningEngine();

    zorvo::InputMethodFace* inputMethod = nullptr;
    QList<LanguagePair> languages;
    bool multitouch = false;
    ZvDialogRef aboutDialog;
    MAbstractInputMethodHost* host = nullptr;
    QString systemShare;
};

using ZvAppContextOrilaRef = RefPtr<ZvAppContextOrila>;

// The engine's resource text of the id; empty without a context or a running engine.
QString LoadResourceString(const RefPtr<ZvAppContext>& context, int resourceId);
