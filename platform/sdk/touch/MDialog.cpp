/*
 * Builds a dialog from a title row, a central widget and a button row, and turns each way of
 * answering it into a result. A button's model reaches OnButtonClicked, which records it and calls
 * done; done stores the result, emits the signals and makes the dialog disappear. On appearing,
 * the dialog is fitted to the scene unless placed_ says it was moved. The modal panel is a child
 * of the dialog, so UpdateModalPanel has to follow changes of geometry, scene and modality.
 */
#include "platform/sdk/touch/MDialog.h"

#include <QCloseEvent>
#include <QGraphicsLinearLayout>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QMetaObject>
#include <QPainter>
#include <QtDebug>

#include "platform/sdk/touch/MButton.h"
#include "platform/sdk/touch/MComponentData.h"
#include "platform/sdk/touch/MLabel.h"
#include "platform/sdk/touch/MStyleDefaults.h"
#include "platform/sdk/touch/MWindow.h"

namespace {

// Lies behind a modal dialog over the whole scene and takes the taps that miss the dialog.
class ModalPanel : public QGraphicsRectItem {
public:
    explicit ModalPanel(QGraphicsItem* parent) : QGraphicsRectItem(parent) {
        // A child is normally drawn over its parent; this flag puts the panel behind the dialog
        // while it still belongs to it.
        setFlag(ItemStacksBehindParent);
        setPen(Qt::NoPen);
        setBrush(DefaultStyle().dialog.modalPanel);
        setAcceptedMouseButtons(Qt::AllButtons);
    }

protected:
    // Accepting keeps the press from going on to the items beneath the panel.
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override { event->accept(); }
};

class MDialogView : public MWidgetView {
public:
    void drawBackground(QPainter* painter, const QStyleOptionGraphicsItem*) const override {
        const MDialogStyleDefaults& style = DefaultStyle().dialog;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(style.frame);
        painter->setBrush(style.background);
        // Half a unit inwards on each side, so that a frame line one unit wide lies wholly inside
        // the rect.
        painter->drawRoundedRect(controller()->rect().adjusted(0.5, 0.5, -0.5, -0.5),
                                 style.cornerRadius, style.cornerRadius);
        painter->restore();
    }
};

// In the order a dialog shows them.
constexpr M::StandardButton kStandardButtons[] = {M::OkButton, M::YesButton, M::NoButton,
                                                  M::CancelButton, M::DoneButton};

}  // namespace

MDialog::MDialog() {
    Build(QString());
}

MDialog::MDialog(const QString& title, M::StandardButtons buttons) {
    Build(title);
    // The table sets the order, not the flags: Cancel and Ok together show Ok first.
    for (const M::StandardButton button : kStandardButtons) {
        if (buttons & button) {
            addButton(button);
        }
    }
}

MDialog::~MDialog() = default;

void MDialog::Build(const QString& title) {
    setManagedManually(true);
    setAcceptedMouseButtons(Qt::AllButtons);
    setView(new MDialogView);
    modalPanel_ = new ModalPanel(this);
    modalPanel_->setVisible(false);

    const MDialogStyleDefaults& style = DefaultStyle().dialog;
    layout_ = new QGraphicsLinearLayout(Qt::Vertical);
    layout_->setContentsMargins(style.paddings.left(), style.paddings.top(), style.paddings.right(),
                                style.paddings.bottom());
    layout_->setSpacing(style.spacing);

    auto* titleRow = new QGraphicsLinearLayout(Qt::Horizontal);
    title_ = new MLabel(title);
    title_->setObjectName("MDialogTitle");
    title_->setStyleName("CommonTitleInverted");
    closeButton_ = new MButton(QStringLiteral("\u00d7"));
    closeButton_->setObjectName("MDialogCloseButton");
    connect(closeButton_, &MButton::clicked, this, [this] {
        clicked_ = nullptr;
        done(0);
    });
    titleRow->addItem(title_);
    // The title takes the spare width, which pushes the close button to the row's end.
    titleRow->setStretchFactor(title_, 1);
    titleRow->addItem(closeButton_);
    layout_->addItem(titleRow);

    // An empty placeholder, so that index 1 of the layout holds a central widget from the start
    // and setCentralWidget has one to replace.
    central_ = new QGraphicsWidget;
    layout_->addItem(central_);
    layout_->setStretchFactor(central_, 1);

    buttonRow_ = new QGraphicsLinearLayout(Qt::Horizontal);
    layout_->addItem(buttonRow_);
    setLayout(layout_);
}

