#include "ui/panel/PanelContext.h"

#include <QGraphicsItem>

QRectF IZvPanelContext::MapRectToPanelItem(QGraphicsItem* item, const QRectF& rect) {
    return item ? item->mapRectToScene(rect) : rect;
}
