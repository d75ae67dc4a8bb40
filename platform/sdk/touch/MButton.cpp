/*
 * Turns mouse input into clicks and paints the result through a replaceable view. Text and the
 * down state live in a model that may be shared, and its change signals trigger the repaint or new
 * measurement, so handlers write to the model and don't repaint themselves. A release inside leads
 * to click(), which reports to the button's listeners first and the model's last. Size hints come
 * from the button style, or from the view itself for a switch.
 */
#include "platform/sdk/touch/MButton.h"

#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include "platform/sdk/touch/MButtonSwitchView.h"
#include "platform/sdk/touch/MStyleDefaults.h"
#include "platform/sdk/touch/MTheme.h"

namespace {

// A button under another kind of view still measures itself by the button style.
const MButtonStyle& ButtonStyleOf(const MWidgetView* view) {
    if (const auto* buttonView = dynamic_cast<const MButtonView*>(view)) {
        return *buttonView->style().operator->();
    }
    // Static, because the function returns a reference that has to outlive the call.
    static const MButtonStyleContainer fallback;
    return *fallback.operator->();
}

QSizeF TextSize(const MButton& button) {
    const QFontMetricsF metrics(button.font());
    return {metrics.horizontalAdvance(button.text()), metrics.height()};
}

}  // namespace

void MButtonModel::setText(const QString& text) {
    if (text != text_) {
        text_ = text;
        emit textChanged();
    }
}

void MButtonModel::setDown(bool down) {
    // Mouse moves call this repeatedly while dragging; the comparison limits the signal, and so
    // the repaint, to the moments the pointer crosses the edge.
    if (down != down_) {
        down_ = down;
        emit downChanged();
    }
}

MButton::MButton(QGraphicsItem* parent) : MButton(static_cast<MButtonModel*>(nullptr), parent) {}

MButton::MButton(MButtonModel* model, QGraphicsItem* parent) : MWidgetController(parent) {
    setAcceptedMouseButtons(Qt::LeftButton);
    setView(new MButtonView);
    // A model made here is a child of the button and dies with it; one passed in is merely
    // watched.
    Attach(model ? model : new MButtonModel(this));
}

MButton::MButton(const QString& text, QGraphicsItem* parent) : MButton(parent) {
    setText(text);
}

MButton::~MButton() = default;

// New text can alter the size hint, so it also invalidates the geometry, while a down change just
// repaints. With this as context, the connections end with the button even if a shared model lives
// longer.
void MButton::Attach(MButtonModel* model) {
    model_ = model;
    connect(model, &MButtonModel::textChanged, this, [this] {
        updateGeometry();
        update();
    });
    connect(model, &MButtonModel::downChanged, this, [this] { update(); });
}

void MButton::setText(const QString& text) {
    if (model_) {
        model_->setText(text);
    }
}

const char* const MButton::switchType = "switch";

void MButton::setViewType(const QString& type) {
    // sizeHint branches on this string, so it has to change together with the view. The geometry
    // is invalidated below because a switch and a push button measure differently.
    viewType_ = type;
    if (type == QLatin1String(switchType)) {
        setView(new MButtonSwitchView);
    } else {
        setView(new MButtonView);
    }
    updateGeometry();
    update();
}

void MButton::setIconID(const QString& iconID) {
    iconID_ = iconID;
    update();
}

// Doesn't emit toggled; that comes from click() alone, so setting the state in code raises no
// signal.
void MButton::setChecked(bool checked) {
    if (checked != checked_) {
        checked_ = checked;
        update();
    }
}

// An unchecked checkable button emits toggled(true), then clicked(), then the model's clicked(). A
// slot of toggled may delete the button, hence the guard before any member is touched again.
void MButton::click() {
    if (checkable_) {
        QPointer<MButton> self(this);
        setChecked(!checked_);
        emit toggled(checked_);
        if (!self) {
            return;
        }
    }
    // A slot of clicked() may delete this button (a dialog closing on it); its model lives on.
    const QPointer<MButtonModel> model = model_;
    emit clicked();
    // Uses the local pointer, as the member is gone if the button was deleted. A model parented to
    // the button has died with it, which leaves this null.
    if (model) {
        model->click();
    }
}

QSizeF MButton::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const {
    if (which != Qt::PreferredSize && which != Qt::MinimumSize) {
        return MWidgetController::sizeHint(which, constraint);
    }
    if (viewType_ == QLatin1String(switchType)) {
        return view()->sizeHint(which, constraint);
    }
    const MButtonStyle& style = ButtonStyleOf(view());
    const QSizeF text = TextSize(*this);
    // Margins count here because the view takes them off again when painting. Text 40 wide with
    // paddings of 10 and margins of 2 per side needs 64; a style minimum of 100 raises that to
    // 100.
    const qreal width = text.width() + style.paddingLeft() + style.paddingRight() +
                        style.marginLeft() + style.marginRight();
    const qreal height = text.height() + style.paddingTop() + style.paddingBottom() +
                         style.marginTop() + style.marginBottom();
    return {qMax(width, qreal(style.minimumSize().width())),
            qMax(height, qreal(style.minimumSize().height()))};
}

void MButton::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    if (model_) {
        model_->setDown(true);
    }
    event->accept();
}

void MButton::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    if (model_) {
        // Dragging off the button releases its look and dragging back presses it again.
        model_->setDown(rect().contains(event->pos()));
    }
}

void MButton::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    const bool inside = rect().contains(event->pos());
    if (model_) {
        model_->setDown(false);
    }
    // Comes last: the model is already up when the slots run, and click() may delete the button,
    // so no member may be used after it.
    if (inside) {
        click();
    }
}

MWidgetStyleContainer* MButtonView::createStyleContainer() const {
    return new MButtonStyleContainer;
}

// Covers text and paddings but not the margins or the style's minimum size, which
// MButton::sizeHint adds itself.
QSizeF MButtonView::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const {
    auto* button = static_cast<MButton*>(controller());
    if (!button || (which != Qt::PreferredSize && which != Qt::MinimumSize)) {
        return MWidgetView::sizeHint(which, constraint);
    }
    const MButtonStyle& own = *style().operator->();
    const QSizeF text = TextSize(*button);
    return {text.width() + own.paddingLeft() + own.paddingRight(),
            text.height() + own.paddingTop() + own.paddingBottom()};
}

void MButtonView::drawBackground(QPainter* painter, const QStyleOptionGraphicsItem*) const {
    auto* button = static_cast<MButton*>(controller());
    const MButtonStyleDefaults& looks = DefaultStyle().button;
    const MButtonStyle& own = *style().operator->();
    const bool down = button->model() && button->model()->isDown();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // The pressed colour and corner radius come from the toolkit defaults, the normal colour and
    // margins from the view's own style.
    painter->setBrush(down ? looks.pressedBackground : own.backgroundColor());
    painter->drawRoundedRect(button->rect().marginsRemoved(own.margins()), looks.cornerRadius,
                             looks.cornerRadius);
    painter->restore();
}

void MButtonView::drawContents(QPainter* painter, const QStyleOptionGraphicsItem*) const {
    auto* button = static_cast<MButton*>(controller());
    const MButtonStyle& own = *style().operator->();
    painter->save();
    painter->setFont(button->font());
    painter->setPen(own.textColor());
    // Margins come off first, then paddings: a 100 by 40 button with margins of 2 and paddings of
    // 10 leaves 76 by 16 for the text.
    painter->drawText(button->rect().marginsRemoved(own.margins()).marginsRemoved(own.paddings()),
                      Qt::AlignCenter, button->text());
    painter->restore();
}
