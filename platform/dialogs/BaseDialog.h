#pragma once

#include <QString>

#include "platform/sdk/Namespace.h"
#include "platform/sdk/touch/MButton.h"
#include "platform/sdk/touch/MDialog.h"
#include "ui/runtime/RefCounted.h"

class MButtonModel;
class QGraphicsLayout;
class ZvAppContext;
class ZvDialogStateBase;

// The keyboard's page in the platform settings application.
constexpr const char* kSettingsPageName = "Zorvo";

// Starts the platform settings application on the page, detached and without a shell; whether it
// started is not looked at.
void StartSettingsApplication(const QString& page);

// Gives a toolkit dialog its application context and the engine's resource texts.
class ZvAppObjectOrila {
public:
    explicit ZvAppObjectOrila(const RefPtr<ZvAppContext>& context);
    ~ZvAppObjectOrila();
    ZvAppObjectOrila(const ZvAppObjectOrila&) = delete;
    ZvAppObjectOrila& operator=(const ZvAppObjectOrila&) = delete;

    RefPtr<ZvAppContext> GetAppContext() const;
    // The engine's text of the id; empty without a context or a running engine.
    QString LoadResourceString(int id) const;

private:
    RefPtr<ZvAppContext> appContext;
};

// The base of the keyboard's own toolkit dialogs: modal, with a close button, counted in the
// keyboard's screen region while visible, and with optional buttons whose effects are fixed:
// the settings dialog, the tutorial from its first page (both on a later pass of the event
// loop) and the platform's user guide.
class BaseDialogOrila : public MDialog, public ZvAppObjectOrila {
    Q_OBJECT

public:
    // The engine's resource texts of the three text buttons.
    static constexpr int kSettingsButtonText = 58;
    static constexpr int kTutorialButtonText = 64;
    static constexpr int kUserGuideButtonText = 52;

    explicit BaseDialogOrila(const RefPtr<ZvAppContext>& context);
    BaseDialogOrila(const RefPtr<ZvAppContext>& context, const QString& title,
                    M::StandardButtons buttons);
    ~BaseDialogOrila() override;

    void SetContentLayout(QGraphicsLayout* layout);

    // Each adds its button once; the model of the button either way.
    MButtonModel* AddOkButton();
    MButtonModel* AddCancelButton();
    MButtonModel* AddSettingsButton();
    MButtonModel* AddTutorialButton();
    MButtonModel* AddUserGuideButton();

    // Null until added.
    MButtonModel* OkButton() const { return okButton; }
    MButtonModel* CancelButton() const { return cancelButton; }
    MButtonModel* SettingsButton() const { return settingsButton; }
    MButtonModel* TutorialButton() const { return tutorialButton; }
    MButtonModel* UserGuideButton() const { return userGuideButton; }

    virtual void OnAccepted() {}
    virtual void OnRejected() {}

    void ShowSettings();
    void ShowTutorial();
    // One call on the session bus, not waited for; without a bus or a service nothing happens.
    void OpenUserGuide();

    // The typed dialog state of the context; null without one.
    static ZvDialogStateBase* DialogStateOf(ZvAppContext* context);

public slots:
    // OK runs OnAccepted and Cancel OnRejected (and stops); then the clicked button, if it is
    // one of this dialog's text buttons, has its effect.
    void HandleResult(int result);

private:
    void Setup();
    MButtonModel* AddTextButton(MButtonModel*& member, int textId);

    MButtonModel* okButton = nullptr;
    MButtonModel* cancelButton = nullptr;
    MButtonModel* settingsButton = nullptr;
    MButtonModel* tutorialButton = nullptr;
    MButtonModel* userGuideButton = nullptr;
};
