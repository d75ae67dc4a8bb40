/*
 * Answers questions about a desktop screen's geometry and maps graphics items and widgets to
 * screen coordinates. The screen figures come from the spec passed at construction, or else are
 * asked for anew at each call. Item mapping tries the root item, then the first view of the item's
 * scene, and falls back to scene coordinates. These steps go through virtual getters, so a
 * subclass can redirect the mapping by overriding one of them.
 */
#include "ui/panel/LayoutContext.h"

#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPolygon>
#include <QWidget>

#include "ui/util/Screen.h"

ZvLayoutContextDesktop::ZvLayoutContextDesktop() = default;

ZvLayoutContextDesktop::ZvLayoutContextDesktop(const ZvScreenSpec& screen)
    : given(true), screen(screen) {}

// A given screen's resolution is returned as it stands, so a spec that leaves dpiX or dpiY unset
// yields 0.
int ZvLayoutContextDesktop::GetDpi(bool vertical) {
    if (given) {
        return vertical ? screen.dpiY : screen.dpiX;
    }
    return GetPhysicalDpi(vertical);
}

bool ZvLayoutContextDesktop::IsPortrait() {
    return IsScreenPortrait(GetScreenRect());
}

ZVRect ZvLayoutContextDesktop::GetScreenRect() {
    // The leading :: picks the free function; without it the method would call itself without end.
    return given ? screen.rect : ::GetScreenRect();
}

QSize ZvLayoutContextDesktop::GetScreenSize() {
    const ZVRect rect = GetScreenRect();
    return QSize(rect.right - rect.left, rect.bottom - rect.top);
}

QPointF ZvLayoutContextDesktop::ItemOriginToGlobal(const QGraphicsItem* item) {
    return MapPointToGlobal(item, QPointF(0, 0));
}

QRectF ZvLayoutContextDesktop::ItemRectToGlobal(const QGraphicsItem* item) {
    return item ? MapRectToGlobal(item, item->boundingRect()) : QRectF();
}

QPointF ZvLayoutContextDesktop::MapPointToGlobal(const QGraphicsItem* item, const QPointF& point) {
    if (!item) {
        return point;
    }
    // GetRootItem returns null in this class, so this branch serves subclasses that override it.
    if (const QGraphicsItem* root = GetRootItem()) {
        return item->mapToItem(root, point);
    }
    const QPointF scenePoint = item->mapToScene(point);
    QGraphicsView* view = GetView(item);
    if (GetDesktop() && view) {
        // The view maps to whole pixels, so a fractional scene point loses its fraction here,
        // unlike on the other two paths.
        return view->mapToGlobal(view->mapFromScene(scenePoint));
    }
    return scenePoint;
}

QRectF ZvLayoutContextDesktop::MapRectToGlobal(const QGraphicsItem* item, const QRectF& rect) {
    if (!item) {
        return rect;
    }
    if (const QGraphicsItem* root = GetRootItem()) {
        return item->mapRectToItem(root, rect);
    }
    const QRectF sceneRect = item->mapRectToScene(rect);
    QGraphicsView* view = GetView(item);
    if (GetDesktop() && view) {
        // The corners of the mapped rectangle; QPolygon::boundingRect would count the far edge
        // as a pixel and grow the rectangle by one.
        const QPolygon corners = view->mapFromScene(sceneRect);
        // Starts from a real corner: starting from (0, 0), a span of 100 to 150 would come out as
        // 0 to 150. Every corner is compared because a rotated view may turn the first one away
        // from the top left.
        QPoint low = corners.value(0);
        QPoint high = low;
        for (const QPoint& corner : corners) {
            low = QPoint(qMin(low.x(), corner.x()), qMin(low.y(), corner.y()));
            high = QPoint(qMax(high.x(), corner.x()), qMax(high.y(), corner.y()));
        }
        const QPoint topLeft = view->mapToGlobal(low);
        const QPoint farCorner = view->mapToGlobal(high);
        return QRectF(QPointF(topLeft),
                      QSizeF(farCorner.x() - topLeft.x(), farCorner.y() - topLeft.y()));
    }
    return sceneRect;
}

QPoint ZvLayoutContextDesktop::WidgetOriginToGlobal(const QWidget* widget) {
    return widget ? widget->mapToGlobal(QPoint(0, 0)) : QPoint();
}

ZVRect ZvLayoutContextDesktop::WidgetFrameToGlobal(const QWidget* widget) {
    if (!widget) {
        return ZVRect();
    }
    // frameGeometry is in the parent's coordinates, hence the step back through mapFromParent
    // before mapping to the screen. QRect's bottomRight is the last pixel: a frame at x 100, 50
    // wide, gives right 149.
    const QRect frame = widget->frameGeometry();
    const QPoint topLeft = widget->mapToGlobal(widget->mapFromParent(frame.topLeft()));
    const QPoint bottomRight = widget->mapToGlobal(widget->mapFromParent(frame.bottomRight()));
    return {topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y()};
}

QDesktopWidget* ZvLayoutContextDesktop::GetDesktop() {
    // The desktop exists only in a widget application.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::desktop()
                                                                     : nullptr;
}

QGraphicsView* ZvLayoutContextDesktop::GetView(const QGraphicsItem* item) {
    if (!item || !item->scene()) {
        return nullptr;
    }
    const QList<QGraphicsView*> views = item->scene()->views();
    return views.isEmpty() ? nullptr : views.first();
}
