/*
 * Turns mouse positions into values and values into a painted handle. Both directions rest on
 * grooveRect: valueAt maps a point to a value, and paint maps the value back to a point. Mouse
 * events go through setValue, which clamps, repaints and emits only on a real change. The layout
 * reserves lines for the labels even when they are hidden, so only the title alters the height.
 */
#include "platform/sdk/touch/MSlider.h"

#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kGrooveHeight = 8;
constexpr qreal kHandleRadius = 14;
constexpr qreal kSidePadding = 16;
const QColor kGrooveColor(0x55, 0x55, 0x55);
const QColor kFillColor(0x1e, 0x90, 0xff);
const QColor kHandleColor(0xee, 0xee, 0xee);
const QColor kTextColor(0xf0, 0xf0, 0xf0);

}  // namespace

MSlider::MSlider(QGraphicsItem* parent, const QString& title)
    : MWidgetController(parent), title_(title) {
    setAcceptedMouseButtons(Qt::LeftButton);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

MSlider::~MSlider() = default;

void MSlider::setRange(int minimum, int maximum) {
    minimum_ = minimum;
    // std::clamp needs a lower bound that is not above the upper one, so the maximum is raised
    // before the value is clamped.
    maximum_ = std::max(minimum, maximum);
    value_ = std::clamp(value_, minimum_, maximum_);
    update();
}

void MSlider::setValue(int value) {
    const int clamped = std::clamp(value, minimum_, maximum_);
    if (clamped == value_) {
        return;
    }
    value_ = clamped;
    update();
    emit valueChanged(value_);
}

void MSlider::setTitle(const QString& title) {
    title_ = title;
    // The title adds a line to the size hint, so the layout must ask again; the label setters only
    // need a repaint.
    updateGeometry();
    Changed();
}

void MSlider::setHandleLabel(const QString& text) {
    handleLabel_ = text;
    Changed();
}

void MSlider::setHandleLabelVisible(bool visible) {
    handleLabelVisible_ = visible;
    Changed();
}

void MSlider::setMinLabel(const QString& text) {
    minLabel_ = text;
    Changed();
}

void MSlider::setMaxLabel(const QString& text) {
    maxLabel_ = text;
    Changed();
}

void MSlider::setMinLabelVisible(bool visible) {
    minLabelVisible_ = visible;
    Changed();
}

void MSlider::setMaxLabelVisible(bool visible) {
    maxLabelVisible_ = visible;
    Changed();
}

void MSlider::Changed() {
    update();
}

// One line in the widget's current font. grooveRect, sizeHint and paint all use it, which keeps
// their vertical positions in agreement.
qreal MSlider::LineHeight() const {
    return QFontMetricsF(font()).height();
}

QRectF MSlider::grooveRect() const {
    const qreal line = LineHeight();
    // The title line, the handle label's line, then the groove centred on the handle.
    const qreal top = (title_.isEmpty() ? 0 : line) + line + kHandleRadius;
    // Inset by the handle's radius as well, so that the handle stays whole at both ends. At a
    // width of 300 the groove runs from 30 to 270.
    const qreal left = kSidePadding + kHandleRadius;
    // A widget too narrow for the insets gets a groove of width zero, not a negative one.
    const qreal right = std::max(left, size().width() - kSidePadding - kHandleRadius);
    return QRectF(left, top - kGrooveHeight / 2, right - left, kGrooveHeight);
}

int MSlider::valueAt(qreal x) const {
    const QRectF groove = grooveRect();
    // Without a groove width there is no ratio to compute, and an empty range has just one value.
    if (groove.width() <= 0 || maximum_ == minimum_) {
        return minimum_;
    }
    // Points past the ends count as the ends, so a drag may leave the groove. With a groove from
    // 30 to 270 and a range of 0 to 100, x = 90 gives 0.25 and the value 25.
    const qreal ratio = std::clamp((x - groove.left()) / groove.width(), 0.0, 1.0);
    return minimum_ + int(std::lround(ratio * (maximum_ - minimum_)));
}

QSizeF MSlider::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const {
    if (which == Qt::MinimumSize || which == Qt::PreferredSize) {
        const qreal line = LineHeight();
        // Title line if there is one, handle label line, handle, then the line of the end labels:
        // with lines of 20 that is 68, or 88 with a title.
        const qreal height = (title_.isEmpty() ? 0 : line) + line + 2 * kHandleRadius + line;
        return {which == Qt::MinimumSize ? 4 * kHandleRadius : 300, height};
    }
    return MWidgetController::sizeHint(which, constraint);
}

void MSlider::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/,
                    QWidget* /*widget*/) {
    const QRectF groove = grooveRect();
    const qreal line = LineHeight();
    // The reverse of valueAt; an empty range puts the handle at the left end instead of dividing
    // by zero.
    const qreal span = maximum_ == minimum_ ? 0 : qreal(value_ - minimum_) / (maximum_ - minimum_);
    const QPointF handle(groove.left() + span * groove.width(), groove.center().y());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(kGrooveColor);
    painter->drawRoundedRect(groove, kGrooveHeight / 2, kGrooveHeight / 2);
    painter->setBrush(kFillColor);
    painter->drawRoundedRect(QRectF(groove.topLeft(), QPointF(handle.x(), groove.bottom())),
                             kGrooveHeight / 2, kGrooveHeight / 2);
    painter->setBrush(kHandleColor);
    painter->drawEllipse(handle, kHandleRadius, kHandleRadius);
    // The shapes were drawn without a pen, but text needs one.
    painter->setPen(kTextColor);
    painter->setFont(font());
    if (!title_.isEmpty()) {
        painter->drawText(QRectF(kSidePadding, 0, size().width() - 2 * kSidePadding, line),
                          Qt::AlignLeft | Qt::AlignVCenter, title_);
    }
    if (handleLabelVisible_) {
        const qreal top = groove.center().y() - kHandleRadius - line;
        // A box 200 wide around the handle's centre keeps the label centred over it.
        painter->drawText(QRectF(handle.x() - 100, top, 200, line), Qt::AlignCenter, handleLabel_);
    }
    const qreal labelTop = groove.center().y() + kHandleRadius;
    if (minLabelVisible_) {
        // The minimum label gets half the groove's width and the maximum label starts at the
        // groove's middle, so their boxes do not overlap.
        painter->drawText(QRectF(kSidePadding, labelTop, groove.width() / 2, line),
                          Qt::AlignLeft | Qt::AlignVCenter, minLabel_);
    }
    if (maxLabelVisible_) {
        painter->drawText(
            QRectF(groove.center().x(), labelTop, size().width() - kSidePadding - groove.center().x(),
                   line),
            Qt::AlignRight | Qt::AlignVCenter, maxLabel_);
    }
    painter->restore();
}

void MSlider::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    // Emitted before the value moves, so listeners hear of the press ahead of its valueChanged.
    emit sliderPressed();
    setValue(valueAt(event->pos().x()));
    // An accepted press makes this item the mouse grabber, which brings it the moves and the
    // release that follow.
    event->accept();
}

void MSlider::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    setValue(valueAt(event->pos().x()));
}

void MSlider::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    // The last position is applied first, so a slot of sliderReleased reads the final value.
    setValue(valueAt(event->pos().x()));
    emit sliderReleased();
}
