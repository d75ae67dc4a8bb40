/*
 * Turns touches into a press animation, a glow bubble and signals, and paints the button's image.
 * sceneEvent offers events to the touch mixin first; the press, move and release handlers then
 * drive the press effect and the glow before they emit their signals. The effect animates the
 * pressLevel property, which rescales the widget through SetPressLevel. The image is fetched
 * lazily in paint and dropped when its name or the widget's size changes.
 */
#include "ui/panel/ButtWidget.h"

#include <QEasingCurve>
#include <QGraphicsSceneResizeEvent>
#include <QPainter>

#include "ui/config/Config.h"
#include "ui/graphics/DrawContext.h"

ZvButtWidget::ZvButtWidget(const ZvPanelContextRef& context, const QString& imageName,
                           QGraphicsItem* parent)
    : ZvWidget(parent), context(context), imageName(imageName) {
    SetTouchMode(context ? context->UseTouchEvents() : false);
    pressEffect = new ZvToggleEffect(this, "pressLevel");
    pressEffect->SetDurations(kPressMs, kReleaseMs);
    pressEffect->SetEasingCurves(QEasingCurve::Linear, QEasingCurve::OutCubic);
    pressEffect->SetValues(QVariant(0.0), QVariant(1.0));
    pressEffect->SetFirst();
}

ZvButtWidget::~ZvButtWidget() {
    glow.Release();
    pressEffect.Release();
    bitmap.Release();
}

void ZvButtWidget::SetImageName(const QString& name) {
    imageName = name;
    bitmap.Release();
    update();
}

void ZvButtWidget::SetPressLevel(qreal level) {
    pressLevel = level;
    const QRectF r = boundingRect();
    // The origin follows the current size, so the button shrinks towards its centre; with the
    // default shrink of 0.08, level 0.5 gives scale 0.96 and level 1 gives 0.92.
    setTransformOriginPoint(r.width() * 0.5, r.height() * 0.5);
    setScale(1 - level * pressShrink);
    update();
}

QSizeF ZvButtWidget::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const {
    switch (which) {
    case Qt::MinimumSize:
    case Qt::MinimumDescent:
        return QSizeF(0, 0);
    case Qt::MaximumSize:
        return QSizeF(kMaximumHint, kMaximumHint);
    default:
        return QGraphicsWidget::sizeHint(which, constraint);
    }
}

bool ZvButtWidget::sceneEvent(QEvent* event) {
    if (HandleEvent(event)) {
        return true;
    }
    return QGraphicsWidget::sceneEvent(event);
}

void ZvButtWidget::resizeEvent(QGraphicsSceneResizeEvent* event) {
    // The bitmap was requested for the old content size, so the next paint has to ask again.
    bitmap.Release();
    ZvWidget::resizeEvent(event);
}

void ZvButtWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/,
                         QWidget* /*widget*/) {
    Draw(painter);
    PaintImage(painter);
    PaintDebugFrame(painter);
}

void ZvButtWidget::PaintImage(QPainter* painter) {
    const QRectF r = boundingRect();
    const ZvMargins* m = GetMargins();
    const int x0 = int(r.x() + m->left);
    const int y0 = int(r.y() + m->top);
    const int x1 = int(r.x() + r.width() - m->right);
    const int y1 = int(r.y() + r.height() - m->bottom);
    const int cw = x1 - x0;
    const int ch = y1 - y0;
    if (!imageName.isEmpty() && !bitmap && context) {
        // A missing image is asked for again at the next paint.
        bitmap = context->GetBitmap(imageName, QSize(cw, ch), scaleMode, 1, QString());
    }
    if (!bitmap) {
        return;
    }
    const QSize size = bitmap->GetSize();
    RefPtr<ZvDrawContext> draw = new ZvDrawContext(painter, 1, QSize(cw, ch));
    // Centres the image inside the margins: with x0 = 5, cw = 40 and an image 30 wide, it starts
    // at x = 10.
    draw->DrawBitmap(ZvPoint{x0 + (cw - size.width()) / 2, y0 + (ch - size.height()) / 2}, bitmap);
}

void ZvButtWidget::ShowGlow() {
    if (!context) {
        return;
    }
    const QRectF rf = context->MapRectToPanelItem(this, QRectF(QPointF(0, 0), size()));
    ZVRect rect;
    rect.left = int(rf.x());
    rect.top = int(rf.y());
    rect.right = int(rf.x() + rf.width());
    rect.bottom = int(rf.y() + rf.height());
    RefPtr<ZvConfig> config = context->GetConfig();
    const int scalePercent =
        config ? config->GetInt(QStringLiteral("image.glow.scale"), 0) : 0;
    // Half of the percentage goes to each side: a rect 100 wide at 20 percent gets dx = 10 and
    // ends up 120 wide.
    const int dx = (rect.right - rect.left) * scalePercent / 200;
    const int dy = (rect.bottom - rect.top) * scalePercent / 200;
    rect.left -= dx;
    rect.right += dx;
    rect.top -= dy;
    rect.bottom += dy;
    // A glow kept before is let go without being hidden.
    glow = context->ShowKeyBubbleAt(rect);
    if (glow) {
        // While the button holds the glow, a hide in OnMove must not give the bubble back to its
        // manager, or the Show on the finger's return would act on a bubble already taken back.
        glow->SetAutoRelease(false);
        glow->HideImmediately(0);
        glow->Show();
    }
}

void ZvButtWidget::HideGlow() {
    if (!glow) {
        return;
    }
    ZvBubbleRef held = glow;
    glow.Release();
    // If the finger was dragged off the button, the glow may be hidden already; turning auto
    // release on then returns it at once.
    held->SetAutoRelease(true);
    held->ScheduleHide();
}

void ZvButtWidget::OnPress(const ZvTouchPoint& point) {
    const QPointF pos(point.x, point.y);
    pressEffect->ToggleToSecond();
    ShowGlow();
    emit OnPress(pos, mapToScene(pos));
}

void ZvButtWidget::OnDoubleClick(const ZvTouchPoint& point) {
    const QPointF pos(point.x, point.y);
    emit OnDblClick(pos, mapToScene(pos));
}

void ZvButtWidget::OnMove(const ZvTouchPoint& /*previous*/, const ZvTouchPoint& current) {
    const QPointF pos(current.x, current.y);
    // Leaving the button with the finger down undoes the press look and coming back restores it;
    // the glow is held in both cases.
    if (boundingRect().contains(pos)) {
        if (glow) {
            glow->Show();
        }
        pressEffect->ToggleToSecond();
    } else {
        if (glow) {
            glow->Hide();
        }
        pressEffect->ToggleToFirst();
    }
    emit OnMove(pos, mapToScene(pos));
}

void ZvButtWidget::OnRelease(const ZvTouchPoint& point) {
    const QPointF pos(point.x, point.y);
    pressEffect->ToggleToFirst();
    HideGlow();
    emit OnRelease(pos, mapToScene(pos));
    // OnClick comes after OnRelease; a finger lifted outside gets the release alone.
    if (boundingRect().contains(pos)) {
        emit OnClick();
    }
}

void ZvButtWidget::OnTouchModeChanged() {
    setAcceptTouchEvents(IsTouchMode());
}
