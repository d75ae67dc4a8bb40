#pragma once

#include "platform/dialogs/BaseDialog.h"
#include "platform/settings/SettingsWidget.h"

class ZvHelpUi;

// The keyboard's settings page in a dialog of its own: OK saves what the page changed, Cancel
// puts back the settings as they were when the page was built (the registry saves every change
// on its own timer, so a reload alone would keep them) and reloads. UI thread.
class SettingsDialogOrila : public BaseDialogOrila {
    Q_OBJECT
public:
    explicit SettingsDialogOrila(const RefPtr<ZvAppContext>& context);
    ~SettingsDialogOrila() override;

    void OnAccepted() override;
    void OnRejected() override;
    // The dialog's page; shown only when it could be initialised.
    SettingsWidgetOrila* Page() const { return page; }

public slots:
    // Cancel rejects; every other result accepts.
    void HandleResult(int result);

private:
    RefPtr<ZvHelpUi> helpUi;
    SettingsWidgetOrila* page = nullptr;
    bool pageShown = false;
    ZvSettingsSnapshot snapshot;
};
