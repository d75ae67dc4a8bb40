#pragma once

#include <QObject>

#include "platform/dialogs/Dialog.h"
#include "platform/sdk/Namespace.h"

class BaseDialogOrila;

// A message box model on the toolkit: each show builds a new modal box with the text (Yes and
// No, or OK), destroyed by the toolkit once it has disappeared. The box's finish is the answer:
// OK or Yes 0, Cancel or No 1, anything else 2, reported once per box. Its appearing and its
// destruction are the model's shown and closed notifications.
class ZvMessageBoxOrila : public QObject, public ZvMessageBox {
    Q_OBJECT

public:
    ZvMessageBoxOrila(const RefPtr<ZvAppContext>& context, int kind, const Str& title,
                      const Str& text, const RefPtr<DispatchArg1<void, int>>& receiver);
    // A box still shown is left to the toolkit.
    ~ZvMessageBoxOrila() override;

    // Finishes a box still unanswered with Cancel.
    void Close() override;
    // While a box exists.
    bool IsVisible() const override;
    void ShowYesNo(const Str& title, const Str& text) override;
    void ShowOk(const Str& title, const Str& text) override;
    virtual void ShowMessageBox(const Str& title, const Str& text, M::StandardButtons buttons);

    // Null before the first show and once the box is destroyed.
    BaseDialogOrila* Box() const { return box; }

    // The answer of a box's finish result.
    static int AnswerOf(int result);

public slots:
    void OnMsgBoxDestroyed();
    void OnMsgBoxResult(int result);
    void OnMsgBoxAppeared();

private:
    BaseDialogOrila* box = nullptr;
    // The box as the sender of its signals: a box being destroyed is no longer a BaseDialogOrila.
    QObject* boxObject = nullptr;
    bool answered = false;
    RefPtr<ZvAppContext> appContext;
};
