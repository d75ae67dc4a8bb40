/*
 * Hosts the settings page in a dialog and either keeps or undoes its changes. A snapshot taken at
 * the start is what a cancel goes back to, and each accept saves the page and renews it.
 */
#include "platform/dialogs/SettingsDialog.h"

#include <QGraphicsScene>

#include "platform/im/PlainWindow.h"
#include "ui/context/AppContext.h"
#include "ui/context/HelpUi.h"

SettingsDialogOrila::SettingsDialogOrila(const RefPtr<ZvAppContext>& context)
    : BaseDialogOrila(context), helpUi(context ? context->GetHelpUi() : RefPtr<ZvHelpUi>()) {
    setObjectName(QStringLiteral("ZorvoSettingsDialog"));
    connect(this, &MDialog::finished, this, &SettingsDialogOrila::HandleResult);
    AddUserGuideButton();
    AddOkButton();
    page = new SettingsWidgetOrila(context);
    if (page->Initialize()) {
        setCentralWidget(page);
        pageShown = true;
        snapshot = page->TakeSnapshot();
    }
    // Without the keyboard's window the dialog keeps its own height.
    if (ZorvoPlainWindow* window = ZorvoPlainWindow::Instance()) {
        if (QGraphicsScene* scene = window->scene()) {
            // A scene 1000 wide gives a height of 900.
            setPreferredHeight(float(0.9 * scene->sceneRect().width()));
        }
    }
    const QString title = LoadResourceString(kSettingsButtonText);
    setTitle(title.isEmpty() ? tr("Keyboard settings") : title);
}

SettingsDialogOrila::~SettingsDialogOrila() {
    helpUi.Release();
    // A page that failed to initialize was never handed to the dialog as its central widget, so it
    // is deleted here.
    if (!pageShown) {
        delete page;
    }
}

void SettingsDialogOrila::HandleResult(int result) {
    // Any result other than Cancel saves.
    if (result == M::CancelButton) {
        OnRejected();
    } else {
        OnAccepted();
    }
}

void SettingsDialogOrila::OnAccepted() {
    page->CloseDialogs();
    page->Save();
    // A later cancel then returns to the saved state, not to the one at opening.
    snapshot = page->TakeSnapshot();
}

void SettingsDialogOrila::OnRejected() {
    page->CloseDialogs();
    page->RestoreSnapshot(snapshot);
    page->Reload();
}
