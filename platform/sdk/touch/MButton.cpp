#include "platform/sdk/touch/MButton.h"

#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include "platform/sdk/touch/MStyleDefaults.h"

void MButtonModel::setText(const QString& text) {
    if (text != text_) {
        text_ = text;
        emit textChanged();
    }
}

void MButtonModel::setDown(bool down) {
    if (down != down_) {
        down_ = down;
        emit downChanged();
    }
}

MButton::MButton(QGraphicsItem* parent) : MButton(static_cast<MButtonModel*>(nullptr), parent) {}

MButton::MButton(MButtonModel* model, QGraphicsItem* parent) : MWidgetController(parent) {
    setAcceptedMouseButtons(Qt::LeftButton);
    setView(new MButtonView);
    Attach(model ? model : new MButtonModel(this));
}

MButton::MButton(const QString& text, QGraphicsItem* parent) : MButton(parent) {
    setText(text);
}

MButton::~MButton() = default;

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

void MButton::click() {
    emit clicked();
    // The model's owner (a dialog) may delete this button in its reaction.
    if (model_) {
        model_->click();
    }
}

QSizeF MButton::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const {
    if (which != Qt::PreferredSize && which != Qt::MinimumSize) {
        return MWidgetController::sizeHint(which, constraint);
    }
    const MButtonStyleDefaults& style = DefaultStyle().button;
    const QFontMetricsF metrics(font());
    const QSizeF text(metrics.horizontalAdvance(this->text()), metrics.height());
    const qreal width = text.width() + style.paddings.left() + style.paddings.right() +
                        style.margins.left() + style.margins.right();
    const qreal height = text.height() + style.paddings.top() + style.paddings.bottom() +
                         style.margins.top() + style.margins.bottom();
    return {qMax(width, style.minimumWidth), qMax(height, style.minimumHeight)};
}

void MButton::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    if (model_) {
        model_->setDown(true);
    }
    event->accept();
}

void MButton::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    if (model_) {
        model_->setDown(rect().contains(event->pos()));
    }
}

void MButton::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    const bool inside = rect().contains(event->pos());
    if (model_) {
        model_->setDown(false);
    }
    if (inside) {
        click();
    }
}

void MButtonView::drawBackground(QPainter* painter, const QStyleOptionGraphicsItem*) const {
    auto* button = static_cast<MButton*>(controller());
    const MButtonStyleDefaults& style = DefaultStyle().button;
    const bool down = button->model() && button->model()->isDown();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(down ? style.pressedBackground : style.background);
    painter->drawRoundedRect(button->rect().marginsRemoved(style.margins), style.cornerRadius,
                             style.cornerRadius);
    painter->restore();
}

void MButtonView::drawContents(QPainter* painter, const QStyleOptionGraphicsItem*) const {
    auto* button = static_cast<MButton*>(controller());
    const MButtonStyleDefaults& style = DefaultStyle().button;
    painter->save();
    painter->setFont(button->font());
    painter->setPen(style.text);
    painter->drawText(button->rect().marginsRemoved(style.margins).marginsRemoved(style.paddings),
                      Qt::AlignCenter, button->text());
    painter->restore();
}