QString MDialog::title() const {
    return title_->text();
}

void MDialog::setTitle(const QString& title) {
    title_->setText(title);
}

void MDialog::setCentralWidget(QGraphicsWidget* widget) {
    // Null is ignored, so central_ is not emptied; the same widget is ignored because it would be
    // deleted below.
    if (!widget || widget == central_) {
        return;
    }
    QGraphicsWidget* old = central_;
    central_ = widget;
    layout_->removeItem(old);
    // Index 1 lies between the title row at 0 and the button row, which moved up to 1 when the old
    // widget was removed and now returns to 2.
    layout_->insertItem(1, widget);
    layout_->setStretchFactor(widget, 1);
    delete old;
}

MButtonModel* MDialog::AddButtonModel(const QString& text, M::StandardButton standard,
                                      M::ButtonRole role) {
    // The dialog is the model's parent, so the model lives no longer than the dialog.
    auto* model = new MButtonModel(this);
    model->setText(text);
    model->setStandardButton(standard);
    model->setRole(role);
    auto* button = new MButton(model);
    button->setObjectName(standard != M::NoStandardButton ? QStringLiteral("MDialogStandardButton")
                                                          : QStringLiteral("MDialogButton"));
    buttonRow_->addItem(button);
    // Kept as a QPointer: a model deleted elsewhere reads null, and button and buttons skip it.
    models_.append(model);
    // The finish only starts the disappearing; the dialog is deleted on a later turn, never
    // inside its button's event handler.
    connect(model, &MButtonModel::clicked, this, [this, model] { OnButtonClicked(model); });
    return model;
}

MButtonModel* MDialog::addButton(M::StandardButton standard) {
    if (MButtonModel* existing = button(standard)) {
        return existing;
    }
    // The role is not looked at for a standard button, as OnButtonClicked uses its value instead.
    return AddButtonModel(standardButtonText(standard), standard, M::InvalidRole);
}

MButtonModel* MDialog::addButton(const QString& text, M::ButtonRole role) {
    return AddButtonModel(text, M::NoStandardButton, role);
}

MButtonModel* MDialog::button(M::StandardButton standard) const {
    // Buttons with a text of their own carry this value, so a search for it would return the first
    // of them.
    if (standard == M::NoStandardButton) {
        return nullptr;
    }
    for (const auto& model : models_) {
        if (model && model->standardButton() == standard) {
            return model;
        }
    }
    return nullptr;
}

QList<MButtonModel*> MDialog::buttons() const {
    QList<MButtonModel*> all;
    for (const auto& model : models_) {
        if (model) {
            all.append(model);
        }
    }
    return all;
}

void MDialog::OnButtonClicked(MButtonModel* model) {
    // Set before done, so that slots of finished can already read clickedButton.
    clicked_ = model;
    if (model->standardButton() != M::NoStandardButton) {
        done(model->standardButton());
    } else {
        // Without a standard value only the role counts: AcceptRole gives 1, which done treats as
        // accepted, and other roles give 0.
        done(model->role() == M::AcceptRole ? 1 : 0);
    }
}

bool MDialog::isCloseButtonVisible() const {
    // Asks relative to the dialog, so the answer holds even while the dialog itself is hidden.
    return closeButton_->isVisibleTo(this);
}

void MDialog::setCloseButtonVisible(bool visible) {
    closeButton_->setVisible(visible);
}

void MDialog::setModal(bool modal) {
    modal_ = modal;
    UpdateModalPanel();
}

