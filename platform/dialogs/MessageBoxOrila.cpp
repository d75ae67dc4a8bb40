#include "platform/dialogs/MessageBoxOrila.h"

#include "platform/dialogs/BaseDialog.h"
#include "platform/sdk/touch/MLabel.h"
#include "ui/context/AppContext.h"
#include "ui/util/Strings.h"

ZvMessageBoxOrila::ZvMessageBoxOrila(const RefPtr<ZvAppContext>& context, int kind,
                                     const Str& title, const Str& text,
                                     const RefPtr<DispatchArg1<void, int>>& receiver)
    : ZvMessageBox(context, kind, title, text, receiver) {}

ZvMessageBoxOrila::~ZvMessageBoxOrila() {
    appContext.Release();
}

void ZvMessageBoxOrila::ShowYesNo(const Str& title, const Str& text) {
    ShowMessageBox(title, text, M::YesButton | M::NoButton);
}

void ZvMessageBoxOrila::ShowOk(const Str& title, const Str& text) {
    ShowMessageBox(title, text, M::OkButton);
}

void ZvMessageBoxOrila::ShowMessageBox(const Str& title, const Str& text,
                                       M::StandardButtons buttons) {
    const QString boxTitle = zorvo::FromStr(title);
    const QString boxText = zorvo::FromStr(text);
    appContext = GetAppContext();
    // A box shown before is forgotten, not closed: its signals are no longer heard.
    box = new BaseDialogOrila(appContext, boxTitle, buttons);
    boxObject = box;
    answered = false;
    box->setCloseButtonVisible(false);
    auto* label = new MLabel(boxText);
    label->setObjectName(QStringLiteral("systemDialogLabel"));
    label->setStyleName(QStringLiteral("CommonBodyTextInverted"));
    label->setWordWrap(true);
    box->setCentralWidget(label);
    connect(box, &QObject::destroyed, this, &ZvMessageBoxOrila::OnMsgBoxDestroyed);
    connect(box, &MDialog::finished, this, &ZvMessageBoxOrila::OnMsgBoxResult);
    connect(box, &MSceneWindow::appeared, this, &ZvMessageBoxOrila::OnMsgBoxAppeared);
    box->appear(MSceneWindow::DestroyWhenDone);
}

void ZvMessageBoxOrila::Close() {
    // A box that has answered is on its way out; a second finish would answer again.
    if (box && !answered) {
        box->done(M::CancelButton);
    }
}

bool ZvMessageBoxOrila::IsVisible() const {
    return box != nullptr;
}

int ZvMessageBoxOrila::AnswerOf(int result) {
    switch (result) {
        case M::OkButton:
        case M::YesButton:
            return kAnswerYes;
        case M::CancelButton:
        case M::NoButton:
            return kAnswerNo;
        default:
            return kAnswerOther;
    }
}

void ZvMessageBoxOrila::OnMsgBoxResult(int result) {
    if (sender() != boxObject || answered) {
        return;
    }
    answered = true;
    // The receiver may ask for another dialog, which lets the state drop this one.
    const RefPtr<ZvDialog> self(this);
    ReportResult(AnswerOf(result));
}

void ZvMessageBoxOrila::OnMsgBoxAppeared() {
    if (sender() == boxObject) {
        NotifyShown();
    }
}

void ZvMessageBoxOrila::OnMsgBoxDestroyed() {
    if (sender() != boxObject) {
        return;
    }
    box = nullptr;
    boxObject = nullptr;
    // The last reference may go with this call; nothing of this object is touched after it.
    NotifyClosed();
}
