#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "platform/sdk/Namespace.h"
#include "platform/sdk/touch/MSceneWindow.h"

class MButton;
class MButtonModel;
class MLabel;
class QGraphicsLinearLayout;
class QGraphicsRectItem;

// A dialog: a title bar with a close button, a central widget and a row of buttons, appearing in
// the current window and hidden until then. It sizes itself to its preferred size clamped to the
// visible scene and is centred there, unless somebody moved it first. A modal dialog
// lies on a panel over the whole scene that takes every tap outside it.
//
// A press on a standard button finishes the dialog with the button's value, on an accepting
// button with 1, on another own button with 0, on the close button with 0 (no clicked button).
// done emits finished, then accepted for Ok, Yes, Done and 1, else rejected, and disappears;
// close disappears without a result.
class MDialog : public MSceneWindow {
    Q_OBJECT
public:
    MDialog();
    MDialog(const QString& title, M::StandardButtons buttons);
    ~MDialog() override;

    QString title() const;
    void setTitle(const QString& title);

    // The dialog's own; setting another deletes the one before.
    QGraphicsWidget* centralWidget() const { return central_; }
    void setCentralWidget(QGraphicsWidget* widget);

    // The model of the new button, the dialog's; a standard button that is there already is
    // answered, not added again.
    MButtonModel* addButton(M::StandardButton button);
    MButtonModel* addButton(const QString& text, M::ButtonRole role);
    MButtonModel* button(M::StandardButton button) const;
    QList<MButtonModel*> buttons() const;
    // The button that finished the dialog last; null after the close button or done alone.
    MButtonModel* clickedButton() const { return clicked_; }

    bool isCloseButtonVisible() const;
    void setCloseButtonVisible(bool visible);
    bool isModal() const { return modal_; }
    void setModal(bool modal);
    int result() const { return result_; }

    using MSceneWindow::appear;
    // In the current window; without one a warning and done(0) on the next turn, so that a
    // question never waits for ever.
    void appear(DeletionPolicy policy = KeepWhenDone);

    // The standard button's text: "OK", "Cancel", "Yes", "No", "Done".
    static QString standardButtonText(M::StandardButton button);

    void setGeometry(const QRectF& rect) override;

public slots:
    void done(int result);
    void accept() { done(1); }
    void reject() { done(0); }

signals:
    void finished(int result);
    void accepted();
    void rejected();

protected:
    void closeEvent(QCloseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void Build(const QString& title);
    MButtonModel* AddButtonModel(const QString& text, M::StandardButton standard,
                                 M::ButtonRole role);
    void OnButtonClicked(MButtonModel* model);
    // The preferred size clamped to the scene, centred; nothing once the geometry was set.
    void FitToScene();
    void UpdateModalPanel();

    MLabel* title_ = nullptr;
    MButton* closeButton_ = nullptr;
    QGraphicsWidget* central_ = nullptr;
    QGraphicsLinearLayout* layout_ = nullptr;
    QGraphicsLinearLayout* buttonRow_ = nullptr;
    QGraphicsRectItem* modalPanel_ = nullptr;
    QList<QPointer<MButtonModel>> models_;
    QPointer<MButtonModel> clicked_;
    bool modal_ = false;
    bool placed_ = false;
    bool fitting_ = false;
    int result_ = 0;
};
