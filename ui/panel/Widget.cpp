/*
 * Draws a widget's background through a replaceable callback and sizes the widget from its
 * content, margins and limits. paint runs Draw first and the debug frame after it, so the frame
 * lies on top. Margins exist twice: the definition as set, and the pixels that ResolveMargins
 * derives from it for sizeHint and the inner debug frame. A change of margins or limits ends in
 * updateGeometry, so that a layout asks for the hint again.
 */
#include "ui/panel/Widget.h"

#include <QPainter>

#include "ui/util/Painting.h"

namespace {

constexpr int kPercent = 100;
const char* const kDefaultBorderColor = "#808080";
const char* const kDefaultFillColor = "#323232";
constexpr int kDefaultCornerRadius = 10;
constexpr int kDefaultBorderWidth = 2;

bool SameMargins(const ZvMargins& a, const ZvMargins& b) {
    return a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom &&
           a.mode == b.mode;
}

// The product is taken in 64 bits, as it can pass the 32-bit range before the division. 15 percent
// of 250 gives 3750 / 100 = 37.
int32_t PercentOf(int32_t value, int length) {
    return int32_t(int64_t(value) * length / kPercent);
}

}  // namespace

ZvWidget::ZvWidget(QGraphicsItem* parent) : QGraphicsWidget(parent) {}

ZvWidget::~ZvWidget() = default;

bool ZvWidget::event(QEvent* event) {
    return QGraphicsWidget::event(event);
}

void ZvWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/,
                     QWidget* /*widget*/) {
    Draw(painter);
    PaintDebugFrame(painter);
}

void ZvWidget::SetDrawCallback(const RefPtr<DrawCallback>& callback) {
    drawCallback = callback;  // counts the new one before it drops the old one
}

void ZvWidget::Draw(QPainter* painter) {
    if (!drawCallback) {
        return;
    }
    DrawInfo info;
    info.painter = painter;
    info.rect = boundingRect();
    // The callback may replace itself; keep it alive for the call.
    const RefPtr<DrawCallback> callback = drawCallback;
    callback->Invoke(info);
}

void ZvWidget::SetMargins(const ZvMargins& margins) {
    if (SameMargins(margins, definition)) {
        return;
    }
    definition = margins;
    ResolveMargins(QSize(0, 0));
    // Runs with the new definition stored and before the layout is told, so an override can call
    // ResolveMargins with its real size and the next hint uses the result.
    OnMarginsChanged();
    updateGeometry();
}

void ZvWidget::ResolveMargins(const QSize& size) {
    // Starts from the definition each time, so repeated calls do not compound. With 10 percent on
    // every side and a size of 300 x 80, left and right become 30, top and bottom 8.
    ZvMargins pixels = definition;
    if (definition.mode != 0) {
        pixels.left = PercentOf(definition.left, size.width());
        pixels.right = PercentOf(definition.right, size.width());
        pixels.top = PercentOf(definition.top, size.height());
        pixels.bottom = PercentOf(definition.bottom, size.height());
    }
    pixels.mode = 0;
    resolved = pixels;
}

void ZvWidget::SetSizeLimits(const QSizeF& newMinimum, const QSizeF& newMaximum) {
    // The limits are single precision, compared with Qt's float tolerance.
    const float values[] = {float(newMinimum.width()), float(newMinimum.height()),
                            float(newMaximum.width()), float(newMaximum.height())};
    const float stored[] = {float(minimum.width()), float(minimum.height()), float(maximum.width()),
                            float(maximum.height())};
    bool same = true;
    for (int i = 0; i < 4; ++i) {
        // The tolerance is relative, about one part in 100000: with 200 stored, 200.001 counts as
        // the same and 200.01 as a change. Against a stored 0 only 0 itself matches.
        same = same && qFuzzyCompare(values[i], stored[i]);
    }
    if (same) {
        return;
    }
    minimum = QSizeF(values[0], values[1]);
    maximum = QSizeF(values[2], values[3]);
    updateGeometry();
}

QSizeF ZvWidget::ClampToLimits(const QSizeF& size) const {
    const auto clamp = [](qreal value, qreal low, qreal high) {
        if (value < low) {
            return low;
        }
        if (high > 0 && value > high) {
            return high;
        }
        return value;
    };
    return QSizeF(clamp(size.width(), minimum.width(), maximum.width()),
                  clamp(size.height(), minimum.height(), maximum.height()));
}

QSizeF ZvWidget::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const {
    QSizeF content = ContentSize();
    if (content == QSizeF(-1, -1)) {
        content = QGraphicsWidget::sizeHint(which, constraint);
    }
    // Margins are added to measured content and to Qt's hint alike: content of 100 x 40 with 5
    // left and right and 3 top and bottom gives 110 x 46 before the limits.
    const QSizeF withMargins(content.width() + resolved.left + resolved.right,
                             content.height() + resolved.top + resolved.bottom);
    switch (which) {
        case Qt::MinimumSize:
            return QSizeF(1, 1);
        case Qt::PreferredSize:
            return ClampToLimits(withMargins);
        case Qt::MaximumSize:
            return QSizeF(kMaximumHint, kMaximumHint);
        default:
            return withMargins;
    }
}

void ZvWidget::PaintDebugFrame(QPainter* painter) {
    if (!debugFrame) {
        return;
    }
    const QRectF rect = boundingRect();
    DrawOutline(painter, rect, debugOuter);
    const QRectF inner(rect.x() + resolved.left, rect.y() + resolved.top,
                       rect.width() - resolved.left - resolved.right,
                       rect.height() - resolved.top - resolved.bottom);
    DrawOutline(painter, inner, debugInner);
}

void ZvWidget::DrawOutline(QPainter* painter, const QRectF& rect, const QColor& color) {
    // Without antialiasing a 1 pixel pen fills whole pixels: for a rectangle 100 wide at x 0 the
    // right line falls on pixel 99. The painter keeps the hint, brush and pen set here.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(color, 1.0));
    painter->drawRect(QRectF(rect.x(), rect.y(), rect.width() - 1, rect.height() - 1));
}

void ZvWidget::DrawDefaultBackground(DrawInfo& info) {
    DrawRoundedFrame(info.painter, info.rect, QColor(kDefaultBorderColor),
                     QColor(kDefaultFillColor), kDefaultCornerRadius, kDefaultBorderWidth);
}
