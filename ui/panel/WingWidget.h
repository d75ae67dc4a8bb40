#pragma once

#include <QGraphicsWidget>
#include <QPointF>
#include <QString>

#include "ui/graphics/Bitmap.h"
#include "ui/panel/PanelContext.h"
#include "ui/panel/TouchMixin.h"

class QGraphicsLinearLayout;

// A side strip of the keyboard panel: its image stretched to its size, one content widget at its
// bottom, and presses, moves and releases on its free area as signals in item and scene
// coordinates. It reads no configuration. UI thread only.
class ZvWingWidget : public QGraphicsWidget, public ZvTouchEventHandlerMixin {
    Q_OBJECT

public:
    static constexpr qreal kContentMargin = 5;
    static constexpr int kStretch = 6;

    ZvWingWidget(const ZvPanelContextRef& context, const QString& imageName,
                 QGraphicsItem* parent = nullptr);
    ~ZvWingWidget() override;

    // Deletes the content set before; the wing owns the new one.
    void SetContent(QGraphicsWidget* content);
    QGraphicsWidget* GetContent() const { return content; }
    // The image already loaded stays until the next resize.
    void SetImageName(const QString& name) { imageName = name; }
    QString GetImageName() const { return imageName; }
    QGraphicsLinearLayout* GetContentLayout() const { return contentLayout; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;

    // --- ZvTouchEventHandlerMixin ---
    void OnPress(const ZvTouchPoint& point) override;
    void OnDoubleClick(const ZvTouchPoint& point) override;
    void OnMove(const ZvTouchPoint& previous, const ZvTouchPoint& current) override;
    void OnRelease(const ZvTouchPoint& point) override;
    void OnTouchModeChanged() override;

signals:
    void OnPress(const QPointF& pos, const QPointF& posScene);
    void OnDblClick(const QPointF& pos, const QPointF& posScene);
    void OnMove(const QPointF& pos, const QPointF& posScene);
    void OnRelease(const QPointF& pos, const QPointF& posScene);

protected:
    bool sceneEvent(QEvent* event) override;
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private:
    ZvPanelContextRef context;
    QString imageName;
    RefPtr<ZvBitmap> bitmap;
    QGraphicsLinearLayout* contentLayout = nullptr;
    QGraphicsWidget* content = nullptr;
};
