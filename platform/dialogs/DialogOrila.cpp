/*
 * Carries a dialog model's calls to one toolkit dialog and turns that dialog's Qt signals back
 * into shown and closed notifications. Show places the dialog and passes its ownership to the
 * toolkit; from then on the destroyed signal ends the link. The raw pointer doubles as state: once
 * it is null, showing and closing do nothing.
 */
#include "platform/dialogs/DialogOrila.h"

#include <QWidget>

#include "engine/statemachine/EngineInterface.h"
#include "platform/dialogs/BaseDialog.h"
#include "platform/sdk/touch/MDialog.h"
#include "ui/context/AppContext.h"

ZvDialogOrila::ZvDialogOrila(const RefPtr<ZvAppContext>& context, MDialog* dialog,
                             const QString& url)
    : ZvDialog(context), dialog(dialog), appContext(context), url(url) {
    if (dialog) {
        connect(dialog, &QObject::destroyed, this, &ZvDialogOrila::OnImpDestroyed);
        connect(dialog, &QGraphicsObject::visibleChanged, this,
                &ZvDialogOrila::OnImpVisibilityChanged);
    }
}

ZvDialogOrila::~ZvDialogOrila() {
    if (dialog && !toolkitOwned) {
        // Nothing else would ever delete it. Its destruction is no close to report: a
        // notification now would count a reference to this dying object.
        MDialog* const own = dialog;
        dialog = nullptr;
        disconnect(own, nullptr, this, nullptr);
        delete own;
    } else {
        Close();
    }
    appContext.Release();
}

bool ZvDialogOrila::IsVisible() const {
    return dialog && dialog->isVisible();
}

void ZvDialogOrila::Show() {
    if (!dialog) {
        return;
    }
    // The composing word goes before the dialog covers the keyboard.
    ResetEditorState();
    PlaceDialog();
    toolkitOwned = true;
    dialog->appear(MSceneWindow::DestroyWhenDone);
}

void ZvDialogOrila::Close() {
    if (dialog) {
        dialog->close();
    }
}

void ZvDialogOrila::PlaceDialog() {
    // Set before the early return, so a dialog without a strategy still reports that it was shown.
    showPending = true;
    const ZvLayoutStrategyRef strategy = GetLayoutStrategy();
    if (!strategy) {
        return;
    }
    const QRectF geometry = dialog->geometry();
    // The edges are truncated, not the size: x 10.6 with width 100.5 gives left 10 and right 111,
    // so the strategy sees a width of 101.
    ZVRect rect;
    rect.left = int(geometry.x());
    rect.top = int(geometry.y());
    rect.right = int(geometry.x() + geometry.width());
    rect.bottom = int(geometry.y() + geometry.height());
    const ZVRect placed = strategy->PlaceRect(rect);
    if (placed.right > placed.left && placed.bottom > placed.top) {
        dialog->setGeometry(QRectF(placed.left, placed.top, placed.right - placed.left,
                                   placed.bottom - placed.top));
    }
}

void ZvDialogOrila::OnImpVisibilityChanged() {
    // The signal also comes when the dialog hides; the flag lets at most one shown notification
    // through for each Show.
    if (dialog && dialog->isVisible() && showPending) {
        showPending = false;
        NotifyShown();
    }
}

void ZvDialogOrila::OnImpDestroyed() {
    if (!dialog) {
        return;
    }
    // The signal comes from the QObject destructor, when the MDialog part is already gone, so the
    // pointer is cleared before an observer can call Close or IsVisible.
    dialog = nullptr;
    // The last reference may go with this call; nothing of this object is touched after it.
    NotifyClosed();
}

void ZvDialogOrila::HideHostedView() {
    // The QPointer turns null when the widget is deleted, so a view that is gone is skipped.
    if (hostedView && !hostedView->isHidden()) {
        hostedView->setVisible(false);
    }
}

void ZvDialogOrila::qml_quit() {
    HideHostedView();
}

void ZvDialogOrila::buttonAcceptPressed() {
    HideHostedView();
}

void ZvDialogOrila::buttonHelpPressed() {
    HideHostedView();
}

void ZvDialogOrila::buttonSettingsPressed() {
    HideHostedView();
    StartSettingsApplication(QString::fromLatin1(kSettingsPageName));
}
