#pragma once

#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSize>

#include "statemachine/Rect.h"
#include "ui/runtime/RefCounted.h"

class QDesktopWidget;
class QGraphicsItem;
class QGraphicsScene;
class QGraphicsView;
class QWidget;

// Where things are on the screen: every part that needs screen coordinates asks the application
// context's one layout context instead of mapping coordinates itself, so that a platform whose
// window turns with the device replaces the mapping in one place. Integer rectangles are left,
// top, right, bottom with right and bottom one past the last pixel unless said otherwise.
// UI thread only.
class IZvLayoutContext : public IRefCounted {
public:
    // Screen rectangles and points between the screen's own frame and the window's.
    virtual ZVRect TransformRect(const ZVRect& rect) = 0;
    virtual QPoint TransformPoint(const QPoint& point) = 0;
    virtual ZVRect InverseTransformRect(const ZVRect& rect) = 0;
    virtual QPoint InverseTransformPoint(const QPoint& point) = 0;
    // Physical dots per inch along one axis.
    virtual int GetDpi(bool vertical) = 0;
    // Height at least the width.
    virtual bool IsPortrait() = 0;
    virtual ZVRect GetScreenRect() = 0;
    virtual QPointF ItemOriginToGlobal(const QGraphicsItem* item) = 0;
    virtual QRectF ItemRectToGlobal(const QGraphicsItem* item) = 0;
    // A rectangle or point in the item's coordinates on the screen: in the root item's
    // coordinates when there is a root item, else through the item's first view when there is a
    // view and a desktop, else in scene coordinates.
    virtual QRectF MapRectToGlobal(const QGraphicsItem* item, const QRectF& rect) = 0;
    virtual QPointF MapPointToGlobal(const QGraphicsItem* item, const QPointF& point) = 0;
    virtual QPoint WidgetOriginToGlobal(const QWidget* widget) = 0;
    // The widget's frame on the screen; here right and bottom are the last pixel (inclusive).
    virtual ZVRect WidgetFrameToGlobal(const QWidget* widget) = 0;
    // The item that stands for the screen; null on a desktop.
    virtual QGraphicsItem* GetRootItem() = 0;
    virtual QGraphicsScene* GetScene() = 0;
    // Null when there is no desktop to map onto (no widget application, or a platform window).
    virtual QDesktopWidget* GetDesktop() = 0;
    // The first view of the item's scene; null without a scene or a view.
    virtual QGraphicsView* GetView(const QGraphicsItem* item) = 0;
    virtual QSize GetScreenSize() = 0;
};

using ZvLayoutContextRef = RefPtr<IZvLayoutContext, PointeeTraits<IRefCounted>>;

// A screen given by hand instead of measured: its rectangle and its physical resolution.
struct ZvScreenSpec {
    ZVRect rect;
    int dpiX = 0;
    int dpiY = 0;
};

// The layout context of an unrotated desktop screen: the transforms change nothing, items map
// through their view to the screen. Measures the application's primary screen unless a screen is
// given (tools and tests fix one, so that nothing depends on the host's display).
class ZvLayoutContextDesktop : public IZvLayoutContext, public RefCounted {
public:
    ZvLayoutContextDesktop();
    explicit ZvLayoutContextDesktop(const ZvScreenSpec& screen);

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    ZVRect TransformRect(const ZVRect& rect) override { return rect; }
    QPoint TransformPoint(const QPoint& point) override { return point; }
    ZVRect InverseTransformRect(const ZVRect& rect) override { return rect; }
    QPoint InverseTransformPoint(const QPoint& point) override { return point; }
    int GetDpi(bool vertical) override;
    bool IsPortrait() override;
    ZVRect GetScreenRect() override;
    QPointF ItemOriginToGlobal(const QGraphicsItem* item) override;
    QRectF ItemRectToGlobal(const QGraphicsItem* item) override;
    QRectF MapRectToGlobal(const QGraphicsItem* item, const QRectF& rect) override;
    QPointF MapPointToGlobal(const QGraphicsItem* item, const QPointF& point) override;
    QPoint WidgetOriginToGlobal(const QWidget* widget) override;
    ZVRect WidgetFrameToGlobal(const QWidget* widget) override;
    QGraphicsItem* GetRootItem() override { return nullptr; }
    QGraphicsScene* GetScene() override { return nullptr; }
    QDesktopWidget* GetDesktop() override;
    QGraphicsView* GetView(const QGraphicsItem* item) override;
    QSize GetScreenSize() override;

private:
    bool given = false;
    ZvScreenSpec screen;
};
