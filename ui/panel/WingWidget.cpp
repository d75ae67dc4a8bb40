/*
 * Draws an image behind one content widget and turns pointer events into signals. Scene events go
 * to the mixin's HandleEvent first; its callbacks add the scene position and emit, and what it
 * declines goes on to QGraphicsWidget. Painting and resizing share the bitmap handle: paint fills
 * it when it is empty, resizeEvent empties it. The content hangs in a layout that is made at the
 * first SetContent with a widget and then reused.
 */
#include "ui/panel/WingWidget.h"

#include <QGraphicsLinearLayout>
#include <QGraphicsSceneResizeEvent>

#include "ui/graphics/DrawContext.h"

namespace {
constexpr qreal kMaximumHint = 16777215;
constexpr int kStretchedScale = 3;
constexpr int kPixmapForm = 1;
}  // namespace

ZvWingWidget::ZvWingWidget(const ZvPanelContextRef& context, const QString& imageName,
                           QGraphicsItem* parent)
    : QGraphicsWidget(parent), context(context), imageName(imageName) {
    // Qt keeps the rendered item in a pixmap and redraws from it, so paint does not run at every
    // exposure. A change to what is drawn needs an update() to show.
    setCacheMode(QGraphicsItem::DeviceCoordinateCache, QSize(-1, -1));
    SetTouchMode(context ? context->UseTouchEvents() : false);
}

ZvWingWidget::~ZvWingWidget() {
    bitmap.Release();
    context.Release();
}

// Null just removes the present content; the layout and its stretch stay for the next one. The
// content pointer is plain, so replace the widget through here rather than deleting it elsewhere.
void ZvWingWidget::SetContent(QGraphicsWidget* widget) {
    if (content) {
        QGraphicsWidget* old = content;
        // Cleared before the teardown, so GetContent never answers the widget being deleted.
        content = nullptr;
        if (contentLayout) {
            contentLayout->removeItem(old);
        }
        old->setParent(nullptr);
        old->setParentLayoutItem(nullptr);
        delete old;
    }
    content = widget;
    if (!content) {
        return;
    }
    content->setParent(this);
    if (!contentLayout) {
        contentLayout = new QGraphicsLinearLayout(Qt::Vertical);
        contentLayout->setContentsMargins(kContentMargin, kContentMargin, kContentMargin,
                                          kContentMargin);
        contentLayout->setSpacing(0);
        // The wing owns the layout from here on; contentLayout only points to it.
        setLayout(contentLayout);
        contentLayout->addStretch(kStretch);
    }
    // After the stretch: the content sits at the bottom.
    contentLayout->addItem(content);
}

// A minimum of zero lets a parent layout shrink the wing below its content's size; the preferred
// size still comes from the base class.
QSizeF ZvWingWidget::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const {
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

bool ZvWingWidget::sceneEvent(QEvent* event) {
    if (HandleEvent(event)) {
        return true;
    }
    return QGraphicsWidget::sceneEvent(event);
}

void ZvWingWidget::resizeEvent(QGraphicsSceneResizeEvent* event) {
    // The next paint loads the image at the new size.
    bitmap.Release();
    QGraphicsWidget::resizeEvent(event);
}

void ZvWingWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/,
                         QWidget* /*widget*/) {
    const QRectF r = boundingRect();
    // Truncates both edges and then subtracts, to match the truncated corner used for drawing.
    // With x 10.6 and width 20.6 this gives 31 - 10 = 21, where truncating the width alone would
    // give 20.
    const QSize size(int(r.x() + r.width()) - int(r.x()), int(r.y() + r.height()) - int(r.y()));
    if (!bitmap && context) {
        // A missing image is asked for again at every paint.
        bitmap = context->GetBitmap(imageName, size, kStretchedScale, kPixmapForm,
                                    QStringLiteral("png"));
    }
    if (!bitmap) {
        return;
    }
    RefPtr<ZvDrawContext> draw = new ZvDrawContext(painter, 1, size);
    draw->DrawBitmap(ZvPoint{int(r.x()), int(r.y())}, bitmap);
}

void ZvWingWidget::OnPress(const ZvTouchPoint& point) {
    const QPointF pos(point.x, point.y);
    // Picks the signal overload by its QPointF arguments, so this does not call the callback
    // again. OnMove relies on the types alone, as both of its overloads take two arguments.
    emit OnPress(pos, mapToScene(pos));
}

void ZvWingWidget::OnDoubleClick(const ZvTouchPoint& point) {
    const QPointF pos(point.x, point.y);
    emit OnDblClick(pos, mapToScene(pos));
}

void ZvWingWidget::OnMove(const ZvTouchPoint& /*previous*/, const ZvTouchPoint& current) {
    const QPointF pos(current.x, current.y);
    emit OnMove(pos, mapToScene(pos));
}

void ZvWingWidget::OnRelease(const ZvTouchPoint& point) {
    const QPointF pos(point.x, point.y);
    emit OnRelease(pos, mapToScene(pos));
}

void ZvWingWidget::OnTouchModeChanged() {
    // Qt delivers touch events only to items that accept them, so this flag has to follow the
    // mixin's mode.
    setAcceptTouchEvents(IsTouchMode());
}
