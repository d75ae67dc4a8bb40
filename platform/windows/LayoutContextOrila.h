#pragma once

#include <QFont>
#include <QPointer>
#include <QString>

#include "ui/panel/LayoutContext.h"

class MWindow;
class QGraphicsWidget;

// The layout context of the handset, where the keyboard lives in the toolkit's one plain window:
// the screen is that window's visible scene, the turns follow its orientation angle, and items
// map only as far as the parent item of the keyboard panel's scene window (or into the scene),
// never through a view to the desktop. A window or anchor deleted meanwhile answers as none.
// UI thread only.
class ZvLayoutContextOrila : public ZvLayoutContextDesktop {
public:
    // Neither is owned; either may be null.
    ZvLayoutContextOrila(MWindow* window, QGraphicsWidget* anchor);
    ~ZvLayoutContextOrila() override;

    void DeleteThis() override { delete this; }

    // Turned by the window's orientation angle; the opposite turn exchanges 90 and 270.
    ZVRect TransformRect(const ZVRect& rect) override;
    QPoint TransformPoint(const QPoint& point) override;
    ZVRect InverseTransformRect(const ZVRect& rect) override;
    QPoint InverseTransformPoint(const QPoint& point) override;
    // The window's logical resolution; without a window the desktop's physical one.
    int GetDpi(bool vertical) override;
    // The window in portrait (at 90 and 270).
    bool IsPortrait() override;
    ZVRect GetScreenRect() override;
    QGraphicsItem* GetRootItem() override;
    QGraphicsScene* GetScene() override;
    QDesktopWidget* GetDesktop() override { return nullptr; }
    QSize GetScreenSize() override;

    // 1 in portrait, 0 in landscape or without a window: the count of IsPortrait.
    int GetOrientation();
    // 0 without a window.
    int GetOrientationAngle() const;

    // The turns by an angle over a W x H scene.
    static QPoint RotatePoint(const QPoint& point, int angle, int width, int height);
    static ZVRect RotateRect(const ZVRect& rect, int angle, int width, int height);
    static int OppositeAngle(int angle);

private:
    // The window scene rectangle's size, each side rounded; 0 x 0 without a window.
    QSize SceneSize() const;

    QPointer<MWindow> window;
    QPointer<QGraphicsWidget> anchor;
};

// The width of the whole text in the font, in pixels.
double GetTextWidth(const QString& text, const QFont& font);