QString MDialog::standardButtonText(M::StandardButton button) {
    switch (button) {
        case M::OkButton:
            return QStringLiteral("OK");
        case M::CancelButton:
            return QStringLiteral("Cancel");
        case M::YesButton:
            return QStringLiteral("Yes");
        case M::NoButton:
            return QStringLiteral("No");
        case M::DoneButton:
            return QStringLiteral("Done");
        case M::NoStandardButton:
            break;
    }
    return QString();
}

void MDialog::appear(DeletionPolicy policy) {
    MWindow* window = MComponentData::activeWindow();
    if (!window) {
        qWarning("MDialog: no window to appear in; the dialog finishes with 0");
        // Queued, so that appear returns before finished is emitted and the caller can still
        // connect to it; with this as the context, the call is dropped if the dialog is destroyed
        // first.
        QMetaObject::invokeMethod(
            this,
            [this, policy] {
                done(0);
                // It never appeared, so nothing else would ever delete it.
                if (policy == DestroyWhenDone) {
                    deleteLater();
                }
            },
            Qt::QueuedConnection);
        return;
    }
    appear(window, policy);
    // Runs after the dialog has been handed to the window, because FitToScene does nothing without
    // a scene.
    FitToScene();
    UpdateModalPanel();
}

void MDialog::setGeometry(const QRectF& rect) {
    // The layout resizes the dialog where it stands; only a move places it.
    if (!fitting_ && rect.topLeft() != pos()) {
        // For a dialog at (100, 50), a new size at the same corner leaves the flag alone, while a
        // corner at (120, 50) sets it and FitToScene no longer moves the dialog.
        placed_ = true;
    }
    MSceneWindow::setGeometry(rect);
    // The panel's rect is in the dialog's coordinates, so after a move it must be mapped again to
    // keep covering the scene.
    UpdateModalPanel();
}

void MDialog::FitToScene() {
    if (placed_ || !scene()) {
        return;
    }
    const QRectF area = scene()->sceneRect();
    const QSizeF preferred = effectiveSizeHint(Qt::PreferredSize);
    // A preferred width of 1000 in a scene 864 wide becomes 864.
    const qreal width = qMin(preferred.width(), area.width());
    // A narrower dialog may wrap its texts onto more lines.
    const qreal height =
        qMin(effectiveSizeHint(Qt::PreferredSize, QSizeF(width, -1)).height(), area.height());
    // In a scene of 864 by 480 at the origin, a dialog of 500 by 300 lands at (182, 90).
    const QRectF rect(area.left() + (area.width() - width) / 2,
                      area.top() + (area.height() - height) / 2, width, height);
    // Marks the move as the dialog's own; otherwise setGeometry would count it as placed and the
    // next appear would not centre it again.
    fitting_ = true;
    setGeometry(rect);
    fitting_ = false;
}

void MDialog::UpdateModalPanel() {
    // Null until Build has made the panel; a geometry or scene change before that has nothing to
    // update.
    if (!modalPanel_) {
        return;
    }
    const bool shown = modal_ && scene();
    if (shown) {
        // For an unrotated dialog at (182, 90) in a scene that starts at the origin, the panel
        // starts at (-182, -90).
        modalPanel_->setRect(mapRectFromScene(scene()->sceneRect()));
    }
    modalPanel_->setVisible(shown);
}

void MDialog::done(int result) {
    // Stored before the signals, so that their slots read the new result.
    result_ = result;
    emit finished(result);
    if (result == M::OkButton || result == M::YesButton || result == M::DoneButton || result == 1) {
        emit accepted();
    } else {
        emit rejected();
    }
    // Comes last, so the slots of finished, accepted and rejected run before the disappearing
    // starts.
    disappear();
}

void MDialog::closeEvent(QCloseEvent* event) {
    event->accept();
    // Bypasses done: no finished is emitted and result_ keeps its earlier value.
    disappear();
}

QVariant MDialog::itemChange(GraphicsItemChange change, const QVariant& value) {
    // Entering a scene can show the panel and sizes it to that scene; leaving it hides the panel.
    if (change == ItemSceneHasChanged) {
        UpdateModalPanel();
    }
    return MSceneWindow::itemChange(change, value);
}

void MDialog::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    // A tap on the dialog's own empty parts stays with it.
    event->accept();
}
