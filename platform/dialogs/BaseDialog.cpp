/*
 * Gives the dialogs their common frame: access to the application context, buttons that are
 * created on request, and one handler for the result. Both constructors go through Setup, which
 * connects that handler before a derived constructor can connect its own. The Add methods store
 * each button in a field, and HandleResult later compares the clicked button with those fields to
 * choose between tutorial, settings and user guide.
 */
#include "platform/dialogs/BaseDialog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QGraphicsLayout>
#include <QProcess>
#include <QStringList>
#include <QVariant>

#include "platform/dialogs/DialogState.h"
#include "platform/plugin/AppContextOrila.h"
#include "platform/sdk/touch/MButton.h"
#include "platform/windows/RegionTracker.h"
#include "ui/context/AppContext.h"

namespace {

constexpr const char* kLauncher = "orila-qml-launcher";
constexpr const char* kUserGuideService = "com.varko.userguide";
constexpr const char* kUserGuidePath = "/";
constexpr const char* kUserGuideInterface = "com.varko.UserGuideIf";
constexpr const char* kUserGuideMethod = "pageByPath";
constexpr const char* kUserGuidePage = "IDUG_ORILA_INPUT_ZORVO.html";

}  // namespace

void StartSettingsApplication(const QString& page) {
    // The arguments go to the process as a list, with no shell between, so a page name with spaces
    // stays one argument. The detached process can outlive this one.
    const QStringList arguments = {QStringLiteral("--app"),  QStringLiteral("orila-ux-settings"),
                                   QStringLiteral("--fullscreen"), QStringLiteral("--cmd"),
                                   QStringLiteral("showPage"), QStringLiteral("--cdata"), page};
    QProcess::startDetached(QString::fromLatin1(kLauncher), arguments);
}

ZvAppObjectOrila::ZvAppObjectOrila(const RefPtr<ZvAppContext>& context) : appContext(context) {}

ZvAppObjectOrila::~ZvAppObjectOrila() {
    appContext.Release();
}

RefPtr<ZvAppContext> ZvAppObjectOrila::GetAppContext() const {
    return appContext;
}

QString ZvAppObjectOrila::LoadResourceString(int id) const {
    // The leading :: is needed: inside the class the plain name finds this member, which hides the
    // free function.
    return ::LoadResourceString(appContext, id);
}

BaseDialogOrila::BaseDialogOrila(const RefPtr<ZvAppContext>& context) : ZvAppObjectOrila(context) {
    Setup();
}

BaseDialogOrila::BaseDialogOrila(const RefPtr<ZvAppContext>& context, const QString& title,
                                 M::StandardButtons buttons)
    : MDialog(title, buttons), ZvAppObjectOrila(context) {
    Setup();
}

BaseDialogOrila::~BaseDialogOrila() = default;

void BaseDialogOrila::Setup() {
    setCloseButtonVisible(true);
    connect(this, &MDialog::finished, this, &BaseDialogOrila::HandleResult);
    RegionTracker::instance().addRegion(this);
    setModal(true);
}

void BaseDialogOrila::SetContentLayout(QGraphicsLayout* layout) {
    // The widget takes ownership of the layout and deletes one set earlier, so the caller must not
    // delete it.
    centralWidget()->setLayout(layout);
}

MButtonModel* BaseDialogOrila::AddOkButton() {
    if (!okButton) {
        okButton = addButton(M::OkButton);
    }
    return okButton;
}

MButtonModel* BaseDialogOrila::AddCancelButton() {
    if (!cancelButton) {
        cancelButton = addButton(M::CancelButton);
    }
    return cancelButton;
}

// The field is passed by reference so that the new button lands in the caller's own member, where
// HandleResult looks for it. A second call finds the field set and returns the same button,
// without loading the text again.
MButtonModel* BaseDialogOrila::AddTextButton(MButtonModel*& member, int textId) {
    if (!member) {
        member = addButton(LoadResourceString(textId), M::AcceptRole);
    }
    return member;
}

MButtonModel* BaseDialogOrila::AddSettingsButton() {
    return AddTextButton(settingsButton, kSettingsButtonText);
}

MButtonModel* BaseDialogOrila::AddTutorialButton() {
    return AddTextButton(tutorialButton, kTutorialButtonText);
}

MButtonModel* BaseDialogOrila::AddUserGuideButton() {
    return AddTextButton(userGuideButton, kUserGuideButtonText);
}

// Null when there is no context, no state, or a state of another type; the callers then do
// nothing. The result holds no reference of its own, so it is for immediate use while the context
// keeps the state.
ZvDialogStateBase* BaseDialogOrila::DialogStateOf(ZvAppContext* context) {
    const ZvDialogStateRef state = context ? context->GetDialogState() : nullptr;
    return dynamic_cast<ZvDialogStateBase*>(state.Get());
}

void BaseDialogOrila::ShowSettings() {
    if (ZvDialogStateBase* state = DialogStateOf(GetAppContext().Get())) {
        state->ShowSettings(true);
    }
}

void BaseDialogOrila::ShowTutorial() {
    if (ZvDialogStateBase* state = DialogStateOf(GetAppContext().Get())) {
        state->ShowTutorial(2, true);
    }
}

void BaseDialogOrila::OpenUserGuide() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kUserGuideService), QString::fromLatin1(kUserGuidePath),
        QString::fromLatin1(kUserGuideInterface), QString::fromLatin1(kUserGuideMethod));
    // The method gets one argument, the page as a string. As the call is asynchronous, the dialog
    // doesn't wait for the guide to open.
    call.setArguments({QVariant(QString::fromLatin1(kUserGuidePage))});
    // The reply is neither awaited nor read.
    QDBusConnection::sessionBus().asyncCall(call);
}

void BaseDialogOrila::HandleResult(int result) {
    if (result == M::OkButton) {
        OnAccepted();
    } else if (result == M::CancelButton) {
        OnRejected();
        // A cancelled dialog ends here, so no button action can follow a rejection.
        return;
    }
    MButtonModel* clicked = clickedButton();
    // This test has to come before the comparisons: buttons that were never added are null fields,
    // so a null clicked button would equal the missing tutorial button and open the tutorial. An
    // OK button gets past it but matches none of the three.
    if (!clicked) {
        return;
    }
    if (clicked == tutorialButton) {
        ShowTutorial();
    } else if (clicked == settingsButton) {
        ShowSettings();
    } else if (clicked == userGuideButton) {
        OpenUserGuide();
    }
}
